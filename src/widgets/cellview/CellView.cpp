/*
 * Shows an ICellSet as a table: the model copies the captions and reads values, flags and icons on
 * demand, the delegate paints them, and TCellView keeps selection, widths, sorting, menus and
 * status text in step with the source. The source reaches the view through the sink: changed rows
 * end in Resync, changed columns in Reload. SetCellSet needs its order: save the old state,
 * unadvise, swap the source, rebuild columns and rows, restore the state, advise again. Cell text
 * goes from glyph runs to eliding to Qt's own drawing, each tried when the one before declines.
 * The switches and measuring caches are shared by the views, so they belong to the GUI thread.
 */
#include "CellView.h"
#include "CellTextFit.h"

#include <cmath>
#include <optional>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QItemSelection>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QUrl>
#include <QWidgetAction>

#include "widgets/MenuActions.h"
#include "framework/comm/Currency.h"
#include "framework/comm/DateTime.h"
#include "framework/comm/Format.h"
#include "framework/comm/CellText.h"
#include "framework/opclass/StoredRows.h"

namespace zq {

// ---- Helpers ------------------------------------------------------------------------------------------

bool SameRow(IInterface *a, IInterface *b)
{
    // Two nulls do not count as the same row, so a missing row or source can never match a saved
    // one.
    if (!a || !b)
        return false;
    // The arguments may be different interfaces of one object, so their identities are compared
    // and not the pointers themselves.
    if (identityOf(a) == identityOf(b))
        return true;
    // Two objects made separately for one record still match through their ID. Both must offer
    // IUniqueObject; a row without it matches by identity alone.
    Ref<IUniqueObject> ua = query<IUniqueObject>(a);
    Ref<IUniqueObject> ub = query<IUniqueObject>(b);
    return ua && ub && ua->GetID() == ub->GetID();
}

namespace {

// Dates as typed in a filter: year-month-day with "-" or "/", optionally a time.
QVariant dateTimeOf(const QString &text)
{
    // The two date separators are matched independently and the time is optional, seconds
    // included: "2024-3-5", "2024/03/05 14:30" and "2024-3-5T14:30:10" all match. The pattern
    // spans the whole text, so a date followed by other words is not taken as a date.
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{4})[-/](\d{1,2})[-/](\d{1,2})(?:[ T]+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return {};
    // Time parts that were not typed are captured as empty strings, which toInt turns into 0, so
    // "2024-3-5" means midnight at the start of that day. When encode gives nothing for the
    // numbers, the result is an invalid QVariant and the callers keep the typed text.
    auto t = TDateTime::encode(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                               m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    return t ? QVariant::fromValue(*t) : QVariant();
}

} // namespace

// Turns typed text into a condition, trying the forms in a fixed order: "between a and b", then
// "a..b", then a leading operator, else a search for the text. Only Kind, Value, Low and High are
// written; Column is left as the caller set it, so the caller passes a condition that already
// names its column.
void ParseFilterText(const QString &typed, TFilterListItem &condition)
{
    const QString text = typed.trimmed();
    condition.Value = text;
    condition.Kind = fkContains;
    const QString lower = text.toLower();
    const QString andWord = QStringLiteral(" and ");
    const int andAt = text.indexOf(andWord, 0, Qt::CaseInsensitive);
    const int dots = text.indexOf(QStringLiteral(".."));
    // Both ends become dates or neither does, so Low and High have one type: "2024-1-1..2024-1-31"
    // gives two dates, while "2024-1-1..x" keeps both as text. Value still holds the whole typed
    // text in either case.
    auto setRange = [&](const QString &low, const QString &high) {
        condition.Kind = fkBetween;
        const QVariant dl = dateTimeOf(low), dh = dateTimeOf(high);
        if (dl.isValid() && dh.isValid()) {
            condition.Low = dl;
            condition.High = dh;
        } else {
            condition.Low = low;
            condition.High = high;
        }
    };
    // For "between 5 and 9" the word " and " starts at 9, so mid(8, 1) gives "5" and mid(14) gives
    // "9". The words are recognised in either case, but the ends are cut from the text as typed.
    if (lower.startsWith(QStringLiteral("between ")) && andAt >= 0) {
        setRange(text.mid(8, andAt - 8).trimmed(), text.mid(andAt + andWord.size()).trimmed());
        return;
    }
    // The first pair of dots splits the text, so "10..20" gives "10" and "20", and "..5" gives an
    // empty low end. This is tested before the operators, so a text that has both is a range.
    if (dots >= 0) {
        setRange(text.left(dots).trimmed(), text.mid(dots + 2).trimmed());
        return;
    }
    // The first matching prefix ends the search. None of these is the beginning of another, so
    // their order is free now; a new prefix that begins with an existing one has to stand before
    // it, or the shorter one would take its texts.
    static const struct
    {
        const char *prefix;
        int kind;
    } prefixes[] = {{"=", fkEqual}, {"like", fkContains}, {">", fkGreater},
                    {"<", fkLess},  {"not", fkNotEqual},  {"unlike", fkNotContains}};
    QString value = text;
    for (const auto &p : prefixes) {
        const QString prefix = QString::fromLatin1(p.prefix);
        // The prefix is compared in lower case but the value is cut from the original text, so
        // "LIKE Abc" searches for "Abc" with its case kept.
        if (lower.startsWith(prefix)) {
            condition.Kind = p.kind;
            value = text.mid(prefix.size()).trimmed();
            break;
        }
    }
    condition.Value = value;
    if (condition.Kind == fkContains) {
        // Several words become a list of words: "red  shoe" gives "red" and "shoe". Empty parts
        // are skipped, or a double space would add an empty word to the condition.
        if (value.contains(QLatin1Char(' '))) {
            QVariantList words;
            for (const QString &w : value.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                words << w;
            condition.Value = words;
        }
        // The test is given the typed string, even when Value has become a list of words above.
        if (IsPinyinInitialsText(value))
            condition.Kind = fkContainsOrInitials;
    } else if (condition.Kind == fkGreater || condition.Kind == fkLess) {
        // A comparison with a date needs a date value, so ">2024-3-5" stores one. Anything else,
        // such as ">5", stays text, and so does a date typed after "=".
        const QVariant d = dateTimeOf(value);
        if (d.isValid())
            condition.Value = d;
    }
}

// ---- The sink ------------------------------------------------------------------------------------------

// Stands for the view at its data sources; answers nothing once the view is gone.
class TCellViewSink : public TInterfacedObject, public ICellView, public ICellsetAdviseSink
{
    ZQ_INTERFACES(TInterfacedObject, ICellView, ICellsetAdviseSink)
public:
    explicit TCellViewSink(TCellView *view) : view_(view) {}

    Ref<IImageListManager> GetImageListManager() override
    {
        return view_ ? view_->GetImageListManager() : nullptr;
    }
    // A view that is gone gives an empty list and not null, so a source can go through the rows
    // without a check.
    Ref<IInterfaceList> GetSelectedRows() override
    {
        return view_ ? view_->GetSelectedRows() : newInterfaceList();
    }
    Ref<IInterfaceList> GetUnselectedRows() override
    {
        return view_ ? view_->GetUnselectedRows() : newInterfaceList();
    }
    Ref<ICellSet> GetCellSet() override { return view_ ? view_->GetCellSet() : nullptr; }
    void RebuildColumns() override
    {
        if (view_)
            view_->RebuildColumns();
    }
    TIntegerDynArray GetColumnWidths() override
    {
        return view_ ? view_->GetColumnWidths() : TIntegerDynArray();
    }
    TIntegerDynArray GetColumnOrder() override
    {
        return view_ ? view_->GetColumnOrder() : TIntegerDynArray();
    }
    void SetItemCount(int count) override
    {
        if (view_)
            view_->SetItemCount(count);
    }
    int GetItemCount() override { return view_ ? view_->GetItemCount() : 0; }
    void Resync() override
    {
        if (view_)
            view_->Resync();
    }
    void RowsChanged() override { Resync(); }
    // Changed columns need new captions and widths, which Reload builds. RowsChanged takes the
    // lighter Resync, which leaves the widths alone unless they were measured while the list was
    // empty.
    void ColumnsChanged() override
    {
        if (view_)
            view_->Reload();
    }
    QString className() const override { return QStringLiteral("TCellViewSink"); }

private:
    // Becomes null by itself when the view is destroyed. The sink is reference counted and may be
    // held by a source for longer than the view lives, so the forwarding methods test this pointer
    // before using it.
    QPointer<TCellView> view_;
};

// ---- Model ---------------------------------------------------------------------------------------------

void TCellViewModel::SetRowCount(int count)
{
    // A negative count is taken as 0. Rows are added or removed at the end only: going from 5 to 8
    // inserts rows 5 to 7, and going back removes the same ones. Selection and current row
    // therefore survive for the rows that stay, but changed contents of those rows are not
    // announced; that is Repaint's part.
    count = qMax(0, count);
    if (count == rows_)
        return;
    if (count > rows_) {
        // rows_ must change between the begin and end calls. Qt's views and selection model read
        // the old count at the first and the new count at the second.
        beginInsertRows({}, rows_, count - 1);
        rows_ = count;
        endInsertRows();
    } else {
        beginRemoveRows({}, count, rows_ - 1);
        rows_ = count;
        endRemoveRows();
    }
}

// Announces the whole table as changed, for the case where values changed but the count did not
// and SetRowCount returned early. dataChanged needs two valid corners, so a table without rows or
// columns announces nothing.
void TCellViewModel::Repaint()
{
    if (rows_ > 0 && !captions_.isEmpty())
        emit dataChanged(index(0, 0), index(rows_ - 1, int(captions_.size()) - 1));
}

// Collects the new captions and alignments in local lists and swaps them in at the end, so views
// see either the old columns or the new ones. Without a cell set both lists stay empty and the
// columns are removed. Rows are not touched, so the caller looks after the row count.
void TCellViewModel::ResetColumns()
{
    QStringList captions;
    QList<int> alignments;
    if (cellSet_) {
        if (Ref<IColumnsAble> layout = cellSet_->GetColumnsAble()) {
            // The list control's columns as the layout fills them.
            class Target : public TListColumnsTarget
            {
            public:
                // Writes to the local list, which starts empty, so the layout sees a control
                // without columns and adds each of its own. The model's captions_ keeps its old
                // content until the begin and end calls below.
                explicit Target(QStringList &c) : c_(c) {}
                int ColumnCount() override { return int(c_.size()); }
                void AddColumn(const QString &caption) override { c_ << caption; }
                void SetColumnCaption(int i, const QString &caption) override
                {
                    if (i >= 0 && i < c_.size())
                        c_[i] = caption;
                }
                void DeleteLastColumn() override
                {
                    if (!c_.isEmpty())
                        c_.removeLast();
                }
                // The model has no column order of its own, so the order asked for is dropped
                // here. The order in use is the header's, which GetColumnOrder reads.
                void SetColumnOrder(const TIntegerDynArray &) override {}

            private:
                QStringList &c_;
            } target(captions);
            layout->ApplyToListColumns(target);
        }
        for (int c = 0; c < captions.size(); ++c) {
            // The flags are asked for row 0 even when the set has no rows, as ColumnClick does
            // too, so GetFlags has to answer for that row in an empty set.
            const int f = cellSet_->GetFlags(c, 0);
            alignments << ((f & cfAlignRight)    ? int(Qt::AlignRight)
                           : (f & cfAlignCenter) ? int(Qt::AlignHCenter)
                                                 : int(Qt::AlignLeft));
        }
    }
    // Columns, like rows, are only added or removed at the end: from 3 to 5 inserts 3 and 4,
    // though every caption may have changed. The headerDataChanged below covers the columns that
    // stayed in place, and it is also what announces new captions when the number is the same.
    if (captions.size() != captions_.size()) {
        if (captions.size() > captions_.size()) {
            beginInsertColumns({}, int(captions_.size()), int(captions.size()) - 1);
            captions_ = captions;
            alignments_ = alignments;
            endInsertColumns();
        } else {
            beginRemoveColumns({}, int(captions.size()), int(captions_.size()) - 1);
            captions_ = captions;
            alignments_ = alignments;
            endRemoveColumns();
        }
    } else {
        captions_ = captions;
        alignments_ = alignments;
    }
    if (!captions_.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(captions_.size()) - 1);
}

QVariant TCellViewModel::data(const QModelIndex &index, int role) const
{
    // An index made before the rows shrank gets no answer here and is not passed on to the source.
    if (!cellSet_ || !index.isValid() || index.row() >= rows_)
        return {};
    const int c = index.column(), r = index.row();
    switch (role) {
    // This serves Qt and BestColumnWidths. The delegate does not ask for it: it reads the value
    // and the flags and makes the same text from them, since it needs both for the colours as
    // well.
    case Qt::DisplayRole:
        return CellViewText(cellSet_->GetFlags(c, r), cellSet_->GetValue(c, r));
    case CellValueRole:
        return cellSet_->GetValue(c, r);
    case CellFlagsRole:
        return cellSet_->GetFlags(c, r);
    case Qt::DecorationRole: {
        if (c != 0 || !images_)
            return {};
        // Read like the row's cells: drawing a screen makes no row element to keep.
        Ref<IInterfaceList> rows = cellSet_->GetRows();
        Ref<IInterface> row;
        if (!ShownRowForCell(rows.get(), r, row) || !query<IImageAble>(row))
            return {};
        const int image = images_->GetImageIndex(row.get());
        const QList<QPixmap> list = images_->GetImageList();
        // An image index outside the list, such as -1, means no icon. The delegate and the context
        // menu then treat the whole cell as text.
        return image >= 0 && image < list.size() ? QVariant(list[image]) : QVariant();
    }
    case Qt::ToolTipRole: {
        // A hint needs the row element itself, so it is fetched here, unlike for the icon above.
        // The check against the shown count comes first, so Get is not called for a row that is
        // not shown.
        Ref<IInterfaceList> rows = cellSet_->GetRows();
        Ref<IElement> e = r < ShownCount(rows.get()) ? query<IElement>(rows->Get(r)) : nullptr;
        return e ? QVariant(e->GetHint()) : QVariant();
    }
    default:
        return {};
    }
}

QVariant TCellViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections beyond the captions are left to Qt's default answer.
    if (orientation != Qt::Horizontal || section < 0 || section >= captions_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return captions_[section];
    if (role == Qt::TextAlignmentRole)
        return int(alignments_.value(section, Qt::AlignLeft) | Qt::AlignVCenter);
    // Size hint, font and icon end here without a value. TCellHeader relies on that: a column that
    // gave one of them would no longer get its cached size.
    return {};
}

// ---- Drawing ------------------------------------------------------------------------------------------

TCellViewDelegate::TCellViewDelegate(TCellView *view) : QStyledItemDelegate(view), view_(view) {}

// Paints the bar into an image of its own and copies it to the cell at the end. That lets the edge
// lines take their colours from pixels already painted. The caller passes the cell without the
// icon's part, along with the background and ink it worked out.
void TCellViewDelegate::DrawPercentBar(QPainter &painter, const QRect &cell, const QColor &background,
                                       double value, const QString &text, const QColor &textColor)
{
    const int w = cell.width(), h = cell.height();
    // A cell this small has no inside within a one-pixel border, and the pixels read back below
    // would lie outside the image.
    if (w <= 2 || h <= 2)
        return;
    QImage bar(w, h, QImage::Format_RGB32);
    bar.fill(background);
    {
        // This block ends the inner painter before the image is drawn to the cell.
        QPainter p(&bar);
        QLinearGradient back(0, 1, 0, h - 1);
        back.setColorAt(0, QColor(224, 224, 224));
        back.setColorAt(1, background);
        p.fillRect(QRect(1, 1, w - 2, h - 2), back);
        // value is a fraction, first rounded to a whole percent: 0.374 in a cell 102 wide gives
        // 37, and 37 * (102 - 2) / 100 gives 37 pixels. Values below 0 or above 1 are possible, so
        // the result is then held between 0 and the width.
        const int fill = int(std::lround(std::lround(value * 100.0) * (w - 2) / 100.0));
        const int filled = qBound(0, fill, w);
        QLinearGradient front(0, 0, 0, h);
        front.setColorAt(0, QColor(221, 238, 255));
        front.setColorAt(1, QColor(94, 174, 255));
        p.fillRect(QRect(0, 0, filled, h), front);
        // The pens take colours from the picture painted so far, one from near the top and one
        // from near the bottom, so the two edge lines suit the gradients at any fill. For a value
        // far enough above 1, filled equals w and the right line falls outside the image.
        p.setPen(QColor(bar.pixel(1, 1)));
        p.drawLine(1, 1, 1, h - 1);
        p.setPen(QColor(bar.pixel(qMin(2, w - 1), h - 2)));
        p.drawLine(filled, 1, filled, h - 1);
        p.setPen(textColor);
        p.setFont(painter.font());
        p.drawText(QRect(6, 0, w - 12, h), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
    painter.drawImage(cell.topLeft(), bar);
}

namespace {

void drawCheckBox(QPainter &p, const QRect &r, bool checked, bool grey)
{
    // The box is 13 pixels at most and shrinks with a low row or a narrow column, staying square
    // and centred.
    const int size = qMin(13, qMin(r.width(), r.height()));
    const QRect box(r.center().x() - size / 2, r.center().y() - size / 2, size, size);
    const QColor ink = grey ? QColor(128, 128, 128) : QColor(0, 0, 0);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(box, grey ? QColor(224, 224, 224) : QColor(255, 255, 255));
    p.setPen(ink);
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so the outline
    // is taken in by one to stay on the filled box.
    p.drawRect(box.adjusted(0, 0, -1, -1));
    if (checked) {
        QPen pen(ink, 2);
        p.setPen(pen);
        // Smoothing is switched on for the slanted mark only; the straight outline above stays
        // sharp without it. The mark's points are fractions of size, so it shrinks with the box.
        p.setRenderHint(QPainter::Antialiasing, true);
        const QPointF a(box.left() + size * 0.22, box.top() + size * 0.52);
        const QPointF b(box.left() + size * 0.42, box.top() + size * 0.72);
        const QPointF c(box.left() + size * 0.78, box.top() + size * 0.28);
        p.drawLine(a, b);
        p.drawLine(b, c);
    }
    p.restore();
}

// Whether a cell's text surely fits a width in the font, told from its characters' advances
// without shaping it: the list view then draws it without eliding, which would shape it once more
// only to find that it fits. Unsure (characters that shaping may join, widen or draw apart, or
// a sum close to the width), it answers false and the text is elided as measured.
class TFitCheck
{
public:
    // Adds up the advances and gives up at the first character that cannot be measured alone.
    // False therefore means either too wide or not known, and the caller must measure. An empty
    // text sums to 0 and fits from a width of 2 on.
    bool Fits(const QFont &font, const QPaintDevice *device, const QString &text, int width)
    {
        qreal sum = 0;
        for (const QChar c : text) {
            const qreal a = advance(font, device, c);
            if (a < 0)
                return false;
            sum += a;
        }
        // A sixteenth of the sum and 2 pixels are kept as room. A sum of 90 needs 90 + 5.6 + 2 =
        // 97.6, so it fits in 98 but counts as unsure in 97.
        return surelyNarrower(sum, width);
    }

    // The length of a leading part of text that is surely wider than width, with a few characters
    // after it: eliding that part cuts where eliding the whole text does, and shapes only that
    // part (a long line text is shaped whole to show its first few words). The whole length when
    // unsure.
    qsizetype OverflowingPart(const QFont &font, const QPaintDevice *device, const QString &text, int width)
    {
        // Past the cut, kerning and shaping reach no character before it.
        constexpr qsizetype kAfterCut = 8;
        qreal sum = 0;
        qsizetype end = text.size();
        // Once the sum is surely too wide, end moves in to 8 characters further on and the loop
        // runs on to there. Those characters are thus checked as well: one that shaping may join
        // to its neighbours makes the whole text be used.
        for (qsizetype i = 0; i < std::min(end, text.size()); ++i) {
            const qreal a = advance(font, device, text[i]);
            if (a < 0)
                return text.size();
            sum += a;
            // The room is taken off here where Fits adds it, so both err towards measuring. For a
            // width of 100, a sum of 109 gives 109 - 6.8 - 2 = 100.2 and is surely too wide; 108
            // gives 99.25 and is not yet.
            if (end == text.size() && sum - sum / 16 - 2 > width)
                end = i + 1 + kAfterCut;
        }
        return std::min(end, text.size());
    }

private:
    // A character's advance when it is drawn alone, -1 when shaping may join, widen or move it.
    qreal advance(const QFont &font, const QPaintDevice *device, QChar c)
    {
        // Equal fonts measure alike only on devices of one resolution.
        const int dpi = device ? device->logicalDpiY() : 0;
        // The cache holds the advances of one font at one resolution. A change of either must
        // empty it, or widths of the old font would enter the sums; cells that alternate between
        // fonts would make it start over each time.
        if (!metrics_ || font != font_ || dpi != dpi_) {
            font_ = font;
            dpi_ = dpi;
            metrics_.emplace(font, device);
            advances_.clear();
        }
        const char16_t u = c.unicode();
        // These are refused before the cache is asked. A surrogate is only half of a character and
        // has no width of its own.
        if (u < 0x20 || c.isSurrogate() || u == 0x9C)
            return -1;
        auto it = advances_.constFind(u);
        // A refusal is stored as -1 just like a width, so the category and direction of a
        // character are looked up once per font.
        if (it == advances_.cend())
            it = advances_.insert(u, CellCharDrawnAlone(c) ? metrics_->horizontalAdvance(c) : -1);
        return *it;
    }

    // Kerning and rounding move a shaped text by far less than the room kept.
    static bool surelyNarrower(qreal sum, int width) { return sum + sum / 16 + 2 <= width; }

    QFont font_;
    int dpi_ = 0;
    std::optional<QFontMetricsF> metrics_;
    QHash<char16_t, qreal> advances_;
};

bool g_fitCheck = true;

// Right wins when both flags are set. Only the horizontal part is given; the vertical centring is
// added where the text is drawn.
int textAlignment(int flags)
{
    if (flags & cfAlignRight)
        return Qt::AlignRight;
    if (flags & cfAlignCenter)
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

// One checker serves all views, so they share its cache. It is made at first use, not at program
// start, which keeps its QFont from being built before the application object exists. Nothing
// locks it, hence the GUI thread only.
TFitCheck &fitCheck()
{
    static TFitCheck check;
    return check;
}

} // namespace

bool CellTextSurelyFits(const QFont &font, const QPaintDevice *device, const QString &text, int width)
{
    return g_fitCheck && fitCheck().Fits(font, device, text, width);
}

// Tries the cheap answers first: the sum of advances shows that the text fits, the glyphs give the
// elided text, and only then is text shaped. A text that fits is returned as it is, and the
// delegate compares the result with its input to see whether anything was cut.
QString CellTextElided(QPainter &painter, const QString &text, int width)
{
    const QFontMetrics metrics = painter.fontMetrics();
    if (!g_fitCheck)
        return metrics.elidedText(text, Qt::ElideRight, width);
    if (fitCheck().Fits(painter.font(), painter.device(), text, width))
        return text;
    QString shown;
    if (ElideCellGlyphs(painter, text, width, shown))
        return shown;
    const qsizetype part = fitCheck().OverflowingPart(painter.font(), painter.device(), text, width);
    // The part is itself surely wider than the width, so eliding it still adds the ellipsis.
    // Cutting it to what just fits would drop the sign that the text goes on.
    return metrics.elidedText(part < text.size() ? text.left(part) : text, Qt::ElideRight, width);
}

void SetCellTextFitCheck(bool on)
{
    g_fitCheck = on;
}

// ---- The scroll bar -----------------------------------------------------------------------------------

namespace {

bool g_scrollBarBands = true;

// The list's vertical scroll bar, drawn in bands: Qt's raster engine splits a fill taller than
// about a hundred pixel rows over the thread pool and waits for the pieces, which costs a bar as
// tall as the list more than drawing it (and, on a busy machine, a wait for each free thread).
// Each band is drawn whole into an image of its own, so the pixels are those of one drawing. With
// the mouse over it or a button held, Qt draws the bar itself: only it knows the hovered or
// pressed part then.
class TCellScrollBar : public QScrollBar
{
public:
    using QScrollBar::QScrollBar;

protected:
    // How far a part's drawing may reach beyond its rectangle (outlines, anti-aliased edges).
    static constexpr int kPartMargin = 4;

    void paintEvent(QPaintEvent *event) override
    {
        // A band's pixels meet the screen's one to one only at a whole scale.
        const qreal ratio = devicePixelRatioF();
        // The test of the mouse buttons also covers a press on an arrow or the groove after the
        // pointer has left the bar, when neither underMouse nor isSliderDown is true.
        if (!g_scrollBarBands || underMouse() || isSliderDown() || ratio != std::floor(ratio) ||
            QGuiApplication::mouseButtons() != Qt::NoButton) {
            QScrollBar::paintEvent(event);
            return;
        }
        QStyleOptionSlider option;
        initStyleOption(&option);
        option.subControls = QStyle::SC_All;
        QPainter painter(this);
        // The groove runs through every band, the slider and the arrow buttons through one or two:
        // a band is drawn with those parts only that reach into it (with a margin for their edges).
        QList<std::pair<QStyle::SubControl, QRect>> parts;
        // The rectangles are worked out once, for the bar at its full size. The option keeps that
        // full size in every band, so each band shows a slice of the same bar and not a small bar
        // of its own.
        for (const QStyle::SubControl part :
             {QStyle::SC_ScrollBarSlider, QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine})
            parts.append({part, style()->subControlRect(QStyle::CC_ScrollBar, &option, part, this)});
        // Fills of fewer than 96 pixel rows stay on this thread.
        const int band = qMax(1, int(64 / ratio));
        const QRect dirty = event->rect() & rect();
        // Bands start at multiples of their height whatever part is dirty: with 64 rows a band, a
        // dirty top of 150 starts at 128. A partial repaint thus redraws the same bands as a full
        // one, and seams do not wander.
        for (int y = dirty.top() / band * band; y <= dirty.bottom(); y += band) {
            const QSize size(width(), qMin(band, height() - y));
            QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            QStyleOptionSlider inBand = option;
            const QRect reach = QRect(QPoint(0, y), size).adjusted(0, -kPartMargin, 0, kPartMargin);
            // A part without a valid rectangle stays in the set, which leaves it to the style.
            // Taking the slider out also matters to TCellScrollBarStyle: it paints its thumb only
            // in bands that still have it.
            for (const auto &[part, at] : parts)
                if (at.isValid() && !at.intersects(reach))
                    inBand.subControls &= ~part;
            {
                QPainter into(&image);
                // The bar is shifted up so that row y of the widget falls on the first row of the
                // image.
                into.translate(0, -y);
                style()->drawComplexControl(QStyle::CC_ScrollBar, &inBand, &into, this);
            }
            painter.drawImage(QPoint(0, y), image);
        }
    }
};

// Qt has the style draw each cell's row panel before the delegate draws the cell. Without
// alternating rows that panel shows only a selection, which the delegate fills over with its own
// colour, yet the style works out its colours anew for every cell of the screen.
class TCellViewStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        // Items with the alternating feature still go to the style, as their panel carries a row
        // colour that the delegate does not draw.
        if (element == PE_PanelItemViewRow)
            if (const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option);
                item && !(item->features & QStyleOptionViewItem::Alternate))
                return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

// The list's scroll bars with a thumb that reads as one. The program's style draws the thumb
// in the groove's light grey with the part of the groove beside it darker: a list a little wider
// than its view showed a short dark "thumb" at the left while the view stood at its right end,
// and a drag on it paged the view back.
class TCellScrollBarStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        // The wrapped style draws the complete bar first and the thumb is painted over it, so the
        // order matters.
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
        // There is no thumb to paint when nothing can be scrolled, or when the caller left the
        // slider out, as TCellScrollBar does for bands the thumb does not reach.
        if (control != CC_ScrollBar || !bar || !(bar->subControls & SC_ScrollBarSlider) ||
            bar->minimum == bar->maximum)
            return;
        // Taking 2 pixels off each side leaves a rim of the groove around the thumb. A thumb of 4
        // pixels or less in either direction has nothing left and is skipped below.
        const QRect thumb =
            subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget).adjusted(2, 2, -2, -2);
        if (!thumb.isValid())
            return;
        // Three shades tell the states apart: the plain colour at rest, a little darker when the
        // slider is the active part, and darker still while it is pressed.
        QColor ink = bar->palette.color(QPalette::Dark);
        if (bar->activeSubControls & SC_ScrollBarSlider)
            ink = ink.darker(bar->state & State_Sunken ? 130 : 115);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(ink);
        painter->drawRoundedRect(thumb, 3, 3);
        painter->restore();
    }
};

} // namespace

// Applies two independent tests, and both must pass. Advances may be added up, and glyphs set side
// by side, only for characters that pass; the caches that use this depend on the answer being the
// same each time for one character.
bool CellCharDrawnAlone(QChar c)
{
    switch (c.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
        return false;
    default:
        break;
    }
    // The category alone is not enough: a Hebrew letter is an ordinary letter there, but its
    // direction is right to left, so its place depends on its neighbours. Latin letters, Chinese
    // characters, digits, spaces and common punctuation have one of the directions listed.
    switch (c.direction()) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirES:
    case QChar::DirET:
    case QChar::DirCS:
    case QChar::DirWS:
    case QChar::DirON:
        return true;
    default:
        return false;
    }
}

void SetCellScrollBarBands(bool on)
{
    g_scrollBarBands = on;
}

namespace {
bool g_plainFills = true;
} // namespace

void SetCellPlainFills(bool on)
{
    g_plainFills = on;
}

namespace {

// The lists' header, which sizes a caption once: Qt measures every caption again whenever columns
// are inserted, and the lists show the same captions over and over. A size depends on the caption,
// the font, the style and whether a sort marker is shown; captions with their own size, font or
// icon are measured by Qt. The sizes are shared by every list view of the GUI thread.
class TCellHeader : public QHeaderView
{
public:
    using QHeaderView::QHeaderView;

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        const QAbstractItemModel *m = model();
        if (!m)
            return QHeaderView::sectionSizeFromContents(logicalIndex);
        const Qt::Orientation o = orientation();
        // A column that brings its own size, font or icon is not described by the cache key, so it
        // must not share an entry with a plain caption.
        for (const int role : {int(Qt::SizeHintRole), int(Qt::FontRole), int(Qt::DecorationRole)})
            if (m->headerData(logicalIndex, o, role).isValid())
                return QHeaderView::sectionSizeFromContents(logicalIndex);
        ensurePolished(); // the style may give the header its font only now
        static QHash<QString, QSize> sizes;
        static QFont font;
        static const QStyle *style = nullptr;
        // A size holds for one font and one style only, so a change of either empties the cache.
        // The limit of 4096 entries does the same and keeps changing captions from filling memory.
        if (QHeaderView::font() != font || QHeaderView::style() != style || sizes.size() > 4096) {
            sizes.clear();
            font = QHeaderView::font();
            style = QHeaderView::style();
        }
        // The two characters added are always at the end, one for the sort marker and one for the
        // orientation, so two different captions cannot produce the same key.
        const QString key = m->headerData(logicalIndex, o, Qt::DisplayRole).toString() +
                            (isSortIndicatorShown() ? QChar(u'\x1f') : QChar(u'\x1e')) +
                            QChar(o == Qt::Horizontal ? u'h' : u'v');
        auto it = sizes.constFind(key);
        if (it == sizes.cend())
            it = sizes.insert(key, QHeaderView::sectionSizeFromContents(logicalIndex));
        return *it;
    }
};

} // namespace

void TCellViewDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    const QVariant value = index.data(CellValueRole);
    const int flags = index.data(CellFlagsRole).toInt();
    const QString text = CellViewText(flags, value);
    const bool focused = view_->hasFocus();
    const bool selected = option.state & QStyle::State_Selected;
    const bool sortColumn = index.column() == view_->model_->SortDisplayColumn();
    const QPalette &pal = option.palette;

    // The order of these tests is the priority. The selection's text colour comes last before the
    // default, so a negative amount stays red and a concealed or grey cell keeps its colour on the
    // highlight too.
    QColor ink;
    // The check for a number comes before the conversion, so a currency cell that holds text is
    // not tested for its sign.
    if ((flags & cfCurrency) && VarIsNumeric(value) && VarToDouble(value) < 0)
        ink = QColor(255, 0, 0);
    else if (flags & cfConcealed)
        ink = QColor(150, 150, 150);
    else if (flags & cfGrayText)
        ink = pal.color(QPalette::Disabled, QPalette::Text);
    else if (flags & cfRedText)
        ink = QColor(255, 0, 0);
    else if (focused && selected)
        ink = pal.color(QPalette::Active, QPalette::HighlightedText);
    else
        ink = QColor(0, 0, 0);

    // A selection covers the tint of the sort column, which covers the base colour. The Active
    // colours are named outright, and the view's own focus chooses between highlight and button
    // colour.
    QColor back;
    if (selected)
        back = focused ? pal.color(QPalette::Active, QPalette::Highlight)
                       : pal.color(QPalette::Active, QPalette::Button);
    else if (sortColumn)
        back = QColor(247, 247, 247);
    else
        back = pal.color(QPalette::Base);
    QRect r = option.rect;
    // A viewport that fills itself with the base colour before the cells are drawn needs no
    // second fill of a plain cell.
    const QWidget *port = view_->viewport();
    const bool baseFilled =
        view_->plainFills_ && port->autoFillBackground() && port->backgroundRole() == QPalette::Base;
    // Selected cells and the sort column are filled in any case. A plain cell is filled only when
    // there is no background picture, which the fill would cover, and the viewport has not already
    // painted the base colour.
    if (selected || sortColumn || (view_->bkImage_.isNull() && !baseFilled))
        painter->fillRect(r, back);

    painter->save();
    painter->setFont(option.font);
    if (index.column() == 0) {
        const QPixmap icon = index.data(Qt::DecorationRole).value<QPixmap>();
        if (!icon.isNull()) {
            const int y = r.top() + (r.height() - 16) / 2;
            painter->drawPixmap(QRect(r.left() + 2, y, 16, 16), icon);
            // The text begins 18 pixels in: 2 of margin and 16 of icon. GetContextMenuItems uses
            // the same 18 to tell a click on the icon from one on the text, so the two must change
            // together.
            r.setLeft(r.left() + 18);
        }
    }
    // A percentage that is not a number falls through to the text branches below. The bar draws
    // its own text, so this branch leaves early and has to restore the painter itself.
    if (flags & cfNumber && flags & cfPercentBar && VarIsNumeric(value)) {
        DrawPercentBar(*painter, r, back, VarToDouble(value), text, ink);
        painter->restore();
        return;
    }
    const QRect inner = r.adjusted(6, 0, -6, 0);
    painter->setPen(ink);
    // Tries the whole text as glyphs, then elides it and tries the shortened text as glyphs, and
    // leaves the rest to Qt. When eliding changed nothing the second try is skipped, as the glyph
    // drawing has already declined that very text.
    auto drawText = [&](int align) {
        if (DrawCellGlyphs(*painter, inner, align, text))
            return;
        const QString shown = CellTextElided(*painter, text, inner.width());
        // What eliding left fits: its glyphs draw it as Qt would, without shaping it once more.
        if (shown != text && DrawCellGlyphs(*painter, inner, align, shown))
            return;
        painter->drawText(inner, align | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    };
    // The first flag that matches decides: text follows its alignment flags, numbers and currency
    // stand at the right, and a check box looks at the value. Cells with none of these are drawn
    // like text.
    if (flags & cfText) {
        drawText(textAlignment(flags));
    } else if (flags & cfNumber) {
        drawText(Qt::AlignRight);
    } else if (flags & cfCurrency) {
        drawText(Qt::AlignRight);
    } else if (flags & cfCheckBox) {
        const QRect box = r.adjusted(0, 1, 0, -1);
        const QString s = value.typeId() == QMetaType::QString ? value.toString() : QString();
        // A bool or a number gives a normal box, checked when it is not zero. The strings
        // "gray_true" and "gray" give a grey checked box and "gray_false" a grey empty one; any
        // other value is shown as text.
        if (value.typeId() == QMetaType::Bool || VarIsNumeric(value))
            drawCheckBox(*painter, box,
                         value.typeId() == QMetaType::Bool ? value.toBool() : VarToDouble(value) != 0, false);
        else if (s == QLatin1String("gray_true") || s == QLatin1String("gray"))
            drawCheckBox(*painter, box, true, true);
        else if (s == QLatin1String("gray_false"))
            drawCheckBox(*painter, box, false, true);
        else
            drawText(Qt::AlignRight);
    } else {
        drawText(textAlignment(flags));
    }
    painter->restore();
}

