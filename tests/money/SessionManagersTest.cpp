// The receipt, issue and money managers as a logged-in user reaches them: top elements of the
// session found by path, the documents group of the folder tree, their lists and number search
// through the path, and drafts gathered in the drafts folder.
#include "support/LinesFixture.h"

#include "accountbook/DbConnection.h"
#include "accountbook/Draft.h"
#include "accountbook/RootTreeNode.h"
#include "accountbook/zqLogin.h"
#include "documents/TradeLists.h"
#include "framework/comm/MasterDataServices.h"
#include "masterdata/MasterDataInstall.h"
#include "money/MoneyLists.h"
#include "money/VoucherManagerInstall.h"
#include "framework/opclass/StoredRows.h"
#include "support/Fakes.h"
#include "support/FolderItems.h"

#include <QSet>

namespace zq::test {
namespace {

QStringList numbersOf(IInterface *list)
{
    QStringList out;
    Ref<IInterfaceList> items = query<ICollection>(list)->GetItems();
    for (int i = 0; i < items->GetCount(); ++i)
        out << query<IVoucherElement>(items->Get(i))->GetSN();
    out.sort();
    return out;
}

class SessionManagersTest : public LinesTest
{
protected:
    void SetUp() override
    {
        // Installed before the login, as start-up does.
        InstallMasterData();
        InstallVoucherManagers();
        LinesTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        part = newWare(QStringLiteral("A-1"), Currency(8), Currency(15));
        room = newRoom(QStringLiteral("一号库"));
    }
    void TearDown() override
    {
        LinesTest::TearDown();
        InstallVoucherManagers(false);
        SetMasterDataServices({});
    }

    Ref<IInterface> resolve(const QString &path) { return book->ResolvePath(path); }
    Ref<IInterface> resolve(const Guid &id) { return resolve(id.toString()); }
    void relogin(const Ref<IAccountElement> &who)
    {
        book->Logout();
        book->Login(who, nullptr);
    }
    template <class T> Ref<T> saveDoc(int status, const QString &sn, const Guid &partner = Guid::create())
    {
        auto d = make<T>();
        d->SetAccountBook(book.get());
        d->ClearFields();
        d->SN = sn;
        d->Status = status;
        d->PartnerIID = partner;
        d->StoreRoomIID = room;
        d->WareSetXML = lines(d->Kind().LineKind, {{part->GetID(), Currency(2), Currency(8)}});
        d->WareAmountbeforeDiscount = Currency(16);
        d->WareAmount = Currency(16);
        d->WareNumber = Currency(2);
        EXPECT_EQ(d->VoucherOp()->Save(), S_OK);
        return d;
    }

