/*
 * Binds tree nodes to an account book: the root node of a document kind, static folders and report
 * pages. The root node answers some interfaces itself and hands path, search, book and refusal
 * requests to helper objects made on first use. Creating a document goes through one gate,
 * GetNewOp, whether the request is a query for INewable, the menu or NewDocument. The book travels
 * downward: a node needs its book before it loads, because loading is when its children receive
 * it.
 */
#include "DbClass.h"

#include "OpHelpers.h"
#include "framework/comm/Format.h"
#include "framework/comm/MenuItems.h"
#include "framework/comm/ActionIntf.h"
#include "framework/comm/SqlElementIntf.h"

namespace zq {

// ---- TVrManager -----------------------------------------------------------------------------

TVrManager::TVrManager() : items_(newInterfaceList()) {}

// The helpers were built around this node, so they are dropped while its own members still exist.
TVrManager::~TVrManager()
{
    pathOp_.reset();
    noPower_.reset();
    bookLink_.reset();
}

// INewable is caught before the base sees it, because the object that answers may be the search
// collection's or the refusal helper's and not this node. When neither answers, out stays null and
// the caller gets E_NOINTERFACE.
HResult TVrManager::queryInterface(const Guid &iid, void **out)
{
    if (iid != INewable::IID)
        return TAggregateParentUniqueElement::queryInterface(iid, out);
    if (!out)
        return E_POINTER;
    *out = nullptr;
    Ref<INewable> op = GetNewOp();
    if (!op)
        return E_NOINTERFACE;
    *out = op.detach(); // carries the reference of whichever object answers
    return S_OK;
}

bool TVrManager::getInterface(const Guid &iid, void **out)
{
    if (iid == ISyntax::IID) {
        // A request for ISyntax stamps the time that GetAccessTick reports; the other interfaces
        // leave it alone.
        accessTick_ = GetTickCount();
        return pathOp()->getInterface(iid, out);
    }
    if (iid == ISearchAble::IID)
        return pathOp()->getInterface(iid, out);
    if (iid == IAccountBookSyntax::IID)
        return bookLink()->getInterface(iid, out);
    return answerInterfaces<IHrefElement, IViewElement, IVoucherManager, ISynchronizationAble, IAuthorityAble,
                            IHtmlAble, IContextMenuAble, IImageAble>(this, iid, out) ||
           TAggregateParentUniqueElement::getInterface(iid, out);
}

TManagerOP *TVrManager::pathOp()
{
    if (!pathOp_)
        pathOp_ = std::make_unique<TManagerOP>(self());
    return pathOp_.get();
}

TNoPowerVoucherOP *TVrManager::noPower()
{
    if (!noPower_)
        noPower_ = std::make_unique<TNoPowerVoucherOP>(self());
    return noPower_.get();
}

TAccountBookSyntax *TVrManager::bookLink()
{
    if (!bookLink_)
        bookLink_ = std::make_unique<TAccountBookSyntax>(self());
    return bookLink_.get();
}

Ref<ISqlAccountBookElement> TVrManager::book()
{
    return bookLink()->GetAccountBook();
}

Ref<IAccountBookSyntax> TVrManager::GetAccountBookSyntax()
{
    return Ref<IAccountBookSyntax>(bookLink());
}

QString TVrManager::GetCaption()
{
    if (auto newable = query<INewable>(GetSearchCollection()))
        return newable->GetNewCaption();
    return QStringLiteral("未知");
}

Ref<INewable> TVrManager::GetNewOp()
{
    // Without a logged-in user no right can be shown, so "new" is refused rather than granted.
    auto b = book();
    auto user = b ? b->GetLoginUser() : Ref<IAccountElement>();
    // A refused user still gets an INewable to call, the refusal object. Null is left for a kind
    // whose search collection cannot create.
    if (!user || !user->HasRight(GetAuthorityID(), GetActionRightBit(eaNew))) {
        void *p = nullptr;
        noPower()->getInterface(INewable::IID, &p);
        return Ref<INewable>(static_cast<INewable *>(p));
    }
    return query<INewable>(GetSearchCollection());
}

HResult TVrManager::Load()
{
    // A node without an ID reports success without loading, and loaded_ keeps its value.
    if (IsNullID())
        return S_OK;
    // A reload or a retry after a failure starts from an empty list, so no list appears twice.
    items_->Clear();
    const HResult r = CreateChildren();
    auto b = book();
    // Runs even when CreateChildren failed, so the children made up to then still get the book.
    for (int i = 0; i < items_->GetCount(); ++i)
        if (auto child = query<IAccountBookSyntax>(items_->Get(i)))
            child->SetAccountBook(b.get());
    // Only S_OK counts as loaded; S_FALSE, though a success code, leaves the state at not loaded.
    loaded_ = r == S_OK;
    return r;
}

HResult TVrManager::Synchronize(int direction, IProgressTaskCallback *)
{
    return direction == 0 ? Load() : S_FALSE;
}

QVariant TVrManager::GetViewContent()
{
    return FolderPageHtml(GetCaption(), items_.get());
}

HResult TVrManager::GetHtml(IProgressTaskCallback *, QString &html)
{
    html = QStringLiteral("<table border=\"1\" cellpadding=\"0\" cellspacing=\"0\" bordercolor=\"#111111\" "
                          "width=\"90%\">%1</table>")
               .arg(HrefElementRows(items_.get()));
    return S_OK;
}

HResult TVrManager::GetMenuItems(TMenuItemDynArray &items, const Guid &, TNotifyEvent)
{
    items << MenuCommand(QStringLiteral("刷新(&R)"), {}, false) << MenuSeparator();
    Ref<INewable> gate = GetNewOp();
    // The menu may outlive the node. The callback holds it only weakly, and the locked reference
    // keeps this valid while NewDocument runs.
    WeakRef<IInterface> weak(self());
    items << NewCommandItem(gate ? Format(QStringLiteral("新建 %0:s (&N)"), {gate->GetNewCaption()})
                                 : QStringLiteral("新建(&N)"),
                            bool(gate), gate && NewCommandHasForm(gate.get()),
                            [weak, this] {
                                if (Ref<IInterface> alive = weak.lock())
                                    NewDocument();
                            })
          << MenuSeparator();
    return S_OK;
}

HResult TVrManager::NewDocument()
{
    // The gate is asked again here, since the user or the book may have changed after the menu was
    // built.
    Ref<INewable> gate = GetNewOp();
    if (!gate)
        return S_FALSE;
    Ref<IInterface> element;
    gate->New(element);
    // New may leave element null; nothing is there to show then, so the lists are not refreshed.
    if (!element)
        return S_FALSE;
    for (int i = 0; i < items_->GetCount(); ++i)
        if (auto stale = query<IRefreshAble>(items_->Get(i)))
            stale->Refresh();
    auto b = book();
    auto window = b ? query<IViewWindow>(b->GetAccountBookWindow()) : Ref<IViewWindow>();
    // Without a book, window or route the document has still been created, so the answer stays
    // S_OK.
    if (auto route = window ? window->GetRoute() : Ref<IRoute>())
        route->Go(element);
    return S_OK;
}

// ---- TDBSimpleFolder --------------------------------------------------------------------------

bool TDBSimpleFolder::getInterface(const Guid &iid, void **out)
{
    return answerInterfaces<IAccountBookSyntax>(this, iid, out) ||
           TVisualSimpleFolder::getInterface(iid, out);
}

bool TDBPageFolder::getInterface(const Guid &iid, void **out)
{
    // Has to come before the base is asked, or ISimpleFolder could be answered and the node would
    // no longer pass for a leaf.
    if (iid == ISimpleFolder::IID)
        return false;
    return answerInterfaces<IViewElement, IHrefElement, ISyntax, ICollection>(this, iid, out) ||
           TDBSimpleFolder::getInterface(iid, out);
}

// Only keeps the reference; children that are already loaded get a new book at the next EndLoad.
HResult TDBSimpleFolder::SetAccountBook(ISqlAccountBookElement *book)
{
    book_ = Ref<ISqlAccountBookElement>(book);
    return S_OK;
}

HResult TDBSimpleFolder::EndLoad()
{
    Ref<IInterfaceList> items = GetItems();
    for (int i = 0; i < items->GetCount(); ++i)
        if (auto child = query<IAccountBookSyntax>(items->Get(i)))
            child->SetAccountBook(book_.get());
    return S_OK;
}

// ---- TDBDynHtmlPageELement --------------------------------------------------------------------

TDBDynHtmlPageELement::~TDBDynHtmlPageELement()
{
    bookLink_.reset();
}

bool TDBDynHtmlPageELement::getInterface(const Guid &iid, void **out)
{
    if (iid == IAccountBookSyntax::IID)
        return bookLink()->getInterface(iid, out);
    return TDynHtmlPageElement::getInterface(iid, out);
}

TAccountBookSyntax *TDBDynHtmlPageELement::bookLink()
{
    if (!bookLink_)
        bookLink_ = std::make_unique<TAccountBookSyntax>(static_cast<IViewElement *>(this));
    return bookLink_.get();
}

Ref<IAccountBookSyntax> TDBDynHtmlPageELement::GetAccountBookSyntax()
{
    return Ref<IAccountBookSyntax>(bookLink());
}

Ref<ISqlDataConn> TDBDynHtmlPageELement::GetSqlDataConn()
{
    auto b = bookLink()->GetAccountBook();
    return b ? b->GetSqlDataConn() : Ref<ISqlDataConn>();
}

} // namespace zq
