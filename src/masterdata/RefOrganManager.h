/*
 * Declares the folder of the other-unit tree and the manager that serves as its root. The folder
 * adapts the general master-data folder to one pair of tables: it names the record table,
 * recognises a record by its interface, and makes the rows and subfolders. The manager builds on
 * that folder type and replaces the captions.
 */
#pragma once
// The tree of other business units: the folders of ERefOrganFolder and their root "其他单位".
#include "CustomerManager.h"
#include "RefOrgan.h"

namespace zq {

// Marks a folder of the other-unit tree for the book's folder cache.
struct IRefOrganFolder : IInterface
{
    ZQ_IID(IInterface, "{FC7335B9-0702-46F9-9211-FBC59EA8CB5C}")
};

class TRefOrganFolder : public TMasterDataFolder, public IRefOrganFolder
{
    ZQ_INTERFACES(TMasterDataFolder, IRefOrganFolder)
public:
    TRefOrganFolder() : TMasterDataFolder(QStringLiteral("ERefOrganFolder"), GUID_ModuleRefOrgan) {}

    QString GetChildItemsSQL() override;
    QString GetChildItemTypeCaption() override { return QStringLiteral("其他单位"); }
    QString GetChildFoldersSQL() override;
    QString className() const override { return QStringLiteral("TRefOrganFolder"); }

protected:
    bool IsRecord(IInterface *element) override { return bool(query<IRefOrganElement>(element)); }
    QString RecordTable() override { return QStringLiteral("ERefOrgan"); }
    Ref<TDBBaseElement> NewRow() override;
    Ref<TMasterDataFolder> NewSubFolder() override;
    Ref<IInterface> LookUpFolder(IZqAccountBookElement *book, const Guid &id) override;
    // The folder's statements read no Frequency, so there is no weight to save. The empty order
    // texts, E_NOTIMPL and the false below belong together and agree with the flags cleared in
    // RefOrganKind.
    QString OrderTaskCaption() override { return {}; }
    QString OrderStepText() override { return {}; }
    HResult SetRecordFrequency(IInterface *, int) override { return E_NOTIMPL; }
    bool OffersImportAndOrder() override { return false; }
};

class TRefOrganManager : public TCounterpartManager<TRefOrganFolder>
{
public:
    TRefOrganManager()
    {
        this->becomeRoot();
        RowFlags = 0;
    }
    QString GetCaption() override { return QStringLiteral("其他单位"); }
    QString GetTypeCaption() override { return QStringLiteral("管理器"); }
    QString className() const override { return QStringLiteral("TRefOrganManager"); }
};

} // namespace zq
