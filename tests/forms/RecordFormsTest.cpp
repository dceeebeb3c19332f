// The record forms that the engine's elements ask the program for, shown off screen: the own
// company's form and the part's store positions.
#include <QLabel>
#include <QLineEdit>
#include <QMap>

#include "forms/masterdata/FmMyCompany.h"
#include "forms/masterdata/FmRecord.h"
#include "support/windows/InputHelpers.h"
#include "support/MasterFixture.h"

namespace zq::test {

namespace {

// Drives two record forms without a user: a runner set by the test receives the form, reads its
// fields, types values and ends it. The element's own call (Edit or ShowStockPositionDialog) then
// returns the result, and the tests compare it with the element and with what the book has stored.
// The runner has to be set before that call. The own company's form and the master data dialogs
// have separate runners, each cleared in its own way.
class RecordFormsTest : public MasterDataTest
{
protected:
    void TearDown() override
    {
        // The runner of the store position test captures that test's locals by reference, so it is
        // dropped here, even when an assertion ended the test early.
        SetMasterDialogRunner({});
        MasterDataTest::TearDown();
    }
};

} // namespace

// The form is run three times and the counter picks what is typed: run 1 leaves the name empty,
// run 2 gives a name but the amount "1,5", run 3 gives both correctly. The first two must fail,
// each with its own message.
TEST_P(RecordFormsTest, OwnCompanyFormRefusesAnEmptyNameAndWritesBack)
{
    Ref<IMyCompanyElement> company = query<IMyCompanyElement>(book->GetMyCompany());
    ASSERT_TRUE(company);
    int runs = 0;
    // The runner below holds this test's locals: it goes with the test.
    struct TRunnerReset
    {
        ~TRunnerReset() { TFmMyCompany::SetRunner({}); }
    } reset;
    TFmMyCompany::SetRunner([&](TFmMyCompany &form) {
        ++runs;
        QLabel *name = nullptr;
        for (QLabel *label : form.findChildren<QLabel *>())
            if (label->text() == QStringLiteral("本公司名称"))
                name = label;
        EXPECT_TRUE(input::markedRequired(name)) << "the empty-name message speaks of the mark";
        form.Edit(TMyCompanyElement::CompanyName)
            ->setText(runs == 1 ? QString() : QStringLiteral("华东配件"));
        // The money box in ten-thousands reads numbers as every box does: a text that is none
        // is refused with the reason, never taken as 0.
        form.Edit(TMyCompanyElement::InitialMoney)
            ->setText(runs == 2 ? QStringLiteral("1,5") : QStringLiteral("15.5"));
        return true;
    });
    Ref<IEditable> edit = query<IEditable>(company);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->Edit(), E_FAIL);
    EXPECT_TRUE(lastText().startsWith(QStringLiteral("本公司名称 不能为空。")));
    EXPECT_EQ(edit->Edit(), E_FAIL);
    EXPECT_TRUE(lastText().startsWith(QStringLiteral("期初资金(万元)\"1,5\"中的逗号含义不明")))
        << lastText().toStdString();
    // Run 1 typed a valid 15.5 beside the empty name, so a zero here shows that a refused form
    // writes none of its fields.
    EXPECT_EQ(company->GetInitialMoney(), Currency());
    EXPECT_EQ(edit->Edit(), S_OK);
    EXPECT_EQ(company->GetCompanyName(), QStringLiteral("华东配件"));
    EXPECT_EQ(company->GetInitialMoney(), Currency(155000));
    // The form takes ten-thousands, the element and the stored XML hold the full amount: 15.5
    // becomes 155000.
    const QString stored =
        value(QStringLiteral("select XMLValue from DbOption where IID=%1").arg(lit(MyCompanyOptionID)))
            .toString();
    EXPECT_TRUE(stored.contains(QStringLiteral("<__InitialMoney>155000</__InitialMoney>")));
    EXPECT_TRUE(stored.contains(QStringLiteral("<__CompanyName>华东配件</__CompanyName>")));
}

TEST_P(RecordFormsTest, StorePositionFormShowsEveryRoomAndWritesWhatIsTyped)
{
    const Guid room2 = newRoom(QStringLiteral("分库一"));
    Ref<TWareElement> w = newWare(QStringLiteral("齿轮"));
    w->SetStockPosition(GUID_DefaultStoreRoom, QStringLiteral("A-01"));
    QMap<QString, QString> shown; // room caption: position
    QString title;
    SetMasterDialogRunner([&](QDialog &d) {
        title = d.windowTitle();
        // The lines are found by object names numbered from 0, and the first number without a
        // widget ends the loop, so the numbering must have no gaps.
        for (int i = 0;; ++i) {
            auto *line = d.findChild<QWidget *>(QStringLiteral("FrmWareAbjustStockPostion%1").arg(i));
            if (!line)
                break;
            auto *room = line->findChild<QLabel *>(QStringLiteral("LStoreRoom"));
            auto *edit = line->findChild<QLineEdit *>(QStringLiteral("EStockPostion"));
            ASSERT_TRUE(room && edit);
            // Recorded before the typing below, so the map holds what the form showed when it
            // opened: a room without a position appears with an empty text.
            shown.insert(room->text(), edit->text());
            if (room->text() == QStringLiteral("分库一"))
                edit->setText(QStringLiteral("B-7 'x'"));
        }
        d.accept();
    });
    EXPECT_EQ(w->ShowStockPositionDialog(), S_OK);
    EXPECT_EQ(title, QStringLiteral("齿轮仓位设置"));
    EXPECT_EQ(shown, (QMap<QString, QString>{{QStringLiteral("总库"), QStringLiteral("A-01")},
                                             {QStringLiteral("分库一"), QString()}}));
    // Read from the book into a new element. The typed quotes must come back unchanged, and the
    // room that was left alone must keep its position.
    Ref<TWareElement> back = load<TWareElement>(w->GetID());
    EXPECT_EQ(back->GetStockPosition(room2), QStringLiteral("B-7 'x'"));
    EXPECT_EQ(back->GetStockPosition(GUID_DefaultStoreRoom), QStringLiteral("A-01"));

    // Closed without OK: nothing typed is written.
    SetMasterDialogRunner([](QDialog &d) {
        for (QLineEdit *e : d.findChildren<QLineEdit *>(QStringLiteral("EStockPostion")))
            e->setText(QStringLiteral("Z"));
        d.reject();
    });
    EXPECT_EQ(back->ShowStockPositionDialog(), S_FALSE);
    // Loaded anew, because the check is on the stored position and not on the one that the element
    // in memory holds.
    EXPECT_EQ(load<TWareElement>(w->GetID())->GetStockPosition(GUID_DefaultStoreRoom),
              QStringLiteral("A-01"));
}

INSTANTIATE_TEST_SUITE_P(Engines, RecordFormsTest, BothEngines(), BookKindName);

} // namespace zq::test
