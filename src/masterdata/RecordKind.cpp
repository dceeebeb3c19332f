/*
 * Builds the descriptions that master-data kinds are made from. Factories create single columns,
 * chained modifiers adjust them, and free functions bundle the columns, pages and forms that
 * counterparts share. The order of calls matters: SetStem comes before SetBalance, which derives
 * the key column from the table name, and Finish comes after the last change to Columns. IndexOf,
 * ListRow and StoredColumn answer from tables that Finish fills, whereas SelectColumns reads
 * Columns directly. Both follow the order of Columns, which ties a place in the select to its
 * column.
 */
#include "RecordKind.h"

#include <algorithm>
#include <iterator>

#include <QLoggingCategory>

#include "framework/comm/Currency.h"
#include "framework/comm/DateTime.h"
#include "framework/comm/Guid.h"
#include "framework/opclass/DBBaseElement.h"

namespace zq {

namespace {
Q_LOGGING_CATEGORY(columnLog, "zq.column")
} // namespace

bool ColumnHolds(TColumnType type, QMetaType value)
{
    // The types must match exactly, with no conversion: a Byte column is held as int, and a
    // one-byte C++ type is refused. There is no default branch, so a new column type without a
    // case ends at the false below.
    switch (type) {
    case TColumnType::ID:
    case TColumnType::Path:
        return value == QMetaType::fromType<Guid>();
    case TColumnType::Status:
    case TColumnType::Integer:
    case TColumnType::Byte:
        return value == QMetaType::fromType<int>();
    case TColumnType::Comments:
    case TColumnType::Text:
        return value == QMetaType::fromType<QString>();
    case TColumnType::Established:
    case TColumnType::Modified:
        return value == QMetaType::fromType<TDateTime>();
    case TColumnType::Boolean:
        return value == QMetaType::fromType<bool>();
    case TColumnType::Money:
        return value == QMetaType::fromType<Currency>();
    // A computed cell has no stored value, so no C++ type fits it.
    case TColumnType::Derived:
        break;
    }
    return false;
}

void ReportUnknownColumn(const QString &table, const QString &name)
{
    qCCritical(columnLog, "%s has no stored column \"%s\"", qPrintable(table), qPrintable(name));
}

void CheckColumnHandle(const TRecordColumn &column, bool base, QMetaType value)
{
    // A mismatch is only logged. TKindColumns::add appends the entry either way, so the indexes of
    // the handles after it stay right.
    if (column.IsStored() && column.IsBase() == base && ColumnHolds(column.Type, value))
        return;
    qCCritical(columnLog, "the handle of column \"%s\" does not match its declaration (%s)",
               qPrintable(column.Name), value.name());
}

TRecordColumn TRecordColumn::Text(const char *name, const char *caption, int limit)
{
    // The other factories start from this one, directly or through Integer, so a default changed
    // here reaches them too.
    TRecordColumn c;
    c.Name = QString::fromUtf8(name);
    c.Caption = QString::fromUtf8(caption);
    c.Limit = limit;
    return c;
}

TRecordColumn TRecordColumn::Integer(const char *name, const char *caption)
{
    TRecordColumn c = Text(name, caption, 0);
    c.Type = TColumnType::Integer;
    return c;
}

TRecordColumn TRecordColumn::Byte(const char *name, const char *caption)
{
    TRecordColumn c = Integer(name, caption);
    c.Type = TColumnType::Byte;
    return c;
}

TRecordColumn TRecordColumn::Boolean(const char *name, const char *caption)
{
    TRecordColumn c = Integer(name, caption);
    c.Type = TColumnType::Boolean;
    return c;
}

TRecordColumn TRecordColumn::Money(const char *name, const char *caption)
{
    TRecordColumn c = Text(name, caption, 0);
    c.Type = TColumnType::Money;
    // These flags are a starting value; a later WithFlags replaces them.
    c.Flags = cfCurrency | cfSummable;
    return c;
}

TRecordColumn TRecordColumn::Cell(TDerived derived, const char *caption)
{
    // The empty name keeps the cell out of the name index that Finish builds, so IndexOf can't
    // find it.
    TRecordColumn c = Text("", caption, 0);
    c.Type = TColumnType::Derived;
    c.Derived = derived;
    return c;
}

TRecordColumn TRecordColumn::Base(TColumnType type)
{
    // In the order of TColumnType.
    static const std::pair<const char *, const char *> names[] = {
        {"IID", ""},
        {"PathIID", ""},
        {"Status", ""},
        {"Comments", "备注"},
        {"EstablishTime", "建立时间"},
        {"ModifiedTime", "修改时间"},
    };
    // The type is used as an array index, so only the six base types, 0 to 5, are valid: Comments
    // is 3 and gives "Comments" with "备注". Text is 6 and would read past the end where asserts are
    // compiled out.
    Q_ASSERT(int(type) < int(std::size(names)));
    const auto [name, caption] = names[int(type)];
    TRecordColumn c = Text(name, caption, 0);
    c.Type = type;
    return c;
}

// The modifiers return the column itself so that calls can be chained on a factory's temporary.
// The result has to be copied, as into a list, before that expression ends.
TRecordColumn &TRecordColumn::Listed(int position, bool shown)
{
    ListPos = position;
    Shown = shown;
    return *this;
}

TRecordColumn &TRecordColumn::WithFlags(CellFlags flags)
{
    // Replaces the flags instead of adding to them: a Money column loses cfCurrency and cfSummable
    // unless they are given again.
    Flags = flags;
    return *this;
}

TRecordColumn &TRecordColumn::Keep()
{
    Kept = true;
    return *this;
}

TRecordColumn &TRecordColumn::Fix()
{
    Fixed = true;
    return *this;
}

TRecordColumn &TRecordColumn::ClearTo(int value)
{
    Cleared = value;
    return *this;
}

void TRecordKind::SetStem(const QString &stem)
{
    // SetBalance cuts this one-letter prefix off again to name the key column, so a prefix of
    // another length would break its statements.
    Table = QStringLiteral("E") + stem;
    RecordClass = QStringLiteral("T%1Element").arg(stem);
    RowClass = QStringLiteral("TAdv%1Element").arg(stem);
    FolderClass = QStringLiteral("T%1Folder").arg(stem);
    ManagerClass = QStringLiteral("T%1Manager").arg(stem);
}

void TRecordKind::SetCaptions(const QString &typeCaption, const QString &itemCaption)
{
    TypeCaption = typeCaption;
    // The root shares the item caption, so a kind whose root is called something else must set
    // ManagerCaption after this call.
    ItemCaption = ManagerCaption = itemCaption;
}

void TRecordKind::SetNames(const QString &nameColumn, const QString &hintColumn)
{
    NameColumn = nameColumn;
    HintColumn = hintColumn;
}

void TRecordKind::SetOrderTexts(const QString &task, const QString &step)
{
    OrderTaskCaption = task;
    OrderStepText = step;
}

void TRecordKind::SetPartnerLedgers(const Guid &dealings, const Guid &documents, const Guid &documentRight,
                                    const Guid &moneyRight)
{
    // Assigns the whole list, so links added earlier are dropped.
    Ledgers = {{dealings, {{documentRight, 0}, {moneyRight, 0}}}, {documents, {{documentRight, 0}}}};
}

void TRecordKind::SetBalance(const QStringList &owed, const QStringList &settled,
                             const QString &openingColumn)
{
    // The lists are read by position: owed holds the view, the function and its amount column;
    // settled holds the view and the function.
    Q_ASSERT(owed.size() == 3 && settled.size() == 2);
    // The record's IID is bound as $1.
    const QString where = QStringLiteral(" Where ") + Table.mid(1) + QStringLiteral("_IID=$1;");
    // The function's name also serves as its alias. For the stem Provider and owed {V, F, A} the
    // texts are "Select Amount From V Where Provider_IID=$1;" and "Select A From F() F Where
    // Provider_IID=$1;".
    OwedSQL = {QStringLiteral("Select Amount From ") + owed[0] + where,
               QStringLiteral("Select %1 From %2() %2").arg(owed[2], owed[1]) + where};
    // The server text adds up the function's rows itself, while the file text reads the view's
    // Amount as it stands.
    SettledSQL = {QStringLiteral("Select Amount From ") + settled[0] + where,
                  QStringLiteral("Select Sum(Amount) From %1() %1").arg(settled[1]) + where};
    OpeningColumn = openingColumn;
}

int TRecordKind::RightBit(int action) const
{
    if (!DocumentRights)
        return MasterDataActionBit(action);
    // 查阅, 新增, 编辑 ...: a document item has no delete or import bit of its own.
    switch (action) {
    case eaNew:
        return 1;
    case eaEdit:
    case eaDelete:
        return 2;
    // Actions other than new, edit and delete have no bit here. Callers must test for -1 before
    // they use the result as a bit number.
    default:
        return -1;
    }
}

int TRecordKind::IndexOf(const QString &name) const
{
    // Before Finish has run the index is empty and each name gives -1, just like an unknown one.
    return index_.value(name, -1);
}

QString TRecordKind::SelectColumns() const
{
    // Built afresh from Columns on each call. A column added after Finish would appear here but
    // not in stored_, and the load indexes would no longer agree.
    QStringList names;
    for (const TRecordColumn &c : Columns)
        if (c.IsStored())
            names << c.Name;
    return names.join(QLatin1Char(','));
}

const QList<int> &TRecordKind::ListRow() const
{
    return row_;
}

int TRecordKind::StoredColumn(int loadIndex) const
{
    // Derived cells take no place in the selects. With columns stored, derived, stored, the table
    // is {0, 2}: load index 1 gives column 2, and load index 2 gives -1.
    return loadIndex >= 0 && loadIndex < stored_.size() ? stored_[loadIndex] : -1;
}

void TRecordKind::Finish()
{
    // Cleared first, so that a second call after a change rebuilds the tables without doubling
    // entries.
    index_.clear();
    row_.clear();
    stored_.clear();
    for (int i = 0; i < Columns.size(); ++i) {
        if (Columns[i].IsStored())
            stored_ << i;
        // If two columns share a name, the later one wins the index.
        if (!Columns[i].Name.isEmpty())
            index_.insert(Columns[i].Name, i);
        // Columns hidden by default are taken as well; only a negative position keeps a column out
        // of the row.
        if (Columns[i].ListPos >= 0)
            row_ << i;
    }
    // Positions only set the order, so gaps in them do no harm. StandardHead followed by
    // ContactColumns has places 18, 20, 21, 1 and 0 at indexes 3 to 7, which sort to 7, 6, 3, 4,
    // 5. The stable sort keeps table order for equal places.
    std::stable_sort(row_.begin(), row_.end(),
                     [this](int a, int b) { return Columns[a].ListPos < Columns[b].ListPos; });
}

TRecordKind CounterpartKind(const QString &stem, const Guid &module, const Guid &image, const Guid &recordIID,
                            const Guid &folderIID, int organType)
{
    // Fills in only what counterparts have in common. The caller still has to add the columns and
    // names and then call Finish.
    TRecordKind k;
    k.SetStem(stem);
    // Needs the table name, so it must follow SetStem.
    k.FolderTable = k.Table + QStringLiteral("Folder");
    k.Module = module;
    k.ImageKind = image;
    k.RecordIID = recordIID;
    k.FolderIID = folderIID;
    k.OrganType = organType;
    k.HoldItems = {{QStringLiteral("自动编号"), {}}};
    k.GrayWhenDisabled = true;
    // The highest frequency comes first; among equals, the record established earliest.
    k.ListOrder = QStringLiteral("Frequency DESC, EstablishTime Asc");
    k.CountsChildren = true;
    // Every document that names the record, drafts and voided ones included.
    const QString inUse = QStringLiteral("select Count(*) from Q%1InUse where %1_IID=$1 ").arg(stem);
    // File and server books use the same text. The stem goes in twice: Provider gives
    // QProviderInUse and Provider_IID.
    k.InUseCountSQL = {inUse, inUse};
    return k;
}

QList<TRecordColumn> StandardHead()
{
    using C = TRecordColumn;
    // The first three columns have no list place, so they are loaded but make no cell in the row.
    return {C::Base(TColumnType::ID),
            C::Base(TColumnType::Path),
            C::Base(TColumnType::Status),
            C::Base(TColumnType::Comments).Listed(18),
            C::Base(TColumnType::Established).Listed(20, false),
            C::Base(TColumnType::Modified).Listed(21, false)};
}

QList<TRecordColumn> ContactColumns(const char *nameColumn, const char *nameCaption, const char *zipColumn,
                                    bool addressFirst)
{
    using C = TRecordColumn;
    // The order of these lines is the load order. addressFirst only swaps the list places 3 and 4
    // of address and phone; the select stays the same.
    return {C::Text("SerialCode", "编号", 50).Listed(1),
            C::Text(nameColumn, nameCaption, 50).Listed(0),
            C::Text("Spokesman_Name", "联系人", 50).Listed(2),
            C::Text("Address", "地址", 50).Listed(addressFirst ? 3 : 4),
            C::Text("Phone", "电话", 50).Listed(addressFirst ? 4 : 3),
            C::Text(zipColumn, "邮编", 50).Listed(5),
            C::Text("Fax", "传真", 50).Listed(6),
            C::Text("Email", "邮件", 50).Listed(7)};
}

TRecordPage ContactPage(const char *pageTemplate, const char *nameColumn, const char *zipColumn,
                        const QList<Guid> &links)
{
    // nameColumn and zipColumn must be the names given to ContactColumns, as the page refers to
    // its columns by name.
    return {QString::fromUtf8(pageTemplate),
            {QString::fromUtf8(nameColumn), QStringLiteral("Spokesman_Name"), QStringLiteral("Address"),
             QStringLiteral("Phone"), QStringLiteral("Email"), QString::fromUtf8(zipColumn)},
            links};
}

QList<TRecordColumn> BankColumns()
{
    using C = TRecordColumn;
    // Load order and list order differ: the tax number is loaded first but shown last, after bank
    // and account.
    return {C::Text("TaxCode", "税号", 50).Listed(16), C::Text("Bankofdeposit", "开户行", 50).Listed(14),
            C::Text("Acount", "账号", 50).Listed(15)};
}

TRecordForm CounterpartForm(const QString &caption, const QString &numberButton, const QString &nameLabel,
                            const QString &nameBox)
{
    TRecordForm f;
    f.Caption = caption;
    // The form's name is derived from the box: "ECustomerName" loses its first letter and "Name",
    // which leaves "Customer" and gives "FmCustomer". A box name must therefore start with a
    // one-letter prefix.
    f.Name = QStringLiteral("Fm") + nameBox.mid(1).replace(QStringLiteral("Name"), QString());
    f.NumberButton = numberButton;
    f.NameLabel = nameLabel;
    f.NameBox = nameBox;
    f.ContinueText = QStringLiteral("保存后,继续新增") + caption;
    f.EmptyNameText = QStringLiteral("提示:在本系统中,凡带*号的项为必填项");
    return f;
}

QList<TFormField> ContactFormFields()
{
    using F = TFormField;
    // The post code column is fixed as "ZIP", so these boxes suit only kinds that pass that name
    // to ContactColumns.
    return {{QStringLiteral("Spokesman_Name"), QStringLiteral("代表人"), F::Text, {}},
            {QStringLiteral("Address"), QStringLiteral("地址"), F::Text, {}},
            {QStringLiteral("ZIP"), QStringLiteral("邮编"), F::Text, {}},
            {QStringLiteral("Phone"), QStringLiteral("电话"), F::Text, {}},
            {QStringLiteral("Fax"), QStringLiteral("传真"), F::Text, {}},
            {QStringLiteral("Email"), QStringLiteral("邮件"), F::Text, {}}};
}

QList<TFormField> BankFormFields()
{
    using F = TFormField;
    // Each box names its column, so this order can differ from the load order in BankColumns.
    return {{QStringLiteral("Bankofdeposit"), QStringLiteral("开户行"), F::Text, {}},
            {QStringLiteral("Acount"), QStringLiteral("账号"), F::Text, {}},
            {QStringLiteral("TaxCode"), QStringLiteral("税号"), F::Text, {}}};
}

QList<std::pair<QString, QString>> CounterpartShortList(const char *nameCaption, const QStringList &extra)
{
    // "@Name" stands for whichever column holds the name, but the post code must be called "ZIP"
    // here too.
    QList<std::pair<QString, QString>> row{{QString::fromUtf8(nameCaption), QStringLiteral("@Name")},
                                           {QStringLiteral("编号"), QStringLiteral("SerialCode")},
                                           {QStringLiteral("联系人"), QStringLiteral("Spokesman_Name")},
                                           {QStringLiteral("地址"), QStringLiteral("Address")},
                                           {QStringLiteral("电话"), QStringLiteral("Phone")},
                                           {QStringLiteral("邮编"), QStringLiteral("ZIP")},
                                           {QStringLiteral("传真"), QStringLiteral("Fax")},
                                           {QStringLiteral("邮件"), QStringLiteral("Email")}};
    for (const QString &caption : extra)
        row.append({caption, QString()});
    // Added after the extra captions, so the type stays last however many there are: two extras
    // make a row of 11 cells.
    row.append({QStringLiteral("类型"), QStringLiteral("@Type")});
    return row;
}

} // namespace zq
