#pragma once
// The per-part figures of a stock list: for the first rows asked (a screen) read part by part,
// then for every part of the list at once, one grouped statement per figure. A list that is only
// scrolled costs a handful of statements; one that is sorted, totalled or exported costs no
// more. The values are those the part element computes for itself one part at a time.
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <functional>
#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/BoundStatement.h"
#include "framework/comm/Currency.h"
#include "framework/comm/DateTime.h"
#include "framework/comm/MasterDataIntf.h"
#include "framework/opclass/StoredRows.h"

namespace zq {

class TStockFigures
{
public:
    // room: the store room of a one-room list; GUID_NULL for the list of all parts.
    TStockFigures(ISqlAccountBookElement *book, const Guid &room);

    // The part itself (for its menu, its link and the figures it computes for itself): looked up
    // in the book, the last few hundred kept.
    Ref<IWareElement> Ware(const Guid &id);

    // The parts of the rows a list shows first. The first of them asked for brings the others
    // along in the same statement (the parts, and each figure read part by part), so that a first
    // screen costs a few statements however many parts it shows.
    void ExpectParts(const QList<Guid> &ids);

    // What the list shows of the part. The first parts asked (a screen of rows) are looked up one
    // by one; past those every part's row is read in one statement and these answer from the
    // stored values without making a part, so that a sort or an export of every cell makes none.
    // Whether the part exists; empty texts and 0 for one that does not.
    bool HasWare(const Guid &id);
    enum TWareText {
        wtSerialCode,
        wtFactorySN,
        wtWareName,
        wtOtherDeploy,
        wtManufacturer,
        wtApplyFor,
        wtUnitName
    };
    QString WareText(const Guid &id, TWareText which);
    // The text of the part's folder.
    QString PathText(const Guid &id);
    int Frequency(const Guid &id);
    // The reference purchase (in) or sale price.
    Currency StandPrice(const Guid &id, bool in);
    // The part's position in that room.
    QString StockPosition(const Guid &id, const Guid &room);

    // Weighted purchase price over all receipts (the part's own figure when it has none), for a
    // list whose rows do not bring it.
    Currency InPerPrice(const Guid &ware);
    // Price of the latest receipt (the part's own figure when it has none).
    Currency RecentInPrice(const Guid &ware);
    // Business date of the latest receipt; 0 when none.
    TDateTime LastInDate(const Guid &ware);
    // The book's store-room list, resolved once per load; null when it cannot be had.
    Ref<IStoreRoomList> Rooms();
    // Quantity of the part in that room.
    Currency RoomStock(const Guid &ware, const Guid &room);
    // The same by the part's slot, found once per row: -1 for a part with no stock row.
    int RoomStockSlot(const Guid &ware);
    Currency RoomStockAt(int slot, const Guid &room);
    // The current moment; the clock is read once and then followed by a monotonic timer, since a
    // list of stock ages asks for it three times per row.
    TDateTime Now();

    // Received into / issued from the room in the month of the business date.
    int MonthIn(const Guid &ware);
    int MonthOut(const Guid &ware);
    // What the room should hold for that many days, from its issues of the last three months.
    int BestStock(const Guid &ware, int days);

    // The estimate from the issues of the last month, the one before and the one before that.
    static int BestStockFrom(int lastMonth, int monthBefore, int twoMonthsBefore, int days);

    // How many parts are read one by one before a list reads all of them (200); the tests set 0
    // to take the other road with a few parts.
    static void SetOneByOneLimit(int parts);

private:
    using CurrencyMap = QHash<Guid, Currency>;
    using DateMap = QHash<Guid, TDateTime>;
    using IntMap = QHash<Guid, int>;

    Ref<ISqlDataConn> conn();
    // A part missing from a figure read in full has no receipts that give a price: its own
    // figure would come out as its reference purchase price, without asking the book again.
    Currency missingPrice(bool readInFull, const Guid &ware, Currency (IWareElement::*own)());
    // The figures over the receipts in one pass: (WareIID, weighted price, last date). Returns whether
    // the statement ran.
    bool readReceipts(const TBoundStatement &statement, CurrencyMap &prices, DateMap &last);
    // The statement select + tail over the parts (all of them without parts), with the values
    // statement has bound before them.
    TBoundStatement ofParts(const QString &select, const QString &tail, TBoundStatement statement,
                            const QList<Guid> *parts);
    // parts: see ensureRead.
    bool loadReceipts(const QList<Guid> *parts);
    void needReceipts(const Guid &ware);
    void readQuantities(const TBoundStatement &query, IntMap &out);
    void loadWares();
    // The stored row of a part; -1 when it has none.
    int wareRowOf(const Guid &id);
    void loadMonth();
    void loadOutHistory();
    void loadRoomStock();

