#pragma once
// Lists of elements held in memory (filter and search results, selections, the entries of one
// run of the new-entry command), shown in the list view like any stored list.
#include <memory>

#include "CellsetOP.h"
#include "CollectionOP.h"
#include "DesignAbleCellsetOP.h"
#include "framework/comm/ConnectionPoint.h"

namespace zq {

class TLIstItemCollection : public TAggregateParentUniqueElement,
                            public ICollection,
                            public IViewElement,
                            public IDesignAbleCellset,
                            public IContextMenuAble
{
public:
    // The view connection point is an object of its own: its interface is answered by it.
    HResult queryInterface(const Guid &iid, void **out) override;
    uint32_t addRef() override { return TAggregateParentUniqueElement::addRef(); }
    uint32_t release() override { return TAggregateParentUniqueElement::release(); }

    TLIstItemCollection();
    ~TLIstItemCollection() override;

    // Constructors of the descendants' factories: the rows of list appended in order; the
    // columns, or the layout, sort column and state of a template, taken over.
    void InitFromList(IInterfaceList *list);
    void InitWithColumns(IInterfaceList *list, const TCellColumns &columns);
    void InitLike(IInterfaceList *list, IColumnsAble *templ);

    // ---- Virtual operations -------------------------------------------------------------------
    Guid GetKindID() override { return GUID_KindCollection; }
    Ref<ISynchronizationAble> GetSynchronization() override { return {}; }
    int GetViewKind() override { return vkCellSet; }
    QVariant GetViewContent() override;
    QString GetCaption() override = 0;
    QString GetHint() override = 0;
    QString GetTypeCaption() override = 0;

    // ---- Interfaces ---------------------------------------------------------------------------
    Guid GetID() override { return TAggregateParentUniqueElement::GetID(); }
    Ref<IInterfaceList> GetItems() override;
    Ref<IUIConnectionPoint> GetConnectionPoint() override { return ConnectionPoint; }
    // IDesignAbleCellset: the rows by absolute column.
    int GetColumnCount() override;
    QString GetColumnCaption(int absCol) override;
    bool IsColumnHidden(int absCol) override;
    Ref<IInterfaceList> GetRows() override { return GetItems(); }
    QVariant GetValue(int absCol, int row) override;
    int GetFlags(int absCol, int row) override;
    int GetDefaultSortColumn() override { return -1; }
    uint8_t GetDefaultSortState() override { return 0; }
    HResult GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged) override;

    // Clears and releases the rows; nothing may ask for them afterwards.
    HResult Close();

    TDesignAbleCellsetOP *DesignOp();
    TCellsetOP *CellsetOp();
    TCollectoinOp *CollectionOp();
    IColumnsAble *Layout() { return DesignOp()->Layout(); }

    int ViewStyle = 0;
    TNotifyEvent OnChanged;
    Ref<TUIConnectionPoint> ConnectionPoint;
    QString className() const override { return QStringLiteral("TLIstItemCollection"); }

protected:
    bool getInterface(const Guid &iid, void **out) override;
    IInterface *self() { return static_cast<ICollection *>(this); }

private:
    Ref<IListItem> firstListItem();
    // Rows, none of them a list row, that are elements: shown as 标题 and 类型.
    bool elementsOnly();

    std::unique_ptr<TDesignAbleCellsetOP> designOp_;
    std::unique_ptr<TCellsetOP> cellsetOp_;
    std::unique_ptr<TCollectoinOp> collectionOp_;
    std::unique_ptr<TContainedInterfacedList> items_;
};

// The result of a keyword filter, a search or a selection.
class TFilterCollection : public TLIstItemCollection
{
public:
    static Ref<TFilterCollection> Create();
    static Ref<TFilterCollection> CreateFromList(IInterfaceList *list);
    static Ref<TFilterCollection> CreateWithColumns(IInterfaceList *list, const TCellColumns &columns);
    static Ref<TFilterCollection> CreateLike(IInterfaceList *list, IColumnsAble *templ);

    QString GetCaption() override { return Title.isEmpty() ? QStringLiteral("搜索过滤结果") : Title; }
    QString GetHint() override { return {}; }
    QString GetTypeCaption() override { return QStringLiteral("数据过滤"); }

    QString Title;
    QString className() const override { return QStringLiteral("TFilterCollection"); }
};

// The elements created in one run of the new-entry command: document pages or a list.
class TRecentElementList : public TLIstItemCollection, public IViewStyleAble
{
    ZQ_FORWARD_IINTERFACE(TLIstItemCollection)
public:
    static Ref<TRecentElementList> Create();

    QString GetCaption() override { return QStringLiteral("当前录入列表"); }
    QString GetHint() override { return {}; }
    QString GetTypeCaption() override { return QStringLiteral("单据集合"); }
    QString GetViewStyleNames() override { return QStringLiteral("单据模式\r\n列表模式"); }
    HResult SetViewStyle(int index) override
    {
        ViewStyle = index;
        return S_OK;
    }
    int GetViewStyle() override { return ViewStyle; }
    int GetViewKind() override { return ViewStyle != 0 ? vkCellSet : vkHtml; }
    QVariant GetViewContent() override;
    QString className() const override { return QStringLiteral("TRecentElementList"); }

protected:
    bool getInterface(const Guid &iid, void **out) override;
};

} // namespace zq
