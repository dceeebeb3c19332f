// Loading, saving, status changes, deletion and pages of each master-data kind.
#include <functional>

#include <QThread>

#include "support/MasterFixture.h"
#include "framework/comm/CellsetIntf.h"
#include "framework/comm/ResourceLibrary.h"
#include "masterdata/MasterForms.h"

namespace zq::test {

// Saves, loads, refuses, disables, deletes and renders parts, customers, providers, other units,
// store rooms and the own company against a database engine given as the test parameter. A typical
// test makes a record with newRecord, sets its fields, saves it and reads the result through a
// fresh load or a direct query, so that values held only in memory cannot pass for stored ones.
// Documents that make a record count as used or owed are inserted by plain SQL. The fixture's
// state steers the rest: program->boxes collects messages for lastText, program->answers supplies
// the replies to questions, and user->masks holds the rights of each module as bits.
TEST_P(MasterDataTest, PartSavesLoadsAndRefusesTextsTooLongForTheirColumns)
{
    Ref<TWareElement> w = newRecord<TWareElement>();
    // The unit is already 件 on a new part, before a field is set.
    EXPECT_EQ(w->GetUnitName(), QStringLiteral("件"));
    w->PathIID = GUID_ModuleWare;
    // Part texts are limited in characters, not bytes: 60 exceeds the 50 allowed, while 50 Chinese
    // characters are stored whole further down. The unit below breaks its own limit of 10, so one
    // refusal has to name both fields.
    w->SetValue(WareColumns().WareName, QString(60, QChar(u'配')));
    w->SetValue(WareColumns().UnitName, QStringLiteral("123456789012"));
    w->SetValue(WareColumns().SerialCode, QStringLiteral("P-001"));
    // Quotes, a semicolon and a comment mark have to arrive as plain data and come back unchanged.
    w->Comments = QStringLiteral("it's \"quoted\"; drop table EWare;--");
    // Raw values are ten-thousandths: this is 12345.6789 and the next is 0.0001, the smallest
    // step, so a loss of decimals shows in either.
    w->SetValue(WareColumns().InPrice, Currency::fromRaw(123456789));
    w->SetValue(WareColumns().OutPrice, Currency::fromRaw(1));
    w->SetValue(WareColumns().UnitisDecimal, true);
    w->SetValue(WareColumns().ApplyFor, QStringLiteral("解放J6"));
    // Too long for their columns: refused with the reasons, nothing cut, nothing stored.
    EXPECT_EQ(w->Save(), E_FAIL);
    EXPECT_TRUE(lastText().contains(QStringLiteral("配件名称超过 50 个字符(有 60 个)")))
        << lastText().toStdString();
    EXPECT_TRUE(lastText().contains(QStringLiteral("单位超过 10 个字符(有 12 个)")));
    // The number itself was valid, so a row stored despite the refusal would be found by it.
    EXPECT_EQ(count(QStringLiteral("select count(*) from EWare where SerialCode='P-001'")), 0);
    // The same record is corrected and saved again, which shows that a refused save leaves it
    // usable as a new one. Both texts now sit exactly on their limits.
    w->SetValue(WareColumns().WareName, QString(50, QChar(u'配')));
    w->SetValue(WareColumns().UnitName, QStringLiteral("1234567890"));
    ASSERT_EQ(w->Save(), S_OK);

    Ref<TWareElement> back = load<TWareElement>(w->GetID());
    EXPECT_EQ(back->GetWareName(), QString(50, QChar(u'配')));
    EXPECT_EQ(back->GetUnitName(), QStringLiteral("1234567890"));
    EXPECT_EQ(back->Comments, w->Comments);
    EXPECT_EQ(back->GetInStandPrice(), Currency::fromRaw(123456789)); // four decimals survive
    EXPECT_EQ(back->GetOutStandPrice(), Currency::fromRaw(1));
    EXPECT_TRUE(back->Value(WareColumns().UnitisDecimal));
    EXPECT_EQ(back->PathIID, GUID_ModuleWare);
    EXPECT_EQ(back->GetHref(),
              QStringLiteral("%1.items[%2]").arg(GUID_ModuleWare.toString(), w->GetID().toString()));
    EXPECT_EQ(back->GetTypeCaption(), QStringLiteral("配件"));
    // The hint joins name, number and vehicles with line breaks, in that order.
    EXPECT_EQ(back->GetHint(), back->GetWareName() + QStringLiteral("\r\nP-001\r\n解放J6"));

    // Editing never writes the bar code or the positions.
    exec(QStringLiteral("update EWare set BarCode='6901234567890', StockPostionXml='<x>1</x>' where IID=%1")
             .arg(lit(w->GetID())));
    back->SetValue(WareColumns().WareName, QStringLiteral("新名"));
    // Changed in memory only. The save goes through, yet the row keeps the code written by the
    // direct update above.
    back->SetValue(WareColumns().BarCode, QStringLiteral("changed"));
    ASSERT_EQ(back->Save(), S_OK);
    EXPECT_EQ(value(QStringLiteral("select BarCode from EWare where IID=%1").arg(lit(w->GetID()))).toString(),
              QStringLiteral("6901234567890"));
    // This object was loaded before the direct update and is not loaded again, so the value
    // reached it during the save or when it was asked for.
    EXPECT_EQ(back->Value(WareColumns().StockPostionXml), QStringLiteral("<x>1</x>"));
}

// Every column of the part's table goes through its one save and load by name: a new part stores
// each saved column, an edit rewrites them all but the bar code, and the columns kept by their own
// commands (positions, assembly model, frequency) are written by neither.
TEST_P(MasterDataTest, PartColumnsSaveAndLoadThroughTheirTable)
{
    // A value per column that no other column holds, quotes and a backslash among the texts.
    const auto valueFor = [](const TWareColumn &c, int round) -> QVariant {
        switch (c.Column.Type) {
        case TColumnType::Money:
            // The name's length tells the money columns apart within a round: InPrice has 7
            // letters and gives raw 71234, or 7.1234, and OutPrice has 8 and gives 8.1234. The
            // trailing 1234 uses all four decimals.
            return QVariant::fromValue(Currency::fromRaw(10000 * (c.Column.Name.size() + round) + 1234));
        case TColumnType::Boolean:
            // True in the first round and false in the second, so the edit has to write a change.
            return round == 0;
        case TColumnType::Integer:
            return 7 + round;
        default:
            return QStringLiteral("%1'%2\\").arg(c.Column.Name.left(4)).arg(round);
        }
    };
    QStringList saved, apart;
    // Sorts the stored columns by their Apart mark. Base columns are skipped because the record
    // handles them as members such as PathIID and Comments.
    for (const TWareColumn &c : WareTable())
        if (c.Column.IsStored() && !c.Column.IsBase())
            (c.Apart ? apart : saved) << c.Column.Name;
    // The names are written out in table order, so a column that is added, moved or marked
    // differently fails here before the values are compared.
    EXPECT_EQ(saved,
              (QStringList{"SerialCode", "FactorySN", "WareName", "Manufacturer_Name", "ApplyFor", "InPrice",
                           "OutPrice", "UnitName", "UnitisDecimal", "OtherDeploy", "BarCode", "ImgURL"}));
    EXPECT_EQ(apart, (QStringList{"Frequency", "StockPostionXml", "IsAssembly", "AssemblyCostPrice",
                                  "AssemblyFromXml"}));

    // Left unsaved and unchanged: it supplies the defaults expected of the apart columns.
    const Ref<TWareElement> fresh = make<TWareElement>();
    Ref<TWareElement> w = newRecord<TWareElement>();
    w->PathIID = GUID_ModuleWare;
    // Round 0 inserts the part and round 1 edits it.
    for (int round : {0, 1}) {
        for (const TWareColumn &c : WareTable()) {
            if (c.Column.IsStored() && !c.Column.IsBase()) {
                // The apart columns are set as well. Without that, finding their defaults after
                // the load would not show that the save passed them over.
                EXPECT_TRUE(w->SetValueByName(c.Column.Name, valueFor(c, round)));
            }
        }
        ASSERT_EQ(w->Save(), S_OK) << round;
        Ref<TWareElement> back = load<TWareElement>(w->GetID());
        for (int i = 0; i < WareTable().size(); ++i) {
            const TWareColumn &c = WareTable()[i];
            if (!c.Column.IsStored() || c.Column.IsBase())
                continue;
            // The bar code keeps what the part was made with; the apart columns keep their defaults.
            const QVariant expected = c.Apart                              ? fresh->StoredValue(i)
                                      : i == WareColumns().BarCode.Index() ? valueFor(c, 0)
                                                                           : valueFor(c, round);
            EXPECT_EQ(back->StoredValue(i), expected) << c.Column.Name.toStdString() << " " << round;
        }
        // The second round goes on from the loaded record, so the edit starts from what the
        // database returned.
        w = back;
    }
}

// A NUL or half of a surrogate pair cannot be stored as typed: the save is refused with the
// field named, a new record is not stored and a stored one keeps its texts; a whole pair (a
// character beyond the basic plane) is stored and read back as it is.
TEST_P(MasterDataTest, TextsWithANulOrHalfACharacterAreRefusedNamingTheField)
{
    // The NUL stands second with text after it, so a text cut at the NUL would show up as A alone.
    // The expected reason names position 2.
    const QString nul = QStringLiteral("A") + QChar(0) + QStringLiteral("B");
    // A high surrogate with nothing after it, at position 3; the next text begins with a low
    // surrogate that has nothing before it, at position 1.
    const QString high = QStringLiteral("曲轴") + QChar(0xD840);
    const QString low = QChar(0xDC00) + QStringLiteral("曲轴");
    // U+20000 is encoded as D840 DC00, the same two halves that are refused when they stand alone.
    const QString pair = QStringLiteral("曲轴") + QString::fromUcs4(U"\U00020000");
    struct Case
    {
        const char *name;
        // A case fills either this or setCustomer and leaves the other empty; the empty one
        // decides which branch of the loop runs.
        std::function<void(TWareElement &)> setPart;
        std::function<void(TCustomerElement &)> setCustomer;
        QString reason;
    };
    const Case cases[] = {
        {"NUL in a part's name", [&](TWareElement &w) { w.SetValue(WareColumns().WareName, nul); }, nullptr,
         QStringLiteral("配件名称的第 2 个字符是空字符(NUL),不能保存")},
        {"NUL in a part's remarks", [&](TWareElement &w) { w.Comments = nul; }, nullptr,
         QStringLiteral("备注的第 2 个字符是空字符(NUL),不能保存")},
        {"high half in a part's model", [&](TWareElement &w) { w.SetValue(WareColumns().OtherDeploy, high); },
         nullptr, QStringLiteral("规格型号的第 3 个字符是不完整的字符(半个代理对),不能保存")},
        {"low half in a part's vehicles", [&](TWareElement &w) { w.SetValue(WareColumns().ApplyFor, low); },
         nullptr, QStringLiteral("配置车型的第 1 个字符是不完整的字符(半个代理对),不能保存")},
        {"NUL in a customer's name", nullptr,
         [&](TCustomerElement &c) { c.SetValue(QStringLiteral("CustomerName"), nul); },
         QStringLiteral("客户名称的第 2 个字符是空字符(NUL),不能保存")},
        {"low half in a customer's address", nullptr,
         [&](TCustomerElement &c) { c.SetValue(QStringLiteral("Address"), low); },
         QStringLiteral("地址的第 1 个字符是不完整的字符(半个代理对),不能保存")},
        {"NUL in a customer's remarks", nullptr, [&](TCustomerElement &c) { c.Comments = nul; },
         QStringLiteral("备注的第 2 个字符是空字符(NUL),不能保存")},
    };
    // Both stored records have valid names that the loop reads back after each refusal.
    Ref<TWareElement> storedPart = newWare(QStringLiteral("原名"));
    Ref<TCustomerElement> storedCustomer = newRecord<TCustomerElement>();
    storedCustomer->SetValue(QStringLiteral("CustomerName"), QStringLiteral("原客户"));
    ASSERT_EQ(storedCustomer->Save(), S_OK);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool stored : {false, true}) {
            // Emptied for each attempt, so that lastText cannot return the reason of the one
            // before.
            program->boxes.clear();
            HResult saved = S_OK;
            if (c.setPart) {
                Ref<TWareElement> w =
                    stored ? load<TWareElement>(storedPart->GetID()) : newRecord<TWareElement>();
                // A new part first gets a valid name and number, which leaves the bad text as the
                // reason for a refusal. The number also lets the count find a row that was stored
                // by mistake.
                if (!stored) {
                    w->SetValue(WareColumns().WareName, QStringLiteral("新配件"));
                    w->SetValue(WareColumns().SerialCode, QStringLiteral("NEW-1"));
                }
                c.setPart(*w);
                saved = w->Save();
                EXPECT_EQ(count(QStringLiteral("select count(*) from EWare where SerialCode='NEW-1'")), 0);
                // Checked for new and stored parts alike: the row that was there before keeps its
                // name in both cases.
                EXPECT_EQ(load<TWareElement>(storedPart->GetID())->GetWareName(), QStringLiteral("原名"));
            } else {
                Ref<TCustomerElement> r =
                    stored ? load<TCustomerElement>(storedCustomer->GetID()) : newRecord<TCustomerElement>();
                if (!stored)
                    r->SetValue(QStringLiteral("CustomerName"), QStringLiteral("新客户"));
                c.setCustomer(*r);
                saved = r->Save();
                EXPECT_EQ(count(QStringLiteral("select count(*) from ECustomer where CustomerName='新客户'")),
                          0);
                EXPECT_EQ(
                    load<TCustomerElement>(storedCustomer->GetID())->Text(QStringLiteral("CustomerName")),
                    QStringLiteral("原客户"));
            }
            EXPECT_EQ(saved, E_FAIL) << (stored ? "stored" : "new");
            // Has to hold before lastText is compared, since without a box there is no text of
            // this attempt.
            ASSERT_FALSE(program->boxes.empty()) << "the refusal is told";
            EXPECT_TRUE(lastText().contains(c.reason)) << lastText().toStdString();
            // The message names the position and must not carry the NUL itself.
            EXPECT_FALSE(lastText().contains(QChar(0)));
        }
    }
    // A whole pair is one character, stored and read back unchanged.
    Ref<TWareElement> w = load<TWareElement>(storedPart->GetID());
    // The text is four UTF-16 units long but three characters, so a check that looked at single
    // units would refuse it.
    w->SetValue(WareColumns().WareName, pair);
    ASSERT_EQ(w->Save(), S_OK);
    EXPECT_EQ(load<TWareElement>(storedPart->GetID())->GetWareName(), pair);
    Ref<TCustomerElement> r = load<TCustomerElement>(storedCustomer->GetID());
    r->SetValue(QStringLiteral("Address"), pair);
    ASSERT_EQ(r->Save(), S_OK);
    EXPECT_EQ(load<TCustomerElement>(storedCustomer->GetID())->Text(QStringLiteral("Address")), pair);
}

