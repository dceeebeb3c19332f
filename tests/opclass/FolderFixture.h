/*
 * Builds a folder tree with a single root in the test's book and gives the tests helpers to add
 * subfolders and records. SetUp puts in the prompting program, adds the folder column to ESample
 * and inserts the root's row before looking it up. Look-ups by id go through
 * SampleFolder::GetFolder, which keeps one object per id in the shared registry; the helpers fetch
 * their typed pointers from there. Folders point to the registry without owning it while the
 * registry holds Refs to them, so TearDown detaches and drops the folders before the base fixture
 * is torn down.
 */
#pragma once
// The folders' test book: sample folders and records on the base classes, their registry, a
// program that answers the name prompts and an editor that names new records (the tree that follows
// the folders is the window tests', tests/forms/FolderTreeTest.cpp).
#include <map>
#include "support/OpFixture.h"
#include "framework/comm/DialogAnswerer.h"
#include "framework/comm/Format.h"
#include "framework/opclass/DBCollection.h"
#include "framework/opclass/DBPathFolder.h"
#include "framework/comm/CellText.h"

namespace zq::test {

// The program object whose dialog answerer answers the text questions from a queue (empty queue:
// cancelled).
class PromptingProgram : public RecordingProgram, public IProgramDialogs, public IDialogAnswerer
{
    ZQ_INTERFACES(RecordingProgram, IProgramDialogs, IDialogAnswerer)
public:
    bool AnswerText(const QString &caption, const QString &prompt, QString &value, bool &accepted) override
    {
        // Recorded before the answer is written, so the third field is the text the caller
        // proposed.
        asked.push_back({caption, prompt, value});
        // A queued {true, "甲"} answers 甲, {true, null text} accepts the proposal, and {false, ...}
        // declines, as does an empty queue.
        accepted = !inputs.empty() && inputs.front().first;
        if (accepted && !inputs.front().second.isNull())
            value = inputs.front().second;
        // A declined entry is used up too, so the queue advances by one per prompt.
        if (!inputs.empty())
            inputs.pop_front();
        // True says the prompt was dealt with here, even when declined; the user's decision
        // travels in accepted.
        return true;
    }
    bool AnswerMessageBox(const QString &, const QString &, int, int &) override { return false; }
    bool AnswerSelection(IInterface *, const QString &, bool, IInterfaceList *,
                         Ref<IInterfaceList> &) override
    {
        return false;
    }
    // Ignored, so the queue stays in charge of the prompts for the whole test.
    void SetDialogAnswerer(IDialogAnswerer *) override {}
    Ref<IDialogAnswerer> GetDialogAnswerer() override { return Ref<IDialogAnswerer>(this); }

