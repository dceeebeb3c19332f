// The part import on a new file book: a workbook of 10,000 parts with opening stock in 5 store
// rooms, read, checked and saved row by row (each its own transaction), as the wizard's finish
// does. Target: the whole import within 10 s.
//
//   bench_import [--rows N] [benchmark options]

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "LargeBook.h"

#include <cstdio>
#include <cstring>

#include "accountbook/zqAccountBook.h"
#include "framework/comm/AccountBookHost.h"
#include "framework/comm/ResourceLibrary.h"
#include "framework/comm/Workbook.h"
#include "masterdata/Import.h"
#include "masterdata/MasterDataInstall.h"
#include "masterdata/StoreRoom.h"
#include "support/XlsxWriter.h"

using namespace zq;

namespace {

int g_rows = 10000;
constexpr int kRooms = 5;
QTemporaryDir *g_dir = nullptr;
QString g_template, g_workbook;

Ref<IAdoAccountBookElement> openBook(const QString &file)
{
    auto b = make<TMdbzqAccountBookElement>(file);
    b->SetID(GUID_AccountBookElement);
    Ref<IAdoAccountBookElement> book(static_cast<IZqAccountBookElement *>(b.get()));
    if (!book->GetSqlDataConn())
        return {};
    book->Login(Ref<IAccountElement>(make<bench::TBenchUser>().get()), nullptr);
    return book;
}

// The template book with its five rooms, and the workbook naming them.
bool prepare()
{
    g_template = g_dir->filePath(QStringLiteral("template.zdb"));
    QString error;
    const QByteArray script =
        LoadResourceData(QStringLiteral("schema/sqlite.sql"),
                         QCoreApplication::applicationDirPath() + QStringLiteral("/../kestromaui.rcc"));
    if (!TJET4AccountBookElement::CreateBookFile(g_template, error, script)) {
        std::fprintf(stderr, "template: %s\n", qPrintable(error));
        return false;
    }
    Ref<IAdoAccountBookElement> book = openBook(g_template);
    if (!book)
        return false;
    QVariantList head{QStringLiteral("编号"),    QStringLiteral("配件名称"), QStringLiteral("规格型号"),
                      QStringLiteral("产地"),    QStringLiteral("单位"),     QStringLiteral("参考购价"),
                      QStringLiteral("参考销价")};
    for (int r = 0; r < kRooms; ++r) {
        const QString name = QStringLiteral("仓库%1").arg(r + 1);
        Ref<TStoreRoomElement> room = make<TStoreRoomElement>();
        room->SetAccountBook(book.get());
        room->ClearFields();
        room->SetValue(QStringLiteral("StoreRoomName"), name);
        if (room->Save() != S_OK)
            return false;
        head << name + QStringLiteral("库存") << name + QStringLiteral("仓位");
    }
    book->Logout();
    book->Close();
    QList<QVariantList> rows{head};
    for (int i = 0; i < g_rows; ++i) {
        QVariantList row{QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')),
                         QStringLiteral("配件%1").arg(i),
                         QStringLiteral("型号%1").arg(i % 97),
                         QStringLiteral("产地%1").arg(i % 13),
                         QStringLiteral("件"),
                         double(10 + i % 500) + 0.5,
                         QString::number(20 + i % 700)};
        for (int r = 0; r < kRooms; ++r)
            row << double((i + r) % 40) << QStringLiteral("A-%1-%2").arg(r).arg(i % 50);
        rows << row;
    }
    g_workbook = g_dir->filePath(QStringLiteral("parts.xlsx"));
    return test::WriteXlsx(g_workbook, {{QStringLiteral("配件"), rows, false}});
}

void BM_ImportParts(benchmark::State &state)
{
    int saved = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString file = g_dir->filePath(QStringLiteral("book.zdb"));
        QFile::remove(file);
        QFile::copy(g_template, file);
        Ref<IAdoAccountBookElement> book = openBook(file);
        state.ResumeTiming();

        TWorkbook workbook;
        TSheetData sheet;
        if (!workbook.Open(g_workbook) || !workbook.ReadSheet(QStringLiteral("配件"), sheet)) {
            state.SkipWithError("workbook");
            break;
        }
        TImportCollection rows(*ImportKindOf(GUID_ModuleWare), book.get(), GUID_ModuleWare);
        rows.LoadFromSheet(sheet, rows.MapByCaption(sheet.Columns), -1);
        const auto out = rows.SaveAll(nullptr);
        saved = out.Saved;

        state.PauseTiming();
        book->Logout();
        book->Close();
        state.ResumeTiming();
    }
    state.counters["parts"] = saved;
    if (saved != g_rows)
        state.SkipWithError("not every part was saved");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<char *> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--rows") && i + 1 < argc)
            g_rows = std::atoi(argv[++i]);
        else
            rest.push_back(argv[i]);
    }
    TAccountBookHost host;
    SetAccountBookHost(&host);
    InstallMasterData();
    QTemporaryDir dir;
    g_dir = &dir;
    if (!prepare())
        return 1;
    benchmark::RegisterBenchmark("Import/Parts10kWith5Rooms", BM_ImportParts)
        ->Unit(benchmark::kSecond)
        ->Iterations(1)
        ->UseRealTime();
    int n = int(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SetAccountBookHost(nullptr);
    return 0;
}
