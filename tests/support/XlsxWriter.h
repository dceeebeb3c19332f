#pragma once
// Writes small .xlsx workbooks for the import tests with the same zip library the program reads
// them with: one sheet per entry, texts as shared strings (or inline when asked), doubles as numbers,
// invalid QVariants as empty cells.
#include <QList>
#include <QString>
#include <QVariant>

namespace zq::test {

struct XlsxSheet
{
    QString Name;
    QList<QVariantList> Rows;
    bool InlineStrings = false;
};

bool WriteXlsx(const QString &path, const QList<XlsxSheet> &sheets);

} // namespace zq::test