// The forms are handed to the records at start-up. Without them (a program of the engine alone)
// no record offers an edit form, so its edit and new commands are disabled, and the part's
// commands that open a window are disabled and open nothing; with them each goes to its maker.
TEST_P(MasterDataTest, RecordsOpenTheFormsTheirMakersGiveAndOfferNoneWithoutThem)
{
    Ref<TWareElement> w = newWare(QStringLiteral("齿轮"));
    // Each entry is a function because the editor is asked for twice, once without makers and once
    // with them.
    const std::pair<const char *, std::function<Ref<IEditDialog>()>> editors[] = {
        {"part", [&] { return w->CreateEditor(); }},
        {"customer", [&] { return newRecord<TCustomerElement>()->CreateEditor(); }},
        {"provider", [&] { return newRecord<TProviderElement>()->CreateEditor(); }},
        {"store room", [&] { return newRecord<TStoreRoomElement>()->CreateEditor(); }},
        {"own company", [] { return make<TMyCompanyElement>()->CreateEditor(); }}};
    // Listed in the order of the menu: the full list is compared with the enabled captions later,
    // and those are collected in menu order.
    const QStringList windowCommands{QStringLiteral("设置装配模板(&M)"), QStringLiteral("设置仓位(&L)"),
                                     QStringLiteral("调整库存数量(&A)")};
    auto enabledCommands = [&] {
        TMenuItemDynArray items;
        // The menu is fetched anew on each call, so the answer follows the makers installed at
        // that moment.
        EXPECT_EQ(w->GetMenuItems(items, ICellView::IID, {}), S_OK);
        QStringList enabled;
        for (const TMenuItem &item : std::as_const(items))
            if (windowCommands.contains(item.Caption) && item.Enabled)
                enabled << item.Caption;
        return enabled;
    };

    // The makers are shared by the whole program. If one were already set, the checks on missing
    // forms below would mean nothing.
    ASSERT_FALSE(MasterFormMakers().Record) << "the engine's tests install no form";
    for (const auto &[what, editor] : editors)
        EXPECT_FALSE(editor()) << what;
    EXPECT_EQ(enabledCommands(), QStringList());
    // The two commands answer differently without a maker: the stock-take reports E_NOTIMPL, the
    // assembly model S_FALSE.
    EXPECT_EQ(w->ShowInventoryDialog(), E_NOTIMPL);
    EXPECT_EQ(w->ShowAssemblyModelDialog(), S_FALSE);

    // Fake makers: each form is the one its maker made, and the stock-take is shown the rooms.
    struct TFakeForm : TInterfacedObject, IEditDialog
    {
        ZQ_INTERFACES(TInterfacedObject, IEditDialog)
        HResult LoadFromElement(IInterface *) override { return S_OK; }
        HResult SaveToElement(IInterface *) override { return S_OK; }
        int ShowForEdit() override { return 0; }
        int ShowForNew() override { return 0; }
    };
    // Clears the shared makers when the test is left, also through a failed ASSERT. They capture
    // local variables by reference, so a later test must not find them.
    struct TMakersReset
    {
        ~TMakersReset() { MasterFormMakers() = {}; }
    } reset;
    QStringList made;
    TMasterFormMakers &makers = MasterFormMakers();
    // Notes the name before it returns a form, so that made records which maker ran and in what
    // order.
    auto fake = [&made](const QString &name) {
        made << name;
        return Ref<IEditDialog>(make<TFakeForm>().get());
    };
    makers.Ware = [&] { return fake(QStringLiteral("part")); };
    makers.MyCompany = [&] { return fake(QStringLiteral("own company")); };
    // One maker serves customers, providers and store rooms; the table name of the kind tells them
    // apart in the list.
    makers.Record = [&](const TRecordKind &kind) { return fake(kind.Table); };
    QList<TStockTakeRow> shown;
    // Keeps the rows it was offered and returns false, which ShowInventoryDialog turns into
    // S_FALSE below, a different answer from the E_NOTIMPL without a maker.
    makers.StockTake = [&](const QString &, const QList<TStockTakeRow> &rows,
                           QList<std::pair<Guid, Currency>> &) {
        shown = rows;
        return false;
    };
    makers.AssemblyModel = [](IWareElement *, const Ref<IWareSet> &, const QString &,
                              ISqlAccountBookElement *, Currency &) { return false; };
    TWareElement::SetStockPositionEditor([](const QString &, QList<TStockPositionRow> &) { return false; });
    for (const auto &[what, editor] : editors)
        EXPECT_TRUE(editor()) << what;
    // Follows the order of the editors table, which proves that each record asked for its own form
    // and asked once.
    EXPECT_EQ(made, (QStringList{QStringLiteral("part"), CustomerKind().Table, ProviderKind().Table,
                                 StoreRoomKind().Table, QStringLiteral("own company")}));
    EXPECT_EQ(enabledCommands(), windowCommands);
    EXPECT_EQ(w->ShowInventoryDialog(), S_FALSE);
    // One row for the one store room of this book; asserted because the next lines index into the
    // list.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].Room, GUID_DefaultStoreRoom);
    // The part has no position in this room, so nothing follows the colon in the brackets.
    EXPECT_EQ(shown[0].Label, QStringLiteral("总库(仓位:)"));
}

