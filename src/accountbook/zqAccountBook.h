#pragma once
// The product's account books: the file and the server book with what the dealer's business needs
// of them (login against Audit, the rights catalogue, the users folder and login log, named
// values, the quick search of parts).
#include "Account.h"
#include "AccountBook.h"
#include "DbValue.h"
#include "ServerAccountBook.h"
#include "SchemaMend.h"
#include "SessionCache.h"
#include "zqAuthority.h"
#include "framework/comm/Conversation.h"
#include "framework/comm/DocumentIntf.h"
#include "framework/comm/MasterDataIntf.h"
#include "framework/comm/MasterDataServices.h"
#include "framework/comm/ActionIntf.h"

namespace zq {

// What both product books register at every login, their quick search and their rights sets.
HResult RegisterProductTopElements(ISqlAccountBookElement *book, ISyntaxManage *resolver);
Ref<IInterface> ProductSmartSearch(ISqlAccountBookElement *book, const QString &text,
                                   IProgressTaskCallback *progress);
// Begins reading the parts the quick search looks through while the program is idle (the user is
// still typing), so that the search itself finds them read.
void ProductPrepareSmartSearch(ISqlAccountBookElement *book);
// Reads the records of a kind (sckCustomer ...) that the session has not looked up yet in one
// statement: a list about to show many documents' partners asks once, not row by row.
void PreloadSessionRecords(ISqlAccountBookElement *book, int kind, const QList<Guid> &ids);
Ref<IInterface> NewAuthoritySet(ISqlAccountBookElement *book, const QString &rightsXml);

// Stock rows of a line set: one row per line that names a part (in: RWareIn with the provider,
// out: RWareOut with the customer), in statements with their values, shaped to run bound or to
// be written into a text. False, with no statement, when the set has no line. Whether the parts
// are still there the posting has checked before; parts the session has read forget their
// remembered stock and prices, the others are not read for it.
bool BuildStockRows(IZqAccountBookElement *book, bool in, IWareSet *lines, const QString &comeFrom,
                    const Guid &storeRoom, const Guid &partner, const TDateTime &vrDate,
                    QList<TBoundStatement> &rows, bool bound);
// The same as text, sql untouched when there is none.
bool BuildStockRowsSQL(IZqAccountBookElement *book, bool in, IWareSet *lines, const QString &comeFrom,
                       const Guid &storeRoom, const Guid &partner, const TDateTime &vrDate, QString &sql);
// All receipt rows into toRoom, then all issue rows out of fromRoom, without partner.
bool BuildStockMoveRowsSQL(IZqAccountBookElement *book, IWareSet *lines, const QString &comeFrom,
                           const Guid &fromRoom, const Guid &toRoom, const TDateTime &vrDate, QString &sql);
// The stock-take's receipt row; its date is both the business date and the time of the row, so
// lists by date and the prices up to a date see it on that day.
TBoundStatement StockTakeRowStatement(const Guid &ware, const Guid &storeRoom, const Currency &difference,
                                      const Currency &price, const TDateTime &date, const QString &userName);
// Line sets through the services the documents install; empty sets without them.
Ref<IWareSet> LoadBookWareSet(IZqAccountBookElement *book, const QString &xml, const Guid &kind,
                              bool cellSet);
int UpgradeBookWareSet(IZqAccountBookElement *book, const QString &legacyXml, const Guid &kind,
                       Currency &total, QString &xml);
// what: 0 reference sale price, 1 weighted purchase price, 2 the same up to date.
Currency WareSetAmount(IZqAccountBookElement *book, const QString &xml, int what, const TDateTime &date);
Ref<IInterface> NewBookPriceGuide(IZqAccountBookElement *book, IWareElement *ware, IOrganElement *organ,
                                  const Guid &kind);
// The stored, rechecked quotation of that exact number, read fresh; null when there is none.
Ref<IInterface> QuotationBySN(ISqlAccountBookElement *book, const QString &number);

// The book's business totals, each one statement of the template; a total that cannot be read
// is 0 (the server book's current assets excepted, whose failure passes to the caller).
enum class TBookTotal {
    Charge,
    Paid,
    Received,
    Receivable,
    Payable,
    StockValue,
    SalesProfit,
    CurrentAssets,
    OpeningPayable,
    OpeningReceivable,
    SalesDiscount,
    PurchaseDiscount,
    Journal,
};
Currency BookTotal(IZqAccountBookElement *book, TBookTotal total);
// The own company's initial money, reloaded first when it was marked stale.
Currency BookCashBalance(IZqAccountBookElement *book);
// 0 saved; 0 without an own company too (nothing to set).
int SetBookCashBalance(IZqAccountBookElement *book, const Currency &amount);
// Replaces the documents and stock rows by opening balances in one transaction, then adds the
// money that came in to the own company's initial money. 0 done, E_FAIL rolled back.
int BookCarryOver(IZqAccountBookElement *book);

// What both product books add to their engine's book; Base is the file or the server book.
template <class Base> class TzqAccountBookOf : public Base, public IZqAccountBookElement
{
    ZQ_INTERFACES(Base, IZqAccountBookElement)
public:
    using Base::Base;

    // ---- Book operations answered by the product --------------------------------------------
    HResult CheckLogin(const QString &userName, const QString &password, Ref<IAccountElement> &user) override
    {
        // A login may write (an older password is stored again in the new form).
        this->FinishOpening();
        return CheckAccountLogin(this, userName, password, user);
    }
    HResult RegisterTopElements(IAccountElement *user, ISyntaxManage *resolver) override
    {
        Base::RegisterTopElements(user, resolver);
        return RegisterProductTopElements(this, resolver);
    }
    void Login(const Ref<IAccountElement> &user, const Ref<IAccountBookWindow> &window) override
    {
        caches_.reset();
        this->FinishOpening();
        // A book made by an older template gets the views mended since, before anything reads them.
        if (!this->IsReadOnly()) {
            if (BookUpgradeNeedsOwner(this))
                TellTheUser(BookUpgradeNeedsOwnerText(this), QStringLiteral("帐套需要升级"), 48);
            else
                MendBookViews(this);
        }
        Base::Login(user, window);
        // The own company of the session is reachable by its GUID.
        Ref<IInterface> company = this->GetMyCompany();
        Ref<ISyntaxManage> r = this->resolver();
        if (company && r)
            r->Register(company, true);
        caches_ = std::make_unique<TSessionCaches>(static_cast<ISqlAccountBookElement *>(this));
    }
    void Logout() override
    {
        Base::Logout();
        // Cached records hold the book: they go with the session.
        caches_.reset();
    }
    Ref<IInterface> LoadMyCompany() override
    {
        const auto &create = MasterDataServices().NewMyCompany;
        return create ? create(this) : Ref<IInterface>();
    }
    // File books list 23 items ("帐套管理" the 22nd), server books 22.
    HResult GetAuthorityElements(TAuthorityElementDynArray &items) override
    {
        items = CreateRightsCatalogue(this->GetSqlEngine() == TSqlEngine::File);
        return S_OK;
    }
    Ref<IInterface> SmartSearch(const QString &text, IProgressTaskCallback *progress) override
    {
        return ProductSmartSearch(this, text, progress);
    }
    Ref<IDbValue> GetDbValue(const QString &name, bool create) override
    {
        return GetDbValueFrom(this->GetSqlDataConn(), name, create);
    }
    Ref<IInterface> CreateAuthoritySet(const QString &rightsXml) override
    {
        return NewAuthoritySet(this, rightsXml);
    }

    // ---- IZqAccountBookElement --------------------------------------------------------------
    // Stock rows and line sets; totals are not part of this build yet: they answer zero.
    bool BuildStockInSQL(IWareSet *lines, const QString &comeFrom, const Guid &storeRoom,
                         const Guid &provider, const TDateTime &vrDate, QString &sql) override
    {
        return BuildStockRowsSQL(this, true, lines, comeFrom, storeRoom, provider, vrDate, sql);
    }
    bool BuildStockOutSQL(IWareSet *lines, const QString &comeFrom, const Guid &storeRoom,
                          const Guid &customer, const TDateTime &vrDate, QString &sql) override
    {
        return BuildStockRowsSQL(this, false, lines, comeFrom, storeRoom, customer, vrDate, sql);
    }
    bool BuildStockRows(bool in, IWareSet *lines, const QString &comeFrom, const Guid &storeRoom,
                        const Guid &partner, const TDateTime &vrDate, QList<TBoundStatement> &rows) override
    {
        return zq::BuildStockRows(this, in, lines, comeFrom, storeRoom, partner, vrDate, rows, true);
    }
    bool BuildStockMoveSQL(IWareSet *lines, const QString &comeFrom, const Guid &fromRoom, const Guid &toRoom,
                           const TDateTime &vrDate, QString &sql) override
    {
        return BuildStockMoveRowsSQL(this, lines, comeFrom, fromRoom, toRoom, vrDate, sql);
    }
    TBoundStatement BuildStockTakeSQL(const Guid &ware, const Guid &storeRoom, const Currency &difference,
                                      const Currency &price, const TDateTime &date,
                                      const QString &userName) override
    {
        return StockTakeRowStatement(ware, storeRoom, difference, price, date, userName);
    }
    Ref<IWareSet> LoadWareRowset(const QString &xml, const Guid &kind) override
    {
        return LoadBookWareSet(this, xml, kind, false);
    }
    Ref<IWareSet> LoadWareCellset(const QString &xml, const Guid &kind) override
    {
        return LoadBookWareSet(this, xml, kind, true);
    }
    int UpgradeWareSetXml(const QString &legacyXml, const Guid &kind, Currency &totalNumber,
                          QString &xml) override
    {
        return UpgradeBookWareSet(this, legacyXml, kind, totalNumber, xml);
    }
    Currency GetWareSetSaleAmount(const QString &xml) override { return WareSetAmount(this, xml, 0, {}); }
    Currency GetWareSetCostAmount(const QString &xml) override { return WareSetAmount(this, xml, 1, {}); }
    Currency GetWareSetCostAmountAt(const QString &xml, const TDateTime &date) override
    {
        return WareSetAmount(this, xml, 2, date);
    }
    // ---- Session look-ups (null outside a session) ---------------------------------------------
    Ref<IProviderElement> GetDefaultProvider() override
    {
        return caches_ ? query<IProviderElement>(caches_->DefaultProvider()) : Ref<IProviderElement>();
    }
    Ref<IProviderElement> GetProvider(const Guid &id) override
    {
        return cached<IProviderElement>(sckProvider, id);
    }
    Ref<IStoreRoomElement> GetStoreRoom(const Guid &id) override
    {
        return cached<IStoreRoomElement>(sckStoreRoom, id);
    }
    Ref<ICustomerElement> GetCustomer(const Guid &id) override
    {
        return cached<ICustomerElement>(sckCustomer, id);
    }
    Ref<IRefOrganElement> GetRefOrgan(const Guid &id) override
    {
        return cached<IRefOrganElement>(sckRefOrgan, id);
    }
    Ref<IInterface> GetWareFolder(const Guid &id, IInterface *parent) override
    {
        return folder(sckWareFolder, id, parent);
    }
    Ref<IInterface> GetChargeHeadingFolder(const Guid &id, IInterface *parent) override
    {
        return folder(sckChargeHeadingFolder, id, parent);
    }
    Ref<IInterface> GetIncomeHeadingFolder(const Guid &id, IInterface *parent) override
    {
        return folder(sckIncomeHeadingFolder, id, parent);
    }
    Ref<IInterface> GetCustomerFolder(const Guid &id, IInterface *parent) override
    {
        return folder(sckCustomerFolder, id, parent);
    }
    Ref<IInterface> GetProviderFolder(const Guid &id, IInterface *parent) override
    {
        return folder(sckProviderFolder, id, parent);
    }
    Ref<IInterface> GetRefOrganFolder(const Guid &id, IInterface *parent) override
    {
        return folder(sckRefOrganFolder, id, parent);
    }
    Ref<IWareElement> GetWare(const Guid &id) override { return cached<IWareElement>(sckWare, id); }
    Ref<IWareElement> FindLoadedWare(const Guid &id) override
    {
        return caches_ ? query<IWareElement>(caches_->Loaded(sckWare, id)) : Ref<IWareElement>();
    }
    Ref<IOrganElement> GetOrganise(const Guid &id, int kind) override
    {
        switch (kind) {
        case 0:
            return query<IOrganElement>(GetCustomer(id));
        case 1:
            return query<IOrganElement>(GetProvider(id));
        case 2:
            return query<IOrganElement>(GetRefOrgan(id));
        default:
            return {};
        }
    }
    Ref<IAccountHeadingElement> GetAccountHeading(const Guid &id) override
    {
        return cached<IAccountHeadingElement>(sckAccountHeading, id);
    }
    Ref<IInterface> GetQuotationBySN(const QString &number) override { return QuotationBySN(this, number); }
    Ref<IWareElement> GetWareBySerialCode(const QString &code) override
    {
        return caches_ ? query<IWareElement>(caches_->WareBySerialCode(code)) : Ref<IWareElement>();
    }
    Ref<IWareElement> GetWareByBarCode(const QString &code) override
    {
        return caches_ ? query<IWareElement>(caches_->WareByBarCode(code)) : Ref<IWareElement>();
    }
    Ref<IInterface> GetAreaByPostCode(const QString &code) override
    {
        return caches_ ? caches_->AreaByPostCode(code) : Ref<IInterface>();
    }
    Ref<IInterface> CreatePriceGuide(IWareElement *ware, IOrganElement *organ, const Guid &kind) override
    {
        return NewBookPriceGuide(this, ware, organ, kind);
    }
    int CarryOver() override { return BookCarryOver(this); }
    Currency GetTotalCharge() override { return BookTotal(this, TBookTotal::Charge); }
    Currency GetTotalPaid() override { return BookTotal(this, TBookTotal::Paid); }
    Currency GetTotalReceived() override { return BookTotal(this, TBookTotal::Received); }
    Currency GetTotalReceivable() override { return BookTotal(this, TBookTotal::Receivable); }
    Currency GetTotalPayable() override { return BookTotal(this, TBookTotal::Payable); }
    Currency GetTotalStockValue() override { return BookTotal(this, TBookTotal::StockValue); }
    Currency GetSalesProfit() override { return BookTotal(this, TBookTotal::SalesProfit); }
    Currency GetCurrentAssets() override { return BookTotal(this, TBookTotal::CurrentAssets); }
    Currency GetOpeningPayable() override { return BookTotal(this, TBookTotal::OpeningPayable); }
    Currency GetOpeningReceivable() override { return BookTotal(this, TBookTotal::OpeningReceivable); }
    Currency GetSalesDiscount() override { return BookTotal(this, TBookTotal::SalesDiscount); }
    Currency GetPurchaseDiscount() override { return BookTotal(this, TBookTotal::PurchaseDiscount); }
    Currency GetTotalJournal() override { return BookTotal(this, TBookTotal::Journal); }
    Currency GetCashBalance() override { return BookCashBalance(this); }
    int SetCashBalance(const Currency &amount) override { return SetBookCashBalance(this, amount); }
    Ref<IInterfaceList> GetStoreRooms() override
    {
        return caches_ ? caches_->StoreRooms() : Ref<IInterfaceList>();
    }
    Ref<IMyCompanyElement> GetMyCompanyInfo() override
    {
        return query<IMyCompanyElement>(this->GetMyCompany());
    }

    // The session's caches; null outside a session.
    TSessionCaches *SessionCaches() { return caches_.get(); }

private:
    template <class I> Ref<I> cached(int kind, const Guid &id)
    {
        return caches_ ? query<I>(caches_->Element(kind, id)) : Ref<I>();
    }
    Ref<IInterface> folder(int kind, const Guid &id, IInterface *parent)
    {
        return caches_ ? caches_->Folder(kind, id, parent) : Ref<IInterface>();
    }

    std::unique_ptr<TSessionCaches> caches_;
};

// The product's file book: login rows with the program version, and its tools guarded by the
// "帐套管理" item.
class TFilezqAccountBookElement : public TzqAccountBookOf<TFileAccountBookElement>, public IAuthorityAble
{
    ZQ_INTERFACES(TzqAccountBookOf<TFileAccountBookElement>, IAuthorityAble)
public:
    using TzqAccountBookOf<TFileAccountBookElement>::TzqAccountBookOf;

