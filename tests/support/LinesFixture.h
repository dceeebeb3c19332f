#pragma once
// Document lines over a product book on each engine, with a logged-in user whose price rights
// the test scripts and parts looked up from EWare; receipts and issues saved as drafts, posted or
// voided, and a small book holding one of each; and a part held in memory for the line rules
// that need no book.
#include <gtest/gtest.h>

#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include "support/BookFixture.h"
#include "accountbook/zqAccountBook.h"
#include "documents/DocumentLines.h"
#include "documents/Price.h"
#include "documents/TradeVoucher.h"
#include "documents/WareSet.h"
#include "framework/comm/Conversation.h"
#include "framework/comm/GlobalProgram.h"
#include "masterdata/Ware.h"
#include "support/OpFixture.h"
#include "support/ProductBook.h"

namespace zq::test {

// A part in memory: every figure is a field.
class FakeWare : public TInterfacedObject, public IWareElement
{
    ZQ_INTERFACES(TInterfacedObject, IWareElement)
public:
    Guid GetID() override { return id; }
    QString GetCaption() override { return name; }
    QString GetHint() override { return name + QStringLiteral("\r\n") + code; }
    QString GetTypeCaption() override { return QStringLiteral("配件"); }
    QString GetHref() override { return id.toString(); }
    QString GetImageURL() override { return {}; }
    int GetFrequency() override { return 0; }
    QString GetSerialCode() override { return code; }
    QString GetWareName() override { return name; }
    QString GetFactorySN() override { return {}; }
    QString GetApplyFor() override { return applyFor; }
    QString GetUnitName() override { return unit; }
    QString GetOtherDeploy() override { return {}; }
    QString GetManufacturerName() override { return {}; }
    QString GetBarCode() override { return {}; }
    Currency GetAssemblyCostPrice() override { return assemblyCost; }
    QString GetStockText() override { return {}; }
    QString GetAnchorHtml() override { return {}; }
    bool IsAssembly() override { return !model.isEmpty(); }
    QString GetStockPosition(const Guid &) override { return {}; }
    void SetStockPosition(const Guid &, const QString &) override {}
    HResult ShowInventoryDialog() override { return S_FALSE; }
    HResult ShowStockPositionDialog() override { return S_FALSE; }
    HResult SetFrequency(int) override { return S_OK; }
    HResult ShowAssemblyModelDialog() override { return S_FALSE; }
    HResult GetAssemblyModel(Ref<IWareSet> &set, float factor) override
    {
        return LoadAssemblyModelText(nullptr, model, set, factor);
    }
    HResult ClearCachedValues() override
    {
        ++cleared;
        return S_OK;
    }
    TDateTime GetLastInDate() override { return {}; }
    TDateTime GetStoreRoomLastInDate(const Guid &) override { return {}; }
    TDateTime GetStoreRoomFirstInDate(const Guid &) override { return {}; }
    HResult GetStoreRoomInQuantity(const TDateTime &, const TDateTime &, const Guid &, int &q) override
    {
        q = 0;
        return S_OK;
    }
    HResult GetStoreRoomOutQuantity(const TDateTime &, const TDateTime &, const Guid &, int &q) override
    {
        q = 0;
        return S_OK;
    }
    HResult GetInQuantity(const TDateTime &, const TDateTime &, int &q) override
    {
        q = 0;
        return S_OK;
    }
    HResult GetOutQuantity(const TDateTime &, const TDateTime &, int &q) override
    {
        q = 0;
        return S_OK;
    }
    int GetStock() override
    {
        ++stockQueries;
        return stock;
    }
    Currency GetStockExact() override { return Currency(GetStock()); }
    int GetStoreRoomStock(const Guid &) override { return stock; }
    Currency GetStoreRoomStockExact(const Guid &) override { return Currency(stock); }
    int GetBestStock(const Guid &, int) override { return 0; }
    Currency GetInStandPrice() override { return inPrice; }
    Currency GetRecentInPrice() override { return inPrice; }
    Currency GetMaxInPrice() override { return inPrice; }
    Currency GetMinInPrice() override { return inPrice; }
    Currency GetInPerPrice() override
    {
        ++costQueries;
        return cost;
    }
    Currency GetInPerPriceAt(const TDateTime &) override { return cost; }
    Currency GetMonthEndInPerPrice(int, int) override { return cost; }
    Currency GetStoreRoomInPerPrice(const Guid &) override { return cost; }
    Currency GetOutStandPrice() override { return outPrice; }
    Currency GetOutPerPrice() override { return outPrice; }
    Currency GetMaxOutPrice() override { return outPrice; }
    Currency GetMinOutPrice() override { return outPrice; }
    Currency GetRecentOutPrice() override { return outPrice; }
    Currency GetOrganRecentOutPrice(const Guid &) override { return outPrice; }
    Currency GetSuggestedOutPrice(const Guid &) override { return outPrice; }

