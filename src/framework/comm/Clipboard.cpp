/*
 * Maps clipboard format names to numbers and numbers to MIME types, and wraps an element list as
 * drag or clipboard data. The table is one static list, filled with the fixed formats on first use
 * and extended by RegisterClipFormat; the lookups read that same list. ElementListFromMimeData
 * gets back the object that a TElementListMimeData carries.
 */
#include "Clipboard.h"

namespace zq {

namespace {

struct FormatNames
{
    QList<QPair<QString, int>> names;
    // The next number to hand out. It starts above the highest fixed number, 142, so the two
    // ranges do not meet.
    int next = 0xC000;

    FormatNames()
    {
        static const QPair<const char *, int> fixed[] = {
            {"Text", 1},
            {"Bitmap", 2},
            {"MetafilePict", 3},
            {"Sylk", 4},
            {"Dif", 5},
            {"Tiff", 6},
            {"OemText", 7},
            {"DIB", 8},
            {"Palette", 9},
            {"PenData", 10},
            {"Riff", 11},
            {"Wave", 12},
            {"UnicodeText", 13},
            {"EnhMetafile", 14},
            {"HDrop", 15},
            {"Locale", 16},
            {"Max", 17},
            {"OwnerDisplay", 128},
            {"DspText", 129},
            {"DspBitmap", 130},
            {"DspMetafilePict", 131},
            {"DspEnhMetafile", 142},
        };
        for (const auto &f : fixed)
            names.append({QString::fromLatin1(f.first), f.second});
    }
};

FormatNames &formatNames()
{
    static FormatNames list;
    return list;
}

} // namespace

// The search covers the fixed entries too, so "text" returns 1 and adds nothing. The first new
// name gets 0xC000, the second 0xC001.
int RegisterClipFormat(const QString &name)
{
    auto &list = formatNames();
    for (const auto &entry : list.names) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return entry.second;
    }
    const int number = list.next++;
    list.names.append({name, number});
    return number;
}

// If no name was registered before, kHtmlFormat gets 0xC000 and kCsvFormat, sixth in the list,
// 0xC005; reordering the list changes such numbers. A repeated call adds nothing, because the
// names are then found.
void RegisterClipboardFormats()
{
    static const char *const names[] = {
        kHtmlFormat,
        "Screen Picture EMF",
        "Rich Text Format",
        "Rich Text Format Without Objects",
        "RichEdit Text and Objects",
        kCsvFormat,
        "UniformResourceLocator",
        "Netscape Bookmark",
        "FileName",
        "PrinterFriendlyName",
        "FileNameMap",
        "Object Descriptor",
        "Embedded Object",
        "Link Source Descriptor",
        "Link Source",
        "Shell scrap object",
        "Preferred DropEffect",
        "Shell IDList Array",
        "Shell Object Offsets",
        "FileGroupDescriptor",
        "FileContents",
        "Icon",
        kInterfaceListFormat,
    };
    for (const char *n : names)
        RegisterClipFormat(QString::fromLatin1(n));
}

// Returns a copy, so names registered later do not appear in it.
QList<QPair<QString, int>> ClipFormatNames()
{
    return formatNames().names;
}

QString ClipFormatName(int format)
{
    for (const auto &entry : formatNames().names) {
        if (entry.second == format)
            return entry.first;
    }
    return {};
}

QString ClipFormatMimeType(int format)
{
    if (format == CF_TEXT || format == CF_UNICODETEXT || format == CF_OEMTEXT)
        return QString::fromLatin1(kMimeText);
    // Registered formats are matched by name because their numbers depend on the order of
    // registration.
    const QString name = ClipFormatName(format);
    if (name.compare(QLatin1String(kHtmlFormat), Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(kMimeHtml);
    if (name.compare(QLatin1String(kCsvFormat), Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(kMimeCsv);
    if (name.compare(QLatin1String(kInterfaceListFormat), Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(kMimeInterfaceList);
    return {};
}

TElementListMimeData::TElementListMimeData(Ref<IInterface> list) : m_list(std::move(list))
{
    // Present so that other programs see the type; the payload is the object, not these bytes.
    setData(QString::fromLatin1(kMimeInterfaceList), QByteArray());
}

Ref<IInterface> ElementListFromMimeData(const QMimeData *data)
{
    // The object's class decides, not its MIME type: data that merely announces kMimeInterfaceList
    // gives null, and so does a null pointer.
    if (const auto *list = dynamic_cast<const TElementListMimeData *>(data))
        return list->list();
    return {};
}

} // namespace zq
