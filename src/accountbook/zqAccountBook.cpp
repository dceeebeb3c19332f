#include "zqAccountBook.h"

#include "Account.h"
#include "AccountCollection.h"
#include "AuthoritySet.h"
#include "DbValue.h"
#include "Draft.h"
#include "RootTreeNode.h"
#include "zqAuthority.h"
#include "zqLogin.h"
#include "framework/comm/DocumentManagerServices.h"
#include "framework/comm/Format.h"
#include "framework/comm/ReportServices.h"
#include "framework/comm/WareSetServices.h"

namespace zq {

namespace {

// The quick-search result: the matching parts under the caption "搜索配件 (%s)".
class TSmartSearchResult : public TAggregateParentUniqueElement, public ICollection
{
    ZQ_INTERFACES(TAggregateParentUniqueElement, ICollection)
public:
    TSmartSearchResult(const QString &caption, Ref<IInterfaceList> items)
        : caption_(caption), items_(items ? items : newInterfaceList())
    {
    }
    Guid GetID() override { return TAggregateParentUniqueElement::GetID(); }
    QString GetCaption() override { return caption_; }
    QString GetHint() override { return caption_; }
    QString GetTypeCaption() override { return QStringLiteral("台帐"); }
    Ref<IInterfaceList> GetItems() override { return items_; }
    QString className() const override { return QStringLiteral("TFilterCollection"); }

private:
    QString caption_;
    Ref<IInterfaceList> items_;
};

} // namespace

HResult RegisterProductTopElements(IAdoAccountBookElement *book, ISyntaxManage *resolver)
{
    if (!resolver)
        return S_FALSE;
    const auto &masterData = MasterDataServices().NewTopElement;
    auto registerModule = [&](const Guid &module) {
        if (Ref<IInterface> element = masterData ? masterData(book, module) : Ref<IInterface>())
            resolver->Register(element, true);
    };
    Ref<TRootTreeNode> root = make<TRootTreeNode>();
    resolver->Register(Ref<IInterface>(static_cast<ISimpleFolder *>(root.get())), true);
    // The users folder shows only when the user's rights publish it.
    Ref<TAccountCollection> users = book && book->GetSqlDialect() == 2 ? Ref<TAccountCollection>(new TAllMD5Account)
                                                                       : Ref<TAccountCollection>(new TAllAccount);
    users->SetAccountBook(book);
    resolver->Register(Ref<IInterface>(static_cast<ICollection *>(users.get())), false);
    registerModule(GUID_ModuleWare);
    registerModule(GUID_ModuleCustomer);
    registerModule(GUID_ModuleProvider);
    registerModule(GUID_ModuleRefOrgan);
    registerModule(GUID_ModuleOrgan);
    Ref<TzqLoginManager> log = make<TzqLoginManager>();
    resolver->Register(Ref<IInterface>(static_cast<ISyntax *>(log.get())), true);
    // The document managers come from the libraries above; a kind not built yet is skipped.
    const auto &documents = DocumentManagerServices().NewManager;
    for (const Guid &id : {GUID_QuotationManager, GUID_InStoreRoomManager, GUID_OutStoreRoomManager,
                           GUID_MoveWareManager, GUID_ReceiveMoneyManager, GUID_PayMoneyManager, GUID_AssemblyManager,
                           GUID_JournalAccountManager, GUID_OutInVoiceManager, GUID_InInVoiceManager})
        if (Ref<IInterface> manager = documents ? documents(book, id) : Ref<IInterface>())
            resolver->Register(manager, true);
    // So do the report folders.
    const auto &reports = ReportServices().NewTopElement;
    for (const Guid &id : {GUID_WareStoreageAuthority, GUID_BusinessperformanceAuthority})
        if (Ref<IInterface> folder = reports ? reports(book, id) : Ref<IInterface>())
            resolver->Register(folder, true);
    Ref<TDraftManager> drafts = make<TDraftManager>();
    resolver->Register(Ref<IInterface>(static_cast<IViewElement *>(drafts.get())), true);
    registerModule(GUID_ModuleStoreRoom);
    return S_OK;
}

Ref<IInterface> ProductSmartSearch(IAdoAccountBookElement *book, const QString &text, IProgressTaskCallback *progress)
{
    if (!book)
        return {};
    Ref<IFilterAble> parts = query<IFilterAble>(book->ResolvePath(GUID_WareAuthority.toString()));
    if (!parts)
        return {};
    Ref<IInterfaceList> found;
    parts->Filter(text, progress, found);
    Ref<IInterface> result(static_cast<ICollection *>(
        new TSmartSearchResult(Format(QStringLiteral("搜索配件 (%s)"), {text}), found)));
    return result;
}

Ref<IInterface> NewAuthoritySet(IAdoAccountBookElement *book, const QString &rightsXml)
{
    Ref<TAuthoritySet> set = TAuthoritySet::Create(book, rightsXml);
    return Ref<IInterface>(static_cast<IRowSet *>(set.get()));
}

// ---- TMdbzqAccountBookElement ------------------------------------------------------------------

Guid TMdbzqAccountBookElement::GetAuthorityID()
{
    return GUID_zqProgramAuthority;
}

int TMdbzqAccountBookElement::GetActionRightBit(int action)
{
    switch (action) {
    case 17: // backup
        return 0;
    case 18: // restore
        return 1;
    case 16: // carry-over
        return 2;
    default:
        return -1;
    }
}

// ---- Stock rows and line sets -------------------------------------------------------------------

Ref<IWareSet> LoadBookWareSet(IZqAccountBookElement *book, const QString &xml, const Guid &kind, bool cellSet)
{
    const auto &load = WareSetServices().LoadWareSet;
    return load ? load(static_cast<IAdoAccountBookElement *>(book), xml, kind, cellSet) : Ref<IWareSet>();
}

int UpgradeBookWareSet(IZqAccountBookElement *book, const QString &legacyXml, const Guid &kind, Currency &total,
                       QString &xml)
{
    const auto &upgrade = WareSetServices().UpgradeWareSet;
    if (!upgrade)
        return E_NOTIMPL;
    return upgrade(static_cast<IAdoAccountBookElement *>(book), legacyXml, kind, total, xml) ? 1 : 0;
}

Ref<IInterface> NewBookPriceGuide(IZqAccountBookElement *book, IWareElement *ware, IOrganElement *organ,
                                  const Guid &kind)
{
    const auto &create = WareSetServices().NewPriceGuide;
    return create ? create(static_cast<IAdoAccountBookElement *>(book), ware, organ, kind) : Ref<IInterface>();
}

Currency WareSetAmount(IZqAccountBookElement *book, const QString &xml, int what, const TDateTime &date)
{
    Ref<IWareSet> set = book->LoadWareRowset(xml, GUID_NULL);
    if (!set)
        return {};
    Currency total;
    Ref<IInterfaceList> items = set->GetItems();
    for (int i = 0; items && i < items->GetCount(); ++i) {
        Ref<IWareRow> line = query<IWareRow>(items->Get(i));
        if (!line)
            continue;
        total += what == 0 ? line->GetSalePriceAmount() : what == 1 ? line->GetCostAmount() : line->GetCostAmountAt(date);
    }
    return total;
}

bool BuildStockRowsSQL(IZqAccountBookElement *book, bool in, const QString &xml, const QString &comeFrom,
                       const Guid &storeRoom, const Guid &partner, const TDateTime &vrDate, QString &sql)
{
    Ref<ISqlDataConn> conn = book->GetSqlDataConn();
    Ref<IWareSet> set = book->LoadWareRowset(xml, GUID_NULL);
    Ref<IInterfaceList> lines = set ? set->GetItems() : Ref<IInterfaceList>();
    if (!conn || !lines || lines->GetCount() == 0)
        return false;
    const QString statement =
        in ? QStringLiteral("insert into RWareIn(IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID,ProviderIID,VrDate) "
                            "values (%0:s,%1:s,%2:s,%3:s,%4:s,%5:s,%6:s,%7:s);")
           : QStringLiteral("insert into RWareOut (IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID,CustomerIID,VrDate) "
                            "values (%0:s,%1:s,%2:s,%3:s,%4:s,%5:s,%6:s,%7:s);");
    QString out;
    for (int i = 0; i < lines->GetCount(); ++i) {
        Ref<IWareRow> line = query<IWareRow>(lines->Get(i));
        if (!line)
            continue;
        Ref<IWareElement> ware = line->GetWare();
        if (!ware)
            continue;
        // The part's remembered stock and prices are out of date once the rows are in.
        ware->ClearCachedValues();
        // Quantities and prices go in as exact decimal text of the money value.
        const QString row = Format(statement, {conn->GuidToSQL(Guid::create()), conn->QuoteStr(comeFrom),
                                               conn->GuidToSQL(ware->GetID()), line->GetNumber().toString(),
                                               line->GetPerPrice().toString(), conn->GuidToSQL(storeRoom),
                                               conn->GuidToSQL(partner), conn->DateTimeToSQL(vrDate)});
        out = conn->JoinStatements({out, row});
    }
    sql = out;
    return true;
}

bool BuildStockMoveRowsSQL(IZqAccountBookElement *book, const QString &xml, const QString &comeFrom,
                           const Guid &fromRoom, const Guid &toRoom, const TDateTime &vrDate, QString &sql)
{
    QString receipts, issues;
    if (!BuildStockRowsSQL(book, true, xml, comeFrom, toRoom, GUID_NULL, vrDate, receipts))
        return false;
    if (!BuildStockRowsSQL(book, false, xml, comeFrom, fromRoom, GUID_NULL, vrDate, issues))
        return false;
    Ref<ISqlDataConn> conn = book->GetSqlDataConn();
    sql = conn->JoinStatements({receipts, issues});
    return true;
}

} // namespace zq
