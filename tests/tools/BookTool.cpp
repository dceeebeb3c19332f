// Runs one book tool in a process of its own and kills itself at the Nth progress report of the
// step with the caption STEP, as a power cut or a killed program would end it:
//   zq_book_tool backup DATA TARGET STEP N
//   zq_book_tool restore DATA BACKUP STEP N   (the safety copy goes to the book's backup folder)
//   zq_book_tool compact DATA SAFETY STEP N
//   zq_book_tool rebuild DATA TARGET STEP N   (from the current book, everything kept)
//   zq_book_tool import DATA XML STEP N       (the parts of a catalogue list into the parts folder;
//                                              prints "importing" once it starts writing them)
//   zq_book_tool convert DATA - STEP N        (a book of an older revision to this build's)
//   zq_book_tool lock DATA - - 0              (takes the book's write lock without waiting: exits 0
//                                              when it got it, 4 when another program holds it)
// Exits 0 when the tool ran to its end before that report, 2 when it failed, 3 for arguments it
// does not know.
#include <csignal>
#include <cstdio>

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "accountbook/BookFileTools.h"
#include "accountbook/SchemaMend.h"
#include "accountbook/zqAccountBook.h"
#include "framework/comm/MasterDataIntf.h"
#include "masterdata/Import.h"
#include "masterdata/MasterDataInstall.h"
#include "money/VoucherManagerInstall.h"
#include "ToolUser.h"

using namespace zq;

namespace {

class KillAt : public TInterfacedObject, public IProgressTaskCallback
{
    ZQ_INTERFACES(TInterfacedObject, IProgressTaskCallback)
public:
    KillAt(const QString &step, int n) : step_(step), left_(n) {}
    HResult BeginTask(const QString &caption) override
    {
        task_ = caption;
        return S_OK;
    }
    HResult SetProgress(int64_t, int64_t, const QString &) override
    {
        if (task_ == step_ && --left_ == 0)
            std::raise(SIGKILL);
        return S_OK;
    }
    HResult SetCount(int64_t, const QString &) override { return S_OK; }
    HResult Step(const QString &) override { return S_OK; }
    bool IsCancelled() override { return false; }
    bool IsAvailable() override { return true; }
    HResult EndTask() override { return S_OK; }

private:
    QString step_, task_;
    int left_;
};

bool importParts(const QString &dataFile, const QString &xmlFile, QString &error,
                 IProgressTaskCallback *progress)
{
    InstallMasterData();
    auto file = make<TFilezqAccountBookElement>(dataFile);
    file->SetID(GUID_AccountBookElement);
    Ref<ISqlAccountBookElement> book(static_cast<IZqAccountBookElement *>(file.get()));
    auto user = make<TToolUser>();
    book->Login(Ref<IAccountElement>(user.get()), nullptr);
    QFile xml(xmlFile);
    TImportCollection rows(*ImportKindOf(GUID_ModuleWare), book.get(), GUID_ModuleWare);
    bool ok = xml.open(QIODevice::ReadOnly) && rows.LoadFromXml(xml.readAll(), error);
    if (ok) {
        std::printf("importing\n");
        std::fflush(stdout);
        const TImportCollection::Outcome outcome = rows.SaveAll(progress);
        ok = outcome.Skipped.isEmpty();
        if (!ok)
            error = TImportCollection::Summary(outcome);
    }
    book->Logout();
    book->Close();
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    InstallDocumentKinds();
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 5)
        return 3;
    Ref<KillAt> progress = make<KillAt>(args[3], args[4].toInt());
    QString error;
    bool ok = false;
    if (args[0] == QLatin1String("lock")) {
        sqlite3 *db = nullptr;
        const bool got = sqlite3_open_v2(QFile::encodeName(args[1]).constData(), &db, SQLITE_OPEN_READWRITE,
                                         nullptr) == SQLITE_OK &&
                         sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close_v2(db);
        return got ? 0 : 4;
    }
    if (args[0] == QLatin1String("backup")) {
        ok = BackupBookFile(args[1], args[2], error, progress.get());
    } else if (args[0] == QLatin1String("compact")) {
        ok = CompactBookFile(args[1], args[2], error, progress.get());
    } else if (args[0] == QLatin1String("rebuild")) {
        ok = RebuildBookFile(args[1], args[2], TRebuildKind::FromCurrent, rkAll, error, progress.get());
    } else if (args[0] == QLatin1String("import")) {
        ok = importParts(args[1], args[2], error, progress.get());
    } else if (args[0] == QLatin1String("convert")) {
        auto file = make<TFilezqAccountBookElement>(args[1]);
        ok = MendBookViews(static_cast<IZqAccountBookElement *>(file.get()), {}, progress.get()) == S_OK;
        file->Close();
    } else if (args[0] == QLatin1String("restore")) {
        TBookRestore restore(args[1]);
        ok = restore.Prepare(args[2], error, progress.get()) &&
             restore.Commit(QDir(BookBackupFolder(args[1])).filePath(QStringLiteral("Restore.wdb")), error,
                            progress.get());
    } else {
        // A mode this build does not know is no restore: a tool older than its test says so.
        std::fprintf(stderr, "unknown mode %s\n", args[0].toUtf8().constData());
        return 3;
    }
    if (!ok)
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
    return ok ? 0 : 2;
}
