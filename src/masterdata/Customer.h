#pragma once
// A customer (客户): its record in ECustomer, its list row, its page, its price rule and its
// receivables. Folders, the tree root and everything else of the record come from the shared
// record kind.
#include "MasterRecord.h"

namespace zq {

const TRecordKind &CustomerKind();

class TCustomerElement : public TCounterpartRecord<ICustomerElement, ILinkManElement, IPictureElement>
{
    using Base = TCounterpartRecord<ICustomerElement, ILinkManElement, IPictureElement>;

public:
    explicit TCustomerElement(bool listRow = false) : Base(CustomerKind(), listRow) {}

    QString GetCustomerName() override { return GetName(); }
    QString GetTaxCode() override { return Text(QStringLiteral("TaxCode")); }
    QString GetBankOfDeposit() override { return Text(QStringLiteral("Bankofdeposit")); }
    QString GetBankAccount() override { return Text(QStringLiteral("Acount")); }
    int GetPriceRate() override { return Int(QStringLiteral("PriceRate")); }
    int GetPriceStyle() override { return Int(QStringLiteral("PriceStyle")); }
    Currency GetTotalReceivable() override { return TotalOwed(); }
    Currency GetOpeningReceivable() override { return Money(QStringLiteral("ReceiveAble")); }
    Currency GetReceivableBalance() override { return OpenBalance(); }
    QString GetPriceStyleText() override;
    QString GetImgURL() override { return Text(QStringLiteral("ImgURL")); }
    QString GetContactEmail() override { return Text(QStringLiteral("Email")); }

protected:
    QVariant DerivedValue(TDerived derived) override;
};

// The customer as a row of the customer folders: 22 columns, receivables, and the links of its
// page to the statement of dealings and the issue ledger.
class TAdvCustomerElement : public TCustomerElement
{
public:
    TAdvCustomerElement() : TCustomerElement(true) {}
};

// The customer of that GUID read from the book; null when it cannot be loaded.
Ref<ICustomerElement> LoadCustomer(ISqlAccountBookElement *book, const Guid &id);

} // namespace zq
