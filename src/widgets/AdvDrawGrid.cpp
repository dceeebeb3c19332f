/*
 * Shows a row set as an editable ledger table: the model, the headers, the delegate and the foot
 * strip keep no cell values and ask the grid, which asks the row set. Grid columns and rows count
 * from 1, with 0 for the row numbers and the captions, while the model and the row set count from
 * 0. An edit runs from the in-place editor through takeTyped or SetEditText into the row set,
 * after which the foot and the column widths are renewed. Code here that adds or removes lines
 * calls syncRows afterwards, so that the model has matching rows. Selected lines are kept in
 * selectedRows_, apart from Qt's own selection, which is switched off.
 */
#include "AdvDrawGrid.h"

#include <algorithm>

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTimer>

#include "MenuActions.h"
#include "framework/comm/CellText.h"
#include "framework/comm/Clipboard.h"
#include "framework/comm/Format.h"
#include "framework/comm/GlobalProgram.h"
#include "framework/comm/ActionIntf.h"
#include "framework/comm/CellsetIntf.h"

namespace zq {

namespace {

// A Boolean from a cell text: "-1"/"0" and other numbers, or true/false in any case.
std::optional<bool> boolFromText(const QString &text)
{
    // Empty or unreadable text gives no value at all, which is a third state: the check box paints
    // it as undecided and ToggleCheck counts it as unchecked. The text "-1" reads as the number
    // -1, is not 0 and so means true.
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (ok)
        return d != 0;
    return std::nullopt;
}

// The value of a pick-list item: the part after the first "=" when there is one.
QString itemValue(const QString &item)
{
    // Only the first "=" splits: "1=A=B" gives "A=B", and "A" without a sign gives "A".
    const int eq = int(item.indexOf(u'='));
    return eq < 0 ? item : item.mid(eq + 1);
}

// The size is 12 points whatever the grid's font has. The headers paint with this font and
// RowNumberColumnWidth measures with it, so both must keep using the same one.
QFont fixedFont(const QFont &base)
{
    QFont f = base;
    f.setPointSize(12);
    return f;
}

} // namespace

// ---- Model: the row set as Qt sees it (rows and columns from 0)

class TRowSetModel : public QAbstractTableModel
{
public:
    // The grid is both the parent and the source of all answers. The model stores just the two
    // counts that sync gave it.
    explicit TRowSetModel(TAdvDrawGrid *grid) : QAbstractTableModel(grid), grid_(grid) {}

    // A valid parent has no rows, because a table has no child items. The count includes the empty
    // rows that syncRows lays under the last line, so it is no count of lines.
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : cols_; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!grid_->rowSet_ || !index.isValid())
            return {};
        // Both roles give the plain edit text. What the user sees in a cell is drawn by the
        // delegate through the row set's painter, not from this text.
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return grid_->GetEditText(index.column() + 1, index.row() + 1);
        if (role == Qt::ToolTipRole)
            return grid_->CellHint(index.column() + 1, index.row() + 1);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (!grid_->rowSet_)
            return {};
        if (role == Qt::DisplayRole)
            return o == Qt::Horizontal ? QVariant(grid_->rowSet_->GetColCaption(section))
                                       : QVariant(section + 1);
        // Column 0 stands for the row number, for which CellHint asks the row set about the line
        // as a whole.
        if (role == Qt::ToolTipRole && o == Qt::Vertical)
            return grid_->CellHint(0, section + 1);
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // Empty rows under the last line are flagged editable as well. SelectCell and ShowEditor
        // are what check that a line exists before a cell is entered or edited.
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                               : Qt::NoItemFlags;
    }

    // Brings the model to the given size. A new column count resets the model, which loses the
    // current cell. A new row count only adds or removes rows at the end, so a current cell and an
    // open editor in a remaining row survive: from 10 rows to 15 the rows 10 to 14 are inserted,
    // from 10 to 7 the rows 7 to 9 go.
    void sync(int rows, int cols)
    {
        if (cols != cols_) {
            beginResetModel();
            rows_ = rows;
            cols_ = cols;
            endResetModel();
            return;
        }
        if (rows > rows_) {
            beginInsertRows({}, rows_, rows - 1);
            rows_ = rows;
            endInsertRows();
        } else if (rows < rows_) {
            beginRemoveRows({}, rows, rows_ - 1);
            rows_ = rows;
            endRemoveRows();
        }
        // Lines may have been inserted or deleted in the middle while the rows above were adjusted
        // at the end only, so all cells are reported as changed.
        if (rows_ > 0 && cols_ > 0)
            emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
        if (rows_ > 0)
            emit headerDataChanged(Qt::Vertical, 0, rows_ - 1);
    }

private:
    TAdvDrawGrid *grid_;
    int rows_ = 0;
    int cols_ = 0;
};

// ---- Headers: row numbers and captions with the grid's colours and presses

class TGridHeader : public QHeaderView
{
public:
    // Sections are not clickable for Qt because the press handlers below pass presses to the grid
    // themselves.
    TGridHeader(Qt::Orientation o, TAdvDrawGrid *grid) : QHeaderView(o, grid), grid_(grid)
    {
        setFont(fixedFont(grid->font()));
        setSectionsClickable(false);
        setHighlightSections(false);
    }

protected:
    // Colours show the state of the grid only while it has the focus. With lines selected, their
    // numbers are marked and the current row is not; without a selection the current row's number
    // is marked. The caption of the current column is marked in both cases.
    void paintSection(QPainter *p, const QRect &rect, int section) const override
    {
        const bool focused = grid_->IsGridFocused();
        QColor back = TAdvDrawGrid::FixedColor();
        QColor text = QApplication::palette().color(QPalette::ToolTipText);
        QString caption;
        if (orientation() == Qt::Vertical) {
            const int row = section + 1;
            caption = QString::number(row);
            if (focused && grid_->HasRowSelection() && grid_->IsRowSelected(row)) {
                back = TAdvDrawGrid::SelectedFixedColor();
                text = Qt::white;
            } else if (focused && !grid_->HasRowSelection() && row == grid_->Row()) {
                back = TAdvDrawGrid::CurrentFixedColor();
            }
        } else {
            caption = grid_->RowSet() ? grid_->RowSet()->GetColCaption(section) : QString();
            if (focused && section + 1 == grid_->Col())
                back = TAdvDrawGrid::CurrentFixedColor();
        }
        p->save();
        p->fillRect(rect, back);
        p->setPen(TAdvDrawGrid::FixedLineColor());
        // Only the right and bottom edges are ruled, so neighbouring sections share one line
        // instead of showing two.
        p->drawLine(rect.topRight(), rect.bottomRight());
        p->drawLine(rect.bottomLeft(), rect.bottomRight());
        p->setPen(text);
        p->setFont(font());
        p->drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, caption);
        p->restore();
    }

    void mousePressEvent(QMouseEvent *e) override
    {
        // The result is -1 outside the sections, hence the tests before the grid is called.
        // Section 0 is grid row or column 1.
        const int section = logicalIndexAt(e->position().toPoint());
        if (orientation() == Qt::Vertical) {
            if (section >= 0)
                grid_->RowNumberPressed(section + 1, e->button(), e->modifiers());
            return;
        }
        QHeaderView::mousePressEvent(e); // column resizing
        // Over the border between two captions Qt shows the split cursor, and a press there
        // resizes the column. Such a press must not move the current cell as well.
        if (section >= 0 && cursor().shape() != Qt::SplitHCursor)
            grid_->CaptionPressed(section + 1);
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (orientation() == Qt::Vertical) {
            // Dragging over the row numbers stretches the line selection from its first row to the
            // row under the pointer.
            if (e->buttons() & Qt::LeftButton) {
                const int section = logicalIndexAt(e->position().toPoint());
                if (section >= 0)
                    grid_->RowNumberDragged(section + 1);
            }
            return;
        }
        QHeaderView::mouseMoveEvent(e);
    }

private:
    TAdvDrawGrid *grid_;
};

// ---- Delegate: cell drawing, the in-place editor and its keys

class TAdvGridDelegate : public QStyledItemDelegate
{
public:
    explicit TAdvGridDelegate(TAdvDrawGrid *grid) : QStyledItemDelegate(grid), grid_(grid) {}

