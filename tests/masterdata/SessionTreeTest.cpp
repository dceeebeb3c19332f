// The session's top elements and the navigation tree built from them for the user's rights.
#include "support/MasterFixture.h"

#include "accountbook/Draft.h"
#include "accountbook/zqAuthority.h"
#include "accountbook/zqLogin.h"
#include "framework/opclass/FolderOp.h"
#include "masterdata/Customer.h"
#include "masterdata/OrganManager.h"
#include "masterdata/Provider.h"
#include "masterdata/RefOrgan.h"
#include "masterdata/WareManager.h"
#include "masterdata/Ware.h"
#include "accountbook/DbConnection.h"
#include "framework/opclass/StoredRows.h"

#include <QProcess>

namespace zq::test {

namespace {

QStringList captionsOf(IInterface *folder)
{
    QStringList out;
    Ref<ISimpleFolder> f = query<ISimpleFolder>(folder);
    if (!f)
        return out;
    EnsureElementLoaded(folder, nullptr);
    Ref<IInterfaceList> items = f->GetItems();
    for (int i = 0; items && i < items->GetCount(); ++i)
        if (Ref<IElement> e = query<IElement>(items->Get(i)))
            out << e->GetCaption();
    return out;
}

Ref<IInterface> childNamed(IInterface *folder, const QString &caption)
{
    Ref<ISimpleFolder> f = query<ISimpleFolder>(folder);
    Ref<IInterfaceList> items = f ? f->GetItems() : Ref<IInterfaceList>();
    for (int i = 0; items && i < items->GetCount(); ++i)
        if (Ref<IElement> e = query<IElement>(items->Get(i)); e && e->GetCaption() == caption)
            return items->Get(i);
    return {};
}

} // namespace

class SessionTreeTest : public MasterDataTest
{
protected:
    Ref<IInterface> resolve(const Guid &id) { return book->ResolvePath(id.toString()); }
    void relogin(const Ref<IAccountElement> &who)
    {
        book->Logout();
        book->Login(who, nullptr);
    }
};

TEST_P(SessionTreeTest, EveryTopElementResolvesByItsGuidAndANewLoginMakesNewOnes)
{
    struct Top
    {
        Guid id;
        const char *caption;
    };
    const Top tops[] = {{GUID_RootTreeNode, "我的办公室"},
                        {GUID_ModuleWare, "配件目录"},
                        {GUID_ModuleCustomer, "客户"},
                        {GUID_ModuleProvider, "供货商"},
                        {GUID_IncomeHeadingManager, "收入科目"},
                        {GUID_ChargeHeadingManager, "支出科目"},
                        {GUID_ModuleRefOrgan, "其他单位"},
                        {GUID_ModuleOrgan, "单位目录"},
                        {GUID_AccountHeadingManager, "资金科目"},
                        {GUID_zqLoginManager, nullptr},
                        {GUID_DraftManager, "凭证草稿"},
                        {GUID_ModuleStoreRoom, "库房目录"}};
    QList<Ref<IInterface>> first;
    for (const Top &t : tops) {
        Ref<IInterface> e = resolve(t.id);
        ASSERT_TRUE(e) << t.id.toString().toStdString();
        if (t.caption) {
            EXPECT_EQ(query<IElement>(e)->GetCaption(), QString::fromUtf8(t.caption));
        }
        first << e;
    }
    // The own company is a top element too.
    Ref<IInterface> company = book->GetMyCompany();
    ASSERT_TRUE(company);
    EXPECT_EQ(identity(resolve(query<IUniqueObject>(company)->GetID()).get()), identity(company.get()));
    // Managers and their folders address themselves by the module GUID.
    EXPECT_EQ(query<IHrefElement>(resolve(GUID_ModuleWare))->GetHref(), GUID_ModuleWare.toString());

    relogin(Ref<IAccountElement>(user.get()));
    for (int i = 0; i < first.size(); ++i) {
        Ref<IInterface> again = resolve(tops[i].id);
        ASSERT_TRUE(again);
        EXPECT_NE(identity(again.get()), identity(first[i].get())) << i;
    }
    book->Logout();
    EXPECT_FALSE(resolve(GUID_RootTreeNode));
}

TEST_P(SessionTreeTest, TheTreeFollowsTheUsersRights)
{
    // Full rights: no document managers are in this build, so no "凭证管理" group; the users
    // folder is published by its rights item.
    auto full = make<RightsListUser>();
    full->withRight(GUID_AllAccount, true);
    relogin(Ref<IAccountElement>(full.get()));
    Ref<IInterface> root = resolve(GUID_RootTreeNode);
    ASSERT_TRUE(query<ISimpleFolder>(root));
    // The root opens its page (the home page of a book without one) at its fixed address; the
    // grouping nodes show their pages too, but have no address.
    EXPECT_TRUE(query<IHrefElement>(root));
    EXPECT_TRUE(query<IViewElement>(root));
    EXPECT_EQ(captionsOf(root.get()), (QStringList{"凭证草稿", "基本信息", "系统管理"}));
    Ref<IInterface> base = childNamed(root.get(), QStringLiteral("基本信息"));
    EXPECT_TRUE(query<IViewElement>(base));
    EXPECT_FALSE(query<IHrefElement>(base));
    EXPECT_EQ(captionsOf(base.get()), (QStringList{"配件目录", "单位目录", "库房目录", "资金科目"}));
    EXPECT_EQ(query<IImageAble>(base)->GetImageKindID(), GUID_ImageBaseInfTreeNode);
    Ref<IInterface> sys = childNamed(root.get(), QStringLiteral("系统管理"));
    ASSERT_EQ(captionsOf(sys.get()).size(), 2);
    // The children are the session's own top elements, not copies.
    EXPECT_EQ(identity(childNamed(base.get(), QStringLiteral("配件目录")).get()),
              identity(resolve(GUID_ModuleWare).get()));
    // The drafts folder is a leaf with a page; the parts manager expands.
    Ref<IInterface> drafts = childNamed(root.get(), QStringLiteral("凭证草稿"));
    EXPECT_FALSE(query<ISimpleFolder>(drafts));
    EXPECT_TRUE(query<IViewElement>(drafts));
    EXPECT_TRUE(query<ISimpleFolder>(resolve(GUID_ModuleWare)));

    // Without the users right the system group keeps only the login log; a withdrawn parts
    // right takes the parts folder out of the tree and out of reach by path.
    auto narrow = make<RightsListUser>();
    narrow->withRight(GUID_AllAccount, false);
    narrow->withRight(GUID_ModuleWare, false);
    relogin(Ref<IAccountElement>(narrow.get()));
    root = resolve(GUID_RootTreeNode);
    EXPECT_EQ(captionsOf(root.get()), (QStringList{"凭证草稿", "基本信息", "系统管理"}));
    EXPECT_FALSE(resolve(GUID_ModuleWare));
    EXPECT_FALSE(resolve(GUID_AllAccount));
    EXPECT_EQ(captionsOf(childNamed(root.get(), QStringLiteral("基本信息")).get()),
              (QStringList{"单位目录", "库房目录", "资金科目"}));
    EXPECT_EQ(captionsOf(childNamed(root.get(), QStringLiteral("系统管理")).get()).size(), 1);
    EXPECT_TRUE(identity(childNamed(childNamed(root.get(), QStringLiteral("系统管理")).get(),
                                    query<IElement>(resolve(GUID_zqLoginManager))->GetCaption())
                             .get()));
}

TEST_P(SessionTreeTest, DraftsFolderListsOnlyTheDraftListsThatResolve)
{
    Ref<IInterface> drafts = resolve(GUID_DraftManager);
    ASSERT_TRUE(drafts);
    ASSERT_EQ(EnsureElementLoaded(drafts.get(), nullptr), S_OK);
    // No document manager is registered here: the folder is empty but still there, with its page.
    EXPECT_EQ(query<ICollection>(drafts)->GetItems()->GetCount(), 0);
    EXPECT_EQ(query<IHrefElement>(drafts)->GetHref(), GUID_DraftManager.toString());
    EXPECT_EQ(query<IImageAble>(drafts)->GetImageKindID(), GUID_ImageDrafts);
    EXPECT_TRUE(
        query<IViewElement>(drafts)->GetViewContent().toString().contains(QStringLiteral("凭证草稿")));
    // A detached folder resolves nothing and loads empty.
    auto loose = make<TDraftManager>();
    EXPECT_EQ(loose->Reload(), S_OK);
    EXPECT_EQ(loose->GetItems()->GetCount(), 0);
}

TEST_P(SessionTreeTest, OrganisationFolderListsAndSearchesTheThreeTrees)
{
    Ref<TCustomerElement> c = newRecord<TCustomerElement>();
    c->SetValue(QStringLiteral("CustomerName"), QStringLiteral("长沙机械"));
    c->PathIID = GUID_ModuleCustomer;
    ASSERT_EQ(c->Save(), S_OK);
    Ref<TProviderElement> p = newRecord<TProviderElement>();
    p->SetValue(QStringLiteral("ProviderName"), QStringLiteral("长沙配件厂"));
    p->PathIID = GUID_ModuleProvider;
    ASSERT_EQ(p->Save(), S_OK);
    Ref<TRefOrganElement> u = newRecord<TRefOrganElement>();
    u->SetValue(QStringLiteral("RefOrganName"), QStringLiteral("长沙税务"));
    u->PathIID = GUID_ModuleRefOrgan;
    ASSERT_EQ(u->Save(), S_OK);

    Ref<IInterface> organ = resolve(GUID_ModuleOrgan);
    ASSERT_TRUE(organ);
    EXPECT_FALSE(query<IHrefElement>(organ));
    EXPECT_EQ(query<IViewElement>(organ)->GetViewKind(), vkCellSet);
    EXPECT_EQ(captionsOf(organ.get()), (QStringList{"供货商", "客户", "其他单位"}));
    // Loading twice does not add rows.
    query<ISimpleFolder>(organ)->GetSynchronization()->Synchronize(0, nullptr);
    EXPECT_EQ(captionsOf(organ.get()).size(), 3);
    Ref<ICellSet> cells = query<ICellSet>(organ);
    ASSERT_TRUE(cells);
    EXPECT_EQ(cells->GetRows()->GetCount(), 3);

    // Providers first, then customers, then other units; pinyin initials find them as well.
    Ref<IInterfaceList> found;
    query<IFilterAble>(organ)->Filter(QStringLiteral("cs"), nullptr, found);
    ASSERT_TRUE(found);
    QStringList names;
    for (int i = 0; i < found->GetCount(); ++i)
        names << query<IElement>(found->Get(i))->GetCaption();
    EXPECT_EQ(names, (QStringList{"长沙配件厂", "长沙机械", "长沙税务"}));
    Ref<IInterface> hit;
    EXPECT_EQ(query<IFilterAble>(organ)->Find(u->GetID(), nullptr, hit), S_OK);
    EXPECT_EQ(query<IUniqueObject>(hit)->GetID(), u->GetID());
    EXPECT_EQ(query<IFilterAble>(organ)->Find(Guid::create(), nullptr, hit), S_FALSE);
    EXPECT_FALSE(hit);
}

TEST_P(SessionTreeTest, ListsReadAgainShowAnotherDesksNewAndChangedRecords)
{
    const Guid shelf = Guid::create();
    exec(QStringLiteral("insert into ECustomerFolder(IID,PathIID,FolderName) values (%1,%2,'外地')")
             .arg(lit(shelf), lit(GUID_ModuleCustomer)));
    Ref<ISqlAccountBookElement> other = openAnother();
    ASSERT_TRUE(other);
    auto found = [](IInterface *source, const QString &text) {
        Ref<IInterfaceList> hits;
        query<IFilterAble>(source)->Filter(text, nullptr, hits);
        QStringList names;
        for (int i = 0; hits && i < hits->GetCount(); ++i)
            names << query<IElement>(hits->Get(i))->GetCaption();
        names.sort();
        return names;
    };
    // The customers as the issue form's partner box offers them (all business units), and alone.
    const Guid sources[] = {GUID_ModuleOrgan, GUID_ModuleCustomer};
    for (const Guid &id : sources) {
        Ref<IInterface> source = resolve(id);
        ASSERT_TRUE(source);
        ASSERT_EQ(found(source.get(), QStringLiteral("华")), QStringList());
    }
    // Both shown as lists, as the main window shows them.
    Ref<ICellSet> customers = query<ICellSet>(resolve(GUID_ModuleCustomer));
    ASSERT_TRUE(customers);
    ASSERT_EQ(EnsureSynchronized(customers->GetSynchronization().get(), nullptr), S_OK);
    ASSERT_EQ(
        EnsureSynchronized(query<ICellSet>(resolve(GUID_ModuleOrgan))->GetSynchronization().get(), nullptr),
        S_OK);

    // Another desk adds two customers, one in the sub-folder, and renames one.
    Ref<TCustomerElement> near = newRecord<TCustomerElement>(other.get());
    near->SetValue(QStringLiteral("CustomerName"), QStringLiteral("华中机械"));
    near->PathIID = GUID_ModuleCustomer;
    ASSERT_EQ(near->Save(), S_OK);
    Ref<TCustomerElement> far = newRecord<TCustomerElement>(other.get());
    far->SetValue(QStringLiteral("CustomerName"), QStringLiteral("华南机械"));
    far->PathIID = shelf;
    ASSERT_EQ(far->Save(), S_OK);
    for (const Guid &id : sources) {
        SCOPED_TRACE(id.toString().toStdString());
        Ref<IInterface> source = resolve(id);
        ASSERT_EQ(ReadFolderTreeAgain(source.get(), nullptr), S_OK);
        EXPECT_EQ(found(source.get(), QStringLiteral("华")), (QStringList{"华中机械", "华南机械"}));
    }
    near->SetValue(QStringLiteral("CustomerName"), QStringLiteral("华中重工"));
    ASSERT_EQ(near->Save(), S_OK);
    Ref<IInterface> organ = resolve(GUID_ModuleOrgan);
    ASSERT_EQ(ReadFolderTreeAgain(organ.get(), nullptr), S_OK);
    EXPECT_EQ(found(organ.get(), QStringLiteral("华")), (QStringList{"华中重工", "华南机械"}));

    // The customers' list refreshed shows the new name in its rows.
    ASSERT_EQ(customers->GetSynchronization()->Synchronize(0, nullptr), S_OK);
    QStringList rows;
    for (int i = 0; i < customers->GetRows()->GetCount(); ++i)
        if (Ref<IElement> e = query<IElement>(customers->GetRows()->Get(i)))
            rows << e->GetCaption();
    EXPECT_TRUE(rows.contains(QStringLiteral("华中重工"))) << rows.join(u',').toStdString();
}

// A selection read again at its next opening reads a list again only when its table changed since
// (the book counts the changes, whoever makes them): unchanged, the rows, the elements handed out
// and the kept search texts stay and nothing but the counts is asked; a part renamed at another
// desk or in another program, or a sub-folder added there, has its list read again.
TEST_P(SessionTreeTest, ASelectionReadAgainReadsOnlyTheListsThatChanged)
{
    std::vector<Ref<TWareElement>> made;
    for (int i = 0; i < 30; ++i)
        made.push_back(newWare(QStringLiteral("滤清器%1").arg(i, 2, 10, QLatin1Char('0'))));
    Ref<ISqlAccountBookElement> other = openAnother();
    ASSERT_TRUE(other);
    Ref<IInterface> parts = resolve(GUID_ModuleWare);
    Ref<ICellSet> view = query<ICellSet>(parts);
    ASSERT_TRUE(view);
    ASSERT_EQ(EnsureSynchronized(view->GetSynchronization().get(), nullptr), S_OK);
    const Ref<IInterfaceList> rows = view->GetRows();
    const int at = FindSearchMatch(rows.get(), {QStringLiteral("滤清器07")});
    ASSERT_GE(at, 0);
    const Ref<IInterface> held = rows->Get(at);

    QStringList sent;
    auto readAgain = [&] {
        sent.clear();
        SetStatementObserver([&sent](const QString &sql) { sent << sql.simplified(); });
        const HResult r = ReadFolderTreeAgain(parts.get(), nullptr);
        SetStatementObserver({});
        return r;
    };
    auto readLists = [&] {
        QStringList lists;
        for (const QString &sql : std::as_const(sent))
            if (sql.contains(QStringLiteral("From EWare where"), Qt::CaseInsensitive))
                lists << QStringLiteral("parts");
            else if (sql.contains(QStringLiteral("From EWareFolder where"), Qt::CaseInsensitive))
                lists << QStringLiteral("folders");
        return lists;
    };
    auto renameElsewhere = [&](const QString &name) {
        int changed = 0;
        ASSERT_EQ(
            other->GetSqlDataConn()->ExecuteSQL(QStringLiteral("update EWare set WareName='%1' where IID=%2")
                                                    .arg(name, lit(made[3]->GetID())),
                                                changed),
            S_OK);
        ASSERT_EQ(changed, 1);
    };

    // Nothing changed: the counts alone are asked, the rows stay.
    ASSERT_EQ(readAgain(), S_OK);
    EXPECT_EQ(readLists(), QStringList());
    EXPECT_FALSE(sent.isEmpty()) << "the counts are asked";
    EXPECT_EQ(view->GetRows().get(), rows.get());
    EXPECT_EQ(identity(view->GetRows()->Get(at).get()), identity(held.get()));

    // A part renamed at another desk.
    renameElsewhere(QStringLiteral("机油泵"));
    ASSERT_EQ(readAgain(), S_OK);
    EXPECT_EQ(readLists(), QStringList{QStringLiteral("parts")});
    EXPECT_GE(FindSearchMatch(view->GetRows().get(), {QStringLiteral("机油泵")}), 0);
    const Ref<IInterfaceList> renamed = view->GetRows();
    ASSERT_EQ(readAgain(), S_OK);
    EXPECT_EQ(readLists(), QStringList());
    EXPECT_EQ(view->GetRows().get(), renamed.get());

    // A sub-folder added there: its list alone is read.
    int added = 0;
    ASSERT_EQ(other->GetSqlDataConn()->ExecuteSQL(
                  QStringLiteral("insert into EWareFolder (IID,PathIID,FolderName) values (%1,%2,'刹车')")
                      .arg(lit(Guid::create()), lit(GUID_ModuleWare)),
                  added),
              S_OK);
    ASSERT_EQ(readAgain(), S_OK);
    EXPECT_EQ(readLists(), QStringList{QStringLiteral("folders")});
    ASSERT_GE(view->GetRows()->GetCount(), 31);
    EXPECT_EQ(query<IElement>(view->GetRows()->Get(0))->GetCaption(), QStringLiteral("刹车"));

    // Another program writing the file book is counted as well.
    if (GetParam() == Engine::Sqlite) {
        QProcess writer;
        writer.start(
            QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); "
                            "c.execute(\"update EWare set WareName='齿轮' where IID=?\", (sys.argv[2],)); "
                            "c.commit()"),
             dataFile, made[5]->GetID().toString()});
        ASSERT_TRUE(writer.waitForFinished(30000));
        ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
        ASSERT_EQ(readAgain(), S_OK);
        EXPECT_EQ(readLists(), QStringList{QStringLiteral("parts")});
        EXPECT_GE(FindSearchMatch(view->GetRows().get(), {QStringLiteral("齿轮")}), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, SessionTreeTest, BothEngines(), BookKindName);

} // namespace zq::test
