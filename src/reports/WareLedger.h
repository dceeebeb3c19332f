#pragma once
// The receipt and issue ledgers: the stock rows of RWareIn and RWareOut themselves, for the
// business day, for all time, per provider and per customer.
#include "documents/WareRow.h"
#include "framework/comm/LinkedRow.h"
#include "framework/comm/RowColumns.h"
#include "framework/opclass/DBCollection.h"

namespace zq {

inline constexpr Guid GUID_InWareLedger = Guid::literal("{9EA93344-FBF5-467A-9BD2-4410066976DD}");
inline constexpr Guid GUID_TodayOutWare = Guid::literal("{54813CB5-16B4-4F97-A7DA-E03DD2F41136}");
inline constexpr Guid GUID_AllOutWare = Guid::literal("{3E603B78-A435-41AE-90D9-7FAFABE03061}");

// What the receipt and the issue rows share: the stock row's fields and its cached look-ups.
class TLedgerRowBase : public TWareRow, public IListItemEx, public ILinkedRow
{
    ZQ_FORWARD_IINTERFACE(TWareRow)
public:
    // Whether the user sees the row's unit price and amount: a purchase price or a cost (a
    // receipt, a transfer, an assembly) only with the purchase-price right. A withheld row adds
    // nothing to a total either: it answers no sum.
    virtual bool AmountShown() = 0;

    Guid GetID() override { return TWareRow::GetID(); }
    // 0 IID, 1 WareIID, 2 Amount, 3 PerPrice, 4 StoreRoomIID, 5 counterpart, 6 ComeFrom, 7 and 8
    // the two dates; a Null field leaves the member unchanged.
    void SetField(int index, const QVariant &value);
    Ref<IStoreRoomElement> GetStoreRoom();
    QString GetTargetPath() override { return ComeFrom; }

    Guid StoreRoomIID;
    Guid CounterpartIID;
    QString ComeFrom;
    TDateTime FirstDate;
    TDateTime SecondDate;
    QString className() const override { return QStringLiteral("TLedgerRowBase"); }

