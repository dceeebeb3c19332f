#pragma once
// Asks for the password of a server role when the server wants one, and whether to keep it in
// the user's own password file (otherwise it is kept in memory for this run only).
#include <functional>

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zq {

class TFmServerPassword : public QDialog
{
public:
    // refused: the password sent before was refused, which the dialog says.
    TFmServerPassword(const QString &server, const QString &database, const QString &role, bool refused,
                      QWidget *parent = nullptr);

    QLabel *LbPrompt() const { return prompt_; }
    QLineEdit *EPassWrd() const { return password_; }
    QCheckBox *ERemember() const { return remember_; }
    QPushButton *BtOk() const { return ok_; }

    // Shows the dialog modally (exec() when not set); tests fill the boxes instead.
    static std::function<int(TFmServerPassword &dialog)> Runner;
    int Run();

private:
    QLabel *prompt_;
    QLineEdit *password_;
    QCheckBox *remember_;
    QPushButton *ok_;
};

} // namespace zq
