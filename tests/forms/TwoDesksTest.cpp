// What a form edits in the book, edited at two desks (two sessions on one book) on both engines:
// the desk that saves second over the other's change is refused with "已被其它操作员更改" and
// the other's change stays; the same form opened again saves.
#include <QLineEdit>

#include "accountbook/Account.h"
#include "accountbook/AccountElementOP.h"
#include "documents/TradeVoucher.h"
#include "widgets/UserMessages.h"
#include "framework/comm/Format.h"
#include "framework/opclass/DocumentPrint.h"
#include "masterdata/AccountHeading.h"
#include "forms/masterdata/FmMyCompany.h"
#include "masterdata/StoreRoom.h"
#include "support/LinesFixture.h"

namespace zq::test {

namespace {

// While its form is open a desk lets the other desk do its whole edit.
using TDuring = std::function<void()>;

// Gives a test a book, a second session on it and a script for each of three dialogs. The runners
// installed in SetUp replace the dialogs: when an element opens one, the runner runs the script
// left for it and answers as if the user had accepted. An edit must therefore set its script
// before it opens the dialog.
class TwoDesksTest : public InstalledTwoPartsTest
{
protected:
    void SetUp() override
    {
        InstalledTwoPartsTest::SetUp();
        // A fatal assertion or a skip in the base leaves only the base's own SetUp, so it has to
        // be asked for here before the book is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        other = openAnother();
        ASSERT_TRUE(other);
        // One runner per form; each edit leaves its script for the form it opens next, so that
        // the other desk's edit can run inside this desk's form.
        TFmMyCompany::SetRunner([this](TFmMyCompany &form) {
            // The script is moved out of the member before it runs. While it runs, the other
            // desk's edit puts its own script into the same member, which would otherwise replace
            // the function being executed. A form opened with no script left would call an empty
            // function, which throws.
            auto script = std::exchange(companyScript, {});
            script(form);
            return true;
        });
        SetAdjustPriceRunner(
            [this](ISqlAccountBookElement *, const Currency &, Currency &price, QString &note) {
                // Taken out before the call for the same reason as the company script: a nested
                // edit fills priceScript again.
                auto script = std::exchange(priceScript, {});
                script(price);
                note = QStringLiteral("调价");
                return true;
            });
        TWareElement::SetStockPositionEditor([this](const QString &, QList<TStockPositionRow> &rows) {
            auto script = std::exchange(positionScript, {});
            script(rows);
            return true;
        });
    }
    void TearDown() override
    {
        // The runners capture this fixture and are not held by it, so they are cleared before it
        // goes; a later test would otherwise call into a destroyed object.
        TFmMyCompany::SetRunner({});
        SetAdjustPriceRunner({});
        TWareElement::SetStockPositionEditor({});
        InstalledTwoPartsTest::TearDown();
    }

    // The record of that ID as read at the desk.
    template <class T> Ref<T> loaded(Ref<T> r, ISqlAccountBookElement *desk, const Guid &id)
    {
        r->SetAccountBook(desk);
        r->SetID(id);
        // The function returns a value, so a fatal ASSERT cannot be used here; a failed load is
        // recorded and the record is still returned.
        EXPECT_EQ(r->SqlOp()->Load(), S_OK);
        return r;
    }

