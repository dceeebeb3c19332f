#include "MasterFixture.h"

#include "accountbook/PasswordHash.h"
#include "masterdata/MasterDataInstall.h"
#include "framework/comm/Format.h"
#include "framework/comm/GlobalProgram.h"
#include "support/PgTest.h"

namespace zq::test {

static Ref<IAdoAccountBookElement> openBook(Engine engine, const QString &file, const QString &database)
{
    if (engine == Engine::Sqlite) {
        auto b = make<MdBook<TMdbzqAccountBookElement>>(file);
        b->SetID(GUID_AccountBookElement);
        return Ref<IAdoAccountBookElement>(static_cast<IZqAccountBookElement *>(b.get()));
    }
    auto b = NewServerBookOf<MdBook<TMsSqlzqAccountBookElement>>(database);
    if (!b)
        return {};
    return Ref<IAdoAccountBookElement>(static_cast<IZqAccountBookElement *>(b.get()));
}

void MasterDataTest::SetUp()
{
    SetPasswordHashIterations(1000);
    InstallMasterData();
    SetAccountBookHost(&host);
    ASSERT_TRUE(dir.isValid());
    program = make<RecordingProgram>();
    GlobalProgram = Ref<IProgram>(program.get());
    if (GetParam() == Engine::Sqlite) {
        dataFile = dir.path() + QStringLiteral("/配件 book.zdb");
        ASSERT_TRUE(NewBookFile(dataFile));
    } else {
        ZQ_REQUIRE_PG();
        database = NewBookDatabase();
        ASSERT_FALSE(database.isEmpty());
    }
    book = openBook(GetParam(), dataFile, database);
    ASSERT_TRUE(book);
    conn = book->GetSqlDataConn();
    ASSERT_TRUE(conn);
    user = make<ScriptedUser>();
    book->Login(Ref<IAccountElement>(user.get()), nullptr);
}

void MasterDataTest::TearDown()
{
    TWareElement::SetDialogRunner({});
    TFmMyCompany::SetRunner({});
    for (auto &b : others)
        b->Close();
    others.clear();
    if (book) {
        book->Logout();
        book->Close();
    }
    book = nullptr;
    conn = nullptr;
    GlobalProgram = nullptr;
    DropBookDatabase(database);
    SetAccountBookHost(nullptr);
}

Ref<IAdoAccountBookElement> MasterDataTest::openAnother()
{
    Ref<IAdoAccountBookElement> b = openBook(GetParam(), dataFile, database);
    if (b) {
        b->Login(Ref<IAccountElement>(user.get()), nullptr);
        others.push_back(b);
    }
    return b;
}

void MasterDataTest::setBusinessDate(const TDateTime &d)
{
    if (auto *f = dynamic_cast<MdBook<TMdbzqAccountBookElement> *>(book.get()))
        f->SetBusinessDate(d);
    else if (auto *s = dynamic_cast<MdBook<TMsSqlzqAccountBookElement> *>(book.get()))
        s->SetBusinessDate(d);
    else
        ADD_FAILURE() << "not a test book";
}

Ref<TWareElement> MasterDataTest::newWare(const QString &name, Currency inPrice, Currency outPrice)
{
    Ref<TWareElement> w = newRecord<TWareElement>();
    w->WareName = name;
    w->PathIID = GUID_ModuleWare;
    w->InPrice = inPrice;
    w->OutPrice = outPrice;
    EXPECT_EQ(w->Save(), S_OK);
    return w;
}

Guid MasterDataTest::newRoom(const QString &name)
{
    Ref<TStoreRoomElement> r = newRecord<TStoreRoomElement>();
    r->SetValue(QStringLiteral("StoreRoomName"), name);
    EXPECT_EQ(r->Save(), S_OK);
    return r->GetID();
}

void MasterDataTest::stockIn(const Guid &ware, const Guid &room, double amount, Currency price,
                             const TDateTime &d, int seconds, const Guid &provider)
{
    exec(QStringLiteral("insert into RWareIn(IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID,ProviderIID,VrDate,"
                        "EstablishTime) values (%1,'',%2,%3,%4,%5,%6,%7,%8)")
             .arg(lit(Guid::create()), lit(ware), QString::number(amount), CurrToStr(price), lit(room), lit(provider),
                  dt(d), dt(d.addDays(seconds / 86400.0))));
}

void MasterDataTest::stockOut(const Guid &ware, const Guid &room, double amount, Currency price,
                              const TDateTime &d, int seconds, const Guid &customer)
{
    exec(QStringLiteral("insert into RWareOut(IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID,CustomerIID,VrDate,"
                        "EstablishTime) values (%1,'',%2,%3,%4,%5,%6,%7,%8)")
             .arg(lit(Guid::create()), lit(ware), QString::number(amount), CurrToStr(price), lit(room), lit(customer),
                  dt(d), dt(d.addDays(seconds / 86400.0))));
}

QVariant MasterDataTest::value(const QString &sql)
{
    QVariant v;
    EXPECT_EQ(conn->QueryValueOrNull(sql, v), S_OK) << sql.toStdString();
    return v;
}

void MasterDataTest::exec(const QString &sql)
{
    int rows = 0;
    ASSERT_EQ(conn->ExecuteSQL(sql, rows), S_OK) << sql.toStdString();
}

} // namespace zq::test
