/*
 * Builds the options dialog and moves its values between the controls and a TOption object held by
 * reference. The constructor only creates the tabs with default choices, so LoadFromOptions has to
 * run before the dialog is used, or Apply would store those defaults over the real settings. OK
 * and the apply button both go through Apply, which checks the connection page before it writes.
 * The chosen kind of account book, file or server, decides which half of that page is shown,
 * stored and tested. The tests and the update check are handed to callbacks set from outside.
 */
#include "FmOption.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "KestromaProgram.h"
#include "framework/comm/AccountBookIntf.h"
#include "Option.h"
#include "framework/comm/Format.h"
#include "framework/comm/GlobalProgram.h"

namespace zq {

namespace {

// libpq's SSL modes with what each means to an office.
struct SslModeEntry
{
    // The libpq keyword, carried as the combo box item's data. It is what gets stored and looked
    // up again, so it must stay spelled as libpq expects.
    const char *mode;
    const char16_t *text;
};
// The option holds the keyword and not the position, so reordering the rows leaves stored settings
// valid. The "prefer" row has to remain, since LoadFromOptions falls back to it.
constexpr SslModeEntry kSslModes[] = {
    {"disable", u"disable - 不加密"},
    {"allow", u"allow - 服务器要求时才加密"},
    {"prefer", u"prefer - 能加密就加密(默认)"},
    {"require", u"require - 必须加密,不验证服务器证书"},
    {"verify-ca", u"verify-ca - 必须加密,验证证书由办公室的根证书签发"},
    {"verify-full", u"verify-full - 必须加密,验证证书和服务器名称(办公室有证书时用)"},
};

const QString kFileFilter = QStringLiteral("配件进销存数据库(*.wdb);;所有文件(*.*)");

// Does nothing without a program object, so callers still have to return their failure and cannot
// count on the user having seen a message.
void balloon(QWidget *control, const QString &title, const QString &text)
{
    if (GlobalProgram)
        GlobalProgram->ShowControlBalloon(control, title, text);
}

} // namespace

// Static, so a function set here stays in effect for later dialogs until it is cleared.
std::function<QString(QWidget *parent, const QString &current)> TFmOption::ChooseFile;
std::function<int(TFmOption &dialog)> TFmOption::Runner;

// The options object must outlive the dialog, as only a reference to it is kept.
TFmOption::TFmOption(TOption &options, QWidget *parent) : QDialog(parent), options_(options)
{
    // Named after the command that opens it, 工具 > 选项.
    setWindowTitle(QStringLiteral("选项"));
    resize(498, 437);
    auto *layout = new QVBoxLayout(this);
    pages_ = new QTabWidget;
    // This page has to stay at index 0, because Apply switches to that index before it points at a
    // missing server or role.
    pages_->addTab(buildConnectionPage(), QStringLiteral("连接"));
    pages_->addTab(buildUpdatePage(), QStringLiteral("在线升级"));
    pages_->addTab(buildPrintPage(), QStringLiteral("打印设置"));
    layout->addWidget(pages_, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ok_ = new QPushButton(QStringLiteral("确定"));
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("取消"));
    apply_ = new QPushButton(QStringLiteral("应用(&A)"));
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addWidget(apply_);
    layout->addLayout(buttons);
    // A missing entry leaves the dialog open, with the balloon at its control.
    connect(ok_, &QPushButton::clicked, this, [this] {
        if (Apply())
            accept();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // The result can be ignored: the dialog stays open either way and Apply has already raised the
    // balloon. Values stored this way are not taken back by a later cancel.
    connect(apply_, &QPushButton::clicked, this, [this] { Apply(); });
}

QWidget *TFmOption::buildConnectionPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *kind = new QGroupBox(QStringLiteral("帐套"));
    auto *kindLayout = new QHBoxLayout(kind);
    fileBook_ = new QRadioButton(QStringLiteral("文件型帐套"));
    serverBook_ = new QRadioButton(QStringLiteral("服务器帐套"));
    // Radio buttons exclude each other within one parent, so this pair in its own group box is
    // independent of the verification pair below.
    fileBook_->setChecked(true);
    kindLayout->addWidget(fileBook_);
    kindLayout->addWidget(serverBook_);
    layout->addWidget(kind);

    notebook_ = new QStackedWidget;
    // Page "File".
    auto *filePage = new QWidget;
    filePage->setObjectName(QStringLiteral("File"));
    auto *fileLayout = new QVBoxLayout(filePage);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    auto *fileGroup = new QGroupBox(QStringLiteral("本地帐套文件"));
    auto *fileGroupLayout = new QVBoxLayout(fileGroup);
    auto *fileRow = new QHBoxLayout;
    fileName_ = new QLineEdit;
    selectFile_ = new QPushButton(QStringLiteral("选择"));
    fileRow->addWidget(fileName_, 1);
    fileRow->addWidget(selectFile_);
    fileGroupLayout->addLayout(fileRow);
    auto *fileButtons = new QHBoxLayout;
    fileOption_ = new QPushButton(QStringLiteral("帐套文件属性"));
    fileLocation_ = new QPushButton(QStringLiteral("定位帐套文件所在文件夹"));
    fileButtons->addWidget(fileOption_);
    fileButtons->addWidget(fileLocation_);
    fileButtons->addStretch(1);
    fileGroupLayout->addLayout(fileButtons);
    fileLayout->addWidget(fileGroup);
    fileLayout->addStretch(1);
    // Added first, so the file page is index 0 and the server page 1; the toggled handler and
    // LoadFromOptions rely on this order.
    notebook_->addWidget(filePage);

    // Page "Server".
    auto *serverPage = new QWidget;
    serverPage->setObjectName(QStringLiteral("Server"));
    auto *serverLayout = new QVBoxLayout(serverPage);
    serverLayout->setContentsMargins(0, 0, 0, 0);
    auto *form = new QFormLayout;
    server_ = new QLineEdit;
    server_->setPlaceholderText(QStringLiteral("例如 192.168.1.10 或 db.office.lan:5432"));
    database_ = new QLineEdit;
    database_->setPlaceholderText(QStringLiteral("za10Data"));
    role_ = new QLineEdit;
    form->addRow(QStringLiteral("服务器IP或名称:"), server_);
    form->addRow(QStringLiteral("数据库:"), database_);
    form->addRow(QStringLiteral("登录角色:"), role_);
    serverLayout->addLayout(form);
    auto *verify = new QGroupBox(QStringLiteral("服务器验证方式"));
    auto *verifyLayout = new QHBoxLayout(verify);
    verifyRole_ = new QRadioButton(QStringLiteral("Quendrix验证(角色和密码)"));
    verifySystem_ = new QRadioButton(QStringLiteral("系统身份验证(本机登录用户)"));
    verifyRole_->setChecked(true);
    verifyLayout->addWidget(verifyRole_);
    verifyLayout->addWidget(verifySystem_);
    serverLayout->addWidget(verify);
    auto *sslForm = new QFormLayout;
    sslMode_ = new QComboBox;
    for (const SslModeEntry &e : kSslModes)
        sslMode_->addItem(QString::fromUtf16(e.text), QString::fromLatin1(e.mode));
    sslForm->addRow(QStringLiteral("SSL 模式:"), sslMode_);
    auto *certRow = new QHBoxLayout;
    sslRootCert_ = new QLineEdit;
    sslRootCert_->setPlaceholderText(QStringLiteral("~/.postgresql/root.crt"));
    auto *chooseCert = new QPushButton(QStringLiteral("选择"));
    certRow->addWidget(sslRootCert_, 1);
    certRow->addWidget(chooseCert);
    sslForm->addRow(QStringLiteral("根证书文件:"), certRow);
    serverLayout->addLayout(sslForm);
    auto *note = new QLabel(QStringLiteral("密码在登录时输入,是否记住由您选择;选项中不保存密码。"));
    note->setWordWrap(true);
    serverLayout->addWidget(note);
    serverLayout->addStretch(1);
    notebook_->addWidget(serverPage);
    layout->addWidget(notebook_, 1);

    auto *testRow = new QHBoxLayout;
    testRow->addStretch(1);
    testServer_ = new QPushButton(QStringLiteral("测试(&T)"));
    testRow->addWidget(testServer_);
    layout->addLayout(testRow);

    // Watching one button is enough: choosing the server book unchecks fileBook_, which emits
    // toggled(false) and selects page 1.
    connect(fileBook_, &QRadioButton::toggled, this,
            [this](bool on) { notebook_->setCurrentIndex(on ? 0 : 1); });
    connect(selectFile_, &QPushButton::clicked, this, [this] { selectFile(); });
    connect(fileOption_, &QPushButton::clicked, this, [this] { showFileProperties(); });
    connect(fileLocation_, &QPushButton::clicked, this, [this] { openFileLocation(); });
    connect(testServer_, &QPushButton::clicked, this, [this] { testServer(); });
    connect(chooseCert, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("打开"), sslRootCert_->text(),
                                                          QStringLiteral("证书(*.crt *.pem);;所有文件(*.*)"));
        // A cancelled dialog returns an empty string, which must not wipe the path already
        // entered.
        if (!file.isEmpty())
            sslRootCert_->setText(file);
    });
    return page;
}

