/*
 * Builds the HTML text that the program shows, puts on the clipboard or hands to Excel, and also
 * reads text files and fills templates. Pages and the separate style block share one style sheet.
 * Text from data is escaped where a cell is formatted or a template is filled; page bodies,
 * clipboard heads and fragments are inserted as they come, so callers must pass finished markup.
 * The functions keep no state between calls and need no particular order.
 */
#include "Html.h"

#include <QFile>

#include <cmath>

#include "CellText.h"
#include "Format.h"

namespace zq {

namespace {

QString styleSheet()
{
    static const char *const rules[] = {
        "h2           {font-size:x-small; text-align: center;}",
        ".oo          {font-size:x-small; text-align: right;  line-height: 100%; margin-top: -3; "
        "margin-bottom: 0 }",
        "table        {font-size:x-small; padding: 4; border-collapse: collapse; }",
        ".tf          {font-size:x-small; text-align: center;  }",
        ".th          {font-size:x-small; text-align: center; background-color:whitesmoke; "
        "font-weight:bold; }",
        ".reverse     {font-size:x-small; background-color:snow;text-decoration: line-through;}",
        "a            { text-decoration: none; }",
        "pre          {word-wrap: break-word}",
        ".title       { font-size:small;background-color:whitesmoke;  text-align: center; "
        "font-weight:bold; }",
    };
    QString sheet = QStringLiteral("<!--");
    for (const char *rule : rules)
        sheet += QLatin1Char('\r') + QString::fromLatin1(rule);
    sheet += QStringLiteral("\r-->");
    return sheet;
}

// Padding with zeros to ten digits gives the clipboard header a fixed length, so it can be
// measured before its offsets are known: 181 becomes 0000000181. A longer number would be written
// in full and shift everything behind it.
QString tenDigits(qsizetype n)
{
    return QStringLiteral("%1").arg(qlonglong(n), 10, 10, QLatin1Char('0'));
}

qsizetype utf8Length(const QString &s)
{
    return s.toUtf8().size();
}

} // namespace

QString GetHtmlStyle()
{
    return QStringLiteral("<STYLE>%1</STYLE>").arg(styleSheet());
}

QString MakeHtmlPage(const QString &body)
{
    QString page;
    page.reserve(body.size() + 1024);
    page += QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n");
    page += QStringLiteral("<HTML><HEAD>\r\n");
    page += QStringLiteral("<meta http-equiv=\"Content-Language\" content=\"zh-cn\">\r\n");
    page += QStringLiteral("<META http-equiv=Content-Type content=\"text/html; charset=gb2312\">\r\n");
    page += QStringLiteral("<STYLE>") + styleSheet() + QStringLiteral("</STYLE></HEAD>\r\n");
    page += QStringLiteral("<BODY style=\"font-size: x-small;\" onContextMenu=\"return true\">");
    page += body;
    page += QStringLiteral("</BODY></HTML>");
    return page;
}

QString MakeHtmlClipboardData(const QString &fragment, const QString &head)
{
    // Built piece by piece so that the fragment's own text can never be mistaken for a marker.
    const QString beforeFragment = QStringLiteral("<HTML>\r\n<head>\r\n") + head +
                                   QStringLiteral("</head>\r\n<body>\r\n<!--StartFragment-->");
    const QString fragmentPart = QStringLiteral("\r\n") + fragment;
    const QString afterFragment = QStringLiteral("<!--EndFragment-->\r\n</body>\r\n</html>");
    const QString page = beforeFragment + fragmentPart + afterFragment;

    const auto header = [](qsizetype a, qsizetype b, qsizetype c, qsizetype d) {
        return QStringLiteral("Version:1.2\r\nStartHTML:") + tenDigits(a) + QStringLiteral("\r\nEndHTML:") +
               tenDigits(b) + QStringLiteral("\r\nStartFragment:") + tenDigits(c) +
               QStringLiteral("\r\nEndFragment:") + tenDigits(d) +
               QStringLiteral("\r\nSourceURL:about:blank\r\n");
    };
    // Zeros will do for measuring, as the padded fields make the header 128 bytes long whatever
    // the offsets. The rest adds up UTF-8 lengths: with an empty head, 53 bytes precede the
    // fragment, so it starts at 181. The fragment "中" is one QChar but three bytes; with the line
    // break before it, it ends at 186 and the page at 222.
    const qsizetype headerLen = utf8Length(header(0, 0, 0, 0));
    const qsizetype startFragment = headerLen + utf8Length(beforeFragment);
    const qsizetype endFragment = startFragment + utf8Length(fragmentPart);
    const qsizetype endHtml = endFragment + utf8Length(afterFragment);
    return header(headerLen, endHtml, startFragment, endFragment) + page;
}

// The first matching flag decides: cfText beats cfCurrency, and cfPercent counts only together
// with cfNumber. Under cfCurrency or cfNumber a value that is not numeric becomes right-aligned
// text without x:num.
QString FormatCellExcelHtml(int cellFlags, const QVariant &value)
{
    const QString textStyle = QStringLiteral("'mso-number-format:\"\\@\"'");
    const auto plain = [](const QString &style, const QString &text) {
        // Passing both strings to one arg() call replaces them in a single pass, so a cell text
        // that itself contains %1 or %2 stays as it is.
        return QStringLiteral("<Div style=%1>%2</Div> ").arg(style, text);
    };
    const auto number = [](const QString &style, const QString &raw, const QString &shown) {
        return QStringLiteral("<Div style=%1 x:num=\"%2\">%3</Div> ").arg(style, raw, shown);
    };
    // The cell's text is data: it is escaped, styles are ours.
    const QString text = HtmlEscape(VarToStr(value));

    if (cellFlags & cfText)
        return plain(textStyle, text);
    if (cellFlags & cfCurrency) {
        if (!VarIsNumeric(value))
            return plain(QStringLiteral("'text-align: right'"), text);
        const double v = VarToDouble(value);
        const QString style =
            v >= 0 ? QStringLiteral("'text-align: right;mso-number-format:Standard'")
                   : QStringLiteral("'color: Red;text-align: right;mso-number-format:Standard'");
        // A Currency value is formatted from its own type; other numeric types go through double.
        const QString shown = value.metaType() == QMetaType::fromType<Currency>()
                                  ? FormatCurr(QStringLiteral(",0.00"), value.value<Currency>())
                                  : FormatFloat(QStringLiteral(",0.00"), v);
        return number(style, text, shown);
    }
    if (!(cellFlags & cfNumber)) {
        if (cellFlags & cfConcealed)
            return plain(textStyle, text.isEmpty() ? QStringLiteral("***") : QString());
        return plain(textStyle, text);
    }
    if (!VarIsNumeric(value))
        return plain(QStringLiteral("'text-align: right'"), text);
    const double v = VarToDouble(value);
    if (cellFlags & cfPercent) {
        // Half up to two decimals of the percentage.
        const double pct = std::floor(v * 100.0 * 100.0 + 0.5) / 100.0;
        // For 0.12346, 1234.6 plus 0.5 is floored to 1235 and gives 12.35, while x:num carries the
        // fraction itself, because Excel's Percent format multiplies by 100.
        return number(QStringLiteral("'text-align: right;mso-number-format:Percent'"), text,
                      Format(QStringLiteral("%f%%"), {pct}));
    }
    return number(QStringLiteral("'text-align: right'"), text, FormatFloat(QStringLiteral(",0.#######"), v));
}

HResult LoadFileToString(const QString &fileName, QString &text)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return E_FAIL;
    const QByteArray bytes = f.readAll();
    // readAll() has no failure result of its own, so error() tells a failed read from an empty
    // file, which gives S_OK and empty text.
    if (f.error() != QFileDevice::NoError)
        return E_FAIL;
    text = QString::fromUtf8(bytes);
    return S_OK;
}

QString FillHtmlTemplate(const QString &htmlTemplate, const QVariantList &args)
{
    QVariantList safe;
    safe.reserve(args.size());
    // The type must match exactly: HtmlMarkup is unwrapped, QString is escaped, and other types
    // reach Format unchanged, so numbers are still numbers there.
    for (const QVariant &a : args) {
        if (a.metaType() == QMetaType::fromType<HtmlMarkup>())
            safe.append(a.value<HtmlMarkup>().html);
        else if (a.metaType() == QMetaType::fromType<QString>())
            safe.append(HtmlEscape(a.toString()));
        else
            safe.append(a);
    }
    return Format(htmlTemplate, safe);
}

} // namespace zq