TEST_P(MasterDataTest, PartResetForNewKeepsTheHeldFields)
{
    Ref<TWareElement> w = newRecord<TWareElement>();
    // The image, the decimal mark and the frequency are left alone by the reset, whatever the mask
    // below holds.
    w->SetValue(WareColumns().ImgURL, QStringLiteral("a.png"));
    w->SetValue(WareColumns().UnitisDecimal, true);
    w->SetValue(WareColumns().Frequency, 7);
    w->SetValue(WareColumns().Manufacturer_Name, QStringLiteral("潍柴"));
    w->SetValue(WareColumns().ApplyFor, QStringLiteral("斯太尔"));
    w->SetValue(WareColumns().UnitName, QStringLiteral("套"));
    w->SetValue(WareColumns().WareName, QStringLiteral("x"));
    // Bit 1 holds the manufacturer. The vehicles and the name are not held and become empty, and
    // the unit goes back to 件 instead of becoming empty.
    w->ResetForNew(0b0010);
    EXPECT_EQ(w->GetManufacturerName(), QStringLiteral("潍柴"));
    EXPECT_TRUE(w->GetApplyFor().isEmpty());
    EXPECT_EQ(w->GetUnitName(), QStringLiteral("件"));
    EXPECT_TRUE(w->GetWareName().isEmpty());
    EXPECT_EQ(w->GetImgURL(), QStringLiteral("a.png"));
    EXPECT_TRUE(w->Value(WareColumns().UnitisDecimal));
    EXPECT_EQ(w->GetFrequency(), 7);
}

TEST_P(MasterDataTest, PartNumberInUseIgnoresItsOwnRowAndFailsClosed)
{
    Ref<TWareElement> a = newWare(QStringLiteral("甲"));
    a->SetValue(WareColumns().SerialCode, QStringLiteral("N-1"));
    ASSERT_EQ(a->Save(), S_OK);
    // The part's own row does not count, otherwise an unchanged part would be told that its number
    // is in use.
    EXPECT_FALSE(a->IsSerialCodeTaken(QStringLiteral("N-1")));
    Ref<TWareElement> fresh = newRecord<TWareElement>();
    // PostgreSQL compares text case-sensitively by default, so there either answer passes; the
    // other engines must find N-1 when asked for n-1.
    EXPECT_TRUE(fresh->IsSerialCodeTaken(QStringLiteral("n-1")) || GetParam() == Engine::Postgres);
    EXPECT_TRUE(fresh->IsSerialCodeTaken(QStringLiteral("N-1")));
    EXPECT_FALSE(fresh->IsSerialCodeTaken(QStringLiteral("N-2")));
    // Without a connection nobody can tell: the number counts as taken.
    fresh->SetAccountBook(nullptr);
    EXPECT_TRUE(fresh->IsSerialCodeTaken(QStringLiteral("N-2")));
}

