#pragma once
// Counter sales: retail lists kept in memory only (nothing is written to the book, no stock or
// money row is made) and the book's retail record, which keeps the lists made since the book was
// opened as a history whose current entry it shows in the list view.
#include "AdvWareRow.h"
#include "WareSet.h"
#include "framework/comm/ConnectionPoint.h"
#include "framework/comm/Route.h"

namespace zq {

struct IRetailBill : IInterface
{
    ZQ_IID(IInterface, "{212B8610-243B-4A70-B309-EF7F0845B6EE}")
    virtual bool IsClosed() = 0;
    virtual HResult Close() = 0;
};

struct IRetailRecord : IInterface
{
    ZQ_IID(IInterface, "{1711CD3F-4FB0-4E7E-A87D-C3CD0D6029C9}")
    // A new open list, made the current entry right after the current one.
    virtual HResult NewRetailWareset(Ref<IWareSet> &list, const TWarePriceEvent &priceEvent) = 0;
    // Null when no list was made yet.
    virtual Ref<IRetailBill> GetCurrentBill() = 0;
};

// A line of a retail list: 14 list columns, all with flags 0.
class TRetailWareRow : public TAdvCommWareRow
{
public:
    const TListColumns *ListColumns() override;
    int ListColFlags(int) override { return 0; }
    QString className() const override { return QStringLiteral("TRetailWareRow"); }
};

class TRetailWareset : public TWareCellset,
                       public IRetailBill,
                       public IViewElement,
                       public ISumAble,
                       public IUIConnectionPoint
{
    ZQ_FORWARD_IINTERFACE(TWareCellset)
public:
    TRetailWareset();
    // The list view's commands on an open list: "添加配件(&A)..." and "结束零售单(&C)".
    HResult GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged) override;
    // Appends a line for every part among elements, at the price the list's price event gives (a
    // part already on the list adds one to its line); the list views showing the list count again.
    // The number of parts taken.
    int AddWares(IInterfaceList *elements);
    Ref<TWareSet> NewEmptySetOf() override;
    QString GetCaption() override { return QStringLiteral("零售单"); }

    bool IsClosed() override { return closed_; }
    HResult Close() override
    {
        closed_ = true;
        return S_OK;
    }

    // IViewElement: the lines in the list view.
    Guid GetID() override { return TWareCellset::GetID(); }
    QString GetHint() override { return TWareCellset::GetHint(); }
    QString GetTypeCaption() override { return TWareCellset::GetTypeCaption(); }
    Ref<ISynchronizationAble> GetSynchronization() override { return {}; }
    int GetViewKind() override { return vkCellSet; }
    QVariant GetViewContent() override;
    Guid GetKindID() override { return GUID_NULL; }
    Ref<IUIConnectionPoint> GetConnectionPoint() override { return point_; }

    Currency GetSum() override { return GetTotalAmount(); }

    // IUIConnectionPoint: the list views showing the list, told when lines are added.
    bool Accepts(const Guid &sinkIID) override { return point_->Accepts(sinkIID); }
    int Advise(const Ref<IInterface> &sink) override { return point_->Advise(sink); }
    HResult Unadvise(IInterface *sink) override { return point_->Unadvise(sink); }
    Ref<IInterfaceList> GetSinks() override { return point_->GetSinks(); }

    QString className() const override { return QStringLiteral("TRetailWareset"); }

protected:
    bool getInterface(const Guid &iid, void **out) override;

private:
    bool closed_ = false;
    Ref<IUIConnectionPoint> point_;
};

class TRetailElement : public TAggregateParentUniqueElement,
                       public IViewElement,
                       public IRetailRecord,
                       public INewable,
                       public IAccountBookSyntax
{
public:
    // ICellSet is the current list's own.
    HResult queryInterface(const Guid &iid, void **out) override;
    uint32_t addRef() override { return TAggregateParentUniqueElement::addRef(); }
    uint32_t release() override { return TAggregateParentUniqueElement::release(); }

    TRetailElement();
    ~TRetailElement() override;

    Guid GetID() override { return TAggregateParentUniqueElement::GetID(); }
    QString GetCaption() override { return QStringLiteral("零售记录"); }
    QString GetHint() override { return {}; }
    QString GetTypeCaption() override { return {}; }
    Ref<ISynchronizationAble> GetSynchronization() override { return {}; }
    int GetViewKind() override { return vkCellSet; }
    // The current retail list; empty when there is none.
    QVariant GetViewContent() override;
    Guid GetKindID() override { return GUID_NULL; }
    Ref<IUIConnectionPoint> GetConnectionPoint() override { return point_; }

    HResult NewRetailWareset(Ref<IWareSet> &list, const TWarePriceEvent &priceEvent) override;
    Ref<IRetailBill> GetCurrentBill() override;
    // INewable ("零售单" of the task panel): a new list at the parts' standard sale prices,
    // answered with the record, which shows it.
    HResult New(Ref<IInterface> &element) override;
    QString GetNewCaption() override { return QStringLiteral("零售单"); }
    Ref<IRoute> History() { return history_; }

    Ref<ISqlAccountBookElement> GetAccountBook() override { return book_.lock(); }
    HResult SetAccountBook(ISqlAccountBookElement *book) override
    {
        book_ = book;
        return S_OK;
    }
    QString className() const override { return QStringLiteral("TRetailElement"); }

protected:
    bool getInterface(const Guid &iid, void **out) override;

private:
    Ref<IInterface> current();
    TCellsetOP *cellsetOp();
    Ref<THistory> history_;
    Ref<IUIConnectionPoint> point_;
    WeakRef<ISqlAccountBookElement> book_;
    std::unique_ptr<TCellsetOP> cellsetOp_;
};

// The book's retail record (a top element of the session).
Ref<IInterface> NewRetailRecord(ISqlAccountBookElement *book);

} // namespace zq
