// Assemblies on both engines: posting takes the raw parts out of their room and puts the kits into
// theirs at the kits' line price in one transaction, with an expense document for the charge;
// voiding takes back both sides and the charge; a posting without kits or without raw parts is
// refused with a message and writes nothing, one beyond the stock only on a yes to the question; the
// lists, the number search and the page by status. The printout is tested off screen
// (tests/forms/AssemblyPrintTest.cpp).
#include "money/AssemblyFixture.h"

namespace zq::test {

TEST_P(AssemblyTest, PostingTurnsRawPartsIntoKitsAndVoidingTakesBackBothSidesAndTheCharge)
{
    auto d = newAssembly(vsDraft, 2, Currency(50));
    ASSERT_EQ(d->VoucherOp()->Save(), S_OK);
    const QString path = d->GetHref();
    EXPECT_EQ(path,
              QStringLiteral("%1.items[%2]").arg(GUID_AssemblyManager.toString(), d->GetID().toString()));
    EXPECT_EQ(rows(QStringLiteral("RWareIn"), path) + rows(QStringLiteral("RWareOut"), path) +
                  rows(QStringLiteral("VCharge"), path),
              0)
        << "a draft moves nothing and charges nothing";
    EXPECT_EQ(d->GetAllowedActions(), 69) << "a draft is edited, posted or deleted, not voided";
    EXPECT_EQ(d->GetTypeCaption(), QStringLiteral("装配草稿"));
    const Currency chargedBefore = totalCharge();

    ASSERT_EQ(d->GetPostOp()->Post(true), S_OK);
    EXPECT_EQ(d->GetAllowedActions(), 10);
    EXPECT_EQ(d->GetTypeCaption(), QStringLiteral("装配单"));
    EXPECT_EQ(stock(partA->GetID(), room), 1);
    EXPECT_EQ(stock(partB->GetID(), room), 1);
    EXPECT_EQ(stock(kit->GetID(), kitRoom), 2);
    EXPECT_EQ(stock(kit->GetID(), room), 0);
    EXPECT_EQ(value(QStringLiteral("select PerPrice from RWareIn where ComeFrom=$1"), {path}).toDouble(), 30)
        << "the kit enters at its line's price";
    EXPECT_EQ(value(QStringLiteral("select Amount from VCharge where ComeFrom=$1"), {path}).toDouble(), 50);
    EXPECT_EQ(value(QStringLiteral("select UseFor from VCharge where ComeFrom=$1"), {path}).toString(),
              QStringLiteral("生产费用"));
    EXPECT_EQ(value(QStringLiteral("select Comments from VCharge where ComeFrom=$1"), {path}).toString(),
              QStringLiteral("该费用单由装配单%1生成").arg(d->SN));
    EXPECT_EQ(
        value(QStringLiteral(
                  "select Count(*) from LNewlog where VIID=(select IID from VCharge where ComeFrom=$1)"),
              {path})
            .toLongLong(),
        1);
    EXPECT_EQ(totalCharge() - chargedBefore, Currency(50));

    ASSERT_EQ(d->GetRecheckOp()->Recheck(true), S_OK);
    EXPECT_EQ(d->GetAllowedActions(), 16);
    ASSERT_EQ(d->GetUncheckOp()->UnCheck(true), S_OK);
    ASSERT_EQ(d->GetInvalidateOp()->InValid(true), S_OK);
    EXPECT_EQ(d->Status, vsInvalidPosted);
    EXPECT_EQ(d->GetTypeCaption(), QStringLiteral("作废的装配单"));
    EXPECT_EQ(rows(QStringLiteral("RWareIn"), path) + rows(QStringLiteral("RWareOut"), path), 0);
    EXPECT_EQ(stock(partA->GetID(), room), 5);
    EXPECT_EQ(stock(partB->GetID(), room), 3);
    EXPECT_EQ(stock(kit->GetID(), kitRoom), 0);
    EXPECT_EQ(value(QStringLiteral("select Status from VCharge where ComeFrom=$1"), {path}).toInt(),
              vsInvalidPosted)
        << "the charge is voided with its assembly";
    EXPECT_EQ(totalCharge(), chargedBefore) << "a voided assembly's charge no longer counts";
    EXPECT_EQ(d->GetAllowedActions(), 0) << "a voided assembly is not deleted";

    // A draft is deleted with nothing left behind.
    auto draft = newAssembly(vsDraft, 1, Currency(9));
    ASSERT_EQ(draft->VoucherOp()->Save(), S_OK);
    ASSERT_TRUE(draft->GetDeleteOp());
    ASSERT_EQ(draft->GetDeleteOp()->Delete(true), S_OK);
    EXPECT_EQ(count(QStringLiteral("select Count(*) from VAssembly where IID=%1").arg(lit(draft->GetID()))),
              0);
    EXPECT_EQ(rows(QStringLiteral("VCharge"), draft->GetHref()), 0);
}

TEST_P(AssemblyTest, PostedAtOnceWritesTheSameRowsAndANegativeChargeToo)
{
    auto d = newAssembly(vsPosted, 1, Currency(-50));
    ASSERT_EQ(d->VoucherOp()->Save(), S_OK);
    const QString path = d->GetHref();
    EXPECT_EQ(rows(QStringLiteral("RWareOut"), path), 2);
    EXPECT_EQ(rows(QStringLiteral("RWareIn"), path), 1);
    EXPECT_EQ(value(QStringLiteral("select Amount from VCharge where ComeFrom=$1"), {path}).toDouble(), -50);
    // The expense number is counted in its own table on the business date.
    EXPECT_TRUE(value(QStringLiteral("select SN from VCharge where ComeFrom=$1"), {path})
                    .toString()
                    .endsWith(QStringLiteral("-1")));
    EXPECT_EQ(count(QStringLiteral("select Count(*) from LNewlog where VIID=%1").arg(lit(d->GetID()))), 1);

    // No charge, no expense document; texts are cut to their columns.
    auto plain = newAssembly(vsPosted, 1);
    plain->FromWareSetSummary = QString(130, QChar(u'甲'));
    plain->EmployeeName = QString(60, QChar(u'乙'));
    ASSERT_EQ(plain->VoucherOp()->Save(), S_OK);
    EXPECT_EQ(rows(QStringLiteral("VCharge"), plain->GetHref()), 0);
    EXPECT_EQ(
        value(
            QStringLiteral("select FromWareSetSummary from VAssembly where IID=%1").arg(lit(plain->GetID())))
            .toString()
            .size(),
        100);
    EXPECT_EQ(
        value(QStringLiteral("select EmployeeName from VAssembly where IID=%1").arg(lit(plain->GetID())))
            .toString()
            .size(),
        50);
    EXPECT_EQ(stock(partA->GetID(), room), 1);
    EXPECT_EQ(stock(kit->GetID(), kitRoom), 2);
}

TEST_P(AssemblyTest, NumbersTakenMeanwhileMoveOnForTheAssemblyAndItsCharge)
{
    auto first = newAssembly(vsPosted, 1, Currency(5)), second = newAssembly(vsPosted, 1, Currency(7));
    ASSERT_EQ(first->SN, second->SN);
    ASSERT_EQ(first->VoucherOp()->Save(), S_OK);
    ASSERT_EQ(second->VoucherOp()->Save(), S_OK);
    EXPECT_EQ(second->SN.section(QLatin1Char('-'), -1).toInt(),
              first->SN.section(QLatin1Char('-'), -1).toInt() + 1);
    EXPECT_EQ(count(QStringLiteral("select Count(distinct SN) from VAssembly")), 2);
    EXPECT_EQ(count(QStringLiteral("select Count(distinct SN) from VCharge")), 2);
}

TEST_P(AssemblyTest, PostingWithoutKitsOrRawPartsIsRefusedAndWritesNothing)
{
    struct Case
    {
        const char *name;
        std::function<void(TAssemblyElement *)> spoil;
        const char *message;
    };
    const QList<Case> cases{
        {"no kit line", [](TAssemblyElement *d) { d->ToWareSetXML.clear(); },
         "成品清单无条目或清单数量为0。"},
        {"no raw-part line", [](TAssemblyElement *d) { d->FromWareSetXML.clear(); },
         "原料清单内容或清单数量为0。"},
    };
    const qlonglong before = written();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto d = newAssembly(vsPosted, 1, Currency(20));
        c.spoil(d.get());
        program->boxes.clear();
        EXPECT_NE(d->VoucherOp()->Save(), S_OK);
        EXPECT_EQ(written(), before);
        EXPECT_TRUE(lastText().contains(QString::fromUtf8(c.message))) << lastText().toStdString();
    }
}

