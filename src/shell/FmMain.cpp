/*
 * Runs the main window: menus, tool bars and status bar, a main page that shows elements in a
 * browser view or a list, a preview page, and the session with one account book. Start-up or a
 * command opens a book, LoginBook asks for the user, bindBook sets up routes, task pages and the
 * home page, and Logout takes all this down again. Opening an element goes through the route,
 * whose change callbacks lead to ShowCurrentElement. Running work reports through BeginTask, the
 * progress methods and EndTask, which share the stop flag and texts with the status bar. A timer
 * keeps the commands enabled according to the current element.
 */
#include "FmMain.h"
#include "widgets/MenuActions.h"
#include "widgets/UserMessages.h"
#include "PreviewPage.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QCursor>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWhatsThis>

#include "EmbedWeb.h"
#include "framework/comm/WidgetHelpers.h"
#include "widgets/cellview/CellView.h"
#include "widgets/WindowPlace.h"
#include "FmLogin.h"
#include "FmPassword.h"
#include "KestromaProgram.h"
#include "Option.h"
#include "Startup.h"
#include "TaskPanel.h"
#include "forms/accountbook/FmChangeOpNow.h"
#include "accountbook/zqAccountBook.h"
#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/Format.h"
#include "framework/comm/TaskSteps.h"
#include "framework/comm/GlobalProgram.h"
#include "framework/comm/LinkedRow.h"
#include "framework/comm/MenuItems.h"
#include "framework/comm/HelpViewer.h"
#include "framework/comm/Html.h"
#include "framework/comm/IdleTask.h"
#include "framework/comm/ResourceLibrary.h"
#include "framework/comm/Route.h"
#include "framework/opclass/OpHelpers.h"
#include "framework/comm/TextUtils.h"
#include "framework/comm/UniqueElement.h"
#include "framework/comm/zqdef.h"
#include "reports/ProfitPage.h"
#include "reports/ReceivePayAble.h"

namespace zq {

namespace {

constexpr char kProgramTitle[] = "配件进销存";

QString programTitle()
{
    return QString::fromUtf8(kProgramTitle);
}

// The read-me file beside the program.
QString readMeFile()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/readme.txt");
}

QString captionOf(IInterface *element)
{
    Ref<IElement> e = query<IElement>(element);
    return e ? e->GetCaption() : QString();
}

// Answers null for a variant of another type, such as a plain string. Callers use this to tell
// content that is an object from content that is finished text.
Ref<IInterface> interfaceOf(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Ref<IInterface>>())
        return v.value<Ref<IInterface>>();
    return {};
}

TListViewFactory &listViewFactory()
{
    static TListViewFactory factory;
    return factory;
}

// The built-in list: the rows of a collection whose items are list items, one line each.
class TPlainListView : public TMainListView
{
public:
    // The callback is looked up at each activation, not now, because the window sets OnActivateRow
    // only after the list has been made.
    TPlainListView() : tree_(new QTreeWidget)
    {
        tree_->setRootIsDecorated(false);
        tree_->setSelectionMode(QAbstractItemView::ExtendedSelection);
        tree_->setAlternatingRowColors(true);
        QObject::connect(tree_, &QTreeWidget::itemActivated, tree_, [this] {
            if (OnActivateRow)
                OnActivateRow();
        });
    }
    // The tree is placed in the window's page stack, which may delete it first. The QPointer is
    // null then, and deleting null does nothing.
    ~TPlainListView() override { delete tree_.data(); }

    QWidget *Widget() override { return tree_; }
    // Takes the collection from the content or, failing that, from the element itself. Two nulls
    // simply empty the list, which is how the window lets go of the rows of a book it leaves.
    void SetCellSet(const Ref<IInterface> &content, IInterface *element) override
    {
        tree_->clear();
        rows_.clear();
        Ref<ICollection> list = query<ICollection>(content);
        if (!list)
            list = query<ICollection>(element);
        Ref<IInterfaceList> items = list ? list->GetItems() : Ref<IInterfaceList>();
        if (!items)
            return;
        QStringList headers;
        for (int i = 0; i < items->GetCount(); ++i) {
            Ref<IListItem> row = query<IListItem>(items->Get(i));
            if (!row)
                continue;
            QStringList cells;
            for (int c = 0; c < row->GetColCount(); ++c) {
                // The headers grow with the widest row so far: after a row of 3 columns, one of 5
                // adds the captions of columns 4 and 5.
                if (headers.size() <= c)
                    headers << row->GetColCaption(c);
                cells << row->GetColValue(c).toString();
            }
            tree_->addTopLevelItem(new QTreeWidgetItem(cells));
            // Added together with the tree item, so both have the same index. Items that are no
            // list items are left out of both; GetCurrentRow depends on this.
            rows_.append(items->Get(i));
        }
        tree_->setHeaderLabels(headers);
    }
    int GetItemCount() override { return tree_->topLevelItemCount(); }
    Ref<IInterface> GetCurrentRow() override
    {
        // Without a current item the index is -1 and the answer is null.
        const int i = tree_->indexOfTopLevelItem(tree_->currentItem());
        return i >= 0 && i < rows_.size() ? rows_[i] : Ref<IInterface>();
    }
    Ref<IInterface> GetFocusedRow() override { return GetCurrentRow(); }
    void ClearSavedState() override {}
    Ref<IInterface> CellViewSink() override { return {}; }

private:
    QPointer<QTreeWidget> tree_;
    QList<Ref<IInterface>> rows_;
};

// A title of the menu bar, drawn as a menu bar draws its titles: the text alone, on a flat
// highlight while the pointer is on it or its menu is open; never a raised button frame or a
// drop-down arrow, and never the focus (a focused tool button keeps a frame).
class TMenuTitleButton : public QToolButton
{
public:
    TMenuTitleButton(QMenu *menu, QWidget *parent) : QToolButton(parent)
    {
        setText(menu->title());
        setMenu(menu);
        setPopupMode(QToolButton::InstantPopup);
        setAutoRaise(true);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Where the pointer is now: the button may have missed the pointer leaving while its
        // menu held the mouse.
        const bool pointed = isEnabled() && rect().contains(mapFromGlobal(QCursor::pos()));
        // Also lit while pressed down, which it stays as long as its menu is open, even with the
        // pointer away from it.
        const bool lit = isDown() || pointed;
        if (lit)
            p.fillRect(rect(), palette().color(QPalette::Highlight));
        style()->drawItemText(&p, rect(), Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(),
                              text(), lit ? QPalette::HighlightedText : QPalette::ButtonText);
    }
};

} // namespace

// ---- Status bar ---------------------------------------------------------------------------------------

class TMainStatusBar : public QWidget
{
public:
    explicit TMainStatusBar(TFmMain *window) : QWidget(window), window_(window)
    {
        setFixedHeight(22);
        QFont f = font();
        f.setPointSizeF(f.pointSizeF() * 0.9);
        setFont(f);
    }

    // Right edges of the five panels.
    QList<int> edges() const
    {
        // The summary panel widens to its text ("求和(金额)=…|共…条"); the last panel takes what
        // the first leaves over, so the date is never cut.
        const int summary = qMax(180, fontMetrics().horizontalAdvance(window_->StatusPanelText(2)) + 12);
        // 270 is the room for panels 1, 3 and 4: 100 + 36 + 134. In a bar 900 wide with a short
        // summary of 180, the first panel gets 900 - 450 = 450 and the right edges are 450, 550,
        // 730, 766 and 900.
        const int first = qMax(50, width() - (summary + 270));
        return {first, first + 100, first + 100 + summary, first + 136 + summary,
                qMax(first + 236 + summary, width())};
    }
    QRect panelRect(int i) const
    {
        const QList<int> e = edges();
        const int left = i == 0 ? 0 : e[i - 1];
        return QRect(left, 0, e[i] - left, height());
    }
    // A right edge belongs to the next panel: with the first edge at 450, x = 449 is panel 0 and x
    // = 450 is panel 1. Beyond the last edge the answer is -1, which StatusBarDblClick ignores.
    int panelAt(int x) const
    {
        const QList<int> e = edges();
        for (int i = 0; i < e.size(); ++i)
            if (x < e[i])
                return i;
        return -1;
    }

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        window_->StatusBarDblClick(panelAt(int(event->position().x())));
    }

private:
    void drawStateIcon(QPainter &p, const QPoint &at, int image);
    void drawProgress(QPainter &p, const QRect &r);

    TFmMain *window_;
    // The clock reading at the last painting of the moving block; blockPos_ is its place then, in
    // thousandths of the way. Both are carried over so that the block moves on from where it was.
    qint64 blockTick_ = 0;
    int blockPos_ = 0;
};

void TMainStatusBar::drawStateIcon(QPainter &p, const QPoint &at, int image)
{
    // 0 connected, 2 not logged in, 3 connection problem, 4 list shown, 5 page shown.
    p.save();
    // The hint, pen and brush set here are undone by the restore at the end, so the panel text
    // painted next keeps its own colour.
    p.setRenderHint(QPainter::Antialiasing);
    const QRect r(at, QSize(12, 12));
    switch (image) {
    case 0:
        p.setBrush(QColor(40, 170, 60));
        p.setPen(Qt::NoPen);
        p.drawEllipse(r);
        break;
    case 2:
        p.setBrush(QColor(160, 160, 160));
        p.setPen(Qt::NoPen);
        p.drawEllipse(r);
        break;
    case 3:
        p.setBrush(QColor(210, 40, 40));
        p.setPen(Qt::NoPen);
        p.drawEllipse(r);
        break;
    case 4:
        p.setPen(QColor(60, 60, 60));
        // Draws four lines, at heights 2, 5, 8 and 11 of the 12 pixel icon.
        for (int y = 2; y < 12; y += 3)
            p.drawLine(r.left(), r.top() + y, r.right(), r.top() + y);
        break;
    default:
        p.setPen(QColor(60, 60, 60));
        p.setBrush(Qt::white);
        p.drawRect(r.adjusted(1, 0, -1, -1));
        p.drawLine(r.left() + 3, r.top() + 4, r.right() - 3, r.top() + 4);
        p.drawLine(r.left() + 3, r.top() + 7, r.right() - 3, r.top() + 7);
        break;
    }
    p.restore();
}

