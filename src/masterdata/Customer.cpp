#include "Customer.h"

#include "RecordHelpers.h"
#include "framework/comm/Format.h"

namespace zq {

QString TCustomerElement::GetHref()
{
    return Format(QStringLiteral("%s.items[%s]"), {GUID_ModuleCustomer.toString(), GetID().toString()});
}

QString TCustomerElement::GetAnchorHtml()
{
    return AnchorHtml(GetHref(), CustomerName, GetHint());
}

QString TCustomerElement::GetPathText()
{
    if (folder_)
        if (auto u = query<IUniqueObject>(folder_); !u || u->GetID() != PathIID)
            folder_ = nullptr;
    if (!folder_)
        if (auto zq = ProductBookOf(GetAccountBook().get()))
            if (Ref<IInterface> f = zq->GetCustomerFolder(PathIID, nullptr); query<IPathFolder>(f))
                folder_ = f;
    return FolderPathText(folder_.get());
}

QString TCustomerElement::GetHoldItemCaption(int index)
{
    switch (index) {
    case 0:
        return QStringLiteral("自动编号");
    case 1:
        return QStringLiteral("保持报价方式");
    }
    return {};
}

QString TCustomerElement::GetColCaption(int column)
{
    static const char *const captions[] = {"客户名称", "编号", "联系人", "地址", "电话",
                                           "邮编",     "传真", "邮件",   "地区", "类型"};
    return column >= 0 && column < 10 ? QString::fromUtf8(captions[column]) : QString();
}

QVariant TCustomerElement::GetColValue(int column)
{
    switch (column) {
    case 0:
        return CustomerName;
    case 1:
        return SerialCode;
    case 2:
        return Spokesman_Name;
    case 3:
        return Address;
    case 4:
        return Phone;
    case 5:
        return ZIP;
    case 6:
        return Fax;
    case 7:
        return Email;
    case 9:
        return GetTypeCaption();
    }
    return QString();
}

QString TCustomerElement::GetPriceStyleText()
{
    switch (PriceStyle) {
    case 1:
        return Format(QStringLiteral("单价=参考销价*折扣率%d%%"), {PriceRate});
    case 2:
        return Format(QStringLiteral("单价=进价(加权平均)*加价率%d%%"), {PriceRate});
    }
    return QStringLiteral("单价=对该客户最近销价");
}

QVariant TCustomerElement::GetViewContent()
{
    const QString path = GetHref();
    return FillPageTemplate(
        QStringLiteral("Customer.htm"),
        {CustomerName, Spokesman_Name, Address, Phone, Email, ZIP,
         PageLink(Format(QStringLiteral("vantis:%s.folders[%s]"), {path, GUID_CustomerDealings.toString()})),
         PageLink(Format(QStringLiteral("vantis:%s.folders[%s]"), {path, GUID_CustomerIssueLedger.toString()}))});
}

void TCustomerElement::ClearFields()
{
    TDBBaseElement::ClearFields();
    for (QString *s : {&CustomerName, &SerialCode, &Spokesman_Name, &Address, &Phone, &ZIP, &Fax, &Email, &TaxCode,
                       &Bankofdeposit, &Acount})
        s->clear();
    PriceRate = 120;
}

void TCustomerElement::AssignTo(TCustomerElement *dest)
{
    if (!dest || dest == this)
        return;
    TDBBaseElement::AssignTo(dest);
    dest->SerialCode = SerialCode;
    dest->CustomerName = CustomerName;
    dest->Spokesman_Name = Spokesman_Name;
    dest->Address = Address;
    dest->Phone = Phone;
    dest->ZIP = ZIP;
    dest->Fax = Fax;
    dest->Email = Email;
    dest->PriceRate = PriceRate;
    dest->PriceStyle = PriceStyle;
    dest->MaxReceiveAble = MaxReceiveAble;
    dest->ReceiveAble = ReceiveAble;
    dest->TaxCode = TaxCode;
    dest->Bankofdeposit = Bankofdeposit;
    dest->Acount = Acount;
    dest->ImgURL = ImgURL;
}

void TCustomerElement::ResetForNew(int holdMask)
{
    const int style = PriceStyle, rate = PriceRate;
    ClearFields();
    if (holdMask & 1) {
        QString code;
        if (NewCode(QStringLiteral("ECustomer"), code))
            SerialCode = code;
    }
    if (holdMask & 2) {
        PriceStyle = style;
        PriceRate = rate;
    }
}

HResult TCustomerElement::BeforeSave()
{
    TDBBaseElement::BeforeSave();
    for (QString *s : {&CustomerName, &SerialCode, &Spokesman_Name, &Address, &Phone, &ZIP, &Fax, &Email, &TaxCode,
                       &Bankofdeposit, &Acount})
        *s = s->left(50);
    return S_OK;
}

void TCustomerElement::SetFieldValue(int column, const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return;
    switch (column) {
    case 0:
        SetID(VariantToGuid(v));
        break;
    case 1:
        PathIID = VariantToGuid(v);
        break;
    case 2:
        Status = v.toInt();
        break;
    case 3:
        Comments = v.toString();
        break;
    case 4:
        EstablishTime = VariantToDateTime(v);
        break;
    case 5:
        ModifiedTime = VariantToDateTime(v);
        break;
    case 6:
        SerialCode = v.toString();
        break;
    case 7:
        CustomerName = v.toString();
        break;
    case 8:
        Spokesman_Name = v.toString();
        break;
    case 9:
        Address = v.toString();
        break;
    case 10:
        Phone = v.toString();
        break;
    case 11:
        ZIP = v.toString();
        break;
    case 12:
        Fax = v.toString();
        break;
    case 13:
        Email = v.toString();
        break;
    case 14:
        TaxCode = v.toString();
        break;
    case 15:
        Bankofdeposit = v.toString();
        break;
    case 16:
        Acount = v.toString();
        break;
    case 17:
        PriceRate = v.toInt();
        break;
    case 18:
        PriceStyle = v.toInt() & 0xFF;
        break;
    case 19:
        MaxReceiveAble = VariantToCurrency(v);
        break;
    case 20:
        ReceiveAble = VariantToCurrency(v);
        break;
    case 21:
        ImgURL = v.toString();
        break;
    }
}

QString TCustomerElement::GetInsertSQL()
{
    return Format(QStringLiteral("insert into ECustomer(IID,PathIID,Comments, SerialCode,CustomerName,Spokesman_Name,"
                                 "Address,Phone,ZIP,Fax,Email,PriceRate,PriceStyle,MaxReceiveAble,ReceiveAble,TaxCode,"
                                 "Bankofdeposit,Acount,ImgURL) values (%0:s,%1:s,%2:s,%3:s,%4:s,%5:s,%6:s,%7:s,%8:s,"
                                 "%9:s,%10:s,%11:s,%12:s,%13:s,%14:s,%15:s,%16:s,%17:s,%18:s);"),
                  {GuidToSQL(GetID()), GuidToSQL(PathIID), QuoteStr(Comments), QuoteStr(SerialCode),
                   QuoteStr(CustomerName), QuoteStr(Spokesman_Name), QuoteStr(Address), QuoteStr(Phone), QuoteStr(ZIP),
                   QuoteStr(Fax), QuoteStr(Email), QString::number(PriceRate), QString::number(PriceStyle),
                   CurrToStr(MaxReceiveAble), CurrToStr(ReceiveAble), QuoteStr(TaxCode), QuoteStr(Bankofdeposit),
                   QuoteStr(Acount), QuoteStr(ImgURL)});
}

QString TCustomerElement::GetUpdateSQL()
{
    const QString now = SelectDialectSQL(QStringLiteral("strftime('%Y-%m-%d %H:%M:%f','now','localtime')"),
                                         QStringLiteral("LOCALTIMESTAMP"));
    return Format(QStringLiteral("update  ECustomer set ModifiedTime=%18:s,Comments=\t%1:s,CustomerName=\t%2:s,"
                                 "SerialCode= %3:s,Spokesman_Name= %4:s,Address= %5:s,Phone= %6:s,ZIP= %7:s,Fax= %8:s,"
                                 "Email= %9:s,PriceRate= %10:s,PriceStyle= %11:s, MaxReceiveAble= %12:s, "
                                 "ReceiveAble= %13:s, TaxCode= %14:s, Bankofdeposit= %15:s, Acount= %16:s, "
                                 "ImgURL= %17:s  Where IID=%0:s;"),
                  {GuidToSQL(GetID()), QuoteStr(Comments), QuoteStr(CustomerName), QuoteStr(SerialCode),
                   QuoteStr(Spokesman_Name), QuoteStr(Address), QuoteStr(Phone), QuoteStr(ZIP), QuoteStr(Fax),
                   QuoteStr(Email), QString::number(PriceRate), QString::number(PriceStyle),
                   CurrToStr(MaxReceiveAble), CurrToStr(ReceiveAble), QuoteStr(TaxCode), QuoteStr(Bankofdeposit),
                   QuoteStr(Acount), QuoteStr(ImgURL), now});
}

QString TCustomerElement::GetSelectSQL()
{
    return Format(QStringLiteral("select IID,PathIID,Status,Comments,EstablishTime,ModifiedTime, SerialCode,"
                                 "CustomerName,Spokesman_Name,Address,Phone,ZIP,Fax,Email,TaxCode,Bankofdeposit,Acount,"
                                 "PriceRate,PriceStyle,MaxReceiveAble,ReceiveAble,ImgURL From ECustomer where IID= %0:s;"),
                  {GuidToSQL(GetID())});
}

QString TCustomerElement::GetUnchangedCountSQL()
{
    return TableUnchangedCountSQL(QStringLiteral("ECustomer"));
}

QString TCustomerElement::GetDeleteSQL()
{
    return TableDeleteSQL(QStringLiteral("ECustomer"));
}

QString TCustomerElement::GetDisableSQL()
{
    return TableStatusSQL(QStringLiteral("ECustomer"), -1);
}

QString TCustomerElement::GetEnableSQL()
{
    return TableStatusSQL(QStringLiteral("ECustomer"), 0);
}

QString TCustomerElement::GetInUseCountSQL()
{
    return Format(
        SelectDialectSQL(QStringLiteral("select Count(*) from \"Fn_C/ACustomer\" where Customer_IID=%s "),
                         QStringLiteral("select Count(*) from Fn_CustomerCA() Fn_CustomerCA where Customer_IID=%s ")),
        {GuidToSQL(GetID())});
}

QString TCustomerElement::GetExistsCountSQL()
{
    return TableExistsCountSQL(QStringLiteral("ECustomer"));
}

HResult TCustomerElement::SetFrequency(int weight)
{
    return SetTableFrequency(QStringLiteral("ECustomer"), weight);
}

bool TCustomerElement::IsCustomerNameTaken(const QString &name)
{
    return IsTableTextTaken(QStringLiteral("ECustomer"), QStringLiteral("CustomerName"), name);
}

HResult TCustomerElement::amountOf(const QString &sql, Currency &amount)
{
    amount = Currency();
    auto c = GetSqlDataConn();
    if (!c)
        return E_FAIL;
    QVariant v;
    const HResult hr = c->QueryValue(sql, v);
    if (hr == S_OK)
        amount = VariantToCurrency(v);
    return hr;
}

HResult TCustomerElement::GetDocumentReceivable(Currency &amount)
{
    return amountOf(
        Format(SelectDialectSQL(QStringLiteral("Select Amount From Fn_QReceiveAbleA Where Customer_IID=%0:s;"),
                                QStringLiteral("Select ReceiveAbleAmount From Fn_CustomerReceiveAble() "
                                               "Fn_CustomerReceiveAble Where Customer_IID=%0:s;")),
               {GuidToSQL(GetID())}),
        amount);
}

HResult TCustomerElement::GetReceivedAmount(Currency &amount)
{
    return amountOf(Format(SelectDialectSQL(QStringLiteral("Select Amount From QSum_ReceivedCustomer Where "
                                                           "Customer_IID=%0:s;"),
                                            QStringLiteral("Select Sum(Amount) From Fn_AllReceiveMoney() "
                                                           "Fn_AllReceiveMoney Where Customer_IID=%0:s;")),
                           {GuidToSQL(GetID())}),
                    amount);
}

Currency TCustomerElement::GetTotalReceivable()
{
    Currency documents;
    GetDocumentReceivable(documents);
    return documents + ReceiveAble;
}

Ref<ICustomerElement> LoadCustomer(IAdoAccountBookElement *book, const Guid &id)
{
    if (!book || id.isNull())
        return {};
    Ref<TCustomerElement> c = make<TCustomerElement>();
    c->SetAccountBook(book);
    c->SetID(id);
    if (c->SqlOp()->Load() != S_OK)
        return {};
    c->SqlOp()->SetState(ssLoaded);
    return Ref<ICustomerElement>(static_cast<ICustomerElement *>(c.get()));
}

} // namespace zq
