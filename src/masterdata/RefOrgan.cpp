#include "RefOrgan.h"

#include "RecordHelpers.h"
#include "framework/comm/Format.h"

namespace zq {

QString TRefOrganElement::GetHref()
{
    return Format(QStringLiteral("%s.items[%s]"), {GUID_ModuleRefOrgan.toString(), GetID().toString()});
}

QString TRefOrganElement::GetAnchorHtml()
{
    return AnchorHtml(GetHref(), GetCaption(), GetHint());
}

QString TRefOrganElement::GetPathText()
{
    if (folder_)
        if (auto u = query<IUniqueObject>(folder_); !u || u->GetID() != PathIID)
            folder_ = nullptr;
    if (!folder_)
        if (auto zq = ProductBookOf(GetAccountBook().get()))
            if (Ref<IInterface> f = zq->GetRefOrganFolder(PathIID, nullptr); query<IPathFolder>(f))
                folder_ = f;
    return FolderPathText(folder_.get());
}

QString TRefOrganElement::GetColCaption(int column)
{
    static const char *const captions[] = {"往来名称", "编号", "联系人", "地址", "电话", "邮编", "传真", "邮件", "类型"};
    return column >= 0 && column < 9 ? QString::fromUtf8(captions[column]) : QString();
}

QVariant TRefOrganElement::GetColValue(int column)
{
    switch (column) {
    case 0:
        return RefOrganName;
    case 1:
        return SerialCode;
    case 8:
        return GetTypeCaption();
    }
    return QString();
}

QVariant TRefOrganElement::GetViewContent()
{
    return FillPageTemplate(QStringLiteral("RefOrgan.htm"), {RefOrganName, SerialCode, QString()});
}

void TRefOrganElement::ClearFields()
{
    TDBBaseElement::ClearFields();
    RefOrganName.clear();
    SerialCode.clear();
}

void TRefOrganElement::PrepareNew(int holdMask)
{
    ClearFields();
    if (holdMask & 1) {
        QString code;
        if (NewCode(QStringLiteral("ERefOrgan"), code))
            SerialCode = code;
    }
}

void TRefOrganElement::AssignTo(TRefOrganElement *dest)
{
    if (!dest || dest == this)
        return;
    TDBBaseElement::AssignTo(dest);
    dest->SerialCode = SerialCode;
    dest->RefOrganName = RefOrganName;
    dest->RefOrganType = RefOrganType;
    dest->RefOrganInfoVersion = RefOrganInfoVersion;
    dest->RefOrganInfoIndexword = RefOrganInfoIndexword;
    dest->RefOrganInfoXML = RefOrganInfoXML;
    dest->OpeningReceivePayAble = OpeningReceivePayAble;
}

void TRefOrganElement::SetFieldValue(int column, const QVariant &v)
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
        RefOrganName = v.toString();
        break;
    case 8:
        RefOrganType = v.toInt();
        break;
    case 9:
        RefOrganInfoVersion = v.toInt();
        break;
    case 10:
        RefOrganInfoIndexword = v.toString();
        break;
    case 11:
        RefOrganInfoXML = v.toString();
        break;
    case 12:
        OpeningReceivePayAble = VariantToCurrency(v);
        break;
    }
}

QString TRefOrganElement::GetInsertSQL()
{
    return Format(QStringLiteral("insert into ERefOrgan(IID,PathIID,Comments, SerialCode,RefOrganName,RefOrganType,"
                                 "RefOrganInfoVersion,RefOrganInfoIndexword,RefOrganInfoXML,OpeningReceivePayAble) "
                                 "values (%0:s,%1:s,%2:s,%3:s,%4:s,%5:s,%6:s,%7:s,%8:s,%9:s);"),
                  {GuidToSQL(GetID()), GuidToSQL(PathIID), QuoteStr(Comments), QuoteStr(SerialCode),
                   QuoteStr(RefOrganName), QString::number(RefOrganType), QString::number(RefOrganInfoVersion),
                   QuoteStr(RefOrganInfoIndexword), QuoteStr(RefOrganInfoXML), CurrToStr(OpeningReceivePayAble)});
}