void TMainStatusBar::drawProgress(QPainter &p, const QRect &r)
{
    const TFmMain &w = *window_;
    QString text = w.progressText_.isEmpty() ? w.GetTaskPath() : w.progressText_;
    p.fillRect(r.adjusted(1, 1, -1, 0), palette().window());
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(221, 238, 255));
    g.setColorAt(1, QColor(94, 175, 255));
    const int inner = r.width() - 2;
    // The maximum also says what kind of progress runs. From 1 up there is a total and a filled
    // part; 0 from BeginTask, -1 from SetCount and -2 from Step have none and show the moving
    // block. Only -1 writes the count beside the text.
    if (w.progressMax_ >= 1) {
        const int thousandths =
            int(qRound(double(w.progressPos_ % w.progressMax_) * 1000.0 / double(w.progressMax_)));
        // Position 30 of 120 makes 250 thousandths, and with an inner width of 400 a fill of 100
        // pixels. The remainder taken above keeps the fill inside the panel when a position runs
        // past its maximum.
        const int fill = int(qRound(thousandths * inner / 1000.0));
        p.fillRect(QRect(r.left() + 1, r.top(), fill, r.height()), g);
        p.setPen(Qt::black);
        p.drawLine(r.left() + 1, r.top(), r.left() + 1, r.bottom());
        p.drawLine(r.left() + 1 + fill, r.top(), r.left() + 1 + fill, r.bottom());
        if (w.progressPos_ >= 1)
            text += QLatin1Char(' ') +
                    QStringLiteral("%1(%2%)")
                        .arg(w.progressPos_)
                        .arg(double(w.progressPos_) / double(w.progressMax_) * 100.0, 2, 'f', 0);
    } else {
        // The moving block crosses the panel in four seconds.
        const qint64 now = w.progressClock_.elapsed();
        // One thousandth takes 4 ms, so 200 ms after the last painting the block has moved on by
        // 50. The speed therefore does not depend on how often the panel is painted.
        blockPos_ = int(((now - blockTick_) / 4 + blockPos_) % 1000);
        blockTick_ = now;
        const int block = qMin(120, r.width() / 3);
        // Only the width less the block is travelled, so the block does not leave the panel: in
        // 450 pixels the block is 120 wide, and at position 500 it starts 165 from the left.
        const int x = r.left() + int(qRound((r.width() - block) * blockPos_ / 1000.0));
        p.fillRect(QRect(x, r.top(), block, r.height()), g);
        p.setPen(Qt::black);
        p.drawLine(r.left() + 1, r.top(), r.left() + 1, r.bottom());
        p.drawLine(x, r.top(), x, r.bottom());
        p.drawLine(x + block, r.top(), x + block, r.bottom());
        if (w.progressMax_ == -1)
            text = QStringLiteral("%1  %2").arg(text).arg(w.progressPos_);
    }
    p.setPen(palette().windowText().color());
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text);
}

void TMainStatusBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const TFmMain &w = *window_;
    for (int i = 0; i < 5; ++i) {
        const QRect r = panelRect(i);
        // The icon panel is the one without a frame.
        if (i != 3) {
            p.setPen(palette().mid().color());
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
        p.setPen(palette().windowText().color());
        const QRect text = r.adjusted(4, 0, -4, 0);
        switch (i) {
        case 0:
            // A wait for the database comes before running progress, and progress before the plain
            // status text. StatusPanelText follows the same order for the wait and the status
            // text.
            if (!w.waitText_.isEmpty()) {
                p.setPen(QColor(170, 60, 0));
                p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, w.waitText_);
            } else if (w.taskDepth_ > 0)
                drawProgress(p, r);
            else
                p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, w.statusText_);
            break;
        case 1: {
            // No book and a book without a logged-in user look the same here. A connection with
            // errors replaces the user's name by the notice of the lost server, even though the
            // user is still known.
            Ref<IAccountElement> user = w.book_ ? w.book_->GetLoginUser() : Ref<IAccountElement>();
            if (user) {
                Ref<IDbConnection> conn = w.book_->GetConnection();
                const bool lost = conn && conn->HasErrors();
                drawStateIcon(p, QPoint(r.left() + 2, r.top() + 5), lost ? 3 : 0);
                p.drawText(r.adjusted(16, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                           lost ? QStringLiteral("失去服务器连接") : user->GetWideUserName());
            } else {
                drawStateIcon(p, QPoint(r.left() + 2, r.top() + 5), 2);
                p.drawText(r.adjusted(16, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                           QStringLiteral("未登录"));
            }
            break;
        }
        case 2:
            p.drawText(text, Qt::AlignCenter, w.summaryText_);
            break;
        case 3:
            drawStateIcon(p, QPoint(r.left() + 10, r.top() + 5), w.book_ && w.IsListPageShown() ? 4 : 5);
            break;
        case 4:
            if (w.book_)
                p.drawText(r.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                           QStringLiteral("业务日期:") +
                               w.book_->GetBusinessDate().toQDateTime().date().toString(
                                   QStringLiteral("yyyy-MM-dd")));
            break;
        }
    }
}

// ---- TFmMain ------------------------------------------------------------------------------------------

QString DesktopCalculator()
{
    // The first name found on the path wins. The search runs anew at each call, so the command
    // follows what is installed now; the tools menu asks here when it opens, and the command asks
    // again before it starts the program.
    for (const char *name :
         {"gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "xcalc"})
        if (const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name)); !path.isEmpty())
            return path;
    return {};
}

// Must be called before a window is made: buildCentre reads the factory once, and a later change
// does not reach an existing window.
void TFmMain::SetListViewFactory(TListViewFactory factory)
{
    listViewFactory() = std::move(factory);
}

TFmMain::TFmMain(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(programTitle());
    progressClock_.start();
    // The order of the four builders matters. Menus and tool bars look up their commands by name,
    // so the actions come first; buildMenus hands its popup menu to the browser view made by
    // buildCentre; and buildToolBars shares the style menu made by buildMenus.
    buildActions();
    buildCentre();
    buildMenus();
    buildToolBars();
    // Kept as a function so that the login can be answered in another way than by running the
    // dialog modally.
    RunLoginDialog = [](TFmLogin &dialog) { return dialog.exec(); };
    if (GlobalProgram)
        GlobalProgram->SetMainWindow(this);
    showBrowserPage();
    // True also stands for no task running, and UpdateActions then disables the stop command.
    stopFlag_ = true;
    // The null identifier matches neither kind of document, so the document buttons start hidden.
    SetDocumentButtons(GUID_NULL);
    // Commands are enabled by their rules whenever the application is idle.
    auto *idle = new QTimer(this);
    idle->setInterval(250);
    connect(idle, &QTimer::timeout, this, [this] { UpdateActions(); });
    idle->start();
    UpdateActions();
    // The observer holds this window, so the destructor has to take it away again.
    SetDbWaitObserver([this](qint64 waitedMs, TDbErrorKind reason) { ShowDbWait(waitedMs, reason); });
}

// A negative time reports the end of the wait and clears the text. The same text twice is not
// painted twice, which matters as this may be called again and again during one wait.
void TFmMain::ShowDbWait(qint64 waitedMs, TDbErrorKind reason)
{
    const QString text = waitedMs < 0 ? QString() : DbWaitText(waitedMs, reason);
    if (text == waitText_)
        return;
    waitText_ = text;
    // The wait runs inside a database call on this thread: no event is handled until it is over,
    // so the panel is drawn at once (its painting reads nothing from the book).
    if (status_->isVisible())
        status_->repaint(status_->panelRect(0));
}

TFmMain::~TFmMain()
{
    // Goes first, so that no database wait during the Logout below reaches a window that is being
    // taken down.
    SetDbWaitObserver({});
    // The widgets still exist here; Logout empties the tabs, pages and the list and would have
    // nothing to work on later.
    if (book_)
        Logout();
    // Gives up the place of main window only if this window holds it, so another one registered
    // since is left alone.
    if (GlobalProgram && GlobalProgram->GetMainWindow().get() == static_cast<IAccountBookWindow *>(this))
        GlobalProgram->SetMainWindow(nullptr);
    weak_->alive = false;
    // The idle tasks may go only after Logout has taken them off the program's list, which holds
    // them by plain pointer.
    viewElementTask_.reset();
    focusElementsTask_.reset();
}

HResult TFmMain::queryInterface(const Guid &iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // Several bases lead to IInterface. It is answered through the same one each time, so that two
    // references to this window compare equal by pointer.
    if (iid == IInterface::IID)
        *out = static_cast<IInterface *>(static_cast<IAccountBookWindow *>(this));
    else if (!answerInterfaces<IAccountBookWindow, ITaskPanel, IProgressTaskCallback, IWeakSource>(this, iid,
                                                                                                   out))
        return E_NOINTERFACE;
    // Reached only when an interface was found; the reference counted here belongs to the caller.
    addRef();
    return S_OK;
}

// Registers the command under its name for Action() and makes this window its owner. An empty
// function connects nothing: such a command is connected by its maker, as the checkable ones are,
// or stays disabled.
QAction *TFmMain::addAction(const QString &name, const QString &caption, std::function<void()> run)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(name);
    if (run)
        connect(a, &QAction::triggered, this, [run = std::move(run)] { RunWithUser(run); });
    actions_.insert(name, a);
    return a;
}

// Gives null for an unknown name, and many callers use the result at once. A name used in menus,
// tool bars or UpdateActions must therefore be registered in buildActions first.
QAction *TFmMain::Action(const QString &name) const
{
    return actions_.value(name);
}

