#pragma once
// "月度经营历程": the business month by month, newest first, each month a page of its own with its
// best sellers and best-paying customers; and "月度经营图表", ten bar charts over those months.
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "framework/comm/RowColumns.h"
#include "framework/comm/ReportIntf.h"
#include "framework/opclass/DBCollection.h"
#include "framework/opclass/DbClass.h"
#include "reports/Funds.h"

namespace zq {

inline constexpr Guid GUID_ChartHttpPage = Guid::literal("{7076E435-FD84-4ECF-8CA2-C818B8BD23E3}");

// The monthly charts: 1 profit, 2 funds, 3 stock value, 4 receivables, 5 payables, 6 sales,
// 7 purchases, 8 payments, 9 receipts, 10 expenses.
inline constexpr int MonthChartCount = 10;
// At most this many months (the newest) are drawn.
inline constexpr int MonthChartBars = 25;

// One point of a chart series: the month's figure of chart k.
struct IChartPointSource : IInterface
{
    ZQ_IID(IInterface, "{0E7C1A52-5B8F-4C39-A7E1-3F2C8D6B9A14}")
    // The figure of chart k as a plain number; 0 outside 1..10.
    virtual double GetPointValue(int k) = 0;
    virtual QString GetPointLabel() = 0;
};

// One month's figures as the monthly function gives them, with the book's opening amounts added.
class TYMMoneyElement : public TInterfacedObject, public IAccountBookSyntax, public IImageAble
{
    ZQ_INTERFACES(TInterfacedObject, IAccountBookSyntax, IImageAble)
public:
    Ref<ISqlAccountBookElement> GetAccountBook() override { return book_; }
    HResult SetAccountBook(ISqlAccountBookElement *book) override
    {
        book_ = Ref<ISqlAccountBookElement>(book);
        return S_OK;
    }
    Guid GetImageKindID() override { return GUID_AllYMMoney; }
    int GetImageIndex() override { return 0; }

