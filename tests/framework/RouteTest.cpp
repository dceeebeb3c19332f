/*
 * Exercises THistory, the list of visited entries with a current index, through its public calls.
 * The History fixture hooks both change callbacks to one event log and keeps one page per name, so
 * a repeated name adds the same object again. Small helpers turn entries and menu items into
 * caption lists, which lets a test compare a whole state in one line. Tests that check events
 * clear the log after their setup steps.
 */
#include <gtest/gtest.h>

#include <QAction>

#include "framework/comm/Route.h"

using namespace zq;

namespace {

// A named element that counts its refreshes.
class Page : public TInterfacedObject, public IHrefElement, public IRefreshAble
{
    ZQ_INTERFACES(TInterfacedObject, IHrefElement, IRefreshAble)
public:
    explicit Page(QString name) : name_(std::move(name)) {}
    Guid GetID() override { return id_; }
    QString GetCaption() override { return name_; }
    QString GetHint() override { return name_ + " hint"; }
    QString GetTypeCaption() override { return {}; }
    QString GetHref() override { return "path/" + name_; }
    QString GetImageURL() override { return {}; }
    HResult Refresh() override
    {
        ++refreshed;
        return S_OK;
    }
    int refreshed = 0;

private:
    QString name_;
    Guid id_ = Guid::create();
};

// An entry without any caption interface.
class BareRoute : public TInterfacedObject
{
};

// Page has several interface bases, so the cast names the one to start from before identity makes
// an IInterface reference of it.
Ref<IInterface> ref(Page *p)
{
    return identity(static_cast<IHrefElement *>(p));
}

QStringList captions(const TMenuItemDynArray &items)
{
    QStringList out;
    for (const TMenuItem &a : items)
        out << a.Caption;
    return out;
}

// An entry that offers no IElement, such as a BareRoute, gives an empty string.
QString name(const Ref<IInterface> &e)
{
    auto el = query<IElement>(e);
    return el ? el->GetCaption() : QString();
}

// Drops the result code of GetCurrent; a test that cares about S_FALSE calls GetCurrent itself.
QString current(THistory &h)
{
    Ref<IInterface> e;
    h.GetCurrent(e);
    return name(e);
}

QStringList entries(THistory &h)
{
    QStringList out;
    for (int i = 0; i < h.GetEntries()->GetCount(); ++i)
        out << name(h.GetEntries()->Get(i));
    return out;
}

struct History
{
    Ref<THistory> h = make<THistory>();
    QMap<QString, Ref<Page>> pages;
    QStringList events;

    History()
    {
        // Both callbacks write to one list, so a comparison also checks their order. They capture
        // this, so a fixture must not be copied or moved.
        h->SetOnChanging([this] { events << "changing"; });
        h->SetOnChange([this] { events << "change"; });
    }
    void go(const QString &n)
    {
        // A known name reuses its page: going to "A" twice puts one object at two positions, which
        // the duplicate and refresh tests need.
        if (!pages.contains(n))
            pages[n] = make<Page>(n);
        h->Go(ref(pages[n].get()));
    }
};

} // namespace

TEST(History, GoAfterBackInsertsAndKeepsTheEntriesAhead)
{
    History t;
    for (auto n : {"A", "B", "C"})
        t.go(n);
    Ref<IInterface> e;
    // Two steps back from C at index 2 reach A at index 0; true makes the move, false further down
    // only looks.
    EXPECT_EQ(t.h->Back(2, true, e), S_OK);
    EXPECT_EQ(name(e), "A");
    t.go("D");
    // D lands right after the current A and does not cut off B and C.
    EXPECT_EQ(entries(*t.h), QStringList({"A", "D", "B", "C"}));
    EXPECT_EQ(current(*t.h), "D");
    EXPECT_EQ(t.h->Forward(1, false, e), S_OK);
    EXPECT_EQ(name(e), "B");
    EXPECT_EQ(current(*t.h), "D"); // a look without moving
}

TEST(History, MovesBeyondEitherEndChangeNothing)
{
    History t;
    Ref<IInterface> e;
    EXPECT_TRUE(t.h->IsAtFirst());
    EXPECT_EQ(t.h->Back(1, true, e), S_FALSE);
    EXPECT_EQ(t.h->GoLast(e), S_FALSE);
    EXPECT_FALSE(e);
    EXPECT_TRUE(t.events.isEmpty());

    t.go("A");
    t.go("B");
    t.events.clear();
    EXPECT_TRUE(t.h->IsAtLast());
    EXPECT_EQ(t.h->Forward(1, true, e), S_FALSE);
    // Two back from index 1 would be index -1; the whole move is refused, not shortened to end at
    // A.
    EXPECT_EQ(t.h->Back(2, true, e), S_FALSE);
    EXPECT_FALSE(e);
    EXPECT_TRUE(t.events.isEmpty());
    EXPECT_EQ(t.h->GetCurrentIndex(), 1);

    // Back (0, true) still brackets the non-move with both events.
    EXPECT_EQ(t.h->Back(0, true, e), S_OK);
    EXPECT_EQ(t.events, QStringList({"changing", "change"}));
    EXPECT_EQ(t.h->GetCurrentIndex(), 1);

    t.events.clear();
    EXPECT_EQ(t.h->Back(1, true, e), S_OK);
    EXPECT_TRUE(t.h->IsAtFirst());
    EXPECT_EQ(t.h->GoLast(e), S_OK);
    EXPECT_EQ(name(e), "B");
    EXPECT_EQ(t.events, QStringList({"changing", "change", "changing", "change"}));
}