// ---- The view -----------------------------------------------------------------------------------------

TCellView::TCellView(QWidget *parent) : QTableView(parent), model_(new TCellViewModel(this))
{
    // The view holds a reference to the sink while the sink points back only weakly, so the two do
    // not keep each other alive.
    sink_ = make<TCellViewSink>(this);
    auto *header = new TCellHeader(Qt::Horizontal, this);
    header->setSectionsClickable(true);
    header->setHighlightSections(true);
    // The header is replaced before the connections below are made, since they attach to whichever
    // header the view has at that moment.
    setHorizontalHeader(header);
    setModel(model_);
    setItemDelegate(new TCellViewDelegate(this));
    auto *bar = new TCellScrollBar(Qt::Vertical, this);
    setVerticalScrollBar(bar);
    // The view follows the bar it made itself; the one put in its place is followed alike.
    connect(bar, &QScrollBar::actionTriggered, this, &TCellView::verticalScrollbarAction);
    connect(bar, &QScrollBar::valueChanged, this, &TCellView::verticalScrollbarValueChanged);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    // The switch is copied once, because the style, the grid pen and the painting code must agree
    // for as long as the view lives.
    plainFills_ = g_plainFills;
    // The row panels are left to the delegate along with the plain cells' fills. The view draws
    // with its own instance of the program's style; its children keep the program's.
    if (plainFills_)
        if (QStyle *own = QStyleFactory::create(QApplication::style()->name())) {
            // QProxyStyle takes ownership of the style it wraps, so it gets a new instance;
            // wrapping the application's style would take that away from the program. A widget
            // does not own the style set on it, hence the parent.
            auto *style = new TCellViewStyle(own);
            style->setParent(this);
            setStyle(style);
        }
    if (QStyle *own = QStyleFactory::create(QApplication::style()->name())) {
        auto *barStyle = new TCellScrollBarStyle(own);
        barStyle->setParent(this);
        horizontalScrollBar()->setStyle(barStyle);
        verticalScrollBar()->setStyle(barStyle);
    }
    // Qt keeps the cells clear of the grid's pixels and draws no line; paintEvent fills them.
    setGridStyle(plainFills_ ? Qt::NoPen : Qt::SolidLine);
    setWordWrap(false);
    // Sorting goes through ColumnClick and the source. Qt's own sorting would ask the model to
    // sort, which this model leaves out.
    setSortingEnabled(false);
    // Scrolling by item makes the scroll bar's value a row number. saveViewState stores it as the
    // top row and paintEvent divides it by the visible rows, so scrolling by pixel would break
    // both.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    // All rows share the default height, which BestColumnWidths and paintEvent rely on when they
    // divide the viewport's height by it.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    setMouseTracking(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int logical) { ColumnClick(logical); });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { drawSortMarker(); });
    connect(horizontalHeader(), &QHeaderView::customContextMenuRequested, this, [this](const QPoint &p) {
        QList<QAction *> items;
        // The header and the viewport are children of the view: map up from them, never down.
        const QPoint at = horizontalHeader()->mapTo(this, p);
        // The call may leave actions in the list even when it fails. They have no parent, so they
        // are deleted here; otherwise the menu becomes their parent and they go with it.
        if (GetContextMenuItems(at, items) != S_OK || items.isEmpty()) {
            qDeleteAll(items);
            return;
        }
        QMenu menu;
        for (QAction *a : items) {
            a->setParent(&menu);
            menu.addAction(a);
        }
        menu.exec(horizontalHeader()->mapToGlobal(p));
    });
    // Both signals come from the selection model, so blocking its signals also silences this
    // handler. Code that blocks them, such as selectRows, calls selectionChanged itself where the
    // handler is wanted.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { selectionChanged(); });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { selectionChanged(); });
    connect(this, &QAbstractItemView::doubleClicked, this, [this] {
        if (OnActivateRow)
            OnActivateRow();
    });
}

