/*
 * Leads the user through three stacked pages: welcome, check and download, and ready to run. One
 * Next button triggers whichever action next_ holds, and the steps choose the following action
 * through setNext. The check reports through a progress object that points back weakly at the
 * dialog, while the download is watched from a local event loop, so clicks can arrive in the
 * middle of a step. The flags checking_ and downloading_ keep a step from starting twice;
 * cancelled_ asks running work to stop, and closed_ tells a step that the dialog is finished and
 * its pages must be left alone.
 */
#include "FmUpdateWizard.h"

#include <QAction>
#include <QCheckBox>
#include <QEventLoop>
#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "framework/comm/Format.h"

namespace zq {

namespace {

constexpr int kWizardWidth = 446;
constexpr int kWizardHeight = 326;
constexpr int kDownloadPollMs = 10;

// The values are the indexes in pages_, so they must follow the order of the addWidget calls in
// buildPages; back() and showPage() calculate and compare with them.
enum Page { PageFirst, PageMiddle, PageEnd };

QLabel *sidePicture(QWidget *parent)
{
    auto *picture = new QLabel(parent);
    picture->setFixedWidth(120);
    picture->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    picture->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                          "stop:0 #3a6ea5, stop:1 #a9c4e4);"));
    picture->setPixmap(parent->style()->standardIcon(QStyle::SP_BrowserReload).pixmap(48, 48));
    picture->setContentsMargins(0, 24, 0, 0);
    return picture;
}

} // namespace

// The wizard as the check's progress callback; the dialog may go first.
class TUpdateWizardProgress : public TInterfacedObject, public IProgressTaskCallback
{
    ZQ_INTERFACES(TInterfacedObject, IProgressTaskCallback)
public:
    explicit TUpdateWizardProgress(TFmUpdateWizard *form) : form_(form) {}

    // Clears the flag that EndTask or an earlier cancel left set; otherwise a retried check would
    // count as cancelled from its start.
    HResult BeginTask(const QString &) override
    {
        if (form_)
            form_->cancelled_ = false;
        return S_OK;
    }
    // A max below 2 means no usable total, and the bar then runs to 100: position 50 with max 0
    // shows 50 of 100. Position -1 means one step beyond the present value. The caps at INT_MAX
    // and at the top keep large 64-bit values within the int that the bar takes.
    HResult SetProgress(int64_t position, int64_t max, const QString &) override
    {
        if (form_) {
            const int top = max < 2 ? 100 : int(std::min<int64_t>(max, INT_MAX));
            const int at =
                position == -1 ? form_->progressBar1_->value() + 1 : int(std::min<int64_t>(position, top));
            form_->setBar(at, top);
        }
        return S_OK;
    }
    // Takes the count as a percentage: 250 shows as 100 and a negative count as 0.
    HResult SetCount(int64_t count, const QString &) override
    {
        if (form_)
            form_->setBar(int(std::clamp<int64_t>(count, 0, 100)), 100);
        return S_OK;
    }
    // Moves the bar on by one and starts over at 100, for work of unknown length: 42 becomes 43,
    // 99 becomes 0.
    HResult Step(const QString &) override
    {
        if (form_)
            form_->setBar((form_->progressBar1_->value() + 1) % 100, form_->progressBar1_->maximum());
        return S_OK;
    }
    // A dialog that is gone counts as cancelled, so work that still holds this object is told to
    // stop.
    bool IsCancelled() override { return !form_ || form_->cancelled_; }
    bool IsAvailable() override { return true; }
    // From here on IsCancelled() answers true until the next BeginTask, or until the download
    // clears the flag itself.
    HResult EndTask() override
    {
        if (form_)
            form_->cancelled_ = true;
        return S_OK;
    }
    QString className() const override { return QStringLiteral("TUpdateWizardProgress"); }

private:
    // Turns null when the dialog is destroyed, which is why the methods test it before each use; a
    // raw pointer would dangle if the callback were held longer than the dialog.
    QPointer<TFmUpdateWizard> form_;
};

