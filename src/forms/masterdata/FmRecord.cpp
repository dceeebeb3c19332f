/*
 * Runs the master-data dialogs and gives the record forms their common frame. A derived form puts
 * its controls into Body, fills them on loading and is then run for edit or for a new record; OK
 * closes it when its Validate passes, and the run turns the dialog's result into a result code. A
 * runner set for the process replaces the modal loop for these dialogs. Key handling is installed
 * separately by WatchKeys, once the controls exist.
 */
#include "FmRecord.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "masterdata/MasterRecord.h"
#include "masterdata/MyCompany.h"
#include "framework/comm/Conversation.h"
#include "framework/comm/GlobalProgram.h"
#include "framework/comm/OpenBookFiles.h"
#include "widgets/WindowPlace.h"

namespace zq {

namespace {

// Shared by all dialogs run through RunMasterDialog and empty until one is set, which means a
// modal run.
TDialogRunner &recordDialogRunner()
{
    static TDialogRunner r;
    return r;
}

} // namespace

const char *const PictureFileFilter =
    "All (*.jpg *.jpeg *.bmp *.ico *.emf *.wmf *.gif);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;"
    "Bitmaps (*.bmp);;Icons (*.ico);;Enhanced Metafiles (*.emf);;Metafiles (*.wmf);;gif (*.gif)";

void SetMasterDialogRunner(TDialogRunner r)
{
    recordDialogRunner() = std::move(r);
}

bool RunMasterDialog(QDialog &dialog)
{
    // What the command said before (a record not saved that brings the form back) comes first.
    ShowNoticesBeforeAWindow();
    // A form can be run more than once. Without this, a runner that returns without closing the
    // dialog would leave the OK of the previous run as the answer.
    dialog.setResult(QDialog::Rejected);
    if (const TDialogRunner &r = recordDialogRunner()) {
        dialog.show();
        // Lets the show and layout events be handled before the runner starts sending keys and
        // clicks.
        QApplication::processEvents();
        r(dialog);
        dialog.hide();
    } else {
        dialog.exec();
    }
    return dialog.result() == QDialog::Accepted;
}

TFmRecord::TFmRecord(const QString &caption, const QString &continueText, QWidget *parent)
    : TEditDialog(parent)
{
    setWindowTitle(caption);
    resize(660, 453);
    KeepWindowPlace(this, QStringLiteral("Record.") + caption);
    auto *layout = new QVBoxLayout(this);
    Body = new QVBoxLayout;
    layout->addLayout(Body);
    LComments = new QLabel(QStringLiteral("备注"), this);
    LComments->setObjectName(QStringLiteral("LComments"));
    EComments = new QPlainTextEdit(this);
    EComments->setObjectName(QStringLiteral("EComments"));
    EComments->setTabChangesFocus(true);
    LComments->setBuddy(EComments);
    layout->addWidget(LComments);
    layout->addWidget(EComments, 1);
    auto *foot = new QHBoxLayout;
    CbContinue = new QCheckBox(continueText, this);
    // Ticking "continue" is no change to the record, so it must not bring up the question asked on
    // cancelling.
    changes_.Ignore(CbContinue);
    CbContinue->setObjectName(QStringLiteral("cbContinue"));
    BOption = new QToolButton(this);
    BOption->setObjectName(QStringLiteral("BOption"));
    BOption->setText(QStringLiteral(">>"));
    BOption->setAutoRaise(true);
    BOption->setVisible(false);
    BtOK = new QPushButton(QStringLiteral("确定"), this);
    BtOK->setObjectName(QStringLiteral("BtOK"));
    BtCancel = new QPushButton(QStringLiteral("取消"), this);
    BtCancel->setObjectName(QStringLiteral("BtCancel"));
    // In a QDialog, push buttons are auto-default, and Enter in a box would press one of them;
    // here Enter moves on to the next control.
    for (QPushButton *b : {BtOK, BtCancel})
        b->setAutoDefault(false);
    foot->addWidget(CbContinue);
    foot->addWidget(BOption);
    foot->addStretch(1);
    foot->addWidget(BtOK);
    foot->addWidget(BtCancel);
    layout->addLayout(foot);

    connect(BtOK, &QPushButton::clicked, this, [this] { OkClicked(); });
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(CbContinue, &QCheckBox::toggled, this,
            [this](bool on) { BOption->setVisible(on && OffersHoldMenu); });
    connect(BOption, &QToolButton::clicked, this, [this] {
        // The menu is built anew at each click, so its items show the present state, and it
        // deletes itself when closed.
        auto *menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("PpmHold"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        FillHoldMenu(menu);
        menu->popup(BOption->mapToGlobal(QPoint(0, BOption->height())));
    });
}

TFmRecord::~TFmRecord() = default;

int TFmRecord::run(bool isNew)
{
    CbContinue->setVisible(isNew);
    BOption->setVisible(isNew && CbContinue->isChecked() && OffersHoldMenu);
    ModeChanged(isNew);
    BalloonTitle.clear();
    BalloonText.clear();
    // Marked last, after the record has been loaded and ModeChanged has adjusted the form, so that
    // the program's own filling does not count as the user's changes.
    changes_.Mark();
    if (!RunMasterDialog(*this))
        return erCancelled;
    // The tick counts for a new record alone: it may still be set from an earlier run while the
    // box is hidden for an edit.
    return isNew && CbContinue->isChecked() ? erSavedAndNew : erSaved;
}

void TFmRecord::OkClicked()
{
    BalloonTitle.clear();
    BalloonText.clear();
    if (Validate())
        accept();
}

// Esc and the close box also end up here in QDialog. When MayClose says no, the dialog stays
// visible and the closing is dropped.
void TFmRecord::reject()
{
    if (changes_.MayClose())
        QDialog::reject();
}

// The texts are kept before anything is shown, so they can be read even when there is no
// GlobalProgram to draw the balloon. The control may be null as far as the focus is concerned.
void TFmRecord::ShowBalloon(QWidget *control, const QString &title, const QString &text)
{
    BalloonTitle = title;
    BalloonText = text;
    if (control)
        control->setFocus();
    if (GlobalProgram)
        GlobalProgram->ShowControlBalloon(control, title, text);
}

QPushButton *TFmRecord::FlatButton(const QString &caption)
{
    auto *b = new QPushButton(caption, this);
    b->setFlat(true);
    b->setAutoDefault(false);
    // Clicking such a button leaves the focus in the box being edited, and the keys that walk the
    // controls pass it by.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

void TFmRecord::ChoosePicture(QLineEdit *target)
{
    const QString file =
        QFileDialog::getOpenFileName(this, QString(), target->text(), QString::fromLatin1(PictureFileFilter));
    // A refused file is reported and the target keeps its text; so it does when the user cancels,
    // which gives an empty name.
    if (const QString refusal = OpenBookFileRefusal(file); !refusal.isEmpty()) {
        if (GlobalProgram)
            GlobalProgram->MessageBox(refusal, windowTitle(), MB_ICONWARNING);
        return;
    }
    if (!file.isEmpty())
        target->setText(file);
}

void TFmRecord::WatchKeys()
{
    for (QWidget *w : findChildren<QWidget *>()) {
        // Multi-line boxes keep Enter and the arrows; buttons keep Enter.
        if (qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w->parentWidget()) ||
            qobject_cast<QPushButton *>(w) || qobject_cast<QToolButton *>(w))
            continue;
        if (w->focusPolicy() & Qt::TabFocus)
            w->installEventFilter(this);
    }
}

bool TFmRecord::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int k = key->key();
        // With Ctrl or Alt the key goes through, so Alt+Down still opens a combo box. Shift is not
        // excluded: Shift+Enter moves on as well.
        if ((k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Down || k == Qt::Key_Up) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            if (k == Qt::Key_Up)
                focusPreviousChild();
            else
                focusNextChild();
            // The key is used up, so a watched combo box or radio button does not also change its
            // choice on Up or Down.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zq