// The source may live longer than the view, so the sink is taken off while the model and the sink
// still exist.
TCellView::~TCellView()
{
    advise(false);
}

Ref<IInterface> TCellView::Sink() const
{
    // The sink has several interfaces, hence the cast to one of them before its identity is taken.
    // Advise, Unadvise and IndexOf must all be given this same pointer to find each other's entry.
    return identity(static_cast<ICellView *>(sink_.get()));
}

void TCellView::SetProgram(const Ref<IProgram> &program)
{
    Q_ASSERT_X(program, "TCellView::SetProgram", "Program 不能为空");
    program_ = program;
}

void TCellView::SetViewWindow(IViewWindow *window)
{
    window_ = WeakRef<IViewWindow>(window);
    // A window that no Ref holds yields a weak reference that is expired from the start, and only
    // then is the plain pointer kept. Such a window has to outlive the view or be taken back with
    // a null window. Code that needs the window tries the plain pointer first.
    rawWindow_ = window_.expired() ? window : nullptr;
    if (window) {
        // A window without a program leaves the one set by SetProgram in place.
        if (Ref<IProgram> p = window->GetProgram())
            program_ = p;
    }
}

void TCellView::SetImageListManager(const Ref<IImageListManager> &manager)
{
    images_ = manager;
    model_->SetImageListManager(manager);
}

