#pragma once
// The product's account books: the file book with what the dealer's business needs of it
// (login against Audit, the rights catalogue, the users folder and login log, named values,
// the quick search of parts). The server twin joins when the server book exists; its login is
// the same CheckAccountLogin.
#include "AccountBook.h"
#include "framework/comm/DocumentIntf.h"
#include "framework/comm/MasterDataIntf.h"

namespace zq {

class TMdbzqAccountBookElement : public TJET4AccountBookElement,
                                 public IZqAccountBookElement,
                                 public IAuthorityAble
{
    ZQ_INTERFACES(TJET4AccountBookElement, IZqAccountBookElement, IAuthorityAble)
public:
    using TJET4AccountBookElement::TJET4AccountBookElement;

    // ---- Book operations answered by the product --------------------------------------------
    HResult CheckLogin(const QString &userName, const QString &password, Ref<IAccountElement> &user) override;
    HResult RegisterTopElements(IAccountElement *user, ISyntaxManage *resolver) override;
    void Login(const Ref<IAccountElement> &user, const Ref<IAccountBookWindow> &window) override;
    // 23 items, "帐套管理" the 22nd.
    HResult GetAuthorityElements(TAuthorityELementDynArray &items) override;
    HResult WriteLoginLog(IAccountElement *user) override { return WriteLoginRow(user, true, true); }
    HResult WriteLogoutLog() override { return WriteLoginRow(nullptr, false, true); }
    Ref<IInterface> SmartSearch(const QString &text, IProgressTaskCallback *progress) override;
    Ref<IDbValue> GetDbValue(const QString &name, bool create) override;
    Ref<IInterface> CreateAuthoritySet(const QString &rightsXml) override;

    // ---- IAuthorityAble: the book's own tools ------------------------------------------------
    Guid GetAuthorityID() override;
    int GetActionRightBit(int action) override;

    // ---- IZqAccountBookElement --------------------------------------------------------------
    // Stock rows, line sets, look-ups and totals are not part of this build yet: they answer
    // nothing (false, null, zero).
    bool BuildStockInSQL(const QString &, const QString &, const Guid &, const Guid &, const TDateTime &,
                         QString &sql) override;
    bool BuildStockOutSQL(const QString &, const QString &, const Guid &, const Guid &, const TDateTime &,
                          QString &sql) override;
    bool BuildStockMoveSQL(const QString &, const QString &, const Guid &, const Guid &, const TDateTime &,
                           QString &sql) override;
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
    Ref<IMyCompanyElement> GetMyCompanyInfo() override { return query<IMyCompanyElement>(GetMyCompany()); }

    QString className() const override { return QStringLiteral("TMdbzqAccountBookElement"); }
};

// What both product books register at every login, and their quick search.
HResult RegisterProductTopElements(IAdoAccountBookElement *book, ISyntaxManage *resolver);
Ref<IInterface> ProductSmartSearch(IAdoAccountBookElement *book, const QString &text, IProgressTaskCallback *progress);

} // namespace zq