    struct Asked
    {
        QString caption, prompt, proposed;
    };
    std::vector<Asked> asked;
    std::deque<std::pair<bool, QString>> inputs; // a null text keeps the proposal
};

// A sample record filed in a folder, shown as a list row.
class FiledSample : public TSampleRecord, public IListItem
{
    ZQ_INTERFACES(TSampleRecord, IListItem)
public:
    Guid GetID() override { return TSampleRecord::GetID(); }
    TBoundStatement GetInsertSQL() override
    {
        // The sample's insert with the folder it is filed in.
        TBoundStatement insert = TSampleRecord::GetInsertSQL();
        // Works on the text of the base statement: both fragments must occur in it as written, and
        // it must bind exactly seven values so that the folder becomes $8. A change to the
        // sample's insert has to be followed here.
        insert.Sql
            .replace(QStringLiteral("SerialCode) values ("), QStringLiteral("SerialCode,PathIID) values ("))
            .replace(QStringLiteral("$7)"), QStringLiteral("$7,$8)"));
        insert.Values << QVariant::fromValue(PathIID);
        return insert;
    }
    int GetColCount() override { return 2; }
    QString GetColCaption(int c) override { return c == 0 ? QStringLiteral("名称") : QStringLiteral("编号"); }
    // A column past the two gives an invalid QVariant.
    QVariant GetColValue(int c) override
    {
        return c == 0 ? QVariant(Name) : c == 1 ? QVariant(Code) : QVariant();
    }
    Ref<IEditDialog> CreateEditor() override { return nextEditor; }
    // Set by the folder or by the test, since the folder's select does not read it; it must be in
    // place before the record is first saved.
    Guid PathIID;
    // Shared by all records of this class, so a test can choose the editor for a record that the
    // folder has yet to create.
    static inline Ref<IEditDialog> nextEditor;
};

struct FolderRegistry;

// A folder of the sample kind; its look-ups go through one registry per test, as the book's
// folder cache would.
class SampleFolder : public TSpecificDBPathFolder, public IAuthorityAble
{
    ZQ_INTERFACES(TSpecificDBPathFolder, IAuthorityAble)
public:
    // The registry is kept as a bare pointer and has to outlive the folder.
    explicit SampleFolder(FolderRegistry *registry)
        : TSpecificDBPathFolder(QStringLiteral("ECustomerFolder")), registry(registry)
    {}
    Guid GetID() override { return TSpecificDBPathFolder::GetID(); }
    Guid GetAuthorityID() override { return kSampleRight; }
    int GetActionRightBit(int action) override { return TSpecificDBPathFolder::GetActionRightBit(action); }
    QString GetChildItemTypeCaption() override { return QStringLiteral("样品"); }
    // Uses the same condition as GetChildItemsSQL, so that the count and the list agree.
    TBoundStatement GetChildItemCountSQL() override
    {
        return {QStringLiteral("select Count(*) from ESample where PathIID=$1"),
                {QVariant::fromValue(GetID())}};
    }
    TBoundStatement GetChildItemsSQL() override
    {
        return {QStringLiteral("select IID,Status,Comments,EstablishTime,ModifiedTime,SampleName,SerialCode "
                               "from ESample where PathIID=$1 order by SerialCode"),
                {QVariant::fromValue(GetID())}};
    }
    TBoundStatement GetChildFoldersSQL() override
    {
        return {QStringLiteral("select IID,PathIID,FolderName,Comments,EstablishTime from ECustomerFolder "
                               "where PathIID=$1 order by FolderName"),
                {QVariant::fromValue(GetID())}};
    }
    HResult CreateChildItemFromFields(IRecordset *fields, Ref<IInterface> &element) override;
    HResult GetItem(const Guid &id, Ref<IInterface> &element) override;
    HResult CreateNewChildItem(Ref<IInterface> &element) override;
    HResult CreateChildFolderFromFields(IRecordset *fields, Ref<IInterface> &element) override
    {
        // The row supplies just the id. The folder reads its own fields when first looked up, and
        // a folder listed again is the same object as before.
        return GetFolder(Guid::fromStringOrNull(fields->Value(0).toString()), element);
    }
    HResult GetFolder(const Guid &id, Ref<IInterface> &folder) override;
    QString className() const override { return QStringLiteral("SampleFolder"); }

