#include "DBVoucher.h"

#include <QRegularExpression>

#include "GuardedBatch.h"
#include "OpHelpers.h"
#include "framework/comm/DocumentNumberSQL.h"
#include "framework/comm/DbError.h"
#include "framework/comm/Format.h"
#include "framework/comm/Syntax.h"
#include "framework/comm/CellText.h"
#include "framework/comm/Conversation.h"

namespace zq {

TDBVoucher::~TDBVoucher()
{
    inner_.reset();
    voucherOp_.reset();
    noPower_.reset();
    holdMenu_.reset();
}

bool TDBVoucher::getInterface(const Guid &iid, void **out)
{
    // Delegated entries match their exact GUID only; ancestors are the document's own.
    if (iid == ISynchronizationAble::IID || iid == IElement::IID || iid == IAddCommentAble::IID)
        return VoucherOp()->getInterface(iid, out);
    if (iid == IEditable::IID)
        return gate(vaEdit, GetActionRightBit(eaEdit), iid, out);
    if (iid == IPostAble::IID)
        return gate(vaPost, GetActionRightBit(eaPost), iid, out);
    if (iid == IRedable::IID)
        return gate(vaRed, GetActionRightBit(eaRed), iid, out);
    if (iid == IRecheckAble::IID)
        return gate(vaRecheck, GetActionRightBit(eaRecheck), iid, out);
    if (iid == IInvalidAble::IID)
        return gate(vaInvalidate, GetActionRightBit(eaInvalidate), iid, out);
    if (iid == IUnCheckAble::IID)
        return (GetAllowedActions() & vaUncheck) && gate(vaUncheck, uncheckRightBit(), iid, out);
    if (iid == IInnerElement::IID)
        return inner()->getInterface(iid, out);
    return answerInterfaces<IViewElement, IDelAble, IListItemEx, IContextMenuAble, IImageAble,
                            IAccountBookSyntax, ISQLVoucherElement, IFormEditAble, IVoucherStatusGuard,
                            IVoucherOpHooks>(this, iid, out) ||
           TVoucher::getInterface(iid, out);
}

TSQLVoucherOP *TDBVoucher::VoucherOp()
{
    if (!voucherOp_)
        voucherOp_ = std::make_unique<TSQLVoucherOP>(self());
    return voucherOp_.get();
}

TNoPowerVoucherOP *TDBVoucher::noPower()
{
    if (!noPower_)
        noPower_ = std::make_unique<TNoPowerVoucherOP>(self());
    return noPower_.get();
}

TInnerElementOp *TDBVoucher::inner()
{
    if (!inner_)
        inner_ = std::make_unique<TInnerElementOp>(self());
    return inner_.get();
}

bool TDBVoucher::gate(int maskBit, int rightBit, const Guid &iid, void **out)
{
    if (!(GetAllowedActions() & maskBit))
        return false;
    if (!UserHoldsActionRight(self(), rightBit))
        return noPower()->getInterface(iid, out);
    return VoucherOp()->getInterface(iid, out);
}

int TDBVoucher::uncheckRightBit()
{
    // The recheck entry is read again unless the one held belongs to this document.
    if (!recheck_ || recheck_->GetID() != GetID())
        recheck_ = book_ ? book_->GetRecheckLog(GetID()) : Ref<ILogItem>();
    auto user = LoginUserOf(self());
    const bool own = recheck_ && user && recheck_->GetUserID() == user->GetID();
    return GetActionRightBit(own ? eaUncheckOwn : eaUncheckOthers);
}

void TDBVoucher::OnIDChanged()
{
    TVoucher::OnIDChanged();
    if (!quietIdChange_ && voucherOp_)
        voucherOp_->SetState(ssNotLoaded);
    creator_ = nullptr;
    creatorRead_ = false;
}

void TDBVoucher::ClearFields()
{
    TVoucher::ClearFields();
    if (book_)
        VrDate = book_->GetBusinessDate().dateOf();
    if (voucherOp_)
        voucherOp_->ResetState();
}

int TDBVoucher::GetActionsForStatus(int status)
{
    switch (status) {
    case vsDraft:
        return vaEdit | vaInvalidate | vaPost | vaDelete;
    case vsPosted:
        return vaInvalidate | vaRecheck | vaRed;
    case vsRechecked:
        return vaUncheck | vaRed;
    case vsInvalidDraft:
        return vaDelete;
    default:
        return 0;
    }
}

int TDBVoucher::GetAllowedActions()
{
    return IsNullID() ? 0 : GetActionsForStatus(Status);
}

HResult TDBVoucher::BeforeSave()
{
    SN = SN.left(50);
    return S_OK;
}

int TDBVoucher::RightBitFor(int action)
{
    switch (action) {
    case eaUncheckOwn:
    case eaUncheckOthers:
        return uncheckRightBit();
    case eaDelete:
        return GetDeleteRightBit();
    default:
        return GetActionRightBit(action);
    }
}

bool TDBVoucher::TakeNumber()
{
    numberFailed_ = false;
    auto c = GetSqlDataConn();
    // On the server the numbers come from the day's counters, each taken in a short transaction of
    // its own before the posting is written: a counter is held for a moment, not through the
    // posting's commit, and no posting is redone for a number.
    fromCounter_ = c && c->GetDialect().Engine() == TSqlEngine::Server;
    // A transaction built again (after a deadlock) uses again what this save took.
    for (TTakenNumber &t : taken_)
        t.used = false;
    if (fromCounter_ && ownTaken_ && SN == ownTaken_->number)
        return true;
    if (!IsAutoNumbered())
        return true;
    // A document not stored yet (no GUID) has no number of its own on the server.
    if (!SN.isEmpty() && !(fromCounter_ && GetID().isNull())) {
        // Still free (or already this document's own): keep it. On the server only its own: a free
        // one may be taken by another desk before this one commits.
        QVariant v;
        double n = 0;
        // The number's condition is the unique index's own, so that the index serves the count.
        const TBoundStatement count{
            fromCounter_
                ? QStringLiteral("select Count(1) From %1 where SN=$1 and IID=$2").arg(autoNumberTable_)
                : Format(
                      QStringLiteral("select Count(1) From %0:s where %1:s and IID<>$2"),
                      {autoNumberTable_, c ? NumberIsSQL(c->GetDialect(), QStringLiteral("$1")) : QString()}),
            {SN, QVariant::fromValue(GetID())}};
        if (!c || c->QueryBoundValue(count, v) != S_OK || !CountValue(v, n)) {
            numberFailed_ = true;
            return false;
        }
        if (fromCounter_ ? n != 0 : n == 0)
            return true;
    }
    if (fromCounter_) {
        // Numbers taken for generated documents and not used by this save go back when it settles.
        const auto taken = takeFromCounters(QStringList{autoNumberTable_} + TablesNumberedWith());
        if (!taken) {
            numberFailed_ = true;
            return false;
        }
        ownTaken_ = taken->first();
        for (qsizetype i = 1; i < taken->size(); ++i)
            taken_.append({taken->at(i).table, taken->at(i).prefix, taken->at(i).number, false});
        numberBefore_ = SN;
        SN = ownTaken_->number;
        return true;
    }
    const QString number = NewDocumentNumber(autoNumberTable_);
    if (number.isEmpty())
        return false;
    SN = number;
    return true;
}

std::optional<QList<TDBVoucher::TTakenNumber>> TDBVoucher::takeFromCounters(const QStringList &tables)
{
    auto c = GetSqlDataConn();
    if (!c || tables.isEmpty())
        return std::nullopt;
    const QString prefix = DayPrefix();
    // The counters are locked in table order, whatever order a kind asks in, so that two desks
    // taking the same pair cannot wait for each other. A number holds no space.
    QStringList sorted = tables;
    sorted.sort();
    QStringList calls;
    QVariantList values{prefix};
    for (const QString &table : std::as_const(sorted)) {
        values << table;
        calls << QStringLiteral("Fn_TakeNumber($%1,$1)").arg(values.size());
    }
    QVariant v;
    const QString sql = calls.size() == 1
                            ? QStringLiteral("select ") + calls.first()
                            : QStringLiteral("select concat_ws(' ',%1)").arg(calls.join(QLatin1Char(',')));
    if (c->QueryBoundValueApart({sql, values}, v) != S_OK || v.isNull())
        return std::nullopt;
    const QStringList numbers = v.toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (numbers.size() != sorted.size())
        return std::nullopt;
    QList<TTakenNumber> out;
    for (const QString &table : tables) {
        const qsizetype at = sorted.indexOf(table);
        out.append({table, prefix, numbers[at], true});
        sorted[at].clear(); // a table asked twice takes its second number next
    }
    return out;
}

void TDBVoucher::giveBack(const TTakenNumber &taken)
{
    bool ok = false;
    const qlonglong n = taken.number.mid(taken.prefix.size() + 1).toLongLong(&ok);
    auto c = GetSqlDataConn();
    QVariant v;
    // Only while it is still the counter's latest: a later one taken meanwhile leaves a gap.
    if (ok && c)
        c->QueryBoundValueApart({QStringLiteral("update RDayNumber set Last=Last-1 where TableName=$1 and "
                                                "Prefix=$2 and Last=$3 returning Last"),
                                 {taken.table, taken.prefix, n}},
                                v);
}

std::optional<QString> TDBVoucher::CounterNumber(const QString &table)
{
    if (!fromCounter_)
        return std::nullopt;
    for (TTakenNumber &t : taken_)
        if (!t.used && t.table == table) {
            t.used = true;
            return t.number;
        }
    const auto taken = takeFromCounters({table});
    if (!taken) {
        numberFailed_ = true;
        return QString();
    }
    taken_.append(taken->first());
    return taken->first().number;
}

TBoundStatement TDBVoucher::NumberingSQL()
{
    const bool wasFromCounter = fromCounter_;
    fromCounter_ = false;
    if (!wasFromCounter || ownTaken_ || IsAutoNumbered() || GetTableName().isEmpty())
        return {};
    // A day's number the user typed: its counter goes on from above it. Only a counter below it is
    // changed, so that a stored document saved again with its number holds no counter till the commit.
    static const QRegularExpression dayNumber(QStringLiteral("^([0-9]{4}-[0-9]{2}-[0-9]{2})-([0-9]{1,18})$"));
    const QRegularExpressionMatch m = dayNumber.match(SN);
    if (!m.hasMatch())
        return {};
    const qint64 number = m.captured(2).toLongLong();
    return {QStringLiteral("update RDayNumber set Last=$1 where TableName=$2 and Prefix=$3 and Last<$4"),
            {number, GetTableName(), m.captured(1), number}};
}

void TDBVoucher::SettleNumbers(bool stored)
{
    if (!ownTaken_ && taken_.isEmpty())
        return;
    // Giving back must not replace the reason the save failed.
    const TDbError error = LastDbError();
    // The latest first, so that a run of numbers goes back whole.
    for (qsizetype i = taken_.size() - 1; i >= 0; --i)
        if (!stored || !taken_[i].used)
            giveBack(taken_[i]);
    if (ownTaken_ && !stored) {
        giveBack(*ownTaken_);
        if (SN == ownTaken_->number)
            SN = numberBefore_;
    }
    ownTaken_.reset();
    taken_.clear();
    SetLastDbError(error.kind, error.text);
}

TBoundStatement TDBVoucher::GetExistsCountSQL()
{
    return {QStringLiteral("select Count(1) from LNewLog where VIID=$1"), {QVariant::fromValue(GetID())}};
}

HResult TDBVoucher::CheckExists(ISqlDataConn *, bool &exists)
{
    exists = !IsNullID();
    return S_OK;
}

TBoundStatement TDBVoucher::GetStatusGuardSQL(int oldStatus)
{
    const QString table = GetTableName();
    if (table.isEmpty() || IsNullID())
        return {};
    TBoundStatement out{{}, {QVariant::fromValue(GetID()), oldStatus}};
    const QString where = QStringLiteral("IID=$1 and Status=$2") + UnchangedCondition(out.Values);
    // The file engine's write transaction already keeps every other writer out.
    out.Sql = SelectDialectSQL(
        QStringLiteral("select Count(*) From %1 where %2").arg(table, where),
        QStringLiteral("select Count(*) From (select 1 From %1 where %2 for update) g").arg(table, where));
    return out;
}

// ---- Logs and creator ---------------------------------------------------------------------

Ref<ILogItem> TDBVoucher::creator()
{
    if (!creatorRead_ && book_ && !IsNullID()) {
        creator_ = book_->GetNewLog(GetID());
        creatorRead_ = true;
    }
    return creator_;
}

QString TDBVoucher::GetCreatorName()
{
    auto c = creator();
    return c ? c->GetUserName() : QString();
}

double TDBVoucher::GetCreateTime()
{
    auto c = creator();
    return c ? c->GetTime() : EstablishTime.value;
}

Guid TDBVoucher::GetCreatorID()
{
    auto c = creator();
    return c ? c->GetUserID() : GUID_NULL;
}

QString TDBVoucher::GetLogHtml()
{
    if (!book_)
        return {};
    const Guid id = GetID();
    auto html = [](const Ref<ILogItem> &item) { return item ? item->GetHtml() : QString(); };
    auto before = [&](const Ref<ILogItem> &latest) {
        const QString made = html(book_->GetNewLog(id));
        return latest ? latest->GetHtml() + QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;") + made : made;
    };
    switch (Status) {
    case vsDraft:
    case vsPosted:
        return html(book_->GetNewLog(id));
    case vsRechecked:
        return before(book_->GetRecheckLog(id));
    case vsRedSource:
        return before(book_->GetRedLog(id));
    case vsRedCopy:
        return html(book_->GetRedNewLog(id));
    case vsInvalidDraft:
    case vsInvalidPosted:
    case vsInvalidRechecked:
        return before(book_->GetInvalidLog(id));
    default:
        return {};
    }
}

// ---- Reasons ------------------------------------------------------------------------------

namespace {
QString fill(const char *format, const QString &sn)
{
    return Format(QString::fromUtf8(format), {sn});
}
} // namespace

bool TDBVoucher::CanDelete(QString &reason)
{
    if (GetAllowedActions() & vaDelete) {
        reason = fill(Status == vsDraft ? "确实要删除草稿%s吗!" : "确实要彻底删除%s吗!", SN);
        return true;
    }
    const char *text = "不能删除%s";
    switch (Status) {
    case vsPosted:
        text = "%s已经过账,不能删除!";
        break;
    case vsRechecked:
        text = "%s已经复核了,不能删除!";
        break;
    case vsInvalidRechecked:
        text = "不能删除%s,因为该单据作废之前已经复核!";
        break;
    case vsInvalidPosted:
        text = "不能删除%s,因为该单据作废之前已经过账!";
        break;
    case vsRedCopy:
    case vsRedSource:
        text = "%s已经冲红,不能删除!";
        break;
    }
    reason = fill(text, SN);
    return false;
}

bool TDBVoucher::CanInvalidate(QString &reason)
{
    if (GetAllowedActions() & vaInvalidate) {
        reason = fill(Status == vsDraft    ? "确实要作废草稿%s吗!"
                      : Status == vsPosted ? "确实要作废%s吗!"
                                           : "确实要作废%s吗",
                      SN);
        return true;
    }
    const char *text = "不能作废%s";
    switch (Status) {
    case vsInvalidRechecked:
    case vsInvalidPosted:
    case vsInvalidDraft:
        text = "%s已经作废了,不能二次作废!";
        break;
    case vsRedCopy:
    case vsRedSource:
        text = "%s已经冲红,不能作废!";
        break;
    case vsRechecked:
        text = "%s已经复核了,不能作废!";
        break;
    }
    reason = fill(text, SN);
    return false;
}

bool TDBVoucher::CanRecheck(QString &reason)
{
    if (GetAllowedActions() & vaRecheck) {
        reason = fill("确实要复核%s吗!", SN);
        return true;
    }
    const char *text = "不能复核%s";
    switch (Status) {
    case vsRedCopy:
    case vsRedSource:
        text = "%s已经冲红,不能复核!";
        break;
    case vsDraft:
        text = "%s尚未过账,不能复核!";
        break;
    case vsRechecked:
        text = "%s已经复核了,不能二次复核!";
        break;
    }
    reason = fill(text, SN);
    return false;
}

bool TDBVoucher::CanUncheck(QString &reason)
{
    if (GetAllowedActions() & vaUncheck) {
        reason = fill("确实要反核%s吗!", SN);
        return true;
    }
    const char *text = "不能反核%s";
    switch (Status) {
    case vsRedCopy:
    case vsRedSource:
        text = "%s已经冲红,不能反核!";
        break;
    case vsDraft:
        text = "%s尚未过账,不能反核!";
        break;
    case vsPosted:
        text = "%s尚未复核,不能反核!";
        break;
    }
    reason = fill(text, SN);
    return false;
}

bool TDBVoucher::CanDoAction(int check, QString &reason)
{
    reason.clear();
    switch (check) {
    case vcInvalidate:
        return CanInvalidate(reason);
    case vcRecheck:
        return CanRecheck(reason);
    case vcUncheck:
        return CanUncheck(reason);
    case vcDelete:
        return CanDelete(reason);
    case 0:
    case 2:
    case 5:
        return false;
    default:
        return check >= 7 && check <= 255;
    }
}

// ---- Rights -------------------------------------------------------------------------------

int TDBVoucher::GetActionRightBit(int action)
{
    switch (action) {
    case eaView:
        return 0;
    case eaNew:
        return 1;
    case eaEdit:
    case eaInvalidate:
    case eaPost:
    case eaRed:
    case 10:
        return 2;
    case eaRecheck:
        return 3;
    case eaUncheckOwn:
        return 4;
    case eaUncheckOthers:
        return 5;
    default:
        return -1;
    }
}

template <class I> static Ref<I> askSelf(IInterface *self)
{
    return query<I>(self);
}

Ref<IEditable> TDBVoucher::GetEditOp()
{
    return askSelf<IEditable>(self());
}
Ref<IPostAble> TDBVoucher::GetPostOp()
{
    return askSelf<IPostAble>(self());
}
Ref<IRedable> TDBVoucher::GetRedOp()
{
    return askSelf<IRedable>(self());
}
Ref<IRecheckAble> TDBVoucher::GetRecheckOp()
{
    return askSelf<IRecheckAble>(self());
}
Ref<IInvalidAble> TDBVoucher::GetInvalidateOp()
{
    return askSelf<IInvalidAble>(self());
}
Ref<IUnCheckAble> TDBVoucher::GetUncheckOp()
{
    return askSelf<IUnCheckAble>(self());
}

Ref<IDelAble> TDBVoucher::GetDeleteOp()
{
    void *p = nullptr;
    if (!gate(vaDelete, GetDeleteRightBit(), IDelAble::IID, &p) || !p)
        return {};
    return Ref<IDelAble>(static_cast<IDelAble *>(p));
}

HResult TDBVoucher::Delete(bool silent)
{
    auto op = GetDeleteOp();
    if (!op)
        return S_FALSE;
    const HResult hr = op->Delete(silent);
    if (hr != S_OK)
        return hr;
    Ref<IInterface> keep(self());
    Ref<IInterfaceList> owners = inner()->GetOwners();
    const Guid id = GetID();
    for (int i = 0; i < owners->GetCount(); ++i) {
        Ref<IInterface> owner = owners->Get(i);
        if (!owner)
            continue;
        if (auto collection = query<ICollection>(owner))
            if (auto items = collection->GetItems()) {
                const int at = IndexOfElementID(id, items.get());
                if (at >= 0)
                    items->Delete(at);
            }
        if (auto point = query<IUIConnectionPoint>(owner))
            if (auto sinks = point->GetSinks())
                for (int k = 0; k < sinks->GetCount(); ++k)
                    if (auto sink = query<ICellsetAdviseSink>(sinks->Get(k)))
                        sink->RowsChanged();
    }
    return S_OK;
}

// ---- Lists --------------------------------------------------------------------------------

QString TDBVoucher::StatusText(int status)
{
    switch (status) {
    case vsPosted:
        return QStringLiteral("过账");
    case vsRechecked:
        return QStringLiteral("复核");
    case vsRedCopy:
        return QStringLiteral("红票(Des)");
    case vsRedSource:
        return QStringLiteral("红票(Src)");
    case vsDraft:
        return QStringLiteral("草稿");
    case vsInvalidDraft:
    case vsInvalidPosted:
    case vsInvalidRechecked:
        return QStringLiteral("作废");
    default:
        return {};
    }
}

QString TDBVoucher::GetColCaption(int column)
{
    const int own = GetOwnColCount();
    if (column < own)
        return GetOwnColCaption(column);
    static const char *captions[] = {"修改日期", "制单日期", "制单人", "单据状态"};
    const int k = column - own;
    return k >= 0 && k < 4 ? QString::fromUtf8(captions[k]) : QString();
}

QVariant TDBVoucher::GetColValue(int column)
{
    const int own = GetOwnColCount();
    if (column < own)
        return GetOwnColValue(column);
    switch (column - own) {
    case 0:
        return QVariant::fromValue(ModifiedTime);
    case 1:
        return QVariant::fromValue(TDateTime(GetCreateTime()));
    case 2:
        return GetCreatorName();
    case 3:
        return StatusText(Status);
    default:
        return QString();
    }
}

int TDBVoucher::GetColumnHidden(int column)
{
    const int own = GetOwnColCount();
    return column < own ? GetOwnColumnHidden(column) : -1;
}

int TDBVoucher::GetColFlags(int column)
{
    const int own = GetOwnColCount();
    return column < own ? GetOwnColFlags(column) : cfText;
}

bool TDBVoucher::SetCommonFieldValue(int column, const QVariant &value)
{
    if (column < 1 || column > 6)
        return false;
    if (value.isNull() || !value.isValid())
        return true;
    auto dateOf = [&](TDateTime &field) {
        if (value.canConvert<TDateTime>() && value.metaType() == QMetaType::fromType<TDateTime>())
            field = value.value<TDateTime>();
        else if (value.metaType().id() == QMetaType::QDateTime)
            field = TDateTime::fromQDateTime(value.toDateTime()).value_or(field);
        else if (auto t = TDateTime::fromStorageText(value.toString()))
            field = *t;
    };
    switch (column) {
    case 1:
        Status = value.toInt();
        break;
    case 2:
        Comments = value.toString();
        break;
    case 3:
        SN = value.toString();
        break;
    case 4:
        dateOf(VrDate);
        break;
    case 5:
        dateOf(EstablishTime);
        break;
    case 6:
        dateOf(ModifiedTime);
        break;
    }
    return true;
}

// ---- Menus --------------------------------------------------------------------------------

HResult TDBVoucher::GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged)
{
    const bool row = context == IListItem::IID;
    if (!row && context != IHtmlAble::IID)
        return S_FALSE;
    menuNotify_ = std::move(onChanged);
    WeakRef<IInterface> weak(self());
    auto add = [&](const QString &caption, bool enabled, std::function<HResult(TDBVoucher *)> handler) {
        // A separator carries no text: some styles would draw it as a heading.
        if (caption == QLatin1String("-"))
            items.append(MenuSeparator());
        else
            items.append(MenuCommand(
                caption,
                [weak, handler, this] {
                    Ref<IInterface> alive = weak.lock();
                    if (alive && handler(this) == S_OK && menuNotify_)
                        menuNotify_();
                },
                enabled));
    };
    add(row ? QStringLiteral("刷新该行(&R)") : QStringLiteral("刷新(&R)"), true,
        [](TDBVoucher *d) { return d->VoucherOp()->Synchronize(0, nullptr); });
    add(QStringLiteral("-"), false, {});
    // Without the kind's form (a program of the engine alone) the command is shown disabled.
    add(QStringLiteral("编辑(&E)"), GetEditOp() && HasEditForm(self()), [](TDBVoucher *d) {
        auto op = d->GetEditOp();
        return op ? op->Edit() : S_FALSE;
    });
    add(QStringLiteral("过账(&P)"), bool(GetPostOp()), [](TDBVoucher *d) {
        auto op = d->GetPostOp();
        return op ? op->Post(false) : S_FALSE;
    });
    // Offered only as the document's state and the user's rights allow: without the right the
    // command is shown disabled rather than refusing once chosen.
    const auto addInvalidate = [&] {
        const bool may = (GetAllowedActions() & vaInvalidate) &&
                         UserHoldsActionRight(self(), GetActionRightBit(eaInvalidate));
        add(QStringLiteral("作废(&D)"), may, [](TDBVoucher *d) {
            auto op = d->GetInvalidateOp();
            return op ? op->InValid(false) : S_FALSE;
        });
        items.last().Name = InvalidateCommandName;
    };
    if (row) {
        add(QStringLiteral("-"), false, {});
        add(QStringLiteral("删除(&D)"), bool(GetDeleteOp()), [](TDBVoucher *d) {
            d->Delete(false);
            return S_FALSE; // the lists are updated by the deletion itself
        });
        addInvalidate();
        return S_OK;
    }
    add(QStringLiteral("复核(&K)"), bool(GetRecheckOp()), [](TDBVoucher *d) {
        auto op = d->GetRecheckOp();
        return op ? op->Recheck(false) : S_FALSE;
    });
    add(QStringLiteral("-"), false, {});
    add(QStringLiteral("反核(&Q)"), bool(GetUncheckOp()), [](TDBVoucher *d) {
        auto op = d->GetUncheckOp();
        return op ? op->UnCheck(false) : S_FALSE;
    });
    add(QStringLiteral("冲红(&V)"), bool(GetRedOp()), [](TDBVoucher *d) {
        auto op = d->GetRedOp();
        return op ? op->Red(false) : S_FALSE;
    });
    addInvalidate();
    return S_OK;
}