void TFmMain::buildActions()
{
    addAction(QStringLiteral("acOpenAccountBook"), QStringLiteral("连接帐套(&O)..."), [this] {
        OpenAccountBookAddress(GlobalOption ? GlobalOption->GetDefaultUNC() : QString());
    })->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    addAction(QStringLiteral("acDisConnectCurrentAccountBook"), QStringLiteral("断开帐套连接(&C)"),
              [this] { Logout(); });
    addAction(QStringLiteral("acLoginAsOther"), QStringLiteral("注销重新登陆"), [this] {
        // Logout closes the book and clears book_, so a reference is kept here; the login dialog
        // then starts with the same book and asks only for another user.
        Ref<ISqlAccountBookElement> book = book_;
        Logout();
        LoginBook(book);
    });
    addAction(QStringLiteral("acExit"), QStringLiteral("退出(&X)"), [this] { close(); });
    addAction(QStringLiteral("acCopy"), QStringLiteral("复制(&C)"), [this] {
        if (!IsListPageShown())
            embedWB_->Copy();
    });
    addAction(QStringLiteral("acSelectAll"), QStringLiteral("全选(&A)"), [this] {
        if (!IsListPageShown())
            embedWB_->SelectAll();
    });
    addAction(QStringLiteral("acFind"), QStringLiteral("查找(&F)"), [this] { embedWB_->Find(); });
    addAction(QStringLiteral("acPrint"), QStringLiteral("打印(&P)"), [this] { PrintCurrent(false); });
    addAction(QStringLiteral("acPrintPreview"), QStringLiteral("打印预览(&V)"),
              [this] { PrintCurrent(true); });
    addAction(QStringLiteral("acPageSetup"), QStringLiteral("页面设置(&U)"), [this] {
        // Makes the same choice between browser and preview page as PrintCurrent, so the settings
        // shown are those of the way that will print.
        Ref<IInterface> current;
        if (route_)
            route_->GetCurrent(current);
        if (printedByBrowser(current.get()))
            embedWB_->PageSetup();
        else
            preview_->PageSetup(current);
    });
    addAction(QStringLiteral("acprior"), QStringLiteral("后退"), [this] { GoBack(); });
    addAction(QStringLiteral("AcNext"), QStringLiteral("前进"), [this] { GoForward(); });
    // Only sets the flag. Running work has to look at it, and gets the chance when
    // updateProgressDisplay lets events through.
    addAction(QStringLiteral("acStop"), QStringLiteral(" 停止 "), [this] { stopFlag_ = true; });
    addAction(QStringLiteral("acRefresh"), QStringLiteral("刷新"), [this] {
        if (book_)
            book_->UpdateOnlineStatus();
        status_->update();
        Ref<IInterface> current;
        if (route_)
            route_->GetCurrent(current);
        // An element that cannot be read again only gets the online status and the status bar
        // renewed. The style menu stays, as the element is still the same.
        if (Ref<ISynchronizationAble> sync = query<ISynchronizationAble>(current)) {
            sync->Synchronize(0, this);
            ShowCurrentElement(false);
        }
    });
    addAction(QStringLiteral("acCurrOpen"), QStringLiteral("主页"), [this] { OpenHomePage(); });
    addAction(QStringLiteral("acSetHomePage"), QStringLiteral("将当前页设置为主页"), [this] {
        Ref<IInterface> current;
        if (route_)
            route_->GetCurrent(current);
        // Only an element with an address of its own can be home, since the address is what is
        // stored and resolved again by OpenHomePage.
        if (Ref<IHrefElement> href = query<IHrefElement>(current); href && GlobalOption)
            GlobalOption->SetHomePage(href->GetHref());
    });
    const char16_t *viewBy[] = {u"导航", u"搜索", u"制单"};
    const char *viewByNames[] = {"acViewByFolder", "acViewBySearch", "acViewByInput"};
    for (int i = 0; i < 3; ++i) {
        QAction *a = addAction(QString::fromLatin1(viewByNames[i]), QString::fromUtf16(viewBy[i]), {});
        a->setCheckable(true);
        // The number is also the index of the task page. Unchecking hides the whole left strip.
        // SetActivePage sets these checks itself, which does not fire triggered, so the two do not
        // call each other in a circle.
        connect(a, &QAction::triggered, this, [this, i](bool checked) {
            if (checked) {
                leftStrip_->show();
                SetActivePage(i);
            } else {
                leftStrip_->hide();
            }
        });
    }
    const char16_t *fonts[] = {u"最小(&A)", u"较小(&S)", u"中(&M)", u"较大(&L)", u"最大(&G)"};
    auto *fontGroup = new QActionGroup(this);
    for (int i = 0; i < 5; ++i) {
        // The names count from 1 and the zoom from 0: acFont3 is zoom 2, the medium size checked
        // at the start.
        QAction *a = addAction(QStringLiteral("acFont%1").arg(i + 1), QString::fromUtf16(fonts[i]),
                               [this, i] { embedWB_->SetZoom(i); });
        a->setCheckable(true);
        a->setChecked(i == 2);
        fontGroup->addAction(a);
    }
    QAction *statusBar = addAction(QStringLiteral("acStatusbar"), QStringLiteral("状态栏(&B)"), {});
    statusBar->setCheckable(true);
    // Checked before the connection is made, because status_ does not exist until buildCentre has
    // run. The tool bar command further down keeps the same order for tbarMain_.
    statusBar->setChecked(true);
    connect(statusBar, &QAction::toggled, this, [this](bool on) { status_->setVisible(on); });
    addAction(QStringLiteral("acFullScreen"), QStringLiteral("全屏显示(&F)"), [this] {
        showMaximized();
    })->setShortcut(QKeySequence(Qt::Key_F11));
    addAction(QStringLiteral("acOption"), QStringLiteral("选项(&O)"), [] {
        if (GlobalProgram)
            GlobalProgram->ShowOptions();
    });
    addAction(QStringLiteral("acAbout"), QStringLiteral("关于(&A)"), [] {
        if (GlobalProgram)
            GlobalProgram->ShowAbout();
    });
    addAction(QStringLiteral("acUpdateOnline"), QStringLiteral("在线升级(&U)..."), [] {
        if (GlobalProgram)
            GlobalProgram->ShowUpdateWizard();
    });
    addAction(QStringLiteral("AcChangeLoginPass"), QStringLiteral("修改登录者密码(&P)"), [this] {
        if (book_)
            ChangeLoginPassword(book_->GetLoginUser().get(), this);
    });
    addAction(QStringLiteral("AcAboutMyCompany"), QStringLiteral("修改本公司信息(&M)"), [this] {
        Ref<IEditable> edit = book_ ? query<IEditable>(book_->GetMyCompany()) : Ref<IEditable>();
        // A save refused over another desk's change shows the name that desk stored.
        if (const HResult hr = edit ? edit->Edit() : E_FAIL; hr == S_OK || hr == E_ABORT)
            setApplicationTitle();
    });
    addAction(QStringLiteral("acAllperfectWidth"), QStringLiteral("最佳列宽"), [this] {
        // Does nothing unless the list is a TCellView and is the page shown; the plain list has no
        // such widths.
        if (auto *cells = dynamic_cast<TCellView *>(lview_ ? lview_->Widget() : nullptr);
            cells && IsListPageShown())
            cells->BestColumnWidths();
    });
    addAction(QStringLiteral("N72"), QStringLiteral("调整系统业务日期(&D)"), [this] {
        if (!book_)
            return;
        ChangeBusinessDate();
    });
    addAction(QStringLiteral("acEditByself"), QStringLiteral("编辑"), [this] {
        Ref<IInterface> current;
        if (route_)
            route_->GetCurrent(current);
        if (Ref<IEditable> e = query<IEditable>(current); e && e->Edit() == S_OK)
            ShowCurrentElement(true);
    });
    addAction(QStringLiteral("acPost"), QStringLiteral("过账"), [this] {
        Ref<IInterface> current;
        if (route_)
            route_->GetCurrent(current);
        if (Ref<IPostAble> e = query<IPostAble>(current); e && e->Post(false) == S_OK)
            ShowCurrentElement(true);
    });
    addAction(QStringLiteral("acRecheck"), QStringLiteral("复核"), [this] {
        Ref<IInterface> current;
        if (route_)
            route_->GetCurrent(current);
        if (Ref<IRecheckAble> e = query<IRecheckAble>(current); e && e->Recheck(false) == S_OK)
            ShowCurrentElement(false);
    });
    addAction(QStringLiteral("acRed"), QStringLiteral("冲红"), [this] {
        Ref<IInterface> current;
        if (route_)
            route_->GetCurrent(current);
        if (Ref<IRedable> e = query<IRedable>(current); e && e->Red(false) == S_OK)
            ShowCurrentElement(true);
    });
    addAction(QStringLiteral("acInvalidate"), QStringLiteral("作废(&D)"), [this] {
        // The command is looked for again at the moment of use, since the selected row may have
        // changed since the menu opened. The array must outlive the call because the command found
        // points into it.
        TMenuItemDynArray items;
        if (TMenuItem *command = invalidateCommandOfView(items); command && command->Enabled)
            command->Trigger();
        updateInvalidateCommand();
    })->setEnabled(false);
    addAction(QStringLiteral("acClosePreview"), QStringLiteral("关闭(&C)"), [this] { ClosePreview(); });
    // "新建" of the shown list, as its right-click menu offers it.
    QAction *create = addAction(QStringLiteral("acNew"), QStringLiteral("新建(&N)"), [this] {
        TMenuItemDynArray items;
        if (TMenuItem *command = newCommandOfView(items); command && command->Enabled)
            command->Trigger();
        // Running the command may have changed what the view offers, so caption and state are read
        // again.
        updateNewCommand();
    });
    create->setShortcut(QKeySequence::New);
    // The short text for the tool bar, without the access key that the menu text carries.
    create->setIconText(QStringLiteral("新建"));
    create->setEnabled(false);
    // Cut and paste have no command of the window's own.
    addAction(QStringLiteral("acCut"), QStringLiteral("剪切(&T)"), {})->setEnabled(false);
    addAction(QStringLiteral("acPaste"), QStringLiteral("粘贴(&P)"), {})->setEnabled(false);
    QAction *mainBar = addAction(QStringLiteral("acMainBarVisible"), QStringLiteral("工具栏(&S)"), {});
    mainBar->setCheckable(true);
    mainBar->setChecked(true);
    connect(mainBar, &QAction::toggled, this, [this](bool on) { tbarMain_->setVisible(on); });
    addAction(QStringLiteral("AcCalc"), QStringLiteral("计算器(&L)"), [] {
        const QString calculator = DesktopCalculator();
        // The message appears both when no calculator was found and when the one found did not
        // start.
        if ((calculator.isEmpty() || !QProcess::startDetached(calculator, {})) && GlobalProgram)
            GlobalProgram->MessageBox(QStringLiteral("无法打开计算器:本机没有找到计算器程序。"),
                                      programTitle(), MB_ICONINFORMATION);
    });
    addAction(QStringLiteral("acHelp"), QStringLiteral("目录和索引(&C)"), [] {
        THtmlHelpViewer help(DefaultResourceLibraryPath());
        if (!help.ShowTableOfContents() && GlobalProgram)
            GlobalProgram->MessageBox(
                QStringLiteral("无法打开帮助页面:资源库中没有帮助页面,或本机没有打开网页的程序。"),
                programTitle(), MB_ICONINFORMATION);
    });
    addAction(QStringLiteral("acReadMe"), QStringLiteral("自述文件"),
              [] { QDesktopServices::openUrl(QUrl::fromLocalFile(readMeFile())); });
    addAction(QStringLiteral("acWhatsThis"), QStringLiteral("这是什么?(&T)"), [] {
        QWhatsThis::enterWhatsThisMode();
    })->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1));
    // Neither address is given to this build: the two commands are shown, disabled.
    addAction(QStringLiteral("acHomepage"), QStringLiteral("网上 Quendrix(&N)"), {})->setEnabled(false);
    addAction(QStringLiteral("acFreeback"), QStringLiteral("发送反馈意见"), {})->setEnabled(false);
    // Has to stay behind the last addAction above: a command registered later would have no
    // working shortcut outside its menu.
    for (QAction *a : std::as_const(actions_))
        QMainWindow::addAction(a); // shortcuts work anywhere in the window
}

