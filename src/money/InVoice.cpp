/*
 * Implements sales and purchase invoices with one voucher class steered by a TInvoiceKind
 * descriptor, which supplies the table, captions, page template, print settings and list columns.
 * Status changes are not run here: they are returned as lists of bound statements for the caller
 * to execute. The page, the printout and the list rows read the same fields, and the counterpart
 * behind them comes from a lookup cached by its key. A new field therefore has to be considered in
 * the column list, the clearing, the copying and the views.
 */
#include "InVoice.h"

#include "MoneyFormMakers.h"
#include "framework/comm/Format.h"
#include "framework/comm/TextUtils.h"
#include "framework/opclass/ListItemCollection.h"
#include "masterdata/RecordHelpers.h"

namespace zq {

namespace {

// The %s in the caption is replaced here, so 销项发票 gives 设为销项发票打印缺省值. The %s inside value is passed
// on untouched.
TVoucherPrintKind printKind(const QString &className, const QString &value, const QString &caption)
{
    return {
        className + QStringLiteral("_PrintLayer"),
        value,
        QStringLiteral("设为%s打印缺省值").replace(QStringLiteral("%s"), caption),
        {{kPrintComments, QStringLiteral("打印备注"), true}, {kPrintFoot, QStringLiteral("打印页脚"), true}},
        0,
        0,
        1};
}

// One printed line of an invoice: an item and what the invoice says of it.
class TInvoicePrintRow : public TInterfacedObject, public IListItemEx
{
    ZQ_INTERFACES(TInterfacedObject, IListItemEx)
public:
    TInvoicePrintRow(QString item, QVariant value) : item_(std::move(item)), value_(std::move(value)) {}
    Guid GetID() override { return id_; }
    int GetColCount() override { return 2; }
    QString GetColCaption(int column) override
    {
        return column == 0 ? QStringLiteral("项目") : column == 1 ? QStringLiteral("内容") : QString();
    }
    QVariant GetColValue(int column) override
    {
        return column == 0 ? QVariant(item_) : column == 1 ? value_ : QVariant(QString());
    }
    int GetColumnHidden(int) override { return 0; }
    int GetColFlags(int column) override
    {
        // The stored type of the variant decides the format, so an amount must arrive as Currency;
        // passed as ready-made text it would be shown as plain text.
        return column == 1 && value_.userType() == qMetaTypeId<Currency>() ? cfCurrency : cfText;
    }

private:
    // Printed lines have no stored record, so a fresh GUID gives each row its identity.
    Guid id_ = Guid::create();
    QString item_;
    QVariant value_;
};

} // namespace

// The descriptor is a local static, built on the first call and alive until the program ends,
// which the reference kept in each voucher depends on. The final 9 is SortColumn, counted from 0:
// 发票号 is 0, 金额 is 1 and 发票日期 is 9. Inserting a column before the date means raising that number.
const TInvoiceKind &OutInVoiceKind()
{
    using R = TInvoiceVoucher;
    static const TInvoiceKind k{
        false,
        QStringLiteral("VOutInVoice"),
        QStringLiteral("销项发票"),
        QStringLiteral("OutInVoice.htm"),
        QStringLiteral("TOutInVoiceElement"),
        QStringLiteral("保持销项时间"),
        GUID_OutInVoiceManager,
        printKind(QStringLiteral("TOutInVoiceElement"), QStringLiteral("%s\\OutInVoice"),
                  QStringLiteral("销项发票")),
        DocumentRowColumns<R>({
            {"发票号", [](R &r) { return r.SN; }},
            {"金额", [](R &r) { return MoneyCell(r.Amount); }, cfCurrency | cfSummable},
            {"发票类型", [](R &r) { return r.TypeText(); }},
            {"用途", [](R &r) { return r.UseFor; }},
            {"收票单位", [](R &r) { return r.Cust_Name; }},
            {"地址", [](R &r) { return r.Cust_Address; }},
            {"税号", [](R &r) { return r.Cust_taxCode; }},
            {"账号", [](R &r) { return r.Cust_Acount; }},
            {"开户行", [](R &r) { return r.Cust_Bankofdeposit; }},
            {"发票日期", [](R &r) { return QVariant::fromValue(r.VrDate); }},
            {"备注", [](R &r) { return r.Comments; }},
            {"类型", [](R &r) { return r.GetTypeCaption(); }, cfText, true},
        }),
        9,
    };
    return k;
}

// Same layout as the sales descriptor, but with the handler and the counterpart's path among the
// columns, so the date 日期 stands at 7 and SortColumn is 7.
const TInvoiceKind &InInVoiceKind()
{
    using R = TInvoiceVoucher;
    static const TInvoiceKind k{
        true,
        QStringLiteral("VInInVoice"),
        QStringLiteral("进项发票"),
        QStringLiteral("InInVoice.htm"),
        QStringLiteral("TInInVoiceElement"),
        QStringLiteral("保持收票时间"),
        GUID_InInVoiceManager,
        printKind(QStringLiteral("TInInVoiceElement"), QStringLiteral("%s\\InInVoice"),
                  QStringLiteral("进项发票")),
        DocumentRowColumns<R>({
            {"发票号", [](R &r) { return r.SN; }},
            {"收票金额", [](R &r) { return MoneyCell(r.Amount); }, cfCurrency | cfSummable},
            {"发票类型", [](R &r) { return r.TypeText(); }},
            {"经办人", [](R &r) { return r.EmployeeName; }},
            {"用途", [](R &r) { return r.UseFor; }},
            {"出票单位",
             [](R &r) {
                 // The issuing unit is looked up live and shows empty when it is not found.
                 // Cust_Name cannot stand in for it, because on the purchase side that field is
                 // printed as the buyer, our own company.
                 Ref<IElement> e = query<IElement>(r.GetCounterpart());
                 return e ? e->GetCaption() : QString();
             }},
            {"单位路径",
             [](R &r) {
                 Ref<IPathTextAble> path = query<IPathTextAble>(r.GetCounterpart());
                 return path ? path->GetPathText() : QString();
             }},
            {"日期", [](R &r) { return QVariant::fromValue(r.VrDate); }},
            {"备注", [](R &r) { return r.Comments; }},
            {"类型", [](R &r) { return r.GetTypeCaption(); }, cfText, true},
        }),
        7,
    };
    return k;
}

// The cached counterpart needs no reset here: GetCounterpart compares its key with CounterpartIID
// and notices that the ID has become null.
void TInvoiceVoucher::ClearFields()
{
    TKindVoucher::ClearFields();
    CounterpartIID = GUID_NULL;
    Cust_Name.clear();
    Cust_Address.clear();
    Cust_Phone.clear();
    Cust_taxCode.clear();
    Cust_Bankofdeposit.clear();
    Cust_Acount.clear();
    Amount = Currency();
    InvoiceType = 0;
}

// One member, CounterpartIID, is mapped to Organ_IID or Cust_IID depending on the side, so the
// rest of the class need not care which table it came from. Both lists are built once, and the
// voucher lists take their select columns from them as well.
const TDocColumns &InvoiceColumns(const TInvoiceKind &kind)
{
    auto columns = [](bool purchase) {
        using C = TDocColumn;
        using I = TInvoiceVoucher;
        // The purchase side names a counterpart of any kind, with its kind, and its handler.
        TDocColumns t;
        if (purchase)
            t << C::Of("Organ_IID", &I::CounterpartIID) << C::Of("Organ_Type", &I::Organ_Type);
        else
            t << C::Of("Cust_IID", &I::CounterpartIID);
        t << C::Of("Amount", &I::Amount) << C::Of("Cust_Name", &I::Cust_Name)
          << C::Of("Cust_Address", &I::Cust_Address) << C::Of("Cust_Phone", &I::Cust_Phone)
          << C::Of("Cust_taxCode", &I::Cust_taxCode) << C::Of("Cust_Bankofdeposit", &I::Cust_Bankofdeposit)
          << C::Of("Cust_Acount", &I::Cust_Acount) << C::Of("UseFor", &I::UseFor)
          << C::Of("InvoiceType", &I::InvoiceType);
        if (purchase)
            t << C::Of("EmployeeName", &I::EmployeeName);
        return t;
    };
    static const TDocColumns purchase = columns(true), sale = columns(false);
    return kind.Purchase ? purchase : sale;
}

QList<TBoundStatement> TInvoiceVoucher::GetInvalidateSQL()
{
    // Zero means the present status has no voided form; the empty list then tells the caller there
    // is nothing to run.
    const int to = VoidedStatusOf(Status);
    if (!to)
        return {};
    // The values bind by position: $1 the new status, $2 the invoice, $3 to $5 the statuses it may
    // still have. A row that has meanwhile moved to another status is left unchanged.
    return {{QStringLiteral("update %1 set Status=$1 Where IID=$2 and Status in ($3,$4,$5)").arg(kind_.Table),
             {to, QVariant::fromValue(GetID()), int(vsDraft), int(vsPosted), int(vsRechecked)}}};
}

// Reverses an invoice by a pair of records: a posted invoice of 500.00 becomes vsRedSource and
// keeps its amount, and a new one of -500.00 is stored as vsRedCopy, so the two sum to zero.
// Without an account book, or in any status but posted or rechecked, nothing is returned.
QList<TBoundStatement> TInvoiceVoucher::GetRedSQL()
{
    auto book = GetAccountBook();
    if (!book || (Status != vsPosted && Status != vsRechecked))
        return {};
    Ref<TInvoiceVoucher> red = make<TInvoiceVoucher>(kind_);
    red->SetAccountBook(book.get());
    // The copy comes first because it brings over the positive Amount; the new ID, status, negated
    // amount, date and remark must be set after it.
    AssignTo(red.get());
    red->SetID(Guid::create());
    red->Status = vsRedCopy;
    red->Amount = -Amount;
    red->VrDate = book->GetBusinessDate().dateOf();
    red->Comments = QStringLiteral("红字反冲");
    const TBoundStatement log = NewLogSQLFor(red->GetID());
    // Without a log row the whole reversal is dropped, so a red copy is not stored unlogged.
    if (log.Sql.isEmpty())
        return {};
    // The guard of the transition has already made sure the invoice still has its status; this
    // condition keeps the update harmless if it is ever run alone.
    return QList<TBoundStatement>{
               {QStringLiteral("update %1 set Status=$1 Where IID=$2 and Status in ($3,$4)").arg(kind_.Table),
                {int(vsRedSource), QVariant::fromValue(GetID()), int(vsPosted), int(vsRechecked)}}} +
           red->GetInsertSQL() + QList<TBoundStatement>{log};
}

Ref<IEditDialog> TInvoiceVoucher::CreateEditor()
{
    // The local name hides the make<> template in this method. An unset maker yields a null
    // dialog, which the caller has to expect.
    const auto &make = MoneyFormMakers().Invoice;
    return make ? make(kind_, GetAccountBook().get()) : Ref<IEditDialog>();
}

// Voiding is offered for vsPosted but not for vsRechecked, so a rechecked invoice must be
// unchecked first. The two statuses that offer vaRed are the ones GetRedSQL accepts; change them
// together.
int TInvoiceVoucher::GetActionsForStatus(int status)
{
    switch (status) {
    case vsPosted:
        return vaInvalidate | vaRecheck | vaRed;
    case vsRechecked:
        return vaUncheck | vaRed;
    case vsDraft:
        return vaEdit | vaPost | vaDelete;
    case vsInvalidDraft:
        return vaDelete;
    default:
        return 0;
    }
}

QString TInvoiceVoucher::GetHoldItemCaption(int index)
{
    // The cases cover the indexes 0 to 2 promised by GetHoldItemCount; a new item needs both
    // changed.
    switch (index) {
    case 0:
        return QStringLiteral("自动编号");
    case 1:
        return kind_.DateHoldItem;
    case 2:
        return QStringLiteral("保持省区时间");
    default:
        return {};
    }
}

void TInvoiceVoucher::ResetForNew(int holdFlags)
{
    // Saved before the base reset so that they survive whatever it clears.
    const Guid counterpart = CounterpartIID;
    const int organType = Organ_Type;
    TKindVoucher::ResetForNew(holdFlags);
    // 4 is bit 2: flags of 6 (binary 110) keep the counterpart, flags of 3 (binary 011) do not.
    // The buyer's name and address are not restored with it.
    if (holdFlags & 4) {
        CounterpartIID = counterpart;
        Organ_Type = organType;
    }
}

// Copies the invoice's own fields after the common voucher ones; a field left out here would be
// missing from red copies. The kind is a reference and cannot be reassigned, so dest should be
// made with the same kind, as GetRedSQL does. The cached counterpart is not copied, and dest looks
// up its own.
void TInvoiceVoucher::AssignTo(TInvoiceVoucher *dest)
{
    if (!dest || dest == this)
        return;
    TDBVoucher::AssignTo(dest);
    dest->CounterpartIID = CounterpartIID;
    dest->Organ_Type = Organ_Type;
    dest->Cust_Name = Cust_Name;
    dest->Cust_Address = Cust_Address;
    dest->Cust_Phone = Cust_Phone;
    dest->Cust_taxCode = Cust_taxCode;
    dest->Cust_Bankofdeposit = Cust_Bankofdeposit;
    dest->Cust_Acount = Cust_Acount;
    dest->Amount = Amount;
    dest->UseFor = UseFor;
    dest->InvoiceType = InvoiceType;
    dest->EmployeeName = EmployeeName;
}

Ref<IHrefElement> TInvoiceVoucher::GetCounterpart()
{
    // Sales invoices use a fixed type of 0, so a change of Organ_Type does not discard their
    // cached customer.
    const int type = kind_.Purchase ? Organ_Type : 0;
    // A cached counterpart is returned while both ID and type still match. A lookup that found
    // nothing leaves the pointer null and is therefore tried again on the next call.
    if (counterpart_ && counterpartOf_ == CounterpartIID && counterpartType_ == type)
        return counterpart_;
    // The old pointer is dropped before the new key is stored; otherwise the early return below
    // would leave the former counterpart cached under the new key.
    counterpart_ = nullptr;
    counterpartOf_ = CounterpartIID;
    counterpartType_ = type;
    auto zq = query<IZqAccountBookElement>(GetAccountBook());
    if (!zq || CounterpartIID.isNull())
        return {};
    if (kind_.Purchase)
        counterpart_ = query<IHrefElement>(zq->GetOrganise(CounterpartIID, Organ_Type));
    else
        counterpart_ = query<IHrefElement>(zq->GetCustomer(CounterpartIID));
    return counterpart_;
}

QString TInvoiceVoucher::CounterpartAnchor()
{
    Ref<IHrefElement> who = GetCounterpart();
    if (kind_.Purchase) {
        Ref<IOrganElement> organ = query<IOrganElement>(who);
        return organ ? organ->GetAnchorHtml() : QString();
    }
    Ref<ICustomerElement> customer = query<ICustomerElement>(who);
    if (!customer)
        return {};
    const QString link = customer->GetAnchorHtml();
    // The customer was renamed after the invoice was written: both names show.
    if (customer->GetCustomerName() == Cust_Name)
        return link;
    // The stored name is escaped here because GetViewContent inserts the result as markup. For an
    // invoice written to "A" whose customer is now "B", the customer's link is followed by (A).
    return Format(QStringLiteral("%s(%s)"), {link, Cust_Name.toHtmlEscaped()});
}

QString TInvoiceVoucher::TypeText() const
{
    switch (InvoiceType) {
    case 0:
        return QStringLiteral("增值税");
    case 1:
        return QStringLiteral("普通发票");
    default:
        return {};
    }
}

// The values carry no names, so their order must follow the page template of the kind: 8 values
// for a purchase, 13 for a sale. The counterpart and the log are wrapped by PageMarkup because
// they already hold HTML.
QVariant TInvoiceVoucher::GetViewContent()
{
    const QVariant who = PageMarkup(CounterpartAnchor());
    const QString amount = FormatAmountInWan(Amount);
    const QVariant log = PageMarkup(GetLogHtml());
    if (kind_.Purchase)
        return FillPageTemplate(kind_.PageName,
                                {SN, DateText(VrDate), Comments, UseFor, TypeText(), who, amount, log});
    return FillPageTemplate(kind_.PageName,
                            {SN, DateText(VrDate), Comments, UseFor, TypeText(), who, Cust_taxCode,
                             Cust_Address, Cust_Phone, Cust_Bankofdeposit, Cust_Acount, amount, log});
}

TVoucherPrintContent TInvoiceVoucher::GetPrintContent(const TVoucherPrintOptions &)
{
    TVoucherPrintContent c;
    Ref<IElement> who = query<IElement>(GetCounterpart());
    c.HeaderLeft = Format(QStringLiteral("%s:%s"),
                          {kind_.Purchase ? QStringLiteral("出票单位") : QStringLiteral("购货单位"),
                           who ? who->GetCaption() : Cust_Name});
    if (kind_.Purchase && !EmployeeName.isEmpty())
        c.HeaderLeft += QStringLiteral("  经办人:") + EmployeeName;
    c.HeaderRight = Format(QStringLiteral("日期:%0:s 发票号:%1:s"), {DateText(VrDate), SN});
    // The Cust_ fields describe the buyer on both sides: the customer of a sale, our own company
    // on a purchase. Empty items still get a line, so the table has nine rows. Amount goes in as
    // Currency so that its row is formatted as money.
    const QList<std::pair<QString, QVariant>> items{
        {kind_.Purchase ? QStringLiteral("购货单位(本公司)") : QStringLiteral("客户名称"), Cust_Name},
        {QStringLiteral("纳税人识别号"), Cust_taxCode},
        {QStringLiteral("地址"), Cust_Address},
        {QStringLiteral("电话"), Cust_Phone},
        {QStringLiteral("开户行"), Cust_Bankofdeposit},
        {QStringLiteral("账号"), Cust_Acount},
        {QStringLiteral("用途"), UseFor},
        {QStringLiteral("发票类型"), TypeText()},
        {QStringLiteral("价税合计"), QVariant::fromValue(Amount)}};
    Ref<IInterfaceList> rows = newInterfaceList();
    for (const auto &[item, value] : items)
        rows->Add(identity(static_cast<IListItem *>(make<TInvoicePrintRow>(item, value).get())));
    Ref<TFilterCollection> lines = TFilterCollection::CreateFromList(rows.get());
    lines->Title = GetTypeCaption();
    c.Lines = query<ICellSet>(static_cast<ICollection *>(lines.get()));
    c.TotalLine = TotalInWordsLine(Amount);
    c.Comments = Comments;
    return c;
}

} // namespace zq
