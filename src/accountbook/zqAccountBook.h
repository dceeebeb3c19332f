#pragma once
// The product's account books: the file and the server book with what the dealer's business needs
// of them (login against Audit, the rights catalogue, the users folder and login log, named
// values, the quick search of parts).
#include "Account.h"
#include "AccountBook.h"
#include "DbValue.h"
#include "MsSqlAccountBook.h"
#include "zqAuthority.h"
#include "framework/comm/DocumentIntf.h"
#include "framework/comm/MasterDataIntf.h"

namespace zq {

// What both product books register at every login, their quick search and their rights sets.
HResult RegisterProductTopElements(IAdoAccountBookElement *book, ISyntaxManage *resolver);
Ref<IInterface> ProductSmartSearch(IAdoAccountBookElement *book, const QString &text, IProgressTaskCallback *progress);
Ref<IInterface> NewAuthoritySet(IAdoAccountBookElement *book, const QString &rightsXml);

// What both product books add to their engine's book; Base is the file or the server book.
template <class Base> class TzqAccountBookOf : public Base, public IZqAccountBookElement
{
    ZQ_INTERFACES(Base, IZqAccountBookElement)
public:
    using Base::Base;

    // ---- Book operations answered by the product --------------------------------------------
    HResult CheckLogin(const QString &userName, const QString &password, Ref<IAccountElement> &user) override
    {
        return CheckAccountLogin(this, userName, password, user);
    }
    HResult RegisterTopElements(IAccountElement *user, ISyntaxManage *resolver) override
    {
        Base::RegisterTopElements(user, resolver);
        return RegisterProductTopElements(this, resolver);
    }
    void Login(const Ref<IAccountElement> &user, const Ref<IAccountBookWindow> &window) override
    {
        Base::Login(user, window);
        // The own company of the session is reachable by its GUID.
        Ref<IInterface> company = this->GetMyCompany();
        Ref<ISyntaxManage> r = this->resolver();
        if (company && r)
            r->Register(company, true);
    }
    // File books list 23 items ("帐套管理" the 22nd), server books 22.
    HResult GetAuthorityElements(TAuthorityELementDynArray &items) override
    {
        items = CreateRightsCatalogue(this->GetSqlDialect() == 1);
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
    Ref<IInterface> CreateAuthoritySet(const QString &rightsXml) override { return NewAuthoritySet(this, rightsXml); }

    // ---- IZqAccountBookElement --------------------------------------------------------------
    // Stock rows, line sets, look-ups and totals are not part of this build yet: they answer
    // nothing (false, null, zero).
    bool BuildStockInSQL(const QString &, const QString &, const Guid &, const Guid &, const TDateTime &,
                         QString &sql) override
    {
        sql.clear();
        return false;
    }
    bool BuildStockOutSQL(const QString &, const QString &, const Guid &, const Guid &, const TDateTime &,
                          QString &sql) override
    {
        sql.clear();
        return false;
    }
    bool BuildStockMoveSQL(const QString &, const QString &, const Guid &, const Guid &, const TDateTime &,
                           QString &sql) override
    {
        sql.clear();
        return false;
    }
    Ref<IWareSet> LoadWareRowset(const QString &, const Guid &) override { return {}; }
    Ref<IWareSet> LoadWareCellset(const QString &, const Guid &) override { return {}; }
    int UpgradeWareSetXml(const QString &, const Guid &, Currency &, QString &) override { return E_NOTIMPL; }
    Currency GetWareSetSaleAmount(const QString &) override { return {}; }
    Currency GetWareSetCostAmount(const QString &) override { return {}; }
    Currency GetWareSetCostAmountAt(const QString &, const TDateTime &) override { return {}; }
    Ref<IProviderElement> GetDefaultProvider() override { return {}; }
    Ref<IProviderElement> GetProvider(const Guid &) override { return {}; }
    Ref<IStoreRoomElement> GetStoreRoom(const Guid &) override { return {}; }
    Ref<ICustomerElement> GetCustomer(const Guid &) override { return {}; }
    Ref<IRefOrganElement> GetRefOrgan(const Guid &) override { return {}; }
    Ref<IInterface> GetWareFolder(const Guid &, IInterface *) override { return {}; }
    Ref<IInterface> GetChargeHeadingFolder(const Guid &, IInterface *) override { return {}; }
    Ref<IInterface> GetIncomeHeadingFolder(const Guid &, IInterface *) override { return {}; }
    Ref<IInterface> GetCustomerFolder(const Guid &, IInterface *) override { return {}; }
    Ref<IInterface> GetProviderFolder(const Guid &, IInterface *) override { return {}; }
    Ref<IInterface> GetRefOrganFolder(const Guid &, IInterface *) override { return {}; }
    Ref<IWareElement> GetWare(const Guid &) override { return {}; }
    Ref<IInterface> GetArea(const Guid &) override { return {}; }
    Ref<IOrganElement> GetOrganise(const Guid &, int) override { return {}; }
    Ref<IAccountHeadingElement> GetAccountHeading(const Guid &) override { return {}; }
    Ref<IInterface> GetQuotationBySN(const QString &) override { return {}; }
    Ref<IWareElement> GetWareBySerialCode(const QString &) override { return {}; }
    Ref<IWareElement> GetWareByBarCode(const QString &) override { return {}; }
    Ref<IInterface> GetAreaByPostCode(const QString &) override { return {}; }
    Ref<IInterface> CreatePriceGuide(IWareElement *, IOrganElement *, const Guid &) override { return {}; }
    int CarryOver() override { return E_NOTIMPL; }
    Currency GetTotalCharge() override { return {}; }
    Currency GetTotalPaid() override { return {}; }
    Currency GetTotalReceived() override { return {}; }
    Currency GetTotalReceivable() override { return {}; }
    Currency GetTotalPayable() override { return {}; }
    Currency GetTotalStockValue() override { return {}; }
    Currency GetSalesProfit() override { return {}; }
    Currency GetCurrentAssets() override { return {}; }
    Currency GetOpeningPayable() override { return {}; }
    Currency GetOpeningReceivable() override { return {}; }
    Currency GetSalesDiscount() override { return {}; }
    Currency GetPurchaseDiscount() override { return {}; }
    Currency GetCashBalance() override { return {}; }
    int SetCashBalance(const Currency &) override { return E_NOTIMPL; }
    void FillStoreRoomCombo(QComboBox *, Guid &) override {}
    Ref<IMyCompanyElement> GetMyCompanyInfo() override { return query<IMyCompanyElement>(this->GetMyCompany()); }

};

// The product's file book: login rows with the program version, and its tools guarded by the
// "帐套管理" item.
class TMdbzqAccountBookElement : public TzqAccountBookOf<TJET4AccountBookElement>, public IAuthorityAble
{
    ZQ_INTERFACES(TzqAccountBookOf<TJET4AccountBookElement>, IAuthorityAble)
public:
    using TzqAccountBookOf<TJET4AccountBookElement>::TzqAccountBookOf;

    HResult WriteLoginLog(IAccountElement *user) override { return WriteLoginRow(user, true, true); }
    HResult WriteLogoutLog() override { return WriteLoginRow(nullptr, false, true); }

    // IAuthorityAble: backup, restore and carry-over.
    Guid GetAuthorityID() override;
    int GetActionRightBit(int action) override;

    QString className() const override { return QStringLiteral("TMdbzqAccountBookElement"); }
};

// The product's server book.
class TMsSqlzqAccountBookElement : public TzqAccountBookOf<TMsSqlAccountBookElement>
{
public:
    QString className() const override { return QStringLiteral("TMsSqlzqAccountBookElement"); }
};

} // namespace zq
