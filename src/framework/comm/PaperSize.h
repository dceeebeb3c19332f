#pragma once
#include <array>
#include <cstdint>

#include <QFont>

namespace zq {

// Paper kinds in the order of the printer paper codes.
enum TPaperType : int {
    pLetter,
    pLetterSmall,
    pTabloid,
    pLedger,
    pLegal,
    pStatement,
    pExecutive,
    pA3,
    pA4,
    pA4Small,
    pA5,
    pB4,
    pB5,
    pFolio,
    pQuatro,
    p10x14,
    p11x17,
    pNote,
    pEnv9,
    pEnv10,
    pEnv11,
    pEnv12,
    pEnv14,
    pCSheet,
    pDSheet,
    pESheet,
    pEnvDL,
    pEnvC5,
    pEnvC3,
    pEnvC4,
    pEnvC6,
    pEnvC65,
    pEnvB4,
    pEnvB5,
    pEnvB6,
    pEnvItaly,
    pEnvMonarch,
    pEnvPersonal,
    pFanfoldUSStd,
    pFanfoldGermanStd,
    pFanfoldGermanLegal,
    pB4ISO,
    pJapanesePostcard,
    p9x11,
    p10x11,
    p15x11,
    pEnvInvite,
    pLetterExtra,
    pLegalExtra,
    pTabloidExtra,
    pA4Extra,
    pLetterTransverse,
    pA4Transverse,
    pLetterExtraTransverse,
    pSuperASuperAA4,
    pSuperBSuperBA3,
    pLetterPlus,
    pA4Plus,
    pA5Transverse,
    pB5Transverse,
    pA3Extra,
    pA5Extra,
    pB5Extra,
    pA2,
    pA3Transverse,
    pA3ExtraTransverse,
    pCustom,
};
inline constexpr int PaperTypeCount = pCustom + 1; // 67

// Measuring units: screen pixels, 0.1 mm, 0.01 mm, 0.01 inch, 0.001 inch, 1/1440 inch, 1/72 inch.
enum TUnits : int { mmPixel, mmLoMetric, mmHiMetric, mmLoEnglish, mmHiEnglish, mmTWIPS, mmPoints };

struct TPaperSize
{
    int Code;  // printer paper code
    int Width; // in Units
    int Height;
    TUnits Units;
};

// The standard sizes: metric papers in 0.1 mm, inch papers in 0.001 inch; pCustom is 0 x 0.
extern const std::array<TPaperSize, PaperTypeCount> PaperSizes;

// The first paper kind whose width equals the given width (converted into the kind's unit at the
// screen's resolution); pCustom when none. Only the width is compared.
TPaperType PaperTypeOfSize(int width, TUnits units);

// Converts a value between units; pixels are counted at pixelsPerInch (pixels to pixels
// rescales to the screen's resolution). Rounded to the nearest integer.
int ConvertUnits(int value, int pixelsPerInch, TUnits from, TUnits to);

// Logical pixels per inch of the primary screen (96 without one).
int ScreenPixelsPerInch();

// Units of a page canvas per millimetre (mmLoMetric).
inline constexpr int UnitsPerMM = 10;

// Font size in page units for a point size: points keep their size on paper.
int PointsToUnits(double points);

// The face pages print in: the CJK sans face whose PDF embedding keeps the text, else the default.
QFont PageFont();

} // namespace zq
