/*
 * Hooks providers into the shared master-data tree by overriding virtual methods of its base
 * classes. The folder class supplies the SQL texts, the test that tells a record from other
 * elements, and the factories for rows and subfolders. The list row answers questions about its
 * cells by column number. The manager is built on the folder class through a template and turns
 * itself into the root when constructed.
 */
#pragma once
// The provider tree: a provider as a list row (19 columns, payables), the provider folders of
// EProviderFolder and their root "供货商".
#include "CustomerManager.h"
#include "Provider.h"

namespace zq {

// Marks a provider folder for the book's folder cache.
struct IProviderFolder : IInterface
{
    ZQ_IID(IInterface, "{282A200C-BA00-46A9-8EA6-A2A3FB0C6BFA}")
};

class TAdvProviderElement : public TProviderElement, public IListItemEx, public ISyntax
{
    ZQ_INTERFACES(TProviderElement, IListItemEx, ISyntax)
public:
    // The base is named outright because an unqualified call would come back to this override and
    // recurse without end.
    Guid GetID() override { return TProviderElement::GetID(); }
    // Bounds the index of the four column methods below to 0 to 18, so a column added to them
    // needs this number raised too.
    int GetColCount() override { return 19; }
    QString GetColCaption(int column) override;
    QVariant GetColValue(int column) override;
    int GetColumnHidden(int column) override;
    int GetColFlags(int column) override;
    // "folders[...]": the statement of dealings or the purchase list, by the user's rights.
    HResult Resolve(const QString &component, Ref<IInterface> &element) override;
    uint32_t GetAccessTick() override { return 0; }
    QString className() const override { return QStringLiteral("TAdvProviderElement"); }
};

class TProviderFolder : public TMasterDataFolder, public IProviderFolder
{
    ZQ_INTERFACES(TMasterDataFolder, IProviderFolder)
public:
    // Folders and records lie in separate tables: this is the folders' table, while RecordTable
    // names the records'.
    TProviderFolder() : TMasterDataFolder(QStringLiteral("EProviderFolder"), GUID_ModuleProvider) {}

    QString GetChildItemCountSQL() override;
    QString GetChildItemsSQL() override;
    QString GetChildItemTypeCaption() override { return QStringLiteral("供货商"); }
    QString GetChildFoldersSQL() override;
    QString className() const override { return QStringLiteral("TProviderFolder"); }

protected:
    // Asks for the interface, not the class, so whatever answers to IProviderElement counts as a
    // record.
    bool IsRecord(IInterface *element) override { return bool(query<IProviderElement>(element)); }
    QString RecordTable() override { return QStringLiteral("EProvider"); }
    Ref<TDBBaseElement> NewRow() override;
    Ref<TMasterDataFolder> NewSubFolder() override;
    Ref<IInterface> LookUpFolder(IZqAccountBookElement *book, const Guid &id) override;
    QString OrderTaskCaption() override { return QStringLiteral("保存供货商目录顺序"); }
    QString OrderStepText() override { return QStringLiteral("设置顺序中"); }
    HResult SetRecordFrequency(IInterface *record, int weight) override;
};

class TProviderManager : public TCounterpartManager<TProviderFolder>
{
public:
    TProviderManager()
    {
        this->becomeRoot();
        // Assigned last, so the zero stands whatever becomeRoot did to the flags.
        RowFlags = 0;
    }
    QString GetCaption() override { return QStringLiteral("供货商"); }
    QString GetHint() override { return QStringLiteral("供货商"); }
    QString GetTypeCaption() override { return QStringLiteral("管理器"); }
    QString className() const override { return QStringLiteral("TProviderManager"); }
};

} // namespace zq