    // A part's row as the lists show it, read for every part at once: the texts are kept as the
    // engine handed them over (a text equal to the one above it is kept once) and made into
    // strings only when a cell asks, the rest as the figures they are.
    static constexpr int kStockPositions = wtUnitName + 1; // the texts: TWareText, then this
    struct TWareRow
    {
        // A reference price: the engine's double is made a Currency only when a cell shows it
        // (the lists hide these columns unless asked); any other value is converted as read.
        struct TPrice
        {
            union {
                double asRead = 0;
                qint64 exact; // a Currency's raw value
            };
            Currency value(bool isDouble) const;
        };
        Guid id, path;
        TPrice inPrice, outPrice;
        int frequency = 0;
        bool inIsDouble = false, outIsDouble = false;
        // Where each text is in the texts' buffer: its length, then its bytes.
        std::array<quint32, kStockPositions + 1> texts{};
    };
    // The rows in blocks, so that reading them never moves those already read.
    static constexpr int kWareBlockBits = 12;
    TWareRow &wareAt(int row)
    {
        return wareBlocks_[size_t(row >> kWareBlockBits)][size_t(row & ((1 << kWareBlockBits) - 1))];
    }
    TWareRow &addWareRow();
    // The part's row once the list reads every part's row; null while its first parts are looked
    // up one by one, or for a part without a row.
    const TWareRow *stored(const Guid &id);
    QString textOf(const TWareRow &row, int text);
    QByteArrayView wareText(quint32 at) const;

    Ref<ISqlAccountBookElement> book_;
    Guid room_;
    // The parts of the list: the first ones asked for are looked up one by one; past those the
    // columns the list shows of every part are read in one statement and kept as stored values.
    // The last few hundred parts looked up are kept.
    int lookedUp_ = 0;
    bool waresRead_ = false;
    std::vector<std::unique_ptr<TWareRow[]>> wareBlocks_;
    int wareCount_ = 0;
    TByteBuffer wareTexts_;
    // Each part's stored row, in the parts' order: a list in that order finds the next part next
    // to the last one instead of anywhere in a table.
    std::vector<std::pair<Guid, int>> wareRow_;
    size_t lastAt_ = 0;               // where in wareRow_ the part last asked for was
    std::pair<Guid, int> lastStored_; // the part last asked for and its row (-1: none)
    // The string last made of each text: a maker or a unit repeats row after row.
    struct TLastText
    {
        QByteArrayView bytes;
        QString text;
    };
    std::array<TLastText, kStockPositions + 1> lastTexts_;
    QHash<Guid, Ref<IWareElement>> wares_;
    std::deque<Guid> waresMade_;
    QList<Guid> expected_;
    QSet<Guid> expectedSet_;
    bool expectedWaresRead_ = false;
    QHash<Guid, QString> pathTexts_;
    std::optional<Ref<IStoreRoomList>> rooms_;
    // The receipt figures, like the parts, are read part by part for the first parts asked (so a
    // list's first screen costs the same on a large book as on a small one), then for every part
    // in one statement.
    struct TPartReads
    {
        bool whole = false; // every part read
        bool ran = true;    // every statement ran: a part missing from the figures has none
        QSet<Guid> parts;   // the parts read one by one
    };
    // Calls read(parts) unless the figures of ware are in hand: parts are the ones to read, null
    // for all of them; read answers whether its statement ran.
    void ensureRead(TPartReads &reads, const Guid &ware,
                    const std::function<bool(const QList<Guid> *)> &read);
    TPartReads receipts_;
    CurrencyMap inPerPrice_;
    DateMap lastIn_;
    std::optional<CurrencyMap> recentInPrice_;
    bool recentInPriceRead_ = false;
    // Quantities per part slot, one column per room seen in the stock rows.
    bool roomStockRead_ = false;
    QHash<Guid, int> roomColumn_;
    QHash<Guid, int> roomSlot_;
    std::vector<Currency> roomQty_;
    std::optional<TDateTime> now_;
    QElapsedTimer nowTimer_;
    std::optional<IntMap> monthIn_, monthOut_;
    std::optional<QHash<Guid, std::array<int, 3>>> outHistory_;
};

} // namespace zq
