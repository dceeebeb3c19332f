#pragma once
// Account books: the engine-neutral base that holds the login session, the attached objects,
// identity, numbering and logs, and the file book over one SQLite data file.
#include <memory>

#include <QStringList>
#include <QTimer>

#include "framework/comm/CellText.h"
#include "DataConn.h"
#include "SqliteConnection.h"
#include "framework/comm/AccountBookHost.h"
#include "framework/comm/IdleTask.h"
#include "framework/comm/UniqueElement.h"

namespace zq {

class TVoucherLog;

// The file book's own interface. A product book answers the same GUID with its product
// interface instead, so ask for it only where a plain file book is certain.
struct IFileAccountBookElement : virtual ISqlAccountBookElement
{
    ZQ_IID(ISqlAccountBookElement, IZqAccountBookElement::IID)
};

// The fixed element GUID of every book the program opens, and the DbOption rows it reads.
inline constexpr Guid GUID_AccountBookElement = Guid::literal("{D8837824-D3CF-4F79-985C-CBEE1F35FFC4}");
inline constexpr Guid GUID_DbOptionVersion = Guid::literal("{B79A5687-4689-4283-A571-A08B73391C2A}");
inline constexpr Guid GUID_DbOptionProduct = Guid::literal("{A588053F-4C4D-4494-BDCD-F2959C497D78}");

// The book interface is a virtual base: the file book's and the product books' interfaces
// extend it, and share this one implementation.
class TSqlAccountBookElement : public TAggregateParentUniqueElement,
                               public virtual ISqlAccountBookElement,
                               public IListItemEx,
                               public IImageAble,
                               public TSqlConnCore
{
    ZQ_INTERFACES(TAggregateParentUniqueElement, ISqlAccountBookElement, IListItemEx, IImageAble)
public:
    TSqlAccountBookElement();
    ~TSqlAccountBookElement() override;

    Guid GetID() override { return TAggregateParentUniqueElement::GetID(); }

    // ---- Virtual operations, in slot order --------------------------------------------------
    virtual bool IsDefaultBook();
    QString GetCaption() override;
    QString GetHint() override;
    HResult DrawPrintHeader(IPagePaper *paper, const QRect &rectMM, int style) override;
    int GetPrintHeaderHeight() override { return 12; }
    Ref<ISqlDataConn> GetSqlDataConn() override = 0;
    HResult CheckLogin(const QString &userName, const QString &password,
                       Ref<IAccountElement> &user) override = 0;
    virtual HResult RegisterTopElements(IAccountElement *user, ISyntaxManage *resolver);
    void Login(const Ref<IAccountElement> &user, const Ref<IAccountBookWindow> &window) override;
    void Logout() override;
    virtual TDateTime GetServerTime() { return TDateTime::now(); }
    HResult GetAuthorityElements(TAuthorityElementDynArray &items) override { return E_NOTIMPL; }
    virtual HResult WriteLoginLog(IAccountElement *user) { return S_FALSE; }
    virtual HResult WriteLogoutLog() { return S_FALSE; }
    virtual HResult CreateBarList(IAccountBookWindow *window, IAccountElement *user) { return S_OK; }
    Ref<IInterface> SmartSearch(const QString &text, IProgressTaskCallback *progress) override { return {}; }
    Ref<IDbValue> GetDbValue(const QString &name, bool create) override { return {}; }
    bool IsReadOnly() override { return false; }
    // Called when a session is about to start on what opening the book left running (the file
    // book's check of its pages): it goes on in the background and is told when it ends.
    virtual void FinishOpening() {}
    // The engine's session object for the current settings; null when none can be built.
    virtual Ref<TDbConnection> CreateConnection() = 0;
    Ref<IDbConnection> GetConnection() override;
    QString GetUserNames() override;
    bool Connect(IProgressTaskCallback *progress) override { return true; }
    // The book's session went away (a server that stopped or refused the password) and is not
    // back: a logout then writes nothing.
    virtual bool IsSessionLost() { return false; }
    bool IsOwnDatabase() override;
    QString GetVersion() override;
    TSqlEngine GetSqlEngine() override { return GetDialect().Engine(); }
    Ref<IInterface> LoadMyCompany() override { return {}; }
    void UpdateOnlineStatus() override {}
    QString GetAccountBookAddress() override { return {}; }
    // prefix + business date "%d-%d-%d" + "-" + the next number of that exact stem.
    virtual QString NextVoucherSN(const QString &prefix, const QString &table);
    // prefix + the next number after the prefix, at least five digits.
    virtual QString NextSerialCode(const QString &prefix, const QString &table);
    virtual QVariant GetColumnValue(int column);
    Ref<ILogItem> GetNewLog(const Guid &documentId) override;
    Ref<ILogItem> GetRecheckLog(const Guid &documentId) override;
    Ref<ILogItem> GetInvalidLog(const Guid &documentId) override;
    Ref<ILogItem> GetRedLog(const Guid &documentId) override;
    Ref<ILogItem> GetRedNewLog(const Guid &documentId) override;
    void EnsureConnected() override {}

    // ---- IElement, IAccountBookElement --------------------------------------------------------
    QString GetTypeCaption() override { return QStringLiteral("账套"); }

    // ---- ISqlAccountBookElement ---------------------------------------------------------------
    void WriteVisitRecord() override;
    TDateTime GetBusinessDate() override { return businessDate_; }
    int GetServerTimeOffset() override;
    void Close() override;
    Guid GetSessionID() override { return sessionId_; }
    // The rights set is built by the users' library, which overrides this.
    Ref<IInterface> CreateAuthoritySet(const QString &rightsXml) override { return {}; }
    Ref<IInterface> GetMyCompany() override { return myCompany_; }
    Ref<IAccountElement> GetLoginUser() override { return user_; }
    Ref<IContextMenuAble> GetToolsMenu() override;
    QString SelectSQL(const QString &fileText, const QString &serverText) override;
    Ref<IInterface> ResolvePath(const QString &path) override;
    Ref<IInterfaceList> GetTopElements() override;
    Ref<IAccountBookWindow> GetAccountBookWindow() override { return window_; }
    Ref<IBarList> GetBarList() override { return barList_; }
    HResult ChangeBusinessDate(const TDateTime &date) override;
    bool IsSessionMarked(const Guid &guid) override;
    bool AddSessionMark(const Guid &guid, bool value) override;
    void RemoveSessionMark(const Guid &guid) override;
    Ref<IInterfaceList> GetAttachedList() override;

    // ---- IListItem / IListItemEx --------------------------------------------------------------
    int GetColCount() override { return 5; }
    QString GetColCaption(int column) override;
    QVariant GetColValue(int column) override { return GetColumnValue(column); }
    int GetColumnHidden(int column) override { return column == 1 ? -1 : 0; }
    int GetColFlags(int column) override { return cfText; }

    // ---- IImageAble ---------------------------------------------------------------------------
    Guid GetImageKindID() override { return GUID_KindAccountBook; }
    int GetImageIndex() override;

    // The menu command that makes this book the one opened at start-up: asks first; true when
    // it was set.
    bool SetAsDefault();
    // Appends that command to a book's menu; it does nothing once the book is gone.
    void AppendSetAsDefault(TMenuItemDynArray &items);

    // Builds or reuses the session for a connection string: 0, or E_FAIL when none can be made.
    HResult OpenConnection(const QString &connectionString, Ref<TDbConnection> &connection);
    // The session object, made on first use (null when none can be made).
    TDbConnection *SqlConnection() override;

    // A GUID that stays the same for this computer.
    static Guid ComputerID();

    // The document tables whose numbers are unique per kind.
    static const QStringList &DocumentTables();
    // Gives a book made before the unique number indexes its indexes. Numbers already stored
    // twice are not changed: one line per such number ("表: 单据号 x 次") is answered, and the
    // table keeps no index until they are put right.
    QStringList EnsureNumberIndexes();

    QString className() const override { return QStringLiteral("TAdoAccountBookElement"); }

protected:
    // A new, unopened session object of the book's engine.
    virtual Ref<TDbConnection> NewConnectionObject() = 0;
    // The login table row for the logged-in session (login) or a fresh one (logout), with the
    // program version column when withClient; its values bound.
    TBoundStatement LoginLogSQL(const Guid &iid, IAccountElement *user, const QString &action,
                                bool withClient);
    // Writes the login (login = true, for user) or logout row in one transaction; 1 and
    // nothing written when there is no user.
    HResult WriteLoginRow(IAccountElement *user, bool login, bool withClient);

    Ref<ISyntaxManage> resolver() const { return resolver_; }
    void setBusinessDate(const TDateTime &date) { businessDate_ = date; }
    // Memo getters.
    QString computeCaption();
    QString computeVersion();
    bool computeIsDefault();

private:
    Ref<ILogItem> readLog(const Ref<TVoucherLog> &item, const Guid &documentId);
    bool hasSession() const { return user_ || resolver_; }
    // The session's entry in the recent books and its visit record.
    void recordVisit();
    // Writes them once the window has painted after a login.
    std::unique_ptr<QTimer> visitTimer_;

    QStringList sessionMarks_;
    Ref<TDbConnection> connection_;
    TDateTime businessDate_;
    Ref<IInterfaceList> attached_;
    Ref<IInterface> myCompany_;
    Ref<IAccountBookWindow> window_;
    Ref<IAccountElement> user_;
    Ref<ISyntaxManage> resolver_;
    Ref<IBarList> barList_;
    Guid sessionId_;
    TDateTime localTimeAtLogin_;
    TDateTime serverTimeAtLogin_;
    std::unique_ptr<TIdleAdviseSink> onlineTask_;
    bool onlineTaskRegistered_ = false;
};

// Keeps the server session alive while someone is logged in; ends when the book is gone.
class TIdleUpdateOnlineStatus : public TIdleAdviseSink
{
public:
    using TIdleAdviseSink::TIdleAdviseSink;
    int DoStep(int state) override;
    QString GetName() override { return QStringLiteral("更新在线信息"); }
    uint8_t GetKind() override { return 0; }
    QString className() const override { return QStringLiteral("TIdleUpdateOnlineStatus"); }
};

// The file book: one SQLite data file, named by the address "JET4:<path>". There is no
// workgroup file and no database user: the file's permissions protect it.
class TFileAccountBookElement : public TSqlAccountBookElement,
                                public IFileAccountBookElement,
                                public IContextMenuAble
{
    ZQ_INTERFACES(TSqlAccountBookElement, IFileAccountBookElement, ISqlDataConn, IContextMenuAble)
public:
    explicit TFileAccountBookElement(const QString &dataFile = {});

    QString DataFile() const { return dataFile_; }
    // A damaged book is read, never written: the session opens the file read-only.
    void SetForceReadOnly(bool value);
    void SetDataFile(const QString &path);
    // Checks the file's pages on a worker thread from now on, without holding up the session's
    // reads and writes; from the moment it has found damage the session's writes are refused.
    // Once FinishOpening was called, damage found is told as at opening and makes the book
    // read-only, whenever the check ends.
    void StartFileCheck();
    void FinishOpening() override;
    // Whether a check of the pages is still running.
    bool FileCheckRunning() const { return bool(fileCheck_); }
    // Whether the check has ended and waits to be told.
    bool FileCheckEnded() const { return fileCheck_ && fileCheck_->Done(); }
    void Close() override;

    QString GetHint() override { return dataFile_; }
    Ref<ISqlDataConn> GetSqlDataConn() override;
    bool IsReadOnly() override;
    Ref<TDbConnection> CreateConnection() override;
    bool Connect(IProgressTaskCallback *progress) override;
    const TSqlDialect &GetDialect() override { return TSqlDialect::Of(TSqlEngine::File); }
    QString GetAccountBookAddress() override;
    void EnsureConnected() override;

    // The tools menu; the backup, restore and compaction commands are added by the book
    // tools. Here: "设置为默认帐套(&D)...".
    HResult GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged) override;

    QString className() const override { return QStringLiteral("TJET4AccountBookElement"); }

    // Builds a new, empty book file from the template script of the resource library (or the
    // given script); false with a reason when it cannot.
    static bool CreateBookFile(const QString &path, QString &error, const QByteArray &script = {});

protected:
    Ref<TDbConnection> NewConnectionObject() override;

private:
    TNotifyEvent menuNotify_;
    QString dataFile_;
    bool forceReadOnly_ = false;
    std::shared_ptr<TBookFileCheckTask> fileCheck_;
    // Refuses the session's writes once the check has found damage.
    std::function<bool()> writeGate() const;
    // Looks for the end of the check while the window is in use.
    std::unique_ptr<QTimer> fileCheckWatch_;
    void reportFileCheck();
};

} // namespace zq
