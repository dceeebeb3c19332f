/*
 * Converts a record of named values to and from XML in two shapes, each both as a DOM element and
 * as plain text. The operation objects hold no values themselves: each call fetches the record
 * from the controller, fails or returns empty text without it, and then walks the record's values
 * by index. XmlValueText gives the text for all the savers, while the loaders hand plain text back
 * to SetAttrValue and leave typing to the record. The text forms have their own small readers,
 * each matched to the quoting or escaping its writer uses.
 */
#include "XmlOp.h"

#include <QDomDocument>

#include "Currency.h"
#include "DateTime.h"

namespace zq {

QString XmlValueText(const QVariant &value)
{
    // Null and empty text look the same once saved.
    if (!value.isValid() || value.isNull())
        return {};
    if (value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>().toString();
    if (value.metaType() == QMetaType::fromType<Guid>())
        return value.value<Guid>().toString();
    // Written as a number, with the 17 significant digits that bring a double back exactly.
    if (value.metaType() == QMetaType::fromType<TDateTime>())
        return QString::number(value.value<TDateTime>().value, 'g', 17);
    return value.toString();
}

bool TXmlOpBase::getInterface(const Guid &iid, void **out)
{
    // The two XML interfaces are tried first; any other id falls through to the base class.
    return answerInterfaces<IXmlNodeAble, IXmlTextAble>(this, iid, out) ||
           TContainedObject::getInterface(iid, out);
}

Ref<IXmlAttrObject> TXmlOpBase::record()
{
    return query<IXmlAttrObject>(controller());
}

// ---- Attribute form -------------------------------------------------------------------------

HResult TAttrXmlOp::SaveToXmlNode(QDomElement &node)
{
    Ref<IXmlAttrObject> rec = record();
    if (!rec)
        return E_NOINTERFACE;
    QDomDocument doc;
    node = doc.createElement(rec->GetTagName());
    for (int i = 0; i < rec->GetAttrCount(); ++i)
        node.setAttribute(rec->GetAttrName(i), XmlValueText(rec->GetAttrValue(i)));
    doc.appendChild(node);
    return S_OK;
}

HResult TAttrXmlOp::LoadFromXmlNode(const QDomElement &node)
{
    Ref<IXmlAttrObject> rec = record();
    if (!rec)
        return E_NOINTERFACE;
    for (int i = 0; i < rec->GetAttrCount(); ++i) {
        const QString name = rec->GetAttrName(i);
        // A missing attribute leaves the record's value untouched, while an empty one sets empty
        // text.
        if (node.hasAttribute(name))
            rec->SetAttrValue(i, node.attribute(name));
    }
    return S_OK;
}

// O'Neil becomes 'O''Neil'. Only quotes are changed; '&' and '<' stay as they are, and
// LoadFromXmlText takes them literally.
static QString quoted(const QString &s)
{
    QString t = s;
    t.replace(u'\'', QStringLiteral("''"));
    return u'\'' + t + u'\'';
}

QString TAttrXmlOp::SaveToXmlText()
{
    Ref<IXmlAttrObject> rec = record();
    if (!rec)
        return {};
    QStringList pairs;
    // Both arguments are filled in by one arg call, so a "%1" or "%2" inside a value is not taken
    // for a placeholder.
    for (int i = 0; i < rec->GetAttrCount(); ++i)
        pairs << QStringLiteral("%1=%2").arg(rec->GetAttrName(i), quoted(XmlValueText(rec->GetAttrValue(i))));
    // The element is named row here whatever GetTagName answers.
    return QStringLiteral("<row %1/>").arg(pairs.join(u' '));
}

// Collects all pairs first and then sets the values in the record's order, so names the record
// does not know are ignored. Reading stops at the first malformed pair, but the pairs before it
// still count and the result is S_OK.
HResult TAttrXmlOp::LoadFromXmlText(const QString &text)
{
    Ref<IXmlAttrObject> rec = record();
    if (!rec)
        return E_NOINTERFACE;
    // Parse name='value' pairs, a doubled quote standing for one.
    QHash<QString, QString> pairs;
    qsizetype i = text.indexOf(u'<');
    i = i < 0 ? 0 : i + 1;
    while (i < text.size() && !text.at(i).isSpace() && text.at(i) != u'/' && text.at(i) != u'>')
        ++i; // element name
    while (i < text.size()) {
        while (i < text.size() && text.at(i).isSpace())
            ++i;
        // In "<row a='1'/>" the name starts at 5, '=' is at 6 and the value runs from 8 to the
        // quote at 9. The next round starts at "/>", finds no '=' and ends the loop.
        const qsizetype eq = text.indexOf(u'=', i);
        if (eq < 0)
            break;
        const QString name = text.mid(i, eq - i).trimmed();
        qsizetype j = eq + 1;
        if (j >= text.size() || text.at(j) != u'\'')
            break;
        QString value;
        for (++j; j < text.size(); ++j) {
            if (text.at(j) == u'\'') {
                // Two quotes in a row are one quote of the value; a single one ends it.
                if (j + 1 < text.size() && text.at(j + 1) == u'\'') {
                    value += u'\'';
                    ++j;
                    continue;
                }
                break;
            }
            value += text.at(j);
        }
        if (j >= text.size())
            break; // unterminated value
        // When a name occurs twice the last value wins.
        pairs.insert(name, value);
        i = j + 1;
    }
    for (int k = 0; k < rec->GetAttrCount(); ++k) {
        auto it = pairs.constFind(rec->GetAttrName(k));
        if (it != pairs.constEnd())
            rec->SetAttrValue(k, *it);
    }
    return S_OK;
}

// ---- Tag form -------------------------------------------------------------------------------

HResult TTagXmlOp::SaveToXmlNode(QDomElement &node)
{
    Ref<IXmlAttrObject> rec = record();
    if (!rec)
        return E_NOINTERFACE;
    QDomDocument doc;
    node = doc.createElement(rec->GetTagName());
    for (int i = 0; i < rec->GetAttrCount(); ++i) {
        QDomElement child = doc.createElement(rec->GetAttrName(i));
        // The text goes in unescaped, because the DOM escapes text nodes itself when it is written
        // out.
        child.appendChild(doc.createTextNode(XmlValueText(rec->GetAttrValue(i))));
        node.appendChild(child);
    }
    doc.appendChild(node);
    return S_OK;
}

HResult TTagXmlOp::LoadFromXmlNode(const QDomElement &node)
{
    Ref<IXmlAttrObject> rec = record();
    if (!rec)
        return E_NOINTERFACE;
    for (int i = 0; i < rec->GetAttrCount(); ++i) {
        // Only the first child of that name counts, and a missing child leaves the value as it
        // was.
        const QDomElement child = node.firstChildElement(rec->GetAttrName(i));
        if (!child.isNull())
            rec->SetAttrValue(i, child.text());
    }
    return S_OK;
}

static QString escapeText(const QString &s)
{
    QString t = s;
    // '&' must be replaced first, or the entities made by the next two lines would be escaped
    // again.
    t.replace(u'&', QStringLiteral("&amp;"));
    t.replace(u'<', QStringLiteral("&lt;"));
    t.replace(u'>', QStringLiteral("&gt;"));
    return t;
}

static QString unescapeText(const QString &s)
{
    if (!s.contains(u'&'))
        return s;
    QString t = s;
    t.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    t.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    t.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    t.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    // Must stay last: "&amp;lt;" stands for the typed text "&lt;" and would otherwise end up as
    // "<".
    t.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return t;
}

QString TTagXmlOp::SaveToXmlText()
{
    Ref<IXmlAttrObject> rec = record();
    if (!rec)
        return {};
    QStringList lines;
    for (int i = 0; i < rec->GetAttrCount(); ++i) {
        const QString name = rec->GetAttrName(i);
        // As escaped values hold no '<', LoadFromXmlText cannot mistake part of a value for a tag.
        // The lines have no element around them.
        lines << QStringLiteral("<%1>%2</%1>").arg(name, escapeText(XmlValueText(rec->GetAttrValue(i))));
    }
    return lines.join(QStringLiteral("\r\n"));
}

HResult TTagXmlOp::LoadFromXmlText(const QString &text)
{
    Ref<IXmlAttrObject> rec = record();
    if (!rec)
        return E_NOINTERFACE;
    for (int i = 0; i < rec->GetAttrCount(); ++i) {
        const QString name = rec->GetAttrName(i);
        const QString open = u'<' + name + u'>';
        const QString close = QStringLiteral("</") + name + u'>';
        const qsizetype a = text.indexOf(open);
        // The closing tag is sought only behind the opening one. For "<N>a&amp;b</N>" a is 0 and b
        // is 10, so the 7 characters from 3 are taken and unescaped to "a&b".
        const qsizetype b = a < 0 ? -1 : text.indexOf(close, a + open.size());
        if (a < 0 || b < 0)
            rec->SetAttrValue(i, QVariant(QMetaType::fromType<QString>())); // Null: ignored
        else
            rec->SetAttrValue(i, unescapeText(text.mid(a + open.size(), b - a - open.size())));
    }
    return S_OK;
}

} // namespace zq