void TFmMain::buildMenus()
{
    auto *file = new QMenu(QStringLiteral("文件(&F)"), this);
    for (const char *n : {"acNew", "-", "acOpenAccountBook", "acDisConnectCurrentAccountBook",
                          "acLoginAsOther", "-", "acPageSetup", "acPrintPreview", "acPrint", "-", "acExit"})
        qstrcmp(n, "-") == 0 ? (void)file->addSeparator() : file->addAction(Action(QString::fromLatin1(n)));
    auto *edit = new QMenu(QStringLiteral("编辑(&E)"), this);
    for (const char *n : {"acCut", "acCopy", "acPaste", "-", "acSelectAll", "acFind", "-", "acInvalidate"})
        qstrcmp(n, "-") == 0 ? (void)edit->addSeparator() : edit->addAction(Action(QString::fromLatin1(n)));
    // Whether the command applies depends on the selected row, which no timer follows, so it is
    // settled each time the menu opens.
    connect(edit, &QMenu::aboutToShow, this, [this] { updateInvalidateCommand(); });
    auto *view = new QMenu(QStringLiteral("查看(&V)"), this);
    QMenu *toolBars = view->addMenu(QStringLiteral("工具栏(&I)"));
    toolBars->addAction(Action(QStringLiteral("acMainBarVisible")));
    toolBars->addSeparator();
    // No customising dialog for the tool bar here.
    toolBars->addAction(QStringLiteral("自定义(&C)"))->setEnabled(false);
    view->addAction(Action(QStringLiteral("acStatusbar")));
    QMenu *bars = view->addMenu(QStringLiteral("浏览栏(&E)"));
    for (const char *n : {"acViewByFolder", "acViewBySearch", "acViewByInput"})
        bars->addAction(Action(QString::fromLatin1(n)));
    view->addSeparator();
    view->addAction(Action(QStringLiteral("acSetHomePage")));
    view->addAction(Action(QStringLiteral("acAllperfectWidth")));
    view->addSeparator();
    QMenu *font = view->addMenu(QStringLiteral("字体"));
    // Runs downwards so that the largest size stands at the top.
    for (int i = 5; i >= 1; --i)
        font->addAction(Action(QStringLiteral("acFont%1").arg(i)));
    viewStyles_ = view->addMenu(QStringLiteral("格式"));
    view->addSeparator();
    view->addAction(Action(QStringLiteral("acFullScreen")));
    QMenu *go = view->addMenu(QStringLiteral("转到(&O)"));
    go->addAction(Action(QStringLiteral("acprior")));
    go->addAction(Action(QStringLiteral("AcNext")));
    go->addSeparator();
    go->addAction(Action(QStringLiteral("acCurrOpen")));
    auto *tools = new QMenu(QStringLiteral("工具(&T)"), this);
    tools->addAction(Action(QStringLiteral("AcChangeLoginPass")));
    tools->addAction(Action(QStringLiteral("AcAboutMyCompany")));
    tools->addSeparator();
    tools->addAction(Action(QStringLiteral("N72")));
    tools->addSeparator();
    tools->addAction(Action(QStringLiteral("AcCalc")));
    tools->addSeparator();
    // U: the D of the menu is 调整系统业务日期.
    toolsMenu_ = new QMenu(QStringLiteral("帐套实用工具(&U)"), this);
    toolsMenuAction_ = tools->addMenu(toolsMenu_);
    // Shown by bindBook only when the book brings tools of its own, and hidden again by Logout.
    toolsMenuAction_->setVisible(false);
    tools->addSeparator();
    tools->addAction(Action(QStringLiteral("acOption")));
    auto *help = new QMenu(QStringLiteral("帮助(&H)"), this);
    help->addAction(Action(QStringLiteral("acHelp")));
    help->addAction(Action(QStringLiteral("acReadMe")));
    help->addAction(Action(QStringLiteral("acWhatsThis")));
    help->addSeparator();
    // No demonstration books ship with this build.
    help->addMenu(QStringLiteral("示例帐套"))->menuAction()->setEnabled(false);
    help->addAction(Action(QStringLiteral("acHomepage")));
    help->addAction(Action(QStringLiteral("acUpdateOnline")));
    help->addSeparator();
    help->addAction(Action(QStringLiteral("acFreeback")));
    help->addAction(Action(QStringLiteral("acAbout")));
    // What can work here depends on what the machine has.
    connect(help, &QMenu::aboutToShow, this, [this] {
        Action(QStringLiteral("acHelp"))->setEnabled(HasHelpPages(DefaultResourceLibraryPath()));
        Action(QStringLiteral("acReadMe"))->setEnabled(QFileInfo::exists(readMeFile()));
    });
    connect(tools, &QMenu::aboutToShow, this,
            [this] { Action(QStringLiteral("AcCalc"))->setEnabled(!DesktopCalculator().isEmpty()); });

    // The menu bar is a tool bar of buttons, each opening its menu.
    toolBar1_ = new QToolBar(QStringLiteral("菜单"), this);
    toolBar1_->setObjectName(QStringLiteral("ToolBar1"));
    toolBar1_->setMovable(false);
    // Plain tool bars have another font on some platforms; this gives the titles the look of a
    // real menu bar.
    toolBar1_->setFont(QApplication::font("QMenuBar"));
    for (QMenu *menu : {file, edit, view, tools, help})
        toolBar1_->addWidget(new TMenuTitleButton(menu, toolBar1_));
    // The widening spacer pushes the search box and its button to the right end.
    auto *spacer = new QWidget(toolBar1_);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar1_->addWidget(spacer);
    searchWord_ = new QLineEdit(toolBar1_);
    searchWord_->setPlaceholderText(QStringLiteral("配件目录"));
    searchWord_->setFixedWidth(180);
    toolBar1_->addWidget(searchWord_);
    auto *quick = new QToolButton(toolBar1_);
    quick->setText(QStringLiteral("搜索"));
    quick->setAutoRaise(true);
    toolBar1_->addWidget(quick);
    connect(quick, &QToolButton::clicked, this, [this] { QuickSearch(); });
    connect(searchWord_, &QLineEdit::returnPressed, this, [this] { QuickSearch(); });
    // The parts are read while the user types, so that the search itself finds them read.
    connect(searchWord_, &QLineEdit::textEdited, this, [this] {
        // Done once for each book: bindBook and Logout reset the flag. It is set before the call,
        // so a letter typed meanwhile starts no second reading.
        if (book_ && !searchPrepared_) {
            searchPrepared_ = true;
            ProductPrepareSmartSearch(book_.get());
        }
    });
    addToolBar(Qt::TopToolBarArea, toolBar1_);
    addToolBarBreak();

    // Stays empty here; the context callback set in buildCentre fills it for the current element
    // each time it is opened.
    ppmViewElement_ = new QMenu(this);
    embedWB_->SetPopupMenu(ppmViewElement_);
}

void TFmMain::buildToolBars()
{
    tbarMain_ = new QToolBar(QStringLiteral("工具栏"), this);
    tbarMain_->setObjectName(QStringLiteral("TbarMain"));
    tbarMain_->setMovable(false);
    tbarMain_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const QStyle *s = style();
    Action(QStringLiteral("acprior"))->setIcon(s->standardIcon(QStyle::SP_ArrowBack));
    Action(QStringLiteral("AcNext"))->setIcon(s->standardIcon(QStyle::SP_ArrowForward));
    Action(QStringLiteral("acStop"))->setIcon(s->standardIcon(QStyle::SP_BrowserStop));
    Action(QStringLiteral("acRefresh"))->setIcon(s->standardIcon(QStyle::SP_BrowserReload));
    Action(QStringLiteral("acCurrOpen"))->setIcon(s->standardIcon(QStyle::SP_DirHomeIcon));
    Action(QStringLiteral("acViewByFolder"))->setIcon(s->standardIcon(QStyle::SP_DirIcon));
    Action(QStringLiteral("acViewBySearch"))->setIcon(s->standardIcon(QStyle::SP_FileDialogContentsView));
    Action(QStringLiteral("acViewByInput"))->setIcon(s->standardIcon(QStyle::SP_FileDialogNewFolder));
    Action(QStringLiteral("acPrintPreview"))->setIcon(s->standardIcon(QStyle::SP_FileDialogInfoView));
    Action(QStringLiteral("acPrint"))->setIcon(s->standardIcon(QStyle::SP_DialogSaveButton));
    Action(QStringLiteral("acEditByself"))->setIcon(s->standardIcon(QStyle::SP_FileDialogDetailedView));
    Action(QStringLiteral("acPost"))->setIcon(s->standardIcon(QStyle::SP_DialogApplyButton));
    Action(QStringLiteral("acRecheck"))->setIcon(s->standardIcon(QStyle::SP_DialogYesButton));
    Action(QStringLiteral("acRed"))->setIcon(s->standardIcon(QStyle::SP_DialogNoButton));

    // Back and forward open the route's menus of earlier and later entries.
    for (const char *name : {"acprior", "AcNext"}) {
        // One body makes both buttons; this tells which half of the route its menu shows and which
        // way a chosen entry goes.
        const bool back = qstrcmp(name, "acprior") == 0;
        auto *button = new QToolButton(tbarMain_);
        button->setDefaultAction(Action(QString::fromLatin1(name)));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        auto *menu = new QMenu(button);
        // Built anew at each opening, because the entries change with every step along the route
        // and the route itself with every login.
        connect(menu, &QMenu::aboutToShow, this, [this, menu, back] {
            menu->clear();
            if (!route_)
                return;
            for (TMenuItem entry : back ? route_->GetBackMenuItems() : route_->GetForwardMenuItems()) {
                // The window takes the steps itself (stopping what loads first): the item's own
                // command would take them a second time.
                entry.Run = nullptr;
                QAction *item = NewMenuAction(entry, menu);
                menu->addAction(item);
                // The entry's data is the distance from the current element: 3 in the back menu
                // means three steps back in one go.
                const int steps = entry.Data.toInt();
                connect(item, &QAction::triggered, this, [this, steps, back] {
                    // Set before the step so that a loading element gives up instead of going on
                    // behind the new one.
                    stopFlag_ = true;
                    Ref<IInterface> ignored;
                    if (route_)
                        back ? route_->Back(steps, true, ignored) : route_->Forward(steps, true, ignored);
                });
            }
        });
        button->setMenu(menu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
        tbarMain_->addWidget(button);
    }
    tbarMain_->addAction(Action(QStringLiteral("acStop")));
    tbarMain_->addAction(Action(QStringLiteral("acRefresh")));
    tbarMain_->addAction(Action(QStringLiteral("acCurrOpen")));
    tbarMain_->addSeparator();
    tbarMain_->addAction(Action(QStringLiteral("acViewByFolder")));
    tbarMain_->addAction(Action(QStringLiteral("acViewBySearch")));
    tbarMain_->addAction(Action(QStringLiteral("acViewByInput")));
    tbarMain_->addSeparator();
    Action(QStringLiteral("acPrintPreview"))->setIconText(QStringLiteral("预览"));
    Action(QStringLiteral("acPrint"))->setIconText(QStringLiteral("打印"));
    tbarMain_->addAction(Action(QStringLiteral("acPrintPreview")));
    tbarMain_->addAction(Action(QStringLiteral("acPrint")));
    tbarMain_->addSeparator();
    tbViewStyles_ = new QToolButton(tbarMain_);
    tbViewStyles_->setText(QStringLiteral("格式"));
    tbViewStyles_->setIcon(s->standardIcon(QStyle::SP_FileDialogListView));
    tbViewStyles_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tbViewStyles_->setAutoRaise(true);
    // The same menu object as in the view menu, so RebuildViewStyleMenu fills both places at once.
    tbViewStyles_->setMenu(viewStyles_);
    tbViewStyles_->setPopupMode(QToolButton::InstantPopup);
    tbViewStyles_->setEnabled(false);
    tbarMain_->addWidget(tbViewStyles_);
    tbarMain_->addSeparator();
    Action(QStringLiteral("acNew"))->setIcon(s->standardIcon(QStyle::SP_FileIcon));
    tbarMain_->addAction(Action(QStringLiteral("acNew")));
    QAction *dynSeparator = tbarMain_->addSeparator();
    dynSeparator->setObjectName(QStringLiteral("TbSpDyn"));
    // Registered by name like a command, so that SetDocumentButtons can hide it together with the
    // buttons it sets apart.
    actions_.insert(QStringLiteral("TbSpDyn"), dynSeparator);
    for (const char *n : {"acEditByself", "acPost", "acRecheck", "acRed"})
        tbarMain_->addAction(Action(QString::fromLatin1(n)));
    addToolBar(Qt::TopToolBarArea, tbarMain_);
}

void TFmMain::buildCentre()
{
    // Two stacks lie inside each other: this one changes between the main page and the preview,
    // and nbView_ within the main page between browser and list. That is why IsListPageShown keeps
    // its answer while the preview covers the page.
    nbGlob_ = new QStackedWidget(this);
    pageMain_ = new QWidget;
    preview_ = new TPreviewPage(this);
    pagePreview_ = preview_;
    nbGlob_->addWidget(pageMain_);
    nbGlob_->addWidget(pagePreview_);
    setCentralWidget(nbGlob_);

    auto *mainLayout = new QVBoxLayout(pageMain_);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    splitter_ = new QSplitter(Qt::Horizontal);
    mainLayout->addWidget(splitter_, 1);

    leftStrip_ = new QWidget;
    auto *leftLayout = new QVBoxLayout(leftStrip_);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    tabs_ = new QTabBar;
    tabs_->setExpanding(false);
    tabs_->setDrawBase(true);
    taskPages_ = new QStackedWidget;
    leftLayout->addWidget(tabs_);
    leftLayout->addWidget(taskPages_, 1);
    // A click signal is used because it also comes for the tab already current and does not come
    // when SetActivePage selects a tab itself. A click beside the tabs gives -1.
    connect(tabs_, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0)
            SetActivePage(index);
    });
    splitter_->addWidget(leftStrip_);

    nbView_ = new QStackedWidget;
    embedWB_ = new TEmbeddedWB;
    embedWB_->OnBeforeNavigate2 = [this](const QString &url, bool &cancel) { cancel = BeforeNavigate(url); };
    embedWB_->OnContextPopup = [this](const QPoint &, bool &handled) {
        ppmViewElement_->clear();
        Ref<IInterface> current;
        if (route_)
            route_->GetCurrent(current);
        Ref<IContextMenuAble> menu = query<IContextMenuAble>(current);
        TMenuItemDynArray items;
        // Marking the request as handled keeps an empty menu from appearing when the element has
        // no menu or offers no items.
        if (!menu ||
            menu->GetMenuItems(items, IHtmlAble::IID,
                               [this] {
                                   if (QAction *refresh = Action(QStringLiteral("acRefresh")))
                                       refresh->trigger();
                               }) != S_OK ||
            items.isEmpty()) {
            handled = true;
            return;
        }
        AddMenuItems(ppmViewElement_, items);
    };
    nbView_->addWidget(embedWB_);
    // Without a factory, or when the factory gives nothing, the built-in list stands in, so lview_
    // is never null afterwards.
    lview_ = listViewFactory() ? listViewFactory()(this) : nullptr;
    if (!lview_)
        lview_ = std::make_unique<TPlainListView>();
    lview_->OnActivateRow = [this] { OpenListRow(); };
    // A long list shows its first rows while the rest are read: its count is written again when
    // they are all there.
    lview_->OnItemCountChanged = [this] {
        Ref<IInterface> current;
        if (route_)
            route_->GetCurrent(current);
        // Before a login there is no route and hence no current element, so nothing is written
        // then.
        if (current && status_) {
            writeSummary(current.get(), true);
            status_->update();
        }
    };
    nbView_->addWidget(lview_->Widget());
    splitter_->addWidget(nbView_);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({leftWidth_, 800});

    status_ = new TMainStatusBar(this);
    mainLayout->addWidget(status_);
}

