#pragma once
// The rows of a long list kept as the values its statement read, packed into one buffer, with an
// element made for a row only when something asks for it. A list of 100,000 parts then costs a
// few dozen bytes a value instead of a full element a row, and the first screen makes only the
// rows it shows.
#include <deque>
#include <set>
#include <functional>
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QVariant>

#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/RowsOnDemand.h"
#include "framework/comm/UniqueElement.h"

namespace zq {

// A growing byte buffer for the values of a long list: an append is a capacity check and a copy,
// where QByteArray's goes through its general insertion (a list of 100,000 parts appends millions
// of values).
class TByteBuffer
{
public:
    TByteBuffer() = default;
    TByteBuffer(const TByteBuffer &) = delete;
    TByteBuffer(TByteBuffer &&other) noexcept;
    TByteBuffer &operator=(TByteBuffer other) noexcept;
    ~TByteBuffer();

    void push_back(char c)
    {
        if (size_ == capacity_)
            grow(1);
        bytes_[size_++] = c;
    }
    void append(const char *from, size_t n)
    {
        if (capacity_ - size_ < n)
            grow(n);
        if (n)
            std::memcpy(bytes_ + size_, from, n);
        size_ += n;
    }
    // Drops the bytes from n on (n no more than the size).
    void truncate(size_t n) { size_ = std::min(n, size_); }
    // Gives back the room past the bytes held.
    void shrink_to_fit();
    const char *data() const { return bytes_; }
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }

private:
    void grow(size_t n);
    char *bytes_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// The values of the rows read by one statement, in a compact form.
class TStoredRows
{
public:
    // Takes the column names of the statement (once, before the first row).
    void Start(IRecordset *records);
    // Keeps the values of the current record.
    void Append(IRecordset *records);
    int Count() const { return int(offsets_.size()); }
    const std::shared_ptr<const QStringList> &Names() const { return names_; }
    // The values of a row as the statement gave them.
    QVariantList Values(int row) const;
    // The value of one column of a row; an invalid QVariant outside the row.
    QVariant Value(int row, int column) const;
    // The GUID a column of a row holds as text; null when it holds none.
    Guid GuidAt(int row, int column) const;
    int ColumnOf(const QString &name) const;
    void Clear();
    // Once the last row is in: the room kept for more rows (up to as much again as the rows
    // take, as the buffer doubles) is given back.
    void Shrink();
    // Bytes held, for the memory figures of the benchmarks.
    qsizetype Bytes() const;

private:
    // Where a value is stored; null outside the rows.
    const char *valueAt(int row, int column) const;
    void put(const QVariant &v);
    void putText(QByteArrayView bytes);
    // Keeps a GUID text as its 16 bytes; false when the text was none or not in the registry form.
    bool putGuid(const std::optional<Guid> &g, bool registryForm);
    // A local date-time kept as its day number.
    void putDate(const TDateTime &day);
    std::shared_ptr<const QStringList> names_;
    TByteBuffer data_;
    std::vector<qsizetype> offsets_;
    // Where the last value stored in full of each column is.
    std::vector<qsizetype> lastAt_;
};

// What the collection of a list read on demand may add: one element made for a row and filled
// again with another row's stored values, for reading cells and letting go, so that reading every
// cell of a long list makes no element per row.
struct IRowRefill : IInterface
{
    ZQ_IID(IInterface, "{5B0F3C2E-8A47-4D19-9E6B-2C7D41A8F093}")
    // Gives element (made by the collection's CreateItemFromFields) the values of a stored row, as
    // if it had been made from them; false when it cannot (an element is then made anew).
    virtual bool RefillItem(const TStoredRows &rows, int row, IInterface *element) = 0;
};

// What the maker of stored rows' elements (the collection) answers when it can give a row's search
// text (what the row's element's GetSearchText gives) from the stored values alone, so that the
// rows' search texts are kept without making every row's element; false when it cannot.
struct IStoredSearchText : IInterface
{
    ZQ_IID(IInterface, "{9C1E5B07-3F64-4A2D-B8E1-6D02F47A3C95}")
    virtual bool StoredSearchText(const TStoredRows &rows, int row, QString &text) = 0;
};

// A one-record recordset over stored values: what CreateItemFromFields reads a row from.
Ref<IRecordset> StoredRecord(std::shared_ptr<const QStringList> names, QVariantList values);

// The rows of one read and the elements made from them, shared by the lists that show them (the
// list of a folder's records and the folder's own rows). A row's element is made by the owner's
// CreateItemFromFields; the owner is held weakly, and is registered among the owners of every
// element handed out (as the plain contained list does).
class TRowStore
{
public:
    explicit TRowStore(WeakRef<IInterface> owner);
    ~TRowStore();
    TRowStore(const TRowStore &) = delete;
    TRowStore &operator=(const TRowStore &) = delete;

