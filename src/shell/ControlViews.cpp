/*
 * Adapts the cell view and the folder tree to the interfaces the main window uses for its list and
 * its navigation page. Both adapters pass user actions on through callbacks that their owner
 * assigns. The tree also has to tell a user's selection from one made in code, because only the
 * former may open a node. InstallControlViews registers the factories and must run before the
 * views are created.
 */
#include "ControlViews.h"

#include <QMouseEvent>
#include <QVBoxLayout>

#include "FmMain.h"
#include "TaskPanel.h"
#include "framework/comm/GlobalProgram.h"
#include "framework/comm/IdleTask.h"
#include "widgets/TreeNode.h"
#include "framework/comm/UniqueElement.h"
#include "widgets/FolderView.h"
#include "widgets/cellview/CellView.h"

namespace zq {

namespace {

// The main window's list: the list control over the element's cell set.
class TCellListView : public TMainListView
{
public:
    explicit TCellListView(TFmMain *window) : view_(new TCellView)
    {
        view_->setObjectName(QStringLiteral("LView"));
        // The cast picks the window's IAccountBookWindow base; without a window the view is simply
        // not given one.
        if (window)
            view_->SetViewWindow(static_cast<IAccountBookWindow *>(window));
        if (GlobalProgram) {
            view_->SetProgram(GlobalProgram);
            view_->SetImageListManager(GlobalProgram->GetImageListManager());
        }
        // The handler is looked up when the event fires, not now, so the owner may assign it after
        // construction or leave it unset.
        view_->OnActivateRow = [this] {
            if (OnActivateRow)
                OnActivateRow();
        };
        view_->OnItemCountChanged = [this] {
            if (OnItemCountChanged)
                OnItemCountChanged();
        };
    }
    // The view is created without a parent, but a layout may adopt it and delete it first. The
    // QPointer is then null, and deleting null does nothing.
    ~TCellListView() override { delete view_.data(); }

    QWidget *Widget() override { return view_; }
    void SetCellSet(const Ref<IInterface> &content, IInterface *element) override
    {
        // The loaded content is preferred; the element serves as its own cell set only when the
        // content offers none. If neither does, an empty reference is passed on.
        Ref<ICellSet> cells = query<ICellSet>(content);
        if (!cells && element)
            cells = query<ICellSet>(element);
        view_->SetCellSet(cells);
    }
    int GetItemCount() override { return view_->GetItemCount(); }
    bool MoreRowsComing() override { return view_->MoreRowsComing(); }
    Ref<IInterface> GetCurrentRow() override { return view_->GetFocusedRow(); }
    Ref<IInterface> GetFocusedRow() override
    {
        const QModelIndex current = view_->currentIndex();
        // The view's current index decides first, and its own focused row is used only when there
        // is no valid index. GetCurrentRow skips that first step.
        return current.isValid() ? view_->GetRow(current.row()) : view_->GetFocusedRow();
    }
    void ClearSavedState() override { view_->ClearSavedState(); }
    Ref<IInterface> CellViewSink() override { return view_->Sink(); }
    int GetListMenuItems(TMenuItemDynArray &items) override { return view_->GetListMenuItems(items); }

private:
    QPointer<TCellView> view_;
};

// The navigation page's tree: the folder tree, opening a node when it is selected with the focus
// in the tree or clicked.
class TTreeFolderView : public TFolderViewBase
{
public:
    explicit TTreeFolderView(QWidget *parent) : TFolderViewBase(parent), tree_(new TFolderView(this))
    {
        tree_->setObjectName(QStringLiteral("TreeView"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(tree_);
        connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
            // The view's own change notification has already returned when this signal comes,
            // so only our quiet flag tells a programmatic selection from the user's.
            if (!quiet_ && tree_->hasFocus())
                open(item);
        });
        // A press opens the node without checking focus or the quiet flag. It also covers a press
        // on the node that is already current, for which no change signal comes.
        connect(tree_, &QTreeWidget::itemPressed, this, [this](QTreeWidgetItem *item) { open(item); });
    }

    void SetRootNode(const Ref<IInterface> &root, IProgressTaskCallback *progress) override
    {
        // Kept beyond this call because open() needs it to fill nodes later.
        progress_ = progress;
        if (GlobalProgram)
            tree_->SetImageListManager(GlobalProgram->GetImageListManager());
        // The root is synchronized before the tree takes it over, so the first nodes are built
        // from loaded data.
        if (root)
            if (Ref<ISynchronizationAble> sync = query<ISynchronizationAble>(root))
                EnsureSynchronized(sync.get(), progress);
        tree_->setUpdatesEnabled(false);
        // Building the tree can move the current item, which would open a node nobody chose. The
        // flag stays set until the root and its first child are expanded.
        quiet_ = true;
        tree_->SetRootNode(root);
        if (QTreeWidgetItem *top = tree_->topLevelItem(0)) {
            top->setExpanded(true);
            if (top->childCount() > 0)
                top->child(0)->setExpanded(true);
        }
        quiet_ = false;
        tree_->setUpdatesEnabled(true);
    }

    bool SelectElement(IInterface *element) override
    {
        QTreeWidgetItem *node = tree_->FindNode(element);
        // An element not in the tree leaves the present selection alone.
        if (!node)
            return false;
        quiet_ = true;
        tree_->setCurrentItem(node);
        quiet_ = false;
        return true;
    }

    Ref<IInterface> SelectedElement() override { return TreeNodeElement(tree_->currentItem()); }

private:
    void open(QTreeWidgetItem *item)
    {
        // The change signal carries a null item when the tree loses its current one, for example
        // on clearing.
        if (!item)
            return;
        const Ref<IInterface> element = TreeNodeElement(item);
        if (OnOpenNode && element)
            OnOpenNode(element);
        // Runs even when the node has no element or no handler is set, and after the handler has
        // been told.
        tree_->FillFolderNode(item, progress_.get());
    }

    TFolderView *tree_;
    Ref<IProgressTaskCallback> progress_;
    bool quiet_ = false;
};

} // namespace

void InstallControlViews()
{
    // Ownership differs: the list adapter goes to the caller in a unique_ptr, while the tree is a
    // plain pointer that its parent widget deletes.
    TFmMain::SetListViewFactory([](TFmMain *window) { return std::make_unique<TCellListView>(window); });
    SetFolderViewFactory([](QWidget *parent) -> TFolderViewBase * { return new TTreeFolderView(parent); });
}

} // namespace zq
