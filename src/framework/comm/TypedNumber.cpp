#include "TypedNumber.h"

#include <QRegularExpression>

#include "framework/comm/Calculator.h"
#include "framework/comm/StoredRange.h"

namespace zq {

namespace {

bool isGrouped(const QString &text)
{
    static const QRegularExpression grouped(QStringLiteral("^[+-]?[0-9]{1,3}(,[0-9]{3})+(\\.[0-9]*)?$"));
    return grouped.match(text).hasMatch();
}

// A decimal number written out, however large or small.
bool isDecimalText(const QString &text)
{
    static const QRegularExpression decimal(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    return decimal.match(text).hasMatch();
}

TTypedNumber problem(TNumberProblem p)
{
    TTypedNumber r;
    r.Problem = p;
    return r;
}

TTypedNumber read(const QString &number)
{
    if (const std::optional<Currency> v = Currency::parse(number)) {
        if (!IsStorable(*v))
            return problem(TNumberProblem::OutOfRange);
        TTypedNumber r;
        r.Value = v;
        r.Number = number;
        return r;
    }
    return problem(isDecimalText(number) ? TNumberProblem::OutOfRange : TNumberProblem::NotANumber);
}

} // namespace

TTypedNumber ReadTypedNumber(const QString &text, bool expressions)
{
    const QString folded = FoldFullWidth(text).replace(u'，', u',').trimmed();
    if (folded.isEmpty())
        return problem(TNumberProblem::Empty);
    if (isGrouped(folded))
        return read(QString(folded).remove(u','));
    if (isDecimalText(folded))
        return read(folded);
    // Outside max(a,b) a comma is no part of an expression: digits with commas where grouping has
    // none are an ambiguous number, anything else with a comma no number.
    if (folded.contains(u',') &&
        !(expressions && folded.contains(QLatin1String("max("), Qt::CaseInsensitive))) {
        static const QRegularExpression digitsAndCommas(QStringLiteral("^[+-]?[0-9.,]*[0-9][0-9.,]*$"));
        return problem(digitsAndCommas.match(folded).hasMatch() ? TNumberProblem::AmbiguousComma
                                                                : TNumberProblem::NotANumber);
    }
    QString result;
    if (expressions && EvaluateExpression(folded, result)) {
        // A result the evaluator could not write as a number (not finite) is none.
        if (isDecimalText(result))
            return read(result);
        return problem(TNumberProblem::NotANumber);
    }
    return problem(TNumberProblem::NotANumber);
}

TTypedNumber ReadTypedTenThousands(const QString &text, bool expressions)
{
    TTypedNumber read = ReadTypedNumber(text, expressions);
    if (!read.ok())
        return read;
    // Times 10000 in the text itself, so that no digit typed is rounded away first.
    if (!read.Number.contains(u'e', Qt::CaseInsensitive))
        read.Value = Currency::parse(read.Number + QStringLiteral("E4"));
    else if (const std::optional<Currency> v = Currency::parse(read.Number);
             v && v->raw() <= MaxStoredRaw / 10000 && v->raw() >= -MaxStoredRaw / 10000)
        read.Value = *v * int64_t(10000);
    else
        read.Value.reset();
    if (!read.Value || !IsStorable(*read.Value))
        return problem(TNumberProblem::OutOfRange);
    read.Number = read.Value->toString();
    return read;
}

QString NumberProblemText(TNumberProblem p)
{
    switch (p) {
    case TNumberProblem::None:
        return {};
    case TNumberProblem::Empty:
        return QStringLiteral("不能为空");
    case TNumberProblem::NotANumber:
        return QStringLiteral("不是数字");
    case TNumberProblem::AmbiguousComma:
        return QStringLiteral("中的逗号含义不明(逗号只作千位分隔,每三位一组,如 1,500;小数点请用\".\")");
    case TNumberProblem::OutOfRange:
        return OutOfStoredRangeText();
    }
    return {};
}

QString NumberProblemMessage(const QString &caption, const QString &text, TNumberProblem p)
{
    if (p == TNumberProblem::Empty)
        return caption + NumberProblemText(p);
    return QStringLiteral("%1\"%2\"%3").arg(caption, QuotedText(text), NumberProblemText(p));
}

QString QuotedText(const QString &text)
{
    // A pasted page of text is quoted by its start and its length.
    constexpr qsizetype kQuoted = 30;
    const QString trimmed = text.trimmed();
    if (trimmed.size() <= kQuoted)
        return trimmed;
    return trimmed.left(kQuoted) + QStringLiteral("…(共 %1 个字符)").arg(trimmed.size());
}

} // namespace zq
