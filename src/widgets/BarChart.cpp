#include "BarChart.h"

#include <algorithm>

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QValueAxis>

namespace zq {

HResult DrawBarChartToFile(IChartSource *source, int index, const QString &fileName, const QSize &size)
{
    if (!source)
        return E_POINTER;
    if (fileName.isEmpty() || size.isEmpty())
        return E_INVALIDARG;

    // The scene owns the chart, the chart owns series and axes.
    QGraphicsScene scene;
    auto *chart = new QChart;
    scene.addItem(chart);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    chart->setDropShadowEnabled(false);
    chart->resize(size);

    auto *series = new QBarSeries;
    auto *bars = new QBarSet(QString());
    bars->setColor(QColor::fromRgb(BarChartColor));
    bars->setBorderColor(QColor::fromRgb(BarChartColor));
    series->append(bars);
    series->setLabelsVisible(false);
    chart->addSeries(series);
    auto *categories = new QBarCategoryAxis;
    auto *values = new QValueAxis;
    chart->addAxis(categories, Qt::AlignBottom);
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(categories);
    series->attachAxis(values);

    TChartSeries figures;
    const HResult hr = source->FillSeries(figures, index);
    if (hr != S_OK)
        return hr;
    bars->setLabel(source->GetSeriesTitle(index));
    series->setName(source->GetSeriesTitle(index));
    for (qsizetype i = 0; i < figures.Values.size(); ++i) {
        bars->append(figures.Values[i]);
        categories->append(figures.Labels.value(i));
    }

    // Bars grow from zero: the range always holds it, and a flat series still gets some height.
    double lo = 0, hi = 0;
    for (QBarSet *set : series->barSets())
        for (int i = 0; i < set->count(); ++i) {
            lo = std::min(lo, set->at(i));
            hi = std::max(hi, set->at(i));
        }
    if (lo == hi)
        hi = lo + 1;
    values->setRange(lo, hi);
    values->applyNiceNumbers();

    // The axes are laid out on a posted request: do it now, the chart is never shown.
    if (QGraphicsLayout *layout = chart->layout())
        layout->activate();

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), QRectF(QPointF(0, 0), QSizeF(size)));
    }
    // Written whole or not at all: a page must never embed half a picture.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
        return E_FAIL;
    return hr;
}

} // namespace zq
