#pragma once
// The question asked for an iCalendar file, from the data page or opened
// from the desktop: into the notes (up to which day open-ended series go),
// as another calendar shown beside the notes, or not at all.
#include <QDate>
#include <QDialog>

class QDateEdit;

enum class ICalendarChoice { Cancel, Notes, Calendar };

class ICalendarOpenDialog : public QDialog {
    Q_OBJECT
public:
    ICalendarOpenDialog(const QString &path, const QDate &horizon, QWidget *parent = nullptr);
    ICalendarChoice Choice() const { return choice; }
    QDate Horizon() const;

private:
    ICalendarChoice choice = ICalendarChoice::Cancel;
    QDateEdit *horizonEdit = nullptr;
};
