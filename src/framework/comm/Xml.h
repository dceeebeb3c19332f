#pragma once
#include <QString>
#include <QVariant>

#include "HResult.h"

class QObject;
struct QMetaObject;

namespace zq {

// A value kept between "<name>" and "</name>" inside a larger text. Names are case-sensitive;
// values are neither escaped nor unescaped.

// Sets the value: appends "<name>value</name>" when the opening tag is absent, replaces what
// stands between the first opening tag and the first closing tag after it, and leaves the
// text alone when that closing tag is missing.
void WriteXmlTagValue(const QString &name, QString &text, const QVariant &value);

// The value as text, or a null text variant when the tag or its closing tag is missing.
QVariant ReadXmlTagValue(const QString &name, const QString &text);

// Published properties (Q_PROPERTY of a Q_GADGET or QObject class) whose names begin with
// prefix, written as one "<name>value</name>" per line, each preceded by CRLF, in the order the
// class declares them; text is replaced. 1 when there is no class information, else 0.
HResult PublishedToXml(const QMetaObject *meta, const void *gadget, QString &text, const QString &prefix);
HResult PublishedToXml(const QObject *object, QString &text, const QString &prefix);

// Reads each such property back from its tag; a missing tag leaves the property as it is.
HResult PublishedFromXml(const QMetaObject *meta, void *gadget, const QString &text, const QString &prefix);
HResult PublishedFromXml(QObject *object, const QString &text, const QString &prefix);

} // namespace zq
