#pragma once
// How a product account book, which lies below the documents, creates the document managers of a
// session (purchase receipts, sales issues, money received and paid, ...). The document libraries
// install the service at start-up; until then a book has no managers and the tree no documents.
#include <functional>
#include <vector>

#include "AccountBookIntf.h"

namespace zq {

struct TDocumentManagerServices
{
    // The manager whose GUID is given (GUID_InStoreRoomManager, ...), not yet registered; null for
    // a manager this build lacks.
    std::function<Ref<IInterface>(ISqlAccountBookElement *book, const Guid &manager)> NewManager;
    // The document id of the manager's kind, read fresh from the book; null when it cannot be read.
    std::function<Ref<IInterface>(ISqlAccountBookElement *book, const Guid &manager, const Guid &id)>
        LoadDocument;
};

const TDocumentManagerServices &DocumentManagerServices();
void SetDocumentManagerServices(const TDocumentManagerServices &services);

// What the layers below the documents know of a document kind: its entry in the registry of
// document kinds (documents/DocumentKinds.h), which publishes one of these per kind, in the order
// of the number search's range.
struct TDocumentKindInfo
{
    Guid Manager{};       // the manager: top element, rights item and document type
    QString Table{};      // its documents, "V<Kind>"
    QString StockTable{}; // the stock rows its postings write ("RWareIn"); empty: none
    QString MoneyTable{}; // a numbered table of money rows its postings write ("VCharge"); empty: none
    Guid Drafts{};        // its drafts list, a folder of the manager; null: it keeps no drafts
    int TreePlace = 0;    // its place in the documents group of the tree (1, 2 ...); 0: not there
    // The carry-over turns its posted documents into opening balances and deletes them.
    bool CarriedOver = false;
    // Its right is one of those that open a part's stock ledger.
    bool GuardsStockLedger = false;
    // Its rights item (GUID: Manager) in the rights catalogue: its place among the documents'
    // items (1, 2 ...; 0: none), caption and group as the rights grid shows them.
    int RightsPlace = 0;
    QString RightsCaption{};
    QString RightsGroup{};
};

// Empty until the registry is installed: the carry-over and the rebuild refuse to run without it,
// since a kind they do not know would be kept or lost.
const std::vector<TDocumentKindInfo> &DocumentKindInfos();
void SetDocumentKindInfos(std::vector<TDocumentKindInfo> kinds);
// The kinds with a place (TreePlace, RightsPlace ...), in the order of their places.
std::vector<TDocumentKindInfo> DocumentKindsByPlace(int TDocumentKindInfo::*place);
// The kinds of the documents group of the tree, in its order.
std::vector<TDocumentKindInfo> DocumentKindsInTree();

} // namespace zq
