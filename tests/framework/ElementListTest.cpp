/*
 * Checks how CollectionToStrings turns a collection's children into caption and object pairs.
 * Small reference-counted classes stand in for the children: one offers IElement with a caption,
 * one offers no element interface. The test fills a folder with both kinds, converts it, then
 * compares order, texts and object identity.
 */
#include <gtest/gtest.h>

#include "framework/comm/ElementList.h"
#include "framework/comm/InterfaceList.h"

using namespace zq;

namespace {

class Named : public TInterfacedObject, public IElement
{
    ZQ_INTERFACES(TInterfacedObject, IElement)
public:
    explicit Named(QString caption) : caption_(std::move(caption)) {}
    Guid GetID() override { return id_; }
    QString GetCaption() override { return caption_; }
    QString GetHint() override { return {}; }
    QString GetTypeCaption() override { return {}; }

private:
    QString caption_;
    Guid id_ = Guid::create();
};

// A child that offers no caption at all.
class Bare : public TInterfacedObject
{
};

// The items list is public so that a test can fill it directly, and GetItems hands out that same
// list, not a copy.
class Folder : public TInterfacedObject, public ICollection
{
    ZQ_INTERFACES(TInterfacedObject, ICollection)
public:
    Guid GetID() override { return id_; }
    QString GetCaption() override { return QStringLiteral("目录"); }
    QString GetHint() override { return {}; }
    QString GetTypeCaption() override { return {}; }
    Ref<IInterfaceList> GetItems() override { return items; }
    Ref<IInterfaceList> items = newInterfaceList();

private:
    Guid id_ = Guid::create();
};

TEST(CollectionToStrings, ChildWithoutElementIsListedAsUnknownWithItself)
{
    auto folder = make<Folder>();
    auto first = make<Named>(QStringLiteral("齿轮"));
    auto bare = make<Bare>();
    auto last = make<Named>(QStringLiteral("轴承"));
    // The list stores what identity() returns. The assertions below compute their expected
    // pointers the same way, because pointers to different bases of one object may differ.
    folder->items->Add(identity(static_cast<IElement *>(first.get())));
    folder->items->Add(identity(bare.get()));
    folder->items->Add(identity(static_cast<IElement *>(last.get())));

    // Starts with a stale entry to show that the conversion replaces the list: three children must
    // give three strings, not four.
    QList<TStringObject> strings{{QStringLiteral("stale"), {}}};
    CollectionToStrings(folder.get(), strings);
    ASSERT_EQ(strings.size(), 3);
    EXPECT_EQ(strings[0].Text, QStringLiteral("齿轮"));
    EXPECT_EQ(strings[1].Text, QStringLiteral("未知"));
    EXPECT_EQ(strings[2].Text, QStringLiteral("轴承"));
    EXPECT_EQ(strings[0].Object.get(), identity(static_cast<IElement *>(first.get())).get());
    EXPECT_EQ(strings[1].Object.get(), identity(bare.get()).get());
    // The stored object can still be asked for IElement, so a caller can get from a chosen string
    // back to the element.
    EXPECT_TRUE(query<IElement>(strings[2].Object));

    // A null collection is accepted and empties the list, so no old entries remain.
    CollectionToStrings(nullptr, strings);
    EXPECT_TRUE(strings.isEmpty());
}

} // namespace
