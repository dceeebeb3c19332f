#pragma once
#include <utility>

#include <QList>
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

// Records of "<name>value</name>" pieces (the own company, a part's store positions) that give
// back every value exactly as it was set. A record whose values hold no '<' or '&' is written as
// it always was, unescaped; once a value holds one, the record starts with kEscapedRecordMark and
// every value in it is escaped ("&lt;", "&gt;", "&amp;"), so that no typed text can end a piece
// or open another. Unmarked records, all those written before, read as they always did.
inline constexpr char kEscapedRecordMark[] = "<?escaped?>";

// The value, or a null text variant when the tag or its closing tag is missing.
QVariant ReadTaggedValue(const QString &name, const QString &record);
// Sets the value as WriteXmlTagValue does, escaping the record first when the value needs it.
void WriteTaggedValue(const QString &name, QString &record, const QString &value);
// A whole record of the pieces in their order, each preceded by separator.
using TTaggedPieces = QList<std::pair<QString, QString>>;
QString TaggedRecord(const TTaggedPieces &pieces, const QString &separator = {});

// Published properties (Q_PROPERTY of a Q_GADGET or QObject class) whose names begin with
// prefix, written as one "<name>value</name>" per line, each preceded by CRLF, in the order the
// class declares them; text is replaced. 1 when there is no class information, else 0.
HResult PublishedToXml(const QMetaObject *meta, const void *gadget, QString &text, const QString &prefix);
HResult PublishedToXml(const QObject *object, QString &text, const QString &prefix);

// Reads each such property back from its tag; a missing tag leaves the property as it is.
HResult PublishedFromXml(const QMetaObject *meta, void *gadget, const QString &text, const QString &prefix);
HResult PublishedFromXml(QObject *object, const QString &text, const QString &prefix);

} // namespace zq
