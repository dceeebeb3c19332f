// Part, customer and provider folders: their lists and columns, search, moving records by drop,
// saving the shown order; and the session look-ups of records and folders.
#include "support/MasterFixture.h"
#include "support/SearchHits.h"
#include "support/LineColumnCases.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include "accountbook/DbConnection.h"
#include "accountbook/zqAccountBook.h"
#include "accountbook/zqAuthority.h"
#include "framework/comm/CellText.h"
#include "framework/comm/Clipboard.h"
#include "framework/comm/ListReading.h"
#include "framework/comm/MasterDataServices.h"
#include "framework/comm/WidgetHelpers.h"
#include "framework/opclass/StoredRows.h"
#include "masterdata/Customer.h"
#include "masterdata/Provider.h"
#include "masterdata/WareManager.h"

namespace zq::test {

class FoldersTest : public MasterDataTest
{
protected:
    Ref<IInterface> resolve(const QString &path) { return book->ResolvePath(path); }
    Ref<IZqAccountBookElement> zq() { return query<IZqAccountBookElement>(book); }
    Ref<TWareElement> part(const QString &name, const QString &code, const Guid &folder = GUID_ModuleWare,
                           Currency in = {}, Currency out = {})
    {
        Ref<TWareElement> w = newRecord<TWareElement>();
        w->SetValue(WareColumns().WareName, name);
        w->SetValue(WareColumns().SerialCode, code);
        w->SetValue(WareColumns().BarCode, QStringLiteral("69") + code);
        w->PathIID = folder;
        w->SetValue(WareColumns().InPrice, in);
        w->SetValue(WareColumns().OutPrice, out);
        EXPECT_EQ(w->Save(), S_OK);
        return w;
    }
    Guid wareFolder(const QString &name, const Guid &parent = GUID_ModuleWare)
    {
        const Guid id = Guid::create();
        exec(QStringLiteral("insert into EWareFolder (IID,PathIID,FolderName) values (%1,%2,'%3')")
                 .arg(lit(id), lit(parent), name));
        return id;
    }
    static QStringList names(IInterfaceList *list, int column = 2)
    {
        QStringList out;
        for (int i = 0; list && i < list->GetCount(); ++i)
            if (Ref<IListItem> row = query<IListItem>(list->Get(i)))
                out << row->GetColValue(column).toString();
        return out;
    }
    // The rows a folder shows, in display order, once loaded.
    Ref<IInterfaceList> rowsOf(IInterface *folder)
    {
        EXPECT_EQ(EnsureElementLoaded(folder, nullptr), S_OK);
        Ref<ICellSet> cells = query<ICellSet>(folder);
        return cells ? cells->GetRows() : Ref<IInterfaceList>();
    }
};

TEST_P(FoldersTest, PartRowsShowTheirColumnsAndWithholdPricesByRights)
{
    part(QStringLiteral("机油滤清器"), QStringLiteral("A100"), GUID_ModuleWare, Currency(12.5), Currency(20));
    Ref<IInterface> manager = resolve(GUID_ModuleWare.toString());
    Ref<IInterfaceList> rows = rowsOf(manager.get());
    ASSERT_EQ(rows->GetCount(), 1);
    Ref<IListItemEx> row = query<IListItemEx>(rows->Get(0));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->GetColCount(), 22);
    EXPECT_EQ(row->GetColCaption(12), QStringLiteral("参考销价"));
    EXPECT_EQ(row->GetColValue(0).toString(), QStringLiteral("A100"));
    EXPECT_EQ(row->GetColValue(14).toString(), QStringLiteral("无"));
    EXPECT_EQ(row->GetColValue(13).toString(), QString());
    QList<int> shown;
    for (int c = -1; c <= 22; ++c)
        if (row->GetColumnHidden(c) == 0)
            shown << c;
    EXPECT_EQ(shown, (QList<int>{0, 2, 3, 4, 5, 6, 12, 15, 18}));
    EXPECT_EQ(row->GetColValue(12).value<Currency>(), Currency(20));
    EXPECT_EQ(row->GetColFlags(11), int(cfCurrency));
    EXPECT_EQ(row->GetColFlags(9), int(cfCurrency | cfAlignRight));

    // Without bit 3 of the purchase-price item the recent price is withheld; without bit 1 of
    // the sale-price item the reference sale price too.
    user->masks[GUID_InPriceAuthority] = 0b0111;
    user->masks[GUID_OutPriceAuthority] = 0b0001;
    struct Case
    {
        int column;
        bool withheld;
    };
    for (const Case &c : {Case{9, false}, Case{10, true}, Case{11, false}, Case{12, true}}) {
        EXPECT_EQ(row->GetColFlags(c.column) == int(cfConcealed | cfAlignRight), c.withheld) << c.column;
        if (c.withheld) {
            EXPECT_EQ(row->GetColValue(c.column).toString(), QString()) << c.column;
        }
    }

