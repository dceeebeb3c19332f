#pragma once
// The modal dialog in which the user picks one or several elements: a small browser with its
// own history over folders and lists, a folder combo that doubles as search box, incremental
// search by pinyin initials or index text, a keyword filter and progress in the status bar.
#include <functional>

#include <QDialog>
#include <QHash>
#include <QSet>

#include "framework/comm/LifeIntf.h"
#include "framework/comm/NavigationIntf.h"
#include "framework/comm/CellsetIntf.h"
#include "framework/comm/ProgramIntf.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class QToolBar;

namespace zq {

class TReBar;
class TCellView;
class TSelectStatusPanel;
class TFmSelectSite;

class TFmSelect : public QDialog
{
public:
    explicit TFmSelect(QWidget *parent = nullptr);
    ~TFmSelect() override;

    void SetProgram(IProgram *program);
    // Several rows may be chosen ("全选" shown), or one.
    void SetMultiSelect(bool multiple);
    // Fills the search combo with the folder tree below folder, loading each sub-folder.
    void SetRootFolder(IInterface *folder, IProgressTaskCallback *progress);
    void SetSearchText(const QString &text);
    // Opens an element in the dialog's history.
    void Open(const Ref<IInterface> &element);
    // Shows a list of elements (the search's hits for the search text).
    void ShowElementList(IInterfaceList *elements);
    // Multi-select: the selected rows in list order (null when none).
    Ref<IInterfaceList> GetSelectedElements();
    // Single-select: the first selected row (null when none).
    Ref<IInterface> GetFocusedElement();

    // ---- What the actions do
    void DoSelect();
    void DoFilter();
    void DoBack();
    void DoForward();
    void DoUp();
    void DoStop();
    void DoSelectAll();
    void RefreshView();
    // Incremental search in the shown list: the first matching row becomes the only selected
    // row. Gives the row, or -1 when none matched.
    int SearchIncrementally(const QString &text);
    // The search over rows alone: the first row whose MatchesSearch accepts the text, through the
    // kept search texts of a long list (every row is searched, however long it takes).
    static int FindFirstMatch(IInterfaceList *rows, const QString &text);

    Ref<IInterface> CurrentElement();
    Ref<ICellSet> CurrentCellSet();
    Ref<IRoute> Route() const { return route_; }
    IProgressTaskCallback *Progress() const;
    IViewWindow *ViewWindow() const;

    QComboBox *ESearch;
    // The program's list view: header sorts with totals, its context menu, dragging rows,
    // record-count texts in the status bar and measured column widths.
    TCellView *LView;
    TReBar *ReBar;
    QToolBar *ToolBar;
    QStatusBar *StatusBar;
    QPushButton *BtFilter;
    QAction *ActSelect, *ActCancel, *ActBack, *ActForward, *ActUp, *ActStop, *ActPicture, *ActOperations,
        *ActSelectAll;
    // "新建" of the shown list (an empty catalogue is filled from here); disabled when the list
    // offers none.
    QAction *ActNew;
    void DoNew();
    TSelectStatusPanel *StatusPanel0;

    // The clock of the progress marquee (milliseconds).
    std::function<qint64()> Clock;

    // ---- Progress (the status bar is the display)
    void BeginTask(const QString &name);
    void SetProgress(int64_t position, int64_t max, const QString &text);
    void SetCount(int64_t count, const QString &text);
    void Step(const QString &text);
    bool IsCancelled() const { return cancelled_; }
    void EndTask();
    void SetStatusText(const QString &text);
    QString StatusText() const;
    // The total of a header click, in status panel 1.
    void SetSummaryText(const QString &text);
    QString SummaryText() const;
    int TaskDepth() const { return depth_; }
    QString ProgressCaption() const { return caption_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TSelectStatusPanel;
    void routeChanged();
    void updateActions();
    void updateNewAction();
    void searchEdited(const QString &text);
    void comboActivated(int index);
    void buildOperationsMenu();
    void reportProgress();
    // The first selected row in list order, -1 when none.
    int firstSelected() const;
    // Opens a filter's result list for the text; an empty one says so in the status bar.
    void openFilterResult(IInterfaceList *hits, IColumnsAble *columns, const QString &text);
    // Back past the filter results to the list they were taken from (the box was cleared).
    void showWholeList();

    Ref<IProgram> program_;
    Ref<IRoute> route_;
    Ref<IRoute> focusRoute_;
    Ref<TFmSelectSite> site_;
    QLabel *summary_;
    QMenu *operationsMenu_;
    bool multiple_ = false;
    bool filling_ = false;
    // The filter results this dialog opened (held by the history), and what the empty ones say.
    QSet<const IInterface *> filterResults_;
    QHash<const IInterface *, QString> nothingFound_;
    // Progress state.
    QStringList tasks_;
    int depth_ = 0;
    int64_t position_ = 0;
    int64_t max_ = -2;
    QString caption_;
    bool progressMode_ = false;
    bool cancelled_ = false;
    friend class TFmSelectSite;
};

// The program's element-selection call: shows the dialog over source (a folder or a list),
// or over the search hits when there are several. Null when cancelled or nothing was chosen.
// run shows the prepared dialog and answers whether it was accepted (exec() when not given).
Ref<IInterfaceList> RunSelectDialog(IProgram *program, IInterface *source, const QString &searchText,
                                    bool multiple, IInterfaceList *hits, IProgressTaskCallback *progress,
                                    QWidget *parent = nullptr,
                                    const std::function<bool(TFmSelect &)> &run = {});

} // namespace zq
