#include "VoucherLists.h"

#include <deque>
#include <unordered_map>

#include "accountbook/DbConnection.h"
#include "accountbook/zqAccountBook.h"
#include "framework/comm/BoundStatement.h"
#include "framework/comm/DocumentNumberSQL.h"
#include "framework/comm/DbError.h"
#include "framework/comm/ElementPath.h"
#include "framework/comm/Format.h"
#include "framework/opclass/CollectionOP.h"
#include "framework/opclass/StoredRows.h"
#include "KindVoucher.h"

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

// ---- Line texts read later ------------------------------------------------------------------------

namespace {
bool g_linesLater = true;

// A document's line texts (WareSetXML, and an assembly's two) are most of its row: 300,000 issues
// would hold half a gigabyte of them.
bool IsLinesColumn(const QString &name)
{
    return name.endsWith(QStringLiteral("WareSetXML"), Qt::CaseInsensitive);
}
} // namespace

void SetListLinesLater(bool on)
{
    g_linesLater = on;
}

// Reads the line texts a list left out for a block of its stored rows at a time, in the order
// they were read (the list's own order until the user sorts it), and keeps the last few blocks:
// a screen of rows costs one statement, and reading every row's lines keeps no more than a
// few blocks of them.
class TLaterColumns
{
public:
    explicit TLaterColumns(TKindVoucherCollection *list) : list_(list) {}

    // A new read of the list: what was read for the rows before may have changed since.
    void Forget()
    {
        values_.clear();
        blocks_.clear();
        next_ = 0;
    }

    // The later columns of the row id, or nullopt when it is none of the list's stored rows.
    std::optional<QVariantList> Values(const Guid &id)
    {
        if (auto it = values_.find(id); it != values_.end())
            return it->second;
        auto *rows = dynamic_cast<TOnDemandItemList *>(list_->SqlOp()->GetItems().get());
        auto book = list_->GetAccountBook();
        auto conn = book ? book->GetSqlDataConn() : Ref<ISqlDataConn>();
        if (!rows || !conn)
            return std::nullopt;
        const TStoredRows &stored = rows->Stored();
        const int idColumn = stored.ColumnOf(QStringLiteral("IID"));
        const int n = stored.Count();
        int at = -1;
        // Rows are mostly asked for in order: the search starts where the last block ended.
        for (int i = 0; idColumn >= 0 && i < n && at < 0; ++i)
            if (const int r = (next_ + i) % n; stored.GuidAt(r, idColumn) == id)
                at = r;
        if (at < 0)
            return std::nullopt;
        const int first = at - at % kBlock, last = std::min(n, first + kBlock);
        std::vector<Guid> ids;
        QList<Guid> block;
        for (int r = first; r < last; ++r) {
            ids.push_back(stored.GuidAt(r, idColumn));
            block << ids.back();
        }
        const TBoundStatement lines{
            QStringLiteral("select IID,%1 from %2 where %3")
                .arg(list_->laterNames_.join(QLatin1Char(',')), list_->Kind().Table,
                     conn->GetDialect().InGuidsSQL(QStringLiteral("IID"), QStringLiteral("$1"))),
            {QVariant::fromValue(block)}};
        try {
            Ref<IRecordset> r = conn->OpenBoundRecordset(lines);
            for (; r && !r->Eof(); r->Next()) {
                QVariantList values;
                for (int i = 1; i < r->FieldCount(); ++i)
                    values << r->Value(i);
                values_[Guid::fromStringOrNull(r->Value(0).toString())] = values;
            }
        } catch (const std::exception &e) {
            // The row reads its own lines instead.
            LogFailure(Q_FUNC_INFO, e);
            return std::nullopt;
        }
        // A document deleted since the list was read has no lines.
        for (const Guid &g : ids)
            values_.try_emplace(g, QVariantList());
        blocks_.push_back(std::move(ids));
        while (blocks_.size() > kBlocks) {
            for (const Guid &g : blocks_.front())
                values_.erase(g);
            blocks_.pop_front();
        }
        next_ = last % n;
        return values_[id];
    }

private:
    static constexpr int kBlock = 128;
    static constexpr size_t kBlocks = 4;
    TKindVoucherCollection *list_;
    std::unordered_map<Guid, QVariantList> values_;
    std::deque<std::vector<Guid>> blocks_; // the rows of each block kept, oldest first
    int next_ = 0;
};

