/*
 * Gives a database record its interfaces, rights checks, menu commands and SQL text, and leaves
 * loading and saving to a helper made on first use. A request to edit, disable or enable arrives
 * at getInterface and passes gate, which tests the record's state first and the user's right
 * second; deletion reaches the same gate through GetDeleteOp. The helpers take the record as their
 * controller, and the attached book supplies the connection, so a book must be set before codes
 * can be read or rows checked. New codes are worked out from the rows already stored.
 */
#include "DBBaseElement.h"

#include "GuardedBatch.h"
#include "OpHelpers.h"
#include "framework/comm/Format.h"
#include "framework/comm/Syntax.h"
#include "framework/comm/TextUtils.h"
#include "framework/comm/DbError.h"
#include "framework/comm/Conversation.h"

namespace zq {

std::optional<qint64> HighestNumber(ISqlDataConn *conn, const QString &sql, const QString &prefix)
{
    return HighestNumber(conn, TBoundStatement{sql, {}}, prefix);
}

// Reads the first column of each row and keeps the largest number found after the prefix. No
// matching row gives 0, so a caller adding 1 starts at 1; nullopt is kept for a missing connection
// or a failed read and must not be taken for 0. With prefix "AB", the rows "ab0012", "AB7" and
// "ABx9" give 12.
std::optional<qint64> HighestNumber(ISqlDataConn *conn, const TBoundStatement &numbers, const QString &prefix)
{
    if (!conn)
        return std::nullopt;
    qint64 highest = 0;
    try {
        Ref<IRecordset> rs = conn->OpenBoundRecordset(numbers);
        for (; rs && !rs->Eof(); rs->Next()) {
            const QString text = VarToStr(rs->Value(0));
            if (!text.startsWith(prefix, Qt::CaseInsensitive))
                continue;
            const QString digits = text.mid(prefix.size());
            // Eighteen digits always fit a qint64, whose maximum has nineteen, so toLongLong
            // cannot overflow below.
            if (digits.isEmpty() || digits.size() > 18)
                continue;
            // Only ASCII digits count: signs, blanks and digits of other scripts disqualify the
            // row.
            bool allDigits = true;
            for (QChar c : digits)
                allDigits = allDigits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
            if (allDigits)
                highest = std::max(highest, digits.toLongLong());
        }
    } catch (const std::exception &e) {
        LogFailure(Q_FUNC_INFO, e);
        return std::nullopt;
    }
    return highest;
}

// The explicit resets end the SQL operation last; left to the members, reverse declaration order
// would end it first.
TDBBaseElement::~TDBBaseElement()
{
    noPower_.reset();
    holdMenu_.reset();
    inner_.reset();
    sqlOp_.reset();
}

bool TDBBaseElement::getInterface(const Guid &iid, void **out)
{
    // Delegated entries match their exact GUID only; ancestors are the record's own.
    if (iid == ISynchronizationAble::IID || iid == IElement::IID)
        return SqlOp()->getInterface(iid, out);
    if (iid == IEditable::IID)
        return gate(raEdit, GetActionRightBit(eaEdit), iid, out);
    if (iid == IHideAble::IID)
        return gate(raDisable, GetActionRightBit(eaEdit), iid, out);
    if (iid == IDisHideAble::IID)
        return gate(raEnable, GetActionRightBit(eaEdit), iid, out);
    if (iid == IInnerElement::IID)
        return inner()->getInterface(iid, out);
    // IDelAble is answered by the record itself, whatever its state or the user's rights;
    // CanDelete and Delete apply the gate when they are called.
    return answerInterfaces<IViewElement, IDelAble, IContextMenuAble, IAccountBookSyntax, IImageAble,
                            ISqlBaseElement, IFormEditAble>(this, iid, out) ||
           TBaseElement::getInterface(iid, out);
}

// Created on first use and then kept for the record's life, so its load state persists between
// calls. Code that only wants to reset that state tests sqlOp_ instead, to avoid creating the
// object for nothing.
TSQLBaseElementOP *TDBBaseElement::SqlOp()
{
    if (!sqlOp_)
        sqlOp_ = std::make_unique<TSQLBaseElementOP>(self());
    return sqlOp_.get();
}

TNoPowerBaseElementOP *TDBBaseElement::noPower()
{
    if (!noPower_)
        noPower_ = std::make_unique<TNoPowerBaseElementOP>(self());
    return noPower_.get();
}

THoldMenuOP *TDBBaseElement::holdMenu()
{
    if (!holdMenu_)
        holdMenu_ = std::make_unique<THoldMenuOP>(self());
    return holdMenu_.get();
}

TInnerElementOp *TDBBaseElement::inner()
{
    if (!inner_)
        inner_ = std::make_unique<TInnerElementOp>(self());
    return inner_.get();
}

// A state that forbids the action makes the interface unavailable, while a missing right still
// yields an object, the one from noPower. For example, Status 0 allows 1|2|4 = 7, so asking for
// raEnable (8) gives 7 & 8 = 0 and false before any right is looked up.
bool TDBBaseElement::gate(int maskBit, int rightBit, const Guid &iid, void **out)
{
    if (!(GetAllowedActions() & maskBit))
        return false;
    if (!UserHoldsActionRight(self(), rightBit))
        return noPower()->getInterface(iid, out);
    return SqlOp()->getInterface(iid, out);
}

void TDBBaseElement::OnIDChanged()
{
    TBaseElement::OnIDChanged();
    // Data loaded under the former ID no longer belongs to this record. EditWith sets
    // quietIdChange_ while it numbers a new record, whose content must stay as entered.
    if (!quietIdChange_ && sqlOp_)
        sqlOp_->SetState(ssNotLoaded);
}

int TDBBaseElement::GetAllowedActions()
{
    // A record without an ID offers no action, so querying it for IEditable, IHideAble or
    // IDisHideAble fails.
    if (IsNullID())
        return 0;
    switch (Status) {
    case 0:
        return raEdit | raDisable | raDelete;
    case -1:
        return raEdit | raDelete | raEnable;
    default:
        return 0;
    }
}

HResult TDBBaseElement::CheckExists(ISqlDataConn *, bool &exists)
{
    exists = !IsNullID();
    return S_OK;
}

Ref<ISynchronizationAble> TDBBaseElement::GetSynchronization()
{
    return Ref<ISynchronizationAble>(static_cast<ISynchronizationAble *>(SqlOp()));
}

// ---- Rights gate --------------------------------------------------------------------------

Ref<IEditable> TDBBaseElement::GetEditOp()
{
    return query<IEditable>(self());
}

Ref<IHideAble> TDBBaseElement::GetHideOp()
{
    return query<IHideAble>(self());
}

Ref<IDisHideAble> TDBBaseElement::GetDisHideOp()
{
    return query<IDisHideAble>(self());
}

Ref<IDelAble> TDBBaseElement::GetDeleteOp()
{
    void *p = nullptr;
    // Calls gate directly: a query for IDelAble would return this record, whose Delete calls
    // GetDeleteOp again without end. The cast below holds only because the same IID is asked for
    // here.
    if (!gate(raDelete, GetDeleteRightBit(), IDelAble::IID, &p) || !p)
        return {};
    return Ref<IDelAble>(static_cast<IDelAble *>(p));
}

// Action codes are not bit positions: eaDelete is 9 but uses bit 2, and eaImport is 15 but uses
// bit 3.
int MasterDataActionBit(int action)
{
    switch (action) {
    case eaNew:
        return 0;
    case eaEdit:
        return 1;
    case eaDelete:
        return 2;
    case eaImport:
        return 3;
    default:
        return -1;
    }
}

int TDBBaseElement::GetActionRightBit(int action)
{
    return MasterDataActionBit(action);
}

bool TDBBaseElement::CanDelete(QString &reason)
{
    // Cleared first, so that a deletion stopped by the record's state returns false with an empty
    // reason and no leftover text.
    reason.clear();
    auto op = GetDeleteOp();
    return op && op->CanDelete(reason);
}

HResult TDBBaseElement::Delete(bool silent)
{
    auto op = GetDeleteOp();
    if (!op)
        return S_FALSE;
    // Lists are touched only after a confirmed deletion; on any other result the record stays
    // where it is shown.
    if (op->Delete(silent) != S_OK)
        return S_FALSE;
    removeFromOwners();
    return S_OK;
}

void TDBBaseElement::removeFromOwners()
{
    // Removing the record from a collection may drop the last reference to it; this one keeps it
    // alive until the loop is done.
    Ref<IInterface> keep(self());
    Ref<IInterfaceList> owners = inner()->GetOwners();
    const Guid id = GetID();
    // Counting down keeps the indices still to visit valid if an owner leaves the list during the
    // loop.
    for (int i = owners->GetCount() - 1; i >= 0; --i) {
        Ref<IInterface> owner = owners->Get(i);
        if (!owner)
            continue;
        if (auto collection = query<ICollection>(owner))
            if (auto items = collection->GetItems()) {
                // Matched by ID, not by pointer, so an entry that is another object for the same
                // record is found too.
                const int at = IndexOfElementID(id, items.get());
                if (at >= 0)
                    items->Delete(at);
            }
        // Sinks are told after the item is gone, so a view that rereads the collection sees the
        // shortened list.
        if (auto point = query<IUIConnectionPoint>(owner))
            if (auto sinks = point->GetSinks())
                for (int k = 0; k < sinks->GetCount(); ++k)
                    if (auto sink = query<ICellsetAdviseSink>(sinks->Get(k)))
                        sink->RowsChanged();
    }
}

// ---- Context menu -------------------------------------------------------------------------

HResult TDBBaseElement::GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged)
{
    // One callback is kept per record: building another menu replaces it, also for items handed
    // out earlier, because notify reads it at the click.
    menuNotify_ = std::move(onChanged);
    // The items may outlive the record: they act only while it lives.
    WeakRef<IInterface> weak(self());
    auto add = [&](const QString &caption, std::function<void(TDBBaseElement *)> handler) {
        // A separator carries no text: some styles would draw it as a heading.
        if (caption == QLatin1String("-"))
            items.append(MenuSeparator());
        else
            items.append(MenuCommand(caption, [weak, handler, this] {
                // The strong reference lasts through the handler, so a command that takes the
                // record out of its lists does not destroy it midway.
                if (Ref<IInterface> alive = weak.lock())
                    handler(this);
            }));
        // The reference is good only until the next append, which may move the items; use it at
        // once, as the edit command does for Enabled.
        return std::ref(items.back());
    };
    auto notify = [](TDBBaseElement *e) {
        if (e->menuNotify_)
            e->menuNotify_();
    };
    const bool row = context == IListItem::IID;
    add(row ? QStringLiteral("刷新该行(&R)") : QStringLiteral("刷新(&R)"), [notify](TDBBaseElement *e) {
        // Refreshing goes straight to the SQL operation, so it needs neither an allowing state nor
        // a right.
        e->SqlOp()->Synchronize(0, nullptr);
        notify(e);
    });
    add(QStringLiteral("-"), {});
    // Until the kind has its form the command is shown disabled.
    add(QStringLiteral("编辑(&E)"),
        [notify](TDBBaseElement *e) {
            if (auto op = e->GetEditOp(); op && op->Edit() == S_OK)
                notify(e);
        })
        .get()
        .Enabled = HasEditForm(self());
    // The operation is fetched at the click, not when the menu is built. If the record was
    // disabled meanwhile, GetHideOp gives null and nothing happens.
    auto hide = [notify](TDBBaseElement *e) {
        if (auto op = e->GetHideOp(); op && op->Hide() == S_OK)
            notify(e);
    };
    if (row) {
        // No notify here: Delete itself updates the owning lists through removeFromOwners.
        add(QStringLiteral("删除(&D)"), [](TDBBaseElement *e) { e->Delete(false); });
        if (Status == -1)
            add(QStringLiteral("启用(&S)"), [notify](TDBBaseElement *e) {
                if (auto op = e->GetDisHideOp(); op && op->DisHide() == S_OK)
                    notify(e);
            });
        else
            add(QStringLiteral("禁用(&S)"), hide);
    } else {
        add(QStringLiteral("禁用(&S)"), hide);
    }
    return S_OK;
}

