// A dealer's second day with the document forms and the stock-take, as the window opens them:
// a receipt form's first size on the screen, its number columns showing five-digit and larger
// prices whole, an enlarged form's grid filled with rows and wider columns; the count typed
// straight into the stock-take dialog. CTest also runs these cases on a 1024 x 600 and a
// 1920 x 1080 offscreen screen; the pictures go to <temp>/zq-shots.
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

#include "forms/documents/TradeForm.h"
#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/CellText.h"
#include "framework/comm/MasterDataIntf.h"
#include "widgets/AdvDrawGrid.h"
#include "widgets/WareLineGrid.h"
#include "widgets/zAPIBalloon.h"
#include "forms/masterdata/FmRecord.h"
#include "forms/masterdata/FmWareInventory.h"
#include "support/windows/GridInput.h"
#include "support/windows/InputHelpers.h"
#include "support/windows/MainWindowFixture.h"

using namespace zq;

namespace {

QString screenSizeName()
{
    const QSize s = QGuiApplication::primaryScreen()->size();
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

class SecondDayFormsTest : public zq::test::MainWindowFixture
{
protected:
    void TearDown() override
    {
        TFmVoucher::SetRunner({});
        SetMasterDialogRunner({});
        MainWindowFixture::TearDown();
    }
    Ref<IZqAccountBookElement> book() { return query<IZqAccountBookElement>(window->GetAccountBook()); }
    // A provider and two parts: A-1 counted in decimals, B-2 in whole units.
    void fillBook()
    {
        exec(QStringLiteral("insert into EProvider (IID,PathIID,ProviderName,SerialCode) values ('%1','%2',"
                            "'株洲配件厂','P-01')")
                 .arg(Guid::create().toString(), GUID_ModuleProvider.toString()));
        exec(QStringLiteral(
                 "insert into EWare (IID,PathIID,SerialCode,WareName,UnitName,UnitisDecimal,InPrice,"
                 "OutPrice) values ('%1','%2','A-1','液压油','升',1,8,15)")
                 .arg(Guid::create().toString(), GUID_ModuleWare.toString()));
        exec(QStringLiteral(
                 "insert into EWare (IID,PathIID,SerialCode,WareName,UnitName,UnitisDecimal,InPrice,"
                 "OutPrice) values ('%1','%2','B-2','液压泵总成','台',0,4,9)")
                 .arg(Guid::create().toString(), GUID_ModuleWare.toString()));
    }
    Guid firstRoom()
    {
        Ref<IInterfaceList> rooms = book()->GetStoreRooms();
        for (int i = 0; rooms && i < rooms->GetCount(); ++i)
            if (Ref<IStoreRoomElement> room = query<IStoreRoomElement>(rooms->Get(i)))
                return room->GetID();
        return {};
    }
};

// The grid's rows reach its bottom, and no number or sum is wider than its column.
void expectGridFilledAndNumbersWhole(TAdvDrawGrid *grid, const QString &where)
{
    const std::string at = where.toStdString();
    EXPECT_GE(grid->RowCount() - 1, grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize())
        << at << ": rows down to the bottom of the grid";
    const QFontMetrics metrics(grid->font());
    for (int c = 1; c < grid->ColCount(); ++c) {
        if (!(grid->RowSet()->GetColFlags(c - 1) & (cfNumber | cfCurrency)))
            continue;
        for (int r = 1; r < grid->RowSet()->GetItems()->GetCount(); ++r) {
            const QString text = grid->CellText(c, r);
            EXPECT_GE(grid->columnWidth(c - 1), metrics.horizontalAdvance(text) + 2 * kCellTextInset + 1)
                << at << ": \"" << text.toStdString() << "\" under "
                << grid->RowSet()->GetColCaption(c - 1).toStdString();
        }
    }
    EXPECT_TRUE(grid->CellsNotShownWhole().isEmpty()) << at;
}

} // namespace

TEST_F(SecondDayFormsTest, ReceiptFormUsesTheScreenAndItsGridShowsLargePricesWholeAtAnySize)
{
    ASSERT_TRUE(openNewBook());
    ASSERT_NO_FATAL_FAILURE(fillBook());
    window->show();
    int shown = 0;
    TFmVoucher::SetRunner([&](TFmVoucher &form) {
        ++shown;
        auto &f = dynamic_cast<TFmTradeVoucher &>(form);
        // The first size: inside the screen, and a share of it on a large one.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_TRUE(area.contains(f.frameGeometry()));
        EXPECT_GE(f.width(), std::min(area.width(), std::max(660, int(area.width() * 0.7)) - 16));
        EXPECT_GE(f.height(), std::min(area.height(), std::max(453, int(area.height() * 0.7)) - 40));
        ASSERT_TRUE(f.ChoosePartner(QStringLiteral("株洲")));
        const int price = ColumnCaptioned(f.Grid->RowSet().get(), QStringLiteral("单价")) + 1;
        ASSERT_GT(price, 0);
        const struct
        {
            const char *part, *quantity, *price, *shown;
        } lines[] = {
            {"A-1", "3", "16500", "16,500.00"},
            {"B-2", "2", "1234567.89", "1,234,567.89"},
        };
        for (int i = 0; i < 2; ++i) {
            input::typeInCell(f.Grid, 1, i + 1, QString::fromUtf8(lines[i].part));
            input::typeInCell(f.Grid, f.Grid->Col(), i + 1, QString::fromUtf8(lines[i].quantity));
            input::typeInCell(f.Grid, price, i + 1, QString::fromUtf8(lines[i].price));
            EXPECT_EQ(f.Grid->CellText(price, i + 1), QString::fromUtf8(lines[i].shown));
        }
        f.Grid->HideEditor();
        QApplication::processEvents();
        expectGridFilledAndNumbersWhole(f.Grid, QStringLiteral("first size"));
        EXPECT_TRUE(input::grabToPng(&f, QStringLiteral("receipt-lines-first-%1.png").arg(screenSizeName())));

        // Enlarged to the screen: wider columns and more rows.
        QList<int> before;
        int widthBefore = 0;
        for (int c = 0; c < f.Grid->ColCount() - 1; ++c) {
            before << f.Grid->columnWidth(c);
            widthBefore += before.last();
        }
        const int rowsBefore = f.Grid->RowCount();
        f.setGeometry(area);
        QApplication::processEvents();
        expectGridFilledAndNumbersWhole(f.Grid, QStringLiteral("enlarged"));
        if (f.Grid->viewport()->width() > widthBefore) {
            for (int c = 0; c < before.size(); ++c)
                EXPECT_GT(f.Grid->columnWidth(c), before[c]) << "column " << c << " widens with the form";
        }
        if (f.height() > 453 + 40) {
            EXPECT_GT(f.Grid->RowCount(), rowsBefore) << "more rows fill the taller grid";
        }
        EXPECT_TRUE(
            input::grabToPng(&f, QStringLiteral("receipt-lines-enlarged-%1.png").arg(screenSizeName())));
    });
    input::click(newButton("acInStoreRoom"));
    EXPECT_EQ(shown, 1);
}

// Text that is no number, typed into a quantity or price cell, is refused where it is typed: the
// editor comes back to the cell with the text, the reason names the line and the cell, the line
// keeps its figure and the receipt cannot be saved until the cell is mended. A comma is read only
// as thousands grouping, as the money boxes and the imports read it.
TEST_F(SecondDayFormsTest, ACellThatHoldsNoNumberIsRefusedWhereItIsTypedAndTheReceiptIsNotSaved)
{
    ASSERT_TRUE(openNewBook());
    ASSERT_NO_FATAL_FAILURE(fillBook());
    window->show();
    const auto receipts = [&] { return value(QStringLiteral("select count(*) from VInStoreRoom")).toInt(); };
    const int before = receipts();
    bool ran = false;
    TFmVoucher::SetRunner([&](TFmVoucher &form) {
        ran = true;
        auto &f = dynamic_cast<TFmTradeVoucher &>(form);
        ASSERT_TRUE(f.ChoosePartner(QStringLiteral("株洲")));
        input::typeInCell(f.Grid, 1, 1, QStringLiteral("A-1"));
        const int quantity = ColumnCaptioned(f.Grid->RowSet().get(), QStringLiteral("数量")) + 1;
        const int price = ColumnCaptioned(f.Grid->RowSet().get(), QStringLiteral("单价")) + 1;
        input::typeInCell(f.Grid, quantity, 1, QStringLiteral("3"));
        input::typeInCell(f.Grid, price, 1, QStringLiteral("8"));
        Ref<IWareRow> line = query<IWareRow>(f.Grid->RowSet()->GetItems()->Get(0));
        ASSERT_TRUE(line);
        // Emptied, then typed, then Enter, as a person does.
        const auto type = [&](int col, const QString &text) {
            f.Grid->setFocus();
            ASSERT_TRUE(f.Grid->MoveTo(col, 1));
            f.Grid->ShowEditor();
            QLineEdit *editor = f.Grid->InplaceEditor();
            ASSERT_TRUE(editor);
            editor->selectAll();
            input::keyClick(editor, Qt::Key_Backspace);
            input::keyClicks(editor, text);
            input::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();
            QApplication::processEvents(); // the editor's way back to a refused cell
        };
        const QString range = QStringLiteral("超出可保存的范围(绝对值最大 900719925474.0991)");
        const struct
        {
            const char *typed;
            const char *problem;
        } refused[] = {
            {"abc", "\"abc\"不是数字"},
            {"NaN", "\"NaN\"不是数字"},
            {"inf", "\"inf\"不是数字"},
            {"1e400", nullptr}, // past the range
            {"1,5", "\"1,5\"中的逗号含义不明"},
            {"1.234,5", "\"1.234,5\"中的逗号含义不明"},
            {"12元", "\"12元\"不是数字"},
            {"0x10", "\"0x10\"不是数字"},
            {"--5", "\"--5\"不是数字"},
            {"٣", "\"٣\"不是数字"},
            {"", "不能为空"},
        };
        for (const int col : {quantity, price}) {
            const QString caption = f.Grid->RowSet()->GetColCaption(col - 1);
            for (const auto &c : refused) {
                const QString typed = QString::fromUtf8(c.typed);
                SCOPED_TRACE(caption.toStdString() + " " + typed.toStdString());
                ASSERT_NO_FATAL_FAILURE(type(col, typed));
                const QString expected =
                    QStringLiteral("第 1 行") + caption +
                    (c.problem ? QString::fromUtf8(c.problem) : QStringLiteral("\"%1\"%2").arg(typed, range));
                EXPECT_TRUE(f.Grid->LastRefusal().startsWith(expected))
                    << f.Grid->LastRefusal().toStdString();
                EXPECT_EQ(f.Grid->Col(), col) << "the cursor stays on the cell";
                EXPECT_EQ(f.Grid->Row(), 1);
                ASSERT_TRUE(f.Grid->InplaceEditor());
                EXPECT_EQ(f.Grid->InplaceEditor()->text(), typed) << "the text stays as typed";
                EXPECT_TRUE(f.Grid->RowSet()->GetCellFlags(col - 1, 0) & cfInvalid);
                // The line keeps its figures; the receipt is not saved while the cell holds the text.
                EXPECT_EQ(line->GetNumber(), col == quantity ? Currency(3) : Currency(4));
                EXPECT_EQ(line->GetPerPrice(), Currency(8));
                f.OkClicked();
                EXPECT_NE(f.result(), QDialog::Accepted);
                EXPECT_EQ(f.BalloonTitle, QStringLiteral("数据无效"));
                EXPECT_TRUE(f.BalloonText.startsWith(expected)) << f.BalloonText.toStdString();
            }
            if (col == quantity) {
                ASSERT_NO_FATAL_FAILURE(type(col, QStringLiteral("1,5")));
                EXPECT_TRUE(
                    input::grabToPng(&f, QStringLiteral("grid-refused-cell-%1.png").arg(screenSizeName())));
                // The reason stands beside the cell.
                TBalloonWindow *balloon = nullptr;
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *b = dynamic_cast<TBalloonWindow *>(w); b && b->isVisible())
                        balloon = b;
                ASSERT_TRUE(balloon);
                EXPECT_TRUE(input::grabToPng(
                    balloon, QStringLiteral("grid-refused-balloon-%1.png").arg(screenSizeName())));
            }
            // Mended: the cell takes a number again and the line its figure.
            ASSERT_NO_FATAL_FAILURE(type(col, col == quantity ? QStringLiteral("4") : QStringLiteral("7")));
            EXPECT_TRUE(f.Grid->LastRefusal().isEmpty());
            EXPECT_FALSE(f.Grid->RowSet()->GetCellFlags(col - 1, 0) & cfRefused);
        }
        // A unit past its 50 bytes is refused the same way, never cut.
        const int unit = ColumnCaptioned(f.Grid->RowSet().get(), QStringLiteral("单位")) + 1;
        ASSERT_NO_FATAL_FAILURE(type(unit, QString(26, QChar(u'箱'))));
        EXPECT_TRUE(
            f.Grid->LastRefusal().startsWith(QStringLiteral("第 1 行单位超过 50 个字节(有 52 个字节")))
            << f.Grid->LastRefusal().toStdString();
        EXPECT_EQ(f.Grid->Col(), unit);
        EXPECT_EQ(line->GetUnitName(), QStringLiteral("升"));
        ASSERT_NO_FATAL_FAILURE(type(unit, QStringLiteral("桶")));
        EXPECT_EQ(line->GetUnitName(), QStringLiteral("桶"));
        // Read as numbers: thousands grouping, full-width digits, an expression.
        const struct
        {
            int col;
            const char *typed;
            Currency value;
        } taken[] = {
            {quantity, "1,500", Currency(1500)},
            {price, "1,234,567.5", *Currency::parse(QStringLiteral("1234567.5"))},
            {quantity, "２*３", Currency(6)},
            {price, "9.5", *Currency::parse(QStringLiteral("9.5"))},
        };
        for (const auto &c : taken) {
            SCOPED_TRACE(c.typed);
            ASSERT_NO_FATAL_FAILURE(type(c.col, QString::fromUtf8(c.typed)));
            EXPECT_TRUE(f.Grid->LastRefusal().isEmpty()) << f.Grid->LastRefusal().toStdString();
            EXPECT_EQ(c.col == quantity ? line->GetNumber() : line->GetPerPrice(), c.value);
        }
        f.OkAsDraft();
        EXPECT_EQ(f.result(), QDialog::Accepted) << f.BalloonText.toStdString();
    });
    input::click(newButton("acInStoreRoom"));
    EXPECT_TRUE(ran);
    EXPECT_EQ(receipts(), before + 1);
    EXPECT_EQ(value(QStringLiteral("select WareNumber from VInStoreRoom")).toDouble(), 6);
}

