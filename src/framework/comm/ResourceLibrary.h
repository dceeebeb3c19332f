#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

#include "HResult.h"

namespace zq {

// The user-interface resource library: page templates (html/), pictures (images/), help pages
// (help/) and account-book schema scripts (schema/), compiled into one file that lies beside
// the executable. The build compiles it into the program as well, which reads that copy when no
// file lies beside it; a path other than the default names only that file, which may be absent:
// pages come out empty and pictures blank.
// Names inside the library are the paths below resources/, e.g. "html/Ware.htm".
QString ResourceLibraryFileName();    // "kestromaui.rcc"
QString DefaultResourceLibraryPath(); // in the executable's folder

// The host name by which pages address the library's pictures: "res://kestromaui.dll/NAME".
inline constexpr const char *kResourceLibraryUrlHost = "kestromaui.dll";

// Maps a library file (or the built-in copy, see above) into the resource tree for the life of
// the object, so that every read sees the file as it is now (it may be absent, or replaced by an
// update).
class TResourceLibrary
{
public:
    explicit TResourceLibrary(const QString &path = DefaultResourceLibraryPath());
    ~TResourceLibrary();
    TResourceLibrary(const TResourceLibrary &) = delete;
    TResourceLibrary &operator=(const TResourceLibrary &) = delete;

    bool isLoaded() const { return m_loaded; }
    // True and the bytes of the named entry; names are matched without case as a fallback,
    // as resource names were.
    bool read(const QString &name, QByteArray &bytes) const;
    // Names of the entries in a folder of the library ("help", "images"), sorted.
    QStringList entries(const QString &folder) const;

private:
    QString resolve(const QString &name) const;

    QString m_path;
    QString m_root;
    bool m_loaded = false;
    bool m_builtIn = false;
};

// Reads the page template of that name (e.g. "Ware.htm") from the library at modulePath.
// When the library cannot be loaded the text is left as it is and the result is S_OK; a
// template that the library lacks gives E_FAIL. Templates are stored as UTF-8.
HResult LoadHtmlResource(const QString &modulePath, const QString &name, QString &text);
// The template from the library beside the executable; empty when the library or template is missing.
QString LoadHtmlResource(const QString &name);
// A page that a dealer may replace: the file of that name in the executable's folder when it
// can be read, else the library's template of that name; empty when neither exists.
QString LoadProgramFolderPage(const QString &name);

// Bytes of any library entry ("images/FOLDER.BMP", "schema/sqlite.sql"); empty when missing.
QByteArray LoadResourceData(const QString &name, const QString &modulePath = DefaultResourceLibraryPath());

// Picture addresses in pages: "res://kestromaui.dll/NAME" (the host may also be the library's
// own file name) names images/NAME in the library.
bool IsResourceLibraryUrl(const QUrl &url);
QByteArray LoadResourceLibraryUrl(const QUrl &url, const QString &modulePath = DefaultResourceLibraryPath());

// Text made safe to stand as text or as a quoted attribute value in HTML.
QString HtmlEscape(const QString &text);

} // namespace zq