// The window hints leave out the close button of the title bar. Escape still works and arrives in
// reject(), just as the Cancel button does.
TFmUpdateWizard::TFmUpdateWizard(IProgram *program, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), program_(program)
{
    setWindowTitle(QStringLiteral("升级向导"));
    setFixedSize(kWizardWidth, kWizardHeight);
    // Must come before the label, page and button calls below, which use the widgets and actions
    // made here.
    buildPages();
    manager_ = make<TUpdateManager>(program);
    progress_ = make<TUpdateWizardProgress>(this);
    const QString caption = program_ ? program_->GetCaption() : QString();
    label2_->setText(Format(QStringLiteral("该向导帮助你检查最新的%0:s，帮助你联机升级%0:s "), {caption}));
    showPage(PageFirst);
    setNext(acCheckNewVersion);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TFmUpdateWizard::~TFmUpdateWizard()
{
    cancelled_ = true;
}

int TFmUpdateWizard::Execute(IProgram *program, QWidget *parent)
{
    TFmUpdateWizard wizard(program, parent);
    return wizard.exec();
}

void TFmUpdateWizard::buildPages()
{
    // The actions come first because the buttons further down copy their texts and the connections
    // capture them.
    acBack = new QAction(QStringLiteral("< 上一步(&B)"), this);
    acCheckNewVersion = new QAction(QStringLiteral("下一步(&N)"), this);
    AcDownUpdateFile = new QAction(QStringLiteral("下载文件"), this);
    AcNoUpdateFinish = new QAction(QStringLiteral("完成"), this);
    acFinish = new QAction(QStringLiteral("运行"), this);
    connect(acBack, &QAction::triggered, this, [this] { back(); });
    connect(acCheckNewVersion, &QAction::triggered, this, [this] { checkNewVersion(); });
    connect(AcDownUpdateFile, &QAction::triggered, this, [this] { downUpdateFile(); });
    // Calls the base class directly: our own reject() would ask for confirmation when a newer
    // version is known, which can be the case here if its update information has no digest.
    connect(AcNoUpdateFinish, &QAction::triggered, this, [this] {
        closed_ = true;
        QDialog::reject();
    });
    connect(acFinish, &QAction::triggered, this, [this] { finish(); });
    // Carries a changed text or enabled state over to the Next button, but only for the action it
    // holds now; the others are read when setNext picks them.
    for (QAction *a : {acBack, acCheckNewVersion, AcDownUpdateFile, AcNoUpdateFinish, acFinish})
        connect(a, &QAction::changed, this, [this, a] {
            if (a == next_)
                setNext(a);
        });

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 8);
    pages_ = new QStackedWidget(this);
    outer->addWidget(pages_, 1);

    QFont bold = font();
    bold.setBold(true);
    QFont big = bold;
    big.setPointSizeF(bold.pointSizeF() * 1.3);

    // First page
    auto *first = new QWidget(pages_);
    first->setObjectName(QStringLiteral("First"));
    auto *firstRow = new QHBoxLayout(first);
    firstRow->setContentsMargins(0, 0, 12, 0);
    firstRow->addWidget(sidePicture(first));
    auto *firstText = new QVBoxLayout();
    auto *welcome = new QLabel(QStringLiteral("欢迎使用“升级”向导"), first);
    welcome->setFont(big);
    welcome->setWordWrap(true);
    label2_ = new QLabel(first);
    label2_->setObjectName(QStringLiteral("Label2"));
    label2_->setWordWrap(true);
    firstText->addSpacing(16);
    firstText->addWidget(welcome);
    firstText->addSpacing(12);
    firstText->addWidget(label2_);
    firstText->addStretch(1);
    firstText->addWidget(new QLabel(QStringLiteral("要继续,请单击下一步"), first));
    firstRow->addLayout(firstText, 1);
    pages_->addWidget(first);

    // Middle page
    auto *middle = new QWidget(pages_);
    middle->setObjectName(QStringLiteral("Middle"));
    auto *mid = new QVBoxLayout(middle);
    mid->setContentsMargins(12, 8, 12, 0);
    auto *header = new QLabel(QStringLiteral("获取程序最新版本"), middle);
    header->setFont(bold);
    mid->addWidget(header);
    auto *line = new QFrame(middle);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    mid->addWidget(line);
    lbGetVersionInfo_ = new QLabel(QStringLiteral("获取版本信息"), middle);
    lbGetVersionInfo_->setObjectName(QStringLiteral("LbGetVersionInfo"));
    lbDownLoad_ = new QLabel(QStringLiteral("下载升级程序"), middle);
    lbDownLoad_->setObjectName(QStringLiteral("LbDownLoad"));
    // Stays hidden until a check finds a newer version that has a digest.
    lbDownLoad_->setVisible(false);
    memo1_ = new QPlainTextEdit(QStringLiteral("获取版本信息中..."), middle);
    memo1_->setObjectName(QStringLiteral("Memo1"));
    memo1_->setReadOnly(true);
    progressBar1_ = new QProgressBar(middle);
    progressBar1_->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar1_->setRange(0, 100);
    progressBar1_->setValue(0);
    progressBar1_->setTextVisible(false);
    autoDownload_ = new QCheckBox(QStringLiteral("如果有新版本自动下载升级文件"), middle);
    autoDownload_->setObjectName(QStringLiteral("AcAutoDownloadUpdateFile"));
    // Read at the end of the check: while it is ticked, the download follows without another click
    // on Next.
    autoDownload_->setChecked(true);
    mid->addWidget(lbGetVersionInfo_);
    mid->addWidget(lbDownLoad_);
    mid->addWidget(memo1_, 1);
    mid->addWidget(progressBar1_);
    mid->addWidget(autoDownload_);
    pages_->addWidget(middle);

    // End page
    auto *end = new QWidget(pages_);
    end->setObjectName(QStringLiteral("End"));
    auto *endRow = new QHBoxLayout(end);
    endRow->setContentsMargins(0, 0, 12, 0);
    endRow->addWidget(sidePicture(end));
    auto *done = new QLabel(QStringLiteral("程序下载成功，点击运行按钮执行升级程序。"), end);
    done->setWordWrap(true);
    done->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    endRow->addWidget(done, 1);
    pages_->addWidget(end);

    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    outer->addWidget(rule);
    auto *buttons = new QHBoxLayout();
    buttons->setContentsMargins(12, 0, 12, 0);
    buttons->addStretch(1);
    btBack_ = new QPushButton(this);
    btBack_->setObjectName(QStringLiteral("BtBack"));
    btNext_ = new QPushButton(this);
    btNext_->setObjectName(QStringLiteral("BtNext"));
    btNext_->setDefault(true);
    btCancel_ = new QPushButton(QStringLiteral("取消"), this);
    btCancel_->setObjectName(QStringLiteral("BtCancel"));
    buttons->addWidget(btBack_);
    buttons->addWidget(btNext_);
    buttons->addSpacing(8);
    buttons->addWidget(btCancel_);
    outer->addLayout(buttons);
    // The signal reports only later changes, so the first text is copied by hand. The enabled
    // state follows when the constructor's showPage(PageFirst) disables the action.
    btBack_->setText(acBack->text());
    connect(acBack, &QAction::changed, this, [this] {
        btBack_->setText(acBack->text());
        btBack_->setEnabled(acBack->isEnabled());
    });
    // Real clicks take the same public methods as driven runs, so both pass the same enabled
    // tests.
    connect(btBack_, &QPushButton::clicked, this, [this] { ClickBack(); });
    connect(btNext_, &QPushButton::clicked, this, [this] { ClickNext(); });
    connect(btCancel_, &QPushButton::clicked, this, [this] { reject(); });
}