QWidget *TFmOption::buildUpdatePage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("升级服务器:")));
    updateServer_ = new QLineEdit;
    layout->addWidget(updateServer_);
    autoCheck_ = new QCheckBox(QStringLiteral("自动检查软件的最新版本"));
    layout->addWidget(autoCheck_);
    testUpdate_ = new QPushButton(QStringLiteral("检查程序最新版本"));
    auto *row = new QHBoxLayout;
    row->addWidget(testUpdate_);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
    // The callback is looked up at the click, so it may be assigned after construction; without
    // one the button does nothing.
    connect(testUpdate_, &QPushButton::clicked, this, [this] {
        if (OnCheckUpdate)
            OnCheckUpdate();
    });
    return page;
}

QWidget *TFmOption::buildPrintPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *style = new QGroupBox(QStringLiteral("凭证打印格式"));
    auto *styleLayout = new QVBoxLayout(style);
    printList_ = new QRadioButton(QStringLiteral("配件清单格式"));
    printPage_ = new QRadioButton(QStringLiteral("所见所得格式"));
    printList_->setChecked(true);
    styleLayout->addWidget(printList_);
    styleLayout->addWidget(printPage_);
    layout->addWidget(style);
    auto *options = new QGroupBox(QStringLiteral("打印选项"));
    auto *optionsLayout = new QVBoxLayout(options);
    printFoot_ = new QCheckBox(QStringLiteral("打印页脚"));
    printPageSum_ = new QCheckBox(QStringLiteral("打印各页小计"));
    optionsLayout->addWidget(printFoot_);
    optionsLayout->addWidget(printPageSum_);
    layout->addWidget(options);
    layout->addStretch(1);
    return page;
}