TEST_P(MasterDataTest, RecordsAreRefusedDeletionWhileInUse)
{
    Ref<TWareElement> w = newWare(QStringLiteral("在用"));
    Ref<TWareElement> idle = newWare(QStringLiteral("闲置"));
    // One movement is enough to make this part count as used; the idle part has none and is the
    // counterexample.
    stockIn(w->GetID(), GUID_DefaultStoreRoom, 1, Currency(1), date(2024, 1, 1));
    QString reason;
    EXPECT_FALSE(w->CanDelete(reason));
    EXPECT_EQ(reason, QStringLiteral("在用已被该系统使用"));
    // Refused by the answer S_FALSE, without an error code.
    EXPECT_EQ(w->Delete(true), S_FALSE);
    EXPECT_EQ(idle->Delete(true), S_OK);
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from EWare where IID=%1").arg(lit(idle->GetID()))).toInt(), 0);

    Ref<TCustomerElement> c = newRecord<TCustomerElement>();
    c->SetValue(QStringLiteral("CustomerName"), QStringLiteral("老客户"));
    ASSERT_EQ(c->Save(), S_OK);
    // Inserted directly, because the check only needs a sales document that names the customer.
    exec(QStringLiteral(
             "insert into VOutStoreRoom(IID,Status,SN,Customer_IID,WareAmount) values (%1,0,'X1',%2,10)")
             .arg(lit(Guid::create()), lit(c->GetID())));
    EXPECT_EQ(c->Delete(true), S_FALSE);

    Ref<TProviderElement> p = newRecord<TProviderElement>();
    p->SetValue(QStringLiteral("ProviderName"), QStringLiteral("老供货商"));
    ASSERT_EQ(p->Save(), S_OK);
    exec(QStringLiteral(
             "insert into VInStoreRoom(IID,Status,SN,Provider_IID,WareAmount) values (%1,0,'R1',%2,10)")
             .arg(lit(Guid::create()), lit(p->GetID())));
    EXPECT_EQ(p->Delete(true), S_FALSE);

    Ref<TRefOrganElement> r = newRecord<TRefOrganElement>();
    r->SetValue(QStringLiteral("RefOrganName"), QStringLiteral("银行"));
    ASSERT_EQ(r->Save(), S_OK);
    Ref<TRefOrganElement> r2 = newRecord<TRefOrganElement>();
    r2->SetValue(QStringLiteral("RefOrganName"), QStringLiteral("税务局"));
    ASSERT_EQ(r2->Save(), S_OK);
    // The entry has Status -1 and still blocks the deletion. OrganType 2 is the value that
    // GetOrganType gives for other units, and it says which kind Organ_IID refers to.
    exec(QStringLiteral("insert into VJournalAccount(IID,Status,SN,Organ_IID,OrganType,Amount) values "
                        "(%1,-1,'J1',%2,2,5)")
             .arg(lit(Guid::create()), lit(r->GetID())));
    EXPECT_EQ(r->Delete(true), S_FALSE);
    // The second unit was saved the same way but has no entry, so the refusal above comes from the
    // entry alone.
    EXPECT_EQ(r2->Delete(true), S_OK);

    const Guid room = newRoom(QStringLiteral("分库"));
    Ref<TStoreRoomElement> used = load<TStoreRoomElement>(room);
    // The idle part is already deleted. Only its ID is used here, to give the room a movement.
    stockOut(idle->GetID(), room, 1, Currency(1), date(2024, 1, 1));
    EXPECT_EQ(used->Delete(true), S_FALSE);
}

TEST_P(MasterDataTest, DisableAndEnableAreStoredAndGateTheActions)
{
    Ref<TCustomerElement> c = newRecord<TCustomerElement>();
    c->SetValue(QStringLiteral("CustomerName"), QStringLiteral("停用客户"));
    ASSERT_EQ(c->Save(), S_OK);
    ASSERT_TRUE(c->GetHideOp());
    EXPECT_EQ(c->GetHideOp()->Hide(), S_OK);
    EXPECT_EQ(load<TCustomerElement>(c->GetID())->Status, -1);
    // Once disabled, the record offers no disabling but does offer enabling, so the object in
    // memory has followed its stored status.
    EXPECT_FALSE(c->GetHideOp());
    ASSERT_TRUE(c->GetDisHideOp());
    EXPECT_EQ(c->GetDisHideOp()->DisHide(), S_OK);
    EXPECT_EQ(load<TCustomerElement>(c->GetID())->Status, 0);
    // Without the edit right the refusal object answers instead.
    user->masks[GUID_ModuleCustomer] = 0b1101;
    // Without the right there is still an object to call, so callers need no null check for it;
    // calling Hide on it leaves the stored status at 0.
    ASSERT_TRUE(c->GetHideOp());
    c->GetHideOp()->Hide();
    EXPECT_EQ(load<TCustomerElement>(c->GetID())->Status, 0);
}

TEST_P(MasterDataTest, EveryKindsOwnOperationsAskTheUsersRight)
{
    // The operations are called as a form, an import or a script would, past the gate: each asks
    // the right itself, and a refusal stores nothing.
    auto named = [](TDBBaseElement *r, const QString &name) {
        // Parts keep their name in a table column, while the other kinds name theirs in the
        // descriptor, hence the two ways to set it.
        if (auto *w = dynamic_cast<TWareElement *>(r))
            w->SetValue(WareColumns().WareName, name);
        else if (auto *m = dynamic_cast<TMasterRecord *>(r))
            m->SetValue(m->Kind().NameColumn, name);
    };
    // Names the table and name column of each kind, so that the stored rows can be counted without
    // going through the record under test.
    const struct
    {
        const char *kind;
        Guid module;
        QString table, nameColumn;
        std::function<Ref<TDBBaseElement>()> make;
    } kinds[] = {
        {"part", GUID_ModuleWare, "EWare", "WareName",
         [&] { return Ref<TDBBaseElement>(newRecord<TWareElement>()); }},
        {"customer", GUID_ModuleCustomer, "ECustomer", "CustomerName",
         [&] { return Ref<TDBBaseElement>(newRecord<TCustomerElement>()); }},
        {"provider", GUID_ModuleProvider, "EProvider", "ProviderName",
         [&] { return Ref<TDBBaseElement>(newRecord<TProviderElement>()); }},
        {"other unit", GUID_ModuleRefOrgan, "ERefOrgan", "RefOrganName",
         [&] { return Ref<TDBBaseElement>(newRecord<TRefOrganElement>()); }},
        {"store room", GUID_ModuleStoreRoom, "EStoreRoom", "StoreRoomName",
         [&] { return Ref<TDBBaseElement>(newRecord<TStoreRoomElement>()); }},
    };
    // The argument is the operation's word, such as 新建, 编辑 or 删除; the checks compare only the
    // beginning of the message.
    const QString refused = QStringLiteral("用户 张三 没有权限进行 %1 操作,操作取消!");
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.kind);
        auto stored = [&](const QString &name) {
            return count(
                QStringLiteral("select count(*) from %1 where %2='%3'").arg(k.table, k.nameColumn, name));
        };
        // New: the "新增" bit.
        user->masks[k.module] = 0b1110;
        Ref<TDBBaseElement> r = k.make();
        named(r.get(), QStringLiteral("旧名"));
        // A missing right gives S_FALSE, unlike a text that cannot be stored, which gives E_FAIL.
        EXPECT_EQ(r->SqlOp()->Save(), S_FALSE);
        EXPECT_TRUE(lastText().startsWith(refused.arg(QStringLiteral("新建")))) << lastText().toStdString();
        EXPECT_EQ(stored(QStringLiteral("旧名")), 0);
        // Only bit 0 is set, so this insert passes, and the edits and deletions below are refused
        // under the same mask.
        user->masks[k.module] = 0b0001;
        ASSERT_EQ(r->SqlOp()->Save(), S_OK);

        // Renaming, disabling and enabling: the "修改" bit.
        named(r.get(), QStringLiteral("新名"));
        // The same Save now asks for another right, because the record has been stored in the
        // meantime.
        EXPECT_EQ(r->SqlOp()->Save(), S_FALSE);
        EXPECT_TRUE(lastText().startsWith(refused.arg(QStringLiteral("编辑"))));
        EXPECT_EQ(stored(QStringLiteral("旧名")), 1);
        EXPECT_EQ(stored(QStringLiteral("新名")), 0);
        EXPECT_EQ(r->SqlOp()->Hide(), S_FALSE);
        // The refusal must not touch the object either: a Status of -1 left in memory would
        // disagree with the row.
        EXPECT_EQ(r->GetStatus(), 0);
        // count() simply reads one integer here, the stored status.
        EXPECT_EQ(count(QStringLiteral("select Status from %1 where IID=%2").arg(k.table, lit(r->GetID()))),
                  0);

        // Deleting: the "删除" bit, silent or not.
        const qsizetype boxes = program->boxes.size();
        EXPECT_EQ(r->SqlOp()->Delete(true), S_FALSE);
        // A silent deletion is refused without a box; the call with false after it shows the
        // reason.
        EXPECT_EQ(program->boxes.size(), boxes);
        EXPECT_EQ(r->SqlOp()->Delete(false), S_FALSE);
        EXPECT_TRUE(lastText().startsWith(refused.arg(QStringLiteral("删除"))));
        EXPECT_EQ(stored(QStringLiteral("旧名")), 1);

        // Bits 0 to 2 are set: new, edit and delete.
        user->masks[k.module] = 0b0111;
        // The new name is still in the object from the refused attempt, so it is written now
        // without being set again.
        EXPECT_EQ(r->SqlOp()->Save(), S_OK);
        EXPECT_EQ(stored(QStringLiteral("新名")), 1);
        EXPECT_EQ(r->SqlOp()->Delete(true), S_OK);
        EXPECT_EQ(stored(QStringLiteral("新名")), 0);
        // Removes the entry instead of writing 0, which would be a mask that refuses everything.
        user->masks.erase(k.module);
    }

    // A folder of the kind: renaming is an edit, removing it a delete.
    const Guid id = Guid::create();
    exec(QStringLiteral("insert into EWareFolder (IID,PathIID,FolderName) values (%1,%2,'滤芯')")
             .arg(lit(id), lit(GUID_ModuleWare)));
    Ref<IFolder> folder = query<IFolder>(query<IZqAccountBookElement>(book)->GetWareFolder(id, nullptr));
    ASSERT_TRUE(folder);
    // Bit 1 is clear, so renaming is refused although the new and delete bits are set.
    user->masks[GUID_ModuleWare] = 0b0101;
    EXPECT_EQ(folder->Rename(QStringLiteral("机油滤芯")), S_FALSE);
    EXPECT_TRUE(lastText().startsWith(refused.arg(QStringLiteral("重命名"))));
    user->masks[GUID_ModuleWare] = 0b0011;
    EXPECT_EQ(folder->DeleteFolder(true), S_FALSE);
    // The same deletion reached through the general interface, which must ask for the right as
    // well.
    EXPECT_EQ(query<IDelAble>(folder)->Delete(true), S_FALSE);
    EXPECT_EQ(
        value(QStringLiteral("select FolderName from EWareFolder where IID=%1").arg(lit(id))).toString(),
        QStringLiteral("滤芯"));
    // The mask still lacks the delete bit but has the edit bit, and renaming needs no more than
    // that.
    EXPECT_EQ(folder->Rename(QStringLiteral("机油滤芯")), S_OK);
    user->masks.erase(GUID_ModuleWare);
    EXPECT_EQ(folder->DeleteFolder(true), S_OK);
    EXPECT_EQ(count(QStringLiteral("select count(*) from EWareFolder where IID=%1").arg(lit(id))), 0);
}