QString TFmUpdateWizard::CurrentPageName() const
{
    return pages_->currentWidget()->objectName();
}

IProgressTaskCallback *TFmUpdateWizard::Progress() const
{
    return progress_.get();
}

void TFmUpdateWizard::setNext(QAction *action)
{
    next_ = action;
    btNext_->setText(action->text());
    btNext_->setEnabled(action->isEnabled());
}

void TFmUpdateWizard::showPage(int index)
{
    pages_->setCurrentIndex(index);
    acBack->setEnabled(index > PageFirst);
}

// The maximum is set first because QProgressBar ignores a value outside its range. The value is
// clamped for the same reason: 150 with max 100 shows as 100.
void TFmUpdateWizard::setBar(int position, int max)
{
    progressBar1_->setMaximum(max);
    progressBar1_->setValue(std::clamp(position, 0, max));
}

void TFmUpdateWizard::ClickNext()
{
    if (next_ && next_->isEnabled())
        next_->trigger();
}

void TFmUpdateWizard::ClickBack()
{
    if (acBack->isEnabled())
        acBack->trigger();
}

// Only the page changes; next_ and what the check found stay as they are.
void TFmUpdateWizard::back()
{
    if (pages_->currentIndex() > PageFirst)
        showPage(pages_->currentIndex() - 1);
}

void TFmUpdateWizard::checkNewVersion()
{
    if (checking_ || downloading_)
        return;
    checking_ = true;
    showPage(PageMiddle);
    // Has to follow showPage, which enables Back for this page. It stays disabled until showPage
    // is called again.
    acBack->setEnabled(false);
    memo1_->setPlainText(QStringLiteral("查询新版本..."));
    // The asterisk marks the step in progress; it moves to the download label once there is
    // something to fetch.
    lbGetVersionInfo_->setText(QStringLiteral("*获取版本信息"));
    const int result = manager_->LoadUpdateInfo(progress_.get());
    // Cleared before anything else, because downUpdateFile() may be called at the end of this
    // method and returns at once while checking_ is set.
    checking_ = false;
    // The user may have closed the wizard during the check; its result no longer matters then.
    if (closed_)
        return;
    // Any result other than 0 is shown as a failed connection, and the same action stays on the
    // button as a retry.
    if (result != 0) {
        lbDownLoad_->setVisible(false);
        lbDownLoad_->setText(QStringLiteral("下载升级程序"));
        memo1_->setPlainText(QStringLiteral("连接升级服务器失败"));
        acCheckNewVersion->setText(QStringLiteral("重试(&R)"));
        setNext(acCheckNewVersion);
        return;
    }
    lbGetVersionInfo_->setText(QStringLiteral("获取版本信息"));
    if (!manager_->IsNewerVersion()) {
        memo1_->setPlainText(QStringLiteral("该版本已是最新版本"));
        setNext(AcNoUpdateFinish);
        return;
    }
    // From now on reject() asks before it closes. The log is posted as soon as the newer version
    // is found, before any download, and so again after a repeated check that finds one.
    newerKnown_ = true;
    manager_->PostUpgradeLog();
    memo1_->setPlainText(manager_->Description());
    if (!manager_->HasDigest()) {
        // Without a digest nothing could tell a genuine installer from a changed one.
        memo1_->appendPlainText(
            QStringLiteral("\n升级信息中没有升级程序的SHA-256校验值，无法确认升级程序完好，不能下载。"));
        setNext(AcNoUpdateFinish);
        return;
    }
    lbDownLoad_->setText(QStringLiteral("*下载升级程序"));
    lbDownLoad_->setVisible(true);
    if (autoDownload_->isChecked())
        downUpdateFile();
    else
        setNext(AcDownUpdateFile);
}

