// Names, numbers and memos that look like SQL (quotes, backslashes, parameter marks, comment
// starts, full-width characters) are values: every record kind and its folders store them as typed
// through each write (insert, update, move, hide, enable, folder insert and rename), and no
// statement carries them in its text.
#include "support/MasterFixture.h"

#include "framework/opclass/DBPathFolder.h"
#include "framework/opclass/PathFolderOP.h"
#include "masterdata/MasterFolder.h"

namespace zq::test {
namespace {

const QStringList &hostileTexts()
{
    static const QStringList texts{
        QStringLiteral("O'Brien"),
        QStringLiteral("''"),
        QStringLiteral("a\\b\\"),
        QStringLiteral("\\'"),
        QStringLiteral("$1"),
        QStringLiteral("$2 '$1'"),
        QStringLiteral(";-- x"),
        QStringLiteral("'); delete from ECustomer;--"),
        QStringLiteral("ＡＢＣ１２３（全角）‘引号’"),
    };
    return texts;
}

struct KindCase
{
    const char *kind;
    Guid module;
    std::function<Ref<TMasterRecord>()> make;
};

const QList<KindCase> &kindCases()
{
    static const QList<KindCase> cases{
        {"customer", GUID_ModuleCustomer,
         [] { return Ref<TMasterRecord>(make<TAdvCustomerElement>().get()); }},
        {"provider", GUID_ModuleProvider,
         [] { return Ref<TMasterRecord>(make<TAdvProviderElement>().get()); }},
        {"other unit", GUID_ModuleRefOrgan,
         [] { return Ref<TMasterRecord>(make<TAdvRefOrganElement>().get()); }},
        {"store room", GUID_ModuleStoreRoom,
         [] { return Ref<TMasterRecord>(make<TAdvStoreRoomElement>().get()); }},
    };
    return cases;
}

// The statement's text is the same whatever was typed, and what was typed is among its values.
void expectValuesApart(const TBoundStatement &typed, const TBoundStatement &plain, const QStringList &texts,
                       const std::string &where)
{
    EXPECT_EQ(typed.Sql, plain.Sql) << where;
    for (const QString &text : texts)
        EXPECT_TRUE(typed.Values.contains(QVariant(text))) << where << ": " << text.toStdString();
}

} // namespace

class HostileTextTest : public MasterDataTest
{
protected:
    Ref<TMasterRecord> loadRecord(const KindCase &k, const Guid &id)
    {
        Ref<TMasterRecord> r = k.make();
        r->SetAccountBook(book.get());
        r->SetID(id);
        EXPECT_EQ(r->SqlOp()->Load(), S_OK) << k.kind;
        return r;
    }
};

TEST_P(HostileTextTest, RecordsAndFoldersOfEveryKindKeepWhatWasTyped)
{
    for (const KindCase &k : kindCases()) {
        SCOPED_TRACE(k.kind);
        // A kind without a folder tree (the store rooms) has its records only.
        const QString folderTable = k.make()->Kind().FolderTable;
        Ref<IInterface> root = book->ResolvePath(k.module.toString());
        auto *rootFolder = dynamic_cast<TSpecificDBPathFolder *>(query<IViewElement>(root).get());
        ASSERT_TRUE(rootFolder || folderTable.isEmpty());
        int n = 0;
        for (const QString &text : hostileTexts()) {
            SCOPED_TRACE(text.toStdString());
            const QString number = QStringLiteral("N%1").arg(++n) + text;
            const QString renamed = text + QStringLiteral("改");
            Ref<IFolder> folder;
            if (!folderTable.isEmpty()) {
                const Guid id = Guid::create();
                expectValuesApart(rootFolder->GetNewChildFolderSQL(id, text),
                                  rootFolder->GetNewChildFolderSQL(id, QStringLiteral("plain")), {text},
                                  "new folder");
                expectValuesApart(rootFolder->GetRenameSQL(text),
                                  rootFolder->GetRenameSQL(QStringLiteral("plain")), {text}, "folder rename");
                // A folder named with the text, then renamed with it.
                auto *folders = rootFolder->SqlOp()->FolderList();
                EnsureSynchronized(folders->GetSynchronization().get(), nullptr);
                folder = folders->CreateChildFolder(text + QString::number(n));
                ASSERT_TRUE(folder);
                EXPECT_EQ(folder->Rename(renamed + QString::number(n)), S_OK);
                EXPECT_EQ(value(QStringLiteral("select FolderName from %1 where IID=%2")
                                    .arg(folderTable, lit(folder->GetID())))
                              .toString(),
                          renamed + QString::number(n));
            }

            // A record saved with the text as its name, number and memo.
            Ref<TMasterRecord> r = k.make();
            r->SetAccountBook(book.get());
            r->ClearFields();
            r->PathIID = k.module;
            r->SetID(Guid::create());
            auto fill = [&](const QString &name, const QString &code) {
                r->SetValue(r->Kind().NameColumn, name);
                r->SetValue(QStringLiteral("SerialCode"), code);
                r->Comments = name;
            };
            fill(QStringLiteral("plain"), QStringLiteral("plain"));
            const TBoundStatement plainInsert = r->GetInsertSQL(), plainUpdate = r->GetUpdateSQL();
            fill(text, number);
            expectValuesApart(r->GetInsertSQL(), plainInsert, {text, number}, "insert");
            expectValuesApart(r->GetUpdateSQL(), plainUpdate, {text, number}, "update");
            ASSERT_EQ(r->Save(), S_OK);
            Ref<TMasterRecord> back = loadRecord(k, r->GetID());
            EXPECT_EQ(back->Text(back->Kind().NameColumn), text);
            EXPECT_EQ(back->Text(QStringLiteral("SerialCode")), number);
            EXPECT_EQ(back->Comments, text);

            // Renamed: the update writes the new name over the stored row.
            back->SetValue(back->Kind().NameColumn, renamed);
            back->Comments = renamed;
            ASSERT_EQ(back->Save(), S_OK);

            // Moved into the folder, hidden, shown again: the texts stay as typed.
            if (folder) {
                Ref<IInterface> shown = book->ResolvePath(
                    k.module.toString() + QStringLiteral(".folders[%1]").arg(folder->GetID().toString()));
                auto *target = dynamic_cast<TMasterDataFolder *>(query<IViewElement>(shown).get());
                ASSERT_TRUE(target);
                EXPECT_EQ(target->MoveRecords({Ref<IInterface>(static_cast<IViewElement *>(back.get()))}),
                          S_OK);
            }
            ASSERT_TRUE(back->GetHideOp());
            EXPECT_EQ(back->GetHideOp()->Hide(), S_OK);
            EXPECT_EQ(loadRecord(k, r->GetID())->GetStatus(), -1);
            ASSERT_TRUE(back->GetDisHideOp());
            EXPECT_EQ(back->GetDisHideOp()->DisHide(), S_OK);

            Ref<TMasterRecord> last = loadRecord(k, r->GetID());
            EXPECT_EQ(last->GetStatus(), 0);
            EXPECT_EQ(last->PathIID, folder ? folder->GetID() : k.module);
            EXPECT_EQ(last->Text(last->Kind().NameColumn), renamed);
            EXPECT_EQ(last->Text(QStringLiteral("SerialCode")), number);
            EXPECT_EQ(last->Comments, renamed);
            // The number check finds the stored number as typed, and only that one.
            EXPECT_EQ(last->RecheckCode(last->Kind().Table, number), number);
        }
    }
    // Nothing else was touched: one record of each kind per text.
    EXPECT_EQ(value(QStringLiteral("select count(*) from ECustomer")).toInt(), hostileTexts().size());
    EXPECT_EQ(value(QStringLiteral("select count(*) from EProvider")).toInt(), hostileTexts().size());
}

// The counter's name signs a stock-take row as a value: the row's statement is the same text for
// any name, and the row keeps the name as it was given.
TEST_P(HostileTextTest, AStockTakeRowKeepsTheCountersNameAsTyped)
{
    Ref<IZqAccountBookElement> zq = query<IZqAccountBookElement>(book);
    ASSERT_TRUE(zq);
    const Guid part = Guid::create(), room = Guid::create();
    const TDateTime day = book->GetBusinessDate();
    const TBoundStatement plain =
        zq->BuildStockTakeSQL(part, room, Currency(2), Currency(5), day, QStringLiteral("盘点员"));
    for (const QString &text : hostileTexts()) {
        SCOPED_TRACE(text.toStdString());
        const TBoundStatement row = zq->BuildStockTakeSQL(part, room, Currency(-1), Currency(5), day, text);
        expectValuesApart(row, plain, {text}, "stock take");
        exec(row);
        const TBoundStatement read{
            QStringLiteral("select Comments from RWareIn where IID=$1 and ComeFrom=$2"),
            {row.Values.value(0), GUID_PLWareComeFrom.toString()}};
        EXPECT_EQ(value(read).toString(), text);
    }
    EXPECT_EQ(value(TBoundStatement{QStringLiteral("select sum(Amount) from RWareIn where WareIID=$1"),
                                    {QVariant::fromValue(part)}})
                  .toDouble(),
              -double(hostileTexts().size()));
}

INSTANTIATE_TEST_SUITE_P(Engines, HostileTextTest, BothEngines(), BookKindName);

} // namespace zq::test
