/*
 * Turns a transfer of parts between two store rooms into bound SQL, and gives the same document
 * its menus, web page, print-out and list rows. For a posted transfer BeforeSave checks the two
 * rooms and the source room's stock, and GetInsertSQL or GetUpdateSQL joins the header statement
 * with the rows from stockRows. Voiding finds those rows again by the document's href, so the href
 * they are stored under must not change in between. The lines are kept as XML text in WareSetXML
 * and read through Lines(), which loads them on demand; the cost and sale totals worked out from
 * them are cached beside them.
 */
#include "MoveWare.h"
#include "DocumentFormMakers.h"

#include "LineParts.h"
#include "framework/comm/Format.h"
#include "framework/comm/ResourceLibrary.h"
#include "accountbook/zqAuthority.h"
#include "framework/opclass/OpHelpers.h"
#include "masterdata/RecordHelpers.h"
#include "framework/comm/Conversation.h"

namespace zq {

// Ties each stored column to its member. The same table gives MoveWareListKind its select list, so
// a column added here is also read by the folder lists. The lines go in through LinesOf rather
// than Of, which is how FieldRead can tell them from the plain columns; CutTo limits the length of
// the summary and the employee name.
const TDocColumns &MoveWareColumns()
{
    using C = TDocColumn;
    using T = TMoveWareElement;
    static const TDocColumns t = TDocColumns()
                                 << C::LinesOf("WareSetXML", &T::WareSetXML)
                                 << C::Of("WareSetSummary", &T::WareSetSummary).CutTo(100)
                                 << C::Of("WareAmount", &T::WareAmount) << C::Of("WareNumber", &T::WareNumber)
                                 << C::Of("EmployeeName", &T::EmployeeName).CutTo(50)
                                 << C::Of("FromStoreRoomIID", &T::FromStoreRoomIID)
                                 << C::Of("ToStoreRoomIID", &T::ToStoreRoomIID);
    return t;
}

// The cached totals belong to the lines, so they are dropped together with the line text;
// otherwise a reused object would show the previous document's cost and sale figures.
void TMoveWareElement::ClearFields()
{
    TKindVoucher::ClearFields();
    WareSetXML.clear();
    WareSetSummary.clear();
    EmployeeName.clear();
    WareAmount = Currency();
    WareNumber = Currency();
    FromStoreRoomIID = GUID_NULL;
    ToStoreRoomIID = GUID_NULL;
    cost_.reset();
    sale_.reset();
}

// The indexes run from 0 to GetHoldItemCount() - 1, that is 0 and 1. A new hold item needs a
// caption here, a higher count and a decision in GetHoldItemDefault.
QString TMoveWareElement::GetHoldItemCaption(int index)
{
    switch (index) {
    case 0:
        return QStringLiteral("自动编号");
    case 1:
        return QStringLiteral("保持收款时间");
    default:
        return {};
    }
}

// New line text makes both cached totals stale. Clearing the optionals is enough: GetCostAmount
// and GetSaleAmount work them out again when next asked. Other columns do not enter into these
// totals and leave them alone.
void TMoveWareElement::FieldRead(const TDocColumn &column)
{
    if (column.Type == TDocColumnType::Lines) {
        cost_.reset();
        sale_.reset();
    }
}

// The base check runs for every status, but the room and stock checks only for a posted transfer,
// because a draft writes no stock rows and may still be incomplete. Each refusal returns E_ABORT;
// if none occurs, the base result is passed on.
HResult TMoveWareElement::BeforeSave()
{
    const HResult hr = TKindVoucher::BeforeSave();
    if (Status != vsPosted)
        return hr;
    // A move into the room it leaves would write an in and an out row that cancel: refused, as
    // the form refuses it, for a document stored by any other road.
    if (FromStoreRoomIID == ToStoreRoomIID) {
        TellTheUser(Format(QStringLiteral("无法过账%s:源库房和目标库房不能相同。"), {GetCaption()}),
                    Format(QStringLiteral("过账%s提示"), {GetTypeCaption()}), MB_ICONERROR);
        return E_ABORT;
    }
    // Both checks look at the source room, the only one that loses stock, and share one
    // TRoomStock. The parts' existence is settled first, then whether a shortage is accepted; a
    // false from either one stops the save.
    TRoomStock stock;
    Ref<IWareSet> lines = ParsedLines(Lines(), IID_IMoveWareElement);
    if (!CheckLinePartsExist(lines.get(), FromStoreRoomIID, &stock))
        return E_ABORT;
    if (!AcceptShortStock(lines.get(), FromStoreRoomIID, &stock))
        return E_ABORT;
    return hr;
}

// The base sets the status first, then the figures are dropped for the parts named in the lines.
// This loads the line text if the document came from a list without it.
void TMoveWareElement::SetStatus(int status)
{
    TKindVoucher::SetStatus(status);
    DropPartFigures(query<IZqAccountBookElement>(GetAccountBook()).get(),
                    ParsedLines(Lines(), IID_IMoveWareElement).get());
}

// The form is made by a function registered in DocumentFormMakers(), so this code needs no
// knowledge of the form class. Without a registered maker the result is null, and callers have to
// allow for that.
Ref<IEditDialog> TMoveWareElement::CreateEditor()
{
    const auto &make = DocumentFormMakers().Transfer;
    return make ? make(GetAccountBook().get()) : Ref<IEditDialog>();
}

// ---- Statements ---------------------------------------------------------------------------------

QList<TBoundStatement> TMoveWareElement::stockRows()
{
    // A transfer receives its lines into the target room and issues them from the source room.
    QList<TBoundStatement> receipts, issues;
    // Receipts and issues are built from the same parsed lines, with true for the way in and false
    // for the way out. If either half fails, neither is returned, so a receipt never goes out
    // without its issue. Both carry GetHref() as their origin, the value GetInvalidateSQL deletes
    // by.
    auto zq = query<IZqAccountBookElement>(GetAccountBook());
    Ref<IWareSet> lines = ParsedLines(Lines(), IID_IMoveWareElement);
    if (!zq ||
        !zq->BuildStockRows(true, lines.get(), GetHref(), ToStoreRoomIID, GUID_NULL, VrDate, receipts) ||
        !zq->BuildStockRows(false, lines.get(), GetHref(), FromStoreRoomIID, GUID_NULL, VrDate, issues))
        return {};
    return receipts + issues;
}

// A draft yields the header alone, a posted transfer the header followed by its stock rows. Other
// statuses yield no statements: voiding goes through GetInvalidateSQL instead.
QList<TBoundStatement> TMoveWareElement::GetInsertSQL()
{
    if (Status != vsDraft && Status != vsPosted)
        return {};
    return QList<TBoundStatement>{HeaderInsertBound()} +
           (Status == vsPosted ? stockRows() : QList<TBoundStatement>());
}

QList<TBoundStatement> TMoveWareElement::GetUpdateSQL()
{
    if (Status != vsDraft && Status != vsPosted)
        return {};
    // Posting a stored draft: the framework's status guard lets the update through only while the
    // row is still a draft, so the stock rows are never written twice.
    return QList<TBoundStatement>{HeaderUpdateBound()} +
           (Status == vsPosted ? stockRows() : QList<TBoundStatement>());
}

// Voiding keeps the header row and only changes its status, while the stock rows are deleted
// outright. A status for which VoidedStatusOf gives 0 cannot be voided and yields an empty list.
QList<TBoundStatement> TMoveWareElement::GetInvalidateSQL()
{
    const int to = VoidedStatusOf(Status);
    if (!to)
        return {};
    // Two kinds of placeholder meet here: arg() puts the SQL text for the current time in place of
    // %1, while $1 and $2 stay in the text for the bound values.
    QList<TBoundStatement> out{
        {QStringLiteral("update VMoveWare set Status=$1,ModifiedTime=%1 Where IID=$2").arg(NowSQL()),
         {to, QVariant::fromValue(GetID())}}};
    // A draft has never written stock rows, so there is nothing to take back. For the rest, the
    // href matches the origin that stockRows gave to both the receipts and the issues.
    if (Status != vsDraft) {
        const QString path = GetHref();
        out.append({QStringLiteral("delete From RwareIn where ComeFrom=$1"), {path}});
        out.append({QStringLiteral("delete From RwareOut where ComeFrom=$1"), {path}});
    }
    return out;
}

// The conversion is done by the account book, which also returns the number counted from the
// lines. A result other than S_OK from it is handed on unchanged, before anything is written.
int TMoveWareElement::UpgradeWareSetXml()
{
    auto zq = query<IZqAccountBookElement>(GetAccountBook());
    auto conn = GetSqlDataConn();
    if (!zq || !conn)
        return E_FAIL;
    QString xml;
    Currency number;
    if (const int hr = zq->UpgradeWareSetXml(Lines(), IID_IMoveWareElement, number, xml); hr != S_OK)
        return hr;
    int rows = 0;
    const TBoundStatement update{
        QStringLiteral("update VMoveWare set WareSetXML=$1,WareNumber=$2 where IID=$3"),
        {xml, QVariant::fromValue(number), QVariant::fromValue(GetID())}};
    if (conn->ExecuteBoundSQL(update, rows) != S_OK)
        return E_FAIL;
    // The members change only after the update has succeeded, so a failed write leaves the object
    // with the old text and number, as they are in the table.
    WareSetXML = xml;
    WareNumber = number;
    return S_OK;
}

// Worked out on first use, since a list may show many rows without needing this figure. The
// optional tells "not yet computed" from a real zero, so a zero cost is cached too. Without an
// account book the figure is zero.
Currency TMoveWareElement::GetCostAmount()
{
    if (!cost_) {
        auto zq = query<IZqAccountBookElement>(GetAccountBook());
        cost_ = zq ? zq->GetWareSetCostAmount(Lines()) : Currency();
    }
    return *cost_;
}

// Cached in the same way as the cost and cleared at the same places, ClearFields and FieldRead.
Currency TMoveWareElement::GetSaleAmount()
{
    if (!sale_) {
        auto zq = query<IZqAccountBookElement>(GetAccountBook());
        sale_ = zq ? zq->GetWareSetSaleAmount(Lines()) : Currency();
    }
    return *sale_;
}

// ---- Menus and page -----------------------------------------------------------------------------

HResult TMoveWareElement::GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged)
{
    // The context decides the make-up of the menu. Printing gets the lines menu and the cost
    // command; a list row gets the base commands, a separator and the cost command; the page gets
    // what the list row gets, then another separator and the lines menu. Any other context is
    // answered with S_FALSE and leaves the items untouched.
    const bool page = context == IHtmlAble::IID;
    const bool print = context == IPrintAble::IID;
    if (!page && !print && context != IListItem::IID)
        return S_FALSE;
    if (print)
        AddLinesMenu(items, GetWareSet().get(), context, onChanged);
    else
        TKindVoucher::GetMenuItems(items, context, onChanged);
    if (!print)
        items.append(MenuSeparator());
    // The cost of a transfer has no report of its own yet: the command is shown, not offered.
    items.append(MenuCommand(QStringLiteral("成本核算(&R)"), {}, false));
    if (page) {
        items.append(MenuSeparator());
        AddLinesMenu(items, GetWareSet().get(), context, onChanged);
    }
    return S_OK;
}

