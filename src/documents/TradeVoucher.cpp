/*
 * Implements the stock voucher that serves purchase receipts and sales issues with one class, the
 * differences being held in a TTradeKind record. On saving, BeforeSave checks the lines and
 * saveStatements lists the SQL: the header and, for a posting, the money document and the stock
 * rows. FieldRead keeps the stored status, which savesPosting needs to tell a first posting from a
 * repeated one. Voiding finds the posted rows again through the document's href. The remaining
 * code derives figures from the amounts, changes the price of a posted document, and fills menus,
 * print, page and list columns.
 */
#include "TradeVoucher.h"
#include "DocumentFormMakers.h"

#include <cmath>

#include <QDomDocument>

#include "framework/comm/CellText.h"
#include "framework/comm/Format.h"
#include "framework/comm/MenuItems.h"
#include "framework/comm/ResourceLibrary.h"
#include "framework/comm/TextUtils.h"
#include "framework/opclass/GuardedBatch.h"
#include "framework/opclass/OpHelpers.h"
#include "LineParts.h"
#include "accountbook/zqAuthority.h"
#include "masterdata/RecordHelpers.h"
#include "framework/comm/Conversation.h"

namespace zq {

// Has to be called before the price command can work: until a runner is stored,
// RunAdjustPriceDialog returns false.
void SetAdjustPriceRunner(TAdjustPriceRunner runner)
{
    DocumentFormMakers().AdjustPrice = std::move(runner);
}

bool RunAdjustPriceDialog(ISqlAccountBookElement *book, const Currency &oldPrice, Currency &newPrice,
                          QString &note)
{
    // Without the forms (a program of the engine alone) no price can be asked for.
    const auto &run = DocumentFormMakers().AdjustPrice;
    // False means either that no runner is set or that the runner itself returned false;
    // AdjustVrPrice treats both as a cancelled dialog and changes nothing.
    return run && run(book, oldPrice, newPrice, note);
}

// The record is filled by position, so an entry added or moved here must follow the member order
// of TTradeKind and be matched in OutStoreRoomKind. In the tip text the placeholders 0 to 3 are
// the sum, the amount paid, the amount due and the days, as GetTipText passes them.
const TTradeKind &InStoreRoomKind()
{
    static const TTradeKind k{
        true,
        QStringLiteral("VInStoreRoom"),
        QStringLiteral("Provider_IID"),
        QStringLiteral("FirstPayed"),
        QStringLiteral("RWareIn"),
        QStringLiteral("VPayMoney"),
        QStringLiteral("入库"),
        QStringLiteral("该付款单由入库单%0:s生成"),
        QStringLiteral("因关联入库单%s被作废导致该单被作废"),
        QStringLiteral("Fn_VInPayed"),
        QStringLiteral("VPayedSum"),
        QStringLiteral(" 金额%0:m\r\n 已付%1:m\r\n 应付%2:m\r\n 逾期%3:d天"),
        QStringLiteral("InStoreRoom.htm"),
        QStringLiteral("InStoreRoom_Draft.htm"),
        QStringLiteral("InStoreRoom_Invalid.htm"),
        {QStringLiteral("TInStoreRoomElement_PrintLayer"),
         QStringLiteral("%s\\In"),
         QStringLiteral("设为入库单打印缺省值"),
         {{kPrintComments, QStringLiteral("打印备注"), true},
          {kPrintSumPerPage, QStringLiteral("表格分页打印该页合计数"), false},
          {kPrintFoot, QStringLiteral("打印页脚"), true}},
         0,
         0,
         1},
        {QStringLiteral("自动编号"), QStringLiteral("保持入库时间"), QStringLiteral("保持供货商"),
         QStringLiteral("保持经办人"), QStringLiteral("保持库房"), QStringLiteral("保持折扣")},
        GUID_InStoreRoomManager,
        IID_IInStoreRoomElement,
        true,
    };
    return k;
}

// The counterpart of InStoreRoomKind with In set to false. The code branches on that flag, so it
// also decides about the stock check, the wording of the reports and the received amount.
const TTradeKind &OutStoreRoomKind()
{
    static const TTradeKind k{
        false,
        QStringLiteral("VOutStoreRoom"),
        QStringLiteral("Customer_IID"),
        QStringLiteral("FirstReceived"),
        QStringLiteral("RWareOut"),
        QStringLiteral("VReceiveMoney"),
        QStringLiteral("出库"),
        QStringLiteral("该收款单由出库单%0:s生成"),
        QStringLiteral("因关联出库单%s被作废导致该单被作废"),
        QStringLiteral("Fn_VOutReceived"),
        QStringLiteral("VReceivedSum"),
        QStringLiteral(" 金额%0:m\r\n 已收%1:m\r\n 应收%2:m\r\n 逾期%3:d天"),
        QStringLiteral("OutStoreRoom.htm"),
        QStringLiteral("OutStoreRoom_draft.htm"),
        QStringLiteral("OutStoreRoom_Invalid.htm"),
        {QStringLiteral("TOutStoreRoomElement_PrintLayer"),
         QStringLiteral("%s\\Out"),
         QStringLiteral("设为出库单打印缺省值"),
         {{kPrintSumPerPage, QStringLiteral("表格分页打印该页合计数"), false},
          {kPrintReceivedAmount, QStringLiteral("打印已收款"), true},
          {kPrintComments, QStringLiteral("打印备注"), true},
          {kPrintFoot, QStringLiteral("打印页脚"), true},
          {kCompactFoot, QStringLiteral("紧凑页脚"), false}},
         1,
         1,
         2},
        {QStringLiteral("自动编号"), QStringLiteral("保持出库时间"), QStringLiteral("保持客户"),
         QStringLiteral("保持经办人"), QStringLiteral("保持库房"), QStringLiteral("保持折扣")},
        GUID_OutStoreRoomManager,
        IID_IOutStoreRoomElement,
        false,
    };
    return k;
}

// ---- Fields -------------------------------------------------------------------------------------

void TTradeVoucher::ClearFields()
{
    TKindVoucher::ClearFields();
    PartnerIID = GUID_NULL;
    StoreRoomIID = GUID_NULL;
    WareSetXML.clear();
    WareSetSummary.clear();
    EmployeeName.clear();
    WareAmount = Currency();
    WareAmountbeforeDiscount = Currency();
    FirstMoney = Currency();
    // For a kind with ClearFreight off, the freight of the previous document stays in the object.
    if (kind_.ClearFreight)
        Freight = Currency();
    // The cached costs belong to the lines just cleared, and the getters work them out again only
    // when these are empty.
    costAt_.reset();
    costNow_.reset();
}

// Ties database column names to members, once for each of the two kinds. Only the partner column
// and the first payment column differ in name; both kinds store them in the same members,
// PartnerIID and FirstMoney.
const TDocColumns &TradeColumns(const TTradeKind &kind)
{
    auto columns = [](const TTradeKind &k) {
        using C = TDocColumn;
        using T = TTradeVoucher;
        TDocColumns t;
        t << C::Of(k.PartnerColumn, &T::PartnerIID) << C::Of("StoreRoomIID", &T::StoreRoomIID)
          << C::Of("EmployeeName", &T::EmployeeName).CutTo(50) << C::LinesOf("WareSetXML", &T::WareSetXML)
          << C::Of("WareSetSummary", &T::WareSetSummary).CutTo(100) << C::Of("WareAmount", &T::WareAmount)
          << C::Of("WareAmountbeforeDiscount", &T::WareAmountbeforeDiscount)
          << C::Of("WareNumber", &T::WareNumber) << C::Of("Freight", &T::Freight)
          << C::Of(k.FirstColumn, &T::FirstMoney);
        return t;
    };
    static const TDocColumns in = columns(InStoreRoomKind()), out = columns(OutStoreRoomKind());
    // The choice rests on the In flag alone, not on the identity of the record passed.
    return kind.In ? in : out;
}

// Reacts to a column that has just been read. New lines make the cached costs stale, so they are
// dropped. The status is copied to storedStatus_ because Status itself may be changed before the
// next save, and the copy then still tells what the database holds.
void TTradeVoucher::FieldRead(const TDocColumn &column)
{
    if (column.Type == TDocColumnType::Lines) {
        costAt_.reset();
        costNow_.reset();
    } else if (column.Name == QLatin1String("Status")) {
        storedStatus_ = Status;
    }
}

HResult TTradeVoucher::BeforeSave()
{
    // The base result is kept and returned at the end, but the checks below run whatever it is,
    // and a failed check replaces it with E_ABORT.
    const HResult hr = TKindVoucher::BeforeSave();
    // Only a posting writes stock rows; a line whose part is gone would be left out of them while
    // the document's amount still counts it, so the posting stops instead.
    // An issue reads the stock it takes from with the parts.
    TRoomStock stock;
    // A null pointer marks a receipt: the parts check then gets no stock to fill, and the short
    // stock question is skipped.
    TRoomStock *issued = kind_.In ? nullptr : &stock;
    if (Status == vsPosted && !CheckLinePartsExist(postingLines().get(), StoreRoomIID, issued))
        return E_ABORT;
    // Must follow the parts check, which is given the same stock object first; this step judges
    // the issue by what was put there.
    if (Status == vsPosted && issued && !AcceptShortStock(postingLines().get(), StoreRoomIID, issued))
        return E_ABORT;
    return hr;
}

void TTradeVoucher::SetStatus(int status)
{
    TKindVoucher::SetStatus(status);
    // Runs after the status has changed, since moving to or from posted can alter what the parts
    // in these lines add up to.
    DropPartFigures(query<IZqAccountBookElement>(GetAccountBook()).get(), postingLines().get());
}

bool TTradeVoucher::CanDelete(QString &reason)
{
    // Clears text left over from an earlier call, so a reason found afterwards belongs to this
    // check.
    reason.clear();
    return TKindVoucher::CanDelete(reason);
}

QString TTradeVoucher::GetTypeCaption()
{
    return StockTypeCaption(kind_.Word);
}

// Returns an empty Ref when no form maker is registered, so a caller has to test the result before
// using it.
Ref<IEditDialog> TTradeVoucher::CreateEditor()
{
    const auto &make = DocumentFormMakers().Trade;
    return make ? make(kind_, GetAccountBook().get()) : Ref<IEditDialog>();
}

// ---- Statements ---------------------------------------------------------------------------------

QList<TBoundStatement> TTradeVoucher::postingTail()
{
    QList<TBoundStatement> out;
    auto zq = query<IZqAccountBookElement>(GetAccountBook());
    // A document without a first payment gets no money document. TablesNumberedWith tests the same
    // amount and must be changed together with this condition, because the number for the money
    // document is drawn here by NextNumberIn.
    if (!FirstMoney.isZero())
        out << GeneratedMoneyDocument(kind_.MoneyTable, kind_.PartnerColumn, PartnerIID,
                                      Format(kind_.MoneyMadeText, {SN}), NextNumberIn(kind_.MoneyTable),
                                      FirstMoney, QStringLiteral("配件款"));
    // The rows are gathered in a list of their own, so a build that returns false adds none of the
    // rows it had already made.
    QList<TBoundStatement> rows;
    if (zq &&
        zq->BuildStockRows(kind_.In, postingLines().get(), GetHref(), StoreRoomIID, PartnerIID, VrDate, rows))
        out << rows;
    return out;
}

QStringList TTradeVoucher::TablesNumberedWith()
{
    // The money document of the posting tail.
    if (Status == vsPosted && !FirstMoney.isZero())
        return {kind_.MoneyTable};
    return {};
}

// An insert with posted status always counts as a posting. An update counts only if the database
// still holds a draft: draft stored and posted now gives true, posted stored and posted now gives
// false.
bool TTradeVoucher::savesPosting(bool update) const
{
    // Only a stored draft is posted: a posted document is never written again, so its stock rows
    // and money document are never doubled.
    return Status == vsPosted && (!update || storedStatus_ == vsDraft);
}

QList<TBoundStatement> TTradeVoucher::saveStatements(bool update)
{
    // The header, what the posting adds, its stock rows.
    const bool posting = savesPosting(update);
    // An empty list means that nothing is written, not even the header. It is the result for a
    // document that is neither a draft nor being posted now, such as a posted one saved a second
    // time.
    if (Status != vsDraft && !posting)
        return {};
    // The header comes first, and the money and stock statements of a posting follow it in the
    // same list.
    QList<TBoundStatement> out{update ? HeaderUpdateBound() : HeaderInsertBound()};
    if (posting)
        out << postingTail();
    return out;
}

QList<TBoundStatement> TTradeVoucher::GetInsertSQL()
{
    return saveStatements(false);
}

QList<TBoundStatement> TTradeVoucher::GetUpdateSQL()
{
    return saveStatements(true);
}

QList<TBoundStatement> TTradeVoucher::GetInvalidateSQL()
{
    // Zero means that the current status has no voided form; the empty list then leaves the
    // document as it is.
    const int to = VoidedStatusOf(Status);
    if (!to)
        return {};
    QList<TBoundStatement> out{
        {QStringLiteral("update %1 set Status=$1,ModifiedTime=%2 Where IID=$2").arg(kind_.Table, NowSQL()),
         {to, QVariant::fromValue(GetID())}}};
    // A draft has posted no stock rows or money document, so changing its status is enough.
    if (Status != vsDraft) {
        // The href is the link back to this document: postingTail passes it to BuildStockRows, and
        // ComeFrom is searched for it here. If the href were formed differently, voiding would
        // miss the rows posted earlier.
        const QString path = GetHref();
        out.append({QStringLiteral("delete From %1 where ComeFrom=$1").arg(kind_.StockTable), {path}});
        // Stock rows are deleted, but money documents stay as voided records. Their remark is
        // replaced by the voiding text, and those in other states than posted or rechecked are
        // left alone.
        out.append(
            {QStringLiteral("update %1 set Status=$1,Comments=$2 where ComeFrom=$3 and Status in ($4,$5)")
                 .arg(kind_.MoneyTable),
             {int(vsInvalidPosted), Format(kind_.MoneyVoidText, {SN}), path, int(vsPosted),
              int(vsRechecked)}});
    }
    return out;
}

// ---- Derived values -----------------------------------------------------------------------------

double TTradeVoucher::GetDiscountRatio()
{
    // Without an amount before discount there is nothing to divide by, and 1 stands for no
    // discount. Otherwise 900 after and 1000 before give 0.9.
    if (WareAmountbeforeDiscount.isZero())
        return 1;
    return WareAmount.toDouble() / WareAmountbeforeDiscount.toDouble();
}

Currency TTradeVoucher::GetMoneySum()
{
    auto c = GetSqlDataConn();
    if (!c)
        return {};
    QVariant v;
    // The value is reset after a failed query, so nothing half read is turned into an amount.
    if (c->QueryBoundValue(
            {QStringLiteral("select %1 From %2 where ComeFrom=$1").arg(kind_.PaidColumn, kind_.PaidView),
             {GetHref()}},
            v) != S_OK)
        v = QVariant();
    return VariantToCurrency(v);
}

QString TTradeVoucher::GetTipText()
{
    const Currency paid = GetMoneySum();
    // Counts whole days since the document date, rounding down: 10.6 days give 10. A date still
    // ahead gives a negative number, as 0.4 days ahead give -1.
    const int days = int(std::floor(TDateTime::now().value - VrDate.value));
    return Format(kind_.TipFormat, {QVariant::fromValue(GetSum()), QVariant::fromValue(paid),
                                    QVariant::fromValue(GetSum() - paid), days});
}

Ref<IOrganise> TTradeVoucher::GetPartner()
{
    return PartnerOf(PartnerIID, kind_.In, partner_);
}

Ref<IStoreRoomElement> TTradeVoucher::GetStoreRoom()
{
    return StoreRoomOf(StoreRoomIID, room_);
}

Ref<IWareSet> TTradeVoucher::GetWareSet()
{
    return DisplayLines(Lines(), kind_.LineKind);
}

void TTradeVoucher::ResetForNew(int holdFlags)
{
    // These four values are copied first because the base reset clears the fields, and they are
    // put back afterwards if their bit is set.
    const Guid partner = PartnerIID;
    const QString employee = EmployeeName;
    const Guid room = StoreRoomIID;
    const uint8_t discount = DiscountPercent;
    TKindVoucher::ResetForNew(holdFlags);
    // The bits follow the order of the six captions in the kind record: the third caption is bit
    // 4, the sixth is bit 32. Flags of 20, which is 4 plus 16, keep the partner and the store
    // room. Bits 1 and 2 are not handled here and go to the base class with the rest.
    if (holdFlags & 4)
        PartnerIID = partner;
    if (holdFlags & 8)
        EmployeeName = employee;
    if (holdFlags & 16)
        StoreRoomIID = room;
    if (holdFlags & 32)
        DiscountPercent = discount;
}

Currency TTradeVoucher::GetCostAtDate()
{
    // The cost is worked out on first use and kept until the lines are read again or the fields
    // are cleared. Without an account book the zero is kept as well.
    if (!costAt_) {
        auto zq = query<IZqAccountBookElement>(GetAccountBook());
        costAt_ = zq ? zq->GetWareSetCostAmountAt(Lines(), VrDate) : Currency();
    }
    return *costAt_;
}

Currency TTradeVoucher::GetCostNow()
{
    // Cached like the cost at date, but priced without a date, so the two differ once the cost of
    // a part has moved.
    if (!costNow_) {
        auto zq = query<IZqAccountBookElement>(GetAccountBook());
        costNow_ = zq ? zq->GetWareSetCostAmount(Lines()) : Currency();
    }
    return *costNow_;
}

bool TTradeVoucher::HasCostRight()
{
    return SeesFigure(GetAccountBook().get(), TPriceFigure::Cost);
}

// ---- Own commands -------------------------------------------------------------------------------

QString TTradeVoucher::CostReportText()
{
    const Currency a = WareAmount;
    const Currency c1 = GetCostAtDate();
    const Currency c2 = GetCostNow();
    // Gives the change of x against the divisor: 120 against 100 is 0.2, shown as a percentage. A
    // divisor of zero or less gives a fixed text instead of a division.
    auto rate = [](const Currency &x, const Currency &divisor) {
        return divisor > Currency() ? FormatPercent(x.toDouble() / divisor.toDouble() - 1)
                                    : QStringLiteral("*0%");
    };
    const QString head = kind_.In ? QStringLiteral("成本%0:f 进货价高于成本价%1:f 变化率%2:s")
                                  : QStringLiteral("成本%0:f 毛利%1:f 毛利率%2:s");
    // When both costs agree, a single line says everything; the second line and the cost change
    // would only repeat it or show zero.
    if (c1 == c2)
        return Format(head, {c1.toDouble(), (a - c1).toDouble(), rate(a, c1)});
    // The date goes in front as placeholder 3, so the numbers 0 to 2 inside the shared head keep
    // their meaning.
    const QString first = QStringLiteral("%3:s") + head;
    const QString second = kind_.In ? QStringLiteral("平均成本%0:f 进货价高于成本价%1:f 变化率%2:s")
                                    : QStringLiteral("平均成本%0:f 毛利%1:f 毛利率%2:s");
    return Format(first, {c1.toDouble(), (a - c1).toDouble(), rate(a, c1), DateText(VrDate)}) +
           QStringLiteral("\r\n") + Format(second, {c2.toDouble(), (a - c2).toDouble(), rate(a, c2)}) +
           QStringLiteral("\r\n\r\n") +
           Format(QStringLiteral("%0:s 至 %1:s 成本变动 %2:f 成本变动率 %3:s"),
                  {DateText(VrDate), DateText(TDateTime::today()), (c2 - c1).toDouble(), rate(c2, c1)});
}

void TTradeVoucher::ShowCostReport()
{
    // The report is made of costs: a user who may not see purchase costs is told so instead.
    if (!HasCostRight()) {
        // The message names the command by the caption it has in the menu for this kind.
        NoPowerMessage(static_cast<IViewElement *>(this),
                       kind_.In ? QStringLiteral("配件成本变动") : QStringLiteral("利润核算"));
        return;
    }
    const QString caption =
        Format(kind_.In ? QStringLiteral("%s成本核算") : QStringLiteral("%s利润核算"), {SN});
    TellTheUser(CostReportText(), caption, MB_ICONINFORMATION);
}

// Returns 0 when the price was changed, 1 when the user was refused, cancelled or was overtaken by
// another change, and E_FAIL when book or connection is lacking or the batch fails. The checks of
// status and right come before the dialog, so nobody enters a price that cannot be stored.
int TTradeVoucher::AdjustVrPrice()
{
    const QString word = kind_.Word;
    QString refusal;
    switch (Status) {
    case vsPosted:
        break;
    case vsRechecked:
        refusal = QStringLiteral("已复核") + word + QStringLiteral("单不能调整结算价");
        break;
    case vsRedSource:
    case vsRedCopy:
        refusal = QStringLiteral("已冲红的") + word + QStringLiteral("单不能调整结算价");
        break;
    case vsDraft:
        refusal = word + QStringLiteral("单草稿不能调整结算价");
        break;
    // Statuses not named above are reported as voided; a new status needs its own case to get a
    // fitting message.
    default:
        refusal = QStringLiteral("已作废的") + word + QStringLiteral("单不能调整结算价");
        break;
    }
    if (!refusal.isEmpty()) {
        TellTheUser(refusal, ApplicationTitle(), MB_ICONWARNING);
        return 1;
    }
    // Changing the amount of a posted document is an edit: it needs the kind's edit right.
    IInterface *self = static_cast<IViewElement *>(this);
    if (!UserHoldsActionRight(self, GetActionRightBit(eaEdit))) {
        auto user = LoginUserOf(self);
        TellTheUser(Format(QStringLiteral("用户 %s 没有权限进行 调整结算价格 操作,操作取消!\r\n\r\n"
                                          "请联系管理员调整权限或以其他用户登陆。"),
                           {user ? user->GetDisplayName() : QString()}),
                    ApplicationTitle(), MB_ICONWARNING);
        return 1;
    }
    auto book = GetAccountBook();
    auto conn = GetSqlDataConn();
    if (!book || !conn)
        return E_FAIL;
    // Starts from the present amount. The update adds the old amount minus the new one to
    // OddChange: going from 1000 to 950 adds 50, going to 1100 subtracts 100.
    Currency newPrice = WareAmount;
    QString note;
    if (!RunAdjustPriceDialog(book.get(), WareAmount, newPrice, note))
        return 1;
    // Only a document that is still posted and as it was read is changed: the change of OddChange
    // is worked out from the amount read, so an adjustment made meanwhile at another desk would
    // be counted twice. A Null remark takes the note alone.
    const TBoundStatement update{
        QStringLiteral("update %1 set ModifiedTime=%2,WareAmount=$1,OddChange=OddChange+$2,"
                       "Comments=coalesce(Comments,'')||$3 Where IID=$4 and Status=0 and ModifiedTime=$5")
            .arg(kind_.Table, NowSQL()),
        {QVariant::fromValue(newPrice), QVariant::fromValue(WareAmount - newPrice), note,
         QVariant::fromValue(GetID()), QVariant::fromValue(ModifiedTime)}};
    // The note goes into the log as a comment under the name of the login user, in the same batch
    // as the price, besides being appended to the remark.
    auto user = LoginUserOf(self);
    const TBoundStatement log =
        AddCommentStatement(Guid::create(), GetID(), note, user.get(), GetManagerID());
    switch (RunGuardedBatch(
        conn.get(), {TBatchStep::Of(TBatchStep::MustChange, update), TBatchStep::Of(TBatchStep::Run, log)})) {
    // The object in memory is changed only after this outcome; the other branches leave before its
    // fields are touched.
    case TBatchOutcome::Done:
        break;
    case TBatchOutcome::Changed:
        TellChangedByOther(QStringLiteral("该单据"));
        return 1;
    default:
        return E_FAIL;
    }
    // Amount and remark are set by hand, so they are right even if the reload below does not
    // succeed.
    WareAmount = newPrice;
    Comments += note;
    DropPartFigures(query<IZqAccountBookElement>(book).get(), postingLines().get());
    // The update gave the row a new ModifiedTime that this object does not know. Reloading fetches
    // it; with the old value the next adjustment would match no row and be reported as a change by
    // someone else.
    if (VoucherOp()->Load() == S_OK)
        VoucherOp()->SetState(ssLoaded);
    return 0;
}

// ---- Menus --------------------------------------------------------------------------------------

HResult TTradeVoucher::GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged)
{
    const bool page = context == IHtmlAble::IID;
    const bool row = context == IListItem::IID;
    const bool print = context == IPrintAble::IID;
    // Any other context gets S_FALSE and its items stay untouched.
    if (!page && !row && !print)
        return S_FALSE;
    // In the print context the lines menu takes the place of the base commands; the cost command
    // is added in all three contexts.
    if (print)
        AddLinesMenu(items, GetWareSet().get(), context, onChanged);
    else
        TKindVoucher::GetMenuItems(items, context, onChanged);
    // The commands below hold a plain pointer to this object, so the weak reference goes with them
    // to tie them to its lifetime.
    WeakRef<IInterface> weak(static_cast<IViewElement *>(this));
    auto add = [&](const QString &caption, bool enabled, std::function<void()> run) {
        items.append(MenuCommandWhile(weak, caption, std::move(run), enabled));
    };
    const QString costCaption =
        kind_.In ? QStringLiteral("配件成本变动(&R)") : QStringLiteral("利润核算(&R)");
    add(QStringLiteral("-"), false, {});
    if (page) {
        add(kind_.In ? QStringLiteral("调整结算价格(&A)...") : QStringLiteral("调整结算价格(&A)"),
            Status == vsPosted, [this, onChanged] {
                // The page is refreshed only after a real change. AdjustVrPrice tests the status
                // again, as it may have changed since the menu was built.
                if (AdjustVrPrice() == 0 && onChanged)
                    onChanged();
            });
        add(kind_.In ? QStringLiteral("配件成本变动(&R)...") : costCaption, true,
            [this] { ShowCostReport(); });
        add(QStringLiteral("-"), false, {});
        AddLinesMenu(items, GetWareSet().get(), context, onChanged);
    } else {
        add(costCaption, true, [this] { ShowCostReport(); });
    }
    return S_OK;
}

