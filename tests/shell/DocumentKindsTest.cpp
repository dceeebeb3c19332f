// The registry of document kinds against every place that lists or switches on the kinds: each
// registered kind is reached in each of them, a kind added as one entry shows up everywhere, and
// the carry-over and the rebuild refuse to guess without the registry.
#include "support/LinesFixture.h"
#include "support/FolderItems.h"

#include <set>

#include "accountbook/AccountBook.h"
#include "accountbook/BookFileTools.h"
#include "accountbook/Draft.h"
#include "accountbook/RootTreeNode.h"
#include "accountbook/zqAuthority.h"
#include "documents/DocumentKinds.h"
#include "framework/comm/MasterDataServices.h"
#include "masterdata/MasterDataInstall.h"
#include "money/VoucherManagerInstall.h"
#include "reports/ReceivePayAble.h"
#include "shell/TaskPanel.h"

namespace zq::test {
namespace {

QString itemType(const TDocumentKind &kind)
{
    return kind.Lists().ItemType;
}

// A kind that exists only in this test: its table, lists and one registry entry.
const Guid kSampleManager = Guid::literal("{6B0D8C3E-2F4A-4C1B-9E57-0A1D2C3B4F60}");
const Guid kSampleElement = Guid::literal("{0C9E1A7B-5D3F-4B28-8A64-1F2E3D4C5B6A}");
const Guid kSampleDrafts = Guid::literal("{7E1F2A3B-4C5D-4E6F-8091-A2B3C4D5E6F7}");

const TVoucherListKind &SampleListKind()
{
    static const TVoucherListKind k{kSampleManager,
                                    QStringLiteral("VSample"),
                                    QStringLiteral("IID,Status,SN,VrDate"),
                                    QStringLiteral("样例单"),
                                    0,
                                    [](bool) { return Ref<TDBVoucher>(); }};
    return k;
}

ZQ_KIND_LIST(TDraftSample, SampleListKind, Drafts, Day, "{7E1F2A3B-4C5D-4E6F-8091-A2B3C4D5E6F7}",
             "所有样例草稿", "", GUID_NULL)
ZQ_KIND_LIST(TTodaySample, SampleListKind, Period, Day, "{1A2B3C4D-5E6F-4A7B-8C9D-0E1F2A3B4C5D}",
             "本日样例单", "", GUID_TodayCheckManager)

class TSampleManager : public TKindManager
{
public:
    TSampleManager() : TKindManager(SampleListKind(), [] { return KindLists<TDraftSample>(); }) {}
};

TDocumentKind SampleKind()
{
    return {
        .Lists = &SampleListKind,
        .Book = {.Drafts = kSampleDrafts,
                 .TreePlace = 100,
                 .CarriedOver = true,
                 .RightsPlace = 11,
                 .RightsCaption = QStringLiteral("样例单"),
                 .RightsGroup = QStringLiteral("业务")},
        .TopPlace = 100,
        .NewManager = KindManagerOf<TSampleManager>(),
        .Element = kSampleElement,
        .LineRow = &NewWareRowOf<TQuotationAdvWareRow>,
        .NewName = u"acSample",
        .NewCaption = u"样例单",
        .NewHint = u"样例",
        .NewTodayList = TodayListOf<TTodaySample>(),
        .TodayPlace = 100,
    };
}

class DocumentKindsTest : public LinesTest
{
protected:
    void SetUp() override
    {
        InstallMasterData();
        InstallVoucherManagers();
        LinesTest::SetUp();
    }
    void TearDown() override
    {
        LinesTest::TearDown();
        InstallDocumentKinds();
        InstallVoucherManagers(false);
        SetMasterDataServices({});
    }
    void relogin()
    {
        book->Logout();
        book->Login(Ref<IAccountElement>(user.get()), nullptr);
    }
    bool hasIndex(const QString &name)
    {
        return count(GetParam() == Engine::Sqlite
                         ? QStringLiteral("select count(*) from sqlite_master where type='index' and "
                                          "lower(name)='%1'")
                               .arg(name)
                         : QStringLiteral("select count(*) from pg_indexes where "
                                          "schemaname=current_schema() and indexname='%1'")
                               .arg(name)) == 1;
    }
    QList<Guid> topManagers()
    {
        QList<Guid> out;
        Ref<IInterfaceList> tops = book->GetTopElements();
        for (int i = 0; tops && i < tops->GetCount(); ++i)
            if (query<IVoucherManager>(tops->Get(i)))
                out << query<IUniqueObject>(tops->Get(i))->GetID();
        return out;
    }
    QStringList documentsGroup()
    {
        const Ref<IInterface> root = book->ResolvePath(GUID_RootTreeNode.toString());
        Ref<IInterfaceList> items =
            query<ISimpleFolder>(root) ? query<ISimpleFolder>(root)->GetItems() : Ref<IInterfaceList>();
        if (EnsureElementLoaded(root.get(), nullptr) != S_OK || !items || items->GetCount() == 0)
            return {};
        return CaptionsOf(items->Get(0).get());
    }
    QStringList todayFolder()
    {
        auto today = make<TTodayCheckManager>();
        return CaptionsOf(static_cast<IViewElement *>(today.get()));
    }
};

// What needs no book: the entries are whole and distinct, and the places that read the registry
// in the program agree with it.
TEST(DocumentKinds, EveryEntryIsWholeAndEveryPlaceOfTheProgramKnowsIt)
{
    const auto &kinds = DocumentKinds();
    ASSERT_EQ(kinds.size(), 10u);
    std::set<Guid> managers;
    std::set<QString> tables, names;
    std::set<int> tops, trees, todays;
    const TAuthorityElementDynArray rights = CreateRightsCatalogue(true);
    const QList<TNewDocumentAction> actions = NewDocumentActions();
    const QStringList numbered = TSqlAccountBookElement::DocumentTables();
    ASSERT_EQ(DocumentKindInfos().size(), kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) {
        const TDocumentKind &kind = kinds[i];
        ASSERT_TRUE(kind.Lists);
        SCOPED_TRACE(itemType(kind).toStdString());
        EXPECT_EQ(kind.Book.Manager, kind.Lists().Manager);
        EXPECT_EQ(kind.Book.Table, kind.Lists().Table);
        EXPECT_TRUE(managers.insert(kind.Book.Manager).second);
        EXPECT_TRUE(tables.insert(kind.Book.Table.toLower()).second);
        EXPECT_TRUE(tops.insert(kind.TopPlace).second);
        EXPECT_TRUE(i == 0 || kinds[i - 1].TopPlace < kind.TopPlace);
        EXPECT_TRUE(!kind.Book.TreePlace || trees.insert(kind.Book.TreePlace).second);
        EXPECT_TRUE(!kind.NewTodayList || todays.insert(kind.TodayPlace).second);
        // Drafts are gathered in the tree's order: a kind with drafts is in the tree.
        EXPECT_TRUE(kind.Book.Drafts.isNull() || kind.Book.TreePlace > 0);
        // What the layers below read is the entry itself, in the same order.
        EXPECT_EQ(DocumentKindInfos()[i].Manager, kind.Book.Manager);
        EXPECT_EQ(DocumentKindInfos()[i].Table, kind.Book.Table);
        EXPECT_EQ(DocumentKindOf(kind.Book.Manager), &kind);
        // A manager that is its kind's top element.
        ASSERT_TRUE(kind.NewManager);
        Ref<TKindManager> manager = kind.NewManager();
        ASSERT_TRUE(manager);
        EXPECT_EQ(manager->GetID(), kind.Book.Manager);
        // Its lines are made by its line class.
        if (!kind.Element.isNull()) {
            EXPECT_EQ(DocumentKindOf(kind.Element), &kind);
            ASSERT_TRUE(kind.LineRow);
            EXPECT_EQ(WareRowClassOfKind(kind.Element), kind.LineRow);
        }
        // Its rights item has the document actions.
        const auto right = std::find_if(rights.begin(), rights.end(),
                                        [&](const auto &r) { return r->GetID() == kind.Book.Manager; });
        ASSERT_NE(right, rights.end());
        EXPECT_EQ((*right)->GetActionCaptions(), DocumentActionCaptions());
        // Its new-document button, captioned as its manager.
        ASSERT_TRUE(kind.NewName && kind.NewCaption);
        EXPECT_EQ(QString::fromUtf16(kind.NewCaption), itemType(kind));
        EXPECT_TRUE(names.insert(QString::fromUtf16(kind.NewName)).second);
        EXPECT_EQ(std::count_if(actions.begin(), actions.end(),
                                [&](const TNewDocumentAction &a) {
                                    return a.Manager == kind.Book.Manager &&
                                           QString::fromUtf16(a.Caption) == itemType(kind);
                                }),
                  1);
        // Its numbers are unique, and so are those of the money rows its postings write.
        EXPECT_TRUE(numbered.contains(kind.Book.Table));
        EXPECT_TRUE(kind.Book.MoneyTable.isEmpty() || numbered.contains(kind.Book.MoneyTable));
    }
    // The buttons that are no kind's: the retail list after the issues, the new user last.
    EXPECT_EQ(actions.size(), qsizetype(kinds.size() + 2));
    EXPECT_EQ(QString::fromUtf16(actions.last().Name), QStringLiteral("AcAccount"));
}

// In a book on each engine: every kind's tables are there with their number index, its manager is a
// top element in the registry's order, the tree, the drafts folder and the today folder show it.
TEST_P(DocumentKindsTest, EveryKindIsReachedInTheBook)
{
    QList<Guid> expectedTops;
    QStringList inTree, drafts, today;
    for (const TDocumentKindInfo &kind : DocumentKindsInTree()) {
        inTree << itemType(*DocumentKindOf(kind.Manager));
        if (!kind.Drafts.isNull())
            drafts << query<IElement>(
                          book->ResolvePath(QStringLiteral("%1.folders[%2]")
                                                .arg(kind.Manager.toString(), kind.Drafts.toString())))
                          ->GetCaption();
    }
    std::vector<const TDocumentKind *> withToday;
    for (const TDocumentKind &kind : DocumentKinds()) {
        SCOPED_TRACE(kind.Book.Table.toStdString());
        expectedTops << kind.Book.Manager;
        for (const QString &table : {kind.Book.Table, kind.Book.StockTable, kind.Book.MoneyTable})
            if (!table.isEmpty()) {
                EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(table)), 0)
                    << table.toStdString();
            }
        EXPECT_TRUE(hasIndex(QStringLiteral("ux_%1_sn").arg(kind.Book.Table.toLower())));
        Ref<IInterface> manager = book->ResolvePath(kind.Book.Manager.toString());
        ASSERT_TRUE(query<IVoucherManager>(manager));
        EXPECT_EQ(query<IElement>(manager)->GetCaption(), itemType(kind));
        if (kind.NewTodayList)
            withToday.push_back(&kind);
    }
    std::stable_sort(withToday.begin(), withToday.end(),
                     [](auto *a, auto *b) { return a->TodayPlace < b->TodayPlace; });
    for (const TDocumentKind *kind : withToday)
        today << query<IElement>(kind->NewTodayList())->GetCaption();

