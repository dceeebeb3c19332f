#pragma once
// Tree elements bound to an account book: the manager of one document kind, the static folders
// of the tree, and the HTML pages of the reports.
#include <memory>

#include "DBBaseElement.h"
#include "ManagerOP.h"
#include "NoPowerOP.h"
#include "framework/comm/PageElement.h"
#include "framework/comm/SimpleFolder.h"
#include "framework/comm/Syntax.h"
#include "framework/comm/ActionIntf.h"
#include "framework/comm/SqlElementIntf.h"

namespace zq {

// The root node of one document kind. Its children are the kind's period and draft lists; its
// GUID is also the GUID of the kind's rights item.
class TVrManager : public TAggregateParentUniqueElement,
                   public IVoucherManager,
                   public IHrefElement,
                   public IViewElement,
                   public ISynchronizationAble,
                   public IAuthorityAble,
                   public IHtmlAble,
                   public IContextMenuAble,
                   public IImageAble
{
public:
    TVrManager();
    ~TVrManager() override;

    // INewable is the rights gate's object, which need not be the manager's own.
    HResult queryInterface(const Guid &iid, void **out) override;
    uint32_t addRef() override { return TAggregateParentUniqueElement::addRef(); }
    uint32_t release() override { return TAggregateParentUniqueElement::release(); }

    // ---- Virtual operations, in slot order ----------------------------------------------------
    Guid GetKindID() override { return GUID_NULL; }
    HResult GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged) override;
    Guid GetImageKindID() override { return GUID_KindFolder; }
    int GetImageIndex() override { return 0; }
    // The kind's search-by-number collection; each kind creates it once and attaches it to the book.
    Ref<IInterface> GetSearchCollection() override { return {}; }
    // Fills the child list with the kind's lists; the list is empty when this runs.
    virtual HResult CreateChildren() { return S_OK; }
    // What "new" creates ("出库单"); "未知" when the search collection cannot create.
    QString GetCaption() override;
    QString GetHint() override { return GetCaption(); }

    // ---- Interfaces ---------------------------------------------------------------------------
    Guid GetID() override { return TAggregateParentUniqueElement::GetID(); }
    QString GetTypeCaption() override { return QStringLiteral("管理器"); }
    QString GetHref() override { return GetID().toString(); }
    QString GetImageURL() override { return FolderImageURL(); }
    Ref<ISynchronizationAble> GetSynchronization() override { return Ref<ISynchronizationAble>(this); }
    int GetViewKind() override { return vkHtml; }
    QVariant GetViewContent() override;
    Ref<IUIConnectionPoint> GetConnectionPoint() override { return {}; }
    Ref<IInterfaceList> GetItems() override { return items_; }
    HResult Synchronize(int direction, IProgressTaskCallback *progress) override;
    int GetState() override { return loaded_ ? ssLoaded : ssNotLoaded; }
    void SetState(int state) override { loaded_ = state == ssLoaded; }
    bool IsOutdated() override { return false; }
    Guid GetAuthorityID() override { return GetID(); }
    int GetActionRightBit(int action) override { return action == eaNew ? 1 : -1; }
    HResult GetHtml(IProgressTaskCallback *progress, QString &html) override;

    Ref<IAccountBookSyntax> GetAccountBookSyntax();
    // The refusal object for a user without the "new" right, else the search collection's
    // INewable; null when the kind cannot create documents.
    Ref<INewable> GetNewOp();
    // 0, or what CreateChildren answered.
    HResult Load();
    // Creates a document through the gate; the lists are marked stale and the window goes to it.
    HResult NewDocument();
    uint32_t GetAccessTick() const { return accessTick_; }

    QString className() const override { return QStringLiteral("TVrManager"); }

protected:
    bool getInterface(const Guid &iid, void **out) override;

private:
    IInterface *self() { return static_cast<IVoucherManager *>(this); }
    Ref<ISqlAccountBookElement> book();
    TManagerOP *pathOp();
    TNoPowerVoucherOP *noPower();
    TAccountBookSyntax *bookLink();

    std::unique_ptr<TManagerOP> pathOp_;
    std::unique_ptr<TNoPowerVoucherOP> noPower_;
    std::unique_ptr<TAccountBookSyntax> bookLink_;
    uint32_t accessTick_ = 0;
    Ref<IInterfaceList> items_;
    bool loaded_ = false;
};

// A static folder of the tree that hands its account book to its children when it loads. It only
// keeps the book: it does not join the book's attached list.
class TDBSimpleFolder : public TVisualSimpleFolder, public IAccountBookSyntax
{
    ZQ_FORWARD_IINTERFACE(TVisualSimpleFolder)
public:
    HResult EndLoad() override;
    Ref<ISqlAccountBookElement> GetAccountBook() override { return book_; }
    HResult SetAccountBook(ISqlAccountBookElement *book) override;
    QString className() const override { return QStringLiteral("TDBSimpleFolder"); }

protected:
    bool getInterface(const Guid &iid, void **out) override;

private:
    Ref<ISqlAccountBookElement> book_;
};

// A fixed folder of the book shown in the tree as a leaf that opens its folder page; its children
// are reached by path ("%s.folders[%s]") and through the page's links.
class TDBPageFolder : public TDBSimpleFolder
{
public:
    QString className() const override { return QStringLiteral("TDBPageFolder"); }

protected:
    bool getInterface(const Guid &iid, void **out) override;
};

// A report page that knows its account book.
class TDBDynHtmlPageELement : public TDynHtmlPageElement
{
public:
    explicit TDBDynHtmlPageELement(const QString &fileName) : TDynHtmlPageElement(fileName) {}
    ~TDBDynHtmlPageELement() override;

    Ref<IAccountBookSyntax> GetAccountBookSyntax();
    // The connection of the page's book; null while it has none.
    Ref<ISqlDataConn> GetSqlDataConn();
    QString className() const override { return QStringLiteral("TDBDynHtmlPageELement"); }

protected:
    bool getInterface(const Guid &iid, void **out) override;

private:
    TAccountBookSyntax *bookLink();
    std::unique_ptr<TAccountBookSyntax> bookLink_;
};

} // namespace zq
