#pragma once
// The list control that shows every list: a virtual table over a cell set. It keeps no rows of
// its own; the model asks the cell set for values and flags when a cell is drawn.
#include <functional>

#include <QAbstractTableModel>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTableView>

#include "framework/comm/CellText.h"
#include "framework/comm/Filter.h"
#include "framework/comm/ElementIntf.h"
#include "framework/comm/LifeIntf.h"
#include "framework/comm/CellsetIntf.h"
#include "framework/comm/ProgramIntf.h"

namespace zq {

class TCellView;

// True when a and b are the same object, or both are unique objects with equal GUIDs: rows and
// cell sets are recognised across reloads by this.
bool SameRow(IInterface *a, IInterface *b);

// Parses what the user typed into a filter condition; the condition's column stays.
void ParseFilterText(const QString &typed, TFilterListItem &condition);

// Roles the delegate reads.
enum TCellViewRole : int { CellValueRole = Qt::UserRole + 1, CellFlagsRole, CellRowRole };

// The rows of the bound cell set as a table model; the row count is what the view was told.
class TCellViewModel : public QAbstractTableModel
{
public:
    explicit TCellViewModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    void SetCellSet(const Ref<ICellSet> &cellSet) { cellSet_ = cellSet; }
    const Ref<ICellSet> &CellSet() const { return cellSet_; }
    void SetImageListManager(const Ref<IImageListManager> &manager) { images_ = manager; }
    // Re-reads the column captions and count.
    void ResetColumns();
    void SetRowCount(int count);
    void SetSortDisplayColumn(int column) { sortColumn_ = column; }
    int SortDisplayColumn() const { return sortColumn_; }
    // Tells the attached views that every cell may have changed.
    void Repaint();

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : captions_.size();
    }
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    Ref<ICellSet> cellSet_;
    Ref<IImageListManager> images_;
    QStringList captions_;
    QList<int> alignments_;
    int rows_ = 0;
    int sortColumn_ = -1;
};

// Draws every cell by its flags: money, numbers, percentage bars, check boxes, concealed cells.
class TCellViewDelegate : public QStyledItemDelegate
{
public:
    explicit TCellViewDelegate(TCellView *view);
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    static void DrawPercentBar(QPainter &painter, const QRect &cell, const QColor &background, double value,
                               const QString &text, const QColor &textColor);

private:
    TCellView *view_;
};

struct TLVObjParam
{
    Ref<IInterface> Source;
    int TopIndex = 0;
    int FocusedIndex = -1;
    Ref<IInterfaceList> Selected;
};

struct TLVWidthParam
{
    QString Key;
    TIntegerDynArray Widths;
};

class TCellViewSink;

class TCellView : public QTableView
{
public:
    explicit TCellView(QWidget *parent = nullptr);
    ~TCellView() override;

    // A null program is a programming error.
    void SetProgram(const Ref<IProgram> &program);
    void SetViewWindow(IViewWindow *window);
    void SetImageListManager(const Ref<IImageListManager> &manager);
    void SetCellSet(const Ref<ICellSet> &cellSet);
    Ref<ICellSet> GetCellSet() const;
    void Reload();
    void SelectAllRows(IProgressTaskCallback *progress);
    Ref<IInterface> GetFocusedRow();
    Ref<IInterface> GetRow(int index);
    int GetSortDisplayColumn();
    // The popup items for a right click at point (viewport coordinates): 0 given, 1 none. The
    // caller takes the actions over.
    int GetContextMenuItems(const QPoint &point, QList<QAction *> &items);
    // The list's own commands (refresh, new ...), as a right click below the rows gives them.
    int GetListMenuItems(TMenuItemDynArray &items);
    void ClearSavedState();
    void SetBKImgURL(const QString &url);

    // The view as its data source sees it (ICellView, ICellsetAdviseSink); it outlives the view
    // harmlessly when a source still holds it.
    Ref<IInterface> Sink() const;

    // ICellView and ICellsetAdviseSink, through the sink.
    Ref<IImageListManager> GetImageListManager() const { return images_; }
    Ref<IInterfaceList> GetSelectedRows();
    Ref<IInterfaceList> GetUnselectedRows();
    void RebuildColumns();
    TIntegerDynArray GetColumnWidths();
    TIntegerDynArray GetColumnOrder();
    void SetItemCount(int count);
    int GetItemCount() const;
    // Whether the list shows its first rows while more are still being read.
    bool MoreRowsComing() const;
    void Resync();

    // Every column as wide as its caption (with room for the sort marker) or the longest text of
    // the visible rows, at most 260 pixels.
    void BestColumnWidths();
    // A header click: sort by the display column and total it.
    void ColumnClick(int displayColumn);
    // Filters on a condition and shows the result on the host's route.
    void FilterBy(const TFilterListItem &condition);
    // The filter condition of the cell last right-clicked.
    const TFilterListItem &FilterCondition() const { return condition_; }
    const QList<TLVObjParam> &ViewStates() const { return viewStates_; }
    const QList<TLVWidthParam> &WidthSets() const { return widthSets_; }
    // Stores widths for a layout key (the filtered list opens with the widths of its source).
    void StoreWidths(const QString &key, const TIntegerDynArray &widths);
    TCellViewModel *CellModel() const { return model_; }

    // The owner's own selection handler replaces the view's.
    std::function<void()> OnSelectionChange;
    // A drag gesture: mouse-down button, current modifiers, x, y.
    std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int, int)> OnMouseDropDrag;
    // A double-click or Enter on a row.
    std::function<void()> OnActivateRow;
    // The rows shown grew or shrank on a resync (a long list finished reading).
    std::function<void()> OnItemCountChanged;
    int DropDrogDelayTime = 50;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void focusInEvent(QFocusEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    // The solid grid Qt draws with a line per row and column, drawn as fills of the same pixels.
    void drawGridAsFills(const QRegion &region);
    void buildColumns(bool measure);
    void drawSortMarker();
    void saveViewState();
    void restoreViewState();
    void selectRows(IInterfaceList *rows);
    void setFocusMark(int row);
    void selectionChanged();
    // The record count (and the selected rows) in the window's status bar.
    void writeStatus(IViewWindow *window);
    // After the row count changed without a new cell set: the status text and the host hear.
    void countChanged();
    void advise(bool on);
    TLVWidthParam *widthSet(const QString &key, bool add);
    int selectedCount() const;
    QList<int> selectedIndexes_() const;

    TCellViewModel *model_;
    Ref<IProgram> program_;
    WeakRef<IViewWindow> window_;
    IViewWindow *rawWindow_ = nullptr; // for windows that give no weak references
    Ref<IImageListManager> images_;
    Ref<TCellViewSink> sink_;
    QList<TLVObjParam> viewStates_;
    QList<TLVWidthParam> widthSets_;
    TFilterListItem condition_;
    QString bkImgUrl_;
    QPixmap bkImage_;
    Qt::MouseButton dragButton_ = Qt::NoButton;
    QPoint dragStart_;
    bool dragArmed_ = false;
    // The widths were measured on a list without rows: they fit the captions only.
    bool measuredEmpty_ = false;
    bool shownMore_ = false; // the count shown says that more rows are being read
    bool busy_ = false;
    int markedColumn_ = -1;
    // Drawn with fills (SetCellPlainFills): plain cells' background and the grid, whose style is
    // then Qt::NoPen for Qt.
    bool plainFills_ = false;

    friend class TCellViewDelegate;
};

} // namespace zq