Ref<ICellSet> TCellView::GetCellSet() const
{
    return model_->CellSet();
}

// Registers or removes the sink at the model's present source, at two separate connection points
// of which a source may offer either, both or none. It has to run while the model still has the
// source in question, so it is called before a swap to leave the old one and after it to join the
// new one.
void TCellView::advise(bool on)
{
    const Ref<ICellSet> &source = model_->CellSet();
    if (!source || !sink_)
        return;
    Ref<IInterface> sink = Sink();
    if (Ref<IUIConnectionPoint> point = query<IUIConnectionPoint>(source)) {
        if (point->Accepts(ICellView::IID)) {
            // Joining is skipped when the sink is already listed, so a second call does not make
            // the source notify the view twice. A source without a list of sinks counts as not
            // having it.
            if (!on)
                point->Unadvise(sink.get());
            else if (!point->GetSinks() || point->GetSinks()->IndexOf(sink.get()) < 0)
                point->Advise(sink);
        }
    }
    if (Ref<ICellsetConnectionPoint> point = query<ICellsetConnectionPoint>(source)) {
        if (point->Accepts(ICellsetAdviseSink::IID)) {
            auto *adviseSink = static_cast<ICellsetAdviseSink *>(sink_.get());
            if (on)
                point->Advise(adviseSink);
            else
                point->Unadvise(adviseSink);
        }
    }
}

// Gives a pointer into the list, which holds only until the next entry is appended. Without add,
// an unknown key gives null, so the caller must check.
TLVWidthParam *TCellView::widthSet(const QString &key, bool add)
{
    for (TLVWidthParam &w : widthSets_)
        if (w.Key == key)
            return &w;
    if (!add)
        return nullptr;
    widthSets_.append(TLVWidthParam{key, {}});
    return &widthSets_.last();
}

void TCellView::StoreWidths(const QString &key, const TIntegerDynArray &widths)
{
    widthSet(key, true)->Widths = widths;
}

void TCellView::saveViewState()
{
    const Ref<ICellSet> &source = model_->CellSet();
    if (!source)
        return;
    TLVObjParam *state = nullptr;
    // Saved states are matched by SameRow, so a source that was opened again as a new object with
    // the same ID finds the state of its predecessor.
    for (TLVObjParam &s : viewStates_)
        if (SameRow(s.Source.get(), source.get()))
            state = &s;
    if (!state) {
        viewStates_.append(TLVObjParam());
        state = &viewStates_.last();
    }
    // An entry found by its ID may still name an earlier object, so the source is written anew
    // each time.
    state->Source = identity(source.get());
    state->TopIndex = verticalScrollBar()->value();
    state->FocusedIndex = currentIndex().isValid() ? currentIndex().row() : -1;
    state->Selected = GetSelectedRows();
    // Widths are kept under the layout's key and not with the source, so another source with the
    // same layout opens with the widths last used.
    if (Ref<IColumnsAble> layout = source->GetColumnsAble())
        StoreWidths(layout->GetOptionKey(), GetColumnWidths());
}

void TCellView::restoreViewState()
{
    const Ref<ICellSet> &source = model_->CellSet();
    const TLVObjParam *state = nullptr;
    for (const TLVObjParam &s : viewStates_)
        if (SameRow(s.Source.get(), source.get()))
            state = &s;
    // A source seen for the first time starts with no selection and no current row.
    if (!state) {
        selectionModel()->clear();
        return;
    }
    const int count = GetItemCount();
    // Row 0 is where a newly filled list stands anyway. A top row beyond the present count is
    // ignored, as the list may have become shorter since.
    if (state->TopIndex >= 1 && state->TopIndex < count) {
        // The scroll range follows the new row count only after the geometry is updated.
        updateGeometries();
        verticalScrollBar()->setValue(state->TopIndex);
    }
    // selectRows runs selectionChanged while no row is current, SetCellSet having cleared it, so
    // the window's focus route is not sent to a row. The focus mark follows without any signal.
    selectRows(state->Selected.get());
    setFocusMark(state->FocusedIndex);
}

void TCellView::selectRows(IInterfaceList *saved)
{
    // With the signals blocked, many selected rows lead to one notification, given by hand at the
    // end. The view does not hear of the change either, so the callers repaint the viewport.
    QSignalBlocker block(selectionModel());
    selectionModel()->clearSelection();
    const Ref<ICellSet> &source = model_->CellSet();
    if (!saved || saved->GetCount() == 0 || !source) {
        block.unblock();
        selectionChanged();
        return;
    }
    // Identity and GUID look-ups stand for SameRow against every saved row.
    QSet<IInterface *> ids;
    QSet<QString> guids;
    for (int i = 0; i < saved->GetCount(); ++i) {
        Ref<IInterface> row = saved->Get(i);
        ids.insert(identityOf(row.get()));
        if (Ref<IUniqueObject> u = query<IUniqueObject>(row))
            guids.insert(u->GetID().toString());
    }
    Ref<IInterfaceList> rows = source->GetRows();
    const int wanted = saved->GetCount();
    const int count = qMin(GetItemCount(), ShownCount(rows.get()));
    const int lastCol = qMax(0, model_->columnCount() - 1);
    QItemSelection selection;
    int found = 0;
    // Stops as soon as as many rows are found as were saved. If some of the saved rows are gone
    // the loop runs through the whole list, which the sets above keep to one look-up or two per
    // row.
    for (int r = 0; r < count && found < wanted; ++r) {
        Ref<IInterface> row = rows->Get(r);
        bool same = ids.contains(identityOf(row.get()));
        // The ID of a row is asked for only when its identity did not match and some saved row has
        // an ID at all.
        if (!same && !guids.isEmpty())
            if (Ref<IUniqueObject> u = query<IUniqueObject>(row))
                same = guids.contains(u->GetID().toString());
        if (same) {
            // The range spans all columns, because Qt's isRowSelected, which GetFocusedRow uses,
            // counts a row as selected only when each of its cells is.
            selection.merge(QItemSelection(model_->index(r, 0), model_->index(r, lastCol)),
                            QItemSelectionModel::Select);
            ++found;
        }
    }
    selectionModel()->select(selection, QItemSelectionModel::Select);
    block.unblock();
    selectionChanged();
}

// Moves the current row without changing the selection and without signals. A row outside the
// list, such as -1, leaves no row current.
void TCellView::setFocusMark(int row)
{
    QSignalBlocker block(selectionModel());
    if (row >= 0 && row < GetItemCount())
        selectionModel()->setCurrentIndex(model_->index(row, 0), QItemSelectionModel::NoUpdate);
    else
        selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
}

void TCellView::SetCellSet(const Ref<ICellSet> &cellSet)
{
    // Both calls work on the source the model still has, so they must come before the swap.
    saveViewState();
    advise(false);
    model_->SetCellSet(cellSet);
    if (!cellSet) {
        model_->SetRowCount(0);
        model_->ResetColumns();
        markedColumn_ = -1;
        viewport()->update();
        return;
    }
    setUpdatesEnabled(false);
    {
        QSignalBlocker block(selectionModel());
        selectionModel()->clear();
        // With no rows the model answers no cell, so the old row count is not applied to the new
        // source while the columns are rebuilt. The new count is set afterwards.
        model_->SetRowCount(0);
        buildColumns(false);
        Ref<IInterfaceList> rows = cellSet->GetRows();
        model_->SetRowCount(ShownCount(rows.get()));
        shownMore_ = MoreRowsToRead(rows.get());
    }
    setUpdatesEnabled(true);
    // The state is restored before the sink is registered, so a notification from the source meets
    // a view that is completely built.
    restoreViewState();
    advise(true);
    viewport()->update();
    // The selection was cleared quietly: the status text would still count the list before.
    if (Ref<IViewWindow> window = rawWindow_ ? Ref<IViewWindow>(rawWindow_) : window_.lock())
        writeStatus(window.get());
}

// Rebuilds the captions and sets each column's width. With measure false the widths stored for
// this layout are used if there are any; with true they are ignored and a width the user dragged
// is replaced.
void TCellView::buildColumns(bool measure)
{
    model_->ResetColumns();
    const Ref<ICellSet> &source = model_->CellSet();
    const int n = model_->columnCount();
    if (source && n > 0) {
        Ref<IColumnsAble> layout = source->GetColumnsAble();
        Ref<ICellsetFunc> func = source->GetCellsetFunc();
        TIntegerDynArray saved;
        if (!measure && layout)
            if (const TLVWidthParam *w = widthSet(layout->GetOptionKey(), false))
                saved = w->Widths;
        // Stored widths apply only when there is one for each column. After columns were shown or
        // hidden they no longer line up, so all are measured again.
        const bool useSaved = !measure && saved.size() == n;
        Ref<IInterfaceList> rows = source->GetRows();
        // Remembers that only captions could be measured. Resync looks at this when the first rows
        // arrive and measures once more.
        measuredEmpty_ = !useSaved && ShownCount(rows.get()) == 0;
        const TIntegerDynArray measured =
            useSaved || !func ? TIntegerDynArray(n, 0) : func->MeasureColumnWidths(fontMetrics(), n);
        for (int c = 0; c < n; ++c) {
            int width;
            if (useSaved) {
                width = saved[c];
            } else {
                int w = measured.value(c);
                if (c == 0) {
                    // Example with images and a measured width of 100: in a table of 5 columns the
                    // first gets 100 + 21 + 20 = 141. In one of 2 columns and a view 600 wide, 300
                    // is added as well and the limit of 260 applies. Stored widths are not
                    // limited.
                    w += 5 + (images_ ? 16 : 0);
                    if (n < 3)
                        w += this->width() / 2;
                }
                width = qMin(w + 20, 260);
            }
            horizontalHeader()->resizeSection(c, width);
        }
    }
    drawSortMarker();
}

