/*
 * Compares the running program's version with an update file fetched from the server, in two ways.
 * TIdleUpdate does it in small steps, one DoStep at a time, sends its request asynchronously and
 * ends with a popup notice if the server's version is newer. TUpdateManager does it in one call,
 * LoadUpdateInfo, whose results the later calls use: the download URL names the file in
 * PrepareInstallerFile, and the digest is what VerifyInstaller checks against. RunInstaller then
 * hands the file to the user and ends the program. Both classes share the parser, the version
 * comparison and the length limits on the text they keep.
 */
#include "UpdateManager.h"

#include <optional>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "DeadlineProgress.h"
#include "Option.h"
#include "framework/comm/Format.h"
#include "framework/comm/TextUtils.h"
#include "framework/comm/XmlOp.h"

namespace zq {

namespace {

// Inclusive limit: a body of 65,536 bytes is still parsed, one byte more is refused before the XML
// parser sees it.
constexpr qsizetype kMaxUpdateFileBytes = 64 * 1024;
const QString kRoot = QStringLiteral("root");

// Parses by the default locale's decimal sign. Group separators are rejected so that a comma or
// point meant for something else isn't silently skipped; value is usable only when the result is
// true.
bool readNumber(const QString &text, double &value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    value = locale.toDouble(text.trimmed(), &ok);
    return ok;
}

bool statusOk(int status)
{
    return status >= 200 && status <= 300;
}

// Text of a child element of the root, or nothing when it is missing.
std::optional<QString> childText(const QDomElement &root, const QString &name)
{
    const QDomElement e = root.firstChildElement(name);
    if (e.isNull())
        return std::nullopt;
    return e.text();
}

// The installer keeps the name the server gives it when that is a plain file name.
QString installerName(const QString &url)
{
    // The first character must be a letter or digit, so an empty name, ".." or a hidden file falls
    // back to update.exe, as does a name with spaces or more than 100 characters.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]{0,99}$"));
    const QString name = QUrl(url).fileName();
    return plain.match(name).hasMatch() ? name : QStringLiteral("update.exe");
}

} // namespace

// Numeric when both texts are plain numbers, so "10" is newer than "9" although it sorts before it
// as text. If either one isn't, as with "7.2.1", both are compared as case-sensitive strings.
// Equal versions are not newer.
bool IsNewerVersion(const QString &remote, const QString &local)
{
    double r = 0;
    double l = 0;
    if (readNumber(remote, r) && readNumber(local, l))
        return r > l;
    return QString::compare(remote, local, Qt::CaseSensitive) > 0;
}

// On failure doc is left empty, because it is cleared first and assigned only after the last
// check. Success guarantees a root element with a non-blank Version, which callers rely on; the
// other elements may be missing.
bool ParseUpdateFile(const QByteArray &body, QDomDocument &doc)
{
    doc = QDomDocument();
    if (body.isEmpty() || body.size() > kMaxUpdateFileBytes)
        return false;
    QDomDocument parsed;
    if (!parsed.setContent(body))
        return false;
    // No document type: nothing in the file may define entities.
    if (!parsed.doctype().name().isEmpty() || body.contains("<!DOCTYPE") || body.contains("<!ENTITY"))
        return false;
    const QDomElement root = parsed.documentElement();
    if (root.tagName() != kRoot)
        return false;
    const QDomElement version = root.firstChildElement(QStringLiteral("Version"));
    if (version.isNull() || version.text().trimmed().isEmpty())
        return false;
    doc = parsed;
    return true;
}

// Lower case matters because VerifyInstaller compares with the output of toHex, which is lower
// case. Anything but 64 hex digits gives an empty string, which VerifyInstaller treats as a failed
// check.
QString NormalizeSha256(const QString &text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    const QString t = text.trimmed();
    return hex.match(t).hasMatch() ? t.toLower() : QString();
}

// ---- TIdleUpdate ------------------------------------------------------------------------------

TIdleUpdate::TIdleUpdate(IInterface *controller, TTickSource ticks)
    : TIdleAdviseSink(controller, ticks), ticks_(ticks ? std::move(ticks) : TTickSource(&GetTickCount)),
      alive_(std::make_shared<bool>(true))
{}

// A pending GetAsync callback holds only a weak pointer to this flag and tests it before it
// touches the object, so an answer that arrives after destruction is dropped.
TIdleUpdate::~TIdleUpdate()
{
    *alive_ = false;
}

Ref<IProgram> TIdleUpdate::program()
{
    return query<IProgram>(controller());
}

bool TIdleUpdate::online()
{
    if (onlineProbe_)
        return onlineProbe_();
    Ref<IProgram> p = program();
    Ref<IWebSVRConnection> web = p ? p->GetWebConnection() : Ref<IWebSVRConnection>();
    if (auto *connection = dynamic_cast<TWebSVRConnection *>(web.get()))
        return connection->isOnline();
    // A connection of another type, or none, can't tell, so it counts as online; the request in
    // state 2 then shows whether the server answers.
    return true;
}

QString TIdleUpdate::GetName()
{
    switch (GetState()) {
    case 0:
        return QStringLiteral("检查是否后台升级");
    case 1:
        return QStringLiteral("检查网络状况");
    case 2:
        return QStringLiteral("发送升级信息");
    case 3:
        return QStringLiteral("联网检查升级信息");
    case 4:
        return QStringLiteral("升级信息检查完毕");
    default:
        return QStringLiteral("退出");
    }
}

bool TIdleUpdate::IsNewerVersion()
{
    Ref<IProgram> p = program();
    return p && ::zq::IsNewerVersion(version_, p->GetVersion());
}

// Waits the current pause first and doubles it for the next failure: p, 2p, 4p and so on, up to
// LongestRetryPauseMs.
void TIdleUpdate::failed(uint32_t now)
{
    // A server that failed is given a rest instead of being asked on every tick.
    retryPending_ = true;
    retryAt_ = now + retryPause_;
    retryPause_ = std::min(retryPause_ * 2, LongestRetryPauseMs);
}

// Does one short step and returns the next state; returning the same state means waiting, and -1
// ends the check. The normal path is 0, 1, 2, 3, 4, with 3 going back to 2 after a failure.
int TIdleUpdate::DoStep(int state)
{
    Ref<IProgram> p = program();
    if (!p)
        return -1;
    const uint32_t now = ticks_();
    switch (state) {
    case 0:
        return TOption(p->GetRegistryKey()).GetAutoCheckNewVersion() ? 1 : -1;
    case 1:
        return online() ? 2 : 1;
    case 2: {
        // The signed difference keeps working when the 32-bit tick count wraps: with retryAt_ at 5
        // and now at 0xFFFFFFFB it is -10, so the pause is still running.
        if (retryPending_ && int32_t(now - retryAt_) < 0)
            return 2;
        retryPending_ = false;
        // These flags are set before the request goes out, because UpdateInfoReceived ignores
        // answers while waiting_ is false.
        received_ = false;
        waiting_ = true;
        sentAt_ = now;
        Ref<IWebSVRConnection> web = p->GetWebConnection();
        // With neither waiting_ nor received_ set, state 3 takes this for a failure, so a missing
        // connection gets the same growing pause as a bad answer.
        if (!web) {
            waiting_ = false;
            return 3;
        }
        // The answer always comes from the event loop, after GetAsync has given the job's id.
        std::weak_ptr<bool> alive = alive_;
        web->GetAsync(
            p->GetUpdateUrl(),
            [this, alive](const Ref<IHttpRequest> &request, const Guid &id) {
                if (auto a = alive.lock(); a && *a)
                    UpdateInfoReceived(request, id);
            },
            tpIdle, jobId_);
        return 3;
    }
    case 3:
        if (received_)
            return 4;
        if (waiting_) {
            // Unsigned subtraction gives the right elapsed time even across a wrap of the tick
            // count.
            if (now - sentAt_ <= AnswerTimeLimitMs)
                return 3;
            // Too slow: whatever comes later is ignored.
            waiting_ = false;
            jobId_ = Guid();
        }
        failed(now);
        return 2;
    case 4:
        if (IsNewerVersion())
            p->ShowPopupNotice(QStringLiteral("升级") + version_, description_,
                               QStringLiteral("vantis:update"), 1);
        return -1;
    default:
        return -1;
    }
}

// Reports to state 3 through two flags: received_ says the answer was usable, and clearing
// waiting_ says it has come. A bad answer therefore leads to failed() on the next step, without
// waiting for the time limit.
void TIdleUpdate::UpdateInfoReceived(const Ref<IHttpRequest> &request, const Guid &jobId)
{
    if (!waiting_ || jobId != jobId_)
        return; // an answer to a request given up on
    QDomDocument doc;
    if (request && statusOk(request->GetStatus()) && ParseUpdateFile(request->GetResponseBody(), doc)) {
        const QDomElement root = doc.documentElement();
        if (auto v = childText(root, QStringLiteral("Version")))
            version_ = v->left(UpdateVersionMaxLength);
        // Description and DownloadUrl are optional; a missing one leaves the earlier value in
        // place.
        if (auto d = childText(root, QStringLiteral("Description")))
            description_ = d->left(UpdateDescriptionMaxLength);
        if (auto u = childText(root, QStringLiteral("DownloadUrl")))
            downloadUrl_ = *u;
        received_ = true;
    } else {
        received_ = false;
    }
    waiting_ = false;
}

// ---- TUpdateManager ---------------------------------------------------------------------------

TUpdateManager::TUpdateManager(IProgram *program) : program_(program) {}

TUpdateManager::~TUpdateManager()
{
    dropDownload();
}

bool TUpdateManager::getInterface(const Guid &iid, void **out)
{
    if (answerInterfaces<IXmlAttrObject>(this, iid, out) ||
        TAggregateParentUniqueElement::getInterface(iid, out))
        return true;
    // Interfaces that neither this class nor its base answers go to a TTagXmlOp built over this
    // object's attributes; LoadUpdateInfo uses this when it queries itself for IXmlNodeAble.
    return delegateTo(
        tagOp_, [this] { return std::make_unique<TTagXmlOp>(static_cast<IXmlAttrObject *>(this)); }, iid,
        out);
}

// The positions here must match the cases in GetAttrValue and SetAttrValue; a new attribute needs
// a change in all three and in the bound of 5.
QString TUpdateManager::GetAttrName(int index)
{
    static const char *const names[] = {"Version", "UpdateDate", "Description", "DownloadUrl", "DescHtmlUrl"};
    return index >= 0 && index < 5 ? QLatin1String(names[index]) : QString();
}

QVariant TUpdateManager::GetAttrValue(int index)
{
    switch (index) {
    case 0:
        return version_;
    case 1:
        return updateDate_;
    case 2:
        return description_;
    case 3:
        return downloadUrl_;
    case 4:
        return descHtmlUrl_;
    default:
        return {};
    }
}

void TUpdateManager::SetAttrValue(int index, const QVariant &value)
{
    // An invalid or null value keeps what the field already holds instead of clearing it.
    if (!value.isValid() || value.isNull())
        return;
    const QString text = value.toString();
    switch (index) {
    case 0:
        version_ = text.left(UpdateVersionMaxLength);
        break;
    case 1:
        updateDate_ = text;
        break;
    case 2:
        description_ = text.left(UpdateDescriptionMaxLength);
        break;
    case 3:
        downloadUrl_ = text;
        break;
    case 4:
        descHtmlUrl_ = text;
        break;
    default:
        break;
    }
}

// Returns 0 when the update data was loaded, 1 when the request was aborted and E_FAIL for any
// other failure. The fields are not touched unless the file passed ParseUpdateFile.
int TUpdateManager::LoadUpdateInfo(IProgressTaskCallback *progress)
{
    Ref<IWebSVRConnection> web = program_ ? program_->GetWebConnection() : Ref<IWebSVRConnection>();
    if (!web)
        return E_FAIL;
    auto deadline = make<TDeadlineProgress>(progress, timeLimitMs_);
    Ref<IHttpRequest> request;
    web->Get(program_->GetUpdateUrl(), deadline.get(), request);
    if (web->GetAborted())
        return 1;
    // No server answered, or it answered with an error or something that is no update file:
    // that is a failed check, not news that this version is the latest.
    QDomDocument doc;
    if (!request || !statusOk(request->GetStatus()) || !ParseUpdateFile(request->GetResponseBody(), doc))
        return E_FAIL;
    const QDomElement root = doc.documentElement();
    if (Ref<IXmlNodeAble> op = query<IXmlNodeAble>(static_cast<IXmlAttrObject *>(this)))
        op->LoadFromXmlNode(root);
    if (auto digest = childText(root, QLatin1String(UpdateDigestElement)))
        sha256_ = NormalizeSha256(*digest);
    return 0;
}

bool TUpdateManager::IsNewerVersion()
{
    return program_ && ::zq::IsNewerVersion(version_, program_->GetVersion());
}

// The answer isn't looked at, and the result is 1 whether or not anything was posted, so callers
// can't learn from it if the log arrived.
int TUpdateManager::PostUpgradeLog()
{
    if (!program_)
        return 1;
    Ref<IWebSVRConnection> web = program_->GetWebConnection();
    if (!web)
        return 1;
    const QString body = Format(QStringLiteral("ProgramName=%0:s"), {UrlEncode(program_->GetCaption())}) +
                         Format(QStringLiteral("&ProgramVersion=%0:s"), {UrlEncode(program_->GetVersion())}) +
                         Format(QStringLiteral("&newVersion=%0:s"), {UrlEncode(version_)});
    const QString url = Format(QStringLiteral("http://%s/upgradeLog.asp"),
                               {TOption(program_->GetRegistryKey()).GetUpdateServer()});
    Guid jobId;
    web->PostAsync(
        url, body, [](const Ref<IHttpRequest> &, const Guid &) {}, tpNormal, jobId);
    return 1;
}

// Deletes the folder unless RunInstaller has handed it to the user; in that case only the hold on
// it is released, and the file and its name stay.
void TUpdateManager::dropDownload()
{
    if (folder_ && !handedOver_)
        folder_->remove();
    folder_.reset();
    if (!handedOver_)
        fileName_.clear();
}

bool TUpdateManager::PrepareInstallerFile()
{
    // Must run before handedOver_ is reset, otherwise an installer already handed to the user
    // would be deleted here.
    dropDownload();
    handedOver_ = false;
    // A fresh folder only this user can enter, so nobody can plant or swap the file.
    auto folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zq-update-XXXXXX"));
    if (!folder->isValid())
        return false;
    // Deletion is left to dropDownload, since the QTemporaryDir destructor would also remove a
    // folder the user still needs.
    folder->setAutoRemove(false);
    fileName_ = QDir(folder->path()).filePath(installerName(downloadUrl_));
    folder_ = std::move(folder);
    return true;
}

// Without a digest the check fails. Any failure drops the download, which empties folder_, so a
// later RunInstaller returns E_FAIL.
bool TUpdateManager::VerifyInstaller()
{
    bool ok = false;
    if (!sha256_.isEmpty() && !fileName_.isEmpty()) {
        QFile file(fileName_);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (file.open(QIODevice::ReadOnly) && hash.addData(&file))
            ok = QString::fromLatin1(hash.result().toHex()) == sha256_;
    }
    if (!ok)
        dropDownload();
    return ok;
}

HResult TUpdateManager::RunInstaller()
{
    if (!folder_ || fileName_.isEmpty() || !QFileInfo::exists(fileName_))
        return E_FAIL;
    // The installer is handed to the user, not started: its folder is opened.
    const QUrl url = QUrl::fromLocalFile(QFileInfo(fileName_).absolutePath());
    const bool opened = openUrl_ ? openUrl_(url) : QDesktopServices::openUrl(url);
    // Set even when the folder could not be opened, because the message below then tells the user
    // the path and the file has to outlive this object.
    handedOver_ = true;
    if (!opened && program_)
        program_->MessageBox(
            Format(QStringLiteral("升级程序已保存为%s"), {QDir::toNativeSeparators(fileName_)}),
            program_->GetCaption(), MB_ICONINFORMATION);
    // The quit is queued, so it runs from the event loop after this method has returned its
    // result; terminate_, when set, replaces it and is called at once.
    if (terminate_)
        terminate_();
    else if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
    return S_OK;
}

} // namespace zq
