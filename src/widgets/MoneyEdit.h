#pragma once
// One-line box for an amount of money: reads plain numbers, full-width digits and arithmetic
// expressions, and shows the amount formatted while it does not have the focus.
#include <functional>
#include <optional>

#include <QLineEdit>

#include "framework/comm/Currency.h"
#include "framework/comm/TypedNumber.h"

namespace zq {

enum TMoneyUnit : uint8_t { Mu_Default = 0, Mu_Ten_thousand = 1 };

class TMoneyEdit : public QLineEdit
{
public:
    explicit TMoneyEdit(QWidget *parent = nullptr);

    // The amount in yuan. Text that cannot be read keeps the last amount that could.
    Currency Value() const;
    void SetValue(Currency value);
    TMoneyUnit MoneyUnit() const { return unit_; }
    void SetMoneyUnit(TMoneyUnit unit);
    void SetShowMoneyUnit(bool show);

    // The text read as the grid and the imports read a number (TypedNumber.h), expressions included.
    static std::optional<Currency> TryParseMoney(const QString &text);
    // The text that stands for an amount in a unit (empty for 0 unless keepZero).
    static QString MoneyText(Currency value, TMoneyUnit unit, bool keepZero);
    // What the box paints while it does not have the focus.
    QString DisplayText() const;
    // The unit's text: "元" or "万元".
    QString UnitText() const;
    // Width of the unit strip at the right while the unit is shown.
    static constexpr int UnitWidth = 30;

    // Called after every change of the text.
    std::function<void()> OnChange;
    // Called with the reason when text that could not be read was put back to the last amount.
    std::function<void(const QString &message)> OnInvalidInput;
    QString LastInputError() const { return lastError_; }

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void textChangedByAnyone();
    void updateColor();
    void setTextColor(const QColor &color);
    QRect unitRect() const;
    // The amount the text stands for in the current unit, or why it stands for none.
    TTypedNumber readText() const;

    TMoneyUnit unit_ = Mu_Default;
    bool showUnit_ = false;
    Currency lastGood_;
    QString lastError_;
};

} // namespace zq
