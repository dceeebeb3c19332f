/*
 * Drives the tree and list drop targets with synthetic drag events, and also checks the format
 * enumerator and the smart tag button. A drag event sent to a view's viewport is turned into a
 * model index, the index into an element through a lookup by item text, and the element is asked
 * for IDropAble to decide whether the drop is accepted. Views holds the model, the elements, the
 * dragged data and a hand-set clock that the callbacks read, so it is declared before the view and
 * outlives it. A drag is played in the order enter, move, then drop or leave.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QStandardItemModel>
#include <QTreeView>

#include "widgets/DropTarget.h"
#include "widgets/SmartTagButton.h"

using namespace zq;

namespace {

// An element that accepts drops with a fixed effect and counts them.
class Target : public TInterfacedObject, public IDropAble
{
    ZQ_INTERFACES(TInterfacedObject, IDropAble)
public:
    int DragOver(const QMimeData *) override { return Qt::CopyAction; }
    // The 5 is an arbitrary mark that differs from the 0 seen when no element takes the drop, so
    // LastDropResult shows whether this method's result came through.
    HResult Drop(const QMimeData *data, int) override
    {
        ++drops;
        lastText = data ? data->text() : QString();
        return 5;
    }
    int drops = 0;
    QString lastText;
};

// Has no IDropAble, so a drop target must refuse it.
class PlainDropped : public TInterfacedObject
{
};

// A model whose items carry elements by their row key.
struct Views
{
    QStandardItemModel model;
    // Keyed by the item's display text, so names must be unique within a test, even across tree
    // levels. An unknown name yields a null reference.
    QMap<QString, Ref<IInterface>> elements;
    QMimeData data;
    uint32_t now = 0;

    TElementOfIndex elementOf()
    {
        return [this](const QModelIndex &i) { return elements.value(i.data().toString()); };
    }
    QStandardItem *add(QStandardItem *parent, const QString &name, Ref<IInterface> e)
    {
        auto *item = new QStandardItem(name);
        // The model takes ownership of the item here; the returned pointer is just for adding
        // children.
        parent->appendRow(item);
        elements[name] = std::move(e);
        return item;
    }
    // Delivers the event synchronously, so the target's state can be checked right after the call.
    // Acceptance and action are recorded for moves alone; after other events they still describe
    // the last move. Any type other than enter, move or drop is sent as a leave, which ignores
    // pos.
    void send(QWidget *viewport, QEvent::Type type, const QPoint &pos)
    {
        if (type == QEvent::DragEnter) {
            QDragEnterEvent e(pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &e);
        } else if (type == QEvent::DragMove) {
            QDragMoveEvent e(pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &e);
            lastAccepted = e.isAccepted();
            lastAction = e.dropAction();
        } else if (type == QEvent::Drop) {
            QDropEvent e(QPointF(pos), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                         Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &e);
        } else {
            QDragLeaveEvent e;
            QCoreApplication::sendEvent(viewport, &e);
        }
    }
    bool lastAccepted = false;
    Qt::DropAction lastAction = Qt::IgnoreAction;
};

QPoint centerOf(QAbstractItemView &v, const QModelIndex &i)
{
    // visualRect is in viewport coordinates, which is what events sent to the viewport need. The
    // item must be laid out and visible, so a child of a collapsed node has no usable centre.
    return v.visualRect(i).center();
}

} // namespace

TEST(DropTarget, TreeExpandsAHoveredNodeAfterTheDelayOnly)
{
    Views t;
    auto target = make<Target>();
    QStandardItem *folder =
        t.add(t.model.invisibleRootItem(), "folder", identity(static_cast<IDropAble *>(target.get())));
    t.add(folder, "child", make<PlainDropped>());
    t.add(t.model.invisibleRootItem(), "leaf", make<PlainDropped>());
    QTreeView tree;
    tree.setModel(&t.model);
    tree.resize(300, 300);
    tree.show();
    auto *dt = new TTreeViewControlDropTarget(&tree, t.elementOf(), [&] { return t.now; });

    const QModelIndex fi = t.model.index(0, 0);
    // Expanding the folder leaves this index valid but moves the leaf down on screen, so its
    // position is computed only after the expansion.
    const QModelIndex li = t.model.index(1, 0);
    QWidget *vp = tree.viewport();
    t.send(vp, QEvent::DragEnter, centerOf(tree, fi));
    t.now = 1000;
    t.send(vp, QEvent::DragMove, centerOf(tree, fi));
    EXPECT_EQ(dt->DropTargetIndex(), fi);
    EXPECT_TRUE(t.lastAccepted);
    EXPECT_EQ(t.lastAction, Qt::CopyAction);
    t.now = 1800; // exactly the delay: not yet
    t.send(vp, QEvent::DragMove, centerOf(tree, fi));
    EXPECT_FALSE(tree.isExpanded(fi));
    // One tick past the limit is enough, so the comparison is strictly greater; the hand-set clock
    // makes this exact without waiting.
    t.now = 1801;
    t.send(vp, QEvent::DragMove, centerOf(tree, fi));
    EXPECT_TRUE(tree.isExpanded(fi));

    // A leaf never expands and refuses without IDropAble.
    const QPoint leafAt = centerOf(tree, t.model.index(1, 0));
    t.send(vp, QEvent::DragMove, leafAt);
    t.now = 5000;
    t.send(vp, QEvent::DragMove, leafAt);
    // The tree still tracks the leaf as its target index although the drop is refused; the list
    // view instead drops its highlight over such a row.
    EXPECT_EQ(dt->DropTargetIndex(), li);
    EXPECT_FALSE(t.lastAccepted);
    t.send(vp, QEvent::Drop, leafAt);
    EXPECT_EQ(dt->LastDropResult(), 0);
    EXPECT_FALSE(dt->DropTargetIndex().isValid());

    t.data.setText("rows"); // a new drag
    t.send(vp, QEvent::DragEnter, centerOf(tree, fi));
    t.send(vp, QEvent::DragMove, centerOf(tree, fi));
    t.send(vp, QEvent::Drop, centerOf(tree, fi));
    EXPECT_EQ(dt->LastDropResult(), 5);
    // A count of one also proves that the earlier drop on the leaf never reached the folder's
    // element.
    EXPECT_EQ(target->drops, 1);
    EXPECT_EQ(target->lastText, "rows");

    t.send(vp, QEvent::DragEnter, centerOf(tree, fi));
    t.send(vp, QEvent::DragMove, centerOf(tree, fi));
    EXPECT_TRUE(dt->DropTargetIndex().isValid());
    t.send(vp, QEvent::DragLeave, {});
    EXPECT_FALSE(dt->DropTargetIndex().isValid());
}

TEST(DropTarget, ListHighlightsOnlyTheRowUnderTheMouse)
{
    Views t;
    auto a = make<Target>();
    auto b = make<Target>();
    t.add(t.model.invisibleRootItem(), "a", identity(static_cast<IDropAble *>(a.get())));
    t.add(t.model.invisibleRootItem(), "b", identity(static_cast<IDropAble *>(b.get())));
    t.add(t.model.invisibleRootItem(), "plain", make<PlainDropped>());
    QListView list;
    list.setModel(&t.model);
    list.resize(300, 300);
    list.show();
    auto *dt = new TListViewControlDropTarget(&list, t.elementOf(), [&] { return t.now; });
    QWidget *vp = list.viewport();

    t.send(vp, QEvent::DragEnter, centerOf(list, t.model.index(0, 0)));
    t.send(vp, QEvent::DragMove, centerOf(list, t.model.index(0, 0)));
    EXPECT_EQ(dt->Highlighted(), 0);
    t.send(vp, QEvent::DragMove, centerOf(list, t.model.index(1, 0)));
    EXPECT_EQ(dt->Highlighted(), 1);
    EXPECT_TRUE(t.lastAccepted);

    t.send(vp, QEvent::DragMove, centerOf(list, t.model.index(2, 0)));
    // Moving from an accepting row to a refusing one must clear the highlight, not leave it on row
    // 1.
    EXPECT_EQ(dt->Highlighted(), -1);
    EXPECT_FALSE(t.lastAccepted);
    t.send(vp, QEvent::Drop, centerOf(list, t.model.index(2, 0)));
    EXPECT_EQ(dt->LastDropResult(), 0);
    EXPECT_EQ(a->drops + b->drops, 0);

    t.send(vp, QEvent::DragEnter, centerOf(list, t.model.index(1, 0)));
    t.send(vp, QEvent::DragMove, centerOf(list, t.model.index(1, 0)));
    t.send(vp, QEvent::Drop, centerOf(list, t.model.index(1, 0)));
    EXPECT_EQ(dt->LastDropResult(), 5);
    EXPECT_EQ(b->drops, 1);
    EXPECT_EQ(dt->Highlighted(), -1);
}

TEST(DropTarget, FormatEnumerator)
{
    const QStringList six{"f1", "f2", "f3", "f4", "f5", "f6"};
    auto e = make<TEnumFormatEtc>(six);
    QStringList got, one;
    int fetched = -1;
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(e->Next(1, one, &fetched), S_OK);
        // Next replaces the contents of its output list. If it appended, got would collect
        // repeated entries and differ from six.
        got << one;
    }
    EXPECT_EQ(got, six);
    EXPECT_EQ(e->Next(1, one, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0);

    e->Reset();
    // The fetched count may be null, even when several entries are asked for.
    EXPECT_EQ(e->Next(6, got, nullptr), S_OK);
    EXPECT_EQ(got, six);

    e->Reset();
    EXPECT_EQ(e->Skip(2), S_OK);
    Ref<IEnumFormatEtc> clone;
    e->Clone(clone);
    // The clone starts at the copied position 2 and returns f3 and f4; the original is still at 2
    // and returns f3 next.
    EXPECT_EQ(clone->Next(2, got, &fetched), S_OK);
    EXPECT_EQ(got, QStringList({"f3", "f4"}));
    EXPECT_EQ(e->Next(1, got, nullptr), S_OK); // the original keeps its own position
    EXPECT_EQ(got, QStringList({"f3"}));
    // Three entries are left after f3, so skipping ten falls short and stops at the end.
    EXPECT_EQ(e->Skip(10), S_FALSE); // to the last entry
    EXPECT_EQ(e->Next(1, got, &fetched), S_FALSE);
    EXPECT_EQ(e->Next(-1, got, &fetched), E_UNEXPECTED);
}

TEST(SmartTagButton, SizeAndStateFollowTheAppearanceTable)
{
    TSmartTagButton button;
    // State 0 is the hidden button; showing it gives 1, hovering 2 and pressing 3.
    EXPECT_EQ(button.State(), 0);
    EXPECT_EQ(button.size(), QSize(20, 20));
    button.show();
    EXPECT_EQ(button.State(), 1);
    button.SetHot(true);
    EXPECT_EQ(button.State(), 2);
    EXPECT_EQ(button.size(), QSize(30, 22));
    // Hot is still set here, so being pressed takes precedence over hovering.
    button.SetDown(true);
    EXPECT_EQ(button.State(), 3);
    EXPECT_EQ(TSmartTagButton::AppearanceOf(3).fill, QColor(219, 216, 209));
    button.SetDown(false);
    button.SetHot(false);
    EXPECT_EQ(button.size(), QSize(20, 20));

    button.Popup(); // no menu: nothing
    EXPECT_FALSE(button.IsDown());
    QMenu menu;
    menu.addAction("x");
    button.SetMenu(&menu);
    // This button has no menu of its own, so its release below shows that closing the menu reaches
    // more than the button that opened it.
    TSmartTagButton other;
    other.show();
    other.SetDown(true);
    // Popup returns while the menu is still open, which lets the pressed state be checked before
    // the menu is hidden.
    button.Popup();
    EXPECT_TRUE(button.IsDown());
    menu.hide(); // closing the menu releases every button
    EXPECT_FALSE(button.IsDown());
    EXPECT_FALSE(other.IsDown());
}
