/*
 * Checks a right that holds its granted actions as bits of a 32-bit mask and shows them as a row
 * of cells. Column 0 stands for the whole item, and each column after it for one action, column 1
 * being bit 0. The tests go from mask to cells, from edited cells back to the mask, and through
 * the XML form and back. WareRight supplies the sample item with four actions, so its full mask is
 * 15.
 */
#include <gtest/gtest.h>

#include <QDomElement>

#include "framework/comm/Authority.h"
#include "framework/comm/CellText.h"

using namespace zq;

namespace {

class WareRight : public TAuthorityElement
{
public:
    explicit WareRight(QStringList actions = {"新增", "编辑", "删除", "批量导入"})
    {
        SetRight(Guid::literal("{406664D3-0A68-4747-8341-D719F84F29E9}"), actions, "配件目录", "业务部");
    }
};

QVariant graped()
{
    return TAuthorityElement::PartlyGranted;
}

TEST(Authority, CellValuesFollowTheMask)
{
    // Mask 5 is bits 0 and 2, so columns 1 and 3 are true and column 0 is only partly granted.
    const struct
    {
        uint32_t mask;
        QVariantList values; // columns 0..5
    } cases[] = {
        {0, {false, false, false, false, false, QString()}},
        {5, {graped(), true, false, true, false, QString()}},
        {15, {true, true, true, true, true, QString()}},
        {16, {graped(), false, false, false, false, QString()}}, // a bit beyond the last action
    };
    auto right = make<WareRight>();
    for (const auto &c : cases) {
        right->SetMask(c.mask);
        for (int col = 0; col < c.values.size(); ++col)
            EXPECT_EQ(right->GetColValue(col), c.values[col]) << "mask " << c.mask << " column " << col;
    }
    EXPECT_EQ(right->GetColValue(-1), QVariant(QString()));
}

TEST(Authority, EditingCells)
{
    auto right = make<WareRight>();
    right->SetMask(15);
    right->SetColValue(0, false);
    EXPECT_EQ(right->GetMask(), 0u);
    right->SetColValue(0, true);
    EXPECT_EQ(right->GetMask(), 15u);

    // The edits build on one another, starting from mask 15. Clearing column 2 takes bit 1 away
    // and leaves 13, and "1" brings 15 back. Clearing column 3 leaves 11, and from there columns
    // outside the row and values that are no yes or no change nothing; at column 0 they neither
    // clear nor fill the mask.
    const struct
    {
        int column;
        QVariant value;
        uint32_t expected;
    } edits[] = {
        {2, false, 13},   {2, "1", 15},      {1, "0", 14},   {1, "TRUE", 15},
        {3, "false", 11}, {3, "Graped", 11}, {3, "yes", 11}, {5, true, 11},
        {-1, true, 11},   {0, "Graped", 11}, {4, 2, 11},     {0, QVariant(), 11},
    };
    for (const auto &e : edits) {
        right->SetColValue(e.column, e.value);
        EXPECT_EQ(right->GetMask(), e.expected)
            << "column " << e.column << " " << e.value.toString().toStdString();
    }
}

TEST(Authority, RowLayoutAndIdentity)
{
    auto right = make<WareRight>();
    EXPECT_EQ(right->GetColCount(), 5);
    EXPECT_EQ(right->GetColCaption(0), "配件目录");
    EXPECT_EQ(right->GetColCaption(4), "批量导入");
    EXPECT_EQ(right->GetColCaption(5), "");
    EXPECT_EQ(right->GetColFlags(4), 0x8010000);
    EXPECT_EQ(right->GetColFlags(5), cfText);
    EXPECT_EQ(right->GetColEditStyle(0), 4);
    EXPECT_EQ(right->GetColEditStyle(5), 0);
    EXPECT_EQ(right->GetHint(), "配件目录");
    EXPECT_EQ(right->GetTypeCaption(), "权限项");
    EXPECT_EQ(right->GetGroupCaption(), "业务部");
    int col = -1;
    EXPECT_TRUE(right->Validate(col));
    EXPECT_TRUE(right->IsFilled());

    EXPECT_FALSE(right->IsAccessible());
    right->SetMask(1);
    EXPECT_TRUE(right->IsAccessible());

    auto base = make<TAuthorityElement>(); // null GUID
    base->SetMask(0xFF);
    EXPECT_FALSE(base->IsAccessible());
    EXPECT_EQ(base->GetCaption(), "TAuthorityElement");
    EXPECT_EQ(base->FullMask(), 0u);
    EXPECT_EQ(base->GetColCount(), 1);
    base->SetMask(0);
    // With no actions the full mask is 0 as well, yet an empty mask must read as not granted.
    EXPECT_EQ(base->GetColValue(0), QVariant(false));

    auto many = make<WareRight>(QStringList(40, "x"));
    // Forty actions would need forty bits; the full mask stops at 32.
    EXPECT_EQ(many->FullMask(), 0xFFFFFFFFu);
    many->SetColValue(33, true); // beyond 32 bits: ignored
    EXPECT_EQ(many->GetMask(), 0u);
    EXPECT_EQ(many->GetColValue(33), QVariant(false));
}

TEST(Authority, DomFormRoundTrip)
{
    auto right = make<WareRight>();
    // Bit 31 belongs to no action here and is the sign bit of a signed number; it must survive the
    // XML form.
    right->SetMask(0x80000005u);
    QDomElement node;
    ASSERT_EQ(right->SaveToXmlNode(node), S_OK);
    EXPECT_EQ(node.attribute("IID"), "{406664D3-0A68-4747-8341-D719F84F29E9}");

    auto copy = make<WareRight>();
    EXPECT_EQ(copy->LoadFromXmlNode(node), S_OK);
    EXPECT_EQ(copy->GetMask(), 0x80000005u);
}

} // namespace
