// Every document kind's list row and number-search row over stored documents on both engines:
// each column's caption, kind of cell and shown state, the cells as the list shows them, with all
// price rights and without the cost right (whose columns are withheld).
#include "support/LinesFixture.h"

#include <QRegularExpression>

#include "accountbook/zqAuthority.h"
#include "documents/Assembly.h"
#include "documents/MoveWare.h"
#include "documents/Quotation.h"
#include "framework/comm/MasterDataServices.h"
#include "masterdata/MasterDataInstall.h"
#include "money/InVoice.h"
#include "money/JournalAccount.h"
#include "money/MoneyVoucher.h"
#include "money/VoucherManagerInstall.h"
#include "support/ColumnChecks.h"

namespace zq::test {
namespace {

// The four columns every document row ends with, hidden at first.
QList<TColumnCase> WithCommonColumns(QList<TColumnCase> own)
{
    // The list comes in by value, so the caller's own columns stay first and these four follow
    // them. The expected cells of each case therefore end with 制单人 and 单据状态. The two date columns
    // are checked by expectDates instead, since their text changes with the clock.
    own << TColumnCase{"修改日期", cfText, TShow::Hidden} << TColumnCase{"制单日期", cfText, TShow::Hidden}
        << TColumnCase{"制单人", cfText, TShow::Hidden} << TColumnCase{"单据状态", cfText, TShow::Hidden};
    return own;
}

// Receipts: the cost needs the cost right.
const QList<TColumnCase> kReceiptRowColumns = WithCommonColumns({
    {"单号", cfText},
    {"库房", cfText},
    {"供货商", cfText},
    {"供方电话", cfText, TShow::Hidden},
    {"经办人", cfText},
    {"配件金额", cfCurrency | cfSummable | cfFixedWidth},
    {"运费 ", cfCurrency | cfSummable},
    {"优惠额 ", cfCurrency | cfSummable, TShow::Hidden},
    {"配件成本", cfCurrency | cfSummable, TShow::Hidden, cfWithheld},
    {"配件数量", cfNumber | cfSummable},
    {"配件清单", cfText},
    {"入库日期", cfText},
    {"备注", cfText},
    {"类型", cfText, TShow::Hidden},
});
// Issues: cost, margin and its rate need the cost right.
const QList<TColumnCase> kIssueRowColumns = WithCommonColumns({
    {"单号", cfText},
    {"库房", cfText},
    {"客户", cfText},
    {"客户电话", cfText, TShow::Hidden},
    {"客户路径", cfText, TShow::Hidden},
    {"经办人", cfText},
    {"配件金额 ", cfCurrency | cfSummable | cfFixedWidth},
    {"运费 ", cfCurrency | cfSummable},
    {"优惠额", cfCurrency | cfSummable, TShow::Hidden},
    {"优惠率", cfNumber | cfPercentBar, TShow::Hidden},
    {"配件成本 ", cfCurrency | cfSummable, TShow::Hidden, cfWithheld},
    {"毛利", cfCurrency | cfSummable, TShow::Hidden, cfWithheld},
    {"毛利率", cfNumber | cfPercentBar, TShow::Hidden, cfWithheld},
    {"配件数量", cfNumber | cfSummable},
    {"配件清单", cfText},
    {"当期收款", cfCurrency, TShow::Hidden},
    {"出库日期", cfText},
    {"备注", cfText},
    {"类型", cfText, TShow::Hidden},
});
// Transfers move stock at cost: the total, the cost and its difference need the cost right (the
// sale amount needs the reference sale price's).
const QList<TColumnCase> kTransferRowColumns = WithCommonColumns({
    {"单号", cfText},
    {"源库房", cfText},
    {"目的库房", cfText},
    {"经办人", cfText},
    {"总金额", cfCurrency | cfSummable | cfFixedWidth, TShow::Shown, cfWithheld},
    {"成本金额", cfCurrency | cfSummable, TShow::Hidden, cfWithheld},
    {"成本差额", cfCurrency | cfSummable, TShow::Hidden, cfWithheld},
    {"销价金额", cfCurrency | cfSummable, TShow::Hidden},
    {"配件数量", cfNumber | cfSummable},
    {"配件清单", cfText},
    {"调库日期", cfText},
    {"备注", cfText},
    {"类型", cfText, TShow::Hidden},
});
// No column here is withheld, so a quotation must read the same with and without the cost right.
const QList<TColumnCase> kQuotationRowColumns = WithCommonColumns({
    {"单号", cfText},
    {"单位路径", cfText},
    {"单位名称", cfText},
    {"经办人", cfText},
    {"总金额", cfCurrency | cfSummable | cfFixedWidth},
    {"配件数量", cfNumber | cfSummable},
    {"配件清单", cfText},
    {"报价日期", cfText},
    {"备注", cfText},
    {"类型", cfText, TShow::Hidden},
});
// 装配费用 is declared as text, not as money, which is why the expected cell reads "12" and not
// "12.00". It is also neither summed nor withheld.
const QList<TColumnCase> kAssemblyRowColumns = WithCommonColumns({
    {"单号", cfText},
    {"原料库", cfText},
    {"成品库", cfText},
    {"使用配件", cfText},
    {"装配配件", cfText},
    {"装配人", cfText},
    {"装配费用", cfText},
    {"装配日期", cfText},
    {"备注", cfText},
    {"类型", cfText, TShow::Hidden},
});
// The amount can be summed here, unlike the amount of the money paid rows below. Several captions,
// such as "金额 ", end in a blank that belongs to the caption: captions are compared exactly, so the
// blank must be kept.
const QList<TColumnCase> kMoneyReceivedRowColumns = WithCommonColumns({
    {"单据编号", cfText},
    {"付款单位", cfText},
    {"单位电话", cfText, TShow::Hidden},
    {"金额 ", cfCurrency | cfSummable},
    {"用途", cfText},
    {"经办人", cfText},
    {"付款方式", cfText},
    {"付款日期", cfText},
    {"备注", cfText},
    {"类型", cfText, TShow::Hidden},
});
const QList<TColumnCase> kMoneyPaidRowColumns = WithCommonColumns({
    {"单据编号", cfText},
    {"收款单位", cfText},
    {"单位电话", cfText, TShow::Hidden},
    {"金额 ", cfCurrency},
    {"用途", cfText},
    {"经办人", cfText},
    {"付款方式", cfText},
    {"付款日期", cfText},
    {"备注", cfText},
    {"类型", cfText, TShow::Hidden},
});
// The signed amount can be summed while the plain one cannot: the stored voucher of 40 going out
// shows -40.00 under 绝对金额 and 40.00 under 金额, with the direction in its own column.
const QList<TColumnCase> kFundVoucherRowColumns = WithCommonColumns({
    {"单据编号", cfText},
    {"往来单位", cfText},
    {"单位路径", cfText, TShow::Hidden},
    {"摘要", cfText},
    {"绝对金额", cfCurrency | cfSummable, TShow::Hidden},
    {"金额 ", cfCurrency},
    {"方向", cfText},
    {"科目路径", cfText},
    {"科目名称", cfText},
    {"经办人", cfText},
    {"支付方式", cfText},
    {"支付日期", cfText},
    {"备注", cfText},
    {"类型", cfText, TShow::Hidden},
});
// There is no handler column, although the stored invoice has a handler. The address, tax number,
// account and bank come from the texts kept on the invoice itself.
const QList<TColumnCase> kSalesInvoiceRowColumns = WithCommonColumns({
    {"发票号", cfText},
    {"金额", cfCurrency | cfSummable},
    {"发票类型", cfText},
    {"用途", cfText},
    {"收票单位", cfText},
    {"地址", cfText},
    {"税号", cfText},
    {"账号", cfText},
    {"开户行", cfText},
    {"发票日期", cfText},
    {"备注", cfText},
    {"类型", cfText, TShow::Hidden},
});
// Unlike a sales invoice, this row shows the handler, and the partner with its path, in place of
// the address and bank texts.
const QList<TColumnCase> kPurchaseInvoiceRowColumns = WithCommonColumns({
    {"发票号", cfText},
    {"收票金额", cfCurrency | cfSummable},
    {"发票类型", cfText},
    {"经办人", cfText},
    {"用途", cfText},
    {"出票单位", cfText},
    {"单位路径", cfText},
    {"日期", cfText},
    {"备注", cfText},
    {"类型", cfText, TShow::Hidden},
});
// What a search by document number lists, of every kind.
const QList<TColumnCase> kFoundRowColumns = WithCommonColumns({
    {"单据号", cfText},
    {"公司名称", cfText},
    {"经办人", cfText},
    {"内容", cfText},
    {"金额", cfCurrency},
    {"单据日期", cfText},
    {"单据类型", cfText},
});
// A transfer found by its number: its amount is at cost.
const QList<TColumnCase> kFoundTransferColumns = WithCommonColumns({
    {"单据号", cfText},
    {"公司名称", cfText},
    {"经办人", cfText},
    {"内容", cfText},
    {"金额", cfCurrency, TShow::Shown, cfWithheld},
    {"单据日期", cfText},
    {"单据类型", cfText},
});

// One stored document read back as one row class, with what both tests expect of it. The expected
// texts are written for a user with all price rights; the test without the cost right derives its
// own from them.
struct TDocumentRowCase
{
    // Goes into the trace of a failure, to tell which kind and which of its two rows was being
    // checked.
    const char *name;
    // Null if the document's class does not offer the row interface, so the tests assert it before
    // they read through it.
    Ref<IListItemEx> row;
    // The full column list, hidden ones included, in the order of the row. The captions below pick
    // from it by name, so the two need not have the same length.
    QList<TColumnCase> columns;
    // The cells looked at (dates are the clock's) and their texts, document numbers named by "D".
    QStringList captions;
    // One text for each caption, in the same order, joined by " | ". The test without the cost
    // right splits on that separator and replaces texts by position, so the counts must agree and
    // no text may contain the separator. An empty cell leaves two blanks between the bars, and the
    // split keeps it as an empty text.
    const char *cells;
};

// Stores documents of each kind in SetUp and keeps their ids; rowCases then reads them back from
// the database as list rows and as number-search rows. The tests differ in the user's price
// rights, not in the documents, so a change to one stored field shows in both.
class DocumentRowsTest : public TradeBookTest
{
protected:
    void SetUp() override
    {
        // Installed before the login, as start-up does: rooms and partners are looked up through them.
        InstallMasterData();
        InstallVoucherManagers();
        TradeBookTest::SetUp();
        // A fatal failure or a skip in the base SetUp returns from that function alone, so it has
        // to be looked for here. Without this the statements below would run with no usable
        // database.
        if (HasFatalFailure() || IsSkipped())
            return;
        // The second room is the target of the transfer and of the assembly, so that their two
        // room columns must show different names.
        room2 = newRoom(QStringLiteral("二号库"));
        // The partners and the heading are stored before the documents that refer to them by id.
        // Each has its module's id as its path, so the path columns read just 客户, 供货商 or 收入科目. The
        // phones differ between customer and provider, so a row that looked up the wrong one would
        // show it.
        run(QStringLiteral(
                "insert into ECustomer (IID,PathIID,CustomerName,SerialCode,Phone) values "
                "(%1,%2,'甲公司','C1','0731-111');\r\n"
                "insert into EProvider (IID,PathIID,ProviderName,SerialCode,Phone) values "
                "(%3,%4,'乙公司','P1','0731-222');\r\n"
                "insert into EAccountHeading (IID,PathIID,SerialCode,HeadingName,Direction) values "
                "(%5,%6,'H1','房租',1);")
                .arg(lit(customer), lit(GUID_ModuleCustomer), lit(provider), lit(GUID_ModuleProvider),
                     lit(heading), lit(GUID_IncomeHeadingManager)));
        // Comes last because the documents use the rooms, the parts and the partner rows made
        // above.
        storeDocuments();
    }
    // GoogleTest calls this after a failed or skipped SetUp too, when the installs have already
    // been made. They reach beyond this fixture object, so they are undone here for the tests that
    // follow in the same process.
    void TearDown() override
    {
        LinesTest::TearDown();
        InstallVoucherManagers(false);
        SetMasterDataServices({});
    }