void TFmUpdateWizard::downUpdateFile()
{
    if (checking_ || downloading_)
        return;
    Ref<IWebSVRConnection> web = program_ ? program_->GetWebConnection() : Ref<IWebSVRConnection>();
    // Shared with the transfer: the poll below reads its position, total and completion, and
    // writes Done to ask for a stop.
    auto status = std::make_shared<TDownloadStatus>();
    bool transferred = false;
    // If the connection, the digest or the prepared file is missing, the transfer is skipped,
    // transferred stays false and the method ends in the error message with a retry.
    if (web && manager_->HasDigest() && manager_->PrepareInstallerFile()) {
        downloading_ = true;
        // EndTask sets this flag at the end of a check; left set, the first poll would stop the
        // download straight away.
        cancelled_ = false;
        web->DownloadFile(manager_->DownloadUrl(), manager_->InstallerFileName(), status, tpNormal);
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(kDownloadPollMs);
        // Cancelling only sets Done. The loop goes on until the transfer reports Completed, so
        // this method does not move on while the transfer is still at work.
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (cancelled_)
                status->Done = true; // the download stops and stores nothing
            if (status->Completed) {
                loop.quit();
                return;
            }
            // Shows a percentage when the size is known: 300 of 1200 gives 25. Without a size the
            // raw position is shown, held at 100.
            setBar(int(status->Max < 2 ? std::min<qint64>(status->Position, 100)
                                       : status->Position * 100 / status->Max),
                   100);
        });
        poll.start();
        // A transfer that already completed inside DownloadFile needs no loop.
        if (!status->Completed)
            loop.exec();
        downloading_ = false;
        transferred = !status->Failed;
    }
    if (closed_)
        return; // the manager drops the file
    setBar(0, 100);
    // Called after a failed transfer too; the End page needs both a complete transfer and a
    // matching digest.
    const bool verified = manager_->VerifyInstaller();
    if (transferred && verified) {
        showPage(PageEnd);
        setNext(acFinish);
        return;
    }
    const QString title = QStringLiteral("升级程序下载错误");
    QString text = title;
    // Only a complete transfer with the wrong digest gets this extra line, so the user can tell it
    // from a broken connection.
    if (transferred)
        text += QStringLiteral("\r\n下载的文件与升级信息中的SHA-256校验值不符，已删除。");
    if (program_)
        program_->MessageBox(text, title, 0);
    AcDownUpdateFile->setText(QStringLiteral("重试(&R)"));
    setNext(AcDownUpdateFile);
}

// Nothing is marked closed until the installer has been started, so after a failure the wizard
// stays usable and offers the download again.
void TFmUpdateWizard::finish()
{
    if (manager_->RunInstaller() != S_OK) {
        // The file went away since it was checked: fetch it again.
        if (program_)
            program_->MessageBox(QStringLiteral("升级程序下载错误"), QStringLiteral("升级程序下载错误"), 0);
        showPage(PageMiddle);
        AcDownUpdateFile->setText(QStringLiteral("重试(&R)"));
        setNext(AcDownUpdateFile);
        return;
    }
    closed_ = true;
    accept();
}

void TFmUpdateWizard::reject()
{
    // Once closed by any route, further calls do nothing, so the question below is not asked
    // again.
    if (closed_)
        return;
    // Asks only when there is an upgrade to give up; any answer but OK keeps the wizard open and
    // the running work untouched.
    if (newerKnown_ && program_ &&
        program_->MessageBox(QStringLiteral("确认取消本次升级?"), QStringLiteral("在线升级"), 33) != IDOK)
        return;
    // Both flags are set before closing: the download poll turns cancelled_ into a stop request,
    // and closed_ makes a step that is still running return without changing pages or showing
    // errors.
    cancelled_ = true;
    closed_ = true;
    QDialog::reject();
}

} // namespace zq
