/*
 * Shows a graph of folder objects as a tree and hears of changes through one sink registered at
 * the elements' connection points. SetRootNode withdraws that sink from the old folders, then
 * builds top down: buildChildren recurses through the first levels and queues deeper folders in
 * pending_. Timer slices, an opened node and BuildPendingFolders all end in buildPendingNode,
 * where a flag on the node tells whether its children are still unread. The small controls further
 * down do not touch the tree; they work out height, painting or child placement from their own
 * state.
 */
#include "FolderView.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QTextLayout>

#include "MenuActions.h"
#include "framework/comm/ConnectionPoint.h"
#include "widgets/TreeNode.h"

namespace zq {

// ---- The sink -----------------------------------------------------------------------------------------

// Stands for the tree at the folders' connection points; answers nothing once the tree is gone.
class TFolderTreeSink : public TInterfacedObject, public TTreeNodeSink
{
    ZQ_INTERFACES(TInterfacedObject, ITreeNodeSink)
public:
    explicit TFolderTreeSink(TFolderView *view) : view_(view) {}
    QTreeWidgetItem *FindNode(IInterface *element) override
    {
        return view_ ? view_->FindNode(element) : nullptr;
    }
    Ref<IImageListManager> GetImageListManager() override
    {
        return view_ ? view_->GetImageListManager() : nullptr;
    }
    QString className() const override { return QStringLiteral("TFolderTreeSink"); }

private:
    QPointer<TFolderView> view_;
};

// ---- TFolderView --------------------------------------------------------------------------------------

TFolderView::TFolderView(QWidget *parent) : QTreeWidget(parent)
{
    sink_ = make<TFolderTreeSink>(this);
    setHeaderHidden(true);
    setColumnCount(1);
    setIconSize(QSize(16, 16));
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    pendingTimer_ = new QTimer(this);
    pendingTimer_->setSingleShot(true);
    // With a zero interval the timeout comes once the event loop has handled what is waiting, so
    // input and painting get their turn between slices.
    pendingTimer_->setInterval(0);
    connect(pendingTimer_, &QTimer::timeout, this, [this] { buildPendingSlice(); });
    connect(this, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem *node) { buildPendingNode(node); });
}

TFolderView::~TFolderView()
{
    // Done while the members still exist: the old folders are asked to drop the sink before sink_
    // and the nodes go.
    SetRootNode(nullptr);
}

Ref<IInterface> TFolderView::Sink() const
{
    return identity(static_cast<ITreeNodeSink *>(sink_.get()));
}

void TFolderView::SetImageListManager(const Ref<IImageListManager> &manager)
{
    images_ = manager;
}

QTreeWidgetItem *TFolderView::FindNode(IInterface *element)
{
    return FindTreeNode(this, element);
}

void TFolderView::SetRootNode(const Ref<IInterface> &root)
{
    // root_ must still be the old root here, since the walk that withdraws the sink starts from
    // it.
    if (root_)
        detachRoot(root_.get(), 0);
    root_ = root;
    pending_.clear();
    pendingTimer_->stop();
    clear();
    if (root)
        addRoot(root);
    if (!pending_.isEmpty())
        pendingTimer_->start();
}

void TFolderView::detachRoot(IInterface *folder, int depth)
{
    Ref<IUIConnectionPoint> point = query<IUIConnectionPoint>(folder);
    if (!point)
        return;
    // Withdrawn before the depth check, so a folder at depth 65 still loses the sink although its
    // own children are not visited. That is also the deepest level at which buildChildren adds
    // folders.
    point->Unadvise(Sink().get());
    // A folder table that points into itself must not send the walk round for ever.
    if (depth > 64)
        return;
    Ref<ISimpleFolder> simple = query<ISimpleFolder>(folder);
    Ref<IInterfaceList> items = simple ? simple->GetItems() : nullptr;
    for (int i = 0; items && i < items->GetCount(); ++i) {
        Ref<IInterface> child = items->Get(i);
        if (query<ISimpleFolder>(child))
            detachRoot(child.get(), depth + 1);
    }
}

void TFolderView::adviseAt(IInterface *element)
{
    Ref<IUIConnectionPoint> point = query<IUIConnectionPoint>(element);
    if (!point || !point->Accepts(ITreeNodeSink::IID))
        return;
    const Ref<IInterface> sink = Sink();
    // An element may be reached through more than one folder; looking for the sink first avoids
    // registering it twice. A missing list counts as not registered.
    Ref<IInterfaceList> sinks = point->GetSinks();
    if (!sinks || sinks->IndexOf(sink.get()) < 0)
        point->Advise(sink);
}

