// Mutated stored texts: the reader never fails hard; what does not parse gives an empty set
// with the parser's message, and whatever parses writes and reads back stably.
#include "support/LinesFixture.h"

#include <optional>
#include <random>

#include <QDomDocument>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace zq::test {
namespace {

// A line's attributes, name and value, in the order written.
using TRowTexts = std::vector<std::pair<QString, QString>>;

// What the XML reader makes of a lines text: the attributes of each of the root's "WareRow"
// children; nothing when the text is not well-formed.
std::optional<std::vector<TRowTexts>> readByXmlReader(const QString &text)
{
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    std::vector<TRowTexts> rows;
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement)
            --depth;
        else if (token == QXmlStreamReader::StartElement && ++depth == 2 &&
                 reader.qualifiedName() == u"WareRow") {
            TRowTexts row;
            for (const QXmlStreamAttribute &a : reader.attributes())
                row.emplace_back(a.qualifiedName().toString(), a.value().toString());
            rows.push_back(row);
        }
    }
    if (reader.hasError())
        return std::nullopt;
    return rows;
}

// What the plain reader makes of it; nothing when it leaves the text to the XML reader.
std::optional<std::vector<TRowTexts>> readPlain(const QString &text)
{
    std::vector<TPlainRowAttributes> plain;
    if (!ReadPlainWareRows(text, plain))
        return std::nullopt;
    std::vector<TRowTexts> rows;
    for (const TPlainRowAttributes &given : plain) {
        TRowTexts row;
        for (const auto &[name, value] : given)
            row.emplace_back(name.toString(), value.toString());
        rows.push_back(row);
    }
    return rows;
}

// The plain reader takes the program's own texts and what only looks like them, and leaves the
// rest to the XML reader; whatever it takes reads as the XML reader reads it.
TEST(WareSetFuzzTest, ThePlainFormIsReadAsTheXmlReaderReadsIt)
{
    const struct
    {
        const char16_t *text;
        bool plain;
    } cases[] = {
        {u"<Wareset><WareRow IID=\"{1}\" Number=\"2\" UnitName=\"件\" Comments=\"\"/></Wareset>", true},
        {u"<Wareset><WareRow a=\"1\"/><WareRow a=\"x>y\" b=\"'\"/></Wareset>", true},
        {u"<Wareset></Wareset>", true},
        {u"<Wareset/>", true},
        {u"<Other><WareRow a=\"1\"/></Other>", true},
        {u"<Wareset><WareRow/></Wareset>", true},
        // Left to the XML reader: entities, declarations, comments, other white space, other quotes,
        // other children, characters it refuses or normalises, a name given twice, text around.
        {u"<Wareset><WareRow a=\"&amp;\"/></Wareset>", false},
        {u"<?xml version=\"1.0\"?><Wareset></Wareset>", false},
        {u"<Wareset><!-- x --><WareRow a=\"1\"/></Wareset>", false},
        {u"<Wareset><WareRow  a=\"1\"/></Wareset>", false},
        {u"<Wareset><WareRow a=\"1\" /></Wareset>", false},
        {u"<Wareset>\n<WareRow a=\"1\"/></Wareset>", false},
        {u"<Wareset><WareRow a='1'/></Wareset>", false},
        {u"<Wareset><Other a=\"1\"/></Wareset>", false},
        {u"<Wareset><WareRow a=\"1\"><x/></WareRow></Wareset>", false},
        {u"<Wareset><WareRow a=\"a\tb\"/></Wareset>", false},
        {u"<Wareset><WareRow a=\"\x01\"/></Wareset>", false},
        {u"<Wareset><WareRow a=\"\U0002000B\"/></Wareset>", false},
        {u"<Wareset><WareRow a=\"1\" a=\"2\"/></Wareset>", false},
        {u"<Wareset><WareRow a=\"1\"/></Other>", false},
        {u"<Wareset><WareRow a=\"1\"/></Wareset> ", false},
        {u"<Wareset><WareRow a=\"1\"/>", false},
        {u"<Wareset><WareRow a=\"1", false},
        {u"<1a></1a>", false},
        {u"<a:b><WareRow a=\"1\"/></a:b>", false},
        {u"", false},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const std::optional<std::vector<TRowTexts>> plain = readPlain(text);
        EXPECT_EQ(plain.has_value(), c.plain) << text.toStdString();
        if (plain) {
            EXPECT_EQ(plain, readByXmlReader(text)) << text.toStdString();
        }
    }
}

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
        // Every other text as the program writes most lines: nothing to escape.
        const bool plain = rng() % 2 == 0;
        l->ApplyCar = plain ? QStringLiteral("EQ140") : QStringLiteral("EQ<140>");
        l->Comments = plain ? QStringLiteral("备注") : QStringLiteral("备注 & \"引号\"");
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
    int parsed = 0, refused = 0, plain = 0;
    for (int i = 0; i < 3000; ++i) {
        const QString text = mutate(seedText(rng), rng);
        // What the plain reader takes reads as the XML reader reads it.
        if (const std::optional<std::vector<TRowTexts>> rows = readPlain(text)) {
            ++plain;
            ASSERT_EQ(rows, readByXmlReader(text)) << text.toStdString();
        }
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
    EXPECT_GT(plain, 30);
}

} // namespace
} // namespace zq::test
