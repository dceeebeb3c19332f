// Sales and purchase invoices on both engines: stored posted with their log row and read back
// field by field, rechecked, reversed by one red copy (also when two operators reverse at once),
// voided, listed by period and found by number; the pages; numbers unique under writers at once.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include "framework/comm/CellText.h"
#include "framework/comm/DbError.h"
#include "money/InVoiceLists.h"
#include "money/MoneyLists.h"
#include "support/MasterFixture.h"
#include "support/PgTest.h"

namespace zq::test {
namespace {

// Stores one customer and one provider for each test, so that invoices can refer to real
// counterparts. The helpers build unsaved invoices, load them afresh, read lists as short texts
// and run several writer processes on the same data.
class InvoiceTest : public MasterDataTest
{
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        // A failed assertion or a skip in the base SetUp only returns from that function, so
        // without this check the lines below would run with a fixture that was never completed.
        if (HasFatalFailure() || IsSkipped())
            return;
        Ref<TCustomerElement> c = newRecord<TCustomerElement>();
        c->PathIID = GUID_ModuleCustomer;
        c->SetValue(QStringLiteral("CustomerName"), QStringLiteral("湘江机械"));
        c->SetValue(QStringLiteral("TaxCode"), QStringLiteral("430100"));
        ASSERT_EQ(c->Save(), S_OK);
        customer = c->GetID();
        Ref<TProviderElement> p = newRecord<TProviderElement>();
        p->PathIID = GUID_ModuleProvider;
        p->SetValue(QStringLiteral("ProviderName"), QStringLiteral("株洲配件厂"));
        ASSERT_EQ(p->Save(), S_OK);
        provider = p->GetID();
    }
    // Makes an unsaved invoice whose texts differ from field to field, so a mixed-up column shows
    // when it is read back. The address holds a quote and angle brackets for the storing and page
    // tests. Pass on to build it for another connection's book.
    template <class T> Ref<T> newInvoice(const Currency &amount, ISqlAccountBookElement *on = nullptr)
    {
        auto d = make<T>();
        d->SetAccountBook(on ? on : book.get());
        d->ClearFields();
        // The number is proposed, not reserved: two invoices made before either is saved get the
        // same one. Fields are cleared before any are filled, so the order of these lines matters.
        d->SN = d->NewSN();
        d->Amount = amount;
        d->Cust_Name = QStringLiteral("湘江机械");
        d->Cust_Address = QStringLiteral("长沙 O'Neil <路>");
        d->Cust_Phone = QStringLiteral("0731-1");
        d->Cust_taxCode = QStringLiteral("430100");
        d->Cust_Bankofdeposit = QStringLiteral("工行");
        d->Cust_Acount = QStringLiteral("6222");
        d->UseFor = QStringLiteral("配件款");
        d->Comments = QStringLiteral("备注'1");
        return d;
    }
    Ref<TOutInVoiceElement> newSale(const Currency &amount, ISqlAccountBookElement *on = nullptr)
    {
        auto d = newInvoice<TAdvOutInVoiceElement>(amount, on);
        d->Cust_IID = customer;
        return Ref<TOutInVoiceElement>(d.get());
    }
    // Loads into a new object, so that comparisons see what was stored and not the fields left in
    // the saved one. A failed load is reported, but the object is still returned.
    template <class T> Ref<T> reload(const Guid &id, ISqlAccountBookElement *on = nullptr)
    {
        auto d = make<T>();
        d->SetAccountBook(on ? on : book.get());
        d->SetID(id);
        EXPECT_EQ(d->VoucherOp()->Load(), S_OK);
        return d;
    }
    Ref<TKindManager> manager(bool purchase)
    {
        Ref<TKindManager> m = purchase ? Ref<TKindManager>(make<TInInVoiceManager>().get())
                                       : Ref<TKindManager>(make<TOutInVoiceManager>().get());
        // The manager gets its book before Load, and only then are its lists asked for.
        query<IAccountBookSyntax>(static_cast<IVoucherManager *>(m.get()))->SetAccountBook(book.get());
        EXPECT_EQ(m->Load(), S_OK);
        return m;
    }
    // The rows of a list: their numbers, in list order.
    QStringList numbersOf(const Ref<IInterface> &list)
    {
        // The list is synchronized before its items are read, so calling this again after changing
        // a search gives the new result.
        EXPECT_EQ(query<ISynchronizationAble>(list)->Synchronize(0, nullptr), S_OK);
        QStringList numbers;
        Ref<IInterfaceList> items = query<ICollection>(list)->GetItems();
        // Each row becomes "first column/second column", such as "FP-120/200". A second column
        // that does not convert to Currency yields the default value and prints as 0.
        for (int i = 0; i < items->GetCount(); ++i)
            numbers << query<IListItem>(items->Get(i))->GetColValue(0).toString() + QStringLiteral("/") +
                           query<IListItem>(items->Get(i))->GetColValue(1).value<Currency>().toString();
        return numbers;
    }
    // Starts the writer processes of the kind at once (see tests/tools/DocumentWriter.cpp), runs
    // started, waits for them and gives each one's output.
    void runWriters(const QString &kind, int writers, int each, const QString &room, const Guid &partner,
                    QStringList &outputs, const std::function<void()> &started = {})
    {
        // The assertions here return from the function, which they can do only where nothing is
        // returned; hence outputs is a parameter, and callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        QStringList args;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZQ_WRITER_KIND"), kind);
        if (GetParam() == Engine::Sqlite) {
            args << QStringLiteral("sqlite") << dataFile;
        } else {
            PgLogin login;
            ASSERT_TRUE(TestServerLogin(login, database));
            args << QStringLiteral("pg") << login.host + QLatin1Char(':') + login.port << database
                 << login.user;
            // The password goes through the environment and not the arguments, which other
            // processes may be able to list.
            env.insert(QStringLiteral("ZQ_WRITER_PASSWORD"), login.password);
        }
        // The order of the arguments is fixed by the writer program. Room and partner are merely
        // passed on as text: the "red" kind puts the path of its go file and the invoice's ID in
        // these two places.
        args << QString::number(each) << room << partner.toString() << QStringLiteral("-");
        const QString writer = QCoreApplication::applicationDirPath() + QStringLiteral("/zq_document_writer");
        ASSERT_TRUE(QFile::exists(writer)) << writer.toStdString();
        std::vector<std::unique_ptr<QProcess>> running;
        // All are started before any is waited for; waiting inside this loop would run them one
        // after another and test no competition. QProcess cannot be copied or moved, hence the
        // pointers.
        for (int i = 0; i < writers; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(env);
            p->start(writer, args);
            running.push_back(std::move(p));
        }
        // Runs on this thread while the writers are alive, so it can hold them back and release
        // them together.
        if (started)
            started();
        for (auto &p : running) {
            // Up to four minutes for each process. If one runs out of time the function returns,
            // and destroying the QProcess objects kills those still running.
            ASSERT_TRUE(p->waitForFinished(240000));
            EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
            outputs << QString::fromUtf8(p->readAllStandardOutput());
        }
    }
    Guid customer, provider;
};

TEST_P(InvoiceTest, SalesInvoiceIsStoredReadBackRecheckedAndReversedByOneRedCopy)
{
    // Set before the invoice is made, which takes its VrDate from it. A fixed date also keeps the
    // week, month and year lists below independent of the day the test runs.
    setBusinessDate(date(2026, 3, 10));
    auto d = newSale(Currency::parse(QStringLiteral("1234.5")).value());
    d->InvoiceType = 1;
    EXPECT_EQ(d->Status, 0) << "a new invoice is stored posted";
    ASSERT_EQ(d->VoucherOp()->Save(), S_OK);
    EXPECT_EQ(count(QStringLiteral("select Count(*) from LNewlog where VIID=%1").arg(lit(d->GetID()))), 1);
    // Stored invoices are never rewritten.
    EXPECT_TRUE(d->GetUpdateSQL().isEmpty());

    auto back = reload<TOutInVoiceElement>(d->GetID());
    EXPECT_EQ(back->SN, d->SN);
    EXPECT_EQ(back->Cust_IID, customer);
    EXPECT_EQ(back->Amount, d->Amount);
    EXPECT_EQ(back->Cust_Address, QStringLiteral("长沙 O'Neil <路>"));
    EXPECT_EQ(back->Cust_Acount, QStringLiteral("6222"));
    EXPECT_EQ(back->Cust_Bankofdeposit, QStringLiteral("工行"));
    EXPECT_EQ(back->UseFor, QStringLiteral("配件款"));
    EXPECT_EQ(back->InvoiceType, 1);
    EXPECT_EQ(back->Comments, QStringLiteral("备注'1"));
    EXPECT_EQ(back->VrDate.toQDate(), QDate(2026, 3, 10));
    EXPECT_EQ(back->GetTypeCaption(), QStringLiteral("销项发票"));
    EXPECT_EQ(back->GetHref(),
              QStringLiteral("%1.items[%2]").arg(GUID_OutInVoiceManager.toString(), d->GetID().toString()));

    // What each status offers.
    const std::pair<int, int> masks[] = {{0, 42}, {1, 48}, {-1, 69}, {-2, 64},
                                         {-3, 0}, {-4, 0}, {-5, 0},  {-6, 0}};
    // The status is passed in, so one loaded invoice can answer for the whole table. The masks are
    // sums of bits: 42 is 32+8+2, 48 is 32+16 and 69 is 64+4+1. From -3 down nothing is offered.
    for (auto [status, mask] : masks)
        EXPECT_EQ(back->GetActionsForStatus(status), mask) << status;

    ASSERT_EQ(d->GetRecheckOp()->Recheck(true), S_OK);
    EXPECT_EQ(d->Status, 1);
    EXPECT_EQ(count(QStringLiteral("select Count(*) from LRecheckLog where VIID=%1").arg(lit(d->GetID()))),
              1);
    // Unchecking returns the status from 1 to 0 and removes the log row that rechecking wrote,
    // rather than adding a second one.
    ASSERT_EQ(d->GetUncheckOp()->UnCheck(true), S_OK);
    EXPECT_EQ(d->Status, 0);
    EXPECT_EQ(count(QStringLiteral("select Count(*) from LRecheckLog where VIID=%1").arg(lit(d->GetID()))),
              0);
    // Rechecked again so that the reversal starts from status 1; the tests with several operators
    // reverse from 0.
    ASSERT_EQ(d->GetRecheckOp()->Recheck(true), S_OK);

    // Reversed a week later: the copy carries that business date.
    setBusinessDate(date(2026, 3, 17));
    ASSERT_TRUE(d->GetRedOp());
    ASSERT_EQ(d->GetRedOp()->Red(true), S_OK);
    // The invoice goes to -3 both in this object and in its row, while the new copy is stored with
    // -4.
    EXPECT_EQ(d->Status, -3);
    EXPECT_EQ(count(QStringLiteral("select Status from VOutInVoice where IID=%1").arg(lit(d->GetID()))), -3);
    EXPECT_EQ(count(QStringLiteral("select Count(*) from LInValidLog where VIID=%1").arg(lit(d->GetID()))),
              1);
    // Asserted before the ID is fetched, since with several copies the next query could return any
    // of them.
    ASSERT_EQ(count("select Count(*) from VOutInVoice where Status=-4"), 1);
    const Guid redId =
        Guid::fromStringOrNull(value("select IID from VOutInVoice where Status=-4").toString());
    auto red = reload<TOutInVoiceElement>(redId);
    // The copy shares the number and the counterpart but carries the negated amount, -1234.5, its
    // own remark and the date of the reversal. It also gets its own row in LNewlog.
    EXPECT_EQ(red->SN, d->SN);
    EXPECT_EQ(red->Amount, -d->Amount);
    EXPECT_EQ(red->Comments, QStringLiteral("红字反冲"));
    EXPECT_EQ(red->VrDate.toQDate(), QDate(2026, 3, 17));
    EXPECT_EQ(red->Cust_IID, customer);
    EXPECT_EQ(red->Cust_taxCode, QStringLiteral("430100"));
    EXPECT_EQ(count(QStringLiteral("select Count(*) from LNewlog where VIID=%1").arg(lit(redId))), 1);
    EXPECT_EQ(red->GetAllowedActions(), 0);

    // Both rows show in the lists, and sum to nothing.
    auto m = manager(false);
    // The positions used below rely on this order: 0 this week, 1 this month, 2 last month, 3 this
    // year, 4 last year, 5 all.
    ASSERT_EQ(m->GetItems()->GetCount(), 6);
    const QStringList captions = {"本周销项发票", "本月销项发票", "上月销项发票",
                                  "本年销项发票", "去年销项发票", "所有销项发票"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(query<IElement>(m->GetItems()->Get(i))->GetCaption(), captions[i]);
    const QStringList all = numbersOf(m->GetItems()->Get(5));
    // The later date comes first, so the copy of the 17th stands above the invoice of the 10th.
    EXPECT_EQ(all, (QStringList{d->SN + "/-1234.5", d->SN + "/1234.5"})) << all.join(' ').toStdString();
    // The 17th of March 2026 is a Tuesday and the invoice is dated the Tuesday before, so only the
    // copy falls in this week. Both fall in March, and neither in February.
    EXPECT_EQ(numbersOf(m->GetItems()->Get(0)), QStringList{d->SN + "/-1234.5"}) << "the copy's week";
    EXPECT_EQ(numbersOf(m->GetItems()->Get(1)).size(), 2);
    EXPECT_TRUE(numbersOf(m->GetItems()->Get(2)).isEmpty());
    // Row 1 is the original invoice, below its copy. InvoiceType 1 shows as a caption in column 2,
    // and status -3 shows in column 15.
    auto row = query<IListItem>(query<ICollection>(m->GetItems()->Get(5))->GetItems()->Get(1));
    EXPECT_EQ(row->GetColValue(2).toString(), QStringLiteral("普通发票"));
    EXPECT_EQ(row->GetColValue(4).toString(), QStringLiteral("湘江机械"));
    EXPECT_EQ(row->GetColCaption(9), QStringLiteral("发票日期"));
    EXPECT_EQ(query<IListItemEx>(row)->GetColFlags(1), cfCurrency | cfSummable);
    EXPECT_EQ(row->GetColValue(15).toString(), QStringLiteral("红票(Src)"));
}

TEST_P(InvoiceTest, TwoOperatorsReversingOneInvoiceMakeOneRedCopy)
{
    auto mine = newSale(Currency(500));
    ASSERT_EQ(mine->VoucherOp()->Save(), S_OK);
    Ref<ISqlAccountBookElement> desk = openAnother();
    ASSERT_TRUE(desk);
    // Loaded before the reversal, so this object goes on holding status 0 after the row has
    // changed.
    auto theirs = reload<TOutInVoiceElement>(mine->GetID(), desk.get());
    ASSERT_EQ(theirs->Status, 0);

    ASSERT_EQ(mine->GetRedOp()->Red(true), S_OK);
    // The operation is offered by the status held in memory; the change is noticed only when Red
    // runs.
    ASSERT_TRUE(theirs->GetRedOp()) << "the other desk still sees a posted invoice";
    // S_FALSE passes a SUCCEEDED test, so a caller has to compare with S_OK to see that nothing
    // was reversed.
    EXPECT_EQ(theirs->GetRedOp()->Red(false), S_FALSE);
    EXPECT_EQ(lastText(), QStringLiteral("该单据已被其它操作员更改\r\n操作已被中止!"));
    EXPECT_EQ(count("select Count(*) from VOutInVoice where Status=-4"), 1);
    EXPECT_EQ(count("select Count(*) from LInValidLog"), 1);
    // One row for the invoice and one for its single copy: the refused attempt left nothing in the
    // log.
    EXPECT_EQ(count("select Count(*) from LNewlog"), 2);
    // Nor can the other desk void it any more.
    auto again = reload<TOutInVoiceElement>(mine->GetID(), desk.get());
    EXPECT_EQ(again->Status, -3);
    // The interface itself is withheld at status -3, so the query gives null.
    EXPECT_FALSE(query<IInvalidAble>(static_cast<IViewElement *>(again.get())));
}

TEST_P(InvoiceTest, VoidedInvoicesLeaveThePeriodListsButAreFoundByNumber)
{
    // The first of March puts the three invoices in different periods: this month, the last day of
    // February and the last day of the prior year.
    setBusinessDate(date(2026, 3, 1));
    auto a = newSale(Currency(100));
    // All three numbers contain "12" and only one equals it, which tells the fuzzy search from the
    // exact one.
    a->SN = QStringLiteral("FP-0012");
    ASSERT_EQ(a->VoucherOp()->Save(), S_OK);
    auto b = newSale(Currency(200));
    b->SN = QStringLiteral("FP-120");
    b->VrDate = date(2026, 2, 28);
    ASSERT_EQ(b->VoucherOp()->Save(), S_OK);
    auto c = newSale(Currency(300));
    c->SN = QStringLiteral("12");
    c->VrDate = date(2025, 12, 31);
    ASSERT_EQ(c->VoucherOp()->Save(), S_OK);

    ASSERT_EQ(a->GetInvalidateOp()->InValid(true), S_OK);
    // Voiding leads to -5 and makes no copy, unlike a reversal.
    EXPECT_EQ(a->Status, -5);
    EXPECT_EQ(a->GetAllowedActions(), 0);

    auto m = manager(false);
    EXPECT_TRUE(numbersOf(m->GetItems()->Get(1)).isEmpty()) << "this month: the void one is gone";
    EXPECT_EQ(numbersOf(m->GetItems()->Get(2)), QStringList{"FP-120/200"})
        << "February, on the first of March";
    EXPECT_EQ(numbersOf(m->GetItems()->Get(4)), QStringList{"12/300"}) << "the prior year";
    EXPECT_EQ(numbersOf(m->GetItems()->Get(5)), (QStringList{"FP-120/200", "12/300"}));

    auto search = query<ISrchSqlCollection>(m->GetSearchCollection());
    search->SetFuzzy(true);
    search->SetSearchText(QStringLiteral("12"));
    EXPECT_EQ(numbersOf(search).size(), 3) << "every number holding 12, the void one too";
    search->SetFuzzy(false);
    // A search row's second column is the company.
    EXPECT_EQ(numbersOf(search), QStringList{"12/0"});
    search->SetSearchText(QStringLiteral("fp-0012"));
    // The exact search ignores case, finds the void invoice too and shows the number as it was
    // stored.
    EXPECT_EQ(numbersOf(search), QStringList{"FP-0012/0"});
    auto hit = query<IListItem>(query<ICollection>(search)->GetItems()->Get(0));
    EXPECT_EQ(hit->GetColCaption(0), QStringLiteral("单据号"));
    EXPECT_EQ(hit->GetColValue(1).toString(), QStringLiteral("湘江机械"));
    EXPECT_EQ(hit->GetColValue(6).toString(), QStringLiteral("销项发票"));
}

TEST_P(InvoiceTest, PagesShowTheCounterpartAndEscapeWhatWasTyped)
{
    auto d = newSale(Currency(25000));
    ASSERT_EQ(d->VoucherOp()->Save(), S_OK);
    QString page = d->GetPageHtml();
    // 25000 is shown in units of ten thousand, as 2.5万.
    EXPECT_TRUE(page.contains(QStringLiteral("2.5万"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("O&#39;Neil &lt;路&gt;"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("增值税")));
    EXPECT_TRUE(page.contains(
        QStringLiteral("vantis:%1.items[%2]").arg(GUID_ModuleCustomer.toString(), customer.toString())));
    // The name on the invoice equals the customer's, so it is not repeated in brackets.
    EXPECT_FALSE(page.contains(QStringLiteral("(湘江机械)")));
    // Written out to another name than the customer's: both show.
    d->Cust_Name = QStringLiteral("湘江<旧名>");
    page = d->GetPageHtml();
    EXPECT_TRUE(page.contains(QStringLiteral("(湘江&lt;旧名&gt;)"))) << page.toStdString();
    // A type with no caption gives an empty text, not an error.
    d->InvoiceType = 7;
    EXPECT_TRUE(d->TypeText().isEmpty());

    // The purchase invoice names its issuer of any kind and its handler.
    auto in = newInvoice<TAdvInInVoiceElement>(Currency(80));
    // The issuer is given by its ID and its kind together, and both must come back from the store.
    in->Organ_IID = provider;
    in->Organ_Type = 1;
    in->EmployeeName = QStringLiteral("张三");
    ASSERT_EQ(in->VoucherOp()->Save(), S_OK);
    auto inBack = reload<TInInVoiceElement>(in->GetID());
    EXPECT_EQ(inBack->Organ_IID, provider);
    EXPECT_EQ(inBack->Organ_Type, 1);
    EXPECT_EQ(inBack->EmployeeName, QStringLiteral("张三"));
    page = inBack->GetPageHtml();
    EXPECT_TRUE(page.contains(QStringLiteral("株洲配件厂"))) << page.toStdString();
    // newInvoice gives purchase invoices the account 6222 too, so its absence here is not for want
    // of input.
    EXPECT_FALSE(page.contains(QStringLiteral("6222"))) << "no buyer fields on the purchase page";
    auto m = manager(true);
    // The list of all invoices depends on no business date, which this test does not set. Exactly
    // one row is required before row 0 is read.
    ASSERT_EQ(numbersOf(m->GetItems()->Get(5)).size(), 1);
    auto row = query<IListItem>(query<ICollection>(m->GetItems()->Get(5))->GetItems()->Get(0));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->GetColCaption(1), QStringLiteral("收票金额"));
    EXPECT_EQ(row->GetColValue(3).toString(), QStringLiteral("张三"));
    EXPECT_EQ(row->GetColValue(5).toString(), QStringLiteral("株洲配件厂"));
}

TEST_P(InvoiceTest, ANewEntryKeepsWhatTheHoldFlagsSay)
{
    auto d = newInvoice<TInInVoiceElement>(Currency(5));
    d->Organ_IID = provider;
    d->Organ_Type = 1;
    d->EmployeeName = QStringLiteral("李四");
    d->VrDate = date(2026, 1, 5);
    // The flags are bits: 1 keeps the number, 2 the date and 4 the counterpart, so 6 keeps the
    // date and the counterpart but not the number.
    struct Case
    {
        int flags;
        bool number, date, counterpart;
    } cases[] = {
        {0, false, false, false}, {1, true, false, false}, {2, false, true, false}, {6, false, true, true}};
    for (const Case &c : cases) {
        auto e = make<TInInVoiceElement>();
        e->SetAccountBook(book.get());
        // Each case starts from a full copy of d in a new object, so what one reset clears cannot
        // affect the next.
        d->AssignTo(e.get());
        e->ResetForNew(c.flags);
        EXPECT_EQ(!e->SN.isEmpty(), c.number) << c.flags;
        EXPECT_EQ(e->VrDate.toQDate() == QDate(2026, 1, 5), c.date) << c.flags;
        EXPECT_EQ(e->Organ_IID == provider, c.counterpart) << c.flags;
        // The counterpart's kind, the use, the remarks and the handler stay whatever the flags
        // say; Cust_Name and the amount are emptied even with flag 6.
        EXPECT_EQ(e->Organ_Type, 1) << "the counterpart's kind stays";
        EXPECT_TRUE(e->Cust_Name.isEmpty());
        EXPECT_TRUE(e->Amount.isZero());
        EXPECT_EQ(e->UseFor, QStringLiteral("配件款"));
        EXPECT_EQ(e->Comments, QStringLiteral("备注'1"));
        EXPECT_EQ(e->EmployeeName, QStringLiteral("李四"));
    }
    EXPECT_EQ(d->GetHoldKey(), QStringLiteral("TInInVoiceElement"));
    EXPECT_EQ(d->GetHoldItemCaption(1), QStringLiteral("保持收票时间"));
    EXPECT_EQ(d->GetHoldItemCaption(2), QStringLiteral("保持省区时间"));
}

TEST_P(InvoiceTest, AutomaticNumbersMoveOnAndATypedDuplicateIsRefused)
{
    auto a = newSale(Currency(1)), b = newSale(Currency(2));
    // Neither is saved yet, so both were offered the same number and the second save has to
    // resolve the clash.
    ASSERT_EQ(a->SN, b->SN);
    ASSERT_EQ(a->VoucherOp()->Save(true), S_OK);
    ASSERT_EQ(b->VoucherOp()->Save(true), S_OK);
    // Saving b replaced its SN field with another number, so code that needs the number must read
    // it after the save.
    EXPECT_NE(a->SN, b->SN);
    auto typed = newSale(Currency(3));
    typed->SN = a->SN;
    // A number typed by hand is not replaced when taken: the save fails with a message, and the
    // count below stays at 2.
    EXPECT_EQ(typed->VoucherOp()->Save(false), E_FAIL);
    EXPECT_TRUE(lastText().contains(QStringLiteral("已被其它单据使用"))) << lastText().toStdString();
    EXPECT_EQ(count("select Count(*) from VOutInVoice"), 2);
    // A red copy keeps its invoice's number.
    ASSERT_EQ(a->GetRedOp()->Red(true), S_OK);
    // Two rows now share the number, so any rule that keeps numbers unique has to leave red copies
    // out.
    EXPECT_EQ(value(QStringLiteral("select Count(*) from VOutInVoice where SN=$1"), {a->SN}).toLongLong(), 2);
}

TEST_P(InvoiceTest, WritersAtOnceGetUniqueInvoiceNumbers)
{
    constexpr int kWriters = 4, kInvoices = 40;
    QStringList outputs;
    ASSERT_NO_FATAL_FAILURE(
        runWriters(QStringLiteral("invoice"), kWriters, kInvoices, GUID_NULL.toString(), customer, outputs));
    const int total = kWriters * kInvoices;
    EXPECT_EQ(count("select Count(*) from VOutInVoice where Status=0"), total);
    // With 4 writers of 40 invoices each, 160 rows and 160 distinct numbers together show that
    // none was lost and none given twice.
    EXPECT_EQ(count("select Count(distinct SN) from VOutInVoice"), total);
    EXPECT_EQ(count("select Count(*) from LNewlog"), total);
}

TEST_P(InvoiceTest, OperatorsReversingOneInvoiceAtOnceMakeOneRedCopy)
{
    auto d = newSale(Currency(900));
    ASSERT_EQ(d->VoucherOp()->Save(), S_OK);
    // The writers wait for this file, so that all have read the invoice before any reverses it.
    const QString go = dir.filePath(QStringLiteral("go"));
    QStringList outputs;
    // Four writers reverse once each; the go file and the invoice's ID travel in the room and
    // partner arguments.
    ASSERT_NO_FATAL_FAILURE(runWriters(QStringLiteral("red"), 4, 1, go, d->GetID(), outputs, [&] {
        QDir here(dir.path());
        // Looks every 20 ms, for about two minutes at most, until four ready files lie beside the
        // go file. When the time runs out the go file is written all the same, so that the writers
        // are not left waiting.
        for (int waited = 0; waited < 120000; waited += 20) {
            if (here.entryList({QStringLiteral("go.ready.*")}, QDir::Files).size() == 4)
                break;
            QThread::msleep(20);
        }
        // Creating the file is the signal; nothing is written into it. A failed assertion here
        // returns only from the lambda.
        QFile f(go);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }));
    // The count compares whole outputs, newline included, so a writer that prints anything more
    // matches neither line. One must win and the other three be refused.
    EXPECT_EQ(outputs.count(QStringLiteral("reversed\n")), 1) << outputs.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(outputs.count(QStringLiteral("refused\n")), 3);
    EXPECT_EQ(count("select Count(*) from VOutInVoice where Status=-4"), 1);
    EXPECT_EQ(count("select Count(*) from VOutInVoice where Status=-3"), 1);
    EXPECT_EQ(count("select Count(*) from LInValidLog"), 1);
    // The invoice and one copy; the three refused writers left no log row.
    EXPECT_EQ(count("select Count(*) from LNewlog"), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, InvoiceTest, BothEngines(), EngineName);

} // namespace
} // namespace zq::test