    int Year = 0, Month = 0;
    Currency IAmount, OAmount, RAmount, PAmount, RECV, PAY, FUNDS, CAmount, IDisAmount, ODisAmount;
    // The month's fund vouchers: income less expense.
    Currency JAmount;
    QString className() const override { return QStringLiteral("TYMMoneyElement"); }

private:
    Ref<ISqlAccountBookElement> book_;
};

// The gross profit on sales of every month, read in one statement when first asked; shared by the
// list and its month rows, so a month page opened from the list outlives a reload of the list.
class TMonthProfits
{
public:
    explicit TMonthProfits(ISqlAccountBookElement *book) : book_(book) {}
    // nullopt when the book cannot be read.
    std::optional<Currency> Of(int year, int month);

private:
    WeakRef<ISqlAccountBookElement> book_;
    std::optional<QHash<int, Currency>> values_;
};

// The month as a list row, a page and a chart point.
class TAdvYMMoneyElement : public TYMMoneyElement,
                           public IListItemEx,
                           public IHrefElement,
                           public IViewElement,
                           public IChartPointSource
{
    ZQ_INTERFACES(TYMMoneyElement, IListItemEx, IHrefElement, IViewElement, IChartPointSource)
public:
    explicit TAdvYMMoneyElement(std::shared_ptr<TMonthProfits> profits) : profits_(std::move(profits)) {}

    Guid GetID() override { return GUID_NULL; }
    QString GetCaption() override;
    QString GetHint() override;
    QString GetTypeCaption() override { return QStringLiteral("月度经营"); }
    QString GetHref() override { return {}; }
    QString GetImageURL() override { return QStringLiteral("res://kestromaui.dll/AGREEMENTELEMENT.BMP"); }

    int GetViewKind() override { return vkHtml; }
    QVariant GetViewContent() override { return GetPageHtml(); }
    Guid GetKindID() override { return GUID_NULL; }
    Ref<ISynchronizationAble> GetSynchronization() override { return {}; }
    Ref<IUIConnectionPoint> GetConnectionPoint() override { return {}; }

    ZQ_COLUMN_TABLE_ROW()
    static const TColumnTable<TAdvYMMoneyElement> &Columns();

    double GetPointValue(int k) override;
    QString GetPointLabel() override;

    // The month page, filled anew at every request.
    QString GetPageHtml();
    // The month's gross profit on sales before discounts (G); 0 when it cannot be read.
    Currency GrossProfit();
    // "利润/百分比" of the page: profit after sales discounts and its margin on cost; concealed from
    // a user who may not see purchase costs.
    QString ProfitText();
    bool CostsShown();
    // "销售优惠/百分比": the sales discounts and their share of the month's sales.
    QString SalesDiscountText();
    // The funds at the month's end as the month before left them and the month's money moved.
    TFunds Funds() const;
    // The three parts sold most in the month, and the three customers who paid most, as link
    // tables; "Err" when the book cannot be read.
    QString BestSellersTable();
    QString BestPayersTable();

    // The month's stock value (V) and best-seller text (BS) are not computed.
    Currency V;
    QString BS;
    QString className() const override { return QStringLiteral("TAdvYMMoneyElement"); }

private:
    // The condition on a date column over the whole month.
    QString monthCondition(const QString &column, QVariantList &values);
    std::shared_ptr<TMonthProfits> profits_;
};

class TYMMoneyCollection : public TDBCollection
{
public:
    QString className() const override { return QStringLiteral("TYMMoneyCollection"); }
};

class TAllYMMoney : public TYMMoneyCollection, public IHrefElement, public IChartSource
{
    ZQ_INTERFACES(TYMMoneyCollection, IHrefElement, IChartSource)
public:
    TAllYMMoney() { SetID(GUID_AllYMMoney); }
    Guid GetID() override { return TDBCollection::GetID(); }
    QString GetCaption() override { return QStringLiteral("月度经营历程"); }
    QString GetHint() override { return QStringLiteral("月度经营历程"); }
    QString GetTypeCaption() override { return QStringLiteral("报表"); }
    QString GetImageURL() override { return QStringLiteral("res://kestromaui.dll/FOLDER_REPORT.BMP"); }
    QString GetHref() override;
    TBoundStatement GetListStatement() override;
    HResult CreateItemFromFields(IRecordset *fields, Ref<IInterface> &element) override;
    HResult SetAccountBook(ISqlAccountBookElement *book) override;

    HResult FillSeries(TChartSeries &series, int index) override;
    QString GetSeriesTitle(int index) override;

    // The month rows as loaded, newest first.
    QList<Ref<TAdvYMMoneyElement>> Months();
    QString className() const override { return QStringLiteral("TAllYMMoney"); }

private:
    // The book's opening amounts, asked once per load instead of once per month.
    struct Openings
    {
        Currency receivable, payable, cash;
    };
    std::optional<Openings> openings_;
    std::shared_ptr<TMonthProfits> profits_;
};

// "月度经营图表": the ten charts of the monthly figures, drawn into pictures of a private temporary
// folder and embedded in the page, so the page shows them wherever it is displayed or printed.
class TChartHttpPageElement : public TDBDynHtmlPageELement, public IHrefElement, public IRefreshAble
{
    ZQ_INTERFACES(TDBDynHtmlPageELement, IHrefElement, IRefreshAble)
public:
    TChartHttpPageElement();

    HResult DoLoad() override;
    void TransformHtml(const QString &text, QString &page) override;
    HResult Refresh() override;

    Guid GetID() override { return TDBDynHtmlPageELement::GetID(); }
    QString GetCaption() override { return QStringLiteral("月度经营图表"); }
    QString GetHint() override { return QStringLiteral("包括：\r\n各月度经营状况比较"); }
    QString GetTypeCaption() override { return QStringLiteral("报表"); }
    QString GetHref() override;
    QString GetImageURL() override { return QStringLiteral("res://kestromaui.dll/FOLDER_REPORT.BMP"); }
    // The picture file of chart k of the last build (empty before the first).
    QString ChartFile(int k) const;
    QString className() const override { return QStringLiteral("TChartHttpPageElement"); }

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

} // namespace zq
