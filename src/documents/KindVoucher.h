#pragma once
// A stored document of one kind in its own table: its path, page, sum, rights item and the
// statements every kind builds the same way on its table (existence, optimistic check, recheck,
// uncheck, delete).
#include <memory>

#include "framework/comm/Html.h"
#include "framework/opclass/DBVoucher.h"
#include "framework/opclass/DocumentPrint.h"

namespace zq {

// The short date text of a date (the lists' and pages' date form).
QString DateText(const TDateTime &value);
// Markup that goes into a page as it is (links and tables built by the program itself).
QVariant PageMarkup(const QString &html);

class TKindVoucher : public TDBVoucher,
                     public IVoucherElement,
                     public IHtmlPage,
                     public ISumAble,
                     public IAuthorityAble,
                     public IHoldMenuAble,
                     public IVoucherPrintSource
{
    ZQ_FORWARD_IINTERFACE(TDBVoucher)
protected:
    // A kind that prints answers IPrintAble (and IPrintLayerAble with a frame) through its print
    // operation object.
    bool getInterface(const Guid &iid, void **out) override;

public:
    Guid GetID() override { return TDBVoucher::GetID(); }
    void SetID(const Guid &id) override { TDBVoucher::SetID(id); }
    QString GetCaption() override { return TDBVoucher::GetCaption(); }
    QString GetHint() override { return TDBVoucher::GetHint(); }
    QString GetTypeCaption() override = 0;
    int GetStatus() override { return TDBVoucher::GetStatus(); }

    // ---- What each kind tells ------------------------------------------------------------------
    // The kind's manager: rights item, document type and first component of the path.
    virtual Guid GetManagerID() = 0;
    QString GetTableName() override = 0;
    // How the kind prints; null: it prints only as its page.
    virtual const TVoucherPrintKind *PrintKind() { return nullptr; }

    // ---- Printing --------------------------------------------------------------------------------
    // The own company's caption followed by the type caption.
    QString DefaultPrintTitle() override;
    TVoucherPrintContent GetPrintContent(const TVoucherPrintOptions &) override { return {}; }
    // Null for a kind that does not print.
    TVoucherPrintOP *PrintOp();

    // ---- IVoucherElement / IHrefElement ---------------------------------------------------------
    QString GetHref() override;
    QString GetImageURL() override { return QStringLiteral("res://kestromaui.dll/AGREEMENTELEMENT.BMP"); }
    QString GetSN() override { return SN; }
    double GetVrDate() override { return VrDate.value; }
    QString GetComments() override { return Comments; }
    QString GetCreatorName() override { return TDBVoucher::GetCreatorName(); }
    double GetCreateTime() override { return TDBVoucher::GetCreateTime(); }
    Guid GetCreatorID() override { return TDBVoucher::GetCreatorID(); }
    QString GetPageHtml() override { return GetViewContent().toString(); }
    Guid GetVoucherTypeID() override { return GetManagerID(); }
    Guid GetAuthorityID() override { return GetManagerID(); }
    int GetActionRightBit(int action) override { return TDBVoucher::GetActionRightBit(action); }
    QString GetHoldKey() override { return className(); }

    // ---- Statements on the kind's table ---------------------------------------------------------
    QString GetExistsCountSQL() override;
    QString GetUnchangedCountSQL() override;
    QString GetDeleteSQL() override;
    // Only a posted document is rechecked.
    QString GetRecheckSQL() override;
    QString GetUncheckSQL() override;
    HResult CheckExists(ISqlDataConn *conn, bool &exists) override;

    // The next number of the business day in another table, without touching this document's
    // own automatic number.
    QString NextNumberIn(const QString &table);
    // The statement that logs the creation of a generated document by the logged-in user.
    QString NewLogSQLFor(const Guid &id);
    QString MoneyToSQL(const Currency &value) { return value.toString(); }
    QString className() const override { return QStringLiteral("TKindVoucher"); }

protected:
    QString statusUpdate(int to, int from);

private:
    std::unique_ptr<TVoucherPrintOP> printOp_;
};

} // namespace zq