// ---- Book, numbers, editing ---------------------------------------------------------------

HResult TDBVoucher::SetAccountBook(ISqlAccountBookElement *book)
{
    if (book == book_.get())
        return S_OK;
    Ref<IInterface> keep(self());
    MoveAttachment(self(), book_.get(), book);
    book_ = Ref<ISqlAccountBookElement>(book);
    // The operation object stays (references to it may be held): it only forgets its load.
    if (!book && voucherOp_)
        voucherOp_->SetState(ssNotLoaded);
    creator_ = nullptr;
    creatorRead_ = false;
    return S_OK;
}

Ref<ISynchronizationAble> TDBVoucher::GetSynchronization()
{
    return Ref<ISynchronizationAble>(static_cast<ISynchronizationAble *>(VoucherOp()));
}

HResult TDBVoucher::EditWith(bool &again, IEditDialog *editor)
{
    again = false;
    if (!editor || editor->LoadFromElement(self()) != S_OK)
        return E_FAIL;
    const bool isNew = IsNullID();
    int r = isNew ? editor->ShowForNew() : editor->ShowForEdit();
    if (!(r & 2))
        return E_FAIL;
    editor->SaveToElement(self());
    QString shown = SN;
    ClearLastDbError();
    HResult result = VoucherOp()->Save();
    // A server gone meanwhile (stopped, or hanging past the limit) or another desk writing: the same
    // document is stored again, at once or from the form brought back with what was typed.
    for (TFormSaveNext next; (next = AfterFormSave(result, GetSqlDataConn().get())) != TFormSaveNext::Done;) {
        if (next == TFormSaveNext::ShowForm) {
            r = isNew ? editor->ShowForNew() : editor->ShowForEdit();
            if (!(r & 2))
                return result;
        }
        // The failed save put the document back as it was stored (a draft being posted is a draft
        // again): what the form holds goes in once more.
        editor->SaveToElement(self());
        shown = SN;
        ClearLastDbError();
        result = VoucherOp()->Save();
    }
    // Another desk may have stored a document under the number the form showed meanwhile: the
    // save took the next free one, and the user, who may have written the shown one down, is told.
    if (result == S_OK && !shown.isEmpty() && SN != shown.left(50))
        TellTheUser(Format(QStringLiteral("单据号%0:s已被其它单据使用,本%2:s已保存为单据号%1:s。"),
                           {shown, SN, GetTypeCaption()}),
                    Format(QStringLiteral("%s单据号"), {GetTypeCaption()}), MB_ICONINFORMATION);
    again = (r & 1) != 0;
    return result;
}

