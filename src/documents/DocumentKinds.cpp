/*
 * Holds the program's table of document kinds and creates managers and documents from it.
 * SetDocumentKinds sorts and completes the entries, stores them and passes their book part on
 * through SetDocumentKindInfos; StockDocumentKinds supplies five of the entries. DocumentKindOf
 * searches the stored table, and NewVoucherManager and LoadVoucher build on that search, so until
 * the table is set they find no kind. Both return null when the GUID given names no manager they
 * know.
 */
#include "DocumentKinds.h"

#include <algorithm>

#include "Assembly.h"
#include "MoveWare.h"
#include "Quotation.h"
#include "Retail.h"
#include "TradeLists.h"

namespace zq {

namespace {

std::vector<TDocumentKind> &registry()
{
    // A local static is built at the first call, so the table can be used whatever order the
    // program's other statics are initialised in.
    static std::vector<TDocumentKind> kinds;
    return kinds;
}

} // namespace

const std::vector<TDocumentKind> &DocumentKinds()
{
    return registry();
}

// Replaces the whole table rather than adding to it, so a caller passes every kind at once.
// Pointers got earlier from DocumentKindOf must not be kept across this call.
void SetDocumentKinds(std::vector<TDocumentKind> kinds)
{
    // Entries with the same TopPlace keep the order they were passed in. The five stock kinds
    // arrive with places 2, 3, 4, 7, 1 and end up as quotation, receipt, issue, transfer,
    // assembly.
    std::stable_sort(kinds.begin(), kinds.end(),
                     [](const TDocumentKind &a, const TDocumentKind &b) { return a.TopPlace < b.TopPlace; });
    std::vector<TDocumentKindInfo> infos;
    for (TDocumentKind &kind : kinds) {
        // Manager and table name come from the kind's list description, so an entry does not
        // repeat them. This has to precede the copy into infos, which would otherwise lack both,
        // and it needs Lists to be set in every entry.
        kind.Book.Manager = kind.Lists().Manager;
        kind.Book.Table = kind.Lists().Table;
        infos.push_back(kind.Book);
    }
    // The infos are complete copies by now, so the kinds can be moved away.
    registry() = std::move(kinds);
    SetDocumentKindInfos(std::move(infos));
}

// Book.Manager and Book.Table are left out here, because SetDocumentKinds fills them in. Other
// members an entry omits keep their defaults: the transfer names no StockTable, and the quotation
// has neither a drafts folder nor a list for today. The initializers must follow the order in
// which the members are declared. TopPlace 5 and 6 are not used by these kinds.
std::vector<TDocumentKind> StockDocumentKinds()
{
    return {
        {
            .Lists = &InStoreRoomListKind,
            .Book = {.StockTable = QStringLiteral("RWareIn"),
                     .Drafts = GUID_DraftInStoreRoom,
                     .TreePlace = 1,
                     .CarriedOver = true,
                     .GuardsStockLedger = true,
                     .RightsPlace = 2,
                     .RightsCaption = QStringLiteral("入库单"),
                     .RightsGroup = QStringLiteral("物流管理")},
            .TopPlace = 2,
            .NewManager = KindManagerOf<TInStoreRoomManager>(),
            .Element = IID_IInStoreRoomElement,
            .LineRow = &NewWareRowOf<TInAdvWareRow>,
            .Prices = TPriceSide::Purchase,
            .NewName = u"acInStoreRoom",
            .NewCaption = u"入库单",
            .NewHint = u"录入入库单,包括供货单位、配件清单等信息",
            .NewTodayList = TodayListOf<TTodayInStoreRoom>(),
            .TodayPlace = 1,
        },
        {
            .Lists = &OutStoreRoomListKind,
            .Book = {.StockTable = QStringLiteral("RWareOut"),
                     .Drafts = GUID_DraftOutStoreRoom,
                     .TreePlace = 2,
                     .CarriedOver = true,
                     .GuardsStockLedger = true,
                     .RightsPlace = 3,
                     .RightsCaption = QStringLiteral("出库单"),
                     .RightsGroup = QStringLiteral("物流管理")},
            .TopPlace = 3,
            .NewManager = KindManagerOf<TOutStoreRoomManager>(),
            .Element = IID_IOutStoreRoomElement,
            .LineRow = &NewWareRowOf<TOutAdvWareRow>,
            .Prices = TPriceSide::Sale,
            .NewName = u"acOutStoreRoom",
            .NewCaption = u"出库单",
            .NewHint = u"录入出库单,包括提货单位、配件清单等信息",
            .NewTodayList = TodayListOf<TTodayOutStoreRoom>(),
            .TodayPlace = 2,
        },
        {
            .Lists = &MoveWareListKind,
            .Book = {.Drafts = GUID_DraftMoveWare,
                     .TreePlace = 3,
                     .CarriedOver = true,
                     .GuardsStockLedger = true,
                     .RightsPlace = 6,
                     .RightsCaption = QStringLiteral("调拨单"),
                     .RightsGroup = QStringLiteral("物流管理")},
            .TopPlace = 4,
            .NewManager = KindManagerOf<TMoveWareManager>(),
            .Element = IID_IMoveWareElement,
            .LineRow = &NewWareRowOf<TMoveAdvWareRow>,
            .Prices = TPriceSide::Purchase,
            .NewName = u"acMoveWare",
            .NewCaption = u"调拨单",
            .NewHint = u"将货品从一个仓库调往另一个仓库",
            .NewTodayList = TodayListOf<TTodayMoveWare>(),
            .TodayPlace = 5,
        },
        {
            .Lists = &AssemblyListKind,
            .Book = {.MoneyTable = QStringLiteral("VCharge"),
                     .Drafts = GUID_DraftAssembly,
                     .TreePlace = 4,
                     .CarriedOver = true,
                     .RightsPlace = 7,
                     .RightsCaption = QStringLiteral("装配单"),
                     .RightsGroup = QStringLiteral("物流管理")},
            .TopPlace = 7,
            .NewManager = KindManagerOf<TAssemblyManager>(),
            .Element = IID_IAssemblyElement,
            .LineRow = &NewWareRowOf<TAssemblyFromAdvWareRow>,
            .NewName = u"acAssembly",
            .NewCaption = u"装配单",
            .NewHint = u"配件的装配,拆卸等操作",
            .NewTodayList = TodayListOf<TTodayAssembly>(),
            .TodayPlace = 6,
        },
        {
            .Lists = &QuotationListKind,
            .Book = {.RightsPlace = 1,
                     .RightsCaption = QStringLiteral("报价单"),
                     .RightsGroup = QStringLiteral("业务")},
            .TopPlace = 1,
            .NewManager = KindManagerOf<TQuotationManager>(),
            .Element = IID_IQuotationElement,
            .LineRow = &NewWareRowOf<TQuotationAdvWareRow>,
            .Prices = TPriceSide::Sale,
            .NewName = u"AcQuotation",
            .NewCaption = u"报价单",
            .NewHint = u"对用户快速报价,该单据不参与销售数据统计",
        },
    };
}

const TDocumentKind *DocumentKindOf(const Guid &managerOrElement)
{
    // A null GUID would otherwise match the first entry whose manager or element was left unset.
    if (managerOrElement.isNull())
        return nullptr;
    // Either GUID of a kind finds it, so callers that accept only a manager must compare
    // Book.Manager themselves, as the two functions below do.
    for (const TDocumentKind &kind : DocumentKinds())
        if (kind.Book.Manager == managerOrElement || kind.Element == managerOrElement)
            return &kind;
    return nullptr;
}

Ref<IInterface> NewVoucherManager(ISqlAccountBookElement *book, const Guid &manager)
{
    // The retail record is made by its own function and is not looked up in the table.
    if (manager == GUID_RetailRecord)
        return NewRetailRecord(book);
    const TDocumentKind *kind = DocumentKindOf(manager);
    // The second comparison turns away an element's GUID, which the lookup would accept.
    Ref<TKindManager> m = kind && kind->Book.Manager == manager ? kind->NewManager() : Ref<TKindManager>();
    if (!m)
        return {};
    Ref<IInterface> element(static_cast<IVoucherManager *>(m.get()));
    // The book is handed over only when the manager answers to IAccountBookSyntax.
    if (auto syntax = query<IAccountBookSyntax>(element))
        syntax->SetAccountBook(book);
    return element;
}

Ref<IInterface> LoadVoucher(ISqlAccountBookElement *book, const Guid &manager, const Guid &id)
{
    const TDocumentKind *kind = DocumentKindOf(manager);
    // The book and the ID are tested before a row is made, so a null one gives a null result
    // without touching the database.
    Ref<TDBVoucher> doc = kind && kind->Book.Manager == manager && book && !id.isNull()
                              ? kind->Lists().NewRow(false)
                              : Ref<TDBVoucher>();
    if (!doc)
        return {};
    // Book and ID must be set before Synchronize, which has nothing else here to tell it what to
    // load.
    doc->SetAccountBook(book);
    doc->SetID(id);
    // Only S_OK counts as loaded; any other result, even another success code, drops the document
    // and returns null.
    if (doc->VoucherOp()->Synchronize(0, nullptr) != S_OK)
        return {};
    return identity(static_cast<IViewElement *>(doc.get()));
}

} // namespace zq
