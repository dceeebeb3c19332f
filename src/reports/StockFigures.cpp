/*
 * Answers what a stock list asks about its parts: texts, prices, receipt dates, room stock, month
 * movements and a suggested stock. Nothing is read until a cell asks for it. Parts and receipt
 * figures start with small reads and switch to one statement for the whole list once oneByOne is
 * reached, while the other figures are read whole on the first request. The loaders mark their
 * cache as read before the query runs, so a failed read is logged and not repeated for each cell;
 * the getters then fall back to the part itself or to zero. Apart from the clock, figures read in
 * full stay for the object's life.
 */
#include "StockFigures.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "framework/comm/DateRange.h"
#include "framework/comm/Format.h"
#include "framework/comm/TextUtils.h"
#include "framework/comm/Xml.h"
#include "accountbook/SessionCache.h"
#include "accountbook/zqAccountBook.h"
#include "framework/opclass/Varint.h"
#include "masterdata/RecordHelpers.h"
#include "masterdata/Ware.h"
#include "masterdata/WareManager.h"
#include "framework/comm/DbError.h"

namespace zq {

namespace {

// The same day n months later, or the last day of that month when it is shorter.
TDateTime addMonths(const TDateTime &d, int months)
{
    // The time of day is carried over unchanged; a result that can't be converted back leaves d as
    // it was.
    const QDateTime dt = d.toQDateTime();
    return TDateTime::fromQDateTime(QDateTime(dt.date().addMonths(months), dt.time())).value_or(d);
}

// What the lists show of a part: its key, folder, frequency and reference prices, then its texts
// in the order of TWareText and its positions.
const QString listedWareColumns =
    QStringLiteral("IID,PathIID,Frequency,InPrice,OutPrice,SerialCode,FactorySN,WareName,OtherDeploy,"
                   "Manufacturer_Name,ApplyFor,UnitName,StockPostionXml");
// Index of SerialCode in listedWareColumns. Text t of a row is read from column kFirstText + t, so
// wtWareName (2) comes from column 7 and kStockPositions (7) from column 12. Adding or moving a
// column means changing the enum, this constant and the fixed indexes in loadWares together.
constexpr int kFirstText = 5;

} // namespace

TStockFigures::TStockFigures(ISqlAccountBookElement *book, const Guid &room) : book_(book), room_(room) {}

Ref<ISqlDataConn> TStockFigures::conn()
{
    // Without a book there is no connection either, so the loaders need to test only the result of
    // this call.
    return book_ ? book_->GetSqlDataConn() : Ref<ISqlDataConn>();
}

// Merges the rows into the two maps instead of replacing them, because it runs once per batch of
// parts and perhaps once more for all of them. A part may end up in one map only: a null price or
// a null date is left out. Rows read before an exception stay in the maps, but the answer is
// false, so missingPrice doesn't take an absent part for one without receipts.
bool TStockFigures::readReceipts(const TBoundStatement &statement, CurrencyMap &prices, DateMap &last)
{
    auto c = conn();
    if (!c)
        return false;
    try {
        Ref<IRecordset> rs = c->OpenBoundRecordset(statement);
        for (; rs && !rs->Eof(); rs->Next()) {
            const Guid ware = VariantToGuid(rs->Value(0));
            const QVariant price = rs->Value(1);
            if (!price.isNull() && VarIsNumeric(price))
                prices.insert(ware, VariantToCurrency(price)); // rounded to the fen by the book
            if (const QVariant d = rs->Value(2); !d.isNull())
                last.insert(ware, VariantToDateTime(d));
        }
        // A statement that returned no rows still counts as having run.
        return rs != nullptr;
    } catch (const std::exception &e) {
        LogFailure(Q_FUNC_INFO, e);
        return false;
    }
}

namespace {
// Parts looked up one by one before a list reads them all, and parts kept once made.
int oneByOne = 200;
constexpr qsizetype kWaresKept = 1024;
} // namespace

// Keeps the given order, skips null and repeated ids, and lets the next expected part trigger one
// more preload. Figures already read are left alone.
void TStockFigures::ExpectParts(const QList<Guid> &ids)
{
    expected_.clear();
    expectedSet_.clear();
    for (const Guid &id : ids)
        if (!id.isNull() && !expectedSet_.contains(id)) {
            expected_ << id;
            expectedSet_.insert(id);
        }
    expectedWaresRead_ = false;
}

void TStockFigures::SetOneByOneLimit(int parts)
{
    // The limit is one variable for the whole process, so it also changes lists that already
    // exist.
    oneByOne = parts;
}

// Makes sure the figures of ware were asked for, by itself, in a batch or with every part. For
// example, with a limit of 200 and 40 expected parts, asking for one of them reads all 40 at once
// and leaves 160 single reads; when 200 parts are recorded, the next new one sets whole and reads
// everything.
void TStockFigures::ensureRead(TPartReads &reads, const Guid &ware,
                               const std::function<bool(const QList<Guid> *)> &read)
{
    // A row without a part has no figures to read.
    if (reads.whole || ware.isNull() || reads.parts.contains(ware))
        return;
    if (reads.parts.size() < oneByOne) {
        // Recorded before the read, so a part that has no row, or whose statement failed, isn't
        // asked for again on its own.
        reads.parts.insert(ware);
        QList<Guid> parts{ware};
        // One of the parts shown first: the others shown with it come along.
        if (expectedSet_.contains(ware))
            for (const Guid &other : std::as_const(expected_))
                if (reads.parts.size() < oneByOne && !reads.parts.contains(other)) {
                    reads.parts.insert(other);
                    parts << other;
                }
        // read stands first on purpose: with the operands swapped, one failed batch would
        // short-circuit and later batches would never be read.
        reads.ran = read(&parts) && reads.ran;
        return;
    }
    reads.whole = true;
    // Assigned, not combined with the old value: a full read covers every part, so earlier failed
    // batches no longer matter.
    reads.ran = read(nullptr);
}

TBoundStatement TStockFigures::ofParts(const QString &select, const QString &tail, TBoundStatement statement,
                                       const QList<Guid> *parts)
{
    // The parts go as one value: the server keeps one text compiled for any number of them.
    auto c = conn();
    if (parts && c) {
        // The list is appended after the values already bound, so its placeholder number equals
        // the new count. With nothing bound before, the text gets " where " and $1; with one value
        // bound, " and " and $2. A select that already binds values must therefore have its own
        // where clause.
        statement.Values << QVariant::fromValue(*parts);
        statement.Sql =
            select + (statement.Values.size() > 1 ? QStringLiteral(" and ") : QStringLiteral(" where ")) +
            c->GetDialect().InGuidsSQL(QStringLiteral("WareIID"),
                                       QStringLiteral("$") + QString::number(statement.Values.size())) +
            tail;
    } else {
        statement.Sql = select + tail;
    }
    return statement;
}

// The weighted price and the last receipt date are kept per part by the book: a row per part with
// receipts, as the receipts grouped by part would give.
bool TStockFigures::loadReceipts(const QList<Guid> *parts)
{
    return readReceipts(ofParts(QStringLiteral("select WareIID, PerPrice, LastIn from QWareInFigure"),
                                QStringLiteral(";"), {}, parts),
                        inPerPrice_, lastIn_);
}

void TStockFigures::needReceipts(const Guid &ware)
{
    ensureRead(receipts_, ware, [this](const QList<Guid> *parts) { return loadReceipts(parts); });
}

// Chooses the price of a part that the figures don't contain. Only when the read succeeded does
// absence mean that there is no price, and then the reference purchase price is enough; after a
// failed read the part computes its own figure through the member passed in.
Currency TStockFigures::missingPrice(bool readInFull, const Guid &ware, Currency (IWareElement::*own)())
{
    if (readInFull)
        return StandPrice(ware, true);
    Ref<IWareElement> part = Ware(ware);
    return part ? (part.get()->*own)() : Currency();
}

// A failure empties the map, so the list shows zeros instead of sums for just some of the parts.
void TStockFigures::readQuantities(const TBoundStatement &query, IntMap &out)
{
    auto c = conn();
    if (!c)
        return;
    try {
        Ref<IRecordset> rs = c->OpenBoundRecordset(query);
        for (; rs && !rs->Eof(); rs->Next())
            out.insert(VariantToGuid(rs->Value(0)), VariantToQuantity(rs->Value(1)));
    } catch (const std::exception &e) {
        LogFailure(Q_FUNC_INFO, e);
        out.clear();
    }
}

void TStockFigures::loadWares()
{
    // Set first, so that a failed load isn't tried again at every cell.
    waresRead_ = true;
    wareBlocks_.clear();
    wareCount_ = 0;
    wareTexts_ = TByteBuffer();
    wareRow_.clear();
    lastAt_ = 0;
    lastStored_ = {};
    // These hold views into wareTexts_, so they must be dropped whenever that buffer is replaced.
    lastTexts_ = {};
    auto c = conn();
    if (!c)
        return;
    // A room's list reads only the parts that were ever in that room.
    TBoundStatement wares{QStringLiteral("select %1 From EWare").arg(listedWareColumns), {}};
    if (!room_.isNull()) {
        wares.Sql += QStringLiteral(" where IID in (select WareIID from RWareStock where StoreRoomIID=$1)");
        wares.Values << QVariant::fromValue(room_);
    }
    try {
        Ref<IRecordset> rs = c->OpenBoundRecordset(wares);
        Ref<IRecordsetText> text = query<IRecordsetText>(rs);
        // Parses the id straight from the engine's text when the recordset offers it, and goes
        // through a QVariant only when it doesn't or the text isn't a Guid.
        const auto guidOf = [&](int column) {
            if (QByteArrayView bytes; text && text->TextBytes(column, bytes))
                if (std::optional<Guid> g = Guid::fromUtf8(bytes))
                    return *g;
            const QVariant v = rs->Value(column);
            return v.isNull() ? Guid() : VariantToGuid(v);
        };
        // The flag records which member of the price's union was written; value() must be given
        // the same flag. A null price is stored as an exact 0.
        const auto priceOf = [&](int column, TWareRow::TPrice &price, bool &isDouble) {
            if (const QVariant v = rs->Value(column); v.typeId() == QMetaType::Double && !v.isNull()) {
                price.asRead = v.toDouble();
                isDouble = true;
            } else {
                price.exact = v.isNull() ? 0 : VariantToCurrency(v).raw();
            }
        };
        for (; rs && !rs->Eof(); rs->Next()) {
            TWareRow &row = addWareRow();
            row.id = guidOf(0);
            row.path = guidOf(1);
            row.frequency = rs->Value(2).toInt();
            priceOf(3, row.inPrice, row.inIsDouble);
            priceOf(4, row.outPrice, row.outIsDouble);
            // addWareRow has already counted the current row, so the one above is at wareCount_ -
            // 2. The pointer and row stay valid because blocks never move.
            const TWareRow *above = wareCount_ > 1 ? &wareAt(wareCount_ - 2) : nullptr;
            for (int t = 0; t < int(row.texts.size()); ++t) {
                QByteArrayView bytes;
                QByteArray converted;
                if (!text || !text->TextBytes(kFirstText + t, bytes)) {
                    const QVariant v = rs->Value(kFirstText + t);
                    converted = v.isNull() ? QByteArray() : v.toString().toUtf8();
                    bytes = converted;
                }
                // Makers, units and models repeat row after row.
                if (above && wareText(above->texts[size_t(t)]) == bytes) {
                    // Rows share the offset, not the bytes, so a run of equal texts leads back to
                    // a single copy. Offsets also survive the buffer's growth, which pointers
                    // might not.
                    row.texts[size_t(t)] = above->texts[size_t(t)];
                    continue;
                }
                // Offsets are 32 bits wide, and the 8 spare bytes leave room for the length
                // prefix. Going over the limit ends in the handler below, which drops the stored
                // rows.
                if (wareTexts_.size() + size_t(bytes.size()) + 8 > std::numeric_limits<quint32>::max())
                    throw std::length_error("the parts' texts do not fit");
                row.texts[size_t(t)] = quint32(wareTexts_.size());
                putVarint(wareTexts_, quint64(bytes.size()));
                wareTexts_.append(bytes.data(), size_t(bytes.size()));
            }
        }
        wareRow_.reserve(size_t(wareCount_));
        for (int row = 0; row < wareCount_; ++row)
            wareRow_.emplace_back(wareAt(row).id, row);
        // Sorted by id, then by row, which is the order wareRowOf's binary search relies on.
        std::sort(wareRow_.begin(), wareRow_.end());
    } catch (const std::exception &e) {
        LogFailure(Q_FUNC_INFO, e);
        // The parts then answer for themselves.
        wareBlocks_.clear();
        wareCount_ = 0;
        wareTexts_ = TByteBuffer();
        wareRow_.clear();
    }
}

// Decides between stored rows and part objects for the getters. Only look-ups made by Ware() count
// towards the limit, and the full read starts here, at the first question after the limit is
// reached. Null sends the caller to Ware().
const TStockFigures::TWareRow *TStockFigures::stored(const Guid &id)
{
    // The null id has to be turned away here: a cleared lastStored_ is a null id with row 0 and
    // would match it.
    if (id.isNull() || (!waresRead_ && lookedUp_ < oneByOne))
        return nullptr;
    if (!waresRead_)
        loadWares();
    // A row's cells ask for the same part one after another.
    if (id != lastStored_.first) {
        lastStored_ = {id, wareRowOf(id)};
        // A list in the parts' order asks for the next parts next: their rows and texts lie
        // anywhere in memory, so they are fetched while this row's cells are read.
        if (lastAt_ + 2 < wareRow_.size()) {
            // Two parts ahead, the row itself is fetched, at its first and last byte since it may
            // straddle cache lines. One part ahead, the row was fetched on the previous step, so
            // its text offset can be read cheaply to fetch the text.
            const TWareRow *next = &wareAt(wareRow_[lastAt_ + 2].second);
            __builtin_prefetch(next);
            __builtin_prefetch(reinterpret_cast<const char *>(next + 1) - 1);
            __builtin_prefetch(wareTexts_.data() + wareAt(wareRow_[lastAt_ + 1].second).texts[0]);
        }
    }
    return lastStored_.second < 0 ? nullptr : &wareAt(lastStored_.second);
}

TStockFigures::TWareRow &TStockFigures::addWareRow()
{
    // A new block is needed whenever the count is a multiple of 4096: row 4096 goes to block 1,
    // index 0.
    if ((wareCount_ & ((1 << kWareBlockBits) - 1)) == 0)
        wareBlocks_.push_back(std::make_unique<TWareRow[]>(size_t(1) << kWareBlockBits));
    return wareAt(wareCount_++);
}

Currency TStockFigures::TWareRow::TPrice::value(bool isDouble) const
{
    return isDouble ? VariantToCurrency(QVariant(asRead)) : Currency::fromRaw(exact);
}

QByteArrayView TStockFigures::wareText(quint32 at) const
{
    // getVarint moves p past the length, so p then points at the text's first byte.
    const char *p = wareTexts_.data() + at;
    const auto size = qsizetype(getVarint(p));
    return QByteArrayView(p, size);
}

QString TStockFigures::textOf(const TWareRow &row, int text)
{
    const QByteArrayView bytes = wareText(row.texts[size_t(text)]);
    TLastText &last = lastTexts_[size_t(text)];
    // Equal addresses mean a shared text and save comparing the bytes; equal bytes elsewhere also
    // reuse the string. The kept view is valid because the buffer no longer grows once the rows
    // are loaded.
    if (last.bytes.data() != bytes.data() && last.bytes != bytes)
        last = {bytes, QString::fromUtf8(bytes)};
    return last.text;
}

// Tries the entry after the last hit first, which makes a walk in id order cost one comparison per
// part, and otherwise searches. A miss leaves lastAt_ where it was.
int TStockFigures::wareRowOf(const Guid &id)
{
    if (lastAt_ + 1 < wareRow_.size() && wareRow_[lastAt_ + 1].first == id)
        return wareRow_[++lastAt_].second;
    // INT_MIN sorts before every real row number, so the search lands on the first entry with this
    // id.
    const auto at = std::lower_bound(wareRow_.begin(), wareRow_.end(), std::pair(id, INT_MIN));
    if (at == wareRow_.end() || at->first != id)
        return -1;
    lastAt_ = size_t(at - wareRow_.begin());
    return at->second;
}

Ref<IWareElement> TStockFigures::Ware(const Guid &id)
{
    if (id.isNull())
        return {};
    if (auto it = wares_.constFind(id); it != wares_.constEnd())
        return *it;
    // Counts look-ups that miss the cache, including those that find no part, since a missing part
    // isn't cached and is looked up each time.
    if (!waresRead_)
        ++lookedUp_;
    if (!expectedWaresRead_ && expectedSet_.contains(id)) {
        expectedWaresRead_ = true;
        // Runs once per ExpectParts call and ahead of GetWare, so the whole expected batch is
        // requested before its first part is.
        PreloadSessionRecords(book_.get(), sckWare, expected_);
    }
    Ref<IZqAccountBookElement> book = query<IZqAccountBookElement>(book_);
    Ref<IWareElement> ware = book ? book->GetWare(id) : Ref<IWareElement>();
    if (!ware)
        return {};
    wares_.insert(id, ware);
    waresMade_.push_back(id);
    // The oldest part made goes first, regardless of how recently it was used. wares_ and
    // waresMade_ must change together, or the queue would no longer match the cache.
    while (wares_.size() > kWaresKept && !waresMade_.empty()) {
        wares_.remove(waresMade_.front());
        waresMade_.pop_front();
    }
    return ware;
}

bool TStockFigures::HasWare(const Guid &id)
{
    return stored(id) || Ware(id);
}

QString TStockFigures::WareText(const Guid &id, TWareText which)
{
    if (const TWareRow *row = stored(id))
        return textOf(*row, which);
    Ref<IWareElement> w = Ware(id);
    if (!w)
        return {};
    switch (which) {
    case wtSerialCode:
        return w->GetSerialCode();
    case wtFactorySN:
        return w->GetFactorySN();
    case wtWareName:
        return w->GetWareName();
    case wtOtherDeploy:
        return w->GetOtherDeploy();
    case wtManufacturer:
        return w->GetManufacturerName();
    case wtApplyFor:
        return w->GetApplyFor();
    case wtUnitName:
        return w->GetUnitName();
    }
    return {};
}

QString TStockFigures::PathText(const Guid &id)
{
    const TWareRow *row = stored(id);
    if (!row) {
        auto path = query<IPathTextAble>(Ware(id));
        return path ? path->GetPathText() : QString();
    }
    // The folder as the part finds its own.
    const Guid folderID = row->path;
    // Cached by folder, not by part, so parts in the same folder resolve it once. The text is also
    // kept when no folder was found.
    if (auto it = pathTexts_.constFind(folderID); it != pathTexts_.constEnd())
        return *it;
    Ref<IInterface> folder;
    if (Ref<IZqAccountBookElement> zq = ProductBookOf(book_.get()))
        if (Ref<IInterface> f = zq->GetWareFolder(folderID, nullptr); query<IPathFolder>(f))
            folder = f;
    return *pathTexts_.insert(folderID, FolderPathText(folder.get()));
}

int TStockFigures::Frequency(const Guid &id)
{
    if (const TWareRow *row = stored(id))
        return row->frequency;
    Ref<IWareElement> w = Ware(id);
    return w ? w->GetFrequency() : 0;
}

Currency TStockFigures::StandPrice(const Guid &id, bool in)
{
    if (const TWareRow *row = stored(id))
        return in ? row->inPrice.value(row->inIsDouble) : row->outPrice.value(row->outIsDouble);
    Ref<IWareElement> w = Ware(id);
    return !w ? Currency() : in ? w->GetInStandPrice() : w->GetOutStandPrice();
}

QString TStockFigures::StockPosition(const Guid &id, const Guid &room)
{
    // One stored text holds the positions for all rooms; the room's id is the tag that picks out
    // one.
    if (const TWareRow *row = stored(id))
        return ReadTaggedValue(room.toString(), textOf(*row, kStockPositions)).toString();
    Ref<IWareElement> w = Ware(id);
    return w ? w->GetStockPosition(room) : QString();
}

Currency TStockFigures::InPerPrice(const Guid &ware)
{
    needReceipts(ware);
    auto it = inPerPrice_.constFind(ware);
    return it != inPerPrice_.constEnd() ? *it
                                        : missingPrice(receipts_.ran, ware, &IWareElement::GetInPerPrice);
}

Currency TStockFigures::RecentInPrice(const Guid &ware)
{
    // There is no part-by-part stage here: the first request reads the prices into the map, and
    // recentInPriceRead_ tells missingPrice how to treat a part that isn't in it.
    if (!recentInPrice_) {
        recentInPrice_.emplace();
        // The latest purchase by posting time, as the part's own look-up reads it.
        recentInPriceRead_ = RecentPurchasePrices(conn().get(), GUID_NULL, *recentInPrice_);
    }
    auto it = recentInPrice_->constFind(ware);
    return it != recentInPrice_->constEnd()
               ? *it
               : missingPrice(recentInPriceRead_, ware, &IWareElement::GetRecentInPrice);
}

TDateTime TStockFigures::LastInDate(const Guid &ware)
{
    needReceipts(ware);
    return lastIn_.value(ware);
}

Ref<IStoreRoomList> TStockFigures::Rooms()
{
    // The optional also remembers a null list, so a failed look-up isn't repeated.
    if (!rooms_)
        rooms_ = book_ ? query<IStoreRoomList>(book_->ResolvePath(GUID_ModuleStoreRoom.toString()))
                       : Ref<IStoreRoomList>();
    return *rooms_;
}

// Fills a table stored row by row in roomQty_: one slot per part, one column per room, the
// quantity at slot * rooms + column. With 3 rooms, slot 2 and column 1 are at index 7.
// Combinations without a stock row keep a default Currency.
void TStockFigures::loadRoomStock()
{
    roomStockRead_ = true;
    auto c = conn();
    if (!c)
        return;
    try {
        Ref<IRecordset> rs = c->OpenRecordset(book_->SelectSQL(
            QStringLiteral("select WareIID, StoreRoomIID, Amount from QWareStoreByStoreRoom;"),
            QStringLiteral("select WareIID, StoreRoomIID, Amount from Fn_WareStorageByStoreRoom() "
                           "Fn_WareStorageByStoreRoom;")));
        // The rows come grouped by part and the rooms are few: the texts are parsed only when they
        // differ from the ones seen last.
        QString lastWare, lastRoom;
        int slot = -1, column = -1;
        for (; rs && !rs->Eof(); rs->Next()) {
            const QVariant wareValue = rs->Value(0), roomValue = rs->Value(1);
            const QString wareText = wareValue.isNull() ? QString() : wareValue.toString();
            const QString roomText = roomValue.isNull() ? QString() : roomValue.toString();
            // The test on column forces a look-up on the first row, where a null room would
            // otherwise equal the empty lastRoom.
            if (column < 0 || roomText != lastRoom) {
                const Guid room = VariantToGuid(roomValue);
                auto it = roomColumn_.constFind(room);
                if (it == roomColumn_.constEnd()) {
                    // A new room widens every slot.
                    const int rooms = int(roomColumn_.size());
                    std::vector<Currency> wider(roomSlot_.size() * size_t(rooms + 1));
                    // Each slot's cells shift because the row length changes: going from 2 to 3
                    // rooms, slot 1 moves from index 2 to index 3. The room is added to
                    // roomColumn_ only afterwards, as rooms must still be the old width here.
                    for (size_t s = 0; s < size_t(roomSlot_.size()); ++s)
                        std::copy_n(roomQty_.begin() + s * rooms, rooms, wider.begin() + s * (rooms + 1));
                    roomQty_.swap(wider);
                    it = roomColumn_.insert(room, rooms);
                }
                column = *it;
                lastRoom = roomText;
            }
            // Counted again after a possible widening; the old width would address the wrong
            // cells.
            const int rooms = int(roomColumn_.size());
            if (slot < 0 || wareText != lastWare) {
                const Guid ware = VariantToGuid(wareValue);
                auto it = roomSlot_.constFind(ware);
                if (it == roomSlot_.constEnd()) {
                    it = roomSlot_.insert(ware, int(roomSlot_.size()));
                    roomQty_.resize(roomQty_.size() + rooms);
                }
                slot = *it;
                lastWare = wareText;
            }
            roomQty_[size_t(slot) * rooms + column] = VariantToCurrency(rs->Value(2));
        }
    } catch (const std::exception &e) {
        LogFailure(Q_FUNC_INFO, e);
        // All three go together, because slots and columns mean nothing without the table. Every
        // part then answers with slot -1 and quantity zero.
        roomColumn_.clear();
        roomSlot_.clear();
        roomQty_.clear();
    }
}

int TStockFigures::RoomStockSlot(const Guid &ware)
{
    if (!roomStockRead_)
        loadRoomStock();
    return roomSlot_.value(ware, -1);
}

Currency TStockFigures::RoomStockAt(int slot, const Guid &room)
{
    if (slot < 0)
        return {};
    const int column = roomColumn_.value(room, -1);
    // The width is taken from roomColumn_ at the time of the call, so a slot must come from
    // RoomStockSlot of the same object.
    return column < 0 ? Currency() : roomQty_[size_t(slot) * roomColumn_.size() + column];
}

Currency TStockFigures::RoomStock(const Guid &ware, const Guid &room)
{
    return RoomStockAt(RoomStockSlot(ware), room);
}

TDateTime TStockFigures::Now()
{
    // Read the clock again now and then, so that a change of the clock or of summer time is seen.
    if (!now_ || nowTimer_.elapsed() > 60000) {
        now_ = TDateTime::now();
        nowTimer_.start();
        return *now_;
    }
    // The value counts days and the timer milliseconds, hence the division by 86400000: 30 seconds
    // add about 0.00035.
    return TDateTime{now_->value + double(nowTimer_.elapsed()) / 86400000.0};
}

void TStockFigures::loadMonth()
{
    // Both maps exist from here on, so without a connection or after a failure the month's figures
    // read as 0 and loadMonth isn't called again.
    monthIn_.emplace();
    monthOut_.emplace();
    auto c = conn();
    if (!c || !book_)
        return;
    TDateRange month;
    MonthRange(book_->GetBusinessDate(), month);
    for (const auto &[table, out] : {std::pair{QStringLiteral("RWareIn"), &*monthIn_},
                                     std::pair{QStringLiteral("RWareOut"), &*monthOut_}}) {
        // The room is bound first to be $1; BetweenDatesBound is handed the same list for its
        // dates, so their order matters.
        TBoundStatement sums{{}, {QVariant::fromValue(room_)}};
        // The upper end is one second, 1/86400 of a day, before month.End.
        const QString range =
            BetweenDatesBound(QStringLiteral("VrDate"), month.Start, month.End - 1.0 / 86400, sums.Values);
        sums.Sql = QStringLiteral(
                       "select WareIID, Sum(Amount) from %1 where StoreRoomIID=$1 and %2 group by WareIID")
                       .arg(table, range);
        readQuantities(sums, *out);
    }
}

int TStockFigures::MonthIn(const Guid &ware)
{
    if (!monthIn_)
        loadMonth();
    return monthIn_->value(ware);
}

int TStockFigures::MonthOut(const Guid &ware)
{
    if (!monthOut_)
        loadMonth();
    return monthOut_->value(ware);
}

// Reads three one-month windows, counted back from the business date, in a single pass over the
// issues. For 15 June they are 15 May to 15 June, 15 April to 15 May and 15 March to 15 April,
// stored in that order as elements 0 to 2.
void TStockFigures::loadOutHistory()
{
    outHistory_.emplace();
    auto c = conn();
    if (!c || !book_)
        return;
    const TDateTime d = book_->GetBusinessDate();
    QStringList sums;
    TBoundStatement history;
    for (int k = 0; k < 3; ++k) {
        const TDateTime last = addMonths(d, -k);
        const TDateTime first = addMonths(last, -1);
        sums << QStringLiteral("sum(case when %1 then Amount else 0 end)")
                    .arg(BetweenDatesBound(QStringLiteral("VrDate"), first, last, history.Values));
    }
    // Bound after the date ranges, so its placeholder number is only known now and is taken from
    // the size of the list.
    history.Values << QVariant::fromValue(room_);
    history.Sql = QStringLiteral("select WareIID, %1 from RWareOut where StoreRoomIID=$%2 group by WareIID")
                      .arg(sums.join(QStringLiteral(", ")))
                      .arg(history.Values.size());
    try {
        Ref<IRecordset> rs = c->OpenBoundRecordset(history);
        for (; rs && !rs->Eof(); rs->Next())
            outHistory_->insert(VariantToGuid(rs->Value(0)),
                                {VariantToQuantity(rs->Value(1)), VariantToQuantity(rs->Value(2)),
                                 VariantToQuantity(rs->Value(3))});
    } catch (const std::exception &e) {
        LogFailure(Q_FUNC_INFO, e);
        outHistory_->clear();
    }
}

// Uses the most recent month that had issues and scales it to the days wanted, which count as at
// least 3. With 10 issued last month, 45 days give 15, 20 days give 10 and 7 days give 5. With 10
// only in the month before, 30 days give 5; with 10 only two months before, 3.
int TStockFigures::BestStockFrom(int lastMonth, int monthBefore, int twoMonthsBefore, int days)
{
    days = std::max(days, 3);
    if (lastMonth > 0) {
        if (days > 30)
            return int(std::floor(lastMonth * (double(days) / 30)));
        if (days >= 15)
            return lastMonth;
        // Integer halving would turn a single issue into 0, so a part that moved last month keeps
        // at least 1.
        return std::max(lastMonth / 2, 1);
    }
    // No such minimum applies to older months: 10 issues and 3 days come to 0.5, which is floored
    // to 0.
    if (monthBefore > 0)
        return int(std::floor(monthBefore * (double(days) / 60)));
    return twoMonthsBefore > 0 ? int(std::floor(twoMonthsBefore * (double(days) / 90))) : 0;
}

int TStockFigures::BestStock(const Guid &ware, int days)
{
    if (!outHistory_)
        loadOutHistory();
    // A part without issues in the room counts as three zero months, which gives a suggestion of
    // 0.
    const auto q = outHistory_->value(ware, {0, 0, 0});
    return BestStockFrom(q[0], q[1], q[2], days);
}

} // namespace zq
