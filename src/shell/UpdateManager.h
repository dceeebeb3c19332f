#pragma once
// Online update: the update file on the update server, the background check that announces a
// newer version, and the manager behind the update wizard (check, upgrade log, download).
//
// The update file is XML with the root "root" and the children Version, UpdateDate,
// Description, DownloadUrl, DescHtmlUrl and Sha256 (the SHA-256 digest of the installer, 64 hex
// digits). A downloaded installer is kept only when its digest matches; it is never started by
// the program: its folder is opened for the user.
#include <functional>
#include <memory>

#include <QByteArray>
#include <QDomDocument>
#include <QString>
#include <QUrl>

#include "framework/comm/IdleTask.h"
#include "framework/comm/LifeIntf.h"
#include "framework/comm/RowIntf.h"
#include "framework/comm/ProgramIntf.h"
#include "framework/comm/UniqueElement.h"
#include "framework/comm/WebConnection.h"

class QTemporaryDir;

namespace zq {

class TTagXmlOp;

// Longest texts kept of the update file.
inline constexpr int UpdateVersionMaxLength = 40;
inline constexpr int UpdateDescriptionMaxLength = 255;
// The name of the digest element in the update file.
inline constexpr const char *UpdateDigestElement = "Sha256";

// Whether remote names a newer version than local: numerically when both read as numbers
// (decimal separator of the user's locale), else by ordinal text order.
bool IsNewerVersion(const QString &remote, const QString &local);

// Parses an update file strictly: well-formed XML of at most 64 KiB, no document type, the
// root named "root" and a non-empty Version. False (and a null document) otherwise.
bool ParseUpdateFile(const QByteArray &body, QDomDocument &doc);

// The digest in normalised form (lower-case hex), empty when it is not 64 hex digits.
QString NormalizeSha256(const QString &text);

// Checks once per start, in idle steps, whether the update server offers a newer version and
// announces it with a pop-up notice whose link opens the update wizard. The controller is the
// program object; the task lives on its count.
class TIdleUpdate : public TIdleAdviseSink
{
public:
    explicit TIdleUpdate(IInterface *controller, TTickSource ticks = {});
    ~TIdleUpdate() override;

    int DoStep(int state) override;
    QString GetName() override;
    bool IsNewerVersion();
    // The answer to the request for the update file (main thread).
    void UpdateInfoReceived(const Ref<IHttpRequest> &request, const Guid &jobId);

    // Whether the machine has a network connection; by default the web connection's view.
    void SetOnlineProbe(std::function<bool()> probe) { onlineProbe_ = std::move(probe); }

    QString RemoteVersion() const { return version_; }
    QString Description() const { return description_; }
    QString DownloadUrl() const { return downloadUrl_; }
    bool Received() const { return received_; }
    bool Waiting() const { return waiting_; }
    // Tick before which a failed server is not asked again; 0 when none is pending.
    uint32_t RetryTick() const { return retryPending_ ? retryAt_ : 0; }

    // A server that failed is asked again only after this pause, doubled on every further
    // failure up to the longest one; an answer that does not come in time counts as failed.
    static constexpr uint32_t FirstRetryPauseMs = 2 * 60 * 1000;
    static constexpr uint32_t LongestRetryPauseMs = 60 * 60 * 1000;
    static constexpr uint32_t AnswerTimeLimitMs = 60 * 1000;

    QString className() const override { return QStringLiteral("TIdleUpdate"); }

private:
    Ref<IProgram> program();
    bool online();
    void failed(uint32_t now);

    TTickSource ticks_;
    std::function<bool()> onlineProbe_;
    std::shared_ptr<bool> alive_;
    QString version_;
    QString description_;
    QString downloadUrl_;
    Guid jobId_;
    uint32_t sentAt_ = 0;
    uint32_t retryAt_ = 0;
    uint32_t retryPause_ = FirstRetryPauseMs;
    bool retryPending_ = false;
    bool received_ = false;
    bool waiting_ = false;
};

// The update wizard's record of the offered version, with the check, the upgrade log, the
// download target and its verification.
class TUpdateManager : public TAggregateParentUniqueElement, public IXmlAttrObject
{
    ZQ_FORWARD_IINTERFACE(TAggregateParentUniqueElement)
public:
    explicit TUpdateManager(IProgram *program);

    // ---- IXmlAttrObject: Version, UpdateDate, Description, DownloadUrl, DescHtmlUrl.
    QString GetTagName() override { return QStringLiteral("Programupdate"); }
    QString GetAttrName(int index) override;
    QVariant GetAttrValue(int index) override;
    void SetAttrValue(int index, const QVariant &value) override;
    int GetAttrCount() override { return 5; }

    // Reads the update file: 0 when the server answered with a readable update file, 1 when
    // the request was cancelled, timed out or the machine is offline, E_FAIL when no server
    // answered or the answer was an error or no update file.
    int LoadUpdateInfo(IProgressTaskCallback *progress);
    bool IsNewerVersion();
    // Reports the upgrade to the server in the background; the answer is ignored.
    int PostUpgradeLog();

    // Whether the update file named a usable installer digest.
    bool HasDigest() const { return !sha256_.isEmpty(); }
    // Makes a fresh private folder and the installer's name in it; false when that failed.
    bool PrepareInstallerFile();
    // Compares the downloaded file with the digest; a file that does not match is deleted.
    bool VerifyInstaller();
    // Hands the verified installer to the user (opens its folder) and ends the program.
    HResult RunInstaller();

    QString Version() const { return version_; }
    QString UpdateDate() const { return updateDate_; }
    QString Description() const { return description_; }
    QString DownloadUrl() const { return downloadUrl_; }
    QString DescHtmlUrl() const { return descHtmlUrl_; }
    QString Sha256() const { return sha256_; }
    QString InstallerFileName() const { return fileName_; }

    // The longest a check waits for the update file.
    void SetTimeLimit(int ms) { timeLimitMs_ = ms; }
    static constexpr int DefaultTimeLimitMs = 30000;
    // Replaceable desktop calls: opening a folder, ending the program.
    void SetOpenUrl(std::function<bool(const QUrl &)> open) { openUrl_ = std::move(open); }
    void SetTerminate(std::function<void()> terminate) { terminate_ = std::move(terminate); }

    QString className() const override { return QStringLiteral("TUpdateManager"); }

protected:
    ~TUpdateManager() override;
    bool getInterface(const Guid &iid, void **out) override;

private:
    void dropDownload();

    Ref<IProgram> program_;
    std::unique_ptr<TTagXmlOp> tagOp_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::function<bool(const QUrl &)> openUrl_;
    std::function<void()> terminate_;
    QString version_;
    QString updateDate_;
    QString description_;
    QString downloadUrl_;
    QString descHtmlUrl_;
    QString sha256_;
    QString fileName_;
    int timeLimitMs_ = DefaultTimeLimitMs;
    bool handedOver_ = false;
};

} // namespace zq
