// Texts that end, escape or stand for something in an SQL text (quotes, a backslash, placeholders,
// a comment, full-width look-alikes) typed into documents on both engines: saved, posted, voided,
// found by their number and read back as typed; and none of them ever enters the text of a
// statement a document builds, only its values.
#include "support/LinesFixture.h"

#include "accountbook/DbConnection.h"

#include "documents/MoveWare.h"
#include "documents/TradeLists.h"
#include "documents/VoucherLists.h"
#include "framework/comm/Format.h"
#include "money/MoneyVoucher.h"

namespace zq::test {
namespace {

const QStringList &hostileTexts()
{
    static const QStringList texts{
        QStringLiteral("O'Brien's"),
        QStringLiteral("''"),
        QStringLiteral("C:\\path\\"),
        QStringLiteral("$1 $2,$3"),
        QStringLiteral("x');-- drop table VInStoreRoom;--"),
        QStringLiteral("％s %1 %0:s"),
        QStringLiteral("全角＇＇＼＄１；－－　ＡＢＣ１２３"),
    };
    return texts;
}

class HostileTextTest : public TwoPartsTest
{
protected:
    QVariant boundValue(const QString &sql, const QVariantList &values)
    {
        QVariant v;
        EXPECT_EQ(conn->QueryBoundValue({sql, values}, v), S_OK) << sql.toStdString();
        return v;
    }

    // The statements a document's operations build as it stands, each with the step it is for.
    static QList<std::pair<const char *, TBoundStatement>> statementsOf(TDBVoucher *d)
    {
        QList<std::pair<const char *, TBoundStatement>> out;
        auto add = [&](const char *step, const QList<TBoundStatement> &list) {
            for (const TBoundStatement &s : list)
                out.append({step, s});
        };
        add("insert", d->GetInsertSQL());
        add("update", d->GetUpdateSQL());
        add("void", d->GetInvalidateSQL());
        add("recheck", d->GetRecheckSQL());
        add("uncheck", d->GetUncheckSQL());
        add("red", d->GetRedSQL());
        add("delete", d->GetDeleteSQL());
        add("select", {d->GetSelectSQL(), d->GetExistsCountSQL(), d->GetUnchangedCountSQL(),
                       d->GetStatusGuardSQL(d->Status), d->NumberingSQL()});
        return out;
    }