// ---- Page ---------------------------------------------------------------------------------------

bool TTradeVoucher::PrintReceivedAmount()
{
    // False without print options. GetViewContent asks here, while GetPrintContent reads the
    // switch from the options it is given.
    TVoucherPrintOP *op = PrintOp();
    return op && op->Options().Switch(kPrintReceivedAmount);
}

TVoucherPrintContent TTradeVoucher::GetPrintContent(const TVoucherPrintOptions &options)
{
    TVoucherPrintContent c;
    Ref<IWareSet> set = GetWareSet();
    c.Lines = query<ICellSet>(set);
    if (auto partner = GetPartner()) {
        c.HeaderLeft = partner->GetOrganCaption();
        const QString phone = partner->GetPhone();
        if (!phone.isEmpty())
            c.HeaderLeft += QStringLiteral("  电话:") + phone;
    }
    auto room = GetStoreRoom();
    c.HeaderRight = Format(QStringLiteral("仓位:%2:s 日期:%0:s 单号:%1:s"),
                           {DateText(VrDate), SN, room ? room->GetCaption() : QString()});
    const double ratio = GetDiscountRatio();
    // The ratio is a quotient of doubles, so it is compared with 1 within a small tolerance
    // instead of exactly.
    c.Discounted = std::fabs(ratio - 1) > 1e-9;
    // The receipt names its discount whenever the ratio is off 1; the issue also wants a line total.
    const bool percent = c.Discounted && (kind_.In || !WareAmountbeforeDiscount.isZero());
    // The pattern is put together from the wanted pieces first and filled afterwards. As the
    // placeholders are numbered, a dropped piece does not shift the others, and all four values
    // can be passed every time. With 1000 before discount, 900 after and freight 20, the line
    // shows freight 20, discount 90%, 100 off and 900 to pay; with neither freight nor discount it
    // is empty.
    const QString pattern = Format(QStringLiteral("%0:s%1:s%2:s%3:s"),
                                   {Freight.isZero() ? QString() : QStringLiteral("运费:%0:s  "),
                                    percent ? QStringLiteral("本单折扣%1:d%%  ") : QString(),
                                    c.Discounted ? QStringLiteral("优惠金额%2:s  ") : QString(),
                                    c.Discounted ? QStringLiteral("折后金额%3:s") : QString()});
    c.DiscountLine =
        Format(pattern, {Freight.toString(), int(std::lround(ratio * 100)),
                         (WareAmountbeforeDiscount - WareAmount).toString(), WareAmount.toString()});
    // WareAmount already has the discount taken off, so only the freight is added: 900 and 20 give
    // 920.
    const Currency total = WareAmount + Freight;
    c.TotalLine = TotalInWordsLine(total);
    if (!kind_.In && options.Switch(kPrintReceivedAmount))
        c.TotalLine +=
            Format(QStringLiteral("已收(金额小写):%s元"), {FormatCurr(QStringLiteral(",0.00"), FirstMoney)});
    c.Comments = Comments;
    return c;
}

