#pragma once
// Statements of dealings of one customer, provider or part with a running balance, and the
// opening-stock and stock-take lists, whose rows are part statement rows.
#include <memory>

#include "framework/comm/LinkedRow.h"
#include "framework/comm/MasterDataIntf.h"
#include "framework/comm/RowColumns.h"
#include "framework/comm/Syntax.h"
#include "framework/opclass/DBCollection.h"

namespace zq {

inline constexpr Guid GUID_InitStockCollection = Guid::literal("{D6DE47CD-C32B-49DA-9E2B-7DE7AA084BA5}");
inline constexpr Guid GUID_PLWareCollection = Guid::literal("{743E78DE-CA36-4EBD-9CB4-4A46AEC3DB60}");

// The base of every statement row.
class TBaseC_A : public TAggregateParentUniqueElement, public IListItemEx, public ISumAble, public ILinkedRow
{
    ZQ_FORWARD_IINTERFACE(TAggregateParentUniqueElement)
public:
    TBaseC_A();
    ~TBaseC_A() override;
    Guid GetID() override { return TAggregateParentUniqueElement::GetID(); }
    // Stores the column of that index; a Null value leaves the field unchanged.
    virtual void SetFieldValue(int index, const QVariant &value) = 0;
    QString GetTargetPath() override { return Href; }

    Ref<IAccountBookSyntax> GetAccountBookSyntax();
    Ref<ISqlAccountBookElement> AccountBook();
    Ref<IZqAccountBookElement> ProductBook();

    QString Comments;
    QString SN;
    TDateTime VrDate;
    TDateTime EstablishTime;
    int Status = 0;
    QString ContentText;
    QString EmployeeName;
    Currency Amount;
    bool Direct = false;
    QString Href;
    Currency Balance;
    QString VrtypeName;
    QString className() const override { return QStringLiteral("TBaseC_A"); }

protected:
    bool getInterface(const Guid &iid, void **out) override;
    IInterface *self() { return static_cast<IParentUniqueElement *>(this); }

private:
    std::unique_ptr<TAccountBookSyntax> bookLink_;
};

// A customer or provider statement row (they differ only in the balance caption).
class TC_AOrganRow : public TBaseC_A
{
public:
    explicit TC_AOrganRow(bool provider) : provider_(provider) {}
    void SetFieldValue(int index, const QVariant &value) override;
    ZQ_COLUMN_TABLE_ROW()
    const TColumnTable<TC_AOrganRow> &Columns();
    // The signed amount.
    Currency GetSum() override { return Direct ? Amount : -Amount; }

    Ref<IOrganise> Counterpart;
    Guid CounterpartIID;
    QString className() const override
    {
        return provider_ ? QStringLiteral("TC_AProviderElement") : QStringLiteral("TC_ACustomerElement");
    }

private:
    bool provider_;
};

class TC_ACustomerElement : public TC_AOrganRow
{
public:
    TC_ACustomerElement() : TC_AOrganRow(false) {}
};

class TC_AProviderElement : public TC_AOrganRow
{
public:
    TC_AProviderElement() : TC_AOrganRow(true) {}
};

// A part statement row: one stock movement.
class TC_AWareElement : public TBaseC_A
{
public:
    void SetFieldValue(int index, const QVariant &value) override;
    ZQ_COLUMN_TABLE_ROW()
    virtual const TColumnTable<TC_AWareElement> &Columns();
    // The signed quantity times the unit price.
    Currency GetSum() override;
    // Whether the user sees the row's unit price and amount: a sale's always, a row at cost
    // (receipts, transfers, assembly, opening stock, stock-take) only with the purchase-price
    // right. A withheld row adds nothing to a total: it answers no sum.
    bool AmountShown();
    // "盘溢(损)", "期初结存", else "入库" / "出库".
    QString TypeText();

    Ref<IWareElement> GetWare();
    Ref<IStoreRoomElement> GetStoreRoom();
    Ref<IOrganElement> GetCompany();

    Currency Quantity;
    Currency PerPrice;
    int CompanyType = 0;
    Guid CompanyIID;
    Guid StoreRoomIID;
    Guid WareIID;
    QString className() const override { return QStringLiteral("TC_AWareElement"); }

