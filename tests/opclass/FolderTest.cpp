// Folder trees of a sample kind on both engines: folders in ECustomerFolder holding sample records
// (ESample with a PathIID), created, renamed, listed as one list of sub-folders and records,
// mirrored in a folder tree, and deleted with everything in them in one transaction; database
// lists with their "new" gate and menus.
#include <map>

#include <QTreeWidget>

#include "support/OpFixture.h"
#include "framework/comm/DialogAnswerer.h"
#include "framework/comm/Format.h"
#include "framework/comm/TreeNode.h"
#include "framework/opclass/DBCollection.h"
#include "framework/opclass/DBPathFolder.h"
#include "framework/comm/CellText.h"

namespace zq::test {
namespace {

// The program object with input boxes answered from a queue (empty queue: cancelled).
class PromptingProgram : public RecordingProgram, public IProgramDialogs
{
    ZQ_INTERFACES(RecordingProgram, IProgramDialogs)
public:
    bool InputQuery(const QString &caption, const QString &prompt, QString &value) override
    {
        asked.push_back({caption, prompt, value});
        if (inputs.empty())
            return false;
        auto [ok, text] = inputs.front();
        inputs.pop_front();
        if (ok && !text.isNull())
            value = text;
        return ok;
    }
    void SetDialogAnswerer(IDialogAnswerer *) override {}
    Ref<IDialogAnswerer> GetDialogAnswerer() override { return {}; }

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
    QString GetInsertSQL() override
    {
        return JoinStatements({TSampleRecord::GetInsertSQL(),
                               Format(QStringLiteral("update ESample set PathIID=%s where IID=%s;"),
                                      {GuidToSQL(PathIID), GuidToSQL(GetID())})});
    }
    int GetColCount() override { return 2; }
    QString GetColCaption(int c) override { return c == 0 ? QStringLiteral("名称") : QStringLiteral("编号"); }
    QVariant GetColValue(int c) override
    {
        return c == 0 ? QVariant(Name) : c == 1 ? QVariant(Code) : QVariant();
    }
    Ref<IEditDialog> CreateEditor() override { return nextEditor; }
    Guid PathIID;
    static inline Ref<IEditDialog> nextEditor;
};

struct FolderRegistry;

// A folder of the sample kind; its look-ups go through one registry per test, as the book's
// folder cache would.
class SampleFolder : public TSpecificDBPathFolder, public IAuthorityAble
{
    ZQ_INTERFACES(TSpecificDBPathFolder, IAuthorityAble)
public:
    explicit SampleFolder(FolderRegistry *registry)
        : TSpecificDBPathFolder(QStringLiteral("ECustomerFolder")), registry(registry)
    {}
    Guid GetID() override { return TSpecificDBPathFolder::GetID(); }
    Guid GetAuthorityID() override { return kSampleRight; }
    int GetActionRightBit(int action) override { return TSpecificDBPathFolder::GetActionRightBit(action); }
    QString GetChildItemTypeCaption() override { return QStringLiteral("样品"); }
    QString GetChildItemCountSQL() override
    {
        return Format(QStringLiteral("select Count(*) from ESample where PathIID=%s"), {GuidToSQL(GetID())});
    }
    QString GetChildItemsSQL() override
    {
        return Format(
            QStringLiteral("select IID,Status,Comments,EstablishTime,ModifiedTime,SampleName,SerialCode "
                           "from ESample where PathIID=%s order by SerialCode"),
            {GuidToSQL(GetID())});
    }
    QString GetChildFoldersSQL() override
    {
        return Format(
            QStringLiteral("select IID,PathIID,FolderName,Comments,EstablishTime from ECustomerFolder "
                           "where PathIID=%s order by FolderName"),
            {GuidToSQL(GetID())});
    }
    HResult CreateChildItemFromFields(IRecordset *fields, Ref<IInterface> &element) override;
    HResult GetItem(const Guid &id, Ref<IInterface> &element) override;
    HResult CreateNewChildItem(Ref<IInterface> &element) override;
    HResult CreateChildFolderFromFields(IRecordset *fields, Ref<IInterface> &element) override
    {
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
    int lookups = 0;
};

HResult SampleFolder::GetFolder(const Guid &id, Ref<IInterface> &folder)
{
    ++registry->lookups;
    folder = nullptr;
    if (id.isNull())
        return S_FALSE;
    auto &slot = registry->folders[id];
    if (!slot) {
        auto f = make<SampleFolder>(registry);
        f->SetAccountBook(registry->book.get());
        f->SetID(id);
        if (f->GetSqlSynchronization()->Synchronize(0, nullptr) != S_OK) {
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
    r->PathIID = GetID();
    element = identity(static_cast<IViewElement *>(r.get()));
    return S_OK;
}

// An editor that fills in a name and saves, a given number of times.
class NamingEditor : public TInterfacedObject, public IEditDialog
{
    ZQ_INTERFACES(TInterfacedObject, IEditDialog)
public:
    Guid GetDialogGroupID() override { return {}; }
    HResult LoadFromElement(IInterface *) override { return S_OK; }
    HResult SaveToElement(IInterface *element) override
    {
        if (auto *r =
                dynamic_cast<FiledSample *>(static_cast<IViewElement *>(query<IViewElement>(element).get())))
            r->Name = names.front();
        names.pop_front();
        return S_OK;
    }
    int ShowForEdit() override { return erCancelled; }
    int ShowForNew() override
    {
        return names.size() > 1 ? erSavedAndNew : names.empty() ? erCancelled : erSaved;
    }
    std::deque<QString> names;
};

// A folder tree as the list of nodes a tree view keeps.
class SampleTree : public TInterfacedObject, public ITreeNodeSink
{
    ZQ_INTERFACES(TInterfacedObject, ITreeNodeSink)
public:
    QTreeWidgetItem *FindNode(IInterface *element) override { return FindTreeNode(&tree, element); }
    Ref<IImageListManager> GetImageListManager() override { return {}; }
    QTreeWidget tree;
};

class FolderTest : public OpTest
{
protected:
    void SetUp() override
    {
        OpTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        prompts = make<PromptingProgram>();
        program = prompts;
        GlobalProgram = Ref<IProgram>(prompts.get());
        exec(QStringLiteral("alter table ESample add column PathIID CHAR(38)"));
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
        for (auto &[id, f] : registry.folders)
            f->SetAccountBook(nullptr);
        registry.folders.clear();
        registry.book = nullptr;
        OpTest::TearDown();
    }

    Ref<SampleFolder> folder(const Guid &id)
    {
        Ref<IInterface> f;
        root ? root->GetFolder(id, f) : SampleFolder(&registry).GetFolder(id, f);
        return f ? registry.folders[id] : Ref<SampleFolder>();
    }
    Ref<SampleFolder> newSubFolder(SampleFolder *parent, const QString &name)
    {
        auto list = parent->SqlOp()->FolderList();
        EnsureSynchronized(list->GetSynchronization().get(), nullptr);
        Ref<IFolder> f = list->CreateChildFolder(name);
        return f ? registry.folders[f->GetID()] : Ref<SampleFolder>();
    }
    Guid fileRecord(SampleFolder *in, const QString &name)
    {
        auto r = make<FiledSample>();
        r->SetAccountBook(book.get());
        r->ClearFields();
        r->Name = name;
        r->PathIID = in->GetID();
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

TEST_P(FolderTest, NewSubFoldersProposeFreeNamesAndStoreTheTypedName)
{
    auto list = root->SqlOp()->FolderList();
    prompts->inputs = {
        {true, QString()}, {true, QString()}, {true, QStringLiteral("O'Brien 的客户")}, {false, {}}};
    for (int i = 0; i < 4; ++i)
        list->NewItems();
    ASSERT_EQ(prompts->asked.size(), 4u);
    EXPECT_EQ(prompts->asked[0].caption, QStringLiteral("文件夹名称"));
    EXPECT_EQ(prompts->asked[0].prompt, QStringLiteral("请输入新的文件夹名称"));
    EXPECT_EQ(prompts->asked[0].proposed, QStringLiteral("新建文件夹"));
    EXPECT_EQ(prompts->asked[1].proposed, QStringLiteral("新建文件夹(2)"));
    EXPECT_EQ(prompts->asked[2].proposed, QStringLiteral("新建文件夹(3)"));
    // The cancelled fourth prompt created nothing.
    EXPECT_EQ(list->GetItems()->GetCount(), 3);
    EXPECT_EQ(
        count(Format(QStringLiteral("select Count(*) from ECustomerFolder where PathIID=%s and Comments=''"),
                     {lit(rootId)})),
        3);
    EXPECT_EQ(
        value(QStringLiteral("select FolderName from ECustomerFolder where FolderName like 'O%'")).toString(),
        QStringLiteral("O'Brien 的客户"));
    EXPECT_EQ(FirstFreeFolderName({QStringLiteral("新建文件夹"), QStringLiteral("新建文件夹(2)")}),
              QStringLiteral("新建文件夹(3)"));
}

TEST_P(FolderTest, RenameWritesOnlyTheNameAndFollowsTheStatement)
{
    auto sub = newSubFolder(root.get(), QStringLiteral("华东"));
    ASSERT_TRUE(sub);
    exec(Format(QStringLiteral("update ECustomerFolder set Comments='备注' where IID=%s"),
                {lit(sub->GetID())}));
    prompts->inputs = {{false, {}}, {true, QStringLiteral("华东'区")}};
    EXPECT_EQ(sub->RenameCommand(), S_FALSE);
    EXPECT_EQ(sub->FolderName, QStringLiteral("华东"));
    EXPECT_EQ(sub->RenameCommand(), S_OK);
    EXPECT_EQ(prompts->asked.back().proposed, QStringLiteral("华东"));
    EXPECT_EQ(sub->FolderName, QStringLiteral("华东'区"));
    const QString where = Format(QStringLiteral(" from ECustomerFolder where IID=%s"), {lit(sub->GetID())});
    EXPECT_EQ(value(QStringLiteral("select FolderName") + where).toString(), QStringLiteral("华东'区"));
    EXPECT_EQ(value(QStringLiteral("select Comments") + where).toString(), QStringLiteral("备注"));
    EXPECT_EQ(value(QStringLiteral("select PathIID") + where).toString(), rootId.toString());

    // A folder another operator deleted keeps its name in memory.
    exec(QStringLiteral("delete") + where);
    EXPECT_NE(sub->SqlOp()->Rename(QStringLiteral("西南")), S_OK);
    EXPECT_EQ(sub->FolderName, QStringLiteral("华东'区"));
}

TEST_P(FolderTest, FolderListsSubFoldersFirstThenRecordsWithTheirLayouts)
{
    auto cells = query<ICellSet>(static_cast<IViewElement *>(root.get()));
    ASSERT_TRUE(cells);
    ASSERT_EQ(cells->GetSynchronization()->Synchronize(0, nullptr), S_OK);
    // Empty: no layout, no columns.
    EXPECT_EQ(root->FolderOp()->CurrentMode(), -1);
    EXPECT_EQ(cells->GetColumnsAble()->GetVisibleCount(), 0);

    auto a = newSubFolder(root.get(), QStringLiteral("甲"));
    auto b = newSubFolder(a.get(), QStringLiteral("乙"));
    ASSERT_TRUE(a && b);
    ASSERT_EQ(root->RefreshCommand(), S_OK);
    EXPECT_EQ(root->FolderOp()->CurrentMode(), 1);
    Ref<IColumnsAble> layout = cells->GetColumnsAble();
    layout->EnsureColumns();
    EXPECT_EQ(layout->GetVisibleCount(), 4); // the path column is hidden by default
    EXPECT_EQ(layout->GetDisplayCaption(3), QStringLiteral("子样品"));
    EXPECT_EQ(cells->GetValue(0, 0).toString(), QStringLiteral("甲"));
    EXPECT_EQ(cells->GetValue(2, 0).toInt(), 1); // its one sub-folder
    EXPECT_EQ(cells->GetFlags(0, 0), cfText);
    Ref<IFolder> fa = query<IFolder>(static_cast<IViewElement *>(a.get()));
    EXPECT_FALSE(fa->GetColValue(3).isValid()); // no records: empty, not 0
    EXPECT_EQ(query<IPathTextAble>(fa)->GetPathText(), QStringLiteral("全部客户\\甲"));
    EXPECT_EQ(query<IPathTextAble>(static_cast<IViewElement *>(b.get()))->GetPathText(),
              QStringLiteral("全部客户\\甲\\乙"));

    fileRecord(root.get(), QStringLiteral("螺栓"));
    fileRecord(root.get(), QStringLiteral("垫片"));
    ASSERT_EQ(root->RefreshCommand(), S_OK);
    EXPECT_EQ(root->FolderOp()->CurrentMode(), 0);
    ASSERT_EQ(cells->GetRows()->GetCount(), 3);
    layout = cells->GetColumnsAble();
    layout->EnsureColumns();
    EXPECT_EQ(layout->GetVisibleCount(), 2);
    EXPECT_EQ(cells->GetValue(0, 0).toString(), QStringLiteral("甲")); // the sub-folder by its name only
    EXPECT_EQ(cells->GetValue(1, 0).toString(), QString());
    EXPECT_EQ(cells->GetValue(0, 1).toString(), QStringLiteral("螺栓"));
    EXPECT_EQ(cells->GetValue(1, 2).toString().size(), 5); // the record code
    EXPECT_FALSE(cells->HasSums());

    // A search covers the sub-tree at any depth.
    fileRecord(b.get(), QStringLiteral("深层螺栓"));
    Ref<IInterfaceList> hits;
    query<IFilterAble>(static_cast<IViewElement *>(root.get()))
        ->Filter(QStringLiteral("螺栓"), nullptr, hits);
    ASSERT_TRUE(hits);
    EXPECT_EQ(hits->GetCount(), 2);
}

TEST_P(FolderTest, RecursiveDeleteRemovesEveryLevelInOneTransaction)
{
    auto a = newSubFolder(root.get(), QStringLiteral("一级"));
    auto b = newSubFolder(a.get(), QStringLiteral("二级"));
    auto c = newSubFolder(b.get(), QStringLiteral("三级"));
    ASSERT_TRUE(a && b && c);
    fileRecord(a.get(), QStringLiteral("甲"));
    fileRecord(c.get(), QStringLiteral("丙"));
    const Guid keep = fileRecord(root.get(), QStringLiteral("留下"));
    ASSERT_EQ(folderRows(), 4);

    // A record in use deep down refuses the whole delete, naming every folder on the way.
    const Guid used = fileRecord(c.get(), QStringLiteral("在用"));
    exec(Format(QStringLiteral("insert into RSampleUse (SampleIID) values (%s)"), {lit(used)}));
    auto del = query<IDelAble>(static_cast<IViewElement *>(a.get()));
    ASSERT_TRUE(del);
    EXPECT_EQ(del->Delete(false), S_FALSE);
    EXPECT_TRUE(lastText().contains(QStringLiteral("一级->二级->三级->在用已被该系统使用")))
        << lastText().toStdString();
    EXPECT_EQ(program->boxes.back().caption, QStringLiteral("删除文件夹提示"));
    EXPECT_EQ(folderRows(), 4);
    EXPECT_EQ(sampleRows(), 4);

    // Another operator files a record after the lists were read: the batch rolls back.
    exec(QStringLiteral("delete from RSampleUse"));
    QString reason;
    ASSERT_TRUE(del->CanDelete(reason));
    fileRecord(b.get(), QStringLiteral("后来的"));
    EXPECT_NE(del->Delete(true), S_OK);
    EXPECT_EQ(folderRows(), 4);
    EXPECT_EQ(sampleRows(), 5);

    // Now everything below, after one confirmation.
    b->SqlOp()->ItemList()->SqlOp()->Refresh();
    program->boxes.clear();
    ASSERT_EQ(del->Delete(false), S_OK);
    ASSERT_EQ(program->boxes.size(), 1u);
    EXPECT_EQ(program->boxes[0].text, QStringLiteral("确认删除一级"));
    EXPECT_EQ(program->boxes[0].flags, 36);
    EXPECT_EQ(folderRows(), 1);
    EXPECT_EQ(sampleRows(), 1);
    EXPECT_EQ(count(Format(QStringLiteral("select Count(*) from ESample where IID=%s"), {lit(keep)})), 1);
    // The folder left its parent's list.
    EXPECT_EQ(root->SqlOp()->FolderList()->GetItems()->GetCount(), 0);
}

TEST_P(FolderTest, FolderRowDeleteCountsStoredContents)
{
    auto a = newSubFolder(root.get(), QStringLiteral("空的"));
    ASSERT_TRUE(a);
    // Stored but never loaded: still not empty.
    exec(
        Format(QStringLiteral(
                   "insert into ESample (IID,Status,SampleName,SerialCode,PathIID) values (%s,0,'x','1',%s)"),
               {lit(Guid::create()), lit(a->GetID())}));
    Ref<IFolder> fa = query<IFolder>(static_cast<IViewElement *>(a.get()));
    EXPECT_EQ(fa->DeleteFolder(false), S_FALSE);
    EXPECT_EQ(lastText(), QStringLiteral("文件夹空的不为空"));
    EXPECT_EQ(program->boxes.back().flags, 64);
    exec(QStringLiteral("delete from ESample"));
    program->answers = {IDNO};
    EXPECT_EQ(fa->DeleteFolder(false), S_FALSE);
    EXPECT_EQ(folderRows(), 2);
    EXPECT_EQ(fa->DeleteFolder(true), S_OK);
    EXPECT_EQ(folderRows(), 1);
}

TEST_P(FolderTest, NewRecordsNeedTheRightAndJoinTheFolderView)
{
    user->masks[kSampleRight] = ~1u; // no "new"
    EXPECT_FALSE(root->NewRecordCommand());
    EXPECT_TRUE(lastText().contains(QStringLiteral("新建样品"))) << lastText().toStdString();
    EXPECT_EQ(sampleRows(), 0);

    user->masks.clear();
    ASSERT_EQ(root->RefreshCommand(), S_OK);
    auto editor = make<NamingEditor>();
    editor->names = {QStringLiteral("第一件"), QStringLiteral("第二件")};
    FiledSample::nextEditor = Ref<IEditDialog>(editor.get());
    Ref<IInterfaceList> created = root->NewRecordCommand();
    FiledSample::nextEditor = nullptr;
    ASSERT_TRUE(created);
    EXPECT_EQ(created->GetCount(), 2);
    EXPECT_EQ(count(Format(QStringLiteral("select Count(*) from ESample where PathIID=%s"), {lit(rootId)})),
              2);
    // Both joined the record list and the folder view without a reload.
    EXPECT_EQ(root->SqlOp()->ItemList()->GetItems()->GetCount(), 2);
    EXPECT_EQ(root->FolderOp()->Rows->GetCount(), 2);
    EXPECT_EQ(root->FolderOp()->CurrentMode(), 0);
}

TEST_P(FolderTest, TreeFollowsNewRenamedAndDeletedFolders)
{
    auto tree = make<SampleTree>();
    auto *rootNode = AddTreeNode(nullptr, static_cast<IViewElement *>(root.get()), nullptr);
    tree->tree.addTopLevelItem(rootNode);
    ASSERT_TRUE(root->ConnectionPoint->Accepts(ITreeNodeSink::IID));
    root->ConnectionPoint->Advise(identity(static_cast<ITreeNodeSink *>(tree.get())));

    prompts->inputs = {{true, QStringLiteral("新客户")}};
    Ref<IFolder> created = root->NewFolderCommand();
    ASSERT_TRUE(created);
    ASSERT_EQ(rootNode->childCount(), 1);
    QTreeWidgetItem *node = rootNode->child(0);
    EXPECT_EQ(node->text(0), QStringLiteral("新客户"));
    EXPECT_TRUE(SameTreeElement(TreeNodeElement(node).get(), created.get()));
    auto sub = registry.folders[created->GetID()];
    // The tree is advised at the new folder too.
    EXPECT_EQ(sub->ConnectionPoint->GetSinks()->GetCount(), 1);

    prompts->inputs = {{true, QStringLiteral("老客户")}};
    ASSERT_EQ(sub->RenameCommand(), S_OK);
    EXPECT_EQ(node->text(0), QStringLiteral("老客户"));

    ASSERT_EQ(sub->Delete(true), S_OK);
    EXPECT_EQ(rootNode->childCount(), 0);
    EXPECT_EQ(folderRows(), 1);
}

TEST_P(FolderTest, MenusOfTreeListAndView)
{
    auto texts = [](const TMenuItemDynArray &items) {
        QStringList out;
        for (QAction *a : items)
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    };
    TMenuItemDynArray items;
    EXPECT_EQ(root->GetMenuItems(items, ITreeNodeSink::IID, {}), S_OK);
    EXPECT_EQ(texts(items),
              QStringList({QStringLiteral("重命名(&R)"), QStringLiteral("-"), QStringLiteral("删除(&D)")}));
    EXPECT_FALSE(items[2]->isEnabled()); // the root cannot be deleted
    qDeleteAll(items);
    items.clear();
    auto sub = newSubFolder(root.get(), QStringLiteral("子"));
    sub->GetMenuItems(items, IListItem::IID, {});
    EXPECT_TRUE(items[2]->isEnabled());
    qDeleteAll(items);
    items.clear();
    root->GetMenuItems(items, ICellView::IID, {});
    const QStringList view = texts(items);
    ASSERT_GE(view.size(), 6);
    EXPECT_EQ(view.mid(0, 6), QStringList({QStringLiteral("刷新(&R)"), QStringLiteral("-"),
                                           QStringLiteral("-"), QStringLiteral("新建 样品 (&N)"),
                                           QStringLiteral("新建 文件夹 (&F)"), QStringLiteral("-")}));
    qDeleteAll(items);
    items.clear();
    EXPECT_EQ(root->GetMenuItems(items, GUID_NULL, {}), S_FALSE);
    EXPECT_TRUE(items.isEmpty());
}

TEST_P(FolderTest, ResolvesItemAndFolderComponents)
{
    auto sub = newSubFolder(root.get(), QStringLiteral("子"));
    const Guid rec = fileRecord(sub.get(), QStringLiteral("零件"));
    Ref<IInterface> hit;
    root->Resolve(Format(QStringLiteral("%s.folders[%s]"), {rootId.toString(), sub->GetID().toString()}),
                  hit);
    EXPECT_EQ(identityOf(hit.get()), identityOf(static_cast<IViewElement *>(sub.get())));
    root->Resolve(QStringLiteral("items[%1]").arg(rec.toString()), hit);
    ASSERT_TRUE(query<IUniqueObject>(hit));
    EXPECT_EQ(query<IUniqueObject>(hit)->GetID(), rec);
    root->Resolve(QStringLiteral("folders[not a guid]"), hit);
    EXPECT_FALSE(hit);
    // The parent is looked up once while PathIID stays.
    const int before = registry.lookups;
    sub->GetParentFolder();
    sub->GetParentFolder();
    EXPECT_LE(registry.lookups - before, 1);
    EXPECT_TRUE(root->IsRoot());
    EXPECT_FALSE(sub->IsRoot());
}

INSTANTIATE_TEST_SUITE_P(Engines, FolderTest, testing::Values(Engine::Sqlite, Engine::Postgres), EngineName);

} // namespace
} // namespace zq::test
