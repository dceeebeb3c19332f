#pragma once
// The editable grid of document lines (and of a user's rights, and of an assembly model's
// parts). It holds no data: captions, values, flags, sums and edit kinds come from a row set,
// and every edit goes straight back into it. Grid coordinates as the forms use them: column 0
// is the row-number column and row 0 the caption row; cell (Col, Row) is column Col - 1 of
// line Row - 1.
#include <functional>
#include <vector>

#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTableView>

#include "framework/comm/ElementIntf.h"
#include "framework/comm/RowIntf.h"

class QAbstractButton;

namespace zq {

class TAdvDrawGrid;
class TRowSetModel;

// Cell edit kinds (IRow::GetColEditStyle).
enum TCellEditKind : uint8_t {
    ekText = 0,
    ekEllipsis = 1,
    ekPickList = 2,
    ekCheckBox = 3,
    ekCheckText = 4,
    ekDate = 5,
};

class TAdvInplaceEdit;

// The width a column of money in ruled digit columns needs to show its ten digits readably.
int AmountColumnWidth(const QFontMetrics &metrics);

// The pick list: a top-level list that never takes the focus from the editor.
class TAdvPopupListbox : public QListWidget
{
public:
    explicit TAdvPopupListbox(TAdvInplaceEdit *editor);

    QString SearchText() const { return search_; }
    // The clock of the typing pause (milliseconds); replaceable for tests.
    std::function<qint64()> Clock;
    void SearchKey(QKeyEvent *event);
    static constexpr int ItemHeight = 20;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TAdvInplaceEdit *editor_;
    QString search_;
    qint64 lastKey_ = 0;
};

// The editor the grid lays over its current cell: plain text, text with an ellipsis button,
// text with a pick list, a check box (with or without the column caption) or a date mask.
class TAdvInplaceEdit : public QLineEdit
{
public:
    explicit TAdvInplaceEdit(TAdvDrawGrid *grid, QWidget *parent = nullptr);
    ~TAdvInplaceEdit() override;

    TAdvDrawGrid *Grid() const { return grid_; }
    int EditStyle() const { return editStyle_; } // 0 plain, 1 ellipsis, 2 pick list
    int EditKind() const { return editKind_; }
    QString CheckCaption() const { return checkCaption_; }
    TAdvPopupListbox *PickList();
    bool ListVisible() const;

    // Takes style, kind, caption and text of the grid's current cell.
    void UpdateContents();
    virtual void EditButtonClick();
    // Keys of the pick-list style; true when the key was used up.
    virtual bool HandleNavKey(int key, Qt::KeyboardModifiers shift);
    void DropDown();
    void CloseUp(bool accept);
    void DoGetPickListItems();
    // Toggles a check cell and writes the value into the line at once.
    void ToggleCheck(bool writeThrough);
    QRect ButtonRect() const;

    // ACol, ARow: grid coordinates.
    std::function<void(int col, int row, QStringList &items)> OnGetPickListItems;
    std::function<void(TAdvDrawGrid *grid)> OnEditButtonClick;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    bool isCheckKind() const { return editKind_ == ekCheckBox || editKind_ == ekCheckText; }
    void setValueFromItem(const QString &item, bool writeThrough);
    void updateMargins();
    void paste();

    TAdvDrawGrid *grid_;
    QPointer<TAdvPopupListbox> pickList_;
    int buttonWidth_;
    int editStyle_ = 0;
    int editKind_ = 0;
    QString checkCaption_;
    bool tracking_ = false;
    bool pressed_ = false;
    bool itemsFetched_ = false;
    QStringList items_;
};

class TAdvDrawGrid : public QTableView
{
    Q_OBJECT

public:
    explicit TAdvDrawGrid(QWidget *parent = nullptr);
    ~TAdvDrawGrid() override;

    void SetRowSet(const Ref<IRowSet> &rowSet);
    Ref<IRowSet> RowSet() const { return rowSet_; }
    bool CanEdit = true;
    void SetShowFoot(bool show);

    // The host creates the in-place editor; without it a plain line edit is used.
    std::function<QLineEdit *(TAdvDrawGrid *grid, QWidget *parent)> OnCreateEditorEvent;
    // Turns the chosen lines into an element that can copy itself (ICopyAble).
    std::function<Ref<IInterface>(TAdvDrawGrid *grid, IInterfaceList *rows)> OnBuildSelectionEvent;
    // x, y: 0-based column and line; may replace the hint.
    std::function<void(TAdvDrawGrid *grid, int x, int y, IRowSet *rowSet, QString &hint)> OnCalcCellHintEvent;
    // Paints the foot strip instead of the grid.
    std::function<void(TAdvDrawGrid *grid, QPainter &painter, const QRect &rect)> OnPaintFootAreaEvent;

    // ---- Grid coordinates
    int Col() const;
    int Row() const;
    // The number of grid rows, the caption row included.
    int RowCount() const;
    int ColCount() const;
    int TopRow() const;
    int RowNumberColumnWidth() const;
    // Moves the current cell when the rules allow it (a move just past a filled last line adds
    // a line); false when refused.
    bool SelectCell(int col, int row);
    bool MoveTo(int col, int row);