    // A text of the row's part; empty without part.
    QString WareText(TPartText which) { return PartText(GetWare().get(), which); }
    QString RoomCaption();

protected:
    bool getInterface(const Guid &iid, void **out) override;

private:
    TKeptLookup<IWareElement> ware_;
    TKeptLookup<IStoreRoomElement> room_;
    TKeptLookup<IOrganElement> company_;
};

// A row of the opening-stock and stock-take lists.
class TPlWareElement : public TC_AWareElement
{
public:
    void SetFieldValue(int index, const QVariant &value) override;
    const TColumnTable<TC_AWareElement> &Columns() override;
    QString GetTargetPath() override;
    QString className() const override { return QStringLiteral("TPlWareElement"); }
};

// ---- Lists --------------------------------------------------------------------------------------

class TC_ACollectionBase : public TDBCollection, public IHrefElement
{
    ZQ_FORWARD_IINTERFACE(TDBCollection)
public:
    Guid GetID() override { return TDBCollection::GetID(); }
    QString GetTypeCaption() override { return QStringLiteral("台帐"); }
    QString GetImageURL() override { return QStringLiteral("res://kestromaui.dll/FOLDER.BMP"); }
    QString GetCaption() override = 0;
    QString GetHint() override { return GetCaption(); }
    HResult SetAccountBook(ISqlAccountBookElement *book) override;
    QString className() const override { return QStringLiteral("TC_ACollectionBase"); }

protected:
    bool getInterface(const Guid &iid, void **out) override;
    // Whether the list's rows may be at cost: its total is then shown only to a user who sees
    // costs.
    virtual bool mayHoldCosts() { return false; }
    virtual int defaultSortColumn() = 0;
    // Running total of the rows read so far in this load.
    Currency Running;
};

class TC_AOrganCollection : public TC_ACollectionBase
{
public:
    TC_AOrganCollection(IOrganise *owner, bool provider);
    QString GetCaption() override;
    QString GetHref() override;
    // Starts a load: the opening row goes first.
    TBoundStatement GetListStatement() override;
    HResult CreateItemFromFields(IRecordset *fields, Ref<IInterface> &element) override;
    QString className() const override
    {
        return provider_ ? QStringLiteral("TC_AProviderCollection")
                         : QStringLiteral("TC_ACustomerCollection");
    }

protected:
    int defaultSortColumn() override { return 8; }

private:
    Ref<TC_AOrganRow> newRow();
    Ref<IOrganise> owner_;
    bool provider_;
};

class TC_ACustomerCollection : public TC_AOrganCollection
{
public:
    explicit TC_ACustomerCollection(ICustomerElement *customer) : TC_AOrganCollection(customer, false) {}
};

class TC_AProviderCollection : public TC_AOrganCollection
{
public:
    explicit TC_AProviderCollection(IProviderElement *provider) : TC_AOrganCollection(provider, true) {}
};

class TC_AWareCollection : public TC_ACollectionBase
{
public:
    explicit TC_AWareCollection(IWareElement *ware);
    QString GetCaption() override;
    QString GetHref() override;
    TBoundStatement GetListStatement() override;
    HResult CreateItemFromFields(IRecordset *fields, Ref<IInterface> &element) override;
    QString className() const override { return QStringLiteral("TC_AWareCollection"); }

protected:
    int defaultSortColumn() override { return 14; }
    bool mayHoldCosts() override { return true; }

private:
    Ref<IWareElement> ware_;
};

// The stock rows marked with one ComeFrom marker, oldest first.
class TMarkedStockCollection : public TC_ACollectionBase
{
public:
    TMarkedStockCollection(const Guid &id, const Guid &marker, QString caption);
    QString GetCaption() override { return caption_; }
    QString GetImageURL() override { return QStringLiteral("res://kestromaui.dll/FOLDER_REPORT.BMP"); }
    QString GetHref() override;
    TBoundStatement GetListStatement() override;
    HResult CreateItemFromFields(IRecordset *fields, Ref<IInterface> &element) override;
    QString className() const override { return QStringLiteral("TMarkedStockCollection"); }

protected:
    int defaultSortColumn() override { return -1; }
    // Opening stock and stock-take rows are at cost.
    bool mayHoldCosts() override { return true; }

private:
    Guid marker_;
    QString caption_;
};

class TInitStockCollection : public TMarkedStockCollection
{
public:
    TInitStockCollection();
    QString className() const override { return QStringLiteral("TInitStockCollection"); }
};

class TPLWareCollection : public TMarkedStockCollection
{
public:
    TPLWareCollection();
    QString className() const override { return QStringLiteral("TPLWareCollection"); }
};

} // namespace zq
