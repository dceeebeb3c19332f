// A list of 100,000 rows read from an SQLite file through the collection operations, then
// sorted inside its cell set. Targets: each within 300 ms.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <random>

#include "accountbook/DataConn.h"
#include "framework/comm/Format.h"
#include "framework/comm/TextUtils.h"
#include "framework/opclass/CollectionOP.h"
#include "framework/opclass/ListItemCollection.h"
#include "support/FakeAccountBook.h"

using namespace zq;

namespace {

constexpr int kRows = 100000;

// Stands in for an open book: the base supplies the rest of the book's interface, and the one
// override hands out the real connection that BenchData opens, so lists attached to this book read
// the bench file.
class BenchBook : public test::FakeAccountBook
{
public:
    Ref<ISqlDataConn> GetSqlDataConn() override { return conn; }
    Ref<ISqlDataConn> conn;
};

// One row in memory. CreateItemFromFields fills its public fields, and the cell set reads them
// back by column number.
class Part : public TInterfacedObject, public IListItemEx
{
    ZQ_INTERFACES(TInterfacedObject, IListItemEx)
public:
    Guid GetID() override { return id; }
    int GetColCount() override { return 4; }
    QString GetColCaption(int c) override { return QStringList{"编号", "名称", "规格", "数量"}.value(c); }
    QVariant GetColValue(int c) override
    {
        // Columns 0 to 2 answer text and column 3 an int, so sorting by 0 and by 3 works on
        // different value types even though the codes consist of digits. A column outside 0 to 3
        // gives an empty string.
        switch (c) {
        case 0:
            return code;
        case 1:
            return name;
        case 2:
            return spec;
        case 3:
            return number;
        }
        return QString();
    }
    int GetColumnHidden(int) override { return 0; }
    int GetColFlags(int c) override { return c == 3 ? 0x2000000 : 0x1000000; }
    Guid id;
    QString code, name, spec;
    int number = 0;
};

// A list of parts read from the bench table.
class PartList : public TAggregateParentUniqueElement, public ISqlCollection, public IAccountBookSyntax
{
    ZQ_FORWARD_IINTERFACE(TAggregateParentUniqueElement)
public:
    // The operation object was given a pointer to this list, so it is destroyed first, while the
    // list's other members and its bases are still whole.
    ~PartList() override { sqlOp_.reset(); }

    Guid GetID() override { return TAggregateParentUniqueElement::GetID(); }
    QString GetCaption() override { return QStringLiteral("配件"); }
    QString GetHint() override { return {}; }
    QString GetTypeCaption() override { return QStringLiteral("配件列表"); }
    void SetID(const Guid &id) override { TAggregateParentUniqueElement::SetID(id); }
    Ref<IAccountBookSyntax> GetAccountBookSyntax() override { return Ref<IAccountBookSyntax>(this); }
    // Turns one record into a Part. Fields are taken by position, so the indexes 0 to 4 must
    // follow the column order in GetListStatement; reordering one without the other would put
    // values in the wrong columns.
    HResult CreateItemFromFields(IRecordset *f, Ref<IInterface> &element) override
    {
        auto p = make<Part>();
        TryStringToGUID(f->Value(0).toString(), p->id);
        p->code = f->Value(1).toString();
        p->name = f->Value(2).toString();
        p->spec = f->Value(3).toString();
        p->number = f->Value(4).toInt();
        element = identity(static_cast<IListItem *>(p.get()));
        return S_OK;
    }
    // Finds nothing, whatever the ID: the element is cleared and S_FALSE returned.
    HResult FindItem(const Guid &, Ref<IInterface> &element) override
    {
        element = nullptr;
        return S_FALSE;
    }
    Ref<IInterface> GetItemEditor() override { return {}; }
    TBoundStatement GetListStatement() override
    {
        return {QStringLiteral("select IID, Code, Name, Spec, Number from BenchPart"), {}};
    }
    TBoundStatement GetCountStatement() override
    {
        return {QStringLiteral("select count(*) from BenchPart"), {}};
    }
    QString GetItemTypeCaption() override { return QStringLiteral("配件"); }
    Ref<ISqlAccountBookElement> GetAccountBook() override { return book; }
    HResult SetAccountBook(ISqlAccountBookElement *b) override
    {
        book = b;
        return S_OK;
    }
    // Makes the operation object on first use and returns the same one afterwards. The list keeps
    // ownership; callers get a plain pointer that is valid only while the list lives.
    TSqlCollectionOP *sqlOp()
    {
        if (!sqlOp_)
            sqlOp_ = std::make_unique<TSqlCollectionOP>(static_cast<ISqlCollection *>(this));
        return sqlOp_.get();
    }
    Ref<ISqlAccountBookElement> book;
    QString className() const override { return QStringLiteral("TBenchPartList"); }

protected:
    bool getInterface(const Guid &iid, void **out) override
    {
        // These two interfaces are answered by the operation object, so asking for either one
        // creates it if need be. Other requests go to the list's own interfaces first, then to the
        // base.
        if (iid == ICollection::IID || iid == ISynchronizationAble::IID)
            return sqlOp()->getInterface(iid, out);
        return answerInterfaces<ISqlCollection, IAccountBookSyntax>(this, iid, out) ||
               TAggregateParentUniqueElement::getInterface(iid, out);
    }

private:
    std::unique_ptr<TSqlCollectionOP> sqlOp_;
};

// The database shared by the benchmarks. Members are destroyed in reverse order, so the book and
// connection references are dropped before the temporary directory is removed.
struct BenchData
{
    QTemporaryDir dir;
    Ref<TFileBookConn> conn;
    Ref<BenchBook> book = make<BenchBook>();