TEST_P(MasterDataTest, AnotherOperatorsChangeStopsTheSave)
{
    Ref<TProviderElement> p = newRecord<TProviderElement>();
    p->SetValue(QStringLiteral("ProviderName"), QStringLiteral("甲供货商"));
    ASSERT_EQ(p->Save(), S_OK);
    // A second book on the same database plays the other operator; both hold the provider as it
    // was first saved.
    Ref<ISqlAccountBookElement> other = openAnother();
    ASSERT_TRUE(other);
    Ref<TProviderElement> theirs = load<TProviderElement>(p->GetID(), other.get());
    theirs->SetValue(QStringLiteral("Phone"), QStringLiteral("123"));
    // Lets the clock move on, so that the modified time of their save differs from the one this
    // side holds.
    QThread::msleep(5);
    ASSERT_EQ(theirs->Save(), S_OK);
    p->SetValue(QStringLiteral("Phone"), QStringLiteral("456"));
    // The change based on the outdated copy is given up with E_ABORT, and the phone number that
    // was stored first stays.
    EXPECT_EQ(p->Save(), E_ABORT);
    EXPECT_EQ(load<TProviderElement>(p->GetID())->Text(QStringLiteral("Phone")), QStringLiteral("123"));
}

TEST_P(MasterDataTest, StoreRoomUpdateMovesModifiedTimeAndStatusIsReadBack)
{
    const Guid id = newRoom(QStringLiteral("分库"));
    Ref<TStoreRoomElement> mine = load<TStoreRoomElement>(id);
    Ref<ISqlAccountBookElement> other = openAnother();
    Ref<TStoreRoomElement> theirs = load<TStoreRoomElement>(id, other.get());
    QThread::msleep(5);
    theirs->SetValue(QStringLiteral("Phone"), QStringLiteral("1"));
    ASSERT_EQ(theirs->Save(), S_OK);
    mine->SetValue(QStringLiteral("Phone"), QStringLiteral("2"));
    // The store room behaves like the provider: their save moved its modified time, so the older
    // copy may not overwrite it.
    EXPECT_EQ(mine->Save(), E_ABORT);

    // Done on their copy, which is the current one; mine is outdated since the save above.
    ASSERT_TRUE(theirs->GetHideOp());
    EXPECT_EQ(theirs->GetHideOp()->Hide(), S_OK);
    Ref<TStoreRoomElement> back = load<TStoreRoomElement>(id);
    EXPECT_EQ(back->Status, -1);
    // A disabled room can be edited, deleted and enabled, but not disabled again.
    EXPECT_EQ(back->GetAllowedActions(), raEdit | raDelete | raEnable);
    ASSERT_TRUE(back->GetDisHideOp());
    EXPECT_EQ(back->GetDisHideOp()->DisHide(), S_OK);
    EXPECT_EQ(load<TStoreRoomElement>(id)->Status, 0);

    Ref<TStoreRoomElement> main = load<TStoreRoomElement>(GUID_DefaultStoreRoom);
    // The default room can only be edited, so it can be neither deleted nor disabled.
    EXPECT_EQ(main->GetAllowedActions(), raEdit);
    // A room that was never saved has no row to act on and allows nothing.
    EXPECT_EQ(newRecord<TStoreRoomElement>()->GetAllowedActions(), 0);
}

// A text past its column is refused with the field and its length named, on the engine's road as
// in the form: a store room's texts counted in GBK bytes, a provider's in characters. A store
// room's text that an earlier version stored past the column reads cut as it always did, never
// splitting a character.
TEST_P(MasterDataTest, TextsPastTheirColumnAreRefusedNotCutAndByteCutsNeverSplitACharacter)
{
    // The store room cases count bytes: 30 Chinese characters are 60, and one letter with 25 of
    // them is 51, a single byte too many. The provider case counts characters.
    const struct
    {
        const char *what;
        std::function<Ref<TMasterRecord>()> make;
        QString column, text, reason;
    } cases[] = {
        {"store room name of 60 bytes",
         [&] { return Ref<TMasterRecord>(newRecord<TStoreRoomElement>().get()); },
         QStringLiteral("StoreRoomName"), QString(30, QChar(u'库')),
         QStringLiteral("库房名称超过 50 个字节(有 60 个字节")},
        {"store room number of 51 bytes",
         [&] { return Ref<TMasterRecord>(newRecord<TStoreRoomElement>().get()); },
         QStringLiteral("SerialCode"), QStringLiteral("a") + QString(25, QChar(u'库')),
         QStringLiteral("编号超过 50 个字节(有 51 个字节")},
        {"provider name of 100,000 characters",
         [&] { return Ref<TMasterRecord>(newRecord<TProviderElement>().get()); },
         QStringLiteral("ProviderName"), QString(100000, QChar(u'供')),
         QStringLiteral("供货商名称超过 50 个字符(有 100000 个)")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Ref<TMasterRecord> r = c.make();
        const QString table = r->Kind().Table;
        // The total is compared instead of a search by name, since the name may be the very text
        // that is refused.
        const int before = count(QStringLiteral("select count(*) from %1").arg(table));
        r->SetValue(r->Kind().NameColumn, QStringLiteral("新名称"));
        r->SetValue(QStringLiteral("SerialCode"), QStringLiteral("X-1"));
        // Set last, so that it replaces the valid name or number from the lines above and is the
        // one thing wrong with the record.
        r->SetValue(c.column, c.text);
        program->boxes.clear();
        EXPECT_EQ(r->Save(), E_FAIL);
        // Only the start of the message is printed, because one case works with 100,000
        // characters.
        EXPECT_TRUE(lastText().contains(c.reason)) << lastText().left(200).toStdString();
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(table)), before);
    }
    // 25 Chinese characters are 50 bytes: stored whole.
    Ref<TStoreRoomElement> r = newRecord<TStoreRoomElement>();
    r->SetValue(QStringLiteral("StoreRoomName"), QString(25, QChar(u'库')));
    ASSERT_EQ(r->Save(), S_OK);
    EXPECT_EQ(load<TStoreRoomElement>(r->GetID())->Text(QStringLiteral("StoreRoomName")),
              QString(25, QChar(u'库')));
    // Stored past the column by an earlier version: read cut before the character that would
    // straddle the 50th byte.
    exec(QStringLiteral("update EStoreRoom set SerialCode='%1' where IID=%2")
             .arg(QStringLiteral("a") + QString(30, QChar(u'库')), lit(r->GetID())));
    Ref<TStoreRoomElement> back = load<TStoreRoomElement>(r->GetID());
    // The letter and 24 characters take 49 bytes. The 25th would need bytes 50 and 51, so it is
    // dropped whole and one byte stays unused.
    EXPECT_EQ(back->Text(QStringLiteral("SerialCode")), QStringLiteral("a") + QString(24, QChar(u'库')));

    Ref<TMyCompanyElement> co = make<TMyCompanyElement>();
    // The own company cuts where the records refuse: 60 bytes become 25 characters as soon as the
    // field is set.
    co->SetFieldByIndex(TMyCompanyElement::CompanyName, QString(30, QChar(u'公')));
    EXPECT_EQ(co->GetCompanyName(), QString(25, QChar(u'公')));
    // The leading letter shifts the characters by one byte, so only 24 of them fit and the text
    // ends at 49 bytes.
    co->SetFieldByIndex(TMyCompanyElement::Phone, QStringLiteral("x") + QString(30, QChar(u'电')));
    EXPECT_EQ(co->GetPhone(), QStringLiteral("x") + QString(24, QChar(u'电')));
}

