// Literals, batches and queries of the book's statement interface against real databases.
#include "support/BookFixture.h"

#include <cmath>
#include <iterator>

#include "accountbook/DataConn.h"
#include "accountbook/DbConnection.h"
#include "framework/comm/BoundStatement.h"
#include "framework/comm/DateTime.h"
#include "framework/comm/SqlDialect.h"
#include "framework/opclass/GuardedBatch.h"

namespace zq::test {
namespace {

// A fixed key, so that the tests below can spell out the exact text of its literal. Rows that need
// a key of their own take Guid::create(), because IID must not repeat.
const Guid kDoc = Guid::literal("{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}");

// An insert with its values written in as literals, for the tests of text batches.
QString literalInsert(const QString &table, const QStringList &names, const QStringList &literals)
{
    // The three-argument arg() fills its markers in one pass, so a literal that itself contains %1
    // or %2 is not expanded a second time. Nothing is quoted here: the caller passes texts through
    // QuoteStr() and keys through GuidToSQL() first.
    return QStringLiteral("insert into %1(%2) values (%3);")
        .arg(table, names.join(QLatin1Char(',')), literals.join(QLatin1Char(',')));
}

// ---- Batch splitting (engine-free) --------------------------------------------------------

struct SplitCase
{
    const char *name;
    QString text;
    // The pieces in the order in which they stand in the text, without their separators. An empty
    // list means that there is nothing to run.
    QStringList expected;
};

// Needs no database, since SplitBatch depends only on the text and the separator. The cases hold
// two sets of rules: where a separator counts, and which pieces are long enough to be taken for a
// statement.
TEST(SplitBatch, FindsStatementsOnlyOutsideQuotesAndComments)
{
    const QString sep = QStringLiteral("\r\r\n");
    const QString a = QStringLiteral("update T set a=1 where b=2");
    const QString b = QStringLiteral("delete from T where c=3");
    // The value holds the separator twice, the second time right after a doubled quote. A splitter
    // that took the doubled quote for the end of the value would cut the statement there.
    const QString quoted = QStringLiteral("insert into T(x) values ('one\r\r\ntwo;''\r\r\n')");
    // The apostrophe stands in a comment and must not open a string. If it did, the separator
    // after it would count as part of a value and b would never be split off.
    const QString commented = QStringLiteral("update T set a=1 -- it's a note");
    // The limit of 13 characters works on pieces and on the whole text. With a short piece beside
    // a long one, only the long one stays. With short pieces alone the whole text is kept if it is
    // long enough: 7 + 3 + 3 gives exactly 13 for "abcdefg", the separator and "hij". The 9
    // characters of "select 1 " and the 6 of two separators stay below the limit and give nothing.
    const SplitCase cases[] = {
        {"two terminated", a + sep + b + sep, {a, b}},
        {"separator inside a value", quoted + sep + b + sep, {quoted, b}},
        {"separator in a quoted name",
         QStringLiteral("select [x\r\r\ny] from T") + sep,
         {QStringLiteral("select [x\r\r\ny] from T")}},
        {"quote inside a comment", commented + sep + b + sep, {commented, b}},
        {"blank pieces dropped", sep + a + sep + sep + QStringLiteral("  ") + sep, {a}},
        {"one statement without separator", a, {a}},
        {"statement after the last separator also runs", a + sep + b, {a, b}},
        {"short first piece: only the long one", QStringLiteral("x") + sep + b, {b}},
        {"all pieces short: the whole text",
         QStringLiteral("abcdefg") + sep + QStringLiteral("hij"),
         {QStringLiteral("abcdefg") + sep + QStringLiteral("hij")}},
        {"shorter than 13", QStringLiteral("select 1 "), {}},
        {"only separators", sep + sep, {}},
        {"empty", QString(), {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SplitBatch(c.text, sep), c.expected) << c.name;
}

// Both wildcards and the backslash itself get a backslash before them, so the 7 characters of the
// input become 10. Without the doubled backslash, one that stands in the text would be read as
// escaping the character after it.
TEST(EscapeLike, MakesWildcardsLiteral)
{
    EXPECT_EQ(EscapeLike(QStringLiteral("a%b_c\\d")), QStringLiteral("a\\%b\\_c\\\\d"));
}

// ---- Literals -----------------------------------------------------------------------------

TEST_P(BookTest, DialectLiteralsAreTheFileEngineForms)
{
    if (GetParam() != Engine::Sqlite)
        GTEST_SKIP() << "the server engine's forms are checked with the server book";
    // Checked with ASSERT because the forms expected below hold for this engine alone; with
    // another one the rest would fail line after line and say nothing new.
    ASSERT_EQ(book().GetSqlEngine(), TSqlEngine::File);
    const auto t = *TDateTime::encode(2024, 3, 5, 14, 7, 9, 45);
    EXPECT_EQ(conn().GetDialect().GuidToSQL(kDoc),
              QStringLiteral("'{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}'"));
    // The 45 milliseconds must be padded to three digits. Written as .45 they would mean 450
    // milliseconds.
    EXPECT_EQ(conn().GetDialect().DateTimeToSQL(t), QStringLiteral("'2024-03-05 14:07:09.045'"));
    // True is -1 here but 1 on the server, so SQL text has to take its Booleans from the dialect
    // and not write a number itself.
    EXPECT_EQ(conn().GetDialect().BoolToSQL(true), QStringLiteral("-1"));
    EXPECT_EQ(conn().GetDialect().BoolToSQL(false), QStringLiteral("0"));
    // Each quote in the text is doubled and one pair goes round the whole. For ''a' the two quotes
    // before the a become four, five with the opening one, and the one after it becomes two, three
    // with the closing one. An empty text gives an empty pair of quotes.
    for (const auto &[text, quoted] : {std::pair{"O'Brien", "'O''Brien'"},
                                       {"", "''"},
                                       {"'", "''''"},
                                       {"''a'", "'''''a'''"},
                                       {"配件'号", "'配件''号'"}})
        EXPECT_EQ(TSqlDialect::QuoteStr(QString::fromUtf8(text)), QString::fromUtf8(quoted)) << text;
    EXPECT_EQ(conn().IifEqualSQL("a", "b", "c", "d"), QStringLiteral("IIF(a=b,c,d)"));
    // An empty statement leaves no trace in the result, not even a separator, while the last
    // statement gets its separator like the others.
    EXPECT_EQ(conn().JoinStatements({"s1", "", "s2"}), QStringLiteral("s1\r\r\ns2\r\r\n"));
    // For a text needed in one place only, the caller gives both forms, the file engine's first,
    // and gets back the one for the book's engine.
    EXPECT_EQ(book().SelectSQL("file", "server"), QStringLiteral("file"));
}

// The earlier date comes first whichever way round it is given, numbered after the values the
// statement already has.
TEST(BetweenDatesBound, PutsTheEarlierDateFirstAfterTheValuesBefore)
{
    const auto t = *TDateTime::encode(2024, 3, 5, 14, 7, 9, 45);
    const auto later = *TDateTime::encode(2024, 3, 6);
    // In order, reversed and equal. Equal dates matter as well: both bounds are still added, and
    // between with the same moment twice matches just that moment.
    for (const auto &[first, second] : {std::pair{t, later}, {later, t}, {t, t}}) {
        // One value is already in the list, so the dates must become $2 and $3. Numbering from $1
        // would compare the column with "before".
        QVariantList values{QStringLiteral("before")};
        // The text starts with a space so that it can be appended directly to SQL that ends in
        // "and". The dates are not in the text; they are appended to the list passed in.
        EXPECT_EQ(BetweenDatesBound(QStringLiteral("VrDate"), first, second, values),
                  QStringLiteral(" VrDate between $2 and $3"));
        ASSERT_EQ(values.size(), 3);
        EXPECT_EQ(values[1].value<TDateTime>(), first < second ? first : second);
        EXPECT_EQ(values[2].value<TDateTime>(), first < second ? second : first);
    }
}

// The literals must compare correctly with the template's columns, not merely look right.
TEST_P(BookTest, LiteralsCompareWithTheTemplateColumns)
{
    const Guid id = Guid::create();
    // Close to the end of a month and with 999 milliseconds, so that any rounding of the stored
    // moment would show as another second.
    const auto when = *TDateTime::encode(2024, 1, 31, 23, 59, 58, 999);
    exec(QStringLiteral("insert into DbValue(IID,FdName,BoolValue,DateValue,CurrValue,IIDValue) values "
                        "(%1,'n',%2,%3,%4,%5);")
             .arg(conn().GetDialect().GuidToSQL(id), conn().GetDialect().BoolToSQL(true),
                  conn().GetDialect().DateTimeToSQL(when), Currency::fromRaw(123456789).toString(),
                  conn().GetDialect().GuidToSQL(kDoc)));

    // Limits the following queries to the one row just written, so a count of 1 means that the
    // other condition matched and 0 that it did not.
    const QString byId = " where IID=" + conn().GetDialect().GuidToSQL(id);
    EXPECT_EQ(count("select count(*) from DbValue" + byId +
                    " and BoolValue=" + conn().GetDialect().BoolToSQL(true)),
              1);
    // The counter-check to the query above: a comparison that let every value pass would give 1
    // here too.
    EXPECT_EQ(count("select count(*) from DbValue" + byId +
                    " and BoolValue=" + conn().GetDialect().BoolToSQL(false)),
              0);
    EXPECT_EQ(
        count("select count(*) from DbValue" + byId + " and IIDValue=" + conn().GetDialect().GuidToSQL(kDoc)),
        1);
    // Equality, not a range, so the stored moment and the literal must agree to the millisecond.
    EXPECT_EQ(count("select count(*) from DbValue" + byId +
                    " and DateValue=" + conn().GetDialect().DateTimeToSQL(when)),
              1);
    const auto dayStart = *TDateTime::encode(2024, 1, 31),
               dayEnd = *TDateTime::encode(2024, 1, 31, 23, 59, 59, 999);
    // The key is $1, and its value is the list's only one so far, so the dates that follow become
    // $2 and $3. The text ends in "and" because BetweenDatesBound adds its own leading space.
    TBoundStatement inDay{QStringLiteral("select count(*) from DbValue where IID=$1 and"),
                          {QVariant::fromValue(id)}};
    // The end of the day is passed first on purpose. Left in that order, between 23:59:59.999 and
    // 00:00 could match no row; the count of 1 shows that the dates were put in order.
    inDay.Sql += BetweenDatesBound(QStringLiteral("DateValue"), dayEnd, dayStart, inDay.Values);
    EXPECT_EQ(value(inDay).toInt(), 1);
    // Runs the if-equal form on a real column, so a GUID literal has to compare with the stored
    // key inside an expression as well as in a where clause.
    EXPECT_EQ(value("select " +
                    conn().IifEqualSQL("IIDValue", conn().GetDialect().GuidToSQL(kDoc), "'yes'", "'no'") +
                    " from DbValue" + byId)
                  .toString(),
              QStringLiteral("yes"));

    // Read back: a date-time exactly, money exactly, a Boolean as a Boolean.
    Ref<IRecordset> rs = conn().OpenRecordset("select DateValue,CurrValue,BoolValue from DbValue" + byId);
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(TDateTime::fromQDateTime(rs->Value(0).toDateTime()), when);
    EXPECT_EQ(currencyFromVariant(rs->Value(1)), Currency::fromRaw(123456789));
    // The name is written in lower case although the query says BoolValue, so a column is found
    // whatever the case. The value must be a Boolean true and not the number stored for it.
    EXPECT_EQ(rs->Value("boolvalue"), QVariant(true));
}

// Values from outside go through the literal functions and come back as they were typed.
TEST_P(BookTest, HostileTextsRoundTripUnchanged)
{
    // Each text holds something that a literal, the splitter or the engine could misread: quotes,
    // backslashes, the openers of both kinds of comment, semicolons, the file engine's separator,
    // characters beyond ASCII, and 200004 characters ending in a quoted word. Backslashes must
    // stay ordinary characters on both engines.
    const QStringList texts = {
        QStringLiteral("O'Brien's ''quoted'' text"),
        QStringLiteral("back\\slash\\' and \\\\"),
        QStringLiteral("-- not a comment"),
        QStringLiteral("a;b; drop table DbValue;"),
        QStringLiteral("'); delete from DbValue; --"),
        QStringLiteral("line\r\r\nbreak\r\r\n"),
        QStringLiteral("配件进销存 汉字 ∑ 😀"),
        QStringLiteral("/* open comment"),
        QString(200000, QLatin1Char('x')) + QStringLiteral("'end"),
    };
    for (const QString &text : texts) {
        const Guid id = Guid::create();
        // Through a batch, so that the splitter meets the text too.
        ASSERT_EQ(conn().ExecuteBatch(conn().JoinStatements(
                      {literalInsert("DbValue", {"IID", "FdName", "StrValue"},
                                     {conn().GetDialect().GuidToSQL(id), TSqlDialect::QuoteStr(text),
                                      TSqlDialect::QuoteStr(text)}),
                       QStringLiteral("update DbValue set XmlValue=%1 where IID=%2;")
                           .arg(TSqlDialect::QuoteStr(text), conn().GetDialect().GuidToSQL(id))})),
                  S_OK)
            << text.left(40).toStdString();
        // The row is looked up by the text and not by its key, so the literal has to work in a
        // comparison too.
        Ref<IRecordset> rs = conn().OpenRecordset(
            "select FdName,StrValue,XmlValue from DbValue where FdName=" + TSqlDialect::QuoteStr(text));
        ASSERT_FALSE(rs->Eof()) << text.left(40).toStdString();
        // The text went into three columns, and each must give back all of it, neither cut nor
        // changed.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(rs->Value(i).toString(), text);
    }
    // The rows of the earlier rounds must all still be there. Had the text with "delete from
    // DbValue" run as SQL, rows would be gone.
    EXPECT_EQ(count("select count(*) from DbValue"), texts.size());
}

TEST_P(BookTest, TextWithNulIsRefusedAndNothingIsWritten)
{
    // A C string ends at its first NUL, so SQL passed on that way would stop in the middle of the
    // literal. The whole statement has to be refused, or a shortened text might be stored.
    const QString text = QStringLiteral("before") + QChar(0) + QStringLiteral("after");
    const QString insert =
        literalInsert("DbValue", {"IID", "FdName"},
                      {conn().GetDialect().GuidToSQL(Guid::create()), TSqlDialect::QuoteStr(text)});
    int rows = 7;
    EXPECT_EQ(conn().ExecuteSQL(insert, rows), E_FAIL);
    // The batch path must refuse the text just as the single statement does, since a caller may
    // use either.
    EXPECT_EQ(conn().ExecuteBatch(conn().JoinStatements({insert})), E_FAIL);
    // Shows that no row was written with only "before" in it.
    EXPECT_EQ(count("select count(*) from DbValue"), 0);
}

// ---- Dialects -----------------------------------------------------------------------------

// Every text of a dialect, in the order of the table below.
QStringList DialectTexts(const TSqlDialect &d)
{
    // Entries are matched with the table by their index, so a new text has to go in at the same
    // place in both. The calls and their arguments are the same for both engines; only the dialect
    // differs.
    return {
        d.GuidToSQL(kDoc),
        d.DateTimeToSQL(*TDateTime::encode(2024, 3, 5, 14, 7, 9, 45)),
        d.BoolToSQL(true),
        d.BoolToSQL(false),
        d.QuoteStr("O'Brien"),
        d.NowSQL(),
        d.TextCastSQL("SN"),
        d.IifEqualSQL("a", "b", "c", "d"),
        d.LimitSQL(3),
        d.SavedQuerySQL("Fn_PayAbleProvider"),
        d.BeginWriteSQL(),
        d.Separator(),
        d.JoinStatements({"s1", "", "s2;"}),
        d.Select("file", "server"),
    };
}

// Needs no database: both dialects come from TSqlDialect::Of() and are compared with fixed texts.
// Whether an engine accepts these texts is the matter of DialectTextsRunOnTheEngine. On the server
// a saved query is a function call followed by its own name as alias, so the rest of a query can
// refer to it by one name on both engines.
TEST(SqlDialect, TextsOfBothEngines)
{
    struct Case
    {
        // Says in a failure message which text was wrong, as the loop below knows only an index.
        const char *what;
        QString file, server;
    } const cases[] = {
        {"guid", "'{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}'", "'{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}'"},
        {"date-time", "'2024-03-05 14:07:09.045'", "TIMESTAMP '2024-03-05 14:07:09.045'"},
        {"true", "-1", "1"},
        {"false", "0", "0"},
        {"text", "'O''Brien'", "'O''Brien'"},
        {"now", "strftime('%Y-%m-%d %H:%M:%f','now','localtime')", "LOCALTIMESTAMP"},
        {"text cast", "SN", "SN::text"},
        {"if equal", "IIF(a=b,c,d)", "CASE a  WHEN b THEN c ELSE d  END"},
        {"limit", "limit 3", "limit 3"},
        {"saved query", "Fn_PayAbleProvider", "Fn_PayAbleProvider() Fn_PayAbleProvider"},
        {"begin write", "BEGIN IMMEDIATE", "BEGIN"},
        {"separator", "\r\r\n", "\r\n"},
        // Statements that lack the terminator get one on the server, so it never joins two of them.
        {"join", "s1\r\r\ns2;\r\r\n", "s1;\r\ns2;\r\n"},
        {"one-off", "file", "server"},
    };
    const TSqlDialect &file = TSqlDialect::Of(TSqlEngine::File);
    const TSqlDialect &server = TSqlDialect::Of(TSqlEngine::Server);
    // Makes sure that each dialect is the one asked for before its texts are compared with its
    // column.
    ASSERT_EQ(file.Engine(), TSqlEngine::File);
    ASSERT_EQ(server.Engine(), TSqlEngine::Server);
    const QStringList fileTexts = DialectTexts(file), serverTexts = DialectTexts(server);
    // Must stop the test when it fails, because the loop indexes cases with the length of
    // fileTexts and would run past the end of a shorter table. serverTexts needs no check: it
    // comes from the same function with the same number of entries.
    ASSERT_EQ(fileTexts.size(), std::size(cases));
    for (qsizetype i = 0; i < fileTexts.size(); ++i) {
        EXPECT_EQ(fileTexts[i], cases[i].file) << cases[i].what;
        EXPECT_EQ(serverTexts[i], cases[i].server) << cases[i].what;
    }
}

// The dialect's executable texts do on each engine what they promise.
TEST_P(BookTest, DialectTextsRunOnTheEngine)
{
    const TSqlDialect &d = conn().GetDialect();
    // The test's parameter, the connection and the book must name the same engine; otherwise the
    // texts below would be tried on a database they were not meant for.
    ASSERT_EQ(d.Engine(), GetParam() == Engine::Sqlite ? TSqlEngine::File : TSqlEngine::Server);
    ASSERT_EQ(book().GetSqlEngine(), d.Engine());
    // The date is taken as finished SQL and is not quoted here, so that an expression such as
    // NowSQL() can be passed as well as a literal. Name and text are plain values and are quoted
    // inside.
    auto insert = [&](const QString &name, const QString &str, const QString &date, double money = 0) {
        exec(literalInsert("DbValue", {"IID", "FdName", "StrValue", "DateValue", "CurrValue"},
                           {conn().GetDialect().GuidToSQL(Guid::create()), TSqlDialect::QuoteStr(name),
                            TSqlDialect::QuoteStr(str), date, QString::number(money)}));
    };
    // A day of March 2024. The parameter d hides the dialect of the same name, which the lambda
    // does not capture.
    const auto day = [](int d, int h = 0) { return *TDateTime::encode(2024, 3, d, h); };

    // Now: the database's local time, stored like any other moment.
    const TDateTime before = TDateTime::now();
    insert("now", "n", d.NowSQL());
    const QVariant stored = value("select DateValue from DbValue where FdName='now'");
    const auto now = TDateTime::fromQDateTime(stored.toDateTime());
    // A moment that could not be read back has no value to compare, so the test stops before now
    // is dereferenced.
    ASSERT_TRUE(now) << stored.toString().toStdString();
    // The values count days, so the difference times 86400 is in seconds. Up to a minute either
    // way is allowed for slow runs and rounding, while a time given in UTC on a machine one hour
    // away from it would be off by 3600.
    EXPECT_LT(std::abs(now->value - before.value) * 86400, 60.0);

    // Limit.
    insert("a", "a-old", d.DateTimeToSQL(day(1)), 12.5);
    insert("a", "a-new", d.DateTimeToSQL(day(3)));
    insert("a", "a-mid", d.DateTimeToSQL(day(2)));
    insert("b", "b-only", d.DateTimeToSQL(day(2)));
    QStringList firstTwo;
    ASSERT_EQ(
        conn().QueryStrings("select StrValue from DbValue order by StrValue " + d.LimitSQL(2), firstTwo),
        S_OK);
    // Sorted by StrValue the five rows are a-mid, a-new, a-old, b-only and n. They were inserted
    // in another order, so these two show that the limit is applied after the sorting.
    EXPECT_EQ(firstTwo, QStringList({"a-mid", "a-new"}));

    // A number compared as text; a saved query named in FROM; the if-equal form.
    EXPECT_EQ(count("select count(*) from DbValue where " + d.TextCastSQL("CurrValue") + " like '12.5%'"), 1);
    // No rows are expected from the saved query in this book. What counts is that the engine
    // accepts the text after "from" and runs it.
    EXPECT_EQ(count("select count(*) from " + d.SavedQuerySQL("Fn_PayAbleProvider")), 0);
    EXPECT_EQ(
        value("select " + d.IifEqualSQL("FdName", "'b'", "'yes'", "'no'") + " from DbValue where FdName='b'")
            .toString(),
        "yes");

    // A guarded write's transaction, rolled back.
    const qlonglong total = count("select count(*) from DbValue");
    int rows = 0;
    // Transaction control goes through ExecuteSQL like any other statement, and the transaction
    // stays open on this connection until the ROLLBACK below. If this text began nothing, the
    // delete would stand and the last count would be 0 instead of the 5 rows inserted above.
    ASSERT_EQ(conn().ExecuteSQL(d.BeginWriteSQL(), rows), S_OK);
    ASSERT_EQ(conn().ExecuteSQL("delete from DbValue", rows), S_OK);
    ASSERT_EQ(conn().ExecuteSQL("ROLLBACK", rows), S_OK);
    EXPECT_EQ(count("select count(*) from DbValue"), total);
}

// ---- Batches ------------------------------------------------------------------------------

TEST_P(BookTest, BatchRunsInOneTransaction)
{
    // Makes a new key on each call, so the rows of one batch never collide unless a test means
    // them to.
    auto insert = [&](const QString &name) {
        return literalInsert("DbValue", {"IID", "FdName"},
                             {conn().GetDialect().GuidToSQL(Guid::create()), TSqlDialect::QuoteStr(name)});
    };
    EXPECT_EQ(conn().ExecuteBatch(conn().JoinStatements({insert("a"), insert("b"), insert("c")})), S_OK);
    EXPECT_EQ(count("select count(*) from DbValue"), 3);

    // The second statement fails: the first is rolled back with it, the third never runs.
    const QString failing = QStringLiteral("insert into NoSuchTable(IID) values (1);");
    EXPECT_EQ(conn().ExecuteBatch(conn().JoinStatements({insert("d"), failing, insert("e")})), E_FAIL);
    // A duplicate key fails as well, after a row of the same batch was written.
    const Guid dup = Guid::create();
    // One text used twice in the batch: the first run stores the row and the second meets its key.
    const QString twice =
        literalInsert("DbValue", {"IID", "FdName"}, {conn().GetDialect().GuidToSQL(dup), "'f'"});
    EXPECT_EQ(conn().ExecuteBatch(conn().JoinStatements({twice, twice})), E_FAIL);
    // Still a, b and c: neither d and e from the batch with the missing table nor f from the one
    // with the double key.
    EXPECT_EQ(count("select count(*) from DbValue"), 3);

    // Nothing to run.
    EXPECT_EQ(conn().ExecuteBatch(QString()), S_FALSE);
    EXPECT_EQ(conn().ExecuteBatch(QStringLiteral("\r\r\n\r\r\n")), S_FALSE);
    // Valid SQL, but its 8 characters are below the 13 that the splitter asks for, so it counts as
    // nothing to run. S_FALSE tells this apart from a batch that ran and from one that failed.
    EXPECT_EQ(conn().ExecuteBatch(QStringLiteral("select 1")), S_FALSE);

    // The session is usable after a failed batch.
    EXPECT_EQ(conn().ExecuteBatch(conn().JoinStatements({insert("g")})), S_OK);
    // The three rows of the first batch and g.
    EXPECT_EQ(count("select count(*) from DbValue"), 4);
}

// A statement with bound values stores exactly what the same statement with the values written
// in as literals stores, compiled once however often it runs.
TEST_P(BookTest, BoundValuesStoreWhatTheirLiteralsStore)
{
    const auto when = *TDateTime::encode(2024, 1, 31, 23, 59, 58, 999);
    // Numbered placeholders stand for all seven columns, and the text is the same for each row;
    // only the list of values changes.
    const QString insert =
        QStringLiteral("insert into DbValue(IID,FdName,StrValue,BoolValue,DateValue,CurrValue,"
                       "IIDValue) values ($1,$2,$3,$4,$5,$6,$7)");
    // Besides quotes and a separator, the texts hold marks that engines use for parameters: $1,
    // ?1, :a and @b. Inside a value they must not be replaced. The last text is a null QString,
    // used again at the end of the test.
    const QStringList texts = {QStringLiteral("O'Brien's ''quoted'' $1 text"),
                               QStringLiteral("back\\slash\\' and \\\\ ?1 :a @b"),
                               QStringLiteral("'); delete from DbValue; --"),
                               QStringLiteral("line\r\r\nbreak 配件 😀"),
                               QString(200000, QLatin1Char('x')) + QStringLiteral("'end"),
                               QString()};
    const Currency amounts[] = {Currency::fromRaw(123456789), Currency::fromUnits(-7), Currency::fromRaw(1),
                                Currency::fromRaw(-5)};
    QList<TBoundStatement> bound;
    QStringList literal;
    for (int i = 0; i < texts.size(); ++i) {
        // The values vary with i so that few rows cover many forms: Booleans alternate, the first
        // row has no date, and the four amounts repeat. Row 5, for instance, has the null text,
        // false, a date and amounts[1].
        const QVariantList values{QVariant::fromValue(Guid::create()),
                                  QStringLiteral("b%1").arg(i),
                                  texts[i],
                                  i % 2 == 0,
                                  i == 0 ? QVariant() : QVariant::fromValue(when),
                                  QVariant::fromValue(amounts[i % 4]),
                                  QVariant::fromValue(kDoc)};
        bound.append({insert, values});
        // The second row differs from the first only in its key, which must be unique, and in its
        // name, which tells the two sets apart: b0 to b5 are bound, l0 to l5 are written as
        // literals.
        QVariantList same = values;
        same[0] = QVariant::fromValue(Guid::create());
        same[1] = QStringLiteral("l%1").arg(i);
        // InlineValues puts the values into the same statement as literals of the connection's
        // dialect, so both sets start from one text and one list of values.
        literal << InlineValues(conn().GetDialect(), {insert, same});
    }
    ASSERT_EQ(conn().ExecuteBound(bound), S_OK);
    ASSERT_EQ(conn().ExecuteBatch(conn().JoinStatements(literal)), S_OK);
    for (int i = 0; i < texts.size(); ++i) {
        Ref<IRecordset> b = conn().OpenRecordset(
            QStringLiteral(
                "select StrValue,BoolValue,DateValue,CurrValue,IIDValue from DbValue where FdName='b%1'")
                .arg(i));
        Ref<IRecordset> l = conn().OpenRecordset(
            QStringLiteral(
                "select StrValue,BoolValue,DateValue,CurrValue,IIDValue from DbValue where FdName='l%1'")
                .arg(i));
        ASSERT_FALSE(b->Eof());
        ASSERT_FALSE(l->Eof());
        for (int c = 0; c < 5; ++c) {
            EXPECT_EQ(b->Value(c), l->Value(c)) << i << " " << c;
            // Types are compared separately because QVariant can treat values of different types
            // as equal after a conversion, for example two kinds of number.
            EXPECT_EQ(b->Value(c).metaType(), l->Value(c).metaType()) << i << " " << c;
        }
        // Compared with the original as well, since two rows that were wrong in the same way would
        // still equal each other.
        EXPECT_EQ(b->Value(0).toString(), texts[i]);
        EXPECT_EQ(currencyFromVariant(b->Value(3)), amounts[i % 4]);
    }
    // Texts that look like parameters or comments are values, not SQL.
    QVariant found;
    EXPECT_EQ(conn().QueryBoundValue(
                  {QStringLiteral("select count(*) from DbValue where StrValue=$1"), {texts[1]}}, found),
              S_OK);
    // The text was stored once with bound values, in b1, and once as a literal, in l1.
    EXPECT_EQ(found.toInt(), 2);
    EXPECT_EQ(conn().QueryBoundValue(
                  {QStringLiteral("select StrValue from DbValue where FdName=$1"), {QStringLiteral("none")}},
                  found),
              S_FALSE);
    // Row b5 holds the null text. The row exists, so the answer is S_OK and not the S_FALSE given
    // above for a name that no row has.
    EXPECT_EQ(
        conn().QueryBoundValue(
            {QStringLiteral("select StrValue from DbValue where FdName=$1"), {QStringLiteral("b5")}}, found),
        S_OK);
    EXPECT_EQ(found.toString(), QString());
}

// A list of GUIDs bound as one value selects the rows of exactly its keys, whatever its length, with
// one text for every length (the server binds the list as one array, the file engine writes it in).
TEST_P(BookTest, ABoundListOfGuidsSelectsTheRowsOfItsKeys)
{
    const QString insert = QStringLiteral("insert into DbValue(IID,FdName) values ($1,$2)");
    QList<Guid> ids;
    QStringList names;
    QList<TBoundStatement> rows;
    // ids[i] belongs to the name g followed by i, which is how the cases below know the expected
    // names.
    for (int i = 0; i < 300; ++i) {
        ids << Guid::create();
        names << QStringLiteral("g%1").arg(i);
        rows << TBoundStatement{insert, {QVariant::fromValue(ids.last()), names.last()}};
    }
    ASSERT_EQ(conn().ExecuteBound(rows), S_OK);
    // Sorted as text to match "order by FdName", where g10 comes before g2. The rows were built
    // before this, so their keys keep the right names.
    names.sort();
    // The dialect writes the whole condition from the column and the placeholder. It is built
    // once, before the number of keys is known, and serves all the cases.
    const QString select = QStringLiteral("select FdName from DbValue where ") +
                           conn().GetDialect().InGuidsSQL(QStringLiteral("IID"), QStringLiteral("$1")) +
                           QStringLiteral(" order by FdName");
    const struct
    {
        const char *name;
        QList<Guid> asked;
        // The expected names in sorted order. A key asked for twice gives its row once, and a key
        // without a row adds nothing.
        QStringList found;
    } cases[] = {
        {"one", {ids[5]}, {QStringLiteral("g5")}},
        {"a key not stored, and one twice",
         {ids[7], Guid::create(), ids[2], ids[7]},
         {QStringLiteral("g2"), QStringLiteral("g7")}},
        {"every key", ids, names},
        {"none", {}, {}},
    };
    for (const auto &c : cases) {
        QStringList found;
        // The whole list is passed as a single value, $1. With an empty list the recordset must
        // open and stand at its end at once, so the loop body never runs.
        for (Ref<IRecordset> rs = conn().OpenBoundRecordset({select, {QVariant::fromValue(c.asked)}});
             !rs->Eof(); rs->Next())
            found << rs->Value(0).toString();
        EXPECT_EQ(found, c.found) << c.name;
    }
}

TEST_P(BookTest, AFailedBoundBatchRollsBackAndItsStatementsRunAgain)
{
    const QString insert = QStringLiteral("insert into DbValue(IID,FdName) values ($1,$2)");
    const Guid dup = Guid::create();
    // All rows share one statement text, so a failure in one batch and a success in the next
    // concern the very same statement.
    auto row = [&](const Guid &id, const char *name) {
        return TBoundStatement{insert, {QVariant::fromValue(id), QString::fromUtf8(name)}};
    };
    ASSERT_EQ(conn().ExecuteBound({row(dup, "a")}), S_OK);
    // The second row of the batch fails: the first goes with it.
    EXPECT_EQ(conn().ExecuteBound({row(Guid::create(), "b"), row(dup, "c")}), E_FAIL);
    // Here the statement itself cannot run, as its table does not exist, while in the batch above
    // only a value was refused.
    EXPECT_EQ(conn().ExecuteBound({{QStringLiteral("insert into NoSuchTable(IID) values ($1)"), {1}}}),
              E_FAIL);
    // A value with NUL is refused as a literal with NUL is.
    EXPECT_EQ(conn().ExecuteBound({{insert,
                                    {QVariant::fromValue(Guid::create()),
                                     QStringLiteral("x") + QChar(0) + QStringLiteral("y")}}}),
              E_FAIL);
    // Only the row stored at the start is left; none of the three failed calls added one.
    EXPECT_EQ(count("select count(*) from DbValue"), 1);
    // The same statement runs on after the failures, many times in one transaction.
    QList<TBoundStatement> many;
    for (int i = 0; i < 500; ++i)
        many << TBoundStatement{insert, {QVariant::fromValue(Guid::create()), QStringLiteral("m%1").arg(i)}};
    EXPECT_EQ(conn().ExecuteBound(many), S_OK);
    // The names start with m so that this count leaves out the row stored at the start.
    EXPECT_EQ(count("select count(*) from DbValue where FdName like 'm%'"), 500);
    // An empty list gives S_FALSE, as a text batch without statements does.
    EXPECT_EQ(conn().ExecuteBound({}), S_FALSE);
    // Values go to their numbers wherever these stand in the text.
    const Guid late = Guid::create();
    // FdName stands first in the text but takes $2, the second value, and IID takes $1. Values
    // handed out by position would put the key into the name.
    EXPECT_EQ(conn().ExecuteBound({{QStringLiteral("insert into DbValue(FdName,IID) values ($2,$1)"),
                                    {QVariant::fromValue(late), QStringLiteral("second first")}}}),
              S_OK);
    EXPECT_EQ(value(QStringLiteral("select FdName from DbValue where IID=%1")
                        .arg(conn().GetDialect().GuidToSQL(late))),
              QStringLiteral("second first"));
}

// A count through conn() proves no commit, because a session also sees its own uncommitted rows.
// Only a second session shows that the batch was really committed.
TEST_P(BookTest, CommittedBatchIsSeenByAnotherSession)
{
    Ref<TSqlAccountBookElement> other = openAnother();
    Ref<ISqlDataConn> otherConn = other->GetSqlDataConn();
    EXPECT_EQ(conn().ExecuteBatch(conn().JoinStatements({literalInsert(
                  "DbValue", {"IID", "FdName"}, {conn().GetDialect().GuidToSQL(Guid::create()), "'x'"})})),
              S_OK);
    QVariant n;
    EXPECT_EQ(otherConn->QueryValue("select count(*) from DbValue", n), S_OK);
    EXPECT_EQ(n.toInt(), 1);
    other->Close();
}

// ---- Guarded batches ----------------------------------------------------------------------

TEST_P(BookTest, GuardedBatchWritesWholeOrNothing)
{
    // Takes the key from the caller, so that a case can pass the key of a stored row and provoke a
    // duplicate.
    auto insert = [&](const QString &name, const Guid &id) {
        return literalInsert("DbValue", {"IID", "FdName"},
                             {conn().GetDialect().GuidToSQL(id), TSqlDialect::QuoteStr(name)});
    };
    // No row is ever named "none", so this update runs without error but changes nothing, which is
    // what makes a MustChange step refuse the batch.
    const QString noRow = QStringLiteral("update DbValue set FdName='x' where FdName='none';");
    // The key of the row "first", which stays stored through the whole test. Inserting it again is
    // how the cases get a Duplicate.
    const Guid taken = Guid::create();
    const QString first = insert(QStringLiteral("first"), taken);
    // Rows given with their values run after their step's text, in the same transaction.
    auto bound = [](const char *name, const Guid &id) {
        return TBoundStatement{QStringLiteral("insert into DbValue(IID,FdName) values ($1,$2)"),
                               {QVariant::fromValue(id), QString::fromUtf8(name)}};
    };
    // Stores the row that the later counts build on. The second step has neither text nor rows and
    // must not spoil the outcome.
    ASSERT_EQ(RunGuardedBatch(&conn(), {{TBatchStep::Run, first}, {TBatchStep::Run, QString()}}),
              TBatchOutcome::Done);
    struct Case
    {
        const char *name;
        QList<TBatchStep> steps;
        TBatchOutcome outcome;
    };
    // The outcomes separate what a caller has to treat differently: Changed when a guard changed
    // no row or counted 0, Duplicate when a key is already taken, Failed for another error such as
    // a missing table. In the last case the guard sets "first" to the value it already has; the
    // row still counts as changed, so the batch goes on.
    const Case cases[] = {
        {"a guard that changes nothing after a write",
         {{TBatchStep::Run, insert("a", Guid::create())}, {TBatchStep::MustChange, noRow}},
         TBatchOutcome::Changed},
        {"a guard that changes nothing first",
         {{TBatchStep::MustChange, noRow}, {TBatchStep::Run, insert("b", Guid::create())}},
         TBatchOutcome::Changed},
        {"a count of 0 after a write",
         {{TBatchStep::Run, insert("c", Guid::create())},
          {TBatchStep::MustCount, QStringLiteral("select count(*) from DbValue where FdName='none'")}},
         TBatchOutcome::Changed},
        {"a failing last statement",
         {{TBatchStep::Run, insert("d", Guid::create())},
          {TBatchStep::Run, QStringLiteral("insert into NoSuchTable(IID) values (1);")}},
         TBatchOutcome::Failed},
        {"a taken key in the last statement",
         {{TBatchStep::Run, insert("e", Guid::create())}, {TBatchStep::Run, insert("f", taken)}},
         TBatchOutcome::Duplicate},
        {"a taken key in a row given with its values",
         {{TBatchStep::Run, insert("h", Guid::create()), {bound("h", Guid::create()), bound("h", taken)}}},
         TBatchOutcome::Duplicate},
        {"rows given with their values and a guard that changes nothing",
         {{TBatchStep::Run, QString(), {bound("i", Guid::create())}}, {TBatchStep::MustChange, noRow}},
         TBatchOutcome::Changed},
        {"only rows given with their values",
         {{TBatchStep::Run, QString(), {bound("g", Guid::create())}}},
         TBatchOutcome::Done},
        {"a count first, then the writes",
         {{TBatchStep::MustCount, QStringLiteral("select count(*) from DbValue")},
          {TBatchStep::MustChange, QStringLiteral("update DbValue set FdName='first' where FdName='first';")},
          {TBatchStep::Run, insert("g", Guid::create())}},
         TBatchOutcome::Done},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(RunGuardedBatch(&conn(), c.steps), c.outcome) << c.name;
        // Nothing of a refused batch stays (a transaction left open would show its rows here).
        EXPECT_EQ(count("select count(*) from DbValue"), c.outcome == TBatchOutcome::Done ? 2 : 1) << c.name;
        // Both cases that end in Done name their row g. Removing it brings the table back to the
        // single row "first", so each case starts from the same state and their order does not
        // matter.
        exec(QStringLiteral("delete from DbValue where FdName='g'"));
    }
    // Only a count to check: nothing to write, nothing begun.
    EXPECT_EQ(RunGuardedBatch(&conn(), {{TBatchStep::MustCount, QStringLiteral("select 1")}}),
              TBatchOutcome::Empty);
    Ref<TSqlAccountBookElement> other = openAnother();
    QVariant n;
    ASSERT_EQ(other->GetSqlDataConn()->QueryValue(QStringLiteral("select count(*) from DbValue"), n), S_OK);
    // Another session sees just "first", so that row was committed and the cases left nothing
    // behind.
    EXPECT_EQ(n.toInt(), 1);
    other->Close();
}

// On the server a guarded batch is one exchange: BEGIN travels with its first write and COMMIT
// with its last statement, so that a posting does not wait for the server three times.
TEST_P(BookTest, GuardedBatchIsOneExchangeWithTheServer)
{
    if (GetParam() != Engine::Postgres)
        GTEST_SKIP() << "the file engine takes its write lock before the batch is built";
    // The server process of this session, read before the batch so that the other session can find
    // it in pg_stat_activity.
    const qlonglong pid = value(QStringLiteral("select pg_backend_pid()")).toLongLong();
    // The transaction began with the message that wrote the row.
    const QString insert =
        literalInsert("DbValue", {"IID", "FdName"},
                      {conn().GetDialect().GuidToSQL(Guid::create()),
                       QStringLiteral("case when transaction_timestamp() = statement_timestamp() then "
                                      "'with the write' else 'before it' end")});
    // Rows given with their values travel in the same message.
    const TBoundStatement bound{QStringLiteral("insert into DbValue(IID,FdName) values ($1,$2)"),
                                {QVariant::fromValue(Guid::create()), QStringLiteral("bound")}};
    // The insert stores how its own transaction began: transaction_timestamp() equals
    // statement_timestamp() only during the first message of a transaction. With BEGIN sent on its
    // own, the row would read "before it".
    ASSERT_EQ(RunGuardedBatch(&conn(), {{TBatchStep::Run, insert, {bound}}}), TBatchOutcome::Done);
    // The question must come from another session. Asked over the same connection,
    // pg_stat_activity would show the asking query itself.
    Ref<TSqlAccountBookElement> other = openAnother();
    QVariant last;
    ASSERT_EQ(other->GetSqlDataConn()->QueryValue(
                  QStringLiteral("select query from pg_stat_activity where pid = %1").arg(pid), last),
              S_OK);
    other->Close();
    const QString sent = last.toString().trimmed();
    // The last text sent must hold everything from BEGIN to COMMIT, with the bound row's name
    // written in as a literal. PostgreSQL cuts long texts in this view, at 1024 bytes by default,
    // so the batch has to stay short for its end to be seen.
    EXPECT_TRUE(sent.startsWith(QLatin1String("BEGIN")) && sent.endsWith(QLatin1String("COMMIT;")) &&
                sent.contains(QLatin1String("'bound'")))
        << sent.toStdString();
    EXPECT_EQ(value(QStringLiteral("select FdName from DbValue where FdName <> 'bound'")).toString(),
              QStringLiteral("with the write"));
    EXPECT_EQ(count("select count(*) from DbValue where FdName = 'bound'"), 1);
}

// On the server the row a batch stored comes back in the message that commits it. What is read
// back is read inside the transaction: rows come only with a commit that happened, and a read or a
// commit that fails rolls the whole batch back.
TEST_P(BookTest, GuardedBatchReadsBackWithItsCommitOrNotAtAll)
{
    if (GetParam() != Engine::Postgres)
        GTEST_SKIP() << "the file engine's caller reads after the commit";
    // A row that may not stay is refused only at the commit, after the read-back answered.
    exec(QStringLiteral(
        "create function Fn_RefuseLate() returns trigger language plpgsql as $$ begin if new.FdName = 'late' "
        "then raise exception 'refused at the commit'; end if; return null; end $$;"
        "create constraint trigger TR_RefuseLate after insert on DbValue deferrable initially deferred "
        "for each row execute function Fn_RefuseLate();"));
    // This row is stored before the cases run, so a batch that inserts its key again fails at the
    // write, and its read-back must not hand out the old row.
    const Guid taken = Guid::create();
    exec(QStringLiteral("insert into DbValue(IID,FdName) values (%1,'taken')")
             .arg(conn().GetDialect().GuidToSQL(taken)));
    // The default argument is evaluated anew on each call, so every insert without a given key
    // gets a fresh one.
    auto insert = [&](const char *name, const Guid &id = Guid::create()) {
        return literalInsert("DbValue", {"IID", "FdName"},
                             {conn().GetDialect().GuidToSQL(id), TSqlDialect::QuoteStr(QLatin1String(name))});
    };
    // Selects IID first and FdName second; the check of the answer reads the name from column 1.
    auto readOf = [&](const char *name) {
        return QStringLiteral("select IID, FdName from DbValue where FdName=%1")
            .arg(TSqlDialect::QuoteStr(name));
    };
    // NoRows means that the caller gets no recordset at all, Empty one that is already at its end,
    // and TheRow one that stands on the stored row. A caller must therefore test for null before
    // Eof().
    enum Answer { NoRows, Empty, TheRow };
    struct Case
    {
        // The name that the row read back must carry; it is used only where the answer is TheRow.
        const char *name, *fdName;
        QList<TBatchStep> steps;
        TBatchOutcome outcome;
        Answer answer;
    };
    const Case cases[] = {
        {"the stored row, not an earlier query's",
         "a",
         {{TBatchStep::Run, insert("a") + QStringLiteral("select 'not this', 'nor this';")},
          {TBatchStep::ReadBack, readOf("a")}},
         TBatchOutcome::Done,
         TheRow},
        {"a read that finds nothing",
         "b",
         {{TBatchStep::Run, insert("b")}, {TBatchStep::ReadBack, readOf("x")}},
         TBatchOutcome::Done,
         Empty},
        {"a read that gives no rows",
         "c",
         {{TBatchStep::Run, insert("c")},
          {TBatchStep::ReadBack, QStringLiteral("update DbValue set StrValue='r' where FdName='c'")}},
         TBatchOutcome::Done,
         NoRows},
        {"a read that fails",
         "d",
         {{TBatchStep::Run, insert("d")},
          {TBatchStep::ReadBack, QStringLiteral("select IID from NoSuchTable")}},
         TBatchOutcome::Failed,
         NoRows},
        {"a commit that fails after the read",
         "late",
         {{TBatchStep::Run, insert("late")}, {TBatchStep::ReadBack, readOf("late")}},
         TBatchOutcome::Failed,
         NoRows},
        {"a write that fails before the read",
         "taken",
         {{TBatchStep::Run, insert("taken", taken)}, {TBatchStep::ReadBack, readOf("taken")}},
         TBatchOutcome::Duplicate,
         NoRows},
        // A guard's changed rows are its own statement's: COMMIT goes alone and the caller reads.
        {"a guard last",
         "e",
         {{TBatchStep::Run, insert("e")},
          {TBatchStep::MustChange, QStringLiteral("update DbValue set StrValue='g' where FdName='e'")},
          {TBatchStep::ReadBack, readOf("e")}},
         TBatchOutcome::Done,
         NoRows},
    };
    for (const Case &c : cases) {
        // The rows of finished cases stay in the table, so each case is measured by the difference
        // from this count.
        const qlonglong before = count(QStringLiteral("select count(*) from DbValue"));
        // Starts with a recordset from another query, so that a batch without an answer has to
        // clear it. Otherwise the caller would take old rows for the result.
        Ref<IRecordset> rows = conn().OpenRecordset(QStringLiteral("select 'stale'"));
        // This form gets its steps from a function that fills the list and returns true to go on.
        // The recordset passed last receives the answer of the ReadBack step.
        const TBatchOutcome outcome = RunGuardedBatch(
            &conn(),
            [&](QList<TBatchStep> &steps) {
                steps = c.steps;
                return true;
            },
            &rows);
        EXPECT_EQ(outcome, c.outcome) << c.name;
        EXPECT_EQ(rows != nullptr, c.answer != NoRows) << c.name;
        // Tests the expected answer too, so that a recordset left over by mistake fails once above
        // and is not examined further.
        if (rows && c.answer != NoRows) {
            EXPECT_EQ(rows->Eof(), c.answer == Empty) << c.name;
            if (c.answer == TheRow && !rows->Eof()) {
                // In the first case the step's own select would give "nor this" in this column, so
                // the name shows that the answer belongs to the ReadBack step.
                EXPECT_EQ(rows->Value(1).toString(), QLatin1String(c.fdName)) << c.name;
            }
        }
        // Stored exactly when done, and no transaction left open.
        EXPECT_TRUE(value(QStringLiteral("select txid_current_if_assigned() is null")).toBool()) << c.name;
        EXPECT_EQ(count(QStringLiteral("select count(*) from DbValue")) - before,
                  c.outcome == TBatchOutcome::Done ? 1 : 0)
            << c.name;
    }
}

// ---- Queries ------------------------------------------------------------------------------

TEST_P(BookTest, QueriesAnswerAsSpecified)
{
    QVariant v = QStringLiteral("untouched");
    // Without a row QueryValue leaves the variable as it was, so a caller can put a default into
    // it beforehand. QueryValueOrNull sets it to null instead.
    EXPECT_EQ(conn().QueryValue("select FdName from DbValue", v), S_FALSE);
    EXPECT_EQ(v.toString(), QStringLiteral("untouched"));
    EXPECT_EQ(conn().QueryValueOrNull("select FdName from DbValue", v), S_FALSE);
    // Null but valid: the value stands for a database NULL, unlike the invalid variant that a
    // missing column gives below.
    EXPECT_TRUE(v.isValid() && v.isNull());

    EXPECT_EQ(conn().QueryValue("select nothing from nowhere", v), E_FAIL);
    EXPECT_EQ(conn().QueryValueOrNull("select nothing from nowhere", v), E_FAIL);
    EXPECT_TRUE(v.isNull());
    int rows = 5;
    EXPECT_EQ(conn().ExecuteSQL("update nowhere set a=1", rows), E_FAIL);
    // Errors are reported in two ways: QueryValue and ExecuteSQL return E_FAIL, while
    // OpenRecordset and QueryStrings throw SqlError. A caller that looks only at the return code
    // would miss the second kind.
    EXPECT_THROW(conn().OpenRecordset("select nothing from nowhere"), SqlError);
    QStringList lines{"old"};
    EXPECT_THROW(conn().QueryStrings("select nothing from nowhere", lines), SqlError);
    // One query is one statement: a second one is refused, not silently skipped.
    EXPECT_THROW(conn().OpenRecordset("select 1; delete from DbValue"), SqlError);

    exec("insert into DbValue(IID,FdName,StrValue) values ('{1}','b','x'),('{2}','a',NULL)");
    EXPECT_EQ(conn().ExecuteSQL("update DbValue set StrValue='y'", rows), S_OK);
    // Both rows count as changed, including the one whose StrValue was NULL.
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(conn().QueryStrings("select StrValue from DbValue order by FdName", lines), S_OK);
    // The result replaces the list's content: "old" is gone.
    EXPECT_EQ(lines, (QStringList{"y", "y"}));
    exec("update DbValue set StrValue=NULL where FdName='a'");
    conn().QueryStrings("select StrValue from DbValue order by FdName", lines);
    // NULL comes back as an empty string and is not left out, so the entries still match the rows
    // one to one: first a with NULL, then b with y.
    EXPECT_EQ(lines, (QStringList{"", "y"}));

    // Null keeps the column's type; a missing column is Empty.
    Ref<IRecordset> rs =
        conn().OpenRecordset("select StrValue,DateValue,BoolValue from DbValue where FdName='a'");
    ASSERT_FALSE(rs->Eof());
    EXPECT_TRUE(rs->Value(0).isNull());
    // The date was never set, yet its type is that of a date-time column, so code that looks at
    // the type needs no special case for NULL.
    EXPECT_EQ(rs->Value(1).metaType(), QMetaType::fromType<QDateTime>());
    EXPECT_TRUE(rs->Value(1).isNull());
    // The query has the columns 0 to 2. Asking for column 3 gives an invalid variant and no
    // exception.
    EXPECT_FALSE(rs->Value(3).isValid());
    EXPECT_EQ(rs->FieldIndex("datevalue"), 1);
    rs->Next();
    // Only one row is named a, so a single Next() reaches the end.
    EXPECT_TRUE(rs->Eof());
}

} // namespace
} // namespace zq::test
