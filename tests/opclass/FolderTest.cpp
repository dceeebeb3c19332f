// Folder trees of a sample kind on both engines: folders in ECustomerFolder holding sample records
// (ESample with a PathIID), created, renamed, listed as one list of sub-folders and records,
// and deleted with everything in them in one transaction; database
// lists with their "new" gate and menus.
#include "opclass/FolderFixture.h"

namespace zq::test {

TEST_P(FolderTest, NewSubFoldersProposeFreeNamesAndStoreTheTypedName)
{
    // The answers are used up in order, one per prompt: two accept without typing a name, the
    // third types one with an apostrophe, the fourth cancels.
    auto list = root->SqlOp()->FolderList();
    prompts->inputs = {
        {true, QString()}, {true, QString()}, {true, QStringLiteral("O'Brien 的客户")}, {false, {}}};
    for (int i = 0; i < 4; ++i)
        list->NewItems();
    ASSERT_EQ(prompts->asked.size(), 4u);
    EXPECT_EQ(prompts->asked[0].caption, QStringLiteral("文件夹名称"));
    EXPECT_EQ(prompts->asked[0].prompt, QStringLiteral("请输入新的文件夹名称"));
    // The proposals depend on what is already stored. The plain name is offered while it is free,
    // (2) once the first answer has stored the plain name, and (3) once the second has stored (2).
    EXPECT_EQ(prompts->asked[0].proposed, QStringLiteral("新建文件夹"));
    EXPECT_EQ(prompts->asked[1].proposed, QStringLiteral("新建文件夹(2)"));
    EXPECT_EQ(prompts->asked[2].proposed, QStringLiteral("新建文件夹(3)"));
    // The cancelled fourth prompt created nothing.
    EXPECT_EQ(list->GetItems()->GetCount(), 3);
    // The three stored rows must hang below the root and carry an empty comment, not NULL, since
    // Comments='' would not match a NULL.
    EXPECT_EQ(
        count(Format(QStringLiteral("select Count(*) from ECustomerFolder where PathIID=%s and Comments=''"),
                     {lit(rootId)})),
        3);
    // The apostrophe has to reach the table as one character, neither doubled nor cutting the
    // statement short. The other two names start differently, so 'O%' picks just this row.
    EXPECT_EQ(
        value(QStringLiteral("select FolderName from ECustomerFolder where FolderName like 'O%'")).toString(),
        QStringLiteral("O'Brien 的客户"));
    // The same numbering rule called directly on a list of names: with the plain name and (2)
    // taken, the answer is (3).
    EXPECT_EQ(FirstFreeFolderName({QStringLiteral("新建文件夹"), QStringLiteral("新建文件夹(2)")}),
              QStringLiteral("新建文件夹(3)"));
}

// Run by a caller with a conversation of its own, a folder command puts the name question to it:
// the round that meets the question stores nothing, the next one stores the answer, and a
// cancelled question stores nothing. The program's dialogs are not reached.
TEST_P(FolderTest, FolderNamesAreAskedThroughTheCallersConversation)
{
    auto sub = newSubFolder(root.get(), QStringLiteral("华东"));
    ASSERT_TRUE(sub);
    // The cases run in order on the same folders, so later rows depend on earlier ones. The third
    // renames 华东 to 华东区, which is why the fourth is proposed 华东区. The second is still proposed
    // 新建文件夹 because the first stored 华南 instead of the proposal.
    const struct
    {
        const char *what;
        bool rename;
        int button;
        QString typed, proposed;
        bool stored;
    } cases[] = {
        {"new folder", false, IDOK, QStringLiteral("华南"), QStringLiteral("新建文件夹"), true},
        {"new folder cancelled", false, IDCANCEL, QStringLiteral("华北"), QStringLiteral("新建文件夹"),
         false},
        {"rename", true, IDOK, QStringLiteral("华东区"), QStringLiteral("华东"), true},
        {"rename cancelled", true, IDCANCEL, QStringLiteral("西北"), QStringLiteral("华东区"), false},
    };
    // Counts folders by exact name. It is used both while the question is open and after the
    // command, so the two moments can be compared.
    const auto named = [&](const QString &name) {
        return count(Format(QStringLiteral("select Count(*) from ECustomerFolder where FolderName=%s"),
                            {TSqlDialect::QuoteStr(name)}));
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before the command, so the check at the end of the loop measures this case alone:
        // plus one for an accepted new folder, unchanged for a rename or a cancel.
        const qlonglong rows = folderRows();
        QList<TUserMessage> asked;
        QList<qlonglong> namedWhenAsked;
        // The first function plays the user: it keeps a copy of the question, counts how often the
        // typed name is stored at that moment, and only then answers. The second is the command
        // itself; the casts to void let both branches of the conditional have one type.
        Converse(
            [&](TUserMessage &question) {
                asked << question;
                namedWhenAsked << named(c.typed);
                question.Value = c.typed;
                return c.button;
            },
            [&] { c.rename ? void(sub->RenameCommand()) : void(root->NewFolderCommand()); });
        // One entry means the user is asked once, although the command meets its question in one
        // round and stores in the next.
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].Kind, TUserQuestionKind::Text);
        EXPECT_EQ(asked[0].Caption, QStringLiteral("文件夹名称"));
        EXPECT_EQ(asked[0].Text, QStringLiteral("请输入新的文件夹名称"));
        EXPECT_EQ(asked[0].Value.toString(), c.proposed);
        // Zero rows had the typed name when the question came up, so nothing was written ahead of
        // the answer.
        EXPECT_EQ(namedWhenAsked, QList<qlonglong>{0});
        EXPECT_EQ(named(c.typed), c.stored ? 1 : 0);
        EXPECT_EQ(folderRows(), rows + (c.stored && !c.rename ? 1 : 0));
    }
    // The fixture's own prompt must stay unused across the four cases. An entry here would mean a
    // command had gone past the caller's conversation.
    EXPECT_TRUE(prompts->asked.empty());
}

