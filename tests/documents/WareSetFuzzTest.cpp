// Mutated stored texts: the reader never fails hard; what does not parse gives an empty set
// with the parser's message, and whatever parses writes and reads back stably.
#include "support/LinesFixture.h"

#include <random>

#include <QDomDocument>
#include <QRegularExpression>

namespace zq::test {
namespace {

QString seedText(std::mt19937 &rng)
{
    Ref<TWareSet> set = make<TWareRowset>(WareRowClassOfKind(IID_IOutStoreRoomElement)).get();
    const int lines = int(rng() % 4) + 1;
    for (int i = 0; i < lines; ++i) {
        Ref<TWareRow> l = set->NewLine();
        l->WareIID = Guid::create();
        l->Number = Currency::fromRaw(int64_t(rng() % 200000) - 50000);
        l->PerPrice = Currency::fromRaw(int64_t(rng() % 10000000));
        l->UnitName = QStringLiteral("件");
        l->ApplyCar = QStringLiteral("EQ<140>");
        l->Comments = QStringLiteral("备注 & \"引号\"");
        set->GetItems()->Add(identity(static_cast<IWareRow *>(l.get())));
    }
    return set->SaveToXmlText();
}

QString mutate(QString text, std::mt19937 &rng)
{
    static const QString pieces[] = {QStringLiteral("<"),
                                     QStringLiteral(">"),
                                     QStringLiteral("&"),
                                     QStringLiteral("\""),
                                     QStringLiteral("'"),
                                     QStringLiteral("/>"),
                                     QStringLiteral("<WareRow "),
                                     QStringLiteral("&amp;"),
                                     QStringLiteral("&#0;"),
                                     QStringLiteral("]]>"),
                                     QStringLiteral("<!--"),
                                     QStringLiteral("Number=\"1e400\""),
                                     QStringLiteral("<!DOCTYPE a [<!ENTITY e \"x\">]>"),
                                     QStringLiteral("\xFFFF"),
                                     QString(QChar(0xD800)),
                                     QStringLiteral("WareIID=\"{zz}\""),
                                     QStringLiteral("\x01")};
    const int edits = int(rng() % 5) + 1;
    for (int e = 0; e < edits && !text.isEmpty(); ++e) {
        const qsizetype at = qsizetype(rng() % uint32_t(text.size()));
        switch (rng() % 6) {
        case 0:
            text.remove(at, qsizetype(rng() % 8) + 1);
            break;
        case 1:
            text.insert(at, pieces[rng() % std::size(pieces)]);
            break;
        case 2:
            text[at] = QChar(char16_t(rng() % 0x80));
            break;
        case 3:
            text.truncate(at);
            break;
        case 4:
            text.insert(at, text.mid(qsizetype(rng() % uint32_t(text.size())), 20));
            break;
        default:
            text[at] = QChar(char16_t(0x4E00 + rng() % 100));
            break;
        }
    }
    return text;
}

TEST(WareSetFuzzTest, MutatedTextsReadSafely)
{
    std::mt19937 rng(20240611);
    int parsed = 0, refused = 0;
    for (int i = 0; i < 3000; ++i) {
        const QString text = mutate(seedText(rng), rng);
        const bool cellSet = i % 2 == 1;
        Ref<TWareSet> set =
            LoadWareSetText(nullptr, text, i % 3 ? IID_IOutStoreRoomElement : GUID_NULL, cellSet);
        QDomDocument doc;
        if (!doc.setContent(text)) {
            ++refused;
            ASSERT_EQ(set->Count(), 0) << text.toStdString();
            ASSERT_FALSE(set->ParseError.isEmpty());
            continue;
        }
        ++parsed;
        int rows = 0;
        for (QDomElement e = doc.documentElement().firstChildElement(QStringLiteral("WareRow")); !e.isNull();
             e = e.nextSiblingElement(QStringLiteral("WareRow")))
            ++rows;
        ASSERT_EQ(set->Count(), rows) << text.toStdString();
        // The text read as it is parsed gives the lines the parsed tree gives.
        Ref<TWareSet> fromTree = make<TWareRowset>(WareRowClassOfKind(IID_IOutStoreRoomElement)).get();
        fromTree->LoadFromXmlNode(doc.documentElement());
        Ref<TWareSet> fromText = make<TWareRowset>(WareRowClassOfKind(IID_IOutStoreRoomElement)).get();
        ASSERT_EQ(fromText->LoadFromXmlText(text), S_OK) << text.toStdString();
        // A line whose own identity does not read gets a new one either way.
        static const QRegularExpression lineId(QStringLiteral(" IID=\"[^\"]*\""));
        ASSERT_EQ(fromText->SaveToXmlText().remove(lineId), fromTree->SaveToXmlText().remove(lineId))
            << text.toStdString();
        // What the set writes is well-formed and reads back to the same text.
        const QString written = set->SaveToXmlText();
        Ref<TWareSet> again =
            LoadWareSetText(nullptr, written, i % 3 ? IID_IOutStoreRoomElement : GUID_NULL, cellSet);
        ASSERT_TRUE(again->ParseError.isEmpty()) << written.toStdString();
        ASSERT_EQ(again->SaveToXmlText(), written);
        set->GetTotalAmount();
        set->GetHint();
    }
    // Both paths were taken often enough to mean something.
    EXPECT_GT(parsed, 300);
    EXPECT_GT(refused, 300);
}

} // namespace
} // namespace zq::test