    // A receipt or issue with a handler, remarks, freight, a discount and money at once, posted
    // unless draft.
    template <class T>
    Guid trade(const Guid &partnerId, const Entries &entries, bool draft, const Currency &discount)
    {
        // The document comes back with its WareAmount already worked out from the entries, which
        // the next line relies on.
        auto d = unsavedTradeDoc<T>(room, partnerId, entries);
        // The discount column shows the difference between the two stored amounts. For the
        // receipt, 2 at 9 gives 18, the amount before discount becomes 22, and the row shows 4.00.
        d->WareAmountbeforeDiscount = d->WareAmount + discount;
        // Set one above the count of lines on purpose of the check: the issue has two lines of
        // quantity 1 but its row must show 3, which proves that the cell comes from the stored
        // number and is not added up from the lines.
        d->WareNumber = Currency(int(entries.size()) + 1);
        // Numbered by the count of lines, so the one-line receipt shows 清单1 and the two-line issue
        // 清单2.
        d->WareSetSummary = QStringLiteral("清单%1").arg(entries.size());
        d->Freight = Currency(3);
        // A draft takes no money, so its 当期收款 cell reads 0.00, while the posted issue shows 5.00.
        d->FirstMoney = draft ? Currency() : Currency(5);
        d->EmployeeName = QStringLiteral("郑一");
        // The apostrophe has to pass through the SQL text of the save and come back unchanged in
        // the remarks cell.
        d->Comments = QStringLiteral("备注'进出");
        // EXPECT and not ASSERT, since GoogleTest's ASSERT macros cannot be used in a function
        // that returns a value. A failed save is reported and the id is returned all the same.
        EXPECT_EQ(d->VoucherOp()->Save(), S_OK);
        // Posting follows the save. A document left unposted shows 草稿 as its status and a draft
        // type such as 出库草稿.
        if (!draft) {
            EXPECT_EQ(d->GetPostOp()->Post(true), S_OK);
        }
        return d->GetID();
    }
    // Saves without posting. The transfer and the assembly are set to draft by their callers; the
    // other kinds stored this way set no status and their rows read 过账.
    template <class T> Guid stored(const Ref<T> &d)
    {
        EXPECT_EQ(d->VoucherOp()->Save(), S_OK);
        return d->GetID();
    }
    // The number is taken after ClearFields, so that clearing the fields cannot wipe it. Callers
    // fill in the rest and pass the document to stored.
    template <class T> Ref<T> newDoc()
    {
        auto d = make<T>();
        d->SetAccountBook(book.get());
        d->ClearFields();
        d->SN = d->NewSN();
        return d;
    }

