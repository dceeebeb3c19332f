/*
 * Compares a row's columns with the expected cases and renders chosen cells as text. The exported
 * functions forward to templates, so list rows and grid rows go through the same code although
 * their interfaces differ. One table of flag names serves both the check for unknown bits and the
 * wording of failures. A check collects its faults and reports them together, one per line, so a
 * single run shows every mismatch it met.
 */
#include "support/ColumnChecks.h"

#include <QSet>

#include "framework/comm/DateTime.h"

#include "framework/comm/DateTime.h"

namespace zq::test {

namespace {

// Pairs a flag with the spelling that failure messages print. A flag missing from the table below
// counts as unnamed, and a row carrying it fails the column check.
struct TFlagName
{
    CellFlags flag;
    const char *name;
};

// Kinds of cell first, as the tables state them.
const TFlagName kFlagNames[] = {
    {cfText, "cfText"},
    {cfNumber, "cfNumber"},
    {cfCurrency, "cfCurrency"},
    {cfCheckBox, "cfCheckBox"},
    {cfConcealed, "cfConcealed"},
    {cfSummable, "cfSummable"},
    {cfMoneyGrid, "cfMoneyGrid"},
    {cfPercent, "cfPercent"},
    {cfPercentBar, "cfPercentBar"},
    {cfCheckText, "cfCheckText"},
    {cfFixedWidth, "cfFixedWidth"},
    {cfAlignLeft, "cfAlignLeft"},
    {cfAlignCenter, "cfAlignCenter"},
    {cfAlignRight, "cfAlignRight"},
    {cfRedText, "cfRedText"},
    {cfGrayText, "cfGrayText"},
    {cfMarked, "cfMarked"},
    {cfInvalid, "cfInvalid"},
};

// The union of the table's flags; callers mask with its complement to find bits that have no name.
CellFlags namedFlags()
{
    CellFlags all = 0;
    for (const TFlagName &f : kFlagNames)
        all |= f.flag;
    return all;
}

// An invalid variant and an empty string count as nothing. A numeric 0 or a TDateTime of value 0
// counts as content, so a concealed cell returning 0 is still a fault.
bool holdsNothing(const QVariant &value)
{
    return !value.isValid() ||
           (value.metaType() == QMetaType::fromType<QString>() && value.toString().isEmpty());
}

// What both kinds of row share; Row answers GetColCount, GetColCaption, GetColFlags, GetColValue.
template <class Row>
testing::AssertionResult columnsAre(Row *row, const QList<TColumnCase> &columns, bool withheld,
                                    int (*hidden)(Row *, int))
{
    // A null row has to fail here, because everything below dereferences it.
    if (!row)
        return testing::AssertionFailure() << "no row";
    QStringList faults;
    const int count = row->GetColCount();
    // A wrong count is noted without stopping, so the columns that do exist are still compared.
    // Missing columns are reported by this line alone.
    if (count != columns.size())
        faults << QStringLiteral("%1 columns, expected %2").arg(count).arg(columns.size());
    QSet<QString> captions;
    for (int c = 0; c < count; ++c) {
        const QString caption = row->GetColCaption(c);
        const CellFlags flags = row->GetColFlags(c);
        const QVariant value = row->GetColValue(c);
        const QString at = QStringLiteral("column %1 \"%2\": ").arg(c).arg(caption);
        // Blank captions may repeat; other captions are compared exactly, without trimming.
        if (!caption.trimmed().isEmpty() && captions.contains(caption))
            faults << at + QStringLiteral("stands twice");
        captions << caption;
        if (flags & ~namedFlags())
            faults << at + QStringLiteral("unnamed flags ") + QString::fromStdString(CellFlagNames(flags));
        if ((flags & cfConcealed) && !holdsNothing(value))
            faults << at + QStringLiteral("concealed but shows ") + value.toString();
        // Columns beyond the expected ones have had the general checks above, but there is no case
        // to compare them with.
        if (c >= columns.size())
            continue;
        const TColumnCase &want = columns[c];
        if (caption != QString::fromUtf8(want.caption))
            faults << at + QStringLiteral("expected caption \"%1\"").arg(QString::fromUtf8(want.caption));
        // A row whose rules show it the cell gives its plain flags; a withheld cell of a summable
        // column keeps the mark, so that the column's total is withheld too.
        const CellFlags expected = withheld && want.withheld && holdsNothing(value)
                                       ? want.withheld | (want.flags & cfSummable)
                                       : want.flags;
        // With flags cfCurrency | cfSummable and withheld cfConcealed, an empty cell in a withheld
        // check must give cfConcealed | cfSummable, while a filled one must give cfCurrency |
        // cfSummable.
        if (flags != expected)
            faults << at + QStringLiteral("flags %1, expected %2")
                               .arg(QString::fromStdString(CellFlagNames(flags)),
                                    QString::fromStdString(CellFlagNames(expected)));
        // Callers whose rows have no shown state pass null for hidden, which leaves the case's
        // show unread.
        if (hidden && (hidden(row, c) != 0) != (want.show == TShow::Hidden))
            faults << at + (want.show == TShow::Hidden ? QStringLiteral("shown, expected hidden")
                                                       : QStringLiteral("hidden, expected shown"));
    }
    if (faults.isEmpty())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << faults.join(QLatin1Char('\n')).toStdString();
}

template <class Row> int columnNamed(Row *row, const QString &caption)
{
    int found = -1;
    for (int c = 0; c < row->GetColCount(); ++c)
        if (row->GetColCaption(c) == caption) {
            // A second match makes the caption ambiguous, so the search gives up instead of
            // picking one of the two.
            if (found >= 0)
                return -1;
            found = c;
        }
    return found;
}

template <class Row> QString shownCells(Row *row, const QStringList &captions)
{
    QStringList texts;
    for (const QString &caption : captions) {
        const int c = columnNamed(row, caption);
        // A caption that occurs twice also ends up here, since columnNamed answers -1 for it.
        if (c < 0) {
            texts << QLatin1Char('?') + caption;
            continue;
        }
        const QVariant value = row->GetColValue(c);
        // Dates bypass FormatCellText. A number 3, an empty date and a missing caption Total give
        // "3 |  | ?Total", so an empty cell still keeps its place between the separators.
        if (value.metaType() == QMetaType::fromType<TDateTime>())
            texts << (value.value<TDateTime>().value == 0 ? QString() : QStringLiteral("dated"));
        else
            texts << FormatCellText(row->GetColFlags(c), value);
    }
    return texts.join(QStringLiteral(" | "));
}

} // namespace

std::string CellFlagNames(CellFlags flags)
{
    QStringList names;
    for (const TFlagName &f : kFlagNames)
        if (flags & f.flag)
            names << QString::fromLatin1(f.name);
    // The leftover bits are printed as one number: a rest of 4096 appears as "0x1000" after the
    // known names.
    if (const CellFlags rest = flags & ~namedFlags())
        names << QStringLiteral("0x%1").arg(rest, 0, 16);
    return names.isEmpty() ? std::string("0") : names.join(QStringLiteral(" | ")).toStdString();
}

testing::AssertionResult ListColumnsAre(IListItemEx *row, const QList<TColumnCase> &columns, bool withheld)
{
    return columnsAre<IListItemEx>(row, columns, withheld,
                                   [](IListItemEx *r, int c) { return r->GetColumnHidden(c); });
}

testing::AssertionResult GridColumnsAre(IRowEx *row, const QList<TColumnCase> &columns)
{
    // Passing false for withheld makes flags the expectation for each column, whatever a case
    // states in withheld.
    return columnsAre<IRowEx>(row, columns, false, nullptr);
}

int ListColumnNamed(IListItemEx *row, const QString &caption)
{
    return columnNamed(row, caption);
}

int GridColumnNamed(IRowEx *row, const QString &caption)
{
    return columnNamed(row, caption);
}

QString ShownCells(IListItemEx *row, const QStringList &captions)
{
    return shownCells(row, captions);
}

QString ShownGridCells(IRowEx *row, const QStringList &captions)
{
    return shownCells(row, captions);
}

} // namespace zq::test
