#pragma once
// A master-data record kind described once: its table, its columns (name, caption, limit, cell
// flags, place in the list row) and the texts its records, folders and pages differ by. The
// shared record, folder and manager (MasterRecord.h) derive everything else from it, and edit
// forms read captions and limits from it.
#include <functional>
#include <type_traits>

#include <QHash>
#include <QMetaType>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/CellText.h"

namespace zq {

class TMasterRecord;

enum class TColumnType {
    // The fields every record has, kept by the record base.
    ID,
    Path,
    Status,
    Comments,
    Established,
    Modified,
    // The kind's own fields.
    Text,
    Integer,
    Byte,    // an integer stored in one byte
    Boolean, // bound as a bool (the dialect's true: -1 in a file book), read as any non-zero number
    Money,
    // Not stored: a list cell the record computes.
    Derived,
};

// What a derived list cell shows.
enum class TDerived { None, TypeCaption, PathText, PriceStyle, Total, Settled, Direction };

// How a kind holds its texts to their limit.
enum class TTextCut {
    None,       // the limit counts characters; the edit form holds typing to it
    Characters, // the limit counts characters
    GbkBytes,   // the limit counts GBK bytes; a longer text an earlier version stored is cut when read
};

struct TRecordColumn
{
    QString Name; // table column and field name; empty for derived cells
    TColumnType Type = TColumnType::Text;
    QString Caption;
    int Limit = 0;     // most characters (GBK bytes where the kind cuts by bytes); 0 none
    int ListPos = -1;  // order in the list row (equal places keep table order); -1 not listed
    bool Shown = true; // shown in the list row by default
    CellFlags Flags = cfText;
    bool Kept = false;  // ClearFields leaves it as it is
    bool Fixed = false; // written when the record is made, never by a later save
    int Cleared = 0;    // what ClearFields gives a number; what a Boolean also starts with
    TDerived Derived = TDerived::None;

    bool IsBase() const { return Type < TColumnType::Text; }
    bool IsStored() const { return Type != TColumnType::Derived; }

