// The folder tree over small folders held in memory that tell the trees advised at them about new,
// renamed and deleted sub-folders; and the small controls beside it.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "framework/comm/ConnectionPoint.h"
#include "widgets/TreeNode.h"
#include "widgets/FolderView.h"
#include "framework/comm/CellsetIntf.h"

using namespace zq;

namespace {

// Stands in for the reading of a folder. The tests compare loads with 0 or 1 to tell whether and
// how often a tree has asked for a folder's contents.
class Loader : public TInterfacedObject, public ISynchronizationAble
{
    ZQ_INTERFACES(TInterfacedObject, ISynchronizationAble)
public:
    HResult Synchronize(int, IProgressTaskCallback *) override
    {
        // Counts without looking at state, so a caller that asks again for a loaded folder raises
        // loads to 2 and fails the expectations of 1.
        ++loads;
        state = ssLoaded;
        return S_OK;
    }
    int GetState() override { return state; }
    void SetState(int s) override { state = s; }
    bool IsOutdated() override { return false; }
    int state = ssNotLoaded, loads = 0;
};

// A page that is addressable but no folder.
class Page : public TInterfacedObject, public IHrefElement
{
    ZQ_INTERFACES(TInterfacedObject, IHrefElement)
public:
    explicit Page(QString c) : caption(std::move(c)) {}
    Guid GetID() override { return id; }
    QString GetCaption() override { return caption; }
    QString GetHint() override { return {}; }
    QString GetTypeCaption() override { return "网页"; }
    QString GetHref() override { return id.toString(); }
    QString GetImageURL() override { return {}; }
    Guid id = Guid::create();
    QString caption;
};

// Neither a folder nor addressable.
class Plain : public TInterfacedObject, public IUniqueObject
{
    ZQ_INTERFACES(TInterfacedObject, IUniqueObject)
public:
    Guid GetID() override { return {}; }
};

// Keeps its sub-entries in items and, on a new, renamed or deleted sub-folder, changes the nodes
// itself through the sinks it finds at the connection points. The tree under test therefore has to
// have advised its sink at the right folders for these changes to show.
class Folder : public TInterfacedObject,
               public ISimpleFolder,
               public IFolder,
               public IImageAble,
               public IContextMenuAble
{
public:
    explicit Folder(QString name, Guid guid = Guid::create()) : name(std::move(name)), id(guid) {}

    // The connection point is an object of its own.
    HResult queryInterface(const Guid &iid, void **out) override
    {
        // The point has to be answered here, ahead of the base class, because getInterface below
        // does not list it. sinksOf depends on this route to get from a folder to its sinks.
        if (iid == IUIConnectionPoint::IID)
            return point->queryInterface(iid, out);
        return TInterfacedObject::queryInterface(iid, out);
    }
    // Both forward to TInterfacedObject, so references taken through different interfaces of the
    // folder end up in one count.
    uint32_t addRef() override { return TInterfacedObject::addRef(); }
    uint32_t release() override { return TInterfacedObject::release(); }
    bool getInterface(const Guid &iid, void **out) override
    {
        // The folder's own four interfaces are tried first. The base class is asked only when none
        // of them matches.
        return answerInterfaces<ISimpleFolder, IFolder, IImageAble, IContextMenuAble>(this, iid, out) ||
               TInterfacedObject::getInterface(iid, out);
    }

    Guid GetID() override { return id; }
    QString GetCaption() override { return name; }
    QString GetHint() override { return name; }
    QString GetTypeCaption() override { return "文件夹"; }
    Ref<ISynchronizationAble> GetSynchronization() override { return loader; }
    Ref<IInterfaceList> GetItems() override { return items; }
    // True for an empty folder as well, so only reading the items shows that there are none.
    bool HasItems() override { return true; }
    // Null for the root, which is given no parent, and for a folder whose parent is already gone.
    Ref<IFolder> GetParentFolder() override { return parent.lock(); }
    HResult Rename(const QString &n) override
    {
        // The name changes even when there is no parent. In that case no tree is told, because the
        // loop below looks for sinks at the parent and not at the folder itself.
        name = n;
        // Every tree advised at the parent shows the new name.
        if (Ref<IFolder> p = parent.lock())
            for (ITreeNodeSink *sink : sinksOf(p.get()))
                if (QTreeWidgetItem *node = sink->FindNode(static_cast<IFolder *>(this)))
                    node->setText(0, n);
        return S_OK;
    }
    HResult RenameByPrompt() override { return S_FALSE; }
    HResult DeleteFolder(bool) override
    {
        Ref<IFolder> p = parent.lock();
        if (!p)
            return S_FALSE;
        // The cast holds only because child and AddFolder, which set parent here, both set it to a
        // Folder.
        auto *owner = static_cast<Folder *>(p.get());
        // Deleting a QTreeWidgetItem takes it out of its tree together with its child nodes. A
        // sink without a node for the folder returns null, and deleting null does nothing.
        for (ITreeNodeSink *sink : sinksOf(static_cast<IFolder *>(owner)))
            delete sink->FindNode(static_cast<IFolder *>(this));
        // Comes after the nodes are gone because the list may hold the last reference to this
        // folder. No member is used after this call.
        owner->items->Remove(static_cast<IFolder *>(this));
        return S_OK;
    }
    Ref<ICollection> GetChildFolders() override { return {}; }
    Ref<ICollection> GetChildItems() override { return {}; }
    int GetColCount() override { return 1; }
    QString GetColCaption(int) override { return "名称"; }
    QVariant GetColValue(int) override { return name; }
    int GetColumnHidden(int) override { return 0; }
    Guid GetImageKindID() override { return GUID_KindFolder; }
    int GetImageIndex() override { return 0; }
    HResult GetMenuItems(TMenuItemDynArray &out, const Guid &context, TNotifyEvent) override
    {
        // Records which context the caller passed, so a test can check that the tree asked for its
        // own kind of menu.
        menuContexts << context;
        out << MenuCommand("重命名(&R)", {}) << MenuCommand("删除(&D)", {});
        return S_OK;
    }

    // A new sub-folder, shown under this folder's node in every tree that has no node for it yet.
    Ref<Folder> AddFolder(const QString &childName)
    {
        auto child = make<Folder>(childName);
        // The parent link and the entry in items are set before any tree is touched, so the new
        // folder is already complete when its nodes appear.
        child->parent = WeakRef<IFolder>(static_cast<IFolder *>(this));
        items->Add(identity(static_cast<IFolder *>(child.get())));
        for (ITreeNodeSink *sink : sinksOf(static_cast<IFolder *>(this))) {
            QTreeWidgetItem *node = sink->FindNode(static_cast<IFolder *>(this));
            // Both tests are needed: a tree may not show this folder at all, or may already have a
            // node for the child, which would otherwise appear twice.
            if (node && !sink->FindNode(static_cast<IFolder *>(child.get()))) {
                AddTreeNode(node, static_cast<IFolder *>(child.get()), sink->GetImageListManager().get());
                // Without this the tree would show the new folder but miss what happens inside it,
                // since a later AddFolder on the child looks for sinks at the child's own point.
                child->point->Advise(identity(sink));
            }
        }
        return child;
    }

    // Gives the sinks at the folder's point that answer ITreeNodeSink and skips others, as the
    // point is also made for ICellView. The list is empty when there is no point or no sink. The
    // pointers own nothing, so use them only while the sinks stay advised.
    static QList<ITreeNodeSink *> sinksOf(IInterface *folder)
    {
        QList<ITreeNodeSink *> out;
        Ref<IUIConnectionPoint> p = query<IUIConnectionPoint>(folder);
        Ref<IInterfaceList> sinks = p ? p->GetSinks() : nullptr;
        for (int i = 0; sinks && i < sinks->GetCount(); ++i)
            if (Ref<ITreeNodeSink> s = query<ITreeNodeSink>(sinks->Get(i)))
                out << s.get(); // the point keeps it alive
        return out;
    }

    QString name;
    Guid id;
    // Weak because the parent already owns its children through items. A strong link back would
    // form a cycle and keep both alive.
    WeakRef<IFolder> parent;
    Ref<IInterfaceList> items = newInterfaceList();
    Ref<Loader> loader = make<Loader>();
    Ref<TUIConnectionPoint> point = make<TUIConnectionPoint>(TGUIDs{ICellView::IID, ITreeNodeSink::IID});
    QList<Guid> menuContexts;
};

// Links a sub-folder as AddFolder does but tells no tree. It is meant for building the folders
// before a tree is set over them.
Ref<Folder> child(const Ref<Folder> &parent, const QString &name)
{
    auto f = make<Folder>(name);
    f->parent = WeakRef<IFolder>(static_cast<IFolder *>(parent.get()));
    parent->items->Add(identity(static_cast<IFolder *>(f.get())));
    return f;
}

class Images : public TInterfacedObject, public IImageListManager
{
    ZQ_INTERFACES(TInterfacedObject, IImageListManager)
public:
    QList<QPixmap> GetImageList() override
    {
        QPixmap p(16, 16);
        p.fill(QColor(230, 180, 40));
        return {p};
    }
    // Index 0 is the single picture of GetImageList. Elements without IImageAble, such as Page,
    // get -1 and so no picture.
    int GetImageIndex(IInterface *e) override { return query<IImageAble>(e) ? 0 : -1; }
};

// Folder has several interface bases. Going through IFolder settles which of them is handed on as
// the element.
IInterface *asElement(const Ref<Folder> &f)
{
    return static_cast<IFolder *>(f.get());
}

// Sets a tree over four levels: 配件目录, then 配件 and 客户, then 发动机 under 配件, then 活塞. The root also
// lists a page and a plain object. No events run in SetUp, so each test starts with 发动机 still
// unread.
class FolderViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        root = make<Folder>("配件目录");
        parts = child(root, "配件");
        engines = child(parts, "发动机");
        piston = child(engines, "活塞");
        customers = child(root, "客户");
        page = make<Page>("今日单据");
        root->items->Add(identity(static_cast<IHrefElement *>(page.get())));
        root->items->Add(identity(make<Plain>().get()));
        // Set before the root, so the images are at hand when SetRootNode builds the first nodes.
        tree.SetImageListManager(make<Images>());
        tree.resize(260, 300);
        tree.SetRootNode(identity(asElement(root)));
    }

    // A null node gives an empty list, the same as a node without children, so tests that must
    // tell the two apart check the node first.
    QStringList captions(QTreeWidgetItem *node)
    {
        QStringList out;
        for (int i = 0; node && i < node->childCount(); ++i)
            out << node->child(i)->text(0);
        return out;
    }

    Ref<Folder> root, parts, engines, piston, customers;
    Ref<Page> page;
    // Declared last and therefore destroyed first, while the fixture still holds the folders the
    // tree is advised at.
    TFolderView tree;
};