    EXPECT_EQ(topManagers(), expectedTops);
    EXPECT_EQ(documentsGroup(), inTree);
    EXPECT_EQ(CaptionsOf(book->ResolvePath(GUID_DraftManager.toString()).get()), drafts);
    EXPECT_EQ(todayFolder().mid(2), today);
}

// A new kind is its own files plus one entry: with the entry alone it is a top element, in the
// tree, the drafts and today folders, on the task panel, numbered uniquely, its lines have their
// class, and the carry-over clears it.
TEST_P(DocumentKindsTest, ANewKindIsOneEntry)
{
    exec(QStringLiteral("create table VSample (IID varchar(38) primary key, Status integer, SN varchar(50), "
                        "VrDate varchar(30))"));
    exec(QStringLiteral("insert into VSample (IID, Status, SN) values (%1, 0, 'S-1')")
             .arg(lit(Guid::create())));
    std::vector<TDocumentKind> kinds = DocumentKinds();
    kinds.push_back(SampleKind());
    SetDocumentKinds(std::move(kinds));
    relogin();

    EXPECT_EQ(topManagers().value(10), kSampleManager);
    // Its rights item follows the other kinds' in the catalogue, with the document actions.
    const TAuthorityElementDynArray rights = CreateRightsCatalogue(true);
    ASSERT_EQ(rights.size(), 24);
    EXPECT_EQ(rights[12]->GetID(), kSampleManager);
    EXPECT_EQ(rights[12]->GetCaption(), QStringLiteral("样例单"));
    EXPECT_EQ(rights[12]->GetActionCaptions(), DocumentActionCaptions());
    const QStringList group = documentsGroup();
    EXPECT_EQ(group.size(), 10);
    EXPECT_EQ(group.value(9), query<IElement>(book->ResolvePath(kSampleManager.toString()))->GetCaption());
    EXPECT_EQ(CaptionsOf(book->ResolvePath(GUID_DraftManager.toString()).get()).value(4),
              QStringLiteral("所有样例草稿"));
    EXPECT_EQ(todayFolder().value(8), QStringLiteral("本日样例单"));
    const QList<TNewDocumentAction> actions = NewDocumentActions();
    EXPECT_TRUE(std::any_of(actions.begin(), actions.end(), [](const TNewDocumentAction &a) {
        return a.Manager == kSampleManager && QString::fromUtf16(a.Caption) == QStringLiteral("样例单");
    }));
    EXPECT_TRUE(hasIndex(QStringLiteral("ux_vsample_sn")));
    EXPECT_EQ(WareRowClassOfKind(kSampleElement), &NewWareRowOf<TQuotationAdvWareRow>);
    Ref<IZqAccountBookElement> zq = query<IZqAccountBookElement>(book);
    ASSERT_TRUE(zq);
    ASSERT_EQ(zq->CarryOver(), S_OK);
    EXPECT_EQ(count(QStringLiteral("select count(*) from VSample")), 0);
}

// Without the registry the carry-over and the rebuild would not know which rows are documents:
// they refuse and change nothing.
TEST_P(DocumentKindsTest, WithoutTheRegistryCarryOverAndRebuildRefuse)
{
    SetDocumentKinds({});
    Ref<IZqAccountBookElement> zq = query<IZqAccountBookElement>(book);
    ASSERT_TRUE(zq);
    EXPECT_EQ(zq->CarryOver(), E_FAIL);
    EXPECT_EQ(count(QStringLiteral("select count(*) from LInitLog")), 0);
    if (GetParam() != Engine::Sqlite)
        return;
    book->Logout();
    QString error;
    const QString target = dir.filePath(QStringLiteral("rebuilt.zdb"));
    EXPECT_FALSE(RebuildBookFile(dataFile, target, TRebuildKind::FromCurrent, rkAll, error));
    EXPECT_EQ(error, QStringLiteral("程序未载入单据种类,无法确定哪些数据不应复制。"));
    EXPECT_FALSE(QFileInfo::exists(target));
}

INSTANTIATE_TEST_SUITE_P(Engines, DocumentKindsTest, BothEngines(), EngineName);

} // namespace
} // namespace zq::test
