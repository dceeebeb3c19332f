// The line grid of the receipt and issue forms as a dealer leaves it: a line typed up to its
// total, the counterpart typed but not chosen, 确定 refused. The grid may have scrolled to show the
// total, but never so that the column at its left edge starts under the row numbers, where a part
// number loses its first characters.
#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

#include "forms/documents/TradeForm.h"
#include "widgets/AdvDrawGrid.h"
#include "widgets/ElementEdit.h"
#include "support/windows/FormInput.h"
#include "support/windows/GridInput.h"
#include "support/windows/InputHelpers.h"
#include "support/LinesFixture.h"

namespace zq::test {
namespace {

using LinesFormScroll = InstalledTwoPartsTest;

// Where the column at the grid's left edge starts: 0 when it is whole.
int leftColumnStart(TAdvDrawGrid *grid)
{
    return grid->columnViewportPosition(grid->columnAt(0));
}

TEST_P(LinesFormScroll, ARefusedSaveLeavesThePartNumbersWhole)
{
    newWare(QStringLiteral("PJ009998"), Currency(8), Currency(15));
    struct Case
    {
        const char *shot;
        int width; // 660: the form's own size, too narrow for every column; 1100: wide enough
        QString partner;
        std::function<Ref<TTradeVoucher>()> newDoc;
    };
    const Case cases[] = {
        {"receipt-lines-660.png", 660, QStringLiteral("供货商"),
         [] { return Ref<TTradeVoucher>(make<TInStoreRoomElement>().get()); }},
        {"receipt-lines-1100.png", 1100, QStringLiteral("供货商"),
         [] { return Ref<TTradeVoucher>(make<TInStoreRoomElement>().get()); }},
        {"issue-lines-660.png", 660, QStringLiteral("客户"),
         [] { return Ref<TTradeVoucher>(make<TOutStoreRoomElement>().get()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shot);
        int runs = 0;
        TFmVoucher::SetRunner([&](TFmVoucher &form) {
            ++runs;
            auto &f = dynamic_cast<TFmTradeVoucher &>(form);
            f.resize(c.width, f.height());
            QApplication::processEvents();
            TAdvDrawGrid *grid = f.Grid;
            const int total = input::lineColumn(grid->RowSet().get(), QStringLiteral("合计"));
            ASSERT_GT(total, 0);
            input::typeInCell(grid, 1, 1, QStringLiteral("PJ009998"));
            input::typeInCell(grid, 5, 1, QStringLiteral("2"));
            input::typeInCell(grid, 6, 1, QStringLiteral("250"));
            ASSERT_EQ(grid->Col(), total) << "Enter after the price goes on to the total";

            f.EPartner->setFocus();
            input::keyClicks(f.EPartner, QStringLiteral("株洲"));
            input::click(f.BtOK);
            QApplication::processEvents();
            EXPECT_NE(f.result(), QDialog::Accepted);
            EXPECT_EQ(f.BalloonText,
                      QStringLiteral("[%1]不能为空。\r\n点击 %1... 标签按钮可进行选择输入。").arg(c.partner));
            input::grabToPng(&f, QString::fromLatin1(c.shot));

            const auto checkScrolled = [&](const char *when) {
                SCOPED_TRACE(when);
                ASSERT_GT(grid->viewport()->width(), grid->columnWidth(0));
                EXPECT_EQ(leftColumnStart(grid), 0)
                    << "the column at the left edge starts under the row numbers";
                EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualRect(grid->currentIndex())))
                    << "the total being typed is in view";
            };
            checkScrolled("after the refused save");
            // Back into the lines from the store room, as Tab takes a dealer there.
            f.EStoreRoom->setFocus();
            input::keyClick(f.EStoreRoom, Qt::Key_Tab);
            QApplication::processEvents();
            ASSERT_TRUE(grid->IsGridFocused());
            checkScrolled("back in the lines");
            f.reject();
        });
        Ref<TTradeVoucher> doc = c.newDoc();
        doc->SetAccountBook(book.get());
        doc->ClearFields();
        bool again = false;
        doc->EditWith(again, NewTradeForm(doc->Kind(), book.get()).get());
        TFmVoucher::SetRunner({});
        EXPECT_EQ(runs, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, LinesFormScroll, testing::Values(Engine::Sqlite), EngineName);

} // namespace
} // namespace zq::test