void TCellView::drawSortMarker()
{
    const Ref<ICellSet> &source = model_->CellSet();
    Ref<IColumnsAble> layout = source ? source->GetColumnsAble() : nullptr;
    const int column = layout ? layout->GetSortDisplayIndex() : -1;
    const int state = layout ? layout->GetSortState() : 0;
    QHeaderView *header = horizontalHeader();
    if (column < 0 || state == 0 || column >= model_->columnCount()) {
        header->setSortIndicatorShown(false);
        markedColumn_ = -1;
    } else {
        header->setSortIndicatorShown(true);
        // The header draws Qt's ascending order as a down arrow; ascending shows the up arrow here.
        header->setSortIndicator(column, state == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
        markedColumn_ = column;
    }
    // The tinted column follows the layout's sort column even when its sort state is 0 and no
    // arrow is shown.
    model_->SetSortDisplayColumn(layout ? column : -1);
}

// Reads columns and rows of the same source again. Unlike Resync it measures the columns each
// time, and unlike SetCellSet it keeps the selection of the row numbers that remain.
void TCellView::Reload()
{
    const Ref<ICellSet> &source = model_->CellSet();
    if (!source)
        return;
    buildColumns(true);
    Ref<IInterfaceList> rows = source->GetRows();
    const int count = ShownCount(rows.get());
    // Compared before the count is set, as afterwards the two would be equal.
    const bool changed = count != GetItemCount();
    SetItemCount(count);
    shownMore_ = MoreRowsToRead(rows.get());
    viewport()->update();
    if (changed)
        countChanged();
}

void TCellView::RebuildColumns()
{
    setUpdatesEnabled(false);
    buildColumns(true);
    setUpdatesEnabled(true);
}

void TCellView::SetItemCount(int count)
{
    model_->SetRowCount(count);
}

int TCellView::GetItemCount() const
{
    return model_->rowCount();
}

void TCellView::Resync()
{
    const Ref<ICellSet> &source = model_->CellSet();
    if (source) {
        Ref<IInterfaceList> rows = source->GetRows();
        const int count = ShownCount(rows.get());
        const bool more = MoreRowsToRead(rows.get());
        // The flag is compared too: reading can end without another row being added, and the
        // status text must then stop saying that more are coming.
        if (count != GetItemCount() || more != shownMore_) {
            SetItemCount(count);
            shownMore_ = more;
            // A list shown empty measured its captions only: its first rows are measured.
            if (measuredEmpty_ && count > 0)
                buildColumns(true);
            countChanged();
        }
    }
    drawSortMarker();
    // The values may have changed although the count did not, so the cells are announced and
    // repainted in any case.
    model_->Repaint();
    viewport()->update();
}

TIntegerDynArray TCellView::GetColumnWidths()
{
    TIntegerDynArray widths;
    for (int c = 0; c < model_->columnCount(); ++c)
        widths << horizontalHeader()->sectionSize(c);
    return widths;
}

// Entry v is the model column shown at place v: dragging the last of three columns to the front
// gives 2, 0, 1.
TIntegerDynArray TCellView::GetColumnOrder()
{
    TIntegerDynArray order;
    for (int v = 0; v < model_->columnCount(); ++v)
        order << horizontalHeader()->logicalIndex(v);
    return order;
}

// Qt's selection is a set of rectangles in no particular order, and one row can be in several of
// them. The result is sorted and free of duplicates, which GetUnselectedRows and the callers that
// take the first row depend on.
QList<int> TCellView::selectedIndexes_() const
{
    QList<int> rows;
    for (const QItemSelectionRange &range : selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows << r;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int TCellView::selectedCount() const
{
    return int(selectedIndexes_().size());
}

Ref<IInterfaceList> TCellView::GetSelectedRows()
{
    Ref<IInterfaceList> list = newInterfaceList();
    const Ref<ICellSet> &source = model_->CellSet();
    Ref<IInterfaceList> rows = source ? source->GetRows() : nullptr;
    if (!rows)
        return list;
    for (int r : selectedIndexes_())
        if (r < ShownCount(rows.get()))
            list->Add(rows->Get(r));
    return list;
}

Ref<IInterfaceList> TCellView::GetUnselectedRows()
{
    Ref<IInterfaceList> list = newInterfaceList();
    const Ref<ICellSet> &source = model_->CellSet();
    Ref<IInterfaceList> rows = source ? source->GetRows() : nullptr;
    if (!rows)
        return list;
    const QList<int> selected = selectedIndexes_();
    int next = 0;
    // Walks the rows and the sorted selection side by side, so each is passed once: with 1 and 3
    // selected out of 5 it gives 0, 2 and 4. It runs to the list's full count and not the shown
    // one, so rows not shown yet count as unselected.
    for (int r = 0; r < rows->GetCount(); ++r) {
        while (next < selected.size() && selected[next] < r)
            ++next;
        if (next < selected.size() && selected[next] == r)
            continue;
        list->Add(rows->Get(r));
    }
    return list;
}

Ref<IInterface> TCellView::GetRow(int index)
{
    const Ref<ICellSet> &source = model_->CellSet();
    Ref<IInterfaceList> rows = source ? source->GetRows() : nullptr;
    // The limit is the number of shown rows and not the list's own count, so a row still being
    // read gives null.
    if (!rows || index < 0 || index >= ShownCount(rows.get()))
        return {};
    return rows->Get(index);
}

Ref<IInterface> TCellView::GetFocusedRow()
{
    // The item index: the focused item when it is selected, else the first selected one.
    int index = -1;
    if (currentIndex().isValid() && selectionModel()->isRowSelected(currentIndex().row(), {}))
        index = currentIndex().row();
    else if (const QList<int> rows = selectedIndexes_(); !rows.isEmpty())
        index = rows.first();
    return GetRow(index);
}

int TCellView::GetSortDisplayColumn()
{
    const Ref<ICellSet> &source = model_->CellSet();
    Ref<IColumnsAble> layout = source ? source->GetColumnsAble() : nullptr;
    return layout ? layout->GetSortDisplayIndex() : -1;
}

// The loop only reports progress and looks for a stop; the rows are then selected as one range. A
// stop at row 10 selects rows 0 to 10. Without a callback the loop is skipped, and an empty list
// leaves last at -1 and selects nothing.
void TCellView::SelectAllRows(IProgressTaskCallback *progress)
{
    const int count = GetItemCount();
    const int lastCol = qMax(0, model_->columnCount() - 1);
    if (progress)
        progress->BeginTask(QString());
    // Items are selected in order; a stop keeps the ones selected so far.
    int last = count - 1;
    for (int r = 0; progress && r < count; ++r) {
        progress->SetProgress(r, count, QString());
        if (progress->IsCancelled()) {
            last = r;
            break;
        }
    }
    if (last >= 0) {
        QSignalBlocker block(selectionModel());
        selectionModel()->select(QItemSelection(model_->index(0, 0), model_->index(last, lastCol)),
                                 QItemSelectionModel::Select);
    }
    if (progress)
        progress->EndTask();
    selectionChanged();
}

void TCellView::ClearSavedState()
{
    viewStates_.clear();
    widthSets_.clear();
}

void TCellView::SetBKImgURL(const QString &url)
{
    if (url == bkImgUrl_)
        return;
    QPixmap image;
    if (!url.isEmpty()) {
        const QUrl u(url);
        // QPixmap loads from a file name, so a file URL is turned into a path first; other texts,
        // such as a resource name, are passed as they are. If loading fails, the stored URL
        // becomes empty and the same URL is tried again on the next call.
        image.load(u.isLocalFile() ? u.toLocalFile() : url);
    }
    bkImage_ = image;
    bkImgUrl_ = image.isNull() ? QString() : url;
    viewport()->update();
}

void TCellView::selectionChanged()
{
    // A set callback takes over completely: the focus route, the status text and the removal of
    // the background picture below are then left to it.
    if (OnSelectionChange) {
        OnSelectionChange();
        return;
    }
    Ref<IViewWindow> window = rawWindow_ ? Ref<IViewWindow>(rawWindow_) : window_.lock();
    if (!window)
        return;
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.row() < GetItemCount())
        if (Ref<IRoute> focus = window->GetFocusRoute())
            if (Ref<IInterface> row = GetRow(current.row()))
                focus->Go(row);
    writeStatus(window.get());
    // The background picture goes with the first change of selection. The check keeps later
    // changes from repainting for nothing.
    if (!bkImgUrl_.isEmpty())
        SetBKImgURL(QString());
}

bool TCellView::MoreRowsComing() const
{
    const Ref<ICellSet> &source = model_->CellSet();
    return source && MoreRowsToRead(source->GetRows().get());
}

// Row numbers are shown from 1: with only row index 4 selected out of 20, the text is "第5条/共20条".
void TCellView::writeStatus(IViewWindow *window)
{
    const int items = GetItemCount();
    const QList<int> selected = selectedIndexes_();
    // A long list shows its first rows while the rest are read: the count says so until they are in.
    if (MoreRowsComing()) {
        const QString read = Format(QStringLiteral("已读%d条，其余正在读取"), {items});
        if (selected.isEmpty())
            window->SetStatusText(read);
        else if (selected.size() == 1)
            window->SetStatusText(Format(QStringLiteral("第%d条/%s"), {selected.first() + 1, read}));
        else
            window->SetStatusText(Format(QStringLiteral("%d条纪录被选择/%s"), {int(selected.size()), read}));
    } else if (selected.isEmpty())
        window->SetStatusText(Format(QStringLiteral("%d条纪录"), {items}));
    else if (selected.size() == 1)
        window->SetStatusText(Format(QStringLiteral("第%d条/共%d条"), {selected.first() + 1, items}));
    else
        window->SetStatusText(Format(QStringLiteral("%d条纪录被选择/%d"), {int(selected.size()), items}));
}

void TCellView::countChanged()
{
    // The status text counts the rows too: it follows the new count as the summary does.
    if (Ref<IViewWindow> window = rawWindow_ ? Ref<IViewWindow>(rawWindow_) : window_.lock())
        writeStatus(window.get());
    if (OnItemCountChanged)
        OnItemCountChanged();
}

void TCellView::ColumnClick(int displayColumn)
{
    // Held by value, so the source stays alive to the end even if the view is given another one
    // while progress is reported.
    const Ref<ICellSet> source = model_->CellSet();
    if (!source || busy_)
        return;
    Ref<IColumnsAble> layout = source->GetColumnsAble();
    Ref<ICellsetFunc> func = source->GetCellsetFunc();
    if (!layout || !func)
        return;
    // Turns away a second click that arrives while this one is still at work. No return may be
    // placed between here and the line that clears the flag, or the header would stop reacting.
    busy_ = true;
    // Selection and focus are remembered as rows and not as numbers, because after sorting the
    // same number belongs to another row.
    Ref<IInterfaceList> remembered = GetSelectedRows();
    Ref<IInterface> focused = currentIndex().isValid() ? GetRow(currentIndex().row()) : nullptr;
    Ref<IViewWindow> window = rawWindow_ ? Ref<IViewWindow>(rawWindow_) : window_.lock();
    Ref<IProgressTaskCallback> progress = window ? window->GetProgressCallback() : nullptr;
    if (progress)
        progress->BeginTask(QString());

    horizontalHeader()->setSortIndicatorShown(false);
    layout->SortByDisplayColumn(displayColumn);
    drawSortMarker();

    QVariant total;
    const bool cancelled = func->SumSortColumn(0, progress.get(), total);
    Ref<IInterfaceList> rows = source->GetRows();
    const int count = rows ? rows->GetCount() : 0;
    // The sum also tells whether the user stopped. In that case the rows are not sorted, the
    // selection stays as it is and only the count is written.
    if (cancelled) {
        if (window)
            window->SetSummaryText(Format(QStringLiteral("共 %0:d 条"), {count}));
    } else {
        func->SortBySortColumns(progress.get());
        // Views that are not advised at the source are resynchronised here.
        Resync();
        selectRows(remembered.get());
        int focusRow = -1;
        if (focused && rows)
            for (int r = 0; r < rows->GetCount(); ++r)
                if (SameRow(rows->Get(r).get(), focused.get())) {
                    focusRow = r;
                    break;
                }
        setFocusMark(focusRow);
        // Written last: a list still reading when clicked shows all its rows once resynchronised,
        // and the count written then must not replace the total.
        // Only a column marked summable has a total; one with a cell the user may not see shows
        // none ("***").
        if (window) {
            // The flags of the sorted column give the total the same format as its cells. When the
            // layout names no sort column, the clicked one stands in.
            const int sortColumn = layout->GetSortDisplayIndex();
            const int flags = source->GetFlags(sortColumn >= 0 ? sortColumn : displayColumn, 0);
            const QString caption = layout->GetDisplayCaption(displayColumn);
            if (VarIsNumeric(total))
                window->SetSummaryText(Format(QStringLiteral("求和(%s)=%s|共%d条"),
                                              {caption, CellViewText(flags, total), count}));
            else if (total.toString() == ConcealedCellText())
                window->SetSummaryText(
                    Format(QStringLiteral("求和(%s)=%s|共%d条"), {caption, ConcealedCellText(), count}));
            else
                window->SetSummaryText(Format(QStringLiteral("共 %0:d 条"), {count}));
        }
    }
    if (progress)
        progress->EndTask();
    viewport()->update();
    busy_ = false;
}

// Lets the source build a filtered result and sends the window to it; this view's own list is not
// changed. No result, for instance without a match for the interface, means no move.
void TCellView::FilterBy(const TFilterListItem &condition)
{
    const Ref<ICellSet> source = model_->CellSet();
    Ref<ICellsetFunc> func = source ? source->GetCellsetFunc() : nullptr;
    if (!func)
        return;
    Ref<IViewWindow> window = rawWindow_ ? Ref<IViewWindow>(rawWindow_) : window_.lock();
    Ref<IProgressTaskCallback> progress = window ? window->GetProgressCallback() : nullptr;
    Ref<IInterface> result;
    func->Filter(condition, progress.get(), result);
    // The present widths are stored under the result's layout before the window goes there, so the
    // list that opens in this view finds them in buildColumns and looks the same.
    if (Ref<ICellSet> cells = query<ICellSet>(result))
        if (Ref<IColumnsAble> layout = cells->GetColumnsAble())
            StoreWidths(layout->GetOptionKey(), GetColumnWidths());
    if (window && result)
        if (Ref<IRoute> route = window->GetRoute())
            route->Go(result);
}

namespace {

QAction *separator()
{
    return NewMenuAction(MenuSeparator(), nullptr);
}

// The element's items as actions that the menu showing them takes over.
QList<QAction *> actionsOf(const TMenuItemDynArray &items)
{
    return NewMenuActions(items, nullptr);
}

} // namespace

namespace {

// The change event of the menus the view hands out: the list reads its rows again.
TNotifyEvent reloadOf(TCellView *view)
{
    // The menu action may be triggered after the view is gone, so a guarded pointer is kept and
    // not the view itself.
    QPointer<TCellView> self(view);
    return [self] {
        if (self)
            self->Reload();
    };
}

} // namespace

// Collects the actions for a point given in the view's coordinates. The cases are tried in order:
// header, empty area, several selected rows, a row's icon, a cell. The actions have no parent, so
// on any result the caller must either give them to a menu or delete them.
int TCellView::GetContextMenuItems(const QPoint &point, QList<QAction *> &items)
{
    const Ref<ICellSet> source = model_->CellSet();
    if (!source)
        return S_FALSE;
    QPointer<TCellView> self(this);
    const TNotifyEvent reload = reloadOf(this);
    // 1. The header.
    if (point.y() < viewport()->geometry().top()) {
        Ref<IColumnsAble> layout = source->GetColumnsAble();
        TMenuItemDynArray columns;
        if (!layout || layout->BuildColumnsMenu(columns, reload) != S_OK)
            return S_FALSE;
        items << actionsOf(columns);
        return S_OK;
    }
    const QPoint inViewport = viewport()->mapFrom(this, point);
    const QModelIndex at = indexAt(inViewport);
    // 2. No item.
    if (!at.isValid()) {
        TMenuItemDynArray list;
        const int r = GetListMenuItems(list);
        items << actionsOf(list);
        return r;
    }
    Ref<IViewWindow> window = rawWindow_ ? Ref<IViewWindow>(rawWindow_) : window_.lock();
    // 3. Several rows selected.
    if (selectedCount() >= 2) {
        Ref<IInterfaceList> selected = GetSelectedRows();
        Ref<ICollection> range =
            program_ ? program_->NewSelectedRange(selected.get(), source.get()) : nullptr;
        Ref<IContextMenuAble> menu = query<IContextMenuAble>(range);
        TMenuItemDynArray rangeItems;
        if (!menu || menu->GetMenuItems(rangeItems, GUID_NULL, {}) != S_OK)
            return S_FALSE;
        // The rows are read when the action is triggered, not when the menu is built. The widths
        // are stored for the new range before going to it, as FilterBy does.
        auto showRange = [self](bool unselected) {
            if (!self || !self->program_)
                return;
            Ref<IInterfaceList> rows = unselected ? self->GetUnselectedRows() : self->GetSelectedRows();
            Ref<ICollection> r = self->program_->NewSelectedRange(rows.get(), self->GetCellSet().get());
            if (Ref<ICellSet> cells = query<ICellSet>(r))
                if (Ref<IColumnsAble> layout = cells->GetColumnsAble())
                    self->StoreWidths(layout->GetOptionKey(), self->GetColumnWidths());
            Ref<IViewWindow> w = self->rawWindow_ ? Ref<IViewWindow>(self->rawWindow_) : self->window_.lock();
            if (w && r)
                if (Ref<IRoute> route = w->GetRoute())
                    route->Go(identity(r.get()));
        };
        auto *only = new QAction(QStringLiteral("按选定内容筛选(&S)"));
        QObject::connect(only, &QAction::triggered, [showRange] { showRange(false); });
        auto *except = new QAction(QStringLiteral("内容排除筛选(&X)"));
        QObject::connect(except, &QAction::triggered, [showRange] { showRange(true); });
        items << only << except << separator() << actionsOf(rangeItems);
        // Runs once all actions are in the list, as keys can only be compared between actions that
        // are there.
        MakeAcceleratorsUnique(items);
        return S_OK;
    }
    Ref<IInterface> row = GetRow(at.row());
    // 4. The icon of an item.
    if (at.column() == 0 && !at.data(Qt::DecorationRole).value<QPixmap>().isNull()) {
        const QRect cell = visualRect(at);
        // Within the icon's 18 pixels only the row's own commands are offered. A click further
        // right goes on to the cell's commands, which end with the row's as well.
        if (inViewport.x() < cell.left() + 18) {
            Ref<IContextMenuAble> menu = query<IContextMenuAble>(row);
            TMenuItemDynArray own;
            if (!menu || menu->GetMenuItems(own, IListItem::IID, reload) != S_OK)
                return S_FALSE;
            items << actionsOf(own);
            return S_OK;
        }
    }
    // 5. A cell.
    condition_ = TFilterListItem();
    condition_.Column = at.column();
    condition_.Value = VarToStr(source->GetValue(at.column(), at.row()));
    // The actions keep this copy, because the member is overwritten the next time a menu is built
    // for a cell.
    const TFilterListItem cond = condition_;
    auto *equal = new QAction(QStringLiteral("按选定内容筛选(&S)"));
    QObject::connect(equal, &QAction::triggered, [self, cond] {
        if (self) {
            TFilterListItem c = cond;
            c.Kind = fkEqual;
            self->FilterBy(c);
        }
    });
    auto *notEqual = new QAction(QStringLiteral("内容排除筛选(&X)"));
    QObject::connect(notEqual, &QAction::triggered, [self, cond] {
        if (self) {
            TFilterListItem c = cond;
            c.Kind = fkNotEqual;
            self->FilterBy(c);
        }
    });
    // The typed condition: a caption and an edit field with the cell's text.
    auto *edit = new QWidgetAction(nullptr);
    auto *box = new QWidget;
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(6, 2, 6, 2);
    Ref<IColumnsAble> columns = source->GetColumnsAble();
    layout->addWidget(new QLabel(columns ? columns->GetDisplayCaption(at.column()) : QString()));
    auto *field = new QLineEdit(cond.Value.toString());
    field->setFixedWidth(130);
    field->setObjectName(QStringLiteral("filterEdit"));
    layout->addWidget(field);
    // The action takes ownership of the widget and so of the label and field inside it. The field
    // used in the handler below therefore lives as long as the action does.
    edit->setDefaultWidget(box);
    edit->setText(columns ? columns->GetDisplayCaption(at.column()) : QString());
    QObject::connect(field, &QLineEdit::returnPressed, [self, cond, field, edit] {
        if (!self)
            return;
        // The parsing replaces Kind and Value, while Column stays that of the clicked cell. The
        // text is read before the menu is closed, since the field goes when the menu is destroyed.
        TFilterListItem c = cond;
        ParseFilterText(field->text(), c);
        // Enter in an embedded field does not close a menu by itself. The menu is found as the
        // action's parent, which both places that show these actions set with setParent.
        if (auto *menu = qobject_cast<QWidget *>(edit->parent()))
            menu->close();
        self->FilterBy(c);
    });
    items << equal << notEqual << edit << separator();
    if (Ref<IContextMenuAble> menu = query<IContextMenuAble>(source)) {
        TMenuItemDynArray own;
        if (menu->GetMenuItems(own, ICellView::IID, reload) == S_OK)
            items << actionsOf(own);
    }
    // The row's own commands follow, as on its icon: a right click on the row's text is where
    // a user looks for them. The cell's commands keep their keys; a row command whose key one of
    // them has takes another (调整库存数量 beside 显示所有列(&A)).
    const QList<QAction *> cellActions = items;
    if (Ref<IContextMenuAble> menu = query<IContextMenuAble>(row)) {
        TMenuItemDynArray own;
        if (menu->GetMenuItems(own, IListItem::IID, reload) == S_OK && !own.isEmpty()) {
            // The fixed block above already ends in a separator when the source adds nothing, and
            // a second one must not follow it.
            if (!items.isEmpty() && !items.last()->isSeparator())
                items << separator();
            items << actionsOf(own);
        }
    }
    MakeAcceleratorsUnique(items, cellActions);
    return S_OK;
}

int TCellView::GetListMenuItems(TMenuItemDynArray &items)
{
    const Ref<ICellSet> source = model_->CellSet();
    Ref<IContextMenuAble> menu = query<IContextMenuAble>(source);
    if (!menu)
        return S_FALSE;
    return menu->GetMenuItems(items, ICellView::IID, reloadOf(this)) == S_OK ? S_OK : S_FALSE;
}

void TCellView::contextMenuEvent(QContextMenuEvent *event)
{
    QList<QAction *> items;
    // The event's position is relative to the viewport, while GetContextMenuItems expects the
    // view's coordinates and tells the header by them. Without the mapping, clicks near the top
    // row would count as the header.
    const QPoint at = viewport()->mapTo(this, event->pos());
    if (GetContextMenuItems(at, items) != S_OK || items.isEmpty()) {
        qDeleteAll(items);
        return;
    }
    QMenu menu;
    for (QAction *a : items) {
        a->setParent(&menu);
        menu.addAction(a);
    }
    // The menu is local, so the actions it took over are destroyed with it once exec returns.
    menu.exec(event->globalPos());
}

// Fits each column to its longest text among the caption and the rows on screen. Only one sample
// per column is measured in pixels; the longest is picked by length alone.
void TCellView::BestColumnWidths()
{
    const int columns = model_->columnCount();
    const int rows = GetItemCount();
    const int top = qMax(0, rowAt(0));
    const int visible = viewport()->height() / qMax(1, verticalHeader()->defaultSectionSize()) + 1;
    const QFontMetrics metrics(font());
    for (int c = 0; c < columns; ++c) {
        // The four letters added to the sorted column's caption keep room for the sort marker.
        QString sample = model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() +
                         (c == GetSortDisplayColumn() ? QStringLiteral("aaaa") : QString());
        for (int r = top; r < rows && r <= top + visible; ++r) {
            const QString text = model_->index(r, c).data(Qt::DisplayRole).toString();
            // Length is compared in bytes of the local encoding, where a Chinese character takes
            // more than a Latin letter, so it comes nearer to the width drawn than a count of
            // characters.
            if (text.toLocal8Bit().size() > sample.toLocal8Bit().size())
                sample = text;
        }
        // A sample 90 pixels wide gives 130 in the first column, which also has to hold the icon,
        // and 110 in the others.
        setColumnWidth(c, qMin(260, metrics.horizontalAdvance(sample) + (c == 0 ? 40 : 20)));
    }
}

void TCellView::paintEvent(QPaintEvent *event)
{
    // The picture is painted before the table, and the delegate leaves plain cells unfilled while
    // there is one, so it shows between the texts.
    if (!bkImage_.isNull()) {
        QPainter p(viewport());
        p.fillRect(viewport()->rect(), palette().base());
        const QSize free = viewport()->size() - bkImage_.size();
        int yPercent = 95;
        if (GetItemCount() > 0) {
            const int visible =
                qMax(1, viewport()->height() / qMax(1, verticalHeader()->defaultSectionSize()));
            // The picture moves down as the list is scrolled: with 20 visible rows it stands at 90
            // percent of the free height for row 0, at 95 for row 1 and at 100 from row 2 on,
            // where the limit below holds it.
            yPercent = verticalScrollBar()->value() * 100 / visible + 90;
        }
        p.drawPixmap(free.width() * 95 / 100, free.height() * qMin(yPercent, 100) / 100, bkImage_);
    }
    QTableView::paintEvent(event);
    // The lines are painted after the cells, in the pixels Qt keeps free for a grid. A view given
    // a visible grid style has its lines drawn by Qt and must not get them twice.
    if (plainFills_ && showGrid() && gridStyle() == Qt::NoPen)
        drawGridAsFills(event->region());
    if (model_->CellSet() && GetItemCount() == 0) {
        // A widget can have only one active painter, so this one starts after the table's painting
        // has ended, just as the one for the picture ends with its block.
        QPainter p(viewport());
        p.setPen(palette().color(QPalette::Text));
        const QString text = QStringLiteral("该处内容为空");
        const int h = fontMetrics().height();
        p.drawText(QRect(0, 20, viewport()->width(), h), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                   text);
    }
}

void TCellView::drawGridAsFills(const QRegion &region)
{
    // The rows and columns QTableView::paintEvent draws a line for, at the same places: the last
    // pixel row of each row and the last pixel column of each column (the first, right to left),
    // within each dirty rectangle cut at the table's end.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor color = QColor::fromRgba(
        static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    const QHeaderView *rowsHeader = verticalHeader();
    const QHeaderView *columnsHeader = horizontalHeader();
    if (rowsHeader->count() == 0 || columnsHeader->count() == 0)
        return;
    const bool rightToLeft = isRightToLeft();
    // The last pixel row of the table in viewport coordinates: rows 1000 pixels high in total,
    // scrolled by 300, end at 699. Lines must not run on into the empty area below.
    const int y = rowsHeader->length() - rowsHeader->offset() - 1;
    const int x = columnsHeader->length() - columnsHeader->offset() - (rightToLeft ? 0 : 1);
    QPainter painter(viewport());
    for (QRect dirty : region) {
        dirty.setBottom(qMin(dirty.bottom(), y));
        if (rightToLeft)
            dirty.setLeft(qMax(dirty.left(), viewport()->width() - x));
        else
            dirty.setRight(qMin(dirty.right(), x));
        // A dirty rectangle that lies wholly beyond the table has become invalid by the cuts
        // above.
        if (!dirty.isValid())
            continue;
        int top = rowsHeader->visualIndexAt(dirty.top());
        int bottom = rowsHeader->visualIndexAt(dirty.bottom());
        // visualIndexAt gives -1 where there is no section, which for the bottom edge stands for
        // the last row. The left and right edges are treated alike below.
        if (bottom == -1)
            bottom = rowsHeader->count() - 1;
        int left = columnsHeader->visualIndexAt(dirty.left());
        int right = columnsHeader->visualIndexAt(dirty.right());
        if (rightToLeft)
            std::swap(left, right);
        if (top == -1 || top > bottom)
            continue;
        if (left == -1)
            left = 0;
        if (right == -1)
            right = columnsHeader->count() - 1;
        // Trailing hidden rows are dropped, so the range ends with a row that is visible.
        while (bottom > top && rowsHeader->isSectionHidden(rowsHeader->logicalIndex(bottom)))
            --bottom;
        for (int v = top; v <= bottom; ++v) {
            const int row = rowsHeader->logicalIndex(v);
            if (rowsHeader->isSectionHidden(row))
                continue;
            // A row that starts at 40 and is 22 high gets its line at 61, its own last pixel row.
            const int at = rowViewportPosition(row) + rowHeight(row) - 1;
            painter.fillRect(QRect(dirty.left(), at, dirty.width(), 1), color);
        }
        for (int h = left; h <= right; ++h) {
            const int column = columnsHeader->logicalIndex(h);
            if (columnsHeader->isSectionHidden(column))
                continue;
            const int at = columnViewportPosition(column) + (rightToLeft ? 0 : columnWidth(column) - 1);
            painter.fillRect(QRect(at, dirty.top(), 1, dirty.height()), color);
        }
    }
}

void TCellView::mousePressEvent(QMouseEvent *event)
{
    dragButton_ = event->button();
    dragStart_ = event->position().toPoint();
    // A press only prepares a drag: it keeps the button and the starting point, and mouseMoveEvent
    // decides.
    dragArmed_ = true;
    QTableView::mousePressEvent(event);
}

void TCellView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (dragArmed_ && (p.x() - dragStart_.x() > 4 || p.y() - dragStart_.y() > 4)) {
        // The flag falls before the callback runs, so it is called at most once per press. Qt does
        // not see that one move; later moves go to Qt again.
        dragArmed_ = false;
        if (OnMouseDropDrag) {
            OnMouseDropDrag(dragButton_, event->modifiers(), p.x(), p.y());
            return;
        }
    }
    QTableView::mouseMoveEvent(event);
}

void TCellView::mouseReleaseEvent(QMouseEvent *event)
{
    dragArmed_ = false;
    QTableView::mouseReleaseEvent(event);
}

void TCellView::keyPressEvent(QKeyEvent *event)
{
    // Without a callback the key goes to Qt like any other.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && OnActivateRow) {
        OnActivateRow();
        return;
    }
    QTableView::keyPressEvent(event);
}