// ---- Book, saving, editing ----------------------------------------------------------------

HResult TDBBaseElement::SetAccountBook(ISqlAccountBookElement *book)
{
    if (book == book_.get())
        return S_OK;
    // The old book may hold the last reference to the record, so it is held here while the
    // attachment moves.
    Ref<IInterface> keep(self());
    MoveAttachment(self(), book_.get(), book);
    book_ = Ref<ISqlAccountBookElement>(book);
    // The operation object stays (references to it may be held): it only forgets its load.
    if (!book && sqlOp_)
        sqlOp_->SetState(ssNotLoaded);
    return S_OK;
}

HResult TDBBaseElement::Save(bool report)
{
    return SqlOp()->Save(report);
}

void TDBBaseElement::AssignTo(TDBBaseElement *dest)
{
    if (!dest || dest == this)
        return;
    TBaseElement::AssignTo(dest);
    // Without a book here, the destination loses its own as well and its load state is reset.
    dest->SetAccountBook(book_.get());
}

Ref<IContextMenuAble> TDBBaseElement::GetHoldMenu()
{
    if (!query<IHoldMenuAble>(self()))
        return {};
    return Ref<IContextMenuAble>(static_cast<IContextMenuAble *>(holdMenu()));
}

// Runs the form on this record and saves through it. A null or unloadable editor gives E_FAIL
// before anything is changed.
HResult TDBBaseElement::EditWith(bool &again, IEditDialog *editor)
{
    again = false;
    if (!editor || editor->LoadFromElement(self()) != S_OK)
        return E_FAIL;
    const TFormSave saved = SaveThroughForm(editor, self(), IsNullID(), [this] {
        // The ID is given only when the user saves, so a cancelled form leaves a new record
        // unnumbered. A repeated attempt finds the ID set and keeps it.
        if (IsNullID()) {
            quietIdChange_ = true;
            SetID(NewID());
            quietIdChange_ = false;
        }
        return Save(true);
    });
    // Another round is requested only after a successful save, whatever the form answered.
    again = saved.result == S_OK && saved.again;
    return saved.result;
}

