#pragma once
// The page on which something is printed: paper kind and size, continuous feed, orientation
// and margins, all in whole millimetres.
#include <cstdint>

namespace zq {

struct TPaperSetting
{
    int32_t PaperType = 8; // TPaperType ordinal: pA4 = 8, pCustom = 66
    int32_t PaperWidthMM = 210;
    int32_t PaperHeightMM = 297;
    bool AutoHeight = false; // continuous feed
    uint8_t Orientation = 0; // 0 portrait, 1 landscape
    int32_t MarginLeftMM = 15;
    int32_t MarginTopMM = 15;
    int32_t MarginRightMM = 15;
    int32_t MarginBottomMM = 15;

    friend bool operator==(const TPaperSetting &, const TPaperSetting &) = default;
};

inline constexpr int32_t PaperTypeA4 = 8;
inline constexpr int32_t PaperTypeCustom = 66;

} // namespace zq