    // Only the background comes from here. The row set draws the content if it offers
    // ICellPainter, with column and row counted from 0; without one the cell stays blank.
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->save();
        p->setFont(grid_->font());
        p->fillRect(option.rect, grid_->IsRowSelected(index.row() + 1) ? TAdvDrawGrid::SelectedRowColor()
                                                                       : QColor(Qt::white));
        if (Ref<ICellPainter> painter = query<ICellPainter>(grid_->rowSet_))
            painter->DrawCell(*p, index.column(), option.rect, index.row());
        p->restore();
    }

    // The host may supply its own line edit. If that is no TAdvInplaceEdit it works as a plain
    // text field: loading, key handling and painting of buttons and check boxes below apply to
    // TAdvInplaceEdit only.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        QLineEdit *editor = grid_->OnCreateEditorEvent ? grid_->OnCreateEditorEvent(grid_, parent) : nullptr;
        if (!editor)
            editor = new QLineEdit(parent);
        // Puts an editor that the host made without the given parent into the cell area too, where
        // its geometry is set.
        editor->setParent(parent);
        editor->setFrame(false);
        return editor;
    }

    // A TAdvInplaceEdit loads the grid's current cell, not the index, so the cell being edited has
    // to be the current one. A plain line edit is loaded from the index.
    void setEditorData(QWidget *w, const QModelIndex &index) const override
    {
        if (auto *e = dynamic_cast<TAdvInplaceEdit *>(w)) {
            e->UpdateContents();
        } else if (auto *line = qobject_cast<QLineEdit *>(w)) {
            const int col = index.column() + 1, row = index.row() + 1;
            // Called for its side effect: it records the edit kind and the check caption of this
            // cell in the grid.
            grid_->GetCellEditKind(col, row);
            line->setInputMask(grid_->GetEditMask(col, row));
            line->setText(grid_->GetEditText(col, row));
            line->setModified(false);
        }
    }

    // Text nobody changed is not written back, so passing through a cell does not touch its line.
    // A refused text brings the cursor back to the cell, as takeTyped is told to stay.
    void setModelData(QWidget *w, QAbstractItemModel *, const QModelIndex &index) const override
    {
        auto *line = qobject_cast<QLineEdit *>(w);
        if (line && line->isModified())
            grid_->takeTyped(index.column() + 1, index.row() + 1, line->text(), true);
    }

    void updateEditorGeometry(QWidget *w, const QStyleOptionViewItem &option,
                              const QModelIndex &) const override
    {
        w->setGeometry(option.rect);
    }

protected:
    // Sees the editor's keys before the editor does; true means the key is used up. The order
    // matters: an open pick list comes first, then the check cells, and only then the general
    // meaning of Enter, so Enter in an open list accepts the item instead of leaving the cell.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *e = dynamic_cast<TAdvInplaceEdit *>(object);
        if (e && event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            const int k = key->key();
            const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
            if (e->EditStyle() == ekPickList) {
                if (e->HandleNavKey(k, key->modifiers()))
                    return true;
                // The list never has the focus, so keys that HandleNavKey left over are handed to
                // it here for moving and searching.
                if (e->ListVisible()) {
                    QCoreApplication::sendEvent(e->PickList(), key);
                    return true;
                }
            }
            if (e->EditKind() == ekCheckBox || e->EditKind() == ekCheckText) {
                if (enter)
                    return asTab(object);
                switch (k) {
                case Qt::Key_Escape:
                case Qt::Key_PageUp:
                case Qt::Key_PageDown:
                case Qt::Key_Up:
                case Qt::Key_Down:
                case Qt::Key_Tab:
                case Qt::Key_Backtab:
                    return QStyledItemDelegate::eventFilter(object, event);
                case Qt::Key_Space:
                    // The new state stays in the editor, marked as modified, and reaches the line
                    // when the editor is left. A mouse click on the box writes at once instead.
                    e->ToggleCheck(false);
                    return true;
                case Qt::Key_Home:
                case Qt::Key_End:
                case Qt::Key_Left:
                case Qt::Key_Right:
                    // There is no text cursor to move in a check cell, so these keys go to the
                    // grid and move between cells.
                    QCoreApplication::sendEvent(grid_, key);
                    return true;
                default:
                    // Other keys are swallowed, else the hidden text "-1" or "0" could be typed
                    // over.
                    return true;
                }
            }
            if (enter) {
                // In a select cell Enter opens the selection (as every host wires it).
                if (e->EditStyle() == ekEllipsis) {
                    e->EditButtonClick();
                    return true;
                }
                return asTab(object);
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    // Lets Enter do what Tab does: Qt's filter gets a made-up Tab, commits the editor, closes it
    // and asks moveCursor for the next cell.
    bool asTab(QObject *object)
    {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        return QStyledItemDelegate::eventFilter(object, &tab);
    }

    TAdvDrawGrid *grid_;
};

// ---- Foot strip

class TGridFoot : public QWidget
{
public:
    // A child of the grid and not of its cell area, so scrolling the cells does not carry the
    // strip along.
    explicit TGridFoot(TAdvDrawGrid *grid) : QWidget(grid), grid_(grid) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        grid_->PaintFoot(p, rect());
    }

private:
    TAdvDrawGrid *grid_;
};

// ---- Pick list

TAdvPopupListbox::TAdvPopupListbox(TAdvInplaceEdit *editor) : QListWidget(nullptr), editor_(editor)
{
    // A window of its own can reach beyond the grid's edges. It must not take the focus: the
    // editor closes the list in focusOutEvent, so a list that took the focus would close itself on
    // opening.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setUniformItemSizes(true);
    Clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

// Keys that follow each other within 2000 ms build up one search text. With "a" at 0 ms and "b" at
// 1500 ms the search is "ab"; a "c" at 4000 ms comes 2500 ms later and starts anew with "c".
// Beyond 32 characters further keys add nothing. Without a match the current row stays, and the
// whole item text is compared, not just its value part.
void TAdvPopupListbox::SearchKey(QKeyEvent *event)
{
    const QString ch = event->text();
    const qint64 now = Clock();
    if (now - lastKey_ > 2000)
        search_ = ch;
    else if (search_.size() < 32)
        search_ += ch;
    lastKey_ = now;
    for (int i = 0; i < count(); ++i)
        if (item(i)->text().startsWith(search_, Qt::CaseInsensitive)) {
            setCurrentRow(i);
            break;
        }
}

// Backspace and Escape drop the search text at once instead of waiting for the pause. Keys without
// a printable character, such as the arrows, keep their usual list meaning.
void TAdvPopupListbox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Escape) {
        search_.clear();
        return;
    }
    const QString t = event->text();
    if (t.size() == 1 && t[0].isPrint()) { // any printable character, Chinese included
        SearchKey(event);
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TAdvPopupListbox::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt's handler runs while the list is still shown, since CloseUp hides it. A release inside
    // the list takes the current item, a release outside closes without a change.
    QListWidget::mouseReleaseEvent(event);
    editor_->CloseUp(rect().contains(event->position().toPoint()));
}

// ---- In-place editor

TAdvInplaceEdit::TAdvInplaceEdit(TAdvDrawGrid *grid, QWidget *parent) : QLineEdit(parent), grid_(grid)
{
    buttonWidth_ = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Without tracking, mouse moves arrive only while a button is held, and the cursor could not
    // change over the edit button.
    setMouseTracking(true);
}

TAdvInplaceEdit::~TAdvInplaceEdit()
{
    // The list has no parent widget that would delete it. The pointer is null when the list was
    // never opened, which delete accepts.
    delete pickList_.data();
}

TAdvPopupListbox *TAdvInplaceEdit::PickList()
{
    if (!pickList_) {
        pickList_ = new TAdvPopupListbox(this);
        pickList_->hide();
    }
    return pickList_;
}

bool TAdvInplaceEdit::ListVisible() const
{
    return pickList_ && pickList_->isVisible();
}

// Loads the grid's current cell and forgets all that belonged to the previous one, above all the
// fetched list items. It has to run whenever the editor serves another cell.
void TAdvInplaceEdit::UpdateContents()
{
    const int col = grid_->Col(), row = grid_->Row();
    editKind_ = grid_->GetCellEditKind(col, row);
    const int low = editKind_ & 0x7F;
    // Stored as 1 for a cell with a selection button, 2 for one with a pick list and 0 for
    // neither. The checks on editStyle_ below rely on these numbers.
    editStyle_ = low == ekEllipsis ? 1 : low == ekPickList ? 2 : 0;
    // Must follow GetCellEditKind, which is what sets the caption for this cell.
    checkCaption_ = grid_->CheckCaption();
    itemsFetched_ = false;
    items_.clear();
    setInputMask(grid_->GetEditMask(col, row));
    setText(grid_->GetEditText(col, row));
    setModified(false);
    updateMargins();
    update();
}

