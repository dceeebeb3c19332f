// The rows, loads and texts that the shared record derives from each kind's descriptor, and a
// column added to a kind with one line.
#include "support/MasterFixture.h"

namespace zq::test {
namespace {

// Checks what list rows and plain records answer about their columns, by walking a table of
// expected values and by setting fields directly. Each RowCase pairs a maker with the captions,
// visible positions and money positions its record must report; rowCases() builds the table once
// and the first test loops over it. The next two tests work on records in memory and look at load
// positions and interface queries. The last one extends the store room kind by a column and takes
// it through a real table, so there the table must gain that column before the first save.
struct RowCase
{
    const char *kind;
    std::function<Ref<TMasterRecord>()> make;
    QStringList captions;
    // Positions whose GetColumnHidden must be 0; a position left out must give -1. The store room
    // lists 0 to 8, so its type and two times (9 to 11) are expected hidden.
    QList<int> shown;
    QList<int> money; // columns drawn as summable money
    bool grey;        // disabled records are drawn grey
};

// Captions are separated by exactly one space. A doubled space would yield an empty caption and
// shift all later positions, so each literal that is continued on the next line ends with its own
// space.
QStringList split(const char *captions)
{
    return QString::fromUtf8(captions).split(QLatin1Char(' '));
}

const QList<RowCase> &rowCases()
{
    static const QList<RowCase> cases{
        {"customer",
         [] { return Ref<TMasterRecord>(make<TAdvCustomerElement>().get()); },
         split("客户名称 编号 联系人 电话 地址 邮编 传真 邮件 报价方式 期初应收 共计应收 已收 授信额度 路径 "
               "开户行 账号 税号 "
               "图释 备注 类型 建立时间 修改时间"),
         {0, 1, 2, 3, 4, 5, 6, 7, 14, 15, 16, 18},
         {9, 10, 11},
         true},
        {"provider",
         [] { return Ref<TMasterRecord>(make<TAdvProviderElement>().get()); },
         split("供货商名称 编号 联系人 电话 地址 邮编 传真 邮件 期初应付 共计应付 已付 路径 开户行 账号 税号 "
               "备注 类型 建立时间 "
               "修改时间"),
         {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15},
         {8, 9, 10},
         true},
        {"other unit",
         [] { return Ref<TMasterRecord>(make<TAdvRefOrganElement>().get()); },
         split("名称 编号 期初应收 内容 备注 类型 建立时间 修改时间"),
         {0, 1, 2, 4},
         {2},
         false},
        {"store room",
         [] { return Ref<TMasterRecord>(make<TAdvStoreRoomElement>().get()); },
         split("库房名称 编号 联系人 地址 电话 邮编 传真 邮件 备注 类型 建立时间 修改时间"),
         {0, 1, 2, 3, 4, 5, 6, 7, 8},
         {},
         false},
    };
    return cases;
}

TEST(RecordKindTest, ListRowsShowTheColumnsOfEachKindInTheirPlaces)
{
    for (const RowCase &c : rowCases()) {
        SCOPED_TRACE(c.kind);
        Ref<TMasterRecord> row = c.make();
        // Stops the test on a different count, since comparing captions by position would then
        // only produce follow-up failures.
        ASSERT_EQ(row->GetColCount(), c.captions.size());
        for (int i = 0; i < c.captions.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(row->GetColCaption(i), c.captions[i]);
            // Money and visibility are independent: the customer's positions 9 to 11 are money yet
            // hidden, while the other unit's position 2 is both money and shown.
            EXPECT_EQ(row->GetColumnHidden(i), c.shown.contains(i) ? 0 : -1);
            // Compared as a whole, so an additional flag fails too. This must run before Status
            // becomes -1, because grey text would add its own flag.
            EXPECT_EQ(row->GetColFlags(i), int(c.money.contains(i) ? cfCurrency | cfSummable : cfText));
        }
        // One past the end and -1 are both out of range: the row answers with empty text or
        // hidden.
        EXPECT_EQ(row->GetColCaption(int(c.captions.size())), QString());
        EXPECT_EQ(row->GetColValue(-1), QVariant(QString()));
        EXPECT_EQ(row->GetColumnHidden(int(c.captions.size())), -1);
        row->Status = -1;
        EXPECT_EQ(row->GetColFlags(0) & int(cfGrayText), c.grey ? int(cfGrayText) : 0);
    }
}

TEST(RecordKindTest, LoadIndexesFollowTheSelectAndNullsLeaveTheField)
{
    Ref<TCustomerElement> c = make<TCustomerElement>();
    const QStringList select = CustomerKind().SelectColumns().split(QLatin1Char(','));
    ASSERT_EQ(select.size(), 22);
    EXPECT_EQ(
        select.mid(0, 8).join(QLatin1Char(',')),
        QStringLiteral("IID,PathIID,Status,Comments,EstablishTime,ModifiedTime,SerialCode,CustomerName"));
    // SetFieldValue takes the position in the select list, not the list-row column. CustomerName
    // is at 7 there but at 0 in the row read further down.
    c->SetFieldValue(int(select.indexOf(QStringLiteral("CustomerName"))), QStringLiteral("湘江机械"));
    // 0x102 is 258; only its low byte, 2, remains.
    c->SetFieldValue(int(select.indexOf(QStringLiteral("PriceStyle"))), 0x102);
    c->SetFieldValue(int(select.indexOf(QStringLiteral("ReceiveAble"))), 12.5);
    // A null arriving after a real value must leave the name set above.
    c->SetFieldValue(int(select.indexOf(QStringLiteral("CustomerName"))), QVariant());
    c->SetFieldValue(99, QStringLiteral("beyond the columns"));
    EXPECT_EQ(c->GetCustomerName(), QStringLiteral("湘江机械"));
    EXPECT_EQ(c->GetPriceStyle(), 2); // kept in a byte
    // Currency counts in ten-thousandths, so 12.5 is raw 125000.
    EXPECT_EQ(c->GetOpeningReceivable(), Currency::fromRaw(125000));
    // The short row of the plain record: its own captions, an empty region.
    EXPECT_EQ(c->GetColCount(), 10);
    EXPECT_EQ(c->GetColCaption(3), QStringLiteral("地址"));
    EXPECT_EQ(c->GetColValue(0), QVariant(QStringLiteral("湘江机械")));
    EXPECT_EQ(c->GetColValue(8), QVariant(QString()));
    EXPECT_EQ(c->GetColValue(9), QVariant(QStringLiteral("客户目录")));
    EXPECT_FALSE(query<IListItemEx>(static_cast<ICustomerElement *>(c.get())));
    Ref<TRefOrganElement> unit = make<TRefOrganElement>();
    unit->SetValue(QStringLiteral("RefOrganName"), QStringLiteral("银行"));
    EXPECT_EQ(unit->GetColCaption(2), QStringLiteral("联系人"));
    EXPECT_EQ(unit->GetColValue(2), QVariant(QString()));
    EXPECT_EQ(unit->GetPhone(), QString());
}

TEST(RecordKindTest, EachKindAnswersOnlyTheInterfacesItHas)
{
    Ref<TStoreRoomElement> room = make<TStoreRoomElement>();
    // The record has several interface bases, so the cast picks one path to IInterface for the
    // queries.
    IInterface *r = static_cast<IStoreRoomElement *>(room.get());
    EXPECT_FALSE(query<IHoldMenuAble>(r));
    EXPECT_FALSE(query<IPathTextAble>(r));
    EXPECT_FALSE(query<IListItem>(r));
    EXPECT_TRUE(query<ISyntax>(r));
    EXPECT_TRUE(query<IAuthorityAble>(r));
    Ref<TCustomerElement> customer = make<TCustomerElement>();
    IInterface *c = static_cast<ICustomerElement *>(customer.get());
    EXPECT_TRUE(query<IHoldMenuAble>(c));
    EXPECT_TRUE(query<IPathTextAble>(c));
    EXPECT_TRUE(query<ILinkManElement>(c));
    EXPECT_FALSE(query<ISyntax>(c)); // only its list row opens ledgers
    Ref<TAdvCustomerElement> row = make<TAdvCustomerElement>();
    EXPECT_TRUE(query<ISyntax>(static_cast<ICustomerElement *>(row.get())));
    // The temporary Ref lives to the end of the full expression, which keeps the raw pointer valid
    // during the query.
    EXPECT_FALSE(query<ISyntax>(static_cast<IRefOrganElement *>(make<TAdvRefOrganElement>().get())));
    EXPECT_EQ(customer->GetHoldKey(), QStringLiteral("TCustomerElement"));
    EXPECT_EQ(row->GetHoldKey(), QStringLiteral("TAdvCustomerElement"));
}

// The store room with one more column, as a kind that grows would have it.
const TRecordKind &roomWithMobile()
{
    static const TRecordKind kind = [] {
        // Works on a copy, so StoreRoomKind() itself keeps its columns for the other tests.
        TRecordKind k = StoreRoomKind();
        // Appended last in Columns but listed after column 4 (电话): it becomes column 5 and 邮编
        // moves from 5 to 6. The 50 is a limit in bytes.
        k.Columns << TRecordColumn::Text("Mobile", "手机", 50).Listed(4);
        k.Finish();
        return k;
    }();
    return kind;
}

// Mobile needs no member here, as it is reached by name through SetValue and Text; only
// SetFrequency is written out.
class TRoomWithMobile : public TKindRecord<IStoreRoomElement>
{
public:
    TRoomWithMobile() : TKindRecord(roomWithMobile(), true) {}
    HResult SetFrequency(int weight) override { return SetKindFrequency(weight); }
};

TEST_P(MasterDataTest, AColumnAddedToAKindIsStoredLoadedListedHeldToItsBytesClearedAndCopied)
{
    exec(QStringLiteral("alter table EStoreRoom add Mobile varchar(50)"));
    Ref<TRoomWithMobile> room = newRecord<TRoomWithMobile>();
    room->SetValue(QStringLiteral("StoreRoomName"), QStringLiteral("二库"));
    // 30 Chinese characters at two bytes each make 60 bytes, over the 50 allowed.
    room->SetValue(QStringLiteral("Mobile"), QString(30, QChar(u'机')));
    EXPECT_EQ(room->Save(), E_FAIL) << "past the column's bytes: refused, not cut";
    EXPECT_TRUE(lastText().contains(QStringLiteral("手机超过 50 个字节(有 60 个字节")))
        << lastText().toStdString();
    // 25 characters are exactly 50 bytes, the longest text that passes.
    room->SetValue(QStringLiteral("Mobile"), QString(25, QChar(u'机')));
    ASSERT_EQ(room->Save(), S_OK);

    Ref<TRoomWithMobile> back = load<TRoomWithMobile>(room->GetID());
    EXPECT_EQ(back->Text(QStringLiteral("Mobile")), QString(25, QChar(u'机')));
    EXPECT_EQ(back->GetColCaption(5), QStringLiteral("手机"));
    EXPECT_EQ(back->GetColValue(5), QVariant(QString(25, QChar(u'机'))));
    EXPECT_EQ(back->GetColCaption(6), QStringLiteral("邮编"));

    // This save updates an existing row, where the first one inserted it.
    back->SetValue(QStringLiteral("Mobile"), QStringLiteral("13800000000"));
    ASSERT_EQ(back->Save(), S_OK);
    EXPECT_EQ(load<TRoomWithMobile>(room->GetID())->Text(QStringLiteral("Mobile")),
              QStringLiteral("13800000000"));

    Ref<TRoomWithMobile> copy = make<TRoomWithMobile>();
    back->AssignTo(copy.get());
    EXPECT_EQ(copy->Text(QStringLiteral("Mobile")), QStringLiteral("13800000000"));
    EXPECT_EQ(copy->ModifiedTime, back->ModifiedTime);
    copy->ClearFields();
    EXPECT_EQ(copy->Text(QStringLiteral("Mobile")), QString());
}

} // namespace
} // namespace zq::test