void TFolderView::addRoot(const Ref<IInterface> &root)
{
    QTreeWidgetItem *node = AddTreeNode(nullptr, root.get(), images_.get());
    // The node joins the tree before the sink is registered, because the sink finds nodes by
    // searching the tree.
    addTopLevelItem(node);
    adviseAt(root.get());
    buildChildren(node, root.get(), true, 0);
}

namespace {

// Set on a folder's node while the folder's own children are not read yet.
constexpr int PendingRole = Qt::UserRole + 0x5A3;
// The levels read when the tree is built: the root's folders and their folders.
constexpr int ShownDepth = 1;
// How long one idle slice may read pending folders.
constexpr int SliceMs = 15;

int depthOf(const QTreeWidgetItem *node)
{
    int depth = 0;
    for (const QTreeWidgetItem *up = node ? node->parent() : nullptr; up; up = up->parent())
        ++depth;
    return depth;
}

// Takes the node out of nodes that shows the element and gives it back to parent; false when none does.
bool restoreNode(QTreeWidgetItem *parent, QList<QTreeWidgetItem *> &nodes, IInterface *element)
{
    for (qsizetype i = 0; i < nodes.size(); ++i)
        if (SameTreeElement(TreeNodeElement(nodes[i]).get(), element)) {
            // takeAt also shortens the list, so what remains in the end are nodes no element
            // claimed. addChild ignores a node that still has a parent, hence takeChildren in
            // buildChildren.
            parent->addChild(nodes.takeAt(i));
            return true;
        }
    return false;
}

} // namespace

void TFolderView::buildPendingNode(QTreeWidgetItem *node)
{
    // Expanding a node does not take its folder out of pending_, so the same folder can arrive
    // here twice; the flag lets only the first call read it.
    if (!node || !node->data(0, PendingRole).toBool())
        return;
    // Cleared before the children are built, so a nested call for this node during loading returns
    // at once.
    node->setData(0, PendingRole, QVariant());
    node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    if (Ref<IInterface> folder = TreeNodeElement(node))
        buildChildren(node, folder.get(), false, depthOf(node));
}

void TFolderView::buildPendingSlice()
{
    QElapsedTimer clock;
    clock.start();
    // The time is checked between folders only: one begun after 14 ms is still read to the end, so
    // a slice can exceed its limit.
    while (!pending_.isEmpty() && clock.elapsed() < SliceMs) {
        // Building a node may append its own sub-folders at the end of the queue, so the slices go
        // on until the deeper levels are read too.
        const Ref<IInterface> folder = pending_.takeFirst();
        // The node may have gone with its folder meanwhile, or been opened already.
        buildPendingNode(FindNode(folder.get()));
    }
    if (!pending_.isEmpty())
        pendingTimer_->start();
}

void TFolderView::BuildPendingFolders()
{
    pendingTimer_->stop();
    while (!pending_.isEmpty())
        buildPendingNode(FindNode(pending_.takeFirst().get()));
}

void TFolderView::buildChildren(QTreeWidgetItem *node, IInterface *folder, bool expand, int depth)
{
    Ref<ISimpleFolder> simple = query<ISimpleFolder>(folder);
    if (!simple)
        return;
    if (Ref<ISynchronizationAble> sync = simple->GetSynchronization()) {
        const int state = sync->GetState();
        if (state == ssNotLoaded || state == ssStale)
            sync->Synchronize(0, nullptr);
    }
    Ref<IInterfaceList> items = simple->GetItems();
    // Nodes a folder's sink added while it was pending keep their place in the folder's order.
    QList<QTreeWidgetItem *> added = node->takeChildren();
    for (int i = 0; items && i < items->GetCount(); ++i) {
        Ref<IInterface> child = items->Get(i);
        if (query<ISimpleFolder>(child)) {
            // A folder that is its own ancestor (a damaged folder table) is shown once, not again below.
            bool cycle = false;
            // The climb starts at node itself: if A holds B and B lists A again, it goes from B to
            // A and the entry is skipped.
            for (QTreeWidgetItem *up = node; up && !cycle; up = up->parent())
                cycle = SameTreeElement(TreeNodeElement(up).get(), child.get());
            // restoreNode moves a node, so it is asked last. A restored node is neither registered
            // nor queued again here.
            if (cycle || depth > 64 || restoreNode(node, added, child.get()))
                continue;
            QTreeWidgetItem *childNode = AddTreeNode(node, child.get(), images_.get());
            adviseAt(child.get());
            // The root's call has depth 0, so its folders (1 <= 1) are read at once; their folders
            // come at depth 2 and are left pending.
            if (depth + 1 <= ShownDepth) {
                buildChildren(childNode, child.get(), false, depth + 1);
            } else {
                childNode->setData(0, PendingRole, true);
                // Without children yet the node would have no arrow, and the user could not open
                // it to have it read early.
                childNode->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
                pending_.append(child);
            }
        } else if (query<IHrefElement>(child) && !restoreNode(node, added, child.get())) {
            AddTreeNode(node, child.get(), images_.get());
            adviseAt(child.get());
        }
    }
    // Nodes that matched no entry go back behind the ordered ones; they have no parent now, so
    // dropping the list would leak them.
    node->addChildren(added);
    if (expand)
        node->setExpanded(true);
}

