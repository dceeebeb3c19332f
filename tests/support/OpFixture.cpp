/*
 * Supplies the SQL of two sample kinds and the fixture that gives each test its own book on SQLite
 * or PostgreSQL. The samples only hand out statements with bound values, and their SetFieldValue
 * methods take the columns of their own select back by position. SetUp makes the book, opens a
 * first session and adds the sample tables; the helpers then create or load samples on that
 * session or on another one. TearDown closes the sessions before the database is dropped.
 */
#include "OpFixture.h"

#include <QCoreApplication>

#include "framework/comm/Format.h"
#include "framework/comm/ResourceLibrary.h"
#include "accountbook/PgConnection.h"
#include "support/PgTest.h"
#include "SqlRun.h"

namespace zq::test {

// ---- TSampleRecord --------------------------------------------------------------------------

static void setDate(TDateTime &field, const QVariant &v)
{
    // Text that does not parse leaves the field with its earlier value.
    if (auto t = TDateTime::fromStorageText(v.toString()))
        field = *t;
}

// The column number is the zero-based position in GetSelectSQL, so the two must change together.
// Column 0, the IID, falls through the switch.
void TSampleRecord::SetFieldValue(int column, const QVariant &v)
{
    // A NULL column keeps what the field already holds, so an object that is loaded again can
    // retain an old value.
    if (v.isNull())
        return;
    switch (column) {
    case 1:
        Status = v.toInt();
        break;
    case 2:
        Comments = v.toString();
        break;
    case 3:
        setDate(EstablishTime, v);
        break;
    case 4:
        setDate(ModifiedTime, v);
        break;
    case 5:
        Name = v.toString();
        break;
    case 6:
        Code = v.toString();
        break;
    }
}

TBoundStatement TSampleRecord::GetInsertSQL()
{
    // The row is stamped with the current time, but the ModifiedTime field of this object is not
    // changed here.
    return {QStringLiteral("insert into ESample(IID,Status,Comments,EstablishTime,ModifiedTime,SampleName,"
                           "SerialCode) values ($1,$2,$3,$4,$5,$6,$7);"),
            {QVariant::fromValue(GetID()), Status, Comments, QVariant::fromValue(EstablishTime),
             QVariant::fromValue(TDateTime::now()), Name, Code}};
}

TBoundStatement TSampleRecord::GetUpdateSQL()
{
    // Status is left out on purpose of the column list: it changes through GetDisableSQL and
    // GetEnableSQL.
    return {QStringLiteral("update ESample set Comments=$1,SampleName=$2,SerialCode=$3,ModifiedTime=$4 "
                           "where IID=$5;"),
            {Comments, Name, Code, QVariant::fromValue(TDateTime::now()), QVariant::fromValue(GetID())}};
}

TBoundStatement TSampleRecord::GetSelectSQL()
{
    return {QStringLiteral("select IID,Status,Comments,EstablishTime,ModifiedTime,SampleName,SerialCode "
                           "from ESample where IID=$1"),
            {QVariant::fromValue(GetID())}};
}

// Counts 1 while the stored row still carries the ModifiedTime this object holds, and 0 once
// another session has updated or deleted it.
TBoundStatement TSampleRecord::GetUnchangedCountSQL()
{
    // Lets a test make the check itself fail with an SQL error, which is a different case from a
    // count of 0.
    if (breakUnchangedCheck)
        return {QStringLiteral("select Count(*) From NoSuchTable;"), {}};
    return {QStringLiteral("select Count(*) From ESample where IID=$1 and ModifiedTime=$2;"),
            {QVariant::fromValue(GetID()), QVariant::fromValue(ModifiedTime)}};
}

TBoundStatement TSampleRecord::GetDeleteSQL()
{
    return {QStringLiteral("delete From ESample where IID=$1;"), {QVariant::fromValue(GetID())}};
}

// ModifiedTime is not stamped, so disabling or enabling a row does not make GetUnchangedCountSQL
// see it as changed.
TBoundStatement TSampleRecord::GetDisableSQL()
{
    return {QStringLiteral("update ESample set Status=-1 where IID=$1;"), {QVariant::fromValue(GetID())}};
}

TBoundStatement TSampleRecord::GetEnableSQL()
{
    return {QStringLiteral("update ESample set Status=0 where IID=$1;"), {QVariant::fromValue(GetID())}};
}

// Only rows a test puts into RSampleUse make a record count as used; the fixture creates that
// table empty.
TBoundStatement TSampleRecord::GetInUseCountSQL()
{
    return {QStringLiteral("select Count(*) From RSampleUse where SampleIID=$1"),
            {QVariant::fromValue(GetID())}};
}

TBoundStatement TSampleRecord::GetExistsCountSQL()
{
    return {QStringLiteral("select Count(*) From ESample where IID=$1"), {QVariant::fromValue(GetID())}};
}

HResult TSampleRecord::BeforeSave()
{
    // The limit is 40 UTF-16 units, so a character outside the basic plane takes two of them.
    Name = Name.left(40);
    if (Code.isEmpty())
        NewCode(QStringLiteral("ESample"), Code);
    else
        Code = RecheckCode(QStringLiteral("ESample"), Code);
    return S_OK;
}

// ---- TSampleDoc -----------------------------------------------------------------------------

void TSampleDoc::SetFieldValue(int column, const QVariant &value)
{
    // The base class gets the first chance at each column; Amount, at position 7 of GetSelectSQL,
    // is the one handled here.
    if (SetCommonFieldValue(column, value))
        return;
    if (column == 7 && !value.isNull())
        Amount = value.toInt();
}

QList<TBoundStatement> TSampleDoc::GetInsertSQL()
{
    return {{QStringLiteral("insert into VSample(IID,Status,Comments,SN,VrDate,EstablishTime,ModifiedTime,"
                            "Amount) values ($1,$2,$3,$4,$5,$6,$7,$8)"),
             {id(), Status, Comments, SN, QVariant::fromValue(VrDate), QVariant::fromValue(EstablishTime),
              QVariant::fromValue(TDateTime::now()), Amount}}};
}

QList<TBoundStatement> TSampleDoc::GetUpdateSQL()
{
    // Names a column the table lacks, so the update fails in the database and a test can watch how
    // a failed save is handled.
    if (breakUpdate)
        return {{QStringLiteral("update VSample set NoSuchColumn=1 where IID=$1"), {id()}}};
    return {
        {QStringLiteral("update VSample set Status=$1,Comments=$2,SN=$3,VrDate=$4,Amount=$5,ModifiedTime=$6 "
                        "where IID=$7"),
         {Status, Comments, SN, QVariant::fromValue(VrDate), Amount, QVariant::fromValue(TDateTime::now()),
          id()}}};
}

// Cancels a document by a counter-entry. With Amount 5, the stored row goes to status -3 and keeps
// 5, and a copy with status -4 gets -5, so the two add up to 0. The copy has its own IID but the
// same SN and VrDate, and the log row refers to the copy.
QList<TBoundStatement> TSampleDoc::GetRedSQL()
{
    const Guid copy = Guid::create();
    const QVariant now = QVariant::fromValue(TDateTime::now());
    // Without a login user the log row gets an empty name and GUID_NULL.
    Ref<IAccountElement> user = GetAccountBook()->GetLoginUser();
    return {{QStringLiteral("update VSample set ModifiedTime=$1,Status=-3 where IID=$2 and Status in (0,1)"),
             {now, id()}},
            {QStringLiteral(
                 "insert into VSample(IID,Status,Comments,SN,VrDate,EstablishTime,ModifiedTime,Amount) "
                 "values ($1,-4,$2,$3,$4,$5,$6,$7)"),
             {QVariant::fromValue(copy), Comments, SN, QVariant::fromValue(VrDate), now, now, -Amount}},
            {QStringLiteral("insert into LNewlog(VIID,UserName,UserIID) values ($1,$2,$3)"),
             {QVariant::fromValue(copy), user ? user->GetDisplayName() : QString(),
              QVariant::fromValue(user ? user->GetID() : GUID_NULL)}}};
}

// The status condition keeps rows outside -1 and -2 in place: for them the statement succeeds but
// deletes nothing.
QList<TBoundStatement> TSampleDoc::GetDeleteSQL()
{
    return {{QStringLiteral("delete From VSample where IID=$1 and Status in (-1,-2)"), {id()}}};
}

TBoundStatement TSampleDoc::GetSelectSQL()
{
    return {QStringLiteral("select IID,Status,Comments,SN,VrDate,EstablishTime,ModifiedTime,Amount "
                           "from VSample where IID=$1"),
            {id()}};
}

// The old status is part of the condition, so if another session has already moved the document
// on, no row matches and its change is not overwritten.
TBoundStatement TSampleDoc::statusChange(int to, int from)
{
    return {QStringLiteral("update VSample set ModifiedTime=$1,Status=$2 where IID=$3 and Status=$4"),
            {QVariant::fromValue(TDateTime::now()), to, id(), from}};
}

QList<TBoundStatement> TSampleDoc::GetInvalidateSQL()
{
    // Maps -1 to -2, 0 to -5 and anything else to -6; a document with status 1 thus ends at -6.
    return {statusChange(Status == -1 ? -2 : Status == 0 ? -5 : -6, Status)};
}

QList<TBoundStatement> TSampleDoc::GetRecheckSQL()
{
    // An empty list means there is nothing to run for a document in this status. GetUncheckSQL
    // does the same for the way back from 1 to 0.
    if (Status != 0)
        return {};
    return {statusChange(1, 0)};
}

QList<TBoundStatement> TSampleDoc::GetUncheckSQL()
{
    if (Status != 1)
        return {};
    return {statusChange(0, 1)};
}

TBoundStatement TSampleDoc::GetUnchangedCountSQL()
{
    return {QStringLiteral("select Count(*) From VSample where IID=$1 and ModifiedTime=$2"),
            {id(), QVariant::fromValue(ModifiedTime)}};
}

// ---- Fixture --------------------------------------------------------------------------------

namespace {
// Two sets are needed because PostgreSQL has no DATETIME type. Column names must agree in both, as
// the samples use the same statements on either engine.
const char *kSampleTables[] = {
    "CREATE TABLE ESample (IID CHAR(38) NOT NULL PRIMARY KEY, Status INTEGER DEFAULT 0, Comments TEXT, "
    "EstablishTime DATETIME, ModifiedTime DATETIME, SampleName TEXT, SerialCode TEXT)",
    "CREATE TABLE RSampleUse (SampleIID CHAR(38))",
    "CREATE TABLE VSample (IID CHAR(38) NOT NULL PRIMARY KEY, Status INTEGER NOT NULL DEFAULT 0, Comments "
    "TEXT, "
    "SN TEXT, VrDate DATETIME, EstablishTime DATETIME, ModifiedTime DATETIME, Amount INTEGER DEFAULT 0)",
};

// The same tables in the server dialect.
const char *kSampleTablesPg[] = {
    "CREATE TABLE ESample (IID CHAR(38) NOT NULL PRIMARY KEY, Status integer DEFAULT 0, Comments text, "
    "EstablishTime timestamp(3) DEFAULT LOCALTIMESTAMP, ModifiedTime timestamp(3) DEFAULT LOCALTIMESTAMP, "
    "SampleName text, SerialCode text)",
    "CREATE TABLE RSampleUse (SampleIID CHAR(38))",
    "CREATE TABLE VSample (IID CHAR(38) NOT NULL PRIMARY KEY, Status integer NOT NULL DEFAULT 0, Comments "
    "text, "
    "SN text, VrDate timestamp(3), EstablishTime timestamp(3) DEFAULT LOCALTIMESTAMP, "
    "ModifiedTime timestamp(3) DEFAULT LOCALTIMESTAMP, Amount integer DEFAULT 0)",
};
} // namespace

// The order is fixed: the program object and the user exist before a session opens, and the sample
// tables need the connection of that session.
void OpTest::SetUp()
{
    program = make<RecordingProgram>();
    GlobalProgram = Ref<IProgram>(program.get());
    user = make<ScriptedUser>();
    ASSERT_TRUE(dir.isValid());
    switch (GetParam()) {
    case Engine::Sqlite: {
        // The name holds a space and non-ASCII characters, so each SQLite test also covers opening
        // such a path.
        dataFile = dir.path() + QStringLiteral("/样品 book.zdb");
        ASSERT_TRUE(NewBookFile(dataFile));
        break;
    }
    case Engine::Postgres:
        ZQ_REQUIRE_PG();
        database = NewBookDatabase();
        ASSERT_FALSE(database.isEmpty());
        break;
    }
    book = openAnother();
    others.clear();
    conn = book->GetSqlDataConn();
    ASSERT_TRUE(conn);
    if (GetParam() == Engine::Postgres) {
        for (const char *sql : kSampleTablesPg)
            exec(QString::fromUtf8(sql));
    } else {
        for (const char *sql : kSampleTables)
            exec(QString::fromUtf8(sql));
    }
}

void OpTest::TearDown()
{
    for (auto &b : others)
        b->Close();
    // A failed ASSERT in SetUp skips the test body but not TearDown, so book may still be null
    // here.
    if (book)
        book->Close();
    others.clear();
    book = nullptr;
    conn = nullptr;
    // Comes after the sessions are closed and released, since PostgreSQL refuses to drop a
    // database that still has connections.
    DropBookDatabase(database);
    GlobalProgram = nullptr;
}

namespace {
// A template because SetBusinessDate belongs to SampleBook and can't be reached through OpBook.
// The fixed date keeps results independent of the day, though the row stamps still use the real
// clock.
template <class Book> void prepare(Book &b, IAccountElement *user)
{
    b.SetID(GUID_AccountBookElement);
    b.Login(Ref<IAccountElement>(user), {});
    b.SetBusinessDate(*TDateTime::encode(2024, 3, 5, 10, 30));
}
} // namespace

// Each session logs in the same ScriptedUser object and opens the same data file or database.
Ref<OpBook> OpTest::openAnother()
{
    Ref<OpBook> b;
    switch (GetParam()) {
    case Engine::Sqlite: {
        auto s = make<SampleBook<TFileAccountBookElement>>(dataFile);
        prepare(*s, user.get());
        b = s;
        break;
    }
    case Engine::Postgres: {
        auto s = NewServerBookOf<SampleBook<TServerAccountBookElement>>(database);
        if (!s)
            return {};
        prepare(*s, user.get());
        b = s;
        break;
    }
    }
    // During the call from SetUp book is still null, so the first session is not listed here and
    // TearDown closes it through book.
    if (book)
        others.push_back(b);
    return b;
}

// The record exists in memory only; the test has to save it. Without a session in on, the
// fixture's main book is used.
Ref<TSampleRecord> OpTest::newRecord(const QString &name, OpBook *on)
{
    auto r = make<TSampleRecord>();
    r->SetAccountBook(on ? on : book.get());
    r->ClearFields();
    r->Name = name;
    return r;
}

Ref<TSampleRecord> OpTest::loadRecord(const Guid &id, OpBook *on)
{
    auto r = make<TSampleRecord>();
    r->SetAccountBook(on ? on : book.get());
    r->SetID(id);
    // EXPECT reports a failed load but goes on, so the caller still receives the object, possibly
    // without its data.
    EXPECT_EQ(EnsureElementLoaded(static_cast<IViewElement *>(r.get()), nullptr), S_OK);
    return r;
}

Ref<TSampleDoc> OpTest::newDoc(OpBook *on)
{
    auto d = make<TSampleDoc>();
    d->SetAccountBook(on ? on : book.get());
    d->ClearFields();
    // Status and SN are set after ClearFields so that clearing can't undo them.
    d->Status = vsDraft;
    d->SN = d->NewDocumentNumber(QStringLiteral("VSample"));
    return d;
}

Ref<TSampleDoc> OpTest::loadDoc(const Guid &id, OpBook *on)
{
    auto d = make<TSampleDoc>();
    d->SetAccountBook(on ? on : book.get());
    d->SetID(id);
    EXPECT_EQ(EnsureElementLoaded(static_cast<IViewElement *>(d.get()), nullptr), S_OK);
    return d;
}

QVariant OpTest::value(const QString &sql)
{
    QVariant v;
    // ASSERT would not compile in a function that returns a value. After a failed query the test
    // is marked as failed and count may simply see 0.
    EXPECT_EQ(conn->QueryValue(sql, v), S_OK) << sql.toStdString();
    return v;
}

qlonglong OpTest::count(const QString &sql)
{
    return value(sql).toLongLong();
}

void OpTest::exec(const QString &sql)
{
    ExecOrFail(*conn, sql);
}

} // namespace zq::test
