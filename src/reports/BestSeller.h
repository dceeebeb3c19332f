#pragma once
// "配件销售分析": the parts ranked by the quantity sold through posted sales issues, with what they
// cost, what they earned and how they moved this week, this month, last month and this year.
#include <QHash>
#include <array>
#include <memory>
#include <optional>

#include "documents/WareRow.h"
#include "framework/comm/DateTime.h"
#include "framework/comm/LinkedRow.h"
#include "framework/comm/RowColumns.h"
#include "framework/opclass/DBCollection.h"

namespace zq {

inline constexpr Guid GUID_BestSellerWare = Guid::literal("{75EF5392-4ACB-47A5-A91F-8205CE421F04}");

// The periods of the quantity columns, counted from the business date.
enum class TSalesPeriod { Week, Month, PriorMonth, Year };

// Per-part quantities received and sold in a period, read for every part at once when a row
// first asks (one grouped statement per period and direction), and the business date they
// count from, read at that moment. Shared by the list and its rows.
class TPeriodQuantities
{
public:
    explicit TPeriodQuantities(ISqlAccountBookElement *book) : book_(book) {}
    // nullopt when the book cannot be read: the part then counts its own.
    std::optional<int> Of(const Guid &ware, TSalesPeriod period, bool sold);
    // The period's range from the business date: first moment and last second.
    void Range(TSalesPeriod period, TDateTime &first, TDateTime &last);

private:
    WeakRef<ISqlAccountBookElement> book_;
    std::optional<TDateTime> date_;
    std::array<std::optional<QHash<Guid, int>>, 8> read_;
    std::array<bool, 8> failed_{};
};

class TAdvBestSellerWareRow : public TWareRow, public IListItemEx, public ILinkedRow
{
    ZQ_INTERFACES(TWareRow, IListItemEx, ILinkedRow)
public:
    explicit TAdvBestSellerWareRow(std::shared_ptr<TPeriodQuantities> periods) : periods_(std::move(periods))
    {}
    Guid GetID() override { return TWareRow::GetID(); }

    // 0 WareIID, 1 TotalAmount, 2 Perprice, 3 FromD, 4 Tod; Null fields are skipped.
    void SetField(int index, const QVariant &value);

    ZQ_COLUMN_TABLE_ROW()
    static const TColumnTable<TAdvBestSellerWareRow> &Columns();
    QString GetTargetPath() override;

    // The part's weighted purchase price (W), 0 without part.
    Currency InPerPrice();
    // (average sale price - W) / W to two places, halves to even; nullopt when W is 0.
    std::optional<double> Margin();
    int PeriodQuantity(TSalesPeriod period, bool sold);
    // The part's stock over all rooms, kept.
    Currency Stock();

    int Rank = 0;
    TDateTime FromD, ToD;
    QString className() const override { return QStringLiteral("TAdvBestSellerWareRow"); }

private:
    std::shared_ptr<TPeriodQuantities> periods_;
    std::optional<Currency> inPerPrice_;
    std::optional<Currency> stock_;
    std::array<std::optional<int>, 8> quantities_;
};

class TBestSellerWareCollection : public TDBCollection
{
public:
    QString className() const override { return QStringLiteral("TBestSellerWareCollection"); }
};

class TBestSellerWare : public TBestSellerWareCollection, public IHrefElement
{
    ZQ_INTERFACES(TBestSellerWareCollection, IHrefElement)
public:
    TBestSellerWare() { SetID(GUID_BestSellerWare); }
    Guid GetID() override { return TDBCollection::GetID(); }
    QString GetCaption() override { return QStringLiteral("配件销售分析"); }
    QString GetHint() override { return QStringLiteral("所有出库配件  "); }
    QString GetTypeCaption() override { return QStringLiteral("台帐"); }
    QString GetImageURL() override { return QStringLiteral("res://kestromaui.dll/FOLDER_REPORT.BMP"); }
    QString GetHref() override;
    TBoundStatement GetListStatement() override;
    HResult CreateItemFromFields(IRecordset *fields, Ref<IInterface> &element) override;
    // Ranked first.
    HResult SetAccountBook(ISqlAccountBookElement *book) override;
    QString className() const override { return QStringLiteral("TBestSellerWare"); }

private:
    std::shared_ptr<TPeriodQuantities> periods_;
    int rows_ = 0;
};

} // namespace zq
