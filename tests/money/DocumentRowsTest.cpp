// Every cell of every document kind's list row and number-search row (caption, value, flags,
// hidden state) over stored documents on both engines, with all price rights and without the
// cost right, held against the table the row classes gave before their columns were described
// once.
#include "support/LinesFixture.h"
#include "support/RowDump.h"

#include <QRegularExpression>

#include "accountbook/zqAuthority.h"
#include "documents/Assembly.h"
#include "documents/MoveWare.h"
#include "documents/Quotation.h"
#include "expected/DocumentRows.inc"
#include "framework/comm/MasterDataServices.h"
#include "masterdata/MasterDataInstall.h"
#include "money/InVoice.h"
#include "money/JournalAccount.h"
#include "money/MoneyVoucher.h"
#include "money/VoucherManagerInstall.h"

namespace zq::test {
namespace {

class DocumentRowsTest : public TradeBookTest
{
protected:
    void SetUp() override
    {
        // Installed before the login, as start-up does: rooms and partners are looked up through them.
        InstallMasterData();
        InstallVoucherManagers();
        TradeBookTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        room2 = newRoom(QStringLiteral("二号库"));
        run(QStringLiteral(
                "insert into ECustomer (IID,PathIID,CustomerName,SerialCode,Phone) values "
                "(%1,%2,'甲公司','C1','0731-111');\r\n"
                "insert into EProvider (IID,PathIID,ProviderName,SerialCode,Phone) values "
                "(%3,%4,'乙公司','P1','0731-222');\r\n"
                "insert into EAccountHeading (IID,PathIID,SerialCode,HeadingName,Direction) values "
                "(%5,%6,'H1','房租',1);")
                .arg(lit(customer), lit(GUID_ModuleCustomer), lit(provider), lit(GUID_ModuleProvider),
                     lit(heading), lit(GUID_IncomeHeadingManager)));
        storeDocuments();
    }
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
        auto d = unsavedTradeDoc<T>(room, partnerId, entries);
        d->WareAmountbeforeDiscount = d->WareAmount + discount;
        d->WareNumber = Currency(int(entries.size()) + 1);
        d->WareSetSummary = QStringLiteral("清单%1").arg(entries.size());
        d->Freight = Currency(3);
        d->FirstMoney = draft ? Currency() : Currency(5);
        d->EmployeeName = QStringLiteral("郑一");
        d->Comments = QStringLiteral("备注'进出");
        EXPECT_EQ(d->VoucherOp()->Save(), S_OK);
        if (!draft) {
            EXPECT_EQ(d->GetPostOp()->Post(true), S_OK);
        }
        return d->GetID();
    }
    template <class T> Guid stored(const Ref<T> &d)
    {
        EXPECT_EQ(d->VoucherOp()->Save(), S_OK);
        return d->GetID();
    }
    template <class T> Ref<T> newDoc()
    {
        auto d = make<T>();
        d->SetAccountBook(book.get());
        d->ClearFields();
        d->SN = d->NewSN();
        return d;
    }

    void storeDocuments()
    {
        receipt = trade<TInStoreRoomElement>(provider, {{partA->GetID(), Currency(2), Currency(9)}}, false,
                                             Currency(4));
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
        m->WareSetXML = lines(IID_IMoveWareElement, {{partA->GetID(), Currency(2), Currency(13)},
                                                     {partB->GetID(), Currency(1), Currency(6)}});
        m->WareAmount = Currency(32);
        m->WareNumber = Currency(3);
        m->WareSetSummary = QStringLiteral("配件A-1 配件B-2");
        move = stored(m);

        auto q = newDoc<TQuotationElement>();
        q->Organ_IID = customer;
        q->Organ_Type = 0;
        q->EmployeeName = QStringLiteral("赵六");
        q->Comments = QStringLiteral("报价备注");
        q->WareSetXML = lines(IID_IQuotationElement, {{partA->GetID(), Currency(10), Currency(100)}});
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
        a->FromWareSetXML = lines(AssemblyFromRowKind, {{partA->GetID(), Currency(2), Currency(8)}});
        a->ToWareSetXML = lines(AssemblyToRowKind, {{partB->GetID(), Currency(1), Currency(30)}});
        a->FromWareSetSummary = QStringLiteral("配件A-1");
        a->ToWareSetSummary = QStringLiteral("配件B-2");
        a->AssemblyCharge = Currency(12);
        assembly = stored(a);

        auto r = newDoc<TReceiveMoneyElement>();
        r->PartnerIID = customer;
        r->PartnerName = QStringLiteral("甲公司");
        r->PayStyle = QStringLiteral("支票");
        r->Amount = Currency(250);
        r->UseFor = QStringLiteral("货款");
        r->EmployeeName = QStringLiteral("钱七");
        r->Comments = QStringLiteral("收款备注");
        received = stored(r);

        // Paid to a name alone: the row shows the stored name.
        auto p = newDoc<TPayMoneyElement>();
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
        j->AccountHeadIID = heading;
        j->Direction = false;
        j->Summary = QStringLiteral("摘要");
        j->PayStyle = QStringLiteral("现金");
        j->Amount = Currency(40);
        j->EmployeeName = QStringLiteral("周九");
        j->Comments = QStringLiteral("凭证备注");
        journal = stored(j);

        auto invoiceOf = [&](auto d) {
            d->Amount = Currency(117);
            d->Cust_Name = QStringLiteral("甲公司");
            d->Cust_Address = QStringLiteral("长沙");
            d->Cust_Phone = QStringLiteral("0731-1");
            d->Cust_taxCode = QStringLiteral("430100");
            d->Cust_Bankofdeposit = QStringLiteral("工行");
            d->Cust_Acount = QStringLiteral("6222");
            d->UseFor = QStringLiteral("配件款");
            d->InvoiceType = 1;
            d->EmployeeName = QStringLiteral("吴十");
            d->Comments = QStringLiteral("发票备注");
            return d;
        };
        auto sale = invoiceOf(newDoc<TOutInVoiceElement>());
        sale->Cust_IID = customer;
        saleInvoice = stored(sale);
        auto purchase = invoiceOf(newDoc<TInInVoiceElement>());
        purchase->Organ_IID = provider;
        purchase->Organ_Type = 1;
        purchaseInvoice = stored(purchase);
    }