    int GetCellEditKind(int col, int row);
    QString GetEditText(int col, int row) const;
    void SetEditText(int col, int row, const QString &text);
    QString GetEditMask(int col, int row);
    // Why the line refused the text typed into a cell (its row set flags it cfRefused), naming the
    // line and the cell: "第 2 行数量\"abc\"不是数字"; empty when the cell holds what was typed.
    QString CellRefusal(int col, int row) const;
    // The refusal of the last text typed or pasted into the grid; empty when it was taken.
    QString LastRefusal() const { return lastRefusal_; }
    QString CheckCaption() const { return checkCaption_; }
    int LastEditKind() const { return tag_; }
    bool IsEditorShown() const;
    QLineEdit *InplaceEditor() const;
    void ShowEditor();
    void HideEditor();

    // ---- Line selection (on the row numbers; grid row numbers)
    const std::vector<int> &SelectedRows() const { return selectedRows_; }
    bool HasRowSelection() const;
    bool IsRowSelected(int row) const;
    void AddRowToSelection(int row);
    void ToggleRowSelection(int row);
    void SelectRowRange(int row);
    void SelectSingleRow(int row);
    void SelectAllRows();
    void ClearRowSelection();

    // ---- Commands (on the selected lines, else the current one)
    void CopyRows();
    void CutRows();
    void InsertRows();
    void DeleteRows();
    void ClearRows();
    void PasteFromClipboard();

    // The menu for a right click at a point of the viewport: true means no menu belongs there;
    // false hands over fresh items (the caller deletes them).
    bool GetContextMenuItems(const QPoint &point, TMenuItemDynArray &items);
    // After the host changed the lines itself.
    void UpdateTopLeft();

    // ---- Column widths
    // The least width of each column (from 0) as the host lays it out. A number column widens
    // past it to show its caption, values and sum whole; what the grid has to spare beyond the
    // columns is shared among them, so an enlarged form shows wider columns. A column the user
    // resized keeps the width given.
    void SetColumnWidths(const QList<int> &least);
    // The width a number column (from 0) needs for its caption, every value and its sum; 0 for
    // other columns.
    int ColumnWidthNeeded(int column) const;
    // The text a cell (grid coordinates) shows, as its row set's painter draws it; empty for a
    // check box or ruled money.
    QString CellText(int col, int row) const;
    // The cells (grid coordinates) in view whose text is wider than the room its cell leaves for
    // it, its sum in the foot strip as row 0.
    QList<QPoint> CellsNotShownWhole() const;
    // The hint of a cell in grid coordinates (row numbers: column 0).
    QString CellHint(int col, int row);
    // The foot strip's area in the grid's coordinates (empty without it).
    QRect FootRect() const;
    void PaintFoot(QPainter &painter, const QRect &rect);
    // The text of a column's (from 0) sum in the foot strip.
    QString FootText(int column) const;

    // Colours of the fixed cells and selected lines.
    static QColor SelectedRowColor() { return QColor(182, 202, 234); }
    static QColor FixedColor() { return QColor(239, 235, 222); }
    static QColor CurrentFixedColor() { return QColor(255, 192, 111); }
    static QColor SelectedFixedColor() { return QColor(0, 63, 144); }
    static QColor FixedLineColor() { return QColor(126, 125, 104); }
    bool IsGridFocused() const;

    // Row-number and caption presses, from the headers.
    void RowNumberPressed(int row, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void RowNumberDragged(int row);
    void CaptionPressed(int col);

signals:
    // The lines changed or a value on them did (typed, pasted, lines added, removed or replaced):
    // what the host shows from them (a total) follows at once.
    void LinesChanged();
    // The current cell moved (to another line or column).
    void CurrentCellChanged();

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showContextMenu(const QPoint &globalPos);
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectAll() override;

private:
    friend class TRowSetModel;
    friend class TAdvGridDelegate;
    Ref<IRow> lineAt(int index) const;
    int lineCount() const;
    // The grid rows for the lines and the height; the column widths for the values too, unless
    // told that no value changed.
    void syncRows(bool fitWidths = true);
    void repaintFixed();
    void placeFoot();
    void fitColumns();
    // The room a cell of that width leaves for its text.
    int textRoom(int width) const;
    void withSelectionOrCurrent(const std::function<void(int gridRow)> &f, bool ascending);
    // Writes typed text into its line; when the line refuses it, says why and (stayOnRefusal)
    // brings the editor back to the cell.
    void takeTyped(int col, int row, const QString &text, bool stayOnRefusal);

    Ref<IRowSet> rowSet_;
    TRowSetModel *model_;
    QWidget *foot_ = nullptr;
    bool showFoot_ = false;
    bool clickGuard_ = false;
    bool syncing_ = false;
    int tag_ = 0;
    QString checkCaption_;
    std::vector<int> selectedRows_;
    int anchor_ = -1;
    QList<int> leastWidths_;
    QList<int> userWidths_; // 0: laid out by the grid
    bool fitting_ = false;
    QString lastRefusal_;
};

} // namespace zq