    Guid id = Guid::create();
    QString code = QStringLiteral("P-001");
    QString name = QStringLiteral("机油滤清器");
    QString unit = QStringLiteral("件");
    QString applyFor = QStringLiteral("EQ140");
    int stock = 5;
    Currency cost = Currency(10);
    Currency inPrice = Currency(8);
    Currency outPrice = Currency(15);
    Currency assemblyCost;
    QString model; // assembly template text
    int cleared = 0;
    int stockQueries = 0;
    int costQueries = 0;
};

class FakeOrgan : public TInterfacedObject, public IOrganElement
{
    ZQ_INTERFACES(TInterfacedObject, IOrganElement)
public:
    explicit FakeOrgan(int type, const QString &caption = QStringLiteral("东风车队"))
        : type(type), caption(caption)
    {}
    Guid GetID() override { return id; }
    QString GetCaption() override { return caption; }
    QString GetHint() override { return {}; }
    QString GetTypeCaption() override { return {}; }
    QString GetHref() override { return {}; }
    QString GetImageURL() override { return {}; }
    QString GetAnchorHtml() override { return {}; }
    QString GetOrganName() override { return caption; }
    QString GetPhone() override { return {}; }
    QString GetAddress() override { return {}; }
    int GetOrganType() override { return type; }
    Guid id = Guid::create();
    int type;
    QString caption;
};

// A stored part; its assembly model reads through the installed line services.
class TTestWare : public TWareElement
{
};

// The product book with the part look-ups the lines need.
template <class Base> class LinesBook : public Base
{
public:
    using Base::Base;
    Ref<IWareElement> GetWare(const Guid &id) override
    {
        if (id.isNull())
            return {};
        if (auto it = wares.find(id); it != wares.end())
            return it.value();
        auto w = make<TTestWare>();
        w->SetAccountBook(static_cast<IZqAccountBookElement *>(this));
        w->SetID(id);
        if (w->SqlOp()->Load() != S_OK)
            return {};
        Ref<IWareElement> ware(static_cast<IWareElement *>(w.get()));
        wares.insert(id, ware);
        return ware;
    }
    Ref<IWareElement> GetWareBySerialCode(const QString &code) override
    {
        return byColumn("SerialCode", code);
    }
    Ref<IWareElement> GetWareByBarCode(const QString &code) override { return byColumn("BarCode", code); }
    Ref<IWareElement> FindLoadedWare(const Guid &id) override { return wares.value(id); }
    void Logout() override
    {
        wares.clear();
        Base::Logout();
    }
    QHash<Guid, Ref<IWareElement>> wares;

private:
    Ref<IWareElement> byColumn(const char *column, const QString &text)
    {
        QVariant v;
        Ref<ISqlDataConn> c = this->GetSqlDataConn();
        c->QueryBoundValue(
            {QStringLiteral("select IID From EWare where %1=$1;").arg(QLatin1String(column)), {text}}, v);
        return v.isNull() ? Ref<IWareElement>() : GetWare(Guid::fromStringOrNull(v.toString()));
    }
};

class LinesTest : public ProductBookTest
{
protected:
    LinesTest() { fileName = QStringLiteral("lines.zdb"); }
    void SetUp() override;
    void TearDown() override;
    Ref<ISqlAccountBookElement> openBook() override
    {
        return OpenProductBook<LinesBook>(GetParam(), dataFile, database);
    }

    IZqAccountBookElement *zq() { return query<IZqAccountBookElement>(book).get(); }
    Ref<TTestWare> newWare(const QString &code, Currency inPrice, Currency outPrice,
                           const QString &barCode = {});
    void run(const QString &batch) { ASSERT_EQ(conn->ExecuteBatch(batch), S_OK) << batch.toStdString(); }
    void run(const TBoundStatement &statement) { exec(statement); }
    // The rows of table a document wrote (ComeFrom its path).
    qlonglong rows(const QString &table, const QString &comeFrom)
    {
        return value(QStringLiteral("select Count(*) from %1 where ComeFrom=$1").arg(table), {comeFrom})
            .toLongLong();
    }
    using Entries = QList<std::tuple<Guid, Currency, Currency>>;
    // A stored line-set text of the kind's lines: part, quantity and price per entry.
    QString lines(const Guid &kind, const Entries &entries);