TEST_P(FolderTest, RenameWritesOnlyTheNameAndFollowsTheStatement)
{
    auto sub = newSubFolder(root.get(), QStringLiteral("华东"));
    ASSERT_TRUE(sub);
    // The comment is changed in the table behind the object's back. A rename that wrote back all
    // fields from memory would overwrite 备注 with the old text, and the check on Comments below
    // would fail.
    exec(Format(QStringLiteral("update ECustomerFolder set Comments='备注' where IID=%s"),
                {lit(sub->GetID())}));
    // First a cancel, then a name with an apostrophe, so the same folder goes through S_FALSE with
    // its name unchanged and afterwards through S_OK.
    prompts->inputs = {{false, {}}, {true, QStringLiteral("华东'区")}};
    EXPECT_EQ(sub->RenameCommand(), S_FALSE);
    EXPECT_EQ(sub->FolderName, QStringLiteral("华东"));
    EXPECT_EQ(sub->RenameCommand(), S_OK);
    EXPECT_EQ(prompts->asked.back().proposed, QStringLiteral("华东"));
    EXPECT_EQ(sub->FolderName, QStringLiteral("华东'区"));
    // The tail is shared by the selects that follow and by the delete near the end, so they
    // address the same row.
    const QString where = Format(QStringLiteral(" from ECustomerFolder where IID=%s"), {lit(sub->GetID())});
    EXPECT_EQ(value(QStringLiteral("select FolderName") + where).toString(), QStringLiteral("华东'区"));
    EXPECT_EQ(value(QStringLiteral("select Comments") + where).toString(), QStringLiteral("备注"));
    EXPECT_EQ(value(QStringLiteral("select PathIID") + where).toString(), rootId.toString());

    // A folder another operator deleted keeps its name in memory.
    exec(QStringLiteral("delete") + where);
    // Rename is called without the prompt here. The row is gone, so the statement has nothing to
    // change, and the name in memory must not move ahead of the database.
    EXPECT_NE(sub->SqlOp()->Rename(QStringLiteral("西南")), S_OK);
    EXPECT_EQ(sub->FolderName, QStringLiteral("华东'区"));
}

