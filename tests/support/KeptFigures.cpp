#include "support/KeptFigures.h"

#include <QMap>
#include <QSet>

#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/DocumentIntf.h"
#include "masterdata/RecordHelpers.h"

namespace zq::test {

namespace {

// The figures of one month, or of one key, as named columns.
using Figures = QMap<QString, Currency>;
using Table = QMap<QString, Figures>;

const char *const kCounted = " where Status in (0, 1, -3, -4)";

QString monthOf(const QVariant &date)
{
    if (date.isNull())
        return QStringLiteral("0");
    const QDate d = VariantToDateTime(date).toQDateTime().date();
    return QString::number(d.year() * 100 + d.month());
}

// Adds column i (i >= 1) of every row to table[key of the row][names[i - 1]].
void addRows(ISqlDataConn *conn, const QString &sql, const QStringList &names, Table &table, bool monthKey)
{
    for (Ref<IRecordset> rs = conn->OpenRecordset(sql); rs && !rs->Eof(); rs->Next()) {
        Figures &f = table[monthKey ? monthOf(rs->Value(0)) : rs->Value(0).toString()];
        for (int i = 0; i < names.size(); ++i)
            f[names[i]] += VariantToCurrency(rs->Value(i + 1));
    }
}

// Keys and columns where the two tables differ; a figure missing on one side counts as 0.
void compare(const QString &what, const Table &kept, const Table &rows, QStringList &out)
{
    QStringList keys = kept.keys() + rows.keys();
    keys.removeDuplicates();
    for (const QString &key : keys) {
        const Figures k = kept.value(key), r = rows.value(key);
        QStringList names = k.keys() + r.keys();
        names.removeDuplicates();
        for (const QString &name : names)
            if (k.value(name) != r.value(name))
                out << QStringLiteral("%1 %2 %3: kept %4, rows %5")
                           .arg(what, key, name, k.value(name).toString(), r.value(name).toString());
    }
}

// What a part received, in ten-thousandths: quantity, and price x quantity (10^-8).
struct Received
{
    qint64 qty = 0;
    __int128 amount = 0;
};

// n / d (d > 0) rounded half away from zero, exactly.
qint64 roundedQuotient(__int128 n, __int128 d)
{
    const __int128 magnitude = (2 * (n < 0 ? -n : n) + d) / (2 * d);
    return qint64(n < 0 ? -magnitude : magnitude);
}

// In ten-thousandths: qty x (price - the part's weighted price), rounded to four decimals; the
// weighted price counts 0 when the part received nothing.
qint64 rowProfit(Currency qty, Currency price, const Received &in)
{
    if (in.qty == 0)
        return roundedQuotient(__int128(qty.raw()) * price.raw(), 10000);
    const __int128 q = in.qty < 0 ? -in.qty : in.qty, sign = in.qty < 0 ? -1 : 1;
    return roundedQuotient(__int128(qty.raw()) * (__int128(price.raw()) * in.qty - in.amount) * sign,
                           q * 10000);
}

// Every part's receipts summed exactly from the stock rows (no division, no floating point); with
// byRoom, every room's of every part ("part room").
QMap<QString, Received> receivedFromRows(ISqlDataConn *conn, bool byRoom = false)
{
    QMap<QString, Received> parts;
    for (Ref<IRecordset> rs = conn->OpenRecordset(
             QStringLiteral("select WareIID, Amount, PerPrice, StoreRoomIID from RWareIn"));
         rs && !rs->Eof(); rs->Next()) {
        Received &r = parts[byRoom ? rs->Value(0).toString() + u' ' + rs->Value(3).toString()
                                   : rs->Value(0).toString()];
        const qint64 qty = VariantToCurrency(rs->Value(1)).raw();
        r.qty += qty;
        r.amount += __int128(qty) * VariantToCurrency(rs->Value(2)).raw();
    }
    return parts;
}

// The weighted price of what was received, to the fen as the lists show it; 0 when the quantity
// comes to 0.
Currency weightedPrice(const Received &in)
{
    if (in.qty == 0)
        return {};
    const qint64 cents =
        roundedQuotient(in.qty < 0 ? -in.amount : in.amount, __int128(in.qty < 0 ? -in.qty : in.qty) * 100);
    return Currency::fromRaw(cents * 100);
}

QString dateText(const QVariant &v)
{
    return v.isNull() ? QStringLiteral("none") : VariantToDateTime(v).toQDateTime().toString(Qt::ISODate);
}

} // namespace

QStringList KeptFiguresMismatches(ISqlDataConn *conn)
{
    QStringList out;
    const QString counted = QLatin1String(kCounted);

    // Months: the counted documents' sums and the sales rows' profit at the parts' present price.
    const QStringList sums = {QStringLiteral("I"), QStringLiteral("O"), QStringLiteral("P"),
                              QStringLiteral("R"), QStringLiteral("C"), QStringLiteral("ID"),
                              QStringLiteral("OD")};
    Table kept, rows;
    // Fn_YMMoney lists the months with documents; QMonthProfit every month with a kept row.
    addRows(conn,
            QStringLiteral("select Y * 100 + M, IAmount, OAmount, PAmount, RAmount, CAmount, IDisAmount, "
                           "ODisAmount from Fn_YMMoney"),
            sums, kept, false);
    addRows(conn, QStringLiteral("select Y * 100 + M, Profit from QMonthProfit"), {QStringLiteral("Profit")},
            kept, false);
    for (const char *table : {"VInStoreRoom", "VOutStoreRoom"}) {
        const bool in = QLatin1String(table) == QLatin1String("VInStoreRoom");
        addRows(conn,
                QStringLiteral("select VrDate, WareAmount + Freight, WareAmountbeforeDiscount - WareAmount "
                               "from %1")
                        .arg(QLatin1String(table)) +
                    counted,
                {in ? QStringLiteral("I") : QStringLiteral("O"),
                 in ? QStringLiteral("ID") : QStringLiteral("OD")},
                rows, true);
    }
    addRows(conn, QStringLiteral("select VrDate, Amount from VPayMoney") + counted, {QStringLiteral("P")},
            rows, true);
    addRows(conn, QStringLiteral("select VrDate, Amount from VReceiveMoney") + counted, {QStringLiteral("R")},
            rows, true);
    addRows(conn, QStringLiteral("select VrDate, Amount from VCharge") + counted, {QStringLiteral("C")}, rows,
            true);
    // The sales rows' profit, worked out exactly from the rows: a weighted price that is a half
    // at the fifth decimal must round the same way on both engines.
    const QMap<QString, Received> received = receivedFromRows(conn);
    for (Ref<IRecordset> rs =
             conn->OpenRecordset(QStringLiteral("select VrDate, WareIID, Amount, PerPrice from RWareOut "
                                                "where substr(ComeFrom, 1, 38) = '%1'")
                                     .arg(GUID_OutStoreRoomManager.toString()));
         rs && !rs->Eof(); rs->Next())
        rows[monthOf(rs->Value(0))][QStringLiteral("Profit")] +=
            Currency::fromRaw(rowProfit(VariantToCurrency(rs->Value(2)), VariantToCurrency(rs->Value(3)),
                                        received.value(rs->Value(1).toString())));
    rows.remove(QStringLiteral("0")); // the views leave out what has no business date
    compare(QStringLiteral("month"), kept, rows, out);

    // Parts: the weighted purchase price (to the fen, as the lists show it) and the stock.
    Table keptParts, partRows;
    addRows(conn, QStringLiteral("select WareIID, PerPrice from QWareInFigure"), {QStringLiteral("W")},
            keptParts, false);
    for (auto it = received.begin(); it != received.end(); ++it)
        partRows[it.key()][QStringLiteral("W")] = weightedPrice(*it);
    compare(QStringLiteral("part"), keptParts, partRows, out);

    // Rooms: what each room received of each part, as a room's list reads it with the stock.
    Table keptRooms, roomRows;
    QMap<QString, QString> keptDates, dateRows;
    for (Ref<IRecordset> rs = conn->OpenRecordset(
             QStringLiteral("select WareIID, StoreRoomIID, InPrice, LastIn, FirstIn from "
                            "Fn_WareStorageByStoreRoom where InPrice is not null or LastIn is not null or "
                            "FirstIn is not null"));
         rs && !rs->Eof(); rs->Next()) {
        const QString key = rs->Value(0).toString() + u' ' + rs->Value(1).toString();
        keptRooms[key][QStringLiteral("W")] = VariantToCurrency(rs->Value(2));
        keptDates[key] = dateText(rs->Value(3)) + QStringLiteral(" .. ") + dateText(rs->Value(4));
    }
    const QMap<QString, Received> roomsReceived = receivedFromRows(conn, true);
    for (auto it = roomsReceived.begin(); it != roomsReceived.end(); ++it)
        roomRows[it.key()][QStringLiteral("W")] = weightedPrice(*it);
    compare(QStringLiteral("room"), keptRooms, roomRows, out);
    for (Ref<IRecordset> rs =
             conn->OpenRecordset(QStringLiteral("select WareIID, StoreRoomIID, max(VrDate), min(VrDate) from "
                                                "RWareIn group by WareIID, StoreRoomIID"));
         rs && !rs->Eof(); rs->Next())
        dateRows[rs->Value(0).toString() + u' ' + rs->Value(1).toString()] =
            dateText(rs->Value(2)) + QStringLiteral(" .. ") + dateText(rs->Value(3));
    QStringList dateKeys = keptDates.keys() + dateRows.keys();
    dateKeys.removeDuplicates();
    for (const QString &key : std::as_const(dateKeys))
        if (keptDates.value(key) != dateRows.value(key))
            out << QStringLiteral("room %1 receipt dates: kept %2, rows %3")
                       .arg(key, keptDates.value(key), dateRows.value(key));
    QVariant off;
    conn->QueryValueOrNull(QStringLiteral("select Count(*) from QWareStockCheck"), off);
    if (off.toLongLong() != 0)
        out << QStringLiteral("stock of %1 part rooms differs from the rows").arg(off.toLongLong());
    Table keptValue, valueRows;
    addRows(conn, QStringLiteral("select 'all', Value from QTotalStockPrice"),
            {QStringLiteral("stock value")}, keptValue, false);
    // The stock of every part valued at its weighted price to the fen (its reference purchase price
    // when it received nothing), each rounded to four decimals.
    QMap<QString, qint64> stock;
    for (Ref<IRecordset> rs = conn->OpenRecordset(QStringLiteral(
             "select WareIID, Amount from RWareIn union all select WareIID, -Amount from RWareOut"));
         rs && !rs->Eof(); rs->Next())
        stock[rs->Value(0).toString()] += VariantToCurrency(rs->Value(1)).raw();
    QMap<QString, Currency> referencePrices;
    for (Ref<IRecordset> rs = conn->OpenRecordset(QStringLiteral("select IID, InPrice from EWare"));
         rs && !rs->Eof(); rs->Next())
        referencePrices[rs->Value(0).toString()] = VariantToCurrency(rs->Value(1));
    QSet<QString> receivedParts;
    for (Ref<IRecordset> rs = conn->OpenRecordset(QStringLiteral("select distinct WareIID from RWareIn"));
         rs && !rs->Eof(); rs->Next())
        receivedParts.insert(rs->Value(0).toString());
    Currency value;
    for (auto it = stock.begin(); it != stock.end(); ++it) {
        const Currency price = receivedParts.contains(it.key()) ? weightedPrice(received.value(it.key()))
                                                                : referencePrices.value(it.key());
        value += Currency::fromRaw(roundedQuotient(__int128(it.value()) * price.raw(), 10000));
    }
    valueRows[QStringLiteral("all")][QStringLiteral("stock value")] = value;
    compare(QStringLiteral("book"), keptValue, valueRows, out);

    // Partners: the opening amount, the counted documents less the money.
    Table keptPartners, partnerRows;
    addRows(conn, QStringLiteral("select Customer_IID, Amount from QCustomerBalance"),
            {QStringLiteral("balance")}, keptPartners, false);
    addRows(conn, QStringLiteral("select Provider_IID, Amount from QProviderBalance"),
            {QStringLiteral("balance")}, keptPartners, false);
    addRows(conn, QStringLiteral("select IID, ReceiveAble from ECustomer"), {QStringLiteral("balance")},
            partnerRows, false);
    addRows(conn, QStringLiteral("select IID, PayAble from EProvider"), {QStringLiteral("balance")},
            partnerRows, false);
    addRows(conn, QStringLiteral("select Customer_IID, WareAmount + Freight from VOutStoreRoom") + counted,
            {QStringLiteral("balance")}, partnerRows, false);
    addRows(conn, QStringLiteral("select Customer_IID, -Amount from VReceiveMoney") + counted,
            {QStringLiteral("balance")}, partnerRows, false);
    addRows(conn, QStringLiteral("select Provider_IID, WareAmount + Freight from VInStoreRoom") + counted,
            {QStringLiteral("balance")}, partnerRows, false);
    addRows(conn, QStringLiteral("select Provider_IID, -Amount from VPayMoney") + counted,
            {QStringLiteral("balance")}, partnerRows, false);
    // Documents of partners that are no longer in the book have no balance row to show.
    for (auto it = partnerRows.begin(); it != partnerRows.end();)
        it = keptPartners.contains(it.key()) ? std::next(it) : partnerRows.erase(it);
    compare(QStringLiteral("partner"), keptPartners, partnerRows, out);
    return out;
}

} // namespace zq::test
