#pragma once
// Reads the worksheets of a workbook for the batch imports: Excel 97-2003 files (.xls, through
// FreeXL in a child process) and Office Open XML files (.xlsx, a zip of XML parts). The kind is told by the
// file's first bytes, not its name. The first row of a sheet names its columns, as the imports expect.
#include <functional>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QDataStream;
class QuaZip;

namespace zq {

// What a workbook may hold before it is refused: far above any real price list, so that only a
// crafted or broken file meets them. The expanded sizes are those the zip declares and those
// actually read, whichever is larger.
struct TWorkbookLimits
{
    qint64 MaxEntryBytes = 256ll * 1024 * 1024;   // one part of an .xlsx, expanded
    qint64 MaxPackageBytes = 512ll * 1024 * 1024; // every part of an .xlsx together, expanded
    int MaxEntries = 10000;                       // parts in an .xlsx
    int MaxSharedStrings = 2000000;               // texts of an .xlsx's shared-string table
    qint64 MaxSharedChars = 64ll * 1024 * 1024;   // their characters together
    int MaxRows = 1000000;                        // rows of a sheet
    int MaxColumns = 1024;                        // columns of a sheet
    qint64 MaxCells = 5000000;                    // rows x columns of a sheet
    int MaxCellChars = 32767;                     // one cell's text, as Excel itself holds it
    // The shape of the XML parts, checked on the bytes before the XML reader sees them: the
    // reader compares each attribute with those before it, so an element of many thousand
    // attributes would hold the import for minutes.
    // The bytes are those the reader decodes: a part must be UTF-8 (as every spreadsheet program
    // writes them), or a value's bytes could read as quotes and brackets here and not there.
    // Each namespace declaration in effect is searched for every prefixed name below it, and
    // the reader keeps every open element: nesting and the declarations in effect are bounded.
    int MaxAttributes = 256;              // attributes (namespace declarations included) of one element
    int MaxNameBytes = 1024;              // an element's or attribute's name
    qint64 MaxAttributeBytes = 64 * 1024; // an attribute's value
    int MaxDepth = 256;                   // elements open at once
    int MaxNamespaces = 128;              // namespace declarations in effect at once
    // An .xls is parsed in a child process (its reader trusts the damaged records it meets and
    // can crash on them): the child's time and the memory it may add.
    int MaxXlsSeconds = 30;
    qint64 MaxXlsMemoryBytes = 1024ll * 1024 * 1024;
};

// One worksheet: the column names of its first row and the records below it. A cell is a
// QString, a double, or an invalid QVariant when empty.
struct TSheetData
{
    QStringList Columns;
    QList<QVariantList> Rows;
    QList<int> Lines; // the sheet's row number of each record, as the spreadsheet shows it
};

class TWorkbook
{
public:
    TWorkbook() = default;
    TWorkbook(const TWorkbook &) = delete;
    TWorkbook &operator=(const TWorkbook &) = delete;
    ~TWorkbook();

    // False, with ErrorText set, when the file is missing, is neither kind, is damaged (a workbook
    // without sheets included) or is past the limits.
    bool Open(const QString &path);
    void Close();
    bool IsOpen() const { return kind_ != Kind::None; }
    QString ErrorText() const { return error_; }
    QStringList SheetNames() const { return sheetNames_; }
    // The sheet's names and records (at most maxRows records when it is 0 or more).
    // False with ErrorText set when the sheet cannot be read.
    bool ReadSheet(const QString &name, TSheetData &data, int maxRows = -1);

    // Set before Open.
    TWorkbookLimits Limits;

    // Column names as a sheet without a name in its first row gets them: "F1", "F2" ...
    static QString DefaultColumnName(int column);

private:
    enum class Kind { None, Xls, Xlsx };
    bool openXls(const QString &path);
    bool openXlsx(const QString &path);
    bool readXls(int sheet, QList<QVariantList> &grid, int maxRows);
    bool readXlsSheet(const void *xls, int sheet, QList<QVariantList> &grid, int maxRows);
    // Runs work in a child process, bounded in time and memory, and answers what it wrote; false
    // with error_ set when it failed, died or ran out of its bounds.
    bool readIsolated(QByteArray &answer, const std::function<bool(QDataStream &)> &work);
    bool readXlsx(int sheet, QList<QVariantList> &grid, int maxRows);
    bool readSharedStrings(QuaZip &zip, const QString &part);
    // Refuses a grid past the row, column or cell limits (error_ says which).
    bool withinLimits(int rows, int columns, qint64 cells);
    // Refuses a cell of the sheet's row (0-based) longer than the limit.
    bool cellFits(qsizetype chars, int row);

    Kind kind_ = Kind::None;
    QString path_;
    QString error_;
    QStringList sheetNames_;
    QStringList sheetParts_;    // xlsx: the part of each sheet in the zip
    QStringList sharedStrings_; // xlsx
};

} // namespace zq
