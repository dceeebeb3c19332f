/*
 * Maps a resource file, or the copy compiled into the program, into Qt's resource tree and reads
 * pages, pictures and other entries from it. LoadHtmlResource and LoadResourceData build a
 * TResourceLibrary for a single call: its constructor registers the data, read turns a name into a
 * resource path through resolve, and the destructor unregisters it. Loaders bound to one folder
 * test the name with isInsideFolder before they put html/ or images/ in front of it.
 */
#include "ResourceLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QResource>

#include <atomic>
#include <cstddef>

namespace zq {

// The library as the build compiled it into the program (zq_resourcedata).
extern const unsigned char kBuiltInResourceLibrary[];
extern const std::size_t kBuiltInResourceLibrarySize;

namespace {

// A name inside one folder of the library: relative and not climbing out of it.
bool isInsideFolder(const QString &name)
{
    // Needed before a folder is prefixed, because resolve sees only the joined name:
    // "../images/a.bmp" under html/ would clean to "images/a.bmp", which resolve accepts. Here
    // "a/../b" passes as "b", while "a/../../b" cleans to "../b" and fails.
    const QString clean = QDir::cleanPath(name);
    return !name.isEmpty() && clean != QLatin1String("..") && !clean.startsWith(QLatin1String("../")) &&
           !QDir::isAbsolutePath(clean);
}

} // namespace

QString ResourceLibraryFileName()
{
    return QStringLiteral("kestromaui.rcc");
}

QString DefaultResourceLibraryPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(ResourceLibraryFileName());
}

TResourceLibrary::TResourceLibrary(const QString &path) : m_path(path)
{
    // Each object gets a root of its own, the first "/zq-resource-library-1", so two objects open
    // on the same file at once neither mix their entries nor unregister each other's.
    static std::atomic<int> counter{0};
    m_root = QStringLiteral("/zq-resource-library-%1").arg(++counter);
    const bool onFile = !path.isEmpty() && QFileInfo(path).isFile();
    // A file beside the executable (an update may have left a newer one) is read before the
    // library built into the program; any other path names just that file.
    m_builtIn = !onFile && path == DefaultResourceLibraryPath() && kBuiltInResourceLibrarySize > 0;
    // The built-in copy is chosen only when no file is there; a file that exists but can't be
    // registered leaves the library unloaded.
    if (m_builtIn)
        m_loaded = QResource::registerResource(kBuiltInResourceLibrary, m_root);
    else
        m_loaded = onFile && QResource::registerResource(path, m_root);
}

TResourceLibrary::~TResourceLibrary()
{
    if (!m_loaded)
        return;
    // Qt finds a registration by its source and root together, so both must be the ones the
    // constructor used.
    if (m_builtIn)
        QResource::unregisterResource(kBuiltInResourceLibrary, m_root);
    else
        QResource::unregisterResource(m_path, m_root);
}

QString TResourceLibrary::resolve(const QString &name) const
{
    if (!m_loaded || name.isEmpty())
        return {};
    // Names are relative paths inside the library; anything that climbs out is no entry.
    const QString clean = QDir::cleanPath(name);
    if (clean.startsWith(QLatin1String("..")) || clean.startsWith(QLatin1Char('/')))
        return {};
    const QString exact = QLatin1Char(':') + m_root + QLatin1Char('/') + clean;
    // The exact spelling is tried first, so it wins over another entry that differs only in case.
    if (QFileInfo(exact).isFile())
        return exact;
    // Fall back to a match without case, one path component at a time.
    QString dir = QLatin1Char(':') + m_root;
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        QString found;
        // Only the last component may be a file: "HTML/ware.HTM" first finds the folder "html",
        // then the file "Ware.htm" in it. A component without a match ends the search with an
        // empty path.
        const auto filter = last ? QDir::Files : QDir::Dirs;
        for (const QString &entry : QDir(dir).entryList(filter | QDir::NoDotAndDotDot)) {
            if (entry.compare(parts[i], Qt::CaseInsensitive) == 0) {
                found = entry;
                break;
            }
        }
        if (found.isEmpty())
            return {};
        dir += QLatin1Char('/') + found;
    }
    return dir;
}

