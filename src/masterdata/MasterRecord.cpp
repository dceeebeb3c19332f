/*
 * Turns a kind's descriptor into working records, folders and a tree root, so tables, columns,
 * captions and statements come from TRecordKind instead of separate classes. A loaded value enters
 * through SetFieldValue, goes through store to a base member or to values_, and leaves as a bound
 * value of the insert or update. List cells read the same values through GetColValue, which adds
 * the folder path and the computed totals. Records and folders keep only a reference to their
 * descriptor: it must outlive them, and its address serves as the identity of the kind.
 */
#include "MasterRecord.h"

#include "MasterForms.h"
#include "RecordHelpers.h"
#include "framework/comm/ElementPath.h"
#include "framework/comm/Format.h"
#include "framework/comm/InterfaceAnswers.h"

namespace zq {

TMasterRecord::TMasterRecord(const TRecordKind &kind, bool listRow)
    : kind_(kind), listRow_(listRow), values_(kind.Columns)
{}

// Withholds interfaces the class implements but this kind or row cannot fill, so the query fails
// instead of leading to empty answers. A plain record with a short list answers IListItem but
// still not IListItemEx.
bool TMasterRecord::getInterface(const Guid &iid, void **out)
{
    // The shared record answers what its kind has.
    if ((iid == IHoldMenuAble::IID && kind_.HoldItems.isEmpty()) ||
        (iid == IPathTextAble::IID && kind_.FolderTable.isEmpty()) ||
        (iid == IListItemEx::IID && !listRow_) ||
        (iid == IListItem::IID && !listRow_ && kind_.ShortList.isEmpty()) ||
        (iid == ISyntax::IID && !AnswersSyntax()))
        return false;
    return answerInterfaces<IHoldMenuAble, IPathTextAble, IAuthorityAble, IListItemEx, ISyntax>(this, iid,
                                                                                                out) ||
           TDBBaseElement::getInterface(iid, out);
}

// ---- Fields -------------------------------------------------------------------------------------

QVariant TMasterRecord::Value(const QString &column) const
{
    // An unknown column gives an invalid variant, so Text returns an empty string and Int returns
    // 0.
    const int i = kind_.IndexOf(column);
    if (i < 0)
        return {};
    const TColumnType type = kind_.Columns[i].Type;
    if (!kind_.Columns[i].IsBase())
        return values_.At(i);
    const QVariant v = BaseColumnValue(*const_cast<TMasterRecord *>(this), type);
    // A record gives its own GUID and its folder's as text.
    return type == TColumnType::ID || type == TColumnType::Path ? QVariant(v.value<Guid>().toString()) : v;
}

Currency TMasterRecord::Money(const QString &column) const
{
    const QVariant v = Value(column);
    return v.metaType() == QMetaType::fromType<Currency>() ? v.value<Currency>() : VariantToCurrency(v);
}

void TMasterRecord::SetValue(const QString &column, const QVariant &value)
{
    const int i = kind_.IndexOf(column);
    // A misspelt column stops a debug build here; in a release build the assert is gone and the
    // value is dropped.
    Q_ASSERT_X(i >= 0, "TMasterRecord::SetValue", qPrintable(column));
    if (i >= 0)
        store(i, value);
}

void TMasterRecord::store(int column, const QVariant &v)
{
    // StoreBaseColumn takes the columns that live in the base element's members and returns false
    // for the others, which then land in values_.
    if (!StoreBaseColumn(*this, kind_.Columns[column].Type, v))
        values_.Store(column, v);
}

void TMasterRecord::SetFieldValue(int column, const QVariant &v)
{
    // The incoming number counts stored columns only, while kind_.Columns also lists computed
    // cells, so it is translated before use.
    const int i = kind_.StoredColumn(column);
    // A null leaves the field at its present value; it does not clear it.
    if (v.isNull() || !v.isValid() || i < 0)
        return;
    // A text stored by an earlier version past its column's bytes reads as it always did.
    const TRecordColumn &c = kind_.Columns[i];
    // Without the cut, UnstorableFields would count the old text's bytes and refuse to save a
    // record whose text nobody had changed.
    if (kind_.Cut == TTextCut::GbkBytes && c.Type == TColumnType::Text && c.Limit > 0)
        store(i, LeftGbkBytes(v.toString(), c.Limit));
    else
        store(i, v);
}

void TMasterRecord::ClearFields()
{
    TDBBaseElement::ClearFields();
    values_.Clear();
}

HResult TMasterRecord::BeforeSave()
{
    TDBBaseElement::BeforeSave();
    return RefuseUnstorableFields(GetCaption(), UnstorableFields());
}

QStringList TMasterRecord::UnstorableFields()
{
    QStringList reasons;
    // Comments is a base member outside values_, so it is checked apart from the loop, and without
    // a length limit.
    if (const QString reason = UnstorableText(QStringLiteral("备注"), Comments); !reason.isEmpty())
        reasons << reason;
    for (int i = 0; i < kind_.Columns.size(); ++i) {
        const TRecordColumn &c = kind_.Columns[i];
        if (c.Type == TColumnType::Money) {
            if (const QString reason = UnstorableMoney(c.Caption, VariantToCurrency(values_.At(i)));
                !reason.isEmpty())
                reasons << reason;
            continue;
        }
        if (c.Type != TColumnType::Text)
            continue;
        // The same limit as the form's on every road (form, import, engine): characters, or GBK
        // bytes for a kind that counts its texts so.
        const QString caption = c.Caption.isEmpty() ? c.Name : c.Caption;
        const QString text = values_.At(i).toString();
        // The way of counting matters: with a limit of 20, eleven Chinese characters fit as
        // characters but not as GBK bytes, where they take 22.
        if (const QString reason = kind_.Cut == TTextCut::GbkBytes ? UnstorableGbkText(caption, text, c.Limit)
                                                                   : UnstorableText(caption, text, c.Limit);
            !reason.isEmpty())
            reasons << reason;
    }
    return reasons;
}

void TMasterRecord::AssignTo(TMasterRecord *dest)
{
    // values_ is laid out by the descriptor's column indexes, so a copy between kinds would put
    // values under the wrong columns. The check compares descriptor addresses, and a mismatch
    // copies nothing and reports nothing.
    if (!dest || dest == this || &dest->kind_ != &kind_)
        return;
    TDBBaseElement::AssignTo(dest);
    dest->ModifiedTime = ModifiedTime;
    dest->values_ = values_;
}

void TMasterRecord::ResetForNew(int holdMask)
{
    // Values to keep are read out before ClearFields empties them and are put back afterwards.
    // With holdMask 5 (binary 101), bit 0 asks for a new code and bit 2 keeps the columns of hold
    // item 2, while those of item 1 are cleared.
    QList<std::pair<QString, QVariant>> kept;
    for (int item = 1; item < kind_.HoldItems.size(); ++item)
        if (holdMask & (1 << item))
            for (const QString &column : kind_.HoldItems[item].KeptColumns)
                kept.append({column, Value(column)});
    ClearFields();
    if (holdMask & 1) {
        QString code;
        // When no code can be made, SerialCode stays as ClearFields left it and the reset goes on.
        if (NewCode(kind_.Table, code))
            SetValue(QStringLiteral("SerialCode"), code);
    }
    for (const auto &[column, value] : kept)
        SetValue(column, value);
}

Ref<IEditDialog> TMasterRecord::CreateEditor()
{
    const auto &make = MasterFormMakers().Record;
    return make ? make(kind_) : Ref<IEditDialog>();
}

bool TMasterRecord::IsNameTaken(const QString &name)
{
    return IsTableTextTaken(kind_.Table, kind_.NameColumn, name);
}

// ---- Texts --------------------------------------------------------------------------------------

QString TMasterRecord::GetHint()
{
    return GetName() + QStringLiteral("\r\n") + Text(kind_.HintColumn);
}

QString TMasterRecord::GetSearchText()
{
    return GetName() + QStringLiteral("\r\n") + Text(QStringLiteral("SerialCode"));
}

QString TMasterRecord::Href()
{
    return Format(QStringLiteral("%s.items[%s]"), {kind_.RecordPathRoot().toString(), GetID().toString()});
}

QString TMasterRecord::AnchorHtml()
{
    return ::zq::AnchorHtml(Href(), GetCaption(), GetHint());
}

// The folder found once is kept weakly and reused until it is destroyed or PathIID names another
// one.
QString TMasterRecord::GetPathText()
{
    if (!kind_.FolderOf)
        return {};
    Ref<IInterface> folder = folder_.lock();
    // After the record moves, the kept folder can still be alive, so its GUID is compared with
    // PathIID before it is used.
    if (folder)
        if (auto u = query<IUniqueObject>(folder); !u || u->GetID() != PathIID)
            folder = nullptr;
    if (!folder)
        if (auto zq = ProductBookOf(GetAccountBook().get()))
            if (Ref<IInterface> f = (zq.get()->*kind_.FolderOf)(PathIID, nullptr); query<IPathFolder>(f))
                folder = f;
    // This also stores a null, which drops a stale folder. The local reference keeps the folder
    // alive for the call below, which folder_ alone would not do.
    folder_ = folder;
    return FolderPathText(folder.get());
}

QString TMasterRecord::GetHoldItemCaption(int index)
{
    return index >= 0 && index < kind_.HoldItems.size() ? kind_.HoldItems[index].Caption : QString();
}

QVariant TMasterRecord::GetViewContent()
{
    QVariantList args;
    // An empty column name still adds an empty text, so the arguments after it keep their
    // positions.
    for (const QString &column : kind_.Page.Columns)
        args << (column.isEmpty() ? QString() : Text(column));
    // Each link is this record's path followed by folders[GUID], the form of component that
    // Resolve accepts.
    for (const Guid &link : kind_.Page.Links)
        args << PageLink(Format(QStringLiteral("vantis:%s.folders[%s]"), {Href(), link.toString()}));
    return FillPageTemplate(kind_.Page.Template, args);
}

// ---- SQL ----------------------------------------------------------------------------------------

TBoundStatement TMasterRecord::GetInsertSQL()
{
    QStringList columns{QStringLiteral("IID"), QStringLiteral("PathIID"), QStringLiteral("Comments")};
    QVariantList values{QVariant::fromValue(GetID()), QVariant::fromValue(PathIID), Comments};
    QStringList places{QStringLiteral("$1"), QStringLiteral("$2"), QStringLiteral("$3")};
    // Base columns and those not stored are left out. The placeholder number is read after the
    // value is appended, so it matches the value's position: the first column added here becomes
    // $4.
    for (int i = 0; i < kind_.Columns.size(); ++i)
        if (!kind_.Columns[i].IsBase() && kind_.Columns[i].IsStored()) {
            columns << kind_.Columns[i].Name;
            values << values_.Bound(i);
            places << QLatin1Char('$') + QString::number(values.size());
        }
    return {Format(QStringLiteral("insert into %s(%s) values (%s);"),
                   {kind_.Table, columns.join(QLatin1Char(',')), places.join(QLatin1Char(','))}),
            values};
}

TBoundStatement TMasterRecord::GetUpdateSQL()
{
    // ModifiedTime moves with every change, so another operator's later save sees it.
    QStringList sets{QStringLiteral("ModifiedTime=") + NowSQL(), QStringLiteral("Comments=$1")};
    QVariantList values{Comments};
    // A Fixed column is written by the insert only; a later change to it does not reach the table
    // here.
    for (int i = 0; i < kind_.Columns.size(); ++i)
        if (!kind_.Columns[i].IsBase() && kind_.Columns[i].IsStored() && !kind_.Columns[i].Fixed) {
            values << values_.Bound(i);
            sets << kind_.Columns[i].Name + QStringLiteral("=$") + QString::number(values.size());
        }
    // The GUID goes last so that its number follows the columns: with three columns as $2 to $4,
    // the condition reads IID=$5.
    values << QVariant::fromValue(GetID());
    return {Format(QStringLiteral("update  %s set %s Where IID=$%s;"),
                   {kind_.Table, sets.join(QLatin1Char(',')), QString::number(values.size())}),
            values};
}

TBoundStatement TMasterRecord::GetSelectSQL()
{
    return {Format(QStringLiteral("select %s From %s where IID= $1;"), {kind_.SelectColumns(), kind_.Table}),
            {QVariant::fromValue(GetID())}};
}

TBoundStatement TMasterRecord::GetInUseCountSQL()
{
    return {SelectDialectSQL(kind_.InUseCountSQL.first, kind_.InUseCountSQL.second),
            {QVariant::fromValue(GetID())}};
}

// ---- Figures ------------------------------------------------------------------------------------

HResult TMasterRecord::QueryAmount(const std::pair<QString, QString> &sql, Currency &amount)
{
    // Zeroed before anything can fail, because TotalOwed and OpenBalance ignore the result and
    // rely on finding 0.
    amount = Currency();
    auto c = GetSqlDataConn();
    if (!c)
        return E_FAIL;
    QVariant v;
    const HResult hr =
        c->QueryBoundValue({SelectDialectSQL(sql.first, sql.second), {QVariant::fromValue(GetID())}}, v);
    if (hr == S_OK)
        amount = VariantToCurrency(v);
    return hr;
}

Currency TMasterRecord::TotalOwed()
{
    Currency documents;
    OwedAmount(documents);
    return documents + Money(kind_.OpeningColumn);
}

// With documents of 300, an opening amount of 50 and 120 settled, TotalOwed gives 350 and this
// gives 230.
Currency TMasterRecord::OpenBalance()
{
    Currency settled;
    SettledAmount(settled);
    return TotalOwed() - settled;
}

QVariant TMasterRecord::computeTotalOwed()
{
    Currency amount;
    const Currency opening = Money(kind_.OpeningColumn);
    // Unlike TotalOwed, this tells a failed query from one without a row: no row leaves the
    // opening amount alone, while a failure shows "Err" instead of a figure that might be too low.
    switch (OwedAmount(amount)) {
    case S_OK:
        return QVariant::fromValue(amount + opening);
    case S_FALSE:
        return QVariant::fromValue(opening);
    }
    return QStringLiteral("Err");
}

QVariant TMasterRecord::computeSettled()
{
    Currency amount;
    switch (SettledAmount(amount)) {
    case S_OK:
        return QVariant::fromValue(amount);
    case S_FALSE:
        // This is a plain integer, whereas a settled amount that was read is a Currency, so users
        // of the cell must accept both.
        return 0;
    }
    return QStringLiteral("Err");
}

QVariant TMasterRecord::TotalOwedValue()
{
    // Reading through the buffer spares a database query each time the cell is read; calling the
    // compute method directly would run it again.
    return GetSmartBuff().GetVariant(this, &TMasterRecord::computeTotalOwed);
}

QVariant TMasterRecord::SettledValue()
{
    return GetSmartBuff().GetVariant(this, &TMasterRecord::computeSettled);
}

// ---- List rows ----------------------------------------------------------------------------------

const TRecordColumn *TMasterRecord::listColumn(int column) const
{
    // ListRow holds indexes into Columns in display order: if it starts with 3, 0, then list
    // column 0 is Columns[3]. A position out of range gives null, which callers must test.
    const QList<int> &row = kind_.ListRow();
    return column >= 0 && column < row.size() ? &kind_.Columns[row[column]] : nullptr;
}

int TMasterRecord::GetColCount()
{
    return int(listRow_ ? kind_.ListRow().size() : kind_.ShortList.size());
}

QString TMasterRecord::GetColCaption(int column)
{
    if (!listRow_)
        return column >= 0 && column < kind_.ShortList.size() ? kind_.ShortList[column].first : QString();
    const TRecordColumn *c = listColumn(column);
    return c ? c->Caption : QString();
}

QVariant TMasterRecord::GetColValue(int column)
{
    if (!listRow_) {
        if (column < 0 || column >= kind_.ShortList.size())
            return QString();
        // A source is either a column name or one of the markers @Name and @Type, which are
        // answered by the record's virtual methods.
        const QString &source = kind_.ShortList[column].second;
        if (source == QLatin1String("@Name"))
            return GetName();
        if (source == QLatin1String("@Type"))
            return GetTypeCaption();
        return Text(source);
    }
    const TRecordColumn *c = listColumn(column);
    if (!c)
        return QString();
    switch (c->Derived) {
    case TDerived::None:
        // Text columns give a string even when unset; other columns keep the type of their value.
        return c->Type == TColumnType::Text ? QVariant(Text(c->Name)) : Value(c->Name);
    case TDerived::TypeCaption:
        return GetTypeCaption();
    case TDerived::PathText:
        return GetPathText();
    case TDerived::Total:
        return TotalOwedValue();
    case TDerived::Settled:
        return SettledValue();
    default:
        // A TDerived value with neither a case above nor an override of DerivedValue shows as an
        // empty cell.
        return DerivedValue(c->Derived);
    }
}

QVariant TMasterRecord::DerivedValue(TDerived)
{
    return QString();
}

int TMasterRecord::GetColumnHidden(int column)
{
    // 0 stands for a column that is shown, -1 for one that is not; the short row and positions out
    // of range give -1.
    const TRecordColumn *c = listRow_ ? listColumn(column) : nullptr;
    return c && c->Shown ? 0 : -1;
}

int TMasterRecord::GetColFlags(int column)
{
    const TRecordColumn *c = listColumn(column);
    if (!c)
        return 0;
    CellFlags flags = c->Flags;
    // The gray is added cell by cell to the column's own flags, so a row with status -1 turns gray
    // in all its columns.
    if (kind_.GrayWhenDisabled && GetStatus() == -1)
        flags |= cfGrayText;
    return int(flags);
}

HResult TMasterRecord::Resolve(const QString &component, Ref<IInterface> &element)
{
    // The result is S_OK even when nothing matches, the rights are lacking or no ledger can be
    // made, so callers must test element and not the result.
    element = nullptr;
    // Upper-casing makes the keyword match in whatever case the path was written.
    const QString upper = component.toUpper();
    if (!upper.contains(FoldersKeyword))
        return S_OK;
    const auto id = ComponentGuid(upper);
    if (!id)
        return S_OK;
    for (const TLedgerLink &ledger : kind_.Ledgers)
        if (ledger.Ledger == *id && BookUserHoldsAll(GetAccountBook().get(), ledger.Rights))
            element = NewRecordLedger(static_cast<IViewElement *>(this), *id);
    return S_OK;
}

Ref<IInterface> LoadKindRecord(const TRecordKind &kind, ISqlAccountBookElement *book, const Guid &id)
{
    if (!book || id.isNull())
        return {};
    Ref<TMasterRecord> record = kind.NewRecord();
    // Book and GUID must be set before Load: the select binds the GUID, and the record belongs to
    // no book until it is given one.
    record->SetAccountBook(book);
    record->SetID(id);
    // Anything but S_OK gives null, so callers cannot tell a missing row from a failed query.
    if (record->SqlOp()->Load() != S_OK)
        return {};
    record->SqlOp()->SetState(ssLoaded);
    // The cast goes through IViewElement because the record inherits IInterface by several bases,
    // which makes a direct conversion ambiguous.
    return Ref<IInterface>(static_cast<IViewElement *>(record.get()));
}

// ---- Folders ------------------------------------------------------------------------------------

TRecordKindFolder::TRecordKindFolder(const TRecordKind &kind)
    : TMasterDataFolder(kind.FolderTable, kind.Module), kind_(kind)
{}

// A kind without a marker has a null FolderIID; without the null test, a query for a null GUID
// would be answered as if it were the marker.
bool TRecordKindFolder::getInterface(const Guid &iid, void **out)
{
    // The marker of the kind's folders has no methods of its own.
    if (!kind_.FolderIID.isNull() && iid == kind_.FolderIID) {
        // queryInterface adds the reference.
        *out = static_cast<IInterface *>(static_cast<IViewElement *>(this));
        return true;
    }
    return TMasterDataFolder::getInterface(iid, out);
}

QString TRecordKindFolder::kindFilter(QVariantList &values)
{
    if (kind_.FilterColumn.isEmpty())
        return {};
    // The placeholder number is the size after the append, so the caller's GUID must already be in
    // values: it is $1 and the filter value becomes $2.
    values << QVariant(kind_.FilterValue);
    return QStringLiteral("  and %1=$%2").arg(kind_.FilterColumn).arg(values.size());
}

TBoundStatement TRecordKindFolder::GetChildItemCountSQL()
{
    if (!kind_.CountsChildren)
        return {};
    // Built in two steps because kindFilter appends to Values while the text is formed; the GUID
    // has to be there first.
    TBoundStatement count{{}, {QVariant::fromValue(GetID())}};
    count.Sql = Format(QStringLiteral("select Count(*) From %s where PathIID =$1%s;"),
                       {kind_.Table, kindFilter(count.Values)});
    return count;
}

TBoundStatement TRecordKindFolder::GetChildItemsSQL()
{
    TBoundStatement items{{}, {QVariant::fromValue(GetID())}};
    items.Sql = Format(QStringLiteral("select %s From %s where PathIID =$1%s Order by %s;"),
                       {kind_.SelectColumns(), kind_.Table, kindFilter(items.Values), kind_.ListOrder});
    return items;
}

TBoundStatement TRecordKindFolder::GetChildFoldersSQL()
{
    // The kind's filter applies to the record table, so folders are chosen by their parent alone.
    return {Format(QStringLiteral(
                       "select IID,PathIID,FolderName,Comments,EstablishTime From %s where PathIID =$1;"),
                   {kind_.FolderTable}),
            {QVariant::fromValue(GetID())}};
}

bool TRecordKindFolder::IsRecord(IInterface *element)
{
    if (!answers(element, kind_.RecordIID))
        return false;
    // A kind that shares its table takes only records of its own kind.
    if (kind_.FilterColumn.isEmpty())
        return true;
    // Kinds sharing a table may answer the same interface, so the descriptor's address decides; an
    // element not built on TMasterRecord is refused.
    auto *shared = dynamic_cast<TMasterRecord *>(query<IViewElement>(element).get());
    return shared && &shared->Kind() == &kind_;
}

Ref<TDBBaseElement> TRecordKindFolder::NewRow()
{
    return Ref<TDBBaseElement>(kind_.NewRow().get());
}

Ref<TMasterDataFolder> TRecordKindFolder::NewSubFolder()
{
    return Ref<TMasterDataFolder>(make<TRecordKindFolder>(kind_).get());
}

Ref<IInterface> TRecordKindFolder::LookUpFolder(IZqAccountBookElement *book, const Guid &id)
{
    // FolderOf points to a method of the book and may be null, in which case the kind has no
    // folder to find. This folder passes itself as the known parent.
    return kind_.FolderOf ? (book->*kind_.FolderOf)(id, identityOf()) : Ref<IInterface>();
}

HResult TRecordKindFolder::SetRecordFrequency(IInterface *record, int weight)
{
    auto *row = dynamic_cast<TMasterRecord *>(query<IViewElement>(record).get());
    // The weight goes to the table of the row's own kind, so a record that IsRecord turns away
    // gets E_FAIL and keeps its weight.
    return row && IsRecord(record) ? row->SetKindFrequency(weight) : E_FAIL;
}

TRecordKindManager::TRecordKindManager(const TRecordKind &kind) : TRecordKindFolder(kind)
{
    // With the module GUID as its own, the root's child statements select the records and folders
    // whose PathIID is that GUID, which makes them the top level of the tree.
    becomeRoot();
}

QString TRecordKindManager::GetColCaption(int column)
{
    // Only columns 0 and 1 exist, matching GetColCount and GetColValue; a further column must be
    // added in all of them and in GetColumnHidden.
    return column == 0 ? QStringLiteral("名称") : column == 1 ? QStringLiteral("类型") : QString();
}

QVariant TRecordKindManager::GetColValue(int column)
{
    return column == 0 ? GetCaption() : column == 1 ? QStringLiteral("文件夹") : QString();
}

} // namespace zq
