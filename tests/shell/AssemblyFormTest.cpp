// An assembly entered from the main window as a dealer enters it: the "装配单" button opens the
// form, the kit is picked by its number and priced at its assembly cost, the raw parts are
// computed from its assembly model, the draft is stored without touching stock, reopened from its
// page and posted, and the posted assembly prints both tables.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPdfWriter>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "forms/documents/AssemblyForm.h"
#include "framework/comm/DocumentIntf.h"
#include "framework/comm/MasterDataIntf.h"
#include "widgets/AdvDrawGrid.h"
#include "widgets/ElementEdit.h"
#include "widgets/MoneyEdit.h"
#include "widgets/preview/PrintPreview.h"
#include "shell/EmbedWeb.h"
#include "support/windows/FormInput.h"
#include "support/windows/GridInput.h"
#include "support/windows/InputHelpers.h"
#include "support/windows/MainWindowFixture.h"
#include "support/PdfOutput.h"

using namespace zq;

namespace {

class AssemblyFormTest : public zq::test::MainWindowFixture
{
protected:
    void TearDown() override
    {
        TFmVoucher::SetRunner({});
        MainWindowFixture::TearDown();
    }
    Guid part(const QString &code, const QString &name, int inPrice)
    {
        const Guid id = Guid::create();
        exec(QStringLiteral("insert into EWare (IID,PathIID,SerialCode,WareName,UnitName,InPrice,OutPrice) "
                            "values ('%1','%2','%3','%4','个',%5,%5)")
                 .arg(id.toString(), GUID_ModuleWare.toString(), code, name)
                 .arg(inPrice));
        return id;
    }
    void receive(const Guid &ware, int quantity, int price)
    {
        exec(QStringLiteral(
                 "insert into RWareIn (IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID,ProviderIID,"
                 "VrDate) values ('%1','%2','%3',%4,%5,'%6','%7','2024-01-01 00:00:00.000')")
                 .arg(Guid::create().toString(), Guid::create().toString(), ware.toString())
                 .arg(quantity)
                 .arg(price)
                 .arg(room1.toString(), GUID_NULL.toString()));
    }
    // Parts A-1 (5 in the first room at 8) and B-2 (3 at 4), the kit K-9 made of 2 A and 1 B at
    // an assembly cost of 30, and a second room for the kits.
    void fillBook()
    {
        a = part(QStringLiteral("A-1"), QStringLiteral("机油滤清器"), 8);
        b = part(QStringLiteral("B-2"), QStringLiteral("密封圈"), 4);
        kit = part(QStringLiteral("K-9"), QStringLiteral("滤清器总成"), 25);
        const QString model =
            QStringLiteral("<Wareset><WareRow IID=\"%1\" WareIID=\"%2\" Number=\"2\" PerPrice=\"8\" "
                           "UnitName=\"个\"/><WareRow IID=\"%3\" WareIID=\"%4\" Number=\"1\" PerPrice=\"4\" "
                           "UnitName=\"个\"/></Wareset>")
                .arg(Guid::create().toString(), a.toString(), Guid::create().toString(), b.toString());
        exec(QStringLiteral("update EWare set IsAssembly=1,AssemblyCostPrice=30,AssemblyFromXml='%1' where "
                            "IID='%2'")
                 .arg(model, kit.toString()));
        room2 = Guid::create();
        exec(QStringLiteral("insert into EStoreRoom (IID,StoreRoomName) values ('%1','成品库')")
                 .arg(room2.toString()));
        auto zq = query<IZqAccountBookElement>(window->GetAccountBook());
        Ref<IInterfaceList> rooms = zq->GetStoreRooms();
        ASSERT_TRUE(rooms && rooms->GetCount() >= 2);
        room1 = query<IStoreRoomElement>(rooms->Get(0))->GetID();
        if (room1 == room2)
            room1 = query<IStoreRoomElement>(rooms->Get(1))->GetID();
        receive(a, 5, 8);
        receive(b, 3, 4);
    }
    // Part code and quantity of each line that has a part.
    static QStringList linesOf(IWareSet *set)
    {
        QStringList out;
        Ref<IInterfaceList> items = set ? set->GetItems() : Ref<IInterfaceList>();
        for (int i = 0; items && i < items->GetCount(); ++i) {
            Ref<IWareRow> line = query<IWareRow>(items->Get(i));
            if (line && line->GetWare())
                out << line->GetWare()->GetSerialCode() + QStringLiteral("x") + line->GetNumber().toString();
        }
        return out;
    }
    double stock(const Guid &ware, const Guid &room)
    {
        const QString sql = QStringLiteral("select coalesce(sum(Amount),0) from %1 where WareIID='%2' and "
                                           "StoreRoomIID='%3'");
        return value(sql.arg(QStringLiteral("RWareIn"), ware.toString(), room.toString())).toDouble() -
               value(sql.arg(QStringLiteral("RWareOut"), ware.toString(), room.toString())).toDouble();
    }