// Raw parts beyond the room's stock are posted only on a yes to the question that names them, as
// every document that takes stock out.

TEST_P(AssemblyTest, RawPartsBeyondTheStockAreAskedForAndPostedOnlyOnYes)
{
    const qlonglong before = written();
    // Three kits need 6 A (the room holds 5) and 3 B (it holds 3).
    auto d = newAssembly(vsPosted, 3, Currency(20));
    program->boxes.clear();
    program->answers = {IDNO};
    EXPECT_NE(d->VoucherOp()->Save(), S_OK);
    EXPECT_EQ(written(), before);
    const QString asked = lastText();
    EXPECT_TRUE(asked.contains(QStringLiteral("库存不足"))) << asked.toStdString();
    const QString roomCaption = query<IZqAccountBookElement>(book)->GetStoreRoom(room)->GetCaption();
    EXPECT_TRUE(asked.contains(
        QStringLiteral("%1  库房:%2  库存:5  本单数量:6").arg(partA->GetCaption(), roomCaption)))
        << asked.toStdString();
    EXPECT_FALSE(asked.contains(partB->GetCaption() + QStringLiteral("  库房"))) << "B is not short";

    program->answers = {IDYES};
    ASSERT_EQ(d->VoucherOp()->Save(), S_OK);
    EXPECT_EQ(stock(partA->GetID(), room), -1);
    EXPECT_EQ(stock(kit->GetID(), kitRoom), 3);

    // A draft of too many kits is stored without a question, and asked for when it is posted.
    auto draft = newAssembly(vsDraft, 2);
    program->boxes.clear();
    ASSERT_EQ(draft->VoucherOp()->Save(), S_OK);
    EXPECT_TRUE(program->boxes.empty());
    program->answers = {IDNO};
    EXPECT_NE(draft->GetPostOp()->Post(true), S_OK);
    EXPECT_EQ(draft->Status, vsDraft);
    EXPECT_TRUE(lastText().contains(QStringLiteral("库存:-1  本单数量:4"))) << lastText().toStdString();
    EXPECT_EQ(rows(QStringLiteral("RWareOut"), draft->GetHref()), 0);
}

