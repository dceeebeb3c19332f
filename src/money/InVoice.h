#pragma once
// Sales invoices (销项发票, issued to a customer) and purchase invoices (进项发票, received from a
// provider or another unit): stand-alone records that touch neither stock nor money. Both kinds
// are one shape, told by a descriptor: the table, the counterpart, the handler, the captions and
// the columns of their list rows. A new invoice is stored posted; a stored one is never
// rewritten, only rechecked, unchecked, voided (while posted) or reversed by a red copy.
#include "documents/KindVoucher.h"
#include "framework/comm/DocumentIntf.h"
#include "framework/comm/MasterDataIntf.h"
#include "framework/comm/ActionIntf.h"

namespace zq {

class TInvoiceVoucher;

struct TInvoiceKind
{
    bool Purchase;        // counterpart of any kind (Organ_IID, Organ_Type) and a handler
    QString Table;        // VOutInVoice / VInInVoice
    QString TypeCaption;  // 销项发票 / 进项发票
    QString PageName;     // OutInVoice.htm / InInVoice.htm
    QString ClassName;    // TOutInVoiceElement: the hold key and the print settings' name
    QString DateHoldItem; // 保持销项时间 / 保持收票时间
    Guid Manager;         // document type, rights item, first path component
    TVoucherPrintKind Print;
    TColumnTable<TInvoiceVoucher> Row; // the list rows' own columns
    int SortColumn;                    // the date column of the rows
};

const TInvoiceKind &OutInVoiceKind();
const TInvoiceKind &InInVoiceKind();

// The header columns of an invoice kind.
const TDocColumns &InvoiceColumns(const TInvoiceKind &kind);

class TInvoiceVoucher : public TKindVoucher
{
public:
    explicit TInvoiceVoucher(const TInvoiceKind &kind) : kind_(kind) {}

    // The number, the counterpart and the buyer's data, the amount and the type are cleared;
    // the purpose and the remark stay for the next entry (and the purchase side's handler and
    // counterpart kind).
    void ClearFields() override;
    const TDocColumns &Columns() override { return InvoiceColumns(kind_); }
    // A stored invoice is never rewritten.
    QList<TBoundStatement> GetUpdateSQL() override { return {}; }
    QList<TBoundStatement> GetInvalidateSQL() override;
    // Marks the invoice reversed and stores its red copy: same number and counterpart, the
    // amount negated, dated on the business date, with its creation log row.
    QList<TBoundStatement> GetRedSQL() override;
    Ref<IEditDialog> CreateEditor() override;
    QString GetTypeCaption() override { return kind_.TypeCaption; }
    QVariant GetViewContent() override;
    Currency GetSum() override { return Amount; }
    // Posted: void, recheck, red; rechecked: uncheck, red; drafts as every kind; nothing else.
    int GetActionsForStatus(int status) override;

    Guid GetManagerID() override { return kind_.Manager; }
    QString GetTableName() override { return kind_.Table; }
    QString GetHoldKey() override { return kind_.ClassName; }
    QString GetHoldItemCaption(int index) override;
    bool GetHoldItemDefault(int index) override { return index == 1; }
    int GetHoldItemCount() override { return 3; }
    // Bit 2 keeps the counterpart (its data is looked up again in the form).
    void ResetForNew(int holdFlags) override;
    // Printed as the other documents: title, the counterpart and number on the header line, the
    // invoice's items as the table, the total in capitals, the remark.
    const TVoucherPrintKind *PrintKind() override { return &kind_.Print; }
    TVoucherPrintContent GetPrintContent(const TVoucherPrintOptions &options) override;

    ZQ_OWN_COLUMN_TABLE()
    const TColumnTable<TInvoiceVoucher> &ListColumns() { return kind_.Row; }

    void AssignTo(TInvoiceVoucher *dest);
    const TInvoiceKind &Kind() const { return kind_; }
    // The customer of a sales invoice, the counterpart of a purchase invoice; null when none.
    Ref<IHrefElement> GetCounterpart();
    QString CounterpartAnchor();
    // "增值税", "普通发票" or empty.
    QString TypeText() const;
    QString className() const override { return kind_.ClassName; }

    Guid CounterpartIID; // Cust_IID / Organ_IID
    int Organ_Type = 0;
    QString Cust_Name, Cust_Address, Cust_Phone, Cust_taxCode, Cust_Bankofdeposit, Cust_Acount;
    Currency Amount;
    QString UseFor;
    int InvoiceType = 0;
    QString EmployeeName;

private:
    const TInvoiceKind &kind_;
    Ref<IHrefElement> counterpart_;
    Guid counterpartOf_;
    int counterpartType_ = -1;
};

class TOutInVoiceElement : public TInvoiceVoucher
{
public:
    TOutInVoiceElement() : TInvoiceVoucher(OutInVoiceKind()) {}
    Guid &Cust_IID = CounterpartIID;
};

class TInInVoiceElement : public TInvoiceVoucher
{
public:
    TInInVoiceElement() : TInvoiceVoucher(InInVoiceKind()) {}
    Guid &Organ_IID = CounterpartIID;
};

// The search hits: the common document columns.
template <class Base> class TSrchInvoice : public Base
{
public:
    ZQ_SEARCH_COLUMNS()
    QVariant GetOwnColValue(int c) override
    {
        return SearchColValue(this, this->Cust_Name, this->Kind().Purchase ? this->EmployeeName : QString(),
                              this->UseFor, this->Amount, c);
    }
};

class TAdvOutInVoiceElement : public TOutInVoiceElement
{
};
class TAdvInInVoiceElement : public TInInVoiceElement
{
};
class TSrchOutInVoiceElement : public TSrchInvoice<TOutInVoiceElement>
{
};
class TSrchInInVoiceElement : public TSrchInvoice<TInInVoiceElement>
{
};

} // namespace zq
