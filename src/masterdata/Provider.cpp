#include "Provider.h"

#include <QAction>

#include "RecordHelpers.h"
#include "framework/comm/Format.h"
#include "framework/opclass/OpHelpers.h"

namespace zq {

QString TProviderElement::GetHref()
{
    return Format(QStringLiteral("%s.items[%s]"), {GUID_ModuleProvider.toString(), GetID().toString()});
}

QString TProviderElement::GetAnchorHtml()
{
    return AnchorHtml(GetHref(), GetCaption(), GetHint());
}

QString TProviderElement::GetPathText()
{
    if (folder_)
        if (auto u = query<IUniqueObject>(folder_); !u || u->GetID() != PathIID)
            folder_ = nullptr;
    if (!folder_)
        if (auto zq = ProductBookOf(GetAccountBook().get()))
            if (Ref<IInterface> f = zq->GetProviderFolder(PathIID, nullptr); query<IPathFolder>(f))
                folder_ = f;
    return FolderPathText(folder_.get());
}

QString TProviderElement::GetColCaption(int column)
{
    static const char *const captions[] = {"供货商名称", "编号", "联系人", "地址", "电话",
                                           "邮编",       "传真", "邮件",   "类型"};
    return column >= 0 && column < 9 ? QString::fromUtf8(captions[column]) : QString();
}

QVariant TProviderElement::GetColValue(int column)
{
    switch (column) {
    case 0:
        return ProviderName;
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
    case 8:
        return GetTypeCaption();
    }
    return QString();
}

QVariant TProviderElement::GetViewContent()
{
    const QString path = GetHref();
    return FillPageTemplate(
        QStringLiteral("Provider.htm"),
        {ProviderName, Spokesman_Name, Address, Phone, Email, ZIP,
         PageLink(Format(QStringLiteral("vantis:%s.folders[%s]"), {path, GUID_ProviderDealings.toString()})),
         PageLink(Format(QStringLiteral("vantis:%s.folders[%s]"), {path, GUID_ProviderPurchases.toString()}))});
}

HResult TProviderElement::GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged)
{
    TDBBaseElement::GetMenuItems(items, context, onChanged);
    auto *separator = new QAction(QStringLiteral("-"));
    separator->setSeparator(true);
    items.append(separator);
    auto *item = new QAction(QStringLiteral("设置为默认供货商(&D)"));
    WeakRef<IInterface> weak(static_cast<IProviderElement *>(this));
    QObject::connect(item, &QAction::triggered, item, [weak, this, onChanged] {
        Ref<IInterface> alive = weak.lock();
        if (alive && SetAsDefault() == S_OK && onChanged)
            onChanged();
    });
    items.append(item);
    return S_OK;
}

void TProviderElement::ClearFields()
{
    TDBBaseElement::ClearFields();
    for (QString *s : {&SerialCode, &ProviderName, &Spokesman_Name, &Address, &Phone, &ZIP, &Fax, &Email, &TaxCode,
                       &Bankofdeposit, &Acount})
        s->clear();
}

void TProviderElement::AssignTo(TProviderElement *dest)
{
    if (!dest || dest == this)
        return;
    TDBBaseElement::AssignTo(dest);
    dest->SerialCode = SerialCode;
    dest->ProviderName = ProviderName;
    dest->Spokesman_Name = Spokesman_Name;
    dest->Address = Address;
    dest->Phone = Phone;
    dest->ZIP = ZIP;
    dest->Fax = Fax;
    dest->Email = Email;
    dest->PayAble = PayAble;
    dest->TaxCode = TaxCode;
    dest->Bankofdeposit = Bankofdeposit;
    dest->Acount = Acount;
}

void TProviderElement::PrepareNew(int holdMask)
{
    ClearFields();
    if (holdMask & 1) {
        QString code;
        if (NewCode(QStringLiteral("EProvider"), code))
            SerialCode = code;
    }
}

void TProviderElement::SetFieldValue(int column, const QVariant &v)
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
        ProviderName = v.toString();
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
        PayAble = VariantToCurrency(v);
        break;
    }
}

QString TProviderElement::GetInsertSQL()
{
    return Format(QStringLiteral("insert into EProvider(IID,PathIID,Comments, SerialCode,ProviderName,Spokesman_Name,"
                                 "Address,Phone,ZIP,Fax,Email,PayAble,TaxCode,Bankofdeposit,Acount) values (%0:s,%1:s,"
                                 "%2:s,%3:s,%4:s,%5:s,%6:s,%7:s,%8:s,%9:s,%10:s,%11:s,%12:s,%13:s,%14:s);"),
                  {GuidToSQL(GetID()), GuidToSQL(PathIID), QuoteStr(Comments), QuoteStr(SerialCode),
                   QuoteStr(ProviderName), QuoteStr(Spokesman_Name), QuoteStr(Address), QuoteStr(Phone), QuoteStr(ZIP),
                   QuoteStr(Fax), QuoteStr(Email), CurrToStr(PayAble), QuoteStr(TaxCode), QuoteStr(Bankofdeposit),
                   QuoteStr(Acount)});
}

