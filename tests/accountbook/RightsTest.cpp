// The rights catalogue, the rights text and its readers, the rights test of a user and the
// stored password forms.
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "accountbook/Account.h"
#include "accountbook/AuthoritySet.h"
#include "accountbook/PasswordHash.h"
#include "accountbook/zqAuthority.h"
#include "framework/comm/Digest.h"

namespace zq::test {
namespace {

// Gives one element of the rights text, with the item's id as the tag name. The id's text carries
// its own braces, so mask 31 reads <{id}>31</{id}>, and the tests can look for "</{".
QString tagged(const Guid &id, const QString &value)
{
    return QStringLiteral("<%1>%2</%1>").arg(id.toString(), value);
}

// Finds an item by id instead of by position. An id that is not in the list gives an empty Ref,
// which the server check below relies on. The other callers dereference the result at once, so
// they must pass an id that the catalogue holds.
Ref<IAuthorityElement> itemOf(const TAuthorityElementDynArray &items, const Guid &id)
{
    for (const auto &item : items)
        if (item->GetID() == id)
            return item;
    return {};
}

TEST(RightsCatalogue, ListsTheItemsInBookOrderWithTheirActionsAndGroups)
{
    const TAuthorityElementDynArray file = CreateRightsCatalogue(true);
    const TAuthorityElementDynArray server = CreateRightsCatalogue(false);
    ASSERT_EQ(file.size(), 23);
    ASSERT_EQ(server.size(), 22);
    EXPECT_EQ(file[21]->GetCaption(), QStringLiteral("帐套管理"));
    // Without the 帐套管理 item, what follows moves up by one: the SMS item has index 22 in the file
    // catalogue and 21 here.
    EXPECT_EQ(server[21]->GetID(), GUID_SmsAuthority);
    EXPECT_FALSE(itemOf(server, GUID_zqProgramAuthority));

    struct Row
    {
        // Position in the file catalogue, not the server one, where the last index differs.
        int index;
        Guid id;
        const char *caption;
        const char *group;
        QStringList actions;
        bool open;
    };
    const QStringList docs = DocumentActionCaptions();
    const Row rows[] = {
        {0,
         GUID_InPriceAuthority,
         "进价管理",
         "业务部",
         {"智能价格填充", "参考进价", "加权均价", "最近进价"},
         true},
        {1, GUID_OutPriceAuthority, "销价管理", "业务部", {"智能价格填充", "参考销价", "最近销价"}, true},
        {2, GUID_QuotationManager, "报价单", "业务", docs, false},
        {4, GUID_OutStoreRoomManager, "出库单", "物流管理", docs, false},
        {12, GUID_WareStoreManager, "库存管理", "业务部", {"查阅", "报溢(损)"}, false},
        {15, GUID_ModuleWare, "配件目录", "业务部", {"新增", "编辑", "删除", "批量导入"}, true},
        {18, GUID_ModuleStoreRoom, "库房目录", "业务部", {"新增", "编辑", "删除", "调整属性"}, true},
        {20,
         GUID_AllAccount,
         "账户",
         "权限管理",
         {"查阅", "新增", "修改权限(停启用)", "修改密码", "删除"},
         false},
        {21, GUID_zqProgramAuthority, "帐套管理", "业务部", {"备份", "恢复", "结存", "重建"}, false},
        {22, GUID_SmsAuthority, "短信", "业务部", {"发送短信", "设置参数"}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.caption);
        const auto &item = file[row.index];
        EXPECT_EQ(item->GetID(), row.id);
        EXPECT_EQ(item->GetCaption(), QString::fromUtf8(row.caption));
        EXPECT_EQ(item->GetGroupCaption(), QString::fromUtf8(row.group));
        EXPECT_EQ(item->GetActionCaptions(), row.actions);
        EXPECT_EQ(item->GetMask(), 0u);
        // Open items are reachable with mask 0; the others only once something is granted.
        EXPECT_EQ(item->IsAccessible(), row.open);
        // Any granted bit opens an item that was closed at mask 0. This changes the items in file,
        // so the count below takes a new catalogue.
        item->SetMask(1);
        EXPECT_TRUE(item->IsAccessible());
    }
    int open = 0;
    for (const auto &item : CreateRightsCatalogue(true))
        open += item->IsAccessible() ? 1 : 0;
    // Four of the seven are in the table above (0, 1, 15 and 18); the other three are among the
    // rows it leaves out. An item that becomes open by mistake shows up here even if the table
    // does not list it.
    EXPECT_EQ(open, 7);
}

TEST(RightsText, WritesEveryItemInOrderAndReadsItBack)
{
    TAuthorityElementDynArray items = CreateRightsCatalogue(true);
    const QString zeros = AuthorityItemsToXmlText(items);
    EXPECT_TRUE(
        zeros.startsWith(QStringLiteral("<__AuthorityElements>") + tagged(GUID_InPriceAuthority, "0")));
    EXPECT_TRUE(zeros.endsWith(tagged(GUID_SmsAuthority, "0") + QStringLiteral("</__AuthorityElements>")));
    // Counts the items' closing tags only: an id begins with a brace, while the wrapper's closing
    // tag goes on with underscores.
    EXPECT_EQ(zeros.count(QStringLiteral("</{")), 23);

    int k = 0;
    // Gives each item a different mask, so that a value read into the wrong item is noticed: 0, 7,
    // 14 and so on up to 63 for item 9, then 70 % 64 = 6 for item 10. 7 and 64 share no factor, so
    // nothing repeats within 23 items.
    for (const auto &item : items)
        item->SetMask(uint32_t(k++ * 7 % 64));
    items[3]->SetMask(0xFFFFFFFFu); // written as -1
    const QString text = AuthorityItemsToXmlText(items);
    EXPECT_TRUE(text.contains(tagged(items[3]->GetID(), "-1")));
    // In well-formed text the first closing tag of an id stands after its opening tag, so both
    // ways of seeking it must give the same masks. The -1 has to come back as 0xFFFFFFFF.
    for (bool closeFromStart : {true, false}) {
        TAuthorityElementDynArray back = CreateRightsCatalogue(true);
        LoadAuthorityItemsFromXmlText(back, text, closeFromStart);
        for (int i = 0; i < items.size(); ++i)
            EXPECT_EQ(back[i]->GetMask(), items[i]->GetMask()) << i;
    }
}

TEST(RightsText, ReadersKeepMasksWhereTheTextSaysNothingUsable)
{
    struct Case
    {
        const char *name;
        QString text;
        uint32_t users; // expected mask of the users item, starting from 5
        uint32_t sms;   // expected mask of the SMS item, starting from 2
    };
    const Guid users = GUID_AllAccount;
    // Only the first case has the wrapper element. The last one still reads 3 for the SMS item, so
    // the reader finds items by their own tags, without the wrapper and past an element whose id
    // it does not know.
    const Case cases[] = {
        {"only the users item",
         QStringLiteral("<__AuthorityElements>") + tagged(users, "31") +
             QStringLiteral("</__AuthorityElements>"),
         31, 2},
        {"empty text", QString(), 5, 2},
        {"not rights text", QStringLiteral("<a>hello</a>"), 5, 2},
        {"value no integer", tagged(users, "abc"), 5, 2},
        {"lower-case tag", tagged(users, "31").toLower(), 5, 2},
        {"no closing tag", QLatin1Char('<') + users.toString() + QStringLiteral(">31"), 5, 2},
        {"unknown item", tagged(Guid::create(), "9") + tagged(GUID_SmsAuthority, "3"), 5, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TAuthorityElementDynArray items = CreateRightsCatalogue(true);
        // The starting masks are neither 0 nor a value used in the texts, so a mask that was kept
        // can be told from one that was cleared or read.
        itemOf(items, users)->SetMask(5);
        itemOf(items, GUID_SmsAuthority)->SetMask(2);
        LoadAuthorityItemsFromXmlText(items, c.text, false);
        EXPECT_EQ(itemOf(items, users)->GetMask(), c.users);
        EXPECT_EQ(itemOf(items, GUID_SmsAuthority)->GetMask(), c.sms);
    }
}

TEST(RightsText, SetAndUserReadersDifferOnlyInWhereTheClosingTagIsSought)
{
    // A stray closing tag before the opening one: the set's reader finds it first and reads
    // nothing; the user's reader looks after the opening tag.
    const Guid users = GUID_AllAccount;
    const QString text = QStringLiteral("</") + users.toString() + QStringLiteral(">") + tagged(users, "7");
    TAuthorityElementDynArray a = CreateRightsCatalogue(true), b = CreateRightsCatalogue(true);
    // The third argument selects the reader: true seeks the closing tag from the start of the
    // text, as the set does, and false seeks it after the opening tag, as the user does. The 0
    // expected from the first is the catalogue's starting mask, left as it was.
    LoadAuthorityItemsFromXmlText(a, text, true);
    LoadAuthorityItemsFromXmlText(b, text, false);
    EXPECT_EQ(itemOf(a, users)->GetMask(), 0u);
    EXPECT_EQ(itemOf(b, users)->GetMask(), 7u);
}

TEST(RightsText, FullMaskShowsTickedAndMinusOneShowsPartlyGranted)
{
    TAuthorityElementDynArray items = CreateRightsCatalogue(true);
    Ref<IRow> row = query<IRow>(itemOf(items, GUID_AllAccount));
    ASSERT_TRUE(row);
    // The users item has five actions, so 31 (1+2+4+8+16) is exactly all of them and column 0 is
    // plainly true.
    itemOf(items, GUID_AllAccount)->SetMask(31);
    EXPECT_EQ(row->GetColValue(0), QVariant(true));
    // All 32 bits are set, yet this does not count as the full mask: column 0 turns into a text,
    // while column 5 still shows as granted.
    itemOf(items, GUID_AllAccount)->SetMask(0xFFFFFFFFu);
    EXPECT_EQ(row->GetColValue(0).toString(), QStringLiteral("Graped"));
    EXPECT_EQ(row->GetColValue(5), QVariant(true));
}

TEST(RightsGrid, CellsAreDrawnByTheSetsPainter)
{
    Ref<TAuthoritySet> set = TAuthoritySet::Create(nullptr, QString());
    for (const auto &item : CreateRightsCatalogue(true))
        set->GetItems()->Add(Ref<IInterface>(item.get()));
    // The painter and the row set are interfaces of one object, so a mask set through a row is
    // what the painter then draws.
    Ref<ICellPainter> painter = query<ICellPainter>(static_cast<IRowSet *>(set.get()));
    ASSERT_TRUE(painter);
    auto draw = [&](uint32_t mask) {
        Ref<IRow> row;
        query<IRowSet>(static_cast<IRowSet *>(set.get()))->GetRow(0, row);
        Ref<IAuthorityElement> item = query<IAuthorityElement>(row);
        // An ASSERT cannot be used here because it returns without a value and this lambda returns
        // an image; hence the check for null before the mask is set.
        EXPECT_TRUE(item);
        if (item)
            item->SetMask(mask);
        QImage image(40, 20, QImage::Format_ARGB32);
        // A new QImage has undefined pixels. Without the fill, the comparisons below could differ
        // by chance.
        image.fill(Qt::white);
        QPainter p(&image);
        EXPECT_EQ(painter->DrawCell(p, 1, image.rect(), 0), S_OK);
        // Painting must be finished before the image is handed out.
        p.end();
        return image;
    };
    // A ticked and an empty check box differ: the painter draws the cell's value.
    const QImage ticked = draw(0xFFFFu), empty = draw(0);
    EXPECT_NE(ticked, empty);
    QImage blank(40, 20, QImage::Format_ARGB32);
    blank.fill(Qt::white);
    // An unticked cell still has to draw its box, not leave the background untouched.
    EXPECT_NE(empty, blank);
}

class PasswordForms : public testing::Test
{
protected:
    // The count is shared by the whole process, and the first test leaves it at 2000. Setting it
    // before each test is what makes the "$1000$" replacement in the second one find its text;
    // otherwise the broken hash would stay a valid one and match.
    void SetUp() override { SetPasswordHashIterations(1000); }
};

TEST_F(PasswordForms, HashIsSaltedCarriesItsParametersAndVerifiesExactly)
{
    const QString a = HashPassword(QStringLiteral("Secret密码"));
    const QString b = HashPassword(QStringLiteral("Secret密码"));
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith(QStringLiteral("pbkdf2-sha256$1000$")));
    EXPECT_TRUE(IsPasswordHash(a));
    EXPECT_EQ(VerifyPassword(QStringLiteral("Secret密码"), a, LegacyPassword::Plain), PasswordMatch::Match);
    EXPECT_EQ(VerifyPassword(QStringLiteral("secret密码"), a, LegacyPassword::Plain), PasswordMatch::NoMatch);
    EXPECT_EQ(VerifyPassword(QString(), a, LegacyPassword::Md5), PasswordMatch::NoMatch);
    // A hash keeps verifying after the work factor for new ones changes.
    SetPasswordHashIterations(2000);
    // The check takes the count of 1000 from the stored text, not the current 2000.
    EXPECT_EQ(VerifyPassword(QStringLiteral("Secret密码"), a, LegacyPassword::Plain), PasswordMatch::Match);
}

TEST_F(PasswordForms, OlderFormsMatchOnlyAsLegacyAndBrokenValuesNever)
{
    struct Case
    {
        const char *name;
        QString password;
        // A QVariant, so that a null string, an absent value and an empty text stay distinct.
        // Under Plain, an empty stored text matches the empty password, but a null one does not.
        QVariant stored;
        LegacyPassword legacy;
        PasswordMatch expected;
    };
    const QString hash = HashPassword(QStringLiteral("x"));
    QString badCount = hash;
    // Changes only the count and keeps the prefix, salt and digest. The password "x" is the right
    // one, so the refusal can only come from the count of 0.
    badCount.replace(QStringLiteral("$1000$"), QStringLiteral("$0$"));
    const Case cases[] = {
        {"plain", "abc", QStringLiteral("abc"), LegacyPassword::Plain, PasswordMatch::LegacyMatch},
        {"plain differs in case", "ABC", QStringLiteral("abc"), LegacyPassword::Plain,
         PasswordMatch::NoMatch},
        {"empty plain", "", QStringLiteral(""), LegacyPassword::Plain, PasswordMatch::LegacyMatch},
        {"md5 of empty", "", QStringLiteral("d47674ac2c7e54972b55dccb0338e717"), LegacyPassword::Md5,
         PasswordMatch::LegacyMatch},
        {"md5 of gbk text", "密码", MD5GbkText(QStringLiteral("密码")), LegacyPassword::Md5,
         PasswordMatch::LegacyMatch},
        {"md5 is no plain", "", QStringLiteral("d47674ac2c7e54972b55dccb0338e717"), LegacyPassword::Plain,
         PasswordMatch::NoMatch},
        {"null", "", QVariant(QMetaType::fromType<QString>()), LegacyPassword::Plain, PasswordMatch::NoMatch},
        {"absent", "", QVariant(), LegacyPassword::Md5, PasswordMatch::NoMatch},
        {"empty md5 column", "", QStringLiteral(""), LegacyPassword::Md5, PasswordMatch::NoMatch},
        {"bad iteration count", "x", badCount, LegacyPassword::Md5, PasswordMatch::NoMatch},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VerifyPassword(c.password, c.stored, c.legacy), c.expected) << c.name;
}

} // namespace
} // namespace zq::test
