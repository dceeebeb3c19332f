#pragma once
// Writes small .xlsx workbooks for the import tests with the same zip library the program reads
// them with: one sheet per entry, texts as shared strings (or inline when asked), doubles as numbers,
// invalid QVariants as empty cells.
#include <utility>

#include <QByteArray>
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

// The parts of such a workbook by name, in the order they are written, for tests that change them.
using ZipParts = QList<std::pair<QString, QByteArray>>;
ZipParts XlsxParts(const QList<XlsxSheet> &sheets);
bool WriteZip(const QString &path, const ZipParts &parts);

// A part that expands to Head, Repeat copies of Chunk and Tail, written small: the chunk is
// compressed once and its compressed bytes repeated. The zip declares DeclaredSize as its
// expanded size (the true size when -1). It replaces the part of the same name, or is added.
struct ZipBomb
{
    QString Name;
    QByteArray Head, Chunk, Tail;
    qint64 Repeat = 0;
    qint64 DeclaredSize = -1;
};
bool WriteZip(const QString &path, const ZipParts &parts, const ZipBomb &bomb);

} // namespace zq::test
