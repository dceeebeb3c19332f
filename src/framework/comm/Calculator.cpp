/*
 * Evaluates arithmetic typed as text, by operator precedence parsing on two stacks of strings.
 * EvaluateNumberText folds full-width characters, accepts a plain number at once and otherwise
 * hands the text to EvaluateExpression. There TJExpr cuts it into tokens, operands go on one
 * stack, and relation() compares the top operator with the incoming one to decide whether to
 * shift, close a bracket or reduce through apply(). Intermediate values are stored as text and
 * parsed again when used, so a malformed operand surfaces only at that point.
 */
#include "Calculator.h"

#include <cmath>
#include <optional>

#include "Format.h"

namespace zq {

namespace {

constexpr int kMaxFunctionArgs = 20;

bool isDigitOrPoint(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'.';
}

// The order is the row and column order of the table in relation(), so a new class needs its row
// and column at the same position. OpNone lies past the table and marks an operand.
enum OpClass {
    OpAdd,   // + -
    OpMul,   // * /
    OpOpen,  // (
    OpClose, // )
    OpEnd,   // #
    OpCmp,   // > < >= <= = <>
    OpAnd,   // &
    OpColon, // :
    OpComma, // ,
    OpMax,   // max(
    OpNone
};

OpClass classOf(const QString &t)
{
    if (t == u"+" || t == u"-")
        return OpAdd;
    if (t == u"*" || t == u"/")
        return OpMul;
    if (t == u"(")
        return OpOpen;
    if (t == u")")
        return OpClose;
    if (t == u"#")
        return OpEnd;
    if (t == u">" || t == u"<" || t == u">=" || t == u"<=" || t == u"=" || t == u"<>")
        return OpCmp;
    if (t == u"&")
        return OpAnd;
    if (t == u":")
        return OpColon;
    if (t == u",")
        return OpComma;
    if (t == u"max(")
        return OpMax;
    return OpNone;
}

// Relation of the operator on top of the stack (row) to the incoming one (column):
// '<' shift, '=' close a bracket or function, '>' reduce.
char relation(OpClass top, OpClass incoming)
{
    // In 1+2*3 the + row has '<' under *, so 2*3 is reduced first; in 5-2-1 the same row has '>'
    // under -, which makes it (5-2)-1. Comparisons bind looser than arithmetic, & looser than
    // comparisons and : loosest, so 3>2&1>0:7 gives 7.
    static const char *const rows[] = {
        // columns: +-  */  (  )  #  cmp  &  :  ,  max(
        "><<>>>>>><", // + -
        ">><>>>>>><", // * /
        "<<<=><<<<<", // (
        nullptr,      // ) never stays on the stack as an operator row
        "<<<<<<<<<<", // #
        "<<<>>>>>><", // comparisons
        "<<<>><>>><", // &
        "<<<>><<>><", // :
        "<<<=><<<<<", // ,
        "<<<=><<<<<", // max(
    };
    static const int column[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // OpNone is tested first because it would index past the last row.
    if (top == OpNone || top == OpClose || rows[top] == nullptr || incoming == OpNone)
        return '>'; // a stray operator on the stack: reducing it fails
    return rows[top][column[incoming]];
}

std::optional<long double> number(const QString &s)
{
    double v = 0;
    if (!TryStrToFloat(s, v))
        return std::nullopt;
    return static_cast<long double>(v);
}

bool textOf(long double v, QString &out)
{
    const double d = double(v);
    // The test follows the narrowing to double, so a long double result beyond the double range
    // fails here instead of being written as infinity.
    if (!std::isfinite(d))
        return false;
    out = FloatToStr(d);
    return true;
}

bool apply(const QString &op, const QString &left, const QString &right, QString &out)
{
    const auto r = number(right);
    if (!r)
        return false;
    // Must come before the left operand is parsed: in -5+2 the minus finds nothing below the 5 on
    // the stack, so left is empty and the step yields -5.
    if (op == u"-" && left.isEmpty())
        return textOf(-*r, out);
    const auto l = number(left);
    if (!l)
        return false;
    const long double a = *l;
    const long double b = *r;
    if (op == u"+")
        return textOf(a + b, out);
    if (op == u"-")
        return textOf(a - b, out);
    if (op == u"*")
        return textOf(a * b, out);
    if (op == u"/") {
        if (b == 0)
            return false;
        return textOf(a / b, out);
    }
    if (op == u">")
        return textOf(a > b ? 1 : 0, out);
    if (op == u"<")
        return textOf(a < b ? 1 : 0, out);
    if (op == u">=")
        return textOf(a >= b ? 1 : 0, out);
    if (op == u"<=")
        return textOf(a <= b ? 1 : 0, out);
    if (op == u"=")
        return textOf(a == b ? 1 : 0, out);
    if (op == u"<>")
        return textOf(a != b ? 1 : 0, out);
    if (op == u"&")
        return textOf(a != 0 && b != 0 ? 1 : 0, out);
    if (op == u":")
        return textOf(a != 0 ? b : 0, out);
    return false;
}

} // namespace

// Lower case lets MAX( match the token max(. The appended # makes relation() answer '>' for each
// pending operator, so reaching it forces the remaining reductions.
TJExpr::TJExpr(const QString &expression) : m_text(expression.toLower() + u'#') {}

// Takes one character and lets it grow while the longer text is part of max(, a run of digits and
// points, or a two-character comparison. Blanks are skipped only before a token, so "1 2" gives
// two operands and "> =" two operators.
QString TJExpr::NextToken()
{
    const int len = int(m_text.size());
    while (m_pos < len && m_text[m_pos] == u' ')
        ++m_pos;
    if (m_pos >= len) {
        m_end = true;
        return {};
    }
    QString token(m_text[m_pos++]);
    static const QString maxToken = QStringLiteral("max(");
    while (m_pos < len) {
        const QChar next = m_text[m_pos];
        const QString grown = token + next;
        if (grown.indexOf(u'-', 1) >= 0)
            break;
        const QChar last = token.back();
        // Matching any piece of max( lets the token grow through m, ma and max until the bracket
        // completes it.
        const bool inMax = maxToken.contains(grown);
        const bool numeric = isDigitOrPoint(last) && isDigitOrPoint(next);
        const QString pair = QString(last) + next;
        const bool twoChar = pair == u">=" || pair == u"<=" || pair == u"<>";
        if (!inMax && !numeric && !twoChar)
            break;
        token = grown;
        ++m_pos;
    }
    return token;
}

bool EvaluateExpression(const QString &text, QString &result)
{
    TJStack operators;
    TJStack operands;
    TJExpr expr(text);
    bool success = false;
    operators.Push(QStringLiteral("#"));
    QString token = expr.NextToken();
    for (;;) {
        // The end marker has met the bottom marker, so no operator is left to reduce.
        if (token == u"#" && operators.Top() == u"#")
            break;
        if (expr.AtEnd())
            break;
        const OpClass incoming = classOf(token);
        if (incoming == OpNone) {
            operands.Push(token);
            token = expr.NextToken();
            continue;
        }
        switch (relation(classOf(operators.Top()), incoming)) {
        case '<':
            operators.Push(token);
            token = expr.NextToken();
            break;
        case '=': {
            // For a plain ( nothing more is needed: the value inside is already on the operand
            // stack.
            QString op = operators.Pop();
            if (op != u"(") {
                // Commas are shifted, not reduced, so each one on the stack stands for one more
                // argument: max(1,2,3) leaves two commas above max(, count ends at 3 and three
                // operands are popped.
                int count = 1;
                while (op == u",") {
                    ++count;
                    op = operators.Pop();
                }
                if (op == u"max(") {
                    if (count > kMaxFunctionArgs)
                        return false;
                    std::optional<long double> best;
                    // The winning argument goes back on the stack as its own text, without another
                    // conversion.
                    QString bestText;
                    for (int k = 0; k < count; ++k) {
                        const QString arg = operands.Pop();
                        const auto v = number(arg);
                        if (!v)
                            return false;
                        if (!best || *v > *best) {
                            best = v;
                            bestText = arg;
                        }
                    }
                    operands.Push(bestText);
                } else {
                    operands.Push(QString());
                }
            }
            token = expr.NextToken();
            break;
        }
        default: {
            const QString op = operators.Pop();
            // The right operand was pushed last and comes off first; swapping the two pops would
            // turn 7-2 into 2-7.
            const QString right = operands.Pop();
            const QString left = operands.Pop();
            QString value;
            if (!apply(op, left, right, value))
                return false;
            operands.Push(value);
            success = true;
            break;
        }
        }
    }
    // Operands left over (two numbers without an operator between them) make the text malformed.
    if (operands.Count() != 1)
        return false;
    // Written before success is considered: max(3,7) and (5) reduce no operator, so result is set
    // although the return value is false.
    result = operands.Top();
    return success;
}

// Replaces character by character, so the length stays the same. Digits move by their offset: ３ is
// three past ０ and becomes 3. Full-width brackets, commas and comparison signs pass through
// unchanged.
QString FoldFullWidth(const QString &text)
{
    QString folded = text;
    for (QChar &c : folded) {
        const char16_t u = c.unicode();
        if (u >= u'０' && u <= u'９')
            c = QChar(char16_t(u'0' + (u - u'０')));
        else if (u == u'＋')
            c = u'+';
        else if (u == u'－')
            c = u'-';
        else if (u == u'＊')
            c = u'*';
        else if (u == u'／')
            c = u'/';
        else if (u == u'　')
            c = u' ';
        else if (u == u'。' || u == u'．')
            c = u'.';
    }
    return folded;
}

bool EvaluateNumberText(const QString &text, QString &result)
{
    const QString folded = FoldFullWidth(text);
    double v = 0;
    // A plain number has to be caught here, since EvaluateExpression returns false when no
    // operator was applied. The digits stay as typed, so 1.50 remains 1.50.
    if (TryStrToFloat(folded, v)) {
        result = folded.trimmed();
        return true;
    }
    // A separate variable, because EvaluateExpression can write its output and still return false.
    QString value;
    if (EvaluateExpression(folded, value)) {
        result = value;
        return true;
    }
    result.clear();
    return false;
}

} // namespace zq
