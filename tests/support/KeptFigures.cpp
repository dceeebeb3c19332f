#include "support/KeptFigures.h"

#include <QMap>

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

const QString kWeightedPrices = QStringLiteral(
    "select WareIID, case when sum(Amount) = 0 then 0 else sum(PerPrice * Amount) / sum(Amount) end as W "
    "from RWareIn group by WareIID");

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
    addRows(conn,
            QStringLiteral(
                "select o.VrDate, round(o.Amount * (o.PerPrice - coalesce(p.W, 0)), 4) from RWareOut o "
                "left join (%1) p on p.WareIID = o.WareIID where substr(o.ComeFrom, 1, 38) = '%2'")
                .arg(kWeightedPrices, GUID_OutStoreRoomManager.toString()),
            {QStringLiteral("Profit")}, rows, true);
    rows.remove(QStringLiteral("0")); // the views leave out what has no business date
    compare(QStringLiteral("month"), kept, rows, out);

    // Parts: the weighted purchase price (to four decimals, as the lists show it) and the stock.
    Table keptParts, partRows;
    addRows(conn, QStringLiteral("select WareIID, round(PerPrice, 4) from QWareInFigure"),
            {QStringLiteral("W")}, keptParts, false);
    addRows(conn,
            QStringLiteral(
                "select WareIID, round(W, 4) from (%1) p where WareIID in (select WareIID from RWareIn)")
                .arg(kWeightedPrices),
            {QStringLiteral("W")}, partRows, false);
    compare(QStringLiteral("part"), keptParts, partRows, out);
    QVariant off;
    conn->QueryValueOrNull(QStringLiteral("select Count(*) from QWareStockCheck"), off);
    if (off.toLongLong() != 0)
        out << QStringLiteral("stock of %1 part rooms differs from the rows").arg(off.toLongLong());
    Table keptValue, valueRows;
    addRows(conn, QStringLiteral("select 'all', Value from QTotalStockPrice"),
            {QStringLiteral("stock value")}, keptValue, false);
    addRows(conn,
            QStringLiteral(
                "select 'all', sum(round(s.Q * coalesce(p.W, 0), 4)) from (select WareIID, sum(A) as Q "
                "from (select WareIID, Amount as A from RWareIn union all select WareIID, -Amount "
                "from RWareOut) u group by WareIID) s left join (%1) p on p.WareIID = s.WareIID")
                .arg(kWeightedPrices),
            {QStringLiteral("stock value")}, valueRows, false);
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