void TAdvInplaceEdit::updateMargins()
{
    // Keeps the text clear of the button: with a button 17 wide in an editor 100 wide the margin
    // is 20, so the text ends at 80, where ButtonRect begins.
    setTextMargins(0, 0, editStyle_ != 0 ? buttonWidth_ + 3 : 0, 0);
    setCursor(isCheckKind() ? Qt::ArrowCursor : Qt::IBeamCursor);
}

QRect TAdvInplaceEdit::ButtonRect() const
{
    if (editStyle_ == 0)
        return {};
    const int x = layoutDirection() == Qt::RightToLeft ? 3 : width() - buttonWidth_ - 3;
    return QRect(x, 2, buttonWidth_, std::max(1, height() - 4));
}

void TAdvInplaceEdit::EditButtonClick()
{
    if (OnEditButtonClick)
        OnEditButtonClick(grid_);
}

// Handles the keys that open and close the pick list and returns whether the key was used. Alt
// with Up or Down toggles the list and, on closing, takes the current item; Enter takes it too and
// Escape does not. Plain arrows are left to the caller.
bool TAdvInplaceEdit::HandleNavKey(int key, Qt::KeyboardModifiers shift)
{
    if (editStyle_ != 2)
        return false;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if ((enter || key == Qt::Key_Escape) && !(shift & Qt::AltModifier) && ListVisible()) {
        CloseUp(enter);
        return true;
    }
    if ((shift & Qt::AltModifier) && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        if (ListVisible())
            CloseUp(true);
        else
            DropDown();
        return true;
    }
    return false;
}

void TAdvInplaceEdit::DoGetPickListItems()
{
    if (itemsFetched_)
        return;
    items_.clear();
    if (OnGetPickListItems)
        OnGetPickListItems(grid_->Col(), grid_->Row(), items_);
    // An empty answer does not count as fetched, so the host is asked again at the next opening. A
    // filled list is kept until UpdateContents.
    itemsFetched_ = !items_.isEmpty();
}

void TAdvInplaceEdit::DropDown()
{
    if (ListVisible())
        return;
    TAdvPopupListbox *list = PickList();
    DoGetPickListItems();
    list->clear();
    list->addItems(items_);
    // The height has to be fixed per item, because the height of the window below is reckoned from
    // the same ItemHeight.
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSizeHint(QSize(0, TAdvPopupListbox::ItemHeight));
    list->setFont(font());
    list->setPalette(palette());
    int selected = -1;
    if (!text().isEmpty())
        for (int i = 0; i < items_.size(); ++i)
            if (items_[i] == text()) {
                selected = i;
                break;
            }
    list->setCurrentRow(selected);
    int w = width();
    const QFontMetrics fm(font());
    for (const QString &s : items_)
        w = std::max(w, fm.horizontalAdvance(s + QStringLiteral("AAA")));
    const int h = int(items_.size()) * TAdvPopupListbox::ItemHeight + 4;
    list->resize(w, h);
    // A list wider than the editor grows to the left: with an editor 100 wide and a list of 140 it
    // starts at -43 and ends at 97. A list no wider starts at -3.
    QPoint at = mapToGlobal(QPoint(w > width() ? width() - w - 3 : -3, height()));
    const QScreen *screen = this->screen();
    // When the list would pass the bottom of the screen, it opens upwards from the top edge of the
    // editor.
    if (screen && at.y() + h > screen->geometry().bottom())
        at.setY(mapToGlobal(QPoint(0, 0)).y() - h);
    list->move(at);
    list->show();
}

// Hides the list and, on accept, puts the item's value into the editor and straight into the line.
// A value equal to the present text is not written, so confirming the same item leaves the cell
// unmodified.
void TAdvInplaceEdit::CloseUp(bool accept)
{
    // Past this test the list is known to exist, so pickList_ may be used without a check.
    if (!ListVisible())
        return;
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    QListWidgetItem *item = pickList_->currentItem();
    const QString value = item ? itemValue(item->text()) : QString();
    pickList_->hide();
    if (accept && item && value != text()) {
        setText(value);
        setModified(true);
        grid_->SetEditText(grid_->Col(), grid_->Row(), value);
    }
}

// With writeThrough the value goes into the line at once; without it the value waits in the editor
// as modified text.
void TAdvInplaceEdit::setValueFromItem(const QString &item, bool writeThrough)
{
    const QString value = itemValue(item);
    setText(value);
    setModified(true);
    if (writeThrough)
        grid_->SetEditText(grid_->Col(), grid_->Row(), value);
}

// Writes "-1" for checked and "0" for unchecked. An empty or unreadable text counts as unchecked,
// so the first toggle gives "-1".
void TAdvInplaceEdit::ToggleCheck(bool writeThrough)
{
    const bool checked = boolFromText(text()).value_or(false);
    setText(checked ? QStringLiteral("0") : QStringLiteral("-1"));
    setModified(true);
    if (writeThrough)
        grid_->SetEditText(grid_->Col(), grid_->Row(), text());
    update();
}

void TAdvInplaceEdit::paste()
{
    const QString clip = QApplication::clipboard()->text();
    // Several lines go to the grid, one line per grid row.
    if (clip.contains(u'\n'))
        grid_->PasteFromClipboard();
    else
        QLineEdit::paste();
}

void TAdvInplaceEdit::keyPressEvent(QKeyEvent *event)
{
    // QLineEdit's own key handler would call its own paste, which is not virtual, and several
    // lines would never reach the grid. The key is therefore caught before it.
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool TAdvInplaceEdit::event(QEvent *event)
{
    // Ctrl+V reaches the grid's paste even when a shortcut of the form would take it.
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)) {
        // Accepting makes Qt deliver the key as an ordinary key press, which keyPressEvent then
        // turns into a paste.
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

// Text cells are drawn by Qt with the button added on top. Check cells are drawn completely here,
// because their text is just the stored "-1" or "0" and must not be seen.
void TAdvInplaceEdit::paintEvent(QPaintEvent *event)
{
    if (!isCheckKind()) {
        QLineEdit::paintEvent(event);
        if (editStyle_ == 0)
            return;
        QPainter p(this);
        const QRect r = ButtonRect();
        QStyleOptionButton opt;
        opt.initFrom(this);
        opt.rect = r;
        opt.state |= pressed_ ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &opt, &p, this);
        if (editStyle_ == 2) {
            QStyleOption arrow;
            arrow.initFrom(this);
            arrow.rect = r.adjusted(3, 3, -3, -3);
            // The arrow is greyed when there are no items and no handler that could fetch any.
            if (!itemsFetched_ && items_.isEmpty() && !OnGetPickListItems)
                arrow.state &= ~QStyle::State_Enabled;
            style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &p, this);
        } else {
            // For a button 16 wide a square is 2 wide and the three take 10 in all, so they start
            // 3 from the left edge, at 3, 7 and 11, and leave 3 on the right.
            const int side = r.width() <= 7 ? 1 : r.width() / 8;
            const int shift = pressed_ ? 1 : 0;
            const int total = side * 5; // three squares, two sides apart
            int x = r.left() + (r.width() - total) / 2 + shift;
            const int y = r.top() + (r.height() - side) / 2 + shift;
            for (int i = 0; i < 3; ++i, x += 2 * side)
                p.fillRect(QRect(x, y, side, side), Qt::black);
        }
        return;
    }
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
    QStyleOptionButton box;
    box.initFrom(this);
    const auto value = boolFromText(text());
    box.state |= !value ? QStyle::State_NoChange : *value ? QStyle::State_On : QStyle::State_Off;
    const QRect area = rect().adjusted(3, 3, -3, -3);
    // The box is the largest square that fits. In an editor of 60 by 22 the area is 54 by 16, so
    // the side is 16; a lone box then starts at 22, while a box with a caption starts at 3 and its
    // text at 23.
    const int side = std::min(area.width(), area.height());
    if (editKind_ == ekCheckBox) {
        box.rect = QRect(area.left() + (area.width() - side) / 2, area.top() + (area.height() - side) / 2,
                         side, side);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &p, this);
    } else {
        box.rect = QRect(area.left(), area.top(), side, side);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &p, this);
        const QRect textRect(area.left() + side + 4, area.top(), area.width() - side - 4, area.height());
        p.setPen(palette().color(QPalette::Text));
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   fontMetrics().elidedText(checkCaption_, Qt::ElideRight, textRect.width()));
    }
}

