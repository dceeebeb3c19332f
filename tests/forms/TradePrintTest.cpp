// Receipts and issues printed on both engines: the printed form in a PDF file (title, counterpart
// with telephone, room, date and number, lines, discount line, total in capitals, remarks), the
// totals rules by page count, the user's print options stored and read back per user, and the
// paper height of continuous feed.
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPdfWriter>
#include <QRadioButton>
#include <QToolButton>

#include "widgets/PrintOptionFrames.h"
#include "support/LinesFixture.h"
#include "support/PdfOutput.h"

#include "documents/TradeVoucher.h"
#include "framework/comm/Format.h"
#include "framework/comm/TextUtils.h"
#include "widgets/preview/PrintPreview.h"
#include "masterdata/MasterDataInstall.h"
#include "support/TestValues.h"

namespace zq::test {
namespace {

// Takes a receipt or an issue from its lines to the text of its printed pages. SetUp adds a
// provider with a telephone and a customer without one; posted() builds, discounts, saves and
// posts a document for one of them; printed() writes it to a PDF and returns one text per page, in
// which the tests look for the expected words and figures. Print options are changed on the
// document between these two steps. The tests at the end need no book: they call the functions for
// the option text and the paper height directly.
class TradePrintTest : public TwoPartsTest
{
protected:
    void SetUp() override
    {
        // The counterparts and rooms are found through the session, as in the program.
        InstallMasterData();
        TwoPartsTest::SetUp();
        // A fatal failure or a skip in the base SetUp returns only from that function, so it is
        // asked for here before the inserts use the book.
        if (HasFatalFailure() || IsSkipped())
            return;
        provider = Guid::create();
        customer = Guid::create();
        exec(QStringLiteral("insert into EProvider (IID,PathIID,ProviderName,SerialCode,Phone) values "
                            "(%1,%2,'株洲配件厂','P-01','0731-2288')")
                 .arg(lit(provider), lit(GUID_ModuleProvider)));
        exec(QStringLiteral("insert into ECustomer (IID,PathIID,CustomerName,SerialCode) values "
                            "(%1,%2,'湘江机械','C-01')")
                 .arg(lit(customer), lit(GUID_ModuleCustomer)));
    }
    void TearDown() override
    {
        TwoPartsTest::TearDown();
        SetMasterDataServices({});
    }
    // A posted document of count lines of A at 8 and one of B at 4.5, with discount and freight.
    template <class T> Ref<T> posted(const Guid &partner, int count, int percent, const char *freight)
    {
        // Each line of A comes to 2 x 8 = 16 and the line of B to 3 x 4.5 = 13.5. A count of 1
        // therefore gives 29.5 before discount, and a count of 60 gives 61 lines and 973.5.
        Entries entries;
        for (int i = 0; i < count; ++i)
            entries.append({partA->GetID(), Currency(2), Currency(8)});
        entries.append({partB->GetID(), Currency(3), money("4.5")});
        auto d = newTradeDoc<T>(vsDraft, room, partner, entries);
        d->DiscountPercent = uint8_t(percent);
        // The percentage is the part still to be paid: 90 turns 29.5 into 26.55, and 100 means no
        // discount. Freight stays out of this amount.
        d->WareAmount = AddPercentage(percent, false, d->WareAmountbeforeDiscount, Currency());
        d->Freight = money(freight);
        d->Comments = QStringLiteral("货到付款,三日内验收");
        // The document is saved as a draft first and then posted, so the tests print it in its
        // posted state.
        EXPECT_EQ(d->VoucherOp()->Save(), S_OK);
        d->ShortStockAccepted = true; // printing, not the stock, is what is tested here
        EXPECT_EQ(d->GetPostOp()->Post(true), S_OK);
        return d;
    }
    // The document printed into a PDF file: the texts of its pages.
    QStringList printed(IInterface *doc, const QString &name)
    {
        // The path is kept so that a test can render a picture from the same file. Printing again
        // under the same name in one test uses the same path, so the texts are taken from the
        // returned list.
        lastPdf = dir.filePath(name + QStringLiteral(".pdf"));
        return PrintToPdf(doc, lastPdf);
    }
    Guid provider, customer;
    QString lastPdf;
};

// One line of A and one of B at 90% with freight 12.8 make every optional part of the form appear
// on a single page: discount, freight, both totals and the remarks.
TEST_P(TradePrintTest, ReceiptPrintsItsHeaderLinesDiscountTotalInCapitalsAndRemarks)
{
    auto d = posted<TInStoreRoomElement>(provider, 1, 90, "12.8");
    auto printable = query<IPrintAble>(static_cast<IVoucherElement *>(d.get()));
    ASSERT_TRUE(printable);
    ASSERT_TRUE(query<IPrintLayerAble>(static_cast<IVoucherElement *>(d.get())))
        << "the receipt has its frame";
    const QString title = printable->GetPrintTitle();
    EXPECT_TRUE(title.endsWith(QStringLiteral("入库单"))) << title.toStdString();

    const QStringList pages = printed(static_cast<IVoucherElement *>(d.get()), QStringLiteral("receipt"));
    ASSERT_EQ(pages.size(), 1);
    const QString text = pages[0];
    // 16.00 and 13.50 are the two line amounts, and 2.95 is 29.5 less 26.55. The total in capitals
    // is looked for in two pieces, 叁拾玖元叁 and 伍分, so the character between them is not compared.
    for (const QString &expected :
         {title, QStringLiteral("供货商:株洲配件厂"), QStringLiteral("电话:0731-2288"),
          QStringLiteral("仓位:一号库"), QStringLiteral("单号:") + d->SN, QStringLiteral("16.00"),
          QStringLiteral("13.50"),
          // 29.5 at 90% is 26.55; with the freight 39.35.
          QStringLiteral("运费:12.8"), QStringLiteral("本单折扣90%"), QStringLiteral("优惠金额2.95"),
          QStringLiteral("折后金额26.55"), QStringLiteral("合计(金额大写):叁拾玖元叁"),
          QStringLiteral("伍分"), QStringLiteral("合计(金额小写):39.35元"),
          QStringLiteral("货到付款,三日内验收")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    QDir().mkpath(QStringLiteral("/tmp/w208docs-pics"));
    // The engine is part of the picture's name, so the run on one engine does not overwrite the
    // picture of the other.
    const QString png =
        PdfPagePng(lastPdf, 1,
                   QStringLiteral("/tmp/w208docs-pics/receipt-") +
                       (GetParam() == Engine::Sqlite ? QStringLiteral("file") : QStringLiteral("server")),
                   80);
    EXPECT_FALSE(QImage(png).isNull());
}

// The amount line is left out in one case only: a single page with per-page sums, no discount and
// no freight, where the table's own sum already is the total. A second page, a discount or freight
// brings it back.
TEST_P(TradePrintTest, IssueTotalsFollowDiscountFreightAndTheNumberOfPages)
{
    struct Case
    {
        const char *what;
        int lines, percent;
        const char *freight;
        bool sumPerPage;
        bool discountLine, amountLine;
    };
    const Case cases[] = {
        {"plain, one page, no per-page sums: the amount line alone", 1, 100, "0", false, false, true},
        {"plain, one page with per-page sums: the table's sums are the total", 1, 100, "0", true, false,
         false},
        {"plain, two pages with per-page sums: the amount line after the table", 60, 100, "0", true, false,
         true},
        {"freight only: the freight part of the discount line and the amount line", 1, 100, "5", true, true,
         true},
        {"discounted: the discount line and the amount line", 1, 80, "0", true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto d = posted<TOutStoreRoomElement>(customer, c.lines, c.percent, c.freight);
        // Set on this document's options in memory after posting and before printing; nothing is
        // stored for the user, so the next case starts from the defaults.
        d->PrintOp()->Options().Switches[kPrintSumPerPage] = c.sumPerPage;
        const QStringList pages = printed(static_cast<IVoucherElement *>(d.get()), QStringLiteral("issue"));
        ASSERT_FALSE(pages.isEmpty());
        const QString last = pages.last();
        EXPECT_TRUE(pages.first().contains(QStringLiteral(":湘江机械"))) << pages.first().toStdString();
        // The totals follow the table, so they are looked for on the last page, while the
        // counterpart is looked for on the first.
        EXPECT_EQ(last.contains(QStringLiteral("金额大写")), c.amountLine) << last.toStdString();
        // Freight and discount share one line, so either wording counts as that line being
        // printed.
        EXPECT_EQ(last.contains(QStringLiteral("运费:")) || last.contains(QStringLiteral("本单折扣")),
                  c.discountLine);
        if (c.amountLine) {
            EXPECT_TRUE(last.contains(QStringLiteral("已收(金额小写):0.00元")))
                << "received is printed by default";
        }
        // With freight but 100% the shared line must carry the freight part alone.
        if (QString(c.freight) != QStringLiteral("0") && c.percent == 100) {
            EXPECT_FALSE(last.contains(QStringLiteral("本单折扣")));
        }
    }
}

// Options go from the frame to the store and from there into newly made documents. The stored
// value depends on the user and on the kind of document: the same user's receipt keeps its
// defaults, and another user opening the very same issue gets the defaults too.
TEST_P(TradePrintTest, PrintOptionsAreTheUsersOwnAndReadBack)
{
    auto d = posted<TOutStoreRoomElement>(customer, 1, 100, "0");
    TVoucherPrintOP *op = d->PrintOp();
    ASSERT_TRUE(op);
    // Without a stored value the defaults hold.
    EXPECT_EQ(op->Options().GrideFontSize, 2);
    EXPECT_TRUE(op->Options().Switch(kPrintReceivedAmount));
    EXPECT_TRUE(op->Options().Switch(kPrintComments));
    EXPECT_TRUE(op->Options().Switch(kPrintFoot));
    EXPECT_FALSE(op->Options().Switch(kPrintSumPerPage));
    EXPECT_FALSE(op->Options().Switch(kCompactFoot));

    // The frame's "设为出库单打印缺省值" stores what the frame shows.
    auto *frame = dynamic_cast<TFrmVoucherPrintLayer *>(op->GetPrintOptionsFrame());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->SpeedButton1->text(), QStringLiteral("设为出库单打印缺省值"));
    frame->Synchronize(0, nullptr);
    EXPECT_TRUE(frame->EIsDefaultCaption->isChecked());
    // Every value set from here on differs from its default, so a setting that was not stored
    // would show up when it is read back.
    frame->EIsCustCaption->setChecked(true);
    frame->EPrintCaption->setText(QStringLiteral("销货清单"));
    frame->EGridFontSize->button(4)->setChecked(true);
    frame->SwitchBoxes[kPrintReceivedAmount]->setChecked(false);
    frame->SwitchBoxes[kCompactFoot]->setChecked(true);
    frame->SpeedButton1->click();
    // Storing must not raise a message box; if one came up, its text explains the failure.
    EXPECT_TRUE(program->boxes.empty()) << lastText().toStdString();

    // A new element loaded by the same ID has to fetch its options from the store, whereas d still
    // holds those it had in memory.
    auto again = make<TOutStoreRoomElement>();
    again->SetAccountBook(book.get());
    again->SetID(d->GetID());
    ASSERT_EQ(again->VoucherOp()->Synchronize(0, nullptr), S_OK);
    const TVoucherPrintOptions &read = again->PrintOp()->Options();
    EXPECT_EQ(read.PrintCaption, QStringLiteral("销货清单"));
    EXPECT_EQ(read.GrideFontSize, 4);
    EXPECT_FALSE(read.Switch(kPrintReceivedAmount));
    EXPECT_TRUE(read.Switch(kCompactFoot));
    EXPECT_EQ(query<IPrintAble>(static_cast<IVoucherElement *>(again.get()))->GetPrintTitle(),
              QStringLiteral("销货清单"));
    // The posted page leaves out the money received, the printout too.
    EXPECT_FALSE(again->GetViewContent().toString().contains(QStringLiteral("已收款")));
    EXPECT_FALSE(printed(static_cast<IVoucherElement *>(again.get()), QStringLiteral("own"))
                     .value(0)
                     .contains(QStringLiteral("已收(金额小写)")));
    // The receipt keeps its own value.
    auto receipt = posted<TInStoreRoomElement>(provider, 1, 100, "0");
    EXPECT_EQ(receipt->PrintOp()->Options().PrintCaption, QString());

    // Another user prints with the defaults.
    user->id = Guid::create();
    auto other = make<TOutStoreRoomElement>();
    other->SetAccountBook(book.get());
    other->SetID(d->GetID());
    ASSERT_EQ(other->VoucherOp()->Synchronize(0, nullptr), S_OK);
    EXPECT_EQ(other->PrintOp()->Options().GrideFontSize, 2);
    EXPECT_TRUE(other->PrintOp()->Options().Switch(kPrintReceivedAmount));
}

INSTANTIATE_TEST_SUITE_P(Engines, TradePrintTest, BothEngines(), EngineName);

// The kind is put together by hand with one switch on and one off by default, so both directions
// of a change and of a missing value can be told apart.
TEST(VoucherPrintOptionsTest, StoredTextsAreReadAsTheWriterWritesThemAndOthersKeepTheirDefaults)
{
    TVoucherPrintKind kind;
    kind.LayerName = QStringLiteral("TInStoreRoomElement_PrintLayer");
    kind.Switches = {{kPrintComments, QString(), true}, {kPrintSumPerPage, QString(), false}};
    // An empty text yields the kind's defaults, which are then all changed before the round trip.
    TVoucherPrintOptions o = ReadVoucherPrintOptions(kind, QString());
    // Quotes and angle brackets have a meaning in XML, so the caption comes back whole only if the
    // writer escapes them.
    o.PrintCaption = QStringLiteral("入库\"清单\"<1>");
    o.GrideFontSize = 3;
    o.Switches[kPrintComments] = false;
    o.Switches[kPrintSumPerPage] = true;
    const TVoucherPrintOptions back = ReadVoucherPrintOptions(kind, WriteVoucherPrintOptions(kind, o));
    EXPECT_EQ(back.PrintCaption, o.PrintCaption);
    EXPECT_EQ(back.GrideFontSize, 3);
    EXPECT_FALSE(back.Switch(kPrintComments));
    EXPECT_TRUE(back.Switch(kPrintSumPerPage));

    struct Case
    {
        const char *xml;
        bool comments, sums;
        int size;
    };
    // "-1" and "TRUE" read as on, "0" and "False" as off. An attribute that is absent leaves its
    // default, as in the second row, where the sums stay off, and a text that is not XML leaves
    // all three. The root element's name does not matter: X is accepted although the kind has
    // another layer name.
    const Case cases[] = {
        {"<X bPrintComments=\"0\" bPrintSumPerPage=\"-1\"/>", false, true, 2},
        {"<X bPrintComments=\"False\" GrideFontSize=\"9\"/>", false, false, 9},
        {"<X bPrintSumPerPage=\"TRUE\"/>", true, true, 2},
        {"not xml", true, false, 2},
    };
    for (const Case &c : cases) {
        const TVoucherPrintOptions r = ReadVoucherPrintOptions(kind, QString::fromUtf8(c.xml));
        EXPECT_EQ(r.Switch(kPrintComments), c.comments) << c.xml;
        EXPECT_EQ(r.Switch(kPrintSumPerPage), c.sums) << c.xml;
        EXPECT_EQ(r.GrideFontSize, c.size) << c.xml;
    }
}

TEST(VoucherPrintOptionsTest, ContinuousPaperGrowsWithLinesSumsDiscountRemarksAndFoot)
{
    TVoucherPrintKind kind;
    kind.Switches = {{kPrintComments, QString(), true},
                     {kPrintSumPerPage, QString(), false},
                     {kPrintFoot, QString(), false}};
    TVoucherPrintOptions o = ReadVoucherPrintOptions(kind, QString());
    // 10 rows at a line of 4.23 mm: round(10 x 5.23 + 1) + 45.
    EXPECT_EQ(VoucherContinuousHeightMM(10, 423, o, false, 0, 12), 98);
    // 20 x 5.23 + 1 = 105.6 rounds to 106, and 45 more gives 151.
    EXPECT_EQ(VoucherContinuousHeightMM(20, 423, o, false, 0, 12), 151);
    // The switch stays on for the checks below, so their base is 99: the 98 from above and 1 for
    // the sums.
    o.Switches[kPrintSumPerPage] = true;
    EXPECT_EQ(VoucherContinuousHeightMM(10, 423, o, false, 0, 12), 99);
    EXPECT_EQ(VoucherContinuousHeightMM(10, 423, o, true, 0, 12), 103) << "the discount line";
    EXPECT_EQ(VoucherContinuousHeightMM(10, 423, o, false, 99, 12), 99) << "under 100 characters add nothing";
    // Only whole hundreds of characters count: 250 make two lines of 4 mm, 99 + 8 = 107.
    EXPECT_EQ(VoucherContinuousHeightMM(10, 423, o, false, 250, 12), 107) << "two lines of remarks";
    o.Switches[kPrintFoot] = true;
    // The foot adds 12, the figure passed as the last argument: 99 + 12 = 111. The earlier calls
    // passed it too, without effect while the switch was off.
    EXPECT_EQ(VoucherContinuousHeightMM(10, 423, o, false, 0, 12), 111);
}

} // namespace
} // namespace zq::test
