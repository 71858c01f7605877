// Key frames of one character, the random draw between their bounds, and interpolation.
#include "kinetra/TextAnimation.h"

#include <cmath>
#include <limits>

namespace kinetra {
namespace {

// Values within this distance count as equal.
constexpr double nearlyEqual = 0.0001;
// x or y of this size stands for a place just off the screen.
constexpr float offScreen = 100000.0f;
constexpr double finiteLimit = 3.4028234663852886e38;

// Each thread has its own generator, starting as if seeded with 1.
thread_local uint32_t randomState = 1;

// Corners at the largest float and its negative give a width of about 6.8e38, which lies outside
// the limit. NaN fails both comparisons and so counts as not finite too.
bool isFinite(double v) { return v > -finiteLimit && v < finiteLimit; }

float interp(const Interpolation &i, double d, double t0, double t1, float a, float b) {
    if (t0 >= d)
        return a;
    if (d >= t1)
        return b;
    if (b - a == 0 || std::fabs(static_cast<double>(a) - b) < nearlyEqual)
        return a;
    const double u = (d - t0) / (t1 - t0);
    if (i.kind != 1)
        return static_cast<float>(a + u * (b - a));
    // Back and forth: count runs over the segment, every odd run backwards.
    const double g = i.count * d - t0;
    const int32_t span = truncToInt((t1 - t0) * 1000);
    // Key frames closer than the run resolution act as one key frame.
    if (span == 0)
        return b;
    // From time 0 to 1 with count 3, d = 0.4 gives g = 1.2, run m = 1 and v = 0.2; the run is odd,
    // so a = 0 and b = 10 yield 8.
    const int32_t m = truncToInt(g * 1000) / span;
    const double v = g / (t1 - t0) - m;
    if (m % 2 == 0)
        return static_cast<float>(a + v * (b - a));
    return static_cast<float>(b + v * (a - b));
}

struct ScreenPlace {
    double w, h, cx, cy, screenWidth, screenHeight;
};

ScreenPlace screenPlace(const float rect[4], float screenWidth, float screenHeight) {
    double w = static_cast<double>(rect[2]) - rect[0];
    double h = static_cast<double>(rect[3]) - rect[1];
    if (!isFinite(w) || !isFinite(h))
        w = h = 0;
    return {w,
            h,
            (static_cast<double>(rect[0]) + rect[2]) / 2,
            (static_cast<double>(rect[1]) + rect[3]) / 2,
            screenWidth,
            screenHeight};
}

// Only the exact marker is replaced. With a screen 800 wide and a character 20 wide centred at
// 100, it becomes 400 + 20 - 100 = 320, and the negative one -400 - 20 - 100 = -520.
float resolveX(float x, const ScreenPlace &s) {
    if (x == offScreen)
        return static_cast<float>(s.screenWidth / 2 + s.w - s.cx);
    if (x == -offScreen)
        return static_cast<float>(-s.screenWidth / 2 - s.w - s.cx);
    return x;
}

// h keeps the sign of rect[3] - rect[1], and both h and cy enter with the opposite signs to w and
// cx in resolveX.
float resolveY(float y, const ScreenPlace &s) {
    if (y == offScreen)
        return static_cast<float>(s.screenHeight / 2 - s.h + s.cy);
    if (y == -offScreen)
        return static_cast<float>(s.h - s.screenHeight / 2 + s.cy);
    return y;
}

// Works on a copy, so the key frames keep their markers and follow a new screen size or rectangle
// at the next evaluate.
AnimationSymbol resolved(const AnimationSymbol &value, const ScreenPlace &s) {
    AnimationSymbol out = value;
    out[ParamPositionX] = resolveX(value[ParamPositionX], s);
    out[ParamPositionY] = resolveY(value[ParamPositionY], s);
    return out;
}

} // namespace

// Casting a double that does not fit in int32_t is undefined, so values out of range stop at the
// limits and NaN gives 0.
int32_t truncToInt(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483649.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int32_t nextRandom() {
    // The state wraps at 32 bits and the result is its bits 16 to 30, so 0 to 32767. The first
    // call on a thread turns 1 into 2745024 and returns 41.
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int32_t>((randomState >> 16) & 0x7FFF);
}

void drawValue(AnimationValue &keyFrame, size_t p) {
    const float lower = keyFrame._min_value[p];
    const float upper = keyFrame._max_value[p];
    keyFrame.value[p] = lower;
    if (std::fabs(static_cast<double>(lower) - upper) < nearlyEqual)
        return;
    // Bounds given the wrong way round still draw between them.
    const float low = std::fmin(lower, upper);
    const float high = std::fmax(lower, upper);
    keyFrame.value[p] = low;
    // Draws go in steps of a tenth and stop short of the upper bound: 1 to 2 gives n = 10 and
    // values from 1.0 to 1.9. Bounds less than a tenth apart give n = 0 and keep the lower one.
    const int32_t n = truncToInt((static_cast<double>(high) - low) * 10);
    if (n <= 0)
        return;
    keyFrame.value[p] = static_cast<float>(low + (nextRandom() % n) / 10.0);
}

void drawAllValues(TextAnimation &animation) {
    animation.forEachSymbol([](CAnimationSymbolGeometry &s) {
        for (AnimationValue &k : s.key_frames)
            for (size_t p = 0; p < ParamCount; ++p)
                drawValue(k, p);
    });
}

void respaceKeyFrames(std::vector<AnimationValue> &keyFrames) {
    // Spreads the times evenly from 0 to 1, replacing the old ones: three frames get 0, 0.5 and 1.
    // The n > 1 test keeps the divisor from being 0.
    const size_t n = keyFrames.size();
    if (n == 1)
        keyFrames[0]._time = 0;
    for (size_t k = 0; n > 1 && k < n; ++k)
        keyFrames[k]._time = static_cast<float>(static_cast<double>(k) / (n - 1));
}

void addKeyFrame(std::vector<AnimationValue> &keyFrames) {
    // A character left without key frames gets a fresh one.
    AnimationValue copy = keyFrames.empty() ? AnimationValue{} : keyFrames.back();
    copy._time = 0;
    keyFrames.push_back(copy);
    respaceKeyFrames(keyFrames);
}

void deleteKeyFrame(std::vector<AnimationValue> &keyFrames, size_t index) {
    if (index >= keyFrames.size())
        return;
    keyFrames.erase(keyFrames.begin() + static_cast<std::ptrdiff_t>(index));
    respaceKeyFrames(keyFrames);
}

void evaluate(CAnimationSymbolGeometry &s, double time, double beginTime, double endTime,
              const float rect[4], float screenWidth, float screenHeight) {
    const std::vector<AnimationValue> &frames = s.key_frames;
    if (frames.empty())
        return;
    const ScreenPlace place = screenPlace(rect, screenWidth, screenHeight);
    // With endTime equal to beginTime, d is infinite or NaN; NaN fails every comparison below and
    // ends at the last frame.
    const double d = (time - beginTime) / (endTime - beginTime);
    if (d < frames[0]._time || std::fabs(d - frames[0]._time) < nearlyEqual) {
        s.value = resolved(frames[0].value, place);
        return;
    }
    // The times must ascend: the first frame later than d closes the segment, and the one before
    // it opens it.
    for (size_t i = 1; i < frames.size(); ++i) {
        const double t1 = frames[i]._time;
        if (std::fabs(d - t1) < nearlyEqual) {
            s.value = resolved(frames[i].value, place);
            return;
        }
        if (!(d < t1))
            continue;
        const double t0 = frames[i - 1]._time;
        const AnimationSymbol a = resolved(frames[i - 1].value, place);
        const AnimationSymbol b = resolved(frames[i].value, place);
        for (size_t p = 0; p < ParamCount; ++p)
            s.value[p] = interp(s.interpolation[p], d, t0, t1, a[p], b[p]);
        return;
    }
    s.value = resolved(frames.back().value, place);
}

} // namespace kinetra