bool TResourceLibrary::read(const QString &name, QByteArray &bytes) const
{
    const QString path = resolve(name);
    if (path.isEmpty())
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The bytes are replaced only once the entry is open; on failure the caller's array keeps its
    // content.
    bytes = f.readAll();
    return true;
}

QStringList TResourceLibrary::entries(const QString &folder) const
{
    if (!m_loaded)
        return {};
    QStringList out;
    const QString base = QLatin1Char(':') + m_root + QLatin1Char('/') + QDir::cleanPath(folder);
    QDirIterator it(base, QDir::Files, QDirIterator::Subdirectories);
    // Cuts off the base and the slash after it, so names are relative to the folder: for "help",
    // an entry help/a/b.htm is listed as "a/b.htm".
    while (it.hasNext())
        out << it.next().mid(base.size() + 1);
    out.sort();
    return out;
}

HResult LoadHtmlResource(const QString &modulePath, const QString &name, QString &text)
{
    TResourceLibrary lib(modulePath);
    // The caller can't tell this case from success by the result; text is simply left alone.
    if (!lib.isLoaded())
        return S_OK;
    QByteArray bytes;
    if (!isInsideFolder(name) || !lib.read(QStringLiteral("html/") + name, bytes))
        return E_FAIL;
    text = QString::fromUtf8(bytes);
    return S_OK;
}

QString LoadHtmlResource(const QString &name)
{
    // Starts empty, so a library that can't be loaded, which reports S_OK, also ends as an empty
    // page.
    QString text;
    if (Failed(LoadHtmlResource(DefaultResourceLibraryPath(), name, text)))
        return {};
    return text;
}

QString LoadProgramFolderPage(const QString &name)
{
    QFile file(QDir(QCoreApplication::applicationDirPath()).filePath(name));
    // Being readable is what counts: an empty file in the folder still replaces the template.
    if (file.open(QIODevice::ReadOnly))
        return QString::fromUtf8(file.readAll());
    return LoadHtmlResource(name);
}

QByteArray LoadResourceData(const QString &name, const QString &modulePath)
{
    TResourceLibrary lib(modulePath);
    QByteArray bytes;
    // The result can be ignored because bytes stays empty on failure; a missing entry and an empty
    // one look alike to the caller.
    lib.read(name, bytes);
    return bytes;
}

bool IsResourceLibraryUrl(const QUrl &url)
{
    if (url.scheme().compare(QLatin1String("res"), Qt::CaseInsensitive) != 0)
        return false;
    const QString host = url.host();
    return host.compare(QLatin1String(kResourceLibraryUrlHost), Qt::CaseInsensitive) == 0 ||
           host.compare(ResourceLibraryFileName(), Qt::CaseInsensitive) == 0;
}

QByteArray LoadResourceLibraryUrl(const QUrl &url, const QString &modulePath)
{
    if (!IsResourceLibraryUrl(url))
        return {};
    // Only pictures are served: a name that climbs out of images/ gets nothing.
    QString path = url.path(QUrl::FullyDecoded);
    // The path is decoded before this point, so isInsideFolder sees escaped dots and slashes as
    // real ones. Leading slashes go first, or the name would count as absolute: "/FOLDER.BMP"
    // becomes "FOLDER.BMP" and is read from images/FOLDER.BMP.
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    if (!isInsideFolder(path))
        return {};
    return LoadResourceData(QStringLiteral("images/") + path, modulePath);
}

QString HtmlEscape(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    // A single pass over the source, so ampersands brought in by the replacements aren't escaped
    // again.
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#39;");
            break;
        default:
            out += ch;
        }
    }
    return out;
}

} // namespace zq
