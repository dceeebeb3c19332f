#include "CellTextFit.h"

#include <algorithm>
#include <cmath>

#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QPaintDevice>
#include <QRawFont>
#include <QTextLayout>
#include <QVarLengthArray>

namespace zq {

namespace {

bool g_glyphRuns = true;

// A character as shaping draws it on its own: the font it comes from (-1: not drawn this way),
// its glyph, its advance and the line's ascent and descent around it.
struct TCellGlyph
{
    int Font = -1;
    quint32 Index = 0;
    qreal Advance = 0;
    qreal Ascent = 0;
    qreal Descent = 0;
};

// Draws a cell's single line of text from glyphs looked up once per character, as Qt's drawText
// places them: a line as high as the highest font of its characters, centred in the cell, the
// glyphs side by side by their advances. Only where that is what shaping gives: characters drawn
// left to right on their own, from the font itself or from a fallback their own script picks,
// and pairs of one font that shaping does not join (each pair is shaped once to know its
// kerning). Anything else is left to Qt.
class TCellGlyphs
{
public:
    // Whether the text was drawn; false leaves it to the caller.
    bool Draw(QPainter &painter, const QRect &rect, int align, const QString &text)
    {
        // A cell shows little of a very long text: Qt elides it.
        if (text.isEmpty() || text.size() > 1000 || !usable(painter))
            return false;
        if (text.front().isSpace() || text.back().isSpace())
            return false; // trailing spaces count in a right-aligned line, leading ones do not
        QVarLengthArray<TCellGlyph, 64> glyphs;
        qreal width = 0, ascent = 0, descent = 0;
        if (!place(text, glyphs, width, ascent, descent))
            return false;
        // What eliding would cut, and what Qt would clip, Qt draws.
        const QRectF r(rect);
        if (width > r.width())
            return false;
        const qreal height = ascent + descent;
        const qreal x = (align & Qt::AlignRight)     ? r.x() + r.width() - width
                        : (align & Qt::AlignHCenter) ? r.x() + (r.width() - width) / 2
                                                     : r.x();
        const qreal y = r.y() + (r.height() - height) / 2;
        if (!r.contains(QRectF(x, y, width, height)))
            return false;
        // One run per stretch of a font, drawn as Qt draws a shaped line's runs.
        QVarLengthArray<quint32, 64> indexes;
        QVarLengthArray<QPointF, 64> positions;
        qreal at = 0;
        for (qsizetype i = 0; i < glyphs.size();) {
            const int font = glyphs[i].Font;
            indexes.clear();
            positions.clear();
            for (; i < glyphs.size() && glyphs[i].Font == font; ++i) {
                indexes.append(glyphs[i].Index);
                positions.append(QPointF(at, 0));
                at += glyphs[i].Advance;
            }
            QGlyphRun run;
            run.setRawFont(fonts_[font]);
            run.setGlyphIndexes(QList<quint32>(indexes.cbegin(), indexes.cend()));
            run.setPositions(QList<QPointF>(positions.cbegin(), positions.cend()));
            painter.drawGlyphRun(QPointF(x, y + ascent), run);
        }
        return true;
    }

    // What QFontMetrics::elidedText(text, Qt::ElideRight, width) gives in the painter's font, cut
    // where it cuts: it adds the characters' advances as shaping gives them until the room less
    // the ellipsis is reached. False when that cannot be told so.
    bool Elide(QPainter &painter, const QString &text, int width, QString &shown)
    {
        if (text.isEmpty() || text.size() > 1000 || !usable(painter))
            return false;
        QVarLengthArray<TCellGlyph, 64> glyphs;
        qreal whole = 0, ascent = 0, descent = 0;
        if (!place(text, glyphs, whole, ascent, descent))
            return false;
        if (whole <= width || text.size() == 1) {
            shown = text;
            return true;
        }
        // The ellipsis comes from the font itself, or as three full stops, or eliding is left to Qt.
        QString ellipsis = QString(QChar(0x2026));
        // (A character every script shares is only looked up from the font itself.)
        TCellGlyph mark = glyph(0x2026);
        if (mark.Font < 0) {
            mark = glyph(u'.');
            if (mark.Font < 0 || primary_.supportsCharacter(QChar(0x2026)))
                return false;
            mark.Advance *= 3;
            ellipsis = QStringLiteral("...");
        }
        const qreal room = width - mark.Advance;
        if (room < 0) {
            shown.clear();
            return true;
        }
        qsizetype cut = 0;
        qreal taken = 0;
        do {
            taken += glyphs[cut++].Advance;
        } while (cut < text.size() && taken < room);
        shown = text.left(cut - 1) + ellipsis;
        return true;
    }

private:
    // Each glyph of text with its advance in it (a kerned pair moves the second one), the line's
    // width, ascent and descent; false when a character is not drawn on its own.
    bool place(const QString &text, QVarLengthArray<TCellGlyph, 64> &glyphs, qreal &width, qreal &ascent,
               qreal &descent)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const TCellGlyph g = glyph(text[i].unicode());
            if (g.Font < 0)
                return false;
            if (!glyphs.isEmpty() && glyphs.back().Font == g.Font) {
                const qreal advance = pairAdvance(text, i);
                if (std::isnan(advance))
                    return false;
                width += advance - glyphs.back().Advance;
                glyphs.back().Advance = advance;
            }
            glyphs.append(g);
            width += g.Advance;
            ascent = qMax(ascent, g.Ascent);
            descent = qMax(descent, g.Descent);
        }
        return true;
    }