    Ref<TTestWare> part;
    Guid room;
};

// The documents group of the tree; quotations sit under the root itself.
const Guid kManagers[] = {GUID_InStoreRoomManager,    GUID_OutStoreRoomManager, GUID_MoveWareManager,
                          GUID_AssemblyManager,       GUID_ReceiveMoneyManager, GUID_PayMoneyManager,
                          GUID_JournalAccountManager, GUID_OutInVoiceManager,   GUID_InInVoiceManager};
const QStringList kCaptions{"入库单", "出库单",   "调拨单",   "装配单",  "收款单",
                            "付款单", "资金凭证", "销项发票", "进项发票"};

TEST_P(SessionManagersTest, ManagersAreTopElementsInTheDocumentsGroupOfTheTree)
{
    // Each resolves by its GUID, addresses itself by it and is a document manager.
    QList<Ref<IInterface>> managers;
    for (int i = 0; i < int(std::size(kManagers)); ++i) {
        SCOPED_TRACE(kCaptions[i].toStdString());
        Ref<IInterface> m = resolve(kManagers[i]);
        ASSERT_TRUE(query<IVoucherManager>(m));
        EXPECT_EQ(query<IElement>(m)->GetCaption(), kCaptions[i]);
        EXPECT_EQ(query<IHrefElement>(m)->GetHref(), kManagers[i].toString());
        managers << identity(m.get());
    }
    // Registered after the login log and before the drafts folder, in the product's order: the
    // task panel's search range lists them so.
    Ref<IInterfaceList> tops = book->GetTopElements();
    QList<Guid> order;
    for (int i = 0; i < tops->GetCount(); ++i) {
        const Guid id = query<IUniqueObject>(tops->Get(i))->GetID();
        if (query<IVoucherManager>(tops->Get(i)) || id == GUID_zqLoginManager || id == GUID_DraftManager)
            order << id;
    }
    EXPECT_EQ(order, (QList<Guid>{GUID_zqLoginManager, GUID_QuotationManager, GUID_InStoreRoomManager,
                                  GUID_OutStoreRoomManager, GUID_MoveWareManager, GUID_ReceiveMoneyManager,
                                  GUID_PayMoneyManager, GUID_AssemblyManager, GUID_JournalAccountManager,
                                  GUID_OutInVoiceManager, GUID_InInVoiceManager, GUID_DraftManager}));
    Ref<IInterface> quotations = resolve(GUID_QuotationManager);
    ASSERT_TRUE(query<IVoucherManager>(quotations));
    EXPECT_EQ(query<IElement>(quotations)->GetCaption(), QStringLiteral("报价单"));

    // The root's first group holds the session's own managers, not copies.
    const auto root = ItemsOf(resolve(GUID_RootTreeNode).get());
    ASSERT_FALSE(root.isEmpty());
    EXPECT_EQ(query<IElement>(root[0])->GetCaption(), QStringLiteral("凭证管理"));
    EXPECT_EQ(CaptionsOf(root).mid(1, 2), (QStringList{"凭证草稿", "报价单"}));
    const auto group = ItemsOf(root[0].get());
    EXPECT_EQ(CaptionsOf(group), kCaptions);
    for (int i = 0; i < group.size() && i < managers.size(); ++i)
        EXPECT_EQ(identity(group[i].get()), managers[i].get()) << i;

    // A withdrawn right takes its manager out of reach and out of the tree.
    auto limited = make<RightsListUser>();
    limited->list->Add(
        Ref<IInterface>(static_cast<IAuthorityElement *>(new RightItem(GUID_OutStoreRoomManager, false))));
    relogin(Ref<IAccountElement>(limited.get()));
    EXPECT_FALSE(resolve(GUID_OutStoreRoomManager));
    EXPECT_TRUE(resolve(GUID_InStoreRoomManager));
    const auto again = ItemsOf(ItemsOf(resolve(GUID_RootTreeNode).get()).value(0).get());
    EXPECT_EQ(CaptionsOf(again), (QStringList{"入库单", "调拨单", "装配单", "收款单", "付款单", "资金凭证",
                                              "销项发票", "进项发票"}));

    // Without the service the book has no managers and the tree no documents group.
    InstallVoucherManagers(false);
    relogin(Ref<IAccountElement>(user.get()));
    EXPECT_FALSE(resolve(GUID_InStoreRoomManager));
    EXPECT_FALSE(CaptionsOf(ItemsOf(resolve(GUID_RootTreeNode).get())).contains(QStringLiteral("凭证管理")));
}

TEST_P(SessionManagersTest, ListsSearchAndDraftsAreReachedThroughTheSession)
{
    auto posted = saveDoc<TInStoreRoomElement>(0, QStringLiteral("RK-1"));
    auto inDraft = saveDoc<TInStoreRoomElement>(-1, QStringLiteral("RK-2"));
    auto outDraft = saveDoc<TOutStoreRoomElement>(-1, QStringLiteral("CK-1"));

    // A period list by its path, as a link or the tree opens it.
    Ref<IInterface> month = resolve(QStringLiteral("%1.folders[{F6713997-35CB-450B-A20D-6274EBC80225}]")
                                        .arg(GUID_InStoreRoomManager.toString()));
    ASSERT_TRUE(month);
    EXPECT_EQ(query<IElement>(month)->GetCaption(), QStringLiteral("本月入库单"));
    ASSERT_EQ(query<ISynchronizationAble>(month)->Synchronize(0, nullptr), S_OK);
    EXPECT_EQ(numbersOf(month.get()), QStringList{"RK-1"});

    // A document by its path, and the number search of the manager the session holds.
    Ref<IInterface> doc = resolve(posted->GetHref());
    ASSERT_TRUE(query<IVoucherElement>(doc));
    EXPECT_EQ(query<IVoucherElement>(doc)->GetSN(), QStringLiteral("RK-1"));
    Ref<ISearchAble> search = query<ISearchAble>(resolve(GUID_InStoreRoomManager));
    ASSERT_TRUE(search);
    Ref<IInterface> found;
    ASSERT_EQ(search->Search(QStringLiteral("rk"), true, found, nullptr), S_OK);
    EXPECT_EQ(numbersOf(found.get()), (QStringList{"RK-1", "RK-2"}));

    // The drafts folder gathers the draft lists of the managers the session has.
    Ref<IInterface> drafts = resolve(GUID_DraftManager);
    ASSERT_TRUE(drafts);
    const auto lists = ItemsOf(drafts.get());
    ASSERT_EQ(CaptionsOf(lists),
              (QStringList{"所有入库草稿", "所有出库草稿", "所有调拨草稿", "所有装配草稿"}));
    ASSERT_EQ(query<ISynchronizationAble>(lists[0])->Synchronize(0, nullptr), S_OK);
    ASSERT_EQ(query<ISynchronizationAble>(lists[1])->Synchronize(0, nullptr), S_OK);
    EXPECT_EQ(numbersOf(lists[0].get()), QStringList{"RK-2"});
    EXPECT_EQ(numbersOf(lists[1].get()), QStringList{"CK-1"});

    // Posted, the draft leaves the drafts folder.
    ASSERT_EQ(inDraft->GetPostOp()->Post(true), S_OK);
    ASSERT_EQ(query<ISynchronizationAble>(lists[0])->Synchronize(0, nullptr), S_OK);
    EXPECT_EQ(numbersOf(lists[0].get()), QStringList{});
    (void)outDraft;
}

// A list of documents reads the customers of its first rows in one statement, not one a row, and
// each row still shows its own customer.
TEST_P(SessionManagersTest, AListReadsTheCustomersOfItsFirstRowsAtOnce)
{
    QList<Guid> customers;
    for (int i = 0; i < 40; ++i) {
        customers << Guid::create();
        exec(QStringLiteral(
                 "insert into ECustomer (IID,PathIID,CustomerName,SerialCode) values (%1,%2,'客户%3','C-%3')")
                 .arg(lit(customers.back()), lit(GUID_ModuleCustomer))
                 .arg(i));
        saveDoc<TOutStoreRoomElement>(-1, QStringLiteral("CK-%1").arg(i), customers.back());
    }
    relogin(Ref<IAccountElement>(make<FakeUser>().get())); // a session that has looked up no customer
    const auto lists = ItemsOf(resolve(GUID_DraftManager).get());
    ASSERT_EQ(CaptionsOf(lists).value(1), QStringLiteral("所有出库草稿"));
    int lookUps = 0;
    SetStatementObserver([&](const QString &sql) {
        lookUps += sql.contains(QStringLiteral("ECustomer"), Qt::CaseInsensitive);
    });
    ASSERT_EQ(query<ISynchronizationAble>(lists[1])->Synchronize(0, nullptr), S_OK);
    Ref<IInterfaceList> rows = query<ICollection>(lists[1])->GetItems();
    ASSERT_EQ(rows->GetCount(), 40);
    QSet<QString> shown;
    for (int r = 0; r < 40; ++r) {
        auto *doc = dynamic_cast<TOutStoreRoomElement *>(identity(RowForReading(rows.get(), r).get()).get());
        ASSERT_TRUE(doc);
        Ref<ICustomerElement> customer = doc->GetCustomer();
        ASSERT_TRUE(customer) << r;
        EXPECT_EQ(QStringLiteral("CK-%1").arg(customers.indexOf(query<IUniqueObject>(customer)->GetID())),
                  doc->SN);
        shown << query<IElement>(customer)->GetCaption();
    }
    SetStatementObserver({});
    EXPECT_EQ(shown.size(), 40);
    EXPECT_LE(lookUps, 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, SessionManagersTest, testing::Values(Engine::Sqlite, Engine::Postgres),
                         EngineName);

} // namespace
} // namespace zq::test
