/*
 * Serves a grid's rows, columns and cell painting on behalf of an aggregating owner, and draws
 * money in ruled digit columns. The owner is looked up as IRowSource on each request, so the item
 * list stays with it and only a template row and a currency view are kept here. Column questions
 * go to the template row, while cell questions go through rowAt to the row itself. DrawCell joins
 * the two halves: it reads a cell's flags and value, then picks text, digit columns or a check
 * box. Without a source or a matching row, the lookups give neutral results instead of failing.
 */
#include "RowCollectionOP.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPolygonF>
#include <QRect>

#include "DesignAbleCellsetOP.h"
#include "framework/comm/CellText.h"
#include "framework/comm/Format.h"
#include "framework/comm/WidgetHelpers.h"

namespace zq {

namespace {

// The palette belongs to QGuiApplication, so without a GUI application object, as in a console
// program, the fallback colour is used. qobject_cast also gives null when no application exists at
// all.
QColor paletteColor(QPalette::ColorRole role, const QColor &fallback)
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance())
               ? QGuiApplication::palette().color(role)
               : fallback;
}

enum CheckState { Unchecked, Checked, Grayed };

// A flat check box: a one-pixel frame, and a tick for the checked and the grey state.
void drawFlatCheckBox(QPainter &canvas, const QRect &box, CheckState state)
{
    // A very small cell can leave a box with no area once its margins are taken off, and then
    // nothing is drawn.
    if (box.width() <= 0 || box.height() <= 0)
        return;
    canvas.fillRect(box, state == Grayed ? QColor(0xE0, 0xE0, 0xE0) : QColor(Qt::white));
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(QColor(0x80, 0x80, 0x80));
    // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and height,
    // so the frame is shrunk by one to stay inside the box.
    canvas.drawRect(box.adjusted(0, 0, -1, -1));
    if (state == Unchecked)
        return;
    // The tick scales with the box width: at 16 pixels the pen is 2 wide and the stroke runs from
    // (3.2, 8) through (6.72, 11.52) to (12.8, 4.48).
    const qreal side = box.width();
    QPen pen(state == Grayed ? QColor(0x80, 0x80, 0x80) : QColor(Qt::black));
    pen.setWidthF(std::max<qreal>(1.0, side / 8));
    canvas.setPen(pen);
    const QPointF o = box.topLeft();
    canvas.drawPolyline(QPolygonF{o + QPointF(side * 0.2, side * 0.5), o + QPointF(side * 0.42, side * 0.72),
                                  o + QPointF(side * 0.8, side * 0.28)});
}

} // namespace

// The two words are tried before the number. When nothing matches, the result is false and value
// is left untouched, so callers set it beforehand.
bool TryStrToBool(const QString &text, bool &value)
{
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        value = true;
        return true;
    }
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        value = false;
        return true;
    }
    double number = 0;
    if (!TryStrToFloat(text, number))
        return false;
    value = number != 0;
    return true;
}

// ---- TCurrencyViewOption ----------------------------------------------------------------------

TCurrencyViewOption::TCurrencyViewOption() : BackgroundColor(paletteColor(QPalette::Base, Qt::white)) {}

// Takes the lines between columns off the width and shares the rest equally, the first column also
// getting the remainder. With 10 columns, 1-pixel lines and a width of 125, 116 pixels remain:
// column 0 gets 11 + 6 = 17 and the others 11.
int TCurrencyViewOption::ColumnWidth(const QRect &rect, int column) const
{
    if (ColumnCount <= 0)
        return 0;
    const int space = rect.width() - (ColumnCount - 1) * LineWidth;
    const int d = space / ColumnCount;
    return column == 0 ? d + space % ColumnCount : d;
}

// Must stay in step with ColumnWidth, since Draw places both lines and digits by it. In a
// 125-pixel cell with 10 columns and 1-pixel lines, column 1 starts at 6 + 12 = 18: column 0 fills
// 0 to 16 and the line lies at 17.
int TCurrencyViewOption::ColumnLeft(const QRect &rect, int column) const
{
    if (column <= 0 || ColumnCount <= 0)
        return rect.left();
    const int space = rect.width() - (ColumnCount - 1) * LineWidth;
    const int d = space / ColumnCount;
    return rect.left() + space % ColumnCount + column * (d + LineWidth);
}

QColor TCurrencyViewOption::LineColorBefore(int column) const
{
    // std::clamp needs an upper bound no lower than the lower one, hence the inner max for a
    // negative ColumnCount.
    const int decimals = std::clamp(Decimals, 0, std::max(ColumnCount, 0));
    // The decimal line is tested first because its distance of 0 is also divisible by 3. With 10
    // columns and 2 decimals it stands before column 8, and the thousands lines before columns 5
    // and 2.
    if (column == ColumnCount - decimals)
        return DecimalLineColor;
    if ((ColumnCount - decimals - column) % 3 == 0)
        return ThousandsLineColor;
    return LineColor;
}

