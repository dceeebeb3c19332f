// A desk's main window while another desk works on the same book, on both engines: the customer
// the other desk made is offered by the selection and shows in the customers' list opened again.
#include <QApplication>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

#include "accountbook/Account.h"
#include "framework/comm/GlobalProgram.h"
#include "framework/comm/MasterDataIntf.h"
#include "widgets/cellview/CellView.h"
#include "masterdata/Customer.h"
#include "forms/masterdata/FmMyCompany.h"
#include <QLineEdit>
#include "support/windows/InputHelpers.h"
#include "support/windows/MainWindowFixture.h"
#include "support/ProductBook.h"

using namespace zq;
using namespace zq::test;

namespace {

class OtherDeskWindowTest : public MainWindowEngineTest
{
protected:
    // The other desk: a session of its own on the window's book, logged in as Administrator.
    Ref<ISqlAccountBookElement> otherDesk()
    {
        Ref<ISqlAccountBookElement> desk =
            OpenProductBook<PlainBook>(GetParam(), dir.filePath(QStringLiteral("a.wdb")), serverDatabase);
        Ref<IAccountElement> admin;
        if (!desk ||
            CheckAccountLogin(desk.get(), QStringLiteral("Administrator"), QString(), admin) != S_OK) {
            ADD_FAILURE() << "the other desk could not log in";
            return {};
        }
        desk->Login(admin, nullptr);
        return desk;
    }
    // Every cell the list view shows.
    QStringList names()
    {
        QStringList out;
        TCellView *cells = listView();
        for (int r = 0; cells && r < cells->model()->rowCount(); ++r)
            for (int c = 0; c < cells->model()->columnCount(); ++c)
                out << cells->model()->index(r, c).data(Qt::DisplayRole).toString();
        return out;
    }
};

TEST_P(OtherDeskWindowTest, TheOtherDesksNewCustomerIsOfferedAndListed)
{
    ASSERT_TRUE(openEngineBook());
    window->resize(1024, 600);
    window->show();
    QApplication::processEvents();
    QTreeWidgetItem *customers =
        node({QStringLiteral("基本信息"), QStringLiteral("单位目录"), QStringLiteral("客户")});
    ASSERT_TRUE(customers);
    click(customers);
    ASSERT_FALSE(names().contains(QStringLiteral("华中机械")));
    Ref<IInterface> organ = window->GetAccountBook()->ResolvePath(GUID_ModuleOrgan.toString());
    ASSERT_TRUE(organ);
    EXPECT_FALSE(GlobalProgram->SelectElement(organ.get(), QStringLiteral("华中")));

    Ref<ISqlAccountBookElement> desk = otherDesk();
    ASSERT_TRUE(desk);
    auto made = make<TCustomerElement>();
    made->SetAccountBook(desk.get());
    made->ClearFields();
    made->SetValue(QStringLiteral("CustomerName"), QStringLiteral("华中机械"));
    made->PathIID = GUID_ModuleCustomer;
    ASSERT_EQ(made->Save(), S_OK);

    // The selection over the business units, as the issue form's partner box asks, finds it alone.
    Ref<IInterface> chosen = GlobalProgram->SelectElement(organ.get(), QStringLiteral("华中"));
    ASSERT_TRUE(query<IUniqueObject>(chosen));
    EXPECT_EQ(query<IUniqueObject>(chosen)->GetID(), made->GetID());
    // Another list and the customers again, as a user clicks them.
    click(node({QStringLiteral("基本信息"), QStringLiteral("单位目录"), QStringLiteral("供货商")}));
    click(customers);
    EXPECT_TRUE(names().contains(QStringLiteral("华中机械"))) << names().join(u',').toStdString();
    input::grabToPng(window.get(), GetParam() == Engine::Sqlite
                                       ? QStringLiteral("other-desk-customers-file.png")
                                       : QStringLiteral("other-desk-customers-server.png"));
    desk->Logout();
}

TEST_P(OtherDeskWindowTest, TheOwnCompanySavedAtTheOtherDeskMeanwhileIsKept)
{
    ASSERT_TRUE(openEngineBook());
    window->resize(1024, 600);
    window->show();
    QApplication::processEvents();
    Ref<ISqlAccountBookElement> desk = otherDesk();
    ASSERT_TRUE(desk);
    // While this desk's form is open the other desk stores its company name and address.
    TFmMyCompany::SetRunner([&](TFmMyCompany &form) {
        form.resize(660, 453);
        form.show();
        form.Edit(TMyCompanyElement::Phone)->setText(QStringLiteral("111"));
        input::grabToPng(&form, QStringLiteral("own-company-form.png"));
        auto theirs = make<TMyCompanyElement>();
        theirs->SetAccountBook(desk.get());
        theirs->Reload();
        theirs->SetFieldByIndex(TMyCompanyElement::CompanyName, QStringLiteral("湘江配件"));
        theirs->SetFieldByIndex(TMyCompanyElement::Address, QStringLiteral("长沙"));
        EXPECT_EQ(theirs->Save(), S_OK);
        form.Edit(TMyCompanyElement::CompanyName)->setText(QStringLiteral("本店"));
        return true;
    });
    window->Action(QStringLiteral("AcAboutMyCompany"))->trigger();
    TFmMyCompany::SetRunner({});
    ASSERT_FALSE(answerer->Asked.isEmpty());
    EXPECT_EQ(answerer->Asked.back().Text, QStringLiteral("本公司信息已被其它操作员更改\r\n操作已被中止!"));
    Ref<IMyCompanyElement> company = query<IMyCompanyElement>(window->GetAccountBook()->GetMyCompany());
    ASSERT_TRUE(company);
    EXPECT_EQ(company->GetCompanyName(), QStringLiteral("湘江配件")) << "the other desk's name is shown";
    EXPECT_EQ(company->GetAddress(), QStringLiteral("长沙"));
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("湘江配件")))
        << window->windowTitle().toStdString();
    desk->Logout();
}

INSTANTIATE_TEST_SUITE_P(Engines, OtherDeskWindowTest, BothEngines(), BookKindName);

} // namespace