// ---- SQL phrasing -------------------------------------------------------------------------

Ref<ISqlDataConn> TDBBaseElement::GetSqlDataConn()
{
    return book_ ? book_->GetSqlDataConn() : Ref<ISqlDataConn>();
}

TBoundStatement TDBBaseElement::GetUnchangedCountSQL()
{
    // Without a table there is no row to compare: the save does not check for changes.
    const QString table = RecordTable();
    return table.isEmpty() ? TBoundStatement() : TableUnchangedCountSQL(table);
}

// Counts the row only while it still carries the ModifiedTime this record holds: 0 means it was
// changed or deleted since. The table name is put into the text because identifiers cannot be
// bound; the values are parameters.
TBoundStatement TDBBaseElement::TableUnchangedCountSQL(const QString &table)
{
    return {Format(QStringLiteral("select Count(*) From %s where IID=$1  and  ModifiedTime=$2;"), {table}),
            {QVariant::fromValue(GetID()), QVariant::fromValue(ModifiedTime)}};
}

TBoundStatement TDBBaseElement::TableDeleteSQL(const QString &table)
{
    return {Format(QStringLiteral("delete  From %s where IID= $1;"), {table}),
            {QVariant::fromValue(GetID())}};
}

// Status is $1 and the IID $2, so the values must stay in that order. The statement does not set
// ModifiedTime.
TBoundStatement TDBBaseElement::TableStatusSQL(const QString &table, int status)
{
    return {Format(QStringLiteral("update  %s set Status=$1 Where IID=$2;"), {table}),
            {status, QVariant::fromValue(GetID())}};
}