void TAdvInplaceEdit::mousePressEvent(QMouseEvent *event)
{
    // A click anywhere in a check cell toggles it and writes at once. It never goes on to
    // QLineEdit, which would place a text cursor.
    if (isCheckKind()) {
        if (grid_->LastEditKind() == ekCheckBox || grid_->LastEditKind() == ekCheckText)
            ToggleCheck(true);
        return;
    }
    if (event->button() == Qt::LeftButton && ButtonRect().contains(event->position().toPoint())) {
        // A press on the button while the list is open only closes it, without taking an item.
        // Otherwise the press starts tracking: a pick list drops down now, while a selection
        // button waits for the release.
        if (ListVisible()) {
            CloseUp(false);
            return;
        }
        tracking_ = pressed_ = true;
        update();
        if (editStyle_ == 2)
            DropDown();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void TAdvInplaceEdit::mouseMoveEvent(QMouseEvent *event)
{
    const bool overButton = ButtonRect().contains(event->position().toPoint());
    if (!isCheckKind())
        setCursor(overButton ? Qt::ArrowCursor : Qt::IBeamCursor);
    if (tracking_) {
        const bool wasPressed = pressed_;
        // The button follows the pointer like an ordinary one: sliding off raises it, sliding back
        // presses it again.
        pressed_ = overButton;
        if (wasPressed != pressed_)
            update();
        return;
    }
    QLineEdit::mouseMoveEvent(event);
}

void TAdvInplaceEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (tracking_) {
        tracking_ = false;
        const bool wasPressed = pressed_;
        pressed_ = false;
        update();
        // Only a release over the button counts as a click, so sliding off before letting go
        // cancels it.
        if (editStyle_ == 1 && wasPressed)
            EditButtonClick();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

// On a pick-list cell a double click steps to the next item and writes it. The last of three
// items, index 2, goes on to index 0; a text that is not in the list gives -1 and so the first
// item. Over the button it does nothing.
void TAdvInplaceEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (ButtonRect().contains(event->position().toPoint()))
        return;
    if (editStyle_ == 2) {
        DoGetPickListItems();
        if (!items_.isEmpty()) {
            int at = -1;
            for (int i = 0; i < items_.size(); ++i)
                if (itemValue(items_[i]) == text() || items_[i] == text()) {
                    at = i;
                    break;
                }
            setValueFromItem(items_[(at + 1) % items_.size()], true);
            selectAll();
        }
        return;
    }
    if (editStyle_ == 1) {
        EditButtonClick();
        return;
    }
    QLineEdit::mouseDoubleClickEvent(event);
}

void TAdvInplaceEdit::focusOutEvent(QFocusEvent *event)
{
    // Leaving the editor closes the list without taking the highlighted item.
    CloseUp(false);
    QLineEdit::focusOutEvent(event);
}

void TAdvInplaceEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    updateMargins();
}

// ---- Grid

TAdvDrawGrid::TAdvDrawGrid(QWidget *parent) : QTableView(parent)
{
    model_ = new TRowSetModel(this);
    setHorizontalHeader(new TGridHeader(Qt::Horizontal, this));
    setVerticalHeader(new TGridHeader(Qt::Vertical, this));
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A right click on a header reaches the grid as the scroll area's own context menu event,
    // which Qt drops for the mouse: the headers hand the click over themselves.
    for (QHeaderView *header : {horizontalHeader(), verticalHeader()}) {
        header->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(header, &QWidget::customContextMenuRequested, this,
                [this, header](const QPoint &pos) { showContextMenu(header->mapToGlobal(pos)); });
    }
    verticalHeader()->setDefaultSectionSize(22);
    setModel(model_);
    setItemDelegate(new TAdvGridDelegate(this));
    // Qt's selection stays unused because the grid marks whole lines itself in selectedRows_.
    setSelectionMode(QAbstractItemView::NoSelection);
    // A cell opens its editor as soon as it becomes current. Code that must move the current cell
    // without an editor has to switch the triggers off for that moment.
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    // Whole rows and whole columns: a cell's text never starts under the row numbers.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setTabKeyNavigation(true);
    setCornerButtonEnabled(true);
    // Only widths dragged by the user are remembered. Those that fitColumns sets arrive here as
    // well and are told apart by fitting_.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (!fitting_ && column < userWidths_.size())
            userWidths_[column] = size;
    });
}

TAdvDrawGrid::~TAdvDrawGrid()
{
    // The host, half destroyed by now when it is the grid's parent, hears nothing more.
    blockSignals(true);
}

// Takes an index from 0, unlike most methods of the grid. Callers read null as no line at this
// place, which is normal for the empty rows at the bottom.
Ref<IRow> TAdvDrawGrid::lineAt(int index) const
{
    Ref<IRow> row;
    if (rowSet_ && index >= 0)
        rowSet_->GetRow(index, row);
    return row;
}

int TAdvDrawGrid::lineCount() const
{
    if (!rowSet_)
        return 0;
    Ref<IInterfaceList> items = rowSet_->GetItems();
    return items ? items->GetCount() : 0;
}

void TAdvDrawGrid::SetRowSet(const Ref<IRowSet> &rowSet)
{
    // Comes before the exchange, so that text still being typed goes into the old row set and not
    // into the new one.
    HideEditor();
    rowSet_ = rowSet;
    selectedRows_.clear();
    clickGuard_ = false;
    syncRows();
    if (rowSet_ && model_->rowCount({}) > 0 && model_->columnCount({}) > 0)
        setCurrentIndex(model_->index(0, 0));
    viewport()->update();
}

// Without a current cell Col and Row both give 1, so the numbers do not prove that a cell is
// there.
int TAdvDrawGrid::Col() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() + 1 : 1;
}

int TAdvDrawGrid::Row() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + 1 : 1;
}

// Includes the caption row, as ColCount includes the row number column: the last column is
// ColCount() - 1.
int TAdvDrawGrid::RowCount() const
{
    return model_->rowCount({}) + 1;
}

int TAdvDrawGrid::ColCount() const
{
    return model_->columnCount({}) + 1;
}

int TAdvDrawGrid::TopRow() const
{
    const int r = QTableView::rowAt(0);
    return std::max(0, r) + 1;
}

// Sizes the model to the lines and the height, then renews the row number width, the foot, the
// headers and, if asked, the column widths. Changing the model can resize or scroll the view,
// which calls back into this method; syncing_ ends such a nested call at once.
void TAdvDrawGrid::syncRows(bool fitWidths)
{
    if (syncing_)
        return;
    struct Guard
    {
        bool &flag;
        explicit Guard(bool &f) : flag(f) { flag = true; }
        // Clears the flag on every way out, including the early return without a row set. Left
        // set, it would stop all later updates.
        ~Guard() { flag = false; }
    } guard(syncing_);
    if (!rowSet_) {
        model_->sync(0, 0);
        return;
    }
    // Every line plus empty rows below it; the grid grows as the user scrolls or moves down.
    // Empty rows fill the height the grid is given, at least eight of them.
    const int fit = viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize());
    // With 3 lines, no foot and a cell area 440 high at 22 per row, the view at the top needs
    // max(3, 9, 20) = 20 rows. Scrolled to row 5 it needs max(3, 13, 24) = 24, so there is always
    // room to scroll on. The foot needs one more row because it covers the last one in view.
    const int rows = std::max({lineCount() + (showFoot_ ? 1 : 0), TopRow() + 8, TopRow() - 1 + fit});
    model_->sync(rows, rowSet_->GetColCount());
    verticalHeader()->setFixedWidth(RowNumberColumnWidth());
    if (foot_)
        foot_->update();
    repaintFixed();
    if (fitWidths) {
        fitColumns();
        emit LinesChanged();
    }
}

int TAdvDrawGrid::RowNumberColumnWidth() const
{
    const int visible = viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize());
    // Measured for at least the number 10000, so the column does not change its width while the
    // row numbers stay below that.
    const int widest = std::max(TopRow() + visible, 10000);
    return QFontMetrics(fixedFont(font())).horizontalAdvance(QString::number(widest)) + 2;
}

void TAdvDrawGrid::UpdateTopLeft()
{
    syncRows();
    viewport()->update();
}

void TAdvDrawGrid::repaintFixed()
{
    verticalHeader()->viewport()->update();
    horizontalHeader()->viewport()->update();
}

bool TAdvDrawGrid::IsGridFocused() const
{
    // The open editor lies inside the grid, so focus in the editor counts as focus in the grid.
    const QWidget *f = QApplication::focusWidget();
    return f && (f == this || isAncestorOf(f));
}

bool TAdvDrawGrid::SelectCell(int col, int row)
{
    if (!rowSet_ || row < 1 || col < 1 || col >= ColCount())
        return false;
    if (!lineAt(row - 1)) {
        Ref<IRow> before = lineAt(row - 2);
        if (before && before->IsFilled()) {
            Ref<IRow> added;
            rowSet_->AddRow(added);
            syncRows();
        }
    }
    // Looks the line up again, since AddRow need not have produced one.
    const bool allowed = bool(lineAt(row - 1));
    if (allowed)
        repaintFixed();
    return allowed;
}

