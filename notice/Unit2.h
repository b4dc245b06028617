#pragma once
// The window "本日のお知らせ": today's notes, the moon and an OK button.
// Created once at program start after the main window, shown modally.
#include <QDialog>

class TTodayMsgForm : public QDialog {
    Q_OBJECT
public:
    explicit TTodayMsgForm(QWidget *parent = nullptr);
};
