// What a part holds by its column table beyond one save and load: a copy carries every column,
// the positions it was read with too, an emptied text is stored empty, a cleared column is stored
// as NULL, and a column named by data that the part does not have is a fault, not a silent no-op.
#include <concepts>

#include "support/MasterFixture.h"
#include "support/SqlRun.h"

namespace zq::test {
namespace {

// A value per own stored column that no other column holds.
QVariant distinctValue(const TWareColumn &c)
{
    switch (c.Column.Type) {
    case TColumnType::Money:
        return QVariant::fromValue(Currency::fromRaw(10000 * c.Column.Name.size() + 1234));
    case TColumnType::Boolean:
        return true;
    case TColumnType::Integer:
        return 9;
    default:
        return QStringLiteral("%1-值").arg(c.Column.Name);
    }
}

QList<TWareColumn> ownStoredColumns()
{
    QList<TWareColumn> out;
    for (const TWareColumn &c : WareTable())
        if (c.Column.IsStored() && !c.Column.IsBase())
            out << c;
    return out;
}

// A copy, as the part's form edits one, holds every column the part held, those saved by their
// own commands too, and saves the positions over those the part was read with.
TEST_P(MasterDataTest, PartCopyCarriesEveryColumnAndThePositionsItWasReadWith)
{
    Ref<TWareElement> w = newRecord<TWareElement>();
    w->PathIID = GUID_ModuleWare;
    for (const TWareColumn &c : ownStoredColumns())
        EXPECT_TRUE(w->SetValueByName(c.Column.Name, distinctValue(c)));
    w->Comments = QStringLiteral("备注");
    ASSERT_EQ(w->Save(), S_OK);
    // The columns the save leaves to their own commands (the save reads the part back).
    int rows = 0;
    QVariantList apart;
    for (const char *column : {"Frequency", "IsAssembly", "AssemblyCostPrice", "AssemblyFromXml"})
        apart << distinctValue(WareTable()[WareKind().IndexOf(QString::fromLatin1(column))]);
    apart << QVariant::fromValue(w->GetID());
    ASSERT_EQ(book->GetSqlDataConn()->ExecuteBoundSQL(
                  {QStringLiteral("update EWare set Frequency=$1,IsAssembly=$2,AssemblyCostPrice=$3,"
                                  "AssemblyFromXml=$4 where IID=$5"),
                   apart},
                  rows),
              S_OK);
    w->SetStockPosition(GUID_DefaultStoreRoom, QStringLiteral("A-1"));
    ASSERT_EQ(w->SaveStockPositions(), S_OK);

    Ref<TWareElement> back = load<TWareElement>(w->GetID());
    Ref<TWareElement> copy = make<TWareElement>();
    back->AssignTo(copy.get());
    EXPECT_EQ(copy->GetID(), w->GetID());
    EXPECT_EQ(copy->Comments, QStringLiteral("备注"));
    for (int i = 0; i < WareTable().size(); ++i) {
        const TRecordColumn &c = WareTable()[i].Column;
        if (!c.IsStored() || c.IsBase())
            continue;
        EXPECT_EQ(copy->StoredValue(i), back->StoredValue(i)) << c.Name.toStdString();
        // A column left out of the copy would hold what a new part holds.
        EXPECT_NE(copy->StoredValue(i), make<TWareElement>()->StoredValue(i)) << c.Name.toStdString();
    }

    // Saved over the positions as read: had the copy lost them, the save would be refused as
    // another desk's change.
    copy->SetStockPosition(GUID_DefaultStoreRoom, QStringLiteral("B-2"));
    ASSERT_EQ(copy->SaveStockPositions(), S_OK);
    EXPECT_EQ(load<TWareElement>(w->GetID())->GetStockPosition(GUID_DefaultStoreRoom), QStringLiteral("B-2"));
}

// An emptied box gives an empty text, which is stored and read back empty, not NULL. Null
// columns of an older row read as empty texts and prices of nothing.
TEST_P(MasterDataTest, PartTextsEmptiedAreStoredEmptyAndNullColumnsReadEmpty)
{
    const TWareColumns &columns = WareColumns();
    Ref<TWareElement> w = newWare(QStringLiteral("滤芯"), Currency(5), Currency(8));
    w->SetValue(columns.FactorySN, QStringLiteral("F-1"));
    ASSERT_EQ(w->Save(), S_OK);

    Ref<TWareElement> back = load<TWareElement>(w->GetID());
    back->SetValue(columns.FactorySN, QString());
    ASSERT_EQ(back->Save(), S_OK);
    EXPECT_EQ(load<TWareElement>(w->GetID())->GetFactorySN(), QString());
    EXPECT_EQ(QueryBoundOrFail(*book->GetSqlDataConn(),
                               {QStringLiteral("select count(*) from EWare where IID=$1 and FactorySN=''"),
                                {QVariant::fromValue(w->GetID())}})
                  .toInt(),
              1);

    int rows = 0;
    ASSERT_EQ(book->GetSqlDataConn()->ExecuteBoundSQL(
                  {QStringLiteral("update EWare set FactorySN=NULL,ApplyFor=NULL,InPrice=NULL,"
                                  "StockPostionXml=NULL where IID=$1"),
                   {QVariant::fromValue(w->GetID())}},
                  rows),
              S_OK);
    Ref<TWareElement> older = load<TWareElement>(w->GetID());
    for (const TColumnRef<QString> &column : {columns.FactorySN, columns.ApplyFor, columns.StockPostionXml}) {
        const QVariant v = older->StoredValue(column.Index());
        EXPECT_EQ(v.metaType(), QMetaType::fromType<QString>()) << column.Index();
        EXPECT_TRUE(v.toString().isEmpty()) << column.Index();
    }
    EXPECT_EQ(older->GetInStandPrice(), Currency());
    EXPECT_EQ(older->GetWareName(), QStringLiteral("滤芯"));
    // Positions saved over a Null column are not taken for another desk's change.
    older->SetStockPosition(GUID_DefaultStoreRoom, QStringLiteral("C-3"));
    EXPECT_EQ(older->SaveStockPositions(), S_OK);
}

// A new part not yet saved (a null GUID) or the part of that GUID read from the book.
using TWareMaker = std::function<Ref<TWareElement>(const Guid &)>;

// Whether the part's row holds NULL in the column.
template <class T>
bool storedNull(ISqlAccountBookElement *book, const Guid &ware, const TColumnRef<T> &column)
{
    return QueryBoundOrFail(*book->GetSqlDataConn(),
                            {QStringLiteral("select count(*) from EWare where IID=$1 and %1 is null")
                                 .arg(WareColumns().NameOf(column)),
                             {QVariant::fromValue(ware)}})
               .toInt() == 1;
}

// A column of one type through the part's insert and update: cleared on a new part it is
// inserted as NULL; written, it reads back as written; cleared again (by its handle, or by its
// name with a Null value, as data names it) the update stores NULL and it reads back as its
// type's empty value.
template <class T>
void clearAndWrite(const TWareMaker &make, ISqlAccountBookElement *book, const TOwnColumnRef<T> &column,
                   const T &value, bool byName)
{
    const QString name = WareColumns().NameOf(column);
    SCOPED_TRACE(name.toStdString() + (byName ? " by name" : " by handle"));
    Ref<TWareElement> w = make(Guid());
    w->ClearValue(column);
    ASSERT_EQ(w->Save(), S_OK);
    EXPECT_TRUE(storedNull(book, w->GetID(), column));

    w->SetValue(column, value);
    ASSERT_EQ(w->Save(), S_OK);
    EXPECT_FALSE(storedNull(book, w->GetID(), column));
    Ref<TWareElement> back = make(w->GetID());
    EXPECT_EQ(back->Value(column), value);

    if (byName)
        EXPECT_TRUE(back->SetValueByName(name, QVariant()));
    else
        back->ClearValue(column);
    EXPECT_EQ(back->Value(column), T());
    ASSERT_EQ(back->Save(), S_OK);
    EXPECT_TRUE(storedNull(book, w->GetID(), column));
    EXPECT_EQ(make(w->GetID())->Value(column), T());
}

// Every type of column the part's save writes: texts (one the search text joins, one the new
// entry keeps), a Boolean and money; the only integer column (Frequency) is written by its own
// command, never by the save.
TEST_P(MasterDataTest, ClearedPartColumnsAreStoredAsNullAndWrittenOnesReadBack)
{
    const TWareColumns &c = WareColumns();
    const TWareMaker make = [this](const Guid &id) {
        if (!id.isNull())
            return load<TWareElement>(id);
        Ref<TWareElement> w = newRecord<TWareElement>();
        w->PathIID = GUID_ModuleWare;
        w->SetValue(WareColumns().WareName, QStringLiteral("滤芯"));
        return w;
    };
    for (bool byName : {false, true}) {
        clearAndWrite(make, book.get(), c.FactorySN, QStringLiteral("F-1"), byName);
        clearAndWrite(make, book.get(), c.ImgURL, QStringLiteral("a.png"), byName);
        clearAndWrite(make, book.get(), c.UnitisDecimal, true, byName);
        clearAndWrite(make, book.get(), c.InPrice, Currency::fromRaw(123456), byName);
    }
}

// While it lives, the faults logged on "zq.column" are collected instead of failing the test.
class TColumnFaultsCaught
{
public:
    explicit TColumnFaultsCaught(QStringList &logged)
    {
        sink = &logged;
        previous_ = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext &context, const QString &text) {
                if (type == QtCriticalMsg && qstrcmp(context.category, "zq.column") == 0)
                    *sink << text;
            });
    }
    ~TColumnFaultsCaught() { qInstallMessageHandler(previous_); }

private:
    static inline QStringList *sink = nullptr;
    QtMessageHandler previous_;
};