    HResult WriteLoginLog(IAccountElement *user) override { return WriteLoginRow(user, true, true); }
    HResult WriteLogoutLog() override { return WriteLoginRow(nullptr, false, true); }

    // IAuthorityAble: backup, restore and carry-over.
    Guid GetAuthorityID() override;
    int GetActionRightBit(int action) override;

    // The tools menu: compaction, the check of the file, backup, restore, rebuild, the book's
    // folder, set as default.
    HResult GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged) override;
    void CompactDatabase();
    // Checks every page of the file now, with the progress window; damage makes the book read-only.
    void CheckDataFile();
    void BackupCommand();
    void RestoreCommand();
    void RebuildAccountBook();
    void LocateBookFolder();
    // 0 done, 1 cancelled or declined, E_FAIL failed with error saying why.
    HResult Backup(QString &error);
    HResult Restore(QString &error);
    // The backup chosen before the restore question, restored when the command runs again.
    QString restoreFile_;

    QString className() const override { return QStringLiteral("TMdbzqAccountBookElement"); }
};

// The product's server book.
class TServerzqAccountBookElement : public TzqAccountBookOf<TServerAccountBookElement>
{
public:
    QString className() const override { return QStringLiteral("TMsSqlzqAccountBookElement"); }
};

} // namespace zq
