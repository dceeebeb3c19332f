/*
 * Shows the login dialog, its file dialog and the splash window, and paints the banner they share.
 * A book reaches the login dialog either from its caller through SetAccountBook or by a choice
 * made in the option panel: one file goes to OpenBookForUse, several go as shortcuts to the
 * program's selection, and both ways end in takeBook, which closes the book held before. OK is
 * enabled just while a book is held. The dialog does not check the user or the password; its
 * caller reads both after it was accepted.
 */
#include "FmLogin.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "AccountBookElementShortCut.h"
#include "KestromaProgram.h"
#include "accountbook/AccountBook.h"
#include "accountbook/FileBookOpening.h"
#include "accountbook/SqliteConnection.h"
#include "framework/comm/WidgetHelpers.h"
#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/Format.h"
#include "framework/comm/GlobalProgram.h"
#include "framework/comm/zqdef.h"

namespace zq {

namespace {

constexpr int kWidth = 409;

// Without a program object nothing is shown and the answer is IDOK, so the caller goes on as if
// the message had been read.
int showMessage(const QString &text, const QString &caption, int flags)
{
    return GlobalProgram ? GlobalProgram->MessageBox(text, caption, flags) : IDOK;
}

QString applicationTitle()
{
    return ApplicationTitleText();
}

// Centres on the available area, which leaves out desktop panels, of the primary screen. With no
// screen the window stays where it is.
void centreOnDesktop(QWidget *w)
{
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect r = w->frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        w->move(r.topLeft());
    }
}

} // namespace

void TProductBanner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    PaintProductBanner(p, rect());
}

void PaintProductBanner(QPainter &p, const QRect &rect)
{
    QLinearGradient g(rect.topLeft(), rect.bottomLeft());
    g.setColorAt(0, QColor(221, 238, 255));
    g.setColorAt(1, QColor(94, 175, 255));
    p.fillRect(rect, g);
    p.setRenderHint(QPainter::Antialiasing);
    QFont title = p.font();
    title.setPixelSize(qMax(12, rect.height() * 2 / 5));
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0, 0, 128));
    // The title is centred in the upper four fifths, 76 of 95 pixels, which leaves the foot of the
    // banner to the small line.
    QRect text = rect.adjusted(rect.width() / 12, 0, 0, -rect.height() / 5);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("配件进销存"));
    QFont small = p.font();
    small.setPixelSize(qMax(9, rect.height() / 7));
    small.setBold(false);
    p.setFont(small);
    p.setPen(Qt::white);
    p.drawText(rect.adjusted(rect.width() / 12, 0, 0, -rect.height() / 10), Qt::AlignLeft | Qt::AlignBottom,
               QStringLiteral("配件进货 · 销售 · 库存 · 往来账"));
}

// ---- TFmLogin ---------------------------------------------------------------------------------------

