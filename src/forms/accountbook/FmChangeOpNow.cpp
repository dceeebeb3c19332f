/*
 * Lets the user pick a date through a month list, a year box and a calendar that stay in step. The
 * calendar holds the answer: Date reads it alone, and the other two controls are a way to move it.
 * Changes flow from list and year box to the calendar through monthOrYearChanged, and back through
 * calendarClicked with signals blocked. Call SetDate before showing the dialog, since the
 * constructor leaves the list on its first month and the year at 1700.
 */
#include "FmChangeOpNow.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "framework/comm/Format.h"
#include "framework/opclass/OpHelpers.h"

namespace zq {

TFmChangeOpNow::TFmChangeOpNow(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(Format(QStringLiteral("业务时间修改-%s"), {ApplicationTitle()}));
    resize(397, 315);

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    auto *sheet = new QWidget;
    pages_->addTab(sheet, QStringLiteral("业务日期"));

    month_ = new QComboBox;
    month_->setObjectName(QStringLiteral("EMonth"));
    month_->addItems({QStringLiteral("一月"), QStringLiteral("二月"), QStringLiteral("三月"),
                      QStringLiteral("四月"), QStringLiteral("五月"), QStringLiteral("六月"),
                      QStringLiteral("七月"), QStringLiteral("八月"), QStringLiteral("九月"),
                      QStringLiteral("十月"), QStringLiteral("十一月"), QStringLiteral("十二月")});
    year_ = new QSpinBox;
    year_->setObjectName(QStringLiteral("EYear"));
    year_->setRange(1700, 9999);
    year_->setGroupSeparatorShown(false);
    // The year is changed with the arrows only, as the up-down beside a read-only edit.
    year_->findChild<QLineEdit *>()->setReadOnly(true);
    calendar_ = new QCalendarWidget;
    calendar_->setObjectName(QStringLiteral("EOpnow"));
    calendar_->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    calendar_->setLocale(QLocale(QLocale::Chinese, QLocale::China));

    auto *top = new QHBoxLayout;
    top->addWidget(month_, 1);
    top->addWidget(year_);
    auto *inner = new QVBoxLayout(sheet);
    inner->addLayout(top);
    inner->addWidget(calendar_, 1);

    ok_ = new QPushButton(QStringLiteral("确定"));
    ok_->setObjectName(QStringLiteral("BtOk"));
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("取消(&C)"));
    cancel_->setObjectName(QStringLiteral("BtCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages_, 1);
    layout->addLayout(buttons);

    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(month_, &QComboBox::currentIndexChanged, this, [this] { monthOrYearChanged(); });
    connect(year_, &QSpinBox::valueChanged, this, [this] { monthOrYearChanged(); });
    connect(calendar_, &QCalendarWidget::clicked, this, [this](const QDate &d) { calendarClicked(d); });
    // Activating a day, by double click or Enter, takes the date and closes the dialog as the OK
    // button would.
    connect(calendar_, &QCalendarWidget::activated, this, [this](const QDate &d) {
        calendarClicked(d);
        accept();
    });
    month_->setFocus();
}

void TFmChangeOpNow::SetDate(const QDate &date)
{
    calendar_->setSelectedDate(date);
    // Month and year are set one after the other, so an unblocked signal would act on a half-set
    // pair. With 2023 in the year box, SetDate(2024-02-29) would first select 2023-02-28 and then
    // end on 2024-02-28, a day short.
    const QSignalBlocker m(month_), y(year_);
    month_->setCurrentIndex(date.month() - 1);
    year_->setValue(date.year());
}

QDate TFmChangeOpNow::Date() const
{
    return calendar_->selectedDate();
}

void TFmChangeOpNow::monthOrYearChanged()
{
    const int month = month_->currentIndex() + 1;
    const int year = year_->value();
    // A list with nothing selected has index -1 and so gives month 0, which makes no date.
    if (month < 1 || year < 1 || year > 9999)
        return;
    const QDate first(year, month, 1);
    // From 31 January 2023, choosing February gives min(31, 28) = 28. The day is read back from
    // the calendar, so going on to March keeps 28 and does not return to 31.
    const int day = qMin(calendar_->selectedDate().day(), first.daysInMonth());
    calendar_->setSelectedDate(QDate(year, month, day));
}

void TFmChangeOpNow::calendarClicked(const QDate &date)
{
    const QSignalBlocker m(month_), y(year_);
    month_->setCurrentIndex(date.month() - 1);
    year_->setValue(date.year());
}

} // namespace zq
