#pragma once
// The product's document-line, line-set and heading interfaces and the fixed GUIDs of the
// document managers, as the framework and the shell use them. Implemented by the stock and
// money documents.
#include <functional>

#include "Currency.h"
#include "DateTime.h"
#include "ElementIntf.h"
#include "MasterDataIntf.h"

class QDomNode;

namespace zq {

struct IWareElement;
struct IWareRow;

// Gives a line its unit price when a part is set on it; whatever it leaves in price is used.
using TWarePriceEvent = std::function<void(IWareElement *ware, Currency &price)>;

// One document line.
struct IWareRow : IUniqueObject
{
    ZQ_IID(IUniqueObject, "{2743B03A-1CE4-488D-9EC5-DB0F088F98D5}")
    // Null when the line has no part.
    virtual Ref<IWareElement> GetWare() = 0;
    // The part the line names, without reading it; null when none.
    virtual Guid GetWareIID() = 0;
    virtual void SetWare(IWareElement *ware) = 0;
    virtual QString GetUnitName() = 0;
    virtual Currency GetNumber() = 0;
    virtual void SetNumber(const Currency &number) = 0;
    virtual QString GetComments() = 0;
    virtual Currency GetPerPrice() = 0;
    virtual Currency GetAmount() = 0;
    virtual Currency GetSalePriceAmount() = 0;
    virtual Currency GetCostAmountAt(const TDateTime &date) = 0;
    virtual Currency GetCostAmount() = 0;
    virtual int NegateNumber() = 0;
    virtual void AssignRow(IWareRow *source) = 0;
    virtual void AssignWare(IWareElement *ware) = 0;
};

// A line that carries the applicable car models.
struct ICarWareRow : IWareRow
{
    ZQ_IID(IWareRow, "{917A61E7-98E2-4723-8D4C-0D6F14E14B95}")
    virtual QString GetApplyCar() = 0;
};

// The lines of one document; GetItems is the line list itself.
struct IWareSet : ICollection
{
    ZQ_IID(ICollection, "{EDCAE323-6A39-4DF0-A8B0-831A98DE8629}")
    virtual HResult LoadLegacyXml(const QDomNode &node) = 0;
    virtual Currency GetTotalAmount() = 0;
    virtual float GetTotalNumber() = 0;
    // True when at least one line has a part and every such line passes its check; else
    // the position of the first failing line.
    virtual bool ValidateRows(int &column, int &row) = 0;
    virtual int NegateAll() = 0;
    // A copy of line, not added to the set.
    virtual Ref<IWareRow> NewRowFrom(IWareRow *line) = 0;
    virtual void SetPriceEvent(const TWarePriceEvent &event) = 0;
    virtual int ExpandAssembly(Ref<IWareSet> &rawParts) = 0;
    virtual Ref<IWareSet> NewEmptySet() = 0;
};

// An income or expense heading.
struct IAccountHeadingElement : IElement
{
    ZQ_IID(IElement, "{77B49303-F078-4B92-AE02-865A092D625E}")
    virtual QString GetHeadingName() = 0;
    virtual int GetDirection() = 0;
};

// Document kinds: the interface GUID of each stock document, which also chooses its line class.
inline constexpr Guid IID_IInStoreRoomElement = Guid::literal("{1FCBC327-F8A1-4EF4-B562-55C91C64BD4C}");
inline constexpr Guid IID_IOutStoreRoomElement = Guid::literal("{E1DFC8C2-6006-46F6-B989-A817F56302CE}");
inline constexpr Guid IID_IMoveWareElement = Guid::literal("{0DEFB992-67BE-41CE-ABE2-41A1305849EE}");
inline constexpr Guid IID_IAssemblyElement = Guid::literal("{110170D1-1C0C-4FF7-92AD-E29A6E07D675}");
inline constexpr Guid IID_IQuotationElement = Guid::literal("{5E57AF93-396F-4EA5-A952-32524EA230AB}");
inline constexpr Guid AssemblyFromRowKind = Guid::literal("{20E15D9B-6D52-450A-B54B-76393768BE5D}");
inline constexpr Guid AssemblyToRowKind = Guid::literal("{BF4BDC1B-F69F-4673-8E00-F204D5402C62}");

// Document managers: top elements resolvable by their GUID string; each GUID is also the
// GUID of the right of that document kind.
inline constexpr Guid GUID_InStoreRoomManager = Guid::literal("{C6C32A03-EA36-4382-A774-CB1975CA4CED}");
inline constexpr Guid GUID_OutStoreRoomManager = Guid::literal("{3E165566-9713-429F-A1A0-CC6BB7FDC105}");
// The issue rows that are sales: a stock row's ComeFrom is its document's path, led by the sales
// issue manager's GUID for a sales issue. Transfers, assemblies and stock-takes move stock and sell
// nothing, so every sales figure (quantities sold, sale prices, the customer's last price) reads
// RWareOut with this condition.
inline QString SalesIssueRowsSQL()
{
    return QStringLiteral("substr(ComeFrom,1,38)='%1'").arg(GUID_OutStoreRoomManager.toString());
}
// The receipt rows that are purchases: rows of purchase receipts and of imported opening stock (the
// columns of a table named alias, such as "r."). A transfer, an assembly or a stock-take gain
// brings in stock at its cost and buys nothing: the recent purchase price reads RWareIn with this.
inline QString PurchaseRowsSQL(const QString &alias)
{
    return QStringLiteral("(substr(%1ComeFrom,1,38)='%2' or %1ComeFrom='%3')")
        .arg(alias, GUID_InStoreRoomManager.toString(), GUID_InitStockComeFrom.toString());
}
inline constexpr Guid GUID_AssemblyManager = Guid::literal("{F8248F31-1652-4DD5-A196-62A68C26D063}");
inline constexpr Guid GUID_MoveWareManager = Guid::literal("{B1A89666-FB75-4804-A405-1D70A556A902}");
inline constexpr Guid GUID_QuotationManager = Guid::literal("{51FE8166-FCFC-4198-A87C-BD6F10BD250C}");
inline constexpr Guid GUID_ReceiveMoneyManager = Guid::literal("{6DDD594E-7828-47B4-9318-B427B2A308F8}");
inline constexpr Guid GUID_PayMoneyManager = Guid::literal("{71B5A958-94B2-4236-B7F5-AE04AF2A1D85}");
inline constexpr Guid GUID_JournalAccountManager = Guid::literal("{A67EAB1E-4D36-4A7E-8B0E-8DE8F5EAFC94}");
inline constexpr Guid GUID_OutInVoiceManager = Guid::literal("{205CBD5F-4C04-4251-B31B-CB6FEBBFC121}");
inline constexpr Guid GUID_InInVoiceManager = Guid::literal("{570AF632-963E-4217-A1B4-CFE843BFB0A1}");
// "资金科目", the node of the two heading trees; the trees' roots follow.
inline constexpr Guid GUID_AccountHeadingManager = Guid::literal("{71BC63AD-E287-448D-B45B-74E0BDCD23B1}");
inline constexpr Guid GUID_IncomeHeadingManager = Guid::literal("{AF6A9947-BB11-4308-ABAC-836E9FF9E765}");
inline constexpr Guid GUID_ChargeHeadingManager = Guid::literal("{422E64B5-E571-4FB5-8735-361B1A97E392}");
// The book's retail record, the last top element (made by the same service as the managers).
inline constexpr Guid GUID_RetailRecord = Guid::literal("{59F1040B-165D-4AE1-8703-689D122D5E07}");

// Draft lists, child folders of their managers.
inline constexpr Guid GUID_DraftInStoreRoom = Guid::literal("{82A49161-6C6A-47FE-82E4-571C5A40CD8D}");
inline constexpr Guid GUID_DraftOutStoreRoom = Guid::literal("{68402D0B-475F-4457-872A-1D175E41B66D}");
inline constexpr Guid GUID_DraftMoveWare = Guid::literal("{40874446-9B1B-4763-87DE-708034EB8555}");
inline constexpr Guid GUID_DraftAssembly = Guid::literal("{843A146B-0017-48B4-B930-11AFAB995AC8}");

// Image kinds.
inline constexpr Guid GUID_KindQuotationManager = Guid::literal("{111E2076-DDE8-4262-95AA-08C092DA8374}");
inline constexpr Guid GUID_KindAccountHeading = Guid::literal("{7F029719-9874-4D6E-8B6E-4C525A2D1CD2}");

} // namespace zq
