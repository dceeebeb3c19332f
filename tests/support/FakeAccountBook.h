/*
 * Stands in for an account book with fixed answers, so that elements can be tested without a
 * database. Most methods return an empty value, false or E_NOTIMPL and ignore their arguments.
 * What varies is held in public members that a test can set directly: the book's id, its
 * connection and its attached list. The connection in turn reports whatever error state the test
 * gives it.
 */
#pragma once
// An account book that answers nothing but its attached list and a connection state: enough
// for tests of elements that attach to a book or ask it for its connection.
#include "framework/comm/AccountBookIntf.h"

namespace zq::test {

// Stays connected even after Close, which does nothing; only the error state can change.
class FakeConnection : public TInterfacedObject, public IDbConnection
{
    ZQ_INTERFACES(TInterfacedObject, IDbConnection)
public:
    bool IsConnected() override { return true; }
    bool HasErrors() override { return errors; }
    void Close() override {}
    // Read afresh by HasErrors, so a test can switch it while an element already holds the
    // connection.
    bool errors = false;
};

class FakeAccountBook : public TInterfacedObject, public ISqlAccountBookElement
{
    ZQ_INTERFACES(TInterfacedObject, ISqlAccountBookElement)
public:
    Guid GetID() override { return id; }
    QString GetCaption() override { return QStringLiteral("fake book"); }
    QString GetHint() override { return {}; }
    QString GetTypeCaption() override { return QStringLiteral("账套"); }
    bool IsOwnDatabase() override { return true; }
    QString GetVersion() override { return {}; }
    QString GetAccountBookAddress() override { return {}; }
    bool Connect(IProgressTaskCallback *progress) override { return false; }
    void WriteVisitRecord() override {}
    TDateTime GetBusinessDate() override { return {}; }
    // Empty although GetConnection returns an object: an element can ask about the connection's
    // state here but gets nothing to run statements on.
    Ref<ISqlDataConn> GetSqlDataConn() override { return {}; }
    TSqlEngine GetSqlEngine() override { return TSqlEngine::File; }
    Ref<IDbConnection> GetConnection() override { return connection; }
    QString GetUserNames() override { return {}; }
    bool IsReadOnly() override { return false; }
    int GetServerTimeOffset() override { return 0; }
    Ref<IInterface> SmartSearch(const QString &text, IProgressTaskCallback *progress) override { return {}; }
    Ref<ILogItem> GetNewLog(const Guid &documentId) override { return {}; }
    Ref<ILogItem> GetRecheckLog(const Guid &documentId) override { return {}; }
    Ref<ILogItem> GetInvalidLog(const Guid &documentId) override { return {}; }
    Ref<ILogItem> GetRedLog(const Guid &documentId) override { return {}; }
    Ref<ILogItem> GetRedNewLog(const Guid &documentId) override { return {}; }
    void UpdateOnlineStatus() override {}
    void Close() override {}
    // Leaves user as the caller passed it, so the result code has to be looked at first.
    HResult CheckLogin(const QString &userName, const QString &password, Ref<IAccountElement> &user) override
    {
        return E_NOTIMPL;
    }
    void Login(const Ref<IAccountElement> &user, const Ref<IAccountBookWindow> &window) override {}
    void Logout() override {}
    Guid GetSessionID() override { return {}; }
    Ref<IInterface> CreateAuthoritySet(const QString &rightsXml) override { return {}; }
    Ref<IInterface> LoadMyCompany() override { return {}; }
    Ref<IInterface> GetMyCompany() override { return {}; }
    Ref<IAccountElement> GetLoginUser() override { return {}; }
    Ref<IContextMenuAble> GetToolsMenu() override { return {}; }
    Ref<IDbValue> GetDbValue(const QString &name, bool create) override { return {}; }
    QString SelectSQL(const QString &fileText, const QString &serverText) override { return {}; }
    Ref<IInterface> ResolvePath(const QString &path) override { return {}; }
    Ref<IInterfaceList> GetTopElements() override { return {}; }
    Ref<IAccountBookWindow> GetAccountBookWindow() override { return {}; }
    Ref<IBarList> GetBarList() override { return {}; }
    HResult GetAuthorityElements(TAuthorityElementDynArray &items) override { return E_NOTIMPL; }
    HResult ChangeBusinessDate(const TDateTime &) override { return E_NOTIMPL; }
    HResult DrawPrintHeader(IPagePaper *paper, const QRect &rectMM, int style) override { return E_NOTIMPL; }
    int GetPrintHeaderHeight() override { return 0; }
    bool IsSessionMarked(const Guid &guid) override { return false; }
    // Stores nothing, so IsSessionMarked keeps answering false after a mark was added.
    bool AddSessionMark(const Guid &guid, bool value) override { return false; }
    void RemoveSessionMark(const Guid &guid) override {}
    // The list is made on the first call and kept, so what one element adds is there for the next
    // caller. Returning a new list each time would lose the attachments.
    Ref<IInterfaceList> GetAttachedList() override
    {
        if (!attached)
            attached = newInterfaceList();
        return attached;
    }

    // Each fake gets its own new id, so two books in one test are told apart unless the test gives
    // them the same one.
    Guid id = Guid::create();
    // Held as the interface, while errors belongs to FakeConnection. A test that wants a failing
    // connection can make its own, set errors and assign it here.
    Ref<IDbConnection> connection = make<FakeConnection>();
    // Null until GetAttachedList is first called; a test that looks at the member directly must
    // allow for that. A list assigned beforehand is used as it is.
    Ref<IInterfaceList> attached;
};

} // namespace zq::test