// A column named by data that the part does not have reads Null, stores nothing and is logged
// as a fault (which fails any other test that meets it); a Null for a base column is refused.
TEST_P(MasterDataTest, UnknownPartColumnNamedByDataIsAFault)
{
    QStringList logged;
    TColumnFaultsCaught caught(logged);
    Ref<TWareElement> w = newWare(QStringLiteral("滤芯"));
    const bool stored = w->SetValueByName(QStringLiteral("UnitIsDecimal"), true);
    const QVariant read = w->ValueByName(QStringLiteral("WareNmae"));
    const bool storedCell = w->SetValueByName(QString(), QStringLiteral("x"));
    const bool clearedID = w->SetValueByName(QStringLiteral("IID"), QVariant());

    EXPECT_FALSE(stored);
    EXPECT_FALSE(w->Value(WareColumns().UnitisDecimal));
    EXPECT_FALSE(read.isValid());
    EXPECT_FALSE(storedCell);
    EXPECT_FALSE(clearedID);
    EXPECT_FALSE(w->GetID().isNull());
    ASSERT_EQ(logged.size(), 3);
    EXPECT_TRUE(logged[0].contains(QStringLiteral("UnitIsDecimal")));
    EXPECT_TRUE(logged[1].contains(QStringLiteral("WareNmae")));
}