TEST_F(SecondDayFormsTest, StockTakeTakesTheCountTypedIntoTheBoxInViewFromTheStart)
{
    ASSERT_TRUE(openNewBook());
    ASSERT_NO_FATAL_FAILURE(fillBook());
    window->show();
    const Guid room = firstRoom();
    ASSERT_FALSE(room.isNull());
    Ref<IWareElement> oil = book()->GetWareBySerialCode(QStringLiteral("A-1"));
    Ref<IWareElement> pump = book()->GetWareBySerialCode(QStringLiteral("B-2"));
    ASSERT_TRUE(oil && pump);
    // 100 of the oil in stock before the count.
    exec(book()->BuildStockTakeSQL(oil->GetID(), room, Currency(100), Currency(8),
                                   window->GetAccountBook()->GetBusinessDate(), QStringLiteral("盘点员")));
    oil->ClearCachedValues();
    const auto rowsOf = [&](const Ref<IWareElement> &ware) {
        return value(QStringLiteral("select count(*) from RWareIn where WareIID=%1").arg(lit(ware->GetID())))
            .toInt();
    };

    const struct
    {
        const char *what;
        Ref<IWareElement> ware;
        const char *typed;   // into the box that has the focus when the dialog opens
        const char *refused; // the message 确定 gives first, then "7" is typed instead
        double stock;        // after 确定
        int rowsAdded;
    } cases[] = {
        {"129.5 litres counted where 100 were", oil, "129.5", nullptr, 129.5, 1},
        {"the stock counted as it is writes nothing", oil, "129.5", nullptr, 129.5, 0},
        {"a fraction of a pump is refused, then 7 taken", pump, "129.5",
         "这个配件按整数计量，请输入整数的盘点数量。", 7, 1},
    };
    for (const auto &c : cases) {
        const int rowsBefore = rowsOf(c.ware);
        bool ran = false;
        onMasterForm<TFmWareInventory>([&](TFmWareInventory &d) {
            ran = true;
            ASSERT_EQ(d.Rows.size(), 1);
            const TFmWareInventory::Row &row = d.Rows[0];
            // The stock reads as a figure and takes no typing; the count box is there at once.
            EXPECT_TRUE(row.EOldStoreNum->isReadOnly());
            EXPECT_EQ(row.EOldStoreNum->focusPolicy(), Qt::NoFocus);
            EXPECT_NE(row.EOldStoreNum->palette().color(QPalette::Base),
                      row.ENewStoreNum->palette().color(QPalette::Base));
            EXPECT_TRUE(row.ENewStoreNum->isVisible());
            EXPECT_EQ(QApplication::focusWidget(), row.ENewStoreNum);
            EXPECT_EQ(row.Adjust->text(), QStringLiteral("调整库存>>"));
            EXPECT_TRUE(input::grabToPng(&d, QStringLiteral("stock-take-open-%1.png").arg(screenSizeName())));
            row.ENewStoreNum->selectAll();
            input::keyClicks(QApplication::focusWidget(), QString::fromUtf8(c.typed));
            EXPECT_EQ(row.ENewStoreNum->text(), QString::fromUtf8(c.typed)) << c.what;
            EXPECT_EQ(row.Adjust->text(), QStringLiteral("调整库存为<<"))
                << "typing the count adjusts the room";
            EXPECT_TRUE(
                input::grabToPng(&d, QStringLiteral("stock-take-typed-%1.png").arg(screenSizeName())));
            QPushButton *ok = d.findChild<QPushButton *>(QStringLiteral("BtOK"));
            answerer->Asked.clear();
            input::click(ok);
            if (c.refused) {
                EXPECT_EQ(d.result(), QDialog::Rejected) << c.what;
                ASSERT_FALSE(answerer->Asked.isEmpty()) << c.what;
                EXPECT_EQ(answerer->Asked.back().Text, QString::fromUtf8(c.refused));
                row.ENewStoreNum->selectAll();
                input::keyClicks(row.ENewStoreNum, QStringLiteral("7"));
                input::click(ok);
            }
            EXPECT_EQ(d.result(), QDialog::Accepted) << c.what;
        });
        EXPECT_EQ(c.ware->ShowInventoryDialog(), c.rowsAdded ? S_OK : S_FALSE) << c.what;
        EXPECT_TRUE(ran);
        EXPECT_EQ(rowsOf(c.ware) - rowsBefore, c.rowsAdded) << c.what;
        EXPECT_DOUBLE_EQ(c.ware->GetStoreRoomStockExact(room).toDouble(), c.stock) << c.what;
    }
    // The stock-take row as the books keep it: the difference, the room and who counted.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select Amount from RWareIn where WareIID=%1 and Amount<>100")
                               .arg(lit(oil->GetID())))
                         .toDouble(),
                     29.5);
    EXPECT_EQ(value(QStringLiteral("select Comments from RWareIn where WareIID=%1").arg(lit(pump->GetID())))
                  .toString(),
              QStringLiteral("Administrator"));
}
