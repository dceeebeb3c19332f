/*
 * Checks helpers that focus a control, paint gradients and zigzag lines and attach a completer,
 * then the platform check. Painting goes to an in-memory image whose pixels are compared, so no
 * window is needed for it.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCompleter>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTabWidget>
#include <QVBoxLayout>

#include "framework/comm/PlatformCheck.h"
#include "framework/comm/WidgetHelpers.h"
#include "widgets/FormHelpers.h"

using namespace zq;

namespace {

TEST(WidgetHelpers, FocusBringsItsTabForward)
{
    QTabWidget tabs;
    auto *first = new QWidget;
    auto *second = new QWidget;
    // The edit sits on the page that is not current, so FocusControl has to switch the tab page
    // before the edit can take the focus.
    auto *edit = new QLineEdit(second);
    new QVBoxLayout(second);
    second->layout()->addWidget(edit);
    tabs.addTab(first, "1");
    tabs.addTab(second, "2");
    tabs.show();
    ASSERT_EQ(tabs.currentIndex(), 0);
    EXPECT_TRUE(FocusControl(edit));
    EXPECT_EQ(tabs.currentIndex(), 1);

    // A disabled control and a null pointer are both answered with false.
    edit->setEnabled(false);
    tabs.setCurrentIndex(0);
    EXPECT_FALSE(FocusControl(edit));
    EXPECT_FALSE(FocusControl(nullptr));
}

TEST(WidgetHelpers, DrawingAndCompletion)
{
    QImage img(40, 10, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter p(&img);
        GradientFillRect(p, QColor(0, 0, 0), QColor(255, 255, 255), 0, QRect(0, 0, 40, 10));
    }
    EXPECT_LT(qRed(img.pixel(1, 5)), qRed(img.pixel(38, 5))); // left to right
    EXPECT_EQ(img.pixel(20, 0), img.pixel(20, 9));
    {
        QPainter p(&img);
        GradientFillRect(p, QColor(0, 0, 0), QColor(255, 255, 255), 1, QRect(0, 0, 40, 10));
    }
    EXPECT_LT(qRed(img.pixel(20, 0)), qRed(img.pixel(20, 9))); // top to bottom

    img.fill(Qt::white);
    {
        QPainter p(&img);
        const QPen pen(Qt::blue);
        p.setPen(pen);
        DrawZigzagLine(p, Qt::red, QRect(0, 0, 40, 4));
        EXPECT_EQ(p.pen().color(), QColor(Qt::blue));   // pen restored
        DrawZigzagLine(p, Qt::red, QRect(0, 0, 40, 0)); // no height: nothing, no crash
    }
    EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::red));
    // The line drops from (0,0) at 45 degrees to top plus height, so a height of 4 reaches (4,4),
    // one row below the rectangle's last row, 3.
    EXPECT_EQ(img.pixelColor(4, 4), QColor(Qt::red));

    QLineEdit edit;
    EXPECT_EQ(
        EnableAutoComplete(&edit, {QStringLiteral("bj2024-3-5")}, acoAutoSuggest | acoUpDownKeyDropsList),
        S_OK);
    ASSERT_NE(edit.completer(), nullptr);
    EXPECT_EQ(edit.completer()->model()->rowCount(), 1);
    // A null edit also returns S_OK, so the result alone does not tell a caller that a completer
    // was attached.
    EXPECT_EQ(EnableAutoComplete(nullptr, {}, 33), S_OK);
}

// A widget application with both database clients installed shows pages: the platform check passes.
TEST(PlatformCheck, APageViewInAWidgetApplication)
{
    QString v;
    GetPageViewVersion(v);
    EXPECT_TRUE(VersionAtLeast(v, 6, 0)) << v.toStdString();
    EXPECT_TRUE(CheckPlatform());
}

} // namespace
