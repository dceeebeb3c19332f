#include "Xml.h"

#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>

#include "Format.h"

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
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (!p.isReadable() || !QString::fromLatin1(p.name()).startsWith(prefix))
            continue;
        f(p);
    }
}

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
    return QVariant(QMetaType::fromType<QString>());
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