    // A disabled part is grey in every column.
    exec(QStringLiteral("update EWare set Status=-1"));
    Ref<TWareFolder> again = make<TWareManager>();
    again->SetAccountBook(book.get());
    Ref<IListItemEx> grey = query<IListItemEx>(rowsOf(static_cast<IViewElement *>(again.get()))->Get(0));
    for (int c = 0; c < 22; ++c)
        EXPECT_TRUE(grey->GetColFlags(c) & cfGrayText) << c;
}

// The parts list row follows the part's column table: its columns as a reviewer reads them, and a
// part bought 5 times at 12.34 as the owner and as a clerk without the purchase-price right see it.
TEST_P(FoldersTest, PartListRowShowsItsColumnTableToOwnerAndClerk)
{
    Ref<TWareElement> w = part(QStringLiteral("机油滤清器"), QStringLiteral("A100"), GUID_ModuleWare,
                               Currency(10), Currency(20));
    w->SetValue(WareColumns().ApplyFor, QStringLiteral("解放J6"));
    w->Comments = QStringLiteral("常备");
    ASSERT_EQ(w->Save(), S_OK);
    stockIn(w->GetID(), GUID_DefaultStoreRoom, 5, Currency::fromRaw(123400), date(2024, 3, 1), 1);
    Ref<IInterfaceList> rows = rowsOf(resolve(GUID_ModuleWare.toString()).get());
    ASSERT_EQ(rows->GetCount(), 1);
    Ref<IListItemEx> row = query<IListItemEx>(rows->Get(0));
    ASSERT_TRUE(row);

    const QStringList captions{
        QStringLiteral("编号"),     QStringLiteral("配件名称"), QStringLiteral("车型"),
        QStringLiteral("单位"),     QStringLiteral("计量方式"), QStringLiteral("库存量"),
        QStringLiteral("加权单价"), QStringLiteral("最近购价"), QStringLiteral("参考购价"),
        QStringLiteral("参考销价"), QStringLiteral("装配成本"), QStringLiteral("装配模板"),
        QStringLiteral("备注"),     QStringLiteral("类型"),     QStringLiteral("建立时间")};
    EXPECT_TRUE(ListColumnsAre(row.get(), PartListColumns()));
    EXPECT_EQ(
        ShownCells(row.get(), captions),
        QStringLiteral("A100 | 机油滤清器 | 解放J6 | 件 | 整数计量 | 5 | 12.34 | 12.34 | 10.00 | 20.00 |  | "
                       "无 | 常备 | 配件 | dated"));

    // A clerk holds the sale-price right but no bit of the purchase-price item.
    user->masks[GUID_InPriceAuthority] = 0;
    EXPECT_TRUE(ListColumnsAre(row.get(), PartListColumns(), true));
    EXPECT_EQ(
        ShownCells(row.get(), captions),
        QStringLiteral("A100 | 机油滤清器 | 解放J6 | 件 | 整数计量 | 5 | *** | *** | *** | 20.00 | *** | "
                       "无 | 常备 | 配件 | dated"));
}

TEST_P(FoldersTest, PartsAreFoundByNumberNameAndPinyinAndResolveByPath)
{
    const Guid sub = wareFolder(QStringLiteral("滤清器"));
    Ref<TWareElement> a = part(QStringLiteral("机油滤清器"), QStringLiteral("A100"), sub);
    part(QStringLiteral("刹车片"), QStringLiteral("B200"));
    Ref<IFilterAble> parts = query<IFilterAble>(resolve(GUID_ModuleWare.toString()));
    ASSERT_TRUE(parts);
    struct Case
    {
        const char *text;
        QStringList found;
    };
    for (const Case &c : {Case{"A100", {"机油滤清器"}}, Case{"刹车", {"刹车片"}},
                          Case{"jylqq", {"机油滤清器"}}, Case{"zzz", {}}}) {
        Ref<IInterfaceList> found;
        parts->Filter(QString::fromUtf8(c.text), nullptr, found);
        EXPECT_EQ(names(found.get()), c.found) << c.text;
    }
    // The quick search of the book starts at the parts manager.
    Ref<ICollection> quick = query<ICollection>(book->SmartSearch(QStringLiteral("B200"), nullptr));
    ASSERT_TRUE(quick);
    EXPECT_EQ(names(quick->GetItems().get()), QStringList{"刹车片"});

    // Paths: the folder and the part below it, and the part's price guide in any letter case.
    const QString folderPath =
        GUID_ModuleWare.toString() + QStringLiteral(".folders[%1]").arg(sub.toString());
    Ref<IInterface> folder = resolve(folderPath);
    ASSERT_TRUE(folder);
    EXPECT_EQ(query<IHrefElement>(folder)->GetHref(), folderPath);
    EXPECT_EQ(query<IElement>(folder)->GetCaption(), QStringLiteral("滤清器"));
    Ref<IInterface> item =
        resolve(GUID_ModuleWare.toString() + QStringLiteral(".items[%1]").arg(a->GetID().toString()));
    ASSERT_TRUE(query<IWareElement>(item));
    Ref<ISyntax> below = query<ISyntax>(item);
    ASSERT_TRUE(below);
    Ref<IInterface> ledger;
    // Without the reports nothing stands behind the ledger; without the view rights it is refused anyway.
    user->masks[GUID_MoveWareManager] = 0;
    SetRecordLedgerFactory([](IInterface *, const Guid &) { return Ref<IInterface>(newInterfaceList()); });
    below->Resolve(QStringLiteral("folders[%1]").arg(GUID_WareStockLedger.toString()), ledger);
    EXPECT_FALSE(ledger);
    user->masks.erase(GUID_MoveWareManager);
    below->Resolve(QStringLiteral("Folders[%1]").arg(GUID_WareStockLedger.toString()), ledger);
    EXPECT_TRUE(ledger);
    below->Resolve(QStringLiteral("folders[%1]").arg(Guid::create().toString()), ledger);
    EXPECT_FALSE(ledger);
    SetRecordLedgerFactory({});
    // A new part made in a folder is filed there.
    Ref<IInterface> fresh;
    query<ISqlPathFolder>(folder)->CreateNewChildItem(fresh);
    EXPECT_EQ(dynamic_cast<TWareElement *>(query<IViewElement>(fresh).get())->PathIID, sub);
}

