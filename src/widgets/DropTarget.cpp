/*
 * Turns Qt drag events on an item view into calls on the IDropAble of the element under the mouse.
 * The base class filters the viewport's events, keeps the mime data between them and hands moves,
 * leaves and drops to the tree or list subclass. A move remembers the target, and a later drop
 * goes to that remembered target, not to the drop position. The format enumerator is separate: it
 * walks a string list with a cursor that Clone copies.
 */
#include "DropTarget.h"

#include <QAbstractItemView>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QScrollBar>
#include <QTreeView>

#include "UserMessages.h"
#include "framework/comm/UniqueElement.h"

namespace zq {

int PlatformDragLoop(QDrag *drag, int allowedEffects)
{
    return int(drag->exec(Qt::DropActions(allowedEffects), Qt::CopyAction));
}

TControlDropTargetBase::TControlDropTargetBase(QAbstractItemView *view, TElementOfIndex elementOf,
                                               TTickSource ticks)
    : QObject(view), view_(view), elementOf_(std::move(elementOf)),
      ticks_(ticks ? std::move(ticks) : TTickSource(&GetTickCount))
{
    view->setAcceptDrops(true);
    view->viewport()->setAcceptDrops(true);
    view->viewport()->installEventFilter(this);
    viewport_ = view->viewport();
}

bool TControlDropTargetBase::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != viewport_)
        return false;
    switch (event->type()) {
    // Accepted without asking an element, since Qt sends no move events to a widget that refused
    // the enter event; each move then decides for the item under the mouse.
    case QEvent::DragEnter: {
        auto *e = static_cast<QDragEnterEvent *>(event);
        data_ = e->mimeData();
        e->acceptProposedAction(); // the source's effect is kept
        return true;
    }
    case QEvent::DragMove: {
        auto *e = static_cast<QDragMoveEvent *>(event);
        data_ = e->mimeData();
        const int effect = dragOver(e);
        if (effect != 0) {
            // Followed by accept() rather than acceptProposedAction(), which would put the
            // proposed action back over the effect the element chose.
            e->setDropAction(Qt::DropAction(effect));
            e->accept();
        } else {
            e->ignore();
        }
        // True even after ignore(), so that the view's own drag handling does not run as well.
        return true;
    }
    case QEvent::DragLeave:
        dragLeave();
        data_ = nullptr;
        return true;
    case QEvent::Drop: {
        auto *e = static_cast<QDropEvent *>(event);
        lastDropResult_ = drop(e);
        data_ = nullptr;
        return true;
    }
    default:
        return false;
    }
}

void TControlDropTargetBase::autoScroll(const QPoint &pos, uint32_t now)
{
    // Unsigned subtraction stays right when the tick counter wraps: a stamp of 0xFFFFFFF6 and a
    // call at 10 are 20 ms apart, so nothing scrolls yet.
    if (now - scrollTick_ <= ScrollDelay)
        return;
    // One text line is the width of the edge band on all four sides. With h = 16 and a viewport
    // 300 high, y below 16 scrolls up and y above 284 scrolls down; in a corner both bars move.
    const int h = view_->fontMetrics().height();
    const QRect area = view_->viewport()->rect();
    if (pos.y() < h)
        view_->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (pos.y() > area.height() - h)
        view_->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    if (pos.x() < h)
        view_->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (pos.x() > area.width() - h)
        view_->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    scrollTick_ = now;
}

Ref<IDropAble> TControlDropTargetBase::dropAbleAt(const QModelIndex &index) const
{
    if (!index.isValid() || !elementOf_)
        return {};
    return query<IDropAble>(elementOf_(index));
}

// ---- Tree -------------------------------------------------------------------------------------

TTreeViewControlDropTarget::TTreeViewControlDropTarget(QTreeView *tree, TElementOfIndex elementOf,
                                                       TTickSource ticks)
    : TControlDropTargetBase(tree, std::move(elementOf), std::move(ticks)), tree_(tree)
{}

