/*
 * Turns kits and the raw parts they are built from into one stored document: parts leave the
 * source room, finished kits enter the destination room, and a non-zero assembly charge yields an
 * expense document. A save goes through BeforeSave, which checks both line lists when the status
 * is posted; the insert or update statements then carry the header plus the posting rows. The
 * document's href ties those rows to it, so voiding can find them again. The rest presents the
 * same fields as page, print layout, menus and list rows, and the two functions at the end work
 * out the assembly fee contained in kit lines.
 */
#include "Assembly.h"
#include "DocumentFormMakers.h"

#include <QMap>

#include "LineParts.h"
#include "framework/comm/Format.h"
#include "framework/comm/ResourceLibrary.h"
#include "framework/opclass/OpHelpers.h"
#include "masterdata/RecordHelpers.h"
#include "framework/comm/Conversation.h"
#include "framework/comm/MenuItems.h"

namespace zq {

namespace {
// The cost of an assembly has no report of its own yet: the command is shown, not offered.
TMenuItem costItem()
{
    return MenuCommand(QStringLiteral("成本核算(&R)"), {}, false);
}
} // namespace

// ---- Fields -------------------------------------------------------------------------------------

void TAssemblyElement::ClearFields()
{
    // A field added to this kind has to be reset here, copied in AssignTo and listed in
    // AssemblyColumns; otherwise it survives a clear, is lost in a copy or stays out of the column
    // list.
    TKindVoucher::ClearFields();
    FromWareSetXML.clear();
    FromWareSetSummary.clear();
    ToWareSetXML.clear();
    ToWareSetSummary.clear();
    EmployeeName.clear();
    SrcStoreRoomIID = GUID_NULL;
    DstStoreRoomIID = GUID_NULL;
    AssemblyCharge = Currency();
}

QString TAssemblyElement::GetHoldItemCaption(int index)
{
    switch (index) {
    case 0:
        return QStringLiteral("自动编号");
    case 1:
        return QStringLiteral("保持装配时间");
    default:
        return {};
    }
}

const TDocColumns &AssemblyColumns()
{
    using C = TDocColumn;
    using T = TAssemblyElement;
    // Built on the first call and shared afterwards. AssemblyListKind takes its select list from
    // this same table. The two summaries are cut to 100 and the assembler's name to 50, while the
    // line lists carry no cut.
    static const TDocColumns t = TDocColumns()
                                 << C::LinesOf("FromWareSetXML", &T::FromWareSetXML)
                                 << C::Of("FromWareSetSummary", &T::FromWareSetSummary).CutTo(100)
                                 << C::LinesOf("ToWareSetXML", &T::ToWareSetXML)
                                 << C::Of("ToWareSetSummary", &T::ToWareSetSummary).CutTo(100)
                                 << C::Of("EmployeeName", &T::EmployeeName).CutTo(50)
                                 << C::Of("DstStoreRoomIID", &T::DstStoreRoomIID)
                                 << C::Of("SrcStoreRoomIID", &T::SrcStoreRoomIID)
                                 << C::Of("AssemblyCharge", &T::AssemblyCharge);
    return t;
}

void TAssemblyElement::AssignTo(TAssemblyElement *dest)
{
    // Copying onto itself or onto nothing is a no-op, so callers need no check of their own.
    if (!dest || dest == this)
        return;
    dest->SetAccountBook(GetAccountBook().get());
    dest->SetID(GetID());
    dest->Status = Status;
    dest->Comments = Comments;
    dest->SN = SN;
    dest->VrDate = VrDate;
    dest->EstablishTime = EstablishTime;
    dest->ModifiedTime = ModifiedTime;
    // The lines are taken through FromLines() and ToLines(), not straight from the XML fields,
    // whereas the summaries are copied as they stand.
    dest->FromWareSetXML = FromLines();
    dest->FromWareSetSummary = FromWareSetSummary;
    dest->ToWareSetXML = ToLines();
    dest->ToWareSetSummary = ToWareSetSummary;
    dest->EmployeeName = EmployeeName;
    dest->SrcStoreRoomIID = SrcStoreRoomIID;
    dest->DstStoreRoomIID = DstStoreRoomIID;
    dest->AssemblyCharge = AssemblyCharge;
}

int TAssemblyElement::GetActionsForStatus(int status)
{
    // A rechecked document offers just the uncheck, so it has to go back before it can be voided
    // through these actions. A draft is deleted, not invalidated, and a status outside these
    // three, such as a voided one, offers nothing.
    switch (status) {
    case vsDraft:
        return vaEdit | vaPost | vaDelete;
    case vsPosted:
        return vaInvalidate | vaRecheck;
    case vsRechecked:
        return vaUncheck;
    default:
        return 0;
    }
}

bool TAssemblyElement::CanDelete(QString &reason)
{
    reason.clear();
    return TKindVoucher::CanDelete(reason);
}

HResult TAssemblyElement::BeforeSave()
{
    // The base runs first and its result is returned unless the posting check refuses, in which
    // case E_ABORT replaces it. A draft skips the check, so it can be stored with unfinished
    // lists.
    const HResult hr = TKindVoucher::BeforeSave();
    if (Status == vsPosted && !checkPosting())
        return E_ABORT;
    return hr;
}

bool TAssemblyElement::checkPosting()
{
    const QString caption = Format(QStringLiteral("过账%s提示"), {GetTypeCaption()});
    // Tells the user the reason and returns false, so each failing check can return its result
    // directly.
    auto refuse = [&](const QString &why) {
        TellTheUser(Format(QStringLiteral("无法过账%0:s:%1:s"), {GetCaption(), why}), caption, MB_ICONERROR);
        return false;
    };
    // Kits out of nothing or parts taken for nothing are refused, as the form refuses them.
    int column = 0, row = 0;
    Ref<IWareSet> to = parsedTo();
    if (!to || !to->ValidateRows(column, row))
        return refuse(QStringLiteral("成品清单无条目或清单数量为0。"));
    Ref<IWareSet> from = parsedFrom();
    if (!from || !from->ValidateRows(column, row))
        return refuse(QStringLiteral("原料清单内容或清单数量为0。"));
    // Filled while the raw parts are looked up in the source room, then handed to
    // AcceptShortStock, so the lookup must come first. The kits are checked without a room or
    // stock because they are coming in, not being taken out.
    TRoomStock stock;
    if (!CheckLinePartsExist(to.get()) || !CheckLinePartsExist(from.get(), SrcStoreRoomIID, &stock))
        return false;
    return AcceptShortStock(from.get(), SrcStoreRoomIID, &stock);
}

void TAssemblyElement::SetStatus(int status)
{
    // The base changes the status first; then the figures of the parts in both lists are dropped,
    // since posting and voiding alter the stock rows those parts have.
    TKindVoucher::SetStatus(status);
    auto zq = query<IZqAccountBookElement>(GetAccountBook());
    DropPartFigures(zq.get(), parsedFrom().get());
    DropPartFigures(zq.get(), parsedTo().get());
}

Ref<IEditDialog> TAssemblyElement::CreateEditor()
{
    const auto &make = DocumentFormMakers().Assembly;
    // Null when no form maker is registered for this kind, so the caller must be ready for no
    // editor.
    return make ? make(GetAccountBook().get()) : Ref<IEditDialog>();
}

// ---- Statements ---------------------------------------------------------------------------------

QList<TBoundStatement> TAssemblyElement::postingTail()
{
    // What posting adds behind the header statement: outgoing rows for the raw parts, incoming
    // rows for the kits, then the expense document. Without an account book of the expected
    // interface the list is empty.
    QList<TBoundStatement> out;
    auto zq = query<IZqAccountBookElement>(GetAccountBook());
    if (!zq)
        return out;
    // Both sets of stock rows carry this href as their origin, and GetInvalidateSQL deletes by the
    // same value. Changing its form would leave the rows of documents already posted out of reach.
    const QString path = GetHref();
    QList<TBoundStatement> rows;
    if (zq->BuildStockRows(false, parsedFrom().get(), path, SrcStoreRoomIID, GUID_NULL, VrDate, rows))
        out << rows;
    if (zq->BuildStockRows(true, parsedTo().get(), path, DstStoreRoomIID, GUID_NULL, VrDate, rows))
        out << rows;
    // A zero charge creates no expense document, so an assembly done for free leaves no empty
    // entry behind.
    if (!AssemblyCharge.isZero())
        out << GeneratedMoneyDocument(QStringLiteral("VCharge"), {}, GUID_NULL,
                                      Format(QStringLiteral("该费用单由装配单%0:s生成"), {SN}), NewChargeSN(),
                                      AssemblyCharge, QStringLiteral("生产费用"));
    return out;
}

QList<TBoundStatement> TAssemblyElement::GetInsertSQL()
{
    // Just drafts and posted documents can be inserted; any other status gives no statements at
    // all. The header comes first in the list, ahead of the posting rows.
    if (Status != vsDraft && Status != vsPosted)
        return {};
    return QList<TBoundStatement>{HeaderInsertBound()} +
           (Status == vsPosted ? postingTail() : QList<TBoundStatement>());
}

QList<TBoundStatement> TAssemblyElement::GetUpdateSQL()
{
    if (Status != vsDraft && Status != vsPosted)
        return {};
    // Posting a stored draft: the framework's status guard lets the update through only while the
    // row is still a draft, so the stock rows and the expense document are never written twice.
    return QList<TBoundStatement>{HeaderUpdateBound()} +
           (Status == vsPosted ? postingTail() : QList<TBoundStatement>());
}

QList<TBoundStatement> TAssemblyElement::GetInvalidateSQL()
{
    // Zero means the present status has no voided counterpart, and then nothing is written.
    const int to = VoidedStatusOf(Status);
    if (!to)
        return {};
    // Two kinds of placeholder meet here: %1 is replaced in the text by the SQL for the current
    // time, while $1 and $2 stay in the statement and are bound to the new status and the
    // document's ID.
    QList<TBoundStatement> out{
        {QStringLiteral("update VAssembly set Status=$1,ModifiedTime=%1 Where IID=$2").arg(NowSQL()),
         {to, QVariant::fromValue(GetID())}}};
    // A draft has no posting rows, so its header update is enough. Status still holds the old
    // value here; the new one is in "to".
    if (Status != vsDraft) {
        const QString path = GetHref();
        out.append({QStringLiteral("delete From RwareIn where ComeFrom=$1"), {path}});
        out.append({QStringLiteral("delete From RwareOut where ComeFrom=$1"), {path}});
        // The charge the posting generated goes with it; left standing it would still count as
        // an expense of the business.
        out.append({QStringLiteral("update VCharge set Status=$1,ModifiedTime=%1,Comments=$2 where "
                                   "ComeFrom=$3 and Status in ($4,$5)")
                        .arg(NowSQL()),
                    {int(vsInvalidPosted), Format(QStringLiteral("因关联装配单%s被作废导致该单被作废"), {SN}),
                     path, int(vsPosted), int(vsRechecked)}});
    }
    return out;
}

// ---- Menus, page and printing -------------------------------------------------------------------

HResult TAssemblyElement::GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged)
{
    // The print context gets the two line menus and the cost command without the base class's
    // commands, and returns before them.
    if (context == IPrintAble::IID) {
        AddLinesMenu(items, GetToCellset().get(), context, onChanged, QStringLiteral("成品配件清单"));
        AddLinesMenu(items, GetFromCellset().get(), context, onChanged, QStringLiteral("原料配件清单"));
        items.append(costItem());
        return S_OK;
    }
    // Other contexts leave the items untouched and answer S_FALSE.
    if (context != IHtmlAble::IID && context != IListItem::IID)
        return S_FALSE;
    TKindVoucher::GetMenuItems(items, context, onChanged);
    items.append(MenuSeparator());
    items.append(costItem());
    if (context == IHtmlAble::IID) {
        items.append(MenuSeparator());
        AddLinesMenu(items, GetToCellset().get(), context, onChanged, QStringLiteral("成品配件清单"));
        AddLinesMenu(items, GetFromCellset().get(), context, onChanged, QStringLiteral("原料配件清单"));
    }
    return S_OK;
}