    // ---- One line a column ----------------------------------------------------------------------
    static TRecordColumn Text(const char *name, const char *caption, int limit);
    static TRecordColumn Integer(const char *name, const char *caption = "");
    static TRecordColumn Byte(const char *name, const char *caption = "");
    static TRecordColumn Boolean(const char *name, const char *caption = "");
    static TRecordColumn Money(const char *name, const char *caption);
    static TRecordColumn Cell(TDerived derived, const char *caption);
    // The fields of the record base under their table names.
    static TRecordColumn Base(TColumnType type);
    TRecordColumn &Listed(int position, bool shown = true);
    TRecordColumn &WithFlags(CellFlags flags);
    TRecordColumn &Keep();
    TRecordColumn &Fix();
    TRecordColumn &ClearTo(int value);
};

// ---- Columns named by the compiler -------------------------------------------------------------
// A kind that names its columns in code declares its table as a class with one member per column
// (TKindColumns): the member is the column's handle, its initialiser the column's description, and
// the members' order the table's. A handle is made only there, so naming a column the kind does
// not declare does not compile; the handle's type is the type the column's value is read and
// written as.

// Whether a column of that type is read and written as a value of that C++ type (the IID and
// path as Guid, the times as TDateTime, a Boolean as bool, money as Currency, numbers as int).
bool ColumnHolds(TColumnType type, QMetaType value);
// A column named by data (an import's field, a stored layout) that the kind does not have: a
// fault of the program, written to the log (category "zq.column", which the tests fail on);
// the caller answers with an error and the user's program goes on.
void ReportUnknownColumn(const QString &table, const QString &name);

// A handle declared with the wrong type or side (base or own) is a slip in the table itself:
// logged as above, so every test that builds the table fails at it.
void CheckColumnHandle(const TRecordColumn &column, bool base, QMetaType value);

template <class T> class TColumnRef
{
public:
    // The column's place in the kind's column list.
    int Index() const { return index_; }

protected:
    explicit TColumnRef(int index) : index_(index) {}

private:
    int index_;
};

// A column of the kind's own (not the record base's): it can be cleared and then holds Null.
template <class T> class TOwnColumnRef : public TColumnRef<T>
{
protected:
    using TColumnRef<T>::TColumnRef;
};

// The table of a kind's columns (Entry: TRecordColumn, or a kind's own entry with the
// TRecordColumn as its member Column), filled by the members of the class deriving from it.
template <class Entry> class TKindColumns
{
public:
    const QList<Entry> &Entries() const { return entries_; }
    const TRecordColumn &ColumnAt(int index) const { return recordColumn(entries_[index]); }
    template <class T> const QString &NameOf(const TColumnRef<T> &column) const
    {
        return ColumnAt(column.Index()).Name;
    }

protected:
    TKindColumns() = default;
    TKindColumns(const TKindColumns &) = delete;
    TKindColumns &operator=(const TKindColumns &) = delete;

    // A column of the kind's own, and one of the record base.
    template <class T> class Column : public TOwnColumnRef<T>
    {
    public:
        Column(TKindColumns *table, Entry entry)
            : TOwnColumnRef<T>(table->add(std::move(entry), false, QMetaType::fromType<T>()))
        {}
    };
    template <class T> class BaseColumn : public TColumnRef<T>
    {
    public:
        BaseColumn(TKindColumns *table, Entry entry)
            : TColumnRef<T>(table->add(std::move(entry), true, QMetaType::fromType<T>()))
        {}
    };

    // Appends an entry without a handle (a computed cell).
    void append(Entry entry) { entries_.append(std::move(entry)); }

private:
    static const TRecordColumn &recordColumn(const Entry &e)
    {
        if constexpr (std::is_same_v<Entry, TRecordColumn>)
            return e;
        else
            return e.Column;
    }
    int add(Entry entry, bool base, QMetaType value)
    {
        CheckColumnHandle(recordColumn(entry), base, value);
        entries_.append(std::move(entry));
        return int(entries_.size()) - 1;
    }

    QList<Entry> entries_;
};

// A page of a record: the template and the columns that fill it in order ("" an empty text),
// then one "vantis:<record>.folders[GUID]" link per GUID.
struct TRecordPage
{
    QString Template;
    QStringList Columns;
    QList<Guid> Links;
};

// One of the reports a list row opens from its page, for the user holding all the rights.
struct TLedgerLink
{
    Guid Ledger;
    QList<std::pair<Guid, int>> Rights;
};

struct THoldItem
{
    QString Caption;
    QStringList KeptColumns; // what a new entry keeps when the item is ticked (item 0 numbers)
};

// A box of a kind's edit form (between the name and the remarks, in tab order).
struct TFormField
{
    enum Kind {
        Text,        // a line of text, limited as the column
        Money,       // an amount, its money unit shown
        MoneyNoUnit, // an amount without its unit
        Picture,     // a file name with the button "图释路径..."
    };
    QString Column;
    QString Label; // the column's caption when empty
    Kind Type = Text;
    QString Suffix; // a text after the box
};

struct TRecordKind;

// The edit form of a kind; a kind without a caption has none.
struct TRecordForm
{
    QString Caption;      // the window's caption, "客户"
    QString Name;         // the form's object name, "FmCustomer"
    QString NumberButton; // the button that gives the next number; empty: NumberLabel
    QString NumberLabel;
    QString NameLabel; // "客户名称": the label of the name, also in the messages
    QString NameBox;   // object name of the name box, "ECustomerName"
    QString ContinueText;
    QList<TFormField> Fields;
    // An empty name is told by a balloon at the box (else by a message box) with this text.
    bool EmptyNameBalloon = true;
    QString EmptyNameText;
    // Names are unique within the kind; the text of the refusal, %s the name (empty: not checked).
    QString TakenNameText;
    // Columns every save through the form writes, whatever the record held.
    QList<std::pair<QString, QVariant>> Fixed;
};

struct TRecordKind
{
    QString Table;
    QString FolderTable;         // empty: the kind has no folder tree
    Guid Module;                 // root of its tree, first path component, rights item
    Guid PathRoot;               // first component of its records' paths when not the module
    Guid Rights;                 // its rights item when not the module
    bool DocumentRights = false; // the rights item is a document kind's: new 1, edit and delete 2
    // Records of a kind that shares its table with another: the folders list and count only the
    // rows whose column holds the value, and take no other kind's records by a drop.
    QString FilterColumn;
    bool FilterValue = false;
    Guid ImageKind;
    Guid RecordIID; // the interface that marks its records
    Guid FolderIID; // the interface that marks its folders, if any
    QString ImageURL;
    QString TypeCaption;    // "客户目录"
    QString ItemCaption;    // "客户": one record in folder menus
    QString ManagerCaption; // "客户": the root of the tree
    QString ManagerHint;
    CellFlags ManagerFlags = 0; // cell flags of the root as a row of the organisation folder
    QString RecordClass, RowClass, FolderClass, ManagerClass;
    // The stored columns in load order (the SetFieldValue indexes) and the derived cells.
    QList<TRecordColumn> Columns;
    QString NameColumn; // caption of a record
    QString HintColumn; // second line of its hint
    TTextCut Cut = TTextCut::None;
    QList<THoldItem> HoldItems; // none: no hold menu
    // (caption, column) of the plain record's row: "" an empty cell, "@Name" the name column,
    // "@Type" the type caption.
    QList<std::pair<QString, QString>> ShortList;
    bool GrayWhenDisabled = false; // list rows of disabled records are drawn grey
    TRecordPage Page;
    QList<TLedgerLink> Ledgers;
    int OrganType = -1;
    QString ListOrder;           // ORDER BY of a folder's records
    bool CountsChildren = false; // folders count their records with a statement of their own
    bool OffersImportAndOrder = true;
    QString OrderTaskCaption, OrderStepText;
    // The count of what still names a record: file and server texts, $1 the record's IID.
    std::pair<QString, QString> InUseCountSQL;
    // What a counterpart's documents add to what it owes or is owed, and what was settled: file
    // and server texts, $1 the record's IID; the opening amount is a column of the record.
    std::pair<QString, QString> OwedSQL, SettledSQL;
    QString OpeningColumn;
    std::function<Ref<TMasterRecord>()> NewRecord, NewRow;
    TRecordForm Form;
    Ref<IInterface> (IZqAccountBookElement::*FolderOf)(const Guid &id, IInterface *parent) = nullptr;