    // The order matters for the expected numbers: two documents of one kind are numbered as they
    // are stored, so the issue is D-3 and the free issue after it D-4. A new document put between
    // them would change the expected texts in rowCases.
    void storeDocuments()
    {
        receipt = trade<TInStoreRoomElement>(provider, {{partA->GetID(), Currency(2), Currency(9)}}, false,
                                             Currency(4));
        // Two parts give 20 + 7 = 27.00, and with the discount of 6 the amount before discount is
        // 33. The two entries also set the stored number to 3.
        issue = trade<TOutStoreRoomElement>(
            customer,
            {{partA->GetID(), Currency(1), Currency(20)}, {partB->GetID(), Currency(1), Currency(7)}}, false,
            Currency(6));
        // Nothing paid for a part never received: the rates divide by zero.
        freeIssue = trade<TOutStoreRoomElement>(customer, {{partC->GetID(), Currency(1), Currency()}}, true,
                                                Currency());

        auto m = newDoc<TMoveWareElement>();
        m->Status = vsDraft;
        m->FromStoreRoomIID = room;
        m->ToStoreRoomIID = room2;
        m->EmployeeName = QStringLiteral("王五");
        m->Comments = QStringLiteral("调拨备注");
        // The lines are the source of the cost cells, while the amount, number and summary below
        // are stored fields of their own. Here they are set to agree with the lines: 2 × 13 + 1 ×
        // 6 = 32 and 2 + 1 = 3.
        m->WareSetXML = lines(IID_IMoveWareElement, {{partA->GetID(), Currency(2), Currency(13)},
                                                     {partB->GetID(), Currency(1), Currency(6)}});
        m->WareAmount = Currency(32);
        m->WareNumber = Currency(3);
        m->WareSetSummary = QStringLiteral("配件A-1 配件B-2");
        move = stored(m);

        auto q = newDoc<TQuotationElement>();
        q->Organ_IID = customer;
        // The organisation type goes with the id beside it: 0 with a customer here, 1 with a
        // provider on the purchase invoice below. The quotation keeps no name, so the 甲公司 in its
        // row has to be looked up from the pair.
        q->Organ_Type = 0;
        q->EmployeeName = QStringLiteral("赵六");
        q->Comments = QStringLiteral("报价备注");
        q->WareSetXML = lines(IID_IQuotationElement, {{partA->GetID(), Currency(10), Currency(100)}});
        // Less than the 10 × 100 = 1000 of its line, so the expected 900.00 shows that the row
        // takes the stored amount and does not recompute it.
        q->WareAmount = Currency(900);
        q->WareNumber = Currency(10);
        q->WareSetSummary = QStringLiteral("配件A-1");
        quotation = stored(q);

        auto a = newDoc<TAssemblyElement>();
        a->Status = vsDraft;
        a->SrcStoreRoomIID = room;
        a->DstStoreRoomIID = room2;
        a->EmployeeName = QStringLiteral("李四");
        a->Comments = QStringLiteral("装配备注");
        // An assembly holds two sets of lines, the parts used and the parts made, and each is
        // written with its own row kind.
        a->FromWareSetXML = lines(AssemblyFromRowKind, {{partA->GetID(), Currency(2), Currency(8)}});
        a->ToWareSetXML = lines(AssemblyToRowKind, {{partB->GetID(), Currency(1), Currency(30)}});
        // The list row shows both summaries, in 使用配件 and 装配配件. The number-search row has one
        // content column and shows the parts made, 配件B-2, so the two texts must differ.
        a->FromWareSetSummary = QStringLiteral("配件A-1");
        a->ToWareSetSummary = QStringLiteral("配件B-2");
        // Shown in the list row; the number-search row of an assembly leaves its amount cell
        // empty.
        a->AssemblyCharge = Currency(12);
        assembly = stored(a);

        auto r = newDoc<TReceiveMoneyElement>();
        // Both the id and the name are stored. The phone is not, so the 0731-111 in the row comes
        // from the customer's record through this id.
        r->PartnerIID = customer;
        r->PartnerName = QStringLiteral("甲公司");
        // The number-search row shows the way of paying as its content, so this differs from the
        // 现金 of the payment below.
        r->PayStyle = QStringLiteral("支票");
        r->Amount = Currency(250);
        r->UseFor = QStringLiteral("货款");
        r->EmployeeName = QStringLiteral("钱七");
        r->Comments = QStringLiteral("收款备注");
        received = stored(r);

        // Paid to a name alone: the row shows the stored name.
        auto p = newDoc<TPayMoneyElement>();
        // No partner id is set, so there is no record to take a phone from and the 单位电话 cell stays
        // empty.
        p->PartnerName = QStringLiteral("丙公司");
        p->PayStyle = QStringLiteral("现金");
        p->Amount = Currency(70);
        p->UseFor = QStringLiteral("运费");
        p->EmployeeName = QStringLiteral("孙八");
        p->Comments = QStringLiteral("付款备注");
        paid = stored(p);

        auto j = newDoc<TJournalAccountElement>();
        j->Organ_IID = customer;
        j->OrganType = 0;
        // The row takes 收入科目 and 房租 from the heading's record through this id.
        j->AccountHeadIID = heading;
        // Money going out, shown as 支出 and as -40.00 under 绝对金额. The heading itself was stored
        // with direction 1, so the row must follow the voucher's direction and not the heading's.
        j->Direction = false;
        j->Summary = QStringLiteral("摘要");
        j->PayStyle = QStringLiteral("现金");
        j->Amount = Currency(40);
        j->EmployeeName = QStringLiteral("周九");
        j->Comments = QStringLiteral("凭证备注");
        journal = stored(j);

        // The argument is a Ref, so the copy still points at the caller's document and the fields
        // are set on that one object. It is generic because the sales and purchase invoices are
        // separate classes that share these field names.
        auto invoiceOf = [&](auto d) {
            d->Amount = Currency(117);
            // Set on the purchase invoice too, although its provider is 乙公司. That tells the two
            // sources apart: its list row shows 乙公司 from the organisation id, its number-search
            // row this stored name.
            d->Cust_Name = QStringLiteral("甲公司");
            d->Cust_Address = QStringLiteral("长沙");
            d->Cust_Phone = QStringLiteral("0731-1");
            d->Cust_taxCode = QStringLiteral("430100");
            d->Cust_Bankofdeposit = QStringLiteral("工行");
            d->Cust_Acount = QStringLiteral("6222");
            d->UseFor = QStringLiteral("配件款");
            // Shown as 普通发票 in both invoice lists.
            d->InvoiceType = 1;
            // The purchase invoice's rows show the handler; the number-search row of the sales
            // invoice leaves the handler cell empty although it is stored.
            d->EmployeeName = QStringLiteral("吴十");
            d->Comments = QStringLiteral("发票备注");
            return d;
        };
        auto sale = invoiceOf(newDoc<TOutInVoiceElement>());
        sale->Cust_IID = customer;
        saleInvoice = stored(sale);
        auto purchase = invoiceOf(newDoc<TInInVoiceElement>());
        // The id and type 1 lead the list row to the provider, whose name and path 供货商 it shows in
        // place of the customer name stored above.
        purchase->Organ_IID = provider;
        purchase->Organ_Type = 1;
        purchaseInvoice = stored(purchase);
    }