TEST_F(FolderViewTest, BuildsTheFirstTwoLevelsAtOnceAndTheRestWhileIdle)
{
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem *top = tree.topLevelItem(0);
    EXPECT_EQ(top->text(0), "配件目录");
    EXPECT_TRUE(top->isExpanded());
    // The plain entry is skipped; the page is a leaf.
    EXPECT_EQ(captions(top), (QStringList{"配件", "客户", "今日单据"}));
    QTreeWidgetItem *partsNode = top->child(0);
    EXPECT_FALSE(partsNode->isExpanded());
    EXPECT_EQ(captions(partsNode), QStringList{"发动机"});
    EXPECT_EQ(top->child(2)->childCount(), 0);
    // The third level is not read yet: its node offers to open.
    QTreeWidgetItem *enginesNode = partsNode->child(0);
    // These checks must come before any events are processed, because the idle reading would load
    // 发动机 and change every one of them.
    EXPECT_EQ(engines->loader->loads, 0);
    EXPECT_EQ(enginesNode->childCount(), 0);
    EXPECT_EQ(enginesNode->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_TRUE(tree.HasPendingFolders());
    // The idle slices read it, once.
    for (int i = 0; i < 100 && tree.HasPendingFolders(); ++i)
        QApplication::processEvents();
    // The loop above gives up after 100 rounds, so reading that never finishes fails here instead
    // of hanging the test.
    EXPECT_FALSE(tree.HasPendingFolders());
    EXPECT_EQ(captions(enginesNode), QStringList{"活塞"});
    EXPECT_EQ(enginesNode->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
    // Folders were loaded once each; nodes carry their elements and images.
    EXPECT_EQ(root->loader->loads, 1);
    EXPECT_EQ(engines->loader->loads, 1);
    EXPECT_TRUE(SameTreeElement(TreeNodeElement(partsNode).get(), asElement(parts)));
    EXPECT_EQ(TreeNodeImage(partsNode), 0);
    EXPECT_FALSE(partsNode->icon(0).isNull());
    // The page does not answer IImageAble, so the image manager returned -1 for it.
    EXPECT_EQ(TreeNodeImage(top->child(2)), -1);
    // The tree is advised at every folder.
    EXPECT_EQ(root->point->GetSinks()->GetCount(), 1);
    EXPECT_EQ(engines->point->GetSinks()->GetCount(), 1);
    EXPECT_EQ(piston->point->GetSinks()->GetCount(), 1);
}

TEST_F(FolderViewTest, APendingFolderIsReadWhenOpenedOrGivenAFolder)
{
    // Opened before its turn: read then, and not again by the idle slices.
    QTreeWidgetItem *enginesNode = tree.FindNode(asElement(engines));
    ASSERT_TRUE(enginesNode);
    // Expanding reads the folder within this call. No events are processed between here and the
    // check of the captions.
    enginesNode->setExpanded(true);
    EXPECT_EQ(captions(enginesNode), QStringList{"活塞"});
    tree.BuildPendingFolders();
    EXPECT_EQ(engines->loader->loads, 1);
    EXPECT_EQ(captions(enginesNode), QStringList{"活塞"});

    // A folder made in a pending folder shows once, beside the folders read later.
    tree.SetRootNode(identity(asElement(root)));
    // 发动机 was loaded above, yet its node is pending again under the new root. The old nodes are
    // replaced, which is why enginesNode is looked up afresh below.
    ASSERT_TRUE(tree.HasPendingFolders());
    auto valves = engines->AddFolder("气门");
    enginesNode = tree.FindNode(asElement(engines));
    EXPECT_EQ(captions(enginesNode), QStringList{"气门"});
    tree.BuildPendingFolders();
    // 活塞 is read later but stands first, in the order of the folder's items.
    EXPECT_EQ(captions(enginesNode), (QStringList{"活塞", "气门"}));
}

TEST_F(FolderViewTest, FindsAFolderLoadedASecondTimeByItsGuid)
{
    // A different object with the same Guid, so a search by pointer alone would miss it.
    auto again = make<Folder>("发动机", engines->id);
    Ref<ITreeNodeSink> sink = query<ITreeNodeSink>(tree.Sink());
    ASSERT_TRUE(sink);
    QTreeWidgetItem *node = sink->FindNode(asElement(again));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->text(0), "发动机");
    // This page has the caption of one in the tree but a Guid of its own, so a match by caption
    // would wrongly find a node.
    EXPECT_EQ(sink->FindNode(static_cast<IHrefElement *>(make<Page>("今日单据").get())), nullptr);
    EXPECT_EQ(sink->FindNode(static_cast<IHrefElement *>(page.get()))->text(0), "今日单据");
    EXPECT_TRUE(sink->GetImageListManager());
}

TEST_F(FolderViewTest, AddsRenamesAndDeletesNodesThroughTheSink)
{
    auto brakes = parts->AddFolder("制动器");
    QTreeWidgetItem *partsNode = tree.FindNode(asElement(parts));
    EXPECT_EQ(captions(partsNode), (QStringList{"发动机", "制动器"}));
    EXPECT_EQ(TreeNodeImage(partsNode->child(1)), 0);
    // The tree follows the new folder too.
    EXPECT_EQ(brakes->point->GetSinks()->GetCount(), 1);
    // Works only if the tree was advised at 制动器 when that folder was added.
    auto pads = brakes->AddFolder("刹车片");
    EXPECT_EQ(captions(tree.FindNode(asElement(brakes))), QStringList{"刹车片"});

    engines->Rename("发动机配件");
    EXPECT_EQ(captions(partsNode), (QStringList{"发动机配件", "制动器"}));

    brakes->DeleteFolder(false);
    EXPECT_EQ(captions(partsNode), QStringList{"发动机配件"});
    // The node of 刹车片 went with its parent's node, although the folder object itself is still held
    // by pads.
    EXPECT_EQ(tree.FindNode(asElement(pads)), nullptr);

    // A second tree over the same folders keeps in step as well.
    TFolderView second;
    second.SetRootNode(identity(asElement(root)));
    // 客户 now has two sinks at its point, and each finds the node in its own tree.
    customers->AddFolder("华北");
    EXPECT_EQ(captions(tree.FindNode(asElement(customers))), QStringList{"华北"});
    EXPECT_EQ(captions(second.FindNode(asElement(customers))), QStringList{"华北"});
}

TEST_F(FolderViewTest, ReplacingTheRootWithdrawsFromEveryFolder)
{
    // Advised through AddFolder and not while the tree was built, so the loop below also covers
    // folders that joined later.
    auto extra = customers->AddFolder("华南");
    tree.SetRootNode(nullptr);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    for (const auto &f : {root, parts, engines, customers, extra})
        EXPECT_EQ(f->point->GetSinks()->GetCount(), 0) << f->name.toStdString();
    // A sink left at a folder after its tree is gone answers nothing.
    Ref<IInterface> sink;
    {
        TFolderView transient;
        transient.SetRootNode(identity(asElement(root)));
        sink = transient.Sink();
        root->point->Advise(sink); // held once more than the tree knows
    }
    // The local reference keeps the sink object alive after its tree is destroyed, so it can still
    // be called and must answer null.
    EXPECT_EQ(query<ITreeNodeSink>(sink)->FindNode(asElement(parts)), nullptr);
    parts->AddFolder("不再显示"); // no tree to update, no crash
}

TEST_F(FolderViewTest, ANodeMenuIsTheFoldersTreeMenu)
{
    TMenuItemDynArray items;
    ASSERT_EQ(tree.GetContextMenuItems(tree.FindNode(asElement(parts)), items), S_OK);
    EXPECT_EQ(items.size(), 2);
    // The tree passes ITreeNodeSink::IID as the context, exactly once for one request.
    EXPECT_EQ(parts->menuContexts, QList<Guid>{ITreeNodeSink::IID});
    items.clear();
    EXPECT_EQ(tree.GetContextMenuItems(tree.FindNode(static_cast<IHrefElement *>(page.get())), items),
              S_FALSE);
}

TEST_F(FolderViewTest, AFolderTableThatPointsIntoItselfIsShownOnce)
{
    // 活塞 lists its grandparent as a sub-folder.
    piston->items->Add(identity(asElement(parts)));
    tree.SetRootNode(identity(asElement(root)));
    tree.BuildPendingFolders();
    QTreeWidgetItem *pistonNode = tree.FindNode(asElement(piston));
    ASSERT_TRUE(pistonNode);
    EXPECT_EQ(pistonNode->childCount(), 0);
    tree.SetRootNode(nullptr);
    piston->items->Clear(); // the fixture's own cycle, which would keep both folders alive
}

TEST_F(FolderViewTest, TreeIsRenderedWithChineseGlyphs)
{
    // Checked first because the placeholder boxes drawn for missing glyphs would count as ink too.
    ASSERT_FALSE(QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty());
    tree.FindNode(asElement(parts))->setExpanded(true);
    tree.show();
    QApplication::processEvents();
    const QImage image = tree.grab().toImage();
    image.save(QDir::temp().filePath("zq-foldertree.png"));
    // Counts pixels with a lightness below 100 out of 255. The folder picture's colour (230, 180,
    // 40) has lightness (230 + 40) / 2 = 135, so the icons add nothing.
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += image.pixelColor(x, y).lightness() < 100 ? 1 : 0;
    EXPECT_GT(ink, 100);
}

// ---- Small controls ------------------------------------------------------------------------------------

TEST(SmallControls, RecipientBoxGrowsToFourLinesThenScrolls)
{
    TElementListEdit box;
    box.resize(120, 30);
    box.show();
    auto list = newInterfaceList();
    for (int i = 0; i < 5; ++i) {
        // Ten characters each, so that five names in a box 120 wide need more than the four lines
        // it may grow to.
        auto f = make<Folder>(QString("客户%1号公司名称很长").arg(i));
        list->Add(identity(asElement(f)));
    }
    list->Add(identity(make<Plain>().get())); // no caption: not listed
    box.AddElements(list.get());
    QApplication::processEvents();
    EXPECT_EQ(box.Elements()->GetCount(), 5);
    EXPECT_TRUE(box.toPlainText().startsWith("客户0号公司名称很长; 客户1号"));
    EXPECT_EQ(box.height(), box.LinesHeight(4));
    EXPECT_EQ(box.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    const int height = box.height();
    box.ClearElements();
    EXPECT_FALSE(box.HasElements());
    EXPECT_TRUE(box.toPlainText().isEmpty());
    // Clearing empties the box but leaves it at the height it had grown to.
    EXPECT_EQ(box.height(), height);
}

TEST(SmallControls, SearchBoxShowsItsPromptOnlyWhenEmptyAndUnfocused)
{
    QWidget host;
    auto *edit = new TBackgroundTextEdit(&host);
    // Gives the focus somewhere else to go, so that edit can be tested without it.
    auto *other = new QLineEdit(&host);
    other->move(0, 40);
    edit->resize(160, 24);
    edit->SetBackgroundText("配件目录");
    host.show();
    // Qt gives keyboard focus only inside the active window, so the setFocus calls here depend on
    // this.
    QApplication::setActiveWindow(&host);
    other->setFocus();
    QApplication::processEvents();
    // Counts mid-tone pixels, lightness 61 to 199, which leaves out a light background and
    // near-black text. Four columns at each side are skipped to keep the frame out of the count.
    auto ink = [&] {
        const QImage image = edit->grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 4; x < image.width() - 4; ++x)
                n += image.pixelColor(x, y).lightness() < 200 && image.pixelColor(x, y).lightness() > 60 ? 1
                                                                                                         : 0;
        return n;
    };
    EXPECT_TRUE(edit->ShowsBackgroundText());
    const int prompt = ink();
    EXPECT_GT(prompt, 20);
    edit->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(edit->ShowsBackgroundText());
    other->setFocus();
    // The focus is elsewhere again, so it is the text alone that must hide the prompt.
    edit->setText("abc");
    EXPECT_FALSE(edit->ShowsBackgroundText());
}

TEST(SmallControls, LayerPlacesItsChildrenThroughTheHandlers)
{
    TLayer layer;
    auto *a = new QWidget(&layer);
    auto *b = new QWidget(&layer);
    a->setObjectName("a");
    b->setObjectName("b");
    // Puts b ahead of a although a was created first, so the order must come from this handler and
    // not from the order of creation.
    layer.OnCustomAlignInsertBefore = [](QWidget *x, QWidget *) { return x->objectName() == "b"; };
    int top = 0;
    layer.OnCustomAlignPosition = [&](QWidget *, QRect &g, QRect &area) {
        g = QRect(0, top, area.width(), 10);
        // Never reset, so the expected places hold only if each child is placed once: b at 0, then
        // a at 10. A second pass would move b to 20.
        top += 10;
    };
    layer.resize(100, 50);
    layer.Realign();
    EXPECT_EQ(b->geometry(), QRect(0, 0, 100, 10));
    EXPECT_EQ(a->geometry(), QRect(0, 10, 100, 10));
}

} // namespace
