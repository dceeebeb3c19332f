/*
 * Supplies the factories through which master data is created and loaded by module GUID, so that
 * callers need not know the concrete classes. A static table maps a module to functions for its
 * root, records and folders, and the installed callbacks look the module up there and run the
 * matching function. A look-up callback answers a null reference when the module is unknown or its
 * entry has no function for the request. The table's record and folder functions make blank
 * objects; the callbacks then attach the book and, for a load, the ID before the database is read.
 */
#include "MasterDataInstall.h"

#include "AccountHeading.h"
#include "Customer.h"
#include "MyCompany.h"
#include "OrganManager.h"
#include "Provider.h"
#include "RefOrgan.h"
#include "StoreRoom.h"
#include "WareManager.h"
#include "framework/comm/MasterDataServices.h"

namespace zq {

namespace {

// Book and ID go in before Load, which has to know where to read and which row. The record is
// returned even when the read failed, so a caller must test loaded and not the reference.
Ref<IInterface> loadRecord(Ref<TDBBaseElement> record, ISqlAccountBookElement *book, const Guid &id,
                           bool &loaded)
{
    record->SetAccountBook(book);
    record->SetID(id);
    loaded = record->SqlOp()->Load() == S_OK;
    return identity(static_cast<IViewElement *>(record.get()));
}

// Unlike loadRecord, a folder that cannot be read gives a null reference, so no separate flag is
// needed.
Ref<IInterface> loadFolder(Ref<TMasterDataFolder> folder, ISqlAccountBookElement *book, const Guid &id)
{
    folder->SetAccountBook(book);
    folder->SetID(id);
    if (folder->GetSqlSynchronization()->Synchronize(0, nullptr) != S_OK)
        return {};
    return identity(static_cast<IViewElement *>(folder.get()));
}

// What start-up registers for each module of master data; a kind with a folder tree gets its
// root, its records and its folders from its descriptor.
struct TModuleEntry
{
    Guid Module;
    // Null when the entry brings its own functions. The pointer is kept for the life of the table,
    // so the descriptor must live as long.
    const TRecordKind *Kind;
    std::function<Ref<IInterface>(ISqlAccountBookElement *book)> NewTop;
    // Left empty in the entry list for a module with a kind; modules() then fills it from the
    // descriptor.
    std::function<Ref<TDBBaseElement>()> NewRecord;
    std::function<Ref<TMasterDataFolder>()> NewFolder;
    // Reads a record when the module's records are not all of one class.
    std::function<Ref<IInterface>(ISqlAccountBookElement *book, const Guid &id, bool &loaded)> Load;
};

const QList<TModuleEntry> &modules()
{
    // Built on the first call and not changed afterwards, which lets entryOf hand out pointers
    // into it.
    static const QList<TModuleEntry> table = [] {
        QList<TModuleEntry> t{
            {GUID_ModuleWare,
             nullptr,
             [](ISqlAccountBookElement *) {
                 Ref<TWareManager> manager = make<TWareManager>();
                 return identity(static_cast<IViewElement *>(manager.get()));
             },
             [] { return Ref<TDBBaseElement>(make<TAdvWareElement>().get()); },
             [] { return Ref<TMasterDataFolder>(make<TWareFolder>().get()); },
             {}},
            {GUID_ModuleOrgan,
             nullptr,
             [](ISqlAccountBookElement *) {
                 Ref<TOrganManager> organ = make<TOrganManager>();
                 return identity(static_cast<ISimpleFolder *>(organ.get()));
             },
             {},
             {},
             {}},
            {GUID_ModuleStoreRoom, &StoreRoomKind(), NewStoreRoomFolder, {}, {}, {}},
            // "资金科目": the two heading trees; a heading is read with the kind of its direction.
            {GUID_AccountHeadingManager,
             nullptr,
             [](ISqlAccountBookElement *) {
                 Ref<TModuleGroupFolder> node = make<TModuleGroupFolder>(
                     GUID_AccountHeadingManager, QStringLiteral("资金科目"),
                     QList<Guid>{GUID_IncomeHeadingManager, GUID_ChargeHeadingManager},
                     QStringLiteral("TAccountHeadingManager"));
                 return identity(static_cast<ISimpleFolder *>(node.get()));
             },
             {},
             {},
             [](ISqlAccountBookElement *book, const Guid &id, bool &loaded) {
                 // The reference itself is the sign of success here: a heading that is not found
                 // gives null and loaded false.
                 Ref<IInterface> heading = LoadAccountHeading(book, id);
                 loaded = bool(heading);
                 return heading;
             }},
        };
        // These kinds share the generic manager and folder classes. The lambdas copy the pointer,
        // because the loop variable is gone by the time they run.
        for (const TRecordKind *kind :
             {&CustomerKind(), &ProviderKind(), &RefOrganKind(), &IncomeHeadingKind(), &ChargeHeadingKind()})
            t.append({kind->Module,
                      kind,
                      [kind](ISqlAccountBookElement *) {
                          Ref<TRecordKindManager> manager = make<TRecordKindManager>(*kind);
                          return identity(static_cast<IViewElement *>(manager.get()));
                      },
                      {},
                      [kind] { return Ref<TMasterDataFolder>(make<TRecordKindFolder>(*kind).get()); },
                      {}});
        // Runs after the append loop so that it covers all entries. The store room entry has a
        // kind but no NewRecord and gets one here; the ware entry has no kind and keeps its own.
        // The lambda copies the kind pointer and holds no reference to the list element.
        for (TModuleEntry &e : t)
            if (e.Kind && !e.NewRecord)
                e.NewRecord = [kind = e.Kind] { return Ref<TDBBaseElement>(kind->NewRecord().get()); };
        return t;
    }();
    return table;
}

const TModuleEntry *entryOf(const Guid &module)
{
    for (const TModuleEntry &e : modules())
        if (e.Module == module)
            return &e;
    return nullptr;
}

} // namespace

void InstallMasterData()
{
    // The callbacks capture nothing: the book comes in with each call, so the installed services
    // are tied to no session.
    TMasterDataServices s;
    s.NewTopElement = [](ISqlAccountBookElement *book, const Guid &module) -> Ref<IInterface> {
        const TModuleEntry *e = entryOf(module);
        return e && e->NewTop ? e->NewTop(book) : Ref<IInterface>();
    };
    s.NewMyCompany = [](ISqlAccountBookElement *book) { return NewMyCompanyElement(book); };
    s.LoadRecord = [](ISqlAccountBookElement *book, const Guid &module, const Guid &id,
                      bool &loaded) -> Ref<IInterface> {
        // Cleared first, so that an unknown module or one without records does not leave the
        // caller's old value standing.
        loaded = false;
        const TModuleEntry *e = entryOf(module);
        // An entry's own Load goes before the general path through NewRecord.
        if (e && e->Load)
            return e->Load(book, id, loaded);
        return e && e->NewRecord ? loadRecord(e->NewRecord(), book, id, loaded) : Ref<IInterface>();
    };
    s.NewRecord = [](ISqlAccountBookElement *book, const Guid &module) -> Ref<IInterface> {
        const TModuleEntry *e = entryOf(module);
        if (!e || !e->NewRecord)
            return {};
        // The record gets its book but no ID, and nothing is read from the database.
        Ref<TDBBaseElement> record = e->NewRecord();
        record->SetAccountBook(book);
        return identity(static_cast<IViewElement *>(record.get()));
    };
    s.LoadFolder = [](ISqlAccountBookElement *book, const Guid &module, const Guid &id,
                      IInterface *) -> Ref<IInterface> {
        const TModuleEntry *e = entryOf(module);
        return e && e->NewFolder ? loadFolder(e->NewFolder(), book, id) : Ref<IInterface>();
    };
    SetMasterDataServices(s);
}

} // namespace zq
