// Money received and paid on both engines: stored posted with their log row, never rewritten,
// rechecked, voided and listed; type captions by the way of payment; the pages.
#include "support/LinesFixture.h"
#include "money/MoneyLists.h"
#include "framework/comm/CellText.h"

namespace zq::test {
namespace {

// Adds only a document builder to LinesTest; the tests reach the database through the inherited
// book and conn, so they can check stored rows apart from what the documents report.
class MoneyTest : public LinesTest
{
protected:
    // Returns an unsaved document, so a test can still change it before calling Save. PartnerIID
    // is not set here, which makes the list fall back to PartnerName, and the angle brackets in
    // that name let the page's HTML escaping be checked.
    template <class T> Ref<T> newDoc(const Currency &amount)
    {
        auto d = make<T>();
        d->SetAccountBook(book.get());
        // Runs before the assignments below, so that whatever it resets cannot undo them.
        d->ClearFields();
        d->SN = d->NewSN();
        d->PartnerName = QStringLiteral("东风<车队>");
        d->PayStyle = QStringLiteral("支票");
        d->Amount = amount;
        return d;
    }
};

TEST_P(MoneyTest, StoredPostedVoidedAndListed)
{
    auto r = newDoc<TAdvReceiveMoneyElement>(Currency(25000));
    EXPECT_EQ(r->Status, 0);
    ASSERT_EQ(r->VoucherOp()->Save(), S_OK);
    EXPECT_EQ(count(QStringLiteral("select Count(*) from LNewlog where VIID=%1").arg(lit(r->GetID()))), 1);
    // Once posted it is not written again: the draft's update finds no row.
    int changed = -1;
    // S_OK with no row changed means the statement ran but matched nothing. As changed started at
    // -1, the 0 must have been set by the call.
    ASSERT_EQ(conn->ExecuteBoundSQL(r->GetUpdateSQL().value(0), changed), S_OK);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(r->GetTypeCaption(), QStringLiteral("现金收款"));
    // 万 is ten thousand, so 25000 reads 2.5万.
    EXPECT_TRUE(r->GetPageHtml().contains(QStringLiteral("2.5万")));
    EXPECT_TRUE(r->GetPageHtml().contains(QStringLiteral("东风&lt;车队&gt;")));
    ASSERT_EQ(r->GetRecheckOp()->Recheck(true), S_OK);
    ASSERT_EQ(r->GetUncheckOp()->UnCheck(true), S_OK);

    // Stored before the receipts are listed, so the single row expected below also shows that a
    // payment does not appear among them.
    auto p = newDoc<TAdvPayMoneyElement>(Currency(7));
    ASSERT_EQ(p->VoucherOp()->Save(), S_OK);

    auto manager = make<TReceiveMoneyManager>();
    query<IAccountBookSyntax>(static_cast<IVoucherManager *>(manager.get()))->SetAccountBook(book.get());
    ASSERT_EQ(manager->Load(), S_OK);
    EXPECT_EQ(manager->GetItems()->GetCount(), 5);
    Ref<IInterface> month = manager->GetItems()->Get(1);
    // The folder's rows are read after Synchronize. The same folder is synchronized again after
    // the void, where its count must fall from 1 to 0, so a refresh has to drop rows as well as
    // add them.
    ASSERT_EQ(query<ISynchronizationAble>(month)->Synchronize(0, nullptr), S_OK);
    ASSERT_EQ(query<ICollection>(month)->GetItems()->GetCount(), 1);
    auto row = query<IListItem>(query<ICollection>(month)->GetItems()->Get(0));
    EXPECT_EQ(row->GetColValue(1).toString(), QStringLiteral("东风<车队>")); // no customer: the stored name
    EXPECT_EQ(row->GetColValue(3).value<Currency>(), Currency(25000));

    ASSERT_EQ(r->GetInvalidateOp()->InValid(true), S_OK);
    EXPECT_EQ(r->Status, -5);
    EXPECT_TRUE(r->GetPageHtml().contains(QStringLiteral("25000")));
    ASSERT_EQ(query<ISynchronizationAble>(month)->Synchronize(0, nullptr), S_OK);
    EXPECT_EQ(query<ICollection>(month)->GetItems()->GetCount(), 0);
    auto search = query<ISrchSqlCollection>(manager->GetSearchCollection());
    search->SetSearchText(r->SN);
    ASSERT_EQ(query<ISynchronizationAble>(search)->Synchronize(0, nullptr), S_OK);
    // The voided receipt has left the month folder but is still found by its number.
    EXPECT_EQ(query<ICollection>(search)->GetItems()->GetCount(), 1);

    // The paid money's void leaves its time stamp; its amount is not summed in the list.
    ASSERT_EQ(p->GetInvalidateOp()->InValid(true), S_OK);
    // count returns the number the query selects, here the status of the one payment stored, not a
    // number of rows.
    EXPECT_EQ(count("select Status from VPayMoney"), -5);
    EXPECT_EQ(p->GetColFlags(3), cfCurrency);
    EXPECT_EQ(r->GetColFlags(3), 0x4100000);
}

// Nothing is saved here: captions and insert statements follow from the fields the documents hold
// at the time of the call.
TEST_P(MoneyTest, CaptionsAndStatementsByStatusAndStyle)
{
    auto r = newDoc<TReceiveMoneyElement>(Currency(1));
    struct Style
    {
        // The first two styles have captions of their own; the other rows, one of them with an
        // empty style, show that the rest falls back to the cash caption.
        const char *style, *receive, *pay;
    } styles[] = {{"承兑汇票", "承兑收款", "承兑付款"},
                  {"抵扣凭证", "抵扣收款", "抵扣付款"},
                  {"电子汇兑", "现金收款", "现金付款"},
                  {"", "现金收款", "现金付款"}};
    auto p = newDoc<TPayMoneyElement>(Currency(1));
    for (const Style &s : styles) {
        r->PayStyle = p->PayStyle = QString::fromUtf8(s.style);
        EXPECT_EQ(r->GetTypeCaption(), QString::fromUtf8(s.receive));
        EXPECT_EQ(p->GetTypeCaption(), QString::fromUtf8(s.pay));
    }
    // None of these statuses yields an insert statement, whereas -4 below does.
    for (int status : {-1, 1, -2, -3, -5, -6}) {
        r->Status = status;
        EXPECT_TRUE(r->GetInsertSQL().isEmpty()) << status;
    }
    r->Status = -4;
    EXPECT_FALSE(r->GetInsertSQL().isEmpty());
    // A name of more than 100 bytes is cut at a whole character.
    r->SetFieldValue(7, QString(60, QChar(0x4E2D)));
    // The 60 characters take two bytes each in a GBK-style count, 120 in all, so the 100-byte
    // limit leaves 50.
    EXPECT_EQ(r->PartnerName.size(), 50);
}

TEST_P(MoneyTest, FundVouchersSumByDirectionAndLeaveTheListsWhenVoided)
{
    // Builds and saves in one step. The check is EXPECT because gtest's ASSERT macros cannot be
    // used in a function that returns a value.
    auto voucher = [&](bool income, const Currency &amount, const QString &style) {
        auto j = make<TAdvJournalAccountElement>();
        j->SetAccountBook(book.get());
        j->ClearFields();
        j->SN = j->NewSN();
        j->Direction = income;
        j->AccountHeadIID = Guid::create();
        // The apostrophe has to survive the SQL on the way in; the loaded copy is compared with it
        // further down.
        j->Summary = QStringLiteral("摘要'%1").arg(amount.toString());
        j->PayStyle = style;
        j->PayStyleEx = style == QStringLiteral("承兑汇票") ? 1 : 0;
        j->Amount = amount;
        EXPECT_EQ(j->VoucherOp()->Save(), S_OK);
        return j;
    };
    auto in = voucher(true, Currency(300), QStringLiteral("承兑汇票"));
    auto out = voucher(false, Currency(100), QStringLiteral("支票"));
    auto back = voucher(false, Currency(-50), QStringLiteral("抵扣凭证"));
    EXPECT_EQ(in->GetSum(), Currency(300));
    EXPECT_EQ(out->GetSum(), Currency(-100));
    // Expense negates the amount, so -50 paid out counts as +50.
    EXPECT_EQ(back->GetSum(), Currency(50));
    EXPECT_EQ(in->GetTypeCaption(), QStringLiteral("承兑凭证"));
    EXPECT_EQ(out->GetTypeCaption(), QStringLiteral("现金凭证"));
    EXPECT_EQ(back->GetTypeCaption(), QStringLiteral("抵扣凭证"));
    EXPECT_EQ(count(QStringLiteral("select Count(*) from LNewlog where VIID=%1").arg(lit(in->GetID()))), 1);
    // Stored without a counterpart: the null GUID, and ":" alone on the page.
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from VJournalAccount where Organ_IID=%1").arg(lit(GUID_NULL))),
        3);
    EXPECT_TRUE(in->GetPageHtml().contains(QStringLiteral("<td>:</td>"))) << in->GetPageHtml().toStdString();

