#include <gtest/gtest.h>

#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QTemporaryDir>

#include "widgets/BarChart.h"

using namespace zq;

namespace {

// Monthly figures with Chinese category labels; chart 1 exists, every other index does not.
class Months : public TInterfacedObject, public IChartSource
{
    ZQ_INTERFACES(TInterfacedObject, IChartSource)
public:
    QList<double> values{1200, 800, -300, 4500, 2600, 0};
    HResult FillSeries(TChartSeries &series, int index) override
    {
        if (index != 1)
            return S_FALSE;
        series.Values = values;
        series.Labels = QStringList{"一月", "二月", "三月", "四月", "五月", "六月"}.mid(0, values.size());
        return S_OK;
    }
    QString GetSeriesTitle(int index) override { return QStringLiteral("月销售额"); }
};

int pixelsOf(const QImage &image, QRgb color)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF);
    return n;
}

// Dark pixels of text (axis labels) below the plot area.
int darkPixelsBelow(const QImage &image, int top)
{
    int n = 0;
    for (int y = top; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) < 140;
    return n;
}

TEST(DrawBarChartToFile, WritesAPictureOfTheRequestedSizeWithTheBars)
{
    // Without a CJK font the month labels would be empty boxes.
    bool cjk = false;
    for (const QString &family : QFontDatabase::families())
        cjk = cjk || family.contains(QStringLiteral("CJK"));
    EXPECT_TRUE(cjk);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("chart1.png"));
    auto source = make<Months>();
    ASSERT_EQ(DrawBarChartToFile(source.get(), 1, file, QSize(640, 320)), S_OK);

    QImage image(file, "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(640, 320));
    // Five bars of some height in the series colour, and text and axes besides white.
    EXPECT_GT(pixelsOf(image, BarChartColor), 640 * 320 / 50);
    // The axes are laid out and labelled although the chart is never shown.
    EXPECT_GT(darkPixelsBelow(image, 320 * 85 / 100), 100);

    // A taller first month makes more bar pixels: the values reach the picture.
    source->values[0] = 4500;
    const QString second = dir.filePath(QStringLiteral("chart2.png"));
    ASSERT_EQ(DrawBarChartToFile(source.get(), 1, second, QSize(640, 320)), S_OK);
    EXPECT_GT(pixelsOf(QImage(second, "PNG"), BarChartColor), pixelsOf(image, BarChartColor));
}

TEST(DrawBarChartToFile, AnswersTheSourcesRefusalAndWritesNothing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("chart7.png"));
    auto source = make<Months>();
    EXPECT_EQ(DrawBarChartToFile(source.get(), 7, file), S_FALSE);
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST(DrawBarChartToFile, BadArgumentsAndUnwritableFilesFail)
{
    QTemporaryDir dir;
    auto source = make<Months>();
    EXPECT_EQ(DrawBarChartToFile(nullptr, 1, dir.filePath(QStringLiteral("a.png"))), E_POINTER);
    EXPECT_EQ(DrawBarChartToFile(source.get(), 1, QString()), E_INVALIDARG);
    EXPECT_EQ(DrawBarChartToFile(source.get(), 1, dir.filePath(QStringLiteral("a.png")), QSize(0, 100)),
              E_INVALIDARG);
    // A missing folder: the failure is reported, not hidden behind the source's 0.
    EXPECT_EQ(DrawBarChartToFile(source.get(), 1, dir.filePath(QStringLiteral("no/such/a.png"))), E_FAIL);
}

} // namespace
