// A generated book (decimal quantities, four-decimal prices, back-dated documents, transfers,
// assemblies with a fee, stock-takes, voided documents and drafts) posted through the documents as
// the program writes them, while the test keeps its own ledger of every stock movement and every
// sum it posted. Every stock, weighted price, stock value, best-seller figure and overview figure
// the program shows is then compared with the ledger's own arithmetic (exact integers, one rounding
// half away from zero), never with the book's views.
#include <functional>
#include <iostream>
#include <random>

#include <QMap>
#include <QRegularExpression>

#include "support/LinesFixture.h"

#include "documents/Assembly.h"
#include "documents/MoveWare.h"
#include "framework/comm/Format.h"
#include "masterdata/MasterDataInstall.h"
#include "masterdata/RecordHelpers.h"
#include "money/MoneyVoucher.h"
#include "money/VoucherManagerInstall.h"
#include "reports/BestSeller.h"
#include "reports/ProfitPage.h"
#include "reports/ReportsInstall.h"
#include "reports/StoreWare.h"

namespace zq::test {
namespace {

// n / d (d != 0) rounded half away from zero.
qint64 rounded(__int128 n, __int128 d)
{
    // The sign moves to n, so d is positive below. A negative d does occur: stock-take losses
    // count as negative receipts, and without receipts to offset them the received quantity drops
    // below zero.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    // Adding half of d before the truncating division rounds to nearest, and working on the
    // magnitude makes negative values mirror positive ones. For 5 / 2 this is (10 + 2) / 4 = 3,
    // and -5 / 2 gives -3.
    const __int128 m = (2 * (n < 0 ? -n : n) + d) / (2 * d);
    return qint64(n < 0 ? -m : m);
}

// Raw values are ten-thousandths, so rawMoney(123456) is 12.3456. Quantities use the same scale as
// prices.
Currency rawMoney(qint64 raw)
{
    return Currency::fromRaw(raw);
}

// One stock row as the test posted it (quantities and prices in ten-thousandths).
struct Movement
{
    Guid part, room;
    // The quantity carries no direction for receipts and issues, which is in the flag below. A
    // stock-take loss is the exception: it is an incoming row with a negative quantity.
    qint64 qty = 0, price = 0;
    QDate date;
    // Sale is set for issue documents alone. Goods leaving by transfer or into an assembly have
    // both flags false: they lower the stock but are not counted as sold.
    bool in = false, sale = false;
    int doc = -1; // the document it belongs to, -1 for a stock-take
};

// One counted document's sums.
struct Sums
{
    // Receipt and Issue raise the partner's balance, Paid and Received lower it. Charge has no
    // partner and enters just the overview's funds figure.
    enum Kind { Receipt, Issue, Received, Paid, Charge } kind = Receipt;
    Guid partner;
    // The amount is already net of the discount. The discount is kept beside it because the
    // overview's gross profit applies the two discount sums separately.
    qint64 amount = 0, discount = 0;
    // Voiding clears this flag instead of removing the entry, since movements and firstMoneyOf
    // refer to documents by their index in docs.
    bool live = true;
};

// Fixture holding both the generated book and the independent ledger. SetUp generates the whole
// book, so the test body just reads and compares. Whatever is posted to the book must be entered
// in moves or docs at the same point, or the two sides drift apart.
class RecomputedFiguresTest : public LinesTest
{
protected:
    void SetUp() override
    {
        InstallMasterData();
        InstallVoucherManagers();
        InstallReports();
        LinesTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so control comes
        // back here. Without this check the next line would use a book that may not have been
        // opened.
        if (HasFatalFailure() || IsSkipped())
            return;
        today = book->GetBusinessDate().toQDate();
        Generate();
    }
    void TearDown() override
    {
        // The base tears the fixture down first, and the registrations made in SetUp are withdrawn
        // afterwards, in reverse order.
        LinesTest::TearDown();
        InstallReports(false);
        InstallVoucherManagers(false);
        SetMasterDataServices({});
    }

    // Writes a customer or provider row directly with SQL, opening balance included, and remembers
    // that balance as the starting point of the recomputed receivables and payables.
    Guid newUnit(const char *table, const char *nameColumn, const QString &name, const char *openingColumn,
                 qint64 openingRaw)
    {
        const Guid id = Guid::create();
        // Any table name other than ECustomer is taken as a provider table, so a third kind of
        // partner would need its own case here.
        const Guid module = QByteArray(table) == "ECustomer" ? GUID_ModuleCustomer : GUID_ModuleProvider;
        exec(QStringLiteral("insert into %1 (IID,PathIID,%2,%3) values (%4,%5,%6,%7);")
                 .arg(QLatin1String(table), QLatin1String(nameColumn), QLatin1String(openingColumn), lit(id),
                      lit(module), TSqlDialect::QuoteStr(name), rawMoney(openingRaw).toString()));
        opening[id] = openingRaw;
        return id;
    }

