// The folder tree nodes following new, renamed and deleted folders, off screen.
#include <QTreeWidget>

#include "widgets/TreeNode.h"
#include "opclass/FolderFixture.h"

namespace zq::test {

// A folder tree as the list of nodes a tree view keeps.
class SampleTree : public TInterfacedObject, public TTreeNodeSink
{
    ZQ_INTERFACES(TInterfacedObject, ITreeNodeSink)
public:
    QTreeWidgetItem *FindNode(IInterface *element) override { return FindTreeNode(&tree, element); }
    Ref<IImageListManager> GetImageListManager() override { return {}; }
    QTreeWidget tree;
};

TEST_P(FolderTest, TreeFollowsNewRenamedAndDeletedFolders)
{
    auto tree = make<SampleTree>();
    auto *rootNode = AddTreeNode(nullptr, static_cast<IViewElement *>(root.get()), nullptr);
    tree->tree.addTopLevelItem(rootNode);
    ASSERT_TRUE(root->ConnectionPoint->Accepts(ITreeNodeSink::IID));
    root->ConnectionPoint->Advise(identity(static_cast<ITreeNodeSink *>(tree.get())));

    // Run as a window runs the commands: the name asked through the caller's conversation.
    const auto asWindowRuns = [](auto command) { return Converse(AnswerByProgramScript, command); };
    prompts->inputs = {{true, QStringLiteral("新客户")}};
    Ref<IFolder> created = asWindowRuns([&] { return root->NewFolderCommand(); });
    ASSERT_TRUE(created);
    ASSERT_EQ(rootNode->childCount(), 1);
    QTreeWidgetItem *node = rootNode->child(0);
    EXPECT_EQ(node->text(0), QStringLiteral("新客户"));
    EXPECT_TRUE(SameTreeElement(TreeNodeElement(node).get(), created.get()));
    auto sub = registry.folders[created->GetID()];
    // The tree is advised at the new folder too.
    EXPECT_EQ(sub->ConnectionPoint->GetSinks()->GetCount(), 1);

    prompts->inputs = {{true, QStringLiteral("老客户")}};
    ASSERT_EQ(asWindowRuns([&] { return sub->RenameCommand(); }), S_OK);
    EXPECT_EQ(node->text(0), QStringLiteral("老客户"));

    ASSERT_EQ(sub->Delete(true), S_OK);
    EXPECT_EQ(rootNode->childCount(), 0);
    EXPECT_EQ(folderRows(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, FolderTest, testing::Values(Engine::Sqlite, Engine::Postgres), EngineName);

} // namespace zq::test
