#pragma once
#include <QString>
#include <QStringList>

namespace zq {

// A stack of texts; top and pop of an empty stack give the empty text.
class TJStack
{
public:
    void Push(const QString &s) { m_items.append(s); }
    QString Top() const { return m_items.isEmpty() ? QString() : m_items.last(); }
    QString Pop() { return m_items.isEmpty() ? QString() : m_items.takeLast(); }
    int Count() const { return int(m_items.size()); }

private:
    QStringList m_items;
};

// Tokenizer of an expression: lower case, "#" appended as end marker.
class TJExpr
{
public:
    explicit TJExpr(const QString &expression);
    // The next token; past the end the token is empty and AtEnd() is true.
    QString NextToken();
    bool AtEnd() const { return m_end; }

private:
    QString m_text;
    int m_pos = 0; // 0-based here
    bool m_end = false;
};

// Evaluates a small arithmetic expression typed into a money or quantity box: + - * / ( ),
// comparisons > < >= <= = <> (1 or 0), & (both non-zero), a:b (b when a is non-zero, else 0)
// and max(a,b,...). True only when at least one binary operation was applied and every step
// succeeded; the result is then the value as shortest text.
bool EvaluateExpression(const QString &text, QString &result);

// Full-width digits, operators (＋ － ＊ ／), the ideographic blank and points (。 ．) as their
// ASCII counterparts, as an input method may type them into a number box.
QString FoldFullWidth(const QString &text);

// Folds full-width digits, operators, blanks and points; a plain number is the result at once,
// anything else goes to EvaluateExpression. False leaves the result empty.
bool EvaluateNumberText(const QString &text, QString &result);

} // namespace zq
