// The combo box of elements the forms fill from a book's list, off screen.
#include <QComboBox>

#include "widgets/FormHelpers.h"
#include "support/MasterFixture.h"

namespace zq::test {
namespace {

class ElementComboTest : public MasterDataTest
{
};

TEST_P(ElementComboTest, StoreRoomComboSelectsTheRoomOrTheFirst)
{
    Ref<IZqAccountBookElement> z = query<IZqAccountBookElement>(book);
    // Login made sure of the default room.
    const Guid second = newRoom(QStringLiteral("二号库"));
    EXPECT_EQ(EnsureElementLoaded(book->ResolvePath(GUID_ModuleStoreRoom.toString()).get(), nullptr), S_OK);
    QComboBox combo;
    Guid id = second;
    FillElementCombo(&combo, z->GetStoreRooms().get(), id);
    ASSERT_GE(combo.count(), 1);
    EXPECT_EQ(id, second);
    EXPECT_EQ(combo.currentText(), QStringLiteral("二号库"));
    Guid other = Guid::create();
    FillElementCombo(&combo, z->GetStoreRooms().get(), other);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(query<IUniqueObject>(combo.itemData(0).value<Ref<IInterface>>())->GetID(), other);
}

INSTANTIATE_TEST_SUITE_P(Engines, ElementComboTest, BothEngines(), BookKindName);

} // namespace
} // namespace zq::test
