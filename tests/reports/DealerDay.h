#pragma once
// One dealer's day on either engine, played through the documents as the program writes them:
// receipts and issues with money paid and received at once, an issue voided, a transfer, a
// quotation, an assembly with a charge, money both ways, a fund voucher and a sales invoice. Beside the book
// the fixture keeps, in its own table, every figure a screen should show, worked out by hand from
// the day's documents. Tests of any screen that shows one of these figures derive from it.
#include <QRegularExpression>

#include "support/LinesFixture.h"

#include "documents/Assembly.h"
#include "documents/MoveWare.h"
#include "documents/Quotation.h"
#include "masterdata/Customer.h"
#include "masterdata/MasterDataInstall.h"
#include "masterdata/Provider.h"
#include "money/InVoice.h"
#include "money/JournalAccount.h"
#include "money/MoneyVoucher.h"
#include "money/VoucherManagerInstall.h"
#include "reports/ReportsInstall.h"

namespace zq::test {

// A page's text without its links.
inline QString plain(const QString &page)
{
    QString text = page;
    text.remove(
        QRegularExpression(QStringLiteral("<a [^>]*>|</a>"), QRegularExpression::CaseInsensitiveOption));
    return text;
}

class DealerDayTest : public LinesTest
{
protected:
    // What the screens must show after the day, worked out from the documents below.
    struct Expected
    {
        Currency cash;                          // 期初现金: the cash the book starts with
        Currency received, paid;                // money received (1050) and paid (2100)
        Currency journal;                       // fund vouchers, income less expense (-300)
        Currency charges;                       // the assembly's charge (20)
        Currency funds;                         // 流动资金 = cash + received - paid + journal - charges
        Currency purchases, sales;              // receipts and issues still counted
        Currency openingReceivable, receivable; // the customer's opening amount and what is owed
        Currency openingPayable, payable;       // the provider's
        double stockA = 0, stockKit = 0;
    };

    void SetUp() override
    {
        InstallMasterData();
        InstallVoucherManagers();
        InstallReports();
        LinesTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        PlayTheDay();
    }
    void TearDown() override
    {
        LinesTest::TearDown();
        InstallReports(false);
        InstallVoucherManagers(false);
        SetMasterDataServices({});
    }