QVariant TAssemblyElement::GetViewContent()
{
    // Posted and rechecked documents share this page; drafts and the three voided statuses replace
    // it below.
    QString name = QStringLiteral("Assembly.htm");
    if (Status == vsDraft)
        name = QStringLiteral("Assembly_Draft.htm");
    else if (Status == vsInvalidDraft || Status == vsInvalidPosted || Status == vsInvalidRechecked)
        name = QStringLiteral("Assembly_InValid.htm");
    // Gives an empty string when the set is missing or cannot render itself as HTML, so the page
    // still fills.
    auto tableOf = [](const Ref<IWareSet> &set) {
        QString table;
        if (auto html = query<IHtmlAble>(set))
            html->GetHtml(nullptr, table);
        return table;
    };
    auto src = GetSrcStoreRoom();
    auto dst = GetDstStoreRoom();
    // The values go by position, so their order must agree with the page templates. The
    // destination room is fifth and the source room ninth, while the raw parts' table (sixth)
    // precedes the kits' table (seventh).
    return FillPageTemplate(name,
                            {SN, DateText(VrDate), Comments, EmployeeName,
                             PageMarkup(dst ? dst->GetAnchorHtml() : QString()),
                             PageMarkup(tableOf(GetFromCellset())), PageMarkup(tableOf(GetToCellset())),
                             PageMarkup(GetLogHtml()), PageMarkup(src ? src->GetAnchorHtml() : QString()),
                             FormatCurr(QStringLiteral(",0.00"), AssemblyCharge)});
}

