#pragma once
// Value-to-pixel mappings of the bitmap-drawn controls round to the nearest whole number, halves
// to the even one. A result that is not finite (a zero divisor) or out of range has a fixed
// answer here, so no float-to-int conversion is undefined.

#include <cmath>
#include <cstdint>
#include <limits>

// fallback: what a NaN gives (infinities clamp to the type's ends).
inline int64_t RoundHalfEven64(double value, int64_t fallback = 0) {
    if (std::isnan(value))
        return fallback;
    const double limit = 9.2e18;
    if (value >= limit)
        return std::numeric_limits<int64_t>::max();
    if (value <= -limit)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(std::nearbyint(value)); // default rounding: to nearest even
}

inline int RoundHalfEven(double value, int fallback = 0) {
    if (std::isnan(value))
        return fallback;
    if (value >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value <= std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(std::nearbyint(value));
}