TEST_P(MasterDataTest, StoreRoomFolderAddsTheDefaultRoomOnceAndSavesTheOrder)
{
    // Starts from an empty table, so the single room found below must have been added by the list.
    exec(QStringLiteral("delete from EStoreRoom"));
    Ref<IStoreRoomList> list = query<IStoreRoomList>(book->ResolvePath(GUID_ModuleStoreRoom.toString()));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetCount(), 1);
    Ref<IStoreRoomElement> first;
    EXPECT_EQ(list->GetItem(0, first), S_OK);
    EXPECT_EQ(first->GetCaption(), QStringLiteral("总库"));
    Ref<IStoreRoomElement> none;
    // Positions before the first and after the last room answer S_FALSE instead of failing.
    EXPECT_EQ(list->GetItem(-1, none), S_FALSE);
    EXPECT_EQ(list->GetItem(1, none), S_FALSE);

    const Guid b = newRoom(QStringLiteral("B库"));
    const Guid a = newRoom(QStringLiteral("A库"));
    // A disabled room stays in the folder, which is why three rooms are counted below.
    exec(QStringLiteral("update EStoreRoom set Status=-1 where IID=%1").arg(lit(a)));
    auto *folder = dynamic_cast<TAllStoreRoom *>(list.get());
    ASSERT_TRUE(folder);
    // The rooms were created behind the folder's back, so it has to read the table again.
    folder->Synchronize(0, nullptr);
    EXPECT_EQ(folder->GetCount(), 3);
    // Reading again must not add the default room a second time.
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from EStoreRoom where IID=%1").arg(lit(GUID_DefaultStoreRoom)))
            .toInt(),
        1);

    // Shown by name: A, B, 总库.
    QList<Ref<IInterface>> shown;
    // Puts the rooms into the wanted order, which differs from the order they were created in (总库,
    // B, A).
    for (const Guid &id : {a, b, GUID_DefaultStoreRoom}) {
        Ref<IInterface> e;
        folder->FindItem(id, e);
        shown.append(e);
    }
    // Bits 0 to 2 do not cover the order of the list; it has its own right, bit 3, which the mask
    // 0b1001 below grants without the edit bit.
    user->masks[GUID_ModuleStoreRoom] = 0b0111;
    EXPECT_EQ(folder->SaveListOrder(shown), S_FALSE);
    EXPECT_TRUE(lastText().contains(QStringLiteral("设置数据默认顺序")));
    user->masks[GUID_ModuleStoreRoom] = 0b1001;
    EXPECT_EQ(folder->SaveListOrder(shown), S_OK);
    // Reads the folder from the table again, so the names below come in the stored order and not
    // in one kept in memory.
    folder->Synchronize(0, nullptr);
    QStringList names;
    for (int i = 0; i < folder->GetCount(); ++i) {
        Ref<IStoreRoomElement> r;
        folder->GetItem(i, r);
        names.append(r->GetCaption());
    }
    EXPECT_EQ(names, QStringList({QStringLiteral("A库"), QStringLiteral("B库"), QStringLiteral("总库")}));
    Ref<IInterface> found;
    EXPECT_EQ(folder->Resolve(QStringLiteral("items[%1]").arg(b.toString()), found), S_OK);
    EXPECT_EQ(query<IStoreRoomElement>(found)->GetCaption(), QStringLiteral("B库"));
    // Text in the brackets that is no ID finds nothing and is not an error.
    EXPECT_EQ(folder->Resolve(QStringLiteral("items[nonsense]"), found), S_FALSE);
}

