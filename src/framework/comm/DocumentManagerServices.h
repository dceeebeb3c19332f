#pragma once
// How a product account book, which lies below the documents, creates the document managers of a
// session (purchase receipts, sales issues, money received and paid, ...). The document libraries
// install the service at start-up; until then a book has no managers and the tree no documents.
#include <functional>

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

} // namespace zq
