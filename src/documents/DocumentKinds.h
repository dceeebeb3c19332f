#pragma once
// The registry of document kinds. One entry per kind says what every place that lists the kinds
// or switches on them needs: the top elements and the number search, the documents group of the
// tree, the drafts folder, the task panel's new-document buttons, the today folder, the line
// classes, the price guide, the carry-over, the rebuild and the number indexes. A kind is its own
// files plus one entry: the stock documents' entries are in DocumentKinds.cpp, the money
// documents' in money/MoneyKinds.cpp.
#include <functional>
#include <vector>

#include "AdvWareRow.h"
#include "VoucherLists.h"
#include "framework/comm/DocumentManagerServices.h"

namespace zq {

// Which prices the price guide offers a document's lines when no partner is chosen.
enum class TPriceSide { All, Purchase, Sale };

struct TDocumentKind
{
    // The manager's GUID (rights item and document type), the table, the lists and the rows.
    const TVoucherListKind &(*Lists)() = nullptr;
    // What the layers below read (DocumentKindInfos()); Manager and Table come from Lists.
    TDocumentKindInfo Book{};
    // Its place among the book's top elements, which is its place in the number search's range.
    int TopPlace = 0;
    std::function<Ref<TKindManager>()> NewManager{};
    // The document's interface GUID, which its lines and the price guide know it by; null: no lines.
    Guid Element{};
    TWareRowClass LineRow = nullptr;
    TPriceSide Prices = TPriceSide::All;
    // The task panel's button (its caption is the list kind's item type); no name: no button.
    const char16_t *NewName = nullptr;
    const char16_t *NewCaption = nullptr;
    const char16_t *NewHint = u"";
    // Its list in the today folder and the place there (1, 2 ...); null: none.
    std::function<Ref<IInterface>()> NewTodayList{};
    int TodayPlace = 0;
};

// The factories of an entry: the kind's manager class, its today list class.
template <class M> std::function<Ref<TKindManager>()> KindManagerOf()
{
    return [] { return Ref<TKindManager>(make<M>().get()); };
}
template <class L> std::function<Ref<IInterface>()> TodayListOf()
{
    return [] { return identity(static_cast<IViewElement *>(make<L>().get())); };
}

// Every registered kind, in the order of the number search's range (the book's top elements).
const std::vector<TDocumentKind> &DocumentKinds();
// Makes kinds the registry (ordered by TopPlace) and publishes what the layers below read.
void SetDocumentKinds(std::vector<TDocumentKind> kinds);
// The entries of the stock documents: receipts, issues, transfers, assemblies, quotations.
std::vector<TDocumentKind> StockDocumentKinds();

// The kind of a manager GUID, or of a document's interface GUID; null when none.
const TDocumentKind *DocumentKindOf(const Guid &managerOrElement);

// The manager of a document kind by its GUID, attached to the book; the retail record for
// GUID_RetailRecord; null for any other GUID. What the book's root registers.
Ref<IInterface> NewVoucherManager(ISqlAccountBookElement *book, const Guid &manager);
// The document id of the manager's kind, read from the book; null when it cannot be read.
Ref<IInterface> LoadVoucher(ISqlAccountBookElement *book, const Guid &manager, const Guid &id);

} // namespace zq