const TVoucherPrintKind *TAssemblyElement::PrintKind()
{
    // Read from the user's named value when there is one; the assembly has no frame to write it.
    static const TVoucherPrintKind k{QStringLiteral("TAssemblyElement_PrintLayer"),
                                     QStringLiteral("%s\\Ass"),
                                     QString(),
                                     {{kPrintComments, QStringLiteral("打印备注"), true},
                                      {kPrintSumPerPage, QStringLiteral("表格分页打印该页合计数"), true},
                                      {kPrintFoot, QStringLiteral("打印页脚"), true}},
                                     1,
                                     1,
                                     1};
    return &k;
}

TVoucherPrintContent TAssemblyElement::GetPrintContent(const TVoucherPrintOptions &)
{
    TVoucherPrintContent c;
    // The kits form the main table and the raw parts follow as a further section, each under its
    // own room.
    c.Lines = query<ICellSet>(GetToCellset());
    c.HeaderLeft = QStringLiteral("成品库房(入):") + CaptionOf(GetDstStoreRoom().get());
    c.HeaderRight = Format(QStringLiteral("日期:%0:s 单号:%1:s"), {DateText(VrDate), SN});
    Ref<ICellSet> from = query<ICellSet>(GetFromCellset());
    c.MoreSections.append({QStringLiteral("原料库房(出):") + CaptionOf(GetSrcStoreRoom().get()), from});
    // The total line is the sum text of the raw parts, not of the kits, and is empty when there is
    // no such set.
    c.TotalLine = from ? from->GetSumText() : QString();
    c.Comments = Comments;
    return c;
}