// The first character typed into the main window's quick search has the parts read and their
// search texts made while the user types the rest, so that the search itself finds them ready.
TEST_P(FoldersTest, TheQuickSearchHasThePartsReadWhileTheUserTypes)
{
    const Guid sub = wareFolder(QStringLiteral("滤清器"));
    QStringList values;
    for (int i = 0; i < 300; ++i)
        values << QStringLiteral("(%1,%2,'Q%3','配件%3')")
                      .arg(lit(Guid::create()), lit(i % 10 ? GUID_ModuleWare : sub))
                      .arg(i);
    exec(QStringLiteral("insert into EWare (IID,PathIID,SerialCode,WareName) values ") + values.join(u','));
    ProductPrepareSmartSearch(query<ISqlAccountBookElement>(book).get());
    auto rowsRead = [](IInterface *folder) {
        Ref<IFolder> f = query<IFolder>(folder);
        auto rows = query<IRowsOnDemand>(f ? f->GetChildItems()->GetItems() : Ref<IInterfaceList>());
        return rows && !rows->MoreToRead() ? rows->ShownCount() : -1;
    };
    const Ref<IInterface> root = resolve(GUID_ModuleWare.toString());
    // The sub-folder as the parts' folder holds it, which the search goes through.
    const Ref<IInterfaceList> subs = query<IFolder>(root)->GetChildFolders()->GetItems();
    ASSERT_EQ(subs->GetCount(), 1);
    const Ref<IInterface> folder = subs->Get(0);
    QElapsedTimer waited;
    waited.start();
    while ((rowsRead(root.get()) < 270 || rowsRead(folder.get()) < 30) && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(rowsRead(root.get()), 270);
    EXPECT_EQ(rowsRead(folder.get()), 30);
    Ref<ICollection> quick = query<ICollection>(book->SmartSearch(QStringLiteral("q290"), nullptr));
    ASSERT_TRUE(quick);
    EXPECT_EQ(names(quick->GetItems().get()), QStringList{"配件290"});
}

TEST_P(FoldersTest, DroppingMovesOnlyTheRecordsOfTheTree)
{
    const Guid target = wareFolder(QStringLiteral("目标"));
    part(QStringLiteral("甲"), QStringLiteral("1"));
    part(QStringLiteral("乙"), QStringLiteral("2"));
    Ref<IInterface> root = resolve(GUID_ModuleWare.toString());
    Ref<IInterfaceList> rootRows = rowsOf(root.get());
    ASSERT_EQ(rootRows->GetCount(), 3); // the folder and the two parts
    Ref<IInterface> folder =
        resolve(GUID_ModuleWare.toString() + QStringLiteral(".folders[%1]").arg(target.toString()));
    ASSERT_EQ(rowsOf(folder.get())->GetCount(), 0);

    Ref<IInterface> customer =
        Ref<IInterface>(static_cast<IViewElement *>(newRecord<TAdvCustomerElement>().get()));
    Ref<IInterfaceList> mixed = newInterfaceList();
    mixed->Add(customer);
    mixed->Add(rootRows->Get(1));
    TElementListMimeData refused(Ref<IInterface>(mixed.get()));
    Ref<IDropAble> drop = query<IDropAble>(folder);
    ASSERT_TRUE(drop);
    EXPECT_EQ(drop->DragOver(&refused), 0);

    Ref<IInterfaceList> dragged = newInterfaceList();
    dragged->Add(rootRows->Get(1));
    dragged->Add(customer);
    dragged->Add(rootRows->Get(2));
    TElementListMimeData data(Ref<IInterface>(dragged.get()));
    EXPECT_EQ(drop->DragOver(&data), int(Qt::MoveAction));
    // Without the edit right on parts nothing moves.
    Ref<IAuthorityAble> partRight = query<IAuthorityAble>(rootRows->Get(1));
    ASSERT_TRUE(partRight);
    user->masks[partRight->GetAuthorityID()] = ~(1u << partRight->GetActionRightBit(eaEdit));
    EXPECT_EQ(drop->Drop(&data, Qt::MoveAction), S_FALSE);
    EXPECT_EQ(value(QStringLiteral("select count(*) from EWare where PathIID=%1").arg(lit(target))).toInt(),
              0);
    user->masks.erase(partRight->GetAuthorityID());
    EXPECT_EQ(drop->Drop(&data, Qt::MoveAction), S_OK);
    EXPECT_EQ(value(QStringLiteral("select count(*) from EWare where PathIID=%1").arg(lit(target))).toInt(),
              2);
    EXPECT_EQ(names(rowsOf(folder.get()).get()), (QStringList{"甲", "乙"}));
    EXPECT_EQ(rootRows->GetCount(), 1);
    // The moved records know their new folder, so a later save does not move them back.
    Ref<IWareElement> moved = query<IWareElement>(rowsOf(folder.get())->Get(0));
    EXPECT_EQ(dynamic_cast<TWareElement *>(query<IViewElement>(moved).get())->PathIID, target);
}

TEST_P(FoldersTest, SavingTheOrderWeighsTheShownRecordsAndNeedsTheRights)
{
    const Guid sub = wareFolder(QStringLiteral("子目录"));
    Q_UNUSED(sub);
    for (const char *n : {"甲", "乙", "丙"})
        part(QString::fromUtf8(n), QString::fromUtf8(n));
    Ref<IInterface> root = resolve(GUID_ModuleWare.toString());
    Ref<IInterfaceList> rows = rowsOf(root.get());
    ASSERT_EQ(rows->GetCount(), 4);
    // The user shows 丙 first.
    rows->Exchange(1, 3);
    auto *folder = dynamic_cast<TMasterDataFolder *>(query<IViewElement>(root).get());
    ASSERT_TRUE(folder);

    user->masks[GUID_ModuleWare] = 0b0001; // 新增 without 批量导入
    EXPECT_EQ(folder->SaveOrder(), S_FALSE);
    EXPECT_TRUE(lastText().contains(QStringLiteral("设置数据默认顺序")));
    EXPECT_EQ(value(QStringLiteral("select max(Frequency) from EWare")).toInt(), 0);
    EXPECT_EQ(folder->ImportFromExcel(), S_FALSE);
    EXPECT_TRUE(lastText().contains(QStringLiteral("批量数据导入")));

    user->masks.erase(GUID_ModuleWare);
    EXPECT_EQ(folder->SaveOrder(), S_OK);
    QStringList order;
    conn->QueryStrings(QStringLiteral("select WareName from EWare order by Frequency desc"), order);
    EXPECT_EQ(order, (QStringList{"丙", "乙", "甲"}));
    EXPECT_EQ(value(QStringLiteral("select Frequency from EWare where WareName='丙'")).toInt(), 3);
    EXPECT_EQ(value(QStringLiteral("select Frequency from EWare where WareName='甲'")).toInt(), 1);
}

TEST_P(FoldersTest, SubFoldersComeByNameAndCountTheirRecordsUnopened)
{
    // Stored in another order than their names: ASCII case aside, then Chinese in pinyin order.
    const Guid hydraulic = wareFolder(QStringLiteral("液压件"));
    for (const char *n : {"重庆件", "b-件", "北京件", "A-件", "上海件", "阿里件"})
        wareFolder(QString::fromUtf8(n));
    part(QStringLiteral("液压泵"), QStringLiteral("Y1"), hydraulic);
    part(QStringLiteral("液压阀"), QStringLiteral("Y2"), hydraulic);
    for (const char *n : {"重庆客户", "北京客户", "阿里客户"})
        exec(QStringLiteral("insert into ECustomerFolder (IID,PathIID,FolderName) values (%1,%2,'%3')")
                 .arg(lit(Guid::create()), lit(GUID_ModuleCustomer), QString::fromUtf8(n)));

    Ref<IInterfaceList> rows = rowsOf(resolve(GUID_ModuleWare.toString()).get());
    QStringList shown;
    for (int i = 0; rows && i < rows->GetCount(); ++i)
        if (Ref<IFolder> f = query<IFolder>(rows->Get(i)))
            shown << f->GetCaption();
    EXPECT_EQ(shown, (QStringList{"A-件", "b-件", "阿里件", "北京件", "上海件", "液压件", "重庆件"}));
    // The record-count column reads the stored count while the folder's parts are unread.
    Ref<IFolder> filled = query<IFolder>(rows->Get(5));
    ASSERT_TRUE(filled);
    EXPECT_EQ(filled->GetColCaption(3), QStringLiteral("子配件"));
    EXPECT_EQ(filled->GetColValue(3).toInt(), 2);
    EXPECT_FALSE(query<IFolder>(rows->Get(0))->GetColValue(3).isValid()) << "an empty folder shows nothing";

    Ref<ISimpleFolder> customers = query<ISimpleFolder>(resolve(GUID_ModuleCustomer.toString()));
    ASSERT_TRUE(customers);
    EXPECT_EQ(EnsureElementLoaded(customers.get(), nullptr), S_OK);
    QStringList tree;
    Ref<IInterfaceList> items = customers->GetItems();
    for (int i = 0; items && i < items->GetCount(); ++i)
        if (Ref<IFolder> f = query<IFolder>(items->Get(i)))
            tree << f->GetCaption();
    EXPECT_EQ(tree, (QStringList{"阿里客户", "北京客户", "重庆客户"}));
}

// A folder's lists, its stored-contents check and the guarded delete send the folder's GUID only
// as a value: no statement's text holds it, on either engine.
TEST_P(FoldersTest, AFolderReachesTheBookOnlyAsAValue)
{
    struct Case
    {
        const char *table;
        Guid module;
        std::function<Ref<IInterface>(const Guid &)> lookUp;
        std::function<void(const Guid &)> fileRecord;
    };
    const Case cases[] = {
        {"EWareFolder", GUID_ModuleWare, [&](const Guid &id) { return zq()->GetWareFolder(id, nullptr); },
         [&](const Guid &in) { part(QStringLiteral("液压泵"), QStringLiteral("Y1"), in); }},
        {"ECustomerFolder", GUID_ModuleCustomer,
         [&](const Guid &id) { return zq()->GetCustomerFolder(id, nullptr); },
         [&](const Guid &in) {
             Ref<TCustomerElement> c = newRecord<TCustomerElement>();
             c->SetValue(QStringLiteral("CustomerName"), QStringLiteral("湘江机械"));
             c->PathIID = in;
             ASSERT_EQ(c->Save(), S_OK);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromLatin1(c.table);
        const auto newFolder = [&](const Guid &parent, const QString &name) {
            const Guid id = Guid::create();
            exec(QStringLiteral("insert into %1 (IID,PathIID,FolderName) values (%2,%3,'%4')")
                     .arg(table, lit(id), lit(parent), name));
            return id;
        };
        const Guid filled = newFolder(c.module, QStringLiteral("甲"));
        const Guid sub = newFolder(filled, QStringLiteral("乙"));
        c.fileRecord(filled);

        QStringList sent;
        SetStatementObserver([&sent](const QString &sql) { sent << sql; });
        Ref<IFolder> folder = query<IFolder>(c.lookUp(filled));
        ASSERT_TRUE(folder);
        // Unread, it still holds what is stored: no delete.
        EXPECT_EQ(folder->DeleteFolder(true), S_FALSE);
        Ref<IInterfaceList> rows = rowsOf(folder.get());
        ASSERT_TRUE(rows);
        EXPECT_EQ(rows->GetCount(), 2);
        // The empty sub-folder goes, through the guarded batch's emptiness checks.
        Ref<IFolder> empty = query<IFolder>(c.lookUp(sub));
        ASSERT_TRUE(empty);
        EXPECT_EQ(empty->DeleteFolder(true), S_OK);
        SetStatementObserver({});
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where IID=%2").arg(table, lit(sub))), 0);
        ASSERT_FALSE(sent.isEmpty());
        for (const QString &sql : sent) {
            // The server's guarded batch travels as one text, its values written in by the dialect.
            if (sql.startsWith(QStringLiteral("BEGIN;")))
                continue;
            EXPECT_FALSE(sql.contains(filled.toString(), Qt::CaseInsensitive)) << sql.toStdString();
            EXPECT_FALSE(sql.contains(sub.toString(), Qt::CaseInsensitive)) << sql.toStdString();
        }
    }
}

TEST_P(FoldersTest, ALongPartsFolderShowsTheCellsOfEveryPartMadeAtOnce)
{
    wareFolder(QStringLiteral("液压件"));
    wareFolder(QStringLiteral("电器件"));
    QStringList values;
    for (int i = 0; i < 1300; ++i)
        values << QStringLiteral("(%1,%2,%3,%4,'P%5','配件%6','个',%7,%8)")
                      .arg(lit(Guid::create()), lit(GUID_ModuleWare), QString::number(i % 4),
                           i % 5 ? QStringLiteral("0") : QStringLiteral("1"), QString::number(i),
                           QString::number(i % 37), QString::number(i % 11 + 0.5), QString::number(i % 13));
    exec(
        QStringLiteral("insert into EWare (IID,PathIID,Frequency,Status,SerialCode,WareName,UnitName,InPrice,"
                       "OutPrice) values ") +
        values.join(u','));
    // The folder as a fresh element, its rows made as read or on demand.
    auto open = [this](bool onDemand) {
        SetRowsOnDemand(onDemand);
        Ref<IInterface> folder = MasterDataServices().NewTopElement(book.get(), GUID_ModuleWare);
        query<IAccountBookSyntax>(folder)->SetAccountBook(book.get());
        EXPECT_EQ(EnsureElementLoaded(folder.get(), nullptr), S_OK);
        SetRowsOnDemand(true);
        return folder;
    };
    auto cells = [](ICellSet *set, int rows) {
        QStringList out;
        const int columns = set->GetColumnsAble()->GetVisibleCount();
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                out << FormatCellText(set->GetFlags(c, r), set->GetValue(c, r));
        return out;
    };
    Ref<IInterface> full = open(false), lazy = open(true);
    Ref<ICellSet> a = query<ICellSet>(full), b = query<ICellSet>(lazy);
    ASSERT_TRUE(a && b);
    // The sub-folders and the first parts are there at once; the rest follow.
    EXPECT_EQ(ShownCount(b->GetRows().get()), 2 + ListFirstRows);
    EXPECT_EQ(cells(b.get(), 40), cells(a.get(), 40));
    auto records = dynamic_cast<TOnDemandItemList *>(
        query<ICollection>(query<IFolder>(lazy)->GetChildItems())->GetItems().get());
    ASSERT_TRUE(records);
    EXPECT_LE(records->MadeCount(), 40);

    ASSERT_EQ(b->GetRows()->GetCount(), 1302);
    EXPECT_EQ(cells(b.get(), 1302), cells(a.get(), 1302));
    // A part handed out from the folder's rows is the one its record list hands out. Parts of
    // equal names come in the engine's order, so take the first active part from row 700 on.
    Ref<IInterface> row;
    for (int r = 700; !row && r < 1302; ++r)
        if (Ref<ISqlBaseElement> part = query<ISqlBaseElement>(b->GetRows()->Get(r));
            part && part->GetStatus() == 0)
            row = b->GetRows()->Get(r);
    ASSERT_TRUE(row);
    const Guid id = query<IUniqueObject>(row)->GetID();
    Ref<IInterfaceList> partRows = query<ICollection>(query<IFolder>(lazy)->GetChildItems())->GetItems();
    EXPECT_EQ(identity(partRows->Get(IndexOfElementID(id, partRows.get())).get()).get(),
              identity(row.get()).get());

    // Deleted, it leaves the record list.
    ASSERT_TRUE(query<IDelAble>(row));
    EXPECT_EQ(query<IDelAble>(row)->Delete(true), S_OK);
    EXPECT_EQ(IndexOfElementID(id, partRows.get()), -1);
    EXPECT_EQ(partRows->GetCount(), 1299);
}

// A long parts list keeps each part's search text made from its row, not from the part made for
// it: every search finds what the parts themselves say they match, whichever of their texts holds
// the keyword and whichever is missing.
TEST_P(FoldersTest, APartsListFindsWhatItsPartsMatchWithoutMakingThem)
{
    const QStringList makers = {QStringLiteral("玉柴"), QStringLiteral("weichai"), QString()};
    const QStringList cars = {QStringLiteral("ZL50 装载机"), QString(), QStringLiteral("pc200-8")};
    auto text = [this](const QString &t) {
        return t.isNull() ? QStringLiteral("NULL") : TSqlDialect::QuoteStr(t);
    };
    QStringList values;
    for (int i = 0; i < 600; ++i)
        values << QStringLiteral("(%1,%2,%3,%4,%5,%6,%7,%8)")
                      .arg(lit(Guid::create()), lit(GUID_ModuleWare), text(QStringLiteral("Lx%1").arg(i)),
                           text(i % 4 ? QStringLiteral("齿轮泵%1号").arg(i % 29)
                                      : QStringLiteral("seal kit %1").arg(i)),
                           text(makers[i % 3]), text(i % 5 ? QStringLiteral("规格%1").arg(i % 7) : QString()),
                           text(cars[i % 3]), text(QStringLiteral("条码%1").arg(i)));
    exec(QStringLiteral(
             "insert into EWare (IID,PathIID,SerialCode,WareName,Manufacturer_Name,OtherDeploy,ApplyFor,"
             "BarCode) values ") +
         values.join(u','));
    Ref<IInterface> folder = MasterDataServices().NewTopElement(book.get(), GUID_ModuleWare);
    query<IAccountBookSyntax>(folder)->SetAccountBook(book.get());
    ASSERT_EQ(EnsureElementLoaded(folder.get(), nullptr), S_OK);
    Ref<IInterfaceList> parts = query<ICollection>(query<IFolder>(folder)->GetChildItems())->GetItems();
    auto *records = dynamic_cast<TOnDemandItemList *>(parts.get());
    ASSERT_TRUE(records);
    ASSERT_EQ(parts->GetCount(), 600);

    auto found = [&](const QStringList &keywords) { return FoundRows(parts.get(), keywords); };
    const QList<QStringList> searches = {
        {"lx59"},                            // the number, lower-cased
        {"齿轮泵3号"},                       // the name
        {"clb"},                             // the name's pinyin initials
        {"seal", "kit"},                     // two words of the name
        {"玉柴", "zl50"},                    // the maker and the cars
        {"yc", "规格2"},                     // the maker's initials and the model
        {"PC200"},        {"weichai", "gg"}, // a part with a maker and a model (its initials)
        {"条码"},                            // the bar code is not searched
        {"号\r\n"},                          // where two texts of a part meet
    };
    QList<QList<int>> hits;
    for (const QStringList &keywords : searches)
        hits << found(keywords);
    // The texts came from the rows: the list's maker tells each part's text as the part does.
    auto fromRows = query<IStoredSearchText>(query<IFolder>(folder)->GetChildItems());
    ASSERT_TRUE(fromRows);
    for (int r = 0; r < parts->GetCount(); ++r) {
        QString text;
        ASSERT_TRUE(fromRows->StoredSearchText(records->Stored(), r, text));
        auto *part = dynamic_cast<TWareElement *>(RowForReading(parts.get(), r).get());
        ASSERT_TRUE(part);
        ASSERT_EQ(text, part->GetSearchText()) << r;
    }

    for (qsizetype k = 0; k < searches.size(); ++k) {
        SCOPED_TRACE(searches[k].join('|').toStdString());
        EXPECT_EQ(hits[k], MatchingRows(parts.get(), searches[k]));
    }
    EXPECT_FALSE(hits[0].isEmpty());
    EXPECT_TRUE(hits[8].isEmpty());
}

TEST_P(FoldersTest, CustomerAndProviderRowsAndTheirLinks)
{
    Ref<TCustomerElement> c = newRecord<TCustomerElement>();
    c->SetValue(QStringLiteral("CustomerName"), QStringLiteral("湘江机械"));
    c->PathIID = GUID_ModuleCustomer;
    c->SetValue(QStringLiteral("ReceiveAble"), Currency(100));
    ASSERT_EQ(c->Save(), S_OK);
    Ref<TProviderElement> p = newRecord<TProviderElement>();
    p->SetValue(QStringLiteral("ProviderName"), QStringLiteral("株洲配件"));
    p->PathIID = GUID_ModuleProvider;
    ASSERT_EQ(p->Save(), S_OK);

    Ref<IListItemEx> crow = query<IListItemEx>(rowsOf(resolve(GUID_ModuleCustomer.toString()).get())->Get(0));
    ASSERT_TRUE(crow);
    EXPECT_EQ(crow->GetColCount(), 22);
    EXPECT_EQ(crow->GetColValue(0).toString(), QStringLiteral("湘江机械"));
    EXPECT_EQ(crow->GetColValue(9).value<Currency>(), Currency(100));
    EXPECT_EQ(crow->GetColFlags(10), int(cfCurrency | cfSummable));
    EXPECT_EQ(crow->GetColumnHidden(14), 0);
    EXPECT_EQ(crow->GetColumnHidden(13), -1);
    Ref<IListItemEx> prow = query<IListItemEx>(rowsOf(resolve(GUID_ModuleProvider.toString()).get())->Get(0));
    ASSERT_TRUE(prow);
    EXPECT_EQ(prow->GetColCount(), 19);
    EXPECT_EQ(prow->GetColCaption(10), QStringLiteral("已付"));
    EXPECT_EQ(prow->GetColumnHidden(15), 0);

    // The dealings need the view rights of both documents; the purchase list only the receipts.
    SetRecordLedgerFactory([](IInterface *, const Guid &) { return Ref<IInterface>(newInterfaceList()); });
    user->masks[GUID_PayMoneyManager] = 0;
    Ref<IInterface> link;
    query<ISyntax>(prow)->Resolve(QStringLiteral("folders[%1]").arg(GUID_ProviderDealings.toString()), link);
    EXPECT_FALSE(link);
    query<ISyntax>(prow)->Resolve(QStringLiteral("folders[%1]").arg(GUID_ProviderPurchases.toString()), link);
    EXPECT_TRUE(link);
    user->masks[GUID_OutStoreRoomManager] = 0;
    query<ISyntax>(crow)->Resolve(QStringLiteral("folders[%1]").arg(GUID_CustomerIssueLedger.toString()),
                                  link);
    EXPECT_FALSE(link);
    SetRecordLedgerFactory({});

    // The managers as rows of the organisation folder.
    Ref<IListItemEx> manager = query<IListItemEx>(resolve(GUID_ModuleCustomer.toString()));
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->GetColValue(0).toString(), QStringLiteral("客户"));
    EXPECT_EQ(manager->GetColValue(1).toString(), QStringLiteral("文件夹"));
}

TEST_P(FoldersTest, SessionLookUpsShareOneObjectPerRecord)
{
    Ref<IZqAccountBookElement> z = zq();
    ASSERT_TRUE(z);
    Ref<TWareElement> a = part(QStringLiteral("机油"), QStringLiteral("A1"));
    EXPECT_FALSE(z->GetWare(GUID_NULL));
    EXPECT_FALSE(z->GetWare(Guid::create()));
    Ref<IWareElement> w = z->GetWare(a->GetID());
    ASSERT_TRUE(w);
    EXPECT_EQ(w->GetWareName(), QStringLiteral("机油"));
    EXPECT_EQ(identity(z->GetWare(a->GetID()).get()), identity(w.get()));
    EXPECT_EQ(identity(z->GetWareBySerialCode(QStringLiteral("A1")).get()), identity(w.get()));
    EXPECT_EQ(identity(z->GetWareByBarCode(QStringLiteral("69A1")).get()), identity(w.get()));
    EXPECT_FALSE(z->GetWareBySerialCode(QStringLiteral("A1' or '1'='1")));
    // The part row is the list row class: it has its columns.
    EXPECT_TRUE(query<IListItemEx>(w));

    // A customer that is not there comes back empty, and is not kept.
    const Guid missing = Guid::create();
    Ref<ICustomerElement> ghost = z->GetCustomer(missing);
    ASSERT_TRUE(ghost);
    EXPECT_EQ(ghost->GetID(), missing);
    EXPECT_EQ(ghost->GetCustomerName(), QString());
    EXPECT_NE(identity(z->GetCustomer(missing).get()), identity(ghost.get()));
    EXPECT_TRUE(z->GetStoreRoom(missing));
    EXPECT_FALSE(z->GetProvider(missing));

    // A provider the manager has read is handed out as that object.
    Ref<TProviderElement> p = newRecord<TProviderElement>();
    p->SetValue(QStringLiteral("ProviderName"), QStringLiteral("甲厂"));
    p->PathIID = GUID_ModuleProvider;
    ASSERT_EQ(p->Save(), S_OK);
    Ref<IInterfaceList> listed = rowsOf(book->ResolvePath(GUID_ModuleProvider.toString()).get());
    ASSERT_EQ(listed->GetCount(), 1);
    EXPECT_EQ(identity(z->GetProvider(p->GetID()).get()), identity(listed->Get(0).get()));
    EXPECT_EQ(identity(query<IInterface>(z->GetOrganise(p->GetID(), 1)).get()),
              identity(listed->Get(0).get()));
    EXPECT_FALSE(z->GetOrganise(p->GetID(), 7));
    // One provider is the default whatever its weight; of two, only one weighing 1000.
    EXPECT_EQ(identity(z->GetDefaultProvider().get()), identity(listed->Get(0).get()));
    Ref<TProviderElement> q = newRecord<TProviderElement>();
    q->SetValue(QStringLiteral("ProviderName"), QStringLiteral("乙厂"));
    q->PathIID = GUID_ModuleProvider;
    ASSERT_EQ(q->Save(), S_OK);
    EXPECT_FALSE(z->GetDefaultProvider());
    exec(QStringLiteral("update EProvider set Frequency=1000 where IID=%1").arg(lit(q->GetID())));
    EXPECT_EQ(z->GetDefaultProvider()->GetID(), q->GetID());

    // Folders: one object per folder, the manager for the module GUID.
    const Guid f = wareFolder(QStringLiteral("滤芯"));
    Ref<IInterface> folder = z->GetWareFolder(f, nullptr);
    ASSERT_TRUE(folder);
    EXPECT_EQ(identity(z->GetWareFolder(f, nullptr).get()), identity(folder.get()));
    EXPECT_EQ(identity(z->GetWareFolder(GUID_ModuleWare, nullptr).get()),
              identity(book->ResolvePath(GUID_ModuleWare.toString()).get()));
    EXPECT_FALSE(z->GetCustomerFolder(f, nullptr));
    EXPECT_FALSE(z->GetChargeHeadingFolder(f, nullptr));
    EXPECT_TRUE(query<IProviderFolder>(z->GetProviderFolder(GUID_ModuleProvider, nullptr)));

    // Nothing outlives the session.
    book->Logout();
    EXPECT_FALSE(z->GetWare(a->GetID()));
    book->Login(Ref<IAccountElement>(user.get()), nullptr);
    EXPECT_NE(identity(z->GetWare(a->GetID()).get()), identity(w.get()));
}

TEST_P(FoldersTest, ADocumentsPartsAreReadTogetherIntoTheSessionLookUp)
{
    Ref<IZqAccountBookElement> z = zq();
    ASSERT_TRUE(z);
    Ref<TWareElement> a = part(QStringLiteral("机油"), QStringLiteral("A1"));
    Ref<TWareElement> b = part(QStringLiteral("滤芯"), QStringLiteral("B2"));
    Ref<IWareElement> shared = z->GetWare(b->GetID()); // one the session has read already
    TSessionCaches *caches = nullptr;
    if (auto *file = dynamic_cast<TFilezqAccountBookElement *>(book.get()))
        caches = file->SessionCaches();
    else if (auto *server = dynamic_cast<TServerzqAccountBookElement *>(book.get()))
        caches = server->SessionCaches();
    ASSERT_TRUE(caches);
    const Guid unknown = Guid::create();
    caches->Preload(sckWare, {a->GetID(), b->GetID(), unknown, GUID_NULL, a->GetID()});
    // Read then: the rows are gone now and the look-up still answers, with the fields of the row.
    exec(QStringLiteral("delete from EWare where IID in (%1,%2)").arg(lit(a->GetID()), lit(b->GetID())));
    Ref<IWareElement> w = z->GetWare(a->GetID());
    ASSERT_TRUE(w);
    EXPECT_EQ(w->GetWareName(), QStringLiteral("机油"));
    EXPECT_EQ(w->GetSerialCode(), QStringLiteral("A1"));
    EXPECT_EQ(identity(z->GetWare(b->GetID()).get()), identity(shared.get()));
    EXPECT_FALSE(z->GetWare(unknown));
}

INSTANTIATE_TEST_SUITE_P(Engines, FoldersTest, BothEngines(), BookKindName);

} // namespace zq::test