TEST_P(AssemblyTest, ListsSearchAndPageFollowTheStatus)
{
    auto posted = newAssembly(vsPosted, 1, Currency(12));
    ASSERT_EQ(posted->VoucherOp()->Save(), S_OK);
    auto draft = newAssembly(vsDraft, 1);
    ASSERT_EQ(draft->VoucherOp()->Save(), S_OK);
    auto voided = newAssembly(vsPosted, 1);
    ASSERT_EQ(voided->VoucherOp()->Save(), S_OK);
    ASSERT_EQ(voided->GetInvalidateOp()->InValid(true), S_OK);

    auto all = make<TAllAssembly>();
    const auto listed = loadRows(all.get(), 0);
    EXPECT_EQ(listed.keys(), QStringList{posted->SN});
    const auto &row = listed.value(posted->SN);
    EXPECT_EQ(row->GetColValue(1).toString(), QStringLiteral("一号库"));
    EXPECT_EQ(row->GetColValue(2).toString(), QStringLiteral("成品库"));
    EXPECT_EQ(row->GetColValue(5).toString(), QStringLiteral("李四"));
    EXPECT_EQ(cur(row->GetColValue(6)), Currency(12));
    EXPECT_EQ(row->GetColCaption(7), QStringLiteral("装配日期"));
    EXPECT_EQ(row->GetColumnHidden(9), 1);
    auto drafts = make<TDraftAssembly>();
    EXPECT_EQ(loadRows(drafts.get(), 0).keys(), QStringList{draft->SN});
    auto today = make<TTodayAssembly>();
    EXPECT_EQ(loadRows(today.get(), 0).keys(), QStringList{posted->SN});
    EXPECT_TRUE(today->GetHref().startsWith(GUID_TodayCheckManager.toString()));
    EXPECT_EQ(today->GetID(), make<TThisWeekAssembly>()->GetID());

    Ref<IInterface> manager = NewVoucherManager(book.get(), GUID_AssemblyManager);
    ASSERT_TRUE(manager);
    auto search = query<ISrchSqlCollection>(query<IVoucherManager>(manager)->GetSearchCollection());
    ASSERT_TRUE(search);
    search->SetSearchText(voided->SN);
    auto found = loadRows(dynamic_cast<TKindSearchList *>(search.get()), 0);
    EXPECT_EQ(found.keys(), QStringList{voided->SN});
    EXPECT_EQ(found.value(voided->SN)->GetColValue(6).toString(), QStringLiteral("作废的装配单"));
    // The book reads a document of the kind by its manager and GUID.
    Ref<IInterface> read = LoadVoucher(book.get(), GUID_AssemblyManager, posted->GetID());
    ASSERT_TRUE(query<IAssemblyElement>(read));

    // The page by status: both tables, both rooms.
    const QString page = posted->GetViewContent().toString();
    for (const QString &expected : {posted->SN, QStringLiteral("成品库"), QStringLiteral("一号库"),
                                    QStringLiteral("A-1"), QStringLiteral("K-9"), QStringLiteral("李四")})
        EXPECT_TRUE(page.contains(expected)) << expected.toStdString();
    // Money with its decimals, each table's quantities and amounts summed, and the charge.
    for (const QString &expected :
         {QStringLiteral(">8.00<"), QStringLiteral(">30.00<"), QStringLiteral("计2项"),
          QStringLiteral("计1项"), QStringLiteral(">20.00<"),
          QStringLiteral("<th>装配费用</th><td>12.00</td>")})
        EXPECT_TRUE(page.contains(expected)) << expected.toStdString();
    EXPECT_TRUE(draft->GetViewContent().toString().contains(QStringLiteral("装配草稿")));
    EXPECT_TRUE(voided->GetViewContent().toString().contains(QStringLiteral("作废的装配单")));

    // "成本核算(&R)" is offered in the page, row and print menus, disabled.
    for (const Guid &context : {IHtmlAble::IID, IListItem::IID, IPrintAble::IID}) {
        TMenuItemDynArray items;
        posted->GetMenuItems(items, context, {});
        bool cost = false;
        for (const TMenuItem &a : items)
            if (a.Caption == QStringLiteral("成本核算(&R)")) {
                cost = true;
                EXPECT_FALSE(a.Enabled);
            }
        EXPECT_TRUE(cost);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, AssemblyTest, BothEngines(), EngineName);

} // namespace zq::test