// Formats the amount as text, then lays whole digits right-aligned against the decimal columns and
// the fraction after them. With 10 columns and 2 decimals, 1234.5 becomes "1234.50": 1234 goes
// into columns 4 to 7, 5 and 0 into columns 8 and 9.
QStringList TCurrencyViewOption::ColumnTexts(double amount) const
{
    const int n = std::max(ColumnCount, 0);
    QStringList columns(n);
    if (n == 0 || (HideZero && amount == 0))
        return columns;
    const int decimals = std::clamp(Decimals, 0, n);
    const int integerColumns = n - decimals;
    QString format = QStringLiteral("0");
    if (decimals > 0)
        format += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    // A shown minus sign is part of the whole digits and takes up a column. With ShowMinus off the
    // sign is dropped here, and just the negative background in Draw can still tell it.
    const QString text = FormatFloat(format, ShowMinus ? amount : std::fabs(amount));
    const bool symbol = !CurrencySymbol.isEmpty();
    const int point = text.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point + 1);
    // The decimal point needs no column, so it adds one to the permitted length, while a currency
    // symbol takes one away. With 10 columns, 2 decimals and no symbol, 12345678.90 just fits, and
    // one more digit or a minus turns every column into "*".
    const int room = n + (decimals > 0 ? 1 : 0) - (symbol ? 1 : 0);
    if (text.size() > room || whole.size() + (symbol ? 1 : 0) > integerColumns) {
        columns.fill(QStringLiteral("*"));
        return columns;
    }
    for (int i = 0; i < whole.size(); ++i)
        columns[integerColumns - whole.size() + i] = whole.at(i);
    for (int i = 0; i < fraction.size() && i < decimals; ++i)
        columns[integerColumns + i] = fraction.at(i);
    if (symbol) {
        // The symbol goes into the first column or directly before the leading character. The fit
        // test above has already kept one integer column free for it.
        const int at = SymbolLeftmost ? 0 : integerColumns - whole.size() - 1;
        if (at >= 0 && columns[at].isEmpty())
            columns[at] = CurrencySymbol;
    }
    return columns;
}

// Paints the background first, then lines, then digits, so each layer stays visible over the one
// before. The background covers the whole rectangle, even if there are no columns to draw.
void TCurrencyViewOption::Draw(QPainter &painter, const QRect &rect, double amount) const
{
    painter.save();
    painter.fillRect(rect, amount < 0 && NegativeBackground ? NegativeColor : BackgroundColor);
    const int n = ColumnCount;
    // Column 1 stands for the plain width without the spare pixels. If that is not positive, the
    // cell is too narrow for digits and only the background is shown.
    if (n > 0 && ColumnWidth(rect, 1) > 0) {
        for (int i = 1; i < n; ++i)
            painter.fillRect(QRect(ColumnLeft(rect, i) - LineWidth, rect.top(), LineWidth, rect.height()),
                             LineColorBefore(i));
        painter.setFont(Font);
        painter.setPen(paletteColor(QPalette::Text, Qt::black));
        const int digitHeight = QFontMetrics(Font).height();
        int top = rect.top();
        if (VerticalAlignment == 1)
            top += (rect.height() - digitHeight) / 2 + 1;
        else if (VerticalAlignment == 2)
            top = rect.top() + rect.height() - digitHeight;
        const QStringList texts = ColumnTexts(amount);
        for (int c = 0; c < texts.size(); ++c)
            if (!texts[c].isEmpty())
                painter.drawText(QRect(ColumnLeft(rect, c), top, ColumnWidth(rect, c), digitHeight),
                                 Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, texts[c]);
    }
    painter.restore();
}

// ---- TRowCollectionOP -------------------------------------------------------------------------

TRowCollectionOP::TRowCollectionOP(IInterface *controller) : TAggregatedObject(controller) {}

TRowCollectionOP::~TRowCollectionOP() = default;

// The painter and row set interfaces are answered here first; other identifiers go on to the
// aggregated base.
bool TRowCollectionOP::getInterface(const Guid &iid, void **out)
{
    return answerInterfaces<ICellPainter, IRowSet>(this, iid, out) ||
           TAggregatedObject::getInterface(iid, out);
}

Ref<IRow> TRowCollectionOP::TemplateRow()
{
    // Kept once made; an owner that makes no row is asked again next time.
    if (!template_)
        if (Ref<IRowSource> s = source()) {
            Ref<IInterface> made;
            s->CreateRow(made);
            template_ = query<IRow>(made);
        }
    return template_;
}

