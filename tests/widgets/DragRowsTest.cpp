// Dragging rows out of a list: the drag source's answers, the drag with a scripted loop, and
// what the list view does after a copy, a move and a cancelled drag.
#include <QDrag>
#include <QMimeData>
#include <QWidget>

#include <gtest/gtest.h>

#include "framework/comm/Clipboard.h"
#include "framework/comm/InterfaceList.h"
#include "widgets/DropTarget.h"
#include "framework/opclass/CellsetOP.h"
#include "framework/opclass/ColumnsAble.h"
#include "framework/opclass/ListItemCollection.h"
#include "support/Fakes.h"

namespace zq::test {
namespace {

// A drag loop that offers effects on the way, looks at the data, and ends with an effect.
struct ScriptedLoop
{
    QList<int> offered;
    int result = 0;
    int allowed = -1;
    QString text;
    Ref<IInterface> elements;
    int calls = 0;
    int operator()(QDrag *drag, int allowedEffects)
    {
        ++calls;
        allowed = allowedEffects;
        for (int effect : offered)
            emit drag->actionChanged(Qt::DropAction(effect));
        text = drag->mimeData()->text();
        elements = ElementListFromMimeData(drag->mimeData());
        return result;
    }
};

class DragRowsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetColumnLayoutStore(&store);
        Ref<IInterfaceList> rows = newInterfaceList();
        for (const char *n : {"甲", "乙", "丙"}) {
            rows->Add(make<FakeRow>(QStringList{"名称"}, QVariantList{QString::fromUtf8(n)})->item());
        }
        list = TFilterCollection::CreateFromList(rows.get());
        view->cellSet = query<ICellSet>(list.get());
        view->selected->Add(rows->Get(0));
        view->selected->Add(rows->Get(2));
    }
    void TearDown() override { SetColumnLayoutStore(nullptr); }
    HResult dragRows(int &effect, const TDragLoop &through)
    {
        return DragSelectedRows(
            view.get(), &widget, through, [this] { ++cleared; }, effect);
    }
    HResult dragRows(int &effect) { return dragRows(effect, scripted); }

    TColumnLayoutStore store;
    Ref<TFilterCollection> list;
    Ref<FakeCellView> view = make<FakeCellView>();
    ScriptedLoop loop;
    TDragLoop scripted = [this](QDrag *d, int allowed) { return loop(d, allowed); };
    QWidget widget;
    int cleared = 0;
};

TEST_F(DragRowsTest, SourceDropsOnlyOnACopyOrMoveEffect)
{
    Ref<IDropSource> source = query<IDropSource>(list.get());
    ASSERT_TRUE(source);
    struct Case
    {
        int effect;
        bool escape;
        Qt::MouseButtons buttons;
        HResult expected;
    };
    const Case cases[] = {
        {Qt::CopyAction, true, Qt::LeftButton, DRAGDROP_S_CANCEL}, // Escape wins
        {Qt::CopyAction, false, Qt::LeftButton, S_OK},
        {0, false, Qt::RightButton, S_OK},
        {Qt::CopyAction, false, Qt::NoButton, DRAGDROP_S_DROP},
        {Qt::MoveAction, false, Qt::MiddleButton, DRAGDROP_S_DROP},
        {Qt::LinkAction, false, Qt::NoButton, DRAGDROP_S_CANCEL},
        {0, false, Qt::NoButton, DRAGDROP_S_CANCEL},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(source->GiveFeedback(c.effect), DRAGDROP_S_USEDEFAULTCURSORS);
        EXPECT_EQ(source->QueryContinueDrag(c.escape, c.buttons), c.expected)
            << c.effect << " " << c.escape << " " << int(c.buttons);
    }
}

