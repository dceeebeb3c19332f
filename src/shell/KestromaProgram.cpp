/*
 * Supplies the program's own parts on top of the shared program object: element icons, wait
 * events, the opening of account books and the dialogs around them. An address is sorted by its
 * scheme: file paths go to the file book functions, while server addresses are joined with the
 * stored options and end in OpenServerBook, where connecting and asking for a password alternate.
 * Passwords that worked in this run and logins the server refused are kept under one key per role,
 * server and database; ServerPasswordSettled changes the same two stores from outside that loop.
 */
#include "KestromaProgram.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>

#include "FmAbout.h"
#include "FmOption.h"
#include "FmServerPassword.h"
#include "Option.h"
#include "accountbook/ServerAccountBook.h"
#include "accountbook/SchemaMend.h"
#include "accountbook/ServerLogin.h"
#include "accountbook/SqliteConnection.h"
#include "accountbook/zqAccountBook.h"
#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/Format.h"
#include "framework/comm/ResourceLibrary.h"
#include "widgets/FmProgress.h"
#include "widgets/ProgressTaskCallback.h"
#include "widgets/FmCommPageSetup.h"
#include "widgets/FmSelect.h"

namespace zq {

namespace {

// Kinds whose icon does not depend on the state.
struct FixedIcon
{
    Guid kind;
    // Position in the list that CreateImageList cuts from the strip.
    int index;
};
// IndexOf searches this table before its rules for wares, customers, headings and books, so a kind
// added here would never reach those rules.
constexpr FixedIcon kFixedIcons[] = {
    {GUID_KindFolder, 9},
    {GUID_KindCollectionIcons, 9},
    {GUID_KindBaseElement, 18},
    {GUID_ImageVrTreeNode, 5},
    {GUID_ImageLoginLog, 35},
    {GUID_ImageSysTreeNode, 36},
    {GUID_ImageBusinessPerformance, 38},
    {GUID_ImageDrafts, 39},
    {GUID_ImageAccount, 20},
    {GUID_AllYMMoney, 30},
    {GUID_ImageWareStore, 37},
    {GUID_ImageAccountList, 8},
    {GUID_ImageRootTreeNode, 3},
    {GUID_ImageBaseInfTreeNode, 6},
    {Guid::literal("{2FA1D615-CEA0-4B52-A667-A88AA011AADB}"), 7},
    {GUID_KindQuotationManager, 21},
    {GUID_KindProvider, 26},
    {GUID_KindRefOrgan, 26},
    {GUID_KindStoreRoom, 27},
};

} // namespace

// ---- TZqImageListManager -------------------------------------------------------------------------

bool TZqImageListManager::getInterface(const Guid &iid, void **out)
{
    return answerInterfaces<IImageListManager>(this, iid, out) || TContainedObject::getInterface(iid, out);
}

QList<QPixmap> TZqImageListManager::GetImageList()
{
    // A flag of its own rather than a test for an empty list: if the strip can't be loaded, the
    // empty result is kept and loading isn't tried on each call.
    if (!created_) {
        images_ = CreateImageList();
        created_ = true;
    }
    return images_;
}

QList<QPixmap> TZqImageListManager::CreateImageList()
{
    QList<QPixmap> list;
    const QByteArray bytes = LoadResourceData(QStringLiteral("images/ZQICOS.BMP"));
    QImage strip;
    // Without a readable strip the list is empty, while IndexOf goes on answering its numbers.
    if (bytes.isEmpty() || !strip.loadFromData(bytes))
        return list;
    // White is the transparent colour of the strip.
    QImage argb = strip.convertToFormat(QImage::Format_ARGB32);
    // Compares only the colour bits, not alpha, and clears each pure white pixel to fully
    // transparent. This includes white inside an icon; a near white such as 0xFEFFFF stays.
    for (int y = 0; y < argb.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(argb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if ((line[x] & 0xFFFFFF) == 0xFFFFFF)
                line[x] = 0;
    }
    // Cuts tiles 16 pixels wide from left to right and drops a narrower rest: a strip 40 wide
    // gives two icons, at 0 and 16.
    for (int x = 0; x + 16 <= argb.width(); x += 16)
        list.append(QPixmap::fromImage(argb.copy(x, 0, 16, qMin(16, argb.height()))));
    return list;
}

// Answers the icon for a kind and state, or -1 for none. Vouchers and account books have no icon
// for an unlisted state, whereas wares, customers and headings fall back to a general one: ware
// state 2 gives 31, ware state 7 gives 23.
int TZqImageListManager::IndexOf(const Guid &kind, int state)
{
    if (kind == GUID_KindVoucher) {
        switch (state) {
        case -1:
            return 10;
        case 0:
            return 11;
        case 1:
            return 12;
        case -2:
        case -5:
        case -6:
            return 14;
        case -3:
            return 15;
        case -4:
            return 16;
        case 10:
        case 11:
            return 17;
        default:
            return -1;
        }
    }
    for (const FixedIcon &f : kFixedIcons)
        if (f.kind == kind)
            return f.index;
    if (kind == GUID_KindWare)
        return state == 1 ? 24 : state == 2 ? 31 : state == 3 ? 32 : 23;
    if (kind == GUID_KindCustomer)
        return state == 2 ? 33 : state == 3 ? 34 : 25;
    if (kind == GUID_KindAccountHeading)
        return state == 1 ? 29 : 28;
    if (kind == GUID_KindAccountBook)
        return state == 0 ? 1 : state == 1 ? 2 : -1;
    return -1;
}

int TZqImageListManager::GetImageIndex(IInterface *element)
{
    Ref<IImageAble> image = query<IImageAble>(element);
    if (!image)
        return -1;
    const Guid kind = image->GetImageKindID();
    // Only the kinds whose icon depends on the state ask the element for it.
    const bool stateful = kind == GUID_KindVoucher || kind == GUID_KindWare || kind == GUID_KindCustomer ||
                          kind == GUID_KindAccountHeading || kind == GUID_KindAccountBook;
    // The 0 for the other kinds is only a filler: they are either found in the fixed table, which
    // ignores the state, or get -1.
    return IndexOf(kind, stateful ? image->GetImageIndex() : 0);
}

// ---- TzqWaitAbleEvents -------------------------------------------------------------------------------

TzqWaitAbleEvents::TzqWaitAbleEvents(bool autoCheckNewVersion)
{
    Register(GUID_EventProgramRunning);
    // Without the automatic check the event is not registered, and SetEvent then ignores it.
    if (autoCheckNewVersion)
        Register(GUID_EventCheckNewVersion);
}

void TzqWaitAbleEvents::Register(const Guid &id)
{
    // Registering an id again must not reset an event that has already been signalled.
    if (!signalled_.contains(id))
        signalled_.insert(id, false);
}

void TzqWaitAbleEvents::SetEvent(const Guid &id)
{
    if (signalled_.contains(id))
        signalled_[id] = true;
}

// ---- TKestromaProgram -----------------------------------------------------------------------------

TKestromaProgram::TKestromaProgram()
{
    SetID(GUID_KestromaProgram);
}

TKestromaProgram::~TKestromaProgram() = default;

QString TKestromaProgram::GetDescription()
{
    return QStringLiteral("工程机械及汽车配件经销商的进货、销售、库存与往来账管理程序");
}

Guid TKestromaProgram::GetAccountBookElementID()
{
    return GUID_AccountBookElement;
}

Ref<IProgressTaskCallback> TKestromaProgram::NewProgressCallback()
{
    return Ref<IProgressTaskCallback>(make<TProgressTaskCallback>());
}

Ref<IImageListManager> TKestromaProgram::GetImageListManager()
{
    // Made on first use and owned by images_, so each call answers the same manager and its loaded
    // icons.
    if (!images_)
        images_ = std::make_unique<TZqImageListManager>(static_cast<IProgram *>(this));
    return Ref<IImageListManager>(images_.get());
}

Ref<ISqlAccountBookElement> TKestromaProgram::OpenAccountBook(const AccountBookAddress &address,
                                                              IProgressTaskCallback *)
{
    // Clears what an earlier opening left, so that its error isn't taken for this one's.
    lastOpenError_.clear();
    lastOpenTold_ = false;
    static const QString jet = QStringLiteral("JET4:");
    // The scheme may stand anywhere in the address and in any case; what follows it is the path.
    // It is looked for before the server scheme, so it wins if both occur.
    const int at = int(address.indexOf(jet, 0, Qt::CaseInsensitive));
    if (at >= 0)
        return openCheckedFile(address.mid(at + jet.size()));
    // Addresses without a known scheme are not guessed at.
    static const QString srv = QStringLiteral("SRV:");
    // This scheme is matched with its exact case: "SRV:host|books" passes on "host|books", while
    // "srv:host" opens nothing.
    const int s = int(address.indexOf(srv));
    if (s < 0)
        return {};
    // The caller's callback is not used; the connection gets a new one from the program.
    Ref<IProgressTaskCallback> progress = NewProgressCallback();
    return OpenSqlServerAccountBook(address.mid(s + srv.size()), progress.get());
}

Ref<ISqlAccountBookElement> TKestromaProgram::openCheckedFile(const QString &path)
{
    // The account book opens itself; the window only tells what it found.
    const TFileBookOpening opening = OpenFileBookForUse(path);
    // Depends on the book alone: one that opened with a remark still counts as opened, although
    // its message is shown.
    lastOpenTold_ = !opening.Book;
    if (!opening.Text.isEmpty())
        MessageBox(opening.Text, opening.Caption, opening.Icon);
    return opening.Book;
}

// Unlike openCheckedFile, this shows no message and leaves the record of the last opening alone.
Ref<ISqlAccountBookElement> TKestromaProgram::OpenJetAccountBook(const QString &filePath)
{
    return OpenFileBookAsIs(filePath);
}

// Splits at the first bar: "host|books" gives "host" and "books", "a|b|c" gives "a" and "b|c".
// Without a bar the default database is used. "host|" gives an empty database, which
// OpenServerBook replaces by the same default. Blanks are not trimmed here.
int TKestromaProgram::SplitServerAddress(const QString &text, QString &server, QString &database)
{
    const int bar = int(text.indexOf(QLatin1Char('|')));
    if (bar < 0) {
        server = text;
        database = QStringLiteral("za10Data");
    } else {
        server = text.left(bar);
        database = text.mid(bar + 1);
    }
    return 1;
}

TServerBookSettings TServerBookSettings::FromOptions(const TOption &options, const QString &serverAndDatabase)
{
    TServerBookSettings settings;
    TKestromaProgram::SplitServerAddress(serverAndDatabase, settings.Server, settings.Database);
    settings.Role = options.GetSqlUser();
    // Any stored value other than 1 is taken as 0, the kind of login that may ask for a password.
    settings.VerifyType = options.GetVerifyType() == 1 ? 1 : 0;
    settings.SslMode = options.GetSslMode();
    settings.SslRootCert = options.GetSslRootCert();
    return settings;
}

// Joins the trimmed parts in the form SplitServerAddress reads; with a blank database the bar is
// left out too, so that splitting it again yields the default name.
QString TServerBookSettings::ServerAndDatabase() const
{
    return Database.trimmed().isEmpty() ? Server.trimmed()
                                        : Server.trimmed() + QLatin1Char('|') + Database.trimmed();
}

Ref<ISqlAccountBookElement> TKestromaProgram::OpenSqlServerAccountBook(const QString &serverAndDatabase,
                                                                       IProgressTaskCallback *progress)
{
    // The options are built anew for each opening rather than kept in the program.
    const TServerBookSettings settings =
        TServerBookSettings::FromOptions(TOption(GetRegistryKey()), serverAndDatabase);
    Ref<ISqlAccountBookElement> book = OpenServerBook(settings, progress, lastOpenError_);
    // A book without a table or view the program needs is read, never written, as a file book.
    auto *server = dynamic_cast<TServerAccountBookElement *>(book.get());
    // The cast gives null when the opening failed, and the list is then empty; a list with entries
    // therefore means that server can be used in the block.
    if (const QStringList missing =
            server ? MissingBookObjects(server->GetSqlDataConn().get()) : QStringList();
        !missing.isEmpty()) {
        // Set before the message, so the book can't be written while the box is still open.
        server->SetForceReadOnly(true);
        MessageBox(Format(QStringLiteral(
                              "帐套数据库 %s 已损坏:\r\n%s\r\n\r\n帐套将以只读方式打开,可以查看和导出数据,"
                              "但不能写入。请帐套数据库的所有者用帐套模板脚本补建缺少的表或视图,"
                              "或从备份恢复帐套。"),
                          {settings.ServerAndDatabase(), MissingBookObjectsLine(missing)}),
                   QStringLiteral("帐套数据库已损坏"), MB_ICONWARNING);
    }
    return book;
}

namespace {
// The passwords of a run are kept per role, server and database.
QString serverLoginKey(const QString &role, const QString &server, const QString &database)
{
    // Gives for example "clerk@host|books". The text is compared as it is, and OpenServerBook
    // builds it from trimmed names, so other callers must pass the names in that same form to
    // reach the same entry.
    return role + QLatin1Char('@') + server + QLatin1Char('|') + database;
}
} // namespace

Ref<ISqlAccountBookElement> TKestromaProgram::OpenServerBook(const TServerBookSettings &settings,
                                                             IProgressTaskCallback *progress, QString &reason)
{
    reason.clear();
    Ref<TServerzqAccountBookElement> book = make<TServerzqAccountBookElement>();
    book->SetID(GetAccountBookElementID());
    book->Server = settings.Server.trimmed();
    book->Database =
        settings.Database.trimmed().isEmpty() ? QStringLiteral("za10Data") : settings.Database.trimmed();
    // The server shows the name in its session lists: plain ASCII, as it keeps only that.
    book->ApplicationName = QStringLiteral("za10");
    // The program carries no password of its own: the role's password is typed at login (or
    // taken from the user's libpq password file) and kept as the user chooses.
    book->LoginKind = settings.VerifyType == 1 ? 1 : 0;
    book->UserID = settings.Role.trimmed();
    book->SslMode = settings.SslMode;
    book->SslRootCert = settings.SslRootCert;
    Ref<ISqlAccountBookElement> result(static_cast<ISqlAccountBookElement *>(book.get()));
    const QString key = serverLoginKey(book->UserID, book->Server, book->Database);
    // Empty when this run has no password for the key; Connect is then tried without one from
    // here.
    book->Password = sessionPasswords_.value(key);
    bool remember = false;
    bool typed = false;
    // A password the server refused (at a reconnect, or the last time here) is not sent again: the
    // user is asked first. One from the password file that was refused leaves the file updated
    // with the new one, or rid of it.
    bool refused = book->LoginKind != 1 && refusedLogins_.contains(key);
    // Remembers that the file holds a password the server refused. It presets the box in the
    // dialog and decides at the end whether an entry must be removed.
    bool fileRefused = refused && HasPasswordInFile(book->LoginParameters());
    bool askFirst = refused;
    // The way out while no session is open. It captures refused by reference, so it sees the value
    // at the time of the call: giving up after a refusal records the login, and the next opening
    // asks before it connects.
    const auto fail = [&](const QString &why) {
        if (refused)
            refusedLogins_.insert(key);
        reason = why;
        result->Close();
        return Ref<ISqlAccountBookElement>();
    };
    for (int asked = 0;;) {
        // The exchange clears the flag as it reads it, so the connection attempt is skipped in the
        // first round only.
        if (!std::exchange(askFirst, false)) {
            if (book->Connect(progress) && book->IsSessionOpen())
                break;
            const QString error = book->LastConnectError();
            // A refusal counts only if this attempt sent a password; otherwise the server merely
            // wanted one.
            refused = book->ConnectUsedPassword() && IsPasswordRefused(error);
            if (refused) {
                sessionPasswords_.remove(key);
                // An empty Password although one was used means that it came from the password
                // file. Once set, the flag stays set through later rounds.
                fileRefused = fileRefused || book->Password.isEmpty();
            }
            // A new password can't cure other errors, so they end the attempt at once, and login
            // kind 1 never asks. Otherwise the user gets three tries: when the connection after
            // the third prompt fails, asked is 3 and the loop gives up.
            if (book->LoginKind == 1 || asked >= 3 || !(book->ConnectNeedsPassword() || refused))
                return fail(ServerConnectFailureReason(error, book->LoginParameters()));
        }
        TFmServerPassword dialog(book->Server, book->Database, book->UserID, refused,
                                 QApplication::activeWindow());
        // Ticked in advance when the file's password was refused, so that confirming replaces the
        // stale entry; unticking it has the entry removed below.
        dialog.ERemember()->setChecked(fileRefused);
        if (dialog.Run() != QDialog::Accepted)
            return fail(Format(QStringLiteral("没有输入角色 %0:s 的密码,没有连接服务器 %1:s。"),
                               {book->UserID, book->Server}));
        book->Password = dialog.EPassWrd()->text();
        remember = dialog.ERemember()->isChecked();
        typed = true;
        ++asked;
    }
    // The server has accepted the login, so the refusal is dropped before the checks below, which
    // may still fail for reasons other than the password.
    refusedLogins_.remove(key);
    reason = book->CheckAccess();
    if (reason.isEmpty() && !result->IsOwnDatabase())
        reason =
            Format(QStringLiteral("数据库 %0:s 不是本程序的帐套,或者帐套的版本不正确。"), {book->Database});
    // Leaves before the password is stored: one typed for a database that turns out to be unusable
    // is not kept.
    if (!reason.isEmpty()) {
        result->Close();
        return {};
    }
    if (typed) {
        sessionPasswords_.insert(key, book->Password);
        QString error;
        // Three cases: remember writes the password to the file; not remembering leaves the file
        // alone if its entry was not refused; a refused entry is removed. A failure here only
        // brings a warning, and the book still opens.
        const bool kept = remember ? RememberPasswordInFile(book->LoginParameters(), book->Password, error)
                                   : !fileRefused || ForgetPasswordInFile(book->LoginParameters(), error);
        if (!kept)
            MessageBox(error, ApplicationTitle(), MB_ICONWARNING);
    }
    return result;
}

// Takes over the outcome of a login made elsewhere. A value is the password that worked; no value
// means a refusal, after which OpenServerBook asks before it connects. An empty string still
// counts as a value.
void TKestromaProgram::ServerPasswordSettled(const QString &server, const QString &database,
                                             const QString &role, const std::optional<QString> &accepted)
{
    const QString key = serverLoginKey(role, server, database);
    if (accepted) {
        sessionPasswords_.insert(key, *accepted);
        refusedLogins_.remove(key);
    } else {
        sessionPasswords_.remove(key);
        refusedLogins_.insert(key);
    }
}

void TKestromaProgram::TestDataFile(const QString &filePath)
{
    Ref<IProgressTaskCallback> progress = NewProgressCallback();
    const TBookFileTest test = TestBookFile(filePath, progress.get());
    MessageBox(test.Text, ApplicationTitle(), test.Correct ? MB_ICONINFORMATION : MB_ICONWARNING);
}

void TKestromaProgram::TestServerSettings(const TServerBookSettings &settings)
{
    const QString address = settings.ServerAndDatabase();
    Ref<IProgressTaskCallback> progress = NewProgressCallback();
    QString reason;
    // Takes the real opening path, so the test may ask for a password and keep it. The reason goes
    // to a local string, which leaves lastOpenError_ as it was.
    Ref<ISqlAccountBookElement> book = OpenServerBook(settings, progress.get(), reason);
    if (book) {
        // Read while the book is still open; the test closes it right after.
        const QString version = book->GetVersion();
        book->Close();
        MessageBox(
            Format(QStringLiteral("配件销售数据:%0:s\r\n版本%1:s\r\n服务器测试正确"), {address, version}),
            ApplicationTitle(), MB_ICONINFORMATION);
        return;
    }
    // The reason is appended outside Format, so a percent sign in it can't be taken for a
    // placeholder.
    MessageBox(Format(QStringLiteral("服务器测试错误:%s"), {address}) + QStringLiteral("\r\n\r\n") + reason,
               ApplicationTitle(), MB_ICONWARNING);
}

HResult TKestromaProgram::ShowAbout()
{
    TFmAbout dialog(GetCaption(), GetVersion(), QApplication::activeWindow());
    dialog.Run();
    return S_OK;
}

HResult TKestromaProgram::ShowOptions()
{
    TOption options(GetRegistryKey());
    TFmOption dialog(options, QApplication::activeWindow());
    // The callbacks are set before Run(), which returns only when the dialog is over; the tests
    // and the update wizard therefore run while it is open.
    dialog.OnTestDataFile = [this](const QString &file) { TestDataFile(file); };
    dialog.OnTestServer = [this](const TServerBookSettings &settings) { TestServerSettings(settings); };
    dialog.OnCheckUpdate = [this] { ShowUpdateWizard(); };
    dialog.LoadFromOptions();
    dialog.Run();
    return S_OK;
}

int TKestromaProgram::EditPageSetup(TPaperSetting &setting)
{
    if (GetDialogAnswerer())
        return TQuendrixProgram::EditPageSetup(setting);
    return EditPageSetupDialog(this, setting);
}

int TKestromaProgram::AnswerQuestion(TUserMessage &question)
{
    if (question.Kind != TUserQuestionKind::ServerPassword)
        return TQuendrixProgram::AnswerQuestion(question);
    namespace Key = TServerPasswordQuestion;
    // Works on a copy that is written back only after OK, so a cancelled question keeps its old
    // value.
    QVariantMap value = question.Value.toMap();
    // The fixed true makes the dialog say that the previous password was refused.
    TFmServerPassword dialog(value.value(Key::Server).toString(), value.value(Key::Database).toString(),
                             value.value(Key::Role).toString(), true, QApplication::activeWindow());
    dialog.ERemember()->setChecked(value.value(Key::Remember).toBool());
    if (dialog.Run() != QDialog::Accepted)
        return IDCANCEL;
    // The password and the choice are only handed back in the question; nothing is stored here.
    value.insert(Key::Password, dialog.EPassWrd()->text());
    value.insert(Key::Remember, dialog.ERemember()->isChecked());
    question.Value = value;
    return IDOK;
}

Ref<IInterfaceList> TKestromaProgram::RunSelectDialog(IInterface *source, const QString &searchText,
                                                      bool multiple, IInterfaceList *hits,
                                                      IProgressTaskCallback *progress)
{
    if (GetDialogAnswerer())
        return TQuendrixProgram::RunSelectDialog(source, searchText, multiple, hits, progress);
    // The namespace is needed: without it the name would find this method again instead of the
    // free function that shows the dialog.
    return zq::RunSelectDialog(this, source, searchText, multiple, hits, progress);
}

} // namespace zq