// A folder name typed with a NUL or half a surrogate pair is refused with the field named, when a
// folder is made and when one is renamed; nothing is stored.
TEST_P(FolderTest, AFolderNameThatCannotBeStoredAsTypedIsRefused)
{
    auto sub = newSubFolder(root.get(), QStringLiteral("华东"));
    ASSERT_TRUE(sub);
    // Counts the whole table rather than looking for a name, so a row stored under a shortened or
    // altered name would be noticed too.
    const auto folders = [&] { return count(QStringLiteral("select Count(*) from ECustomerFolder")); };
    const int before = folders();
    // The messages count characters from 1. Here 华 is the first and the NUL the second; in the
    // next string two whole characters come before the lone high surrogate, which makes it the
    // third.
    const QString nul = QStringLiteral("华") + QChar(0) + QStringLiteral("南");
    const QString half = QStringLiteral("华南") + QChar(0xD800);
    // Emptied before each attempt so that lastText() can only show the refusal caused by that
    // attempt.
    program->boxes.clear();
    prompts->inputs = {{true, nul}};
    root->SqlOp()->FolderList()->NewItems();
    EXPECT_EQ(folders(), before);
    EXPECT_TRUE(lastText().contains(QStringLiteral("文件夹名称的第 2 个字符是空字符(NUL),不能保存")))
        << lastText().toStdString();
    program->boxes.clear();
    // The rename takes the name directly, so the check has to sit below the prompt as well. It
    // answers E_FAIL, unlike the S_FALSE of a cancelled rename.
    EXPECT_EQ(sub->SqlOp()->Rename(half), E_FAIL);
    EXPECT_TRUE(
        lastText().contains(QStringLiteral("文件夹名称的第 3 个字符是不完整的字符(半个代理对),不能保存")))
        << lastText().toStdString();
    // The old name must survive in both places, the object and its row.
    EXPECT_EQ(sub->FolderName, QStringLiteral("华东"));
    EXPECT_EQ(value(Format(QStringLiteral("select FolderName from ECustomerFolder where IID=%s"),
                           {lit(sub->GetID())}))
                  .toString(),
              QStringLiteral("华东"));
}

// Two desks read one folder "滤芯类"; B renames it, then A: A's rename is refused and said, and A's
// folder shows B's name. A rename of a folder B deleted says that it is gone.
TEST_P(FolderTest, ARenameOverAnotherDesksRenameOrDeleteIsRefusedAndSaid)
{
    auto a = newSubFolder(root.get(), QStringLiteral("滤芯类"));
    ASSERT_TRUE(a);
    // The second desk has a registry and a book of its own, so its folder objects are separate
    // from those of the fixture.
    FolderRegistry desk;
    desk.book = Ref<ISqlAccountBookElement>(openAnother().get());
    ASSERT_TRUE(desk.book);
    Ref<IInterface> found;
    // A temporary folder on the second registry loads the row by its ID, and the loaded object is
    // then taken from desk.folders. From here a and b are two objects for one row, both holding
    // the name 滤芯类.
    SampleFolder(&desk).GetFolder(a->GetID(), found);
    Ref<SampleFolder> b = desk.folders[a->GetID()];
    ASSERT_TRUE(b);
    const QString where = Format(QStringLiteral(" from ECustomerFolder where IID=%s"), {lit(a->GetID())});

    // B goes first and succeeds because the name it has read still matches the row.
    ASSERT_EQ(b->SqlOp()->Rename(QStringLiteral("B滤芯")), S_OK);
    program->boxes.clear();
    // A still holds 滤芯类 while the row says B滤芯, so the rename stops with S_FALSE. The message uses
    // the name A knew, and the object takes over the stored name afterwards, which is what lets
    // the next attempt pass.
    EXPECT_EQ(a->SqlOp()->Rename(QStringLiteral("A滤芯")), S_FALSE);
    EXPECT_EQ(lastText(), QStringLiteral("文件夹滤芯类已被其它操作员更改\r\n操作已被中止!"));
    EXPECT_EQ(value(QStringLiteral("select FolderName") + where).toString(), QStringLiteral("B滤芯"));
    EXPECT_EQ(a->FolderName, QStringLiteral("B滤芯"));
    // Read again, A renames over B's name.
    ASSERT_EQ(a->SqlOp()->Rename(QStringLiteral("A滤芯")), S_OK);
    EXPECT_EQ(value(QStringLiteral("select FolderName") + where).toString(), QStringLiteral("A滤芯"));

    // With the row deleted there is no newer name to take over. The message says deleted rather
    // than changed, and A keeps the last name it had, A滤芯.
    exec(QStringLiteral("delete") + where);
    program->boxes.clear();
    EXPECT_EQ(a->SqlOp()->Rename(QStringLiteral("西南")), S_FALSE);
    EXPECT_EQ(lastText(), QStringLiteral("文件夹A滤芯已被其它操作员删除,不能重命名。"));
    EXPECT_EQ(a->FolderName, QStringLiteral("A滤芯"));
    // The folders let go of the second book here, before desk and its registry leave scope.
    for (auto &[id, f] : desk.folders)
        f->SetAccountBook(nullptr);
}

