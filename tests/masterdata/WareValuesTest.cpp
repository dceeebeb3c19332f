// What a part holds by its column table beyond one save and load: a copy carries every column,
// the positions it was read with too, and an emptied text is stored empty.
#include "support/MasterFixture.h"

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
        w->SetColumnValue(c.Column.Name, distinctValue(c));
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
    for (const TWareColumn &c : ownStoredColumns()) {
        EXPECT_EQ(copy->ColumnValue(c.Column.Name), back->ColumnValue(c.Column.Name))
            << c.Column.Name.toStdString();
        // A column left out of the copy would hold what a new part holds.
        EXPECT_NE(copy->ColumnValue(c.Column.Name), make<TWareElement>()->ColumnValue(c.Column.Name))
            << c.Column.Name.toStdString();
    }

    // Saved over the positions as read: had the copy lost them, the save would be refused as
    // another desk's change.
    copy->SetStockPosition(GUID_DefaultStoreRoom, QStringLiteral("B-2"));
    ASSERT_EQ(copy->SaveStockPositions(), S_OK);
    EXPECT_EQ(load<TWareElement>(w->GetID())->GetStockPosition(GUID_DefaultStoreRoom), QStringLiteral("B-2"));
}

// An emptied box gives an empty text, which is stored and read back empty; a Null value (a
// column the statement read as Null) leaves the column as it is. Null columns of an older row
// read as empty texts and prices of nothing.
TEST_P(MasterDataTest, PartTextsEmptiedAreStoredEmptyAndNullColumnsReadEmpty)
{
    Ref<TWareElement> w = newWare(QStringLiteral("滤芯"), Currency(5), Currency(8));
    w->SetColumnValue(QStringLiteral("FactorySN"), QStringLiteral("F-1"));
    w->SetColumnValue(QStringLiteral("ApplyFor"), QStringLiteral("PC200"));
    ASSERT_EQ(w->Save(), S_OK);

    Ref<TWareElement> back = load<TWareElement>(w->GetID());
    back->SetColumnValue(QStringLiteral("FactorySN"), QString());
    back->SetColumnValue(QStringLiteral("ApplyFor"), QVariant());
    EXPECT_EQ(back->GetApplyFor(), QStringLiteral("PC200"));
    ASSERT_EQ(back->Save(), S_OK);
    Ref<TWareElement> again = load<TWareElement>(w->GetID());
    EXPECT_EQ(again->GetFactorySN(), QString());
    EXPECT_EQ(again->GetApplyFor(), QStringLiteral("PC200"));

    int rows = 0;
    ASSERT_EQ(book->GetSqlDataConn()->ExecuteBoundSQL(
                  {QStringLiteral("update EWare set FactorySN=NULL,ApplyFor=NULL,InPrice=NULL,"
                                  "StockPostionXml=NULL where IID=$1"),
                   {QVariant::fromValue(w->GetID())}},
                  rows),
              S_OK);
    Ref<TWareElement> older = load<TWareElement>(w->GetID());
    for (const char *column : {"FactorySN", "ApplyFor", "StockPostionXml"}) {
        const QVariant v = older->ColumnValue(QString::fromLatin1(column));
        EXPECT_EQ(v.metaType(), QMetaType::fromType<QString>()) << column;
        EXPECT_TRUE(v.toString().isEmpty()) << column;
    }
    EXPECT_EQ(older->GetInStandPrice(), Currency());
    EXPECT_EQ(older->GetWareName(), QStringLiteral("滤芯"));
    // Positions saved over a Null column are not taken for another desk's change.
    older->SetStockPosition(GUID_DefaultStoreRoom, QStringLiteral("C-3"));
    EXPECT_EQ(older->SaveStockPositions(), S_OK);
}

} // namespace
} // namespace zq::test
