#pragma once
// Drop targets of the navigation tree and the list view: they hand drag and drop to the
// element under the mouse (IDropAble), expand tree nodes and scroll while the user hovers.
#include <functional>

#include <QObject>
#include <QPersistentModelIndex>
#include <QStringList>

#include "framework/comm/IdleTask.h"
#include "framework/comm/NavigationIntf.h"

class QAbstractItemView;
class QDrag;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QTreeView;

namespace zq {

// The platform's drag loop (TDragLoop): runs the drag until the user drops or gives up and answers
// the effect it ended with (0: none); copy is the effect offered first.
int PlatformDragLoop(QDrag *drag, int allowedEffects);

// The element an item of a view carries; null for none.
using TElementOfIndex = std::function<Ref<IInterface>(const QModelIndex &index)>;

class TControlDropTargetBase : public QObject
{
public:
    // Pauses (ms) that the targets use.
    static constexpr uint32_t ExpandDelay = 800;
    static constexpr uint32_t ScrollDelay = 80;

    HResult LastDropResult() const { return lastDropResult_; }

protected:
    TControlDropTargetBase(QAbstractItemView *view, TElementOfIndex elementOf, TTickSource ticks);
    bool eventFilter(QObject *watched, QEvent *event) override;
    virtual int dragOver(QDragMoveEvent *event) = 0;
    virtual void dragLeave() = 0;
    virtual HResult drop(QDropEvent *event) = 0;
    // One line or column towards the edge the point is near, at most every ScrollDelay.
    void autoScroll(const QPoint &pos, uint32_t now);
    Ref<IDropAble> dropAbleAt(const QModelIndex &index) const;

    QAbstractItemView *view_;
    // Compared by address only: the view may be half destroyed when its viewport still sends events.
    QObject *viewport_;
    TElementOfIndex elementOf_;
    TTickSource ticks_;
    const QMimeData *data_ = nullptr;
    uint32_t scrollTick_ = 0;
    HResult lastDropResult_ = S_OK;
};

// The navigation tree's target: the node under the mouse is the drop target; a collapsed node
// with children hovered for more than ExpandDelay opens one level.
class TTreeViewControlDropTarget : public TControlDropTargetBase
{
public:
    // Becomes the tree's drop target; dies with the tree.
    TTreeViewControlDropTarget(QTreeView *tree, TElementOfIndex elementOf, TTickSource ticks = {});
    QModelIndex DropTargetIndex() const { return dropTarget_; }

protected:
    int dragOver(QDragMoveEvent *event) override;
    void dragLeave() override;
    HResult drop(QDropEvent *event) override;

private:
    QTreeView *tree_;
    QPersistentModelIndex dropTarget_;
    uint32_t expandTick_ = 0;
};

// The list view's target: the row under the mouse whose element accepts is highlighted.
class TListViewControlDropTarget : public TControlDropTargetBase
{
public:
    TListViewControlDropTarget(QAbstractItemView *list, TElementOfIndex elementOf, TTickSource ticks = {});
    // -1 for none.
    int Highlighted() const { return highlighted_; }

protected:
    int dragOver(QDragMoveEvent *event) override;
    void dragLeave() override;
    HResult drop(QDropEvent *event) override;

private:
    void setHighlighted(int row);
    int highlighted_ = -1;
};

// Enumerator of the clipboard formats (MIME types) that a list data object offers.
struct IEnumFormatEtc : IInterface
{
    ZQ_IID(IInterface, "{00000103-0000-0000-C000-000000000046}")
    // Copies at most count entries; S_OK when count were copied, S_FALSE otherwise.
    virtual HResult Next(int count, QStringList &formats, int *fetched) = 0;
    virtual HResult Skip(int count) = 0;
    virtual HResult Reset() = 0;
    virtual HResult Clone(Ref<IEnumFormatEtc> &clone) = 0;
};

class TEnumFormatEtc : public TInterfacedObject, public IEnumFormatEtc
{
    ZQ_INTERFACES(TInterfacedObject, IEnumFormatEtc)
public:
    explicit TEnumFormatEtc(QStringList formats) : formats_(std::move(formats)) {}
    HResult Next(int count, QStringList &formats, int *fetched) override;
    HResult Skip(int count) override;
    HResult Reset() override;
    HResult Clone(Ref<IEnumFormatEtc> &clone) override;
    QString className() const override { return QStringLiteral("TEnumFormatEtc"); }

private:
    QStringList formats_;
    int position_ = -1; // the last entry handed out; -1 before the first
};

} // namespace zq