// The same object is returned on every call, and this class keeps ownership, so callers must not
// delete it. DrawCell overwrites its Font and HideZero for each money cell, while other settings
// persist.
TCurrencyViewOption *TRowCollectionOP::CurrencyView()
{
    if (!currencyView_)
        currencyView_ = std::make_unique<TCurrencyViewOption>();
    return currencyView_.get();
}

Guid TRowCollectionOP::GetID()
{
    Ref<IRowSource> s = source();
    return s ? s->GetID() : Guid();
}

QString TRowCollectionOP::GetCaption()
{
    Ref<IRowSource> s = source();
    return s ? s->GetCaption() : QString();
}

QString TRowCollectionOP::GetHint()
{
    Ref<IRowSource> s = source();
    return s ? s->GetHint() : QString();
}

Ref<IInterfaceList> TRowCollectionOP::GetItems()
{
    Ref<IRowSource> s = source();
    return s ? s->GetItems() : Ref<IInterfaceList>();
}

// S_FALSE tells the caller that no source was there to take the rows.
HResult TRowCollectionOP::PasteRows(int index, IInterfaceList *rows)
{
    Ref<IRowSource> s = source();
    return s ? s->PasteRows(index, rows) : S_FALSE;
}

int TRowCollectionOP::GetColCount()
{
    Ref<IRow> t = TemplateRow();
    return t ? t->GetColCount() : 0;
}

QString TRowCollectionOP::GetColCaption(int column)
{
    Ref<IRow> t = TemplateRow();
    return t ? t->GetColCaption(column) : QString();
}

int TRowCollectionOP::GetColFlags(int column)
{
    Ref<IRow> t = TemplateRow();
    return t ? t->GetColFlags(column) : cfText;
}

// Each row is asked for its own flags, so a column may be summable in some rows and not in others.
// Values that are not numeric are skipped. A total of zero, as from 12.5 and -12.5 or from no
// rows, comes back as an empty string rather than 0.
HResult TRowCollectionOP::GetColSum(int column, QVariant &value)
{
    QVariant sum(0);
    if (Ref<IInterfaceList> rows = GetItems())
        for (int i = 0; i < rows->GetCount(); ++i) {
            Ref<IRow> r = query<IRow>(rows->Get(i));
            if (!r || !(r->GetColFlags(column) & cfSummable))
                continue;
            const QVariant v = r->GetColValue(column);
            if (VarIsNumeric(v) && VarIsNumeric(sum))
                sum = VarAdd(sum, v);
        }
    value = VarToDouble(sum) == 0 ? QVariant(QString()) : sum;
    return S_OK;
}

// S_OK is returned even when no row could be made, so callers must test row and not the result.
// The row is handed out only after it has joined the owner's items.
HResult TRowCollectionOP::newRow(int index, Ref<IRow> &row)
{
    row = nullptr;
    Ref<IRowSource> s = source();
    if (!s)
        return S_OK;
    Ref<IInterface> made;
    s->CreateRow(made);
    Ref<IRow> r = query<IRow>(made);
    Ref<IInterfaceList> rows = s->GetItems();
    if (!r || !rows)
        return S_OK;
    // Indexes run from 0 to count - 1 for an insertion. AddRow relies on -1 falling outside that
    // range to append.
    if (index >= 0 && index < rows->GetCount())
        rows->Insert(index, made);
    else
        rows->Add(made);
    row = r;
    return S_OK;
}

HResult TRowCollectionOP::AddRow(Ref<IRow> &row)
{
    return newRow(-1, row);
}

HResult TRowCollectionOP::InsertRow(int index, Ref<IRow> &row)
{
    return newRow(index, row);
}

// The bounds check for all single-row access is here: a negative or too large index gives a null
// row, which the callers turn into their own defaults.
Ref<IRow> TRowCollectionOP::rowAt(int index)
{
    Ref<IInterfaceList> rows = GetItems();
    if (!rows || index < 0 || index >= rows->GetCount())
        return {};
    return query<IRow>(rows->Get(index));
}

HResult TRowCollectionOP::GetRow(int index, Ref<IRow> &row)
{
    row = rowAt(index);
    return S_OK;
}

QVariant TRowCollectionOP::GetCellValue(int column, int row)
{
    Ref<IRow> r = rowAt(row);
    return r ? r->GetColValue(column) : QVariant(QMetaType::fromType<QString>()); // Null
}

void TRowCollectionOP::SetCellValue(int column, int row, const QVariant &value)
{
    if (Ref<IRow> r = rowAt(row))
        r->SetColValue(column, value);
}

// Asks the row itself, unlike GetColFlags, which asks the template, so cells of one column can
// differ in kind or marks. A missing row counts as plain text.
int TRowCollectionOP::GetCellFlags(int column, int row)
{
    Ref<IRow> r = rowAt(row);
    return r ? r->GetColFlags(column) : cfText;
}