TBoundStatement TDBBaseElement::TableExistsCountSQL(const QString &table)
{
    return {Format(QStringLiteral("select Count(*) from %s where IID=$1 "), {table}),
            {QVariant::fromValue(GetID())}};
}

HResult TDBBaseElement::SetTableFrequency(const QString &table, int weight)
{
    auto c = GetSqlDataConn();
    if (!c)
        return E_FAIL;
    int rows = 0;
    return c->ExecuteBoundSQL({Format(QStringLiteral("update %s Set Frequency=$1 where IID=$2;"), {table}),
                               {weight, QVariant::fromValue(GetID())}},
                              rows);
}

// The record's own row is left out by IID<>$2, so saving an unchanged text again is no duplicate.
bool TDBBaseElement::IsTableTextTaken(const QString &table, const QString &column, const QString &text)
{
    auto c = GetSqlDataConn();
    if (!c)
        return true;
    // Asked for every row of an import: the text is compiled once.
    QVariant count;
    if (c->QueryBoundValue(
            {Format(QStringLiteral("Select Count(*) From %s Where %s=$1 and IID<>$2"), {table, column}),
             {text, QVariant::fromValue(GetID())}},
            count) != S_OK)
        return true;
    return count.toDouble() > 0;
}

// Empty without a connection, as with the phrasing functions below; a statement built from it
// would lack that part.
QString TDBBaseElement::IifEqualSQL(const QString &a, const QString &b, const QString &thenText,
                                    const QString &elseText)
{
    auto c = GetSqlDataConn();
    return c ? c->IifEqualSQL(a, b, thenText, elseText) : QString();
}

