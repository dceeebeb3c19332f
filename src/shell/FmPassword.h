#pragma once
// The two small password dialogs: a reset by an administrator (new password twice) and the
// logged-in user's own change (old password once, new password twice).
#include <functional>

#include <QDialog>

#include "framework/comm/ProgramIntf.h"

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zq {

// The reset dialog; the change dialog adds the old password above it.
class TFmResetPass : public QDialog
{
public:
    explicit TFmResetPass(QWidget *parent = nullptr);

    QLineEdit *EPassWrd() const { return passWrd_; }
    QLineEdit *ERptPassWrd() const { return rptPassWrd_; }
    QPushButton *BtOk() const { return ok_; }
    QPushButton *BtCancel() const { return cancel_; }
    QLabel *Image1() const { return image_; }

    // Closes with OK when both entries hold exactly the same text; otherwise says so and stays.
    bool ChangOk();

    // Shows a prepared dialog modally and answers its result (exec() when not set); tests and
    // scripted runs fill the boxes and press the buttons instead.
    static std::function<int(TFmResetPass &dialog)> Runner;
    int Run();

protected:
    explicit TFmResetPass(bool withOldPassword, QWidget *parent);
    bool eventFilter(QObject *watched, QEvent *event) override;
    QLineEdit *oldPass_ = nullptr;

private:
    QLineEdit *newEdit();
    QLineEdit *passWrd_;
    QLineEdit *rptPassWrd_;
    QPushButton *ok_;
    QPushButton *cancel_;
    QAction *acChangOk_;
    QLabel *image_;
};

class TFmChangePass : public TFmResetPass
{
public:
    explicit TFmChangePass(QWidget *parent = nullptr);
    QLineEdit *EOldPass() const { return oldPass_; }
};

// The reset's question: true and the new password when the dialog closed with OK.
bool AskResetPassword(QString &password);

// The logged-in user's change of his own password, reported with its messages: the result of
// IAccountElement::ChangePassword, or E_ABORT without a change when the dialog is cancelled.
HResult ChangeLoginPassword(IAccountElement *user, QWidget *parent = nullptr);

} // namespace zq