std::optional<qint64> TDBVoucher::HighestNumberWithPrefix(const QString &prefix, const QString &table)
{
    auto c = GetSqlDataConn();
    if (!c) {
        numberFailed_ = true;
        return std::nullopt;
    }
    // On the server the day's counter has it once the day's first number was taken: reading every
    // number of the day would cost each new document more as the day goes on.
    if (c->GetDialect().Engine() == TSqlEngine::Server) {
        QVariant v;
        const HResult hr = c->QueryBoundValue(
            {QStringLiteral("select Last from RDayNumber where TableName=$1 and Prefix=$2"), {table, prefix}},
            v);
        bool ok = false;
        const qint64 last = v.toLongLong(&ok);
        if (hr == S_OK && ok)
            return last;
    }
    // The prefix is digits and hyphens only, so it needs no escaping in the pattern. The status is
    // checked on the rows the number index finds ("+": a book has no statistics, and without them
    // the engine would read every row of those statuses through the status index instead).
    const TBoundStatement numbers{
        Format(QStringLiteral("select SN From %8:s Where %7:s and +Status in "
                              "(%0:d,%1:d,%2:d,%3:d,%4:d,%5:d,%6:d);"),
               {-1, 0, 1, -3, -2, -5, -6, NumberLikeSQL(c->GetDialect(), QStringLiteral("$1")), table}),
        {prefix + QStringLiteral("-%")}};
    const auto highest = HighestNumber(c.get(), numbers, prefix + QLatin1Char('-'));
    if (!highest)
        numberFailed_ = true;
    return highest;
}

