#pragma once
// What the framework, the shell and the controls call on account books, their connections,
// users and logs. Implemented by the account-book library.
#include <stdexcept>

#include <QList>
#include <QRect>
#include <QStringList>
#include <QVariant>

#include "BoundStatement.h"
#include "Currency.h"
#include "DateTime.h"
#include "ElementIntf.h"
#include "LifeIntf.h"
#include "RowIntf.h"
#include "CellsetIntf.h"
#include "ProgramIntf.h"
#include "SqlDialect.h"

namespace zq {

struct IDbValue;
struct IWareSet;
struct IWareElement;
struct IProviderElement;
struct ICustomerElement;
struct IStoreRoomElement;
struct IRefOrganElement;
struct IAccountHeadingElement;

// A database error that reaches the caller of OpenRecordset and QueryStrings; every other
// connection call turns errors into E_FAIL.
class SqlError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Forward-only view of a query result, standing positioned on its first row.
struct IRecordset : IInterface
{
    ZQ_IID(IInterface, "{6A0F3C52-7E1B-4D8A-9C3E-2B5D4F6A8E11}")
    virtual bool Eof() = 0;
    virtual void Next() = 0;
    virtual int FieldCount() = 0;
    virtual QString FieldName(int index) = 0;
    // Index of a column by name, compared without regard to case; -1 when absent.
    virtual int FieldIndex(const QString &name) = 0;
    // Null for SQL NULL; an invalid QVariant for a column that does not exist.
    virtual QVariant Value(int index) = 0;
    virtual QVariant Value(const QString &name) = 0;
};

// What an engine's recordset may add: a text value's bytes without a string made of them, so
// that a long list keeps what it reads without converting every value on the way. Readers
// fall back on Value.
struct IRecordsetText : IInterface
{
    ZQ_IID(IInterface, "{63A1EF55-96DC-4B95-BFA8-2C28BC420372}")
    // True, with the value's UTF-8 bytes (valid until Next), when Value would give it as a string
    // made of those bytes; false otherwise (null, a number, a date, another type, no row).
    virtual bool TextBytes(int index, QByteArrayView &bytes) = 0;
    // True, with the value as a day number, when Value would give it as the local date-time that
    // day number makes back (a stored date); false otherwise. Spares a list the local time it
    // would make of every date it reads.
    virtual bool DateValue(int index, TDateTime &value)
    {
        (void)index;
        (void)value;
        return false;
    }
};

// The database session of a book, as far as idle tasks need it: a step is skipped while
// the connection reports errors.
struct IDbConnection : IInterface
{
    ZQ_IID(IInterface, "{3C8E1A74-5B2D-4F90-8E6A-7D1C9B0F2A35}")
    virtual bool IsConnected() = 0;
    virtual bool HasErrors() = 0;
    virtual void Close() = 0;
};

// Every statement of the program goes through this interface. Values travel bound beside a
// statement's text (the Bound calls); the dialect writes what cannot be bound (DDL, batches).
struct ISqlDataConn : IDataConn
{
    ZQ_IID(IDataConn, "{0FF82440-560B-44DA-A2D9-F492526008C5}")
    // The engine's SQL texts.
    virtual const TSqlDialect &GetDialect() = 0;
    virtual QString IifEqualSQL(const QString &a, const QString &b, const QString &thenText,
                                const QString &elseText) = 0;
    // Throws SqlError.
    virtual HResult QueryStrings(const QString &sql, QStringList &lines) = 0;
    // 0 a row was read, 1 none (value untouched), E_FAIL no connection or failed (value untouched).
    virtual HResult QueryValue(const QString &sql, QVariant &value) = 0;
    // As QueryValue, but value is Null whenever the result is not 0.
    virtual HResult QueryValueOrNull(const QString &sql, QVariant &value) = 0;
    // One transaction: 0 committed, 1 nothing to run, E_FAIL rolled back.
    virtual HResult ExecuteBatch(const QString &batch) = 0;
    // Throws SqlError.
    virtual Ref<IRecordset> OpenRecordset(const QString &sql) = 0;
    // The same for a long list read a screen at a time (rows may come as they are read).
    virtual Ref<IRecordset> OpenRecordsetAsRead(const QString &sql) { return OpenRecordset(sql); }
    virtual HResult ExecuteSQL(const QString &sql, int &rowsAffected) = 0;
    // As ExecuteSQL; rows are those of the text's last statement that gave rows where the engine
    // hands them back with the text, else null (the caller reads them apart).
    virtual HResult ExecuteSQLReading(const QString &sql, Ref<IRecordset> &rows)
    {
        int changed = 0;
        rows = {};
        return ExecuteSQL(sql, changed);
    }
    // As ExecuteSQL for one statement with its values: where the engine binds, its text is
    // compiled once per session and the values are not written into it.
    virtual HResult ExecuteBoundSQL(const TBoundStatement &statement, int &rowsAffected)
    {
        return ExecuteSQL(InlineValues(GetDialect(), statement), rowsAffected);
    }
    // Each non-empty statement followed by the dialect's separator.
    virtual QString JoinStatements(const QStringList &statements) = 0;
    // The statements in one transaction, as ExecuteBatch answers; a statement with values is
    // compiled once per session and run with them bound, however many rows follow.
    virtual HResult ExecuteBound(const QList<TBoundStatement> &statements)
    {
        QStringList texts;
        for (const TBoundStatement &s : statements)
            texts << InlineValues(GetDialect(), s);
        return ExecuteBatch(JoinStatements(texts));
    }
    // The first value of a bound query, as QueryValue answers.
    virtual HResult QueryBoundValue(const TBoundStatement &statement, QVariant &value)
    {
        return QueryValue(InlineValues(GetDialect(), statement), value);
    }
    // The rows of a bound query, as OpenRecordset answers: where the engine binds, its text is
    // compiled once per session.
    virtual Ref<IRecordset> OpenBoundRecordset(const TBoundStatement &statement)
    {
        return OpenRecordset(InlineValues(GetDialect(), statement));
    }
    // The same for a long list read a screen at a time, as OpenRecordsetAsRead.
    virtual Ref<IRecordset> OpenBoundRecordsetAsRead(const TBoundStatement &statement)
    {
        return OpenBoundRecordset(statement);
    }
    // The same in a transaction of its own, apart from the one in hand and committed at once (on
    // the server a second session of the login); where the engine has one writer, as QueryBoundValue.
    virtual HResult QueryBoundValueApart(const TBoundStatement &statement, QVariant &value)
    {
        return QueryBoundValue(statement, value);
    }
};

// The account book as every element reaches it through IAccountBookSyntax.
struct ISqlAccountBookElement : IAccountBookElement
{
    ZQ_IID(IAccountBookElement, "{CA5D5087-E0B2-4A9C-9179-8377AF607DE4}")
    virtual bool Connect(IProgressTaskCallback *progress) = 0;
    virtual void WriteVisitRecord() = 0;
    virtual TDateTime GetBusinessDate() = 0;
    virtual Ref<ISqlDataConn> GetSqlDataConn() = 0;
    // The engine the book lives on, for what is no SQL text; SQL texts come from the dialect of
    // its connection.
    virtual TSqlEngine GetSqlEngine() = 0;
    virtual Ref<IDbConnection> GetConnection() = 0;
    // One user name a line.
    virtual QString GetUserNames() = 0;
    virtual bool IsReadOnly() = 0;
    virtual int GetServerTimeOffset() = 0;
    virtual Ref<IInterface> SmartSearch(const QString &text, IProgressTaskCallback *progress) = 0;
    virtual Ref<ILogItem> GetNewLog(const Guid &documentId) = 0;
    virtual Ref<ILogItem> GetRecheckLog(const Guid &documentId) = 0;
    virtual Ref<ILogItem> GetInvalidLog(const Guid &documentId) = 0;
    virtual Ref<ILogItem> GetRedLog(const Guid &documentId) = 0;
    virtual Ref<ILogItem> GetRedNewLog(const Guid &documentId) = 0;
    virtual void UpdateOnlineStatus() = 0;
    virtual void Close() = 0;
    // 0 and the user when name and password are accepted; non-zero and null otherwise.
    virtual HResult CheckLogin(const QString &userName, const QString &password,
                               Ref<IAccountElement> &user) = 0;
    virtual void Login(const Ref<IAccountElement> &user, const Ref<IAccountBookWindow> &window) = 0;
    virtual void Logout() = 0;
    virtual Guid GetSessionID() = 0;
    virtual Ref<IInterface> CreateAuthoritySet(const QString &rightsXml) = 0;
    virtual Ref<IInterface> LoadMyCompany() = 0;
    virtual Ref<IInterface> GetMyCompany() = 0;
    virtual Ref<IAccountElement> GetLoginUser() = 0;
    virtual Ref<IContextMenuAble> GetToolsMenu() = 0;
    virtual Ref<IDbValue> GetDbValue(const QString &name, bool create) = 0;
    // The text of the book's engine.
    virtual QString SelectSQL(const QString &fileText, const QString &serverText) = 0;
    // Null when nothing answers or nobody is logged in.
    virtual Ref<IInterface> ResolvePath(const QString &path) = 0;
    virtual Ref<IInterfaceList> GetTopElements() = 0;
    virtual Ref<IAccountBookWindow> GetAccountBookWindow() = 0;
    virtual Ref<IBarList> GetBarList() = 0;
    virtual HResult GetAuthorityElements(TAuthorityElementDynArray &items) = 0;
    // The business date the user chose (only the day counts); the lists of a date range read again.
    virtual HResult ChangeBusinessDate(const TDateTime &date) = 0;
    // rectMM in millimetres; style chooses the print line.
    virtual HResult DrawPrintHeader(IPagePaper *paper, const QRect &rectMM, int style) = 0;
    virtual int GetPrintHeaderHeight() = 0;
    virtual bool IsSessionMarked(const Guid &guid) = 0;
    virtual bool AddSessionMark(const Guid &guid, bool value) = 0;
    virtual void RemoveSessionMark(const Guid &guid) = 0;
    // Objects attached to the book; created empty on first request.
    virtual Ref<IInterfaceList> GetAttachedList() = 0;
};

// The product's account book: stock rows, line sets, look-ups and business totals.
// The parent is a virtual base so that a product book inherits the book operations it already
// implements instead of a second, unimplemented copy of them.
struct IZqAccountBookElement : virtual ISqlAccountBookElement
{
    ZQ_IID(ISqlAccountBookElement, "{795405C2-437A-4CFA-A628-263B813657F5}")
    // The stock rows of a document's lines, as the document parsed them (LoadWareRowset).
    virtual bool BuildStockInSQL(IWareSet *lines, const QString &comeFrom, const Guid &storeRoom,
                                 const Guid &provider, const TDateTime &vrDate, QString &sql) = 0;
    virtual bool BuildStockOutSQL(IWareSet *lines, const QString &comeFrom, const Guid &storeRoom,
                                  const Guid &customer, const TDateTime &vrDate, QString &sql) = 0;
    // The same as statements with their values (in: receipt rows, else issue rows).
    virtual bool BuildStockRows(bool in, IWareSet *lines, const QString &comeFrom, const Guid &storeRoom,
                                const Guid &partner, const TDateTime &vrDate,
                                QList<TBoundStatement> &rows) = 0;
    virtual bool BuildStockMoveSQL(IWareSet *lines, const QString &comeFrom, const Guid &fromRoom,
                                   const Guid &toRoom, const TDateTime &vrDate, QString &sql) = 0;
    // The receipt row of a stock-take (ComeFrom PLWareComeFrom): the difference counted in the
    // room (negative for a loss) at the price, dated with the business date, signed with the
    // user's name; its values bound.
    virtual TBoundStatement BuildStockTakeSQL(const Guid &ware, const Guid &storeRoom,
                                              const Currency &difference, const Currency &price,
                                              const TDateTime &date, const QString &userName) = 0;
    virtual Ref<IWareSet> LoadWareRowset(const QString &wareSetXml, const Guid &kind) = 0;
    virtual Ref<IWareSet> LoadWareCellset(const QString &wareSetXml, const Guid &kind) = 0;
    virtual int UpgradeWareSetXml(const QString &legacyXml, const Guid &kind, Currency &totalNumber,
                                  QString &xml) = 0;
    virtual Currency GetWareSetSaleAmount(const QString &wareSetXml) = 0;
    virtual Currency GetWareSetCostAmount(const QString &wareSetXml) = 0;
    virtual Currency GetWareSetCostAmountAt(const QString &wareSetXml, const TDateTime &date) = 0;
    virtual Ref<IProviderElement> GetDefaultProvider() = 0;
    virtual Ref<IProviderElement> GetProvider(const Guid &id) = 0;
    virtual Ref<IStoreRoomElement> GetStoreRoom(const Guid &id) = 0;
    virtual Ref<ICustomerElement> GetCustomer(const Guid &id) = 0;
    virtual Ref<IRefOrganElement> GetRefOrgan(const Guid &id) = 0;
    // Folder look-ups: one object per GUID for the session; a folder that does not load is
    // not handed out.
    virtual Ref<IInterface> GetWareFolder(const Guid &id, IInterface *parent) = 0;
    virtual Ref<IInterface> GetChargeHeadingFolder(const Guid &id, IInterface *parent) = 0;
    virtual Ref<IInterface> GetIncomeHeadingFolder(const Guid &id, IInterface *parent) = 0;
    virtual Ref<IInterface> GetCustomerFolder(const Guid &id, IInterface *parent) = 0;
    virtual Ref<IInterface> GetProviderFolder(const Guid &id, IInterface *parent) = 0;
    virtual Ref<IInterface> GetRefOrganFolder(const Guid &id, IInterface *parent) = 0;
    virtual Ref<IWareElement> GetWare(const Guid &id) = 0;
    // The session's cached part object when one was made already; null otherwise (nothing is read).
    virtual Ref<IWareElement> FindLoadedWare(const Guid &id) = 0;
    // kind 0 customer, 1 provider, 2 other business unit.
    virtual Ref<IOrganElement> GetOrganise(const Guid &id, int kind) = 0;
    virtual Ref<IAccountHeadingElement> GetAccountHeading(const Guid &id) = 0;
    virtual Ref<IInterface> GetQuotationBySN(const QString &number) = 0;
    virtual Ref<IWareElement> GetWareBySerialCode(const QString &serialCode) = 0;
    virtual Ref<IWareElement> GetWareByBarCode(const QString &barCode) = 0;
    virtual Ref<IInterface> GetAreaByPostCode(const QString &postCode) = 0;
    virtual Ref<IInterface> CreatePriceGuide(IWareElement *ware, IOrganElement *organ, const Guid &kind) = 0;
    virtual int CarryOver() = 0;
    virtual Currency GetTotalCharge() = 0;
    virtual Currency GetTotalPaid() = 0;
    virtual Currency GetTotalReceived() = 0;
    virtual Currency GetTotalReceivable() = 0;
    virtual Currency GetTotalPayable() = 0;
    virtual Currency GetTotalStockValue() = 0;
    virtual Currency GetSalesProfit() = 0;
    virtual Currency GetCurrentAssets() = 0;
    virtual Currency GetOpeningPayable() = 0;
    virtual Currency GetOpeningReceivable() = 0;
    virtual Currency GetSalesDiscount() = 0;
    virtual Currency GetPurchaseDiscount() = 0;
    // Income less expense of the fund vouchers that count (posted, rechecked, red).
    virtual Currency GetTotalJournal() = 0;
    virtual Currency GetCashBalance() = 0;
    virtual int SetCashBalance(const Currency &value) = 0;
    // The session's store rooms in list order (loaded when they are not read yet); null when
    // nobody is logged in.
    virtual Ref<IInterfaceList> GetStoreRooms() = 0;
    virtual Ref<IMyCompanyElement> GetMyCompanyInfo() = 0;
};

// Told to top elements at logout.
struct ILogoutNotify : IInterface
{
    ZQ_IID(IInterface, "{B4B7649F-14E0-4A3E-AF2C-9B78832F150C}")
    virtual void NotifyLogout() = 0;
};

// A named value of the book (per-user print settings and the like). The text setters store over
// the text as this object read it: S_OK stored, E_ABORT when another desk changed it meanwhile
// (nothing stored, nothing told), E_FAIL when it could not be stored.
struct IDbValue : IInterface
{
    ZQ_IID(IInterface, "{549F58BE-D1A4-4E4A-9E88-9FBBEA6EC96C}")
    virtual QString GetName() = 0;
    virtual QVariant GetValue() = 0;
    virtual void SetIIDValue(const Guid &value) = 0;
    virtual Guid GetIIDValue() = 0;
    virtual QString GetStrValue() = 0;
    virtual HResult SetStrValue(const QString &value) = 0;
    virtual QString GetXmlValue() = 0;
    virtual HResult SetXmlValue(const QString &value) = 0;
};

// The fixed GUIDs that the framework and the shell address account-book elements by.
inline constexpr Guid GUID_KindAccountBook = Guid::literal("{CD7ECA74-B24C-4EFF-B904-DE0A667D95B9}");
inline constexpr Guid GUID_RootTreeNode = Guid::literal("{A9591F87-BA0C-4079-8BF7-F3AA60981B84}");
// Top folders whose GUID is also the tag of a rights item, like the document managers and the
// master-data modules: one name for the folder and its right.
inline constexpr Guid GUID_AllAccount = Guid::literal("{FD00657F-ADA2-4C4F-B0F2-7E5BC749AB35}");
inline constexpr Guid GUID_WareStoreManager = Guid::literal("{9DE2F942-884A-4E94-8F48-1894F10FEFBB}");
inline constexpr Guid GUID_BusinessPerformanceManager =
    Guid::literal("{0BC7D684-86AD-47CB-A19C-0AADBA112B3D}");
inline constexpr Guid GUID_TodayCheckManager = Guid::literal("{403ADA50-0EF0-4537-97E8-240C5FB497DE}");
inline constexpr Guid GUID_SmsAuthority = Guid::literal("{13728D24-4A70-4676-9501-EFF8FA9BBD60}");

// Image kinds of the book's own elements.
inline constexpr Guid GUID_ImageVrTreeNode = Guid::literal("{894FF084-1ADB-4C37-A451-0D005675AE80}");
inline constexpr Guid GUID_ImageSysTreeNode = Guid::literal("{E4EA423F-7B17-4250-9F00-DAF1A0F969F1}");
inline constexpr Guid GUID_ImageBaseInfTreeNode = Guid::literal("{A9903E5A-5CDF-4DE3-B7FB-A250774C1DED}");
inline constexpr Guid GUID_ImageRootTreeNode = Guid::literal("{7E0C48DD-125C-421F-8A4F-5E024AD2DAA6}");
inline constexpr Guid GUID_ImageLoginLog = Guid::literal("{8A403864-F514-4D6F-B478-1C657F62AEB7}");
inline constexpr Guid GUID_ImageDrafts = Guid::literal("{BD04CF58-376B-45B0-96C8-A1D1414B4E9B}");
inline constexpr Guid GUID_ImageAccount = Guid::literal("{977426C5-7CAE-42C3-8A57-220E96E85220}");
inline constexpr Guid GUID_ImageAccountList = Guid::literal("{A6F5DDB4-2F86-406D-B52C-6B4886AE0B01}");
inline constexpr Guid GUID_ImageBusinessPerformance = Guid::literal("{F704F507-94CD-418B-AA42-C86191F68DAA}");
inline constexpr Guid GUID_ImageWareStore = Guid::literal("{D892C726-7911-45C4-B42D-0A2EB9C774E3}");
// The monthly charts' folder, which is also its own image kind.
inline constexpr Guid GUID_AllYMMoney = Guid::literal("{5CE937FD-0880-4003-B248-6A19A7134C15}");

} // namespace zq