// ---- List rows ----------------------------------------------------------------------------------

const TColumnTable<TAdvAssemblyElement> &TAdvAssemblyElement::ListColumns()
{
    using R = TAdvAssemblyElement;
    // The functions capture nothing and receive the row as an argument, so one table built on
    // first use serves every row.
    static const TColumnTable<R> columns = DocumentRowColumns<R>({
        {"单号", [](R &r) { return r.SN; }},
        {"原料库", [](R &r) { return CaptionOf(r.GetSrcStoreRoom().get()); }},
        {"成品库", [](R &r) { return CaptionOf(r.GetDstStoreRoom().get()); }},
        {"使用配件", [](R &r) { return r.FromWareSetSummary; }},
        {"装配配件", [](R &r) { return r.ToWareSetSummary; }},
        {"装配人", [](R &r) { return r.EmployeeName; }},
        {"装配费用", [](R &r) { return MoneyCell(r.AssemblyCharge); }},
        {"装配日期", [](R &r) { return QVariant::fromValue(r.VrDate); }},
        {"备注", [](R &r) { return r.Comments; }},
        {"类型", [](R &r) { return r.GetTypeCaption(); }, cfText, true},
    });
    return columns;
}

QVariant TSrchAssemblyElement::GetOwnColValue(int column)
{
    // No counterpart and no amount of its own: the company and amount columns stay empty.
    if (column == 4)
        return QString();
    return SearchColValue(this, QString(), EmployeeName, ToWareSetSummary, Currency(), column);
}