    // A slot is a stored row (0, 1, ...) or an element added to a list (-1, -2, ...).
    int AddElement(const Ref<IInterface> &element);
    // The element, made if needed and kept for the store's life.
    Ref<IInterface> Get(int slot);
    // The element for reading: a kept one, or one made and kept only among the last few hundred.
    Ref<IInterface> Peek(int slot);
    // The element for reading a cell there and then: a made one, else, when the owner refills
    // (IRowRefill), the one element it fills with each row in turn, else as Peek.
    Ref<IInterface> ForCell(int slot);
    bool HasID(int slot, const Guid &id);
    // The stored row whose ID column holds id, through an index of the rows read so far (kept up
    // as rows come in): -1 when none; kNoIndex when the rows have no ID column, kSeveral when more
    // than one row holds it. A row's GUID is the one it was read with.
    static constexpr int kNoIndex = -2, kSeveral = -3;
    int StoredRowOf(const Guid &id);
    bool IsElement(int slot, IInterface *identity);
    void Forget(int slot);
    // Lets go of the elements made for reading (not those handed out), so that what they worked
    // out for showing is worked out again.
    void ForgetReadElements();
    int MadeCount() const;
    const WeakRef<IInterface> &Owner() const { return owner_; }

    // Reading: rows read after the first ones, in the background or at once when needed; done
    // is told (from the event loop) when the reading ended, with whether it failed and why.
    void Append(IRecordset *records);
    void ReadLater(Ref<IRecordset> records, std::function<void(bool failed, const QString &why)> done);
    bool Reading() const { return bool(pending_); }
    void Complete();

    // Searching: each stored row's search text (ISearchTextAble) is kept once, made from a row
    // element made for it and let go, so that a search through every row makes no element.
    // Keeps making them while the program is idle, the rows still read included.
    void PrepareSearch();
    // Makes the texts of the rows read so far; true when done, false when budgetMs ran out first
    // (a negative budget has none).
    bool MakeSearchTexts(qint64 budgetMs);
    // Whether the row (slot) matches every keyword (none empty; upperKeywords the same upper-cased,
    // for the kept texts). A handed-out element may have been edited since it was read: it is
    // asked itself.
    bool RowMatches(int slot, const QStringList &keywords, const QStringList &upperKeywords);
    // The first stored row in from .. end-1 that may match: the first whose kept text holds word
    // (upper-cased), or the first that RowMatches must ask itself, if that comes earlier; end
    // when none. The rows before it do not match. The kept texts are searched as one text, not
    // row by row.
    int NextCandidate(const QString &word, int from, int end);

    TStoredRows Stored;
    QString IDColumn; // the column of the rows' GUIDs; empty when not read

private:
    struct Slot
    {
        Ref<IInterface> element;
        bool kept = false; // handed out: lives as long as the store
    };
    Slot &slot(int s);
    Ref<IInterface> make(int s);
    void keep(Slot &slot);
    void readPending(qint64 budgetMs);
    void schedule(int delayMs);
    void scheduleSearchTexts();