TEST_F(DragRowsTest, MoveClearsTheSelectionAndEveryDropResyncs)
{
    struct Case
    {
        int result;
        HResult expected;
        int effect, cleared, resyncs;
    };
    const Case cases[] = {
        {Qt::MoveAction, DRAGDROP_S_DROP, Qt::MoveAction, 1, 1},
        {Qt::CopyAction, DRAGDROP_S_DROP, Qt::CopyAction, 0, 1},
        {Qt::IgnoreAction, DRAGDROP_S_CANCEL, 0, 0, 0},
        {Qt::LinkAction, DRAGDROP_S_CANCEL, 0, 0, 0}, // an effect that was not allowed
    };
    for (const Case &c : cases) {
        cleared = 0;
        view->resyncs = 0;
        loop.result = c.result;
        loop.offered = {Qt::CopyAction, c.result};
        int effect = -1;
        EXPECT_EQ(dragRows(effect), c.expected) << c.result;
        EXPECT_EQ(effect, c.effect);
        EXPECT_EQ(cleared, c.cleared);
        EXPECT_EQ(view->resyncs, c.resyncs);
        EXPECT_EQ(loop.allowed, Qt::CopyAction | Qt::MoveAction);
    }
    // The drag carried the two selected rows: as elements for our own targets and as text.
    ASSERT_TRUE(loop.elements);
    Ref<IInterfaceList> dragged = query<IInterfaceList>(loop.elements);
    ASSERT_TRUE(dragged);
    ASSERT_EQ(dragged->GetCount(), 2);
    EXPECT_EQ(query<IListItem>(dragged->Get(1))->GetColValue(0).toString(), "丙");
    EXPECT_EQ(loop.text, "名称\r\n甲\r\n丙\r\n");
}

TEST_F(DragRowsTest, SourceHearsTheEffectsOnTheWay)
{
    Ref<IDataObject> data = query<IDataObject>(list.get());
    Ref<IDropSource> source = query<IDropSource>(list.get());
    ASSERT_TRUE(data && source);
    auto *op = dynamic_cast<TCellsetOP *>(source.get());
    ASSERT_TRUE(op);

    // The source hears each effect offered on the way, and last the one the drop happened with.
    loop.offered = {Qt::MoveAction, Qt::CopyAction};
    loop.result = Qt::CopyAction;
    int effect = 0;
    EXPECT_EQ(DoDragDrop(data.get(), source.get(), Qt::CopyAction, &widget, scripted, effect),
              DRAGDROP_S_DROP);
    EXPECT_EQ(effect, Qt::CopyAction);
    EXPECT_EQ(op->LastEffect(), Qt::CopyAction);
    EXPECT_EQ(loop.allowed, Qt::CopyAction);

    // Nothing to drag with, no loop to drag in, or nothing allowed: no loop at all.
    const int calls = loop.calls;
    EXPECT_EQ(DoDragDrop(nullptr, source.get(), Qt::CopyAction, &widget, scripted, effect), E_INVALIDARG);
    EXPECT_EQ(DoDragDrop(data.get(), source.get(), Qt::CopyAction, &widget, {}, effect), E_INVALIDARG);
    EXPECT_EQ(DoDragDrop(data.get(), source.get(), Qt::LinkAction, &widget, scripted, effect),
              DRAGDROP_S_CANCEL);
    EXPECT_EQ(effect, 0);
    EXPECT_EQ(loop.calls, calls);
    EXPECT_EQ(op->LastEffect(), 0);
}

TEST_F(DragRowsTest, PlatformLoopWithoutAWindowSystemEndsAtOnce)
{
    // Off screen the platform offers no target: the drag ends cancelled, nothing changes.
    int effect = -1;
    EXPECT_EQ(dragRows(effect, PlatformDragLoop), DRAGDROP_S_CANCEL);
    EXPECT_EQ(effect, 0);
    EXPECT_EQ(cleared, 0);
    EXPECT_EQ(view->resyncs, 0);
}

TEST_F(DragRowsTest, NoViewDragsNothing)
{
    int effect = -1;
    EXPECT_EQ(DragSelectedRows(nullptr, &widget, scripted, {}, effect), E_INVALIDARG);
    EXPECT_EQ(effect, 0);
}

} // namespace
} // namespace zq::test
