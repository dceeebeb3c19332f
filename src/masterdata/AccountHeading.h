#pragma once
// Income and expense headings (资金科目): one table, EAccountHeading, told apart by Direction,
// each direction filed in a folder tree of its own (EIncomeHeardingFolder, EChargeHeadingFolder)
// under the roots "收入科目" and "支出科目", which the node "资金科目" holds side by side. A
// heading takes its direction from the tree it was made in and never changes it; the fund
// vouchers copy it. Headings share the fund vouchers' rights item.
#include "MasterRecord.h"
#include "framework/comm/DocumentIntf.h"

namespace zq {

// Mark the folders of the two trees for the book's folder caches.
struct IIncomeHeadingFolder : IInterface
{
    ZQ_IID(IInterface, "{A28CD545-43FA-4D12-AE82-92A1D9147518}")
};
struct IChargeHeadingFolder : IInterface
{
    ZQ_IID(IInterface, "{A3A5E72D-F930-4ECD-A253-A527F2740B1C}")
};

const TRecordKind &IncomeHeadingKind();
const TRecordKind &ChargeHeadingKind();
inline const TRecordKind &HeadingKind(bool income)
{
    return income ? IncomeHeadingKind() : ChargeHeadingKind();
}

class TAccountHeadingElement : public TMasterRecord, public IAccountHeadingElement, public IHrefElement
{
    ZQ_INTERFACES(TMasterRecord, IAccountHeadingElement, IHrefElement)
public:
    explicit TAccountHeadingElement(const TRecordKind &kind, bool listRow = false)
        : TMasterRecord(kind, listRow)
    {}

    Guid GetID() override { return TMasterRecord::GetID(); }
    QString GetCaption() override { return GetName(); }
    QString GetTypeCaption() override { return TMasterRecord::GetTypeCaption(); }
    QString GetHref() override { return Href(); }
    QString GetImageURL() override { return Kind().ImageURL; }

    QString GetHeadingName() override { return Text(QStringLiteral("HeadingName")); }
    int GetDirection() override { return Value(QStringLiteral("Direction")).toBool() ? 1 : 0; }
    // "收入 - name" or "支出 - name".
    QString GetName() override;
    QString GetHint() override { return GetSearchText(); }
    QString GetSearchText() override;
    int GetImageIndexOf() override { return GetDirection() ? 0 : 1; }
    Ref<IEditDialog> CreateEditor() override;

    // The next number of a heading of this direction: the count of such headings + 1, five
    // digits. Empty when the count cannot be read.
    QString NextSerialCode();

protected:
    QVariant DerivedValue(TDerived derived) override;
};

// The heading of that GUID read from the book with the kind of its direction; null when there is
// no such row.
Ref<IInterface> LoadAccountHeading(ISqlAccountBookElement *book, const Guid &id);

} // namespace zq