bool TFolderView::FillFolderNode(QTreeWidgetItem *node, IProgressTaskCallback *progress)
{
    // A pending node is read through its ISimpleFolder and counts as filled even if it proves
    // empty; progress is not used on this path.
    if (node && node->data(0, PendingRole).toBool()) {
        buildPendingNode(node);
        return true;
    }
    if (!node || node->childCount() > 0)
        return false;
    Ref<IInterface> element = TreeNodeElement(node);
    Ref<IFolder> folder = query<IFolder>(element);
    Ref<ICollection> children = folder ? folder->GetChildFolders() : nullptr;
    if (!children)
        return false;
    if (Ref<ISynchronizationAble> sync = query<ISynchronizationAble>(children))
        if (sync->GetState() != ssLoaded)
            sync->Synchronize(0, progress);
    Ref<IInterfaceList> items = children->GetItems();
    const int image = TreeNodeImage(node);
    for (int i = 0; items && i < items->GetCount(); ++i) {
        Ref<IInterface> child = items->Get(i);
        Ref<IFolder> sub = query<IFolder>(child);
        if (!sub)
            continue;
        auto *childNode = new QTreeWidgetItem(node);
        childNode->setText(0, sub->GetCaption());
        SetTreeNodeElement(childNode, child.get());
        SetTreeNodeImage(childNode, images_.get(), image);
    }
    return true;
}

int TFolderView::GetContextMenuItems(QTreeWidgetItem *node, TMenuItemDynArray &items)
{
    Ref<IContextMenuAble> menu = query<IContextMenuAble>(TreeNodeElement(node));
    if (!menu)
        return S_FALSE;
    // A failed call may leave entries behind, so the list is emptied. S_FALSE is a success code in
    // COM, so callers must compare with S_OK rather than test for failure.
    if (menu->GetMenuItems(items, ITreeNodeSink::IID, {}) != S_OK || items.isEmpty()) {
        items.clear();
        return S_FALSE;
    }
    return S_OK;
}

void TFolderView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    changing_ = true;
    QTreeWidget::currentChanged(current, previous);
    changing_ = false;
}

void TFolderView::contextMenuEvent(QContextMenuEvent *event)
{
    TMenuItemDynArray items;
    if (GetContextMenuItems(itemAt(event->pos()), items) != S_OK)
        return;
    QMenu menu;
    AddMenuItems(&menu, items);
    menu.exec(event->globalPos());
}

// ---- TElementListEdit ----------------------------------------------------------------------------------

TElementListEdit::TElementListEdit(QWidget *parent) : QPlainTextEdit(parent), elements_(newInterfaceList())
{
    setReadOnly(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { fitLines(); });
}

void TElementListEdit::AddElements(IInterfaceList *elements)
{
    for (int i = 0; elements && i < elements->GetCount(); ++i)
        if (Ref<IElement> e = query<IElement>(elements->Get(i)))
            elements_->Add(elements->Get(i));
    updateText();
}

void TElementListEdit::ClearElements()
{
    elements_->Clear();
    updateText();
}

bool TElementListEdit::HasElements() const
{
    return elements_ && elements_->GetCount() > 0;
}