QString TDBBaseElement::NowSQL()
{
    auto c = GetSqlDataConn();
    return c ? c->GetDialect().NowSQL() : QString();
}

QString TDBBaseElement::JoinStatements(const QStringList &statements)
{
    auto c = GetSqlDataConn();
    return c ? c->JoinStatements(statements) : QString();
}

QString TDBBaseElement::SelectDialectSQL(const QString &fileText, const QString &serverText)
{
    return book_ ? book_->SelectSQL(fileText, serverText) : QString();
}

// Reads the rows through HighestNumber with an empty prefix: "00041", "A7" and "9" give 41 and so
// "00042", and an empty table gives "00001". On failure code is left untouched. Nothing reserves
// the result: two records asking before either is stored get the same code, which RecheckCode can
// detect.
bool TDBBaseElement::NewCode(const QString &table, QString &code, const QString &column)
{
    // Longest codes first, so the all-digit codes that matter come early in a large table.
    const auto highest =
        HighestNumber(GetSqlDataConn().get(),
                      Format(QStringLiteral("select %1:s From %0:s order by length(%1:s) desc, %1:s desc;"),
                             {table, column}),
                      {});
    if (!highest)
        return false;
    code = FormatZeroPadded(*highest + 1, 5);
    return true;
}

QString TDBBaseElement::RecheckCode(const QString &table, const QString &code, const QString &column)
{
    auto c = GetSqlDataConn();
    if (!c || code.isEmpty())
        return code;
    QVariant v;
    const TBoundStatement sql{
        Format(QStringLiteral("select Count(1) From %0:s where %1:s=$1 and IID<>$2;"), {table, column}),
        {code, QVariant::fromValue(GetID())}};
    double n = 0;
    // A failed query or unreadable count keeps the code, unlike IsTableTextTaken, which then
    // answers taken. If another row holds "00042" and the highest code is "00057", the result is
    // "00058".
    if (c->QueryBoundValue(sql, v) != S_OK || !CountValue(v, n) || n == 0)
        return code;
    QString next;
    return NewCode(table, next, column) ? next : code;
}

} // namespace zq
