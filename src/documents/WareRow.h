#pragma once
// One document line: a part with quantity, unit, unit price, car model and memo. Base of the
// line classes of every document kind and of the ledger rows.
#include <memory>

#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/DocumentIntf.h"
#include "framework/comm/MasterDataIntf.h"
#include "framework/comm/Syntax.h"
#include "framework/comm/UniqueElement.h"
#include "framework/comm/XmlOp.h"

namespace zq {

class TWareRow : public TAggregateParentUniqueElement,
                 public IWareRow,
                 public ISumAble,
                 public IXmlAttrObject,
                 public IImageAble
{
    ZQ_FORWARD_IINTERFACE(TAggregateParentUniqueElement)
public:
    TWareRow();
    ~TWareRow() override;

    // ---- Virtual operations -------------------------------------------------------------------
    virtual void FillFromWare(IWareElement *ware);
    virtual void Clear();
    // Car lines carry ApplyCar in their XML.
    virtual bool HasCarModel() const { return false; }

    // ---- IWareRow -----------------------------------------------------------------------------
    Guid GetID() override { return TAggregateParentUniqueElement::GetID(); }
    Ref<IWareElement> GetWare() override;
    Guid GetWareIID() override { return WareIID; }
    void SetWare(IWareElement *ware) override;
    QString GetUnitName() override { return UnitName; }
    Currency GetNumber() override { return Number; }
    void SetNumber(const Currency &number) override { Number = number; }
    QString GetComments() override { return Comments; }
    Currency GetPerPrice() override { return PerPrice; }
    Currency GetAmount() override { return Number * PerPrice; }
    Currency GetSalePriceAmount() override;
    Currency GetCostAmountAt(const TDateTime &date) override;
    Currency GetCostAmount() override;
    int NegateNumber() override;
    void AssignRow(IWareRow *source) override;
    void AssignWare(IWareElement *ware) override { SetWare(ware); }

    Currency GetSum() override { return GetAmount(); }

    // ---- IXmlAttrObject: the "WareRow" element ---------------------------------------------
    QString GetTagName() override { return QStringLiteral("WareRow"); }
    QString GetAttrName(int index) override;
    QVariant GetAttrValue(int index) override;
    void SetAttrValue(int index, const QVariant &value) override;
    int GetAttrCount() override { return HasCarModel() ? 7 : 6; }

    Guid GetImageKindID() override { return GUID_KindWare; }
    int GetImageIndex() override { return 0; }

    // ---- Further operations -------------------------------------------------------------------
    bool IsFilled() const { return !WareIID.isNull(); }
    Ref<IWareElement> FindWareBySerialCode(const QString &text);
    Ref<IWareElement> FindWareByBarCode(const QString &text);
    // Memoised per part: total stock and weighted purchase price (0 without part).
    Currency GetWareStock();
    Currency GetWareCost();
    // Seeds the look-up cache with the line's own part (copies of a line share it).
    void CacheWare(IWareElement *ware)
    {
        if (ware && ware->GetID() == WareIID)
            ware_ = Ref<IWareElement>(ware);
    }
    Ref<IAccountBookSyntax> GetAccountBookSyntax();
    Ref<ISqlAccountBookElement> AccountBook();
    // The line's book as the product book; null when detached.
    Ref<IZqAccountBookElement> ProductBook();

    QString className() const override { return QStringLiteral("TWareRow"); }

    Guid WareIID;
    QString EnteredCode;
    Currency Number;
    QString UnitName; // at most 50 GBK bytes
    QString ApplyCar; // at most 255 GBK bytes
    Currency PerPrice;
    QString Comments;
    TWarePriceEvent PriceEvent;

protected:
    bool getInterface(const Guid &iid, void **out) override;
    // The memoised stock and cost belong to the previous part after a change.
    void DropWareMemo();
    IInterface *self() { return static_cast<IWareRow *>(this); }

private:
    Currency computeStock();
    Currency computeCost();

    Ref<IWareElement> ware_;
    std::unique_ptr<TAccountBookSyntax> bookLink_;
    std::unique_ptr<TAttrXmlOp> xmlOp_;
};

// The GBK bytes the stored line fields hold: a typed text past them is refused, a part's own is cut.
inline constexpr int kUnitNameBytes = 50;
inline constexpr int kApplyCarBytes = 255;
QString CutUnitName(const QString &text);
QString CutApplyCar(const QString &text);

} // namespace zq