QVariant TTradeVoucher::GetViewContent()
{
    // The normal page serves every status that is neither draft nor voided, including rechecked
    // and red documents.
    QString name = kind_.PageName;
    const bool draft = Status == vsDraft;
    const bool voided = Status == vsInvalidDraft || Status == vsInvalidPosted || Status == vsInvalidRechecked;
    if (draft)
        name = kind_.DraftPageName;
    else if (voided)
        name = kind_.VoidPageName;
    Ref<IWareSet> set = GetWareSet();
    auto html = query<IHtmlAble>(set);
    // Without displayable lines the content is an empty string, and no template is filled.
    if (!set || !html)
        return QString();
    QString table;
    html->GetHtml(nullptr, table);
    const Currency t = set->GetTotalAmount();
    // Measured against the sum of the lines, not against WareAmountbeforeDiscount as in
    // GetDiscountRatio, and 0 instead of 1 when that sum is zero. This fits the formula printed
    // below: 920 = 0.9 * 1000 + 20.
    const double ratio = t.isZero() ? 0 : WareAmount.toDouble() / t.toDouble();
    // Amounts in the total line of a receipt draft get their own format; all other pages show them
    // in the ordinary form.
    auto amount = [&](const Currency &c) { return kind_.In && draft ? FormatAmountInWan(c) : c.toString(); };
    QString total = Format(QStringLiteral("总金额%0:s =%1:f * 配件款(%2:s) + 运费(%3:s)"),
                           {amount(WareAmount + Freight), ratio, amount(t), amount(Freight)});
    if (!kind_.In && !draft && !voided && PrintReceivedAmount())
        total += Format(QStringLiteral("<br> 已收款%s"), {FirstMoney.toString()});
    auto room = GetStoreRoom();
    auto partner = GetPartner();
    // The values fill the template by position, so their order has to agree with all three pages
    // of both kinds. PageMarkup marks those that are ready markup. The total is escaped as a whole
    // and then gets its line break back, which the received amount needs.
    return FillPageTemplate(
        name,
        {SN, DateText(VrDate), Comments, EmployeeName, PageMarkup(room ? room->GetAnchorHtml() : QString()),
         PageMarkup(partner ? partner->GetAnchorHtml() : QString()),
         PageMarkup(table + HtmlEscape(total).replace(QStringLiteral("&lt;br&gt;"), QStringLiteral("<br>"))),
         PageMarkup(GetLogHtml())});
}

