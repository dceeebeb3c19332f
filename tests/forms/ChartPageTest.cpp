// The monthly figures drawn as charts (the chart page draws through the charts library's widgets),
// off screen.
#include "reports/FiguresFixture.h"

namespace zq::test {
namespace {

// The charts take the month rows oldest at the left; only indexes 1 to 10 exist.
TEST_P(AnalysisTest, ChartPageDrawsTheMonthsAsBars)
{
    auto list = make<TAllYMMoney>();
    months(list.get());
    TChartSeries series;
    EXPECT_EQ(list->FillSeries(series, 6), S_OK);
    ASSERT_EQ(series.Values.size(), 2);
    EXPECT_EQ(series.Values[0], 400.0);
    EXPECT_EQ(series.Values[1], 430.0);
    EXPECT_EQ(list->FillSeries(series, 1), S_OK);
    EXPECT_EQ(series.Values.value(1), 320.0); // profit after the sales discount
    EXPECT_EQ(list->FillSeries(series, 11), S_FALSE);
    EXPECT_EQ(list->GetSeriesTitle(11), QStringLiteral("无效"));

    // The page, through the business folder, draws all ten even before the list was shown.
    Ref<IInterface> element = book->ResolvePath(QStringLiteral(
        "{0BC7D684-86AD-47CB-A19C-0AADBA112B3D}.folders[{7076E435-FD84-4ECF-8CA2-C818B8BD23E3}]"));
    Ref<IViewElement> view = query<IViewElement>(element);
    ASSERT_TRUE(view);
    ASSERT_EQ(view->GetSynchronization()->Synchronize(0, nullptr), S_OK);
    const QString page = view->GetViewContent().toString();
    EXPECT_EQ(page.count(QStringLiteral("<img ")), 10);
    EXPECT_EQ(page.count(QStringLiteral("src=\"data:image/png;base64,")), 10);
    EXPECT_LT(page.indexOf(QStringLiteral("各月利润")), page.indexOf(QStringLiteral("各月费用")));
    auto *chartPage = dynamic_cast<TChartHttpPageElement *>(view.get());
    ASSERT_TRUE(chartPage);
    QImage sales(chartPage->ChartFile(6), "PNG");
    ASSERT_FALSE(sales.isNull());
    if (const QString out = qEnvironmentVariable("ZQ_CHART_PNG"); !out.isEmpty())
        sales.save(out);
}

INSTANTIATE_TEST_SUITE_P(Engines, AnalysisTest, testing::Values(Engine::Sqlite, Engine::Postgres),
                         EngineName);

} // namespace
} // namespace zq::test
