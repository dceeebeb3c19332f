/*
 * Keeps values as "<name>value</name>" pieces inside a text and finds them by plain string search,
 * not with an XML parser. The tagged-record functions build on WriteXmlTagValue and
 * ReadXmlTagValue: they put a mark at the head of the record once a value needs escaping, and each
 * later read or write looks at that mark to decide how values are treated. The published-property
 * functions walk a class's meta-object and use the same tags, without the mark or the escaping.
 */
#include "Xml.h"

#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>

#include "Format.h"

#include <algorithm>

namespace zq {

namespace {

QString openTag(const QString &name)
{
    return QLatin1Char('<') + name + QLatin1Char('>');
}
QString closeTag(const QString &name)
{
    return QStringLiteral("</") + name + QLatin1Char('>');
}

// Properties with the prefix, events and the like excluded: only readable, stored values.
template <class F> void forPublished(const QMetaObject *meta, const QString &prefix, F f)
{
    // propertyCount covers inherited properties too, base class first, so prefix is what keeps
    // those of a base class out.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (!p.isReadable() || !QString::fromLatin1(p.name()).startsWith(prefix))
            continue;
        f(p);
    }
}

// Turns the text into the property's own type. An invalid result means the text does not convert,
// for example "abc" for an int, and the callers then leave the property as it was.
QVariant assignable(const QMetaProperty &p, const QString &text)
{
    QVariant v(text);
    if (p.metaType() != QMetaType::fromType<QString>() && !v.convert(p.metaType()))
        return {};
    return v;
}

} // namespace

void WriteXmlTagValue(const QString &name, QString &text, const QVariant &value)
{
    const QString open = openTag(name);
    const QString valueText = VarToStr(value);
    const qsizetype start = text.indexOf(open);
    if (start < 0) {
        text += open + valueText + closeTag(name);
        return;
    }
    // Searching for the closing tag from here keeps a stray one further left from matching.
    // Setting a to 25 in "<a>1</a>" gives from 3 and end 4, so one character is replaced and the
    // text becomes "<a>25</a>".
    const qsizetype from = start + open.size();
    const qsizetype end = text.indexOf(closeTag(name), from);
    if (end < 0)
        return;
    text.replace(from, end - from, valueText);
}

QVariant ReadXmlTagValue(const QString &name, const QString &text)
{
    const QString open = openTag(name);
    const qsizetype start = text.indexOf(open);
    if (start >= 0) {
        const qsizetype from = start + open.size();
        const qsizetype end = text.indexOf(closeTag(name), from);
        if (end >= 0)
            return QVariant(text.mid(from, end - from));
    }
    // A null variant tells a missing piece from an empty one: "<a></a>" gives empty text that is
    // not null.
    return QVariant(QMetaType::fromType<QString>());
}

namespace {

bool needsEscape(const QString &value)
{
    // A '>' alone needs no escaping, since no tag can begin without '<'.
    return value.contains(QLatin1Char('<')) || value.contains(QLatin1Char('&'));
}

QString escaped(QString value)
{
    // '&' has to go first, or the '&' of a freshly written "&lt;" would itself be escaped.
    return value.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"));
}

QString unescaped(QString value)
{
    // "&amp;" has to come last: a typed "&lt;" is stored as "&amp;lt;", and undoing "&amp;" first
    // would turn it into "<".
    return value.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
}

bool isEscapedRecord(const QString &record)
{
    return record.startsWith(QLatin1String(kEscapedRecordMark));
}

// The pieces of an unmarked record in their order, each value as it has always been read.
TTaggedPieces piecesOf(const QString &record)
{
    TTaggedPieces pieces;
    for (qsizetype at = record.indexOf(QLatin1Char('<')); at >= 0;) {
        const qsizetype close = record.indexOf(QLatin1Char('>'), at + 1);
        if (close < 0)
            break;
        const QString name = record.mid(at + 1, close - at - 1);
        // An empty name, a closing tag or an opening tag without its closing tag is no piece; the
        // scan moves on to the next '<'.
        const qsizetype end = name.isEmpty() || name.startsWith(QLatin1Char('/'))
                                  ? -1
                                  : record.indexOf(closeTag(name), close + 1);
        if (end < 0) {
            at = record.indexOf(QLatin1Char('<'), at + 1);
            continue;
        }
        // The first piece of a name wins, and its value comes from ReadXmlTagValue so that a
        // rebuilt record answers as the old one did. In "<a><b>1</b></a><b>2</b>" b is 1, because
        // that search meets the inner tag first.
        if (std::none_of(pieces.cbegin(), pieces.cend(), [&](const auto &p) { return p.first == name; }))
            pieces.append({name, ReadXmlTagValue(name, record).toString()});
        // Going on behind the closing tag keeps tags inside a value from being listed as pieces of
        // their own.
        at = record.indexOf(QLatin1Char('<'), end + closeTag(name).size());
    }
    return pieces;
}

QString recordOf(const TTaggedPieces &pieces, const QString &separator, bool escape)
{
    QString record = escape ? QLatin1String(kEscapedRecordMark) : QString();
    for (const auto &[name, value] : pieces)
        record += separator + openTag(name) + (escape ? escaped(value) : value) + closeTag(name);
    return record;
}

} // namespace

