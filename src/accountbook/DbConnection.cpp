/*
 * Supplies what database sessions share whatever their engine: the check of statement texts, the
 * process-wide observers that see them, and the splitting of a batch into statements. checkText
 * and checkBound refuse a NUL character and then hand what they accepted to the observers.
 * SplitBatch goes over the text once, keeping the open quote and the start of the current piece as
 * its state.
 */
#include "DbConnection.h"

#include "framework/comm/DbError.h"

namespace zq {

namespace {
// Shortest statement worth running: "select From a".
constexpr int MinStatementLength = 13;

TStatementObserver &statementObserver()
{
    static TStatementObserver observer;
    return observer;
}

TBoundStatementObserver &boundStatementObserver()
{
    static TBoundStatementObserver observer;
    return observer;
}
} // namespace

void SetStatementObserver(TStatementObserver observer)
{
    statementObserver() = std::move(observer);
}

void SetBoundStatementObserver(TBoundStatementObserver observer)
{
    boundStatementObserver() = std::move(observer);
}

void TDbConnection::SetConnectionString(const QString &text)
{
    if (IsConnected())
        Close();
    connectionString_ = text;
}

void TDbConnection::checkText(const QString &sql)
{
    if (sql.contains(QChar(0))) {
        SetLastDbError(TDbErrorKind::InvalidText, QStringLiteral("SQL text contains a NUL character"));
        throw SqlError("SQL text contains a NUL character");
    }
    if (const TStatementObserver &observe = statementObserver())
        observe(sql);
}

void TDbConnection::checkBound(const TBoundStatement &statement)
{
    // Values are tested before the text is passed on, so a refused statement reaches neither
    // observer.
    for (const QVariant &v : statement.Values)
        if (v.typeId() == QMetaType::QString && v.toString().contains(QChar(0))) {
            SetLastDbError(TDbErrorKind::InvalidText, QStringLiteral("a value contains a NUL character"));
            throw SqlError("a value contains a NUL character");
        }
    checkText(statement.Sql);
    if (const TBoundStatementObserver &observe = boundStatementObserver())
        observe(statement);
}

QStringList SplitBatch(const QString &text, const QString &separator)
{
    QStringList kept;
    if (separator.isEmpty())
        return text.size() >= MinStatementLength ? QStringList{text} : QStringList{};

    const int n = int(text.size());
    int start = 0;
    QChar quote; // the open quote character, null outside quotes
    // Pieces are not trimmed, so blanks and line breaks count towards the length. With ";" as
    // separator, "delete from a;select 1 from b" is cut at index 13 into pieces of 13 and 15
    // characters, and both are kept.
    auto take = [&](int end) {
        const QString piece = text.mid(start, end - start);
        if (piece.size() >= MinStatementLength)
            kept.append(piece);
    };
    for (int i = 0; i < n;) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            // A doubled closing character stands for itself and does not end the quoted text.
            const QChar close = quote == QLatin1Char('[') ? QLatin1Char(']') : quote;
            if (c == close) {
                // In 'it''s' the inner pair is skipped as one, so the quote stays open until the
                // last character; ]] inside brackets works the same way.
                if (i + 1 < n && text[i + 1] == close) {
                    i += 2;
                    continue;
                }
                quote = QChar();
            }
            ++i;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            quote = c;
            ++i;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && text[i + 1] == QLatin1Char('-')) {
            // A line comment ends before the line break, so a separator after it still counts.
            while (i < n && text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('*')) {
            // An unclosed block comment takes in the rest of the text, separators included.
            const int close = int(text.indexOf(QLatin1String("*/"), i + 2));
            i = close < 0 ? n : close + 2;
            continue;
        }
        if (QStringView(text).mid(i).startsWith(separator)) {
            take(i);
            i += int(separator.size());
            start = i;
            continue;
        }
        ++i;
    }
    // A statement after the last separator runs too: dropping it would report a batch as done
    // while part of it never ran.
    take(n);
    // "a;b;c;d;e;f;g" has 13 characters but no piece that long, so it runs as one statement.
    if (kept.isEmpty() && n >= MinStatementLength)
        kept.append(text);
    return kept;
}

QString EscapeLike(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // The backslash is escaped too, or one in the text would act on the character after it:
        // 5%\a becomes 5\%\\a. Quotes are left alone, so the result must still be made into a
        // literal.
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

} // namespace zq