void TFmOption::LoadFromOptions()
{
    const QString unc = options_.GetDefaultUNC();
    static const QString jet = QStringLiteral("JET4:"), srv = QStringLiteral("SRV:");
    // Text before the marker is dropped: in "JET4:/data/a.wdb" it is found at 0, and mid(5) leaves
    // "/data/a.wdb". The file marker is tried first and wins if both occur. With neither, the book
    // kind and the name boxes stay as they were.
    if (const int at = int(unc.indexOf(jet)); at >= 0) {
        fileName_->setText(unc.mid(at + jet.size()));
        fileBook_->setChecked(true);
    } else if (const int s = int(unc.indexOf(srv)); s >= 0) {
        QString server, database;
        const QString rest = unc.mid(s + srv.size());
        // Split at the first bar: "db.office.lan:5432|za10Data" gives server "db.office.lan:5432",
        // port included, and database "za10Data". Without a bar the whole rest is the server and
        // the database box is emptied.
        const int bar = int(rest.indexOf(QLatin1Char('|')));
        server = bar < 0 ? rest : rest.left(bar);
        database = bar < 0 ? QString() : rest.mid(bar + 1);
        server_->setText(server);
        database_->setText(database);
        serverBook_->setChecked(true);
    }
    // Loaded for a file book too, so the values are there when the user switches to the server
    // page. Only verify type 1 selects system verification; any other value selects the role.
    role_->setText(options_.GetSqlUser());
    (options_.GetVerifyType() == 1 ? verifySystem_ : verifyRole_)->setChecked(true);
    // findData returns -1 for an unknown keyword. Falling back to "prefer" avoids a box with no
    // choice, whose empty data the next Apply would store for a server book.
    const int mode = sslMode_->findData(options_.GetSslMode());
    sslMode_->setCurrentIndex(mode >= 0 ? mode : sslMode_->findData(QStringLiteral("prefer")));
    sslRootCert_->setText(options_.GetSslRootCert());
    // Set directly because toggled is emitted only when a button changes state.
    notebook_->setCurrentIndex(fileBook_->isChecked() ? 0 : 1);

    updateServer_->setText(options_.GetUpdateServer());
    const int style = options_.GetPrintStyle();
    (style == 1 ? printPage_ : printList_)->setChecked(true);
    printFoot_->setChecked(options_.GetPrintFoot());
    printPageSum_->setChecked(options_.GetPrintPageSum());
    autoCheck_->setChecked(options_.GetAutoCheckNewVersion());
}

// Reads the controls whichever book kind is chosen and checks nothing; Apply and testServer make
// their own checks. Trimming makes a field of blanks count as empty.
TServerBookSettings TFmOption::ServerSettings() const
{
    TServerBookSettings s;
    s.Server = server_->text().trimmed();
    s.Database = database_->text().trimmed();
    s.Role = role_->text().trimmed();
    s.VerifyType = verifySystem_->isChecked() ? 1 : 0;
    s.SslMode = sslMode_->currentData().toString();
    s.SslRootCert = sslRootCert_->text().trimmed();
    return s;
}

