#pragma once
// The part tree: a part as a list row (the listed columns of WareTable(), prices withheld by
// the price rights), the part folders of EWareFolder and their root, the parts manager "配件目录".
#include "MasterFolder.h"
#include "Ware.h"

namespace zq {

// A price guide for a part from its page (guide of no counterpart and no document kind).
inline constexpr const char *PriceGuideKeyword = "PRICEGUIDE";

class TAdvWareElement : public TWareElement, public IListItemEx, public ISyntax
{
    ZQ_INTERFACES(TWareElement, IListItemEx, ISyntax)
public:
    Guid GetID() override { return TWareElement::GetID(); }
    int GetColCount() override;
    QString GetColCaption(int column) override;
    QVariant GetColValue(int column) override;
    int GetColumnHidden(int column) override;
    int GetColFlags(int column) override;
    // "folders[ledger]" the part's stock ledger, "priceguide" its price guide.
    HResult Resolve(const QString &component, Ref<IInterface> &element) override;
    uint32_t GetAccessTick() override { return 0; }
    QString className() const override { return QStringLiteral("TAdvWareElement"); }

private:
    // The table's column at that place of the list row; null past it.
    static const TWareColumn *listColumn(int column);
    // Whether the user holds the right that shows the column's cells.
    bool shown(const TWareColumn &column);
};

// A folder of parts. Its list keeps the parts' search texts made from their rows, without making
// every part.
class TWareFolder : public TMasterDataFolder, public IStoredSearchText
{
    ZQ_INTERFACES(TMasterDataFolder, IStoredSearchText)
public:
    TWareFolder() : TMasterDataFolder(QStringLiteral("EWareFolder"), GUID_ModuleWare) {}
    bool StoredSearchText(const TStoredRows &rows, int row, QString &text) override
    {
        return WareSearchTextOf(rows, row, text);
    }

    TBoundStatement GetChildItemCountSQL() override;
    TBoundStatement GetChildItemsSQL() override;
    QString GetChildItemTypeCaption() override { return QStringLiteral("配件"); }
    TBoundStatement GetChildFoldersSQL() override;
    QString className() const override { return QStringLiteral("TWareFolder"); }

protected:
    bool IsRecord(IInterface *element) override { return bool(query<IWareElement>(element)); }
    QString RecordTable() override { return QStringLiteral("Eware"); }
    Ref<TDBBaseElement> NewRow() override;
    Ref<TMasterDataFolder> NewSubFolder() override;
    Ref<IInterface> LookUpFolder(IZqAccountBookElement *book, const Guid &id) override;
    QString OrderTaskCaption() override { return QStringLiteral("保存配件目录顺序"); }
    QString OrderStepText() override { return QStringLiteral("正在设置配件顺序..."); }
    bool CollectBackwards() override { return false; }
    HResult SetRecordFrequency(IInterface *record, int weight) override;

private:
    // The statement with this folder's GUID bound to $1.
    TBoundStatement withFolderID(const QString &sql);
};

class TWareManager : public TWareFolder
{
public:
    TWareManager() { becomeRoot(); }
    QString GetCaption() override { return QStringLiteral("配件目录"); }
    QString GetTypeCaption() override { return QStringLiteral("管理器"); }
    QString className() const override { return QStringLiteral("TWareManager"); }
};

} // namespace zq
