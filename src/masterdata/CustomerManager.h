#pragma once
// The customer tree: a customer as a list row (22 columns, receivables), the customer folders
// of ECustomerFolder and their root "客户".
#include "Customer.h"
#include "MasterFolder.h"

namespace zq {

class TAdvCustomerElement : public TCustomerElement, public IListItemEx, public ISyntax
{
    ZQ_INTERFACES(TCustomerElement, IListItemEx, ISyntax)
public:
    Guid GetID() override { return TCustomerElement::GetID(); }
    int GetColCount() override { return 22; }
    QString GetColCaption(int column) override;
    QVariant GetColValue(int column) override;
    int GetColumnHidden(int column) override;
    int GetColFlags(int column) override;
    // "folders[...]": the statement of dealings or the issue ledger, by the user's rights.
    HResult Resolve(const QString &component, Ref<IInterface> &element) override;
    uint32_t GetAccessTick() override { return 0; }
    QString className() const override { return QStringLiteral("TAdvCustomerElement"); }

    // 共计应收 and 已收 as the list shows them: an amount, or "Err" when the query failed.
    QVariant GetTotalReceivableValue();
    QVariant GetReceivedValue();

private:
    QVariant computeTotalReceivable();
    QVariant computeReceived();
};

class TCustomerFolder : public TMasterDataFolder
{
public:
    TCustomerFolder() : TMasterDataFolder(QStringLiteral("ECustomerFolder"), GUID_ModuleCustomer) {}

    QString GetChildItemCountSQL() override;
    QString GetChildItemsSQL() override;
    QString GetChildItemTypeCaption() override { return QStringLiteral("客户"); }
    QString GetChildFoldersSQL() override;
    QString className() const override { return QStringLiteral("TCustomerFolder"); }

protected:
    bool IsRecord(IInterface *element) override { return bool(query<ICustomerElement>(element)); }
    QString RecordTable() override { return QStringLiteral("ECustomer"); }
    Ref<TDBBaseElement> NewRow() override;
    Ref<TMasterDataFolder> NewSubFolder() override;
    Ref<IInterface> LookUpFolder(IZqAccountBookElement *book, const Guid &id) override;
    QString OrderTaskCaption() override { return QStringLiteral("保存客户目录顺序"); }
    QString OrderStepText() override { return QStringLiteral("正在设置客户顺序..."); }
    HResult SetRecordFrequency(IInterface *record, int weight) override;
};

// The root of a counterpart tree as a row of the organisation folder: "名称" and "类型".
template <class Folder> class TCounterpartManager : public Folder, public IListItemEx
{
    ZQ_INTERFACES(Folder, IListItemEx)
public:
    Guid GetID() override { return Folder::GetID(); }
    int GetColCount() override { return 2; }
    QString GetColCaption(int column) override
    {
        return column == 0 ? QStringLiteral("名称") : column == 1 ? QStringLiteral("类型") : QString();
    }
    QVariant GetColValue(int column) override
    {
        return column == 0 ? this->GetCaption() : column == 1 ? QStringLiteral("文件夹") : QString();
    }
    int GetColumnHidden(int column) override { return column == 0 || column == 1 ? 0 : -1; }
    int GetColFlags(int) override { return RowFlags; }

protected:
    int RowFlags = 0x1000000;
};

class TCustomerManager : public TCounterpartManager<TCustomerFolder>
{
public:
    TCustomerManager() { this->becomeRoot(); }
    QString GetCaption() override { return QStringLiteral("客户"); }
    QString GetTypeCaption() override { return QStringLiteral("管理器"); }
    QString className() const override { return QStringLiteral("TCustomerManager"); }
};

} // namespace zq
