#pragma once
// How a number typed into a grid cell or a money box, or found in an imported cell, is read: one
// rule for every road, so that the same text never means one figure here and another there.
#include <optional>

#include <QString>

#include "framework/comm/Currency.h"

namespace zq {

enum class TNumberProblem { None, Empty, NotANumber, AmbiguousComma, OutOfRange };

struct TTypedNumber
{
    std::optional<Currency> Value; // set exactly when Problem is None
    // The plain decimal text the value was read from (grouping commas removed, an expression
    // worked out), for a caller that scales it exactly.
    QString Number;
    TNumberProblem Problem = TNumberProblem::None;
    bool ok() const { return Problem == TNumberProblem::None; }
};

// Reads text as a number: ASCII or full-width digits, a sign, a decimal point and an exponent.
// A comma (or a full-width one) is taken only as thousands grouping, one to three digits and then
// groups of exactly three before the point ("1,500", "1,234,567.5"); any other comma ("1,5",
// "1.234,5") is ambiguous and refused. With expressions, a small arithmetic expression is worked
// out (Calculator.h). NaN, infinities, hexadecimal, other scripts' digits and units are no number;
// a value past the stored range (StoredRange.h) is refused as such.
TTypedNumber ReadTypedNumber(const QString &text, bool expressions);

// A number read in ten-thousands (万元) as yuan: the text read as above, times 10000 exactly; a
// value past the stored range once multiplied is refused as such.
TTypedNumber ReadTypedTenThousands(const QString &text, bool expressions);

// What follows the quoted text in a message: "不是数字", "超出可保存的范围(绝对值最大 ...)" ...
QString NumberProblemText(TNumberProblem problem);

// The whole reason, naming what holds the text: 数量"abc"不是数字, 数量不能为空.
QString NumberProblemMessage(const QString &caption, const QString &text, TNumberProblem problem);

// A text as a message quotes it: trimmed, its first 30 characters and its length when longer.
QString QuotedText(const QString &text);

} // namespace zq