TFmLogin::TFmLogin(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(Format(QStringLiteral("登录-%s"), {applicationTitle()}));
    setModal(true);

    banner_ = new TProductBanner(this);
    banner_->setFixedHeight(95);

    auto *userLabel = new QLabel(QStringLiteral("用户名(&U):"), this);
    userName_ = new QComboBox(this);
    userName_->setEditable(true);
    // Only a preset: SetUserName replaces it, and SetUserNames keeps whatever stands here while it
    // fills the list.
    userName_->setEditText(QStringLiteral("Administrator"));
    userLabel->setBuddy(userName_);

    auto *passLabel = new QLabel(QStringLiteral("密码(&P):"), this);
    password_ = new QLineEdit(this);
    // No grey "******" hint: an empty box must not read as a filled-in password.
    password_->setEchoMode(QLineEdit::Password);
    // The filter lets eventFilter see the focus arrive at the box without a line edit class of its
    // own.
    password_->installEventFilter(this);
    passLabel->setBuddy(password_);

    more_ = new QWidget(this);
    // The same height that optionExecuted adds to the dialog, so the open panel fills just the
    // room gained.
    more_->setFixedHeight(MoreHeight);
    acSelect_ = new QAction(QStringLiteral("帐套(&Z)..."), this);
    selectButton_ = new QToolButton(more_);
    selectButton_->setDefaultAction(acSelect_);
    selectButton_->setAutoRaise(true);
    selectButton_->setFixedWidth(100);
    bookEdit_ = new QLineEdit(more_);
    bookEdit_->setReadOnly(true);
    browse_ = new QToolButton(more_);
    browse_->setText(QStringLiteral("..."));
    browse_->setToolTip(QStringLiteral("浏览帐套文件"));
    browse_->setFixedWidth(26);
    fromList_ = new QRadioButton(QStringLiteral("从帐套目录中选择"), more_);
    fromList_->setChecked(true);
    fromFolder_ = new QRadioButton(QStringLiteral("从文件夹中选择"), more_);
    auto *where = new QGridLayout(more_);
    where->setContentsMargins(20, 6, 19, 6);
    where->setHorizontalSpacing(4);
    where->addWidget(selectButton_, 0, 0);
    where->addWidget(bookEdit_, 0, 1);
    where->addWidget(browse_, 0, 2);
    where->addWidget(fromList_, 1, 1);
    where->addWidget(fromFolder_, 2, 1);
    where->setRowStretch(3, 1);
    more_->hide();
    // Held as a function so that a caller can put another way of asking in place of this dialog;
    // whatever replaces it must return an empty string for a cancelled choice.
    ChooseFolder = [](QWidget *parent) {
        return QFileDialog::getExistingDirectory(parent, QStringLiteral("选择帐套所在的文件夹"), QString(),
                                                 QFileDialog::ShowDirsOnly |
                                                     QFileDialog::DontUseNativeDialog);
    };

    acOption_ = new QAction(QStringLiteral("选项(&O)>>"), this);
    acOption_->setCheckable(true);
    // The button only copies the action's text once. It does not follow the action, so
    // optionExecuted has to write a changed text to both.
    optionButton_ = new QPushButton(acOption_->text(), this);
    ok_ = new QPushButton(QStringLiteral("确定"), this);
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("取消"), this);

    // The option action turns itself over whenever it runs.
    connect(optionButton_, &QPushButton::clicked, acOption_, &QAction::trigger);
    // Connected to triggered, not toggled: InitOptionsPanel relies on setChecked alone not running
    // this.
    connect(acOption_, &QAction::triggered, this, [this] { optionExecuted(); });
    connect(acSelect_, &QAction::triggered, this, [this] { selectExecuted(); });
    connect(browse_, &QToolButton::clicked, this, [this] { BrowseFile(); });
    // Choosing the folder way asks for the folder at once and lists the books found in it.
    connect(fromFolder_, &QRadioButton::clicked, this, [this] {
        // Cancelling the folder choice leaves the book as it was, while the radio button stays on
        // the folder way.
        const QString folder = ChooseFolder ? ChooseFolder(this) : QString();
        if (!folder.isEmpty())
            SelectFromFolder(folder);
    });
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    // The banner, the user and the password, the book panel when it is open, the buttons at the
    // foot of the fixed size of either state.
    auto *user = new QGridLayout;
    user->setContentsMargins(60, 14, 69, 0);
    user->setHorizontalSpacing(0);
    user->setVerticalSpacing(10);
    user->setColumnMinimumWidth(0, 80);
    user->addWidget(userLabel, 0, 0);
    user->addWidget(userName_, 0, 1);
    user->addWidget(passLabel, 1, 0);
    user->addWidget(password_, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 0, 12, 10);
    buttons->setSpacing(8);
    optionButton_->setMinimumWidth(96);
    buttons->addWidget(optionButton_);
    buttons->addStretch(1);
    for (QPushButton *b : {ok_, cancel_}) {
        b->setMinimumWidth(80);
        buttons->addWidget(b);
    }
    auto *form = new QVBoxLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);
    form->addWidget(banner_);
    form->addLayout(user);
    form->addSpacing(6);
    form->addWidget(more_);
    // The stretch takes up the spare height, so the buttons stay at the foot whether the panel is
    // open or closed.
    form->addStretch(1);
    form->addLayout(buttons);
    setFixedSize(kWidth, BaseHeight);
    // Needs ok_ to exist. No book is held yet, so the dialog starts with OK disabled until
    // SetAccountBook is given one.
    updateOk();
    password_->setFocus();
    centreOnDesktop(this);
}

TFmLogin::~TFmLogin() = default;

// The action has already turned its check over when this runs, so isChecked is the new state. The
// height goes from 234 to 234 + 96 = 330 when the panel opens, and back when it closes.
void TFmLogin::optionExecuted()
{
    const bool open = acOption_->isChecked();
    more_->setVisible(open);
    acOption_->setText(open ? QStringLiteral("选项(&O)<<") : QStringLiteral("选项(&O)>>"));
    optionButton_->setText(acOption_->text());
    setFixedSize(kWidth, BaseHeight + (open ? MoreHeight : 0));
}

// The trigger turns the check over, so the opposite of the wanted state is set first. With a book
// given the action is checked, the trigger unchecks it and the panel ends closed; without one it
// ends open. Either way optionExecuted runs once and brings texts and size into line.
void TFmLogin::InitOptionsPanel(bool bookGiven)
{
    acOption_->setChecked(bookGiven);
    acOption_->trigger();
}

bool TFmLogin::IsOptionsOpen() const
{
    return acOption_->isChecked();
}