QString TProviderElement::GetUpdateSQL()
{
    const QString now = SelectDialectSQL(QStringLiteral("strftime('%Y-%m-%d %H:%M:%f','now','localtime')"),
                                         QStringLiteral("LOCALTIMESTAMP"));
    return Format(QStringLiteral("update  EProvider set ModifiedTime=%14:s,Comments=\t%1:s,SerialCode= %2:s,"
                                 "ProviderName=%3:s,Spokesman_Name= %4:s,Address= %5:s,Phone= %6:s,ZIP= %7:s,Fax= %8:s,"
                                 "Email= %9:s,PayAble= %10:s,TaxCode= %11:s,Bankofdeposit= %12:s,Acount= %13:s "
                                 "Where IID=%0:s;"),
                  {GuidToSQL(GetID()), QuoteStr(Comments), QuoteStr(SerialCode), QuoteStr(ProviderName),
                   QuoteStr(Spokesman_Name), QuoteStr(Address), QuoteStr(Phone), QuoteStr(ZIP), QuoteStr(Fax),
                   QuoteStr(Email), CurrToStr(PayAble), QuoteStr(TaxCode), QuoteStr(Bankofdeposit), QuoteStr(Acount),
                   now});
}

QString TProviderElement::GetSelectSQL()
{
    return Format(QStringLiteral("select IID,PathIID,Status,Comments,EstablishTime,ModifiedTime, SerialCode,"
                                 "ProviderName,Spokesman_Name,Address,Phone,ZIP,Fax,Email,TaxCode,Bankofdeposit,Acount,"
                                 "PayAble From EProvider where IID= %0:s;"),
                  {GuidToSQL(GetID())});
}

QString TProviderElement::GetUnchangedCountSQL()
{
    return TableUnchangedCountSQL(QStringLiteral("EProvider"));
}

QString TProviderElement::GetDeleteSQL()
{
    return TableDeleteSQL(QStringLiteral("EProvider"));
}

QString TProviderElement::GetDisableSQL()
{
    return TableStatusSQL(QStringLiteral("EProvider"), -1);
}

QString TProviderElement::GetEnableSQL()
{
    return TableStatusSQL(QStringLiteral("EProvider"), 0);
}

QString TProviderElement::GetInUseCountSQL()
{
    return Format(
        SelectDialectSQL(QStringLiteral("select Count(*) from \"Fn_C/AProvider\" where Provider_IID=%s "),
                         QStringLiteral("select Count(*) from  Fn_ProviderCA() Fn_ProviderCA where Provider_IID=%s ")),
        {GuidToSQL(GetID())});
}

QString TProviderElement::GetExistsCountSQL()
{
    return TableExistsCountSQL(QStringLiteral("EProvider"));
}

HResult TProviderElement::SetFrequency(int weight)
{
    return SetTableFrequency(QStringLiteral("EProvider"), weight);
}

bool TProviderElement::IsNameTaken(const QString &name)
{
    return IsTableTextTaken(QStringLiteral("EProvider"), QStringLiteral("ProviderName"), name);
}

HResult TProviderElement::SetAsDefault()
{
    IInterface *self = static_cast<IProviderElement *>(this);
    // The default provider fills every new purchase: choosing it is an edit of the provider.
    if (!UserHoldsActionRight(self, GetActionRightBit(eaEdit))) {
        NoPowerMessage(self, QStringLiteral("编辑"));
        return S_FALSE;
    }
    if (ShowMessageBox(QStringLiteral("确实要将对该供货商设置为默认供货商吗?\r\n\r\n"), QStringLiteral("确认调整"),
                       MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return S_FALSE;
    auto c = GetSqlDataConn();
    if (!c)
        return E_FAIL;
    // One default at a time: the mark moves in one transaction.
    const QString id = GuidToSQL(GetID());
    return c->ExecuteBatch(JoinStatements(
               {Format(QStringLiteral("update EProvider set Frequency=0 where Frequency=1000 and IID<>%0:s"), {id}),
                Format(QStringLiteral("update EProvider  set Frequency=1000 where IID=%0:s "), {id})})) == S_OK
               ? S_OK
               : E_FAIL;
}

HResult TProviderElement::amountOf(const QString &sql, Currency &amount)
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

HResult TProviderElement::GetPayableAmount(Currency &amount)
{
    return amountOf(Format(SelectDialectSQL(QStringLiteral("Select Amount From Fn_QPayAbleA Where Provider_IID=%0:s;"),
                                            QStringLiteral("Select PayAbleAmount From Fn_ProviderPayAble() "
                                                           "Fn_ProviderPayAble Where Provider_IID=%0:s;")),
                           {GuidToSQL(GetID())}),
                    amount);
}

HResult TProviderElement::GetPaidAmount(Currency &amount)
{
    return amountOf(Format(SelectDialectSQL(QStringLiteral("Select Amount From QSum_PayProvider Where "
                                                           "Provider_IID=%0:s;"),
                                            QStringLiteral("Select Sum(Amount) From Fn_AllPayMoney() Fn_AllPayMoney "
                                                           "Where Provider_IID=%0:s;")),
                           {GuidToSQL(GetID())}),
                    amount);
}

Currency TProviderElement::GetTotalPayable()
{
    Currency documents;
    GetPayableAmount(documents);
    return documents + PayAble;
}

QVariant TProviderElement::computeTotalPayableValue()
{
    Currency amount;
    switch (GetPayableAmount(amount)) {
    case S_OK:
        return QVariant::fromValue(amount + PayAble);
    case S_FALSE:
        return QVariant::fromValue(PayAble);
    }
    return QStringLiteral("Err");
}

QVariant TProviderElement::computePaidValue()
{
    Currency amount;
    switch (GetPaidAmount(amount)) {
    case S_OK:
        return QVariant::fromValue(amount);
    case S_FALSE:
        return 0;
    }
    return QStringLiteral("Err");
}

QVariant TProviderElement::GetTotalPayableValue()
{
    return GetSmartBuff().GetVariant(this, &TProviderElement::computeTotalPayableValue);
}

QVariant TProviderElement::GetPaidValue()
{
    return GetSmartBuff().GetVariant(this, &TProviderElement::computePaidValue);
}

} // namespace zq