bool TAdvDrawGrid::MoveTo(int col, int row)
{
    if (!SelectCell(col, row))
        return false;
    // The row may lie beyond the rows the model knows, and its index would then be invalid.
    if (row - 1 >= model_->rowCount({}))
        syncRows();
    setCurrentIndex(model_->index(row - 1, col - 1));
    return true;
}

// Qt asks here where a key or Tab leads; giving back the current index means no move. The target
// passes through SelectCell, so stepping below a filled last line adds one.
QModelIndex TAdvDrawGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    if (!rowSet_)
        return current;
    // After a click or a line selection the first movement key opens the editor in the current
    // cell and drops the selection instead of moving.
    if (clickGuard_ && !IsEditorShown()) {
        ShowEditor();
        ClearRowSelection();
        return current;
    }
    int col = Col(), row = Row();
    const int lastCol = ColCount() - 1;
    // A page is one row less than fits: 440 high at 22 per row gives 19, so one row stays in view
    // for orientation.
    const int page =
        std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()) - 1);
    switch (action) {
    case MoveUp:
        --row;
        break;
    case MoveDown:
        ++row;
        break;
    case MoveLeft:
        --col;
        break;
    case MoveRight:
        ++col;
        break;
    // Runs on into the next row: of 5 columns, column 5 in row 2 leads to column 1 in row 3. The
    // way back from column 1 in row 1 gives row 0, which SelectCell refuses, so the cursor stays.
    case MoveNext:
        if (++col > lastCol) {
            col = 1;
            ++row;
        }
        break;
    case MovePrevious:
        if (--col < 1) {
            col = lastCol;
            --row;
        }
        break;
    case MoveHome:
        col = 1;
        if (modifiers & Qt::ControlModifier)
            row = 1;
        break;
    case MoveEnd:
        col = lastCol;
        if (modifiers & Qt::ControlModifier)
            row = std::max(1, lineCount());
        break;
    case MovePageUp:
        row = std::max(1, row - page);
        break;
    case MovePageDown:
        // Ends at the last line, so paging down never adds a line, though a single step down can.
        row = std::min(std::max(1, lineCount()), row + page);
        break;
    }
    if (!SelectCell(col, row))
        return current;
    return model_->index(row - 1, col - 1);
}

void TAdvDrawGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Qt's part comes first: it commits and closes the editor of the previous cell and may open
    // the next one. Listeners to CurrentCellChanged thus find the move completed.
    QTableView::currentChanged(current, previous);
    repaintFixed();
    emit CurrentCellChanged();
}

bool TAdvDrawGrid::IsEditorShown() const
{
    return InplaceEditor() != nullptr;
}

// Looked up afresh on each call instead of being stored, so a closed editor simply gives null.
QLineEdit *TAdvDrawGrid::InplaceEditor() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? qobject_cast<QLineEdit *>(indexWidget(i)) : nullptr;
}

void TAdvDrawGrid::ShowEditor()
{
    const QModelIndex i = currentIndex();
    if (i.isValid() && lineAt(i.row()) && !IsEditorShown())
        edit(i);
}

// Closing this way commits nothing by itself, hence the write by hand. A refused text does not
// call the cursor back here, because the callers go on to change rows or the current cell.
void TAdvDrawGrid::HideEditor()
{
    if (QLineEdit *e = InplaceEditor()) {
        // The typed text goes into the line before the editor closes.
        if (e->isModified())
            takeTyped(Col(), Row(), e->text(), false);
        closeEditor(e, QAbstractItemDelegate::NoHint);
    }
}

// Besides giving the kind it stores it in tag_ and, for a check with text, stores the caption.
// Without a line it returns 0 and leaves both as the last cell set them.
int TAdvDrawGrid::GetCellEditKind(int col, int row)
{
    Ref<IRow> r = lineAt(row - 1);
    if (!r || col < 1)
        return 0;
    const int kind = r->GetColEditStyle(col - 1) & 0xFF;
    tag_ = kind;
    if (kind == ekCheckText)
        checkCaption_ = r->GetColCaption(col - 1);
    return kind;
}

QString TAdvDrawGrid::GetEditText(int col, int row) const
{
    if (!rowSet_ || col < 1 || row < 1)
        return {};
    const QVariant v = rowSet_->GetCellValue(col - 1, row - 1);
    return v.isNull() ? QString() : v.toString();
}

// Empty means the cell's value was accepted. Otherwise the text names the row and adds the row
// set's hint, for row 3 "第 3 行" and then the reason. Rows without a line are never refused.
QString TAdvDrawGrid::CellRefusal(int col, int row) const
{
    if (!rowSet_ || col < 1 || row < 1 || row - 1 >= lineCount() ||
        !(rowSet_->GetCellFlags(col - 1, row - 1) & cfRefused))
        return {};
    return QStringLiteral("第 %1 行").arg(row) + rowSet_->GetCellHint(col - 1, row - 1);
}

// Writes typed text and notes in lastRefusal_ whether the row set refused it. The refused value
// stays in the cell either way; stayOnRefusal only decides whether the user is led back to it.
void TAdvDrawGrid::takeTyped(int col, int row, const QString &text, bool stayOnRefusal)
{
    SetEditText(col, row, text);
    lastRefusal_ = CellRefusal(col, row);
    if (lastRefusal_.isEmpty() || !stayOnRefusal)
        return;
    // The editor is closing and the cursor moving on: come back to the cell once they have, with
    // the text as typed selected and the reason beside it.
    QTimer::singleShot(0, this, [this, col, row] {
        // Checked again because the grid may have been hidden or the value put right before the
        // timer fires.
        if (!isVisible() || CellRefusal(col, row).isEmpty())
            return;
        setFocus();
        if (!MoveTo(col, row))
            return;
        ShowEditor();
        QLineEdit *editor = InplaceEditor();
        if (editor)
            editor->selectAll();
        if (GlobalProgram)
            GlobalProgram->ShowControlBalloon(editor ? static_cast<QWidget *>(editor) : this,
                                              QStringLiteral("数据无效"), lastRefusal_);
    });
}

// Does nothing while CanEdit is false, which holds during a paste. The whole row is reported as
// changed, not just the cell, and the columns are fitted again because the new value or the column
// sum may need more room.
void TAdvDrawGrid::SetEditText(int col, int row, const QString &text)
{
    if (!rowSet_ || col < 1 || row < 1 || !CanEdit)
        return;
    rowSet_->SetCellValue(col - 1, row - 1, QVariant(text));
    // A line can lie below the rows the model has so far; an index for it would be invalid.
    if (row - 1 < model_->rowCount({}))
        emit model_->dataChanged(model_->index(row - 1, 0),
                                 model_->index(row - 1, model_->columnCount({}) - 1));
    if (foot_)
        foot_->update();
    fitColumns();
    emit LinesChanged();
}

QString TAdvDrawGrid::GetEditMask(int col, int row)
{
    // In Qt's mask a 9 demands a digit and a 0 only allows one, so the year needs four digits
    // while places in month and day may stay blank, shown as "_".
    return GetCellEditKind(col, row) == ekDate ? QStringLiteral("9999/00/00;_") : QString();
}

// ---- Line selection

bool TAdvDrawGrid::HasRowSelection() const
{
    // Rows taken out by ToggleRowSelection leave -1 behind, so a list that is not empty may still
    // hold no selected row.
    return std::any_of(selectedRows_.begin(), selectedRows_.end(), [](int r) { return r > 0; });
}

bool TAdvDrawGrid::IsRowSelected(int row) const
{
    return row > 0 && std::find(selectedRows_.begin(), selectedRows_.end(), row) != selectedRows_.end();
}

// Reuses a place freed by a toggle: [3, -1, 7] becomes [3, 5, 7] for row 5. A row already selected
// is not entered twice.
void TAdvDrawGrid::AddRowToSelection(int row)
{
    if (IsRowSelected(row))
        return;
    auto freed = std::find(selectedRows_.begin(), selectedRows_.end(), -1);
    if (freed != selectedRows_.end())
        *freed = row;
    else
        selectedRows_.push_back(row);
}

void TAdvDrawGrid::ToggleRowSelection(int row)
{
    auto at = std::find(selectedRows_.begin(), selectedRows_.end(), row);
    if (at != selectedRows_.end())
        *at = -1;
    else
        AddRowToSelection(row);
    viewport()->update();
    repaintFixed();
}

