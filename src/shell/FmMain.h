#pragma once
// The main window: task panel on the left, tool bars, the page view and the list view, the
// navigation history that every request passes through, the status bar with the progress
// display, and the account-book session (login, logout, closing).
#include <functional>
#include <memory>

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/DbError.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QStackedWidget;
class QSplitter;
class QTabBar;
class QToolBar;
class QToolButton;

namespace zq {

class TEmbeddedWB;
class TFmLogin;
class TFmMain;
class TIdleAdviseSink;
class TMainStatusBar;
class TPreviewPage;

// What the window needs of its list view. The list control plugs in through
// TFmMain::SetListViewFactory; the built-in one lists a collection's rows plainly.
class TMainListView
{
public:
    virtual ~TMainListView() = default;
    virtual QWidget *Widget() = 0;
    // Shows the list content of element (null unbinds the view).
    virtual void SetCellSet(const Ref<IInterface> &content, IInterface *element) = 0;
    virtual int GetItemCount() = 0;
    // Whether the list shows its first rows while more are still being read.
    virtual bool MoreRowsComing() { return false; }
    // The row object of the item at the list's item index; null when none.
    virtual Ref<IInterface> GetCurrentRow() = 0;
    // The row object of the focused item; null when no item is focused.
    virtual Ref<IInterface> GetFocusedRow() = 0;
    // Forgets remembered column states (at logout).
    virtual void ClearSavedState() = 0;
    // The sink advised into a list element's connection point (ICellView); null for none.
    virtual Ref<IInterface> CellViewSink() = 0;
    // The list's own commands, as a right click below its rows gives them (the caller deletes).
    virtual int GetListMenuItems(TMenuItemDynArray &items)
    {
        (void)items;
        return S_FALSE;
    }
    // A double-click or Enter on a row.
    std::function<void()> OnActivateRow;
    // The number of rows shown changed without the list being set again.
    std::function<void()> OnItemCountChanged;
};
using TListViewFactory = std::function<std::unique_ptr<TMainListView>(TFmMain *window)>;

// The calculator program of the desktop found on the PATH; empty when there is none.
QString DesktopCalculator();

class TFmMain : public QMainWindow,
                public IAccountBookWindow,
                public ITaskPanel,
                public IProgressTaskCallback,
                public IWeakSource
{
    Q_OBJECT
public:
    explicit TFmMain(QWidget *parent = nullptr);
    ~TFmMain() override;

    // The window is owned by the toolkit: references do not keep it alive.
    HResult queryInterface(const Guid &iid, void **out) override;
    uint32_t addRef() override { return ++refs_; }
    uint32_t release() override { return --refs_; }
    std::shared_ptr<WeakFlag> weakFlag() override { return weak_; }

    static void SetListViewFactory(TListViewFactory factory);

    // ---- IViewWindow
    Ref<IRoute> GetRoute() override { return route_; }
    Ref<IRoute> GetFocusRoute() override { return focusRoute_; }
    HResult RefreshView() override;
    Ref<IProgram> GetProgram() override;
    Ref<IProgressTaskCallback> GetProgressCallback() override
    {
        return Ref<IProgressTaskCallback>(static_cast<IProgressTaskCallback *>(this));
    }
    void SetStatusText(const QString &text) override;
    void SetSummaryText(const QString &text) override;

    // ---- IAccountBookWindow
    QWidget *GetForm() override { return this; }
    Ref<IInterface> GetSelectedElement() override;
    void ShowBalloon(const QString &title, const QString &text, int iconKind) override;
    void Logout() override;
    Ref<ISqlAccountBookElement> GetAccountBook() override { return book_; }
    void Login(Ref<ISqlAccountBookElement> &book) override { LoginBook(book); }
    // 0 after a login or a cancel at the first showing; E_FAIL after three failures or a cancel
    // after a failure. book holds the dialog's book at the end (closed when cancelled).
    HResult LoginBook(Ref<ISqlAccountBookElement> &book);

    // ---- ITaskPanel
    void CurrentChanged() override;
    void SaveState() override;
    void LoadState() override;
    void SetBarList(IBarList *bars) override;
    void SetActivePage(int index) override;

    // ---- IProgressTaskCallback
    HResult BeginTask(const QString &caption) override;
    HResult SetProgress(int64_t position, int64_t max, const QString &text) override;
    HResult SetCount(int64_t count, const QString &text) override;
    HResult Step(const QString &text) override;
    bool IsCancelled() override { return stopFlag_; }
    bool IsAvailable() override { return true; }
    HResult EndTask() override;
    QString GetTaskPath() const { return taskNames_.join(QLatin1Char('\\')); }
    int TaskDepth() const { return taskDepth_; }

    // ---- Start-up and requests
    // The deferred start-up: frees the splash, then opens the book of the command line (the
    // text after the program), the default address or the default file, and logs in.
    void WMStartup(const QString &commandLine);
    void SetSplash(QWidget *splash) { splash_ = splash; }
    void OpenAccountBookAddress(const QString &address);
    void OpenJetFileAndLogin(const QString &path);
    // A "vantis:" path: resolved by the book; a view element goes on the route.
    void GoToPath(const QString &path);
    // The page view's link hook: true when the link was taken out of the navigation.
    bool BeforeNavigate(const QString &url);
    void ShowCurrentElement(bool rebuildMenu);
    void RebuildViewStyleMenu();
    void SetDocumentButtons(const Guid &kind);
    void RestoreWindowPosition();
    void QuickSearch();
    void OpenListRow();
    void GoBack();
    void GoForward();
    void OpenHomePage();

    // ---- Print preview page and printing of the shown element
    void ShowPreviewPage();
    bool IsPreviewShown() const;
    void ClosePreview();
    // acPrint (false) and acPrintPreview (true): by the program or, for a page, by the browser.
    void PrintCurrent(bool preview);
    TPreviewPage *PreviewPage() const { return preview_; }

    // ---- Parts, for the commands and for tests
    TEmbeddedWB *EmbedWB() const { return embedWB_; }
    TMainListView *LView() const { return lview_.get(); }
    bool IsListPageShown() const;
    QString StatusPanelText(int panel) const;
    QLineEdit *ESearchWord() const { return searchWord_; }
    QTabBar *TaskTabs() const { return tabs_; }
    QAction *Action(const QString &name) const;
    IBarList *BarList() const { return barList_.get(); }
    void StatusBarDblClick(int panel);
    // A wait behind another desk, told from inside the database call that waits (waitedMs -1: over).
    void ShowDbWait(qint64 waitedMs, TDbErrorKind reason);
    // Re-evaluates which commands are enabled (also done whenever the application is idle).
    void UpdateActions();
    // The business date dialog over the book's date; the book takes the chosen one.
    void ChangeBusinessDate();

    // The dialog run of one login attempt; tests answer the dialog here.
    std::function<int(TFmLogin &dialog)> RunLoginDialog;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildActions();
    void buildMenus();
    void buildToolBars();
    void buildCentre();
    void bindBook(const Ref<ISqlAccountBookElement> &book, const Ref<IAccountElement> &user);
    void showBrowserPage();
    void showListPage();
    void setElementCaption(IInterface *element);
    QString bookCaption() const;
    void setApplicationTitle();
    void beforeCurrentChange();
    void afterCurrentChange();
    void updateProgressDisplay();
    void ensureLoaded(IInterface *element);
    // The home page works its figures out after it is shown: they come into the view when ready.
    void watchHomeFigures(IInterface *element);
    void writeSummary(IInterface *element, bool wan);
    QAction *addAction(const QString &name, const QString &caption, std::function<void()> run);
    bool printedByBrowser(IInterface *element) const;
    // The "新建 ..." item of the shown list's (or page's) menu, null when it has none; items
    // receives the whole menu.
    TMenuItem *newCommandOfView(TMenuItemDynArray &items);
    // acNew takes the caption and state of that item.
    void updateNewCommand();
    // The "作废" item of the document shown, or of the list row chosen; null when there is none.
    TMenuItem *invalidateCommandOfView(TMenuItemDynArray &items);
    // 编辑 > 作废 enabled as that item is (read when the menu opens: the rights and the state
    // may cost a statement each).
    void updateInvalidateCommand();

    std::shared_ptr<WeakFlag> weak_ = std::make_shared<WeakFlag>();
    uint32_t refs_ = 0;

    QStackedWidget *nbGlob_ = nullptr;
    QWidget *pageMain_ = nullptr;
    QWidget *pagePreview_ = nullptr;
    TPreviewPage *preview_ = nullptr;
    QToolBar *toolBar1_ = nullptr;
    QToolBar *tbarMain_ = nullptr;
    QLineEdit *searchWord_ = nullptr;
    QWidget *leftStrip_ = nullptr;
    QTabBar *tabs_ = nullptr;
    QStackedWidget *taskPages_ = nullptr;
    QSplitter *splitter_ = nullptr;
    QStackedWidget *nbView_ = nullptr;
    TEmbeddedWB *embedWB_ = nullptr;
    std::unique_ptr<TMainListView> lview_;
    TMainStatusBar *status_ = nullptr;
    QMenu *toolsMenu_ = nullptr;
    QAction *toolsMenuAction_ = nullptr;
    QMenu *ppmViewElement_ = nullptr;
    QMenu *viewStyles_ = nullptr;
    QToolButton *tbViewStyles_ = nullptr;
    QPointer<QWidget> splash_;
    QHash<QString, QAction *> actions_;
    bool newEnabled_ = false;

    int leftWidth_ = 240;
    Ref<IRoute> route_;
    Ref<IRoute> focusRoute_;
    bool stopFlag_ = true;
    int64_t progressPos_ = 0;
    int64_t progressMax_ = 0;
    QString progressText_;
    int taskDepth_ = 0;
    QStringList taskNames_;
    std::unique_ptr<TIdleAdviseSink> viewElementTask_;
    std::unique_ptr<TIdleAdviseSink> focusElementsTask_;
    bool idleTasksAdded_ = false;
    Ref<ISqlAccountBookElement> book_;
    bool searchPrepared_ = false; // the quick search's parts are being read for book_
    int activePage_ = 0;
    Ref<IBarList> barList_;
    QElapsedTimer progressClock_;
    qint64 lastProgressPaint_ = -1000;
    QString statusText_;
    QString summaryText_;
    QString waitText_; // a wait behind another desk, shown in the first panel while it lasts

    friend class TMainStatusBar;
};

} // namespace zq