const TVoucherPrintKind *TMoveWareElement::PrintKind()
{
    // Static because the caller receives a bare pointer, which must stay valid after the return.
    static const TVoucherPrintKind kind{QStringLiteral("TMoveWareElement_PrintLayer"),
                                        QStringLiteral("%s\\Move"),
                                        QStringLiteral("设为调拨单打印缺省值"),
                                        {{kPrintSumPerPage, QStringLiteral("表格分页打印该页合计数"), true},
                                         {kPrintComments, QStringLiteral("打印备注"), true},
                                         {kPrintFoot, QStringLiteral("打印页脚"), true}},
                                        0,
                                        0,
                                        1};
    return &kind;
}

TVoucherPrintContent TMoveWareElement::GetPrintContent(const TVoucherPrintOptions &)
{
    TVoucherPrintContent c;
    c.Lines = query<ICellSet>(GetWareSet());
    c.HeaderLeft = Format(QStringLiteral("仓位:%s->%s"),
                          {CaptionOf(GetFromStoreRoom().get()), CaptionOf(GetToStoreRoom().get())});
    c.HeaderRight = Format(QStringLiteral("日期:%0:s 单号:%1:s"), {DateText(VrDate), SN});
    // Without the right to see the amount, an empty optional is passed instead of the figure, so
    // the total never reaches the printed line.
    c.TotalLine = TotalInWordsLine(AmountShown() ? std::optional<Currency>(WareAmount) : std::nullopt);
    c.Comments = Comments;
    return c;
}

