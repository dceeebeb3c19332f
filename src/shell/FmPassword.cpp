/*
 * Asks for a new password twice, optionally together with the old one, and carries a change
 * through to the user's account element. One constructor builds both forms, and TFmChangePass is
 * the one with the old password box. OK, or Enter in the repeat box, leads through acChangOk_ to
 * ChangOk, which closes the dialog only when both entries match. The two free functions read the
 * boxes after Run reports acceptance; AskResetPassword hands the text back, while
 * ChangeLoginPassword applies it.
 */
#include "FmPassword.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "framework/comm/AccountBookHost.h"
#include "framework/comm/WidgetHelpers.h"
#include "framework/comm/Format.h"
#include "framework/comm/GlobalProgram.h"

namespace zq {

namespace {

// Falls back to the application title, so the dialog can also be opened without a program object.
QString passwordDialogTitle()
{
    return GlobalProgram ? GlobalProgram->GetCaption() : ApplicationTitleText();
}

const QString kPasswordCaption = QStringLiteral("修改密码");

} // namespace

std::function<int(TFmResetPass &dialog)> TFmResetPass::Runner;

TFmResetPass::TFmResetPass(QWidget *parent) : TFmResetPass(false, parent) {}

TFmResetPass::TFmResetPass(bool withOldPassword, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(Format(QStringLiteral("密码修改-%s"), {passwordDialogTitle()}));
    setModal(true);
    QFont f = font();
    // Families are tried in order, so the dialog's previous font is the last resort where the
    // first two are absent.
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), f.family()});
    f.setPixelSize(12);
    setFont(f);

    image_ = new QLabel(this);
    image_->setFixedSize(40, 40);
    image_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    const QStyle::StandardPixmap picture =
        withOldPassword ? QStyle::SP_ComputerIcon : QStyle::SP_DialogResetButton;
    image_->setPixmap(style()->standardIcon(picture).pixmap(32, 32));

    // The picture at the left, the caption and box pairs beside it, the buttons under the boxes.
    auto *rows = new QGridLayout;
    rows->setHorizontalSpacing(0);
    rows->setVerticalSpacing(10);
    rows->setColumnMinimumWidth(0, 90);
    rows->setColumnMinimumWidth(1, 170);
    int row = 0;
    // Advances row once, after both widgets are placed. With the old password the rows are 0 old,
    // 1 line, 2 new, 3 repeat; without it, new and repeat take 0 and 1. The buddy lets the
    // caption's shortcut letter focus the box.
    auto addRow = [this, rows, &row](const QString &caption) {
        auto *label = new QLabel(caption, this);
        QLineEdit *edit = newEdit();
        rows->addWidget(label, row, 0);
        rows->addWidget(edit, row++, 1);
        label->setBuddy(edit);
        return edit;
    };
    if (withOldPassword) {
        oldPass_ = addRow(QStringLiteral("原来密码(&O)"));
        auto *bevel = new QFrame(this);
        bevel->setFrameShape(QFrame::HLine);
        bevel->setFrameShadow(QFrame::Sunken);
        rows->addWidget(bevel, row++, 0, 1, 2);
    }
    passWrd_ = addRow(QStringLiteral("新密码(&N)"));
    rptPassWrd_ = addRow(QStringLiteral("重复密码(&R)"));

    acChangOk_ = new QAction(QStringLiteral("确定"), this);
    ok_ = new QPushButton(acChangOk_->text(), this);
    cancel_ = new QPushButton(QStringLiteral("取消(&C)"), this);
    // Enter confirms only from the repeated password, as that is the last box filled.
    ok_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    for (QPushButton *b : {ok_, cancel_}) {
        b->setFixedSize(80, 26);
        buttons->addWidget(b);
    }
    auto *boxes = new QVBoxLayout;
    boxes->setSpacing(12);
    boxes->addLayout(rows);
    boxes->addLayout(buttons);
    auto *form = new QHBoxLayout(this);
    form->setContentsMargins(16, 16, 20, 14);
    form->setSpacing(14);
    form->addWidget(image_, 0, Qt::AlignTop);
    form->addLayout(boxes);
    // As large as its boxes need, no larger.
    form->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok_, &QPushButton::clicked, acChangOk_, &QAction::trigger);
    connect(acChangOk_, &QAction::triggered, this, [this] { ChangOk(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Clicking the button instead of calling ChangOk keeps keyboard and mouse on one path.
    connect(rptPassWrd_, &QLineEdit::returnPressed, ok_, &QPushButton::click);

    (oldPass_ ? oldPass_ : passWrd_)->setFocus();
}

QLineEdit *TFmResetPass::newEdit()
{
    auto *edit = new QLineEdit(this);
    edit->setEchoMode(QLineEdit::Password);
    // Without the filter, eventFilter would not see the box's focus events and the box would keep
    // its text on entry.
    edit->installEventFilter(this);
    return edit;
}

bool TFmResetPass::eventFilter(QObject *watched, QEvent *event)
{
    // Entering a box starts it afresh: nobody edits a password he cannot see.
    if (event->type() == QEvent::FocusIn) {
        // The reason for the focus is not looked at, so a box is also cleared when its window
        // becomes active again.
        if (auto *edit = qobject_cast<QLineEdit *>(watched))
            edit->clear();
    }
    // The event is passed on and not consumed, so the box still takes the focus.
    return QDialog::eventFilter(watched, event);
}

// Returns whether the dialog was accepted. Two empty boxes match and are accepted; after a
// mismatch the dialog stays open.
bool TFmResetPass::ChangOk()
{
    // Compared exactly: the stored hash is of the text as typed, so a confirmation that differs
    // only in case would leave a password nobody typed twice.
    if (passWrd_->text() == rptPassWrd_->text()) {
        accept();
        return true;
    }
    AccountBookHost().MessageBox(QStringLiteral("密码不一致,请重新输入"), kPasswordCaption, MB_ICONWARNING);
    return false;
}

int TFmResetPass::Run()
{
    return Runner ? Runner(*this) : exec();
}

TFmChangePass::TFmChangePass(QWidget *parent) : TFmResetPass(true, parent) {}

// password is written only on acceptance, so a cancel leaves the caller's string unchanged.
bool AskResetPassword(QString &password)
{
    TFmResetPass dialog;
    if (dialog.Run() != QDialog::Accepted)
        return false;
    password = dialog.EPassWrd()->text();
    return true;
}

// A null user gives E_FAIL without a message and a cancel gives E_ABORT; otherwise the result is
// that of ChangePassword.
HResult ChangeLoginPassword(IAccountElement *user, QWidget *parent)
{
    if (!user)
        return E_FAIL;
    TFmChangePass dialog(parent);
    if (dialog.Run() != QDialog::Accepted)
        return E_ABORT;
    // S_FALSE is reported as a wrong old password. It counts as a success code in COM, so callers
    // must compare with S_OK. Codes other than the three handled below are returned without a
    // message.
    const HResult result = user->ChangePassword(dialog.EOldPass()->text(), dialog.EPassWrd()->text());
    if (result == E_FAIL)
        AccountBookHost().MessageBox(QStringLiteral("密码修改失败"), kPasswordCaption, MB_ICONWARNING);
    else if (result == S_OK)
        AccountBookHost().MessageBox(QStringLiteral("密码修改成功"), kPasswordCaption, MB_ICONINFORMATION);
    else if (result == S_FALSE)
        AccountBookHost().MessageBox(QStringLiteral("原有密码错误,密码修改操作取消"), kPasswordCaption,
                                     MB_ICONWARNING);
    return result;
}

} // namespace zq