    // No statement of d holds text in its SQL; holds: some statement carries it among its values.
    void expectOnlyBound(TDBVoucher *d, const QString &text, const char *kind)
    {
        bool carried = false;
        for (const auto &[step, s] : statementsOf(d)) {
            EXPECT_FALSE(s.Sql.contains(text)) << kind << ' ' << step << ": " << s.Sql.toStdString();
            for (const QVariant &v : s.Values)
                carried = carried || (v.typeId() == QMetaType::QString && v.toString().contains(text));
        }
        EXPECT_TRUE(carried) << kind;
    }
};

TEST_P(HostileTextTest, ReceiptsAndTransfersKeepWhatWasTypedThroughPostingAndVoiding)
{
    const Guid otherRoom = newRoom(QStringLiteral("二号库"));
    int n = 0;
    for (const QString &text : hostileTexts()) {
        SCOPED_TRACE(text.toStdString());
        // A part named with the text, and the number unique per case.
        auto part = newWare(text + QString::number(++n), Currency(8), Currency(15));
        const QString number = text + QStringLiteral("#%1").arg(n);

        auto receipt =
            unsavedTradeDoc<TInStoreRoomElement>(room, partner, {{part->GetID(), Currency(2), Currency(8)}});
        receipt->SN = number;
        receipt->Comments = text;
        receipt->EmployeeName = text;
        receipt->FirstMoney = Currency(5);
        ASSERT_EQ(receipt->VoucherOp()->Save(true), S_OK);
        ASSERT_EQ(receipt->GetPostOp()->Post(true), S_OK);
        const QString path = receipt->GetHref();
        auto read = loadedDoc<TInStoreRoomElement>(receipt->GetID());
        EXPECT_EQ(read->SN, number);
        EXPECT_EQ(read->Comments, text);
        EXPECT_EQ(read->EmployeeName, text);
        Ref<IInterfaceList> items = read->GetWareSet()->GetItems();
        ASSERT_EQ(items->GetCount(), 1);
        Ref<IWareRow> line = query<IWareRow>(items->Get(0));
        ASSERT_TRUE(line && line->GetWare());
        EXPECT_EQ(line->GetWare()->GetWareName(), QStringLiteral("配件") + text + QString::number(n));
        const QString money = QStringLiteral("select Comments from VPayMoney where ComeFrom=$1");
        EXPECT_EQ(boundValue(money, {path}).toString(), Format(InStoreRoomKind().MoneyMadeText, {number}));
        expectOnlyBound(read.get(), number, "receipt");

        // Found by its number, exactly and as part of it.
        for (bool fuzzy : {false, true}) {
            auto list = make<TKindSearchList>(InStoreRoomListKind());
            list->SetFuzzy(fuzzy);
            list->SetSearchText(fuzzy ? text : number);
            const auto rows = loadRows(list.get(), 0);
            EXPECT_TRUE(rows.contains(number)) << "fuzzy " << fuzzy;
            if (!fuzzy) {
                EXPECT_EQ(rows.size(), 1);
            }
        }

        auto move = make<TMoveWareElement>();
        move->SetAccountBook(book.get());
        move->ClearFields();
        move->SN = number;
        move->Comments = text;
        move->EmployeeName = text;
        move->Status = vsDraft;
        move->FromStoreRoomIID = room;
        move->ToStoreRoomIID = otherRoom;
        move->WareSetXML = lines(IID_IMoveWareElement, {{part->GetID(), Currency(1), Currency(8)}});
        ASSERT_EQ(move->VoucherOp()->Save(true), S_OK);
        ASSERT_EQ(move->GetPostOp()->Post(true), S_OK);
        auto moved = loadedDoc<TMoveWareElement>(move->GetID());
        EXPECT_EQ(moved->SN, number);
        EXPECT_EQ(moved->Comments, text);
        expectOnlyBound(moved.get(), number, "transfer");
        ASSERT_EQ(moved->GetInvalidateOp()->InValid(true), S_OK);
        EXPECT_EQ(loadedDoc<TMoveWareElement>(move->GetID())->Status, int(vsInvalidPosted));
        EXPECT_EQ(
            boundValue(QStringLiteral("select Count(*) from RWareOut where ComeFrom=$1"), {move->GetHref()})
                .toInt(),
            0);

        ASSERT_EQ(read->GetInvalidateOp()->InValid(true), S_OK);
        EXPECT_EQ(boundValue(QStringLiteral("select Status from VInStoreRoom where IID=$1"),
                             {QVariant::fromValue(read->GetID())})
                      .toInt(),
                  int(vsInvalidPosted));
        EXPECT_EQ(boundValue(money, {path}).toString(), Format(InStoreRoomKind().MoneyVoidText, {number}));
        EXPECT_EQ(
            boundValue(QStringLiteral("select Count(*) from RWareIn where ComeFrom=$1"), {path}).toInt(), 0);
    }
}

TEST_P(HostileTextTest, MoneyKeepsTheCustomersNameAsTyped)
{
    int n = 0;
    for (const QString &text : hostileTexts()) {
        SCOPED_TRACE(text.toStdString());
        auto r = make<TAdvReceiveMoneyElement>();
        r->SetAccountBook(book.get());
        r->ClearFields();
        r->SN = text + QStringLiteral("#%1").arg(++n);
        r->PartnerIID = partner;
        r->PartnerName = text;
        r->Comments = text;
        r->UseFor = text;
        r->PayStyle = QStringLiteral("现金");
        r->Amount = Currency(12);
        ASSERT_EQ(r->VoucherOp()->Save(true), S_OK);
        auto read = loadedDoc<TAdvReceiveMoneyElement>(r->GetID());
        EXPECT_EQ(read->PartnerName, text);
        EXPECT_EQ(read->Comments, text);
        EXPECT_EQ(read->UseFor, text);
        EXPECT_EQ(read->SN, r->SN);
        expectOnlyBound(read.get(), text, "money");
        ASSERT_EQ(read->GetInvalidateOp()->InValid(true), S_OK);
        EXPECT_EQ(loadedDoc<TAdvReceiveMoneyElement>(r->GetID())->Status, int(vsInvalidPosted));
    }
}

// A typed search holding quotes, a backslash, a placeholder, a comment, the LIKE wildcards and
// full-width look-alikes finds exactly the documents whose number holds it, and reaches the
// engine as a value: no statement sent while searching carries it in its text.
TEST_P(HostileTextTest, ANumberSearchFindsWhatWasTypedAndSendsItOnlyAsAValue)
{
    const QString typed = QStringLiteral("A'B''C\\D$1;--E%F_G＇＼＄１；");
    auto part = newWare(QStringLiteral("搜索件"), Currency(8), Currency(15));
    const auto save = [&](const QString &number) {
        auto receipt =
            unsavedTradeDoc<TInStoreRoomElement>(room, partner, {{part->GetID(), Currency(1), Currency(8)}});
        receipt->SN = number;
        ASSERT_EQ(receipt->VoucherOp()->Save(true), S_OK) << number.toStdString();
    };
    const QString exact = typed + QStringLiteral("#1");
    const QString inside = QStringLiteral("x") + typed;
    // No quote or backslash that a literal would double: written into a text, it would show whole.
    const QString plain = QStringLiteral("$1;--E全角＇＼＄１；");
    // Each would match were % or _ a wildcard, or the backslash or a quote lost.
    const QStringList decoys{
        QStringLiteral("A'B''C\\D$1;--EXF_G＇＼＄１；"), QStringLiteral("A'B''C\\D$1;--E%FxG＇＼＄１；"),
        QStringLiteral("A'B'C\\D$1;--E%F_G＇＼＄１；"), QStringLiteral("A'B''CD$1;--E%F_G＇＼＄１；"),
        QStringLiteral("A'B''C\\D$1;--E%F_G'\\$1;")};
    for (const QString &number : QStringList{exact, inside, plain} + decoys)
        save(number);

    struct Case
    {
        bool fuzzy;
        QString text;
        QStringList found;
    };
    const Case cases[] = {
        {true, typed, {exact, inside}}, {false, exact, {exact}}, {false, typed, {}}, {false, plain, {plain}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString() + (c.fuzzy ? " fuzzy" : " exact"));
        auto list = make<TKindSearchList>(InStoreRoomListKind());
        list->SetFuzzy(c.fuzzy);
        list->SetSearchText(c.text);
        list->SetAccountBook(book.get());
        EXPECT_FALSE(list->GetListStatement().Sql.contains(c.text));
        QStringList sent;
        SetStatementObserver([&sent](const QString &sql) { sent << sql; });
        const auto rows = loadRows(list.get(), 0);
        SetStatementObserver({});
        QStringList found = rows.keys();
        found.sort();
        QStringList expected = c.found;
        expected.sort();
        EXPECT_EQ(found, expected);
        ASSERT_FALSE(sent.isEmpty());
        for (const QString &sql : sent)
            EXPECT_FALSE(sql.contains(c.text)) << sql.toStdString();
    }
}

// A NUL or half of a surrogate pair in what a document's user types (its number, remarks, handler,
// a money document's use) refuses the save with the field named in Chinese: nothing is stored or
// changed. A whole pair is stored as it stands.
TEST_P(HostileTextTest, TypedTextsThatCannotBeStoredAsTypedRefuseTheSaveNamingTheField)
{
    auto part = newWare(QStringLiteral("曲轴"), Currency(8), Currency(15));
    const QString nul = QStringLiteral("A") + QChar(0) + QStringLiteral("B");
    const QString low = QChar(0xDC00) + QStringLiteral("张三");
    const QString high = QStringLiteral("李四") + QChar(0xD840);
    const struct
    {
        const char *what;
        std::function<void(TTradeVoucher &)> set;
        QString reason;
    } receipts[] = {
        {"NUL in the remarks", [&](TTradeVoucher &d) { d.Comments = nul; },
         QStringLiteral("备注的第 2 个字符是空字符(NUL),不能保存")},
        {"low half in the handler", [&](TTradeVoucher &d) { d.EmployeeName = low; },
         QStringLiteral("经手人的第 1 个字符是不完整的字符(半个代理对),不能保存")},
        {"high half in the number", [&](TTradeVoucher &d) { d.SN = high; },
         QStringLiteral("单据编号的第 3 个字符是不完整的字符(半个代理对),不能保存")},
    };
    for (const auto &c : receipts) {
        SCOPED_TRACE(c.what);
        auto receipt =
            unsavedTradeDoc<TInStoreRoomElement>(room, partner, {{part->GetID(), Currency(2), Currency(8)}});
        c.set(*receipt);
        program->boxes.clear();
        EXPECT_TRUE(Failed(receipt->VoucherOp()->Save(true)));
        EXPECT_TRUE(lastText().contains(c.reason)) << lastText().toStdString();
        EXPECT_FALSE(lastText().contains(QChar(0)));
        EXPECT_EQ(boundValue(QStringLiteral("select count(*) from VInStoreRoom"), {}).toInt(), 0);
    }
    auto money = make<TAdvReceiveMoneyElement>();
    money->SetAccountBook(book.get());
    money->ClearFields();
    money->SN = QStringLiteral("M-1");
    money->PartnerIID = partner;
    money->Amount = Currency(12);
    money->UseFor = nul;
    program->boxes.clear();
    EXPECT_TRUE(Failed(money->VoucherOp()->Save(true)));
    EXPECT_TRUE(lastText().contains(QStringLiteral("用途的第 2 个字符是空字符(NUL),不能保存")))
        << lastText().toStdString();

    // A whole pair is one character, stored and read back.
    const QString pair = QStringLiteral("备注") + QString::fromUcs4(U"\U00020000");
    auto receipt =
        unsavedTradeDoc<TInStoreRoomElement>(room, partner, {{part->GetID(), Currency(2), Currency(8)}});
    receipt->Comments = pair;
    ASSERT_EQ(receipt->VoucherOp()->Save(true), S_OK);
    EXPECT_EQ(loadedDoc<TInStoreRoomElement>(receipt->GetID())->Comments, pair);
}

INSTANTIATE_TEST_SUITE_P(Engines, HostileTextTest, BothEngines(), EngineName);

} // namespace
} // namespace zq::test