    // The document read back as the row class R.
    template <class R> Ref<IListItemEx> row(const Guid &id)
    {
        // Reads the document anew from the database, so the cells show what was saved and not what
        // the fields held while storing. The cast picks one interface of the document class as the
        // start for the query, and the Ref returned keeps the row alive after this local goes.
        auto r = loadedDoc<R>(id);
        return query<IListItemEx>(static_cast<IViewElement *>(r.get()));
    }
    // Issues and receipts carry a handler, remarks, freight 3, a discount and money paid 5; a
    // receipt of 2 at 9 comes to 18.00, an issue of 1 at 20 and 1 at 7 to 27.00.
    QList<TDocumentRowCase> rowCases()
    {
        // The rates use different bases. The issue's discount rate is 6 / 27 = 22.22%, over the
        // amount after discount; its margin is 27.00 - 13.83 = 13.17 and the margin rate 13.17 /
        // 13.83 = 95.23%, over the cost. The free issue has a zero amount, so its discount rate
        // reads DIV0, while its margin rate is -6.00 / 6.00 = -100.00%. The transfer's difference
        // is 32.00 - 23.16 = 8.84. Rows are loaded on each call, so a test that changes the user's
        // rights must do so first.
        return {
            {"receipt",
             row<TAdvInStoreRoomElement>(receipt),
             kReceiptRowColumns,
             {"单号", "库房", "供货商", "供方电话", "经办人", "配件金额", "运费 ", "优惠额 ", "配件成本",
              "配件数量", "配件清单", "备注", "类型", "制单人", "单据状态"},
             "D-4 | 一号库 | 乙公司 | 0731-222 | 郑一 | 18.00 | 3.00 | 4.00 | 16.00 | 2 | 清单1 | 备注'进出 "
             "| 入库单 | 张三 | 过账"},
            {"receipt found",
             row<TSrchInStoreRoomElement>(receipt),
             kFoundRowColumns,
             {"单据号", "公司名称", "经办人", "内容", "金额", "单据类型", "制单人", "单据状态"},
             "D-4 | 乙公司 | 郑一 | 清单1 | 18.00 | 入库单 | 张三 | 过账"},
            {"issue",
             row<TAdvOutStoreRoomElement>(issue),
             kIssueRowColumns,
             {"单号",     "库房",     "客户",   "客户电话",  "客户路径", "经办人",  "配件金额 ",
              "运费 ",    "优惠额",   "优惠率", "配件成本 ", "毛利",     "毛利率",  "配件数量",
              "配件清单", "当期收款", "备注",   "类型",      "制单人",   "单据状态"},
             "D-3 | 一号库 | 甲公司 | 0731-111 | 客户 | 郑一 | 27.00 | 3.00 | 6.00 | 22.22% | 13.83 | 13.17 "
             "| 95.23% | 3 | 清单2 | 5.00 | 备注'进出 | 出库单 | 张三 | 过账"},
            {"free issue",
             row<TAdvOutStoreRoomElement>(freeIssue),
             kIssueRowColumns,
             {"单号",     "库房",     "客户",   "客户电话",  "客户路径", "经办人",  "配件金额 ",
              "运费 ",    "优惠额",   "优惠率", "配件成本 ", "毛利",     "毛利率",  "配件数量",
              "配件清单", "当期收款", "备注",   "类型",      "制单人",   "单据状态"},
             "D-4 | 一号库 | 甲公司 | 0731-111 | 客户 | 郑一 | 0.00 | 3.00 | 0.00 | DIV0 | 6.00 | -6.00 | "
             "-100.00% | 2 | 清单1 | 0.00 | 备注'进出 | 出库草稿 | 张三 | 草稿"},
            {"issue found",
             row<TSrchOutStoreRoomElement>(issue),
             kFoundRowColumns,
             {"单据号", "公司名称", "经办人", "内容", "金额", "单据类型", "制单人", "单据状态"},
             "D-3 | 甲公司 | 郑一 | 清单2 | 27.00 | 出库单 | 张三 | 过账"},
            {"transfer",
             row<TAdvMoveWareElement>(move),
             kTransferRowColumns,
             {"单号", "源库房", "目的库房", "经办人", "总金额", "成本金额", "成本差额", "销价金额",
              "配件数量", "配件清单", "备注", "类型", "制单人", "单据状态"},
             "D-1 | 一号库 | 二号库 | 王五 | 32.00 | 23.16 | 8.84 | 39.00 | 3 | 配件A-1 配件B-2 | 调拨备注 | "
             "调拨草稿 | 张三 | 草稿"},
            {"transfer found",
             row<TSrchMoveWareElement>(move),
             kFoundTransferColumns,
             {"单据号", "公司名称", "经办人", "内容", "金额", "单据类型", "制单人", "单据状态"},
             "D-1 |  | 王五 | 配件A-1 配件B-2 | 32.00 | 调拨草稿 | 张三 | 草稿"},
            {"quotation",
             row<TAdvQuotationElement>(quotation),
             kQuotationRowColumns,
             {"单号", "单位路径", "单位名称", "经办人", "总金额", "配件数量", "配件清单", "备注", "类型",
              "制单人", "单据状态"},
             "D-1 | 客户 | 甲公司 | 赵六 | 900.00 | 10 | 配件A-1 | 报价备注 | 报价单 | 张三 | 过账"},
            {"quotation found",
             row<TSrchQuotationElement>(quotation),
             kFoundRowColumns,
             {"单据号", "公司名称", "经办人", "内容", "金额", "单据类型", "制单人", "单据状态"},
             "D-1 | 甲公司 | 赵六 | 配件A-1 | 900.00 | 报价单 | 张三 | 过账"},
            {"assembly",
             row<TAdvAssemblyElement>(assembly),
             kAssemblyRowColumns,
             {"单号", "原料库", "成品库", "使用配件", "装配配件", "装配人", "装配费用", "备注", "类型",
              "制单人", "单据状态"},
             "D-1 | 一号库 | 二号库 | 配件A-1 | 配件B-2 | 李四 | 12 | 装配备注 | 装配草稿 | 张三 | 草稿"},
            {"assembly found",
             row<TSrchAssemblyElement>(assembly),
             kFoundRowColumns,
             {"单据号", "公司名称", "经办人", "内容", "金额", "单据类型", "制单人", "单据状态"},
             "D-1 |  | 李四 | 配件B-2 |  | 装配草稿 | 张三 | 草稿"},
            {"money received",
             row<TAdvReceiveMoneyElement>(received),
             kMoneyReceivedRowColumns,
             {"单据编号", "付款单位", "单位电话", "金额 ", "用途", "经办人", "付款方式", "备注", "类型",
              "制单人", "单据状态"},
             "D-2 | 甲公司 | 0731-111 | 250.00 | 货款 | 钱七 | 支票 | 收款备注 | 现金收款 | 张三 | 过账"},
            {"money received found",
             row<TSrchReceiveMoneyElement>(received),
             kFoundRowColumns,
             {"单据号", "公司名称", "经办人", "内容", "金额", "单据类型", "制单人", "单据状态"},
             "D-2 | 甲公司 | 钱七 | 支票 | 250.00 | 现金收款 | 张三 | 过账"},
            {"money paid",
             row<TAdvPayMoneyElement>(paid),
             kMoneyPaidRowColumns,
             {"单据编号", "收款单位", "单位电话", "金额 ", "用途", "经办人", "付款方式", "备注", "类型",
              "制单人", "单据状态"},
             "D-2 | 丙公司 |  | 70.00 | 运费 | 孙八 | 现金 | 付款备注 | 现金付款 | 张三 | 过账"},
            {"money paid found",
             row<TSrchPayMoneyElement>(paid),
             kFoundRowColumns,
             {"单据号", "公司名称", "经办人", "内容", "金额", "单据类型", "制单人", "单据状态"},
             "D-2 | 丙公司 | 孙八 | 现金 | 70.00 | 现金付款 | 张三 | 过账"},
            {"fund voucher",
             row<TAdvJournalAccountElement>(journal),
             kFundVoucherRowColumns,
             {"单据编号", "往来单位", "单位路径", "摘要", "绝对金额", "金额 ", "方向", "科目路径", "科目名称",
              "经办人", "支付方式", "备注", "类型", "制单人", "单据状态"},
             "D-1 | 甲公司 | 客户 | 摘要 | -40.00 | 40.00 | 支出 | 收入科目 | 房租 | 周九 | 现金 | 凭证备注 "
             "| 现金凭证 | 张三 | 过账"},
            {"fund voucher found",
             row<TSrchJournalAccountElement>(journal),
             kFoundRowColumns,
             {"单据号", "公司名称", "经办人", "内容", "金额", "单据类型", "制单人", "单据状态"},
             "D-1 |  | 周九 | 现金 | 40.00 | 现金凭证 | 张三 | 过账"},
            {"sales invoice",
             row<TAdvOutInVoiceElement>(saleInvoice),
             kSalesInvoiceRowColumns,
             {"发票号", "金额", "发票类型", "用途", "收票单位", "地址", "税号", "账号", "开户行", "备注",
              "类型", "制单人", "单据状态"},
             "D-1 | 117.00 | 普通发票 | 配件款 | 甲公司 | 长沙 | 430100 | 6222 | 工行 | 发票备注 | 销项发票 "
             "| 张三 | 过账"},
            {"sales invoice found",
             row<TSrchOutInVoiceElement>(saleInvoice),
             kFoundRowColumns,
             {"单据号", "公司名称", "经办人", "内容", "金额", "单据类型", "制单人", "单据状态"},
             "D-1 | 甲公司 |  | 配件款 | 117.00 | 销项发票 | 张三 | 过账"},
            {"purchase invoice",
             row<TAdvInInVoiceElement>(purchaseInvoice),
             kPurchaseInvoiceRowColumns,
             {"发票号", "收票金额", "发票类型", "经办人", "用途", "出票单位", "单位路径", "备注", "类型",
              "制单人", "单据状态"},
             "D-1 | 117.00 | 普通发票 | 吴十 | 配件款 | 乙公司 | 供货商 | 发票备注 | 进项发票 | 张三 | 过账"},
            {"purchase invoice found",
             row<TSrchInInVoiceElement>(purchaseInvoice),
             kFoundRowColumns,
             {"单据号", "公司名称", "经办人", "内容", "金额", "单据类型", "制单人", "单据状态"},
             "D-1 | 甲公司 | 吴十 | 配件款 | 117.00 | 进项发票 | 张三 | 过账"},
        };
    }
    // The cells under the captions, document numbers named by "D"; withheld captions show "***".
    static QString shownDocumentCells(const TDocumentRowCase &c)
    {
        // A document number starts with the day it was made, which differs from run to run, so
        // that prefix becomes "D-" and the running number stays. Month and day may have one or two
        // digits. The hyphen after the day is part of the pattern, and phones such as 0731-111 do
        // not match it.
        return ShownCells(c.row.get(), c.captions)
            .replace(QRegularExpression(QStringLiteral("\\d{4}-\\d{1,2}-\\d{1,2}-")), QStringLiteral("D-"));
    }
    // Every date of the row is there (each document has its dates).
    static void expectDates(const TDocumentRowCase &c)
    {
        // Goes by the type of the value and not by caption, so hidden date columns are checked as
        // well and a new kind needs no list of its date captions. Columns holding other types are
        // passed over.
        for (int col = 0; col < c.row->GetColCount(); ++col) {
            const QVariant v = c.row->GetColValue(col);
            if (v.metaType() == QMetaType::fromType<TDateTime>()) {
                // Zero stands for a date that was not set. The caption is printed so that a
                // failure names the column.
                EXPECT_NE(v.value<TDateTime>().value, 0) << c.row->GetColCaption(col).toStdString();
            }
        }
    }