// ---- Status and progress -----------------------------------------------------------------------------

Ref<IProgram> TFmMain::GetProgram()
{
    return GlobalProgram;
}

void TFmMain::SetStatusText(const QString &text)
{
    statusText_ = text;
    status_->update();
}

void TFmMain::SetSummaryText(const QString &text)
{
    summaryText_ = text;
    status_->update();
}

// The panels as text: panel 3 holds only an icon and gives an empty string like an unknown number.
// The status bar measures panel 2 through this to find its width.
QString TFmMain::StatusPanelText(int panel) const
{
    switch (panel) {
    case 0:
        return waitText_.isEmpty() ? statusText_ : waitText_;
    case 1: {
        // As the panel paints it.
        Ref<IAccountElement> user = book_ ? book_->GetLoginUser() : Ref<IAccountElement>();
        if (!user)
            return QStringLiteral("未登录");
        Ref<IDbConnection> conn = book_->GetConnection();
        return conn && conn->HasErrors() ? QStringLiteral("失去服务器连接") : user->GetWideUserName();
    }
    case 2:
        return summaryText_;
    case 4:
        return book_
                   ? QStringLiteral("业务日期:") +
                         book_->GetBusinessDate().toQDateTime().date().toString(QStringLiteral("yyyy-MM-dd"))
                   : QString();
    default:
        return {};
    }
}

HResult TFmMain::BeginTask(const QString &caption)
{
    // Only the outermost task clears the flag. A task begun inside another must not wipe out a
    // stop the user has asked for meanwhile.
    if (taskDepth_ == 0)
        stopFlag_ = false;
    // Grows and shrinks together with taskDepth_, so the path of names matches the nesting.
    taskNames_.append(caption);
    ++taskDepth_;
    progressPos_ = 0;
    progressMax_ = 0;
    progressText_.clear();
    SetStatusText(caption);
    return S_OK;
}

// A maximum of 1 or more gives a filled bar with percentage; 30 of 120 is written as 30(25%). A
// maximum of 0 or less falls back to the moving block.
HResult TFmMain::SetProgress(int64_t position, int64_t max, const QString &text)
{
    progressPos_ = position;
    progressMax_ = max;
    progressText_ = ProgressLabel(GetTaskPath(), text);
    updateProgressDisplay();
    return S_OK;
}

HResult TFmMain::SetCount(int64_t count, const QString &text)
{
    progressPos_ = count;
    // Marks a count without a known total, which drawProgress writes as a bare number beside the
    // moving block.
    progressMax_ = -1;
    progressText_ = ProgressLabel(GetTaskPath(), text);
    updateProgressDisplay();
    return S_OK;
}

HResult TFmMain::Step(const QString &text)
{
    ++progressPos_;
    // Keeps counting the steps but tells drawProgress to show no number.
    progressMax_ = -2;
    progressText_ = ProgressLabel(GetTaskPath(), text);
    updateProgressDisplay();
    return S_OK;
}

HResult TFmMain::EndTask()
{
    // A call too many is ignored, so the depth never falls below 0. Ending an inner task keeps the
    // texts and the stop flag for the outer one; the last end clears them and sets the flag back
    // to its resting state.
    if (taskDepth_ > 0) {
        --taskDepth_;
        taskNames_.removeLast();
    }
    if (taskDepth_ == 0) {
        statusText_.clear();
        progressText_.clear();
        stopFlag_ = true;
        status_->update();
    }
    return S_OK;
}

void TFmMain::updateProgressDisplay()
{
    // Inside a step of the engine's work nothing else may run: the panel is painted now and the
    // stop button is read when the step is over.
    if (InsideEngineWork()) {
        status_->repaint(status_->panelRect(0));
        return;
    }
    // Handling events here means that a click can run another command of this window in the middle
    // of a task. Code that reports progress should not count on the current element or the book
    // being unchanged afterwards.
    status_->update(status_->panelRect(0));
    // The stop button must be seen while the task runs on this thread.
    QCoreApplication::processEvents();
}

// ---- Start-up -----------------------------------------------------------------------------------------