    // Both bounds are inclusive. All draws share one generator, so adding, removing or reordering
    // a draw changes everything generated after it.
    qint64 pick(qint64 low, qint64 high) { return std::uniform_int_distribution<qint64>(low, high)(random); }
    // The list must not be empty, or the range becomes 0 to -1. The result refers into the list;
    // callers that pass a temporary such as parts.mid(0, 5) have to copy the element within the
    // same statement, as they do.
    template <class T> const T &oneOf(const QList<T> &list) { return list[int(pick(0, list.size() - 1))]; }
    // The start of last month is at most 61 days back, so 75 days covers this week, this month and
    // last month and also yields some dates before them.
    QDate someDay() { return today.addDays(-pick(0, 75)); }

    // The room stock of a part as the ledger has it.
    qint64 stockIn(const Guid &part, const Guid &room) const
    {
        // Summed from the full ledger on each call, with no running total to maintain, so a voided
        // document drops out as soon as its flag is cleared.
        qint64 q = 0;
        for (const Movement &m : moves)
            if (m.part == part && m.room == room && live(m))
                q += m.in ? m.qty : -m.qty;
        return q;
    }
    // Transfers and assemblies also carry -1, as this test does not void them. Only trade
    // documents are looked up in docs.
    bool live(const Movement &m) const { return m.doc < 0 || docs[m.doc].live; }
    // What a part received over all rooms (or one): quantity and price x quantity.
    std::pair<qint64, __int128> received(const Guid &part, const Guid *room = nullptr,
                                         bool *any = nullptr) const
    {
        // Incoming rows include receipts, the arriving side of transfers, assembled kits and
        // stock-take differences. All of them weigh on the purchase price.
        qint64 q = 0;
        // A quantity times a price has eight decimals, and callers multiply the sum further. 128
        // bits keep those products exact where 64 could overflow.
        __int128 a = 0;
        for (const Movement &m : moves)
            if (m.in && m.part == part && (!room || m.room == *room) && live(m)) {
                q += m.qty;
                a += __int128(m.qty) * m.price;
                // Tells "no incoming rows" apart from "incoming rows that add up to zero", which
                // shownPrice treats differently.
                if (any)
                    *any = true;
            }
        return {q, a};
    }
    // The weighted purchase price to the fen, the reference price when nothing was received.
    qint64 shownPrice(const Guid &part, const Guid *room = nullptr) const
    {
        bool any = false;
        const auto [q, a] = received(part, room, &any);
        if (!any)
            return inPrices.value(part);
        // Dividing by q * 100 goes straight to whole fen, and the final * 100 returns to
        // ten-thousandths. For 1 @ 1.0049 and 1 @ 1.0050 the sum is 200990000 and q is 20000,
        // giving 100.495, so 100 fen or 1.00. Rounding first to 1.0050 and then to fen would give
        // 1.01.
        return q == 0 ? 0 : rounded(a, __int128(q) * 100) * 100;
    }

    QString lines(const Guid &kind, const QList<std::tuple<Guid, qint64, qint64>> &entries, qint64 *total)
    {
        Entries e;
        *total = 0;
        for (const auto &[part, qty, price] : entries) {
            // The total is built from Currency's own product line by line, so any rounding happens
            // per line and not once on the sum.
            e.append({part, rawMoney(qty), rawMoney(price)});
            *total += (rawMoney(qty) * rawMoney(price)).raw();
        }
        // The qualifier is required: this method hides the base class's function of the same name.
        return LinesTest::lines(kind, e);
    }

    // A receipt or issue of the lines, posted (and maybe voided later) or left a draft.
    void trade(bool in, const Guid &room, const Guid &partner,
               const QList<std::tuple<Guid, qint64, qint64>> &entries, bool draft)
    {
        // The document is built from Currency values while the ledger below keeps the raw integers
        // of the same entries.
        Entries e;
        for (const auto &[part, qty, price] : entries)
            e.append({part, rawMoney(qty), rawMoney(price)});
        const QDate day = someDay();
        const auto save = [&](auto d) {
            d->VrDate = TDateTime::fromQDate(day).value();
            // A discount on some (the amount counted is the one after it), money paid at once on others.
            const qint64 discount = pick(0, 3) == 0 ? d->WareAmount.raw() / 1000 * 100 : 0;
            // One trade in four gets a tenth off, cut down to whole fen: for 12.3456, 123456 /
            // 1000 * 100 = 12300, a discount of 1.23. The line prices stay as they were, so
            // weighted prices do not feel the discount.
            d->WareAmount = d->WareAmount - rawMoney(discount);
            // One trade in three settles half of the discounted amount at once, again cut to fen:
            // 11.1156 gives 111156 / 200 * 100 = 55500, or 5.55.
            const qint64 first = pick(0, 2) == 0 ? d->WareAmount.raw() / 200 * 100 : 0;
            d->FirstMoney = rawMoney(first);
            EXPECT_EQ(d->VoucherOp()->Save(), S_OK);
            // A draft is saved in the book but not entered in the ledger, so any figure that
            // counts drafts shows up as a difference.
            if (draft)
                return;
            // In a lambda this assertion leaves the lambda alone and Generate carries on. The
            // recorded fatal failure still keeps the test body from running.
            ASSERT_EQ(d->GetPostOp()->Post(true), S_OK);
            // The index is taken before the push, so it is the position the new entry will get.
            const int doc = int(docs.size());
            docs.push_back({in ? Sums::Receipt : Sums::Issue, partner, d->WareAmount.raw(), discount, true});
            for (const auto &[part, qty, price] : entries)
                moves.push_back({part, room, qty, price, day, in, !in, doc});
            // Money handed over with the document counts as a separate sum: paid for a receipt,
            // received for an issue. The link lets a later void cancel both.
            if (first != 0) {
                docs.push_back({in ? Sums::Paid : Sums::Received, partner, first, 0, true});
                firstMoneyOf[doc] = int(docs.size()) - 1;
            }
            // The lambda holds its own copy of the document reference for a void many steps later.
            // std::function hides whether it is a receipt or an issue.
            voidable.push_back({doc, [d] { return d->GetInvalidateOp()->InValid(true); }});
        };
        // The two document types differ, so the generic lambda is instantiated once for each.
        if (in)
            save(unsavedTradeDoc<TInStoreRoomElement>(room, partner, e));
        else
            save(unsavedTradeDoc<TOutStoreRoomElement>(room, partner, e));
    }

