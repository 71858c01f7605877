/*
 * Converts and scales numbers with a defined result for every input, and draws random numbers from
 * one shared seed. The four conversions round first and then pass through clampToInt; the random
 * functions all advance the seed through nextRandom.
 */
#include "engine/base/Numbers.h"

#include <atomic>
#include <cmath>
#include <limits>

namespace {

template <typename Int> Int clampToInt(double value) {
    // NaN fails both range comparisons below and would reach the cast, which is undefined for it,
    // so it is caught first.
    if (std::isnan(value))
        return 0;
    // The limits as doubles: max() + 1 is exact for both widths, max() itself may not be.
    constexpr double upper = -static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double lower = static_cast<double>(std::numeric_limits<Int>::min());
    if (value >= upper)
        return std::numeric_limits<Int>::max();
    if (value < lower)
        return std::numeric_limits<Int>::min();
    return static_cast<Int>(value);
}

std::atomic<uint32_t> randSeed{0};

uint32_t nextRandom() {
    uint32_t current = randSeed.load(std::memory_order_relaxed);
    uint32_t next;
    // A failed exchange reloads current, so the step is recomputed and no two callers consume the
    // same one.
    do {
        next = current * 0x08088405u + 1u;
    } while (!randSeed.compare_exchange_weak(current, next, std::memory_order_relaxed));
    return next;
}

} // namespace

int Round(double value) { return clampToInt<int>(std::nearbyint(value)); }
int64_t Round64(double value) { return clampToInt<int64_t>(std::nearbyint(value)); }
int Trunc(double value) { return clampToInt<int>(std::trunc(value)); }
int64_t Trunc64(double value) { return clampToInt<int64_t>(std::trunc(value)); }

int MulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    int64_t product = static_cast<int64_t>(a) * b;
    int64_t half = (c < 0 ? -static_cast<int64_t>(c) : c) / 2;
    // Round half away from zero: move the product away from zero by half the divisor.
    bool negative = (product < 0) != (c < 0);
    int64_t absProduct = product < 0 ? -product : product;
    int64_t absDivisor = c < 0 ? -static_cast<int64_t>(c) : c;
    // Adding half the divisor before the division rounds to nearest: 5 * 1 / 2 becomes (5 + 1) / 2
    // = 3, and -5 gives -3.
    int64_t magnitude = (absProduct + half) / absDivisor;
    if (magnitude > std::numeric_limits<int>::max())
        return -1;
    return static_cast<int>(negative ? -magnitude : magnitude);
}

int NextPowerOfTwo(int value) {
    int result = 1;
    while (result < value) {
        // Doubling 2^30 would overflow int, so values above 2^30 give 0.
        if (result > (1 << 29))
            return 0;
        result *= 2;
    }
    return result;
}

void RandSeed(uint32_t seed) { randSeed.store(seed, std::memory_order_relaxed); }

int Random(int range) {
    if (range <= 0)
        return 0;
    // Scales the draw by its high bits instead of taking a remainder: a draw of 2^31 with range 10
    // gives 5. A draw is below 2^32, so the result stays below range.
    return static_cast<int>((static_cast<uint64_t>(nextRandom()) * static_cast<uint32_t>(range)) >>
                            32);
}

double RandomFloat() { return nextRandom() / 4294967296.0; }

double R(double a, double b) { return a + Random(Trunc((b - a) * 1000)) / 1000.0; }
