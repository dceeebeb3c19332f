/*
 * Puts up a modal prompt for the password of a server role, with a masked edit and a box for
 * keeping the password. The dialog only collects input: it neither connects nor stores anything,
 * so the caller reads the edit and the box once Run() has answered Accepted. An empty password is
 * not held back here.
 */
#include "FmServerPassword.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "accountbook/ServerLogin.h"
#include "framework/comm/WidgetHelpers.h"
#include "framework/comm/Format.h"

namespace zq {

// One hook for all dialogs of this class: it stays set until it is cleared, and as long as it is
// set Run() never shows a window.
std::function<int(TFmServerPassword &dialog)> TFmServerPassword::Runner;

TFmServerPassword::TFmServerPassword(const QString &server, const QString &database, const QString &role,
                                     bool refused, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(Format(QStringLiteral("连接服务器-%s"), {ApplicationTitleText()}));
    auto *layout = new QVBoxLayout(this);
    QString text = Format(QStringLiteral("服务器 %0:s 上的帐套 %1:s 要求输入角色 %2:s 的密码。"),
                          {server, database, role});
    // The refusal goes in front on its own line, so the prompt still names server, database and
    // role.
    if (refused)
        text = QStringLiteral("角色或密码不正确,请重新输入。\n") + text;
    prompt_ = new QLabel(text);
    prompt_->setWordWrap(true);
    layout->addWidget(prompt_);
    auto *form = new QFormLayout;
    password_ = new QLineEdit;
    password_->setEchoMode(QLineEdit::Password);
    password_->setObjectName(QStringLiteral("EPassWrd"));
    form->addRow(QStringLiteral("密码(&P):"), password_);
    layout->addLayout(form);
    remember_ = new QCheckBox(Format(
        QStringLiteral("记住密码(保存在本机本用户的密码文件 %s 中,只有本人可读)"), {PasswordFilePath()}));
    remember_->setObjectName(QStringLiteral("ERemember"));
    layout->addWidget(remember_);
    auto *note = new QLabel(QStringLiteral("不记住时,密码只在本次运行期间保留在内存中。"));
    note->setWordWrap(true);
    layout->addWidget(note);
    auto *buttons = new QDialogButtonBox;
    ok_ = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    // Makes Enter in the password box act as OK.
    ok_->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(420, sizeHint().height());
    password_->setFocus();
}

int TFmServerPassword::Run()
{
    return Runner ? Runner(*this) : exec();
}

} // namespace zq
