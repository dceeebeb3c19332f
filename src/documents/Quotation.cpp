/*
 * Keeps a quotation's header and lines, builds the SQL that voids or deletes it, and produces its
 * page, print-out and list rows. The lines are XML text from which the line set and its total are
 * derived, while WareAmount holds the amount quoted; the discount is the ratio of the two, worked
 * out anew wherever it is shown. The counterpart is looked up from Organ_IID and Organ_Type and
 * kept until the IID changes. The invalidate and delete statements here touch only the VQuotation
 * table.
 */
#include "Quotation.h"
#include "DocumentFormMakers.h"

#include <cmath>

#include "framework/comm/DocumentNumberSQL.h"
#include "framework/comm/Format.h"
#include "framework/comm/ResourceLibrary.h"
#include "framework/comm/TextUtils.h"
#include "framework/opclass/OpHelpers.h"
#include "masterdata/RecordHelpers.h"

namespace zq {

const TDocColumns &QuotationColumns()
{
    using C = TDocColumn;
    using T = TQuotationElement;
    // The lambda runs once and exists because two columns that the base set already contains have
    // to be adjusted after the list is built.
    static const TDocColumns t = [] {
        TDocColumns columns;
        columns << C::Of("Organ_IID", &T::Organ_IID) << C::Of("Organ_Type", &T::Organ_Type)
                << C::LinesOf("WareSetXML", &T::WareSetXML)
                << C::Of("WareSetSummary", &T::WareSetSummary).CutTo(100)
                << C::Of("WareAmount", &T::WareAmount) << C::Of("WareNumber", &T::WareNumber)
                << C::Of("EmployeeName", &T::EmployeeName).CutTo(50);
        // A quotation is never a draft: the table's default status, 0, is its first.
        columns.Column(QStringLiteral("Status")).NotInserted().NotUpdated();
        // The number is written on insert and left out of updates, so editing a stored quotation
        // does not change it in the table.
        columns.Column(QStringLiteral("SN")).NotUpdated();
        return columns;
    }();
    return t;
}

// Organ_IID becomes null here, so the next GetOrganise also lets go of the counterpart it had
// kept.
void TQuotationElement::ClearFields()
{
    TKindVoucher::ClearFields();
    Organ_IID = GUID_NULL;
    Organ_Type = 0;
    WareSetXML.clear();
    WareSetSummary.clear();
    EmployeeName.clear();
    WareAmount = Currency();
    WareNumber = Currency();
}

// Bit 2, value 4, belongs to hold item 2, the employee. Flags of 5 (4 + 1) keep the name, flags of
// 3 do not. The copy is taken before the base call because a reset may clear the fields.
void TQuotationElement::ResetForNew(int holdFlags)
{
    const QString employee = EmployeeName;
    TKindVoucher::ResetForNew(holdFlags);
    if (holdFlags & 4)
        EmployeeName = employee;
}

QString TQuotationElement::GetHoldItemCaption(int index)
{
    // The position of a caption is the number of its flag bit in ResetForNew, so the order here
    // must not change on its own. An index outside 0 to 2 gives an empty text.
    static const char *captions[] = {"自动编号", "保持报价时间", "保持报价人"};
    return index >= 0 && index < 3 ? QString::fromUtf8(captions[index]) : QString();
}

// Here a posted quotation can still be edited and deleted. A rechecked one offers nothing but
// undoing the recheck, which has to come before any other change.
int TQuotationElement::GetActionsForStatus(int status)
{
    switch (status) {
    case vsPosted:
        return vaEdit | vaInvalidate | vaRecheck | vaDelete;
    case vsRechecked:
        return vaUncheck;
    case vsDraft:
        return vaEdit | vaInvalidate | vaDelete;
    // A voided quotation is refused deletion (CanDelete): the command is not offered either.
    default:
        return 0;
    }
}

// The text in reason has two uses: with true it is the question to put to the user before
// deleting, with false it is the explanation of the refusal. Posted and draft quotations are the
// only ones that may go, in step with the delete command in GetActionsForStatus.
bool TQuotationElement::CanDelete(QString &reason)
{
    const char *text = nullptr;
    switch (Status) {
    case vsPosted:
    case vsDraft:
        reason = Format(QStringLiteral("确实要删除%s吗!"), {SN});
        return true;
    case vsRechecked:
        text = "%s已经复核了,不能删除!";
        break;
    case vsRedSource:
    case vsRedCopy:
        text = "%s已经冲红,不能删除!";
        break;
    case vsInvalidDraft:
    case vsInvalidPosted:
    case vsInvalidRechecked:
        text = "%s已经作废了,不能删除!";
        break;
    default:
        text = "不能删除%s";
        break;
    }
    reason = Format(QString::fromUtf8(text), {SN});
    return false;
}

Ref<IEditDialog> TQuotationElement::CreateEditor()
{
    // As with the transfer, the form comes from a registered maker, and the result is null if none
    // is registered.
    const auto &make = DocumentFormMakers().Quotation;
    return make ? make(GetAccountBook().get()) : Ref<IEditDialog>();
}

// ---- Statements ---------------------------------------------------------------------------------

QList<TBoundStatement> TQuotationElement::GetInvalidateSQL()
{
    // The row is kept and always goes to vsInvalidDraft, whatever its status was, so the earlier
    // status cannot be read back from a voided quotation. No other table has rows to take back.
    return {{QStringLiteral("update VQuotation set Status=$1,ModifiedTime=%1 Where IID=$2").arg(NowSQL()),
             {int(vsInvalidDraft), QVariant::fromValue(GetID())}}};
}

QList<TBoundStatement> TQuotationElement::GetDeleteSQL()
{
    // Removes the row for good, where voiding only marks it.
    return {{QStringLiteral("delete From VQuotation where IID=$1"), {QVariant::fromValue(GetID())}}};
}

// Counts other quotations with the same number. Its own IID is excluded, so saving a stored
// quotation again under its own number does not report a clash. The comparison is written for the
// connection's SQL dialect. Without a connection, or if the query fails, the answer is false.
bool TQuotationElement::IsSNTaken(const QString &number)
{
    auto conn = GetSqlDataConn();
    if (!conn)
        return false;
    QVariant v;
    // Only a number the unique index holds can refuse this one.
    if (conn->QueryBoundValue(
            {Format(QStringLiteral("select Count(*) From VQuotation where %0:s and IID<>$2"),
                    {NumberIsSQL(conn->GetDialect(), QStringLiteral("$1"))}),
             {number, QVariant::fromValue(GetID())}},
            v) != S_OK)
        return false;
    return v.toLongLong() > 0;
}

// ---- Derived values -----------------------------------------------------------------------------

QDomElement TQuotationElement::GetWareSetXmlNode()
{
    // The tree is held in a member so that the document outlives this call while the caller walks
    // the returned element. Each call replaces it with a newly parsed one. Text that is not
    // well-formed XML gives a null element.
    lineDoc_ = QDomDocument();
    if (!lineDoc_.setContent(Lines()))
        return {};
    return lineDoc_.documentElement();
}

// Answers from the kept reference as long as its ID equals Organ_IID. After a change the old one
// is dropped before the lookup, so a failed lookup cannot return the previous counterpart.
Ref<IOrganElement> TQuotationElement::GetOrganise()
{
    if (organ_ && organ_->GetID() == Organ_IID)
        return organ_;
    organ_ = nullptr;
    if (Organ_IID.isNull())
        return {};
    // The type is narrowed to two values: 0 stays 0, anything else is looked up as 1.
    if (auto zq = query<IZqAccountBookElement>(GetAccountBook()))
        organ_ = zq->GetOrganise(Organ_IID, Organ_Type == 0 ? 0 : 1);
    // A customer that has no row any more comes back empty: no counterpart.
    if (organ_ && organ_->GetOrganName().isEmpty())
        organ_ = nullptr;
    return organ_;
}

// Sets the quoted amount against the total of the lines. Without a line set the total passed on is
// zero.
int TQuotationElement::DiscountPercent()
{
    Ref<IWareSet> set = GetWareSet();
    const Currency total = set ? set->GetTotalAmount() : Currency();
    return PercentageOf(WareAmount, total);
}

// ---- Menus and page -----------------------------------------------------------------------------

HResult TQuotationElement::GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged)
{
    // Printing offers the lines menu alone. The page has the base commands with the lines menu
    // below them, a list row just the base commands; other contexts get S_FALSE.
    if (context == IPrintAble::IID) {
        AddLinesMenu(items, GetWareSet().get(), context, onChanged);
        return S_OK;
    }
    if (context != IHtmlAble::IID && context != IListItem::IID)
        return S_FALSE;
    TKindVoucher::GetMenuItems(items, context, onChanged);
    if (context == IHtmlAble::IID) {
        items.append(MenuSeparator());
        AddLinesMenu(items, GetWareSet().get(), context, onChanged);
    }
    return S_OK;
}