int TTreeViewControlDropTarget::dragOver(QDragMoveEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = tree_->indexAt(pos);
    const uint32_t now = ticks_();
    // The expand timer runs only while the pointer stays on the same collapsed node with children;
    // moving to another item, or hovering a node that is open or childless, restarts it.
    if (index.isValid() && index == QModelIndex(dropTarget_) && tree_->model()->hasChildren(index) &&
        !tree_->isExpanded(index)) {
        if (now - expandTick_ > ExpandDelay) {
            tree_->expand(index);
            expandTick_ = now;
        }
    } else {
        if (index != QModelIndex(dropTarget_))
            tree_->viewport()->update();
        // A persistent index follows its node when rows are inserted or removed during the drag,
        // and turns invalid if the node goes.
        dropTarget_ = index;
        expandTick_ = now;
    }
    autoScroll(pos, now);
    Ref<IDropAble> target = dropAbleAt(index);
    return target ? target->DragOver(data_) : 0;
}

void TTreeViewControlDropTarget::dragLeave()
{
    dropTarget_ = QPersistentModelIndex();
    tree_->viewport()->update();
}

HResult TTreeViewControlDropTarget::drop(QDropEvent *event)
{
    HResult result = 0;
    if (Ref<IDropAble> target = dropAbleAt(dropTarget_)) {
        result = RunWithUser([&] { return target->Drop(event->mimeData(), int(event->proposedAction())); });
        event->acceptProposedAction();
    }
    // Qt sends no leave event after a drop, so the target is cleared here.
    dragLeave();
    return result;
}

// ---- List -------------------------------------------------------------------------------------

TListViewControlDropTarget::TListViewControlDropTarget(QAbstractItemView *list, TElementOfIndex elementOf,
                                                       TTickSource ticks)
    : TControlDropTargetBase(list, std::move(elementOf), std::move(ticks))
{}

void TListViewControlDropTarget::setHighlighted(int row)
{
    if (row != highlighted_)
        view_->viewport()->update();
    highlighted_ = row;
}

int TListViewControlDropTarget::dragOver(QDragMoveEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = view_->indexAt(pos);
    int effect = 0;
    if (Ref<IDropAble> target = dropAbleAt(index)) {
        effect = target->DragOver(data_);
        // The highlight needs only an element with IDropAble; it shows even when DragOver answers
        // 0.
        setHighlighted(index.row());
    } else {
        setHighlighted(-1);
    }
    autoScroll(pos, ticks_());
    return effect;
}

void TListViewControlDropTarget::dragLeave()
{
    setHighlighted(-1);
}

HResult TListViewControlDropTarget::drop(QDropEvent *event)
{
    HResult result = 0;
    if (highlighted_ >= 0 && view_->model()) {
        if (Ref<IDropAble> target = dropAbleAt(view_->model()->index(highlighted_, 0, view_->rootIndex()))) {
            result =
                RunWithUser([&] { return target->Drop(event->mimeData(), int(event->proposedAction())); });
            event->acceptProposedAction();
        }
    }
    setHighlighted(-1);
    return result;
}

// ---- Format enumerator ------------------------------------------------------------------------

HResult TEnumFormatEtc::Next(int count, QStringList &formats, int *fetched)
{
    if (count < 0)
        return E_UNEXPECTED;
    formats.clear();
    // position_ is the last entry handed out, so the next one is position_ + 1. With three
    // formats, Next(2) copies the first two and answers S_OK; a second Next(2) copies the third
    // and answers S_FALSE.
    while (formats.size() < count && position_ + 1 < formats_.size())
        formats << formats_.at(++position_);
    if (fetched)
        *fetched = int(formats.size());
    return formats.size() == count ? S_OK : S_FALSE;
}

HResult TEnumFormatEtc::Skip(int count)
{
    // With three formats and position_ at -1, Skip(3) lands on 2, the last entry, and succeeds;
    // Skip(4) stops there too but answers S_FALSE.
    if (count >= 0 && position_ + count <= formats_.size() - 1) {
        position_ += count;
        return S_OK;
    }
    position_ = int(formats_.size()) - 1;
    return S_FALSE;
}

HResult TEnumFormatEtc::Reset()
{
    position_ = -1;
    return S_OK;
}

HResult TEnumFormatEtc::Clone(Ref<IEnumFormatEtc> &clone)
{
    auto copy = make<TEnumFormatEtc>(formats_);
    copy->position_ = position_;
    clone = copy;
    return S_OK;
}

} // namespace zq