    // Filled in SetUp, because creating the room needs the open database; the ids below need none
    // and are made with the fixture object.
    Guid room2;
    Guid customer = Guid::create();
    Guid provider = Guid::create();
    Guid heading = Guid::create();
    // Set by storeDocuments and read by rowCases, so rowCases must not be called before SetUp has
    // finished.
    Guid receipt, issue, freeIssue, move, quotation, assembly, received, paid, journal, saleInvoice,
        purchaseInvoice;
};

// No masks are set for the user, which leaves all price rights in force. This is where the
// expected texts are compared as written, cost figures included.
TEST_P(DocumentRowsTest, EachKindShowsItsColumnsAndCellsWithAllPriceRights)
{
    for (const TDocumentRowCase &c : rowCases()) {
        SCOPED_TRACE(c.name);
        // Stops the test here, since the checks below go through the row without looking for null.
        ASSERT_TRUE(c.row);
        EXPECT_TRUE(ListColumnsAre(c.row.get(), c.columns));
        // Both sides are UTF-8 text, so a mismatch prints the Chinese cells readably.
        EXPECT_EQ(shownDocumentCells(c).toStdString(), c.cells);
        expectDates(c);
    }
}

TEST_P(DocumentRowsTest, WithoutTheCostRightCostColumnsAreWithheld)
{
    // A word with every bit set but the cost right's: for a right at bit 2, 1u << 2 is 4 and the
    // mask is 0xFFFFFFFB. The other price rights stay, so columns such as the transfer's 销价金额 must
    // still show. It is set before rowCases loads the rows.
    user->masks[GUID_InPriceAuthority] = ~(1u << FigureRight(TPriceFigure::Cost).Bit);
    for (const TDocumentRowCase &c : rowCases()) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.row);
        // The last argument asks for the columns as they are without the right, where those marked
        // withheld must be concealed.
        EXPECT_TRUE(ListColumnsAre(c.row.get(), c.columns, true));
        QStringList cells = QString::fromUtf8(c.cells).split(QStringLiteral(" | "));
        // Replaces the texts of withheld columns by position: for the receipt, 配件成本 is caption 8,
        // so the ninth text, 16.00, becomes the concealed text and the rest stay. The captions
        // must match to the last blank, as with the issue's "配件成本 "; otherwise the figure would
        // still be expected in plain. For the transfer, the total, the cost and the difference are
        // replaced.
        for (int i = 0; i < c.captions.size(); ++i)
            for (const TColumnCase &column : c.columns)
                if (column.withheld && c.captions[i] == QString::fromUtf8(column.caption))
                    cells[i] = ConcealedCellText();
        EXPECT_EQ(shownDocumentCells(c).toStdString(), cells.join(QStringLiteral(" | ")).toStdString());
    }
}

// Runs both tests once on each engine, each time with a new fixture and newly stored documents,
// against the same expected texts.
INSTANTIATE_TEST_SUITE_P(Engines, DocumentRowsTest, BothEngines(), EngineName);

} // namespace
} // namespace zq::test