// ---- TKindVoucherCollection ---------------------------------------------------------------------

TKindVoucherCollection::TKindVoucherCollection(TVoucherListKind kind) : kind_(std::move(kind))
{
    const QStringList columns = kind_.Columns.split(QLatin1Char(','));
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (const QString name = columns[i].trimmed(); IsLinesColumn(name)) {
            laterPositions_ << int(i);
            laterNames_ << name;
        }
    if (!laterNames_.isEmpty())
        later_ = std::make_shared<TLaterColumns>(this);
}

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
    const Guid id = Guid::fromStringOrNull(fields->Value(0).toString());
    row->SetID(id);
    for (int i = 1; i < fields->FieldCount(); ++i)
        row->SetFieldValue(i, fields->Value(i));
    row->VoucherOp()->SetState(ssLoaded);
    // A row read without its lines reads them when it needs them.
    auto *document = dynamic_cast<TKindVoucher *>(row.get());
    if (document && later_ && !laterPositions_.isEmpty() && fields->Value(laterPositions_[0]).isNull())
        document->ReadLater(
            laterPositions_, laterNames_,
            [later = std::weak_ptr<TLaterColumns>(later_), id]() -> std::optional<QVariantList> {
                auto l = later.lock();
                return l ? l->Values(id) : std::nullopt;
            });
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
    QString columns = kind_.Columns;
    if (later_)
        later_->Forget();
    if (g_linesLater && !laterNames_.isEmpty()) {
        QStringList select = kind_.Columns.split(QLatin1Char(','));
        for (int at : laterPositions_)
            select[at] = QStringLiteral("null as ") + select[at].trimmed();
        columns = select.join(QLatin1Char(','));
    }
    return Format(
        QStringLiteral("select %0:s From %1:s Where %2:s order by VrDate desc ,EstablishTime desc;"),
        {columns, kind_.Table, condition});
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

QString TKindFolderList::condition(QVariantList &values)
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
           BetweenDatesBound(QStringLiteral("VrDate"), r.Start, TDateTime(r.End.value - 1.0 / 86400000.0),
                             values) +
           QLatin1Char(')');
}

TBoundStatement TKindFolderList::GetListStatement()
{
    TBoundStatement rows;
    rows.Sql = RowsSQL(condition(rows.Values));
    return rows;
}

TBoundStatement TKindFolderList::GetCountStatement()
{
    TBoundStatement count;
    count.Sql = Format(QStringLiteral("select Count(*) From %0:s Where %1:s;"),
                       {Kind().Table, condition(count.Values)});
    return count;
}

// ---- TKindSearchList ----------------------------------------------------------------------------

TBoundStatement TKindSearchList::GetListStatement()
{
    auto conn = GetSqlDataConn();
    if (!conn)
        return {};
    // What was typed travels as a value, never inside the text.
    if (!fuzzy_)
        // Through the number index, and the red copies of the number through the status index.
        return {RowsSQL(Format(QStringLiteral("(%s OR %s)"),
                               {NumberIsSQL(conn->GetDialect(), QStringLiteral("$1")),
                                RedCopyNumberIsSQL(QStringLiteral("$2"))})),
                {text_, text_}};
    const QString pattern = QLatin1Char('%') + EscapeLike(text_) + QLatin1Char('%');
    return {RowsSQL(QStringLiteral("(lower(SN) like lower($1) escape '\\')")), {pattern}};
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