const TVoucherPrintKind *TQuotationElement::PrintKind()
{
    static const TVoucherPrintKind kind{QStringLiteral("TQuotationElement_PrintLayer"),
                                        QStringLiteral("%s\\Quotation"),
                                        QStringLiteral("设为报价单打印缺省值"),
                                        {{kPrintSumPerPage, QStringLiteral("表格分页打印该页合计数"), false},
                                         {kPrintComments, QStringLiteral("打印备注"), true},
                                         {kPrintFoot, QStringLiteral("打印页脚"), true}},
                                        0,
                                        0,
                                        1};
    return &kind;
}

TVoucherPrintContent TQuotationElement::GetPrintContent(const TVoucherPrintOptions &)
{
    TVoucherPrintContent c;
    Ref<IWareSet> set = GetWareSet();
    c.Lines = query<ICellSet>(set);
    c.HeaderLeft = CaptionOf(query<IElement>(GetOrganise()).get());
    c.HeaderRight = Format(QStringLiteral("日期:%0:s 单号:%1:s"), {DateText(VrDate), SN});
    // The rate is taken in single precision and compared as it is: a quotation at its lines' total
    // shows no discount.
    const Currency total = set ? set->GetTotalAmount() : Currency();
    // An empty or zero total counts as rate 1, which avoids the division and leaves the discount
    // line empty.
    const float rate = total.isZero() ? 1.0f : float(WareAmount.toDouble() / total.toDouble());
    const bool discounted = rate != 1.0f;
    // Formatting happens in two passes. This one only puts together the wanted pieces; their own
    // placeholders are inserted as plain text and survive until the next call fills them. With no
    // discount all three pieces are empty, and so is the line.
    const QString pattern =
        Format(QStringLiteral("%0:s%1:s%2:s"),
               {discounted && !total.isZero() ? QStringLiteral("本单折扣%0:d%%  ") : QString(),
                discounted ? QStringLiteral("优惠金额%1:s  ") : QString(),
                discounted ? QStringLiteral("折后金额%2:s") : QString()});
    // With lines worth 200 quoted at 180 this gives 90%, 20 off and 180 to pay. Rounding is needed
    // because 0.9 in single precision times 100 is slightly below 90 and would be cut to 89. A
    // quotation above its total also counts as different: 220 gives 110% and -20.
    c.DiscountLine = Format(pattern, {int(std::lround(double(rate) * 100)), (total - WareAmount).toString(),
                                      WareAmount.toString()});
    c.TotalLine = TotalInWordsLine(WareAmount);
    c.Comments = Comments;
    return c;
}