QModelIndex TCellView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // A list moves by rows: Home and End go to the first and the last row (Shift selects up to it,
    // Ctrl moves the cursor alone), in the column the cursor is in. A grid's Home and End would stay
    // in the row and move across its columns, which look like one cell here, and Ctrl would also
    // jump to the row's first or last column.
    const int rows = model_->rowCount();
    if ((action == MoveHome || action == MoveEnd) && rows > 0) {
        const QModelIndex current = currentIndex();
        // With no current cell the leftmost visible column is used. columnAt gives -1 when there
        // is none, which becomes 0.
        const int column = current.isValid() ? current.column() : qMax(0, columnAt(0));
        return model_->index(action == MoveHome ? 0 : rows - 1, column);
    }
    return QTableView::moveCursor(action, modifiers);
}

void TCellView::focusInEvent(QFocusEvent *event)
{
    // A list entered with no row current stays so, and the first Down takes the first row. Qt
    // would make the first row current, unselected and unmarked, and Down would then take the
    // second: a dealer tabbing into the hits of "客户5" got 客户50.
    if (currentIndex().isValid() || !selectionModel()) {
        QTableView::focusInEvent(event);
        return;
    }
    // Blocking covers both Qt's setting of the current row and its removal below. Otherwise
    // selectionChanged would run in between and send the window's focus route to the first row.
    const QSignalBlocker quiet(selectionModel());
    QTableView::focusInEvent(event);
    selectionModel()->clearCurrentIndex();
}

bool TCellView::viewportEvent(QEvent *event)
{
    return QTableView::viewportEvent(event);
}

} // namespace zq
