/*
 * Keeps the program's settings in INI files through QSettings, addressed like registry keys: a
 * hive, a backslash path and names matched without regard to case. The getters and setters of
 * TOption build a TOptionKey for one section, which opens its store anew on each call, so the next
 * read sees a change. Machine settings are read from the user's overlay file first and then from
 * the system-wide file; they are written to the system-wide file when it is writable and to the
 * overlay otherwise. A missing or unreadable value travels up as nullopt, which TOption turns into
 * a default or a false result.
 */
#include "Option.h"

#include <QSettings>

namespace zq {

// Null until an object is assigned, so that has to happen before the first use.
std::unique_ptr<TOption> GlobalOption;

namespace {

// Empty parts are dropped, so a leading, doubled or trailing backslash adds no level: "\A\\B\"
// gives A and B.
QStringList splitKey(const QString &key)
{
    QStringList parts;
    for (const QString &p : key.split(QLatin1Char('\\'), Qt::SkipEmptyParts))
        parts << p;
    return parts;
}

// Lines of a stored list: split at CR LF, CR or LF; a final line break ends the last line
// rather than starting an empty one.
QStringList splitLines(const QString &text)
{
    QString t = text;
    // The pair has to go first; replacing CR on its own before it would turn each CR LF into two
    // breaks and add blank lines.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Splitting an empty text would give one empty line, but an empty text stands for an empty
    // list.
    if (t.isEmpty())
        return {};
    // One break only is cut, so a blank last line survives: "a\n\n" gives "a" and "".
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    return t.split(QLatin1Char('\n'));
}

// The counterpart of splitLines: each line gets its own CR LF, the last one too, so a list holding
// one empty line stays distinct from an empty list.
QString joinLines(const QStringList &lines)
{
    QString t;
    for (const QString &l : lines)
        t += l + QLatin1String("\r\n");
    return t;
}

// These are group names as they stand in the stored files. Lookup forgives a difference in case
// but not in spelling, so changing a letter would leave settings already saved unread.
const QString kDesktop = QStringLiteral("Desktop");
const QString kPostion = QStringLiteral("Postion");
const QString kLogin = QStringLiteral("Login");
const QString kService = QStringLiteral("Service");
const QString kUpdate = QStringLiteral("Update");
const QString kPrintOption = QStringLiteral("PrintOption");
const QString kMarginMM = QStringLiteral("PrintOption\\MarginMM");
const QString kColumnOption = QStringLiteral("ColumnOption");
const QString kFormPosition = QStringLiteral("FormPosition");
const QString kHoldParam = QStringLiteral("HoldParam");
const QString kAutoSNRule = QStringLiteral("AutoSNRule");
const QString kAccountBook = QStringLiteral("AccountBook");
const QString kPrintTitle = QStringLiteral("PrintTitle");
const QString kSms = QStringLiteral("SMS");

} // namespace

// ---- TOptionKey

TOptionKey::TOptionKey(OptionHive hive, const QString &baseKey, const QString &section) : hive_(hive)
{
    // "SOFTWARE\<organisation>\<application>\<group...>": the first two names choose the file.
    QStringList parts = splitKey(baseKey);
    // The prefix is optional. With "SOFTWARE\A\B\10" and the section "PrintOption\MarginMM", the
    // organisation is A, the application B and the path 10, PrintOption, MarginMM; a shorter key
    // leaves the later parts empty.
    if (!parts.isEmpty() && parts.first().compare(QLatin1String("SOFTWARE"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    if (!parts.isEmpty())
        org_ = parts.takeFirst();
    if (!parts.isEmpty())
        app_ = parts.takeFirst();
    path_ = parts + splitKey(section);
}

std::unique_ptr<QSettings> TOptionKey::open() const
{
    auto s = std::make_unique<QSettings>(
        QSettings::IniFormat,
        hive_ == OptionHive::CurrentUser ? QSettings::UserScope : QSettings::SystemScope, org_, app_);
    // The two hives are separate stores: a user read must not see machine values.
    s->setFallbacksEnabled(false);
    return s;
}

// Null for the user hive, so callers test the result before using it.
std::unique_ptr<QSettings> TOptionKey::openOverlay() const
{
    // Machine settings of a user who cannot write the system-wide file (every normal user):
    // kept in the user's own folder, read before the system-wide values.
    if (hive_ != OptionHive::LocalMachine)
        return {};
    // The suffix gives the overlay a file of its own, apart from the one open() uses for the user
    // hive of the same application.
    auto s = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, org_,
                                         app_ + QStringLiteral("-machine"));
    s->setFallbacksEnabled(false);
    return s;
}

// A user store is returned even when it cannot be written, and the overlay may be unwritable too,
// so the caller still has to ask isWritable().
std::unique_ptr<QSettings> TOptionKey::openForWrite() const
{
    auto s = open();
    if (s->isWritable() || hive_ != OptionHive::LocalMachine)
        return s;
    return openOverlay();
}

// Gives the name in its stored spelling, which is what QSettings must be asked for where its keys
// are case-sensitive. An empty result means no match.
QString TOptionKey::findName(const QStringList &names, const QString &name)
{
    for (const QString &n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return n;
    return {};
}

// Walks the path level by level and swaps each part for its stored spelling. From the first
// missing level on, the parts are kept as asked, so the result also serves as the group to create.
// An empty path counts as existing.
TOptionKey::Resolved TOptionKey::resolve(QSettings &s) const
{
    QStringList resolved;
    bool exists = true;
    for (const QString &comp : path_) {
        if (exists) {
            // While nothing is resolved yet the group is empty and the top-level groups are
            // listed. The group is closed again each round because the next one names its full
            // path from the root.
            s.beginGroup(resolved.join(QLatin1Char('/')));
            const QString found = findName(s.childGroups(), comp);
            s.endGroup();
            if (found.isEmpty())
                exists = false;
            else {
                resolved << found;
                continue;
            }
        }
        resolved << comp;
    }
    return {resolved.join(QLatin1Char('/')), exists};
}

// For a machine key, either store having the group is enough.
bool TOptionKey::exists() const
{
    if (auto overlay = openOverlay(); overlay && resolve(*overlay).exists)
        return true;
    auto s = open();
    return resolve(*s).exists;
}

// A stored empty value is returned as a value; nullopt means that the group or the name is absent.
// The group is left open on s, so each call needs a freshly opened object.
std::optional<QVariant> TOptionKey::valueIn(QSettings &s, const QString &name) const
{
    const Resolved r = resolve(s);
    if (!r.exists)
        return std::nullopt;
    s.beginGroup(r.group);
    const QString stored = findName(s.childKeys(), name);
    if (stored.isEmpty())
        return std::nullopt;
    return s.value(stored);
}

// The overlay is decided name by name: one value changed there leaves the other values of the
// group coming from the system-wide file.
std::optional<QVariant> TOptionKey::value(const QString &name) const
{
    if (auto overlay = openOverlay())
        if (auto v = valueIn(*overlay, name))
            return v;
    auto s = open();
    return valueIn(*s, name);
}

std::optional<QString> TOptionKey::readString(const QString &name) const
{
    auto v = value(name);
    if (!v)
        return std::nullopt;
    return v->toString();
}

// Text that is not wholly a number, or is too large for an int, counts as absent: " 12 " gives 12,
// "12px" gives nullopt and so the caller's default.
std::optional<int> TOptionKey::readInteger(const QString &name) const
{
    auto v = value(name);
    if (!v)
        return std::nullopt;
    bool ok = false;
    const int i = v->toString().trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return i;
}

// Takes both words and numbers, since flags may be stored either way; WriteWindowPosition writes 1
// or 0. "TRUE" and "-1" give true, "0" gives false and "yes" gives nullopt.
std::optional<bool> TOptionKey::readBool(const QString &name) const
{
    auto v = value(name);
    if (!v)
        return std::nullopt;
    const QString t = v->toString().trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const int i = t.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return i != 0;
}

// Writes the values to one store with a single sync. False means that the store is not writable or
// that QSettings reported an error.
bool TOptionKey::writeAll(const QList<QPair<QString, QVariant>> &values)
{
    auto s = openForWrite();
    if (!s->isWritable())
        return false;
    // Has to run before beginGroup, as it looks up the path from the current group of the settings
    // object.
    const Resolved r = resolve(*s);
    s->beginGroup(r.group);
    const QStringList names = r.exists ? s->childKeys() : QStringList();
    for (const auto &[name, v] : values) {
        // An existing entry is overwritten under its stored spelling; otherwise a case-sensitive
        // store could end up with two entries that findName cannot tell apart.
        const QString stored = findName(names, name);
        s->setValue(stored.isEmpty() ? name : stored, v);
    }
    s->endGroup();
    // Brings the values to disk now, so that the status below covers the writing of the file as
    // well.
    s->sync();
    return s->status() == QSettings::NoError;
}

bool TOptionKey::write(const QString &name, const QVariant &value)
{
    return writeAll({{name, value}});
}

// Works on both stores of a machine key, because a value left in the second would show through
// once the overlay's is gone. The result tells that a writable store was handled without error,
// even if the name was not in it.
bool TOptionKey::remove(const QString &name)
{
    bool removed = false;
    for (auto &s : {openOverlay(), open()}) {
        if (!s || !s->isWritable())
            continue;
        const Resolved r = resolve(*s);
        if (r.exists) {
            s->beginGroup(r.group);
            const QString stored = findName(s->childKeys(), name);
            if (!stored.isEmpty())
                s->remove(stored);
            s->endGroup();
            s->sync();
        }
        removed = removed || s->status() == QSettings::NoError;
    }
    return removed;
}

// Joins the names of both stores, the overlay's first. A name found in both is listed once in the
// overlay's spelling: "Server" there and "server" system-wide give "Server".
QStringList TOptionKey::namesIn(bool groups) const
{
    QStringList names;
    for (auto &s : {openOverlay(), open()}) {
        if (!s)
            continue;
        const Resolved r = resolve(*s);
        if (!r.exists)
            continue;
        s->beginGroup(r.group);
        for (const QString &n : groups ? s->childGroups() : s->childKeys())
            if (findName(names, n).isEmpty())
                names << n;
    }
    return names;
}

// ---- TOption

TOption::TOption(const QString &baseKey) : baseKey_(baseKey) {}

namespace {
constexpr auto HKCU = OptionHive::CurrentUser;
constexpr auto HKLM = OptionHive::LocalMachine;
} // namespace

int TOption::GetCurrentPageIndex() const
{
    return key(HKCU, kDesktop).readInteger(QStringLiteral("CurrentPageIndex")).value_or(0);
}

void TOption::SetCurrentPageIndex(int value)
{
    key(HKCU, kDesktop).write(QStringLiteral("CurrentPageIndex"), value);
}

QString TOption::GetHomePage() const
{
    return key(HKCU, kDesktop).readString(QStringLiteral("HomePage")).value_or(QString());
}

void TOption::SetHomePage(const QString &path)
{
    // The reader asks for "HomePage"; both reach the same entry only because names are matched
    // without regard to case.
    key(HKCU, kDesktop).write(QStringLiteral("Homepage"), path);
}

// Without a stored value the answer is -1, where GetCurrentPageIndex gives 0.
int TOption::GetCurrentSearchPageIndex() const
{
    return key(HKCU, kDesktop).readInteger(QStringLiteral("CurrentSearchPageIndex")).value_or(-1);
}

void TOption::SetCurrentSearchPageIndex(int value)
{
    key(HKCU, kDesktop).write(QStringLiteral("CurrentSearchPageIndex"), value);
}

// Both arguments are defaults as well as results: without the group they stay untouched, and a
// missing value keeps what the caller passed in.
bool TOption::ReadWindowPosition(bool &isMax, QRect &bounds) const
{
    const TOptionKey k = key(HKCU, kPostion);
    if (!k.exists())
        return false;
    isMax = k.readBool(QStringLiteral("IsMax")).value_or(isMax);
    const int left = k.readInteger(QStringLiteral("Left")).value_or(bounds.x());
    const int top = k.readInteger(QStringLiteral("Top")).value_or(bounds.y());
    // The right edge is x plus width, not QRect::right(), which is one less. Left 100 and right
    // 900 thus give a width of 800.
    const int right = k.readInteger(QStringLiteral("Right")).value_or(bounds.x() + bounds.width());
    const int bottom = k.readInteger(QStringLiteral("Bottom")).value_or(bounds.y() + bounds.height());
    bounds = QRect(left, top, right - left, bottom - top);
    return true;
}

// Expects right and bottom as left plus width and top plus height, the form ReadWindowPosition
// turns back into a size.
bool TOption::WriteWindowPosition(bool isMax, int left, int top, int right, int bottom)
{
    return key(HKCU, kPostion)
        .writeAll({{QStringLiteral("IsMax"), int(isMax)},
                   {QStringLiteral("Left"), left},
                   {QStringLiteral("Top"), top},
                   {QStringLiteral("Right"), right},
                   {QStringLiteral("Bottom"), bottom}});
}

QString TOption::GetLastUserName() const
{
    return key(HKCU, kLogin).readString(QStringLiteral("UserName")).value_or(QStringLiteral("Administrator"));
}

void TOption::SetLastUserName(const QString &name)
{
    key(HKCU, kLogin).write(QStringLiteral("UserName"), name);
}

QString TOption::GetDefaultFile() const
{
    // The machine's value counts only while the user has no Service key at all.
    const TOptionKey user = key(HKCU, kService);
    // A user who has stored only an SSL mode therefore gets an empty path here, not the machine's
    // file.
    const TOptionKey &k = user.exists() ? user : key(HKLM, kService);
    return k.readString(QStringLiteral("defaultfile")).value_or(QString());
}

int TOption::GetVerifyType() const
{
    return key(HKCU, kService).readInteger(QStringLiteral("VerfyType")).value_or(0);
}

void TOption::SetVerifyType(int value)
{
    key(HKCU, kService).write(QStringLiteral("VerfyType"), value);
}

// A blank role counts as none, so storing an empty text brings the default role back.
QString TOption::GetSqlUser() const
{
    const QString role =
        key(HKCU, kService).readString(QStringLiteral("SqlUser")).value_or(QString()).trimmed();
    return role.isEmpty() ? QLatin1String(DefaultSqlUser) : role;
}

void TOption::SetSqlUser(const QString &role)
{
    key(HKCU, kService).write(QStringLiteral("SqlUser"), role);
}

QString TOption::GetSslMode() const
{
    const QString mode =
        key(HKCU, kService).readString(QStringLiteral("SslMode")).value_or(QString()).trimmed();
    return mode.isEmpty() ? QStringLiteral("prefer") : mode;
}

void TOption::SetSslMode(const QString &mode)
{
    key(HKCU, kService).write(QStringLiteral("SslMode"), mode);
}

// Returned as stored, without trimming; empty means that no certificate file is set.
QString TOption::GetSslRootCert() const
{
    return key(HKCU, kService).readString(QStringLiteral("SslRootCert")).value_or(QString());
}

void TOption::SetSslRootCert(const QString &path)
{
    key(HKCU, kService).write(QStringLiteral("SslRootCert"), path);
}

QString TOption::GetDefaultUNC() const
{
    return key(HKCU, kService).readString(QStringLiteral("defaultUNC")).value_or(QString());
}

void TOption::SetDefaultUNC(const QString &address)
{
    key(HKCU, kService).write(QStringLiteral("defaultUNC"), address);
}

QString TOption::GetUpdateServer() const
{
    return key(HKLM, kUpdate)
        .readString(QStringLiteral("Server"))
        .value_or(QLatin1String(DefaultUpdateServer));
}

void TOption::SetUpdateServer(const QString &host)
{
    key(HKLM, kUpdate).write(QStringLiteral("Server"), host);
}

// On unless switched off; a stored text that readBool cannot read also counts as on.
bool TOption::GetAutoCheckNewVersion() const
{
    return key(HKLM, kUpdate).readBool(QStringLiteral("IsAutoCheckNewVersion")).value_or(true);
}

void TOption::SetAutoCheckNewVersion(bool value)
{
    key(HKLM, kUpdate).writeBool(QStringLiteral("IsAutoCheckNewVersion"), value);
}

// A blank address gives the default, whereas GetUpdateServer falls back only when no value is
// stored.
QString TOption::GetSmsGateway() const
{
    const QString address =
        key(HKLM, kSms).readString(QStringLiteral("Gateway")).value_or(QString()).trimmed();
    return address.isEmpty() ? QLatin1String(DefaultSmsGateway) : address;
}

void TOption::SetSmsGateway(const QString &address)
{
    key(HKLM, kSms).write(QStringLiteral("Gateway"), address);
}

bool TOption::GetPrintFoot() const
{
    return key(HKLM, kPrintOption).readBool(QStringLiteral("PrintFoot")).value_or(true);
}

void TOption::SetPrintFoot(bool value)
{
    key(HKLM, kPrintOption).writeBool(QStringLiteral("PrintFoot"), value);
}

bool TOption::GetPrintPageSum() const
{
    return key(HKLM, kPrintOption).readBool(QStringLiteral("PrintPageSum")).value_or(true);
}

void TOption::SetPrintPageSum(bool value)
{
    key(HKLM, kPrintOption).writeBool(QStringLiteral("PrintPageSum"), value);
}

int TOption::GetPrintStyle() const
{
    return key(HKLM, kPrintOption).readInteger(QStringLiteral("Style")).value_or(0);
}

void TOption::SetPrintStyle(int value)
{
    key(HKLM, kPrintOption).write(QStringLiteral("Style"), value);
}

// Margins belong to the user, although the other print options are kept for the machine. Each side
// falls back on its own to the margin passed in.
bool TOption::ReadPrintMargins(QMargins &margins) const
{
    const TOptionKey k = key(HKCU, kMarginMM);
    if (!k.exists())
        return false;
    margins.setLeft(k.readInteger(QStringLiteral("Left")).value_or(margins.left()));
    margins.setTop(k.readInteger(QStringLiteral("Top")).value_or(margins.top()));
    margins.setRight(k.readInteger(QStringLiteral("Right")).value_or(margins.right()));
    margins.setBottom(k.readInteger(QStringLiteral("Bottom")).value_or(margins.bottom()));
    return true;
}

// All or nothing, unlike ReadWindowPosition: "10,20,300,200" gives a 300 by 200 rectangle at
// 10,20, while three numbers or one unreadable part give nullopt.
std::optional<QRect> TOption::ReadFormPosition(const QString &name) const
{
    const std::optional<QString> text = key(HKCU, kFormPosition).readString(name);
    if (!text)
        return std::nullopt;
    const QStringList parts = text->split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toInt(&ok);
        // Far beyond any desktop: a damaged or hand-edited value.
        if (!ok || v[i] < -100000 || v[i] > 100000)
            return std::nullopt;
    }
    // The position may be negative, as on a screen left of the main one, but a size has to be
    // positive.
    if (v[2] <= 0 || v[3] <= 0)
        return std::nullopt;
    return QRect(v[0], v[1], v[2], v[3]);
}

// Stores width and height in the last two places, not the right and bottom edges; ReadFormPosition
// depends on that order.
void TOption::WriteFormPosition(const QString &name, const QRect &bounds)
{
    key(HKCU, kFormPosition)
        .write(name, QStringLiteral("%1,%2,%3,%4")
                         .arg(bounds.left())
                         .arg(bounds.top())
                         .arg(bounds.width())
                         .arg(bounds.height()));
}

// A stored empty text still gives true; on false the caller's text is unchanged.
bool TOption::ReadColumnLayout(const QString &name, QString &text) const
{
    auto v = key(HKCU, kColumnOption).readString(name);
    if (!v)
        return false;
    text = *v;
    return true;
}

void TOption::WriteColumnLayout(const QString &name, const QString &text)
{
    key(HKCU, kColumnOption).write(name, text);
}

// Removes the entry rather than emptying it, so that ReadColumnLayout answers false afterwards.
void TOption::DeleteColumnLayout(const QString &name)
{
    key(HKCU, kColumnOption).remove(name);
}

bool TOption::ReadHoldParam(const QString &name, int &value) const
{
    auto v = key(HKCU, kHoldParam).readInteger(name);
    if (!v)
        return false;
    value = *v;
    return true;
}

void TOption::WriteHoldParam(const QString &name, int value)
{
    key(HKCU, kHoldParam).write(name, value);
}

// Each rule has a group of its own under AutoSNRule. The caller's prefix and style stay in place
// for whatever is not stored.
bool TOption::ReadAutoSNRule(const QString &name, QString &prefix, int &ruleStyle) const
{
    const TOptionKey k = key(HKCU, kAutoSNRule + QLatin1Char('\\') + name);
    if (!k.exists())
        return false;
    prefix = k.readString(QStringLiteral("SNPre")).value_or(prefix);
    ruleStyle = k.readInteger(QStringLiteral("RuleStyle")).value_or(ruleStyle);
    return true;
}

void TOption::WriteAutoSNRule(const QString &name, const QString &prefix, int ruleStyle)
{
    key(HKCU, kAutoSNRule + QLatin1Char('\\') + name)
        .writeAll({{QStringLiteral("SNPre"), prefix}, {QStringLiteral("RuleStyle"), ruleStyle}});
}

QString TOption::ReadPrintTitle(const QString &name) const
{
    return key(HKCU, kPrintTitle).readString(name).value_or(QString());
}

void TOption::WritePrintTitle(const QString &name, const QString &text)
{
    key(HKCU, kPrintTitle).write(name, text);
}

QStringList TOption::GetRecentAccountBookList() const
{
    return splitLines(key(HKLM, kAccountBook).readString(QStringLiteral("UNC")).value_or(QString()));
}

// The whole list is one text value, so an address containing a line break would be read back as
// two.
void TOption::SetRecentAccountBookList(const QStringList &addresses)
{
    key(HKLM, kAccountBook).write(QStringLiteral("UNC"), joinLines(addresses));
}

// Puts the address first and drops its earlier entry, compared without case: A, B, C with "b"
// added becomes b, A, C, in the new spelling. The length is not limited here.
void TOption::AddRecentAccountBook(const QString &address)
{
    QStringList list = GetRecentAccountBookList();
    for (int i = 0; i < list.size(); ++i)
        if (list[i].compare(address, Qt::CaseInsensitive) == 0) {
            list.removeAt(i);
            break;
        }
    list.prepend(address);
    SetRecentAccountBookList(list);
}

// Removes the first match only; an address not in the list leaves it as it was, though it is
// written back all the same.
void TOption::RemoveRecentAccountBook(const QString &address)
{
    QStringList list = GetRecentAccountBookList();
    for (int i = 0; i < list.size(); ++i)
        if (list[i].compare(address, Qt::CaseInsensitive) == 0) {
            list.removeAt(i);
            break;
        }
    SetRecentAccountBookList(list);
}

} // namespace zq