    BenchData()
    {
        const QString file = dir.filePath("bench.db");
        // Leaves an empty file in place before the connection opens it; the temporary QFile closes
        // at the end of the statement.
        QFile(file).open(QIODevice::WriteOnly);
        conn = make<TFileBookConn>(file);
        conn->Open();
        book->conn = Ref<ISqlDataConn>(conn.get());
        int affected = 0;
        conn->ExecuteSQL("create table BenchPart (IID char(38) primary key, Code text, Name text, Spec text, "
                         "Number integer)",
                         affected);
        // The fixed seed gives the same codes, names, specs and numbers on each run; the IIDs are
        // created anew.
        std::mt19937 random(7);
        QStringList statements;
        for (int i = 0; i < kRows; ++i) {
            // Codes are padded to six digits, so 42 becomes 000042 and text order agrees with
            // number order. Names draw on 50,000 numbers for 100,000 rows, so a sort by name is
            // bound to meet equal keys.
            statements << Format("insert into BenchPart values (%s,'%.6d','配件%d','规格%d',%d)",
                                 {conn->GetDialect().GuidToSQL(Guid::create()), int(random() % 1000000),
                                  int(random() % 50000), int(random() % 300), int(random() % 10000)});
        }
        conn->ExecuteBatch(conn->JoinStatements(statements));
    }
};

// Built on the first call and kept until the process ends.
BenchData &data()
{
    static BenchData d;
    return d;
}

Ref<PartList> newList()
{
    auto list = make<PartList>();
    list->book = Ref<ISqlAccountBookElement>(data().book.get());
    return list;
}

void BM_ReadList(benchmark::State &state)
{
    auto list = newList();
    for (auto _ : state) {
        if (list->sqlOp()->Synchronize(0, nullptr) != S_OK)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(list->sqlOp()->GetItems()->GetCount());
    }
    state.counters["rows"] = list->sqlOp()->GetItems()->GetCount();
}
BENCHMARK(BM_ReadList)->Unit(benchmark::kMillisecond)->Iterations(5);

// The rows are read once, before the loop; each round wraps them in a new collection while the
// clock is stopped, so neither reading nor wrapping counts towards the sort.
void BM_SortList(benchmark::State &state)
{
    auto source = newList();
    source->sqlOp()->Synchronize(0, nullptr);
    Ref<IInterfaceList> rows = source->sqlOp()->GetItems();
    const int column = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // The order of the file each round, so every round sorts the same shuffled rows.
        auto list = TFilterCollection::CreateFromList(rows.get());
        Ref<ICellsetFunc> func = list->DesignOp()->GetCellsetFunc();
        state.ResumeTiming();
        func->Sort({column}, false, nullptr);
        state.PauseTiming();
        list = nullptr;
        state.ResumeTiming();
    }
    state.counters["rows"] = rows->GetCount();
}
// Column 0: number texts; 1: names; 3: integers.
BENCHMARK(BM_SortList)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Creates and fills the table before the first benchmark starts; newList then finds it ready.
    data();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