    // The names that follow the kind's stem: table E<stem>, classes T<stem>Element,
    // TAdv<stem>Element, T<stem>Folder and T<stem>Manager.
    void SetStem(const QString &stem);
    // What the kind's records and its folder tree are called; the root takes the item caption.
    void SetCaptions(const QString &typeCaption, const QString &itemCaption);
    // The caption of a record and the second line of its hint.
    void SetNames(const QString &nameColumn, const QString &hintColumn);
    // The task and step texts of saving a folder's shown order.
    void SetOrderTexts(const QString &task, const QString &step);
    // The statement of dealings with a trading partner needs the rights to its documents and to
    // its money; the list of its documents the first alone.
    void SetPartnerLedgers(const Guid &dealings, const Guid &documents, const Guid &documentRight,
                           const Guid &moneyRight);
    // The balance of a counterpart, read from the book's views: what its documents add (file
    // view; server function and its amount column), what was settled (file view; server
    // function), and the record's opening amount.
    void SetBalance(const QStringList &owed, const QStringList &settled, const QString &openingColumn);

    Guid RightsItem() const { return Rights.isNull() ? Module : Rights; }
    Guid RecordPathRoot() const { return PathRoot.isNull() ? Module : PathRoot; }
    // The bit of the rights item that guards an action on the records and folders of the kind.
    int RightBit(int action) const;

    // Index of a column in Columns; -1 when the kind has none of that name.
    int IndexOf(const QString &name) const;
    // The stored columns in load order, comma separated, for the selects.
    QString SelectColumns() const;
    // Indexes of the listed columns in row order.
    const QList<int> &ListRow() const;
    // Index in Columns of the stored column at that place of the selects; -1 past them.
    int StoredColumn(int loadIndex) const;

    // Fills the look-up tables; each kind's descriptor calls it once it is complete.
    void Finish();

private:
    QHash<QString, int> index_;
    QList<int> row_;
    QList<int> stored_;
};

// ---- What several kinds share ---------------------------------------------------------------------

// A counterpart filed in a folder tree (customers, providers, other units): named by its stem,
// folders in E<stem>Folder, records in use while the view Q<stem>InUse names <stem>_IID, one
// hold item "自动编号", folders ordered by list weight and counting their records.
TRecordKind CounterpartKind(const QString &stem, const Guid &module, const Guid &image, const Guid &recordIID,
                            const Guid &folderIID, int organType);

// IID, PathIID, Status, Comments, EstablishTime and ModifiedTime in load order; Comments and the
// times take the row places of the counterparts' lists (18, 20, 21; the times hidden).
QList<TRecordColumn> StandardHead();
// Number, name and contact columns of counterparts and store rooms, in load order, placed in the
// list row as the counterparts' lists show them (the phone before the address, unless
// addressFirst).
QList<TRecordColumn> ContactColumns(const char *nameColumn, const char *nameCaption, const char *zipColumn,
                                    bool addressFirst = false);
// The page of a record with contact columns: its name, contact, address, phone, e-mail and
// post code, then the links.
TRecordPage ContactPage(const char *pageTemplate, const char *nameColumn, const char *zipColumn,
                        const QList<Guid> &links);
// The form of a counterpart: its caption, the number button, the name's label and box; the
// continue box "保存后,继续新增<caption>", the empty name told by a balloon.
TRecordForm CounterpartForm(const QString &caption, const QString &numberButton, const QString &nameLabel,
                            const QString &nameBox);
// The contact boxes of the customer and provider forms: 代表人, 地址, 邮编, 电话, 传真, 邮件.
QList<TFormField> ContactFormFields();
// Their bank boxes: 开户行, 账号, 税号.
QList<TFormField> BankFormFields();
// Tax number, bank and account of customers and providers, in load order.
QList<TRecordColumn> BankColumns();
// The short row of a counterpart outside its folders: name, number, contact columns, the extra
// captions (empty cells), then the type.
QList<std::pair<QString, QString>> CounterpartShortList(const char *nameCaption,
                                                        const QStringList &extra = {});

} // namespace zq