// The first selected row is the anchor and stays at the front. From anchor 4, row 7 gives 4, 5, 6,
// 7 and a later row 2 gives 4, 3, 2, so a range can turn round during a drag.
void TAdvDrawGrid::SelectRowRange(int row)
{
    auto anchor = std::find_if(selectedRows_.begin(), selectedRows_.end(), [](int r) { return r > 0; });
    if (anchor == selectedRows_.end()) {
        AddRowToSelection(row);
    } else {
        const int a = *anchor;
        selectedRows_.clear();
        selectedRows_.push_back(a);
        for (int r = a; r != row;) {
            r += row > a ? 1 : -1;
            selectedRows_.push_back(r);
        }
    }
    viewport()->update();
    repaintFixed();
}

void TAdvDrawGrid::SelectSingleRow(int row)
{
    selectedRows_.assign(1, row);
    viewport()->update();
    repaintFixed();
}

void TAdvDrawGrid::SelectAllRows()
{
    // Counts lines and not model rows, which leaves out the empty rows at the bottom.
    selectedRows_.clear();
    for (int r = 1; r <= lineCount(); ++r)
        selectedRows_.push_back(r);
    viewport()->update();
    repaintFixed();
}

void TAdvDrawGrid::ClearRowSelection()
{
    selectedRows_.clear();
    viewport()->update();
    repaintFixed();
}

// Replaces Qt's slot, which the corner button calls and which would select nothing with Qt's
// selection switched off.
void TAdvDrawGrid::selectAll()
{
    HideEditor();
    clickGuard_ = true;
    SelectAllRows();
}

void TAdvDrawGrid::RowNumberPressed(int row, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    if (!rowSet_)
        return;
    // A right click on a selected line keeps the selection, so that the context menu applies to
    // all of it.
    if (button == Qt::RightButton && HasRowSelection() && IsRowSelected(row))
        return;
    // Typed text must be stored before the current cell moves to the pressed row.
    HideEditor();
    setFocus(Qt::MouseFocusReason);
    if (SelectCell(Col(), row)) {
        const auto triggers = editTriggers();
        setEditTriggers(NoEditTriggers); // the editor stays hidden while lines are chosen
        setCurrentIndex(model_->index(row - 1, Col() - 1));
        setEditTriggers(triggers);
    }
    clickGuard_ = true;
    // Ctrl adds or removes the row, Shift extends from the anchor, and a plain press starts a new
    // selection. This happens even if SelectCell refused the row as current.
    if (modifiers & Qt::ControlModifier)
        ToggleRowSelection(row);
    else if (modifiers & Qt::ShiftModifier)
        SelectRowRange(row);
    else
        SelectSingleRow(row);
}

void TAdvDrawGrid::RowNumberDragged(int row)
{
    SelectRowRange(row);
}

// Moves the current cell to the pressed column within the same row; the column itself is not
// selected.
void TAdvDrawGrid::CaptionPressed(int col)
{
    if (!rowSet_)
        return;
    HideEditor();
    if (SelectCell(col, Row())) {
        const auto triggers = editTriggers();
        // Without this, the change of the current cell would open the editor at once.
        setEditTriggers(NoEditTriggers);
        setCurrentIndex(model_->index(Row() - 1, col - 1));
        setEditTriggers(triggers);
    }
    clickGuard_ = true;
}

void TAdvDrawGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!rowSet_ || !index.isValid()) {
        QTableView::mousePressEvent(event);
        return;
    }
    const int row = index.row() + 1;
    if (event->button() == Qt::RightButton && HasRowSelection() && IsRowSelected(row))
        return;
    // A click on an empty row that may not become a line is used up here, so the current cell
    // stays where it is.
    if (!SelectCell(index.column() + 1, row)) {
        event->accept();
        return;
    }
    ClearRowSelection();
    clickGuard_ = true;
    QTableView::mousePressEvent(event);
}

void TAdvDrawGrid::mouseMoveEvent(QMouseEvent *event)
{
    // While lines are selected, a drag over the cells stretches the line selection instead of
    // reaching Qt.
    if ((event->buttons() & Qt::LeftButton) && HasRowSelection()) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid())
            SelectRowRange(index.row() + 1);
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void TAdvDrawGrid::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste)) {
        PasteFromClipboard();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool TAdvDrawGrid::viewportEvent(QEvent *event)
{
    const bool handled = QTableView::viewportEvent(event);
    // The cell area changes with the grid and with its scroll bars: rows and columns fill it.
    if (event->type() == QEvent::Resize && rowSet_)
        syncRows();
    return handled;
}

void TAdvDrawGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // At the last step of its scroll bar Qt lays the last column flush with the right edge, which
    // leaves the first column in view cut under the row numbers (a part number read without its
    // first characters). That step starts at a column instead, as every other step does.
    const QScrollBar *bar = horizontalScrollBar();
    // With six columns of 200 in an area of 500, the last step is 4 and Qt sets the offset to 700,
    // in the middle of column index 3. Column index 4 starts at 800, so the offset becomes 800,
    // moved is -100 and the drawn content shifts by that amount, leaving 100 free on the right.
    if (dx != 0 && horizontalScrollMode() == ScrollPerItem && bar->maximum() > 0 &&
        bar->value() == bar->maximum()) {
        QHeaderView *captions = horizontalHeader();
        const int before = captions->offset();
        captions->setOffsetToSectionPosition(bar->value());
        const int moved = before - captions->offset();
        if (moved != 0)
            viewport()->scroll(isRightToLeft() ? -moved : moved, 0); // the open editor moves with its cell
    }
    if (dy != 0)
        syncRows(false); // scrolling changes no value: the columns stay as they are
    if (foot_)
        foot_->update();
}

void TAdvDrawGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // The strip is placed by the cell area's geometry, which Qt's part has just set.
    placeFoot();
}

// Qt counts a row under the foot strip as visible, so scrolling goes on until the row is clear of
// it. With an area of 440 and a strip of 22 the limit is 418: a cell ending at 438 needs one more
// step of 22 and then ends at 416. It stops after three steps or when the scroll bar has reached
// its end.
void TAdvDrawGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QTableView::scrollTo(index, hint);
    if (!foot_ || !showFoot_ || !index.isValid())
        return;
    const int limit = viewport()->height() - foot_->height();
    for (int guard = 0; guard < 3 && visualRect(index).bottom() >= limit; ++guard) {
        const int before = verticalScrollBar()->value();
        verticalScrollBar()->setValue(before + 1);
        if (verticalScrollBar()->value() == before)
            break;
    }
}

void TAdvDrawGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    placeFoot();
    if (rowSet_)
        syncRows();
}

void TAdvDrawGrid::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    // The header colours depend on the focus, so they are painted anew when it comes or goes.
    repaintFixed();
}

void TAdvDrawGrid::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    repaintFixed();
}

// ---- Commands

void TAdvDrawGrid::withSelectionOrCurrent(const std::function<void(int gridRow)> &f, bool ascending)
{
    // The rows are copied out and sorted first, as the selection list is in order of choosing and
    // may hold freed places. Without a selection the current row stands in.
    std::vector<int> rows;
    if (HasRowSelection()) {
        for (int r : selectedRows_)
            if (r > 0)
                rows.push_back(r);
    } else {
        rows.push_back(Row());
    }
    std::sort(rows.begin(), rows.end());
    if (!ascending)
        std::reverse(rows.begin(), rows.end());
    for (int r : rows)
        f(r);
}

void TAdvDrawGrid::CopyRows()
{
    if (!rowSet_)
        return;
    Ref<IInterfaceList> list = newInterfaceList();
    Ref<IInterfaceList> items = rowSet_->GetItems();
    withSelectionOrCurrent(
        [&](int r) {
            // Selected or current rows may lie below the last line and are passed over.
            if (items && r >= 1 && r <= items->GetCount())
                list->Add(items->Get(r - 1));
        },
        true);
    // The host turns the lines into an object that can be copied. Without this handler nothing
    // reaches the clipboard.
    if (!OnBuildSelectionEvent)
        return;
    Ref<IInterface> selection = OnBuildSelectionEvent(this, list.get());
    if (Ref<ICopyAble> copy = query<ICopyAble>(selection))
        copy->CopyToClipboard();
}

void TAdvDrawGrid::CutRows()
{
    // Copying has to come first, since the lines are taken out of the list afterwards.
    CopyRows();
    DeleteRows();
}

// Inserts as many lines as are selected, all above the topmost of them: with rows 3 and 5
// selected, two lines go in at row 3. Without a selection one line goes in above the current row.
void TAdvDrawGrid::InsertRows()
{
    if (!rowSet_)
        return;
    HideEditor();
    int count = 1, at = Row();
    if (HasRowSelection()) {
        count = 0;
        at = INT_MAX;
        for (int r : selectedRows_)
            if (r > 0) {
                ++count;
                at = std::min(at, r);
            }
    }
    for (int i = 0; i < count; ++i) {
        Ref<IRow> row;
        rowSet_->InsertRow(at - 1, row);
    }
    syncRows();
    viewport()->update();
}