    // The second session on the same book; the fixture's own book plays desk A, this one desk B.
    Ref<ISqlAccountBookElement> other;
    // The three scripts are empty except between an edit setting one and the runner taking it.
    std::function<void(TFmMyCompany &)> companyScript;
    std::function<void(Currency &)> priceScript;
    std::function<void(QList<TStockPositionRow> &)> positionScript;
};

// One thing a form edits: made once, then edited at a desk (writing a value) and read back as
// stored.
struct TDeskCase
{
    const char *name;
    QString subject; // of the message "<subject>已被其它操作员更改"
    // Runs once per case, before the first edit. It returns nothing, so that it may use ASSERT.
    std::function<void()> make;
    std::function<QString(int n)> text; // the value numbered n, as edited and as stored
    // Must read its record first, then call during if it is given, then write value and save. Only
    // in this order does the desk save from a state older than the other desk's change.
    std::function<HResult(ISqlAccountBookElement *desk, const QString &value, const TDuring &during)> edit;
    // Reads the value afresh from the book, not from an object that took part in the edit.
    std::function<QString()> stored;
};

TEST_P(TwoDesksTest, ASaveOverAnotherDesksChangeIsRefused)
{
    const QString userName = QStringLiteral("wang");
    // Filled by the make functions and read by the edit and stored functions of the same case. The
    // lambdas hold references to these locals, so they are declared ahead of the table.
    Guid userID, receiptID;
    Ref<TStoreRoomElement> storeRoom;
    Ref<TAccountHeadingElement> heading;
    auto storedText = [&](const QString &sql) { return value(sql).toString(); };

    const QList<TDeskCase> cases = {
        {"own company", QStringLiteral("本公司信息"), [] {},
         [](int n) { return QStringLiteral("电话%1").arg(n); },
         [&](ISqlAccountBookElement *desk, const QString &value, const TDuring &during) {
             auto company = make<TMyCompanyElement>();
             company->SetAccountBook(desk);
             // The script runs inside Edit() below, while during and the other captured references
             // are still alive.
             companyScript = [&, value](TFmMyCompany &form) {
                 if (during)
                     during();
                 // Both desks write the same name, so the phone alone tells whose change was
                 // stored.
                 form.Edit(TMyCompanyElement::CompanyName)->setText(QStringLiteral("本公司"));
                 form.Edit(TMyCompanyElement::Phone)->setText(value);
             };
             return company->Edit();
         },
         [&] {
             auto company = make<TMyCompanyElement>();
             company->FromStoredText(storedText(
                 QStringLiteral("select XMLValue from DbOption where IID=%1").arg(lit(MyCompanyOptionID))));
             return company->GetPhone();
         }},
        {"user and rights", QStringLiteral("用户帐户 wang "),
         [&] {
             Ref<TAccountElement> u = NewAccountElement(book.get(), false);
             u->UserName = userName;
             u->Password = QStringLiteral("Pw-1");
             ASSERT_EQ(u->Operation()->Save(), S_OK);
             // The ID is kept rather than the element: each desk loads its own copy of the account
             // by it.
             userID = u->GetID();
         },
         [](int n) { return QStringLiteral("<Rights n=\"%1\"/>").arg(n); },
         [&](ISqlAccountBookElement *desk, const QString &value, const TDuring &during) {
             Ref<TAccountElement> u = NewAccountElement(desk, true);
             u->SetID(userID);
             // Loaded before during runs, so this desk still holds the account as it was before
             // the other desk saved.
             EXPECT_EQ(u->Operation()->Load(), S_OK);
             if (during)
                 during();
             u->AuthorityXML = value;
             return u->Operation()->Save();
         },
         [&] {
             return storedText(
                 QStringLiteral("select AuthorityXML from Audit where IID=%1").arg(lit(userID)));
         }},
        {"print settings", QStringLiteral("打印设置"), [&] {},
         [](int n) { return QStringLiteral("标题%1").arg(n); },
         [&](ISqlAccountBookElement *desk, const QString &value, const TDuring &during) {
             auto doc = make<TOutStoreRoomElement>();
             doc->SetAccountBook(desk);
             TVoucherPrintOP *print = doc->PrintOp();
             EXPECT_TRUE(print);
             if (!print)
                 return E_FAIL;
             // The result is dropped on purpose. The options are fetched before the other desk
             // saves; without this call the first fetch would come after during, and there would
             // be no older state to refuse.
             print->Options();
             if (during)
                 during();
             print->Options().PrintCaption = value;
             return print->SavePrintOptions();
         },
         [&] {
             auto doc = make<TOutStoreRoomElement>();
             doc->SetAccountBook(book.get());
             TVoucherPrintOP *print = doc->PrintOp();
             // A missing print operation gives an empty caption, which equals none of the numbered
             // titles and so fails the comparison.
             return print ? print->Options().PrintCaption : QString();
         }},
        {"store positions of a part", QStringLiteral("配件A-1的仓位设置"), [] {},
         [](int n) { return QStringLiteral("货架%1").arg(n); },
         [&](ISqlAccountBookElement *desk, const QString &value, const TDuring &during) {
             Ref<TTestWare> part = loaded(make<TTestWare>(), desk, partA->GetID());
             positionScript = [&, value](QList<TStockPositionRow> &rows) {
                 if (during)
                     during();
                 // The value goes to every row offered, while stored reads back only the position
                 // in the fixture's room.
                 for (TStockPositionRow &row : rows)
                     row.Position = value;
             };
             return part->ShowStockPositionDialog();
         },
         [&] { return loaded(make<TTestWare>(), book.get(), partA->GetID())->GetStockPosition(room); }},
        {"settlement price of a receipt", QStringLiteral("该单据"),
         [&] {
             receiptID = newTradeDoc<TInStoreRoomElement>(vsPosted, room, partner,
                                                          {{partA->GetID(), Currency(2), Currency(8)}})
                             ->GetID();
         },
         [](int n) { return QString::number(n); },
         [&](ISqlAccountBookElement *desk, const QString &value, const TDuring &during) {
             auto doc = make<TInStoreRoomElement>();
             doc->SetAccountBook(desk);
             doc->SetID(receiptID);
             EXPECT_EQ(doc->VoucherOp()->Load(), S_OK);
             priceScript = [&, value](Currency &price) {
                 if (during)
                     during();
                 // A text that does not parse becomes a price of zero, which matches none of the
                 // numbers used.
                 price = Currency::parse(value).value_or(Currency());
             };
             const int r = doc->AdjustVrPrice();
             // AdjustVrPrice answers with a plain number. It is mapped to the results the loop
             // checks: 0 is a save, 1 the refusal expected of desk A, and anything else a failure.
             return r == 0 ? S_OK : r == 1 ? E_ABORT : E_FAIL;
         },
         [&] {
             // Going through a double drops the trailing zeros, so an amount stored as 2.0000
             // reads back as "2", the same text the edit was given.
             return QString::number(
                 value(QStringLiteral("select WareAmount from VInStoreRoom where IID=%1").arg(lit(receiptID)))
                     .toDouble());
         }},
        {"store room", QStringLiteral("该基本信息二号库"),
         [&] {
             storeRoom = make<TStoreRoomElement>();
             storeRoom->SetAccountBook(book.get());
             // The new room's ID is set first because Load finds the record by it. This element
             // later serves only for its ID; the desks edit copies of their own.
             storeRoom->SetID(newRoom(QStringLiteral("二号库")));
             ASSERT_EQ(storeRoom->SqlOp()->Load(), S_OK);
         },
         [](int n) { return QStringLiteral("电话%1").arg(n); },
         [&](ISqlAccountBookElement *desk, const QString &value, const TDuring &during) {
             Ref<TStoreRoomElement> r = loaded(make<TStoreRoomElement>(), desk, storeRoom->GetID());
             if (during)
                 during();
             r->SetValue(QStringLiteral("Phone"), value);
             return r->Save();
         },
         [&] {
             return storedText(
                 QStringLiteral("select Phone from EStoreRoom where IID=%1").arg(lit(storeRoom->GetID())));
         }},
        {"income heading", QStringLiteral("该基本信息收入 - 房租"),
         [&] {
             heading = make<TAccountHeadingElement>(IncomeHeadingKind());
             heading->SetAccountBook(book.get());
             // The fields are cleared before the name is set, as this is a new heading and no
             // record is loaded into it.
             heading->ClearFields();
             heading->SetValue(QStringLiteral("HeadingName"), QStringLiteral("房租"));
             ASSERT_EQ(heading->Save(), S_OK);
         },
         [](int n) { return QStringLiteral("备注%1").arg(n); },
         [&](ISqlAccountBookElement *desk, const QString &value, const TDuring &during) {
             Ref<TAccountHeadingElement> h =
                 loaded(make<TAccountHeadingElement>(IncomeHeadingKind()), desk, heading->GetID());
             if (during)
                 during();
             h->SetValue(QStringLiteral("Comments"), value);
             return h->Save();
         },
         [&] {
             return storedText(QStringLiteral("select Comments from EAccountHeading where IID=%1")
                                   .arg(lit(heading->GetID())));
         }},
    };

    for (const TDeskCase &c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        // An ASSERT inside make returns only from that lambda, so the test has to stop itself
        // before editing something that was not made.
        if (HasFatalFailure())
            return;
        // Desk A opens its form; while it is open desk B saves its change.
        HResult theirs = E_FAIL;
        program->boxes.clear();
        // Each desk saves as its form's command does.
        const HResult mine = RunWithUser([&] {
            // Desk A reads the record, desk B then reads, writes number 2 and saves, and only
            // after that does A try to save number 3. B gets an empty during, which ends the
            // nesting.
            return c.edit(book.get(), c.text(3),
                          [&] { theirs = RunWithUser([&] { return c.edit(other.get(), c.text(2), {}); }); });
        });
        EXPECT_EQ(theirs, S_OK);
        EXPECT_EQ(mine, E_ABORT);
        EXPECT_EQ(lastText(), c.subject + QStringLiteral("已被其它操作员更改\r\n操作已被中止!"));
        // Number 2 must remain: a refusal that had already written part of A's change would show
        // number 3 here.
        EXPECT_EQ(c.stored(), c.text(2));
        // Opened again, desk A's form starts from what B stored and saves.
        program->boxes.clear();
        // The same desk and session as the refused edit, now with nobody in between, so number 5
        // must go in without a message box.
        EXPECT_EQ(RunWithUser([&] { return c.edit(book.get(), c.text(5), {}); }), S_OK);
        EXPECT_TRUE(program->boxes.empty()) << lastText().toStdString();
        EXPECT_EQ(c.stored(), c.text(5));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, TwoDesksTest, BothEngines(), BookKindName);

} // namespace

} // namespace zq::test