QVariant TQuotationElement::GetViewContent()
{
    const bool voided = Status == vsInvalidDraft || Status == vsInvalidPosted || Status == vsInvalidRechecked;
    Ref<IWareSet> set = GetWareSet();
    auto html = query<IHtmlAble>(set);
    if (!html)
        return QString();
    QString table;
    html->GetHtml(nullptr, table);
    const Currency t = set->GetTotalAmount();
    // The page shows the sum as amount = rate * total, for instance 180 at rate 0.9 of 200. A zero
    // total gives rate 0 here, not 1 as in the print-out.
    const double rate = t.isZero() ? 0 : WareAmount.toDouble() / t.toDouble();
    auto organise = query<IOrganise>(GetOrganise());
    // Filled in by position like the transfer's page, so values and template must agree in order.
    // The last value labels the counterpart as customer for type 0 and as supplier otherwise.
    return FillPageTemplate(
        voided ? QStringLiteral("Quotation_Invalid.htm") : QStringLiteral("Quotation.htm"),
        {SN, DateText(VrDate), Comments, EmployeeName, organise ? organise->GetOrganCaption() : QString(),
         PageMarkup(table + HtmlEscape(Format(QStringLiteral("总金额%0:s =%1:f * %2:s"),
                                              {WareAmount.toString(), rate, t.toString()}))),
         PageMarkup(GetLogHtml()), Organ_Type == 0 ? QStringLiteral("客户") : QStringLiteral("供货商")});
}