    // Fonts, devices and transforms where one glyph looks the same however it is drawn.
    bool usable(QPainter &painter)
    {
        if (!g_glyphRuns)
            return false;
        const QPaintDevice *device = painter.device();
        if (!device || device->devicePixelRatioF() != 1.0 ||
            painter.worldTransform().type() > QTransform::TxTranslate ||
            painter.layoutDirection() == Qt::RightToLeft)
            return false;
        const QFont &font = painter.font();
        if (font.underline() || font.strikeOut() || font.overline() || font.letterSpacing() != 0 ||
            font.wordSpacing() != 0 || font.capitalization() != QFont::MixedCase)
            return false;
        const int dpi = device->logicalDpiY();
        if (font != font_ || dpi != dpi_ || !device_) {
            font_ = font;
            dpi_ = dpi;
            glyphs_.clear();
            pairs_.clear();
            fonts_.clear();
            primary_ = QRawFont::fromFont(font);
        }
        device_ = device;
        return true;
    }

    // The line Qt lays out for a short text on the device.
    static QTextLine layOut(QTextLayout &layout)
    {
        layout.setCacheEnabled(true);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid())
            line.setLineWidth(0x01000000);
        layout.endLayout();
        return line;
    }

    // Qt's font cache may load a font anew once it let it go.
    static bool sameFont(const QRawFont &a, const QRawFont &b)
    {
        return a == b || (a.familyName() == b.familyName() && a.styleName() == b.styleName() &&
                          a.pixelSize() == b.pixelSize() && a.weight() == b.weight() &&
                          a.style() == b.style() && a.hintingPreference() == b.hintingPreference());
    }

    TCellGlyph glyph(char16_t u)
    {
        auto it = glyphs_.constFind(u);
        if (it == glyphs_.cend())
            it = glyphs_.insert(u, lookUp(QChar(u)));
        return *it;
    }

    TCellGlyph lookUp(QChar c)
    {
        TCellGlyph g;
        if (!plain(c))
            return g;
        QTextLayout layout(QString(c), font_, const_cast<QPaintDevice *>(device_));
        const QTextLine line = layOut(layout);
        const QList<QGlyphRun> runs = layout.glyphRuns();
        if (!line.isValid() || runs.size() != 1 || runs[0].glyphIndexes().size() != 1)
            return g;
        const QRawFont raw = runs[0].rawFont();
        // A character every script shares takes its fallback font from the script of the text
        // around it: only one the font itself has looks alike in any text.
        const QChar::Script script = c.script();
        if ((script == QChar::Script_Common || script == QChar::Script_Inherited) && !sameFont(raw, primary_))
            return g;
        g.Font = int(std::find_if(fonts_.cbegin(), fonts_.cend(),
                                  [&raw](const QRawFont &f) { return sameFont(f, raw); }) -
                     fonts_.cbegin());
        if (g.Font == fonts_.size())
            fonts_.append(raw);
        g.Index = runs[0].glyphIndexes().front();
        g.Advance = line.horizontalAdvance();
        g.Ascent = line.ascent();
        g.Descent = line.descent();
        return g;
    }

    // The advance of text[i - 1] followed by text[i] of the same font when shaping them together
    // gives their two glyphs on one line, the second moved by a kerning at most; NaN when it joins
    // or moves them otherwise. Pairs not met before are learnt from shaping the whole stretch of
    // that font once, else each on its own.
    qreal pairAdvance(const QString &text, qsizetype i)
    {
        const char16_t a = text[i - 1].unicode(), b = text[i].unicode();
        const quint32 key = (quint32(a) << 16) | b;
        auto it = pairs_.constFind(key);
        if (it != pairs_.cend())
            return *it;
        if (pairs_.size() > 200000)
            pairs_.clear();
        learnStretch(text, i);
        it = pairs_.constFind(key);
        if (it != pairs_.cend())
            return *it;
        const QChar pair[2] = {QChar(a), QChar(b)};
        const QList<qreal> advance = shapedAdvances(QString(pair, 2));
        return *pairs_.insert(key, advance.isEmpty() ? qQNaN() : advance.front());
    }

    // Shapes the stretch of text[i]'s font around i and keeps the advance of each of its pairs,
    // when shaping gives exactly the stretch's glyphs.
    void learnStretch(const QString &text, qsizetype i)
    {
        const int font = glyph(text[i].unicode()).Font;
        qsizetype from = i - 1, to = i + 1;
        while (from > 0 && glyph(text[from - 1].unicode()).Font == font)
            --from;
        while (to < text.size() && glyph(text[to].unicode()).Font == font)
            ++to;
        if (to - from <= 2)
            return;
        const QList<qreal> advances = shapedAdvances(text.mid(from, to - from));
        for (qsizetype k = 0; k + 1 < advances.size(); ++k)
            pairs_.insert((quint32(text[from + k].unicode()) << 16) | text[from + k + 1].unicode(),
                          advances[k]);
    }

    // The advance of each glyph of a text of one font as shaping places them, when it gives one
    // glyph per character, each the character's own, on one baseline, and the last one as wide as
    // on its own; empty otherwise.
    QList<qreal> shapedAdvances(const QString &text)
    {
        QTextLayout layout(text, font_, const_cast<QPaintDevice *>(device_));
        const QTextLine line = layOut(layout);
        const QList<QGlyphRun> runs = layout.glyphRuns();
        if (!line.isValid() || runs.size() != 1)
            return {};
        const QList<quint32> indexes = runs[0].glyphIndexes();
        const QList<QPointF> at = runs[0].positions();
        if (indexes.size() != text.size() || at.size() != text.size() || at[0].x() != 0)
            return {};
        const TCellGlyph first = glyph(text[0].unicode());
        if (first.Font < 0 || !sameFont(runs[0].rawFont(), fonts_[first.Font]))
            return {};
        QList<qreal> advances;
        for (qsizetype k = 0; k < text.size(); ++k) {
            const TCellGlyph g = glyph(text[k].unicode());
            if (g.Font != first.Font || g.Index != indexes[k] || at[k].y() != at[0].y())
                return {};
            advances << (k + 1 < text.size() ? at[k + 1].x() - at[k].x() : g.Advance);
        }
        if (line.horizontalAdvance() != at.back().x() + advances.back())
            return {};
        return advances;
    }

    // A character drawn left to right on its own, one glyph wide by its advance.
    static bool plain(QChar c)
    {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || u == 0x9C || c.isSurrogate() || u == QChar::LineSeparator ||
            u == QChar::ParagraphSeparator || u == QChar::Nbsp)
            return false;
        return CellCharDrawnAlone(c);
    }

    QFont font_;
    int dpi_ = 0;
    const QPaintDevice *device_ = nullptr;
    QRawFont primary_;
    QList<QRawFont> fonts_;
    QHash<char16_t, TCellGlyph> glyphs_;
    QHash<quint32, qreal> pairs_;
};

TCellGlyphs &cellGlyphs()
{
    static TCellGlyphs glyphs;
    return glyphs;
}

} // namespace

bool DrawCellGlyphs(QPainter &painter, const QRect &rect, int align, const QString &text)
{
    return cellGlyphs().Draw(painter, rect, align, text);
}

bool ElideCellGlyphs(QPainter &painter, const QString &text, int width, QString &shown)
{
    return cellGlyphs().Elide(painter, text, width, shown);
}

void SetCellGlyphRuns(bool on)
{
    g_glyphRuns = on;
}

} // namespace zq