// Whenever the password box gets the focus its content goes, so a password is typed anew rather
// than added to. The event is still passed on, because the box needs it to show its cursor.
bool TFmLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == password_ && event->type() == QEvent::FocusIn)
        password_->clear();
    return QDialog::eventFilter(watched, event);
}

void TFmLogin::updateOk()
{
    ok_->setEnabled(bool(book_));
}

// Takes the book without closing the one held before; that is the work of takeBook. A null book
// clears the text and disables OK but leaves the list of user names alone.
void TFmLogin::SetAccountBook(const Ref<ISqlAccountBookElement> &book)
{
    book_ = identity(book.get());
    if (book) {
        const QString caption = book->GetCaption();
        // A book without a caption is shown by its address, so the box is not left blank when the
        // caption is empty.
        bookText_ = caption.isEmpty() ? book->GetAccountBookAddress() : caption;
        bookEdit_->setToolTip(book->GetAccountBookAddress());
        SetUserNames(book->GetUserNames());
    } else {
        bookText_.clear();
        bookEdit_->setToolTip({});
    }
    showBookText();
    updateOk();
}

// The room is the width of the box less its frame on both sides and 6 pixels, and not below 0. It
// is only right after the layout has run, so resizeEvent shortens the full bookText_ again for
// each new size.
void TFmLogin::showBookText()
{
    // A long path keeps its end, the file name, in view; the tool tip has all of it.
    const int room =
        bookEdit_->width() - 2 * bookEdit_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) - 6;
    bookEdit_->setText(bookEdit_->fontMetrics().elidedText(bookText_, Qt::ElideLeft, std::max(room, 0)));
    bookEdit_->setCursorPosition(0);
}

void TFmLogin::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    showBookText();
}

void TFmLogin::SetUserNames(const QString &lines)
{
    // Clearing the list and adding the first name both change the edit text, so the typed name is
    // saved here and put back at the end. Both line ends are accepted and blank lines make no
    // entry.
    const QString typed = userName_->currentText();
    userName_->clear();
    for (const QString &name : lines.split(QRegularExpression(QStringLiteral("\r\n|\n")), Qt::SkipEmptyParts))
        userName_->addItem(name);
    userName_->setEditText(typed);
}

void TFmLogin::SetUserName(const QString &name)
{
    userName_->setEditText(name);
}

QString TFmLogin::UserName() const
{
    return userName_->currentText();
}

QString TFmLogin::Password() const
{
    return password_->text();
}

// Callers come here only with a book that did open, so a failed choice never closes the old one.
// Choosing the very same object again must not close it, hence the comparison of the pointers.
void TFmLogin::takeBook(const Ref<ISqlAccountBookElement> &book)
{
    // The book chosen before is closed before the new one is taken.
    if (Ref<ISqlAccountBookElement> old = query<ISqlAccountBookElement>(book_))
        if (old.get() != book.get())
            old->Close();
    SetAccountBook(book);
}

Ref<ISqlAccountBookElement> OpenBookForUse(const AccountBookAddress &address)
{
    if (!GlobalProgram)
        return {};
    // Held in a variable so that the callback lives until the opening has returned.
    Ref<IProgressTaskCallback> progress = GlobalProgram->NewProgressCallback();
    return GlobalProgram->OpenAccountBook(address, progress.get());
}

// The prefix turns a path into a book address: /data/a.wdb becomes JET4:/data/a.wdb. When the
// opening fails the dialog keeps its present book.
bool TFmLogin::SelectFromFile(const QString &path)
{
    Ref<ISqlAccountBookElement> book = OpenBookForUse(QStringLiteral("JET4:") + path);
    if (!book)
        return false;
    takeBook(book);
    return true;
}

void TFmLogin::SelectFromRecent()
{
    if (!GlobalProgram)
        return;
    takeShortcut(GlobalProgram->GetRecentAccountBooks().get());
}

