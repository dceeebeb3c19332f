#pragma once
// Reads the worksheets of a workbook for the batch imports: Excel 97-2003 files (.xls, through
// FreeXL) and Office Open XML files (.xlsx, a zip of XML parts). The kind is told by the file's
// first bytes, not its name. The first row of a sheet names its columns, as the imports expect.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace zq {

// One worksheet: the column names of its first row and the records below it. A cell is a
// QString, a double, or an invalid QVariant when empty.
struct TSheetData
{
    QStringList Columns;
    QList<QVariantList> Rows;
};

class TWorkbook
{
public:
    TWorkbook() = default;
    TWorkbook(const TWorkbook &) = delete;
    TWorkbook &operator=(const TWorkbook &) = delete;
    ~TWorkbook();

    // False, with ErrorText set, when the file is missing, is neither kind or is damaged.
    bool Open(const QString &path);
    void Close();
    bool IsOpen() const { return kind_ != Kind::None; }
    QString ErrorText() const { return error_; }
    QStringList SheetNames() const { return sheetNames_; }
    // The sheet's names and records (at most maxRows records when it is 0 or more).
    // False with ErrorText set when the sheet cannot be read.
    bool ReadSheet(const QString &name, TSheetData &data, int maxRows = -1);

    // Column names as a sheet without a name in its first row gets them: "F1", "F2" ...
    static QString DefaultColumnName(int column);

private:
    enum class Kind { None, Xls, Xlsx };
    bool openXls(const QString &path);
    bool openXlsx(const QString &path);
    bool readXls(int sheet, QList<QVariantList> &grid, int maxRows);
    bool readXlsx(int sheet, QList<QVariantList> &grid, int maxRows);

    Kind kind_ = Kind::None;
    QString path_;
    QString error_;
    QStringList sheetNames_;
    QStringList sheetParts_;    // xlsx: the part of each sheet in the zip
    QStringList sharedStrings_; // xlsx
    const void *xls_ = nullptr;
};

} // namespace zq
