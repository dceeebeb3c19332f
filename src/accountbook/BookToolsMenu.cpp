// The file book's tools menu and its commands.
#include "BookToolsMenu.h"

#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "zqAccountBook.h"
#include "framework/comm/AccountBookHost.h"
#include "framework/comm/Format.h"
#include "framework/comm/GlobalProgram.h"
#include "framework/comm/Conversation.h"
#include "framework/comm/MenuItems.h"
#include "framework/comm/zqdef.h"
#include "framework/opclass/OpHelpers.h"

namespace zq {

// A function-local static is built at the first call, so whoever installs the hooks and the
// commands that use them share one instance, whatever order the program's files are initialised
// in.
TBookToolDialogs &BookToolDialogs()
{
    static TBookToolDialogs dialogs;
    return dialogs;
}

namespace {

// Without the forms (a program of the engine alone) no file can be chosen.
const QString kNoFileWindow = QStringLiteral("本程序没有选择文件的窗口,不能选择备份文件。");

const QString kBackupSuffix = QString::fromLatin1(BackupFileSuffix);

enum TToolRight { trBackup = 0, trRestore = 1, trRebuild = 3 };

// The user's right to a bit of the "帐套管理" item; says so when it is missing.
bool hasToolRight(TFilezqAccountBookElement *book, int bit, const QString &word)
{
    // With nobody logged in the test fails like a missing right, and the message then carries an
    // empty user name.
    Ref<IAccountElement> user = book->GetLoginUser();
    if (user && user->HasRight(book->GetAuthorityID(), bit))
        return true;
    TellTheUser(
        Format(
            QStringLiteral(
                "用户 %0:s 没有权限进行 %1:s 操作,操作取消!\r\n\r\n请联系管理员调整权限或以其他用户登陆。"),
            {user ? user->GetWideUserName() : QString(), word}),
        ApplicationTitle(), MB_ICONINFORMATION);
    return false;
}

void report(const QString &text, const QString &error, int icon)
{
    TellTheUser(error.isEmpty() ? text : text + QStringLiteral("\r\n\r\n") + error, ApplicationTitle(), icon);
}

// The user logs in again to the book (or to another one) in the same window.
void loginAgain(Ref<IAccountBookWindow> window, Ref<ISqlAccountBookElement> book)
{
    // Both are tested before the logout, so a book that could not be opened leaves the user logged
    // in where they were.
    if (!window || !book)
        return;
    window->Logout();
    window->Login(book);
}

} // namespace

HResult TFilezqAccountBookElement::GetMenuItems(TMenuItemDynArray &items, const Guid &, TNotifyEvent)
{
    const bool loggedIn = bool(GetLoginUser());
    // The tools are about to be used: what a killed run of them left beside the book goes.
    RemoveBookToolLeftovers(DataFile());
    // The menu entries may outlive the book, so they hold a weak reference: a strong one would
    // keep the book alive as long as the menu exists.
    WeakRef<ISqlAccountBookElement> weak(static_cast<ISqlAccountBookElement *>(this));
    auto add = [&](const QString &caption, void (TFilezqAccountBookElement::*command)(), bool enabled) {
        if (caption == QLatin1String("-")) {
            items.append(MenuSeparator());
            return;
        }
        items.append(MenuCommand(
            caption,
            [weak, command] {
                // The locked reference keeps the book alive until the command returns; for a book
                // already gone the entry does nothing. The cast leads from the interface back to
                // the class that has the commands.
                if (Ref<ISqlAccountBookElement> book = weak.lock())
                    if (auto *self = dynamic_cast<TFilezqAccountBookElement *>(book.get()))
                        (self->*command)();
            },
            enabled));
    };
    // Compaction rewrites the whole file: it needs a user with the right, as the others do.
    add(QStringLiteral("压缩和修复数据库(&C)"), &TFilezqAccountBookElement::CompactDatabase, loggedIn);
    add(QStringLiteral("检查帐套文件(&K)..."), &TFilezqAccountBookElement::CheckDataFile, true);
    add(QStringLiteral("-"), nullptr, true);
    add(QStringLiteral("备份数据库(&B)..."), &TFilezqAccountBookElement::BackupCommand, loggedIn);
    add(QStringLiteral("恢复数据库(&R)..."), &TFilezqAccountBookElement::RestoreCommand, loggedIn);
    add(QStringLiteral("-"), nullptr, true);
    add(QStringLiteral("帐套重建(&N)..."), &TFilezqAccountBookElement::RebuildAccountBook, loggedIn);
    add(QStringLiteral("-"), nullptr, true);
    add(QStringLiteral("定位帐套所在文件夹(&L)"), &TFilezqAccountBookElement::LocateBookFolder, true);
    add(QStringLiteral("-"), nullptr, true);
    AppendSetAsDefault(items);
    return S_OK;
}

QString SuggestedBackupName(const QString &dataFile, const QDate &day)
{
    // completeBaseName drops just the last suffix, so shop.v2.wdb on 5 March 2026 gives "shop.v2
    // 2026-03-05.zqbk".
    return QFileInfo(dataFile).completeBaseName() + QLatin1Char(' ') +
           day.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('.') + kBackupSuffix;
}

// Answers S_OK when the backup was written, S_FALSE when the dialog was cancelled and E_FAIL with
// the reason in error. BackupCommand needs the difference to stay silent after a cancel.
HResult TFilezqAccountBookElement::Backup(QString &error)
{
    const QString title = QStringLiteral("数据备份");
    const QString filter = QStringLiteral("Quendrix 数据备份文件(*.zqbk) (*.zqbk)");
    TBookToolDialogs &dialogs = BookToolDialogs();
    if (!dialogs.SaveFile) {
        error = kNoFileWindow;
        return E_FAIL;
    }
    QString file = dialogs.SaveFile(title, filter, SuggestedBackupName(DataFile(), QDate::currentDate()));
    if (file.isEmpty())
        return S_FALSE;
    // A name typed as "shop" becomes "shop.zqbk", while "shop.old" already has a suffix and stays
    // as typed.
    if (QFileInfo(file).suffix().isEmpty())
        file += QLatin1Char('.') + kBackupSuffix;
    Ref<IProgressTaskCallback> progress = AccountBookHost().NewProgressCallback();
    return BackupBookFile(DataFile(), file, error, progress.get()) ? S_OK : E_FAIL;
}

void TFilezqAccountBookElement::BackupCommand()
{
    if (!hasToolRight(this, GetActionRightBit(17), QStringLiteral("备份数据")))
        return;
    QString error;
    const HResult result = Backup(error);
    if (result == S_OK)
        report(QStringLiteral("数据库备份成功"), {}, MB_ICONINFORMATION);
    else if (result != S_FALSE)
        report(QStringLiteral("数据库备份失败"), error, MB_ICONINFORMATION);
}

// Works in two stages: Prepare examines the backup before the user is asked, and Commit puts it in
// place after a yes. S_FALSE stands for a cancel or a no; the new login is left to RestoreCommand.
HResult TFilezqAccountBookElement::Restore(QString &error)
{
    const QString title = QStringLiteral("数据恢复(数据恢复后需要重新登陆)");
    const QString filter = QStringLiteral("Quendrix 数据备份文件(配件销售)(*.zqbk) (*.zqbk)");
    TBookToolDialogs &dialogs = BookToolDialogs();
    // A file chosen before the question below was put is restored when the command runs again.
    QString file = std::exchange(restoreFile_, {});
    if (file.isEmpty()) {
        if (!dialogs.OpenFile) {
            error = kNoFileWindow;
            return E_FAIL;
        }
        file = dialogs.OpenFile(title, filter);
    }
    if (file.isEmpty())
        return S_FALSE;
    Ref<IProgressTaskCallback> progress = AccountBookHost().NewProgressCallback();
    TBookRestore restore(DataFile());
    // Nothing of the book is touched before the backup proved to be a book this program can use.
    if (!restore.Prepare(file, error, progress.get())) {
        error =
            Format(QStringLiteral("文件 %s 不能用于恢复:%s\r\n现有帐套数据未作任何改动。"), {file, error});
        return E_FAIL;
    }
    const int answer =
        AskTheUser(QStringLiteral("恢复数据为重要操作,建议在进行该操作前先备份帐套数据。\r\n"
                                  "提示:该操作将完全覆盖现有的账本数据,并且要求您重新登陆。\r\n"
                                  "你明白以上说明，并且还要继续进行数据恢复?"),
                   ApplicationTitle(), MB_YESNO | MB_ICONWARNING);
    // An answer of 0 is neither yes nor no: the question is still open. The file is kept and the
    // command ends as if cancelled; the next run skips the dialog, prepares the file again and
    // asks again.
    if (answer == 0)
        restoreFile_ = file;
    if (answer != IDYES)
        return S_FALSE;
    // The book's own session has to let go of the data file before Commit replaces its content.
    if (TDbConnection *connection = SqlConnection())
        connection->Close();
    const QString safety = QDir(BookBackupFolder(DataFile())).filePath(QStringLiteral("Restore.wdb"));
    if (!restore.Commit(safety, error, progress.get())) {
        error += QStringLiteral("\r\n现有帐套数据未作任何改动。");
        return E_FAIL;
    }
    return S_OK;
}

void TFilezqAccountBookElement::RestoreCommand()
{
    if (!hasToolRight(this, GetActionRightBit(18), QStringLiteral("恢复数据")))
        return;
    Ref<IAccountBookWindow> window = GetAccountBookWindow();
    Ref<ISqlAccountBookElement> self(static_cast<ISqlAccountBookElement *>(this));
    QString error;
    const HResult result = Restore(error);
    if (result == S_OK) {
        report(QStringLiteral("数据库恢复成功"), {}, MB_ICONINFORMATION);
        loginAgain(window, self);
    } else if (result != S_FALSE) {
        report(QStringLiteral("数据库恢复失败"), error, MB_ICONINFORMATION);
    }
}

void TFilezqAccountBookElement::CompactDatabase()
{
    if (!hasToolRight(this, trRebuild, QStringLiteral("压缩和修复数据库")))
        return;
    // On 5 March 2026 the name is "2026-03-05back.wdb"; a second compaction that day is given the
    // same path.
    const QString safety = QDir(BookBackupFolder(DataFile()))
                               .filePath(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                                         QStringLiteral("back.wdb"));
    // Any answer but yes ends the command, also the 0 that Restore remembers; nothing is kept for
    // a next run here.
    if (AskTheUser(Format(QStringLiteral("压缩和修复数据库将重写整个帐套文件,压缩前先保存一份安全副本:\r\n%s"
                                         "\r\n\r\n确认现在压缩和修复数据库?"),
                          {safety}),
                   ApplicationTitle(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (TDbConnection *connection = SqlConnection())
        connection->Close();
    QString error;
    Ref<IProgressTaskCallback> progress = AccountBookHost().NewProgressCallback();
    if (CompactBookFile(DataFile(), safety, error, progress.get()))
        report(QStringLiteral("数据库压缩成功"), {}, MB_ICONWARNING);
    else
        report(QStringLiteral("数据库压缩失败"), error, MB_ICONWARNING);
}

void TFilezqAccountBookElement::CheckDataFile()
{
    Ref<IProgressTaskCallback> progress = AccountBookHost().NewProgressCallback();
    const TBookFileCheck check = CheckBookFile(DataFile(), progress.get(), true);
    // Set before the message, so the book is already read-only while the user reads about the
    // damage. A later check that finds nothing does not lift the state here.
    if (check.damaged)
        SetForceReadOnly(true);
    // The order of the tests matters: a text from the check is shown first, and without one the
    // checked flag tells an aborted check from a finished one.
    if (!check.text.isEmpty())
        TellTheUser(check.text, check.caption, check.damaged ? MB_ICONWARNING : MB_ICONERROR);
    else if (!check.checked)
        report(QStringLiteral("检查被中止,帐套文件没有检查完。"), {}, MB_ICONINFORMATION);
    else
        report(QStringLiteral("帐套文件检查完毕,没有发现损坏。"), {}, MB_ICONINFORMATION);
}

void TFilezqAccountBookElement::RebuildAccountBook()
{
    if (!hasToolRight(this, trRebuild, QStringLiteral("帐套重建")))
        return;
    TRebuildChoice choice;
    TBookToolDialogs &dialogs = BookToolDialogs();
    if (!dialogs.RebuildWizard) {
        report(QStringLiteral("帐套重建失败"), QStringLiteral("本程序没有帐套重建向导,不能选择新帐套。"),
               MB_ICONERROR);
        return;
    }
    if (!dialogs.RebuildWizard(DataFile(), choice))
        return;
    QString error;
    Ref<IProgressTaskCallback> progress = AccountBookHost().NewProgressCallback();
    if (!RebuildBookFile(DataFile(), choice.TargetFile, choice.Kind, choice.KeepFlags, error,
                         progress.get())) {
        report(QStringLiteral("帐套重建失败"), error, MB_ICONERROR);
        return;
    }
    // A target of D:/books/new.wdb gives "JET4:D:/books/new.wdb", the form that both SetDefaultUNC
    // and OpenAccountBook receive.
    const QString address = Format(QStringLiteral("JET4:%s"), {choice.TargetFile});
    // Done before the tests below, so the new book becomes the default even when it is not opened
    // now.
    if (choice.SetDefault)
        AccountBookHost().SetDefaultUNC(address);
    Ref<IAccountBookWindow> window = GetAccountBookWindow();
    // Opening at once needs a window to log in to and a program object to open the book; lacking
    // either, or with AutoOpen off, the user is just told the path.
    if (!choice.AutoOpen || !window || !GlobalProgram) {
        report(Format(QStringLiteral("新帐套已建立:\r\n%s"), {choice.TargetFile}), {}, MB_ICONINFORMATION);
        return;
    }
    // The argument of the call below opens the new book before loginAgain logs out of this one; if
    // that yields null, the user stays in the current book.
    Ref<ISqlAccountBookElement> self(static_cast<ISqlAccountBookElement *>(this)); // alive past the logout
    // The new book opens by the program's road for use, with the same checks as any other.
    loginAgain(window, GlobalProgram->OpenAccountBook(address, progress.get()));
}

void TFilezqAccountBookElement::LocateBookFolder()
{
    const QString folder = QFileInfo(DataFile()).absolutePath();
    // The hook takes a plain path, but the desktop service needs a file URL: in a bare D:/books
    // the drive letter would be read as the URL's scheme.
    if (BookToolDialogs().OpenFolder)
        BookToolDialogs().OpenFolder(folder);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

} // namespace zq
