#include "VoucherLists.h"

#include "accountbook/DbConnection.h"
#include "accountbook/zqAccountBook.h"
#include "framework/comm/ElementPath.h"
#include "framework/comm/Format.h"
#include "framework/opclass/CollectionOP.h"
#include "framework/opclass/StoredRows.h"

namespace zq {

TDateRange PeriodRange(TPeriod period, const TDateTime &businessDate)
{
    TDateRange r;
    switch (period) {
    case TPeriod::Day:
        DayRange(businessDate, r);
        break;
    case TPeriod::Week:
        WeekRange(businessDate, r);
        break;
    case TPeriod::Month:
        MonthRange(businessDate, r);
        break;
    case TPeriod::PriorMonth: {
        const QDate d = businessDate.toQDate().addMonths(-1);
        MonthRange(TDateTime::fromQDate(d).value_or(businessDate), r);
        break;
    }
    case TPeriod::Year:
        YearRange(businessDate, r);
        break;
    case TPeriod::PriorYear: {
        const QDate d = businessDate.toQDate().addMonths(-12);
        YearRange(TDateTime::fromQDate(d).value_or(businessDate), r);
        break;
    }
    }
    return r;
}

// ---- TKindVoucherCollection ---------------------------------------------------------------------

Ref<TDBVoucher> TKindVoucherCollection::newRow(bool search)
{
    Ref<TDBVoucher> row = kind_.NewRow ? kind_.NewRow(search) : Ref<TDBVoucher>();
    if (row)
        row->SetAccountBook(GetAccountBook().get());
    return row;
}

Ref<IInterface> TKindVoucherCollection::GetItemEditor()
{
    Ref<TDBVoucher> row = newRow(false);
    if (!row)
        return {};
    row->ClearFields();
    return identity(static_cast<IViewElement *>(row.get()));
}

// The partners of the first rows (a screen and a scroll) are read in one statement before the first
// screen would ask for them one row at a time.
void TKindVoucherCollection::preloadPartners()
{
    constexpr int kRows = 100;
    auto *rows = dynamic_cast<TOnDemandItemList *>(SqlOp()->GetItems().get());
    if (!rows || rows->Stored().Count() == 0 || partnersRead_ == &rows->Stored())
        return;
    const TStoredRows &stored = rows->Stored();
    partnersRead_ = &stored;
    int kind = sckCustomer;
    int column = stored.ColumnOf(QStringLiteral("Customer_IID"));
    if (column < 0) {
        kind = sckProvider;
        column = stored.ColumnOf(QStringLiteral("Provider_IID"));
    }
    if (column < 0)
        return;
    QList<Guid> ids;
    for (int r = 0; r < std::min(stored.Count(), kRows); ++r)
        ids << stored.GuidAt(r, column);
    PreloadSessionRecords(GetAccountBook().get(), kind, ids);
}

HResult TKindVoucherCollection::CreateItemFromFields(IRecordset *fields, Ref<IInterface> &element)
{
    element = nullptr;
    preloadPartners();
    Ref<TDBVoucher> row = newRow(IsSearchList());
    if (!row || !fields)
        return E_FAIL;
    row->SetID(Guid::fromStringOrNull(fields->Value(0).toString()));
    for (int i = 1; i < fields->FieldCount(); ++i)
        row->SetFieldValue(i, fields->Value(i));
    row->VoucherOp()->SetState(ssLoaded);
    element = identity(static_cast<IViewElement *>(row.get()));
    return S_OK;
}

HResult TKindVoucherCollection::FindItem(const Guid &id, Ref<IInterface> &element)
{
    if (TDBVoucherCollection::FindItem(id, element) == S_OK || id.isNull())
        return element ? S_OK : S_FALSE;
    Ref<TDBVoucher> row = newRow(false);
    if (!row)
        return S_FALSE;
    row->SetID(id);
    if (row->VoucherOp()->Synchronize(0, nullptr) != S_OK)
        return S_FALSE;
    element = identity(static_cast<IViewElement *>(row.get()));
    return S_OK;
}

HResult TKindVoucherCollection::SetAccountBook(ISqlAccountBookElement *book)
{
    // The default order of the list view: newest business date first.
    if (kind_.SortColumn >= 0)
        if (auto cells = query<IDesignAbleCellset>(static_cast<IViewElement *>(this))) {
            auto *op = static_cast<TLIstItemCollectionOP *>(cells.get());
            op->DefaultSortColumn = kind_.SortColumn;
            op->DefaultSortState = 2;
        }
    return TDBVoucherCollection::SetAccountBook(book);
}

QString TKindVoucherCollection::RowsSQL(const QString &condition)
{
    return Format(
        QStringLiteral("select %0:s From %1:s Where %2:s order by VrDate desc ,EstablishTime desc;"),
        {kind_.Columns, kind_.Table, condition});
}

// ---- TKindFolderList ----------------------------------------------------------------------------

TKindFolderList::TKindFolderList(TVoucherListKind kind, Mode mode, TPeriod period, const Guid &id,
                                 QString caption, QString hint, const Guid &folder)
    : TKindVoucherCollection(std::move(kind)), mode_(mode), period_(period), caption_(std::move(caption)),
      hint_(std::move(hint)), folder_(folder)
{
    SetID(id);
}

bool TKindFolderList::getInterface(const Guid &iid, void **out)
{
    if (iid == IDateRangeList::IID && mode_ != Period)
        return false;
    if (iid == IDateRangeList::IID) {
        // A marker: any of the list's own interfaces will do.
        // queryInterface adds the reference.
        *out = static_cast<IHrefElement *>(this);
        return true;
    }
    return answerInterfaces<IHrefElement>(this, iid, out) || TKindVoucherCollection::getInterface(iid, out);
}

TDateRange TKindFolderList::CalcDateRange()
{
    auto book = GetAccountBook();
    return PeriodRange(period_, book ? book->GetBusinessDate() : TDateTime::today());
}

QString TKindFolderList::GetHint()
{
    if (mode_ != Period)
        return hint_;
    const TDateRange r = CalcDateRange();
    const TDateTime last(r.End.value - 1.0 / 86400.0);
    return Format(QStringLiteral("From %s To %s"),
                  {r.Start.toQDate().toString(Qt::ISODate), last.toQDate().toString(Qt::ISODate)});
}

QString TKindFolderList::GetHref()
{
    const Guid first = folder_.isNull() ? Kind().Manager : folder_;
    return FoldersPath(first.toString(), GetID());
}

QString TKindFolderList::condition()
{
    const QString &listed = Kind().Listed;
    switch (mode_) {
    case Drafts:
        return QStringLiteral("(status=-1)");
    case All:
        return listed;
    case Period:
        break;
    }
    // The range ends one millisecond before the next period: its last second is inside.
    const TDateRange r = CalcDateRange();
    return listed + QStringLiteral(" and (") +
           BetweenDatesSQL(QStringLiteral("VrDate"), r.Start, TDateTime(r.End.value - 1.0 / 86400000.0)) +
           QLatin1Char(')');
}

QString TKindFolderList::GetListSQL()
{
    return RowsSQL(condition());
}

QString TKindFolderList::GetCountSQL()
{
    return Format(QStringLiteral("select Count(*) From %0:s Where %1:s;"), {Kind().Table, condition()});
}

// ---- TKindSearchList ----------------------------------------------------------------------------

QString TKindSearchList::GetListSQL()
{
    auto conn = GetSqlDataConn();
    if (!conn)
        return {};
    if (!fuzzy_)
        return RowsSQL(Format(QStringLiteral("(SN=%s)"), {conn->QuoteStr(text_)}));
    const QString pattern = QLatin1Char('%') + EscapeLike(text_) + QLatin1Char('%');
    return RowsSQL(
        Format(QStringLiteral("(lower(SN) like lower(%s) escape '\\')"), {conn->QuoteStr(pattern)}));
}

// ---- TKindManager -------------------------------------------------------------------------------

TKindManager::TKindManager(TVoucherListKind kind, ListFactory children)
    : kind_(std::move(kind)), children_(std::move(children))
{
    SetID(kind_.Manager);
}

Ref<IInterface> TKindManager::GetSearchCollection()
{
    if (!search_) {
        search_ = make<TKindSearchList>(kind_);
        search_->SetID(Guid::create());
        if (auto syntax = GetAccountBookSyntax())
            search_->SetAccountBook(syntax->GetAccountBook().get());
    }
    return Ref<IInterface>(static_cast<ISrchSqlCollection *>(search_.get()));
}

HResult TKindManager::CreateChildren()
{
    GetItems()->Clear();
    if (children_)
        for (const Ref<TKindFolderList> &list : children_())
            GetItems()->Add(Ref<IInterface>(static_cast<IHrefElement *>(list.get())));
    return S_OK;
}

} // namespace zq
