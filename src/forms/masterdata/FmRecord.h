#pragma once
// What the master-data dialogs share: how a shown dialog is run (modally, or by a test's runner),
// and for the edit forms the frame every record form has: the remarks, "continue with a new
// one" with its keep menu, 确定 and 取消, the balloon of a failed check, the open-file dialog of
// a picture, and the keys: Enter and Down move to the next control and Up to the previous one,
// except in a multi-line box, which keeps its keys.
#include <functional>

#include <QDialog>

#include "widgets/EditDialog.h"
#include "widgets/FormChanges.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace zq {

// How the master-data dialogs run once shown: tests drive them with keys and clicks and close
// them through their own buttons. Without a runner a dialog runs modally.
using TDialogRunner = std::function<void(QDialog &dialog)>;
void SetMasterDialogRunner(TDialogRunner runner);
// Shows the dialog until it is closed; true when it closed with OK.
bool RunMasterDialog(QDialog &dialog);

// The files a record's picture may be.
extern const char *const PictureFileFilter;

class TFmRecord : public TEditDialog
{
public:
    TFmRecord(const QString &caption, const QString &continueText, QWidget *parent = nullptr);
    ~TFmRecord() override;

    int ShowForEdit() override { return run(false); }
    int ShowForNew() override { return run(true); }

    // 确定: the form's checks; the dialog closes only when they pass.
    void OkClicked();
    // 取消, Esc and the close box: a form with changes asks before they are given up.
    void reject() override;

    // The last balloon the checks showed (title, text), for the tests.
    QString BalloonTitle, BalloonText;
    void ShowBalloon(QWidget *control, const QString &title, const QString &text);

    QLabel *LComments;
    QPlainTextEdit *EComments;
    QCheckBox *CbContinue;
    QToolButton *BOption;
    QPushButton *BtOK;
    QPushButton *BtCancel;

protected:
    // The form's own checks; false leaves it open (it has told the user why).
    virtual bool Validate() = 0;
    // The items of the keep menu; none leaves the menu empty.
    virtual void FillHoldMenu(QMenu *menu) = 0;
    // New entry or edit: the form shows what differs.
    virtual void ModeChanged(bool isNew) { (void)isNew; }
    // Whether ">>" offers a keep menu beside "continue with a new one".
    bool OffersHoldMenu = true;

    // The body of the form, above the remarks.
    QVBoxLayout *Body;
    // A flat button standing for a label.
    QPushButton *FlatButton(const QString &caption);
    // The open-file dialog of a picture; the chosen file goes into target.
    void ChoosePicture(QLineEdit *target);
    // Watches the keys of every control made so far (called once the form is built).
    void WatchKeys();
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int run(bool isNew);
    TFormChanges changes_{this};
};

} // namespace zq
