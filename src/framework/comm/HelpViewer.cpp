/*
 * Shows pages of a help file through a replaceable opener, by default the desktop's handler for
 * URLs. The display calls end in open, which has PageUrl turn a page name into the URL of a local
 * file. PageUrl unpacks the help folder of the resource library into a temporary folder and reuses
 * it for later pages from the same file. The opener is shared by all viewers, while each viewer
 * owns its unpacked folder until it is destroyed.
 */
#include "HelpViewer.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "ResourceLibrary.h"

namespace zq {

namespace {

THtmlHelpViewer::Opener &opener()
{
    static THtmlHelpViewer::Opener f = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return f;
}

const QString kHelpFolder = QStringLiteral("help");
const QString kContents = QStringLiteral("index.htm");

// A page name is a relative path inside the help folder; anything else is refused.
QString cleanPage(const QString &page)
{
    // Backslashes are turned first so that cleanPath can resolve them: "a\..\b.htm" becomes
    // "b.htm", while "a\..\..\b.htm" becomes "../b.htm" and is refused below.
    const QString clean = QDir::cleanPath(QString(page).replace(QLatin1Char('\\'), QLatin1Char('/')));
    if (clean.isEmpty() || clean == QLatin1String(".") || clean.startsWith(QLatin1String("..")) ||
        QDir::isAbsolutePath(clean) || clean.contains(QLatin1Char(':')))
        return {};
    return clean;
}

} // namespace

THtmlHelpViewer::THtmlHelpViewer(const QString &helpFile) : m_helpFile(helpFile) {}

THtmlHelpViewer::~THtmlHelpViewer()
{
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
}

QStringList THtmlHelpViewer::GetHelpStrings(const QString &keyword) const
{
    return {GetViewerName() + QStringLiteral(": ") + keyword};
}

bool THtmlHelpViewer::ShowTableOfContents()
{
    return open(kContents, {});
}

bool THtmlHelpViewer::ShowHelp(const QString &keyword)
{
    return open(keyword, {});
}

bool THtmlHelpViewer::DisplayHelpContext(int context, const QString &helpFile)
{
    // Context numbers have a page each ("<n>.htm") where the help gives one, else the contents.
    const QString file = helpFile.isEmpty() ? m_helpFile : helpFile;
    const QString page = QStringLiteral("%1.htm").arg(context);
    // This probe may unpack the help file; the open that follows then finds the folder ready.
    // Context 12 gives "12.htm" if that page exists, else the contents.
    if (!PageUrl(page, file).isEmpty())
        return open(page, file);
    return open(kContents, file);
}

void THtmlHelpViewer::ShutDown()
{
    // Pages open in the desktop's browser belong to it; there is nothing of ours to close.
    m_shutDown = true;
}

QUrl THtmlHelpViewer::PageUrl(const QString &page, const QString &helpFile)
{
    const QString file = helpFile.isEmpty() ? m_helpFile : helpFile;
    const QString clean = cleanPage(page);
    if (file.isEmpty() || clean.isEmpty())
        return {};
    // Unpack again when another help file is asked for or the folder has vanished from disk.
    if (m_extractedFrom != file || m_folder.isEmpty() || !QFileInfo(m_folder).isDir()) {
        TResourceLibrary lib(file);
        const QStringList pages = lib.entries(kHelpFolder);
        if (pages.isEmpty())
            return {};
        // The old folder goes only once the new file has proved to have pages, so a file without
        // help leaves the earlier pages usable.
        if (!m_folder.isEmpty())
            QDir(m_folder).removeRecursively();
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/zq-help-XXXXXX"));
        if (!dir.isValid())
            return {};
        // The folder must outlive this local object; the destructor or the next unpacking removes
        // it.
        dir.setAutoRemove(false);
        m_folder = dir.path();
        m_extractedFrom = file;
        for (const QString &p : pages) {
            QByteArray bytes;
            if (!lib.read(kHelpFolder + QLatin1Char('/') + p, bytes))
                continue;
            const QString target = QDir(m_folder).filePath(p);
            QDir().mkpath(QFileInfo(target).path());
            QFile out(target);
            if (out.open(QIODevice::WriteOnly))
                out.write(bytes);
        }
    }
    const QString target = QDir(m_folder).filePath(clean);
    if (!QFileInfo(target).isFile())
        return {};
    return QUrl::fromLocalFile(target);
}

bool THtmlHelpViewer::open(const QString &page, const QString &helpFile)
{
    if (m_shutDown)
        return false;
    const QUrl url = PageUrl(page, helpFile);
    if (url.isEmpty())
        return false;
    return opener()(url);
}

void THtmlHelpViewer::SetOpener(Opener f)
{
    // An empty function restores the default opener.
    opener() = f ? std::move(f) : [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

bool HasHelpPages(const QString &helpFile)
{
    TResourceLibrary lib(helpFile);
    QByteArray bytes;
    return lib.read(QStringLiteral("help/index.htm"), bytes);
}

} // namespace zq