    void PlayTheDay()
    {
        partA = newWare(QStringLiteral("A-1"), Currency(18), Currency(40));
        kit = newWare(QStringLiteral("K-1"), Currency(45), Currency(90));
        kit->SetValue(WareColumns().IsAssembly, true);
        kit->SetValue(WareColumns().AssemblyFromXml,
                      lines(AssemblyFromRowKind, {{partA->GetID(), Currency(2), Currency(20)}}));
        ASSERT_EQ(kit->Save(), S_OK);
        room = newRoom(QStringLiteral("一号库"));
        kitRoom = newRoom(QStringLiteral("成品库"));
        customer = newUnit("ECustomer", "CustomerName", "湘江机械", "ReceiveAble", 500);
        provider = newUnit("EProvider", "ProviderName", "株洲配件厂", "PayAble", 100);

        // 120 A bought at 20 (2400), 1600 of it paid at once.
        receipt = newTradeDoc<TInStoreRoomElement>(
            vsPosted, room, provider, {{partA->GetID(), Currency(120), Currency(20)}}, Currency(1600));
        // 20 A sold at 40 (800) and paid at once; 10 A at 45 (450) on account.
        issue = newTradeDoc<TOutStoreRoomElement>(
            vsPosted, room, customer, {{partA->GetID(), Currency(20), Currency(40)}}, Currency(800));
        newTradeDoc<TOutStoreRoomElement>(vsPosted, room, customer,
                                          {{partA->GetID(), Currency(10), Currency(45)}});
        // 5 A at 40 with 100 received at once, then voided: neither the issue nor its money counts.
        newTradeDoc<TOutStoreRoomElement>(vsInvalidPosted, room, customer,
                                          {{partA->GetID(), Currency(5), Currency(40)}}, Currency(100));
        // 5 A moved to the kit room and back: no money, no stock lost.
        for (const auto &[from, to] : {std::pair{room, kitRoom}, std::pair{kitRoom, room}}) {
            auto m = make<TMoveWareElement>();
            m->SetAccountBook(book.get());
            m->ClearFields();
            m->SN = m->NewSN();
            m->Status = vsDraft;
            m->FromStoreRoomIID = from;
            m->ToStoreRoomIID = to;
            m->WareSetXML = lines(IID_IMoveWareElement, {{partA->GetID(), Currency(5), Currency(20)}});
            m->WareAmount = Currency(100);
            m->WareNumber = Currency(5);
            ASSERT_EQ(m->VoucherOp()->Save(), S_OK);
            ASSERT_EQ(m->GetPostOp()->Post(true), S_OK);
            transfer = m->GetID();
        }
        // A quotation moves neither stock nor money.
        auto q = make<TQuotationElement>();
        q->SetAccountBook(book.get());
        q->ClearFields();
        q->SN = QStringLiteral("BJ-1");
        q->Organ_IID = customer;
        q->WareSetXML = lines(IID_IQuotationElement, {{partA->GetID(), Currency(3), Currency(42)}});
        q->WareAmount = Currency(126);
        q->WareNumber = Currency(3);
        ASSERT_EQ(q->VoucherOp()->Save(), S_OK);
        // Money both ways on account.
        pay<TAdvReceiveMoneyElement>(customer, Currency(250));
        pay<TAdvPayMoneyElement>(provider, Currency(500));
        // One kit from 2 A, with a charge of 20.
        auto a = make<TAssemblyElement>();
        a->SetAccountBook(book.get());
        a->ClearFields();
        a->SN = a->NewSN();
        a->Status = vsDraft;
        a->SrcStoreRoomIID = room;
        a->DstStoreRoomIID = kitRoom;
        a->FromWareSetXML = lines(AssemblyFromRowKind, {{partA->GetID(), Currency(2), Currency(20)}});
        a->ToWareSetXML = lines(AssemblyToRowKind, {{kit->GetID(), Currency(1), Currency(60)}});
        a->AssemblyCharge = Currency(20);
        ASSERT_EQ(a->VoucherOp()->Save(), S_OK);
        ASSERT_EQ(a->GetPostOp()->Post(true), S_OK);
        // 300 paid out of the till on a fund voucher.
        auto j = make<TAdvJournalAccountElement>();
        j->SetAccountBook(book.get());
        j->ClearFields();
        j->SN = j->NewSN();
        j->Direction = false;
        j->AccountHeadIID = Guid::create();
        j->Summary = QStringLiteral("房租");
        j->PayStyle = QStringLiteral("现金");
        j->Amount = Currency(300);
        ASSERT_EQ(j->VoucherOp()->Save(), S_OK);
        // An invoice for what was sold: neither money nor what is owed.
        auto inv = make<TAdvOutInVoiceElement>();
        inv->SetAccountBook(book.get());
        inv->ClearFields();
        inv->SN = inv->NewSN();
        inv->Amount = Currency(800);
        inv->Cust_IID = customer;
        inv->Cust_Name = QStringLiteral("湘江机械");
        ASSERT_EQ(inv->VoucherOp()->Save(), S_OK);

        day.cash = Currency(0);
        day.received = Currency(800 + 250);
        day.paid = Currency(1600 + 500);
        day.journal = Currency(-300);
        day.charges = Currency(20);
        day.funds = day.cash + day.received - day.paid + day.journal - day.charges; // -1370
        day.purchases = Currency(2400);
        day.sales = Currency(800 + 450);
        day.openingReceivable = Currency(500);
        day.receivable = Currency(500 + 800 + 450 - 1050); // 700
        day.openingPayable = Currency(100);
        day.payable = Currency(100 + 2400 - 2100); // 400
        day.stockA = 120 - 20 - 10 - 2;
        day.stockKit = 1;
    }

    Guid newUnit(const char *table, const char *nameColumn, const char *name, const char *openingColumn,
                 int opening)
    {
        const Guid id = Guid::create();
        const Guid module = QByteArray(table) == "ECustomer" ? GUID_ModuleCustomer : GUID_ModuleProvider;
        exec(QStringLiteral("insert into %1 (IID,PathIID,%2,%3) values (%4,%5,%6,%7);")
                 .arg(QLatin1String(table), QLatin1String(nameColumn), QLatin1String(openingColumn), lit(id),
                      lit(module), TSqlDialect::QuoteStr(QString::fromUtf8(name)))
                 .arg(opening));
        return id;
    }

    Expected day;
    Ref<TTestWare> partA, kit;
    Guid room, kitRoom, customer, provider, transfer;
    Ref<TInStoreRoomElement> receipt;
    Ref<TOutStoreRoomElement> issue;
};

} // namespace zq::test