// The early returns come before the first setter, which is why a refusal leaves the options
// untouched. A file name is not checked here.
bool TFmOption::Apply()
{
    if (serverBook_->isChecked()) {
        const TServerBookSettings s = ServerSettings();
        if (s.Server.isEmpty()) {
            // The user may be on another tab, and the balloon's control has to be visible.
            pages_->setCurrentIndex(0);
            balloon(server_, QStringLiteral("必录项"), QStringLiteral("请输入服务器IP或名称"));
            return false;
        }
        // With system verification the role may stay empty, and it is then stored empty.
        if (s.VerifyType == 0 && s.Role.isEmpty()) {
            pages_->setCurrentIndex(0);
            balloon(role_, QStringLiteral("必录项"), QStringLiteral("请输入登录角色"));
            return false;
        }
        // LoadFromOptions searches for this same prefix, so the two must change together.
        options_.SetDefaultUNC(Format(QStringLiteral("SRV:%0:s"), {s.ServerAndDatabase()}));
        options_.SetSqlUser(s.Role);
        options_.SetVerifyType(s.VerifyType);
        options_.SetSslMode(s.SslMode);
        options_.SetSslRootCert(s.SslRootCert);
    } else {
        // Only the address is written for a file book: role, verification type, SSL mode and
        // certificate keep their stored values, even if edited on the hidden page. The path is
        // stored as typed, without trimming.
        options_.SetDefaultUNC(Format(QStringLiteral("JET4:%0:s"), {fileName_->text()}));
    }
    // The remaining values belong to the other two tabs and are stored for either kind of book.
    options_.SetUpdateServer(updateServer_->text().trimmed());
    options_.SetPrintStyle(printPage_->isChecked() ? 1 : 0);
    options_.SetPrintFoot(printFoot_->isChecked());
    options_.SetPrintPageSum(printPageSum_->isChecked());
    options_.SetAutoCheckNewVersion(autoCheck_->isChecked());
    return true;
}

void TFmOption::selectFile()
{
    const QString file = ChooseFile ? ChooseFile(this, fileName_->text())
                                    : QFileDialog::getOpenFileName(this, QStringLiteral("打开"),
                                                                   fileName_->text(), kFileFilter);
    if (!file.isEmpty())
        fileName_->setText(file);
}

// Guards both file buttons. isFile() is also false for a folder or an empty name, so these raise
// the same balloon.
bool TFmOption::fileExists()
{
    if (QFileInfo(fileName_->text()).isFile())
        return true;
    balloon(fileName_, QStringLiteral("无效的帐套文件"), QStringLiteral("该帐套文件不存在"));
    return false;
}

void TFmOption::showFileProperties()
{
    // The second test protects the MessageBox call at the end, which needs the program object.
    if (!fileExists() || !GlobalProgram)
        return;
    const QFileInfo info(fileName_->text());
    const QString text = Format(QStringLiteral("文件:%0:s\r\n大小:%1:s 字节\r\n修改时间:%2:s\r\n%3:s"),
                                {info.absoluteFilePath(), QString::number(info.size()),
                                 info.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                 info.isWritable() ? QStringLiteral("可以读写") : QStringLiteral("只读")});
    GlobalProgram->MessageBox(text, QStringLiteral("帐套文件属性"), MB_ICONINFORMATION);
}

void TFmOption::openFileLocation()
{
    if (!fileExists())
        return;
    // absolutePath() leaves out the file name, so /data/a.wdb opens the folder /data.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(fileName_->text()).absolutePath()));
}

// Tests what the controls hold now, not what is stored, so settings can be tried before they are
// applied.
void TFmOption::testServer()
{
    if (fileBook_->isChecked()) {
        if (OnTestDataFile)
            OnTestDataFile(fileName_->text());
        return;
    }
    // Only the server is required here; unlike in Apply, an empty role is passed on as it is. No
    // tab switch is needed, since the button sits on this page.
    const TServerBookSettings s = ServerSettings();
    if (s.Server.isEmpty()) {
        balloon(server_, QStringLiteral("必录项"), QStringLiteral("请输入服务器IP或名称"));
        return;
    }
    if (OnTestServer)
        OnTestServer(s);
}

int TFmOption::Run()
{
    // Centres the dialog in the area left free by task bars and docks; without a screen the
    // position is left alone.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
    return Runner ? Runner(*this) : exec();
}

} // namespace zq
