#pragma once
// The program's settings on this machine: typed readers and writers over two INI files that
// stand for the per-user and per-machine registry hives. Nothing is cached: every call opens
// the file, reads or writes one value and closes it, so a value written by one window is seen
// at once by every other.
#include <memory>
#include <optional>

#include <QMargins>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSettings;

namespace zq {

// HKCU stands for the user's settings file, HKLM for the machine's.
enum class OptionHive { CurrentUser, LocalMachine };

// Host of the update files when none is configured.
inline constexpr const char *DefaultUpdateServer = "update.quendrix.example";
// Address of the short-message gateway when none is configured.
inline constexpr const char *DefaultSmsGateway = "https://sms.quendrix.example";
// The server role used when none is configured.
inline constexpr const char *DefaultSqlUser = "za10op";

// One key of the settings tree, addressed like a registry key below a base key
// ("SOFTWARE\Quendrix\zq\10" + "\" + section). Section and value names are matched without
// regard to case, and an existing value keeps its stored spelling when written again.
class TOptionKey
{
public:
    TOptionKey(OptionHive hive, const QString &baseKey, const QString &section);

    bool exists() const;
    std::optional<QVariant> value(const QString &name) const;
    std::optional<QString> readString(const QString &name) const;
    // A value that does not read as the expected type counts as missing.
    std::optional<int> readInteger(const QString &name) const;
    std::optional<bool> readBool(const QString &name) const;

    // False when the file cannot be written (the setting then stays as it was).
    bool write(const QString &name, const QVariant &value);
    bool writeBool(const QString &name, bool value) { return write(name, int(value)); }
    // Writes several values at once; false, and nothing written, when the file is read-only.
    bool writeAll(const QList<QPair<QString, QVariant>> &values);
    bool remove(const QString &name);

private:
    struct Resolved
    {
        QString group; // the section's group as stored (or as given when missing)
        bool exists = false;
    };
    std::unique_ptr<QSettings> open() const;
    // The user's own store of machine values (null for the user hive), and where writes go.
    std::unique_ptr<QSettings> openOverlay() const;
    std::unique_ptr<QSettings> openForWrite() const;
    std::optional<QVariant> valueIn(QSettings &s, const QString &name) const;
    QStringList namesIn(bool groups) const;
    Resolved resolve(QSettings &s) const;
    static QString findName(const QStringList &names, const QString &name);

    OptionHive hive_;
    QString org_;
    QString app_;
    QStringList path_; // group components below the file
};

class TOption
{
public:
    explicit TOption(const QString &baseKey);
    TOption(const TOption &) = delete;
    TOption &operator=(const TOption &) = delete;

    const QString &baseKey() const { return baseKey_; }
    // A key below the base key, for settings kept by other parts (page setup, visit records).
    TOptionKey key(OptionHive hive, const QString &section) const { return {hive, baseKey_, section}; }

    int GetCurrentPageIndex() const;
    void SetCurrentPageIndex(int value);
    QString GetHomePage() const;
    void SetHomePage(const QString &path);
    int GetCurrentSearchPageIndex() const;
    void SetCurrentSearchPageIndex(int value);

    // Bounds: left and top as stored, width = Right - Left, height = Bottom - Top. Values that
    // are missing keep the caller's. False when the Postion key does not exist.
    bool ReadWindowPosition(bool &isMax, QRect &bounds) const;
    bool WriteWindowPosition(bool isMax, int left, int top, int right, int bottom);

    QString GetLastUserName() const;
    void SetLastUserName(const QString &name);
    QString GetDefaultFile() const;
    int GetVerifyType() const;
    void SetVerifyType(int value);
    // The server book's role, libpq SSL mode ("prefer" when unset) and root certificate file.
    QString GetSqlUser() const;
    void SetSqlUser(const QString &role);
    QString GetSslMode() const;
    void SetSslMode(const QString &mode);
    QString GetSslRootCert() const;
    void SetSslRootCert(const QString &path);
    QString GetDefaultUNC() const;
    void SetDefaultUNC(const QString &address);

    QString GetUpdateServer() const;
    void SetUpdateServer(const QString &host);
    bool GetAutoCheckNewVersion() const;
    void SetAutoCheckNewVersion(bool value);

    // Base address of the short-message gateway ("http://" or "https://" and the host).
    QString GetSmsGateway() const;
    void SetSmsGateway(const QString &address);

    bool GetPrintFoot() const;
    void SetPrintFoot(bool value);
    bool GetPrintPageSum() const;
    void SetPrintPageSum(bool value);
    int GetPrintStyle() const;
    void SetPrintStyle(int value);
    // Margins in millimetres; like ReadWindowPosition for the PrintOption\MarginMM key.
    bool ReadPrintMargins(QMargins &margins) const;

    // A form's place as the user left it, "left,top,width,height"; none when missing or unreadable.
    std::optional<QRect> ReadFormPosition(const QString &name) const;
    void WriteFormPosition(const QString &name, const QRect &bounds);

    bool ReadColumnLayout(const QString &name, QString &text) const;
    void WriteColumnLayout(const QString &name, const QString &text);
    void DeleteColumnLayout(const QString &name);

    bool ReadHoldParam(const QString &name, int &value) const;
    void WriteHoldParam(const QString &name, int value);

    bool ReadAutoSNRule(const QString &name, QString &prefix, int &ruleStyle) const;
    void WriteAutoSNRule(const QString &name, const QString &prefix, int ruleStyle);

    QString ReadPrintTitle(const QString &name) const;
    void WritePrintTitle(const QString &name, const QString &text);

    // The recent account books, most recent first, one address per line.
    QStringList GetRecentAccountBookList() const;
    void SetRecentAccountBookList(const QStringList &addresses);
    void AddRecentAccountBook(const QString &address);
    void RemoveRecentAccountBook(const QString &address);

private:
    QString baseKey_;
};

// The one options object of the process, created and freed by start-up.
extern std::unique_ptr<TOption> GlobalOption;

} // namespace zq
