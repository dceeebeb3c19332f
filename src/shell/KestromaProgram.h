#pragma once
// The product's program object: its identity, the factory that opens the product's account
// books, the icons of all elements and the named events.
#include <QHash>
#include <QSet>
#include <QList>
#include <QPixmap>

#include "Option.h"
#include "QuendrixProgram.h"
#include "accountbook/FileBookOpening.h"
#include "framework/comm/zqdef.h"

namespace zq {

inline constexpr Guid GUID_KestromaProgram = Guid::literal("{2A327C20-B46A-440C-AB6E-81BF387CDE77}");
// Named events registered at creation; the second only while the background update check is on.
inline constexpr Guid GUID_EventProgramRunning = Guid::literal("{91B5CC26-4B86-425A-A943-A2DFB8ABE3F3}");
inline constexpr Guid GUID_EventCheckNewVersion = Guid::literal("{C9B883BA-F5A9-4FE8-B197-EDDEE8E22A60}");

// The icon strip of the resource library ("images/ZQICOS", 16-pixel icons side by side) and
// the index of each element kind in it. A contained object of the program object.
class TZqImageListManager : public TContainedObject, public IImageListManager
{
public:
    explicit TZqImageListManager(IInterface *controller) : TContainedObject(controller) {}
    HResult queryInterface(const Guid &iid, void **out) override
    {
        return TContainedObject::queryInterface(iid, out);
    }
    uint32_t addRef() override { return TContainedObject::addRef(); }
    uint32_t release() override { return TContainedObject::release(); }
    bool getInterface(const Guid &iid, void **out) override;

    QList<QPixmap> GetImageList() override;
    int GetImageIndex(IInterface *element) override;
    // The index for an image kind and state, by the table of element kinds.
    static int IndexOf(const Guid &kind, int state);
    QString className() const override { return QStringLiteral("TZqImageListManager"); }

protected:
    virtual QList<QPixmap> CreateImageList();

private:
    bool created_ = false;
    QList<QPixmap> images_;
};

// Events named by GUIDs inside this process (auto-reset: a waiter takes the signal).
class TzqWaitAbleEvents : public TInterfacedObject, public IWaitAbleEvents
{
    ZQ_INTERFACES(TInterfacedObject, IWaitAbleEvents)
public:
    explicit TzqWaitAbleEvents(bool autoCheckNewVersion);
    void Register(const Guid &id);
    bool HasEvent(const Guid &id) override { return signalled_.contains(id); }
    bool IsSignalled(const Guid &id) override { return signalled_.value(id, false); }
    void SetEvent(const Guid &id) override;
    QString className() const override { return QStringLiteral("TzqWaitAbleEvents"); }

private:
    QHash<Guid, bool> signalled_;
};

// What opens a server book: the options' server page, or the settings stored by it.
struct TServerBookSettings
{
    QString Server;   // host, host:port, [v6]:port or a socket folder
    QString Database; // "za10Data" when empty
    QString Role;
    int VerifyType = 0; // 1: the operating-system identity, no role or password
    QString SslMode;    // libpq's sslmode; "prefer" when empty
    QString SslRootCert;
    // The stored settings for "server|database".
    static TServerBookSettings FromOptions(const TOption &options, const QString &serverAndDatabase);
    QString ServerAndDatabase() const;
};

class TKestromaProgram : public TQuendrixProgram, public IZqProgram
{
    ZQ_INTERFACES(TQuendrixProgram, IZqProgram)
public:
    TKestromaProgram();

