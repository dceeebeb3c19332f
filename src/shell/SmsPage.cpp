/*
 * Lets a user write one text message, pick customers as its recipients and send it through an HTTP
 * gateway, with the outcome shown in a balloon. Send is a chain of checks that end the attempt
 * with false; when they pass, it builds the form body, posts it under a time limit and hands the
 * request to answered, which sorts the outcome. Two right bits of the logged-in user steer the
 * page: bit 0 for sending, bit 1 for the channel settings. The main window is asked for at the
 * time of use, so without one there is no book, no right and no place for the answer.
 */
#include "SmsPage.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "DeadlineProgress.h"
#include "Option.h"
#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/Format.h"
#include "framework/comm/GlobalProgram.h"
#include "framework/comm/MasterDataIntf.h"
#include "framework/comm/TextUtils.h"
#include "widgets/FolderView.h"

namespace zq {

namespace {

// Without a program object the text is not shown, but the checks that call this still stop the
// send.
void balloon(QWidget *control, const QString &title, const QString &text)
{
    if (GlobalProgram)
        GlobalProgram->ShowControlBalloon(control, title, text);
}

} // namespace

// The window comes as a function, not a pointer: the page can be built before a main window exists
// and follows a later change of it.
TFrmSmsPage::TFrmSmsPage(std::function<Ref<IAccountBookWindow>()> window, QWidget *parent)
    : QWidget(parent), window_(std::move(window))
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("联系人:")));
    auto *recipientsRow = new QHBoxLayout;
    recipients_ = new TElementListEdit;
    recipients_->setObjectName(QStringLiteral("ELinkManList"));
    recipientsRow->addWidget(recipients_, 1);
    auto *recipientButtons = new QVBoxLayout;
    addCust_ = new QPushButton(QStringLiteral("联系人+"));
    clearCust_ = new QPushButton(QStringLiteral(">>"));
    clearCust_->setToolTip(QStringLiteral("清空联系人"));
    recipientButtons->addWidget(addCust_);
    recipientButtons->addWidget(clearCust_);
    recipientButtons->addStretch(1);
    recipientsRow->addLayout(recipientButtons);
    layout->addLayout(recipientsRow);

    auto *msg = new QWidget;
    msg->setObjectName(QStringLiteral("plMsg"));
    auto *msgLayout = new QVBoxLayout(msg);
    msgLayout->setContentsMargins(0, 4, 0, 0);
    auto *msgHead = new QHBoxLayout;
    msgHead->addWidget(new QLabel(QStringLiteral("短信内容:")));
    // An untouched box sends no textChanged, so the text for length 0 is set by hand.
    count_ = new QLabel(CountText(0));
    msgHead->addStretch(1);
    msgHead->addWidget(count_);
    msgLayout->addLayout(msgHead);
    text_ = new QPlainTextEdit;
    text_->setObjectName(QStringLiteral("EGSMTxt"));
    msgLayout->addWidget(text_, 1);
    layout->addWidget(msg, 1);

    optionPanel_ = new QWidget;
    optionPanel_->setObjectName(QStringLiteral("PlSMSOption"));
    auto *optionLayout = new QVBoxLayout(optionPanel_);
    optionLayout->setContentsMargins(0, 0, 0, 0);
    viewOption_ = new QPushButton(QStringLiteral("企业短信通道设置>>"));
    viewOption_->setCheckable(true);
    // Checked stands for closed. This start state has to match the hidden optionFields_ below,
    // because IsOptionOpen reads the button and not the fields.
    viewOption_->setChecked(true);
    viewOption_->setFlat(true);
    optionLayout->addWidget(viewOption_);
    optionFields_ = new QWidget;
    auto *form = new QFormLayout(optionFields_);
    form->setContentsMargins(0, 0, 0, 0);
    corpId_ = new QLineEdit;
    userName_ = new QLineEdit;
    password_ = new QLineEdit;
    password_->setEchoMode(QLineEdit::Password);
    // The box starts with the stored gateway, or with the built-in one when there is no options
    // object.
    gateway_ =
        new QLineEdit(GlobalOption ? GlobalOption->GetSmsGateway() : QString::fromLatin1(DefaultSmsGateway));
    form->addRow(QStringLiteral("企业ID"), corpId_);
    form->addRow(QStringLiteral("用户名"), userName_);
    form->addRow(QStringLiteral("密码"), password_);
    form->addRow(QStringLiteral("短信网关"), gateway_);
    optionLayout->addWidget(optionFields_);
    optionFields_->hide();
    layout->addWidget(optionPanel_);

    auto *sendRow = new QHBoxLayout;
    sendRow->addStretch(1);
    send_ = new QPushButton(QStringLiteral("发送"));
    sendRow->addWidget(send_);
    layout->addLayout(sendRow);

    // size() counts UTF-16 units, so a character outside the basic plane, such as many emoji,
    // counts as two.
    connect(text_, &QPlainTextEdit::textChanged, this,
            [this] { count_->setText(CountText(int(text_->toPlainText().size()))); });
    connect(addCust_, &QPushButton::clicked, this, [this] { AddCustomers(); });
    connect(clearCust_, &QPushButton::clicked, this, [this] { ClearCustomers(); });
    connect(viewOption_, &QPushButton::clicked, this, [this] { ToggleOption(); });
    connect(send_, &QPushButton::clicked, this, [this] { Send(); });
    // The gateway is a setting of the machine; the account stays in the boxes for this session.
    connect(gateway_, &QLineEdit::editingFinished, this, [this] {
        // A blank box is not stored, so the options keep their previous address.
        if (GlobalOption && !gateway_->text().trimmed().isEmpty())
            GlobalOption->SetSmsGateway(gateway_->text().trimmed());
    });
}