    void Generate();

    // The seed is fixed and belongs to the fixture object, so each engine starts from the same
    // sequence. Dates are relative to the business date and shift with it.
    std::mt19937_64 random{20261217};
    QDate today;
    QList<Guid> parts, rooms, customers, providers;
    // inPrices holds the reference price of each part, used when nothing was received. opening
    // holds the partners' starting balances. Both are raw.
    QMap<Guid, qint64> inPrices, opening;
    Guid neverReceived, kit;
    qint64 kitFee = 0, kitModelTotal = 0;
    QList<std::tuple<Guid, qint64, qint64>> kitModel; // raw part, quantity, model price
    std::vector<Movement> moves;
    std::vector<Sums> docs;
    // Maps the index of a trade document in docs to the index of the money entry made with it.
    // Trades without immediate money have no entry.
    QMap<int, int> firstMoneyOf;
    // Pairs a document's index in docs with the call that voids it in the book. An entry is
    // removed when used, so no document is voided twice.
    std::vector<std::pair<int, std::function<HResult()>>> voidable;
    int compared = 0;
};

// Sets up the master data, posts opening stock, then runs random steps. Stock is read from the
// ledger before goods are moved, so the order of the steps matters.
void RecomputedFiguresTest::Generate()
{
    rooms = {newRoom(QStringLiteral("一号库")), newRoom(QStringLiteral("二号库"))};
    for (int i = 0; i < 6; ++i) {
        // Reference prices run from 1.0000 to 90.0000, and the second price is one and a half
        // times that.
        const qint64 in = pick(10000, 900000);
        parts << newWare(QStringLiteral("P-%1").arg(i), rawMoney(in), rawMoney(in * 3 / 2))->GetID();
        inPrices[parts.back()] = in;
    }
    // Sold without ever being received: its stock goes below zero and is valued at its reference price.
    neverReceived = newWare(QStringLiteral("N-9"), rawMoney(123457), Currency(30))->GetID();
    inPrices[neverReceived] = 123457;
    // A kit of 2 P-0 and 1.5 P-1 at their model prices, with a fee of 12.3456 a piece.
    kitModel = {{parts[0], 20000, 105000}, {parts[1], 15000, 33333}};
    kitFee = 123456;
    {
        Ref<TTestWare> k = newWare(QStringLiteral("K-1"), Currency(40), Currency(90));
        Entries model;
        for (const auto &[part, qty, price] : kitModel) {
            model.append({part, rawMoney(qty), rawMoney(price)});
            // 1.5 x 3.3333 is 4.99995, which four decimals cannot hold, so the model total is
            // taken from Currency and not written as a constant.
            kitModelTotal += (rawMoney(qty) * rawMoney(price)).raw();
        }
        k->SetValue(WareColumns().IsAssembly, true);
        k->SetValue(WareColumns().AssemblyFromXml, LinesTest::lines(AssemblyFromRowKind, model));
        // The cost of one kit is its raw parts at model prices plus the fee. The assemblies below
        // receive kits at this same price.
        k->SetValue(WareColumns().AssemblyCostPrice, rawMoney(kitModelTotal + kitFee));
        ASSERT_EQ(k->Save(), S_OK);
        kit = k->GetID();
        inPrices[kit] = Currency(40).raw();
    }
    for (int i = 0; i < 2; ++i) {
        // Opening balances are whole fen from 0.00 to 900.00, so a zero opening is possible.
        customers << newUnit("ECustomer", "CustomerName", QStringLiteral("客户%1").arg(i), "ReceiveAble",
                             pick(0, 90000) * 100);
        providers << newUnit("EProvider", "ProviderName", QStringLiteral("供货商%1").arg(i), "PayAble",
                             pick(0, 90000) * 100);
    }
    // Opening receipts of every raw part, so that there is stock to move.
    for (const Guid &room : rooms)
        trade(true, room, providers[0],
              {{parts[0], pick(200, 900) * 100, pick(10000, 900000)},
               {parts[1], pick(200, 900) * 100, pick(10000, 900000)},
               {parts[2], pick(1, 9) * 2500, pick(10000, 900000)}},
              false);
    // 1 @ 1.0049 and 1 @ 1.0050 of P-5: a weighted price of 1.00495, shown 1.00.
    trade(true, rooms[0], providers[1], {{parts[5], 10000, 10049}, {parts[5], 10000, 10050}}, false);

    // The draw picks the kind of step by percentage: 30 receipts, 28 sales, 10 transfers, 8
    // assemblies, 8 stock-takes, 8 advance payments, 8 voids. A step lacking stock is skipped, so
    // fewer than 70 may take effect.
    for (int step = 0; step < 70; ++step) {
        const int what = int(pick(0, 99));
        const Guid room = oneOf(rooms);
        if (what < 30) {
            QList<std::tuple<Guid, qint64, qint64>> entries;
            // Up to three lines of 0.0025 to 10.0000 pieces. The same part may come up twice in
            // one document. P-5 is left out here and below so that its rounding case is not
            // diluted.
            for (int n = int(pick(1, 3)); n > 0; --n)
                entries.append({oneOf(parts.mid(0, 5)), pick(1, 4000) * 25, pick(10000, 2000000)});
            trade(true, room, oneOf(providers), entries, pick(0, 9) == 0);
        } else if (what < 58) {
            // Sales within the room's stock (N-9 now and then, below zero).
            QList<std::tuple<Guid, qint64, qint64>> entries;
            const Guid part = pick(0, 9) == 0 ? neverReceived : oneOf(parts.mid(0, 5) << kit);
            // N-9 has no stock, so 100 pieces are assumed to give its sales a quantity. Everything
            // else is limited by what the ledger holds in the room.
            const qint64 stock = part == neverReceived ? 1000000 : stockIn(part, room);
            if (stock < 100)
                continue;
            // Sells a third to a ninth of the stock, cut to hundredths: 5.5000 with divisor 4 is
            // 13750, then 13700, or 1.37. The floor of 0.01 cannot exceed the stock, as less than
            // 0.01 was skipped above.
            entries.append(
                {part, std::max<qint64>(100, stock / pick(3, 9) / 100 * 100), pick(10000, 3000000)});
            trade(false, room, oneOf(customers), entries, pick(0, 9) == 0);
        } else if (what < 68) {
            // A transfer to the other room at the part's present price.
            const Guid part = oneOf(parts.mid(0, 5));
            const Guid to = room == rooms[0] ? rooms[1] : rooms[0];
            const qint64 stock = stockIn(part, room);
            if (stock < 200)
                continue;
            // Half the stock in hundredths, which the check above keeps at 0.01 or more. The price
            // is the one over all rooms at this moment; later receipts do not change the row.
            const qint64 qty = stock / 2 / 100 * 100, price = shownPrice(part);
            auto m = make<TMoveWareElement>();
            m->SetAccountBook(book.get());
            m->ClearFields();
            m->SN = m->NewSN();
            m->Status = vsDraft;
            m->VrDate = TDateTime::fromQDate(someDay()).value();
            m->FromStoreRoomIID = room;
            m->ToStoreRoomIID = to;
            qint64 total = 0;
            m->WareSetXML = lines(IID_IMoveWareElement, {{part, qty, price}}, &total);
            m->WareAmount = rawMoney(total);
            m->WareNumber = rawMoney(qty);
            ASSERT_EQ(m->VoucherOp()->Save(), S_OK);
            ASSERT_EQ(m->GetPostOp()->Post(true), S_OK);
            // The day was drawn inside the assignment above, so it is read back from the document
            // to date the ledger rows.
            const QDate day = m->VrDate.toQDate();
            // A transfer is two rows that cancel in the total stock. The arriving row still counts
            // as received, so it enters the weighted prices.
            moves.push_back({part, room, qty, price, day, false, false, -1});
            moves.push_back({part, to, qty, price, day, true, false, -1});
        } else if (what < 76) {
            // Kits assembled from the room's raw parts into the other room, with the model's fee.
            const qint64 kits = pick(1, 3);
            bool enough = true;
            for (const auto &[part, qty, price] : kitModel)
                enough = enough && stockIn(part, room) >= qty * kits;
            if (!enough)
                continue;
            const Guid to = room == rooms[0] ? rooms[1] : rooms[0];
            auto a = make<TAssemblyElement>();
            a->SetAccountBook(book.get());
            a->ClearFields();
            a->SN = a->NewSN();
            a->Status = vsDraft;
            a->VrDate = TDateTime::fromQDate(someDay()).value();
            a->SrcStoreRoomIID = room;
            a->DstStoreRoomIID = to;
            QList<std::tuple<Guid, qint64, qint64>> raw;
            // Quantities scale with the number of kits, while prices remain the model's and not
            // the parts' present weighted prices.
            for (const auto &[part, qty, price] : kitModel)
                raw.append({part, qty * kits, price});
            qint64 total = 0;
            a->FromWareSetXML = lines(AssemblyFromRowKind, raw, &total);
            a->ToWareSetXML = lines(AssemblyToRowKind, {{kit, kits * 10000, kitModelTotal + kitFee}}, &total);
            // The fee is charged for the whole batch, whereas the kit's row price contains it once
            // per piece.
            a->AssemblyCharge = rawMoney(kitFee * kits);
            ASSERT_EQ(a->VoucherOp()->Save(), S_OK);
            ASSERT_EQ(a->GetPostOp()->Post(true), S_OK);
            const QDate day = a->VrDate.toQDate();
            for (const auto &[part, qty, price] : raw)
                moves.push_back({part, room, qty, price, day, false, false, -1});
            moves.push_back({kit, to, kits * 10000, kitModelTotal + kitFee, day, true, false, -1});
            // The fee also leaves the funds, so it is entered as a charge without a partner.
            docs.push_back({Sums::Charge, {}, kitFee * kits, 0, true});
        } else if (what < 84) {
            // A stock-take of the business day: a gain or a loss, in decimals, at the part's price.
            const Guid part = oneOf(parts.mid(0, 5));
            // From -0.75 to 0.75 in steps of 0.0025. A zero difference is skipped.
            const qint64 difference = pick(-300, 300) * 25;
            if (difference == 0)
                continue;
            const auto [q, a] = received(part);
            // The price is the weighted one to four decimals, not the shown one rounded to fen.
            // With no net receipts the reference price stands in.
            const qint64 price = q == 0 ? inPrices.value(part) : rounded(a, q);
            run(zq()->BuildStockTakeSQL(part, room, rawMoney(difference), rawMoney(price),
                                        book->GetBusinessDate(), QStringLiteral("盘点员")));
            // A loss stays an incoming row with a negative quantity, so it reduces the received
            // quantity and amount together: 10 @ 2.00 less 1 @ 2.00 leaves 9 for 18.00, still 2.00
            // each.
            moves.push_back({part, room, difference, price, today, true, false, -1});
        } else if (what < 92) {
            const bool in = pick(0, 1) == 0;
            const Guid partner = in ? oneOf(customers) : oneOf(providers);
            const qint64 amount = pick(1, 3000) * 100;
            if (in)
                pay<TAdvReceiveMoneyElement>(partner, rawMoney(amount));
            else
                pay<TAdvPayMoneyElement>(partner, rawMoney(amount));
            // These payments belong to no trade and are not voided later, so they need no link.
            docs.push_back({in ? Sums::Received : Sums::Paid, partner, amount, 0, true});
        } else if (!voidable.empty()) {
            // A posted receipt or issue voided, with the money paid or received with it.
            const size_t k = size_t(pick(0, qint64(voidable.size()) - 1));
            // The pair must be copied, not referenced, because the erase below destroys or
            // overwrites the element.
            const auto [doc, invalidate] = voidable[k];
            voidable.erase(voidable.begin() + qint64(k));
            ASSERT_EQ(invalidate(), S_OK);
            // The movements stay in the ledger and are filtered by live(). Voiding a receipt whose
            // goods have since been sold can leave a room below zero, which the comparison
            // accepts.
            docs[size_t(doc)].live = false;
            if (firstMoneyOf.contains(doc))
                docs[size_t(firstMoneyOf[doc])].live = false;
        }
    }
}

// Indexes a list's rows by the text of column 1, where the best-seller list has the part code. The
// stock lists have it in column 0 and therefore build their own maps.
template <class L> QHash<QString, Ref<IListItemEx>> rowsOf(LinesTest *t, L *list)
{
    (void)t;
    QHash<QString, Ref<IListItemEx>> rows;
    Ref<IInterfaceList> items = list->SqlOp()->GetItems();
    for (int i = 0; i < items->GetCount(); ++i)
        if (auto row = query<IListItemEx>(items->Get(i)))
            rows.insert(row->GetColValue(1).toString(), row);
    return rows;
}

// Columns are found by caption, so reordering them does not disturb the test. A missing caption is
// a non-fatal failure, and the comparison then goes on with column 0.
int columnOf(IListItemEx *row, const char *caption)
{
    for (int c = 0; c < row->GetColCount(); ++c)
        if (row->GetColCaption(c) == QString::fromUtf8(caption))
            return c;
    ADD_FAILURE() << "no column " << caption;
    return 0;
}

TEST_P(RecomputedFiguresTest, EveryFigureEqualsItsRecomputationFromTheDocuments)
{
    // Differences are collected and reported together at the end, so one wrong figure does not
    // hide the others.
    QStringList differ;
    const auto check = [&](const QString &what, const QVariant &shown, const Currency &expected) {
        ++compared;
        const Currency got = VariantToCurrency(shown);
        // Equality is exact, with no tolerance: a deviation of 0.0001 counts as a difference.
        if (got != expected)
            differ << QStringLiteral("%1: shown %2, recomputed %3")
                          .arg(what, got.toString(), expected.toString());
    };
    QMap<Guid, QString> codes;
    QList<Guid> everyPart = parts;
    everyPart << neverReceived << kit;
    for (const Guid &p : everyPart)
        codes[p] = zq()->GetWare(p)->GetSerialCode();

    // Stock and prices of every part, over all rooms and in each.
    QMap<Guid, qint64> stock;
    for (const Movement &m : moves)
        if (live(m))
            stock[m.part] += m.in ? m.qty : -m.qty;
    for (const Guid &p : everyPart) {
        Ref<IWareElement> w = zq()->GetWare(p);
        // The cached figures are dropped first, so that the values read below reflect the finished
        // book and not an intermediate state.
        w->ClearCachedValues();
        check(codes[p] + QStringLiteral(" stock"), QVariant::fromValue(w->GetStockExact()),
              rawMoney(stock.value(p)));
        check(codes[p] + QStringLiteral(" weighted price"), QVariant::fromValue(w->GetInPerPrice()),
              rawMoney(shownPrice(p)));
        for (const Guid &room : rooms) {
            check(codes[p] + QStringLiteral(" stock in room"),
                  QVariant::fromValue(w->GetStoreRoomStockExact(room)), rawMoney(stockIn(p, room)));
            // A room that received nothing of the part is expected to show the reference price,
            // even if other rooms have a weighted one.
            check(codes[p] + QStringLiteral(" room price"),
                  QVariant::fromValue(w->GetStoreRoomInPerPrice(room)), rawMoney(shownPrice(p, &room)));
        }
    }

    // The stock list of every part: quantity, price, value, and the value's total.
    qint64 totalValue = 0;
    {
        auto list = make<TAllStoreWare>();
        list->SetAccountBook(book.get());
        ASSERT_EQ(list->SqlOp()->Synchronize(0, nullptr), S_OK);
        QHash<QString, Ref<IListItemEx>> rows;
        Ref<IInterfaceList> items = list->SqlOp()->GetItems();
        for (int i = 0; i < items->GetCount(); ++i)
            if (auto row = query<IListItemEx>(items->Get(i)))
                rows.insert(row->GetColValue(0).toString(), row);
        Currency listTotal;
        for (const Guid &p : everyPart) {
            // The value uses the price already rounded to fen. Two four-decimal factors give eight
            // decimals, hence the division: 1.37 x 2.35 is 13700 * 23500 / 10000 = 32195, or
            // 3.2195.
            const qint64 value = rounded(__int128(stock.value(p)) * shownPrice(p), 10000);
            // The total adds up rounded row values, and negative stock subtracts. It is kept
            // outside this block because the overview must show the same sum.
            totalValue += value;
            Ref<IListItemEx> row = rows.value(codes[p]);
            // A part must be listed here even with zero stock, unlike in the room lists below.
            if (!row) {
                differ << codes[p] + QStringLiteral(" missing from the stock list");
                continue;
            }
            check(codes[p] + QStringLiteral(" list quantity"), row->GetColValue(columnOf(row.get(), "总量")),
                  rawMoney(stock.value(p)));
            check(codes[p] + QStringLiteral(" list price"), row->GetColValue(columnOf(row.get(), "结存单价")),
                  rawMoney(shownPrice(p)));
            const QVariant shownValue = row->GetColValue(columnOf(row.get(), "合计(结存单价)"));
            check(codes[p] + QStringLiteral(" list value"), shownValue, rawMoney(value));
        }
        // Sums all rows shown and not just the known parts, so a surplus row with a value would
        // upset the total.
        for (const Ref<IListItemEx> &row : rows)
            listTotal += VariantToCurrency(row->GetColValue(columnOf(row.get(), "合计(结存单价)")));
        check(QStringLiteral("stock list total"), QVariant::fromValue(listTotal), rawMoney(totalValue));
    }

    // Each room's stock list.
    for (const Guid &room : rooms) {
        Ref<IStoreRoomElement> r = zq()->GetStoreRoom(room);
        ASSERT_TRUE(r);
        auto list = make<TStoreRoomStoreWare>(r.get());
        list->SetAccountBook(book.get());
        ASSERT_EQ(list->SqlOp()->Synchronize(0, nullptr), S_OK);
        QHash<QString, Ref<IListItemEx>> rows;
        Ref<IInterfaceList> items = list->SqlOp()->GetItems();
        for (int i = 0; i < items->GetCount(); ++i)
            if (auto row = query<IListItemEx>(items->Get(i)))
                rows.insert(row->GetColValue(0).toString(), row);
        for (const Guid &p : everyPart) {
            const qint64 q = stockIn(p, room);
            Ref<IListItemEx> row = rows.value(codes[p]);
            if (!row) {
                // A room's list may leave out a part it holds none of; a missing row matters only
                // when the ledger has stock there.
                if (q != 0)
                    differ << codes[p] + QStringLiteral(" missing from a room's list");
                continue;
            }
            const QString name = codes[p] + QStringLiteral(" in ") + r->GetCaption();
            check(name + QStringLiteral(" quantity"), row->GetColValue(columnOf(row.get(), "存量")),
                  rawMoney(q));
            // This column uses the price over all rooms, while the room price further down counts
            // just what this room received. After receipts at different prices the two differ.
            check(name + QStringLiteral(" price"), row->GetColValue(columnOf(row.get(), "加权进价")),
                  rawMoney(shownPrice(p)));
            check(name + QStringLiteral(" value"), row->GetColValue(columnOf(row.get(), "合计(加权进价)")),
                  rawMoney(rounded(__int128(q) * shownPrice(p), 10000)));
            check(name + QStringLiteral(" room price"), row->GetColValue(columnOf(row.get(), "本库加权进价")),
                  rawMoney(shownPrice(p, &room)));
            check(name + QStringLiteral(" room value"),
                  row->GetColValue(columnOf(row.get(), "合计(本库加权进价)")),
                  rawMoney(rounded(__int128(q) * shownPrice(p, &room), 10000)));
        }
    }

    // The best sellers: sales issue rows only.
    {
        auto list = make<TBestSellerWare>();
        list->SetAccountBook(book.get());
        ASSERT_EQ(list->SqlOp()->Synchronize(0, nullptr), S_OK);
        const QHash<QString, Ref<IListItemEx>> rows = rowsOf(this, list.get());
        // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Sunday goes back six days and
        // still belongs to the week that began before it.
        const QDate monday = today.addDays(1 - today.dayOfWeek());
        const QDate month(today.year(), today.month(), 1);
        const struct
        {
            const char *sold, *received;
            // With the end excluded, neighbouring periods share a boundary date without counting
            // it twice, and no month length is needed.
            QDate from, to; // to excluded
        } periods[] = {{"本周销量", "本周定购量", monday, monday.addDays(7)},
                       {"本月销量", "本月定购量", month, month.addMonths(1)},
                       {"上月销量", "上月定购量", month.addMonths(-1), month},
                       {"本年销量", "本年定购量", QDate(today.year(), 1, 1), QDate(today.year() + 1, 1, 1)}};
        for (const Guid &p : everyPart) {
            qint64 sold = 0;
            __int128 amount = 0;
            // The overall figures have no date limit, unlike the period columns checked below.
            for (const Movement &m : moves)
                if (m.sale && m.part == p && live(m)) {
                    sold += m.qty;
                    amount += __int128(m.qty) * m.price;
                }
            Ref<IListItemEx> row = rows.value(codes[p]);
            if (!row) {
                if (sold != 0)
                    differ << codes[p] + QStringLiteral(" missing from the best sellers");
                continue;
            }
            check(codes[p] + QStringLiteral(" sold"), row->GetColValue(columnOf(row.get(), "总销量")),
                  rawMoney(sold));
            // The average sale price keeps four decimals, where the purchase price next to it is
            // rounded to fen. It comes from the line prices, before any document discount.
            check(codes[p] + QStringLiteral(" sale price"),
                  row->GetColValue(columnOf(row.get(), "销价(均价)")),
                  rawMoney(sold == 0 ? 0 : rounded(amount, sold)));
            check(codes[p] + QStringLiteral(" purchase price"),
                  row->GetColValue(columnOf(row.get(), "进价(均价)")), rawMoney(shownPrice(p)));
            check(codes[p] + QStringLiteral(" stock now"), row->GetColValue(columnOf(row.get(), "现有库存")),
                  rawMoney(stock.value(p)));
            for (const auto &period : periods) {
                qint64 out = 0, in = 0;
                for (const Movement &m : moves)
                    if (m.part == p && live(m) && m.date >= period.from && m.date < period.to) {
                        // The received column takes every incoming row, so transfers, kits and
                        // stock-take differences count too, losses as negatives. Goods leaving by
                        // transfer or assembly fall into neither sum.
                        if (m.sale)
                            out += m.qty;
                        else if (m.in)
                            in += m.qty;
                    }
                // The period columns are compared as whole pieces: the exact sum is rounded once
                // at the end, so 1.3700 is expected as 1 and 1.5000 as 2.
                check(
                    codes[p] + QLatin1Char(' ') + QString::fromUtf8(period.sold),
                    QVariant::fromValue(Currency(row->GetColValue(columnOf(row.get(), period.sold)).toInt())),
                    Currency(qRound(out / 10000.0)));
                check(codes[p] + QLatin1Char(' ') + QString::fromUtf8(period.received),
                      QVariant::fromValue(
                          Currency(row->GetColValue(columnOf(row.get(), period.received)).toInt())),
                      Currency(qRound(in / 10000.0)));
            }
        }
    }

    // The overview: every figure it shows.
    {
        qint64 in = 0, out = 0, paid = 0, receivedMoney = 0, charges = 0, sd = 0, pd = 0;
        // Starts from a copy of the opening balances, which stay unchanged for the two opening
        // figures.
        QMap<Guid, qint64> balance = opening;
        for (const Sums &d : docs) {
            if (!d.live)
                continue;
            switch (d.kind) {
            case Sums::Receipt:
                in += d.amount, pd += d.discount, balance[d.partner] += d.amount;
                break;
            case Sums::Issue:
                // An issue raises what the customer owes by the discounted amount, as a receipt
                // raises what is owed to the provider.
                out += d.amount, sd += d.discount, balance[d.partner] += d.amount;
                break;
            case Sums::Received:
                receivedMoney += d.amount, balance[d.partner] -= d.amount;
                break;
            case Sums::Paid:
                paid += d.amount, balance[d.partner] -= d.amount;
                break;
            case Sums::Charge:
                charges += d.amount;
                break;
            }
        }
        qint64 recv = 0, recv0 = 0, pay = 0, pay0 = 0;
        for (const Guid &c : customers)
            recv += balance[c], recv0 += opening[c];
        for (const Guid &p : providers)
            pay += balance[p], pay0 += opening[p];
        // Each sales row's gross profit at its part's exact weighted price, rounded to four decimals.
        qint64 profit = 0;
        for (const Movement &m : moves)
            if (m.sale && live(m)) {
                // The cost is the part's weighted price over the finished book, not the price at
                // the time of the sale, so later receipts change the profit of earlier sales.
                const auto [q, a] = received(m.part);
                // Price minus a / q is multiplied through by q, so there is one rounding at the
                // end. Selling 2 @ 5.00 of a part received as 3 for 10.00 gives 2 * (15.00 -
                // 10.00) / 3 = 3.3333. With no net receipts the whole sale amount counts as
                // profit.
                profit += q == 0
                              ? rounded(__int128(m.qty) * m.price, 10000)
                              : rounded(__int128(m.qty) * (__int128(m.price) * q - a), __int128(q) * 10000);
            }
        auto page = make<TProfitPageElement>();
        query<IAccountBookSyntax>(static_cast<IViewElement *>(page.get()))->SetAccountBook(book.get());
        QString text;
        // The page fills a template reduced to its twelve placeholders, and the bars allow the
        // result to be split back into single figures.
        page->TransformHtml(QStringLiteral("%0:s|%1:s|%2:s|%3:s|%4:s|%5:s|%6:s|%7:s|%8:s|%9:s|%10:s|%11:s"),
                            text);
        // Some figures may be wrapped in links. The tags are removed so that just the text is
        // compared.
        text.remove(
            QRegularExpression(QStringLiteral("<a [^>]*>|</a>"), QRegularExpression::CaseInsensitiveOption));
        const QStringList cells = text.split(QLatin1Char('|'));
        ASSERT_EQ(cells.size(), 12) << text.toStdString();
        // Expected figures pass through the same formatter as amounts in the program, so this
        // compares displayed text. The order must match the placeholders and the names below.
        const QString expected[] = {CurrToStr(rawMoney(in)),
                                    CurrToStr(rawMoney(out)),
                                    CurrToStr(rawMoney(paid)),
                                    CurrToStr(rawMoney(receivedMoney)),
                                    CurrToStr(rawMoney(totalValue)),
                                    CurrToStr(rawMoney(recv)),
                                    CurrToStr(rawMoney(recv0)),
                                    CurrToStr(rawMoney(pay)),
                                    CurrToStr(rawMoney(pay0)),
                                    CurrToStr(rawMoney(receivedMoney - paid - charges)),
                                    CurrToStr(Currency()),
                                    QStringLiteral("%1=销售毛利%2-销售折扣%3+订购折扣%4")
                                        .arg(CurrToStr(rawMoney(profit - sd + pd)),
                                             CurrToStr(rawMoney(profit)), CurrToStr(rawMoney(sd)),
                                             CurrToStr(rawMoney(pd)))};
        const char *names[] = {"purchases",
                               "sales",
                               "paid",
                               "received",
                               "stock value",
                               "receivable",
                               "opening receivable",
                               "payable",
                               "opening payable",
                               "funds",
                               "cash",
                               "gross profit"};
        for (int i = 0; i < 12; ++i) {
            ++compared;
            // Funds, at index 9, may carry further text after the amount, so just its beginning is
            // compared. The other cells must match in full.
            if (!cells[i].startsWith(expected[i]) || (i != 9 && cells[i] != expected[i]))
                differ << QStringLiteral("overview %1: shown %2, recomputed %3")
                              .arg(QLatin1String(names[i]), cells[i], expected[i]);
        }
    }

    EXPECT_TRUE(differ.isEmpty()) << differ.size() << " of " << compared << " figures differ:\n"
                                  << differ.join(QLatin1Char('\n')).toStdString();
    // The count shows how many figures were really compared, since parts missing from a list are
    // passed over without their checks.
    std::cout << "[ figures  ] " << compared << " figures compared with their recomputation\n";
}

// The whole book is generated anew for each engine, with its own fixture and ledger.
INSTANTIATE_TEST_SUITE_P(Engines, RecomputedFiguresTest, BothEngines(), EngineName);

} // namespace
} // namespace zq::test