    // A text of the row's part; empty without part.
    QString WareText(TPartText which) { return PartText(GetWare().get(), which); }
    // The store room's caption, or what a row without one shows.
    QString RoomCaption(const QString &none);

protected:
    bool getInterface(const Guid &iid, void **out) override;

private:
    TKeptLookup<IStoreRoomElement> room_;
};

class TAdvInWareRow : public TLedgerRowBase
{
public:
    ZQ_COLUMN_TABLE_ROW()
    static const TColumnTable<TAdvInWareRow> &Columns();
    // An opening-stock row opens its part.
    QString GetTargetPath() override;
    Ref<IProviderElement> GetProvider();
    // Every receipt row is at cost: a purchase, a transfer or assembly in, an opening stock.
    bool AmountShown() override;
    QString className() const override { return QStringLiteral("TAdvInWareRow"); }

private:
    TKeptLookup<IProviderElement> provider_;
};

class TAdvOutLedgerWareRow : public TLedgerRowBase
{
public:
    ZQ_COLUMN_TABLE_ROW()
    static const TColumnTable<TAdvOutLedgerWareRow> &Columns();
    Ref<ICustomerElement> GetCustomer();
    // A sales issue's row is at its sale price; the rest (transfers, assembly use) at cost.
    bool IsSale() const;
    bool AmountShown() override;
    QString className() const override { return QStringLiteral("TAdvOutLedgerWareRow"); }
    // The part's weighted purchase price over all rooms (w1) and in the row's room (w2), kept.
    Currency w1();
    Currency w2();

private:
    TKeptLookup<ICustomerElement> customer_;
    std::optional<Currency> w1_, w2_;
};

// A ledger list: caption, hint, path prefix and statement given by the concrete list.
class TLedgerCollection : public TDBCollection, public IHrefElement
{
    ZQ_FORWARD_IINTERFACE(TDBCollection)
public:
    Guid GetID() override { return TDBCollection::GetID(); }
    QString GetTypeCaption() override { return QStringLiteral("台帐"); }
    QString GetImageURL() override { return QStringLiteral("res://kestromaui.dll/FOLDER_REPORT.BMP"); }
    QString GetHref() override;
    HResult CreateItemFromFields(IRecordset *fields, Ref<IInterface> &element) override;
    // Sets the default sort of the list view as well.
    HResult SetAccountBook(ISqlAccountBookElement *book) override;
    QString className() const override { return QStringLiteral("TLedgerCollection"); }

protected:
    bool getInterface(const Guid &iid, void **out) override;
    // Whether the list's rows may be at cost: its total is then shown only to a user who sees
    // costs.
    virtual bool mayHoldCosts() { return true; }
    virtual Ref<TLedgerRowBase> newRow() = 0;
    // First component of the path; empty: no path.
    virtual QString pathPrefix() = 0;
    // Column sorted descending by default; -1 none.
    virtual int defaultSortColumn() { return -1; }
    // The business day's range condition on EstablishTime, its two dates added to values.
    QString todayCondition(QVariantList &values);
};

class TInWareCollection : public TLedgerCollection
{
protected:
    Ref<TLedgerRowBase> newRow() override;
};

class TOutLedgerWareCollection : public TLedgerCollection
{
protected:
    Ref<TLedgerRowBase> newRow() override;
};

class TTodayInWare : public TInWareCollection
{
public:
    TTodayInWare() { SetID(GUID_InWareLedger); }
    QString GetCaption() override { return QStringLiteral("本日入库配件清单"); }
    QString GetHint() override { return QStringLiteral("本日入库配件  "); }
    QString GetImageURL() override { return QStringLiteral("res://kestromaui.dll/FOLDER.BMP"); }
    TBoundStatement GetListStatement() override;
    QString className() const override { return QStringLiteral("TTodayInWare"); }

protected:
    QString pathPrefix() override { return GUID_TodayCheckManager.toString(); }
};

class TAllInWare : public TInWareCollection
{
public:
    TAllInWare() { SetID(GUID_InWareLedger); }
    QString GetCaption() override { return QStringLiteral("所有入库配件清单"); }
    QString GetHint() override { return QStringLiteral("所有入库配件  "); }
    TBoundStatement GetListStatement() override;
    TBoundStatement GetCountStatement() override
    {
        return {QStringLiteral("select Count(*) From RWareIn;"), {}};
    }
    QString className() const override { return QStringLiteral("TAllInWare"); }

protected:
    QString pathPrefix() override;
    int defaultSortColumn() override { return 9; }
};

class TProviderInWare : public TInWareCollection
{
public:
    explicit TProviderInWare(IProviderElement *provider) : provider_(provider)
    {
        SetID(GUID_ProviderPurchases);
    }
    QString GetCaption() override;
    QString GetHint() override;
    TBoundStatement GetListStatement() override;
    TBoundStatement GetCountStatement() override;
    QString className() const override { return QStringLiteral("TProviderInWare"); }

protected:
    QString pathPrefix() override { return provider_ ? provider_->GetHref() : QString(); }
    int defaultSortColumn() override { return 9; }

private:
    Ref<IProviderElement> provider_;
};

class TTodayOutWare : public TOutLedgerWareCollection
{
public:
    TTodayOutWare() { SetID(GUID_TodayOutWare); }
    QString GetCaption() override { return QStringLiteral("本日出库配件清单"); }
    QString GetHint() override { return QStringLiteral("本日出库配件  "); }
    QString GetImageURL() override { return QStringLiteral("res://kestromaui.dll/FOLDER.BMP"); }
    TBoundStatement GetListStatement() override;
    QString className() const override { return QStringLiteral("TTodayOutWare"); }

protected:
    QString pathPrefix() override { return GUID_TodayCheckManager.toString(); }
};

class TAllOutWare : public TOutLedgerWareCollection
{
public:
    TAllOutWare() { SetID(GUID_AllOutWare); }
    QString GetCaption() override { return QStringLiteral("所有出库配件清单"); }
    QString GetHint() override { return QStringLiteral("所有出库配件  "); }
    TBoundStatement GetListStatement() override;
    TBoundStatement GetCountStatement() override
    {
        return {QStringLiteral("select Count(*) From RWareOut;"), {}};
    }
    QString className() const override { return QStringLiteral("TAllOutWare"); }

protected:
    QString pathPrefix() override;
    int defaultSortColumn() override { return 15; }
};

class TCustomerOutWare : public TOutLedgerWareCollection
{
public:
    explicit TCustomerOutWare(ICustomerElement *customer) : customer_(customer)
    {
        SetID(GUID_CustomerIssueLedger);
    }
    QString GetCaption() override;
    QString GetHint() override { return GetCaption(); }
    QString GetImageURL() override { return QStringLiteral("res://kestromaui.dll/FOLDER.BMP"); }
    TBoundStatement GetListStatement() override;
    TBoundStatement GetCountStatement() override;
    QString className() const override { return QStringLiteral("TCustomerOutWare"); }

protected:
    QString pathPrefix() override { return customer_ ? customer_->GetHref() : QString(); }
    int defaultSortColumn() override { return 15; }
    // Only sales issues name a customer.
    bool mayHoldCosts() override { return false; }

private:
    Ref<ICustomerElement> customer_;
};

} // namespace zq