    WeakRef<IInterface> owner_;
    std::vector<Slot> rows_;  // by stored row
    std::vector<Slot> added_; // by added element
    std::deque<int> recent_;  // stored rows made by Peek, oldest first
    Ref<IInterface> cellRow_; // the element ForCell fills, and the stored row it holds
    int cellSlot_ = -1;
    // The stored rows by the GUID of their ID column: rows 0 .. indexed_-1, of column indexedBy_.
    QHash<Guid, int> byID_;
    int indexed_ = 0;
    int indexedBy_ = -1;
    Ref<IRecordset> pending_;
    std::function<void(bool, const QString &)> done_;
    // The search texts of stored rows 0 .. searchKind_.size()-1, one after the other.
    enum SearchKind : char { skText, skAskElement, skNever };
    QString searchTexts_;
    std::vector<qsizetype> searchEnd_; // where each row's text ends
    std::vector<SearchKind> searchKind_;
    // The stored rows that are not matched by their kept text: those without one, and those whose
    // element was handed out.
    std::set<int> asked_;
    bool searchScheduled_ = false;
    // Background steps hold it weakly: they stop when the store goes.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The item list of an SQL list read on demand: an order of the slots of a row store.
//  - Get hands the element out and keeps it for the life of the rows (it may be edited in place,
//    and later asks must answer the same object);
//  - Peek (cell values, sorting, totals) does not keep it, so reading every cell once does not
//    keep every row.
// IndexOf and Remove compare identities, as the plain list does; IndexOfID and IndexOfReadID find
// the stored GUIDs through the store's index, so a look-up costs the same however long the list.
// While the rows are still being read, the list view shows those read (ShownCount) and
// grows when the reading ends; GetCount and any look past them read the rest at once, so that
// sorting, totals and searches always see every row.
class TOnDemandItemList : public TInterfacedObject,
                          public IInterfaceList,
                          public IRowsOnDemand,
                          public IRowSearch,
                          public ISearchPreparable
{
    ZQ_INTERFACES(TInterfacedObject, IInterfaceList, IRowsOnDemand, IRowSearch, ISearchPreparable)
public:
    // An empty list of the owner's rows.
    explicit TOnDemandItemList(IInterface *owner);
    // A list over the rows of a store.
    explicit TOnDemandItemList(std::shared_ptr<TRowStore> store);
    // A list of the same rows in the same order after the elements first (a folder's sub-folders
    // before its records); it follows the rows still being read.
    Ref<TOnDemandItemList> ViewAfter(const QList<Ref<IInterface>> &first);

    void SetIDColumn(const QString &name) { store_->IDColumn = name; }
    const QString &IDColumn() const { return store_->IDColumn; }
    // Starts a read: the list shows the rows appended from now on.
    void StartRead(IRecordset *records);
    void AppendRecord(IRecordset *records) { store_->Append(records); }
    void ReadLater(Ref<IRecordset> records, std::function<void(bool failed, const QString &why)> done)
    {
        store_->ReadLater(std::move(records), std::move(done));
    }
    bool Reading() const { return store_->Reading(); }
    int ReadyCount();
    int MadeCount() const { return store_->MadeCount(); }
    void ForgetReadElements() { store_->ForgetReadElements(); }
    const TStoredRows &Stored() const { return store_->Stored; }

    // IRowsOnDemand
    int IndexOfID(const Guid &id) override;
    int IndexOfReadID(const Guid &id) override;
    int ShownCount() override { return ReadyCount(); }
    bool MoreToRead() override { return store_->Reading(); }
    Ref<IInterface> Peek(int index) override;
    Ref<IInterface> PeekForCell(int index) override;

    // IRowSearch, ISearchPreparable
    int FindMatch(const QStringList &keywords, int from) override;
    void PrepareSearch() override { store_->PrepareSearch(); }

    // IInterfaceList
    Ref<IInterface> Get(int index) override;
    int GetCapacity() override { return int(order_.capacity()); }
    int GetCount() override;
    void Put(int index, const Ref<IInterface> &item) override;
    void SetCapacity(int capacity) override { order_.reserve(size_t(std::max(capacity, 0))); }
    void SetCount(int count) override;
    // Drops the rows (the elements go when no other list shows them).
    void Clear() override;
    void Delete(int index) override;
    void Exchange(int index1, int index2) override;
    Ref<IInterface> First() override { return Get(0); }
    int IndexOf(IInterface *item) override;
    int Add(const Ref<IInterface> &item) override;
    void Insert(int index, const Ref<IInterface> &item) override;
    Ref<IInterface> Last() override { return Get(GetCount() - 1); }
    int Remove(IInterface *item) override;
    QString className() const override { return QStringLiteral("TOnDemandItemList"); }

private:
    // Reads the rest and takes the rows read into the order.
    void complete();
    // Takes the rows read since into the order while the list follows the reading.
    void follow();
    // The slot of a row, the rest read first when the row lies past those read; nullopt outside.
    std::optional<int> slotAt(int index);
    // The first row of the order with that GUID.
    int find(const Guid &id);
    int findByWalking(const Guid &id);
    // The order changed otherwise than by rows appended: where the rows stand is worked out again
    // at the next look-up.
    void reordered() { placesKnown_ = false; }
    void knowPlaces();

    std::shared_ptr<TRowStore> store_;
    std::vector<int> order_;
    int followed_ = 0; // stored rows taken into the order
    // Where each stored row stands in the order (-1: not in it), and where the added elements
    // stand, in order; valid while placesKnown_.
    std::vector<int> placeOfRow_;
    std::vector<int> addedPlaces_;
    bool placesKnown_ = false;
};

// Whether the lists that may read on demand do (on by default); off, they make every row as they
// read it. For comparing the two in tests and benchmarks.
void SetRowsOnDemand(bool on);
bool RowsOnDemandEnabled();

// The rows a list view shows: those read so far of a list still reading, else every row.
int ShownCount(IInterfaceList *list);

// Whether a list shows its first rows while more are still being read.
bool MoreRowsToRead(IInterfaceList *list);

// The element at a row for reading its cells: Peek on a list read on demand, else Get.
Ref<IInterface> RowForReading(IInterfaceList *list, int index);
// The element at a row the list view shows (ShownCount) for reading one of its cells there and
// then (IRowsOnDemand::PeekForCell); false for any other index.
bool ShownRowForCell(IInterfaceList *list, int index, Ref<IInterface> &item);
// Whether an element's MatchesSearch accepts every keyword (none empty).
bool ElementMatches(IInterface *element, const QStringList &keywords);
// The first row from `from` on that matches every non-empty keyword (ISearchMatchAble), through
// the rows' kept search texts when the list keeps them (IRowSearch); -1 when none.
int FindSearchMatch(IInterfaceList *list, const QStringList &keywords, int from = 0);

// The first row whose GUID is id; null when none.
Ref<IInterface> FindRowByID(IInterfaceList *list, const Guid &id);
// The same among the rows read so far: a list still being read reads no more for it.
Ref<IInterface> FindReadRowByID(IInterfaceList *list, const Guid &id);

} // namespace zq