    // A draft receipt or issue (T) of the entries, from room for partner, not saved yet, in this
    // test's book or on another desk's; its amount is the entries' sum.
    template <class T>
    Ref<T> unsavedTradeDoc(const Guid &room, const Guid &partner, const Entries &entries,
                           ISqlAccountBookElement *on = nullptr)
    {
        auto d = make<T>();
        d->SetAccountBook(on ? on : book.get());
        d->ClearFields();
        d->SN = d->NewSN();
        d->Status = vsDraft;
        d->PartnerIID = partner;
        d->StoreRoomIID = room;
        d->WareSetXML = lines(d->Kind().LineKind, entries);
        Currency amount;
        for (const auto &[ware, qty, price] : entries)
            amount = amount + qty * price;
        d->WareAmountbeforeDiscount = d->WareAmount = amount;
        return d;
    }
    // A receipt or issue (T) of the entries, from room for partner, with the money paid or received
    // at once, saved as a draft and then taken to status: vsPosted posts it, vsInvalidPosted posts
    // and voids it, vsDraft leaves it.
    template <class T>
    Ref<T> newTradeDoc(int status, const Guid &room, const Guid &partner, const Entries &entries,
                       const Currency &first = {})
    {
        auto d = unsavedTradeDoc<T>(room, partner, entries);
        d->FirstMoney = first;
        EXPECT_EQ(d->VoucherOp()->Save(), S_OK);
        if (status == vsPosted || status == vsInvalidPosted) {
            // A part short in the room is asked for, and answered through the test's program object.
            const auto program = [](const TUserMessage &m) {
                return GlobalProgram ? GlobalProgram->MessageBox(m.Text, m.Caption, m.Flags) : int(IDCANCEL);
            };
            EXPECT_EQ(Converse(program, [&] { return d->GetPostOp()->Post(true); }), S_OK);
        }
        if (status == vsInvalidPosted) {
            EXPECT_EQ(d->GetInvalidateOp()->InValid(true), S_OK);
        }
        return d;
    }
    // Money received or paid (T) on account for partner, in cash, stored.
    template <class T> void pay(const Guid &partner, const Currency &amount)
    {
        auto d = make<T>();
        d->SetAccountBook(book.get());
        d->ClearFields();
        d->SN = d->NewSN();
        d->PartnerIID = partner;
        d->PayStyle = QStringLiteral("现金");
        d->Amount = amount;
        EXPECT_EQ(d->VoucherOp()->Save(), S_OK);
    }
    // The document read back from the book, as another copy of it (a list row, a form) reads it.
    template <class D> Ref<D> loadedDoc(const Guid &id)
    {
        auto d = make<D>();
        d->SetAccountBook(book.get());
        d->SetID(id);
        EXPECT_EQ(d->VoucherOp()->Load(), S_OK);
        return d;
    }
    // The same; returns the document's path.
    template <class T>
    QString saveTradeDoc(int status, const Guid &room, const Guid &partner, const Entries &entries)
    {
        return newTradeDoc<T>(status, room, partner, entries)->GetHref();
    }

    // The list loaded from the book; its rows by the text in keyColumn, and the IDs of all rows.
    template <class L>
    QHash<QString, Ref<IListItemEx>> loadRows(L *list, int keyColumn, QSet<Guid> *ids = nullptr)
    {
        list->SetAccountBook(book.get());
        EXPECT_EQ(list->SqlOp()->Synchronize(0, nullptr), S_OK);
        QHash<QString, Ref<IListItemEx>> rows;
        Ref<IInterfaceList> items = list->SqlOp()->GetItems();
        for (int i = 0; i < items->GetCount(); ++i) {
            auto row = query<IListItemEx>(items->Get(i));
            EXPECT_TRUE(row);
            rows.insert(row->GetColValue(keyColumn).toString(), row);
            if (ids)
                ids->insert(row->GetID());
        }
        return rows;
    }
    static Currency cur(const QVariant &v) { return v.value<Currency>(); }
};

// Parts A-1 (in 8, out 15) and B-2 (in 4, out 9) and the store room 一号库, stored; a partner id.
class TwoPartsTest : public LinesTest
{
protected:
    void SetUp() override;

    Ref<TTestWare> partA, partB;
    Guid room;
    Guid partner = Guid::create();
};

// TwoPartsTest with the master data and the document managers installed before the login, as
// start-up does (rooms, partners and documents are looked up through them), and taken away after.
class InstalledTwoPartsTest : public TwoPartsTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A posted receipt of five A at 8 and three B at 4 into into.
    void receiveFiveAAndThreeB(const Guid &into);
};

// A small book of receipts and issues in one store room: parts A-1 (in 8, out 15), B-2 (in 4,
// out 9) and C-3 (in 6, out 11, never received); posted receipts of 2 A at 8 with 3 B at 4.5 and
// of 2 A at 11, a posted issue of 1 A at 15 (issuePath); a draft receipt of 50 A at 1 and a
// voided issue of 3 B at 9, which move no stock.
class TradeBookTest : public TwoPartsTest
{
protected:
    void SetUp() override;

    Ref<TTestWare> partC;
    QString issuePath;
};

} // namespace zq::test
