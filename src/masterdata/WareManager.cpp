#include "WareManager.h"

#include "RecordHelpers.h"
#include "accountbook/zqAuthority.h"
#include "framework/comm/CellText.h"
#include "framework/comm/ElementPath.h"
#include "framework/comm/Format.h"
#include "framework/comm/DocumentIntf.h"
#include "framework/comm/DocumentManagerServices.h"

namespace zq {

namespace {

const char *const kWareCaptions[22] = {"编号",     "原厂编号", "配件名称", "规格型号", "车型",     "产地",
                                       "单位",     "计量方式", "库存量",   "加权单价", "最近购价", "参考购价",
                                       "参考销价", "装配成本", "装配模板", "仓位描述", "配件路径", "图释",
                                       "备注",     "类型",     "建立时间", "修改时间"};

struct PriceRight
{
    Guid right;
    int bit;
    CellFlags flags;
};

PriceRight priceRightOf(int column)
{
    switch (column) {
    case 9:
        return {GUID_InPriceAuthority, 2, cfCurrency | cfAlignRight};
    case 10:
        return {GUID_InPriceAuthority, 3, cfCurrency | cfAlignRight};
    case 11:
        return {GUID_InPriceAuthority, 1, cfCurrency};
    default:
        return {GUID_OutPriceAuthority, 1, cfCurrency};
    }
}

} // namespace

// ---- TAdvWareElement ----------------------------------------------------------------------------

QString TAdvWareElement::GetColCaption(int column)
{
    return column >= 0 && column < 22 ? QString::fromUtf8(kWareCaptions[column]) : QString();
}

bool TAdvWareElement::priceShown(int column)
{
    const PriceRight p = priceRightOf(column);
    return BookUserHoldsAll(GetAccountBook().get(), {{p.right, p.bit}});
}

QVariant TAdvWareElement::GetColValue(int column)
{
    switch (column) {
    case 0:
        return SerialCode;
    case 1:
        return FactorySN;
    case 2:
        return WareName;
    case 3:
        return OtherDeploy;
    case 4:
        return ApplyFor;
    case 5:
        return Manufacturer_Name;
    case 6:
        return UnitName;
    case 7:
        return UnitisDecimal ? QStringLiteral("小数计量") : QStringLiteral("整数计量");
    case 8:
        return QVariant::fromValue(GetStockExact());
    case 9:
    case 10:
    case 11:
    case 12:
        if (!priceShown(column))
            return QString();
        return QVariant::fromValue(column == 9    ? GetInPerPrice()
                                   : column == 10 ? GetRecentInPrice()
                                   : column == 11 ? InPrice
                                                  : OutPrice);
    case 13:
        return IsAssemblyFlag ? QVariant::fromValue(AssemblyCostPrice) : QVariant(QString());
    case 14:
        return IsAssemblyFlag ? QStringLiteral("有") : QStringLiteral("无");
    case 15:
        return GetPositionText();
    case 16:
        return GetPathText();
    case 17:
        return ImgURL;
    case 18:
        return Comments;
    case 19:
        return IsAssemblyFlag ? QStringLiteral("可装配件") : QStringLiteral("配件");
    case 20:
        return QVariant::fromValue(EstablishTime);
    case 21:
        return QVariant::fromValue(ModifiedTime);
    default:
        return QString();
    }
}

int TAdvWareElement::GetColumnHidden(int column)
{
    switch (column) {
    case 0:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 12:
    case 15:
    case 18:
        return 0;
    default:
        return -1;
    }
}

int TAdvWareElement::GetColFlags(int column)
{
    CellFlags flags = 0;
    if (column < 0 || column >= 22)
        flags = 0;
    else if (column == 8)
        flags = cfNumber;
    else if (column >= 9 && column <= 12)
        flags = priceShown(column) ? priceRightOf(column).flags : cfConcealed | cfAlignRight;
    else if (column == 13)
        flags = cfCurrency | cfAlignRight;
    else
        flags = cfText;
    if (GetStatus() == -1)
        flags |= cfGrayText;
    return int(flags);
}

HResult TAdvWareElement::Resolve(const QString &component, Ref<IInterface> &element)
{
    element = nullptr;
    const QString upper = component.toUpper();
    if (upper.contains(FoldersKeyword)) {
        const auto id = ComponentGuid(upper);
        if (!id)
            return S_OK;
        // The stock ledger asks the rights of the document kinds that guard it.
        QList<std::pair<Guid, int>> rights;
        for (const TDocumentKindInfo &kind : DocumentKindInfos())
            if (kind.GuardsStockLedger)
                rights.append({kind.Manager, 0});
        if (rights.isEmpty() || !BookUserHoldsAll(GetAccountBook().get(), rights))
            return S_OK;
        if (*id == GUID_WareStockLedger)
            element = NewRecordLedger(static_cast<IWareElement *>(this), *id);
        return S_OK;
    }
    if (upper.contains(QLatin1String(PriceGuideKeyword)))
        if (Ref<IZqAccountBookElement> book = ProductBookOf(GetAccountBook().get()))
            element = book->CreatePriceGuide(static_cast<IWareElement *>(this), nullptr, GUID_NULL);
    return S_OK;
}

// ---- TWareFolder --------------------------------------------------------------------------------

QString TWareFolder::GetChildItemCountSQL()
{
    return Format(QStringLiteral("select Count(*) From EWare where PathIID =%0:s;"), {GuidToSQL(GetID())});
}

QString TWareFolder::GetChildItemsSQL()
{
    return Format(QStringLiteral(
                      "select IID,PathIID,Status,Comments,EstablishTime,ModifiedTime,Frequency, SerialCode,"
                      "FactorySN,WareName,Manufacturer_Name,ApplyFor,InPrice,OutPrice,UnitName,UnitisDecimal,"
                      "OtherDeploy,BarCode,StockPostionXml,IsAssembly,AssemblyCostPrice,AssemblyFromXml,"
                      "ImgURL From EWare where PathIID =%0:s Order by Frequency DESC,EstablishTime Asc;"),
                  {GuidToSQL(GetID())});
}

QString TWareFolder::GetChildFoldersSQL()
{
    return Format(
        QStringLiteral("select IID,PathIID,FolderName,Comments,EstablishTime From EWareFolder where PathIID "
                       "=%0:s Order by Frequency DESC,EstablishTime Asc;"),
        {GuidToSQL(GetID())});
}

Ref<TDBBaseElement> TWareFolder::NewRow()
{
    return Ref<TDBBaseElement>(make<TAdvWareElement>().get());
}

Ref<TMasterDataFolder> TWareFolder::NewSubFolder()
{
    return Ref<TMasterDataFolder>(make<TWareFolder>().get());
}

Ref<IInterface> TWareFolder::LookUpFolder(IZqAccountBookElement *book, const Guid &id)
{
    return book->GetWareFolder(id, identityOf());
}

HResult TWareFolder::SetRecordFrequency(IInterface *record, int weight)
{
    Ref<IWareElement> ware = query<IWareElement>(record);
    return ware ? ware->SetFrequency(weight) : E_FAIL;
}

} // namespace zq
