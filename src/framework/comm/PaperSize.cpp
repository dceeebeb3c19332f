#include "PaperSize.h"

#include <cmath>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

namespace zq {

namespace {
constexpr TUnits M = mmLoMetric;
constexpr TUnits E = mmHiEnglish;
} // namespace

const std::array<TPaperSize, PaperTypeCount> PaperSizes = {{
    {1, 8500, 11000, E},   // Letter
    {1, 8500, 11000, E},   // Letter small
    {3, 11000, 17000, E},  // Tabloid
    {4, 17000, 11000, E},  // Ledger
    {5, 8500, 14000, E},   // Legal
    {6, 5500, 8500, E},    // Statement
    {7, 7250, 10500, E},   // Executive
    {8, 2970, 4200, M},    // A3
    {9, 2100, 2970, M},    // A4
    {10, 2100, 2970, M},   // A4 small
    {11, 1480, 2100, M},   // A5
    {12, 2500, 3540, M},   // B4 (JIS)
    {13, 1820, 2570, M},   // B5 (JIS)
    {14, 8500, 13000, E},  // Folio
    {15, 2150, 2750, M},   // Quarto
    {16, 10000, 14000, E}, // 10x14
    {17, 11000, 17000, E}, // 11x17
    {18, 8500, 11000, E},  // Note
    {19, 3875, 8875, E},   // Envelope #9
    {20, 4125, 9500, E},   // Envelope #10
    {21, 4500, 10375, E},  // Envelope #11
    {22, 4750, 11000, E},  // Envelope #12
    {23, 5000, 11500, E},  // Envelope #14
    {24, 17000, 22000, E}, // C sheet
    {25, 22000, 34000, E}, // D sheet
    {26, 34000, 44000, E}, // E sheet
    {27, 1100, 2200, M},   // Envelope DL
    {28, 1620, 2290, M},   // Envelope C5
    {29, 3240, 4580, M},   // Envelope C3
    {30, 2290, 3240, M},   // Envelope C4
    {31, 1140, 1620, M},   // Envelope C6
    {32, 1140, 2290, M},   // Envelope C65
    {33, 2500, 3530, M},   // Envelope B4
    {34, 1760, 2500, M},   // Envelope B5
    {35, 1760, 1250, M},   // Envelope B6
    {36, 1100, 2300, M},   // Envelope Italy
    {37, 3875, 7500, E},   // Envelope Monarch
    {38, 3625, 6500, E},   // Envelope 6 3/4
    {39, 14875, 11000, E}, // US standard fanfold
    {40, 8500, 12000, E},  // German standard fanfold
    {41, 8500, 13000, E},  // German legal fanfold
    {42, 2500, 3530, M},   // B4 (ISO)
    {43, 1000, 1480, M},   // Japanese postcard
    {44, 9000, 11000, E},  // 9x11
    {45, 10000, 11000, E}, // 10x11
    {46, 15000, 11000, E}, // 15x11
    {47, 2200, 2200, M},   // Envelope invite
    {50, 9500, 12000, E},  // Letter extra
    {51, 9500, 15000, E},  // Legal extra
    {52, 11690, 18000, E}, // Tabloid extra
    {53, 9270, 12690, E},  // A4 extra
    {54, 8500, 11000, E},  // Letter transverse
    {55, 2100, 2970, M},   // A4 transverse
    {56, 9500, 12000, E},  // Letter extra transverse
    {57, 2270, 3560, M},   // Super A / A4
    {58, 3050, 4870, M},   // Super B / A3
    {59, 8500, 12690, E},  // Letter plus
    {60, 2100, 3300, M},   // A4 plus
    {61, 1480, 2100, M},   // A5 transverse
    {62, 1820, 2570, M},   // B5 (JIS) transverse
    {63, 3220, 4450, M},   // A3 extra
    {64, 1740, 2350, M},   // A5 extra
    {65, 2010, 2760, M},   // B5 (ISO) extra
    {66, 4200, 5940, M},   // A2
    {67, 2970, 4200, M},   // A3 transverse
    {68, 3220, 4450, M},   // A3 extra transverse
    {256, 0, 0, M},        // custom
}};

int ScreenPixelsPerInch()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        if (const QScreen *s = QGuiApplication::primaryScreen())
            return qRound(s->logicalDotsPerInch());
    return 96;
}

namespace {

int64_t countPerInch(TUnits u, int pixelsPerInch)
{
    switch (u) {
    case mmPixel:
        return pixelsPerInch;
    case mmLoMetric:
        return 254;
    case mmHiMetric:
        return 2540;
    case mmLoEnglish:
        return 100;
    case mmHiEnglish:
        return 1000;
    case mmTWIPS:
        return 1440;
    case mmPoints:
        return 72;
    }
    return 0;
}

// value * num / den rounded half away from zero; 0 when den is 0.
int mulDiv(int64_t value, int64_t num, int64_t den)
{
    if (den == 0)
        return 0;
    int64_t p = value * num;
    if ((p < 0) != (den < 0)) {
        p = p < 0 ? -p : p;
        den = den < 0 ? -den : den;
        return int(-((p + den / 2) / den));
    }
    p = p < 0 ? -p : p;
    den = den < 0 ? -den : den;
    return int((p + den / 2) / den);
}

} // namespace

int ConvertUnits(int value, int pixelsPerInch, TUnits from, TUnits to)
{
    if (from == to) {
        if (from == mmPixel)
            return mulDiv(value, ScreenPixelsPerInch(), pixelsPerInch);
        return value;
    }
    if (from == mmLoMetric && to == mmHiMetric)
        return value * 10;
    if (from == mmHiMetric && to == mmLoMetric)
        return value / 10;
    if (from == mmLoEnglish && to == mmHiEnglish)
        return value * 10;
    if (from == mmHiEnglish && to == mmLoEnglish)
        return value / 10;
    if (from == mmTWIPS && to == mmPoints)
        return value / 20;
    if (from == mmPoints && to == mmTWIPS)
        return value * 20;
    return mulDiv(value, countPerInch(to, pixelsPerInch), countPerInch(from, pixelsPerInch));
}

TPaperType PaperTypeOfSize(int width, TUnits units)
{
    const int ppi = ScreenPixelsPerInch();
    for (int i = 0; i < PaperTypeCount; ++i) {
        const TPaperSize &p = PaperSizes[size_t(i)];
        if (p.Width == ConvertUnits(width, ppi, units, p.Units))
            return TPaperType(i);
    }
    return pCustom;
}

int PointsToUnits(double points)
{
    return int(std::lround(points * 254.0 / 72.0));
}

QFont PageFont()
{
    QFont font;
    const QStringList families = QFontDatabase::families();
    // A TrueType face first: the PDF writer embeds it with a text map that gives back every
    // character drawn. With the CFF faces of the Noto set the map loses digits after a letter
    // ("P001" reads "P") and reads shared glyphs as radicals (入 as U+2F0A), so a saved PDF cannot
    // be searched; they remain only for a machine without the TrueType face.
    for (const char *name : {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Sans CJK", "Noto Serif CJK SC"})
        if (families.contains(QString::fromLatin1(name))) {
            font.setFamilies({QString::fromLatin1(name)});
            break;
        }
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

} // namespace zq