    Guid a, b, kit, room1, room2;
};

TEST_F(AssemblyFormTest, KitPickedRawPartsComputedDraftReopenedPostedAndPrinted)
{
    ASSERT_TRUE(openNewBook());
    ASSERT_NO_FATAL_FAILURE(fillBook());
    window->show();
    QPushButton *button = newButton("acAssembly");
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isEnabled());
    const QString rawRoom =
        query<IElement>(query<IZqAccountBookElement>(window->GetAccountBook())->GetStoreRoom(room1))
            ->GetCaption();

    int shown = 0;
    TFmVoucher::SetRunner([&](TFmVoucher &form) {
        ++shown;
        auto &f = dynamic_cast<TFmAssembly &>(form);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("装配单"));
        EXPECT_FALSE(f.EPartner->isVisible()) << "an assembly has no counterpart";
        EXPECT_FALSE(f.ESN->text().isEmpty());
        input::selectRoom(f.EDstStoreRoom_Name, QStringLiteral("成品库"));
        input::selectRoom(f.ESrcStoreRoom_Name, rawRoom);
        f.OkClicked();
        EXPECT_EQ(f.BalloonText, QStringLiteral("成品清单无条目或清单数量为0。"));

        input::typeInCell(f.ToGrid, 1, 1, QStringLiteral("K-9"));
        const int qty = input::lineColumn(f.Lines().get(), QStringLiteral("数量"));
        input::typeInCell(f.ToGrid, qty, 1, QStringLiteral("2"));
        f.UpdateLineTotals();
        EXPECT_EQ(f.LbSum->text(), QStringLiteral("60")) << "2 kits at the assembly cost 30";
        // The total follows a typed quantity at once.
        input::typeInCellNow(f.ToGrid, qty, 1, QStringLiteral("3"));
        EXPECT_EQ(f.LbSum->text(), QStringLiteral("90"));
        input::typeInCellNow(f.ToGrid, qty, 1, QStringLiteral("2"));
        EXPECT_EQ(f.LbSum->text(), QStringLiteral("60"));
        f.OkClicked();
        EXPECT_EQ(f.BalloonText, QStringLiteral("原料清单内容或清单数量为0。"));

        // Hidden, the raw-part grid comes back for the check; computed, it holds the model times 2.
        f.AcShowSrc->trigger();
        EXPECT_EQ(f.AcShowSrc->text(), QStringLiteral("显示原料配件明细>>"));
        EXPECT_FALSE(f.AcCaclSrcDetail->isVisible());
        f.OkClicked();
        EXPECT_TRUE(f.AcShowSrc->isChecked());
        EXPECT_EQ(f.AcShowSrc->text(), QStringLiteral("隐藏原料配件明细<<"));
        f.AcCaclSrcDetail->trigger();
        EXPECT_EQ(linesOf(f.RawLines().get()),
                  (QStringList{QStringLiteral("A-1x4"), QStringLiteral("B-2x2")}));
        f.EAssemblyCharge->SetValue(Currency(20));
        input::grabToPng(&f, QStringLiteral("assembly-form.png"));
        input::saveMenu(f, QStringLiteral("存为草稿(&D)"));
    });
    input::click(button);
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(value(QStringLiteral("select Status from VAssembly")).toInt(), -1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from RWareOut")).toInt(), 0) << "a draft moves nothing";
    EXPECT_EQ(value(QStringLiteral("select count(*) from VCharge")).toInt(), 0);

    // Reopened from its page, it shows what was stored and is posted without a question.
    const QString path = QStringLiteral("%1.items[%2]")
                             .arg(GUID_AssemblyManager.toString(),
                                  value(QStringLiteral("select IID from VAssembly")).toString());
    ASSERT_TRUE(navigate(path));
    EXPECT_TRUE(window->EmbedWB()->toPlainText().contains(QStringLiteral("装配草稿")));
    TFmVoucher::SetRunner([&](TFmVoucher &form) {
        ++shown;
        auto &f = dynamic_cast<TFmAssembly &>(form);
        EXPECT_EQ(linesOf(f.RawLines().get()),
                  (QStringList{QStringLiteral("A-1x4"), QStringLiteral("B-2x2")}));
        EXPECT_EQ(linesOf(f.Lines().get()), QStringList{QStringLiteral("K-9x2")});
        EXPECT_EQ(f.EAssemblyCharge->Value(), Currency(20));
        EXPECT_EQ(f.EDstStoreRoom_Name->currentText(), QStringLiteral("成品库"));
        // More of A than its room holds: the posting asks, naming the line; no keeps the entry in
        // the form at its line, to be corrected.
        const int qty = input::lineColumn(f.RawLines().get(), QStringLiteral("数量"));
        input::typeInCell(f.FromGrid, qty, 1, QStringLiteral("9"));
        answerer->QueueMessageBox(IDNO);
        input::saveMenu(f, QStringLiteral("单据过帐(&P)"));
        ASSERT_FALSE(answerer->Asked.isEmpty());
        EXPECT_TRUE(answerer->Asked.back().Text.contains(QStringLiteral("库存:5  本单数量:9")))
            << answerer->Asked.back().Text.toStdString();
        EXPECT_EQ(f.FromGrid->Row(), 1);
        EXPECT_TRUE(f.isVisible());
        input::typeInCell(f.FromGrid, qty, 1, QStringLiteral("4"));
        input::saveMenu(f, QStringLiteral("单据过帐(&P)"));
    });
    answerer->Asked.clear();
    ASSERT_NO_FATAL_FAILURE(pageCommand(QStringLiteral("编辑(&E)")));
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(answerer->Asked.size(), 1) << "asked once, and not again when the corrected one is posted";
    EXPECT_EQ(value(QStringLiteral("select Status from VAssembly")).toInt(), 0);
    EXPECT_EQ(stock(a, room1), 1);
    EXPECT_EQ(stock(b, room1), 1);
    EXPECT_EQ(stock(kit, room2), 2);
    EXPECT_EQ(value(QStringLiteral("select PerPrice from RWareIn where WareIID='%1'").arg(kit.toString()))
                  .toDouble(),
              30);
    EXPECT_EQ(value(QStringLiteral("select Amount from VCharge")).toDouble(), 20);

    ASSERT_TRUE(navigate(path));
    input::grabToPng(window.get(), QStringLiteral("assembly-page.png"));
    const QString page = window->EmbedWB()->toPlainText();
    EXPECT_TRUE(page.contains(QStringLiteral("K-9"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("成品库"))) << page.toStdString();

    auto printable = query<IPrintAble>(current());
    ASSERT_TRUE(printable);
    TPrintPreview preview;
    QDir().mkpath(QStringLiteral("/tmp/w210asm-pics"));
    const QString file = QStringLiteral("/tmp/w210asm-pics/assembly-from-window.pdf");
    {
        QPdfWriter writer(file);
        preview.SetPrinter(&writer);
        preview.DirectPrint = true;
        ASSERT_EQ(printable->Print(&preview, nullptr), S_OK);
        preview.SetPrinter(nullptr);
    }
    const QStringList pages = zq::test::PdfPageTexts(file);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("成品库房(入):成品库"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("原料库房(出):") + rawRoom)) << pages[0].toStdString();
    EXPECT_FALSE(
        QImage(zq::test::PdfPagePng(file, 1, QStringLiteral("/tmp/w210asm-pics/assembly-from-window"), 80))
            .isNull());

    // Voided from its page: both sides and the charge go back.
    answerer->QueueMessageBox(IDYES);
    ASSERT_NO_FATAL_FAILURE(pageCommand(QStringLiteral("作废(&D)")));
    EXPECT_EQ(value(QStringLiteral("select Status from VAssembly")).toInt(), -5);
    EXPECT_EQ(stock(a, room1), 5);
    EXPECT_EQ(stock(kit, room2), 0);
    EXPECT_EQ(value(QStringLiteral("select Status from VCharge")).toInt(), -5);
}