QVariant ReadTaggedValue(const QString &name, const QString &record)
{
    if (!isEscapedRecord(record))
        return ReadXmlTagValue(name, record);
    const QVariant v = ReadXmlTagValue(name, record);
    return v.isNull() ? v : QVariant(unescaped(v.toString()));
}

void WriteTaggedValue(const QString &name, QString &record, const QString &value)
{
    // The whole record is converted before the new value goes in, because the mark applies to all
    // its values. Only the pieces survive the rebuild; text between them, such as line breaks, is
    // dropped.
    if (!isEscapedRecord(record) && needsEscape(value))
        record = recordOf(piecesOf(record), {}, true);
    // The mark is tested again here since the line above may have just set it. A marked record
    // stays marked, even when later values would not need it.
    WriteXmlTagValue(name, record, isEscapedRecord(record) ? escaped(value) : value);
}

QString TaggedRecord(const TTaggedPieces &pieces, const QString &separator)
{
    // One value decides for all: the pieces n "A&B" and m "1" give
    // "<?escaped?><n>A&amp;B</n><m>1</m>".
    return recordOf(pieces, separator, std::any_of(pieces.cbegin(), pieces.cend(), [](const auto &p) {
                        return needsEscape(p.second);
                    }));
}

HResult PublishedToXml(const QMetaObject *meta, const void *gadget, QString &text, const QString &prefix)
{
    if (!meta)
        return S_FALSE;
    text.clear();
    forPublished(meta, prefix, [&](const QMetaProperty &p) {
        const QString name = QString::fromLatin1(p.name());
        text += QStringLiteral("\r\n") + openTag(name) + VarToStr(p.readOnGadget(gadget)) + closeTag(name);
    });
    return S_OK;
}

HResult PublishedToXml(const QObject *object, QString &text, const QString &prefix)
{
    if (!object)
        return S_FALSE;
    text.clear();
    forPublished(object->metaObject(), prefix, [&](const QMetaProperty &p) {
        const QString name = QString::fromLatin1(p.name());
        text += QStringLiteral("\r\n") + openTag(name) + VarToStr(p.read(object)) + closeTag(name);
    });
    return S_OK;
}

HResult PublishedFromXml(const QMetaObject *meta, void *gadget, const QString &text, const QString &prefix)
{
    if (!meta)
        return S_FALSE;
    forPublished(meta, prefix, [&](const QMetaProperty &p) {
        const QVariant v = ReadXmlTagValue(QString::fromLatin1(p.name()), text);
        // A read-only property is skipped here although PublishedToXml writes it. An empty tag is
        // not null and goes on, so it clears a text property.
        if (v.isNull() || !p.isWritable())
            return;
        if (const QVariant typed = assignable(p, v.toString()); typed.isValid())
            p.writeOnGadget(gadget, typed);
    });
    return S_OK;
}

HResult PublishedFromXml(QObject *object, const QString &text, const QString &prefix)
{
    if (!object)
        return S_FALSE;
    forPublished(object->metaObject(), prefix, [&](const QMetaProperty &p) {
        const QVariant v = ReadXmlTagValue(QString::fromLatin1(p.name()), text);
        if (v.isNull() || !p.isWritable())
            return;
        if (const QVariant typed = assignable(p, v.toString()); typed.isValid())
            p.write(object, typed);
    });
    return S_OK;
}

} // namespace zq