void TElementListEdit::updateText()
{
    QStringList captions;
    for (int i = 0; i < elements_->GetCount(); ++i)
        if (Ref<IElement> e = query<IElement>(elements_->Get(i)))
            captions << e->GetCaption();
    setPlainText(captions.join(QStringLiteral("; ")));
}

int TElementListEdit::LinesHeight(int n) const
{
    const int h = fontMetrics().lineSpacing();
    // Frame and document margin on both sides plus 2 pixels. With a frame of 1, a margin of 4 and
    // 15-pixel lines, three lines need 2 + 8 + 2 + 45 = 57.
    const int allowance = 2 * frameWidth() + int(document()->documentMargin() * 2) + 2;
    return allowance + n * h;
}

void TElementListEdit::fitLines()
{
    // resizing_ stops a nested call set off by the height change; an empty document keeps the
    // height it had.
    if (resizing_ || document()->isEmpty())
        return;
    // Visual lines, wrapped ones included.
    int lines = 0;
    // A block not laid out yet reports no lines and is counted as one.
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        lines += qMax(1, b.layout() ? b.layout()->lineCount() : 1);
    lines = qMax(1, lines);
    resizing_ = true;
    setFixedHeight(LinesHeight(qMin(lines, 4)));
    setVerticalScrollBarPolicy(lines > 4 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    resizing_ = false;
}

// ---- TActiveLabel -------------------------------------------------------------------------------------

TActiveLabel::TActiveLabel(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QSize TActiveLabel::sizeHint() const
{
    QSize s = QLabel::sizeHint();
    if (action_ && !action_->icon().isNull()) {
        // Room for a 16-pixel image and a 3-pixel gap, matching the text offset in paintEvent: a
        // text of 40 by 13 asks for 59 by 16.
        s.setWidth(s.width() + 16 + 3);
        s.setHeight(qMax(s.height(), 16));
    }
    return s;
}

void TActiveLabel::paintEvent(QPaintEvent *event)
{
    if (!action_ || action_->icon().isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    const QRect textRect = contentsRect().adjusted(16 + 3, 0, 0, 0);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(textRect, int(alignment()) | Qt::TextSingleLine, text());
    const QIcon::Mode mode = action_->isEnabled() ? QIcon::Normal : QIcon::Disabled;
    p.drawPixmap(0, 0, action_->icon().pixmap(16, 16, mode));
}

// ---- TLayer -------------------------------------------------------------------------------------------

TLayer::TLayer(QWidget *parent) : QWidget(parent) {}

void TLayer::Realign()
{
    if (!OnCustomAlignPosition)
        return;
    QList<QWidget *> children = findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    // A stable sort leaves children the handler ranks equal in their child order. The handler must
    // be a strict ordering: false for a widget compared with itself.
    if (OnCustomAlignInsertBefore)
        std::stable_sort(children.begin(), children.end(),
                         [this](QWidget *a, QWidget *b) { return OnCustomAlignInsertBefore(a, b); });
    QRect alignRect = rect();
    for (QWidget *child : children) {
        QRect geometry = child->geometry();
        // alignRect is one rectangle shared by the whole loop: a handler that takes 30 of 100
        // pixels and cuts them off leaves 70 for the next child.
        OnCustomAlignPosition(child, geometry, alignRect);
        child->setGeometry(geometry);
    }
}

void TLayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Realign();
}

bool TLayer::event(QEvent *event)
{
    const bool result = QWidget::event(event);
    if (event->type() == QEvent::ParentChange)
        Realign();
    return result;
}

// ---- TBackgroundTextEdit ------------------------------------------------------------------------------

TBackgroundTextEdit::TBackgroundTextEdit(QWidget *parent) : QLineEdit(parent) {}

void TBackgroundTextEdit::SetBackgroundText(const QString &text)
{
    backgroundText_ = text;
    update();
}

void TBackgroundTextEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    if (!ShowsBackgroundText() || backgroundText_.isEmpty())
        return;
    QPainter p(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect client = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    // Two pixels in at the sides, two more above and below: a 100 by 16 area gives 96 by 20, and
    // the prompt is elided to 96.
    const QRect r = client.adjusted(2, -2, -2, 2);
    p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               fontMetrics().elidedText(backgroundText_, Qt::ElideRight, r.width()));
}

void TBackgroundTextEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Whether the prompt shows depends on the focus, so a focus change calls for a repaint.
    update();
}

void TBackgroundTextEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    update();
}

} // namespace zq