    QString GetCaption() override { return QStringLiteral("配件进销存"); }
    QString GetDescription() override;
    QString GetRegistryKey() override { return QStringLiteral("SOFTWARE\\Quendrix\\zq\\10"); }
    QString GetVersion() override { return QStringLiteral("10.39"); }
    QString GetUIModuleName() override { return QStringLiteral("kestromaui.dll"); }
    Guid GetProgramID() override { return GUID_KestromaProgram; }
    Ref<IProgressTaskCallback> NewProgressCallback() override;
    Ref<IImageListManager> GetImageListManager() override;
    // The one road to a book for use, whoever asks (command line, default book, login dialog,
    // recent list, folder list, shortcut rows, the rebuild): a file book is looked at first, each
    // reason it cannot be opened told in its own words with nothing created or changed on the way;
    // a damaged one is told and opened read-only; a large one's pages are checked in the
    // background until the first login. A server book connects with the stored settings and
    // leaves the reason it could not in LastOpenError, for the caller to tell.
    Ref<ISqlAccountBookElement> OpenAccountBook(const AccountBookAddress &address,
                                                IProgressTaskCallback *progress) override;
    // The page-setup dialog; answered by the dialog answerer when one is set.
    int EditPageSetup(TPaperSetting &setting) override;
    // Beside a line of text: a server role's new password in the login's password dialog, telling
    // that the password was refused.
    int AnswerQuestion(TUserMessage &question) override;

    // ---- IZqProgram
    // The file book as it is, unchecked: for looking into a file (tests of the file, checks of
    // the book tools), not for use; OpenAccountBook is the road for use.
    Ref<ISqlAccountBookElement> OpenJetAccountBook(const QString &filePath) override;
    void TestDataFile(const QString &filePath) override;

    // The server book of "server|database" (database "za10Data" when none is named) with the
    // stored role and SSL settings; null when it cannot connect or is not the product's
    // database, the reason then in LastOpenError.
    virtual Ref<ISqlAccountBookElement> OpenSqlServerAccountBook(const QString &serverAndDatabase,
                                                                 IProgressTaskCallback *progress);
    // Connects, asking for the role's password when the server wants one (and again when it
    // refuses it), checks the role's rights and that the database is a book of the program.
    // Null with the reason in the user's words when any of that fails.
    Ref<ISqlAccountBookElement> OpenServerBook(const TServerBookSettings &settings,
                                               IProgressTaskCallback *progress, QString &reason);
    // The test of the options dialog: opens the book of the settings and reports in a box.
    void TestServerSettings(const TServerBookSettings &settings);
    // Why the last OpenAccountBook gave no book; empty when it gave one or has no reason.
    QString LastOpenError() const { return lastOpenError_; }
    // What became of a role's password at a server book after the server refused the one it had
    // (AccountBookHost::ServerPasswordSettled): the next opening uses the new one, or asks first.
    void ServerPasswordSettled(const QString &server, const QString &database, const QString &role,
                               const std::optional<QString> &accepted);
    // The last OpenAccountBook gave no book and has told the user why already (a file book).
    bool LastOpenTold() const { return lastOpenTold_; }
    HResult ShowAbout() override;
    HResult ShowOptions() override;
    // Splits at the first "|"; always 1.
    static int SplitServerAddress(const QString &text, QString &server, QString &database);
    // The element GUID every book of the product carries, also recorded in its template.
    static Guid GetAccountBookElementID();

    QString className() const override { return QStringLiteral("TKestromaProgam"); }

protected:
    ~TKestromaProgram() override;
    // The element selection dialog; answered by the dialog answerer when one is set.
    Ref<IInterfaceList> RunSelectDialog(IInterface *source, const QString &searchText, bool multiple,
                                        IInterfaceList *hits, IProgressTaskCallback *progress) override;

private:
    Ref<ISqlAccountBookElement> openCheckedFile(const QString &path);

    std::unique_ptr<TZqImageListManager> images_;
    Ref<TzqWaitAbleEvents> events_;
    QString lastOpenError_;
    bool lastOpenTold_ = false;
    // Server passwords typed in this run, by role, server and database; never written out.
    QHash<QString, QString> sessionPasswords_;
    // Logins (keyed as above) whose password the server refused with no new one taken since: the
    // next opening asks before it connects, so the refused one (typed or in the password file) is
    // not sent again.
    QSet<QString> refusedLogins_;
};

} // namespace zq
