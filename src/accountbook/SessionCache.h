#pragma once
// The look-ups of a login session: parts, customers, providers, store rooms, other units,
// account headings and the folders of their trees, each loaded once per session and shared by
// every caller; and the small look-ups by number, bar code and post code.
#include <QHash>

#include "framework/comm/AccountBookIntf.h"

namespace zq {

enum TSessionCacheKind : int {
    sckProvider,
    sckStoreRoom,
    sckCustomer,
    sckRefOrgan,
    sckWare,
    sckAccountHeading,
    sckWareFolder,
    sckChargeHeadingFolder,
    sckIncomeHeadingFolder,
    sckCustomerFolder,
    sckProviderFolder,
    sckRefOrganFolder,
    sckCount
};

// Twelve caches keyed by GUID. They never drop an item; an item the kind's lists have read again
// (opened or refreshed) is taken from them. A new login builds new ones.
class TSessionCaches
{
public:
    explicit TSessionCaches(ISqlAccountBookElement *book) : book_(book) {}

    // The element of a record kind (sckProvider .. sckAccountHeading): what the kind's manager
    // has loaded, then the cache, then its row. Customers and store rooms without a row come
    // back unloaded (and uncached); the others give null.
    Ref<IInterface> Element(int kind, const Guid &id);
    // Reads the records of the kind not cached yet in one statement (a document's parts before
    // its stock rows are built); those without a row stay out, as Element would leave them.
    void Preload(int kind, const QList<Guid> &ids);
    // The element when the session's cache holds it already; never read.
    Ref<IInterface> Loaded(int kind, const Guid &id);
    // A folder of a folder kind (sckWareFolder ..); the module GUID gives the tree's root.
    Ref<IInterface> Folder(int kind, const Guid &id, IInterface *parent);

    // The part whose number / bar code is the text; null when none.
    Ref<IInterface> WareBySerialCode(const QString &code);
    Ref<IInterface> WareByBarCode(const QString &code);
    // The only provider, or the one marked default among several; null otherwise.
    Ref<IInterface> DefaultProvider();
    // Areas are no elements here: the post code of an area is looked up, nothing is returned.
    Ref<IInterface> AreaByPostCode(const QString &postCode);
    // The session's store rooms, loaded when they are not read yet; null when there is no list.
    Ref<IInterfaceList> StoreRooms();

    int Count(int kind) const { return kind >= 0 && kind < sckCount ? int(pools_[kind].size()) : 0; }

private:
    Ref<IInterface> wareByColumn(const QString &column, const QString &value);

    ISqlAccountBookElement *book_; // the book owns the caches
    QHash<Guid, Ref<IInterface>> pools_[sckCount];
};

} // namespace zq