// A handle whose type or side does not match the column it declares is reported when the table
// is built (the only integer column read as text, a column of the kind's own declared as a base
// one, a computed cell given a handle); matching handles are not.
TEST(KindColumnsTest, AHandleThatDoesNotMatchItsColumnIsReported)
{
    struct Table : TKindColumns<TRecordColumn>
    {
        const Column<int> Fine{this, TRecordColumn::Integer("Fine")};
        const BaseColumn<QString> FineBase{this, TRecordColumn::Base(TColumnType::Comments)};
        const Column<QString> WrongType{this, TRecordColumn::Integer("WrongType")};
        const BaseColumn<QString> WrongSide{this, TRecordColumn::Text("WrongSide", "", 0)};
        const Column<QString> Cell{this, TRecordColumn::Cell(TDerived::Total, "合计")};
    };
    QStringList logged;
    TColumnFaultsCaught caught(logged);
    const Table table;
    EXPECT_EQ(table.NameOf(table.WrongSide), QStringLiteral("WrongSide"));
    ASSERT_EQ(logged.size(), 3) << logged.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(logged[0].contains(QStringLiteral("WrongType")));
    EXPECT_TRUE(logged[1].contains(QStringLiteral("WrongSide")));
}

// Columns are named only by the handles of the part's table: no text, no number, no value of
// another type, a base column cannot be cleared, and a value read is no place to write one. A
// misspelt handle is a member the table does not have, so it does not compile either.
template <class Column, class Value>
concept Settable = requires(TWareElement &w, const Column &c, const Value &v)
{
    w.SetValue(c, v);
};
template <class Column>
concept Readable = requires(TWareElement &w, const Column &c)
{
    w.Value(c);
};
template <class Column>
concept Clearable = requires(TWareElement &w, const Column &c)
{
    w.ClearValue(c);
};
template <class Column>
concept WritableThroughRead = requires(TWareElement &w, const Column &c)
{
    w.Value(c) = w.Value(c);
};
template <class Table>
concept NamesMisspeltColumn = requires(const Table &t)
{
    t.UnitIsDecimal;
};
using NameHandle = decltype(std::declval<const TWareColumns &>().WareName);
using IDHandle = decltype(std::declval<const TWareColumns &>().IID);
static_assert(Settable<NameHandle, QString> && Readable<NameHandle> && Clearable<NameHandle>);
static_assert(!Settable<QString, QString> && !Readable<QString> && !Clearable<QString>);
static_assert(!Settable<int, QString> && !Readable<int> && !Clearable<int>);
static_assert(!Settable<NameHandle, Currency> && !Settable<NameHandle, QVariant>);
static_assert(Readable<IDHandle> && !Clearable<IDHandle>);
static_assert(!WritableThroughRead<NameHandle>);
static_assert(!std::constructible_from<TColumnRef<QString>, int>);
static_assert(!NamesMisspeltColumn<TWareColumns>);

} // namespace
} // namespace zq::test