TEST_P(FolderTest, FolderListsSubFoldersFirstThenRecordsWithTheirLayouts)
{
    // CurrentMode tells which column layout is in use: -1 for an empty folder, 1 with sub-folders
    // alone, 0 as soon as there are records. The test walks through the three in that order.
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
    // The layout belongs to the mode, so it is fetched after the refresh. One kept from before the
    // mode changed would describe other columns.
    Ref<IColumnsAble> layout = cells->GetColumnsAble();
    layout->EnsureColumns();
    EXPECT_EQ(layout->GetVisibleCount(), 4); // the path column is hidden by default
    EXPECT_EQ(layout->GetDisplayCaption(3), QStringLiteral("子样品"));
    // GetValue takes the column first and the row second: (2, 0) is the third column of the first
    // row.
    EXPECT_EQ(cells->GetValue(0, 0).toString(), QStringLiteral("甲"));
    EXPECT_EQ(cells->GetValue(2, 0).toInt(), 1); // its one sub-folder
    EXPECT_EQ(cells->GetFlags(0, 0), cfText);
    Ref<IFolder> fa = query<IFolder>(static_cast<IViewElement *>(a.get()));
    EXPECT_FALSE(fa->GetColValue(3).isValid()); // no records: empty, not 0
    // The path text starts at the root's own name and joins the levels with a backslash, so 乙
    // below 甲 gives three parts.
    EXPECT_EQ(query<IPathTextAble>(fa)->GetPathText(), QStringLiteral("全部客户\\甲"));
    EXPECT_EQ(query<IPathTextAble>(static_cast<IViewElement *>(b.get()))->GetPathText(),
              QStringLiteral("全部客户\\甲\\乙"));

    fileRecord(root.get(), QStringLiteral("螺栓"));
    fileRecord(root.get(), QStringLiteral("垫片"));
    ASSERT_EQ(root->RefreshCommand(), S_OK);
    EXPECT_EQ(root->FolderOp()->CurrentMode(), 0);
    // Three rows: the sub-folder 甲, then the two records in the order they were filed. The mode
    // has changed from 1 to 0, so the columns are fetched anew below.
    ASSERT_EQ(cells->GetRows()->GetCount(), 3);
    layout = cells->GetColumnsAble();
    layout->EnsureColumns();
    EXPECT_EQ(layout->GetVisibleCount(), 2);
    EXPECT_EQ(cells->GetValue(0, 0).toString(), QStringLiteral("甲")); // the sub-folder by its name only
    EXPECT_EQ(cells->GetValue(1, 0).toString(), QString());
    EXPECT_EQ(cells->GetValue(0, 1).toString(), QStringLiteral("螺栓"));
    // Row 2 is the second record, 垫片. Its code is checked by length only, five characters.
    EXPECT_EQ(cells->GetValue(1, 2).toString().size(), 5); // the record code
    EXPECT_FALSE(cells->HasSums());

    // A search covers the sub-tree at any depth.
    fileRecord(b.get(), QStringLiteral("深层螺栓"));
    // The filter runs on the root, yet one of the matches lies two levels down in 乙. 螺栓 and 深层螺栓
    // contain the text and 垫片 does not, which gives two hits.
    Ref<IInterfaceList> hits;
    query<IFilterAble>(static_cast<IViewElement *>(root.get()))
        ->Filter(QStringLiteral("螺栓"), nullptr, hits);
    ASSERT_TRUE(hits);
    EXPECT_EQ(hits->GetCount(), 2);
}

