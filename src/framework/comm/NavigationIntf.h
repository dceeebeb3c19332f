/*
 * Declares the contracts for turning a path into an element, moving back and forth along a route,
 * pooling, searching and drag-and-drop, with no implementation here. ISyntax answers for a single
 * path component, ITopSyntax adds elements found by GUID, and ISyntaxManage takes a whole path.
 * Look-ups hand the element out through a Ref parameter and keep the HResult for the outcome.
 */
#pragma once
// The framework's interfaces: element paths, navigation and pools.
#include "ElementIntf.h"
#include "LifeIntf.h"

namespace zq {

// ---- Element paths, navigation and pools -----------------------------------------------

struct ISyntax : IInterface
{
    ZQ_IID(IInterface, "{CA3574E2-B7C7-45D6-8204-B921F638DA2E}")
    // One path component; element is null when no child matches.
    virtual HResult Resolve(const QString &component, Ref<IInterface> &element) = 0;
    // Unsigned 32 bits, so the value can wrap. Subtracting two ticks still gives the right
    // distance (5 - 4294967290 is 11), while comparing them directly would take the newer one for
    // the older.
    virtual uint32_t GetAccessTick() = 0;
};

struct ITopSyntax : ISyntax
{
    ZQ_IID(ISyntax, "{C53E62CD-A57A-4195-B672-0A03D098A7C6}")
    virtual HResult Clear() = 0;
    virtual HResult Find(const Guid &id, Ref<IInterface> &element) = 0;
    virtual Ref<IInterfaceList> GetElements() = 0;
    // Asks for an IUniqueObject, not a plain IInterface, because Find looks elements up by GUID.
    virtual HResult Add(IUniqueObject *element) = 0;
};

struct ISyntaxManage : IInterface
{
    ZQ_IID(IInterface, "{8738F359-0EAC-4582-825A-0B7F9EB55EA4}")
    virtual HResult Resolve(const QString &path, Ref<IInterface> &element) = 0;
    virtual HResult Register(const Ref<IInterface> &element, bool publish) = 0;
    // Not found is 1, which is not a negative failure code: compare with 0, since a test for
    // failure alone would miss it.
    virtual HResult Publish(const Guid &id, bool publish) = 0; // 0 found, 1 not found
    virtual Ref<IInterfaceList> GetTopElements() = 0;
    virtual Ref<IInterfaceList> GetResolvedElements() = 0;
    virtual HResult Clear() = 0;
};

// The book can be detached between calls, so test GetAccountBook for null each time.
struct IAccountBookSyntax : IInterface
{
    ZQ_IID(IInterface, "{B013E312-BE6F-4F9F-811F-6CC08F08D783}")
    virtual Ref<ISqlAccountBookElement> GetAccountBook() = 0; // null when detached
    virtual HResult SetAccountBook(ISqlAccountBookElement *book) = 0;
};

struct IBuffPool : ICollection
{
    ZQ_IID(ICollection, "{D979ED65-0B1C-4B28-9A23-84C7673A1B29}")
    virtual HResult Find(const Guid &id, Ref<IInterface> &element) = 0;
};

// Shares its GUID with IHtmlPage (see there).
struct IRoute : IInterface
{
    // Taken from IHtmlPage instead of written out, so the two cannot drift apart. A query by this
    // IID cannot tell which of the two interfaces an object means.
    ZQ_IID(IInterface, IHtmlPage::IID)
    virtual bool IsAtFirst() = 0;
    virtual bool IsAtLast() = 0;
    virtual HResult Remove(IInterface *element) = 0;
    virtual HResult Clear() = 0;
    virtual HResult Back(int steps, bool move, Ref<IInterface> &element) = 0;
    virtual HResult Forward(int steps, bool move, Ref<IInterface> &element) = 0;
    virtual HResult GoLast(Ref<IInterface> &element) = 0;
    virtual HResult GetCurrent(Ref<IInterface> &element) = 0;
    virtual HResult Go(const Ref<IInterface> &element) = 0;
    virtual HResult RefreshAll() = 0;
    virtual HResult RefreshByHref(const QString &href) = 0;
    virtual void SetOnChange(TNotifyEvent notify) = 0;
    virtual void SetOnChanging(TNotifyEvent notify) = 0;
    virtual TMenuItemDynArray GetBackMenuItems() = 0;
    virtual TMenuItemDynArray GetForwardMenuItems() = 0;
};

struct ISearchAble : IInterface
{
    ZQ_IID(IInterface, "{CF681636-E1A1-48D3-AE2D-4B1A95DEE874}")
    virtual QString GetCaption() = 0;
    virtual HResult Search(const QString &text, bool fuzzy, Ref<IInterface> &result,
                           IProgressTaskCallback *progress) = 0;
};

struct ISearchMatchAble : IUniqueObject
{
    ZQ_IID(IUniqueObject, "{E0E6CD76-7086-4AFB-9436-4B1706BA476D}")
    virtual bool MatchesSearch(const QString &keyword) = 0;
};

struct IDropAble : IInterface
{
    ZQ_IID(IInterface, "{959077CF-8842-4FDF-966C-C26E0A7F71D1}")
    // The drop effect offered for data (Qt::DropAction values); 0 refuses.
    virtual int DragOver(const QMimeData *data) = 0;
    virtual HResult Drop(const QMimeData *data, int effect) = 0;
};

} // namespace zq
