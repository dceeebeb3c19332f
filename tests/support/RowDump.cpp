/*
 * Turns row cells into tagged text and compares that text with an expected table. dumpRow does the
 * walk for both row kinds, and the caller's function supplies the last part of each line.
 * CellValueText marks the value with its type, so the int 1 and the text 1 differ. SameCells can
 * write the cells out before it compares them, and reports differences by line number.
 */
#include "support/RowDump.h"

#include <QFile>

#include "framework/comm/Currency.h"
#include "framework/comm/DateTime.h"

namespace zq::test {

// Line breaks in texts are written as \r and \n: one cell, one line.
static QString escaped(QString text)
{
    return text.replace(QLatin1Char('\r'), QStringLiteral("\\r"))
        .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}

// A QVariant without a value gives ~, while an empty text gives '', so the two stay apart. A type
// without a mark of its own is written with its name: true becomes bool:true.
QString CellValueText(const QVariant &value)
{
    if (!value.isValid())
        return QStringLiteral("~");
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<Currency>())
        return QLatin1Char('$') + value.value<Currency>().toString();
    if (type == QMetaType::fromType<TDateTime>())
        // Posting times are the clock's: only whether a date is there is compared.
        return value.value<TDateTime>().value == 0 ? QStringLiteral("T0") : QStringLiteral("T");
    if (type == QMetaType::fromType<QString>())
        return QLatin1Char('\'') + escaped(value.toString()) + QLatin1Char('\'');
    if (type == QMetaType::fromType<int>())
        return QLatin1Char('i') + value.toString();
    // Twelve significant digits drop rounding noise: 0.1 + 0.2 gives d0.3.
    if (type == QMetaType::fromType<double>())
        return QLatin1Char('d') + QString::number(value.toDouble(), 'g', 12);
    return QString::fromLatin1(type.name()) + QLatin1Char(':') + value.toString();
}

// The cells of row, each line ending with what last gives for the column.
template <class Row, class Last> static QStringList dumpRow(Row *row, Last last)
{
    QStringList lines;
    const int count = row->GetColCount();
    // Both ends lie outside the columns 0 to count - 1, so three columns give five lines, -1 to 3.
    for (int c = -1; c <= count; ++c)
        lines << QStringLiteral("%1 %2|%3|%4|%5")
                     .arg(c)
                     .arg(row->GetColCaption(c), CellValueText(row->GetColValue(c)))
                     .arg(row->GetColFlags(c))
                     .arg(last(c));
    return lines;
}

QStringList DumpListRow(IListItemEx *row)
{
    return dumpRow(row, [row](int c) { return QString::number(row->GetColumnHidden(c)); });
}

QStringList DumpGridRow(IRowEx *row)
{
    return dumpRow(row, [row](int c) { return escaped(row->GetColHint(c)); });
}

testing::AssertionResult SameCells(const QStringList &cells, const char *expected, const QString &name)
{
    if (const QByteArray path = qgetenv("ZQ_RECORD_CELLS"); !path.isEmpty()) {
        QFile file(QString::fromLocal8Bit(path) + name);
        if (file.open(QIODevice::WriteOnly))
            file.write((cells.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }
    QStringList want = QString::fromUtf8(expected).split(QLatin1Char('\n'));
    if (!want.isEmpty() && want.last().isEmpty())
        want.removeLast();
    // A caption is not escaped and may hold a line break; splitting again keeps the line numbers
    // in step with the expected text.
    const QStringList lines = cells.join(QLatin1Char('\n')).split(QLatin1Char('\n'));
    QStringList differences;
    for (int i = 0; i < std::max(lines.size(), want.size()); ++i) {
        const QString got = i < lines.size() ? lines[i] : QStringLiteral("(none)");
        const QString was = i < want.size() ? want[i] : QStringLiteral("(none)");
        // One arg call inserts both texts, so a %3 in the expected line is not replaced.
        if (got != was)
            differences << QStringLiteral("line %1: expected %2\n         got %3").arg(i + 1).arg(was, got);
    }
    if (differences.isEmpty())
        return testing::AssertionSuccess();
    // The first differences; the rest follow from them as a rule.
    return testing::AssertionFailure() << differences.size() << " lines differ\n"
                                       << differences.mid(0, 20).join(QLatin1Char('\n')).toStdString();
}

} // namespace zq::test
