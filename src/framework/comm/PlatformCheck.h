#pragma once
#include <functional>

#include <QString>
#include <QStringList>

#include "HResult.h"

namespace zq {

// Shown when the page view or the database client libraries are missing; the program then ends.
extern const QString PlatformCheckFailedText;

// True when a version text such as "6.0.2900" is at least major.minor, compared number by number.
bool VersionAtLeast(const QString &version, int major, int minor);

// Version of the page view (the widget toolkit's run-time version); empty when no widget
// application runs and no page can be shown.
void GetPageViewVersion(QString &version);
// True when the SQLite and PostgreSQL client libraries can be loaded and answer.
bool IsDatabaseClientInstalled();
// "SQLite 3.40.1, libpq 15.x" or "Unknown" when neither library answers.
void GetDatabaseClientVersion(QString &version);
// The start-up check: a page view of version 5.0 or later and both database clients.
// On failure the text to show is PlatformCheckFailedText.
bool CheckPlatform();

// Working offline by the user's choice (process-wide switch used by the web connection).
bool IsOfflineMode();
void SetOfflineMode(bool offline);

// The temporary folder followed by a new braced GUID (no extension); nothing is created.
void GetTempGuidFileName(QString &path);
// A new empty file in the temporary folder named from the prefix "zq"; empty on failure.
void GetTempFileName(QString &path);

// Hands the clipboard's HTML (or plain text) to the desktop's word processor or spreadsheet:
// the content is written to a temporary ".doc" / ".xls" file that both open as an HTML document,
// and the file goes to the export hand-over. 0, S_FALSE when the user kept it nowhere, or E_FAIL
// when nothing could be written or handed (the user is told why).
HResult PasteToWord(const QString &title = QString());
HResult PasteToExcel(const QString &sheetTitle = QString());

// An export file written, as it goes to the user.
struct TExportFile
{
    QString Path;    // the file written in the temporary folder
    QString Name;    // the name offered when it is saved elsewhere ("库存.xls")
    QString Program; // what opens it: "电子表格程序" or "文字处理程序"
};
// Opens the file in the desktop's program for it or, where none can be started, tells the user
// and offers to save it where they choose. The window layer installs one (the save dialog is a
// window); without it the desktop is asked and a failure is told with the file's place.
using TExportHandOver = std::function<HResult(const TExportFile &file)>;
void SetExportHandOver(TExportHandOver handOver);
// The name an export of title is offered under: title without the characters a file name may
// not hold, else "导出", then suffix.
QString ExportFileName(const QString &title, const QString &suffix);

// Enumerator over a list of strings, handing out copies from a running index.
class TEnumString
{
public:
    explicit TEnumString(const QStringList &list) : m_list(list) {}
    // Up to n strings from the index on; S_OK when n were given, else S_FALSE.
    HResult Next(int n, QStringList &out);
    // S_OK when n strings remained to skip, else moves to the end and answers S_FALSE.
    HResult Skip(int n);
    void Reset() { m_index = 0; }
    TEnumString Clone() const { return TEnumString(m_list); }

private:
    QStringList m_list;
    int m_index = 0;
};

} // namespace zq
