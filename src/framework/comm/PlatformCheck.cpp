/*
 * Decides at start-up whether the program can run here, and turns clipboard content into files a
 * word processor or spreadsheet opens. The start-up check combines the toolkit's version with
 * probes that load the two database client libraries and call their version functions. Both export
 * entry points run through one routine that reads the clipboard, writes a temporary file and
 * passes it to the installed hand-over, or to the desktop when none is set. That hand-over and the
 * offline switch are process-wide state, so a hand-over must be installed before the first export
 * that should use it.
 */
#include "PlatformCheck.h"

#include <atomic>
#include <functional>

#include <QGuiApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QMimeData>
#include <QNetworkInterface>
#include <QTemporaryFile>
#include <QUrl>

#include "Conversation.h"
#include "Format.h"
#include "Guid.h"
#include "ProgramIntf.h"

namespace zq {

const QString PlatformCheckFailedText = QStringLiteral("IE版本太低或没有安装ADO数据驱动\r\n本系统运行需要IE5."
                                                       "0或以上浏览器的支持和ADO数据驱动的支持,程序将退出。");

bool VersionAtLeast(const QString &version, int major, int minor)
{
    // Only the first two parts count: "6.0.2900" against 5.0 is decided by 6 > 5, and the minor
    // number matters only when the majors are equal. An empty or non-numeric major answers false.
    const QStringList parts = version.trimmed().split(u'.');
    bool okMajor = false;
    const int ma = parts.value(0).toInt(&okMajor);
    if (!okMajor)
        return false;
    if (ma != major)
        return ma > major;
    bool okMinor = false;
    // A version without a dot has minor 0, so "5" satisfies 5.0 but not 5.1.
    const int mi = parts.size() > 1 ? parts[1].toInt(&okMinor) : 0;
    if (parts.size() > 1 && !okMinor)
        return false;
    return mi >= minor;
}

void GetPageViewVersion(QString &version)
{
    // The page view is a widget: without a widget application no page can be shown.
    version = QCoreApplication::instance() && QCoreApplication::instance()->inherits("QApplication")
                  ? QString::fromLatin1(qVersion())
                  : QString();
}

namespace {

QString sqliteVersion()
{
    // The library is looked up at run time, so its absence gives an empty text here instead of
    // keeping the program from starting.
    QLibrary lib(QStringLiteral("sqlite3"), 0);
    using Fn = const char *(*)();
    if (auto fn = reinterpret_cast<Fn>(lib.resolve("sqlite3_libversion")))
        return QString::fromLatin1(fn());
    return {};
}

QString libpqVersion()
{
    QLibrary lib(QStringLiteral("pq"), 5);
    using Fn = int (*)();
    if (auto fn = reinterpret_cast<Fn>(lib.resolve("PQlibVersion"))) {
        const int v = fn(); // e.g. 150003
        // 150003 becomes "15.3": the major number is 150003 / 10000 and the remainder is 3.
        if (v > 0)
            return QStringLiteral("%1.%2").arg(v / 10000).arg(v % 10000);
    }
    return {};
}

std::atomic<bool> g_offline{false};

} // namespace

bool IsDatabaseClientInstalled()
{
    return !sqliteVersion().isEmpty() && !libpqVersion().isEmpty();
}

void GetDatabaseClientVersion(QString &version)
{
    QStringList parts;
    const QString s = sqliteVersion();
    if (!s.isEmpty())
        parts << QStringLiteral("SQLite ") + s;
    const QString p = libpqVersion();
    if (!p.isEmpty())
        parts << QStringLiteral("libpq ") + p;
    version = parts.isEmpty() ? QStringLiteral("Unknown") : parts.join(QStringLiteral(", "));
}

bool CheckPlatform()
{
    QString pageView;
    GetPageViewVersion(pageView);
    // Without a widget application the version is empty, which fails the comparison, and the
    // client libraries are then not loaded at all.
    return VersionAtLeast(pageView, 5, 0) && IsDatabaseClientInstalled();
}

bool IsOfflineMode()
{
    return g_offline.load();
}

void SetOfflineMode(bool offline)
{
    g_offline.store(offline);
}

void GetTempGuidFileName(QString &path)
{
    path = QDir::tempPath() + u'/' + Guid::create().toString();
}

void GetTempFileName(QString &path)
{
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/zqXXXXXX.tmp"));
    // The file must outlive this object, since the caller gets only its name; removing it is left
    // to the caller.
    file.setAutoRemove(false);
    path = file.open() ? file.fileName() : QString();
}

namespace {

TExportHandOver &exportHandOver()
{
    static TExportHandOver handOver;
    return handOver;
}

HResult pasteToDocument(const QString &suffix, const QString &title, const QString &program)
{
    const QString caption = QStringLiteral("导出");
    const QClipboard *clipboard = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                      ? QGuiApplication::clipboard()
                                      : nullptr;
    const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
    QString html;
    if (data && data->hasHtml()) {
        html = data->html();
    } else if (data && data->hasText()) {
        // Escaping keeps characters such as < as text, and the pre element keeps the line breaks.
        html = QStringLiteral("<pre>") + data->text().toHtmlEscaped() + QStringLiteral("</pre>");
    } else {
        TellTheUser(QStringLiteral("剪贴板中没有可以导出的内容。"), caption, MB_ICONWARNING);
        return E_FAIL;
    }
    // Content that is already a whole document stays as it is, and the title then goes only into
    // the offered file name.
    if (!html.contains(QStringLiteral("<html"), Qt::CaseInsensitive)) {
        html = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>") + title.toHtmlEscaped() +
               QStringLiteral("</title></head><body>") + html + QStringLiteral("</body></html>");
    }
    QString path;
    GetTempGuidFileName(path);
    path += suffix;
    QFile file(path);
    // Flushing here brings out write errors still hidden by buffering, such as a full disk, before
    // the file is handed on.
    if (!file.open(QIODevice::WriteOnly) || file.write(html.toUtf8()) < 0 || !file.flush()) {
        TellTheUser(Format(QStringLiteral("无法写入导出文件 %s:%s"),
                           {QDir::toNativeSeparators(path), file.errorString()}),
                    caption, MB_ICONWARNING);
        return E_FAIL;
    }
    file.close();
    const TExportFile exported{path, ExportFileName(title, suffix), program};
    // An installed hand-over takes full charge: its result is returned as is and the desktop is
    // not tried afterwards.
    if (const TExportHandOver &handOver = exportHandOver())
        return handOver(exported);
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return S_OK;
    TellTheUser(Format(QStringLiteral("没有可以打开导出文件的%s,文件已保存在:\r\n%s"),
                       {program, QDir::toNativeSeparators(path)}),
                caption, MB_ICONINFORMATION);
    return S_FALSE;
}

} // namespace

void SetExportHandOver(TExportHandOver handOver)
{
    exportHandOver() = std::move(handOver);
}

QString ExportFileName(const QString &title, const QString &suffix)
{
    QString name;
    for (const QChar ch : title.trimmed())
        if (!QStringLiteral("\\/:*?\"<>|").contains(ch) && ch.isPrint())
            name += ch;
    // Trimmed again because dropping characters can expose blanks: "* 库存" leaves " 库存", which
    // becomes "库存".
    return (name.trimmed().isEmpty() ? QStringLiteral("导出") : name.trimmed()) + suffix;
}

HResult PasteToWord(const QString &title)
{
    return pasteToDocument(QStringLiteral(".doc"), title, QStringLiteral("文字处理程序"));
}

HResult PasteToExcel(const QString &sheetTitle)
{
    return pasteToDocument(QStringLiteral(".xls"), sheetTitle, QStringLiteral("电子表格程序"));
}

HResult TEnumString::Next(int n, QStringList &out)
{
    out.clear();
    // With three strings and the index at 2, asking for two gives one string and S_FALSE.
    while (int(out.size()) < n && m_index < m_list.size())
        out << m_list[m_index++];
    return int(out.size()) == n ? S_OK : S_FALSE;
}

HResult TEnumString::Skip(int n)
{
    // A negative count also ends up at the end with S_FALSE.
    if (n >= 0 && m_list.size() - m_index >= n) {
        m_index += n;
        return S_OK;
    }
    m_index = int(m_list.size());
    return S_FALSE;
}

} // namespace zq
