// The long fuzz run of the workbook import (scripts/import-fuzz), outside the tests:
//   zq_import_fuzz template BOOK                 a new file book with one store room
//   zq_import_fuzz generate DIR COUNT SEED XLS   COUNT mutated workbooks, .xlsx and .xls in turn,
//                                                made from a small one and from the .xls XLS;
//                                                DIR/index.txt names each file's mutator
//   zq_import_fuzz limits DIR                    a workbook at each of the reader's limits and
//                                                one past it; DIR/index.txt names them
//   zq_import_fuzz import FILE BOOK              every sheet of FILE into the parts folder of a
//                                                copy of BOOK, as the wizard reads and saves it
// import exits 0 when the rows were imported, 2 when the workbook was refused with a message,
// 4 when it was refused without one; the other modes exit 0 done, 1 failed, 3 bad arguments.
#include <cstdio>
#include <cstring>
#include <functional>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ToolUser.h"
#include "accountbook/zqAccountBook.h"
#include "framework/comm/AccountBookHost.h"
#include "framework/comm/ResourceLibrary.h"
#include "framework/comm/Workbook.h"
#include "masterdata/Import.h"
#include "masterdata/MasterDataInstall.h"
#include "masterdata/StoreRoom.h"
#include "support/WorkbookMutator.h"
#include "support/XlsxWriter.h"

using namespace zq;