    // The document read back as the row class R, its cells under a line naming it.
    template <class R> QStringList dump(const char *name, const Guid &id)
    {
        auto row = loadedDoc<R>(id);
        QStringList cells = DumpListRow(query<IListItemEx>(static_cast<IViewElement *>(row.get())).get());
        // Document numbers are named by the clock's date.
        cells.replaceInStrings(QRegularExpression(QStringLiteral("\\d{4}-\\d{1,2}-\\d{1,2}")),
                               QStringLiteral("D"));
        return QStringList{QStringLiteral("### %1").arg(QString::fromUtf8(name))} + cells;
    }
    QStringList dumpAll()
    {
        return dump<TAdvInStoreRoomElement>("receipt", receipt) +
               dump<TSrchInStoreRoomElement>("receipt found", receipt) +
               dump<TAdvOutStoreRoomElement>("issue", issue) +
               dump<TAdvOutStoreRoomElement>("free issue", freeIssue) +
               dump<TSrchOutStoreRoomElement>("issue found", issue) +
               dump<TAdvMoveWareElement>("transfer", move) +
               dump<TSrchMoveWareElement>("transfer found", move) +
               dump<TAdvQuotationElement>("quotation", quotation) +
               dump<TSrchQuotationElement>("quotation found", quotation) +
               dump<TAdvAssemblyElement>("assembly", assembly) +
               dump<TSrchAssemblyElement>("assembly found", assembly) +
               dump<TAdvReceiveMoneyElement>("money received", received) +
               dump<TSrchReceiveMoneyElement>("money received found", received) +
               dump<TAdvPayMoneyElement>("money paid", paid) +
               dump<TSrchPayMoneyElement>("money paid found", paid) +
               dump<TAdvJournalAccountElement>("fund voucher", journal) +
               dump<TSrchJournalAccountElement>("fund voucher found", journal) +
               dump<TAdvOutInVoiceElement>("sales invoice", saleInvoice) +
               dump<TSrchOutInVoiceElement>("sales invoice found", saleInvoice) +
               dump<TAdvInInVoiceElement>("purchase invoice", purchaseInvoice) +
               dump<TSrchInInVoiceElement>("purchase invoice found", purchaseInvoice);
    }
    void expectCells(const QStringList &cells, const char *expected)
    {
        const QString name =
            QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name())
                .replace(QLatin1Char('/'), QLatin1Char('_'));
        EXPECT_TRUE(SameCells(cells, expected, name));
    }

    Guid room2;
    Guid customer = Guid::create();
    Guid provider = Guid::create();
    Guid heading = Guid::create();
    Guid receipt, issue, freeIssue, move, quotation, assembly, received, paid, journal, saleInvoice,
        purchaseInvoice;
};

TEST_P(DocumentRowsTest, EveryCellIsAsBeforeWithAllPriceRights)
{
    expectCells(dumpAll(), kDocumentRowCells);
}

TEST_P(DocumentRowsTest, EveryCellIsAsBeforeWithoutTheCostRight)
{
    user->masks[GUID_InPriceAuthority] = ~(1u << kInPriceCostBit);
    expectCells(dumpAll(), kWithheldDocumentRowCells);
}

INSTANTIATE_TEST_SUITE_P(Engines, DocumentRowsTest, BothEngines(), EngineName);

} // namespace
} // namespace zq::test