TEST_P(MasterDataTest, PagesShowTheFieldsEscaped)
{
    // The pages are built from templates in the resource library, so without it there is nothing
    // to compare.
    if (LoadHtmlResource(QStringLiteral("Ware.htm")).isEmpty())
        GTEST_SKIP() << "resource library not beside the test";
    Ref<TWareElement> w = newWare(QStringLiteral("<script>x</script>"), {}, Currency(25000));
    // The last digit fits the EAN-13 rule: the digits in odd places add up to 26, those in even
    // places to 34, and 26 + 3 x 34 = 128 needs 2 to reach 130.
    w->SetValue(WareColumns().BarCode, QStringLiteral("6901234567892"));
    const QString page = w->GetViewContent().toString();
    EXPECT_FALSE(page.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;script&gt;")));
    // The price of 25000 is shown in units of ten thousand.
    EXPECT_TRUE(page.contains(QStringLiteral("2.5万")));
    // The page view draws the code (no file of the program's folder is asked for).
    EXPECT_TRUE(page.contains(QStringLiteral("<IMG alt=\"6901234567892\" src=\"barcode:6901234567892\">")));
    // The links extend the part's own address: one leads to a folder below it, the next one to its
    // price guide.
    EXPECT_TRUE(page.contains(
        QStringLiteral("vantis:%1.folders[%2]").arg(w->GetHref(), GUID_WareStockLedger.toString())));
    EXPECT_TRUE(page.contains(QStringLiteral("vantis:%1.PRICEGUIDE").arg(w->GetHref())));
    // Too short, too long, a wrong check digit, not digits: no picture.
    for (const QString &code :
         {QStringLiteral("690123456789"), QStringLiteral("69012345678921"), QStringLiteral("6901234567890"),
          QStringLiteral("ABCDEFGHIJKLM"), QStringLiteral("../../x\"y.bmp")}) {
        // Set in memory without saving, so the page is drawn from the object and not from the row.
        w->SetValue(WareColumns().BarCode, code);
        EXPECT_FALSE(w->GetViewContent().toString().contains(QStringLiteral("<IMG"))) << code.toStdString();
    }

    Ref<TCustomerElement> c = newRecord<TCustomerElement>();
    c->SetValue(QStringLiteral("CustomerName"), QStringLiteral("A&B \"客户\""));
    c->SetValue(QStringLiteral("Phone"), QStringLiteral("<b>1</b>"));
    const QString cp = c->GetViewContent().toString();
    EXPECT_TRUE(cp.contains(QStringLiteral("A&amp;B")));
    EXPECT_FALSE(cp.contains(QStringLiteral("<b>1</b>")));
    EXPECT_TRUE(cp.contains(GUID_CustomerIssueLedger.toString()));
    // The ampersand and the quotes are escaped in the title and in the caption alike; a bare quote
    // would end the title attribute early. The title closes with an empty second line, as no
    // further text was set.
    EXPECT_EQ(c->GetAnchorHtml(),
              QStringLiteral(
                  "<A title=\"A&amp;B &quot;客户&quot;\r\n\" href=\"vantis:%1\">A&amp;B &quot;客户&quot;</A>")
                  .arg(c->GetHref()));

    Ref<TProviderElement> p = newRecord<TProviderElement>();
    p->SetValue(QStringLiteral("ProviderName"), QStringLiteral("<i>p</i>"));
    EXPECT_TRUE(p->GetViewContent().toString().contains(GUID_ProviderPurchases.toString()));
    EXPECT_FALSE(p->GetViewContent().toString().contains(QStringLiteral("<i>")));
    Ref<TStoreRoomElement> r = load<TStoreRoomElement>(GUID_DefaultStoreRoom);
    EXPECT_TRUE(r->GetViewContent().toString().contains(GUID_StoreRoomStockList.toString()));
    Ref<TRefOrganElement> o = newRecord<TRefOrganElement>();
    o->SetValue(QStringLiteral("RefOrganName"), QStringLiteral("<u>o</u>"));
    EXPECT_TRUE(o->GetViewContent().toString().contains(QStringLiteral("&lt;u&gt;o")));
}

TEST_P(MasterDataTest, CustomerRoundTripReceivablesAndRules)
{
    Ref<TCustomerElement> c = newRecord<TCustomerElement>();
    // A new customer starts with a rate of 120 percent.
    EXPECT_EQ(c->Int(QStringLiteral("PriceRate")), 120);
    c->SetValue(QStringLiteral("CustomerName"), QStringLiteral("王's 修理厂"));
    c->PathIID = GUID_ModuleCustomer;
    c->SetValue(QStringLiteral("PriceStyle"), 2);
    c->SetValue(QStringLiteral("PriceRate"), 115);
    // Raw 1000005 is 100.0005, which checks that the fourth decimal survives.
    c->SetValue(QStringLiteral("ReceiveAble"), Currency::fromRaw(1000005));
    c->SetValue(QStringLiteral("MaxReceiveAble"), Currency(5000));
    c->SetValue(QStringLiteral("Email"), QStringLiteral("w@x.cn"));
    ASSERT_EQ(c->Save(), S_OK);
    Ref<TCustomerElement> back = load<TCustomerElement>(c->GetID());
    EXPECT_EQ(back->Text(QStringLiteral("CustomerName")), c->Text(QStringLiteral("CustomerName")));
    EXPECT_EQ(back->Int(QStringLiteral("PriceStyle")), 2);
    EXPECT_EQ(back->Int(QStringLiteral("PriceRate")), 115);
    EXPECT_EQ(back->Money(QStringLiteral("ReceiveAble")), Currency::fromRaw(1000005));
    // The text belongs to price style 2 and contains the customer's own rate, so it changes with
    // either field.
    EXPECT_EQ(back->GetPriceStyleText(), QStringLiteral("单价=进价(加权平均)*加价率115%"));
    EXPECT_EQ(back->GetContactEmail(), QStringLiteral("w@x.cn"));
    EXPECT_EQ(back->GetOrganType(), 0);
    EXPECT_EQ(back->GetColValue(8).toString(), QString());

    // Starts at 9 to show that OwedAmount sets the amount to zero when there are no documents, and
    // does not just leave it.
    Currency amount = Currency(9);
    EXPECT_EQ(back->OwedAmount(amount), S_FALSE);
    EXPECT_EQ(amount, Currency());
    EXPECT_EQ(back->GetTotalReceivable(), Currency::fromRaw(1000005));
    // X1 counts with its freight, 300.5 + 10 = 310.5. X2 has Status -1 and its 99 is left out.
    exec(QStringLiteral("insert into VOutStoreRoom(IID,Status,SN,Customer_IID,WareAmount,Freight) values "
                        "(%1,0,'X1',%2,300.5,10),(%3,-1,'X2',%2,99,0)")
             .arg(lit(Guid::create()), lit(c->GetID()), lit(Guid::create())));
    exec(QStringLiteral(
             "insert into VReceiveMoney(IID,Status,SN,Customer_IID,Amount) values (%1,0,'S1',%2,200)")
             .arg(lit(Guid::create()), lit(c->GetID())));
    EXPECT_EQ(back->OwedAmount(amount), S_OK);
    EXPECT_EQ(amount, Currency::fromRaw(3105000));
    EXPECT_EQ(back->SettledAmount(amount), S_OK);
    EXPECT_EQ(amount, Currency(200));
    // The total is the documents plus the opening amount, 310.5 + 100.0005 = 410.5005. The 200
    // received are not subtracted.
    EXPECT_EQ(back->GetTotalReceivable(), Currency::fromRaw(3105000 + 1000005));

    EXPECT_FALSE(back->IsNameTaken(c->Text(QStringLiteral("CustomerName"))));
    // A new record with the same name is told that it is taken, while the stored one above may
    // keep its own.
    EXPECT_TRUE(newRecord<TCustomerElement>()->IsNameTaken(c->Text(QStringLiteral("CustomerName"))));

    // Reset for a new entry: texts cleared, rate 120, the rest kept; the held rule comes back.
    back->ResetForNew(0);
    EXPECT_TRUE(back->Text(QStringLiteral("CustomerName")).isEmpty());
    EXPECT_EQ(back->Int(QStringLiteral("PriceRate")), 120);
    EXPECT_EQ(back->Int(QStringLiteral("PriceStyle")), 2);
    EXPECT_EQ(back->Money(QStringLiteral("MaxReceiveAble")), Currency(5000));
    back->SetValue(QStringLiteral("PriceRate"), 90);
    // With both bits set, the rate of 90 stays instead of going back to 120, and the number is
    // filled in as 00001.
    back->ResetForNew(0b11);
    EXPECT_EQ(back->Int(QStringLiteral("PriceRate")), 90);
    EXPECT_EQ(back->Text(QStringLiteral("SerialCode")), QStringLiteral("00001"));
}

TEST_P(MasterDataTest, ProviderPayablesAndTheDefaultMark)
{
    Ref<TProviderElement> a = newRecord<TProviderElement>();
    a->SetValue(QStringLiteral("ProviderName"), QStringLiteral("甲"));
    a->SetValue(QStringLiteral("PayAble"), Currency::fromRaw(12345));
    ASSERT_EQ(a->Save(), S_OK);
    // Without documents the amount owed is the opening amount alone, 1.2345.
    EXPECT_EQ(a->TotalOwedValue().value<Currency>(), Currency::fromRaw(12345));
    EXPECT_EQ(a->SettledValue().toInt(), 0);

    Ref<TProviderElement> b = newRecord<TProviderElement>();
    b->SetValue(QStringLiteral("ProviderName"), QStringLiteral("乙"));
    ASSERT_EQ(b->Save(), S_OK);
    exec(QStringLiteral(
             "insert into VInStoreRoom(IID,Status,SN,Provider_IID,WareAmount) values (%1,0,'R1',%2,80)")
             .arg(lit(Guid::create()), lit(b->GetID())));
    exec(QStringLiteral("insert into VPayMoney(IID,Status,SN,Provider_IID,Amount) values (%1,0,'P1',%2,30)")
             .arg(lit(Guid::create()), lit(b->GetID())));
    // The payment of 30 does not reduce this total; it is reported separately as the settled
    // amount.
    EXPECT_EQ(b->GetTotalPayable(), Currency(80));
    Currency paid;
    EXPECT_EQ(b->SettledAmount(paid), S_OK);
    EXPECT_EQ(paid, Currency(30));

    // Disabled providers keep their names.
    ASSERT_EQ(a->GetHideOp()->Hide(), S_OK);
    EXPECT_TRUE(newRecord<TProviderElement>()->IsNameTaken(QStringLiteral("甲")));
    // The disabled provider itself can still keep its name.
    EXPECT_FALSE(a->IsNameTaken(QStringLiteral("甲")));

    // The mark is read from the table, because setting one provider also changes the row of
    // another that is held in memory.
    auto frequency = [&](const Guid &id) {
        return value(QStringLiteral("select Frequency from EProvider where IID=%1").arg(lit(id))).toInt();
    };
    program->answers = {IDOK};
    EXPECT_EQ(a->SetAsDefault(), S_OK);
    // Cancelling the question answers S_FALSE and leaves the stored mark at 0.
    program->answers = {IDCANCEL};
    EXPECT_EQ(b->SetAsDefault(), S_FALSE);
    EXPECT_EQ(frequency(b->GetID()), 0);
    program->answers = {IDOK};
    EXPECT_EQ(b->SetAsDefault(), S_OK);
    // The default is the provider whose frequency is 1000; losing the mark puts it back to 0.
    EXPECT_EQ(frequency(b->GetID()), 1000);
    EXPECT_EQ(frequency(a->GetID()), 0); // one default at a time
    user->masks[GUID_ModuleProvider] = 0b1101;
    // An agreeing answer is ready, so the refusal comes from the missing edit right and not from
    // the question.
    program->answers = {IDOK};
    EXPECT_EQ(a->SetAsDefault(), S_FALSE);
    EXPECT_EQ(frequency(a->GetID()), 0);
}

TEST_P(MasterDataTest, OtherUnitRoundTrip)
{
    Ref<TRefOrganElement> r = newRecord<TRefOrganElement>();
    r->SetValue(QStringLiteral("RefOrganName"), QStringLiteral("运输公司"));
    r->PathIID = GUID_ModuleRefOrgan;
    // The opening amount of an other unit may be negative; raw -5 is -0.0005, which also checks
    // the sign of the smallest decimals.
    r->SetValue(QStringLiteral("OpeningReceivePayAble"), Currency::fromRaw(-5));
    r->SetValue(QStringLiteral("RefOrganInfoIndexword"), QStringLiteral("物流"));
    ASSERT_EQ(r->Save(), S_OK);
    Ref<TRefOrganElement> back = load<TRefOrganElement>(r->GetID());
    EXPECT_EQ(back->Money(QStringLiteral("OpeningReceivePayAble")), Currency::fromRaw(-5));
    // The hint takes its second line from the index word.
    EXPECT_EQ(back->GetHint(), QStringLiteral("运输公司\r\n物流"));
    EXPECT_EQ(back->GetOrganType(), 2);
    EXPECT_TRUE(newRecord<TRefOrganElement>()->IsNameTaken(QStringLiteral("运输公司")));
    EXPECT_FALSE(back->IsNameTaken(QStringLiteral("运输公司")));
    back->ResetForNew(1);
    EXPECT_EQ(back->Text(QStringLiteral("SerialCode")), QStringLiteral("00001"));
}

// The own company's fields refuse a NUL or half a surrogate pair with the field named, as the
// records do; what is stored stays as it was.
TEST_P(MasterDataTest, OwnCompanyTextsThatCannotBeStoredAsTypedAreRefusedNamingTheField)
{
    Ref<IMyCompanyElement> company = query<IMyCompanyElement>(book->GetMyCompany());
    auto *co = dynamic_cast<TMyCompanyElement *>(company.get());
    ASSERT_TRUE(co);
    co->SetFieldByIndex(TMyCompanyElement::CompanyName, QStringLiteral("真公司"));
    ASSERT_EQ(co->Save(), S_OK);
    // Keeps the whole stored text, since all fields share this one value and a partial write would
    // change it.
    const QVariant stored =
        value(QStringLiteral("select XMLValue from DbOption where IID=%1").arg(lit(MyCompanyOptionID)));
    const struct
    {
        int field;
        QString text, reason;
    } cases[] = {
        {TMyCompanyElement::Address, QStringLiteral("北京") + QChar(0) + QStringLiteral("路"),
         QStringLiteral("地址的第 3 个字符是空字符(NUL),不能保存")},
        {TMyCompanyElement::CompanyName, QStringLiteral("公司") + QChar(0xD83D),
         QStringLiteral("本公司名称的第 3 个字符是不完整的字符(半个代理对),不能保存")},
        {TMyCompanyElement::Employees, QChar(0xDE00) + QStringLiteral("张三"),
         QStringLiteral("员工列表的第 1 个字符是不完整的字符(半个代理对),不能保存")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        // Each case edits a fresh object loaded from the book, so a bad text from the case before
        // cannot cause the refusal.
        Ref<TMyCompanyElement> edit = make<TMyCompanyElement>();
        edit->SetAccountBook(book.get());
        ASSERT_EQ(edit->Synchronize(0, nullptr), S_OK);
        edit->SetFieldByIndex(c.field, c.text);
        program->boxes.clear();
        EXPECT_EQ(edit->Save(), E_FAIL);
        EXPECT_TRUE(lastText().contains(c.reason)) << lastText().toStdString();
        // Compares the complete text, which shows that neither the bad field nor the valid ones
        // beside it were written.
        EXPECT_EQ(
            value(QStringLiteral("select XMLValue from DbOption where IID=%1").arg(lit(MyCompanyOptionID))),
            stored);
    }
}

TEST_P(MasterDataTest, OwnCompanyIsStoredAsTaggedTextAndSavedEvenWithoutItsRow)
{
    Ref<IMyCompanyElement> company = query<IMyCompanyElement>(book->GetMyCompany());
    ASSERT_TRUE(company);
    auto *co = dynamic_cast<TMyCompanyElement *>(company.get());
    ASSERT_TRUE(co);
    // Raw 12345000 is 1234.5, the form in which it appears between its tags, without trailing
    // zeros.
    co->SetInitialMoney(Currency::fromRaw(12345000));
    co->SetFieldByIndex(TMyCompanyElement::Employees, QStringLiteral("张三\r\n李四\r\n王五"));
    // The bracket and the quotes stand unescaped between the tags, so this is tagged text and not
    // strict XML, and reading it must cope with a > inside a value.
    co->SetFieldByIndex(TMyCompanyElement::Address, QStringLiteral("a>b 'c'"));
    const QString text = co->ToStoredText();
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("\r\n<__Acount></__Acount>\r\n<__Address>a>b 'c'</__Address>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<__InitialMoney>1234.5</__InitialMoney>")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("<__TaxCode></__TaxCode>")));

    // With the row gone an update alone would find nothing to change, so the save has to create
    // it.
    exec(QStringLiteral("delete from DbOption where IID=%1").arg(lit(MyCompanyOptionID)));
    ASSERT_EQ(co->Save(), S_OK);
    Ref<TMyCompanyElement> back = make<TMyCompanyElement>();
    back->SetAccountBook(book.get());
    // Set before loading, to see whether a field without a tag in the stored text is cleared or
    // left alone.
    back->SetFieldByIndex(TMyCompanyElement::Fax, QStringLiteral("keep"));
    // Stores the same text without the Fax tag. The text contains quotes, so it goes through
    // QuoteStr before it enters the statement.
    exec(QStringLiteral("update DbOption set XMLValue=%1 where IID=%2")
             .arg(TSqlDialect::QuoteStr(QString(text).remove(QStringLiteral("\r\n<__Fax></__Fax>"))),
                  lit(MyCompanyOptionID)));
    ASSERT_EQ(back->Synchronize(0, nullptr), S_OK);
    EXPECT_EQ(back->GetState(), 1);
    EXPECT_EQ(back->GetFax(), QStringLiteral("keep")); // its tag was missing
    EXPECT_EQ(back->GetAddress(), QStringLiteral("a>b 'c'"));
    // The line breaks within the list survive the storage, so it still splits into three names.
    EXPECT_EQ(back->GetEmployees().split(QStringLiteral("\r\n")).size(), 3);
    EXPECT_EQ(back->GetInitialMoney(), Currency::fromRaw(12345000));

    back->SetFieldByIndex(TMyCompanyElement::Bankofdeposit, QStringLiteral("工行"));
    back->SetFieldByIndex(TMyCompanyElement::TaxCode, QStringLiteral("T1"));
    EXPECT_EQ(back->GetBankLine(), QStringLiteral("开户行:工行 税号:T1"));
    // Text that is no number sets the amount to zero and does not keep the 1234.5 loaded before.
    back->SetFieldByIndex(TMyCompanyElement::InitialMoney, QStringLiteral("abc"));
    EXPECT_EQ(back->GetInitialMoney(), Currency());
}

} // namespace zq::test