    FolderRegistry *registry;
    Ref<IEditDialog> editor;
};

struct FolderRegistry
{
    Ref<ISqlAccountBookElement> book;
    std::map<Guid, Ref<SampleFolder>> folders;
    // Counts calls to GetFolder, including those for a null id and those the registry answers from
    // memory.
    int lookups = 0;
};

// Takes the book from the registry and not from this folder, so even a folder without a book can
// look others up. A null id or a failed read gives S_FALSE and a null result.
HResult SampleFolder::GetFolder(const Guid &id, Ref<IInterface> &folder)
{
    ++registry->lookups;
    folder = nullptr;
    if (id.isNull())
        return S_FALSE;
    // Indexing creates an empty slot for an unknown id, which is filled only after the folder has
    // been read.
    auto &slot = registry->folders[id];
    if (!slot) {
        auto f = make<SampleFolder>(registry);
        f->SetAccountBook(registry->book.get());
        f->SetID(id);
        if (f->GetSqlSynchronization()->Synchronize(0, nullptr) != S_OK) {
            // Without this the empty slot would remain as an entry with no folder, and TearDown,
            // which calls through each entry, would meet a null.
            registry->folders.erase(id);
            return S_FALSE;
        }
        slot = f;
    }
    folder = identity(static_cast<IViewElement *>(slot.get()));
    return S_OK;
}

HResult SampleFolder::CreateChildItemFromFields(IRecordset *fields, Ref<IInterface> &element)
{
    auto r = make<FiledSample>();
    r->SetAccountBook(GetAccountBook().get());
    r->SetID(Guid::fromStringOrNull(fields->Value(0).toString()));
    for (int i = 1; i < fields->FieldCount(); ++i)
        r->SetFieldValue(i, fields->Value(i));
    r->PathIID = GetID();
    // The fields came with the list's row, so the record is marked as loaded.
    r->SqlOp()->SetState(ssLoaded);
    element = identity(static_cast<IViewElement *>(r.get()));
    return S_OK;
}

HResult SampleFolder::GetItem(const Guid &id, Ref<IInterface> &element)
{
    element = nullptr;
    auto r = make<FiledSample>();
    r->SetAccountBook(GetAccountBook().get());
    r->SetID(id);
    // The record is read here by its id, unlike a list row that arrives with its fields; if that
    // fails, element stays null.
    if (EnsureElementLoaded(static_cast<IViewElement *>(r.get()), nullptr) != S_OK)
        return S_FALSE;
    r->PathIID = GetID();
    element = identity(static_cast<IViewElement *>(r.get()));
    return S_OK;
}

HResult SampleFolder::CreateNewChildItem(Ref<IInterface> &element)
{
    auto r = make<FiledSample>();
    r->SetAccountBook(GetAccountBook().get());
    // Filed before the editor sees it, because the insert binds PathIID.
    r->PathIID = GetID();
    element = identity(static_cast<IViewElement *>(r.get()));
    return S_OK;
}

// An editor that fills in a name and saves, a given number of times.
class NamingEditor : public TInterfacedObject, public IEditDialog
{
    ZQ_INTERFACES(TInterfacedObject, IEditDialog)
public:
    HResult LoadFromElement(IInterface *) override { return S_OK; }
    // Takes the next name from the queue, which must not be empty. An element of another class
    // uses up a name as well, but gets none.
    HResult SaveToElement(IInterface *element) override
    {
        if (auto *r =
                dynamic_cast<FiledSample *>(static_cast<IViewElement *>(query<IViewElement>(element).get())))
            r->Name = names.front();
        names.pop_front();
        return S_OK;
    }
    int ShowForEdit() override { return erCancelled; }
    // Has to run before SaveToElement removes a name: with two names left it answers "saved and
    // new", with one "saved", with none "cancelled". Two queued names thus make two records.
    int ShowForNew() override
    {
        return names.size() > 1 ? erSavedAndNew : names.empty() ? erCancelled : erSaved;
    }
    std::deque<QString> names;
};

class FolderTest : public OpTest
{
protected:
    void SetUp() override
    {
        OpTest::SetUp();
        // A fatal failure or skip in the base SetUp returns from that function alone, so it has to
        // be checked before the book is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        prompts = make<PromptingProgram>();
        program = prompts;
        // The fixture's pointer and the global one must name the same object, or the prompts would
        // go to a program the test does not look at.
        GlobalProgram = Ref<IProgram>(prompts.get());
        // Must precede the first FiledSample insert, which names this column. 38 characters hold a
        // GUID with its braces.
        exec(QStringLiteral("alter table ESample add column PathIID CHAR(38)"));
        // Needed before the root is looked up, since GetFolder hands this book to the folders it
        // makes.
        registry.book = Ref<ISqlAccountBookElement>(book.get());
        rootId = Guid::create();
        exec(Format(QStringLiteral("insert into ECustomerFolder (IID,PathIID,FolderName,Comments) values "
                                   "(%s,NULL,'全部客户','')"),
                    {lit(rootId)}));
        root = folder(rootId);
        ASSERT_TRUE(root);
    }
    void TearDown() override
    {
        root = nullptr;
        // Also runs when SetUp stopped early; the registry is empty then and the loop does
        // nothing.
        for (auto &[id, f] : registry.folders)
            f->SetAccountBook(nullptr);
        registry.folders.clear();
        registry.book = nullptr;
        OpTest::TearDown();
    }

    Ref<SampleFolder> folder(const Guid &id)
    {
        Ref<IInterface> f;
        // During SetUp there is no root yet, so a temporary folder makes the call; GetFolder needs
        // nothing from it but the registry.
        root ? root->GetFolder(id, f) : SampleFolder(&registry).GetFolder(id, f);
        return f ? registry.folders[id] : Ref<SampleFolder>();
    }
    Ref<SampleFolder> newSubFolder(SampleFolder *parent, const QString &name)
    {
        auto list = parent->SqlOp()->FolderList();
        // The list is brought up to date before the new folder is added to it.
        EnsureSynchronized(list->GetSynchronization().get(), nullptr);
        Ref<IFolder> f = list->CreateChildFolder(name);
        // Relies on the new folder having passed through GetFolder, which registers it. A refused
        // creation gives a null result.
        return f ? registry.folders[f->GetID()] : Ref<SampleFolder>();
    }
    Guid fileRecord(SampleFolder *in, const QString &name)
    {
        auto r = make<FiledSample>();
        r->SetAccountBook(book.get());
        r->ClearFields();
        // Name and folder are set after ClearFields, so that clearing cannot wipe them.
        r->Name = name;
        r->PathIID = in->GetID();
        // An EXPECT because gtest's ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_EQ(r->Save(), S_OK);
        return r->GetID();
    }
    qlonglong folderRows() { return count(QStringLiteral("select Count(*) from ECustomerFolder")); }
    qlonglong sampleRows() { return count(QStringLiteral("select Count(*) from ESample")); }

    Ref<PromptingProgram> prompts;
    FolderRegistry registry;
    Guid rootId;
    Ref<SampleFolder> root;
};

} // namespace zq::test
