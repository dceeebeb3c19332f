// Transfers and quotations printed through the preview and their print option frames, off screen.
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>

#include "widgets/PrintOptionFrames.h"
#include "money/MoveWareQuotationFixture.h"

namespace zq::test {
namespace {

// The captions of menu items, "-" for a separator.
QStringList captions(const TMenuItemDynArray &items)
{
    QStringList out;
    for (const TMenuItem &a : items)
        out << (a.Separator ? QStringLiteral("-") : a.Caption);
    return out;
}

// The result points into items, so it holds only while that array is neither changed nor
// destroyed. With duplicate captions the first match wins, Children are not searched, and a
// missing caption gives null, which callers must test.
const TMenuItem *itemCaptioned(const TMenuItemDynArray &items, const QString &caption)
{
    for (const TMenuItem &a : items)
        if (a.Caption == caption)
            return &a;
    return nullptr;
}

// Both printouts come from the same saved and posted transfer. Only its option switches change in
// between, so any difference on the page is due to them.
TEST_P(MoveWareQuotationTest, TransferPrintsBothRoomsItsLinesTotalsAndRemarks)
{
    auto d = newMove(vsDraft, room, room2);
    d->Comments = QStringLiteral("随车带回旧件");
    // The transfer is saved as a draft and then posted through its own operation, unlike the later
    // tests that create it as posted from the start.
    ASSERT_EQ(d->VoucherOp()->Save(), S_OK);
    ASSERT_EQ(d->GetPostOp()->Post(true), S_OK);
    // The cast names IVoucherElement as the base through which the document is handed on as an
    // IInterface; the queries and the printing all start from this pointer.
    IInterface *e = static_cast<IVoucherElement *>(d.get());
    auto printable = query<IPrintAble>(e);
    ASSERT_TRUE(printable);
    ASSERT_TRUE(query<IPrintLayerAble>(e)) << "the transfer has its frame";
    const QString title = printable->GetPrintTitle();
    EXPECT_TRUE(title.endsWith(QStringLiteral("调拨单"))) << title.toStdString();

    // By default every page carries the table's sums: one page prints no separate total line.
    QStringList pages = printed(e, QStringLiteral("transfer"));
    // This must be an ASSERT: pages[0] is read next, and an empty list would be indexed out of
    // range. The single page also matters to the total line, which depends on the page count.
    ASSERT_EQ(pages.size(), 1);
    for (const QString &expected :
         {title, QStringLiteral("仓位:一号库->二号库"), QStringLiteral("单号:") + d->SN,
          QStringLiteral("日期:"), QStringLiteral("配件A-"), QStringLiteral("配件B-"),
          QStringLiteral("16.00"), QStringLiteral("带回旧件")})
        EXPECT_TRUE(pages[0].contains(expected)) << expected.toStdString() << "\n" << pages[0].toStdString();
    EXPECT_FALSE(pages[0].contains(QStringLiteral("金额大写")));
    keepPicture(QStringLiteral("transfer"));

    // Without per-page sums the total follows the table, in capitals and in figures; the remarks
    // only when asked for.
    d->PrintOp()->Options().Switches[kPrintSumPerPage] = false;
    // The switches are changed on the document's live options, so the next print follows them
    // without saving or reloading anything.
    d->PrintOp()->Options().Switches[kPrintComments] = false;
    pages = printed(e, QStringLiteral("transfer-total"));
    ASSERT_EQ(pages.size(), 1);
    // The total appears twice: 贰拾元 is twenty in capital numerals, and the next check looks for the
    // same sum as 20.00元.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("合计(金额大写):贰拾元"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("合计(金额小写):20.00元")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("带回旧件")));
}

// The same stored transfer is loaded three times with different surroundings: a title reader and
// no saved options, saved options and no reader, and lastly another user.
TEST_P(MoveWareQuotationTest, TransferTitleComesFromTheUsersOptionsThenTheProgramsThenTheCompany)
{
    auto d = newMove(vsPosted, room, room2);
    ASSERT_EQ(d->VoucherOp()->Save(), S_OK);
    // The title is kept before a reader is installed, to compare with the one printed after the
    // reader is taken away.
    const QString company = d->DefaultPrintTitle();
    ASSERT_TRUE(company.endsWith(QStringLiteral("调拨单")));

    // A title kept in the program's options is taken, and the frame shows it as the user's own.
    QStringList asked;
    // The lambda records each name it is asked for, holding asked by reference. It must not be
    // called once that list is gone; the empty reader set further down replaces it.
    SetPrintTitleReader([&asked](const QString &name) {
        asked << name;
        return QStringLiteral("调拨清单");
    });
    // A second object is loaded for the same transfer, so its options are set up with the reader
    // in place; d was created before that.
    auto withOption = reread<TMoveWareElement>(d->GetID());
    EXPECT_EQ(query<IPrintAble>(static_cast<IVoucherElement *>(withOption.get()))->GetPrintTitle(),
              QStringLiteral("调拨清单"));
    // Comparing the whole list proves that one title request so far led to exactly one call, made
    // with the class name.
    EXPECT_EQ(asked, QStringList{QStringLiteral("TMoveWareElement")});
    auto *frame = dynamic_cast<TFrmVoucherPrintLayer *>(withOption->PrintOp()->GetPrintOptionsFrame());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->SpeedButton1->text(), QStringLiteral("设为调拨单打印缺省值"));
    EXPECT_EQ(frame->SwitchBoxes.keys().size(), 3);
    frame->Synchronize(0, nullptr);
    EXPECT_TRUE(frame->EIsCustCaption->isChecked());
    EXPECT_EQ(frame->EPrintCaption->text(), QStringLiteral("调拨清单"));
    EXPECT_TRUE(frame->SwitchBoxes[kPrintSumPerPage]->isChecked()) << "per-page sums are on by default";

