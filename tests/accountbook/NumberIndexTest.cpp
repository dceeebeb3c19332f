// A document number has one index on either engine, the unique one over the rows with a number of
// their own: every look-up by number is served by it, and it keeps numbers unique without regard to
// case while red copies share the number of the document they cancel.
#include "support/BookFixture.h"

#include "framework/comm/DocumentNumberSQL.h"

namespace zq::test {
namespace {

class NumberIndexTest : public BookTest
{
protected:
    bool file() const { return GetParam() == Engine::Sqlite; }
    // The indexes of a table whose definition names its number.
    QStringList numberIndexes(const QString &table)
    {
        Ref<IRecordset> rs = book().OpenRecordset(
            file() ? QStringLiteral("select name from sqlite_master where type='index' and tbl_name='%1' "
                                    "and sql like '%(SN)%'")
                         .arg(table)
                   : QStringLiteral("select indexname from pg_indexes where tablename=lower('%1') "
                                    "and indexdef ilike '%(sn)%'")
                         .arg(table));
        QStringList names;
        for (; !rs->Eof(); rs->Next())
            names << rs->Value(0).toString().toLower();
        return names;
    }
    // The engine's plan of a query, one line per step.
    QString plan(const QString &query)
    {
        Ref<IRecordset> rs = book().OpenRecordset(
            (file() ? QStringLiteral("explain query plan ") : QStringLiteral("explain ")) + query);
        QStringList lines;
        for (; !rs->Eof(); rs->Next())
            lines << rs->Value(file() ? 3 : 0).toString();
        return lines.join(QLatin1Char('\n'));
    }
    void insert(const QString &number, int status)
    {
        exec(QStringLiteral("insert into VQuotation (IID, SN, Status) values (%1, %2, %3)")
                 .arg(conn().GetDialect().GuidToSQL(Guid::create()), TSqlDialect::QuoteStr(number))
                 .arg(status));
    }
};

TEST_P(NumberIndexTest, EachDocumentTableHasOneIndexOnItsNumberTheUniqueOne)
{
    for (const QString &table : TSqlAccountBookElement::DocumentTables()) {
        SCOPED_TRACE(table.toStdString());
        EXPECT_EQ(numberIndexes(table), QStringList{QStringLiteral("ux_%1_sn").arg(table.toLower())});
    }
}

TEST_P(NumberIndexTest, EveryLookUpByNumberIsServedByTheNumberIndex)
{
    const TSqlDialect &dialect = conn().GetDialect();
    const QString number = TSqlDialect::QuoteStr(QStringLiteral("2025-03-04-7"));
    const struct
    {
        const char *name;
        QString where;
    } lookUps[] = {
        {"a number taken", NumberIsSQL(dialect, number)},
        {"the day's numbers", NumberLikeSQL(dialect, TSqlDialect::QuoteStr(QStringLiteral("2025-03-04-%"))) +
                                  QStringLiteral(" and +Status in (-1,0,1,-3,-2,-5,-6)")},
        {"a number searched, red copies too",
         QStringLiteral("(%1 OR %2)").arg(NumberIsSQL(dialect, number), RedCopyNumberIsSQL(number))},
    };
    if (!file())
        exec(
            QStringLiteral("SET enable_seqscan = off")); // a new book's tables are too small to need an index
    for (const auto &l : lookUps) {
        SCOPED_TRACE(l.name);
        const QString steps = plan(QStringLiteral("select IID from VInStoreRoom where ") + l.where);
        EXPECT_TRUE(steps.contains(QStringLiteral("ux_vinstoreroom_sn"), Qt::CaseInsensitive))
            << steps.toStdString();
        // No step reads the whole table.
        for (const QString &step : steps.split(QLatin1Char('\n')))
            EXPECT_TRUE(step != QStringLiteral("SCAN VInStoreRoom") &&
                        !step.contains(QStringLiteral("Seq Scan")))
                << steps.toStdString();
    }
}

TEST_P(NumberIndexTest, NumbersStayUniqueWithoutRegardToCaseAndAreFoundWithTheirRedCopies)
{
    insert(QStringLiteral("BJ-1"), 0);
    insert(QStringLiteral("BJ-1"), -4); // the red copy of a reversal
    insert(QStringLiteral("BJ-2"), -1);
    insert(QString(), 0);
    insert(QString(), -1);
    int rows = 0;
    EXPECT_EQ(
        conn().ExecuteSQL(QStringLiteral("insert into VQuotation (IID, SN, Status) values (%1, 'bj-1', -1)")
                              .arg(conn().GetDialect().GuidToSQL(Guid::create())),
                          rows),
        E_FAIL);
    EXPECT_EQ(LastDbError().kind, TDbErrorKind::Duplicate);

    const TSqlDialect &dialect = conn().GetDialect();
    const auto found = [&](const QString &where) {
        return count(QStringLiteral("select count(*) from VQuotation where ") + where);
    };
    const QString typed = TSqlDialect::QuoteStr(QStringLiteral("bj-1"));
    EXPECT_EQ(found(NumberIsSQL(dialect, typed)), 1);
    EXPECT_EQ(found(QStringLiteral("(%1 OR %2)").arg(NumberIsSQL(dialect, typed), RedCopyNumberIsSQL(typed))),
              2);
    EXPECT_EQ(found(NumberLikeSQL(dialect, TSqlDialect::QuoteStr(QStringLiteral("bj-%")))), 2);
    // A wildcard escaped in the pattern is taken as it stands.
    EXPECT_EQ(found(NumberLikeSQL(dialect, TSqlDialect::QuoteStr(QStringLiteral("BJ\\_%")))), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, NumberIndexTest, BothEngines(), EngineName);

} // namespace
} // namespace zq::test