// ---- Lists and manager --------------------------------------------------------------------------

const TVoucherListKind &AssemblyListKind()
{
    static const TVoucherListKind k{
        GUID_AssemblyManager,
        QStringLiteral("VAssembly"),
        AssemblyColumns().SelectList(),
        QStringLiteral("装配单"),
        7,
        [](bool search) -> Ref<TDBVoucher> {
            // Search results and ordinary lists use different row classes. The temporary from make
            // lives until the return expression ends, so the new Ref takes its hold before the
            // temporary lets go.
            if (search)
                return Ref<TDBVoucher>(make<TSrchAssemblyElement>().get());
            return Ref<TDBVoucher>(make<TAdvAssemblyElement>().get());
        },
    };
    return k;
}

TAssemblyManager::TAssemblyManager()
    : TKindManager(AssemblyListKind(), [] {
          return KindLists<TThisWeekAssembly, TThisMonthAssembly, TPriorMonthAssembly, TThisYearAssembly,
                           TAllAssembly, TDraftAssembly>();
      })
{}

Currency AssemblyModelFee(IWareElement *kit)
{
    // The fee is what a kit costs beyond its parts: a kit costing 120 whose template totals 100
    // has a fee of 20. No kit, a part that is not an assembly, or one without a template gives
    // zero; a template dearer than the kit gives a negative fee.
    if (!kit || !kit->IsAssembly())
        return {};
    Ref<IWareSet> model;
    if (kit->GetAssemblyModel(model, 1) != S_OK || !model)
        return {};
    return kit->GetAssemblyCostPrice() - model->GetTotalAmount();
}

Currency AssemblyFeesOf(IWareSet *kitLines)
{
    Ref<IInterfaceList> lines = kitLines ? kitLines->GetItems() : Ref<IInterfaceList>();
    Currency fees;
    // The test on lines keeps a missing set from being read, so it yields zero fees. Lines without
    // a part, or whose part is no assembly, are passed over.
    for (int i = 0; lines && i < lines->GetCount(); ++i) {
        Ref<IWareRow> line = query<IWareRow>(lines->Get(i));
        Ref<IWareElement> kit = line ? line->GetWare() : Ref<IWareElement>();
        if (kit && kit->IsAssembly())
            fees += StockValue(line->GetNumber(), AssemblyModelFee(kit.get()));
    }
    return fees;
}

} // namespace zq
