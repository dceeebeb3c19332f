#pragma once
// The short-message page of the task panel: customers chosen as recipients, the message with
// its length, the gateway's account (enterprise ID, user name, masked password) for users who
// may set it, and sending through the gateway over HTTP(S) with its answer as a balloon.
//
// The gateway answers a number first: 0 or more means it took the message (the rest is its
// remark), a negative number is its error code followed by the reason. Only such an answer,
// come whole, counts as sent; anything else is shown as a failure with the gateway's text.
#include <functional>

#include <QWidget>

#include "framework/comm/ProgramIntf.h"
#include "framework/comm/WebConnection.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zq {

class TElementListEdit;

class TFrmSmsPage : public QWidget
{
public:
    // window answers the main window the page works for (null when none).
    explicit TFrmSmsPage(std::function<Ref<IAccountBookWindow>()> window, QWidget *parent = nullptr);

    TElementListEdit *ELinkManList() const { return recipients_; }
    QPushButton *AcAddCust() const { return addCust_; }
    QPushButton *AcClearCust() const { return clearCust_; }
    QPlainTextEdit *EGSMTxt() const { return text_; }
    QLabel *LNum() const { return count_; }
    QPushButton *AcSendSMS() const { return send_; }
    QWidget *PlSMSOption() const { return optionPanel_; }
    QPushButton *AcViewSmsOption() const { return viewOption_; }
    QLineEdit *ECorpID() const { return corpId_; }
    QLineEdit *EUserName() const { return userName_; }
    QLineEdit *EPassWrd() const { return password_; }
    QLineEdit *EGateway() const { return gateway_; }
    // Whether the channel settings are shown (the button unchecked).
    bool IsOptionOpen() const;

    // "%d 个字符,估计 %d 条短信 " for n characters.
    static QString CountText(int characters);
    // The form body the gateway reads; every value URL-encoded from its GBK bytes.
    static QString RequestBody(const QString &corpId, const QString &userName, const QString &password,
                               const QString &numbers, const QString &message);
    // The gateway's sending page for a base address ("http://" assumed without a scheme).
    static QString SendUrl(const QString &gateway);
    // Whether the gateway took the message: its whole answer, blanks around it aside, is a count of
    // decimal digits (a count >= 0 without a sign).
    static bool GatewayAccepted(const QString &answer);
    // The gateway's text for a balloon: trimmed, and past MaxAnswerShown characters cut with
    // a note of its full length.
    static QString AnswerForBalloon(const QString &answer);
    static constexpr int MaxAnswerShown = 200;
    // How long a send waits for the gateway's whole answer.
    static constexpr int DefaultSendTimeLimitMs = 30000;
    void SetSendTimeLimit(int ms) { sendTimeLimitMs_ = ms; }

    void AddCustomers();
    void ClearCustomers();
    void ToggleOption();
    // Checks the page, then posts the message and waits for the gateway under a progress
    // window that can stop the wait; the answer comes as a balloon of the main window. False
    // when a check stopped it (with a balloon at the control).
    bool Send();

private:
    Ref<ISqlAccountBookElement> book() const;
    bool hasRight(int bit) const;
    void setOptionOpen(bool open);
    // A balloon at the box when GBK cannot carry its text (the gateway would get "?").
    bool refuseOutsideGbk(QWidget *box, const QString &label, const QString &text, bool secret);
    void answered(const Ref<IHttpRequest> &request, bool cancelled, bool timedOut);

    std::function<Ref<IAccountBookWindow>()> window_;
    TElementListEdit *recipients_;
    QPushButton *addCust_;
    QPushButton *clearCust_;
    QPlainTextEdit *text_;
    QLabel *count_;
    QPushButton *send_;
    QWidget *optionPanel_;
    QWidget *optionFields_;
    QPushButton *viewOption_;
    QLineEdit *corpId_;
    QLineEdit *userName_;
    QLineEdit *password_;
    QLineEdit *gateway_;
    int sendTimeLimitMs_ = DefaultSendTimeLimitMs;
};

} // namespace zq
