// The long fuzz run of the workbook import (scripts/import-fuzz), outside the tests:
//   zq_import_fuzz template BOOK                 a new file book with one store room
//   zq_import_fuzz generate DIR COUNT SEED XLS   COUNT mutated workbooks, .xlsx and .xls in turn,
//                                                made from a small one and from the .xls XLS;
//                                                DIR/index.txt names each file's mutator
//   zq_import_fuzz import FILE BOOK              every sheet of FILE into the parts folder of a
//                                                copy of BOOK, as the wizard reads and saves it
// import exits 0 when the rows were imported, 2 when the workbook was refused with a message,
// 4 when it was refused without one; the other modes exit 0 done, 1 failed, 3 bad arguments.
#include <cstdio>
#include <cstring>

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

using namespace zq;

namespace {

Ref<ISqlAccountBookElement> openBook(const QString &file)
{
    auto b = make<TFilezqAccountBookElement>(file);
    b->SetID(GUID_AccountBookElement);
    Ref<ISqlAccountBookElement> book(static_cast<IZqAccountBookElement *>(b.get()));
    if (!book->GetSqlDataConn())
        return {};
    book->Login(Ref<IAccountElement>(make<TToolUser>().get()), nullptr);
    return book;
}

int makeTemplate(const QString &path)
{
    QString error;
    if (!TFileAccountBookElement::CreateBookFile(path, error,
                                                 LoadResourceData(QStringLiteral("schema/sqlite.sql")))) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    Ref<ISqlAccountBookElement> book = openBook(path);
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

// What the wizard does with a workbook: lists its sheets, previews and maps each, reads it
// whole, shows the first rows' faults and saves every row.
int import(const QString &file, const QString &templateBook)
{
    QTemporaryDir dir;
    const QString bookFile = dir.filePath(QStringLiteral("book.zdb"));
    if (!QFile::copy(templateBook, bookFile))
        return 1;
    Ref<ISqlAccountBookElement> book = openBook(bookFile);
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
    else if (args.size() == 3 && args[0] == QLatin1String("import"))
        result = import(args[1], args[2]);
    SetAccountBookHost(nullptr);
    return result;
}
