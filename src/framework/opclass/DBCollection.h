#pragma once
// The base of every list read from an account book by SQL (period and draft lists, master-data
// lists, users, stock and report lists): it assembles the loader, the cell sets, the list
// operations and the multi-row operations, gates "new" by the user's rights and offers the
// list's menus. Document lists add a second display style: all documents' pages.
#include <memory>
#include <optional>

#include "CellsetOP.h"
#include "CollectionOP.h"
#include "DesignAbleCellsetOP.h"
#include "InnerElementOp.h"
#include "NoPowerOP.h"
#include "framework/comm/ConnectionPoint.h"
#include "framework/comm/DateTime.h"

namespace zq {

class TDBCollection : public TAggregateParentUniqueElement,
                      public IViewElement,
                      public ICellsetConnectionPoint,
                      public IContextMenuAble,
                      public IAccountBookSyntax,
                      public IImageAble,
                      public ISqlCollection
{
public:
    TDBCollection();
    ~TDBCollection() override;
    // The connection point and the "new" gate are answered by objects of their own.
    HResult queryInterface(const Guid &iid, void **out) override;
    uint32_t addRef() override { return TAggregateParentUniqueElement::addRef(); }
    uint32_t release() override { return TAggregateParentUniqueElement::release(); }

    Guid GetID() override { return TAggregateParentUniqueElement::GetID(); }
    void SetID(const Guid &id) override { TAggregateParentUniqueElement::SetID(id); }

    // ---- Virtual operations, in slot order ----------------------------------------------------
    Guid GetKindID() override { return GUID_KindCollection; }
    HResult GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged) override;
    QString GetCaption() override { return {}; }
    virtual QString GetImageURL();
    QString GetTypeCaption() override { return {}; }
    TBoundStatement GetListStatement() override = 0;
    TBoundStatement GetCountStatement() override { return {}; }
    // Null for GUID_NULL; otherwise the loaded item with that GUID.
    HResult FindItem(const Guid &id, Ref<IInterface> &element) override;
    Ref<IInterface> GetItemEditor() override { return {}; }
    QString GetItemTypeCaption() override { return QStringLiteral("未知"); }
    virtual bool CanCreateItems() { return bool(GetItemEditor()); }
    // Long lists keep their rows as the values read and make elements only for the rows asked
    // for: they answer the column of the rows' GUIDs (empty when the GUID is not read).
    virtual std::optional<QString> RowsOnDemand() { return std::nullopt; }

    // ---- Interfaces ---------------------------------------------------------------------------
    QString GetHint() override { return {}; }
    Ref<ISynchronizationAble> GetSynchronization() override;
    int GetViewKind() override { return vkCellSet; }
    QVariant GetViewContent() override;
    Ref<IUIConnectionPoint> GetConnectionPoint() override { return ConnectionPoint; }
    bool Accepts(const Guid &sinkIID) override { return sinkIID == ICellsetAdviseSink::IID; }
    HResult Advise(ICellsetAdviseSink *sink) override;
    HResult Unadvise(ICellsetAdviseSink *sink) override;
    Guid GetImageKindID() override { return GUID_KindCollectionIcons; }
    int GetImageIndex() override { return 0; }
    Ref<ISqlAccountBookElement> GetAccountBook() override { return book_; }
    // Leaves the old book's attached list and joins the new one's.
    HResult SetAccountBook(ISqlAccountBookElement *book) override;
    Ref<IAccountBookSyntax> GetAccountBookSyntax() override { return Ref<IAccountBookSyntax>(this); }

    Ref<ISqlDataConn> GetSqlDataConn();
    QString SelectDialectSQL(const QString &fileText, const QString &serverText);
    // A saved query of the book as a FROM clause names it; empty without a connection.
    QString SavedQuerySQL(const QString &name);
    // Null without an editor; the refusal object for a user without the right; else the loader's.
    virtual Ref<INewable> GetNewOp();
    // "新增" of the document rights for eaNew, -1 otherwise.
    int GetActionRightBit(int action);

    // ---- Menu commands ------------------------------------------------------------------------
    HResult RefreshCommand();
    // Creates items through the gate and shows the new element; null when none was made.
    Ref<IInterface> NewCommand();

    TSqlCollectionOP *SqlOp();
    TDesignAbleCellsetOP *DesignOp();
    TCellsetOP *CellsetOp();
    TCollectoinOp *CollectionOp();

    int ViewStyle = 0;
    Ref<TUIConnectionPoint> ConnectionPoint;
    QString className() const override { return QStringLiteral("TDBCollection"); }

protected:
    bool getInterface(const Guid &iid, void **out) override;
    IInterface *self() { return static_cast<IViewElement *>(this); }

private:
    TLIstItemCollectionOP *itemCellset();
    TInnerElementOp *inner();
    TNoPowerVoucherOP *noPower();

    TNotifyEvent menuNotify_;
    std::unique_ptr<TSqlCollectionOP> sqlOp_;
    std::unique_ptr<TLIstItemCollectionOP> itemCellset_;
    std::unique_ptr<TDesignAbleCellsetOP> designOp_;
    std::unique_ptr<TCellsetOP> cellsetOp_;
    std::unique_ptr<TInnerElementOp> inner_;
    std::unique_ptr<TNoPowerVoucherOP> noPower_;
    std::unique_ptr<TCollectoinOp> collectionOp_;
    Ref<ISqlAccountBookElement> book_;
};

// A document list: style 0 the list, style 1 every document as a link followed by its page.
class TDBVoucherCollection : public TDBCollection, public IViewStyleAble
{
    ZQ_FORWARD_IINTERFACE(TDBCollection)
public:
    QString GetViewStyleNames() override { return QStringLiteral("列表模式\r\n单据模式"); }
    HResult SetViewStyle(int index) override
    {
        ViewStyle = index;
        return S_OK;
    }
    int GetViewStyle() override { return ViewStyle; }
    int GetViewKind() override { return ViewStyle == 1 ? vkHtml : vkCellSet; }
    QVariant GetViewContent() override;
    QString className() const override { return QStringLiteral("TDBVoucherCollection"); }

protected:
    bool getInterface(const Guid &iid, void **out) override;
};

} // namespace zq