QVariant TMoveWareElement::GetViewContent()
{
    // Drafts and the three voided statuses have page templates of their own; all other statuses
    // use the plain one.
    QString name = QStringLiteral("MoveWare.htm");
    if (Status == vsDraft)
        name = QStringLiteral("MoveWare_Draft.htm");
    else if (Status == vsInvalidDraft || Status == vsInvalidPosted || Status == vsInvalidRechecked)
        name = QStringLiteral("MoveWare_InValid.htm");
    Ref<IWareSet> set = GetWareSet();
    auto html = query<IHtmlAble>(set);
    if (!html)
        return QString();
    QString table;
    html->GetHtml(nullptr, table);
    auto from = GetFromStoreRoom();
    auto to = GetToStoreRoom();
    // The values are filled in by position, so their order must match the templates. Anchors,
    // table and log are already HTML and go through PageMarkup. The total is joined to the table
    // inside one such value, which is why it is escaped on its own first; a user without the price
    // right sees ConcealedFigure() there.
    return FillPageTemplate(
        name,
        {SN, DateText(VrDate), Comments, EmployeeName, PageMarkup(from ? from->GetAnchorHtml() : QString()),
         PageMarkup(to ? to->GetAnchorHtml() : QString()),
         PageMarkup(table + HtmlEscape(Format(QStringLiteral("总金额%0:s"),
                                              {AmountShown() ? WareAmount.toString() : ConcealedFigure()}))),
         PageMarkup(GetLogHtml())});
}

