#pragma once
// Damaged and crafted workbooks for the fuzz loops, made from a small valid one of each kind:
// bytes, parts and records changed at random, and the shapes crafted files take: elements with
// floods of attributes or over-long names and values, a long shared text referenced by many
// cells, huge row counts, parts in another encoding than UTF-8, deep nesting with namespace
// declarations, .xls records of the wrong length.
#include <random>

#include <QByteArray>
#include <QList>
#include <QString>

namespace zq::test {

// The offsets of the BIFF record headers of an .xls laid out as the tests' fixture is: its
// workbook stream stands unbroken from the file's second 512-byte sector on, up to the zeros
// that pad it.
QList<qsizetype> XlsRecordOffsets(const QByteArray &file);

// How big the crafted shapes grow: small for the loop every test run has, real sizes for the
// long run outside it.
struct MutationScale
{
    int Attributes = 3000;     // attributes in a flooded element
    qint64 LongText = 40000;   // characters of the long shared text
    int References = 300;      // cells that reference it
    qint64 HugeRows = 200000;  // rows of a sheet of many rows
    qint64 LongValue = 100000; // bytes of an over-long attribute value or name
    int Nesting = 3000;        // levels of nested elements
};

class WorkbookMutator
{
public:
    // xls: a valid .xls laid out as XlsRecordOffsets expects.
    WorkbookMutator(quint32 seed, const QByteArray &xls, MutationScale scale = {});

    // Writes the next workbook to path, an .xlsx when xlsx is true, else an .xls; answers the
    // mutator's name, empty when the file could not be written.
    QString Write(const QString &path, bool xlsx);

private:
    qsizetype pick(qsizetype n);
    QString writeXlsx(const QString &path);
    QString writeXls(const QString &path);

    std::mt19937 random_;
    QByteArray xls_;
    QList<qsizetype> records_;
    MutationScale scale_;
};

} // namespace zq::test
