// Lists whose rows are kept as the values read and made into elements when asked for: the values
// come back as the statement gave them, the cells are those of a list that makes every row at
// once, only the rows asked for are made, and a re-read or a dropped list releases its rows.
#include "support/Fakes.h"
#include "support/OpFixture.h"
#include "support/SearchHits.h"
#include "framework/comm/DateTime.h"
#include "framework/comm/ListReading.h"
#include "framework/opclass/BaseElement.h"
#include "framework/opclass/DBCollection.h"
#include "framework/opclass/StoredRows.h"

#include <algorithm>
#include <functional>

#include <QCoreApplication>
#include <QDateTime>

#include <ctime>
#include <QElapsedTimer>
#include <QSet>

namespace zq::test {
namespace {

// A recordset over rows given in the test.
class TableRecordset : public TInterfacedObject, public IRecordset
{
    ZQ_INTERFACES(TInterfacedObject, IRecordset)
public:
    TableRecordset(QStringList names, QList<QVariantList> rows)
        : names(std::move(names)), rows(std::move(rows))
    {}
    bool Eof() override { return at >= rows.size(); }
    void Next() override { ++at; }
    int FieldCount() override { return int(names.size()); }
    QString FieldName(int i) override { return names.value(i); }
    int FieldIndex(const QString &name) override { return int(names.indexOf(name)); }
    QVariant Value(int i) override { return rows[at].value(i); }
    QVariant Value(const QString &name) override { return Value(FieldIndex(name)); }
    QStringList names;
    QList<QVariantList> rows;
    qsizetype at = 0;
};

TEST(StoredRowsTest, ValuesComeBackAsTheStatementGaveThem)
{
    const QString guid = Guid::create().toString();
    const QDateTime local =
        TDateTime::fromStorageText(QStringLiteral("2024-02-29 13:45:10.250"))->toQDateTime();
    // Each row: a value, and the same value again in the next column (stored as a reference only
    // when the row above held it in the same column).
    const QVariantList values = {
        QVariant(QMetaType::fromType<QString>()), // typed null
        QVariant(QMetaType::fromType<double>()),
        QVariant(),
        QVariant(qlonglong(-9007199254740993LL)),
        QVariant(0.1),
        QVariant(true),
        QVariant(false),
        QVariant(QString()),
        QVariant(QStringLiteral("配件 A-1 \"引号\"")),
        QVariant(guid),
        QVariant(guid.toLower()), // not the registry form: kept as typed
        QVariant(QStringLiteral("{not-a-guid-but-thirty-eight-chars-x}")),
        QVariant(local),
        QVariant(QDateTime(QDate(2024, 3, 1), QTime(1, 2, 3), Qt::UTC)),
        QVariant(QByteArray("\0\1\2", 3)),
    };
    QStringList names;
    QList<QVariantList> rows;
    for (qsizetype i = 0; i < values.size(); ++i)
        names << QStringLiteral("c%1").arg(i);
    // Three rows of the same values, then one of other values, then the first again.
    QVariantList other;
    for (qsizetype i = 0; i < values.size(); ++i)
        other << QVariant(QStringLiteral("x%1").arg(i));
    rows << values << values << values << other << values;
    auto records = make<TableRecordset>(names, rows);
    TStoredRows stored;
    stored.Start(records.get());
    for (; !records->Eof(); records->Next())
        stored.Append(records.get());
    ASSERT_EQ(stored.Count(), rows.size());
    for (int r = 0; r < stored.Count(); ++r) {
        const QVariantList back = stored.Values(r);
        ASSERT_EQ(back.size(), values.size());
        for (qsizetype c = 0; c < values.size(); ++c) {
            SCOPED_TRACE(testing::Message() << "row " << r << " column " << c);
            const QVariant &want = rows[r][c];
            EXPECT_EQ(back[c].isValid(), want.isValid());
            EXPECT_EQ(back[c].isNull(), want.isNull());
            EXPECT_EQ(back[c].metaType(), want.metaType());
            EXPECT_EQ(back[c], want);
            if (want.typeId() == QMetaType::QDateTime) {
                EXPECT_EQ(back[c].toDateTime().timeSpec(), want.toDateTime().timeSpec());
            }
            EXPECT_EQ(stored.Value(r, int(c)), want);
        }
    }
    EXPECT_EQ(stored.ColumnOf(QStringLiteral("C3")), 3);
    EXPECT_FALSE(stored.Value(0, int(values.size())).isValid());
}

// In a zone with summer time, local times before, in and after the spring gap and the autumn fold
// come back as they went in, kept as day numbers or whole.
TEST(StoredRowsTest, LocalTimesAroundSummerTimeComeBackTheSame)
{
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    QStringList names;
    QVariantList values;
    for (const auto &[date, time] : {std::pair{QDate(2024, 3, 31), QTime(1, 59, 59, 999)},
                                     {QDate(2024, 3, 31), QTime(2, 30)},
                                     {QDate(2024, 3, 31), QTime(3, 0)},
                                     {QDate(2024, 10, 27), QTime(2, 0)},
                                     {QDate(2024, 10, 27), QTime(2, 30)},
                                     {QDate(2024, 10, 27), QTime(3, 30)}}) {
        names << QStringLiteral("c%1").arg(names.size());
        values << QVariant(QDateTime(date, time));
    }
    auto records = make<TableRecordset>(names, QList<QVariantList>{values});
    TStoredRows stored;
    stored.Start(records.get());
    stored.Append(records.get());
    const QVariantList back = stored.Values(0);
    const int summer = QDateTime(QDate(2024, 7, 1), QTime(12, 0)).offsetFromUtc();
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
    ASSERT_EQ(summer, 7200) << "the zone was not taken";
    ASSERT_EQ(back.size(), values.size());
    for (qsizetype c = 0; c < values.size(); ++c) {
        EXPECT_EQ(back[c], values[c]) << values[c].toDateTime().toString(Qt::ISODateWithMs).toStdString();
        EXPECT_EQ(back[c].toDateTime().timeSpec(), Qt::LocalTime);
        EXPECT_EQ(back[c].toDateTime().time(), values[c].toDateTime().time());
    }
}

TEST(StoredRowsTest, AListReadToTheEndKeepsNoRoomForMoreRows)
{
    QList<QVariantList> rows;
    for (int i = 0; i < 3000; ++i)
        rows << QVariantList{QStringLiteral("配件%1").arg(i), qlonglong(i) * 7919};
    const QStringList names = {QStringLiteral("Name"), QStringLiteral("N")};
    // The same rows appended one by one: the buffers grow by doubling and keep the room.
    TStoredRows grown;
    auto plain = make<TableRecordset>(names, rows);
    grown.Start(plain.get());
    for (; !plain->Eof(); plain->Next())
        grown.Append(plain.get());

    TRowStore store{WeakRef<IInterface>()};
    auto records = make<TableRecordset>(names, rows);
    store.Stored.Start(records.get());
    store.ReadLater(Ref<IRecordset>(records.get()), {});
    store.Complete();
    ASSERT_EQ(store.Stored.Count(), 3000);
    EXPECT_EQ(store.Stored.Value(2999, 0).toString(), QStringLiteral("配件2999"));
    EXPECT_EQ(store.Stored.Value(2999, 1).toLongLong(), 2999LL * 7919);
    EXPECT_LT(store.Stored.Bytes(), grown.Bytes());
    grown.Shrink();
    EXPECT_EQ(store.Stored.Bytes(), grown.Bytes());
}

// The rest of a long list is read in the background only after the event loop has drawn the
// first screen, even when making that screen took longer than the wait before the reading.
TEST(StoredRowsTest, TheRestIsReadAfterTheFirstPaintHowLongTheFirstScreenTook)
{
    QList<QVariantList> rows;
    for (int i = 0; i < 5000; ++i)
        rows << QVariantList{QStringLiteral("配件%1").arg(i)};
    TRowStore store{WeakRef<IInterface>()};
    auto records = make<TableRecordset>(QStringList{QStringLiteral("Name")}, rows);
    store.Stored.Start(records.get());
    store.Append(records.get());
    records->Next();
    bool done = false;
    store.ReadLater(Ref<IRecordset>(records.get()),
                    [&done](bool failed, const QString &) { done = !failed; });
    // A slow first screen: the columns measured and the rows made before the event loop runs.
    QElapsedTimer slow;
    slow.start();
    while (slow.elapsed() < 45) {
    }
    // The event loop's first turn (where the list is painted) reads nothing yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(store.Stored.Count(), 1);
    EXPECT_TRUE(store.Reading());
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(done);
    EXPECT_EQ(store.Stored.Count(), 5000);
    EXPECT_EQ(store.Stored.Value(4999, 0).toString(), QStringLiteral("配件4999"));
}

// A sample record found by keyword, as a part is: its name and code, and their pinyin initials.
class SearchRow : public TBaseElement, public IListItem
{
    ZQ_INTERFACES(TBaseElement, IListItem)
public:
    Guid GetID() override { return TBaseElement::GetID(); }
    QString GetName() override { return name; }
    QString GetSearchText() override { return name + QStringLiteral("\r\n") + code; }
    int GetColCount() override { return 2; }
    QString GetColCaption(int c) override { return c ? QStringLiteral("名称") : QStringLiteral("代码"); }
    QVariant GetColValue(int c) override { return c ? name : code; }
    QString className() const override { return QStringLiteral("SearchRow"); }
    QString name, code;
};

// A sample record with an amount, as a document row is: its code read as a number.
class SumRow : public SearchRow, public ISumAble
{
    ZQ_INTERFACES(SearchRow, ISumAble)
public:
    Currency GetSum() override { return Currency::fromUnits(code.toInt()); }
    QString className() const override { return QStringLiteral("SumRow"); }
};

// The sample records as a list of plain rows (or of rows found by keyword, or with amounts);
// counts the rows it makes.
class SampleRows : public TDBCollection
{
public:
    explicit SampleRows(bool onDemand, bool searchable = false, bool summable = false)
        : onDemand_(onDemand), searchable_(searchable), summable_(summable)
    {}
    QString GetCaption() override { return QStringLiteral("样品"); }
    TBoundStatement GetListStatement() override
    {
        return {QStringLiteral("select IID,SampleName,SerialCode,Comments,EstablishTime from ESample "
                               "order by SerialCode"),
                {}};
    }
    HResult CreateItemFromFields(IRecordset *fields, Ref<IInterface> &element) override
    {
        ++made;
        if (searchable_ || summable_) {
            Ref<SearchRow> row = summable_ ? Ref<SearchRow>(make<SumRow>().get()) : make<SearchRow>();
            row->SetID(Guid::fromStringOrNull(fields->Value(0).toString()));
            row->name = fields->Value(1).toString();
            row->code = fields->Value(2).toString();
            element = identity(static_cast<IListItem *>(row.get()));
            return S_OK;
        }
        QVariantList values;
        for (int i = 0; i < fields->FieldCount(); ++i)
            values << fields->Value(i);
        auto row =
            make<FakeRow>(QStringList{QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("代码"),
                                      QStringLiteral("备注"), QStringLiteral("建立")},
                          values);
        row->id = Guid::fromStringOrNull(values[0].toString());
        element = row->item();
        return S_OK;
    }
    std::optional<QString> RowsOnDemand() override
    {
        return onDemand_ ? std::optional<QString>(QStringLiteral("IID")) : std::nullopt;
    }
    int made = 0;

private:
    bool onDemand_, searchable_, summable_;
};

class OnDemandRowsTest : public OpTest
{
protected:
    // n sample records in one statement, numbered so that their codes sort in reverse.
    QList<Guid> store(int n)
    {
        QList<Guid> ids;
        QStringList rows;
        const QString when = conn->GetDialect().DateTimeToSQL(TDateTime::now());
        for (int i = 0; i < n; ++i) {
            ids << Guid::create();
            rows << QStringLiteral("(%1,0,%2,%3,%3,%4,%5)")
                        .arg(lit(ids.back()),
                             i % 3 ? TSqlDialect::QuoteStr(QStringLiteral("备注")) : QStringLiteral("NULL"),
                             when, TSqlDialect::QuoteStr(QStringLiteral("样品%1").arg(i % 7)),
                             TSqlDialect::QuoteStr(QStringLiteral("%1").arg(n - i, 5, 10, QLatin1Char('0'))));
        }
        exec(QStringLiteral("insert into ESample(IID,Status,Comments,EstablishTime,ModifiedTime,SampleName,"
                            "SerialCode) values ") +
             rows.join(u','));
        return ids;
    }
    Ref<SampleRows> list(bool onDemand, bool searchable = false, bool summable = false)
    {
        auto l = make<SampleRows>(onDemand, searchable, summable);
        l->SetID(Guid::create());
        l->SetAccountBook(book.get());
        EXPECT_EQ(l->RefreshCommand(), S_OK);
        return l;
    }
    static QList<QVariantList> cells(ICellSet *cells, int rows, int columns)
    {
        QList<QVariantList> out;
        for (int r = 0; r < rows; ++r) {
            QVariantList row;
            for (int c = 0; c < columns; ++c)
                row << cells->GetValue(c, r);
            out << row;
        }
        return out;
    }
};

TEST_P(OnDemandRowsTest, ShowsTheCellsOfAFullListMakingOnlyTheRowsAskedFor)
{
    const QList<Guid> ids = store(1200);
    Ref<SampleRows> full = list(false), lazy = list(true);
    ASSERT_EQ(full->made, 1200);
    EXPECT_LE(lazy->made, 1) << "the first row may give the column captions";
    Ref<ICellSet> a = query<ICellSet>(static_cast<IViewElement *>(full.get()));
    Ref<ICellSet> b = query<ICellSet>(static_cast<IViewElement *>(lazy.get()));
    // The first rows are read; the list view shows them while the rest are read.
    EXPECT_EQ(ShownCount(b->GetRows().get()), ListFirstRows);

    // A screen of rows makes a screen of elements.
    EXPECT_EQ(cells(b.get(), 30, 5), cells(a.get(), 30, 5));
    EXPECT_LE(lazy->made, 31);
    // Whatever needs every row reads the rest at once.
    ASSERT_EQ(b->GetRows()->GetCount(), 1200);
    EXPECT_EQ(ShownCount(b->GetRows().get()), 1200);

    // Every cell, read as the column totals and sorting do, keeps only the last few hundred rows.
    EXPECT_EQ(cells(b.get(), 1200, 5), cells(a.get(), 1200, 5));
    auto *rows = dynamic_cast<TOnDemandItemList *>(b->GetRows().get());
    ASSERT_TRUE(rows);
    EXPECT_LE(rows->MadeCount(), 600);

    // A row handed out stays the same object and keeps its place through a sort.
    Ref<IInterface> held = b->GetRows()->Get(3);
    EXPECT_EQ(b->GetRows()->Get(3).get(), held.get());
    const Guid heldID = query<IUniqueObject>(held)->GetID();
    for (Ref<ICellSet> set : {a, b})
        ASSERT_EQ(set->GetCellsetFunc()->Sort({1, 0}, true, nullptr), S_OK);
    EXPECT_EQ(cells(b.get(), 1200, 5), cells(a.get(), 1200, 5));
    const int at = b->GetRows()->IndexOf(held.get());
    ASSERT_GE(at, 0);
    EXPECT_EQ(b->GetRows()->Get(at).get(), held.get());
    EXPECT_EQ(query<IUniqueObject>(b->GetRows()->Get(at))->GetID(), heldID);

    // Found by GUID without making the rows before it.
    const int before = lazy->made;
    Ref<IInterface> found;
    ASSERT_EQ(lazy->FindItem(ids[777], found), S_OK);
    EXPECT_EQ(query<IUniqueObject>(found)->GetID(), ids[777]);
    EXPECT_LE(lazy->made, before + 1);
    ASSERT_EQ(lazy->FindItem(heldID, found), S_OK);
    EXPECT_EQ(found.get(), identity(held.get()).get());
    EXPECT_EQ(lazy->FindItem(Guid::create(), found), S_FALSE);

    // Taken out of the list (a deleted record leaves its lists) and added back at the end.
    EXPECT_EQ(b->GetRows()->Remove(held.get()), at);
    EXPECT_EQ(b->GetRows()->GetCount(), 1199);
    EXPECT_EQ(b->GetRows()->IndexOf(held.get()), -1);
    b->GetRows()->Add(held);
    EXPECT_EQ(b->GetRows()->Last().get(), held.get());
    full->SetAccountBook(nullptr);
    lazy->SetAccountBook(nullptr);
}

TEST_P(OnDemandRowsTest, TheRestIsReadInTheBackgroundAndAReReadDropsAnEarlierRead)
{
    store(2500);
    Ref<SampleRows> lazy = list(true);
    ASSERT_EQ(lazy->RefreshCommand(), S_OK); // the first read is dropped unfinished
    Ref<IInterfaceList> rows = lazy->SqlOp()->GetItems();
    EXPECT_EQ(ShownCount(rows.get()), ListFirstRows);
    QElapsedTimer waited;
    waited.start();
    while (ShownCount(rows.get()) < 2500 && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(ShownCount(rows.get()), 2500);
    EXPECT_LE(lazy->made, 1);
    // Rows in the statement's order, each once.
    QStringList codes;
    for (int r = 0; r < 2500; ++r)
        codes << query<IListItem>(RowForReading(rows.get(), r))->GetColValue(2).toString();
    QStringList sorted = codes;
    sorted.sort();
    EXPECT_EQ(codes, sorted);
    EXPECT_EQ(QSet<QString>(codes.begin(), codes.end()).size(), 2500);
    lazy->SetAccountBook(nullptr);
}

// The window's summary totals a long list while it is read: the rows read so far, without
// reading the rest before the first screen; every row once they are in.
TEST_P(OnDemandRowsTest, TheTotalOfAListStillReadCoversTheRowsReadSoFar)
{
    store(2500);
    Ref<SampleRows> lazy = list(true, false, true);
    Ref<IInterfaceList> rows = lazy->SqlOp()->GetItems();
    auto sum = query<ISumAble>(static_cast<IViewElement *>(lazy.get()));
    ASSERT_TRUE(sum);
    // The codes in the statement's order are 1, 2, ...
    EXPECT_EQ(sum->GetSum(), Currency::fromUnits(ListFirstRows * (ListFirstRows + 1) / 2));
    EXPECT_TRUE(MoreRowsToRead(rows.get()));
    EXPECT_EQ(ShownCount(rows.get()), ListFirstRows);
    QElapsedTimer waited;
    waited.start();
    while (MoreRowsToRead(rows.get()) && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(sum->GetSum(), Currency::fromUnits(2500 * 2501 / 2));
    lazy->SetAccountBook(nullptr);
}

TEST_P(OnDemandRowsTest, AReReadOrADroppedListReleasesItsRows)
{
    store(50);
    Ref<SampleRows> lazy = list(true);
    Ref<IInterfaceList> rows = lazy->SqlOp()->GetItems();
    WeakRef<IInterface> handed(rows->Get(0));
    WeakRef<IInterface> read(RowForReading(rows.get(), 1));
    ASSERT_FALSE(handed.expired());
    ASSERT_FALSE(read.expired());
    ASSERT_EQ(lazy->RefreshCommand(), S_OK);
    EXPECT_TRUE(handed.expired());
    EXPECT_TRUE(read.expired());
    EXPECT_EQ(lazy->SqlOp()->GetItems()->GetCount(), 50);

    // A refresh that cannot read keeps the rows shown.
    WeakRef<IInterface> kept(lazy->SqlOp()->GetItems()->Get(5));
    exec(QStringLiteral("alter table ESample rename to ESampleGone"));
    EXPECT_EQ(lazy->RefreshCommand(), E_FAIL);
    EXPECT_EQ(lazy->SqlOp()->GetItems()->GetCount(), 50);
    EXPECT_FALSE(kept.expired());
    exec(QStringLiteral("alter table ESampleGone rename to ESample"));

    lazy->SetAccountBook(nullptr);
    rows = nullptr;
    lazy = nullptr;
    EXPECT_TRUE(kept.expired());
}

// A search through a long list (the selection dialog's typing, a folder's filter) looks in texts
// kept once per row: it finds what each row's own MatchesSearch finds, in list order, the rows
// still being read included, and makes no element once the texts are made, which happens while
// the program is idle. A row handed out and edited since is asked itself.
TEST_P(OnDemandRowsTest, SearchesLookInTextsKeptOncePerRow)
{
    store(2500);
    Ref<SampleRows> lazy = list(true, true);
    Ref<IInterfaceList> rows = lazy->SqlOp()->GetItems();
    ASSERT_TRUE(query<IRowSearch>(rows));
    ASSERT_LT(ShownCount(rows.get()), 2500);
    ASSERT_TRUE(query<ISearchPreparable>(rows));
    query<ISearchPreparable>(rows)->PrepareSearch();
    QElapsedTimer waited;
    waited.start();
    while ((lazy->made < 2500 || ShownCount(rows.get()) < 2500) && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(ShownCount(rows.get()), 2500);

    // What each row says of itself.
    auto expected = [&](const QStringList &keywords) { return MatchingRows(rows.get(), keywords); };
    auto found = [&](const QStringList &keywords) { return FoundRows(rows.get(), keywords); };
    const QList<QStringList> searches = {
        {"yp6"},          // pinyin initials of 样品6
        {"样品3"},        // the name
        {"02500"},        // the code of the last row (read in the background)
        {"Yp", "0002"},   // every keyword, whatever its case
        {"yp", "", "12"}, // an empty keyword matches every row
        {"zzz"},
        {"0样品", "yp"}, // a row's last characters and the next row's first: no row holds them
        {"1\r\n样"},
    };
    for (const QStringList &keywords : searches) {
        SCOPED_TRACE(keywords.join('|').toStdString());
        const int before = lazy->made;
        const QList<int> hits = found(keywords);
        EXPECT_EQ(lazy->made, before) << "the kept texts answer";
        EXPECT_EQ(hits, expected(keywords));
    }
    EXPECT_EQ(found({"02500"}), QList<int>{2499});
    EXPECT_EQ(found({"zzz"}), QList<int>{});
    EXPECT_EQ(FindSearchMatch(rows.get(), {"yp6"}), expected({"yp6"}).first());

    // A row handed out and renamed is found by its new name only; a sort moves what is found first.
    Ref<IInterface> held = rows->Get(1234);
    auto *row = dynamic_cast<SearchRow *>(held.get());
    ASSERT_TRUE(row);
    row->name = QStringLiteral("齿轮");
    EXPECT_EQ(found({"齿轮"}), QList<int>{1234});
    EXPECT_FALSE(found({"样品"}).contains(1234));
    // Found past the places where the rows' texts only run into each other.
    row->name = QStringLiteral("0样品");
    EXPECT_EQ(found({"0样品"}), QList<int>{1234});
    row->name = QStringLiteral("齿轮");
    rows->Exchange(0, 1234);
    EXPECT_EQ(FindSearchMatch(rows.get(), {"齿轮"}), 0);
    // The filter of the list gives the same rows.
    Ref<IFilterAble> filter = query<IFilterAble>(static_cast<IViewElement *>(lazy.get()));
    ASSERT_TRUE(filter);
    Ref<IInterfaceList> filtered;
    ASSERT_EQ(filter->Filter(QStringLiteral("yp 0002"), nullptr, filtered), S_OK);
    const QList<int> want = expected({"yp", "0002"});
    ASSERT_EQ(filtered->GetCount(), want.size());
    for (int i = 0; i < want.size(); ++i)
        EXPECT_EQ(identity(filtered->Get(i).get()).get(), identity(rows->Get(want[i]).get()).get());
    lazy->SetAccountBook(nullptr);
}

// A look-up by GUID answers as a walk through the rows would: the first row holding it, after the
// rows were sorted, taken out, put back, replaced and added to, and after a re-read that finds rows
// added, deleted and renamed since. A look-up of what is loaded reads no more rows of a list still
// being read.
TEST_P(OnDemandRowsTest, LookUpsByGUIDAnswerAsAWalkThroughTheRowsWould)
{
    QList<Guid> ids = store(2500);
    Ref<SampleRows> lazy = list(true, true);
    Ref<IInterfaceList> rows = lazy->SqlOp()->GetItems();
    Ref<IFilterAble> filter = query<IFilterAble>(static_cast<IViewElement *>(lazy.get()));
    ASSERT_TRUE(filter);
    // The codes sort in reverse: the first rows read are the last records stored.
    ASSERT_EQ(ShownCount(rows.get()), ListFirstRows);
    Ref<IInterface> found;
    EXPECT_EQ(filter->FindLoaded(ids[10], found), S_FALSE);
    EXPECT_TRUE(MoreRowsToRead(rows.get())) << "a look-up of what is loaded read the rest";
    ASSERT_EQ(filter->FindLoaded(ids[2400], found), S_OK);
    EXPECT_EQ(query<IUniqueObject>(found)->GetID(), ids[2400]);
    EXPECT_EQ(ShownCount(rows.get()), ListFirstRows);
    ASSERT_EQ(rows->GetCount(), 2500);
    ASSERT_EQ(filter->FindLoaded(ids[10], found), S_OK);

    auto walk = [&](const Guid &id) {
        for (int i = 0; i < rows->GetCount(); ++i)
            if (auto u = query<IUniqueObject>(RowForReading(rows.get(), i)); u && u->GetID() == id)
                return i;
        return -1;
    };
    auto element = [](const Guid &id) {
        auto row = make<SearchRow>();
        row->SetID(id);
        return identity(static_cast<IListItem *>(row.get()));
    };
    auto check = [&](const QList<Guid> &extra) {
        QList<Guid> probes = extra;
        for (qsizetype i = 0; i < ids.size(); i += 97)
            probes << ids[i];
        probes << ids.front() << ids.back() << Guid::create();
        for (const Guid &id : probes)
            EXPECT_EQ(IndexOfElementID(id, rows.get()), walk(id)) << id.toString().toStdString();
    };
    const Guid added = Guid::create();
    Ref<IInterface> held = rows->Get(700);
    const Guid heldID = query<IUniqueObject>(held)->GetID();
    struct Step
    {
        const char *what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"sorted",
         [&] {
             ASSERT_EQ(query<ICellSet>(static_cast<IViewElement *>(lazy.get()))
                           ->GetCellsetFunc()
                           ->Sort({1, 0}, true, nullptr),
                       S_OK);
         }},
        {"taken out",
         [&] {
             rows->Delete(5);
             rows->Remove(held.get());
         }},
        {"put back at the front", [&] { rows->Insert(0, held); }},
        {"a row replaced by an element of a GUID further down", [&] { rows->Put(10, element(ids[3])); }},
        {"added", [&] { rows->Add(element(added)); }},
        {"exchanged with the last", [&] { rows->Exchange(1, rows->GetCount() - 1); }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        check({heldID, added, ids[3]});
    }
    EXPECT_EQ(IndexOfElementID(heldID, rows.get()), 0);

    // Changed at another desk, then read again.
    const QList<Guid> more = store(3);
    exec(QStringLiteral("delete from ESample where IID in (%1,%2)").arg(lit(ids[0]), lit(ids[1500])));
    exec(QStringLiteral("update ESample set SampleName='齿轮' where IID=%1").arg(lit(ids[42])));
    ASSERT_EQ(lazy->RefreshCommand(), S_OK);
    rows = lazy->SqlOp()->GetItems();
    ASSERT_EQ(rows->GetCount(), 2501);
    check(more + QList<Guid>{ids[0], ids[1500], ids[42]});
    EXPECT_EQ(IndexOfElementID(ids[1500], rows.get()), -1);
    const int renamed = IndexOfElementID(ids[42], rows.get());
    ASSERT_GE(renamed, 0);
    EXPECT_EQ(query<IListItem>(rows->Get(renamed))->GetColValue(1).toString(), QStringLiteral("齿轮"));
    lazy->SetAccountBook(nullptr);
}

// The engines hand texts over as bytes, which are kept without making strings of them: what comes
// back is what the engine's values are, row after row, whether whole or read as the list goes.
TEST_P(OnDemandRowsTest, StoredRowsGiveBackTheEnginesValuesOnEveryRoad)
{
    const Guid id = Guid::create();
    const QString texts[] = {QStringLiteral("配件 A-1 \"引号\""),
                             QString(),
                             id.toString(),
                             id.toString().toLower(), // not the registry form: stays a text
                             QStringLiteral("{not-a-guid-but-thirty-eight-chars-x}"),
                             QStringLiteral("ABC")};
    QStringList rows;
    // A date a text, read as day numbers where they give the engine's date-time back.
    const char *const dates[] = {"2024-02-29 13:45:10.250", "1899-12-30 00:00:00.000",
                                 "2031-07-15 23:59:59.999", "2000-01-01 00:00:00.001",
                                 "1970-01-01 00:00:00.000", "2024-03-31 02:30:00.000"};
    // Each text on three rows in a row, so that the rows below refer to the row above.
    int n = 0;
    for (const QString &text : texts)
        for (int k = 0; k < 3; ++k, ++n)
            rows << QStringLiteral("(%1,%2,%3,%4,%4,%5,%6)")
                        .arg(lit(Guid::create()), QString::number(n % 2),
                             k == 1 ? QStringLiteral("NULL") : TSqlDialect::QuoteStr(text),
                             conn->GetDialect().DateTimeToSQL(
                                 TDateTime::fromStorageText(QString::fromLatin1(dates[n / 3])).value()),
                             TSqlDialect::QuoteStr(text),
                             TSqlDialect::QuoteStr(QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'))));
    exec(QStringLiteral("insert into ESample(IID,Status,Comments,EstablishTime,ModifiedTime,SampleName,"
                        "SerialCode) values ") +
         rows.join(u','));
    const QString sql = QStringLiteral(
        "select IID,SampleName,Comments,EstablishTime,Status,SerialCode from ESample order by SerialCode");
    QList<QVariantList> expected;
    for (Ref<IRecordset> rs = conn->OpenRecordset(sql); !rs->Eof(); rs->Next()) {
        QVariantList values;
        for (int c = 0; c < rs->FieldCount(); ++c)
            values << rs->Value(c);
        expected << values;
    }
    ASSERT_EQ(expected.size(), n);
    for (bool asRead : {false, true}) {
        SCOPED_TRACE(asRead ? "read as it goes" : "read whole");
        Ref<IRecordset> rs = asRead ? conn->OpenRecordsetAsRead(sql) : conn->OpenRecordset(sql);
        ASSERT_TRUE(query<IRecordsetText>(rs)) << "the engine hands texts over as bytes";
        TStoredRows stored;
        stored.Start(rs.get());
        for (; !rs->Eof(); rs->Next())
            stored.Append(rs.get());
        ASSERT_EQ(stored.Count(), n);
        for (int r = 0; r < n; ++r) {
            const QVariantList back = stored.Values(r);
            ASSERT_EQ(back.size(), expected[r].size());
            for (qsizetype c = 0; c < back.size(); ++c) {
                EXPECT_EQ(back[c].metaType(), expected[r][c].metaType()) << r << "," << c;
                EXPECT_EQ(back[c], expected[r][c]) << r << "," << c;
                EXPECT_EQ(stored.Value(r, int(c)), expected[r][c]) << r << "," << c;
            }
            EXPECT_EQ(stored.GuidAt(r, 0), Guid::fromStringOrNull(expected[r][0].toString()));
            EXPECT_EQ(stored.GuidAt(r, 1), Guid::fromStringOrNull(expected[r][1].toString()));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, OnDemandRowsTest, testing::Values(Engine::Sqlite, Engine::Postgres),
                         EngineName);

} // namespace
} // namespace zq::test