// ---- List rows ----------------------------------------------------------------------------------

const TColumnTable<TAdvQuotationElement> &TAdvQuotationElement::ListColumns()
{
    using R = TAdvQuotationElement;
    static const TColumnTable<R> columns = DocumentRowColumns<R>({
        {"单号", [](R &r) { return r.SN; }},
        {"单位路径",
         [](R &r) {
             // A counterpart that is missing or has no path leaves the cell empty.
             auto path = query<IPathTextAble>(r.GetOrganise());
             return path ? path->GetPathText() : QString();
         }},
        {"单位名称", [](R &r) { return CaptionOf(r.GetOrganise().get()); }},
        {"经办人", [](R &r) { return r.EmployeeName; }},
        {"总金额", [](R &r) { return MoneyCell(r.WareAmount); }, cfCurrency | cfSummable | cfFixedWidth},
        {"配件数量", [](R &r) { return MoneyCell(r.WareNumber); }, cfNumber | cfSummable},
        {"配件清单", [](R &r) { return r.WareSetSummary; }},
        {"报价日期", [](R &r) { return QVariant::fromValue(r.VrDate); }},
        {"备注", [](R &r) { return r.Comments; }},
        {"类型", [](R &r) { return r.GetTypeCaption(); }, cfText, true},
    });
    return columns;
}

QVariant TSrchQuotationElement::GetOwnColValue(int column)
{
    // The counterpart is looked up only when column 1 is asked for, which spares the other cells
    // of a search row that work.
    return SearchColValue(this, column == 1 ? CaptionOf(GetOrganise().get()) : QString(), EmployeeName,
                          WareSetSummary, WareAmount, column);
}

// ---- Lists and manager --------------------------------------------------------------------------

const TVoucherListKind &QuotationListKind()
{
    // Unlike the transfer's kind, this one ends with a condition on the status column, which
    // bounds the quotations the lists show.
    static const TVoucherListKind k{
        GUID_QuotationManager,
        QStringLiteral("VQuotation"),
        QuotationColumns().SelectList(),
        QStringLiteral("报价单"),
        7,
        [](bool search) -> Ref<TDBVoucher> {
            if (search)
                return Ref<TDBVoucher>(make<TSrchQuotationElement>().get());
            return Ref<TDBVoucher>(make<TAdvQuotationElement>().get());
        },
        QStringLiteral("(status>=0)"),
    };
    return k;
}

TQuotationManager::TQuotationManager()
    : TKindManager(QuotationListKind(), [] {
          // The order of the types is the order of the folders under the manager.
          return KindLists<TThisWeekQuotation, TThisMonthQuotation, TPriorMonthQuotation, TThisYearQuotation,
                           TAllQuotation>();
      })
{}

} // namespace zq
