/*
 * Shows a provider as a row of 19 list columns and reads the provider folders from EProvider and
 * EProviderFolder. The four column methods share one index, so a column moved in one has to move
 * in the others as well. Resolve opens a ledger from a link of the row, if the book's user holds
 * the rights for it. TProviderFolder supplies the SQL for a folder's content and makes the row and
 * subfolder objects.
 */
#include "ProviderManager.h"

#include "accountbook/zqAuthority.h"
#include "framework/comm/CellText.h"
#include "framework/comm/ElementPath.h"
#include "framework/comm/Format.h"

namespace zq {

// ---- TAdvProviderElement ------------------------------------------------------------------------

QString TAdvProviderElement::GetColCaption(int column)
{
    static const char *const captions[19] = {
        "供货商名称", "编号", "联系人", "电话", "地址", "邮编", "传真", "邮件",     "期初应付", "共计应付",
        "已付",       "路径", "开户行", "账号", "税号", "备注", "类型", "建立时间", "修改时间"};
    return column >= 0 && column < 19 ? QString::fromUtf8(captions[column]) : QString();
}

QVariant TAdvProviderElement::GetColValue(int column)
{
    switch (column) {
    case 0:
        return ProviderName;
    case 1:
        return SerialCode;
    case 2:
        return Spokesman_Name;
    case 3:
        return Phone;
    case 4:
        return Address;
    case 5:
        return ZIP;
    case 6:
        return Fax;
    case 7:
        return Email;
    case 8:
        return QVariant::fromValue(PayAble);
    // The total and the paid amount come from methods, while the opening payable beside them is a
    // field of the record.
    case 9:
        return GetTotalPayableValue();
    case 10:
        return GetPaidValue();
    case 11:
        return GetPathText();
    case 12:
        return Bankofdeposit;
    case 13:
        return Acount;
    case 14:
        return TaxCode;
    case 15:
        return Comments;
    case 16:
        return GetTypeCaption();
    case 17:
        return QVariant::fromValue(EstablishTime);
    case 18:
        return QVariant::fromValue(ModifiedTime);
    default:
        return QString();
    }
}

int TAdvProviderElement::GetColumnHidden(int column)
{
    if (column < 0 || column >= 19)
        return -1;
    // Columns 0 to 7 and 12 to 15 give 0; 8 to 11 and 16 to 18 give -1, the same answer as an
    // index out of range. The bank, 12, misses both tests and gives 0; the type, 16, meets the
    // second and gives -1.
    return (column >= 8 && column <= 11) || column >= 16 ? -1 : 0;
}

int TAdvProviderElement::GetColFlags(int column)
{
    if (column < 0 || column >= 19)
        return 0;
    // Grey is added to the column's own flags, not put in their place: with status -1, column 9
    // has cfCurrency, cfSummable and cfGrayText.
    CellFlags flags = column >= 8 && column <= 10 ? cfCurrency | cfSummable : cfText;
    if (GetStatus() == -1)
        flags |= cfGrayText;
    return int(flags);
}

HResult TAdvProviderElement::Resolve(const QString &component, Ref<IInterface> &element)
{
    // Cleared first, because each way out returns S_OK: a wrong keyword, no GUID, an unknown GUID
    // and a missing right all show only as a null element.
    element = nullptr;
    const QString upper = component.toUpper();
    if (!upper.contains(FoldersKeyword))
        return S_OK;
    const auto id = ComponentGuid(upper);
    if (!id)
        return S_OK;
    IAdoAccountBookElement *book = GetAccountBook().get();
    if (*id == GUID_ProviderDealings) {
        // The dealings need both rights, the purchases just the first: a user without
        // GUID_PayMoneyAuthority can still open the purchase list.
        if (BookUserHoldsAll(book, {{GUID_InStoreRoomAuthority, 0}, {GUID_PayMoneyAuthority, 0}}))
            element = NewRecordLedger(static_cast<IProviderElement *>(this), *id);
    } else if (*id == GUID_ProviderPurchases) {
        if (BookUserHoldsAll(book, {{GUID_InStoreRoomAuthority, 0}}))
            element = NewRecordLedger(static_cast<IProviderElement *>(this), *id);
    }
    return S_OK;
}

// ---- TProviderFolder ----------------------------------------------------------------------------

QString TProviderFolder::GetChildItemCountSQL()
{
    // The condition has to stay the same as in GetChildItemsSQL, or the count would not fit the
    // rows read.
    return Format(QStringLiteral("select Count(*) From EProvider where PathIID =%0:s;"),
                  {GuidToSQL(GetID())});
}

QString TProviderFolder::GetChildItemsSQL()
{
    // Higher Frequency comes first, so a provider marked 1000 by SetAsDefault stands above those
    // with 0; equal ones follow from the oldest to the newest.
    return Format(
        QStringLiteral(
            "select IID,PathIID,Status,Comments,EstablishTime,ModifiedTime, SerialCode,ProviderName,"
            "Spokesman_Name,Address,Phone,ZIP,Fax,Email,TaxCode,Bankofdeposit,Acount,PayAble From "
            "EProvider where PathIID =%0:s Order by Frequency DESC,  EstablishTime Asc;"),
        {GuidToSQL(GetID())});
}

QString TProviderFolder::GetChildFoldersSQL()
{
    return Format(
        QStringLiteral("select IID,PathIID,FolderName,Comments,EstablishTime From EProviderFolder where "
                       "PathIID =%0:s;"),
        {GuidToSQL(GetID())});
}

Ref<TDBBaseElement> TProviderFolder::NewRow()
{
    return Ref<TDBBaseElement>(make<TAdvProviderElement>().get());
}

Ref<TMasterDataFolder> TProviderFolder::NewSubFolder()
{
    // Subfolders are of the same class, so the same SQL serves each level of the tree.
    return Ref<TMasterDataFolder>(make<TProviderFolder>().get());
}

Ref<IInterface> TProviderFolder::LookUpFolder(IZqAccountBookElement *book, const Guid &id)
{
    return book->GetProviderFolder(id, identityOf());
}

HResult TProviderFolder::SetRecordFrequency(IInterface *record, int weight)
{
    // A record that does not answer IProviderElement gives E_FAIL and nothing is set.
    Ref<IProviderElement> p = query<IProviderElement>(record);
    return p ? p->SetFrequency(weight) : E_FAIL;
}

} // namespace zq
