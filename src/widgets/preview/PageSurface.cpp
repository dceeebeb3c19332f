#include "PageSurface.h"

#include <cmath>
#include <functional>

#include <QFontMetrics>
#include <QPainter>

#include "framework/comm/CellText.h"
#include "framework/comm/Format.h"
#include "framework/comm/PaperSize.h"

namespace zq {

namespace {

constexpr int kTitlePoints = 18;

int toQtFlags(int format)
{
    int flags = 0;
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    if (format & DT_SINGLELINE) {
        flags |= Qt::TextSingleLine;
        if (format & DT_VCENTER)
            flags |= Qt::AlignVCenter;
        else if (format & DT_BOTTOM)
            flags |= Qt::AlignBottom;
        else
            flags |= Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
    }
    if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    return flags;
}

// Display text of a printed cell.
QString cellText(int flags, const QVariant &value)
{
    if (!(flags & (cfNumber | cfCurrency | cfConcealed)))
        return VarToStr(value); // dates as the list shows them
    return FormatCellText(flags, value);
}

int cellFormat(int flags)
{
    int h = DT_LEFT;
    if (flags & cfAlignRight)
        h = DT_RIGHT;
    else if (flags & cfAlignCenter)
        h = DT_CENTER;
    else if ((flags & cfAlignLeft) || !(flags & (cfCurrency | cfNumber)))
        h = DT_LEFT;
    else
        h = DT_RIGHT;
    return h | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
}

// How a cell's text is laid out: 0 when it fits on one line; else wrapped at word ends (ideographs
// break anywhere), or at any character when a single word is wider than the cell.
int CellWrapFlags(const QFontMetrics &metrics, const QString &text, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return 0;
    const QRect words = metrics.boundingRect(QRect(0, 0, width, 1 << 24), Qt::TextWordWrap, text);
    return words.width() <= width ? int(Qt::TextWordWrap) : int(Qt::TextWrapAnywhere);
}

} // namespace

void TPageSurface::PreparePage(QPainter *canvas)
{
    Canvas = canvas;
    if (!Canvas)
        return;
    QFont font = PageFont();
    font.setPixelSize(PointsToUnits(BaseFontSize > 0 ? BaseFontSize : 11));
    Canvas->setFont(font);
    // Rules of 0.2 mm: a hairline vanishes on some printers.
    Canvas->setPen(QPen(Qt::black, 2));
    Canvas->setBrush(Qt::NoBrush);
}

QRect TPageSurface::GetPrintArea() const
{
    return QRect(QPoint(MMToUnits(MarginsMM.left()), MMToUnits(MarginsMM.top())),
                 QPoint(PaperUnits.width() - MMToUnits(MarginsMM.right()),
                        PaperUnits.height() - MMToUnits(MarginsMM.bottom())));
}

QRect TPageSurface::GetPrintAreaMM() const
{
    return UnitsRectToMM(GetPrintArea());
}

// Rectangles keep their edges: left/top and right/bottom are the coordinates themselves.
QRect TPageSurface::MMRectToUnits(const QRect &mm)
{
    return QRect(QPoint(MMToUnits(mm.left()), MMToUnits(mm.top())),
                 QPoint(MMToUnits(mm.right()), MMToUnits(mm.bottom())));
}

int TPageSurface::UnitsToMM(int units)
{
    return int(std::lround(units / double(UnitsPerMM)));
}

QRect TPageSurface::UnitsRectToMM(const QRect &units)
{
    return QRect(QPoint(UnitsToMM(units.left()), UnitsToMM(units.top())),
                 QPoint(UnitsToMM(units.right()), UnitsToMM(units.bottom())));
}

int TPageSurface::MMFloatToUnits(double mm)
{
    return int(std::lround(mm * UnitsPerMM));
}

void TPageSurface::SelectFont(int kind)
{
    if (!Canvas)
        return;
    int points = 0;
    bool bold = false;
    switch (kind) {
    case pfTitle:
        points = kTitlePoints;
        bold = true;
        break;
    case pfBody:
        points = BaseFontSize;
        break;
    case pfBodyBold:
        points = BaseFontSize;
        bold = true;
        break;
    case pfLargeBold:
        points = BaseFontSize + 3;
        bold = true;
        break;
    case pfLarge:
        points = BaseFontSize + 1;
        break;
    case pfLargeBold1:
        points = BaseFontSize + 1;
        bold = true;
        break;
    default:
        return;
    }
    QFont font = Canvas->font();
    font.setPixelSize(std::max(1, PointsToUnits(points)));
    font.setBold(bold);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    Canvas->setFont(font);
}

int TPageSurface::LineHeight() const
{
    if (!Canvas)
        return MMToUnits(2);
    return QFontMetrics(Canvas->font()).height() + MMToUnits(2);
}

QRect TPageSurface::drawUnits(const QString &text, const QRect &rect, int format, bool draw)
{
    const QFontMetrics fm(Canvas->font());
    QString shown = text;
    const int flags = toQtFlags(format);
    if ((format & DT_END_ELLIPSIS) && (format & DT_SINGLELINE))
        shown = fm.elidedText(text, Qt::ElideRight, rect.width());
    if (!draw) {
        // Measured from the rectangle's top left; a word-wrapped text keeps its width.
        const QRect limit(rect.topLeft(), QSize((format & DT_WORDBREAK) ? rect.width() : 1 << 24, 1 << 24));
        QRect r = fm.boundingRect(
            limit, flags & ~(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignVCenter | Qt::AlignBottom),
            shown.isEmpty() ? QStringLiteral(" ") : shown);
        r.moveTopLeft(rect.topLeft());
        return r;
    }
    QRect bounding;
    Canvas->drawText(rect, flags, shown, &bounding);
    return bounding;
}

int TPageSurface::DrawText(const QString &text, QRect &rectMM, int format)
{
    if (!Canvas)
        return 0;
    const QRect r = MMRectToUnits(rectMM);
    const QString withBlank = text + QLatin1Char(' ');
    if (format & DT_CALCRECT) {
        const QRect measured = drawUnits(text.isEmpty() ? QStringLiteral(" ") : withBlank, r, format, false);
        rectMM = UnitsRectToMM(measured);
        return measured.height();
    }
    return drawUnits(withBlank, r, format, true).height();
}

int TPageSurface::DrawTextInFont(const QString &text, QRect &rectMM, int fontKind, int format)
{
    SelectFont(fontKind);
    DrawText(text, rectMM, format);
    return 0;
}

int TPageSurface::DrawTextRuns(const QRect &rectMM, const QStringList &texts,
                               const TIntegerDynArray &fontKinds)
{
    if (!Canvas)
        return 0;
    QRect r = MMRectToUnits(rectMM);
    int result = 0;
    for (int i = 0; i < texts.size(); ++i) {
        SelectFont(i < fontKinds.size() ? fontKinds.at(i) : int(pfBody));
        const QString text = texts.at(i) + QLatin1Char(' ');
        result = drawUnits(text, r, DT_LEFT, true).height();
        r.setLeft(r.left() + QFontMetrics(Canvas->font()).horizontalAdvance(text));
    }
    return result;
}

int TPageSurface::DrawTextOnFill(const QString &text, QRect &rectMM, int format)
{
    if (!Canvas)
        return 0;
    const QRect r = MMRectToUnits(rectMM);
    QRect box = drawUnits(text + QLatin1Char(' '), r,
                          format & ~(DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM), false);
    if (format & DT_RIGHT)
        box.moveRight(r.right());
    else if (format & DT_CENTER)
        box.moveLeft(r.left() + (r.width() - box.width()) / 2);
    if (format & DT_BOTTOM)
        box.moveBottom(r.bottom());
    else if (format & DT_VCENTER)
        box.moveTop(r.top() + (r.height() - box.height()) / 2);
    if (Canvas->brush().style() != Qt::NoBrush)
        Canvas->fillRect(box, Canvas->brush());
    drawUnits(text + QLatin1Char(' '), r, format, true);
    if (box != r)
        rectMM = UnitsRectToMM(box);
    return 0;
}

void TPageSurface::DrawFootBand(const TPrintFootBand &band, const QRect &rectMM)
{
    if (!Canvas)
        return;
    const QRect units = MMRectToUnits(rectMM);
    Canvas->drawLine(units.left(), units.top() + 1, units.right(), units.top() + 1);
    if (!band.HasCompany)
        return;
    // Two lines in the band's 12 mm: the CJK face is tall, so the band prints at 8 points.
    const QFont oldFont = Canvas->font();
    QFont font = oldFont;
    font.setPixelSize(PointsToUnits(8));
    font.setBold(false);
    Canvas->setFont(font);
    constexpr int gapMM = 2;
    QRect r = rectMM;
    r.setTop(r.top() + gapMM);
    QRect left = r;
    DrawText(band.Address, left, DT_LEFT | DT_NOPREFIX);
    QRect right = r;
    if (!band.Contact.isEmpty())
        DrawTextOnFill(band.Contact, right, DT_RIGHT | DT_NOPREFIX);
    r.setTop(r.top() + TextHeightMM(band.Contact.isEmpty() ? QStringLiteral(" ") : band.Contact) + gapMM);
    left = r;
    DrawText(band.BankLine, left, DT_LEFT | DT_NOPREFIX);
    right = r;
    DrawTextOnFill(band.Printed, right, DT_RIGHT | DT_NOPREFIX);
    Canvas->setFont(oldFont);
}

int TPageSurface::TextHeightMM(const QString &text)
{
    if (!Canvas)
        return 0;
    const QFontMetrics fm(Canvas->font());
    return UnitsToMM(fm.boundingRect(QRect(0, 0, 1 << 24, 1 << 24), Qt::AlignLeft | Qt::AlignTop,
                                     text.isEmpty() ? QStringLiteral(" ") : text)
                         .height());
}

int TPageSurface::CellsetHeightMM(ICellSet *cellSet)
{
    Ref<IInterfaceList> rows = cellSet ? cellSet->GetRows() : Ref<IInterfaceList>();
    const int count = rows ? rows->GetCount() : 0;
    return UnitsToMM(LineHeight() * (count + 1));
}

TIntegerDynArray FitColumnWidths(const TIntegerDynArray &widths, const QList<bool> &fixed, int width)
{
    TIntegerDynArray result = widths;
    double sum = 0;
    double fixedSum = 0;
    for (int i = 0; i < widths.size(); ++i) {
        sum += widths.at(i);
        if (i < fixed.size() && fixed.at(i))
            fixedSum += widths.at(i);
    }
    if (sum <= 0)
        return result;
    const float ratio = float(width / sum);
    if (width >= sum || fixedSum >= width) {
        for (int &w : result)
            w = int(std::lround(ratio * w));
    } else {
        const float adjust = float((width - fixedSum) / (sum - fixedSum));
        for (int i = 0; i < result.size(); ++i)
            if (!(i < fixed.size() && fixed.at(i)))
                result[i] = int(std::lround(result.at(i) * adjust));
    }
    return result;
}

bool IsCodeText(const QString &text)
{
    bool digit = false;
    bool blank = false;
    bool letter = false;
    for (const QChar ch : text) {
        if (ch.script() == QChar::Script_Han)
            return false;
        digit = digit || ch.isDigit();
        blank = blank || ch.isSpace();
        letter = letter || ch.isLetter();
    }
    // A blank parts words, except in figures and moments ("2026-12-17 18:43:33").
    return digit && !(blank && letter);
}

int LeastColumnWidth(const TColumnNeed &need, int minText)
{
    return std::max(need.Value, std::min(need.Caption, minText));
}

TIntegerDynArray LayoutColumnWidths(const QList<TColumnNeed> &needs, int width, int minText)
{
    const qsizetype n = needs.size();
    TIntegerDynArray result(n, 0);
    if (n == 0 || width <= 0)
        return result;
    const auto want = [&](qsizetype i) { return qint64(std::max(needs[i].Value, needs[i].Caption)); };
    const auto least = [&](qsizetype i) { return qint64(LeastColumnWidth(needs[i], minText)); };
    qint64 leasts = 0;
    qint64 wants = 0;
    for (qsizetype i = 0; i < n; ++i) {
        leasts += least(i);
        wants += want(i);
    }
    if (wants <= width) {
        for (qsizetype i = 0; i < n; ++i)
            result[i] = int(wants > 0 ? want(i) + (width - wants) * want(i) / wants : width / n);
    } else if (leasts <= width) {
        // Captions give way first: they may wrap, a value may not.
        for (qsizetype i = 0; i < n; ++i)
            result[i] = int(least(i) + (width - leasts) * (want(i) - least(i)) / (wants - leasts));
    } else {
        // Whole columns keep their values, every column room for two characters of its caption.
        qint64 room = width;
        QList<qsizetype> shrinking;
        for (qsizetype i = 0; i < n; ++i) {
            if (needs[i].Whole) {
                result[i] = int(least(i));
                room -= result[i];
            } else {
                shrinking << i;
            }
        }
        if (room < qint64(minText) * shrinking.size())
            return {};
        // The longest names give way first: a column narrower than the common limit keeps its
        // width, so only the names too long for the page wrap.
        std::sort(shrinking.begin(), shrinking.end(),
                  [&](qsizetype a, qsizetype b) { return least(a) < least(b); });
        for (qsizetype k = 0; k < shrinking.size(); ++k) {
            const qint64 limit = room / (shrinking.size() - k);
            if (least(shrinking[k]) > limit) {
                for (qsizetype rest = k; rest < shrinking.size(); ++rest)
                    result[shrinking[rest]] = int(std::max<qint64>(limit, minText));
                break;
            }
            result[shrinking[k]] = int(least(shrinking[k]));
            room -= least(shrinking[k]);
        }
    }
    // What integer division left over goes to the last column.
    qint64 used = 0;
    for (int w : std::as_const(result))
        used += w;
    result[n - 1] += int(width - used);
    return result;
}

TIntegerDynArray SqueezedColumnWidths(const QList<TColumnNeed> &needs, int width, int minText)
{
    const qsizetype n = needs.size();
    TIntegerDynArray result(n, 0);
    if (n == 0 || width <= 0)
        return result;
    const qint64 floor = std::min<qint64>(minText, width / n);
    qint64 spare = width - floor * n;
    // Shares spare in proportion to what each column still needs (no more than that).
    const auto share = [&](const std::function<qint64(qsizetype)> &need) {
        qint64 wanted = 0;
        for (qsizetype i = 0; i < n; ++i)
            wanted += need(i);
        const qint64 given = std::min(spare, wanted);
        for (qsizetype i = 0; i < n && wanted > 0; ++i) {
            const qint64 part = given * need(i) / wanted;
            result[i] += int(part);
            spare -= part;
        }
    };
    for (qsizetype i = 0; i < n; ++i)
        result[i] = int(floor);
    // Values first, then captions, as on a page with room.
    share([&](qsizetype i) { return std::max<qint64>(0, needs[i].Value - result[i]); });
    share([&](qsizetype i) { return std::max<qint64>(0, needs[i].Caption - result[i]); });
    result[n - 1] += int(spare);
    return result;
}

const QList<TColumnNeed> &TPageSurface::measureColumns(ICellSet *cellSet, const TIntegerDynArray &order)
{
    const QFont regular = Canvas->font();
    Ref<IInterfaceList> list = cellSet->GetRows();
    const int rowCount = list ? list->GetCount() : 0;
    if (!measures_ || measures_->CellSet != cellSet || measures_->Rows != rowCount ||
        measures_->Order != order)
        measures_ = TTableMeasures{cellSet, rowCount, order, {}};
    if (const auto known = measures_->NeedsByFontPixels.constFind(regular.pixelSize());
        known != measures_->NeedsByFontPixels.cend())
        return *known;
    QFont bold = regular;
    bold.setBold(true);
    const QFontMetrics fm(regular);
    const QFontMetrics boldMetrics(bold);
    const int insets = 2 * MMToUnits(1) + 1;
    Ref<IColumnsAble> layout = cellSet->GetColumnsAble();
    QList<TColumnNeed> needs;
    for (int c : order) {
        TColumnNeed need;
        need.Caption =
            boldMetrics.horizontalAdvance(layout ? layout->GetDisplayCaption(c) : QString()) + insets;
        // Every row, not a sample: the longest value may be on the last page.
        int widest = 0;
        bool codes = true;
        bool any = false;
        for (int r = 0; r < rowCount; ++r) {
            const QString text = cellText(cellSet->GetFlags(c, r), cellSet->GetValue(c, r));
            widest = std::max(widest, fm.horizontalAdvance(text));
            if (!text.isEmpty()) {
                any = true;
                codes = codes && IsCodeText(text);
            }
        }
        need.Value = widest + insets;
        need.Whole = (cellSet->GetFlags(c, 0) & (cfFixedWidth | cfNumber | cfCurrency)) || (any && codes);
        needs << need;
    }
    return *measures_->NeedsByFontPixels.insert(regular.pixelSize(), needs);
}

int TPageSurface::DrawCellset(ICellSet *cellSet, QRect &rectMM, int flags, QRect &rows,
                              const TPrintColumns *columns)
{
    if (!Canvas || !cellSet)
        return 0;
    const bool serial = flags & cpSerial;
    bool totals = flags & cpPageSums;
    Ref<IInterfaceList> list = cellSet->GetRows();
    const int rowCount = list ? list->GetCount() : 0;
    Ref<ICellsetFunc> func = cellSet->GetCellsetFunc();
    Ref<IColumnsAble> layout = cellSet->GetColumnsAble();

    const QRect rect = MMRectToUnits(rectMM);
    const QFont callerFont = Canvas->font();
    const int top = std::max(0, rows.top());

    // Columns in print order: the view's order, else every visible column.
    TIntegerDynArray order;
    if (columns && !columns->Order.isEmpty()) {
        order = columns->Order;
    } else {
        const int visible = layout ? layout->GetVisibleCount() : 0;
        for (int c = 0; c < visible; ++c)
            order << c;
    }
    // A summed column is as wide as the sum of the most rows this page can hold, so that its
    // total is not cut.
    const int mostRows = std::min(rowCount, top + std::abs(rect.height()) / std::max(1, LineHeight())) - 1;
    // The flags a column is summed by on rows first..last: those of its first summed cell (a cell
    // concealed from the user has flags of its own); 0 when none is summed.
    const auto summedFlags = [&](int c, int first, int last) {
        for (int r = first; func && c >= 0 && r <= last; ++r)
            if (const int cf = func->GetCellFlags(QPoint(c, r)); cf & cfSummable)
                return cf;
        return 0;
    };
    QStringList sumTexts;
    for (int c : std::as_const(order)) {
        QString text;
        if (const int cf = totals ? summedFlags(c, top, mostRows) : 0) {
            QVariant total;
            func->SumRange(QRect(QPoint(c, top), QPoint(c, mostRows)), total);
            text = cellText(cf, total);
        }
        sumTexts << text;
    }
    const int insets = 2 * MMToUnits(1) + 1;
    QList<TColumnNeed> needs;
    const auto layoutIn = [&](const QFont &font) {
        Canvas->setFont(font);
        QFont heavy = font;
        heavy.setBold(true);
        const QFontMetrics metrics(font);
        const QFontMetrics heavyMetrics(heavy);
        needs = measureColumns(cellSet, order);
        for (qsizetype i = 0; i < needs.size(); ++i)
            if (!sumTexts[i].isEmpty())
                needs[i].Value =
                    std::max(needs[i].Value, heavyMetrics.horizontalAdvance(sumTexts[i]) + insets);
        // The serial column also holds the totals line's "合计", as wide as its caption.
        if (serial) {
            const int label = heavyMetrics.horizontalAdvance(QStringLiteral("序号")) + insets;
            needs.prepend({std::max(metrics.horizontalAdvance(QString::number(rowCount)) + insets, label),
                           label, true});
        }
        // A name narrower than two ideographs would print a character a line.
        return LayoutColumnWidths(needs, rect.width(),
                                  metrics.horizontalAdvance(QStringLiteral("斗齿")) + insets);
    };
    // When the values do not fit the page the font shrinks: to three quarters of the body size
    // so that names print whole, further, to three fifths, only so that numbers and codes do.
    // Text scales with the font, the cells' insets do not.
    const auto shrunkFor = [&](const QFont &font, bool wholeOnly, int leastPixels) {
        qint64 text = 0;
        qint64 fixed = 0;
        const int minText = QFontMetrics(font).horizontalAdvance(QStringLiteral("斗齿")) + insets;
        for (const TColumnNeed &n : std::as_const(needs)) {
            const int w = wholeOnly && !n.Whole ? minText : LeastColumnWidth(n, minText);
            text += w - insets;
            fixed += insets;
        }
        QFont smaller = font;
        const double scale = double(rect.width() - fixed) / double(std::max<qint64>(1, text));
        smaller.setPixelSize(std::max(leastPixels, int(font.pixelSize() * std::min(1.0, scale))));
        return smaller;
    };
    const auto valuesFit = [&] {
        const int minText = QFontMetrics(Canvas->font()).horizontalAdvance(QStringLiteral("斗齿")) + insets;
        qint64 sum = 0;
        for (const TColumnNeed &n : std::as_const(needs))
            sum += LeastColumnWidth(n, minText);
        return sum <= rect.width();
    };
    const int pixels = callerFont.pixelSize();
    QFont regular = callerFont;
    TIntegerDynArray widths = layoutIn(regular);
    for (int pass = 0; pass < 2 && !valuesFit() && regular.pixelSize() > pixels * 3 / 4; ++pass) {
        regular = shrunkFor(regular, false, pixels * 3 / 4);
        widths = layoutIn(regular);
    }
    for (int pass = 0; pass < 2 && widths.isEmpty() && regular.pixelSize() > pixels * 3 / 5; ++pass) {
        regular = shrunkFor(regular, true, pixels * 3 / 5);
        widths = layoutIn(regular);
    }
    const bool squeezed = widths.isEmpty();
    if (squeezed) {
        // Still too many: every column shrinks with the page, each keeping two characters of its
        // caption (an empty column's value needs nothing, and its caption printed a glyph a line).
        widths = SqueezedColumnWidths(
            needs, rect.width(), QFontMetrics(regular).horizontalAdvance(QStringLiteral("斗齿")) + insets);
    }
    if (serial)
        order.prepend(-1);
    // Squeezed, a number or code wider than its column wraps rather than runs over its neighbour.
    QList<bool> wholeColumn;
    for (const TColumnNeed &n : std::as_const(needs))
        wholeColumn << (n.Whole && !squeezed);
    Canvas->setFont(regular);
    const QFontMetrics fm(regular);
    QFont bold = regular;
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    const int lineHeight = LineHeight();
    QList<int> rules{rect.left()};
    for (int w : std::as_const(widths))
        rules << rules.last() + w;
    if (rules.size() > 1)
        rules.last() = rect.left() + rect.width();

    // A text wider than its cell is never cut: it wraps and its line grows. Values of whole
    // columns stay on one line.
    const int inset = MMToUnits(1);
    const int padding = lineHeight - fm.height();
    const auto innerWidth = [&](int i) { return std::max(1, rules.at(i + 1) - rules.at(i) - 2 * inset); };
    const auto captionOf = [&](int i) {
        return order.at(i) < 0 ? QStringLiteral("序号")
                               : (layout ? layout->GetDisplayCaption(order.at(i)) : QString());
    };
    const auto textOf = [&](int i, int row) {
        const int c = order.at(i);
        return c < 0 ? QString::number(row + 1)
                     : cellText(cellSet->GetFlags(c, row), cellSet->GetValue(c, row));
    };
    const auto lineOf = [&](const QFontMetrics &metrics, const std::function<QString(int)> &text,
                            bool values) {
        int height = lineHeight;
        for (int i = 0; i < order.size(); ++i)
            if (values && wholeColumn.at(i))
                continue;
            else if (const int wrap = CellWrapFlags(metrics, text(i), innerWidth(i)))
                height = std::max(
                    height,
                    metrics.boundingRect(QRect(0, 0, innerWidth(i), 1 << 24), wrap, text(i)).height() +
                        padding);
        return height;
    };

    // The caption line comes first; what is left holds the data lines and the totals line.
    QList<int> lineTops{rect.top()};
    lineTops << rect.top() + lineOf(boldMetrics, captionOf, false);
    const int bottom = rect.top() + std::abs(rect.height());
    int dataLines = 0;
    int takenWithTotals = -1; // the data lines that fit above a totals line
    for (int row = top; row < rowCount; ++row) {
        const int next = lineTops.last() + lineOf(
                                               fm, [&](int i) { return textOf(i, row); }, true);
        if (next + lineHeight <= bottom)
            takenWithTotals = dataLines + 1;
        if (next > bottom)
            break;
        lineTops << next;
        ++dataLines;
    }
    if (takenWithTotals < 0 && lineTops.at(1) + lineHeight <= bottom)
        takenWithTotals = 0;
    // A page with room for one line prints a row rather than a totals line of nothing, so a
    // narrow table still gets through all its rows.
    if (totals && takenWithTotals <= 0 && dataLines > 0)
        totals = false;
    if (totals) {
        if (takenWithTotals < 0) {
            totals = false;
        } else {
            dataLines = std::min(dataLines, takenWithTotals);
            lineTops.resize(2 + dataLines);
            lineTops << lineTops.last() + lineHeight;
        }
    }
    const int lines = totals ? dataLines + 1 : dataLines;
    rows.setBottom(top + dataLines - 1);
    const int tableBottom = lineTops.last();

    if (flags & cpReturnBottom)
        rectMM.setBottom(UnitsToMM(tableBottom));

    const auto cell = [&](int line, int column) {
        return QRect(QPoint(rules.at(column), lineTops.at(line)),
                     QPoint(rules.at(column + 1), lineTops.at(line + 1)))
            .adjusted(inset, inset, -inset, -inset);
    };
    const int oneLine = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
    // A text that fits prints on one line as it always did; a longer one wraps in its cell.
    const auto drawCell = [&](const QString &text, const QRect &r, int format, bool whole = false) {
        if (whole) {
            const int align = (toQtFlags(format) & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
            Canvas->drawText(r, align | Qt::TextSingleLine | Qt::TextDontClip, text);
        } else if (const int wrap = CellWrapFlags(QFontMetrics(Canvas->font()), text, r.width())) {
            const int align = (toQtFlags(format) & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
            Canvas->drawText(r, align | wrap, text);
        } else {
            drawUnits(text, r, format, true);
        }
    };

    // Caption line.
    Canvas->setFont(bold);
    for (int i = 0; i < order.size(); ++i)
        drawCell(captionOf(i), cell(0, i), oneLine | (order.at(i) < 0 ? DT_CENTER : DT_LEFT));
    // Data lines.
    Canvas->setFont(regular);
    for (int k = 1; k <= dataLines; ++k) {
        const int row = top + k - 1;
        for (int i = 0; i < order.size(); ++i) {
            const int c = order.at(i);
            drawCell(textOf(i, row), cell(k, i),
                     c < 0 ? oneLine | DT_CENTER : cellFormat(cellSet->GetFlags(c, row)), wholeColumn.at(i));
        }
    }
    // Totals line of this page.
    if (totals) {
        Canvas->setFont(bold);
        const int line = lines;
        bool countShown = false;
        for (int i = 0; i < order.size(); ++i) {
            const int c = order.at(i);
            if (i == 0) {
                drawCell(QStringLiteral("合计"), cell(line, i), oneLine | DT_CENTER);
                continue;
            }
            const int cf = summedFlags(c, top, top + dataLines - 1);
            if (cf) {
                QVariant total;
                func->SumRange(QRect(QPoint(c, top), QPoint(c, top + dataLines - 1)), total);
                drawCell(cellText(cf, total), cell(line, i), cellFormat(cf), true);
            } else if (!countShown) {
                countShown = true;
                drawCell(Format(QStringLiteral("%d 项"), {dataLines}), cell(line, i), oneLine | DT_CENTER);
            }
        }
    }
    Canvas->setFont(callerFont);

    // Rules.
    if (flags & (cpRuleLines | cpRuleLines2)) {
        for (int y : std::as_const(lineTops))
            Canvas->drawLine(rect.left(), y, rect.left() + rect.width(), y);
        for (int x : std::as_const(rules))
            Canvas->drawLine(x, rect.top(), x, tableBottom);
    }
    return 0;
}

} // namespace zq