    // The kind of payment is written but not read back: a stored bill voucher loads on the cash page.
    auto loaded = make<TJournalAccountElement>();
    loaded->SetAccountBook(book.get());
    // Only the book and the ID are set, so the fields checked below come from Load.
    loaded->SetID(in->GetID());
    ASSERT_EQ(loaded->VoucherOp()->Load(), S_OK);
    EXPECT_EQ(
        count(QStringLiteral("select PayStyleEx from VJournalAccount where IID=%1").arg(lit(in->GetID()))),
        1);
    EXPECT_EQ(loaded->PayStyleEx, 0);
    EXPECT_TRUE(loaded->Direction);
    EXPECT_EQ(loaded->Summary, QStringLiteral("摘要'300"));

    auto manager = make<TJournalAccountManager>();
    query<IAccountBookSyntax>(static_cast<IVoucherManager *>(manager.get()))->SetAccountBook(book.get());
    ASSERT_EQ(manager->Load(), S_OK);
    ASSERT_EQ(manager->GetItems()->GetCount(), 5);
    Ref<IInterface> all = manager->GetItems()->Get(4);
    // Synchronizes on each call, so the same lambda serves before and after the void. The texts
    // are sorted as strings, which makes the comparison independent of row order and puts "300"
    // before "50".
    auto listed = [&] {
        EXPECT_EQ(query<ISynchronizationAble>(all)->Synchronize(0, nullptr), S_OK);
        Ref<IInterfaceList> rows = query<ICollection>(all)->GetItems();
        Currency total;
        QStringList signedAmounts;
        for (int i = 0; i < rows->GetCount(); ++i) {
            total += query<ISumAble>(rows->Get(i))->GetSum();
            signedAmounts << query<IListItem>(rows->Get(i))->GetColValue(4).toString();
        }
        signedAmounts.sort();
        return std::make_pair(total, signedAmounts);
    };
    // 300 - 100 + 50 = 250.
    EXPECT_EQ(listed().first, Currency(250));
    EXPECT_EQ(listed().second, (QStringList{"-100", "300", "50"}));

    ASSERT_EQ(in->GetInvalidateOp()->InValid(true), S_OK);
    EXPECT_EQ(count(QStringLiteral("select Status from VJournalAccount where IID=%1").arg(lit(in->GetID()))),
              -5);
    // Without the voided 300 the rest is -100 + 50 = -50.
    EXPECT_EQ(listed().first, Currency(-50));
    auto search = query<ISrchSqlCollection>(manager->GetSearchCollection());
    search->SetSearchText(in->SN);
    ASSERT_EQ(query<ISynchronizationAble>(search)->Synchronize(0, nullptr), S_OK);
    EXPECT_EQ(query<ICollection>(search)->GetItems()->GetCount(), 1);
}

// Each test above runs once per engine, so its expectations must hold on both.
INSTANTIATE_TEST_SUITE_P(Engines, MoneyTest, testing::Values(Engine::Sqlite, Engine::Postgres), EngineName);

} // namespace
} // namespace zq::test