// ---- List rows ----------------------------------------------------------------------------------

const TColumnTable<TAdvMoveWareElement> &TAdvMoveWareElement::ListColumns()
{
    using R = TAdvMoveWareElement;
    // The lines are priced at the weighted purchase price: the total and all worked out from it
    // are costs.
    bool (*cost)(R &) = [](R &r) { return r.AmountShown(); };
    // The cost test guards three columns: total, cost and difference. The difference needs it as
    // well, since with a total of 500 and a cost of 480 the 20 shown would let the other figures
    // be worked out. The sale amount depends on a different right, the one for reference sale
    // prices.
    static const TColumnTable<R> columns = DocumentRowColumns<R>({
        {"单号", [](R &r) { return r.SN; }},
        {"源库房", [](R &r) { return CaptionOf(r.GetFromStoreRoom().get()); }},
        {"目的库房", [](R &r) { return CaptionOf(r.GetToStoreRoom().get()); }},
        {"经办人", [](R &r) { return r.EmployeeName; }},
        {"总金额",
         [](R &r) { return MoneyCell(r.WareAmount); },
         cfCurrency | cfSummable | cfFixedWidth,
         false,
         {},
         0,
         cost},
        {"成本金额",
         [](R &r) { return MoneyCell(r.GetCostAmount()); },
         cfCurrency | cfSummable,
         true,
         {},
         0,
         cost},
        {"成本差额",
         [](R &r) { return MoneyCell(r.WareAmount - r.GetCostAmount()); },
         cfCurrency | cfSummable,
         true,
         {},
         0,
         cost},
        {"销价金额",
         [](R &r) { return MoneyCell(r.GetSaleAmount()); },
         cfCurrency | cfSummable,
         true,
         {},
         0,
         [](R &r) { return SeesFigure(r.GetAccountBook().get(), TPriceFigure::ReferenceSale); }},
        {"配件数量", [](R &r) { return MoneyCell(r.WareNumber); }, cfNumber | cfSummable},
        {"配件清单", [](R &r) { return r.WareSetSummary; }},
        {"调库日期", [](R &r) { return QVariant::fromValue(r.VrDate); }},
        {"备注", [](R &r) { return r.Comments; }},
        {"类型", [](R &r) { return r.GetTypeCaption(); }, cfText, true},
    });
    return columns;
}

QVariant TSrchMoveWareElement::GetOwnColValue(int column)
{
    // A transfer has no counterpart: the company column stays empty.
    return SearchColValue(this, QString(), EmployeeName, WareSetSummary, WareAmount, column);
}

// ---- Lists and manager --------------------------------------------------------------------------

const TVoucherListKind &MoveWareListKind()
{
    // Built once, on first call; calling MoveWareColumns() in here makes sure that table exists
    // first, whatever the order of static initialisation.
    static const TVoucherListKind k{
        GUID_MoveWareManager,
        QStringLiteral("VMoveWare"),
        MoveWareColumns().SelectList(),
        QStringLiteral("调拨单"),
        10,
        [](bool search) -> Ref<TDBVoucher> {
            // Search results and folder lists need different row classes, because
            // TSrchMoveWareElement supplies its own column values.
            if (search)
                return Ref<TDBVoucher>(make<TSrchMoveWareElement>().get());
            return Ref<TDBVoucher>(make<TAdvMoveWareElement>().get());
        },
    };
    return k;
}

TMoveWareManager::TMoveWareManager()
    : TKindManager(MoveWareListKind(), [] {
          // Lists the folders under the manager in this order. TTodayMoveWare is not among them:
          // its declaration names GUID_TodayCheckManager.
          return KindLists<TThisWeekMoveWare, TThisMonthMoveWare, TPriorMonthMoveWare, TThisYearMoveWare,
                           TAllMoveWare, TDraftMoveWare>();
      })
{}

} // namespace zq
