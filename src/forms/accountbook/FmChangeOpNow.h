#pragma once
// The dialog in which the user picks the business date of the session: a month list, a year
// box with arrows and a calendar that follow each other.
#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QComboBox;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace zq {

class TFmChangeOpNow : public QDialog
{
public:
    explicit TFmChangeOpNow(QWidget *parent = nullptr);

    // The calendar takes the date, the month list its month and the year box its year.
    void SetDate(const QDate &date);
    QDate Date() const;

    QComboBox *EMonth() const { return month_; }
    QSpinBox *EYear() const { return year_; }
    QCalendarWidget *EOpnow() const { return calendar_; }
    QPushButton *BtOk() const { return ok_; }
    QPushButton *BtCancel() const { return cancel_; }

private:
    // A month or year chosen: the calendar moves to that month and year, keeping its day (the
    // last day of a shorter month).
    void monthOrYearChanged();
    // A day clicked: the month list and the year follow without moving the calendar again.
    void calendarClicked(const QDate &date);

    QTabWidget *pages_;
    QComboBox *month_;
    QSpinBox *year_;
    QCalendarWidget *calendar_;
    QPushButton *ok_;
    QPushButton *cancel_;
};

} // namespace zq
