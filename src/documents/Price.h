#pragma once
// The price guide of a part: reference prices and the prices of its receipt and issue history,
// one row per price kind, each shown only to users who hold its price right.
#include "AdvWareRow.h"
#include "framework/opclass/ListItemCollection.h"

namespace zq {

enum class TPriceKind {
    OutStand,
    RecentOut,
    OutPer,
    MaxOut,
    MinOut,
    OrganRecentOut,
    InStand,
    InPer,
    RecentIn,
    MaxIn,
    MinIn
};

// One price kind of the guide.
class TPriceGuideElement : public TInterfacedObject, public IListItemEx, public ITabTextAble
{
    ZQ_INTERFACES(TInterfacedObject, IListItemEx, ITabTextAble)
public:
    TPriceGuideElement(TPriceKind kind, IWareElement *ware, IOrganElement *organ = nullptr);

    Guid GetID() override { return GUID_NULL; }
    ZQ_COLUMN_TABLE_ROW()
    static const TColumnTable<TPriceGuideElement> &Columns();
    HResult GetTabText(IProgressTaskCallback *progress, QString &text) override;

    // The kind's caption and whether the logged-in user may see its price.
    QString KindCaption();
    bool PriceShown();
    Currency Price();
    TPriceKind Kind() const { return kind_; }
    QString WareText(TPartText which) { return PartText(ware_.get(), which); }
    // The part's book; null for a part without one.
    Ref<ISqlAccountBookElement> AccountBook();
    QString className() const override;

private:
    Currency computePrice();

    TPriceKind kind_;
    Ref<IWareElement> ware_;
    Ref<IOrganElement> organ_;
    std::optional<Currency> memo_;
};

class TPriceguideCollection : public TLIstItemCollection, public ITabTextAble, public ISynchronizationAble
{
    ZQ_FORWARD_IINTERFACE(TLIstItemCollection)
public:
    TPriceguideCollection(IWareElement *ware, IOrganElement *organ, const Guid &kind);

    virtual void FillPriceKinds();

    QString GetCaption() override;
    QString GetHint() override { return {}; }
    QString GetTypeCaption() override { return QStringLiteral("价格参考"); }
    Ref<ISynchronizationAble> GetSynchronization() override
    {
        return Ref<ISynchronizationAble>(static_cast<ISynchronizationAble *>(this));
    }

    HResult GetTabText(IProgressTaskCallback *progress, QString &text) override;
    HResult Synchronize(int direction, IProgressTaskCallback *progress) override;
    int GetState() override { return state_; }
    void SetState(int state) override { state_ = state; }
    bool IsOutdated() override { return false; }

    QString className() const override { return QStringLiteral("TPriceguideCollection"); }

protected:
    bool getInterface(const Guid &iid, void **out) override;
    void AddSaleKinds();
    void AddPurchaseKinds();
    void AddAllKinds();

private:
    void add(TPriceKind kind, IOrganElement *organ = nullptr);

    Ref<IWareElement> ware_;
    Ref<IOrganElement> organ_;
    Guid kind_;
    int state_ = 0;
};

// A new guide filled at once; null when filling fails.
Ref<TPriceguideCollection> NewPriceGuide(IWareElement *ware, IOrganElement *organ, const Guid &kind);

} // namespace zq