void TAdvDrawGrid::DeleteRows()
{
    if (!rowSet_)
        return;
    HideEditor();
    Ref<IInterfaceList> items = rowSet_->GetItems();
    if (!items)
        return;
    // Goes from the bottom up, so that each deletion leaves the numbers of the rows still to be
    // deleted unchanged. Taking out row 2 first would turn row 5 into row 4.
    withSelectionOrCurrent(
        [&](int r) {
            if (r >= 1 && r <= items->GetCount())
                items->Delete(r - 1);
        },
        false);
    // The row set is given one line again when all are gone, so there is still a line to enter
    // something in.
    if (items->GetCount() == 0) {
        Ref<IRow> row;
        rowSet_->AddRow(row);
    }
    // The numbers now stand for other lines or for none, so the selection cannot be kept.
    selectedRows_.clear();
    syncRows();
    // Without this the current cell could remain on a row that has lost its line.
    if (items->GetCount() < Row())
        setCurrentIndex(model_->index(items->GetCount() - 1, Col() - 1));
    viewport()->update();
    repaintFixed();
}

// Empties the lines but leaves them in place, so the rows below do not move up.
void TAdvDrawGrid::ClearRows()
{
    if (!rowSet_)
        return;
    HideEditor();
    withSelectionOrCurrent(
        [&](int r) {
            if (Ref<IRow> row = lineAt(r - 1))
                row->Clear();
        },
        true);
    syncRows();
    viewport()->update();
}

// Pastes at the current cell: a list of elements is handed to the row set as whole rows, while
// plain text puts each of its lines into the current column, one row below the other.
void TAdvDrawGrid::PasteFromClipboard()
{
    if (!rowSet_)
        return;
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (!data)
        return;
    QLineEdit *editor = InplaceEditor();
    // Text being typed is stored while CanEdit still allows it. Marking it unmodified keeps it
    // from overwriting the pasted value when the editor closes.
    if (editor && editor->isModified()) {
        SetEditText(Col(), Row(), editor->text());
        editor->setModified(false);
    }
    // Blocks SetEditText while the rows are filled; the paste itself writes to the row set
    // directly.
    CanEdit = false;
    if (Ref<IInterfaceList> rows = query<IInterfaceList>(ElementListFromMimeData(data))) {
        rowSet_->PasteRows(Row() - 1, rows.get());
    } else if (data->hasText()) {
        // "\r\n" stands first in the pattern so that it counts as one break and not two. The text
        // "a\r\nb\n" gives "a", "b" and an empty end, which is dropped.
        QStringList lines = data->text().split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast(); // the line break that ends the last line
        const int first = Row() - 1, col = Col() - 1;
        for (int i = 0; i < lines.size(); ++i) {
            // Adds lines until one more than the target exists: for the first text line at row
            // index 2 there must be 4 lines, so a line remains below the last pasted one. A failed
            // AddRow ends the adding, else the loop would not end.
            while (lineCount() <= first + i + 1) {
                Ref<IRow> added;
                rowSet_->AddRow(added);
                if (!added)
                    break;
            }
            rowSet_->SetCellValue(col, first + i, QVariant(lines[i]));
        }
    }
    CanEdit = true;
    syncRows();
    // The open editor still shows the text from before the paste and is loaded again.
    if (QLineEdit *open = InplaceEditor())
        itemDelegate()->setEditorData(open, currentIndex());
    viewport()->update();
    // A pasted text that is no number stays in its cell, refused: the first one is told.
    lastRefusal_.clear();
    // Searches the current column only, from the current row down, and stops at the first refusal.
    for (int r = Row(); r <= lineCount() && lastRefusal_.isEmpty(); ++r)
        lastRefusal_ = CellRefusal(Col(), r);
    if (!lastRefusal_.isEmpty() && GlobalProgram)
        GlobalProgram->ShowControlBalloon(this, QStringLiteral("数据无效"), lastRefusal_);
}

// ---- Context menu and hints

bool TAdvDrawGrid::GetContextMenuItems(const QPoint &point, TMenuItemDynArray &items)
{
    // Returns true when there is no menu to show and false when items were filled in. The point is
    // turned into cell-area coordinates, where a negative x means the row numbers and a negative y
    // the captions.
    const QPoint vp = viewport()->mapFrom(this, point);
    const bool onNumbers = vp.x() < 0;
    const bool onCaptions = vp.y() < 0;
    int row = onCaptions ? 0 : QTableView::rowAt(vp.y()) + 1;
    if (!onCaptions && row == 0)
        return true;
    // The corner above the row numbers belongs to the row set as a whole, which supplies that menu
    // itself.
    if (onNumbers && onCaptions) {
        Ref<IContextMenuAble> menu = query<IContextMenuAble>(rowSet_);
        if (!menu)
            return true;
        menu->GetMenuItems(items, IRowSet::IID, TNotifyEvent());
        return false;
    }
    // Elsewhere the menu appears only over a selected row, because its commands work on the
    // selection.
    if (!(HasRowSelection() && IsRowSelected(row)))
        return true;
    struct Entry
    {
        const char *caption;
        std::function<void()> run;
    };
    const Entry entries[] = {
        {"剪切(&T)", [this] { CutRows(); }},
        {"复制(&C)", [this] { CopyRows(); }},
        {"粘贴(&V)", [this] { PasteFromClipboard(); }},
        {"-", nullptr},
        {"插入(&I)", [this] { InsertRows(); }},
        {"删除(&D)", [this] { DeleteRows(); }},
        {"清除内容(&N) ", [this] { ClearRows(); }},
        {"-", nullptr},
    };
    for (const Entry &e : entries) {
        // An entry without a function becomes a separator.
        items.append(e.run ? MenuCommand(QString::fromUtf8(e.caption), e.run) : MenuSeparator());
    }
    if (onNumbers && selectedRows_.size() == 1)
        if (Ref<IContextMenuAble> menu = query<IContextMenuAble>(lineAt(row - 1)))
            menu->GetMenuItems(items, Guid(), TNotifyEvent());
    return false;
}

void TAdvDrawGrid::contextMenuEvent(QContextMenuEvent *event)
{
    showContextMenu(event->globalPos());
}

void TAdvDrawGrid::showContextMenu(const QPoint &globalPos)
{
    TMenuItemDynArray items;
    if (GetContextMenuItems(mapFromGlobal(globalPos), items))
        return;
    QMenu menu;
    AddMenuItems(&menu, items);
    // The row's own commands follow the grid's.
    MakeAcceleratorsUnique(menu.actions());
    menu.exec(globalPos);
}

// Column 0 asks for the hint of the whole line, which the row set knows as column -1. For a cell
// the host's handler comes last and sees the row set's hint.
QString TAdvDrawGrid::CellHint(int col, int row)
{
    if (!rowSet_ || row < 1)
        return {};
    if (col == 0)
        return rowSet_->GetCellHint(-1, row - 1);
    QString hint = rowSet_->GetCellHint(col - 1, row - 1);
    if (OnCalcCellHintEvent)
        OnCalcCellHintEvent(this, col - 1, row - 1, rowSet_.get(), hint);
    return hint;
}

// ---- Foot strip

void TAdvDrawGrid::SetShowFoot(bool show)
{
    // The strip is created when first shown and only hidden later. The rows are brought up to date
    // before it is placed, as it needs a spare row beneath it.
    if (show == showFoot_)
        return;
    showFoot_ = show;
    if (show && !foot_)
        foot_ = new TGridFoot(this);
    if (foot_)
        foot_->setVisible(show);
    syncRows();
    placeFoot();
}

QRect TAdvDrawGrid::FootRect() const
{
    return foot_ && showFoot_ ? foot_->geometry() : QRect();
}

void TAdvDrawGrid::placeFoot()
{
    if (!foot_ || !showFoot_)
        return;
    // The strip lies over the bottom of the cell area; the rows keep one spare row under it
    // and scrolling keeps the current row above it.
    const int h = verticalHeader()->defaultSectionSize();
    const QRect vp = viewport()->geometry();
    // In grid coordinates, from the left edge, so it covers the foot of the row numbers too. With
    // a cell area ending at 460 and rows of 22 it starts at 439 and ends exactly at 460.
    foot_->setGeometry(0, vp.bottom() + 1 - h, vp.right() + 1, h);
    foot_->raise();
}

