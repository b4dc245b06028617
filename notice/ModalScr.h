#pragma once
// The dimming screen: a borderless black window laid over the main window
// while today's notice is open. It never takes input.
#include <QWidget>

class TModalScrForm : public QWidget {
    Q_OBJECT
public:
    explicit TModalScrForm(QWidget *parent = nullptr);
};