namespace {

int makeTemplate(const QString &path)
{
    QString error;
    if (!TFileAccountBookElement::CreateBookFile(path, error,
                                                 LoadResourceData(QStringLiteral("schema/sqlite.sql")))) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    Ref<ISqlAccountBookElement> book = OpenFileBookAsTool(path);
    if (!book)
        return 1;
    Ref<TStoreRoomElement> room = make<TStoreRoomElement>();
    room->SetAccountBook(book.get());
    room->ClearFields();
    room->SetValue(QStringLiteral("StoreRoomName"), QStringLiteral("主库"));
    const bool ok = room->Save() == S_OK;
    book->Logout();
    book->Close();
    return ok ? 0 : 1;
}

int generate(const QString &dir, int count, quint32 seed, const QString &xlsPath)
{
    QFile xls(xlsPath);
    if (!xls.open(QIODevice::ReadOnly))
        return 1;
    // Real sizes: a row count at the limit and past it, the 30 M-character text of the report.
    test::MutationScale scale;
    scale.Attributes = 100000;
    scale.LongText = 30000000;
    scale.References = 300;
    scale.HugeRows = 1000000;
    scale.LongValue = 1000000;
    scale.Nesting = 300000;
    test::WorkbookMutator mutator(seed, xls.readAll(), scale);
    QFile index(QDir(dir).filePath(QStringLiteral("index.txt")));
    if (!index.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    for (int i = 0; i < count; ++i) {
        const bool xlsx = i % 2 == 0;
        const QString name =
            QStringLiteral("w%1.%2").arg(i, 5, 10, QLatin1Char('0')).arg(xlsx ? "xlsx" : "xls");
        const QString mutation = mutator.Write(QDir(dir).filePath(name), xlsx);
        if (mutation.isEmpty())
            return 1;
        index.write((name + QLatin1Char(' ') + mutation + QLatin1Char('\n')).toUtf8());
    }
    return 0;
}

// Inline cells, so that a sheet is one part; a text made safe for XML.
QByteArray inlineCell(const QByteArray &text)
{
    return "<c t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

const QByteArray kSheetHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
const QByteArray kSheetTail = "</sheetData></worksheet>";
const QString kSheetPart = QStringLiteral("xl/worksheets/sheet1.xml");

test::ZipParts oneSheet()
{
    return test::XlsxParts({{QStringLiteral("配件"), {{QStringLiteral("编号")}}, false}});
}

void setPart(test::ZipParts &parts, const QString &name, const QByteArray &data)
{
    for (auto &[n, bytes] : parts)
        if (n == name) {
            bytes = data;
            return;
        }
    parts.append({name, data});
}

// records rows of parts, each its own number: the import saves every one.
bool partsRows(const QString &path, int records)
{
    QByteArray sheet = kSheetHead + "<row>" + inlineCell("编号") + inlineCell("配件名称") +
                       inlineCell("参考购价") + inlineCell("单位") + inlineCell("主库库存") + "</row>";
    sheet.reserve(qsizetype(records) * 130);
    for (int r = 0; r < records; ++r)
        sheet += "<row>" + inlineCell("P" + QByteArray::number(r)) +
                 inlineCell("配件" + QByteArray::number(r)) + "<c><v>" + QByteArray::number(10 + r % 500) +
                 ".5</v></c>" + inlineCell("件") + "<c><v>" + QByteArray::number(r % 9) + "</v></c></row>";
    sheet += kSheetTail;
    test::ZipParts parts = oneSheet();
    setPart(parts, kSheetPart, sheet);
    return test::WriteZip(path, parts);
}

// columns wide, as many rows as the cell limit leaves (plus extra rows).
bool wideRows(const QString &path, int columns, int rows)
{
    QByteArray head = kSheetHead + "<row>" + inlineCell("编号") + inlineCell("配件名称");
    for (int c = 2; c < columns; ++c)
        head += inlineCell("列" + QByteArray::number(c));
    head += "</row>";
    QByteArray row = "<row>" + inlineCell("W") + inlineCell("宽表");
    for (int c = 2; c < columns; ++c)
        row += "<c><v>" + QByteArray::number(c) + "</v></c>";
    row += "</row>";
    test::ZipBomb bomb{kSheetPart, head, row, kSheetTail, rows, -1};
    return test::WriteZip(path, oneSheet(), bomb);
}

// texts shared strings of length characters each, every one the name and the note of a row.
bool sharedTexts(const QString &path, int texts, int length)
{
    QByteArray sheet =
        kSheetHead + "<row>" + inlineCell("编号") + inlineCell("配件名称") + inlineCell("备注") + "</row>";
    QByteArray sst =
        "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    for (int t = 0; t < texts; ++t) {
        sheet += "<row>" + inlineCell("S" + QByteArray::number(t)) + "<c t=\"s\"><v>" +
                 QByteArray::number(t) + "</v></c><c t=\"s\"><v>" + QByteArray::number(t) + "</v></c></row>";
        QByteArray text(length, 'a' + t % 26);
        sst += "<si><t>" + text + "</t></si>";
    }
    sheet += kSheetTail;
    sst += "</sst>";
    test::ZipParts parts = oneSheet();
    setPart(parts, kSheetPart, sheet);
    setPart(parts, QStringLiteral("xl/sharedStrings.xml"), sst);
    return test::WriteZip(path, parts);
}

// A sheet part of bytes bytes: rows of a note as long as a cell holds.
bool bigPart(const QString &path, qint64 bytes)
{
    const QByteArray head =
        kSheetHead + "<row>" + inlineCell("编号") + inlineCell("配件名称") + inlineCell("备注") + "</row>";
    const QByteArray row =
        "<row>" + inlineCell("B") + inlineCell("长备注") + inlineCell(QByteArray(32767, 'n')) + "</row>";
    test::ZipBomb bomb{
        kSheetPart, head, row, kSheetTail, (bytes - head.size() - kSheetTail.size()) / row.size(), -1};
    return test::WriteZip(path, oneSheet(), bomb);
}

int limits(const QString &dir)
{
    const TWorkbookLimits l;
    QFile index(QDir(dir).filePath(QStringLiteral("index.txt")));
    if (!index.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    // The cells counted are the sheet's, its head row included.
    const int wideAtLimit = int(l.MaxCells / l.MaxColumns) - 1;
    const struct
    {
        const char *name;
        std::function<bool(const QString &)> make;
    } sheets[] = {
        {"rows-at-limit", [&](const QString &p) { return partsRows(p, l.MaxRows - 1); }},
        {"rows-past-limit", [&](const QString &p) { return partsRows(p, l.MaxRows); }},
        {"columns-and-cells-at-limit",
         [&](const QString &p) { return wideRows(p, l.MaxColumns, wideAtLimit); }},
        {"cells-past-limit", [&](const QString &p) { return wideRows(p, l.MaxColumns, wideAtLimit + 1); }},
        {"shared-chars-at-limit",
         [&](const QString &p) {
             return sharedTexts(p, int(l.MaxSharedChars / l.MaxCellChars), l.MaxCellChars);
         }},
        {"shared-chars-past-limit",
         [&](const QString &p) {
             return sharedTexts(p, int(l.MaxSharedChars / l.MaxCellChars) + 1, l.MaxCellChars);
         }},
        {"part-at-limit", [&](const QString &p) { return bigPart(p, l.MaxEntryBytes - 65536); }},
        {"part-past-limit", [&](const QString &p) { return bigPart(p, l.MaxEntryBytes + 65536); }},
    };
    for (const auto &sheet : sheets) {
        const QString name = QString::fromLatin1(sheet.name) + QStringLiteral(".xlsx");
        if (!sheet.make(QDir(dir).filePath(name)))
            return 1;
        index.write((name + QLatin1Char(' ') + QLatin1String(sheet.name) + QLatin1Char('\n')).toUtf8());
    }
    return 0;
}

// What the wizard does with a workbook: lists its sheets, previews and maps each, reads it
// whole, shows the first rows' faults and saves every row.
int import(const QString &file, const QString &templateBook)
{
    QTemporaryDir dir;
    const QString bookFile = dir.filePath(QStringLiteral("book.zdb"));
    if (!QFile::copy(templateBook, bookFile))
        return 1;
    Ref<ISqlAccountBookElement> book = OpenFileBookAsTool(bookFile);
    if (!book)
        return 1;
    TWorkbook workbook;
    bool read = workbook.Open(file);
    int saved = 0, skipped = 0;
    for (const QString &sheet : workbook.SheetNames()) {
        TSheetData data;
        if (!workbook.ReadSheet(sheet, data, 20) || !workbook.ReadSheet(sheet, data, 0) ||
            !workbook.ReadSheet(sheet, data)) {
            read = false;
            break;
        }
        TImportCollection rows(*ImportKindOf(GUID_ModuleWare), book.get(), GUID_ModuleWare);
        rows.LoadFromSheet(data, rows.MapByCaption(data.Columns),
                           TImportCollection::IIDColumnOf(data.Columns));
        for (int r = 0; r < rows.Rows().size() && r < 1000; ++r)
            rows.Reasons(r);
        const TImportCollection::Outcome out = rows.SaveAll(nullptr);
        saved += out.Saved + out.Updated;
        skipped += int(out.Skipped.size());
        TImportCollection::Summary(out);
    }
    book->Logout();
    book->Close();
    if (!read) {
        std::printf("refused: %s\n", workbook.ErrorText().toUtf8().constData());
        return workbook.ErrorText().isEmpty() ? 4 : 2;
    }
    std::printf("imported: %d saved, %d skipped\n", saved, skipped);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    TAccountBookHost host;
    SetAccountBookHost(&host);
    InstallMasterData();
    int result = 3;
    if (args.size() == 2 && args[0] == QLatin1String("template"))
        result = makeTemplate(args[1]);
    else if (args.size() == 5 && args[0] == QLatin1String("generate"))
        result = generate(args[1], args[2].toInt(), args[3].toUInt(), args[4]);
    else if (args.size() == 2 && args[0] == QLatin1String("limits"))
        result = limits(args[1]);
    else if (args.size() == 3 && args[0] == QLatin1String("import"))
        result = import(args[1], args[2]);
    SetAccountBookHost(nullptr);
    return result;
}