void TFmMain::RestoreWindowPosition()
{
    bool isMax = false;
    QRect bounds = geometry();
    if (GlobalOption && GlobalOption->ReadWindowPosition(isMax, bounds)) {
        // The stored bounds are set before the window is maximised, so leaving the maximised state
        // returns to them.
        PlaceWindowInScreen(this, bounds);
        if (isMax)
            setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    // First start: the default size, no larger than the screen, centred on it.
    const QRect available = AvailableAreaFor(QRect());
    QRect r(QPoint(), size());
    r.moveCenter(available.center());
    PlaceWindowInScreen(this, r);
}

// Tries three sources in turn and stops at the first that is given: a file on the command line,
// the stored address, the default book file. A stored address that fails to open does not fall
// through to the default file; the login dialog then starts without a book.
void TFmMain::WMStartup(const QString &commandLine)
{
    if (splash_) {
        splash_->close();
        delete splash_.data();
    }
    // Only leading blanks go, and the rest is taken as one path, so blanks inside a file name do
    // no harm.
    const QString path = QString(commandLine).remove(QRegularExpression(QStringLiteral("^ +")));
    if (!path.isEmpty()) {
        OpenJetFileAndLogin(path);
        return;
    }
    const QString unc = GlobalOption ? GlobalOption->GetDefaultUNC() : QString();
    if (!unc.isEmpty()) {
        OpenAccountBookAddress(unc);
        return;
    }
    Ref<ISqlAccountBookElement> book;
    QString error;
    const QString file = DefaultAccountBookFile(error);
    if (!file.isEmpty())
        book = OpenBookForUse(QStringLiteral("JET4:") + file);
    // Remembers the book found, so that the next start takes the way of the stored address.
    if (book && GlobalOption)
        GlobalOption->SetDefaultUNC(book->GetAccountBookAddress());
    LoginBook(book);
}

void TFmMain::OpenAccountBookAddress(const QString &address)
{
    // A book still bound whose session is gone (the command is offered then) goes first.
    if (book_)
        Logout();
    // A book that cannot be opened is told here; the login dialog then starts without a book.
    Ref<ISqlAccountBookElement> book = OpenBookForUse(address);
    // A server book that cannot be opened says why before the login dialog asks again (a file
    // book's reason was told on the way).
    auto *program = dynamic_cast<TKestromaProgram *>(GlobalProgram.get());
    if (!book && program && !program->LastOpenError().isEmpty())
        GlobalProgram->MessageBox(Format(QStringLiteral("无法连接到该帐套 %s"), {address}) +
                                      QStringLiteral("\r\n\r\n") + program->LastOpenError(),
                                  QStringLiteral("帐套错误"), MB_ICONERROR);
    LoginBook(book);
}

void TFmMain::OpenJetFileAndLogin(const QString &path)
{
    OpenAccountBookAddress(QStringLiteral("JET4:") + path);
}

// ---- Session ------------------------------------------------------------------------------------------

HResult TFmMain::LoginBook(Ref<ISqlAccountBookElement> &book)
{
    TFmLogin dialog(this);
    if (book)
        dialog.SetAccountBook(book);
    if (GlobalOption)
        dialog.SetUserName(GlobalOption->GetLastUserName());
    // With a book only the name and password are asked; without one the panel opens so that a book
    // can be chosen.
    dialog.InitOptionsPanel(bool(book));
    int failures = 0;
    HResult result = S_OK;
    for (;;) {
        // Cancelling closes the chosen book and leaves the result of the last attempt: S_OK when
        // none was refused before, otherwise E_FAIL.
        if (RunLoginDialog(dialog) != QDialog::Accepted) {
            book = query<ISqlAccountBookElement>(dialog.AccountBookElement());
            if (book)
                book->Close();
            break;
        }
        // Stored before the check, so the name is offered again next time whether or not the login
        // succeeds.
        if (GlobalOption)
            GlobalOption->SetLastUserName(dialog.UserName());
        book = query<ISqlAccountBookElement>(dialog.AccountBookElement());
        // Accepted without a book: the dialog simply comes back, and this does not count as a
        // refusal.
        if (!book)
            continue;
        Ref<IAccountElement> user;
        RunWithUser([&] { return book->CheckLogin(dialog.UserName(), dialog.Password(), user); });
        // The user filled in by CheckLogin decides, not its return value. The third refusal ends
        // the loop with E_FAIL; the first two bring the dialog back.
        if (!user) {
            setWindowTitle(Format(QStringLiteral("未登录-%s"), {programTitle()}));
            if (GlobalProgram)
                GlobalProgram->MessageBox(QStringLiteral("无效的用户名密码"), QStringLiteral("登陆"),
                                          MB_ICONWARNING);
            result = E_FAIL;
            if (++failures >= 3)
                break;
            continue;
        }
        bindBook(book, user);
        result = S_OK;
        break;
    }
    return result;
}

// Sets up the session in a fixed order: book and idle tasks, login, routes, task pages, saved
// state, tools menu, home page. SetActivePage and OpenHomePage do nothing while book_ or the route
// is unset, so these have to be there before LoadState and OpenHomePage run.
void TFmMain::bindBook(const Ref<ISqlAccountBookElement> &book, const Ref<IAccountElement> &user)
{
    book_ = book;
    searchPrepared_ = false;
    if (!viewElementTask_)
        viewElementTask_ = std::make_unique<TViewWindow_ViewElement_IdleAdviseSink_AD>(
            static_cast<IAccountBookWindow *>(this));
    if (!focusElementsTask_)
        focusElementsTask_ = std::make_unique<TViewWindow_FocuseElements_IdleAdviseSink_AD>(
            static_cast<IAccountBookWindow *>(this));
    // The two task objects are made once and kept for later logins; the flag tells whether the
    // program has them on its list, so they are neither added twice nor removed twice.
    if (GlobalProgram && !idleTasksAdded_) {
        GlobalProgram->AddIdleTask(viewElementTask_.get());
        GlobalProgram->AddIdleTask(focusElementsTask_.get());
        idleTasksAdded_ = true;
    }
    RunWithUser([&] { book->Login(user, Ref<IAccountBookWindow>(static_cast<IAccountBookWindow *>(this))); });
    Ref<IBarList> bars = book->GetBarList();
    if (!bars) {
        // A book that makes no pages of its own gets the shell's four.
        Ref<TBarList> own = make<TBarList>();
        own->SetWindow(this);
        bars = Ref<IBarList>(static_cast<IBarList *>(own.get()));
    }
    // The routes exist before the pages ask for them.
    Ref<THistory> route = make<THistory>();
    // These two callbacks tie the route to the display: the first lets go of the element being
    // left, the second shows the new one.
    route->SetOnChanging([this] { beforeCurrentChange(); });
    route->SetOnChange([this] { afterCurrentChange(); });
    route_ = Ref<IRoute>(static_cast<IRoute *>(route.get()));
    // The new history is a temporary that lives to the end of the statement; by then focusRoute_
    // holds a reference of its own.
    focusRoute_ = Ref<IRoute>(static_cast<IRoute *>(make<THistory>().get()));
    // LoadState follows at once and needs the pages in place, as it picks the active one and lets
    // each task bar restore itself.
    SetBarList(bars.get());
    LoadState();
    toolsMenu_->clear();
    toolsMenuAction_->setVisible(false);
    if (Ref<IContextMenuAble> tools = book->GetToolsMenu()) {
        TMenuItemDynArray items;
        // A menu object that cannot give its items counts as no tools at all, and the entry stays
        // hidden.
        if (tools->GetMenuItems(items, GUID_NULL, {}) == S_OK) {
            AddMenuItems(toolsMenu_, items);
            toolsMenuAction_->setVisible(true);
        }
    }
    OpenHomePage();
    // Comes after the home page, since showing an element titles the window by that element; a
    // fresh login is to read company and program.
    setApplicationTitle();
    status_->update();
    UpdateActions();
}

// Takes down what bindBook set up. Without a book it returns at once, so closeEvent and the
// destructor can both call it and the second call has no effect.
void TFmMain::Logout()
{
    if (!book_)
        return;
    // Goes first, while the task bars and the active page still exist to be asked.
    SaveState();
    // The tasks work on this window's elements, so they leave the idle list before any of those is
    // given up.
    if (GlobalProgram && idleTasksAdded_) {
        GlobalProgram->RemoveIdleTask(viewElementTask_.get());
        GlobalProgram->RemoveIdleTask(focusElementsTask_.get());
        idleTasksAdded_ = false;
    }
    // The list lets go of its rows before the route and the book go, so none of the closed book's
    // rows is held or painted later.
    lview_->SetCellSet({}, nullptr);
    lview_->ClearSavedState();
    if (route_)
        route_->Clear();
    Ref<ISqlAccountBookElement> book = book_;
    RunWithUser([&] { book->Logout(); });
    if (barList_) {
        // The task bars let go of their pages before the loops below delete the page widgets.
        barList_->Detach();
        barList_ = nullptr;
    }
    while (tabs_->count() > 0)
        tabs_->removeTab(0);
    while (taskPages_->count() > 0) {
        QWidget *page = taskPages_->widget(0);
        taskPages_->removeWidget(page);
        delete page;
    }
    if (focusRoute_)
        focusRoute_->Clear();
    // Closed only after the user has been logged out and the pages, routes and list no longer use
    // the book.
    book->Close();
    embedWB_->WriteHtml(QString());
    toolsMenu_->clear();
    toolsMenuAction_->setVisible(false);
    showBrowserPage();
    setWindowTitle(Format(QStringLiteral("未登录-%s"), {programTitle()}));
    SetApplicationTitleText(programTitle());
    // The route was cleared above, so the rebuilt menu is empty and disabled.
    RebuildViewStyleMenu(); // no element: no posting command
    book_ = nullptr;
    searchPrepared_ = false;
    status_->update();
    UpdateActions();
}

void TFmMain::closeEvent(QCloseEvent *event)
{
    // With the preview open, the first close only leads back to the main page; the window stays
    // and the user has to close again.
    if (IsPreviewShown()) {
        ClosePreview();
        event->ignore();
        return;
    }
    // The normal bounds are stored, also when the window is maximised.
    const QRect r = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
    // Right and bottom are passed as left plus width and top plus height: 100 and 800 give 900.
    // QRect::right() would give 899.
    if (GlobalOption)
        GlobalOption->WriteWindowPosition(isMaximized(), r.left(), r.top(), r.left() + r.width(),
                                          r.top() + r.height());
    // Done here rather than left to the destructor, so that state is saved and the book closed as
    // soon as the window goes.
    Logout();
    event->accept();
}

QString TFmMain::bookCaption() const
{
    return book_ ? captionOf(book_->GetMyCompany().get()) : QString();
}

// The title is set twice, for the application and for this window. Showing an element later
// changes only the window's own title.
void TFmMain::setApplicationTitle()
{
    // A book whose own company has no name yet is titled by the program alone.
    const QString company = bookCaption();
    const QString title =
        company.isEmpty() ? programTitle() : Format(QStringLiteral("%s-%s"), {company, programTitle()});
    SetApplicationTitleText(title);
    setWindowTitle(title);
}

// ---- Task panel ---------------------------------------------------------------------------------------

void TFmMain::CurrentChanged()
{
    if (barList_)
        if (Ref<ITaskBar> bar = barList_->GetBar(activePage_))
            bar->CurrentChanged();
}

void TFmMain::SaveState()
{
    if (GlobalOption)
        GlobalOption->SetCurrentPageIndex(activePage_);
    if (barList_)
        for (int i = 0; i < barList_->GetCount(); ++i)
            if (Ref<ITaskBar> bar = barList_->GetBar(i))
                bar->SaveState();
}

void TFmMain::LoadState()
{
    // The page is chosen first and the bars restore their state afterwards. Without stored options
    // the first page is taken.
    SetActivePage(GlobalOption ? GlobalOption->GetCurrentPageIndex() : 0);
    if (barList_)
        for (int i = 0; i < barList_->GetCount(); ++i)
            if (Ref<ITaskBar> bar = barList_->GetBar(i))
                bar->LoadState();
}

// Clears the old tabs and pages before the new list is taken, and with null leaves them empty. The
// pages are made here as bare widgets; a task bar fills its page when ShowIn is called.
void TFmMain::SetBarList(IBarList *bars)
{
    while (tabs_->count() > 0)
        tabs_->removeTab(0);
    while (taskPages_->count() > 0) {
        QWidget *page = taskPages_->widget(0);
        taskPages_->removeWidget(page);
        delete page;
    }
    barList_ = Ref<IBarList>(bars);
    if (!bars)
        return;
    for (int i = 0; i < bars->GetCount(); ++i) {
        // A null bar still gets its page and an untitled tab, because tabs, pages and bars are
        // matched by index throughout.
        Ref<ITaskBar> bar = bars->GetBar(i);
        auto *page = new QWidget;
        page->setObjectName(QString::number(i));
        taskPages_->addWidget(page);
        tabs_->addTab(bar ? bar->GetCaption() : QString());
    }
    // Tabs added while the window is hidden would otherwise keep the empty bar's zero height.
    tabs_->updateGeometry();
}

// Keeps tab, page, left strip and the three view commands in step. The index is remembered even
// when it has no page; then only the commands are set and the page shown stays.
void TFmMain::SetActivePage(int index)
{
    if (!book_)
        return;
    activePage_ = index;
    const char *viewBy[] = {"acViewByFolder", "acViewBySearch", "acViewByInput"};
    // A page after the third has no command of its own, so with index 3 all three are unchecked
    // and the page is shown all the same.
    for (int i = 0; i < 3; ++i)
        Action(QString::fromLatin1(viewBy[i]))->setChecked(i == index);
    if (index < 0 || index >= taskPages_->count())
        return;
    leftStrip_->show();
    tabs_->setCurrentIndex(index);
    taskPages_->setCurrentIndex(index);
    if (barList_)
        if (Ref<ITaskBar> bar = barList_->GetBar(index))
            bar->ShowIn(taskPages_->widget(index));
}

// ---- Requests -----------------------------------------------------------------------------------------

bool TFmMain::BeforeNavigate(const QString &url)
{
    static const QString scheme = QStringLiteral("vantis:");
    if (!book_ || !url.startsWith(scheme, Qt::CaseSensitive))
        return false;
    GoToPath(url.mid(scheme.size()));
    return true;
}

void TFmMain::GoToPath(const QString &path)
{
    if (!book_ || !route_)
        return;
    Ref<IInterface> element = book_->ResolvePath(path);
    // A path that leads nowhere, or to something without a view, is dropped silently and the
    // current page stays.
    if (query<IViewElement>(element))
        route_->Go(element);
}

// Tries what the row can be in turn: a draft with an entry form, an element with a view, a row
// that stands for another element, a shortcut. The order decides for a row that is several of
// these, and a draft without a form goes on to its page.
void TFmMain::OpenListRow()
{
    if (!route_)
        return;
    Ref<IInterface> row = lview_->GetCurrentRow();
    if (!row)
        return;
    // A draft opens in its entry form; a posted document shows its page.
    if (Ref<IVoucherElement> doc = query<IVoucherElement>(row); doc && doc->GetStatus() == vsDraft)
        if (Ref<IEditable> edit = query<IEditable>(row); edit && HasEditForm(row.get())) {
            // Only a saved edit refreshes the route's elements. A cancelled one still ends here,
            // so the draft's page does not open after its form was closed.
            if (RunWithUser([&] { return edit->Edit(); }) == S_OK)
                route_->RefreshAll();
            return;
        }
    if (query<IViewElement>(row)) {
        route_->Go(row);
        return;
    }
    // Ledger, stock and statement rows open the document or part they stand for.
    if (Ref<ILinkedRow> linked = query<ILinkedRow>(row)) {
        const QString path = linked->GetTargetPath();
        // A row without a target path opens nothing, and the same goes for a path that no longer
        // resolves to an element with a view.
        Ref<IInterface> target = book_ && !path.isEmpty() ? book_->ResolvePath(path) : Ref<IInterface>();
        if (query<IViewElement>(target)) {
            EnsureViewElementLoaded(target.get(), this);
            route_->Go(target);
        }
        return;
    }
    if (Ref<IShortCutElement> shortcut = query<IShortCutElement>(row)) {
        Ref<IInterface> target;
        shortcut->OpenTarget(target);
        if (query<IViewElement>(target)) {
            EnsureViewElementLoaded(target.get(), this);
            route_->Go(target);
        }
    }
}

void TFmMain::QuickSearch()
{
    if (searchWord_->text().trimmed().isEmpty()) {
        if (GlobalProgram)
            GlobalProgram->ShowControlBalloon(searchWord_, QStringLiteral("必录项"),
                                              QStringLiteral("请输入搜索索引文字"));
        return;
    }
    if (!book_ || !route_)
        return;
    // The window is passed along to report the progress of the search. Several parts found are
    // shown as a list, provided the result has a view.
    Ref<IInterface> result = book_->SmartSearch(searchWord_->text(), this);
    // One part found opens its page; none found is said at the box.
    if (Ref<ICollection> found = query<ICollection>(result)) {
        Ref<IInterfaceList> items = found->GetItems();
        const int count = items ? items->GetCount() : 0;
        if (count == 0) {
            if (GlobalProgram)
                GlobalProgram->ShowControlBalloon(
                    searchWord_, QStringLiteral("配件目录"),
                    Format(QStringLiteral("没有找到与“%s”相符的配件"), {searchWord_->text().trimmed()}));
            return;
        }
        if (count == 1 && query<IViewElement>(items->Get(0))) {
            Ref<IInterface> part = items->Get(0);
            // The part was found in a list and may not be read yet, so it is loaded before the
            // route shows it.
            ensureLoaded(part.get());
            route_->Go(part);
            return;
        }
    }
    if (query<IViewElement>(result))
        route_->Go(result);
}

void TFmMain::GoBack()
{
    // A load still running is told to stop, since its element is about to be left.
    stopFlag_ = true;
    Ref<IInterface> ignored;
    if (route_)
        route_->Back(1, true, ignored);
}

void TFmMain::GoForward()
{
    stopFlag_ = true;
    Ref<IInterface> ignored;
    if (route_)
        route_->Forward(1, true, ignored);
}

// Tries three elements until one has a view: the stored home page, the business overview, the
// book's root. A stored address that no longer resolves is thus passed over without a message.
void TFmMain::OpenHomePage()
{
    if (!book_ || !route_ || !GlobalOption)
        return;
    // Without a home page of its own the business overview is home; the book's root page for a
    // user who may not see the overview.
    const QString home = GlobalOption->GetHomePage();
    Ref<IInterface> element = home.isEmpty() ? Ref<IInterface>() : book_->ResolvePath(home);
    if (!query<IViewElement>(element))
        element = book_->ResolvePath(
            QStringLiteral("%1.folders[%2]")
                .arg(GUID_BusinessPerformanceManager.toString(), GUID_ProfitPage.toString()));
    if (!query<IViewElement>(element))
        element = book_->ResolvePath(GUID_RootTreeNode.toString());
    if (!query<IViewElement>(element))
        return;
    // Home shows the figures as they are now.
    if (Ref<IRefreshAble> page = query<IRefreshAble>(element))
        page->Refresh();
    EnsureViewElementLoaded(element.get(), this);
    route_->Go(element);
    Action(QStringLiteral("acCurrOpen"))->setToolTip(captionOf(element.get()));
}

// What a command on the selection works on: the focused row while the current element is a list,
// and otherwise the current element itself. Null when no row has the focus or nothing is shown.
Ref<IInterface> TFmMain::GetSelectedElement()
{
    Ref<IInterface> current;
    if (route_)
        route_->GetCurrent(current);
    Ref<IViewElement> view = query<IViewElement>(current);
    if (view && view->GetViewKind() == vkCellSet)
        return lview_->GetFocusedRow();
    return current;
}

void TFmMain::ShowBalloon(const QString &title, const QString &text, int iconKind)
{
    if (!GlobalProgram)
        return;
    const QRect client(mapToGlobal(QPoint(0, 0)), size());
    // The balloon points to the lower right corner just above the status bar. The distance from
    // the right edge differs for list and page.
    const int x = client.right() - (IsListPageShown() ? 140 : 160);
    const int y = client.bottom() - (status_->height() + 1);
    GlobalProgram->ShowBalloonAt(x, y, title, text, iconKind);
}

// ---- Showing elements -----------------------------------------------------------------------------------

void TFmMain::beforeCurrentChange()
{
    Ref<IInterface> current;
    if (route_)
        route_->GetCurrent(current);
    Ref<IViewElement> view = query<IViewElement>(current);
    if (!view)
        return;
    Ref<IUIConnectionPoint> point = view->GetConnectionPoint();
    Ref<IInterface> sink = lview_->CellViewSink();
    if (point && sink && point->Accepts(ICellView::IID))
        point->Unadvise(sink.get());
}

void TFmMain::afterCurrentChange()
{
    // A list opened again is read again: it shows what other desks added or changed since.
    Ref<IInterface> current;
    if (route_)
        route_->GetCurrent(current);
    // Only a list already loaded is read again here. One not read so far is loaded by
    // ShowCurrentElement below, so neither is read twice.
    if (Ref<IViewElement> view = query<IViewElement>(current); view && view->GetViewKind() == vkCellSet)
        if (Ref<ISynchronizationAble> sync = query<ISynchronizationAble>(interfaceOf(view->GetViewContent()));
            sync && sync->GetState() == ssLoaded)
            sync->Synchronize(0, this);
    ShowCurrentElement(true);
    CurrentChanged();
    UpdateActions();
}

bool TFmMain::IsListPageShown() const
{
    return nbView_->currentWidget() == lview_->Widget();
}

void TFmMain::showBrowserPage()
{
    // Empties the list that goes out of view, so it keeps no rows of an element the user has left.
    lview_->SetCellSet({}, nullptr);
    statusText_.clear();
    embedWB_->Clear();
    nbView_->setCurrentWidget(embedWB_);
    Action(QStringLiteral("acFind"))->setEnabled(true);
}

void TFmMain::showListPage()
{
    nbView_->setCurrentWidget(lview_->Widget());
    Action(QStringLiteral("acFind"))->setEnabled(false);
}

void TFmMain::setElementCaption(IInterface *element)
{
    const QString company = bookCaption();
    setWindowTitle(Format(QStringLiteral("%s - %s"),
                          {captionOf(element), company.isEmpty() ? programTitle() : company}));
}

// Called before the page is loaded, so that both callbacks are in place when its figures arrive.
// For an element other than the home figures it does nothing.
void TFmMain::watchHomeFigures(IInterface *element)
{
    auto *home = dynamic_cast<TProfitPageElement *>(query<IViewElement>(element).get());
    if (!home)
        return;
    // Not inside a running command, whose progress lets events through; nor under a dialog.
    home->WindowBusy = [window = QPointer<TFmMain>(this)] {
        // Level 1 is the application's own event loop; a modal dialog runs a loop inside it, which
        // gives 2 or more.
        return window && (window->taskDepth_ > 0 || QThread::currentThread()->loopLevel() > 1);
    };
    // Only the page's text changes: the title, the summary and a running command stay as they are.
    home->FiguresReady = [window = QPointer<TFmMain>(this)](IInterface *page) {
        Ref<IInterface> current;
        if (window && window->route_)
            window->route_->GetCurrent(current);
        // The user may have moved on while the figures were read; then they are not written over
        // another element's page.
        if (!current || identity(current.get()).get() != page)
            return;
        if (Ref<IViewElement> view = query<IViewElement>(page))
            window->embedWB_->WriteHtml(MakeHtmlPage(view->GetViewContent().toString()));
    };
}

void TFmMain::ensureLoaded(IInterface *element)
{
    if (Ref<IRefreshElement> refresh = query<IRefreshElement>(element))
        if (Ref<ISynchronizationAble> sync = refresh->GetSynchronization())
            EnsureSynchronized(sync.get(), this);
}

// The flag chooses how a sum is written: shortened by FormatAmountInWan when an element is first
// shown, in full after RefreshView. The caller has to repaint the status bar.
void TFmMain::writeSummary(IInterface *element, bool wan)
{
    Ref<ISumAble> sum = query<ISumAble>(element);
    Ref<IViewElement> view = query<IViewElement>(element);
    const bool list = view && view->GetViewKind() == vkCellSet;
    const QString money =
        sum ? (wan ? FormatAmountInWan(sum->GetSum()) : sum->GetSum().toString()) : QString();
    // The texts pick their values by position, 0 for the count and 1 for the money: 25 rows and a
    // sum of 1200 give 合计=1200|共25条. A list without a sum shows the count alone.
    if (list) {
        const int count = lview_->GetItemCount();
        // A long list shows its first rows while the rest are read: the count says so until they are in.
        if (lview_->MoreRowsComing())
            summaryText_ = sum ? Format(QStringLiteral("合计=%1:s|已读%0:d条，其余正在读取"), {count, money})
                               : Format(QStringLiteral("已读 %0:d 条，其余正在读取"), {count});
        else
            summaryText_ = sum ? Format(QStringLiteral("合计=%1:s|共%0:d条"), {count, money})
                               : Format(QStringLiteral("共 %0:d 条"), {count});
    } else {
        summaryText_ = sum ? QStringLiteral("合计=") + money : QString();
    }
}

// Loads the route's current element and shows it by its kind: an address as a link, a page in the
// browser view, a cell set in the list. An element without a view leaves the display alone, but
// stop flag, menus and the new command are still brought up to date.
void TFmMain::ShowCurrentElement(bool rebuildMenu)
{
    Ref<IInterface> current;
    if (route_)
        route_->GetCurrent(current);
    if (Ref<IViewElement> view = query<IViewElement>(current)) {
        SetDocumentButtons(view->GetKindID());
        const int kind = view->GetViewKind();
        if (kind == vkURL) {
            ensureLoaded(current.get());
            const QString url = view->GetViewContent().toString();
            setElementCaption(current.get());
            showBrowserPage();
            // The view fetches nothing from the network: the address is offered as a link.
            embedWB_->WriteHtml(
                MakeHtmlPage(Format(QStringLiteral("<a href=\"%0:s\">%0:s</a>"), {HtmlEscape(url)})));
            summaryText_.clear();
        } else if (kind == vkHtml) {
            watchHomeFigures(current.get());
            ensureLoaded(current.get());
            // Read after loading and before showBrowserPage clears the view, so the old page stays
            // visible while the new content is prepared.
            const QVariant content = view->GetViewContent();
            setElementCaption(current.get());
            showBrowserPage();
            // Content is either an object that writes its own page or ready-made text; interfaceOf
            // gives null for the second, which leads to the other branch.
            if (Ref<IHtmlAble> able = query<IHtmlAble>(interfaceOf(content))) {
                QString html;
                able->GetHtml(this, html);
                embedWB_->WriteHtmlText(MakeHtmlPage(html));
            } else {
                embedWB_->WriteHtml(MakeHtmlPage(content.toString()));
            }
            writeSummary(current.get(), true);
        } else if (kind == vkCellSet) {
            const Ref<IInterface> content = interfaceOf(view->GetViewContent());
            if (content) {
                if (Ref<ISynchronizationAble> sync = query<ISynchronizationAble>(content))
                    EnsureSynchronized(sync.get(), this);
                setElementCaption(current.get());
                showListPage();
                Ref<IUIConnectionPoint> point = view->GetConnectionPoint();
                Ref<IInterface> sink = lview_->CellViewSink();
                // The list is connected before it is filled, so a change made from then on reaches
                // it. beforeCurrentChange takes the connection back.
                if (point && sink && point->Accepts(ICellView::IID))
                    point->Advise(sink);
                lview_->SetCellSet(content, current.get());
            }
            // Has to follow SetCellSet, because the count in the summary is read from the list.
            writeSummary(current.get(), true);
        }
        if (kind == vkHtml || kind == vkCellSet)
            status_->update();
    }
    stopFlag_ = true;
    // Callers pass false when the element stays the same. For a style command it is needed:
    // rebuilding clears the style menu, whose own item is just being handled.
    if (rebuildMenu)
        RebuildViewStyleMenu();
    updateNewCommand();
}

// The result points into the caller's array and is valid only as long as that array lives
// unchanged. A list is asked for its list menu, a page for its context menu; null means there is
// no such command.
TMenuItem *TFmMain::newCommandOfView(TMenuItemDynArray &items)
{
    Ref<IInterface> current;
    if (route_)
        route_->GetCurrent(current);
    if (!book_ || !current)
        return nullptr;
    if (IsListPageShown()) {
        lview_->GetListMenuItems(items);
    } else if (Ref<IContextMenuAble> menu = query<IContextMenuAble>(current)) {
        menu->GetMenuItems(items, IHtmlAble::IID, [this] {
            if (QAction *refresh = Action(QStringLiteral("acRefresh")))
                refresh->trigger();
        });
    }
    return FindNewCommand(items);
}

TMenuItem *TFmMain::invalidateCommandOfView(TMenuItemDynArray &items)
{
    if (!book_)
        return nullptr;
    Ref<IContextMenuAble> menu = query<IContextMenuAble>(GetSelectedElement());
    if (!menu)
        return nullptr;
    // A list row offers the row's items, a document's page the page's: both hold 作废.
    const Guid context = IsListPageShown() ? IListItem::IID : IHtmlAble::IID;
    // The function passed along lets an item ask for a refresh through the same command the user
    // has. As with the new command, the result points into the array.
    if (menu->GetMenuItems(items, context, [this] {
            if (QAction *refresh = Action(QStringLiteral("acRefresh")))
                refresh->trigger();
        }) != S_OK)
        return nullptr;
    return FindNamedCommand(items, InvalidateCommandName);
}

void TFmMain::updateInvalidateCommand()
{
    TMenuItemDynArray items;
    const TMenuItem *command = invalidateCommandOfView(items);
    Action(QStringLiteral("acInvalidate"))->setEnabled(command && command->Enabled);
}

void TFmMain::updateNewCommand()
{
    TMenuItemDynArray items;
    const TMenuItem *command = newCommandOfView(items);
    QAction *create = Action(QStringLiteral("acNew"));
    create->setText(command ? command->Caption : QStringLiteral("新建(&N)"));
    // Remembered because UpdateActions runs on a timer and sets the command from this flag,
    // instead of building the whole menu each time.
    newEnabled_ = command && command->Enabled;
    create->setEnabled(newEnabled_);
}

// Shows the current element again without loading it and without touching the list's connection or
// the style menu, unlike ShowCurrentElement. The sum is written in full here.
HResult TFmMain::RefreshView()
{
    Ref<IInterface> current;
    if (route_)
        route_->GetCurrent(current);
    if (Ref<IViewElement> view = query<IViewElement>(current)) {
        const int kind = view->GetViewKind();
        if (kind == vkURL || kind == vkHtml) {
            const QVariant content = view->GetViewContent();
            setElementCaption(current.get());
            if (Ref<IHtmlAble> able = query<IHtmlAble>(interfaceOf(content))) {
                QString html;
                able->GetHtml(this, html);
                embedWB_->WriteHtmlText(MakeHtmlPage(html));
            } else if (kind == vkHtml) {
                embedWB_->WriteHtml(MakeHtmlPage(content.toString()));
            }
            if (kind == vkHtml)
                writeSummary(current.get(), false);
        } else if (kind == vkCellSet) {
            const Ref<IInterface> content = interfaceOf(view->GetViewContent());
            if (content) {
                setElementCaption(current.get());
                showListPage();
                lview_->SetCellSet(content, current.get());
            }
            writeSummary(current.get(), false);
        }
        status_->update();
    }
    stopFlag_ = true;
    return S_OK;
}

// Fills the style menu for the current element. Without styles the menu and its button are
// disabled and empty, which is also the state after Logout.
void TFmMain::RebuildViewStyleMenu()
{
    Ref<IInterface> current;
    if (route_)
        route_->GetCurrent(current);
    viewStyles_->clear();
    tbViewStyles_->setToolTip({});
    Ref<IViewStyleAble> styles = query<IViewStyleAble>(current);
    Action(QStringLiteral("acPost"))->setVisible(bool(query<IPostAble>(current)));
    viewStyles_->setEnabled(bool(styles));
    tbViewStyles_->setEnabled(bool(styles));
    if (!styles)
        return;
    auto *group = new QActionGroup(viewStyles_);
    // The place of a name in this list is the number of its style, so the order must be kept and
    // blank lines are not dropped.
    const QStringList names =
        styles->GetViewStyleNames().split(QRegularExpression(QStringLiteral("\r\n|\n")));
    for (int i = 0; i < names.size(); ++i) {
        QAction *item = viewStyles_->addAction(names[i]);
        item->setCheckable(true);
        group->addAction(item);
        if (i == styles->GetViewStyle()) {
            item->setChecked(true);
            tbViewStyles_->setToolTip(Format(QStringLiteral("显示方式: %s"), {names[i]}));
        }
        connect(item, &QAction::triggered, this, [this, i, caption = names[i]] {
            // The element is looked up when the item is chosen, not stored in the item, so a
            // closed element is not kept alive by the menu.
            Ref<IInterface> element;
            if (route_)
                route_->GetCurrent(element);
            if (Ref<IViewStyleAble> s = query<IViewStyleAble>(element)) {
                s->SetViewStyle(i);
                tbViewStyles_->setToolTip(Format(QStringLiteral("显示方式: %s"), {caption}));
                ShowCurrentElement(false);
            }
        });
    }
}

// A voucher shows all the document buttons, a base element only the separator and the edit button,
// anything else none. This settles what is visible; UpdateActions settles what is enabled.
void TFmMain::SetDocumentButtons(const Guid &kind)
{
    const bool voucher = kind == GUID_KindVoucher;
    const bool base = kind == GUID_KindBaseElement;
    Action(QStringLiteral("TbSpDyn"))->setVisible(voucher || base);
    Action(QStringLiteral("acEditByself"))->setVisible(voucher || base);
    Action(QStringLiteral("acPost"))->setVisible(voucher);
    Action(QStringLiteral("acRecheck"))->setVisible(voucher);
    Action(QStringLiteral("acRed"))->setVisible(voucher);
}

void TFmMain::StatusBarDblClick(int panel)
{
    // Without a book only the user panel answers, by offering to open one.
    if (!book_) {
        if (panel == 1)
            Action(QStringLiteral("acOpenAccountBook"))->trigger();
        return;
    }
    if (panel == 1) {
        // Closing a connection in trouble and asking for the online status gives the user a way to
        // try the server again from the status bar.
        if (Ref<IDbConnection> conn = book_->GetConnection())
            conn->Close(); // the next statement opens it again
        book_->UpdateOnlineStatus();
        status_->update();
    } else if (panel == 3) {
        if (IsListPageShown())
            Action(QStringLiteral("acAllperfectWidth"))->trigger();
    } else if (panel == 4) {
        ChangeBusinessDate();
    }
}

// Expects a book; both callers check for one first. The book's date is changed only when the
// dialog was accepted and its date could be converted.
void TFmMain::ChangeBusinessDate()
{
    TFmChangeOpNow dialog(QApplication::activeWindow());
    dialog.SetDate(book_->GetBusinessDate().toQDate());
    if (dialog.exec() == QDialog::Accepted)
        if (const std::optional<TDateTime> chosen = TDateTime::fromQDate(dialog.Date()))
            book_->ChangeBusinessDate(*chosen);
    status_->update();
}

// Runs four times a second and after changes of session or element, so it should ask only for
// state at hand and never for anything slow.
void TFmMain::UpdateActions()
{
    const bool book = bool(book_);
    Ref<IInterface> current;
    if (route_)
        route_->GetCurrent(current);
    const bool view = book && query<IViewElement>(current);
    // A server book whose session is lost (a changed password declined, a server gone) can be
    // given up for a new connection.
    Ref<IDbConnection> connection = book ? book_->GetConnection() : Ref<IDbConnection>();
    // Opening is offered without a book or when the present connection has errors;
    // OpenAccountBookAddress then logs the old book out first.
    Action(QStringLiteral("acOpenAccountBook"))->setEnabled(!book || (connection && connection->HasErrors()));
    Action(QStringLiteral("acDisConnectCurrentAccountBook"))->setEnabled(book);
    Action(QStringLiteral("acLoginAsOther"))->setEnabled(book);
    Action(QStringLiteral("AcChangeLoginPass"))->setEnabled(book);
    Action(QStringLiteral("AcAboutMyCompany"))->setEnabled(book);
    Action(QStringLiteral("acprior"))->setEnabled(book && route_ && !route_->IsAtFirst());
    Action(QStringLiteral("AcNext"))->setEnabled(book && route_ && !route_->IsAtLast());
    // Enabled only between the first BeginTask and a stop or the last EndTask, since the flag is
    // true at all other times.
    Action(QStringLiteral("acStop"))->setEnabled(book && !stopFlag_);
    Action(QStringLiteral("acRefresh"))->setEnabled(view);
    Action(QStringLiteral("acCurrOpen"))->setEnabled(book);
    Action(QStringLiteral("acSetHomePage"))->setEnabled(view);
    // A list prints only through the program; a page also through the browser.
    const bool printable = view && (!IsListPageShown() || query<IPrintAble>(current));
    Action(QStringLiteral("acPrint"))->setEnabled(printable);
    Action(QStringLiteral("acPrintPreview"))->setEnabled(printable);
    Action(QStringLiteral("acFind"))->setEnabled(view && !IsListPageShown());
    Action(QStringLiteral("acEditByself"))->setEnabled(book && query<IEditable>(current));
    Action(QStringLiteral("acPost"))->setEnabled(book && query<IPostAble>(current));
    Action(QStringLiteral("acRecheck"))->setEnabled(book && query<IRecheckAble>(current));
    Action(QStringLiteral("acRed"))->setEnabled(book && query<IRedable>(current));
    Action(QStringLiteral("acNew"))->setEnabled(book && newEnabled_);
    for (int i = 0; i < 5; ++i)
        Action(QStringLiteral("acFont%1").arg(i + 1))->setChecked(embedWB_->GetZoom() == i);
}

// ---- Preview page -------------------------------------------------------------------------------------

bool TFmMain::printedByBrowser(IInterface *element) const
{
    if (IsListPageShown())
        return false;
    return (GlobalOption && GlobalOption->GetPrintStyle() != 0) || !query<IPrintAble>(element);
}

void TFmMain::PrintCurrent(bool preview)
{
    Ref<IInterface> current;
    if (route_)
        route_->GetCurrent(current);
    if (!query<IViewElement>(current))
        return;
    if (printedByBrowser(current.get())) {
        preview ? embedWB_->PrintPreview() : embedWB_->Print();
        return;
    }
    if (preview)
        preview_->PreviewElement(current);
    else
        preview_->PrintElement(current);
}

void TFmMain::ShowPreviewPage()
{
    nbGlob_->setCurrentWidget(pagePreview_);
}

bool TFmMain::IsPreviewShown() const
{
    return nbGlob_->currentWidget() == pagePreview_;
}

// The route has not moved while the preview was shown, so the title of its current element is
// simply written again.
void TFmMain::ClosePreview()
{
    nbGlob_->setCurrentWidget(pageMain_);
    Ref<IInterface> current;
    if (route_)
        route_->GetCurrent(current);
    if (query<IViewElement>(current))
        setElementCaption(current.get());
}

} // namespace zq