// ---- List rows ----------------------------------------------------------------------------------

namespace {
const CellFlags kMoneySum = cfCurrency | cfSummable;
// The amount column keeps its measured width when printed.
const CellFlags kAmountSum = kMoneySum | cfFixedWidth;

// Gives a number or, for a zero divisor, the text DIV0, so the cell may hold either type. For the
// discount rate of an issue the divisor is the amount after discount: 1000 before and 900 after
// give about 0.111.
QVariant rateOrDiv0(const Currency &a, const Currency &b)
{
    if (b.isZero())
        return QStringLiteral("DIV0");
    return a.toDouble() / b.toDouble() - 1;
}

// A template because the two row types pass different partner types; a missing partner gives an
// empty text.
template <class P> QString phoneOf(const Ref<P> &partner)
{
    return partner ? partner->GetPhone() : QString();
}
} // namespace

const TColumnTable<TAdvInStoreRoomElement> &TAdvInStoreRoomElement::ListColumns()
{
    using R = TAdvInStoreRoomElement;
    // Passed with the cost column as its condition and answered from the row's own account book. A
    // new column that reveals costs needs it too.
    bool (*cost)(R &) = [](R &r) { return r.HasCostRight(); };
    static const TColumnTable<R> columns = DocumentRowColumns<R>({
        {"单号", [](R &r) { return r.SN; }},
        {"库房", [](R &r) { return CaptionOf(r.GetStoreRoom().get()); }},
        {"供货商", [](R &r) { return CaptionOf(r.GetProvider().get()); }},
        {"供方电话", [](R &r) { return phoneOf(r.GetProvider()); }, cfText, true},
        {"经办人", [](R &r) { return r.EmployeeName; }},
        {"配件金额", [](R &r) { return MoneyCell(r.WareAmount); }, kAmountSum},
        {"运费 ", [](R &r) { return MoneyCell(r.Freight); }, kMoneySum},
        {"优惠额 ", [](R &r) { return MoneyCell(r.WareAmountbeforeDiscount - r.WareAmount); }, kMoneySum,
         true},
        {"配件成本", [](R &r) { return MoneyCell(r.GetCostAtDate()); }, kMoneySum, true, {}, 0, cost},
        {"配件数量", [](R &r) { return MoneyCell(r.WareNumber); }, cfNumber | cfSummable},
        {"配件清单", [](R &r) { return r.WareSetSummary; }},
        {"入库日期", [](R &r) { return QVariant::fromValue(r.VrDate); }},
        {"备注", [](R &r) { return r.Comments; }},
        {"类型", [](R &r) { return r.GetTypeCaption(); }, cfText, true},
    });
    return columns;
}

