/*
 * Keeps the rows of a query as one packed run of bytes and makes an element for a row when
 * somebody asks for it. TStoredRows packs and unpacks the values; TRowStore pairs each stored row
 * with a slot for its element, reads the remaining records in short slices from the event loop and
 * holds the search texts; TOnDemandItemList puts the slots in order as a list. A slot number of 0
 * or more is a stored row, a negative one an added element. GetCount and FindMatch finish the
 * reading first, while ReadyCount takes what is there.
 */
#include "StoredRows.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include <QDataStream>
#include <QDateTime>
#include <QElapsedTimer>
#include <QIODevice>
#include <QTimer>

#include "framework/comm/TaskSteps.h"
#include "framework/comm/DateTime.h"
#include "framework/comm/DbError.h"
#include "framework/opclass/BaseElement.h"
#include "framework/opclass/Varint.h"
#include "framework/comm/SqlElementIntf.h"

namespace zq {

namespace {

// One byte of kind before each value.
enum Tag : uint8_t {
    // The tag decides how many bytes follow, so put, decode and skip have to agree on each; the
    // kinds without a note have none.
    tInvalid,
    tNull,   // + the type id: a typed null keeps its type
    tInt,    // + 8 bytes
    tDouble, // + 8 bytes
    tTrue,
    tFalse,
    tText,  // + length + UTF-16 code units
    tGuid,  // + 16 bytes: a GUID text in its registry form
    tDate,  // + the 8-byte day number of a local date-time
    tAbove, // + offset of the same value in the row above
    tOther, // + length + the value streamed
    tUtf8,  // + length + UTF-8, as the engine handed the text over
};

// A value of variable size: its tag, its length (in its own units) and its bytes.
void putSized(TByteBuffer &out, Tag tag, quint64 length, const char *bytes, size_t size)
{
    out.push_back(char(tag));
    putVarint(out, length);
    out.append(bytes, size);
}

template <class T> void putRaw(TByteBuffer &out, const T &v)
{
    out.append(reinterpret_cast<const char *>(&v), sizeof v);
}

template <class T> T getRaw(const char *&p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
}

// Reads the value at p and leaves p on the next one. base is the start of the whole buffer, from
// which the offsets of tAbove count; tInvalid has no case and comes back as an invalid variant by
// the default.
QVariant decode(const char *base, const char *&p)
{
    switch (uint8_t(*p++)) {
    case tNull:
        return QVariant(QMetaType(int(getVarint(p))));
    case tInt:
        return QVariant(getRaw<qlonglong>(p));
    case tDouble:
        return QVariant(getRaw<double>(p));
    case tTrue:
        return QVariant(true);
    case tFalse:
        return QVariant(false);
    case tText: {
        const auto n = qsizetype(getVarint(p));
        QString s(n, Qt::Uninitialized);
        std::memcpy(s.data(), p, size_t(n) * sizeof(QChar));
        p += n * qsizetype(sizeof(QChar));
        return s;
    }
    case tGuid:
        return getRaw<Guid>(p).toString();
    case tDate:
        return TDateTime(getRaw<double>(p)).toQDateTime();
    case tUtf8: {
        const auto n = qsizetype(getVarint(p));
        QString s = QString::fromUtf8(p, n);
        p += n;
        return s;
    }
    case tAbove: {
        // at walks through the value above while p stands just past the offset, ready for the next
        // column. The offset names a full value, never another tAbove (see Append), so this goes
        // one level deep.
        const char *at = base + getVarint(p);
        return decode(base, at);
    }
    case tOther: {
        const auto n = qsizetype(getVarint(p));
        QDataStream in(QByteArray::fromRawData(p, n));
        p += n;
        QVariant v;
        in >> v;
        return v;
    }
    default:
        return {};
    }
}

// Moves p past one value without building it. It must pass the same bytes that decode consumes for
// the tag, or the columns after it are read from the wrong place.
void skip(const char *&p)
{
    switch (uint8_t(*p++)) {
    case tNull:
    case tAbove:
        getVarint(p);
        return;
    case tInt:
    case tDouble:
    case tDate:
        p += 8;
        return;
    case tGuid:
        p += sizeof(Guid);
        return;
    case tText:
        // getVarint moves p past the length before += takes p, as C++17 evaluates the right side
        // first. A length of 5 then steps over 10 bytes of text.
        p += qsizetype(getVarint(p)) * qsizetype(sizeof(QChar));
        return;
    case tUtf8:
    case tOther: {
        const auto n = qsizetype(getVarint(p));
        p += n;
        return;
    }
    default:
        return;
    }
}

// One row as a recordset, for code that builds an element from fields. After Next, Value answers
// invalid variants, as it does for an unknown name, whose index is -1.
class TStoredRecord : public TInterfacedObject, public IRecordset
{
    ZQ_INTERFACES(TInterfacedObject, IRecordset)
public:
    TStoredRecord(std::shared_ptr<const QStringList> names, QVariantList values)
        : names_(std::move(names)), values_(std::move(values))
    {}
    bool Eof() override { return eof_; }
    void Next() override { eof_ = true; }
    int FieldCount() override { return int(names_->size()); }
    QString FieldName(int index) override { return names_->value(index); }
    int FieldIndex(const QString &name) override
    {
        for (int i = 0; i < names_->size(); ++i)
            if ((*names_)[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    QVariant Value(int index) override
    {
        return eof_ || index < 0 || index >= values_.size() ? QVariant() : values_[index];
    }
    QVariant Value(const QString &name) override { return Value(FieldIndex(name)); }

private:
    std::shared_ptr<const QStringList> names_;
    QVariantList values_;
    bool eof_ = false;
};

} // namespace

// ---- TByteBuffer --------------------------------------------------------------------------------

TByteBuffer::TByteBuffer(TByteBuffer &&other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0))
{}

// Takes its argument by value: after the swap the former bytes belong to the parameter and are
// freed with it. Clear releases the data this way.
TByteBuffer &TByteBuffer::operator=(TByteBuffer other) noexcept
{
    std::swap(bytes_, other.bytes_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    return *this;
}

TByteBuffer::~TByteBuffer()
{
    std::free(bytes_);
}

void TByteBuffer::grow(size_t n)
{
    // With 4096 bytes held and 4000 used, 200 more give max(8192, 4200, 4096) = 8192, and 10000
    // more give 14000. Doubling keeps reallocations rare over many small appends.
    const size_t want = std::max({capacity_ * 2, size_ + n, size_t(4096)});
    // The block may move, so places in the buffer are remembered as offsets, not pointers. When
    // realloc fails, the old block and the fields are still intact as bad_alloc is thrown.
    void *to = std::realloc(bytes_, want);
    if (!to)
        throw std::bad_alloc();
    bytes_ = static_cast<char *>(to);
    capacity_ = want;
}

void TByteBuffer::shrink_to_fit()
{
    // An empty buffer is left alone, as realloc to size 0 may free the block while bytes_ still
    // points to it.
    if (size_ == capacity_ || size_ == 0)
        return;
    if (void *to = std::realloc(bytes_, size_)) {
        bytes_ = static_cast<char *>(to);
        capacity_ = size_;
    }
}

// ---- TStoredRows --------------------------------------------------------------------------------

void TStoredRows::Start(IRecordset *records)
{
    Clear();
    QStringList names;
    for (int i = 0; i < records->FieldCount(); ++i)
        names << records->FieldName(i);
    names_ = std::make_shared<const QStringList>(std::move(names));
}

void TStoredRows::Append(IRecordset *records)
{
    const int n = int(names_ ? names_->size() : 0);
    offsets_.push_back(qsizetype(data_.size()));
    lastAt_.resize(size_t(n), -1);
    Ref<IRecordsetText> text = query<IRecordsetText>(records);
    for (int c = 0; c < n; ++c) {
        const auto at = qsizetype(data_.size());
        // The recordset's raw date and text are preferred where it offers them, which spares
        // making a QVariant for the cell; the rest goes through put.
        if (TDateTime day; text && text->DateValue(c, day))
            putDate(day);
        else if (QByteArrayView bytes; text && text->TextBytes(c, bytes))
            putText(bytes);
        else
            put(records->Value(c));
        // A value whose stored form equals the one above is kept as a reference to it: long lists
        // repeat their folders, units, makers and dates row after row.
        qsizetype &above = lastAt_[size_t(c)];
        if (above >= 0) {
            const char *from = data_.data() + above;
            const char *to = from;
            skip(to);
            const qsizetype length = qsizetype(data_.size()) - at;
            // A reference costs a tag and the offset, so it has to be shorter than what it
            // replaces: a bool, 1 byte in all, is never replaced, while a repeated integer of 9
            // bytes is when its offset takes fewer than 8.
            if (to - from == length && length > 1 + varintSize(quint64(above)) &&
                std::memcmp(from, data_.data() + at, size_t(length)) == 0) {
                // The value was written first to be compared, and is now cut off again. above
                // stays on the full value, so ten equal rows give one value and nine references to
                // it, never a chain.
                data_.truncate(size_t(at));
                data_.push_back(char(tAbove));
                putVarint(data_, quint64(above));
                continue;
            }
        }
        above = at;
    }
}

void TStoredRows::putDate(const TDateTime &day)
{
    data_.push_back(char(tDate));
    putRaw(data_, day.value);
}

bool TStoredRows::putGuid(const std::optional<Guid> &g, bool registryForm)
{
    // Only the form the GUID gives back as its text: any other is kept as the text it is.
    if (!g || !registryForm)
        return false;
    data_.push_back(char(tGuid));
    putRaw(data_, *g);
    return true;
}

void TStoredRows::putText(QByteArrayView bytes)
{
    bool registryForm = false;
    const auto g = Guid::fromUtf8(bytes, &registryForm);
    if (putGuid(g, registryForm))
        return;
    putSized(data_, tUtf8, quint64(bytes.size()), bytes.data(), size_t(bytes.size()));
}

void TStoredRows::put(const QVariant &v)
{
    if (!v.isValid()) {
        data_.push_back(char(tInvalid));
        return;
    }
    // Tested before the type, since the switch below would store a null integer as 0 and lose that
    // it was null.
    if (v.isNull()) {
        data_.push_back(char(tNull));
        putVarint(data_, quint64(v.metaType().id()));
        return;
    }
    switch (v.typeId()) {
    case QMetaType::LongLong:
        data_.push_back(char(tInt));
        putRaw(data_, v.toLongLong());
        return;
    case QMetaType::Double:
        data_.push_back(char(tDouble));
        putRaw(data_, v.toDouble());
        return;
    case QMetaType::Bool:
        data_.push_back(char(v.toBool() ? tTrue : tFalse));
        return;
    case QMetaType::QString: {
        // Kept as the string holds it: copying is cheaper than encoding, and a cell decodes it
        // again for every read.
        const QString s = v.toString();
        bool registryForm = false;
        const auto g = Guid::fromString(s, &registryForm);
        if (putGuid(g, registryForm))
            return;
        putSized(data_, tText, quint64(s.size()), reinterpret_cast<const char *>(s.constData()),
                 size_t(s.size()) * sizeof(QChar));
        return;
    }
    case QMetaType::QDateTime: {
        // Kept as its day number only when that gives the same date-time back: a local time whose
        // date and time the day number holds. Compared by its parts: making the local time back
        // asks the C library for the zone, which cost more than the rest of a row.
        const QDateTime dt = v.toDateTime();
        const auto t = TDateTime::fromQDateTime(dt);
        if (!t)
            break;
        if (dt.timeSpec() == Qt::LocalTime && t->toQDate() == dt.date() && t->toQTime() == dt.time()) {
            putDate(*t);
            return;
        }
        break;
    }
    default:
        break;
    }
    // Types without a tag of their own, such as int, are streamed as variants, so they come back
    // with their type. Neither side sets a stream version, so both use the default one.
    QByteArray streamed;
    QDataStream out(&streamed, QIODevice::WriteOnly);
    out << v;
    putSized(data_, tOther, quint64(streamed.size()), streamed.constData(), size_t(streamed.size()));
}

QVariantList TStoredRows::Values(int row) const
{
    QVariantList values;
    if (row < 0 || row >= Count() || !names_)
        return values;
    const int n = int(names_->size());
    values.reserve(n);
    const char *p = data_.data() + offsets_[size_t(row)];
    for (int c = 0; c < n; ++c)
        values << decode(data_.data(), p);
    return values;
}

// Columns have no index of their own: the walk starts at the row and skips those before, so column
// 10 costs ten skips. Null when the row or column does not exist.
const char *TStoredRows::valueAt(int row, int column) const
{
    if (row < 0 || row >= Count() || !names_ || column < 0 || column >= names_->size())
        return nullptr;
    const char *p = data_.data() + offsets_[size_t(row)];
    for (int c = 0; c < column; ++c)
        skip(p);
    return p;
}

QVariant TStoredRows::Value(int row, int column) const
{
    const char *p = valueAt(row, column);
    return p ? decode(data_.data(), p) : QVariant();
}

// Reads a GUID without making its text. A reference is followed once, which is enough as it leads
// to a full value; anything not kept as a GUID is turned into text and parsed.
Guid TStoredRows::GuidAt(int row, int column) const
{
    const char *p = valueAt(row, column);
    if (!p)
        return {};
    if (uint8_t(*p) == tAbove) {
        ++p;
        p = data_.data() + getVarint(p);
    }
    if (uint8_t(*p) == tGuid) {
        ++p;
        return getRaw<Guid>(p);
    }
    return Guid::fromStringOrNull(decode(data_.data(), p).toString());
}

int TStoredRows::ColumnOf(const QString &name) const
{
    if (!names_)
        return -1;
    for (int i = 0; i < names_->size(); ++i)
        if ((*names_)[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TStoredRows::Clear()
{
    data_ = TByteBuffer();
    offsets_ = {};
    lastAt_ = {};
}

void TStoredRows::Shrink()
{
    data_.shrink_to_fit();
    offsets_.shrink_to_fit();
}

qsizetype TStoredRows::Bytes() const
{
    return qsizetype(data_.capacity() + offsets_.capacity() * sizeof(qsizetype));
}

Ref<IRecordset> StoredRecord(std::shared_ptr<const QStringList> names, QVariantList values)
{
    return Ref<IRecordset>(make<TStoredRecord>(std::move(names), std::move(values)).get());
}

// ---- TRowStore ----------------------------------------------------------------------------------

namespace {
// Elements made for reading cells and kept in case they are read again soon: a screen of rows
// and the rows measured for the column widths fit.
constexpr size_t kRecentlyRead = 512;

// The keywords a search looks for (empty ones match every row), and as the search texts hold them.
QStringList wordsOf(const QStringList &keywords)
{
    QStringList words;
    for (const QString &k : keywords)
        if (!k.isEmpty())
            words << k;
    return words;
}

QStringList upperOf(const QStringList &words)
{
    QStringList upper;
    for (const QString &k : words)
        upper << k.toUpper();
    return upper;
}
} // namespace

TRowStore::TRowStore(WeakRef<IInterface> owner) : owner_(std::move(owner)) {}

// Undoes what keep did: the owner is taken out of the owners of each kept element. It is held
// weakly, so it may be gone already, and then nothing is removed.
TRowStore::~TRowStore()
{
    Ref<IInterface> owner = owner_.lock();
    for (std::vector<Slot> *all : {&rows_, &added_})
        for (Slot &s : *all)
            if (s.kept && owner)
                if (auto inner = query<IInnerElement>(s.element))
                    if (auto owners = inner->GetOwners())
                        owners->Remove(owner.get());
}

// Stored rows count up from 0 and added elements down from -1, so -1 is added_[0] and -3 is
// added_[2]. The number is not checked, and the reference holds only until the vector grows.
TRowStore::Slot &TRowStore::slot(int s)
{
    return s >= 0 ? rows_[size_t(s)] : added_[size_t(-s - 1)];
}

void TRowStore::Append(IRecordset *records)
{
    Stored.Append(records);
    rows_.emplace_back();
}

int TRowStore::AddElement(const Ref<IInterface> &element)
{
    added_.push_back({element, false});
    keep(added_.back());
    return -int(added_.size());
}

// Builds a new element from the stored values through the owner's collection and leaves it to the
// caller whether a slot keeps it. Null for an added slot, an owner that is gone or is no SQL
// collection, and a failed creation.
Ref<IInterface> TRowStore::make(int s)
{
    Ref<IInterface> owner = owner_.lock();
    auto collection = query<ISqlCollection>(owner);
    if (s < 0 || s >= Stored.Count() || !collection)
        return {};
    Ref<IRecordset> record = StoredRecord(Stored.Names(), Stored.Values(s));
    Ref<IInterface> element;
    if (collection->CreateItemFromFields(record.get(), element) != S_OK)
        return {};
    return element;
}

// Makes the slot's element permanent: kept stops Peek and ForgetReadElements from dropping it, and
// the owner joins the element's owners. The flag also keeps the owner from being added twice.
void TRowStore::keep(Slot &slot)
{
    if (slot.kept || !slot.element)
        return;
    slot.kept = true;
    if (Ref<IInterface> owner = owner_.lock())
        if (auto inner = query<IInnerElement>(slot.element))
            if (auto owners = inner->GetOwners())
                owners->Add(owner);
}

// For callers that hold on to the row. The element may change in their hands, so a stored row is
// noted in asked_, and searches ask it instead of going by its kept text.
Ref<IInterface> TRowStore::Get(int s)
{
    Slot &at = slot(s);
    if (!at.element)
        at.element = make(s);
    if (s >= 0 && !at.kept)
        asked_.insert(s);
    keep(at);
    return at.element;
}

// For a passing look: the element stays in its slot but the owner is not added. Once more than
// kRecentlyRead are waiting, the oldest goes unless Get has kept it meanwhile, so the 513th drops
// the first.
Ref<IInterface> TRowStore::Peek(int s)
{
    if (Slot &at = slot(s); at.element)
        return at.element;
    Ref<IInterface> element = make(s);
    if (!element)
        return {};
    slot(s).element = element;
    recent_.push_back(s);
    while (recent_.size() > kRecentlyRead) {
        Slot &old = slot(recent_.front());
        recent_.pop_front();
        if (!old.kept)
            old.element = nullptr;
    }
    return element;
}

// Serves cells from one shared element, refilled from row to row, so that painting a long list
// need not build an element per row. The result is good until another row is asked for; a row with
// an element of its own is answered by that.
Ref<IInterface> TRowStore::ForCell(int s)
{
    if (Slot &at = slot(s); at.element || s < 0)
        return Peek(s);
    if (s == cellSlot_ && cellRow_)
        return cellRow_;
    auto refill = query<IRowRefill>(owner_.lock());
    if (!refill)
        return Peek(s);
    // Cleared before the refill, so an element refilled in part or refused is not taken for the
    // former row.
    cellSlot_ = -1;
    if (cellRow_ && !refill->RefillItem(Stored, s, cellRow_.get()))
        cellRow_ = nullptr;
    if (!cellRow_)
        cellRow_ = make(s);
    if (cellRow_)
        cellSlot_ = s;
    return cellRow_;
}

// The element's own ID counts where there is one, as it may differ from the stored one by now.
// Otherwise the stored column is read; without an ID column the element is made to be asked.
bool TRowStore::HasID(int s, const Guid &id)
{
    const int column = IDColumn.isEmpty() ? -1 : Stored.ColumnOf(IDColumn);
    if (Slot &at = slot(s); at.element || s < 0 || column < 0) {
        auto u = query<IUniqueObject>(at.element ? at.element : Peek(s));
        return u && u->GetID() == id;
    }
    return Stored.GuidAt(s, column) == id;
}

// Looks id up in a hash over the ID column: -1 when it is not there, kSeveral when more than one
// row has it, kNoIndex without such a column. The hash grows with the reading: with 1000 rows
// indexed and 1256 stored, only the last 256 are added.
int TRowStore::StoredRowOf(const Guid &id)
{
    const int column = IDColumn.isEmpty() ? -1 : Stored.ColumnOf(IDColumn);
    if (column < 0)
        return kNoIndex;
    if (column != indexedBy_) {
        byID_.clear();
        indexed_ = 0;
        indexedBy_ = column;
    }
    const int n = Stored.Count();
    if (indexed_ < n) {
        byID_.reserve(n);
        for (; indexed_ < n; ++indexed_) {
            const Guid g = Stored.GuidAt(indexed_, column);
            if (g.isNull())
                continue;
            // A second row with the same GUID overwrites the row number with kSeveral, since the
            // hash cannot tell which of them stands first in a list.
            if (auto it = byID_.find(g); it == byID_.end())
                byID_.insert(g, indexed_);
            else
                *it = kSeveral;
        }
    }
    return byID_.value(id, -1);
}

bool TRowStore::IsElement(int s, IInterface *identity)
{
    const Ref<IInterface> &e = slot(s).element;
    return e && identityOf(e.get()) == identity;
}

void TRowStore::Forget(int s)
{
    // An added element taken out of its list is not shown again.
    if (s >= 0)
        return;
    Slot &at = slot(s);
    if (at.kept)
        if (Ref<IInterface> owner = owner_.lock())
            if (auto inner = query<IInnerElement>(at.element))
                if (auto owners = inner->GetOwners())
                    owners->Remove(owner.get());
    // The slot is emptied, not erased: the numbers of the elements added after it depend on their
    // places in added_.
    at = {};
}

void TRowStore::ForgetReadElements()
{
    for (const int s : recent_)
        if (Slot &at = slot(s); !at.kept)
            at.element = nullptr;
    recent_.clear();
    cellRow_ = nullptr;
    cellSlot_ = -1;
}

int TRowStore::MadeCount() const
{
    int n = 0;
    for (const std::vector<Slot> *all : {&rows_, &added_})
        for (const Slot &s : *all)
            n += s.element ? 1 : 0;
    return n;
}

// Takes over the records not read yet. The timers hold the store by a bare this, and alive_
// expiring with it tells them to do nothing.
void TRowStore::ReadLater(Ref<IRecordset> records, std::function<void(bool, const QString &)> done)
{
    pending_ = std::move(records);
    done_ = std::move(done);
    // The first screen is drawn before the rest is read: the wait starts once the event loop has
    // taken its turn, which paints the list. Counted from here, a first screen that took longer
    // than the wait would find a slice of reading due before its own paint.
    QTimer::singleShot(0, [this, alive = std::weak_ptr<int>(alive_)] {
        if (!alive.expired() && pending_)
            schedule(30);
    });
}

void TRowStore::schedule(int delayMs)
{
    QTimer::singleShot(delayMs, [this, alive = std::weak_ptr<int>(alive_)] {
        if (alive.expired() || !pending_)
            return;
        // Reads for about 8 ms and then queues the next slice, so painting and input get their
        // turn in between. The chain ends by itself once pending_ is cleared.
        readPending(8);
        if (pending_)
            schedule(0);
    });
}

void TRowStore::Complete()
{
    if (pending_)
        readPending(-1);
}

void TRowStore::readPending(qint64 budgetMs)
{
    // A slice of the reading is a step of the engine's work: it runs to its end undisturbed.
    TEngineWork work;
    QElapsedTimer clock;
    clock.start();
    bool failed = false;
    QString why;
    try {
        int n = 0;
        while (!pending_->Eof()) {
            Append(pending_.get());
            pending_->Next();
            // The clock is read after every 256th row: if 256 rows take 3 ms, a slice of 8 ms ends
            // after 768 rows, at 9 ms. Next has already passed the record just stored, so the next
            // slice starts on a new one.
            if (budgetMs >= 0 && (++n & 0xFF) == 0 && clock.elapsed() >= budgetMs)
                return;
        }
    } catch (const std::exception &e) {
        // A failure ends the reading as the last row does: the rows read so far stay, and done
        // gets the reason.
        LogFailure(Q_FUNC_INFO, e);
        failed = true;
        why = LastDbErrorDetails();
    }
    pending_ = nullptr;
    Stored.Shrink();
    // Told from the event loop: the reading may have been asked for in the middle of drawing.
    if (auto done = std::exchange(done_, {}))
        QTimer::singleShot(0, [done, failed, why, alive = std::weak_ptr<int>(alive_)] {
            if (!alive.expired())
                done(failed, why);
        });
}

void TRowStore::PrepareSearch()
{
    scheduleSearchTexts();
}

void TRowStore::scheduleSearchTexts()
{
    const bool caughtUp = searchKind_.size() >= size_t(Stored.Count());
    if (searchScheduled_ || (caughtUp && !pending_))
        return;
    searchScheduled_ = true;
    // While rows are still read, their texts follow a little later.
    const int delayMs = caughtUp ? 20 : 0;
    QTimer::singleShot(delayMs, [this, alive = std::weak_ptr<int>(alive_)] {
        if (alive.expired())
            return;
        // Cleared first, or the call below would take this run for one still waiting and never
        // plan the next.
        searchScheduled_ = false;
        MakeSearchTexts(8);
        scheduleSearchTexts();
    });
}

// Goes on where the last call stopped and returns true once every stored row is covered; a
// negative budget does it all at once. Each row adds one kind and one end, even without a text:
// texts of 5 and 3 characters give the ends 5 and 8, so row 1 runs from 5 up to 8.
bool TRowStore::MakeSearchTexts(qint64 budgetMs)
{
    const int n = Stored.Count();
    int s = int(searchKind_.size());
    if (s >= n)
        return true;
    QElapsedTimer clock;
    clock.start();
    searchEnd_.reserve(size_t(n));
    searchKind_.reserve(size_t(n));
    const auto fromValues = query<IStoredSearchText>(owner_.lock());
    QString text;
    for (; s < n; ++s) {
        if (budgetMs >= 0 && (s & 0x3F) == 0 && clock.elapsed() >= budgetMs)
            return false;
        // A row no one holds an element of: its text from its values, when its maker can tell.
        if (!rows_[size_t(s)].element && fromValues && fromValues->StoredSearchText(Stored, s, text)) {
            searchTexts_ += SearchMatchText(text, SearchInitialsOf(text));
            searchKind_.push_back(skText);
            searchEnd_.push_back(searchTexts_.size());
            continue;
        }
        // An element made here is not put in the slot, so preparing a search does not leave the
        // elements of a long list in memory.
        const Ref<IInterface> element = rows_[size_t(s)].element ? rows_[size_t(s)].element : make(s);
        SearchKind kind = skNever;
        if (query<ISearchMatchAble>(element)) {
            kind = skAskElement;
            if (auto t = query<ISearchTextAble>(element)) {
                searchTexts_ += t->GetMatchText();
                kind = skText;
            }
        }
        // The text search would pass over a row without a text, so it is noted for NextCandidate
        // to stop at.
        if (kind != skText)
            asked_.insert(s);
        searchKind_.push_back(kind);
        searchEnd_.push_back(searchTexts_.size());
    }
    return true;
}

// Finds the first row, counting on from from, that may match word: one whose kept text holds it or
// one that has to be asked itself, whichever comes first. It is a candidate, and RowMatches still
// has to decide.
int TRowStore::NextCandidate(const QString &word, int from, int end)
{
    end = std::min(end, int(searchKind_.size()));
    if (from >= end)
        return std::max(from, end);
    // The texts up to the first row that is asked itself.
    const auto asked = asked_.lower_bound(from);
    // If row from itself is to be asked, stop equals from, no text is left to search and from is
    // the answer.
    const int stop = asked == asked_.end() ? end : std::min(end, *asked);
    const qsizetype limit = stop ? searchEnd_[size_t(stop) - 1] : 0;
    const QStringView texts = QStringView(searchTexts_).first(limit);
    qsizetype at = from ? searchEnd_[size_t(from) - 1] : 0;
    for (;;) {
        const qsizetype hit = word.isEmpty() ? -1 : texts.indexOf(word, at);
        if (hit < 0)
            return stop;
        // The row the hit starts in; it counts only when the word ends there too.
        const auto row = std::upper_bound(searchEnd_.begin() + from, searchEnd_.begin() + stop, hit);
        // With ends 5 and 8, a hit at 5 is in row 1, as upper_bound looks for the first end beyond
        // it. A word of 2 characters found at 4 would end at 6, past row 0's end, so it runs over
        // two rows and the search goes on from 5.
        const int r = int(row - searchEnd_.begin());
        if (hit + word.size() <= searchEnd_[size_t(r)])
            return r;
        at = hit + 1;
    }
}

// Added elements, rows without a kept text and rows handed out by Get are asked themselves, with
// the keywords as typed. The others are compared by text, which needs upperKeywords to be the same
// words in upper case.
bool TRowStore::RowMatches(int s, const QStringList &keywords, const QStringList &upperKeywords)
{
    if (s < 0 || size_t(s) >= searchKind_.size() || slot(s).kept) {
        const Ref<IInterface> element = s < 0 || slot(s).element ? slot(s).element : Peek(s);
        return ElementMatches(element.get(), keywords);
    }
    switch (searchKind_[size_t(s)]) {
    case skNever:
        return false;
    case skAskElement:
        return ElementMatches(Peek(s).get(), keywords);
    case skText:
        break;
    }
    const qsizetype from = s ? searchEnd_[size_t(s) - 1] : 0;
    const QStringView text = QStringView(searchTexts_).sliced(from, searchEnd_[size_t(s)] - from);
    for (const QString &k : upperKeywords)
        if (!text.contains(k))
            return false;
    return true;
}

// ---- TOnDemandItemList --------------------------------------------------------------------------

TOnDemandItemList::TOnDemandItemList(IInterface *owner)
    : store_(std::make_shared<TRowStore>(WeakRef<IInterface>(owner)))
{}

TOnDemandItemList::TOnDemandItemList(std::shared_ptr<TRowStore> store) : store_(std::move(store)) {}

// The view shares this list's store but has an order of its own, with the elements of first on
// top. followed_ is copied with the order, so both lists take in later rows from the same point.
Ref<TOnDemandItemList> TOnDemandItemList::ViewAfter(const QList<Ref<IInterface>> &first)
{
    follow();
    auto view = make<TOnDemandItemList>(store_);
    for (const Ref<IInterface> &e : first)
        view->order_.push_back(store_->AddElement(e));
    view->order_.insert(view->order_.end(), order_.begin(), order_.end());
    view->followed_ = followed_;
    return view;
}

void TOnDemandItemList::StartRead(IRecordset *records)
{
    Clear();
    store_->Stored.Start(records);
}

// Gives each row read since the last call a place at the end. followed_ counts the stored rows
// taken in, not the places, so a deleted row does not come back: after 5 rows and one deletion,
// row 5 goes to place 4.
void TOnDemandItemList::follow()
{
    const int n = store_->Stored.Count();
    if (placesKnown_ && followed_ < n)
        placeOfRow_.resize(size_t(n), -1);
    while (followed_ < n) {
        if (placesKnown_)
            placeOfRow_[size_t(followed_)] = int(order_.size());
        order_.push_back(followed_++);
    }
}

// Turns order_ round: for each stored row its place in the list, -1 when it has none, and for
// added elements their places in rising order, which find relies on.
void TOnDemandItemList::knowPlaces()
{
    if (placesKnown_)
        return;
    placeOfRow_.assign(size_t(store_->Stored.Count()), -1);
    addedPlaces_.clear();
    for (size_t i = 0; i < order_.size(); ++i) {
        if (const int s = order_[i]; s >= 0)
            placeOfRow_[size_t(s)] = int(i);
        else
            addedPlaces_.push_back(int(i));
    }
    placesKnown_ = true;
}

int TOnDemandItemList::findByWalking(const Guid &id)
{
    const int n = int(order_.size());
    for (int i = 0; i < n; ++i)
        if (store_->HasID(order_[size_t(i)], id))
            return i;
    return -1;
}

// The hash gives the stored row at once, and its place follows from placeOfRow_; the list is
// walked when there is no ID column or several rows share the GUID.
int TOnDemandItemList::find(const Guid &id)
{
    const int row = store_->StoredRowOf(id);
    if (row == TRowStore::kNoIndex || row == TRowStore::kSeveral)
        return findByWalking(id);
    knowPlaces();
    int at = -1;
    if (row >= 0 && size_t(row) < placeOfRow_.size() && placeOfRow_[size_t(row)] >= 0) {
        at = placeOfRow_[size_t(row)];
        // Its element was given another GUID since: the walk answers as the rows stand.
        if (!store_->HasID(order_[size_t(at)], id))
            return findByWalking(id);
    }
    // An element added to the list may carry the GUID too, before the stored row.
    for (const int place : addedPlaces_) {
        // The places rise, so from here on the added elements stand after the stored row and
        // cannot come first.
        if (at >= 0 && place > at)
            break;
        if (store_->HasID(order_[size_t(place)], id))
            return place;
    }
    return at;
}

void TOnDemandItemList::complete()
{
    store_->Complete();
    follow();
}

int TOnDemandItemList::ReadyCount()
{
    follow();
    return int(order_.size());
}

int TOnDemandItemList::GetCount()
{
    complete();
    return int(order_.size());
}

// Reads the remaining rows only when index lies beyond those already read, so asking for a row
// near the top does not wait for the whole list.
std::optional<int> TOnDemandItemList::slotAt(int index)
{
    if (index >= ReadyCount())
        complete();
    if (index < 0 || index >= int(order_.size()))
        return std::nullopt;
    return order_[size_t(index)];
}

Ref<IInterface> TOnDemandItemList::Get(int index)
{
    const std::optional<int> s = slotAt(index);
    return s ? store_->Get(*s) : Ref<IInterface>();
}

Ref<IInterface> TOnDemandItemList::Peek(int index)
{
    const std::optional<int> s = slotAt(index);
    return s ? store_->Peek(*s) : Ref<IInterface>();
}

Ref<IInterface> TOnDemandItemList::PeekForCell(int index)
{
    const std::optional<int> s = slotAt(index);
    return s ? store_->ForCell(*s) : Ref<IInterface>();
}

int TOnDemandItemList::FindMatch(const QStringList &keywords, int from)
{
    const QStringList words = wordsOf(keywords), upper = upperOf(words);
    const int n = GetCount();
    store_->MakeSearchTexts(-1);
    // The longest keyword is looked for through the kept texts while the rows stand in stored
    // order (a list not sorted); the others are checked in the rows it is found in.
    qsizetype longest = -1;
    for (qsizetype k = 0; k < upper.size(); ++k)
        if (longest < 0 || upper[k].size() > upper[longest].size())
            longest = k;
    for (int i = std::max(from, 0); i < n;) {
        // order_[i] == i means row i still stands where it was stored, which makes NextCandidate's
        // answer, a stored row, a place in the list too.
        if (longest >= 0 && order_[size_t(i)] == i) {
            const int candidate = store_->NextCandidate(upper[longest], i, n);
            int k = i;
            // Rows may be skipped as far as they stand in stored order. With 100 stored rows and
            // one added behind them, a word found nowhere gives candidate 100 of n = 101, and the
            // added element is then asked by RowMatches.
            while (k < candidate && order_[size_t(k)] == k)
                ++k;
            if (k == candidate && candidate >= n)
                return -1;
            i = k; // the rows before it do not match (or stand elsewhere from it on)
            if (k < candidate)
                continue;
        }
        if (store_->RowMatches(order_[size_t(i)], words, upper))
            return i;
        ++i;
    }
    return -1;
}

int TOnDemandItemList::IndexOfID(const Guid &id)
{
    complete();
    return find(id);
}

// Leaves the unread rows alone, so -1 may also mean that the row has not arrived yet.
int TOnDemandItemList::IndexOfReadID(const Guid &id)
{
    follow();
    return find(id);
}

void TOnDemandItemList::Put(int index, const Ref<IInterface> &item)
{
    if (index < 0 || index >= GetCount())
        return;
    order_[size_t(index)] = store_->AddElement(item);
    reordered();
}

void TOnDemandItemList::SetCount(int count)
{
    count = std::max(count, 0);
    while (GetCount() > count)
        Delete(GetCount() - 1);
    while (GetCount() < count)
        order_.push_back(store_->AddElement({}));
    reordered();
}

void TOnDemandItemList::Clear()
{
    // A new store is started instead of emptying this one, as views made by ViewAfter may still
    // show it. Records waiting to be read stay with the old store.
    const QString idColumn = store_->IDColumn;
    // The owner may be going: the new rows take over its weak reference without asking it.
    store_ = std::make_shared<TRowStore>(store_->Owner());
    store_->IDColumn = idColumn;
    order_ = {};
    followed_ = 0;
    reordered();
}

void TOnDemandItemList::Delete(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    store_->Forget(order_[size_t(index)]);
    order_.erase(order_.begin() + index);
    reordered();
}

void TOnDemandItemList::Exchange(int index1, int index2)
{
    const int n = GetCount();
    if (index1 < 0 || index2 < 0 || index1 >= n || index2 >= n)
        return;
    std::swap(order_[size_t(index1)], order_[size_t(index2)]);
    reordered();
}

int TOnDemandItemList::IndexOf(IInterface *item)
{
    IInterface *wanted = identityOf(item);
    if (!wanted)
        return -1;
    const int n = GetCount();
    for (int i = 0; i < n; ++i)
        if (store_->IsElement(order_[size_t(i)], wanted))
            return i;
    return -1;
}

int TOnDemandItemList::Add(const Ref<IInterface> &item)
{
    // The rest is read first; rows read after the new element would otherwise be placed behind it.
    complete();
    order_.push_back(store_->AddElement(item));
    if (placesKnown_)
        addedPlaces_.push_back(int(order_.size()) - 1);
    return int(order_.size()) - 1;
}

void TOnDemandItemList::Insert(int index, const Ref<IInterface> &item)
{
    index = std::clamp(index, 0, GetCount());
    order_.insert(order_.begin() + index, store_->AddElement(item));
    reordered();
}

int TOnDemandItemList::Remove(IInterface *item)
{
    // Holds the item while the list lets go of it, as the list may have the last reference.
    Ref<IInterface> hold(item);
    const int index = IndexOf(item);
    if (index >= 0)
        Delete(index);
    return index;
}

namespace {
bool rowsOnDemand = true;
} // namespace

void SetRowsOnDemand(bool on)
{
    rowsOnDemand = on;
}

bool RowsOnDemandEnabled()
{
    return rowsOnDemand;
}

int ShownCount(IInterfaceList *list)
{
    if (!list)
        return 0;
    if (auto onDemand = query<IRowsOnDemand>(list))
        return onDemand->ShownCount();
    return list->GetCount();
}

bool MoreRowsToRead(IInterfaceList *list)
{
    auto onDemand = query<IRowsOnDemand>(list);
    return onDemand && onDemand->MoreToRead();
}

Ref<IInterface> RowForReading(IInterfaceList *list, int index)
{
    if (!list)
        return {};
    if (auto onDemand = query<IRowsOnDemand>(list))
        return onDemand->Peek(index);
    return list->Get(index);
}

// False means there is no such row to show as yet. True can still come with a null item, when the
// row's element could not be made.
bool ShownRowForCell(IInterfaceList *list, int index, Ref<IInterface> &item)
{
    item = nullptr;
    if (!list || index < 0)
        return false;
    // One look-up of the interface per cell: every cell of a long list comes this way.
    if (auto onDemand = query<IRowsOnDemand>(list)) {
        if (index >= onDemand->ShownCount())
            return false;
        item = onDemand->PeekForCell(index);
        return true;
    }
    if (index >= list->GetCount())
        return false;
    item = list->Get(index);
    return true;
}

// Every keyword has to match; with none, any element that can be searched matches.
bool ElementMatches(IInterface *element, const QStringList &keywords)
{
    auto m = query<ISearchMatchAble>(element);
    if (!m)
        return false;
    for (const QString &k : keywords)
        if (!m->MatchesSearch(k))
            return false;
    return true;
}

int FindSearchMatch(IInterfaceList *list, const QStringList &keywords, int from)
{
    if (!list)
        return -1;
    if (auto search = query<IRowSearch>(list))
        return search->FindMatch(keywords, from);
    const QStringList words = wordsOf(keywords);
    const int n = list->GetCount();
    for (int i = std::max(from, 0); i < n; ++i)
        if (ElementMatches(RowForReading(list, i).get(), words))
            return i;
    return -1;
}

Ref<IInterface> FindRowByID(IInterfaceList *list, const Guid &id)
{
    if (!list)
        return {};
    const int index = IndexOfElementID(id, list);
    return index < 0 ? nullptr : list->Get(index);
}

// Looks through an on-demand list among the rows read so far; the row found is fetched with Get,
// not Peek, so the caller may hold on to it.
Ref<IInterface> FindReadRowByID(IInterfaceList *list, const Guid &id)
{
    auto onDemand = query<IRowsOnDemand>(list);
    if (!onDemand)
        return FindRowByID(list, id);
    const int index = onDemand->IndexOfReadID(id);
    return index < 0 ? nullptr : list->Get(index);
}

} // namespace zq
