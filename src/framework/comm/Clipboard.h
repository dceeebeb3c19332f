#pragma once
#include <QList>
#include <QMimeData>
#include <QPair>
#include <QString>

#include "Interface.h"

namespace zq {

// Clipboard formats. Formats are known by name and number as elsewhere in the program; on the
// desktop they travel as MIME types: "HTML Format" as text/html, "CSV" as text/csv, the texts
// as text/plain, and the in-process element list under a private type.
inline constexpr const char *kHtmlFormat = "HTML Format";
inline constexpr const char *kCsvFormat = "CSV";
inline constexpr const char *kInterfaceListFormat = "InterfaceList Format";

inline constexpr const char *kMimeHtml = "text/html";
inline constexpr const char *kMimeCsv = "text/csv";
inline constexpr const char *kMimeText = "text/plain";
inline constexpr const char *kMimeInterfaceList = "application/x-zq-interface-list";

inline constexpr int CF_TEXT = 1;
inline constexpr int CF_OEMTEXT = 7;
inline constexpr int CF_UNICODETEXT = 13;

// Number of a format name: the standard number of a fixed format, else the number registered
// for it, registering the name on first use (numbers from 0xC000 on). Names compare without case.
int RegisterClipFormat(const QString &name);

// Registers the formats the program offers or recognises; called once at start-up.
void RegisterClipboardFormats();

// The fixed formats followed by every registered name, each once, in order of registration.
QList<QPair<QString, int>> ClipFormatNames();

// Name of a format number, empty when unknown.
QString ClipFormatName(int format);

// MIME type under which a format travels; empty for formats the desktop clipboard does not carry.
QString ClipFormatMimeType(int format);

// Clipboard data that carries a list of elements to the program's own drop targets. The list
// object itself is handed over, so it only works inside this process.
class TElementListMimeData : public QMimeData
{
public:
    explicit TElementListMimeData(Ref<IInterface> list);
    Ref<IInterface> list() const { return m_list; }

private:
    Ref<IInterface> m_list;
};

// The element list carried by clipboard or drag data, or null when it carries none.
Ref<IInterface> ElementListFromMimeData(const QMimeData *data);

} // namespace zq