void TAdvDrawGrid::PaintFoot(QPainter &p, const QRect &rect)
{
    // A handler of the host takes over the whole strip, including the background and the label.
    if (OnPaintFootAreaEvent) {
        OnPaintFootAreaEvent(this, p, rect);
        return;
    }
    p.fillRect(rect, palette().base());
    p.setPen(palette().color(QPalette::PlaceholderText));
    p.drawLine(rect.topLeft(), rect.topRight());
    p.setFont(font());
    const int numbers = verticalHeader()->width();
    QRect cell(rect.left(), rect.top() + 1, numbers, rect.height() - 1);
    p.fillRect(cell, FixedColor());
    p.setPen(palette().color(QPalette::Text));
    p.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("合计"));
    p.setPen(palette().color(QPalette::PlaceholderText));
    p.drawLine(cell.topRight(), cell.bottomRight());
    if (!rowSet_)
        return;
    for (int c = 0; c < model_->columnCount({}); ++c) {
        // Sums stay under their columns when the grid scrolls sideways.
        const int x = numbers + columnViewportPosition(c);
        const QRect r(x, rect.top() + 1, columnWidth(c), rect.height() - 1);
        // Columns scrolled fully out of view, on the left behind the row numbers or on the right,
        // are not drawn.
        if (r.right() < numbers || r.left() > rect.right())
            continue;
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawLine(r.topRight(), r.bottomRight());
        const int flags = rowSet_->GetColFlags(c);
        const QRect inner = r.adjusted(kCellTextInset, 0, -kCellTextInset, 0);
        QString text = FootText(c);
        // Amounts stand at the right and other sums in the middle. Only text that is no number is
        // shortened with dots; for number columns ColumnWidthNeeded counts the sum in instead.
        int align = Qt::AlignHCenter;
        if (flags & cfCurrency)
            align = Qt::AlignRight;
        else if (!(flags & cfNumber))
            text = p.fontMetrics().elidedText(text, Qt::ElideRight, inner.width());
        p.setPen(palette().color(QPalette::Text));
        p.save();
        p.setClipRect(r.intersected(rect));
        p.drawText(inner, align | Qt::AlignVCenter | Qt::TextSingleLine, text);
        p.restore();
    }
}

// A currency sum that is already text, or that cannot be read as an amount, is shown as it is.
// ColumnWidthNeeded and CellsNotShownWhole measure this same text, so they agree with what
// PaintFoot draws.
QString TAdvDrawGrid::FootText(int column) const
{
    if (!rowSet_)
        return {};
    QVariant value;
    rowSet_->GetColSum(column, value);
    if (rowSet_->GetColFlags(column) & cfCurrency) {
        const auto money = value.typeId() == QMetaType::QString ? std::nullopt : currencyFromVariant(value);
        return money ? FormatCurr(QStringLiteral(",.00"), *money) : value.toString();
    }
    return value.toString();
}

// ---- Column widths

int AmountColumnWidth(const QFontMetrics &metrics)
{
    // A digit with a pixel of ruling either side, ten of them, and the cell's margins.
    return 10 * (metrics.horizontalAdvance(QLatin1Char('8')) + 4) + 6;
}

namespace {

bool isNumberColumn(int flags)
{
    return flags & (cfNumber | cfCurrency);
}

// Such cells are measured by AmountColumnWidth, a fixed width for ruled digits, and not by the
// length of their text.
bool isRuledMoney(int flags, const QVariant &value)
{
    return (flags & cfCurrency) && (flags & cfMoneyGrid) && VarIsNumeric(value);
}

} // namespace

int TAdvDrawGrid::textRoom(int width) const
{
    // The painter gets the cell less the grid line, and insets its text from both sides.
    return width - (showGrid() ? 1 : 0) - 2 * kCellTextInset;
}

// The text of a cell for measuring. Check boxes and ruled amounts give an empty one because their
// width does not depend on a text.
QString TAdvDrawGrid::CellText(int col, int row) const
{
    if (!rowSet_ || col < 1 || row < 1)
        return {};
    const int flags = rowSet_->GetCellFlags(col - 1, row - 1);
    const QVariant value = rowSet_->GetCellValue(col - 1, row - 1);
    if ((flags & cfCheckBox) || isRuledMoney(flags, value))
        return {};
    return FormatCellText(flags, value);
}

// The width at which caption, sum and all cells of a number column are shown whole. Other columns
// give 0, which leaves the least width to decide. All lines are read on each call, and fitColumns
// calls this for columns without a user width.
int TAdvDrawGrid::ColumnWidthNeeded(int column) const
{
    if (!rowSet_ || !isNumberColumn(rowSet_->GetColFlags(column)))
        return 0;
    const QFontMetrics cells(font());
    // The room for text in a cell of width 0 is negative by exactly the margins: the grid line, if
    // shown, and the inset on both sides.
    const int margins = -textRoom(0);
    int need = horizontalHeader()->fontMetrics().horizontalAdvance(rowSet_->GetColCaption(column)) + margins;
    if (showFoot_)
        need = std::max(need, cells.horizontalAdvance(FootText(column)) + margins);
    for (int r = 0; r < lineCount(); ++r) {
        const int flags = rowSet_->GetCellFlags(column, r);
        if (isRuledMoney(flags, rowSet_->GetCellValue(column, r)))
            need = std::max(need, AmountColumnWidth(cells));
        else
            need = std::max(need, cells.horizontalAdvance(CellText(column + 1, r + 1)) + margins);
    }
    return need;
}

// Lists number cells whose content is cut off, as column and row from 1, with row 0 for the sum in
// the foot. It has to measure in the same way as ColumnWidthNeeded, or fitted columns would be
// reported.
QList<QPoint> TAdvDrawGrid::CellsNotShownWhole() const
{
    QList<QPoint> cut;
    if (!rowSet_)
        return cut;
    const QFontMetrics cells(font());
    for (int c = 0; c < model_->columnCount({}); ++c) {
        if (!isNumberColumn(rowSet_->GetColFlags(c)))
            continue;
        const int room = textRoom(columnWidth(c));
        if (showFoot_ && cells.horizontalAdvance(FootText(c)) > room)
            cut.append(QPoint(c + 1, 0));
        for (int r = 0; r < lineCount(); ++r) {
            const bool ruled = isRuledMoney(rowSet_->GetCellFlags(c, r), rowSet_->GetCellValue(c, r));
            if (ruled ? columnWidth(c) < AmountColumnWidth(cells)
                      : cells.horizontalAdvance(CellText(c + 1, r + 1)) > room)
                cut.append(QPoint(c + 1, r + 1));
        }
    }
    return cut;
}

void TAdvDrawGrid::SetColumnWidths(const QList<int> &least)
{
    leastWidths_ = least;
    // New least widths also discard what the user dragged before.
    userWidths_.clear();
    fitColumns();
}

// Lays out the columns after each change of lines, values or size. Until SetColumnWidths has given
// least widths it does nothing, and fitting_ keeps it from running inside itself.
void TAdvDrawGrid::fitColumns()
{
    if (!rowSet_ || leastWidths_.isEmpty() || fitting_)
        return;
    fitting_ = true;
    const int count = model_->columnCount({});
    // Columns that are new get 0, which means that the user has set no width for them.
    userWidths_.resize(count);
    QList<int> widths(count);
    int total = 0, shared = 0;
    for (int c = 0; c < count; ++c) {
        // A width set by the user holds even if it is too narrow for the content. Otherwise the
        // larger of the least and the needed width counts.
        widths[c] = userWidths_[c] > 0
                        ? userWidths_[c]
                        : std::max(leastWidths_.value(c, horizontalHeader()->defaultSectionSize()),
                                   ColumnWidthNeeded(c));
        total += widths[c];
        if (userWidths_[c] == 0)
            shared += widths[c];
    }
    // The room to spare goes to the columns in proportion to their widths; the last one laid out
    // by the grid takes what rounding leaves.
    const int spare = viewport()->width() - total;
    // Widths of 50, 70 and 80 in an area of 301 leave 101 to spare. The shares round down to 25,
    // 35 and 40, and the missing 1 goes to the last column, giving 75, 105 and 121. Without spare
    // room the widths stay and the grid scrolls. A shared width above 0 also ensures that there is
    // a last column to add to.
    if (spare > 0 && shared > 0) {
        int given = 0, last = -1;
        for (int c = 0; c < count; ++c)
            if (userWidths_[c] == 0) {
                const int add = int(qint64(spare) * widths[c] / shared);
                widths[c] += add;
                given += add;
                last = c;
            }
        widths[last] += spare - given;
    }
    for (int c = 0; c < count; ++c)
        setColumnWidth(c, widths[c]);
    fitting_ = false;
}

} // namespace zq