QString TRowCollectionOP::GetCellHint(int column, int row)
{
    Ref<IRowEx> r = query<IRowEx>(rowAt(row));
    return r ? r->GetColHint(column) : QString();
}

// The flags are tested in a fixed order, and the first kind that matches decides the drawing:
// text, currency, number, check box, then plain text for the rest. The painter's state is saved
// and restored around it all, so pens set for one cell do not reach the next.
HResult TRowCollectionOP::DrawCell(QPainter &canvas, int column, const QRect &rect, int row)
{
    const int flags = GetCellFlags(column, row);
    const QVariant value = GetCellValue(column, row);
    const QRect inner = rect.adjusted(kCellTextInset, 0, -kCellTextInset, 0);
    const QColor highlight = paletteColor(QPalette::Highlight, QColor(0x00, 0x78, 0xD7));
    canvas.save();
    const QFontMetrics metrics = canvas.fontMetrics();

    const auto drawText = [&](const QString &text, bool right) {
        canvas.drawText(
            inner, (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine, text);
    };
    // The mark sits in the bottom pixels of the cell, under the text as drawn.
    const auto zigzag = [&](const QString &text, bool right, const QColor &color) {
        // A text of fewer than two characters gets a mark as wide as "AB", so an empty invalid
        // cell still shows one. The width never exceeds the inner cell.
        const int width = std::min(metrics.horizontalAdvance(text.size() < 2 ? QStringLiteral("AB") : text),
                                   std::max(inner.width(), 0));
        // QRect::right() is the last pixel inside, hence the + 1. With an inner area of pixels 4
        // to 93 and a 30-pixel text, the mark starts at 64 and ends at 93.
        const int left = right ? inner.right() + 1 - width : inner.left();
        DrawZigzagLine(canvas, color, QRect(left, rect.bottom() - 2, width, 2));
    };
    const auto marks = [&](const QString &text, bool right, const QColor &invalidColor) {
        // A marked cell that is also invalid shows only the highlight mark.
        if (flags & cfMarked)
            zigzag(text, right, highlight);
        else if (flags & cfInvalid)
            zigzag(text, right, invalidColor);
    };

    if (flags & cfText) {
        const QString text = FormatCellText(flags, value);
        drawText(text, false);
        marks(text, false, highlight);
    } else if (flags & cfCurrency) {
        // Digit columns need a number; an empty or textual value takes the ordinary right-aligned
        // path below. The columns use the full cell, not the inset area.
        if ((flags & cfMoneyGrid) && VarIsNumeric(value)) {
            TCurrencyViewOption *view = CurrencyView();
            view->Font = canvas.font();
            view->HideZero = false;
            view->Draw(canvas, rect, VarToDouble(value));
        } else {
            const QString text = FormatCellText(flags, value);
            drawText(text, true);
            marks(text, true, Qt::red);
        }
    } else if (flags & cfNumber) {
        const QString text = FormatCellText(flags, value);
        drawText(text, true);
        marks(text, true, Qt::red);
    } else if (flags & cfCheckBox) {
        bool checked = false;
        const bool readable = TryStrToBool(VarToStr(value), checked);
        const QRect area = rect.adjusted(3, 3, -3, -3);
        if (flags & cfCheckText) {
            // The box takes its side from the height alone, as the caption fills the rest of the
            // width.
            const int side = area.height();
            const QRect box(area.left(), area.top(), side, side);
            drawFlatCheckBox(canvas, box, !readable ? Grayed : checked ? Checked : Unchecked);
            Ref<IRow> r = rowAt(row);
            // The caption starts after a 3-pixel gap and ends at the area's right edge. With the
            // box ending at pixel 20 and the area at 100, it starts at 24 and is 77 wide.
            const QRect textRect(box.right() + 1 + 3, rect.top(), area.right() - box.right() - 3,
                                 rect.height());
            if (r && textRect.width() > 0) {
                // The box drawing leaves its own pen behind, so the text colour has to be set
                // again.
                canvas.setPen(paletteColor(QPalette::Text, Qt::black));
                canvas.drawText(
                    textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    metrics.elidedText(r->GetColCaption(column), Qt::ElideRight, textRect.width()));
            }
        } else {
            // Without a caption the box is the largest square that fits, centred: an area of 40 by
            // 14 gives a side of 14, moved 13 pixels right. An unreadable value shows as unchecked
            // here, not grey.
            const int side = std::min(area.width(), area.height());
            const QRect box(area.left() + (area.width() - side) / 2, area.top() + (area.height() - side) / 2,
                            side, side);
            drawFlatCheckBox(canvas, box, readable && checked ? Checked : Unchecked);
        }
    } else {
        const QString text = FormatCellText(flags, value);
        drawText(text, false);
        marks(text, false, highlight);
    }
    canvas.restore();
    return S_OK;
}

} // namespace zq
