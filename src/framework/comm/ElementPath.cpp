/*
 * Builds element paths and the links that carry them, and takes both apart again. A path grows by
 * one component for each level; on the way back PathFromElementLink uncovers the path,
 * SplitElementPath cuts it, and ComponentHasKeyword and ComponentGuid read a single component. The
 * functions share no state, and text that does not fit gives nullopt or fewer components.
 */
#include "ElementPath.h"

#include <QUrl>

#include "ElementIntf.h"

namespace zq {

QString ItemsPath(const QString &parentPath, const Guid &child)
{
    return QStringLiteral("%1.items[%2]").arg(parentPath, child.toString());
}

QString FoldersPath(const QString &parentPath, const Guid &child)
{
    return QStringLiteral("%1.folders[%2]").arg(parentPath, child.toString());
}

QString ElementLink(const QString &path)
{
    return ElementLinkScheme + path;
}

std::optional<QString> PathFromElementLink(const QString &url)
{
    // The case is ignored because links are written both as "vantis:" and as "Vantis:" in the HTML
    // made here and in the link table.
    if (!url.startsWith(ElementLinkScheme, Qt::CaseInsensitive))
        return std::nullopt;
    // Page views hand links over with braces percent-encoded.
    return QUrl::fromPercentEncoding(url.mid(ElementLinkScheme.size()).toUtf8());
}

// Strips every character up to and including the blank (0x20) from both ends; a text of nothing
// else becomes empty.
static QString trimControl(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

// The quote marks stay in the component: a.'b.c'.d gives a, 'bc' and d. A quote that is not closed
// runs to the end of the path, so no later dot separates.
QStringList SplitElementPath(const QString &path)
{
    QStringList parts;
    QString current;
    QChar quote;
    // Skipping empty texts here is what makes a run of dots, or one at either end, count as a
    // single cut.
    auto flush = [&] {
        const QString t = trimControl(current);
        if (!t.isEmpty())
            parts << t;
        current.clear();
    };
    for (const QChar c : path) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            if (c != u'.')
                current += c;
            continue;
        }
        if (c == u'.') {
            flush();
            continue;
        }
        if (c == u'\'' || c == u'"')
            quote = c;
        current += c;
    }
    // The last component has no dot after it and must be flushed by hand.
    flush();
    return parts;
}

bool ComponentHasKeyword(const QString &component, const QString &keyword)
{
    // Looks through the whole component, brackets included, not only at its start.
    return component.contains(keyword, Qt::CaseInsensitive);
}

std::optional<Guid> ComponentGuid(const QString &component)
{
    const qsizetype open = component.indexOf(u'[');
    if (open < 0)
        return std::nullopt;
    // Searched from behind the "[", so a stray "]" before it does no harm.
    const qsizetype close = component.indexOf(u']', open + 1);
    if (close < 0)
        return std::nullopt;
    return Guid::fromString(component.mid(open + 1, close - open - 1).trimmed());
}

QString MakeElementLink(IHrefElement *element, const QString &text)
{
    // A null element still gives a link, with an empty path and hint.
    const QString href = element ? element->GetHref() : QString();
    const QString hint = element ? element->GetHint() : QString();
    return QStringLiteral("<A href=\"vantis:%1\" title=\"%2\">%3</A>")
        .arg(href.toHtmlEscaped(), hint.toHtmlEscaped(), text.toHtmlEscaped());
}

} // namespace zq