bool TFmLogin::SelectFromFolder(const QString &folder)
{
    const QDir dir(folder);
    // Looks at the folder itself, not at the folders below it. The sorting ignores case and fixes
    // the order in which the books are offered.
    const QStringList files =
        dir.entryList({QStringLiteral("*.wdb")}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    if (files.isEmpty()) {
        showMessage(Format(QStringLiteral("文件夹 %s 中没有找到帐套文件(*.wdb)。"),
                           {QDir::toNativeSeparators(folder)}),
                    QStringLiteral("从文件夹中选择"), MB_ICONINFORMATION);
        return false;
    }
    if (files.size() == 1)
        return SelectFromFile(dir.filePath(files.constFirst()));
    Ref<IInterfaceList> books = newInterfaceList();
    for (const QString &file : files) {
        // Each file gets a shortcut with a new identifier of its own, so that the program's
        // selection can offer files as it offers recent books.
        auto shortcut = make<TAccountBookElementShortCut>(GlobalProgram.get(), Guid::create(),
                                                          QStringLiteral("JET4:") + dir.filePath(file));
        shortcut->LoadFromRegistry();
        books->Add(Ref<IInterface>(static_cast<IShortCutElement *>(shortcut.get())));
    }
    return takeShortcut(books.get());
}

void TFmLogin::BrowseFile()
{
    TAccountBookFileDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    SelectFromFile(dialog.selectedFiles().constFirst());
}

// The list is wrapped in a range and put to the user; a cancelled selection gives no shortcut and
// ends without a message. The target replaces the held book only when it opened as a book.
bool TFmLogin::takeShortcut(IInterfaceList *shortcuts)
{
    if (!GlobalProgram || !shortcuts)
        return false;
    Ref<ICollection> range = GlobalProgram->NewSelectedRange(shortcuts, nullptr);
    if (!range)
        return false;
    Ref<IInterface> chosen = GlobalProgram->SelectElement(range.get(), QString());
    Ref<IShortCutElement> shortcut = query<IShortCutElement>(chosen);
    if (!shortcut)
        return false;
    // The shortcut opens its book through the program's one road, with the file's checks.
    Ref<IInterface> target;
    shortcut->OpenTarget(target);
    if (Ref<ISqlAccountBookElement> book = query<ISqlAccountBookElement>(target)) {
        takeBook(book);
        return true;
    }
    // A failed choice keeps the book chosen before, as a failed file choice does.
    auto *program = dynamic_cast<TKestromaProgram *>(GlobalProgram.get());
    // The reason may have been told during the opening already; then a second message is spared.
    // Otherwise the text names the shortcut and adds the program's last error if there is one.
    if (program && program->LastOpenTold())
        return false;
    QString text = Format(QStringLiteral("无法连接到该帐套 %s"), {shortcut->GetCaption()});
    if (program && !program->LastOpenError().isEmpty())
        text += QStringLiteral("\r\n\r\n") + program->LastOpenError();
    showMessage(text, QStringLiteral("帐套错误"), MB_ICONERROR);
    return false;
}

// With the folder way chosen the button asks for a file directly, since clicking the radio button
// has already asked for the folder.
void TFmLogin::selectExecuted()
{
    if (fromFolder_->isChecked())
        BrowseFile();
    else
        SelectFromRecent();
}

// ---- TAccountBookFileDialog ------------------------------------------------------------------------

TAccountBookFileDialog::TAccountBookFileDialog(QWidget *parent) : QFileDialog(parent)
{
    setWindowTitle(QStringLiteral("打开"));
    setDefaultSuffix(QStringLiteral("wdb"));
    setNameFilters({QStringLiteral("配件进销存数据库(*.wdb)"), QStringLiteral("所有文件(*.*)")});
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    // The check before closing needs the dialog's own accept.
    setOption(QFileDialog::DontUseNativeDialog, true);
}

// Returning without calling the base class is what keeps the dialog open after a message. An empty
// text from the look means that nothing stands against the file.
void TAccountBookFileDialog::accept()
{
    const QStringList files = selectedFiles();
    if (files.isEmpty())
        return;
    // The look tells why a file cannot be opened; SelectFromFile opens it for use afterwards and
    // checks its pages.
    const TFileBookOpening look = LookAtBookFile(files.constFirst());
    if (!look.Text.isEmpty()) {
        showMessage(look.Text, look.Caption, look.Icon);
        return;
    }
    QFileDialog::accept();
}

// ---- TFmCopyRight -----------------------------------------------------------------------------------

TFmCopyRight::TFmCopyRight() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setFixedSize(395, 291);
    // Closing must not delete the window, because WMStartup closes it and then deletes it itself.
    setAttribute(Qt::WA_DeleteOnClose, false);
    centreOnDesktop(this);
}

void TFmCopyRight::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    PaintProductBanner(p, QRect(5, 5, 385, 152));
    p.setPen(Qt::black);
    QFont f = font();
    f.setPixelSize(13);
    p.setFont(f);
    const QString version = GlobalProgram ? GlobalProgram->GetVersion() : QString();
    p.drawText(QRect(20, 170, 355, 24), Qt::AlignLeft | Qt::AlignVCenter,
               Format(QStringLiteral("版本 %s"), {version}));
    p.drawText(QRect(20, 196, 355, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("正在启动，请稍候..."));
    p.setPen(QPen(QColor(0, 0, 128), 4));
    p.setBrush(Qt::NoBrush);
    // A pen of 4 pixels is centred on its line, so the inset of 2 makes the frame cover the
    // outermost 4 pixels on each side. The banner starts at 5 and stays clear of it.
    p.drawRect(QRectF(rect()).adjusted(2, 2, -2, -2));
}

} // namespace zq