const TColumnTable<TAdvOutStoreRoomElement> &TAdvOutStoreRoomElement::ListColumns()
{
    using R = TAdvOutStoreRoomElement;
    // Guards the cost, the gross profit and its rate, since the cost could be worked out from
    // either of the latter. Unlike the receipt list, these columns use the present cost and not
    // the cost at the document date.
    bool (*cost)(R &) = [](R &r) { return r.HasCostRight(); };
    static const TColumnTable<R> columns = DocumentRowColumns<R>({
        {"单号", [](R &r) { return r.SN; }},
        {"库房", [](R &r) { return CaptionOf(r.GetStoreRoom().get()); }},
        {"客户", [](R &r) { return CaptionOf(r.GetCustomer().get()); }},
        {"客户电话", [](R &r) { return phoneOf(r.GetCustomer()); }, cfText, true},
        {"客户路径",
         [](R &r) {
             // The path is read through a separate interface; a customer that does not offer it
             // leaves the cell empty.
             auto p = query<IPathTextAble>(r.GetCustomer());
             return p ? p->GetPathText() : QString();
         },
         cfText, true},
        {"经办人", [](R &r) { return r.EmployeeName; }},
        {"配件金额 ", [](R &r) { return MoneyCell(r.WareAmount); }, kAmountSum},
        {"运费 ", [](R &r) { return MoneyCell(r.Freight); }, kMoneySum},
        {"优惠额", [](R &r) { return MoneyCell(r.WareAmountbeforeDiscount - r.WareAmount); }, kMoneySum,
         true},
        {"优惠率", [](R &r) { return rateOrDiv0(r.WareAmountbeforeDiscount, r.WareAmount); },
         cfNumber | cfPercentBar, true},
        {"配件成本 ", [](R &r) { return MoneyCell(r.GetCostNow()); }, kMoneySum, true, {}, 0, cost},
        {"毛利", [](R &r) { return MoneyCell(r.WareAmount - r.GetCostNow()); }, kMoneySum, true, {}, 0, cost},
        {"毛利率",
         [](R &r) { return rateOrDiv0(r.WareAmount, r.GetCostNow()); },
         cfNumber | cfPercentBar,
         true,
         {},
         0,
         cost},
        {"配件数量", [](R &r) { return MoneyCell(r.WareNumber); }, cfNumber | cfSummable},
        {"配件清单", [](R &r) { return r.WareSetSummary; }},
        {"当期收款", [](R &r) { return MoneyCell(r.FirstMoney); }, cfCurrency, true},
        {"出库日期", [](R &r) { return QVariant::fromValue(r.VrDate); }},
        {"备注", [](R &r) { return r.Comments; }},
        {"类型", [](R &r) { return r.GetTypeCaption(); }, cfText, true},
    });
    return columns;
}

QVariant TSrchInStoreRoomElement::GetOwnColValue(int column)
{
    // The provider is looked up for column 1 only, which spares the lookup for the other columns
    // of a search row.
    return SearchColValue(this, column == 1 ? CaptionOf(GetProvider().get()) : QString(), EmployeeName,
                          WareSetSummary, WareAmount, column);
}

QVariant TSrchOutStoreRoomElement::GetOwnColValue(int column)
{
    // As for receipts, with the customer as the partner in column 1.
    return SearchColValue(this, column == 1 ? CaptionOf(GetCustomer().get()) : QString(), EmployeeName,
                          WareSetSummary, WareAmount, column);
}

} // namespace zq
