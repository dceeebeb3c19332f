/*
 * Checks the HTML and tagged-text helpers: style sheet and page building, clipboard HTML with its
 * byte offsets, cell formatting for Excel, templates, file loading, and reading and writing values
 * between tags. Most tests compare whole output strings, so spacing, attribute order and line ends
 * are part of the contract. The tag tests cover two layers: plain tag values, stored without
 * escaping, and tagged records, which return any value as it was set. The last test maps the
 * properties of a Qt gadget to such tags and back.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include "framework/comm/Currency.h"
#include "framework/comm/Html.h"
#include "framework/comm/Xml.h"

using namespace zq;

namespace {

TEST(Html, StyleSheetHasNineRulesOnCrLines)
{
    const QString style = GetHtmlStyle();
    ASSERT_TRUE(style.startsWith(QStringLiteral("<STYLE><!--")));
    ASSERT_TRUE(style.endsWith(QStringLiteral("--></STYLE>")));
    // The lines are joined by a carriage return alone, so a split on that character gives 11
    // parts: the opening, nine rules and the closing.
    EXPECT_FALSE(style.contains(QLatin1Char('\n')));
    const QStringList lines = style.split(QLatin1Char('\r'));
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[1], QStringLiteral("h2           {font-size:x-small; text-align: center;}"));
    EXPECT_EQ(lines[5], QStringLiteral(".th          {font-size:x-small; text-align: center; "
                                       "background-color:whitesmoke; font-weight:bold; }"));
    EXPECT_EQ(lines[9], QStringLiteral(".title       { font-size:small;background-color:whitesmoke;  "
                                       "text-align: center; font-weight:bold; }"));
}

TEST(Html, PageWrapsTheBody)
{
    const QString page = MakeHtmlPage(QStringLiteral("<p>正文</p>"));
    const QStringList pieces = {
        QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">"),
        QStringLiteral("<HTML><HEAD>"),
        QStringLiteral("<meta http-equiv=\"Content-Language\" content=\"zh-cn\">"),
        QStringLiteral("<META http-equiv=Content-Type content=\"text/html; charset=gb2312\">"),
        GetHtmlStyle(),
        QStringLiteral("</HEAD>"),
        QStringLiteral(
            "<BODY style=\"font-size: x-small;\" onContextMenu=\"return true\"><p>正文</p></BODY></HTML>"),
    };
    // Marks the end of the piece found last, so each search starts there and the pieces must
    // appear in this order without overlapping.
    qsizetype at = 0;
    for (const QString &p : pieces) {
        const qsizetype found = page.indexOf(p, at);
        // Also catches a missing piece, since indexOf then gives -1, which is less than at. ASSERT
        // stops the test before at is set from a bad position.
        ASSERT_GE(found, at) << p.toStdString();
        at = found + p.size();
    }
    // Nothing may follow the last piece.
    EXPECT_EQ(at, page.size());
}

// The four positions named in the clipboard header, counted in bytes of the UTF-8 text from its
// very start, header included.
struct ClipOffsets
{
    qsizetype startHtml, endHtml, startFragment, endFragment;
};

// Reads each number from its header line, which must have exactly ten digits and end in CR LF. A
// missing line is recorded as a failure and read as 0, so the caller goes on with a wrong offset
// rather than stopping.
ClipOffsets offsetsOf(const QString &data)
{
    const auto num = [&](const char *key) {
        const QRegularExpression re(QString::fromLatin1(key) + QStringLiteral(":(\\d{10})\r\n"));
        const auto m = re.match(data);
        EXPECT_TRUE(m.hasMatch()) << key;
        return m.captured(1).toLongLong();
    };
    return {num("StartHTML"), num("EndHTML"), num("StartFragment"), num("EndFragment")};
}

TEST(Html, ClipboardOffsetsCountUtf8Bytes)
{
    const QString head = GetHtmlStyle();
    const QString fragments[] = {
        QString(),
        QStringLiteral("<table><tr><td>配件</td></tr></table>"),
        // The fragment's own text must not be taken for the markers.
        QStringLiteral("<td>&lt;!--EndFragment--&gt;</td><!--EndFragment-->x"),
    };
    for (const QString &fragment : fragments) {
        const QString data = MakeHtmlClipboardData(fragment, head);
        // The offsets are checked against the encoded bytes, not the QString: 配件 is two characters
        // but six bytes, so character positions would fall four short after it.
        const QByteArray utf8 = data.toUtf8();
        const ClipOffsets o = offsetsOf(data);
        EXPECT_TRUE(utf8.mid(o.startHtml).startsWith("<HTML>\r\n<head>\r\n"));
        EXPECT_EQ(o.endHtml, utf8.size());
        EXPECT_TRUE(utf8.left(o.startFragment).endsWith("<!--StartFragment-->"));
        // The region between the offsets includes the CR LF that follows the start marker, so it
        // is two bytes longer than the fragment.
        EXPECT_EQ(utf8.mid(o.startFragment, o.endFragment - o.startFragment), "\r\n" + fragment.toUtf8());
        EXPECT_TRUE(utf8.mid(o.endFragment).startsWith("<!--EndFragment-->\r\n</body>\r\n</html>"));
        EXPECT_TRUE(data.startsWith(QStringLiteral("Version:1.2\r\nStartHTML:")));
        EXPECT_TRUE(data.contains(QStringLiteral("\r\nSourceURL:about:blank\r\n<HTML>")));
    }
    // With no fragment only that CR LF remains, hence 2.
    const ClipOffsets empty = offsetsOf(MakeHtmlClipboardData(QString(), head));
    EXPECT_EQ(empty.endFragment - empty.startFragment, 2);
}

TEST(Html, ExcelCells)
{
    // The \@ is Excel's text format. It keeps Excel from turning a cell such as a long code into a
    // number.
    const QString textStyle = QStringLiteral("'mso-number-format:\"\\@\"'");
    // The shown text is rounded while x:num carries the full value: 12.345 shows as 12.35, and
    // 0.12345 as 12.35%. The text flag wins over the number flag, and no flags at all also means
    // text. A value that is not numeric under a number or currency flag keeps the right alignment
    // but gets no x:num and no number format.
    const struct
    {
        int flags;
        QVariant value;
        QString html;
    } cases[] = {
        {cfCurrency, -5,
         QStringLiteral("<Div style='color: Red;text-align: right;mso-number-format:Standard' "
                        "x:num=\"-5\">-5.00</Div> ")},
        {cfCurrency | cfSummable, 1234.5,
         QStringLiteral(
             "<Div style='text-align: right;mso-number-format:Standard' x:num=\"1234.5\">1,234.50</Div> ")},
        {cfCurrency, QVariant::fromValue(Currency::fromDouble(12.345)),
         QStringLiteral(
             "<Div style='text-align: right;mso-number-format:Standard' x:num=\"12.345\">12.35</Div> ")},
        {cfCurrency, QStringLiteral("n/a"), QStringLiteral("<Div style='text-align: right'>n/a</Div> ")},
        {cfText | cfNumber, 7, QStringLiteral("<Div style=%1>7</Div> ").arg(textStyle)},
        {0, QStringLiteral("刹车片"), QStringLiteral("<Div style=%1>刹车片</Div> ").arg(textStyle)},
        {cfConcealed, QString(), QStringLiteral("<Div style=%1>***</Div> ").arg(textStyle)},
        {cfConcealed, QStringLiteral("12.00"), QStringLiteral("<Div style=%1></Div> ").arg(textStyle)},
        {cfNumber | cfPercent, 0.12345,
         QStringLiteral(
             "<Div style='text-align: right;mso-number-format:Percent' x:num=\"0.12345\">12.35%</Div> ")},
        {cfNumber | cfPercentBar, 0.5,
         QStringLiteral("<Div style='text-align: right' x:num=\"0.5\">0.5</Div> ")},
        {cfNumber, 1234567.125,
         QStringLiteral("<Div style='text-align: right' x:num=\"1234567.125\">1,234,567.125</Div> ")},
        {cfNumber, QStringLiteral("x"), QStringLiteral("<Div style='text-align: right'>x</Div> ")},
        // Cell texts are data: markup in them is escaped.
        {cfText, QStringLiteral("<b>&</b>"),
         QStringLiteral("<Div style=%1>&lt;b&gt;&amp;&lt;/b&gt;</Div> ").arg(textStyle)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatCellExcelHtml(c.flags, c.value), c.html) << c.html.toStdString();
}

TEST(Html, TemplateFieldsAreEscaped)
{
    const QString tmpl = QStringLiteral("<td>%s</td><td>%d</td><td title=\"%0:s\">%2:s</td>");
    // %s and %d take the arguments in turn, while %0:s and %2:s name theirs by index, so the first
    // one is used twice. Plain values are escaped, quotes included because one lands in an
    // attribute. A value wrapped in HtmlMarkup is inserted as it is, so the caller answers for its
    // content.
    const QString page =
        FillHtmlTemplate(tmpl, {QStringLiteral("<script>x</script>\"'"), 5,
                                QVariant::fromValue(HtmlMarkup{QStringLiteral("<b>ok</b>")})});
    EXPECT_EQ(page, QStringLiteral("<td>&lt;script&gt;x&lt;/script&gt;&quot;&#39;</td><td>5</td>"
                                   "<td title=\"&lt;script&gt;x&lt;/script&gt;&quot;&#39;\"><b>ok</b></td>"));
}

TEST(Html, LoadFileToString)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.htm"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("<p>配件</p>").toUtf8());
    // Closing flushes the buffered bytes to disk before the file is read back.
    f.close();
    QString text = QStringLiteral("old");
    EXPECT_EQ(LoadFileToString(path, text), S_OK);
    EXPECT_EQ(text, QStringLiteral("<p>配件</p>"));
    text = QStringLiteral("old");
    EXPECT_EQ(LoadFileToString(dir.filePath(QStringLiteral("missing")), text), E_FAIL);
    // A directory cannot be read as a file and fails like a missing one. In both cases the
    // caller's text stays as it was.
    EXPECT_EQ(LoadFileToString(dir.path(), text), E_FAIL);
    EXPECT_EQ(text, QStringLiteral("old"));
}

TEST(Xml, TagValues)
{
    // Only the first matching pair is replaced, and a missing tag is appended at the end. An
    // opening tag that is never closed leaves the text unchanged. A closing tag that stands before
    // the opening one is skipped, tag names are case-sensitive, and the value is written without
    // escaping.
    const struct
    {
        QString before;
        QVariant value;
        QString after;
    } writes[] = {
        {QString(), 1, QStringLiteral("<a>1</a>")},
        {QStringLiteral("<a>1</a>"), 2, QStringLiteral("<a>2</a>")},
        {QStringLiteral("<a>1"), 2, QStringLiteral("<a>1")},
        {QString(), QStringLiteral("x<y>"), QStringLiteral("<a>x<y></a>")},
        {QStringLiteral("<b>0</b>"), 3, QStringLiteral("<b>0</b><a>3</a>")},
        {QStringLiteral("<r><a>1</a><a>9</a></r>"), QStringLiteral("配件"),
         QStringLiteral("<r><a>配件</a><a>9</a></r>")},
        {QStringLiteral("</a><a>old</a>"), 4, QStringLiteral("</a><a>4</a>")},
        {QStringLiteral("<A>1</A>"), 5, QStringLiteral("<A>1</A><a>5</a>")},
    };
    for (const auto &w : writes) {
        QString text = w.before;
        WriteXmlTagValue(QStringLiteral("a"), text, w.value);
        EXPECT_EQ(text, w.after) << w.before.toStdString();
    }

    // An empty pair of tags reads as an empty string that is not null, whereas a missing or
    // unclosed tag reads as null. Callers can therefore tell an empty value from an absent one.
    const QVariant empty = ReadXmlTagValue(QStringLiteral("a"), QStringLiteral("<a></a>"));
    EXPECT_FALSE(empty.isNull());
    EXPECT_EQ(empty.toString(), QString());
    EXPECT_TRUE(ReadXmlTagValue(QStringLiteral("a"), QStringLiteral("<b>1</b>")).isNull());
    EXPECT_TRUE(ReadXmlTagValue(QStringLiteral("a"), QStringLiteral("<a>1")).isNull());
    EXPECT_EQ(ReadXmlTagValue(QStringLiteral("a"), QStringLiteral("x<a>1</a><a>2</a>")).toString(),
              QStringLiteral("1"));
}

// A tagged record gives back any value as it was set, tags and entities included; records of
// plain values are written as before, and unmarked records (stored before) read as they did.
TEST(Xml, TaggedValuesReadBackAsSet)
{
    const QString values[] = {
        QStringLiteral("plain"),         QStringLiteral("</a>cut"),
        QStringLiteral("6222<b>假</b>"), QStringLiteral("&lt;&amp;&gt; & < >"),
        QStringLiteral("<?escaped?>"),   QString(),
    };
    for (const QString &value : values) {
        SCOPED_TRACE(value.toStdString());
        // Set on an empty record, on one of plain values and on one stored before with an entity.
        for (QString record :
             {QString(), QStringLiteral("<b>1</b><a>0</a>"), QStringLiteral("<b>x&amp;<y</b><a>0</a>")}) {
            // Read before the write, because setting one tag must not alter how the others read.
            // In the third record, b reads as x&amp;<y with the entity left as it is, and it must
            // still do so after a value with tags is stored in a.
            const QString b = ReadTaggedValue(QStringLiteral("b"), record).toString();
            WriteTaggedValue(QStringLiteral("a"), record, value);
            EXPECT_EQ(ReadTaggedValue(QStringLiteral("a"), record).toString(), value) << record.toStdString();
            EXPECT_EQ(ReadTaggedValue(QStringLiteral("b"), record).toString(), b) << record.toStdString();
        }
        const QString whole =
            TaggedRecord({{QStringLiteral("b"), value}, {QStringLiteral("a"), QStringLiteral("1")}},
                         QStringLiteral("\r\n"));
        EXPECT_EQ(ReadTaggedValue(QStringLiteral("b"), whole).toString(), value);
        EXPECT_EQ(ReadTaggedValue(QStringLiteral("a"), whole).toString(), QStringLiteral("1"));
    }
    // A lone > does not need special treatment, so the record is written in the plain form, with
    // the separator in front of the tag.
    EXPECT_EQ(TaggedRecord({{QStringLiteral("a"), QStringLiteral("x>y")}}, QStringLiteral("\r\n")),
              QStringLiteral("\r\n<a>x>y</a>"));
    EXPECT_EQ(ReadTaggedValue(QStringLiteral("a"), QStringLiteral("<a>&amp;</a>")).toString(),
              QStringLiteral("&amp;"));
    // A tag that is absent reads as null even when the value stored in the record contains a tag
    // character.
    EXPECT_TRUE(
        ReadTaggedValue(QStringLiteral("c"), TaggedRecord({{QStringLiteral("a"), QStringLiteral("<")}}))
            .isNull());
}

// Has one property without the prefix, to show that the filter leaves it out both ways. Q_GADGET
// inside a .cpp file requires the .moc include at the end, which supplies the static meta-object.
struct TCompanyFields
{
    Q_GADGET
    Q_PROPERTY(QString __Name MEMBER name)
    Q_PROPERTY(int __Count MEMBER count)
    Q_PROPERTY(QString Other MEMBER other)
public:
    QString name;
    int count = 0;
    QString other;
};

TEST(Xml, PublishedPropertiesRoundTrip)
{
    TCompanyFields a{QStringLiteral("配件<公司>"), 3, QStringLiteral("skip")};
    QString text = QStringLiteral("stale");
    // Replaces the stale text instead of appending to it. The angle brackets in the name are
    // written raw and still read back, as the reader looks for the whole closing tag.
    EXPECT_EQ(PublishedToXml(&TCompanyFields::staticMetaObject, &a, text, QStringLiteral("__")), S_OK);
    EXPECT_EQ(text, QStringLiteral("\r\n<__Name>配件<公司></__Name>\r\n<__Count>3</__Count>"));

    // Starts with different values so that each property shows whether it was assigned: the two
    // prefixed ones change, and Other keeps its own.
    TCompanyFields b{QStringLiteral("x"), 9, QStringLiteral("keep")};
    EXPECT_EQ(PublishedFromXml(&TCompanyFields::staticMetaObject, &b, text, QStringLiteral("__")), S_OK);
    EXPECT_EQ(b.name, a.name);
    EXPECT_EQ(b.count, 3);
    EXPECT_EQ(b.other, QStringLiteral("keep"));

    // A missing tag leaves its property alone; a value that does not convert is not assigned.
    TCompanyFields c{QStringLiteral("x"), 9, {}};
    PublishedFromXml(&TCompanyFields::staticMetaObject, &c, QStringLiteral("<__Count>abc</__Count>"),
                     QStringLiteral("__"));
    EXPECT_EQ(c.name, QStringLiteral("x"));
    // The text abc does not convert to an int, so the earlier 9 stays instead of becoming 0.
    EXPECT_EQ(c.count, 9);

    // A null object is reported with S_FALSE in both directions. The cast below gives the null
    // pointer a type, which selects the QObject overload.
    EXPECT_EQ(PublishedToXml(nullptr, nullptr, text, QStringLiteral("__")), S_FALSE);
    EXPECT_EQ(PublishedFromXml(static_cast<QObject *>(nullptr), text, QStringLiteral("__")), S_FALSE);
}

} // namespace

#include "HtmlXmlTest.moc"