TEST_P(FolderTest, RecursiveDeleteRemovesEveryLevelInOneTransaction)
{
    // Three nested levels, with records on the first and third and none on the second, so the
    // delete has to pass through a level without records. 留下 lies in the root, outside the deleted
    // branch, and must survive.
    auto a = newSubFolder(root.get(), QStringLiteral("一级"));
    auto b = newSubFolder(a.get(), QStringLiteral("二级"));
    auto c = newSubFolder(b.get(), QStringLiteral("三级"));
    ASSERT_TRUE(a && b && c);
    fileRecord(a.get(), QStringLiteral("甲"));
    fileRecord(c.get(), QStringLiteral("丙"));
    const Guid keep = fileRecord(root.get(), QStringLiteral("留下"));
    // The root counts as a row too: one root and three levels make four.
    ASSERT_EQ(folderRows(), 4);

    // A record in use deep down refuses the whole delete, naming every folder on the way.
    const Guid used = fileRecord(c.get(), QStringLiteral("在用"));
    // A row in RSampleUse is what makes the record count as used. It sits at the deepest level, so
    // the refusal must come from a check of the whole branch and not of the top folder alone.
    exec(Format(QStringLiteral("insert into RSampleUse (SampleIID) values (%s)"), {lit(used)}));
    auto del = query<IDelAble>(static_cast<IViewElement *>(a.get()));
    ASSERT_TRUE(del);
    EXPECT_EQ(del->Delete(false), S_FALSE);
    EXPECT_TRUE(lastText().contains(QStringLiteral("一级->二级->三级->在用已被该系统使用")))
        << lastText().toStdString();
    EXPECT_EQ(program->boxes.back().caption, QStringLiteral("删除文件夹提示"));
    // Still four folders and four records (甲, 丙, 留下, 在用): the refusal comes before anything is
    // removed.
    EXPECT_EQ(folderRows(), 4);
    EXPECT_EQ(sampleRows(), 4);

    // Another operator files a record after the lists were read: the batch rolls back.
    exec(QStringLiteral("delete from RSampleUse"));
    QString reason;
    // CanDelete reads the lists of the branch. The record filed right after it is therefore
    // unknown to them, and deleting by these lists would leave it behind in 二级.
    ASSERT_TRUE(del->CanDelete(reason));
    fileRecord(b.get(), QStringLiteral("后来的"));
    EXPECT_NE(del->Delete(true), S_OK);
    // The counts show that no part of the batch stayed: the four folders are back, and the five
    // records include the late one.
    EXPECT_EQ(folderRows(), 4);
    EXPECT_EQ(sampleRows(), 5);

    // Now everything below, after one confirmation.
    b->SqlOp()->ItemList()->SqlOp()->Refresh();
    // The record list of 二级 has just been read again and now knows the late record, so the same
    // delete can go through. The boxes are emptied so that the count below covers this delete
    // alone.
    program->boxes.clear();
    ASSERT_EQ(del->Delete(false), S_OK);
    ASSERT_EQ(program->boxes.size(), 1u);
    EXPECT_EQ(program->boxes[0].text, QStringLiteral("确认删除一级"));
    EXPECT_EQ(program->boxes[0].flags, 36);
    // What is left is the root folder and its record 留下, down from four folders and five records.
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
    // Deleting through the folder row is stricter than the recursive delete: a folder with
    // contents is refused, not emptied. The record was inserted by plain SQL, so the answer has to
    // come from the table and not from a loaded list.
    Ref<IFolder> fa = query<IFolder>(static_cast<IViewElement *>(a.get()));
    EXPECT_EQ(fa->DeleteFolder(false), S_FALSE);
    EXPECT_EQ(lastText(), QStringLiteral("文件夹空的不为空"));
    EXPECT_EQ(program->boxes.back().flags, 64);
    exec(QStringLiteral("delete from ESample"));
    // The folder is empty now, so the delete gets as far as the question, and answering no leaves
    // both the root and 空的 in place.
    program->answers = {IDNO};
    EXPECT_EQ(fa->DeleteFolder(false), S_FALSE);
    EXPECT_EQ(folderRows(), 2);
    // With true the delete goes through without a yes having been queued.
    EXPECT_EQ(fa->DeleteFolder(true), S_OK);
    EXPECT_EQ(folderRows(), 1);
}

