// Income and expense headings: two trees over one table, told apart by direction; numbers,
// names cut to their limit, drops that stay within a direction, the session's look-ups, the
// fund vouchers' rights, and deletion refused while a voucher names a heading.
#include "support/MasterFixture.h"

#include "framework/comm/CellText.h"
#include "framework/comm/Clipboard.h"
#include "framework/opclass/OpHelpers.h"
#include "masterdata/AccountHeading.h"

namespace zq::test {

class HeadingsTest : public MasterDataTest
{
protected:
    Ref<IInterface> resolve(const QString &path) { return book->ResolvePath(path); }
    Ref<IInterface> root(bool income)
    {
        return resolve((income ? GUID_IncomeHeadingManager : GUID_ChargeHeadingManager).toString());
    }
    // A heading made the way the folder's "new" command makes it, then saved.
    Ref<TAccountHeadingElement> heading(IInterface *folder, const QString &name, const QString &code = {})
    {
        Ref<IInterface> made;
        EXPECT_EQ(query<ISqlPathFolder>(folder)->CreateNewChildItem(made), S_OK);
        Ref<TAccountHeadingElement> h(
            dynamic_cast<TAccountHeadingElement *>(query<IViewElement>(made).get()));
        EXPECT_TRUE(h);
        if (!h)
            return {};
        h->SetValue(QStringLiteral("HeadingName"), name);
        h->SetValue(QStringLiteral("SerialCode"), code);
        EXPECT_EQ(h->Save(), S_OK);
        return h;
    }
    Guid subFolder(bool income, const QString &name)
    {
        const Guid id = Guid::create();
        exec(QStringLiteral("insert into %1 (IID,PathIID,FolderName) values (%2,%3,'%4')")
                 .arg(income ? "EIncomeHeardingFolder" : "EChargeHeadingFolder", lit(id),
                      lit(income ? GUID_IncomeHeadingManager : GUID_ChargeHeadingManager), name));
        return id;
    }
    Ref<IInterface> folder(bool income, const Guid &id)
    {
        return resolve((income ? GUID_IncomeHeadingManager : GUID_ChargeHeadingManager).toString() +
                       QStringLiteral(".folders[%1]").arg(id.toString()));
    }
    QStringList names(IInterface *folder)
    {
        EXPECT_EQ(EnsureElementLoaded(folder, nullptr), S_OK);
        Ref<ICellSet> cells = query<ICellSet>(folder);
        Ref<IInterfaceList> rows = cells ? cells->GetRows() : Ref<IInterfaceList>();
        QStringList out;
        for (int i = 0; rows && i < rows->GetCount(); ++i)
            if (Ref<IElement> e = query<IElement>(rows->Get(i)))
                out << e->GetCaption();
        return out;
    }
};

TEST_P(HeadingsTest, EachTreeKeepsItsDirectionAndNumbersCountTheDirection)
{
    // "资金科目" holds the two roots, in this order, as its rows.
    Ref<IInterface> node = resolve(GUID_AccountHeadingManager.toString());
    ASSERT_TRUE(node);
    EXPECT_EQ(names(node.get()), (QStringList{"收入科目", "支出科目"}));

    Ref<IInterface> income = root(true), expense = root(false);
    Ref<TAccountHeadingElement> interest =
        heading(income.get(), QStringLiteral("利息收入"), QStringLiteral("00001"));
    const Guid sub = subFolder(true, QStringLiteral("其他收入"));
    Ref<TAccountHeadingElement> rent = heading(folder(true, sub).get(), QStringLiteral("租金收入"));
    Ref<TAccountHeadingElement> office = heading(expense.get(), QStringLiteral("办公费"));
    ASSERT_TRUE(interest && rent && office);
    EXPECT_EQ(interest->GetCaption(), QStringLiteral("收入 - 利息收入"));
    EXPECT_EQ(office->GetCaption(), QStringLiteral("支出 - 办公费"));
    EXPECT_EQ(interest->GetHint(), QStringLiteral("利息收入\r\n00001"));
    EXPECT_EQ(interest->GetImageIndex(), 0);
    EXPECT_EQ(office->GetImageIndex(), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from EAccountHeading where Direction<>0")), 2);
    EXPECT_EQ(
        value(QStringLiteral("select PathIID from EAccountHeading where IID=%1").arg(lit(rent->GetID())))
            .toString()
            .trimmed(),
        sub.toString());

    // Each folder lists the headings of its own direction only.
    EXPECT_EQ(names(income.get()), (QStringList{"其他收入", "收入 - 利息收入"}));
    EXPECT_EQ(names(expense.get()), (QStringList{"支出 - 办公费"}));
    // The direction travels as a value after the folder's, never in the text.
    for (bool direction : {true, false}) {
        Ref<ISqlPathFolder> f = query<ISqlPathFolder>(root(direction).get());
        ASSERT_TRUE(f);
        const QVariantList values{QVariant::fromValue(query<IElement>(f.get())->GetID()), direction};
        for (const TBoundStatement &s : {f->GetChildItemsSQL(), f->GetChildItemCountSQL()}) {
            EXPECT_TRUE(s.Sql.contains(QStringLiteral("where PathIID =$1  and Direction=$2")))
                << s.Sql.toStdString();
            EXPECT_EQ(s.Values, values) << s.Sql.toStdString();
        }
    }

    // The next number looks at every heading of the direction: other folders, disabled ones.
    ASSERT_EQ(interest->GetHideOp()->Hide(), S_OK);
    auto blank = [&](bool direction) {
        Ref<TAccountHeadingElement> h(
            dynamic_cast<TAccountHeadingElement *>(HeadingKind(direction).NewRecord().get()));
        h->SetAccountBook(book.get());
        return h;
    };
    // Rent has no number: one more than interest's. No expense heading is numbered yet.
    EXPECT_EQ(blank(true)->NextSerialCode(), QStringLiteral("00002"));
    EXPECT_EQ(blank(false)->NextSerialCode(), QStringLiteral("00001"));
    // The highest number counts, not how many headings there are, so none is handed out twice
    // after a delete; a number that is not all digits is passed over.
    exec(QStringLiteral("update EAccountHeading set SerialCode='00007' where IID=%1")
             .arg(lit(interest->GetID())));
    exec(QStringLiteral("update EAccountHeading set SerialCode='X-90' where IID=%1")
             .arg(lit(office->GetID())));
    EXPECT_EQ(blank(true)->NextSerialCode(), QStringLiteral("00008"));
    EXPECT_EQ(blank(false)->NextSerialCode(), QStringLiteral("00001"));

    // A name longer than 50 characters is refused with a message, not cut; the direction is never
    // written again.
    const QString longName = QString(60, QChar(0x8d39));
    const QString stored =
        value(
            QStringLiteral("select HeadingName from EAccountHeading where IID=%1").arg(lit(office->GetID())))
            .toString();
    office->SetValue(QStringLiteral("HeadingName"), longName);
    EXPECT_EQ(office->Save(), E_FAIL);
    EXPECT_TRUE(lastText().contains(QStringLiteral("超过 50 个字符(有 60 个)"))) << lastText().toStdString();
    EXPECT_EQ(
        value(
            QStringLiteral("select HeadingName from EAccountHeading where IID=%1").arg(lit(office->GetID())))
            .toString(),
        stored);
    office->SetValue(QStringLiteral("HeadingName"), longName.left(50));
    office->SetValue(QStringLiteral("Direction"), true);
    ASSERT_EQ(office->Save(), S_OK);
    EXPECT_EQ(
        value(
            QStringLiteral("select HeadingName from EAccountHeading where IID=%1").arg(lit(office->GetID())))
            .toString(),
        longName.left(50));
    EXPECT_EQ(count(QStringLiteral("select count(*) from EAccountHeading where Direction<>0")), 2);
}

TEST_P(HeadingsTest, LookUpsFindHeadingsByLinkAndFolderPath)
{
    const Guid sub = subFolder(false, QStringLiteral("管理费用"));
    Ref<TAccountHeadingElement> office = heading(folder(false, sub).get(), QStringLiteral("办公费"));
    ASSERT_TRUE(office);
    auto zq = query<IZqAccountBookElement>(book);
    EXPECT_FALSE(zq->GetAccountHeading(GUID_NULL));
    EXPECT_FALSE(zq->GetAccountHeading(Guid::create()));
    Ref<IAccountHeadingElement> found = zq->GetAccountHeading(office->GetID());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetHeadingName(), QStringLiteral("办公费"));
    EXPECT_EQ(found->GetDirection(), 0);
    EXPECT_EQ(identity(zq->GetAccountHeading(office->GetID()).get()), identity(found.get())) << "cached";
    EXPECT_EQ(query<IPathTextAble>(found)->GetPathText(), QStringLiteral("支出科目\\管理费用"));
    // The heading's link starts at "资金科目".
    EXPECT_EQ(query<IHrefElement>(found)->GetHref(),
              QStringLiteral("%1.items[%2]")
                  .arg(GUID_AccountHeadingManager.toString(), office->GetID().toString()));
    // The folder caches answer the heading folders by their marker.
    EXPECT_TRUE(query<IChargeHeadingFolder>(zq->GetChargeHeadingFolder(sub, nullptr)));
    EXPECT_FALSE(zq->GetIncomeHeadingFolder(sub, nullptr));
}

TEST_P(HeadingsTest, ADropStaysWithinItsDirection)
{
    const Guid target = subFolder(true, QStringLiteral("目标"));
    Ref<TAccountHeadingElement> interest = heading(root(true).get(), QStringLiteral("利息收入"));
    Ref<TAccountHeadingElement> office = heading(root(false).get(), QStringLiteral("办公费"));
    Ref<IDropAble> drop = query<IDropAble>(folder(true, target));
    ASSERT_TRUE(drop);

    Ref<IInterfaceList> across = newInterfaceList();
    across->Add(identity(static_cast<IViewElement *>(office.get())));
    TElementListMimeData refused(Ref<IInterface>(across.get()));
    EXPECT_EQ(drop->DragOver(&refused), 0);
    EXPECT_EQ(drop->Drop(&refused, Qt::MoveAction), S_FALSE);
    EXPECT_EQ(
        value(QStringLiteral("select PathIID from EAccountHeading where IID=%1").arg(lit(office->GetID())))
            .toString()
            .trimmed(),
        GUID_ChargeHeadingManager.toString());

    // A mixed drag moves only the headings of the folder's direction.
    Ref<IInterfaceList> mixed = newInterfaceList();
    mixed->Add(identity(static_cast<IViewElement *>(interest.get())));
    mixed->Add(identity(static_cast<IViewElement *>(office.get())));
    TElementListMimeData data(Ref<IInterface>(mixed.get()));
    EXPECT_EQ(drop->DragOver(&data), int(Qt::MoveAction));
    EXPECT_EQ(drop->Drop(&data, Qt::MoveAction), S_OK);
    EXPECT_EQ(count(QStringLiteral("select count(*) from EAccountHeading where PathIID=%1").arg(lit(target))),
              1);
    EXPECT_EQ(names(folder(true, target).get()), (QStringList{"收入 - 利息收入"}));
}

TEST_P(HeadingsTest, FundVoucherRightsGuardHeadingsAndAUsedHeadingStays)
{
    Ref<TAccountHeadingElement> used = heading(root(false).get(), QStringLiteral("运输费"));
    Ref<TAccountHeadingElement> idle = heading(root(false).get(), QStringLiteral("杂费"));
    ASSERT_TRUE(used && idle);
    for (IAuthorityAble *a :
         {static_cast<IAuthorityAble *>(used.get()), query<IAuthorityAble>(root(false)).get()}) {
        EXPECT_EQ(a->GetAuthorityID(), GUID_JournalAccountManager);
        EXPECT_EQ(a->GetActionRightBit(eaNew), 1);  // 新增
        EXPECT_EQ(a->GetActionRightBit(eaEdit), 2); // 编辑
        EXPECT_EQ(a->GetActionRightBit(eaDelete), 2);
    }
    // Without the fund vouchers' 编辑 bit a heading is not deleted.
    user->masks[GUID_JournalAccountManager] = 0b011;
    query<IDelAble>(static_cast<IViewElement *>(idle.get()))->Delete(true);
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from EAccountHeading where IID=%1").arg(lit(idle->GetID()))),
        1);
    user->masks.erase(GUID_JournalAccountManager);

    exec(QStringLiteral("insert into VJournalAccount(IID,Status,SN,AccountHeadIID,Direction,Amount) values "
                        "(%1,0,'J1',%2,%3,5)")
             .arg(lit(Guid::create()), lit(used->GetID()), conn->GetDialect().BoolToSQL(false)));
    EXPECT_EQ(used->Delete(true), S_FALSE);
    EXPECT_EQ(idle->Delete(true), S_OK);
    EXPECT_EQ(count(QStringLiteral("select count(*) from EAccountHeading")), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, HeadingsTest, BothEngines(), EngineName);

} // namespace zq::test
