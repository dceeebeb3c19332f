/*
 * Supplies the customer rows of a folder's list and the statements that fill the folder. A row
 * answers for its cells by a fixed column number from 0 to 21, and caption, value, visibility and
 * flags must agree on what each number means. The total and received amounts are computed through
 * the row's smart buffer, and the ledger links open only for a user who holds the rights. The
 * folder selects customers and subfolders by its own GUID and makes the empty objects for them.
 */
#include "CustomerManager.h"

#include "accountbook/zqAuthority.h"
#include "framework/comm/CellText.h"
#include "framework/comm/ElementPath.h"
#include "framework/comm/Format.h"

namespace zq {

// ---- TAdvCustomerElement ------------------------------------------------------------------------

QString TAdvCustomerElement::GetColCaption(int column)
{
    // The order here fixes the column numbers. A new column also needs its case in GetColValue,
    // its entry in GetColumnHidden, the 22 raised in the three functions that test it, and a look
    // at the range 9 to 11 in GetColFlags.
    static const char *const captions[22] = {"客户名称", "编号", "联系人",   "电话",     "地址",     "邮编",
                                             "传真",     "邮件", "报价方式", "期初应收", "共计应收", "已收",
                                             "授信额度", "路径", "开户行",   "账号",     "税号",     "图释",
                                             "备注",     "类型", "建立时间", "修改时间"};
    return column >= 0 && column < 22 ? QString::fromUtf8(captions[column]) : QString();
}

// The opening receivable is added to what the documents give: 300 from documents and 50 opening
// make 350. S_FALSE leaves the opening amount alone, 50. A failure shows "Err" instead of a
// number, so that it cannot be taken for a real balance.
QVariant TAdvCustomerElement::computeTotalReceivable()
{
    Currency amount;
    switch (GetDocumentReceivable(amount)) {
    case S_OK:
        return QVariant::fromValue(amount + ReceiveAble);
    case S_FALSE:
        return QVariant::fromValue(ReceiveAble);
    default:
        return QStringLiteral("Err");
    }
}

// Unlike the total, this leaves the opening amount out, so S_FALSE means zero. That zero is a
// plain integer, not a Currency; code reading the cell has to accept both, and the text "Err".
QVariant TAdvCustomerElement::computeReceived()
{
    Currency amount;
    switch (GetReceivedAmount(amount)) {
    case S_OK:
        return QVariant::fromValue(amount);
    case S_FALSE:
        return 0;
    default:
        return QStringLiteral("Err");
    }
}

// Hands the computation to the buffer as a member pointer and does not call it here. Column 10
// takes its value by this way, and column 11 likewise through GetReceivedValue.
QVariant TAdvCustomerElement::GetTotalReceivableValue()
{
    return GetSmartBuff().GetVariant(this, &TAdvCustomerElement::computeTotalReceivable);
}

QVariant TAdvCustomerElement::GetReceivedValue()
{
    return GetSmartBuff().GetVariant(this, &TAdvCustomerElement::computeReceived);
}

// The case numbers follow the captions. Amounts and times are wrapped with fromValue because
// QVariant has no constructor for these types. A number out of range gives an empty text, which is
// still a valid QVariant.
QVariant TAdvCustomerElement::GetColValue(int column)
{
    switch (column) {
    case 0:
        return CustomerName;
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
        return GetPriceStyleText();
    case 9:
        return QVariant::fromValue(ReceiveAble);
    case 10:
        return GetTotalReceivableValue();
    case 11:
        return GetReceivedValue();
    case 12:
        return QVariant::fromValue(MaxReceiveAble);
    case 13:
        return GetPathText();
    case 14:
        return Bankofdeposit;
    case 15:
        return Acount;
    case 16:
        return TaxCode;
    case 17:
        return ImgURL;
    case 18:
        return Comments;
    case 19:
        return GetTypeCaption();
    case 20:
        return QVariant::fromValue(EstablishTime);
    case 21:
        return QVariant::fromValue(ModifiedTime);
    default:
        return QString();
    }
}

// Returns 0 for a shown column and -1 for a hidden one or a number out of range: column 7, the
// mail, gives 0 and column 8, the price rule, gives -1.
int TAdvCustomerElement::GetColumnHidden(int column)
{
    static const bool shown[22] = {true,  true,  true,  true, true, true, true,  true, false, false, false,
                                   false, false, false, true, true, true, false, true, false, false, false};
    return column >= 0 && column < 22 && shown[column] ? 0 : -1;
}

int TAdvCustomerElement::GetColFlags(int column)
{
    if (column < 0 || column >= 22)
        return 0;
    // Columns 9 to 11 are the opening, total and received amounts, which can be summed. The credit
    // limit in column 12 is an amount too but is flagged as text and so stays out of the sums.
    CellFlags flags = column >= 9 && column <= 11 ? cfCurrency | cfSummable : cfText;
    if (GetStatus() == -1)
        flags |= cfGrayText;
    return int(flags);
}

// Finds the ledger that a link of the row leads to. The result is S_OK in every case; a null
// element tells that the component names no known ledger or that the user lacks a right, so
// callers have to test the element and not the code.
HResult TAdvCustomerElement::Resolve(const QString &component, Ref<IInterface> &element)
{
    element = nullptr;
    // The keyword is looked for in the upper-case copy, so the case in which a link is written
    // does not matter.
    const QString upper = component.toUpper();
    if (!upper.contains(FoldersKeyword))
        return S_OK;
    const auto id = ComponentGuid(upper);
    if (!id)
        return S_OK;
    IAdoAccountBookElement *book = GetAccountBook().get();
    // The statement of dealings needs the rights for both goods issues and receipts of money; the
    // issue ledger below needs the first alone. A user with only that one still opens the issue
    // ledger.
    if (*id == GUID_CustomerDealings) {
        if (BookUserHoldsAll(book, {{GUID_OutStoreRoomAuthority, 0}, {GUID_ReceiveMoneyAuthority, 0}}))
            element = NewRecordLedger(static_cast<ICustomerElement *>(this), *id);
    } else if (*id == GUID_CustomerIssueLedger) {
        if (BookUserHoldsAll(book, {{GUID_OutStoreRoomAuthority, 0}}))
            element = NewRecordLedger(static_cast<ICustomerElement *>(this), *id);
    }
    return S_OK;
}

// ---- TCustomerFolder ----------------------------------------------------------------------------

QString TCustomerFolder::GetChildItemCountSQL()
{
    // Counts with the same condition as GetChildItemsSQL, so the number matches the rows listed.
    // Customers in subfolders are not included.
    return Format(QStringLiteral("select Count(*) From ECustomer where PathIID =%0:s;"),
                  {GuidToSQL(GetID())});
}

// Sorts by Frequency, highest first, and customers of equal frequency by age, oldest first: with
// frequencies 0, 5 and 0 the 5 leads and the two others follow in the order they were established.
QString TCustomerFolder::GetChildItemsSQL()
{
    return Format(
        QStringLiteral(
            "select IID,PathIID,Status,Comments,EstablishTime,ModifiedTime, SerialCode,CustomerName,"
            "Spokesman_Name,Address,Phone,ZIP,Fax,Email,TaxCode,Bankofdeposit,Acount,PriceRate,"
            "PriceStyle,MaxReceiveAble,ReceiveAble,ImgURL From ECustomer where PathIID =%0:s Order "
            "by Frequency DESC, EstablishTime Asc;"),
        {GuidToSQL(GetID())});
}

QString TCustomerFolder::GetChildFoldersSQL()
{
    return Format(
        QStringLiteral("select IID,PathIID,FolderName,Comments,EstablishTime From ECustomerFolder where "
                       "PathIID =%0:s;"),
        {GuidToSQL(GetID())});
}

Ref<TDBBaseElement> TCustomerFolder::NewRow()
{
    return Ref<TDBBaseElement>(make<TAdvCustomerElement>().get());
}

// A subfolder is of the same class, so its own customers and folders are read by the same
// statements at any depth.
Ref<TMasterDataFolder> TCustomerFolder::NewSubFolder()
{
    return Ref<TMasterDataFolder>(make<TCustomerFolder>().get());
}

Ref<IInterface> TCustomerFolder::LookUpFolder(IZqAccountBookElement *book, const Guid &id)
{
    return book->GetCustomerFolder(id, identityOf());
}

// A record that is not a customer gives E_FAIL; otherwise the result of SetFrequency is passed on
// as it is.
HResult TCustomerFolder::SetRecordFrequency(IInterface *record, int weight)
{
    Ref<ICustomerElement> c = query<ICustomerElement>(record);
    return c ? c->SetFrequency(weight) : E_FAIL;
}

} // namespace zq
