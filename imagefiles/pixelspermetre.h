#pragma once
// Resolution as bitmap headers store it (pixels per metre) and as pictures
// carry it (dots per inch), rounded the same way by every format.
#include <cstdint>

inline constexpr uint16_t kDefaultDpi = 72;

// 72 when the header gives nothing usable (0, negative, or past 16 bits).
inline uint16_t DpiFromPixelsPerMetre(int32_t ppm)
{
    int64_t dpi = (int64_t(ppm) * 100 + 1969) / 3937;
    return dpi > 0 && dpi <= 0xFFFF ? uint16_t(dpi) : kDefaultDpi;
}

inline int32_t PixelsPerMetreFromDpi(uint16_t dpi) { return int32_t((int64_t(dpi) * 3937 + 50) / 100); }
