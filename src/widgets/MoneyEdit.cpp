/*
 * Edits an amount of money whose source of truth is the text in the box, read again at each
 * request in the current unit. The last good amount backs it up: setting a value or leaving the
 * box with readable text renews it, and unreadable text falls back to it. Each change of the text,
 * typed or set by code, updates the colour and then calls OnChange. Without focus the box paints a
 * formatted amount in place of its text.
 */
#include "MoneyEdit.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QToolTip>

#include "framework/comm/StoredRange.h"
#include "framework/comm/Format.h"
#include "framework/comm/TypedNumber.h"

namespace zq {

namespace {

const QColor kMoneyGreen(192, 220, 192);

} // namespace

TMoneyEdit::TMoneyEdit(QWidget *parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] { textChangedByAnyone(); });
}

std::optional<Currency> TMoneyEdit::TryParseMoney(const QString &text)
{
    return ReadTypedNumber(text, true).Value;
}

TTypedNumber TMoneyEdit::readText() const
{
    return unit_ == Mu_Ten_thousand ? ReadTypedTenThousands(text(), true) : ReadTypedNumber(text(), true);
}

// Typing does not renew lastGood_. After SetValue(100), typing 250 and then something unreadable
// gives 100 again, not 250.
Currency TMoneyEdit::Value() const
{
    if (const TTypedNumber read = readText(); read.ok())
        return *read.Value;
    // An emptied box means no amount; unreadable text must not wipe the amount out.
    return text().trimmed().isEmpty() ? Currency() : lastGood_;
}

QString TMoneyEdit::MoneyText(Currency value, TMoneyUnit unit, bool keepZero)
{
    if (value.isZero() && !keepZero)
        return QString();
    // The amount is held in yuan, so 50000 is written as 5 in this unit.
    if (unit == Mu_Ten_thousand)
        value = value / int64_t(10000);
    return value.toString();
}

void TMoneyEdit::SetValue(Currency value)
{
    // Must be set before setText, which emits textChanged at once: an OnChange handler may already
    // ask for the value.
    lastGood_ = value;
    lastError_.clear();
    setText(MoneyText(value, unit_, false));
    update();
}

void TMoneyEdit::SetMoneyUnit(TMoneyUnit unit)
{
    if (unit == unit_)
        return;
    // Read while the old unit still applies. A text of "5" means 5 yuan now but would be read as
    // 50000 once unit_ has changed.
    const Currency v = Value();
    unit_ = unit;
    SetValue(v);
}

void TMoneyEdit::SetShowMoneyUnit(bool show)
{
    if (show == showUnit_)
        return;
    showUnit_ = show;
    // Keeps the edited text clear of the unit strip, which is painted over the box.
    setTextMargins(0, 0, show ? UnitWidth : 0, 0);
    update();
}

QString TMoneyEdit::UnitText() const
{
    return unit_ == Mu_Ten_thousand ? QStringLiteral("万元") : QStringLiteral("元");
}

QString TMoneyEdit::DisplayText() const
{
    const Currency v = Value();
    if (showUnit_ && unit_ == Mu_Default)
        return FormatCurr(QStringLiteral(",0.00"), v);
    // keepZero is on, so a zero amount is painted as a number although the text itself is empty.
    return MoneyText(v, unit_, true);
}

void TMoneyEdit::textChangedByAnyone()
{
    updateColor();
    if (OnChange)
        OnChange();
}

void TMoneyEdit::updateColor()
{
    // Red while the text is not yet a plain amount (an expression is still being typed).
    if (hasFocus())
        setTextColor(Currency::parse(text()) ? Qt::black : Qt::red);
    else
        setTextColor(Qt::black);
}

void TMoneyEdit::setTextColor(const QColor &color)
{
    QPalette p = palette();
    // Runs on each keystroke; leaving early spares a palette change and the repaint it causes.
    if (p.color(QPalette::Text) == color)
        return;
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

void TMoneyEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    updateColor();
}

void TMoneyEdit::focusOutEvent(QFocusEvent *event)
{
    // The text is settled before the base class handles the event, because QLineEdit can emit
    // editingFinished there and its listeners should find the restored amount.
    const TTypedNumber read = readText();
    if (read.ok()) {
        lastGood_ = *read.Value;
        lastError_.clear();
    } else if (read.Problem == TNumberProblem::Empty) {
        lastGood_ = Currency();
    } else {
        lastError_ = QStringLiteral("%1，已恢复为原来的值 %2")
                         .arg(NumberProblemMessage(QStringLiteral("金额"), text(), read.Problem),
                              MoneyText(lastGood_, unit_, true));
        // SetValue clears lastError_, so the message is kept aside and put back afterwards.
        const QString message = lastError_;
        SetValue(lastGood_);
        lastError_ = message;
        if (OnInvalidInput)
            OnInvalidInput(message);
        else if (isVisible())
            QToolTip::showText(mapToGlobal(QPoint(0, height())), message, this);
    }
    QLineEdit::focusOutEvent(event);
    updateColor();
    update();
}

QRect TMoneyEdit::unitRect() const
{
    return QRect(width() - UnitWidth, 0, UnitWidth, height());
}

void TMoneyEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    update();
}

void TMoneyEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click on the strip switches the unit and keeps the amount; elsewhere it selects
    // text as usual.
    if (showUnit_ && event->button() == Qt::LeftButton && unitRect().contains(event->position().toPoint())) {
        SetMoneyUnit(unit_ == Mu_Default ? Mu_Ten_thousand : Mu_Default);
        return;
    }
    QLineEdit::mouseDoubleClickEvent(event);
}

void TMoneyEdit::paintEvent(QPaintEvent *event)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
    } else {
        QPainter p(this);
        QStyleOptionFrame panel;
        initStyleOption(&panel);
        style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &p, this);
        QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
        // With the unit shown the right edge moves in by 32 pixels: the strip's 30 and a gap of 2.
        r.adjust(0, -2, -2 - (showUnit_ ? UnitWidth : 0), 2);
        QFont f = font();
        f.setBold(false);
        // A font sized in pixels reports -1 here and keeps its size.
        if (f.pointSizeF() > 0)
            f.setPointSizeF(f.pointSizeF() + 2);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(r, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, DisplayText());
    }
    // Painted last, over either form of the box. The painter above has ended with its block, as a
    // widget takes only one active painter at a time.
    if (showUnit_) {
        QPainter p(this);
        const QRect r = unitRect().adjusted(0, 2, -2, -2);
        p.fillRect(r, palette().base());
        p.setFont(font());
        p.setPen(kMoneyGreen);
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, UnitText());
    }
}

} // namespace zq