// A kit's assembly model costs its parts and a fee (K-9: 30 = parts 2 x 8 + 1 x 4, fee 10): the
// form charges the kits' fee as it prices them at the model's cost, so the kits' value enters the
// book with its expense; a charge the dealer typed stays.
TEST_F(AssemblyFormTest, TheChargeTakesTheKitsModelFeeUntilTheDealerTypesAnother)
{
    ASSERT_TRUE(openNewBook());
    ASSERT_NO_FATAL_FAILURE(fillBook());
    window->show();
    QPushButton *button = newButton("acAssembly");
    ASSERT_TRUE(button);
    const QString rawRoom =
        query<IElement>(query<IZqAccountBookElement>(window->GetAccountBook())->GetStoreRoom(room1))
            ->GetCaption();
    int shown = 0;
    // The form follows its lines while the program is idle (a timer).
    const auto settle = [] {
        QEventLoop loop;
        QTimer::singleShot(400, &loop, &QEventLoop::quit);
        loop.exec();
    };
    TFmVoucher::SetRunner([&](TFmVoucher &form) {
        ++shown;
        auto &f = dynamic_cast<TFmAssembly &>(form);
        input::selectRoom(f.EDstStoreRoom_Name, QStringLiteral("成品库"));
        input::selectRoom(f.ESrcStoreRoom_Name, rawRoom);
        EXPECT_EQ(f.EAssemblyCharge->Value(), Currency());
        input::typeInCell(f.ToGrid, 1, 1, QStringLiteral("K-9"));
        const int qty = input::lineColumn(f.Lines().get(), QStringLiteral("数量"));
        input::typeInCell(f.ToGrid, qty, 1, QStringLiteral("2"));
        settle();
        EXPECT_EQ(f.EAssemblyCharge->Value(), Currency(20)) << "2 kits at a fee of 10";
        input::typeInCell(f.ToGrid, qty, 1, QStringLiteral("1"));
        settle();
        EXPECT_EQ(f.EAssemblyCharge->Value(), Currency(10));
        f.AcCaclSrcDetail->trigger();
        input::grabToPng(&f, QStringLiteral("assembly-form-fee.png"));
        input::saveMenu(f, QStringLiteral("单据过帐(&P)"));
    });
    input::click(button);
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(value(QStringLiteral("select Status from VAssembly")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select Amount from VCharge")).toDouble(), 10);
    // The kit entered at 30 and its parts left at 20: the fee of 10 is the charge.
    EXPECT_EQ(value(QStringLiteral("select PerPrice from RWareIn where WareIID='%1'").arg(kit.toString()))
                  .toDouble(),
              30);

    // A charge typed by hand is kept when the kits change.
    TFmVoucher::SetRunner([&](TFmVoucher &form) {
        ++shown;
        auto &f = dynamic_cast<TFmAssembly &>(form);
        input::selectRoom(f.EDstStoreRoom_Name, QStringLiteral("成品库"));
        input::selectRoom(f.ESrcStoreRoom_Name, rawRoom);
        input::typeInCell(f.ToGrid, 1, 1, QStringLiteral("K-9"));
        settle();
        EXPECT_EQ(f.EAssemblyCharge->Value(), Currency(10));
        f.EAssemblyCharge->SetValue(Currency(15));
        const int qty = input::lineColumn(f.Lines().get(), QStringLiteral("数量"));
        input::typeInCell(f.ToGrid, qty, 1, QStringLiteral("2"));
        settle();
        EXPECT_EQ(f.EAssemblyCharge->Value(), Currency(15));
        f.reject();
    });
    input::click(button);
    EXPECT_EQ(shown, 2);
}

} // namespace