QString TDBVoucher::DayPrefix()
{
    const QDate d = (book_ ? book_->GetBusinessDate() : TDateTime::today()).toQDate();
    return Format(QStringLiteral("%d-%.2d-%.2d"), {d.year(), d.month(), d.day()});
}

QString TDBVoucher::NewDocumentNumber(const QString &table)
{
    const QString prefix = DayPrefix();
    const auto highest = HighestNumberWithPrefix(prefix, table);
    // Never a made-up number: an empty one is taken again when the document is stored.
    const QString number = highest ? Format(QStringLiteral("%s-%d"), {prefix, *highest + 1}) : QString();
    autoNumber_ = number;
    autoNumberTable_ = table;
    autoNumbered_ = true;
    return number;
}

void TDBVoucher::AssignTo(TDBVoucher *dest)
{
    if (!dest || dest == this)
        return;
    TVoucher::AssignTo(dest);
    dest->SetAccountBook(book_.get());
    // A number the copy took automatically stays automatic in the document it is copied to, so
    // that the save moves on when another writer took it meanwhile.
    if (autoNumbered_) {
        dest->autoNumber_ = autoNumber_;
        dest->autoNumberTable_ = autoNumberTable_;
        dest->autoNumbered_ = true;
    }
}

Ref<ISqlDataConn> TDBVoucher::GetSqlDataConn()
{
    return book_ ? book_->GetSqlDataConn() : Ref<ISqlDataConn>();
}

QString TDBVoucher::NowSQL()
{
    auto c = GetSqlDataConn();
    return c ? c->GetDialect().NowSQL() : QString();
}

QString TDBVoucher::SelectDialectSQL(const QString &fileText, const QString &serverText)
{
    return book_ ? book_->SelectSQL(fileText, serverText) : QString();
}

QString TDBVoucher::JoinStatements(const QStringList &statements)
{
    auto c = GetSqlDataConn();
    return c ? c->JoinStatements(statements) : QString();
}

Ref<IContextMenuAble> TDBVoucher::GetHoldMenu()
{
    if (!query<IHoldMenuAble>(self()))
        return {};
    if (!holdMenu_)
        holdMenu_ = std::make_unique<THoldMenuOP>(self());
    return Ref<IContextMenuAble>(static_cast<IContextMenuAble *>(holdMenu_.get()));
}

} // namespace zq
