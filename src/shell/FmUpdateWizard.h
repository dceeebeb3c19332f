#pragma once
// The update wizard: checks the update server again, shows what is new, reports the upgrade,
// downloads the installer, verifies it against the digest of the update file and hands it to
// the user. Its steps are public so that they can be driven without showing the dialog.
#include <memory>

#include <QDialog>

#include "UpdateManager.h"
#include "framework/comm/LifeIntf.h"
#include "framework/comm/ProgramIntf.h"

class QAction;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace zq {

class TUpdateWizardProgress;

class TFmUpdateWizard : public QDialog
{
public:
    explicit TFmUpdateWizard(IProgram *program, QWidget *parent = nullptr);
    ~TFmUpdateWizard() override;

    // Runs the wizard modally; the dialog's result (Accepted after "运行").
    static int Execute(IProgram *program, QWidget *parent = nullptr);

    // "First", "Middle" or "End".
    QString CurrentPageName() const;
    // Presses the next / back button (whatever action it has now); cancel is reject().
    void ClickNext();
    void ClickBack();
    void reject() override;

    // Progress of the check: the bar and the cancel flag.
    IProgressTaskCallback *Progress() const;
    bool IsCancelled() const { return cancelled_; }
    // Closed by cancel, "完成" or "运行".
    bool IsClosed() const { return closed_; }

    TUpdateManager *Manager() const { return manager_.get(); }
    QLabel *Label2() const { return label2_; }
    QLabel *LbGetVersionInfo() const { return lbGetVersionInfo_; }
    QLabel *LbDownLoad() const { return lbDownLoad_; }
    QPlainTextEdit *Memo1() const { return memo1_; }
    QProgressBar *ProgressBar1() const { return progressBar1_; }
    QCheckBox *AutoDownloadBox() const { return autoDownload_; }
    QPushButton *BtNext() const { return btNext_; }
    QPushButton *BtBack() const { return btBack_; }
    QPushButton *BtCancel() const { return btCancel_; }

    QAction *acBack = nullptr;
    QAction *acCheckNewVersion = nullptr;
    QAction *AcDownUpdateFile = nullptr;
    QAction *AcNoUpdateFinish = nullptr;
    QAction *acFinish = nullptr;

private:
    friend class TUpdateWizardProgress;

    void buildPages();
    void setNext(QAction *action);
    void showPage(int index);
    void checkNewVersion();
    void downUpdateFile();
    void finish();
    void back();
    void setBar(int position, int max);

    Ref<IProgram> program_;
    Ref<TUpdateManager> manager_;
    Ref<TUpdateWizardProgress> progress_;
    QStackedWidget *pages_ = nullptr;
    QLabel *label2_ = nullptr;
    QLabel *lbGetVersionInfo_ = nullptr;
    QLabel *lbDownLoad_ = nullptr;
    QPlainTextEdit *memo1_ = nullptr;
    QProgressBar *progressBar1_ = nullptr;
    QCheckBox *autoDownload_ = nullptr;
    QPushButton *btBack_ = nullptr;
    QPushButton *btNext_ = nullptr;
    QPushButton *btCancel_ = nullptr;
    QAction *next_ = nullptr;
    bool cancelled_ = false;
    bool closed_ = false;
    bool checking_ = false;
    bool downloading_ = false;
    bool newerKnown_ = false;
};

} // namespace zq