    // "默认标题" and "最小" saved for this user: the stored title is empty, the size is 4.
    frame->EIsDefaultCaption->setChecked(true);
    // The button's id in the group is the font size value itself: button 4 checked here comes back
    // as GrideFontSize 4 in the reloaded transfer.
    frame->EGridFontSize->button(4)->setChecked(true);
    frame->SwitchBoxes[kPrintFoot]->setChecked(false);
    frame->SpeedButton1->click();
    // No message box may have appeared on saving; if one did, its text is shown with the failure.
    EXPECT_TRUE(program->boxes.empty()) << lastText().toStdString();
    // The options are stored under the user's id, a backslash and Move. Reading the entry directly
    // checks the stored form, apart from the code that loads it.
    const QString stored =
        book->GetDbValue(user->GetID().toString() + QStringLiteral("\\Move"), false)->GetXmlValue();
    EXPECT_TRUE(stored.startsWith(QStringLiteral("<TMoveWareElement_PrintLayer"))) << stored.toStdString();
    EXPECT_TRUE(stored.contains(QStringLiteral("PrintCaption=\"\""))) << stored.toStdString();

    // Without a title in the program's options the company's follows.
    SetPrintTitleReader({});
    // Reloading shows that the saved options are read back: size 4 and no foot. The empty stored
    // title does not count as a title, so the company's is used.
    auto again = reread<TMoveWareElement>(d->GetID());
    EXPECT_EQ(query<IPrintAble>(static_cast<IVoucherElement *>(again.get()))->GetPrintTitle(), company);
    EXPECT_EQ(again->PrintOp()->Options().GrideFontSize, 4);
    EXPECT_FALSE(again->PrintOp()->Options().Switch(kPrintFoot));
    // The receipt keeps its own options; another user prints with the defaults.
    EXPECT_EQ(
        newTradeDoc<TInStoreRoomElement>(vsDraft, room, partner, {})->PrintOp()->Options().GrideFontSize, 2);
    // A new id is enough to act as another user, since the storage key begins with it. Nothing is
    // stored under the new key, so size 2 and the printed foot return.
    user->id = Guid::create();
    auto other = reread<TMoveWareElement>(d->GetID());
    EXPECT_EQ(other->PrintOp()->Options().GrideFontSize, 2);
    EXPECT_TRUE(other->PrintOp()->Options().Switch(kPrintFoot));
}

TEST_P(MoveWareQuotationTest, QuotationPrintsItsDiscountAndTotalAsThePagesAndSumsAsk)
{
    const Guid customer = newCustomer();
    struct Case
    {
        const char *what;
        int amount; // of the lines' 1000
        bool sumPerPage;
        QStringList present, absent;
    };
    // The amount is what remains of 1000 after the discount: 900 gives 900 / 1000 = 90% and a
    // reduction of 1000 - 900 = 100. A discount brings the total line even with per-page sums; at
    // 1000 the total depends on the switch alone.
    const Case cases[] = {
        {"90 percent: the discount line and the total whatever the sums",
         900,
         true,
         {QStringLiteral("本单折扣90%"), QStringLiteral("优惠金额100"), QStringLiteral("折后金额900"),
          QStringLiteral("合计(金额大写):玖佰元"), QStringLiteral("合计(金额小写):900.00元")},
         {}},
        {"no discount, no per-page sums: the total alone",
         1000,
         false,
         {QStringLiteral("合计(金额大写):壹仟元")},
         {QStringLiteral("本单折扣"), QStringLiteral("优惠金额")}},
        {"no discount, one page with its sums: no total line",
         1000,
         true,
         {},
         {QStringLiteral("金额大写"), QStringLiteral("本单折扣")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The suffix keeps the numbers apart where the amount repeats: the cases become BJ-900s,
        // BJ-1000 and BJ-1000s.
        auto q = newQuote(QStringLiteral("BJ-%1").arg(c.amount) + (c.sumPerPage ? "s" : ""));
        q->Organ_IID = customer;
        q->WareAmount = Currency(c.amount);
        q->Comments = QStringLiteral("报价七日内有效");
        ASSERT_EQ(q->VoucherOp()->Save(), S_OK);
        // Set explicitly in each case, because a quotation starts with per-page sums off, as the
        // next test checks.
        q->PrintOp()->Options().Switches[kPrintSumPerPage] = c.sumPerPage;
        const QStringList pages =
            printed(static_cast<IVoucherElement *>(q.get()), QStringLiteral("quotation"));
        ASSERT_EQ(pages.size(), 1);
        const QString &text = pages[0];
        for (const QString &expected :
             {q->DefaultPrintTitle(), QStringLiteral("湘江机械"), QStringLiteral("单号:BJ-"),
              QStringLiteral("配件A-"), QStringLiteral("报价七日内有效")})
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
        for (const QString &expected : c.present)
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
        for (const QString &unexpected : c.absent)
            EXPECT_FALSE(text.contains(unexpected)) << unexpected.toStdString();
        // All cases print under the same name; the picture is kept from the discounted one, whose
        // page has both the discount and the total line.
        if (c.amount == 900)
            keepPicture(QStringLiteral("quotation"));
    }
}

TEST_P(MoveWareQuotationTest, QuotationOptionsAreKeptPerUserAndItsPageShowsTheRate)
{
    auto q = newQuote(QStringLiteral("BJ-1"));
    ASSERT_EQ(q->VoucherOp()->Save(), S_OK);
    TVoucherPrintOP *op = q->PrintOp();
    ASSERT_TRUE(op);
    EXPECT_EQ(op->Options().GrideFontSize, 2);
    // The default differs from the transfer's, where per-page sums start on.
    EXPECT_FALSE(op->Options().Switch(kPrintSumPerPage));
    EXPECT_TRUE(op->Options().Switch(kPrintComments));
    EXPECT_TRUE(op->Options().Switch(kPrintFoot));
    EXPECT_TRUE(q->DefaultPrintTitle().endsWith(QStringLiteral("报价单")));

    auto *frame = dynamic_cast<TFrmVoucherPrintLayer *>(op->GetPrintOptionsFrame());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->SpeedButton1->text(), QStringLiteral("设为报价单打印缺省值"));
    frame->Synchronize(0, nullptr);
    frame->EGridFontSize->button(4)->setChecked(true);
    frame->SpeedButton1->click();
    EXPECT_TRUE(program->boxes.empty()) << lastText().toStdString();
    // The key ends in Quotation where the transfer's ends in Move, so one user has a separate
    // entry for each kind of document.
    const QString stored =
        book->GetDbValue(user->GetID().toString() + QStringLiteral("\\Quotation"), false)->GetXmlValue();
    EXPECT_TRUE(stored.startsWith(QStringLiteral("<TQuotationElement_PrintLayer"))) << stored.toStdString();
    EXPECT_TRUE(stored.contains(QStringLiteral("GrideFontSize=\"4\""))) << stored.toStdString();

    // The user's next quotation prints in 9 pt; the transfer keeps its own options.
    auto next = newQuote(QStringLiteral("BJ-2"));
    // This quotation is created after the click, so it starts from the saved size 4 instead of the
    // 2 that q began with.
    EXPECT_EQ(next->PrintOp()->Options().GrideFontSize, 4);
    EXPECT_EQ(newMove(vsDraft, room, room2)->PrintOp()->Options().GrideFontSize, 2);

    // The page: the amount line under the table; a voided quotation on its own template.
    const QString page = q->GetViewContent().toString();
    EXPECT_TRUE(page.contains(QStringLiteral("总金额900 =0.90 * 1000"))) << page.toStdString();
    ASSERT_EQ(q->GetInvalidateOp()->InValid(true), S_OK);
    // Only a difference is required here, not any particular wording of the voided page.
    EXPECT_NE(q->GetViewContent().toString(), page);
}

TEST_P(MoveWareQuotationTest, LinesMenuOffersTheColumnsOnThePageAndInThePreview)
{
    auto move = newMove(vsPosted, room, room2);
    ASSERT_EQ(move->VoucherOp()->Save(), S_OK);
    auto q = newQuote(QStringLiteral("BJ-1"));
    ASSERT_EQ(q->VoucherOp()->Save(), S_OK);
    auto receipt = newTradeDoc<TInStoreRoomElement>(vsPosted, room, partner,
                                                    {{partA->GetID(), Currency(1), Currency(8)}});
    auto issue = newTradeDoc<TOutStoreRoomElement>(vsPosted, room, partner,
                                                   {{partA->GetID(), Currency(1), Currency(15)}});
    struct Case
    {
        const char *what;
        // A plain pointer that owns nothing; the four documents are locals declared before the
        // table and outlive it.
        IContextMenuAble *menu;
        QStringList print;
    };
    const Case cases[] = {
        {"transfer", move.get(), {QStringLiteral("配件清单"), QStringLiteral("成本核算(&R)")}},
        {"quotation", q.get(), {QStringLiteral("配件清单")}},
        {"receipt",
         static_cast<IContextMenuAble *>(receipt.get()),
         {QStringLiteral("配件清单"), QStringLiteral("-"), QStringLiteral("配件成本变动(&R)")}},
        {"issue",
         static_cast<IContextMenuAble *>(issue.get()),
         {QStringLiteral("配件清单"), QStringLiteral("-"), QStringLiteral("利润核算(&R)")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TMenuItemDynArray items;
        // The interface id chooses the menu: IPrintAble asks for the preview's, IHtmlAble below
        // for the page's. The callback does nothing, as no item is triggered in this loop.
        ASSERT_EQ(c.menu->GetMenuItems(items, IPrintAble::IID, [] {}), S_OK);
        EXPECT_EQ(captions(items), c.print);
        const TMenuItem *lines = itemCaptioned(items, QStringLiteral("配件清单"));
        // The null test comes first, so a missing item ends the test before Children is read.
        ASSERT_TRUE(lines && !lines->Children.isEmpty());
        const TMenuItem *columns = itemCaptioned(lines->Children, QStringLiteral("显示列"));
        ASSERT_TRUE(columns && !columns->Children.isEmpty());
        EXPECT_TRUE(itemCaptioned(columns->Children, QStringLiteral("单价")));
        // The cost item may be enabled or not; every other top-level item must be enabled.
        for (const TMenuItem &a : std::as_const(items))
            EXPECT_TRUE(a.Enabled || a.Caption == QStringLiteral("成本核算(&R)")) << a.Caption.toStdString();
        // Emptied so that the checks below see the second call's items alone. lines and columns
        // point into the old items and must not be used from here on.
        items.clear();

        // On the page the submenu ends the menu and adds the lines' own commands.
        ASSERT_EQ(c.menu->GetMenuItems(items, IHtmlAble::IID, [] {}), S_OK);
        ASSERT_FALSE(items.isEmpty());
        EXPECT_EQ(items.last().Caption, QStringLiteral("配件清单"));
        ASSERT_FALSE(items.last().Children.isEmpty());
        // Only the first three captions are compared, so further commands may follow the copy
        // item.
        EXPECT_EQ(captions(items.last().Children).mid(0, 3),
                  (QStringList{QStringLiteral("显示列"), QStringLiteral("-"), QStringLiteral("复制(&C)")}));
    }

    // A column hidden from the preview's menu is gone from the printout and the page.
    IInterface *e = static_cast<IVoucherElement *>(q.get());
    // Printing first proves that the column was there to begin with. With no pages, value(0) gives
    // an empty string and the check fails without indexing out of range.
    EXPECT_TRUE(printed(e, QStringLiteral("columns")).value(0).contains(QStringLiteral("单价")));
    int changed = 0;
    TMenuItemDynArray items;
    ASSERT_EQ(q->GetMenuItems(items, IPrintAble::IID, [&changed] { ++changed; }), S_OK);
    // Index 0 is the lines submenu, the quotation's only item in the preview menu according to the
    // table above.
    const TMenuItem *columns = itemCaptioned(items[0].Children, QStringLiteral("显示列"));
    ASSERT_TRUE(columns);
    const TMenuItem *price = itemCaptioned(columns->Children, QStringLiteral("单价"));
    // The item must start checked, meaning the column is shown, so that triggering it hides the
    // column.
    ASSERT_TRUE(price && price->Checked);
    price->Trigger();
    // One trigger must report exactly one change through the callback passed to GetMenuItems.
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(printed(e, QStringLiteral("columns")).value(0).contains(QStringLiteral("单价")));
    EXPECT_FALSE(q->GetViewContent().toString().contains(QStringLiteral("单价")));
}

// Each test above runs once per engine, so the five of them make ten runs, with EngineName
// supplying the suffix that tells them apart.
INSTANTIATE_TEST_SUITE_P(Engines, MoveWareQuotationTest, testing::Values(Engine::Sqlite, Engine::Postgres),
                         EngineName);

} // namespace
} // namespace zq::test