TEST_P(FolderTest, NewRecordsNeedTheRightAndJoinTheFolderView)
{
    // ~1u clears bit 0 and leaves the others set, so the refusal can come from this one right
    // only.
    user->masks[kSampleRight] = ~1u; // no "new"
    EXPECT_FALSE(root->NewRecordCommand());
    EXPECT_TRUE(lastText().contains(QStringLiteral("新建样品"))) << lastText().toStdString();
    EXPECT_EQ(sampleRows(), 0);

    user->masks.clear();
    // The folder is read while it is still empty. The later checks can then show that new records
    // are added to lists already in memory.
    ASSERT_EQ(root->RefreshCommand(), S_OK);
    auto editor = make<NamingEditor>();
    // Two queued names make a single command file two records, and both come back in the created
    // list.
    editor->names = {QStringLiteral("第一件"), QStringLiteral("第二件")};
    FiledSample::nextEditor = Ref<IEditDialog>(editor.get());
    Ref<IInterfaceList> created = root->NewRecordCommand();
    // nextEditor is a static member, so it is reset at once; otherwise a later test would be
    // handed this editor.
    FiledSample::nextEditor = nullptr;
    ASSERT_TRUE(created);
    EXPECT_EQ(created->GetCount(), 2);
    EXPECT_EQ(count(Format(QStringLiteral("select Count(*) from ESample where PathIID=%s"), {lit(rootId)})),
              2);
    // Both joined the record list and the folder view without a reload.
    EXPECT_EQ(root->SqlOp()->ItemList()->GetItems()->GetCount(), 2);
    // The view had no rows before, so its two rows and the mode 0 come from the new records.
    EXPECT_EQ(root->FolderOp()->Rows->GetCount(), 2);
    EXPECT_EQ(root->FolderOp()->CurrentMode(), 0);
}

// A record the book refuses (here as a full disk would) says why, and its form comes back with what
// was typed instead of closing: saved again, it is stored once.
TEST_P(FolderTest, ARecordThatCannotBeSavedSaysWhyAndKeepsTheForm)
{
    class OneAtATime : public NamingEditor
    {
    public:
        // The comma operator counts the opening first and then picks the result: erSaved while
        // names are queued, erCancelled when none are. The cancel keeps a form that is shown again
        // from going round without end.
        int ShowForNew() override { return ++shown, names.empty() ? int(erCancelled) : int(erSaved); }
        int shown = 0;
    };
    // The failure is raised inside the database, so the command meets a real engine error.
    // PostgreSQL needs a function plus a trigger, SQLite takes the body in the trigger. Both react
    // to the name 坏 alone, so the second name is stored normally.
    if (GetParam() == Engine::Postgres) {
        exec(QStringLiteral(
            "create function zq_full() returns trigger language plpgsql as $$ begin if new.SampleName "
            "= '坏' then raise exception 'No space left on device' using errcode = '53100'; end if; "
            "return new; end $$"));
        exec(QStringLiteral(
            "create trigger zq_full before insert on ESample for each row execute function zq_full()"));
    } else {
        exec(
            QStringLiteral("create trigger zq_full before insert on ESample when new.SampleName = '坏' begin "
                           "select raise(abort, 'database or disk is full'); end"));
    }
    auto editor = make<OneAtATime>();
    // The refused name comes first. The form must come back for the second one, which makes two
    // openings, one message box and one stored record.
    editor->names = {QStringLiteral("坏"), QStringLiteral("好")};
    FiledSample::nextEditor = Ref<IEditDialog>(editor.get());
    program->boxes.clear();
    Ref<IInterfaceList> created = root->NewRecordCommand();
    FiledSample::nextEditor = nullptr;
    EXPECT_EQ(editor->shown, 2) << "the form came back once";
    ASSERT_EQ(program->boxes.size(), 1u);
    // Only the start of the text is compared, because the reason after it is worded by the engine
    // and differs between the two.
    EXPECT_TRUE(program->boxes.front().text.startsWith(QStringLiteral("该基本信息坏没有保存。\r\n\r\n原因:")))
        << program->boxes.front().text.toStdString();
    ASSERT_TRUE(created);
    EXPECT_EQ(created->GetCount(), 1);
    EXPECT_EQ(sampleRows(), 1);
    EXPECT_EQ(value(QStringLiteral("select SampleName from ESample")).toString(), QStringLiteral("好"));
}