QString TRefOrganElement::GetUpdateSQL()
{
    // ModifiedTime moves with every change, so another operator's later save sees it.
    const QString now = SelectDialectSQL(QStringLiteral("strftime('%Y-%m-%d %H:%M:%f','now','localtime')"),
                                         QStringLiteral("LOCALTIMESTAMP"));
    return Format(QStringLiteral("update  ERefOrgan set ModifiedTime=%9:s,Comments=\t%1:s,SerialCode= %2:s,"
                                 "RefOrganName=%3:s,RefOrganType= %4:s,RefOrganInfoVersion= %5:s,"
                                 "RefOrganInfoIndexword= %6:s,RefOrganInfoXML= %7:s,OpeningReceivePayAble= %8:s "
                                 "Where IID=%0:s;"),
                  {GuidToSQL(GetID()), QuoteStr(Comments), QuoteStr(SerialCode), QuoteStr(RefOrganName),
                   QString::number(RefOrganType), QString::number(RefOrganInfoVersion),
                   QuoteStr(RefOrganInfoIndexword), QuoteStr(RefOrganInfoXML), CurrToStr(OpeningReceivePayAble), now});
}

QString TRefOrganElement::GetSelectSQL()
{
    return Format(QStringLiteral("select IID,PathIID,Status,Comments,EstablishTime,ModifiedTime, SerialCode,"
                                 "RefOrganName,RefOrganType,RefOrganInfoVersion,RefOrganInfoIndexword,RefOrganInfoXML,"
                                 "OpeningReceivePayAble From ERefOrgan where IID= %0:s;"),
                  {GuidToSQL(GetID())});
}

QString TRefOrganElement::GetUnchangedCountSQL()
{
    return TableUnchangedCountSQL(QStringLiteral("ERefOrgan"));
}

QString TRefOrganElement::GetDeleteSQL()
{
    return TableDeleteSQL(QStringLiteral("ERefOrgan"));
}

QString TRefOrganElement::GetDisableSQL()
{
    return TableStatusSQL(QStringLiteral("ERefOrgan"), -1);
}

QString TRefOrganElement::GetEnableSQL()
{
    return TableStatusSQL(QStringLiteral("ERefOrgan"), 0);
}

QString TRefOrganElement::GetInUseCountSQL()
{
    return Format(
        SelectDialectSQL(QStringLiteral("select Count(*) from \"Fn_C/ARefOrgan\" where RefOrgan_IID=%s "),
                         QStringLiteral("select Count(*) from  Fn_RefOrganCA() Fn_RefOrganCA where RefOrgan_IID=%s ")),
        {GuidToSQL(GetID())});
}

QString TRefOrganElement::GetExistsCountSQL()
{
    return TableExistsCountSQL(QStringLiteral("ERefOrgan"));
}

bool TRefOrganElement::NameExists(const QString &name)
{
    auto c = GetSqlDataConn();
    if (!c)
        return true;
    try {
        Ref<IRecordset> rs = c->OpenRecordset(
            Format(QStringLiteral("Select Count(*) From ERefOrgan Where RefOrganName=%0:s  and IID<>%1:s;"),
                   {QuoteStr(name), GuidToSQL(GetID())}));
        if (!rs || rs->Eof())
            return true;
        return rs->Value(0).toDouble() > 0;
    } catch (const std::exception &) {
        return true;
    }
}

// ---- List row -----------------------------------------------------------------------------

QString TAdvRefOrganElement::GetColCaption(int column)
{
    static const char *const captions[] = {"名称", "编号", "期初应收", "内容", "备注", "类型", "建立时间", "修改时间"};
    return column >= 0 && column < 8 ? QString::fromUtf8(captions[column]) : QString();
}

QVariant TAdvRefOrganElement::GetColValue(int column)
{
    switch (column) {
    case 0:
        return RefOrganName;
    case 1:
        return SerialCode;
    case 2:
        return QVariant::fromValue(OpeningReceivePayAble);
    case 3:
        return RefOrganInfoIndexword;
    case 4:
        return Comments;
    case 5:
        return GetTypeCaption();
    case 6:
        return QVariant::fromValue(EstablishTime);
    case 7:
        return QVariant::fromValue(ModifiedTime);
    }
    return QString();
}

int TAdvRefOrganElement::GetColumnHidden(int column)
{
    switch (column) {
    case 0:
    case 1:
    case 2:
    case 4:
        return 0;
    }
    return -1;
}

int TAdvRefOrganElement::GetColFlags(int column)
{
    if (column == 2)
        return 0x4100000;
    return column >= 0 && column < 8 ? 0x1000000 : 0;
}

} // namespace zq
