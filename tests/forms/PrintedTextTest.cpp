// Every kind of printed document, saved as PDF, gives back its texts as they were printed: the
// text a user searches or copies from the file is the part's number with its digits ("P001", not
// "P") and the ideographs themselves, never radicals that look alike (U+2F0A for 入, U+2F2F for 工).
#include <functional>

#include <QPdfWriter>

#include "support/LinesFixture.h"
#include "support/PdfOutput.h"

#include "documents/Assembly.h"
#include "documents/MoveWare.h"
#include "documents/Quotation.h"
#include "documents/TradeVoucher.h"

namespace zq::test {
namespace {

class PrintedTextTest : public InstalledTwoPartsTest
{
protected:
    void SetUp() override
    {
        InstalledTwoPartsTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // A number of a letter and digits, a name of the ideographs the faces share with radicals.
        tool = newWare(QStringLiteral("P001"), Currency(12), Currency(20));
        tool->SetValue(WareColumns().WareName, QStringLiteral("入库工具箱"));
        ASSERT_EQ(tool->Save(), S_OK);
        room2 = newRoom(QStringLiteral("二号库"));
        saveTradeDoc<TInStoreRoomElement>(vsPosted, room, partner,
                                          {{tool->GetID(), Currency(9), Currency(12)}});
    }
    template <class T> Ref<T> started()
    {
        auto d = make<T>();
        d->SetAccountBook(book.get());
        d->ClearFields();
        d->SN = d->NewSN();
        return d;
    }
    Entries toolLine() const { return {{tool->GetID(), Currency(3), Currency(20)}}; }

    Ref<TTestWare> tool;
    Guid room2;
};

TEST_P(PrintedTextTest, EveryDocumentKindGivesBackItsNumbersAndIdeographs)
{
    struct Case
    {
        const char *what;
        QStringList shown; // besides the title and the part's number and name
        std::function<Ref<IInterface>()> make;
    };
    const Case cases[] = {
        {"receipt",
         {QStringLiteral("仓位:一号库")},
         [&] {
             auto d = newTradeDoc<TInStoreRoomElement>(vsDraft, room, partner, toolLine());
             EXPECT_EQ(d->VoucherOp()->Save(), S_OK);
             return identity(static_cast<IVoucherElement *>(d.get()));
         }},
        {"issue",
         {QStringLiteral("仓位:一号库")},
         [&] {
             auto d = newTradeDoc<TOutStoreRoomElement>(vsDraft, room, partner, toolLine());
             EXPECT_EQ(d->VoucherOp()->Save(), S_OK);
             return identity(static_cast<IVoucherElement *>(d.get()));
         }},
        {"transfer",
         {QStringLiteral("仓位:一号库->二号库")},
         [&] {
             auto d = started<TMoveWareElement>();
             d->Status = vsDraft;
             d->FromStoreRoomIID = room;
             d->ToStoreRoomIID = room2;
             d->WareSetXML = lines(IID_IMoveWareElement, toolLine());
             d->WareAmount = Currency(60);
             d->WareNumber = Currency(3);
             EXPECT_EQ(d->VoucherOp()->Save(), S_OK);
             return identity(static_cast<IVoucherElement *>(d.get()));
         }},
        {"quotation",
         {},
         [&] {
             auto d = started<TQuotationElement>();
             d->Organ_IID = partner;
             d->WareSetXML = lines(IID_IQuotationElement, toolLine());
             d->WareAmount = Currency(60);
             d->WareNumber = Currency(3);
             EXPECT_EQ(d->VoucherOp()->Save(), S_OK);
             return identity(static_cast<IVoucherElement *>(d.get()));
         }},
        {"assembly",
         {QStringLiteral("原料库房(出):一号库"), QStringLiteral("配件A-1")},
         [&] {
             auto d = started<TAssemblyElement>();
             d->Status = vsDraft;
             d->SrcStoreRoomIID = room;
             d->DstStoreRoomIID = room2;
             d->FromWareSetXML = lines(AssemblyFromRowKind, {{partA->GetID(), Currency(2), Currency(8)}});
             d->ToWareSetXML = lines(AssemblyToRowKind, toolLine());
             EXPECT_EQ(d->VoucherOp()->Save(), S_OK);
             return identity(static_cast<IVoucherElement *>(d.get()));
         }},
    };
    // Every kind dates its header as the book's Chinese short date, whatever the machine's locale.
    const QDate day = book->GetBusinessDate().toQDate();
    const QString dated = QStringLiteral("日期:%1/%2/%3").arg(day.year()).arg(day.month()).arg(day.day());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Ref<IInterface> doc = c.make();
        ASSERT_TRUE(doc);
        auto printable = query<IPrintAble>(doc);
        ASSERT_TRUE(printable);
        const QString title = printable->GetPrintTitle();
        const QStringList pages = PrintToPdf(doc.get(), dir.filePath(QLatin1String(c.what) + ".pdf"));
        ASSERT_FALSE(pages.isEmpty());
        const QString text = pages.join(QChar(u'\f'));
        for (const QString &expected :
             QStringList{title, QStringLiteral("P001"), QStringLiteral("入库工具箱"), dated} + c.shown)
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
        EXPECT_EQ(LookAlikeCharacters(text), QString()) << text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, PrintedTextTest, BothEngines(), EngineName);

} // namespace
} // namespace zq::test