TEST_P(FolderTest, MenusOfTreeListAndView)
{
    // Turns a menu into a list of captions with "-" for a separator, so order and grouping can be
    // compared in one step.
    auto texts = [](const TMenuItemDynArray &items) {
        QStringList out;
        for (const TMenuItem &a : items)
            out << (a.Separator ? QStringLiteral("-") : a.Caption);
        return out;
    };
    TMenuItemDynArray items;
    // The interface ID says where the menu is opened. A tree node and a list item get the menu of
    // the folder itself, the cell view gets the menu of its contents, and an unknown place gets
    // S_FALSE and no entries.
    EXPECT_EQ(root->GetMenuItems(items, ITreeNodeSink::IID, {}), S_OK);
    EXPECT_EQ(texts(items),
              QStringList({QStringLiteral("重命名(&R)"), QStringLiteral("-"), QStringLiteral("删除(&D)")}));
    EXPECT_FALSE(items[2].Enabled); // the root cannot be deleted
    // The list is emptied before it is filled again, so that fixed positions such as items[2] stay
    // meaningful.
    items.clear();
    auto sub = newSubFolder(root.get(), QStringLiteral("子"));
    sub->GetMenuItems(items, IListItem::IID, {});
    EXPECT_TRUE(items[2].Enabled);
    items.clear();
    root->GetMenuItems(items, ICellView::IID, {});
    const QStringList view = texts(items);
    // Checked before the first six captions are cut out. Entries after the sixth are allowed and
    // not compared.
    ASSERT_GE(view.size(), 6);
    EXPECT_EQ(view.mid(0, 6), QStringList({QStringLiteral("刷新(&R)"), QStringLiteral("-"),
                                           QStringLiteral("-"), QStringLiteral("新建 样品 (&N)"),
                                           QStringLiteral("新建 文件夹 (&F)"), QStringLiteral("-")}));
    items.clear();
    EXPECT_EQ(root->GetMenuItems(items, GUID_NULL, {}), S_FALSE);
    EXPECT_TRUE(items.isEmpty());
}

TEST_P(FolderTest, ResolvesItemAndFolderComponents)
{
    auto sub = newSubFolder(root.get(), QStringLiteral("子"));
    const Guid rec = fileRecord(sub.get(), QStringLiteral("零件"));
    Ref<IInterface> hit;
    // This path carries the root's own ID in front of the component, while the later ones start at
    // the component itself. Both forms have to resolve on the root.
    root->Resolve(Format(QStringLiteral("%s.folders[%s]"), {rootId.toString(), sub->GetID().toString()}),
                  hit);
    // The two pointers are of different interface types of one object and may differ in value, so
    // their identities are compared.
    EXPECT_EQ(identityOf(hit.get()), identityOf(static_cast<IViewElement *>(sub.get())));
    root->Resolve(QStringLiteral("items[%1]").arg(rec.toString()), hit);
    ASSERT_TRUE(query<IUniqueObject>(hit));
    EXPECT_EQ(query<IUniqueObject>(hit)->GetID(), rec);
    // hit still holds the record from the previous call, so the check after this line also shows
    // that a malformed ID clears the result.
    root->Resolve(QStringLiteral("folders[not a guid]"), hit);
    EXPECT_FALSE(hit);
    // The parent is looked up once while PathIID stays.
    const int before = registry.lookups;
    // Two calls may cost one lookup at most. Zero is accepted as well, since the parent may be
    // known already.
    sub->GetParentFolder();
    sub->GetParentFolder();
    EXPECT_LE(registry.lookups - before, 1);
    EXPECT_TRUE(root->IsRoot());
    EXPECT_FALSE(sub->IsRoot());
}

// Runs the tests above once per engine, so an expectation here has to hold on both SQLite and
// PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Engines, FolderTest, testing::Values(Engine::Sqlite, Engine::Postgres), EngineName);

} // namespace zq::test