// The estimate is an integer division by 64 plus one: 0 characters give 1 message, 130 give 130 /
// 64 + 1 = 3.
QString TFrmSmsPage::CountText(int characters)
{
    return Format(QStringLiteral("%d 个字符,估计 %d 条短信 "), {characters, characters / 64 + 1});
}

// The values are encoded one by one before they are joined, so an "&" or "=" typed into the
// message or password cannot end its field early. The phone numbers arrive already joined and are
// encoded as a single value.
QString TFrmSmsPage::RequestBody(const QString &corpId, const QString &userName, const QString &password,
                                 const QString &numbers, const QString &message)
{
    return QStringLiteral("CorpID=") + UrlEncode(corpId) + QStringLiteral("&LoginName=") +
           UrlEncode(userName) + QStringLiteral("&passwd=") + UrlEncode(password) +
           QStringLiteral("&send_no=") + UrlEncode(numbers) + QStringLiteral("&msg=") + UrlEncode(message) +
           QStringLiteral("&RetMsg=") + UrlEncode(QStringLiteral("0"));
}

QString TFrmSmsPage::SendUrl(const QString &gateway)
{
    QString base = gateway.trimmed();
    if (!base.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !base.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        base = QStringLiteral("http://") + base;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/SDK/Sms_Send.asp");
}

Ref<ISqlAccountBookElement> TFrmSmsPage::book() const
{
    Ref<IAccountBookWindow> window = window_ ? window_() : Ref<IAccountBookWindow>();
    return window ? window->GetAccountBook() : Ref<ISqlAccountBookElement>();
}

// False when there is no window, book or logged-in user. The user is looked up at each call, so a
// change of book or login counts from the next click on.
bool TFrmSmsPage::hasRight(int bit) const
{
    Ref<ISqlAccountBookElement> b = book();
    Ref<IAccountElement> user = b ? b->GetLoginUser() : Ref<IAccountElement>();
    return user && user->HasRight(GUID_SmsAuthority, bit);
}

bool TFrmSmsPage::IsOptionOpen() const
{
    return !viewOption_->isChecked();
}

// Sets the button, its caption and the fields together, so that they cannot disagree. setChecked
// does not emit clicked, so ToggleOption is not entered again from here.
void TFrmSmsPage::setOptionOpen(bool open)
{
    viewOption_->setChecked(!open);
    viewOption_->setText(open ? QStringLiteral("企业短信通道设置<<") : QStringLiteral("企业短信通道设置>>"));
    optionFields_->setVisible(open);
}

void TFrmSmsPage::ToggleOption()
{
    // The button has turned its own state over; only a user who may set the channel sees
    // the panel change.
    if (!hasRight(1)) {
        // Undoes the flip made by the click; otherwise IsOptionOpen would report an open panel
        // while its fields are still hidden.
        viewOption_->setChecked(!viewOption_->isChecked());
        return;
    }
    // The button already holds its new state: a click on the closed panel leaves it unchecked,
    // which gives setOptionOpen(true).
    setOptionOpen(!viewOption_->isChecked());
}

// The list stays as it is when there is no book or program object, when the customer node cannot
// be resolved, or when the selection returns nothing.
void TFrmSmsPage::AddCustomers()
{
    Ref<ISqlAccountBookElement> b = book();
    if (!b || !GlobalProgram)
        return;
    Ref<IInterface> customers = b->ResolvePath(GUID_ModuleCustomer.toString());
    if (!customers)
        return;
    if (Ref<IInterfaceList> chosen = GlobalProgram->SelectElements(customers.get(), QString()))
        recipients_->AddElements(chosen.get());
}

void TFrmSmsPage::ClearCustomers()
{
    recipients_->ClearElements();
}

// True means that the post was made and the wait for it is over, not that the gateway took the
// message; that is told by the balloon from answered.
bool TFrmSmsPage::Send()
{
    if (!recipients_->HasElements()) {
        balloon(recipients_, QStringLiteral("必录项"),
                Format(QStringLiteral("[%s]不能为空。\r\n点击 %s... 标签按钮可进行选择输入。"),
                       {QStringLiteral("联系人"), QStringLiteral("联系人+")}));
        return false;
    }
    if (text_->toPlainText().isEmpty()) {
        balloon(text_, QStringLiteral("必录项"), QStringLiteral("请输入短信内容"));
        return false;
    }
    if (hasRight(1)) {
        // The balloons below point at boxes inside this panel, so it has to be open before they
        // are shown.
        if (!IsOptionOpen())
            setOptionOpen(true);
        if (corpId_->text().isEmpty()) {
            balloon(corpId_, QStringLiteral("数据无效"), QStringLiteral("请输入短信企业ID"));
            return false;
        }
        if (userName_->text().isEmpty()) {
            balloon(userName_, QStringLiteral("数据无效"), QStringLiteral("请输入用户名"));
            return false;
        }
        if (password_->text().isEmpty()) {
            balloon(password_, QStringLiteral("数据无效"), QStringLiteral("请输入密码"));
            return false;
        }
    }
    // Bit 0 is tested apart from bit 1: a user who may set the channel but not send passes the
    // account checks and is stopped here.
    if (!hasRight(0)) {
        balloon(text_, QStringLiteral("权限不足"), QStringLiteral("没有发送短信权限"));
        return false;
    }
    // Chosen elements that are no customers, or have a blank phone, are left out without a
    // message. Of three customers with one phone missing, two numbers are sent; the send is
    // refused when none is left.
    QStringList numbers;
    Ref<IInterfaceList> chosen = recipients_->Elements();
    for (int i = 0; chosen && i < chosen->GetCount(); ++i)
        if (Ref<ICustomerElement> customer = query<ICustomerElement>(chosen->Get(i))) {
            const QString phone = customer->GetPhone().trimmed();
            if (!phone.isEmpty())
                numbers << phone;
        }
    // A message to nobody would still be charged by some gateways.
    if (numbers.isEmpty()) {
        balloon(recipients_, QStringLiteral("数据无效"), QStringLiteral("所选的联系人都没有电话号码"));
        return false;
    }
    // GBK has no bytes for some characters: the gateway would get "?" in their place.
    if (refuseOutsideGbk(corpId_, QStringLiteral("企业ID"), corpId_->text(), false) ||
        refuseOutsideGbk(userName_, QStringLiteral("用户名"), userName_->text(), false) ||
        refuseOutsideGbk(password_, QStringLiteral("密码"), password_->text(), true) ||
        refuseOutsideGbk(recipients_, QStringLiteral("联系人电话"), numbers.join(QString()), false) ||
        refuseOutsideGbk(text_, QStringLiteral("短信内容"), text_->toPlainText(), false))
        return false;
    Ref<IWebSVRConnection> web = GlobalProgram ? GlobalProgram->GetWebConnection() : Ref<IWebSVRConnection>();
    if (!web)
        return false;
    const QString body = RequestBody(corpId_->text(), userName_->text(), password_->text(),
                                     numbers.join(QLatin1Char(';')), text_->toPlainText());
    // The page may be destroyed while the post waits; the pointer then turns null and answered is
    // not called on a dead object.
    QPointer<TFrmSmsPage> self(this);
    Ref<IProgressTaskCallback> progress = GlobalProgram->NewProgressCallback();
    // Post is given this object in place of the plain callback, so the time limit applies while
    // the callback still serves the progress display and the user's stop.
    auto deadline = make<TDeadlineProgress>(progress.get(), sendTimeLimitMs_);
    Ref<IHttpRequest> request;
    deadline->BeginTask(QStringLiteral("发送短信"));
    web->Post(SendUrl(gateway_->text()), body, deadline.get(), request);
    // Read before the progress window goes with the task.
    const bool stopped = web->GetAborted() && request;
    // A stop that the user did not ask for is put down to the time limit, so cancelled and
    // timedOut are not both true in answered.
    const bool byUser = stopped && progress && progress->IsCancelled();
    deadline->EndTask();
    if (self)
        answered(request, byUser, stopped && !byUser);
    return true;
}

// Returns true when the text is refused. Send joins these calls with ||, so the first refused box
// shows its balloon and the later ones are not examined.
bool TFrmSmsPage::refuseOutsideGbk(QWidget *box, const QString &label, const QString &text, bool secret)
{
    const QString ch = FirstCharOutsideGbk(text);
    if (ch.isEmpty())
        return false;
    // A password's characters are not shown, not even the one that cannot go.
    balloon(
        box, QStringLiteral("数据无效"),
        secret
            ? Format(QStringLiteral("%s中有短信通道不能传送的字符,请改用字母、数字或常用符号。"), {label})
            : Format(QStringLiteral("%s中的字符“%s”短信通道不能传送,请删去或改写后再发送。"), {label, ch}));
    return true;
}

// " 12\r\n" and "0" are accepted; "", "-3", "+1" and "12 ok" are not.
bool TFrmSmsPage::GatewayAccepted(const QString &answer)
{
    // The gateway answers the number of messages it took, or a negative code; a number followed by
    // anything ("0 ERROR account locked") or a signed zero is no acceptance.
    static const QRegularExpression count(QStringLiteral("^[0-9]+$"));
    return count.match(answer.trimmed()).hasMatch();
}

// The length is taken after trimming: 200 characters are shown whole, 250 are cut to the first 200
// with a note saying 250. An empty answer gets a text of its own, so the balloon is not blank.
QString TFrmSmsPage::AnswerForBalloon(const QString &answer)
{
    const QString text = answer.trimmed();
    if (text.isEmpty())
        return QStringLiteral("(短信网关没有回复内容)");
    if (text.size() <= MaxAnswerShown)
        return text;
    return text.left(MaxAnswerShown) + Format(QStringLiteral("…(回复共 %d 个字符)"), {int(text.size())});
}

// The order of the tests matters. Cancel and timeout come first, since a stopped request says
// nothing reliable about its status; then the status, the size limit and completeness, and the
// text last.
void TFrmSmsPage::answered(const Ref<IHttpRequest> &request, bool cancelled, bool timedOut)
{
    Ref<IAccountBookWindow> window = window_ ? window_() : Ref<IAccountBookWindow>();
    if (!window)
        return;
    const QString failed = QStringLiteral("手机短信发送错误");
    // Added where the request may have reached the gateway although no full answer came back, so
    // that the user does not simply send again and pay twice.
    const QString unsure = QStringLiteral("\r\n短信可能已经发出,请向短信通道查询后再决定是否重发。");
    if (cancelled) {
        window->ShowBalloon(QStringLiteral("发送已停止"),
                            QStringLiteral("已停止等待短信网关的回复。") + unsure, 2);
        return;
    }
    if (timedOut) {
        window->ShowBalloon(
            failed,
            Format(QStringLiteral("短信网关在 %d 秒内没有回复完毕,已停止等待。"), {sendTimeLimitMs_ / 1000}) +
                unsure,
            2);
        return;
    }
    // A missing request is treated like one without a status, and both end in the network message.
    const int status = request ? request->GetStatus() : 0;
    if (status == 0) {
        window->ShowBalloon(QStringLiteral("发送失败"),
                            QStringLiteral("请检查你的网络连接是否正常\r\n如是否有网卡等"), 2);
        return;
    }
    // This value lies outside the 200 to 299 range, so it has to be tested before the range check,
    // which would give it the general text.
    if (status == 12007) {
        window->ShowBalloon(failed, QStringLiteral("请检查是否拥有合法的企业ID号"), 2);
        return;
    }
    if (status < 200 || status > 299) {
        window->ShowBalloon(
            failed, QStringLiteral("请检查是否拥有合法的企业ID号等\r\n错误号:") + QString::number(status), 2);
        return;
    }
    // request is not null from here on, because a null one had status 0 and returned above. The
    // limit is tested before completeness so that a reply cut off at the limit is not reported as
    // a broken connection.
    if (request->IsOverLimit()) {
        window->ShowBalloon(failed,
                            Format(QStringLiteral("短信网关的回复超过 %d KB,已停止读取。"),
                                   {int(TWebSVRConnection::DefaultAnswerLimit / 1024)}) +
                                unsure,
                            2);
        return;
    }
    if (!request->IsComplete()) {
        window->ShowBalloon(failed, QStringLiteral("短信网关的回复没有收全,连接已中断。") + unsure, 2);
        return;
    }
    // Reached with a complete answer of status 2xx. A reply such as "0 ERROR", broken off after
    // its first digit, would otherwise look like an accepted count.
    const QString answer = request->GetResponseText();
    if (GatewayAccepted(answer))
        window->ShowBalloon(QStringLiteral("手机短信发送成功"), AnswerForBalloon(answer), 1);
    else
        window->ShowBalloon(failed, QStringLiteral("短信网关回复:") + AnswerForBalloon(answer), 2);
}

} // namespace zq