TEST(History, ClearAndRemove)
{
    History t;
    t.h->Clear();
    EXPECT_EQ(t.events, QStringList({"changing", "change"})); // also when empty

    for (auto n : {"A", "B", "C"})
        t.go(n);
    t.events.clear();
    Ref<IInterface> e;
    t.h->Back(1, true, e); // current B
    t.h->Remove(ref(t.pages["A"].get()).get());
    EXPECT_TRUE(t.events.size() == 2); // only the Back
    EXPECT_EQ(entries(*t.h), QStringList({"B", "C"}));
    // The index stays 1 while the list shrinks to B, C, so position 1 now means C.
    EXPECT_EQ(current(*t.h), "C"); // index not adjusted

    // One entry is left but the index is still 1, so even a move by zero steps is refused until
    // Clear resets it.
    t.h->Remove(ref(t.pages["C"].get()).get());
    EXPECT_EQ(t.h->GetCurrent(e), S_FALSE); // index past the end
    EXPECT_FALSE(e);
    EXPECT_EQ(t.h->Back(0, true, e), S_FALSE);
    EXPECT_EQ(t.h->Forward(0, true, e), S_FALSE);

    t.h->Clear();
    EXPECT_EQ(t.h->GetCurrentIndex(), 0);
    EXPECT_EQ(t.h->GetEntries()->GetCount(), 0);
}

TEST(History, BackMenuNearestFirstAtMostTen)
{
    History t;
    for (int i = 0; i < 15; ++i)
        t.go(QString::number(i));
    const TMenuItemDynArray back = t.h->GetBackMenuItems();
    // Entries 0 to 14 with 14 current leave fourteen behind; the menu stops after ten, 13 down to
    // 4.
    ASSERT_EQ(back.size(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(back[i].Caption, QString::number(13 - i));
        // Data holds the number of steps, so item i leads to entry 14 - (i + 1).
        EXPECT_EQ(back[i].Data.toInt(), i + 1);
        EXPECT_EQ(back[i].Hint, QString::number(13 - i) + " hint");
    }
    EXPECT_TRUE(t.h->GetForwardMenuItems().isEmpty());

    back[2].Trigger(); // three steps back
    EXPECT_EQ(current(*t.h), "11");
    const TMenuItemDynArray forward = t.h->GetForwardMenuItems();
    EXPECT_EQ(captions(forward), QStringList({"12", "13", "14"}));
    // Item 1 is two steps ahead: 11 + 2 = 13.
    forward[1].Trigger();
    EXPECT_EQ(current(*t.h), "13");
}

TEST(History, MenusShowDuplicatesAndUnknownEntries)
{
    History t;
    t.go("A");
    t.go("A");
    EXPECT_EQ(t.h->GetEntries()->GetCount(), 2);
    TMenuItemDynArray items = t.h->GetBackMenuItems();
    EXPECT_EQ(captions(items), QStringList({"A"}));

    t.h->Go(make<BareRoute>());
    t.go("B");
    items = t.h->GetBackMenuItems();
    // The BareRoute has no caption to show and gets a fixed text and an empty hint; it still takes
    // its place in the menu.
    EXPECT_EQ(captions(items), QStringList({"未知", "A", "A"}));
    EXPECT_TRUE(items[0].Hint.isEmpty());

    // A menu item that outlives its history does nothing.
    t.h = nullptr;
    items[0].Trigger();
}

TEST(History, RefreshByHrefComparesExactly)
{
    History t;
    for (auto n : {"A", "B", "A"})
        t.go(n);
    // An entry without an href must be passed over, not break the search.
    t.h->Go(make<BareRoute>());
    t.h->RefreshByHref("path/A");
    EXPECT_EQ(t.pages["A"]->refreshed, 2); // listed twice
    EXPECT_EQ(t.pages["B"]->refreshed, 0);
    t.h->RefreshByHref("PATH/B");
    EXPECT_EQ(t.pages["B"]->refreshed, 0);
    // Goes entry by entry as well: the two listings of A raise its count from 2 to 4, B goes from
    // 0 to 1.
    t.h->RefreshAll();
    EXPECT_EQ(t.pages["A"]->refreshed, 4);
    EXPECT_EQ(t.pages["B"]->refreshed, 1);
}
