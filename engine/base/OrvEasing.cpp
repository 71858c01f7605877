/*
 * Turns a moment within a time span into an eased value or an eased point on a path. Both
 * CallValue methods answer times outside the span with the end points, and otherwise let
 * easedFraction work out the run, its direction and the curve's result. The scalar version blends
 * two values with that result; the position version feeds it to geometry that Init has cached for
 * a pair of points, so Init must run first. Some curves leave the range 0 to 1, and the blends and
 * paths then extrapolate.
 */
#include "engine/base/OrvEasing.h"

#include "engine/base/Numbers.h"
#include "engine/base/Vectors.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;
// This system's own constants: a softer overshoot, deeper rebounds and a slower elastic swing.
constexpr double backOvershoot = 0.7;
constexpr double bounceDepth = 1.3;
constexpr double elasticAmplitude = 1.3;
constexpr double elasticPeriod = 0.8;

using Curve = double (*)(double);

// Out on the first half of the span, In on the second, each squeezed into half the height.
template <Curve In, Curve Out> double outIn(double t) {
    // The halves join at 0.5 because Out ends at 1 and In begins at 0. With the cubic pair, t =
    // 0.25 gives cubicOut(0.5) / 2 = 0.875 / 2 = 0.4375.
    if (t < 0.5)
        return Out(2 * t) / 2;
    return In(2 * t - 1) / 2 + 0.5;
}

double linear(double t) { return t; }

double backIn(double t) { return t * t * ((backOvershoot + 1) * t - backOvershoot); }
double backOut(double t) {
    const double u = t - 1;
    return u * u * ((backOvershoot + 1) * u + backOvershoot) + 1;
}
double backInOut(double t) {
    // Each half is drawn at half height, which would halve the overshoot too; the larger s makes
    // up for it. Both formulas give 0.5 at v = 1 whatever s is, so the halves join.
    const double s = 1.525 * backOvershoot;
    const double v = 2 * t;
    if (v < 1)
        return 0.5 * v * v * ((s + 1) * v - s);
    const double w = v - 2;
    return 0.5 * (w * w * ((s + 1) * w + s) + 2);
}

// The first arc is scaled by the end value c, the rebounds by the bounce depth.
double bounceCore(double t, double c) {
    if (t == 1)
        return c;
    if (t < 1 / 2.75)
        return c * 7.5625 * t * t;
    // Each rebound is a parabola that starts and ends at c and is lowest at dt = 0. With c = 1 and
    // top = 0.75 it drops to 1 - 1.3 * 0.25 = 0.675; the next two drop to about 0.919 and 0.980.
    // The depth does not scale with c, so c = 0.5 still drops by 0.325.
    auto rebound = [c](double dt, double top) {
        return c - bounceDepth * (1 - (7.5625 * dt * dt + top));
    };
    if (t < 2 / 2.75)
        return rebound(t - 1.5 / 2.75, 0.75);
    if (t < 2.5 / 2.75)
        return rebound(t - 2.25 / 2.75, 0.9375);
    return rebound(t - 2.625 / 2.75, 0.984375);
}
// Running the core from its far end puts the small bounces first and the long arc last.
double bounceIn(double t) { return 1 - bounceCore(1 - t, 1); }
double bounceOut(double t) { return bounceCore(t, 1); }
double bounceInOut(double t) {
    if (t == 1)
        return 1;
    if (t < 0.5)
        return bounceIn(2 * t) / 2;
    return bounceOut(2 * t - 1) / 2 + 0.5;
}
double bounceOutIn(double t) {
    // Uses the core with an end value of 0.5 instead of outIn, which would halve the depth of the
    // rebounds as well. The second half mirrors the first, from 0.5 up to 1.
    if (t < 0.5)
        return bounceCore(2 * t, 0.5);
    return 1 - bounceCore(2 - 2 * t, 0.5);
}

// The root is NaN once t passes 1, so the circle curves rely on callers keeping t within 0 to 1.
double circIn(double t) { return 1 - std::sqrt(1 - t * t); }
double circOut(double t) { return std::sqrt(1 - (t - 1) * (t - 1)); }
double circInOut(double t) {
    const double v = 2 * t;
    if (v < 1)
        return -0.5 * (std::sqrt(1 - v * v) - 1);
    const double w = v - 2;
    return 0.5 * (std::sqrt(1 - w * w) + 1);
}

double cubicIn(double t) { return t * t * t; }
double cubicOut(double t) {
    const double u = t - 1;
    return u * u * u + 1;
}
double cubicInOut(double t) {
    const double v = 2 * t;
    if (v < 1)
        return 0.5 * v * v * v;
    const double w = v - 2;
    return 0.5 * (w * w * w + 2);
}

// The small corrections make the Expo curves meet 0 and 1 at the ends of the span.
double expoIn(double t) {
    // The formula alone misses both ends: it gives about -0.00002 at 0 and 0.999 at 1, so the
    // exact ends are returned directly.
    if (t == 0 || t == 1)
        return t;
    return std::exp2(10 * (t - 1)) - 0.001;
}
double expoOut(double t) {
    if (t == 1)
        return 1;
    return 1.001 * (1 - std::exp2(-10 * t));
}
double expoInOut(double t) {
    if (t == 0 || t == 1)
        return t;
    const double v = 2 * t;
    if (v < 1)
        return 0.5 * std::exp2(10 * (v - 1)) - 0.0005;
    return 0.50025 * (2 - std::exp2(-10 * (v - 1)));
}

double quadIn(double t) { return t * t; }
double quadOut(double t) { return -t * (t - 2); }
double quadInOut(double t) {
    const double v = 2 * t;
    if (v < 1)
        return v * v / 2;
    const double w = v - 1;
    return -0.5 * (w * (w - 2) - 1);
}

double quartIn(double t) { return t * t * t * t; }
double quartOut(double t) {
    const double u = t - 1;
    // An even power loses the sign of u, so the term is subtracted from 1 here, where cubicOut and
    // quintOut add theirs.
    return -(u * u * u * u - 1);
}
double quartInOut(double t) {
    const double v = 2 * t;
    if (v < 1)
        return 0.5 * v * v * v * v;
    const double w = v - 2;
    return -0.5 * (w * w * w * w - 2);
}

double quintIn(double t) { return t * t * t * t * t; }
double quintOut(double t) {
    const double u = t - 1;
    return u * u * u * u * u + 1;
}
double quintInOut(double t) {
    const double v = 2 * t;
    if (v < 1)
        return 0.5 * v * v * v * v * v;
    const double w = v - 2;
    return 0.5 * (w * w * w * w * w + 2);
}

double sineIn(double t) {
    // In double precision cos(pi / 2) is not exactly 0, so the end value is returned directly.
    if (t == 1)
        return 1;
    return 1 - std::cos(t * pi / 2);
}
double sineOut(double t) { return std::sin(t * pi / 2); }
double sineInOut(double t) { return -0.5 * (std::cos(pi * t) - 1); }

// Amplitude and phase shift of the elastic swing for a change of c.
void elasticShape(double c, double &amplitude, double &shift) {
    if (std::abs(c) > elasticAmplitude) {
        amplitude = c;
        shift = elasticPeriod / 4;
    } else {
        amplitude = elasticAmplitude;
        // Chosen so that amplitude * sin(shift * pi / period) equals c. The swing then cancels c
        // exactly where the curve has to meet its end value without a jump. For c = 1 the shift is
        // about 0.2235.
        shift = elasticPeriod / pi * std::asin(c / elasticAmplitude);
    }
}
// The sine advances by pi/p: one half-wave per period.
double elasticInCore(double t, double b, double c, double d) {
    // Here b is the start value, c the change and d the duration. The swing grows by powers of two
    // towards the end; at the start it is already down to about a thousandth of the amplitude, and
    // this test removes that remainder.
    if (t == 0)
        return b;
    const double tn = t / d;
    if (tn == 1)
        return b + c;
    double amplitude, shift;
    elasticShape(c, amplitude, shift);
    return -amplitude * std::exp2(10 * (tn - 1)) *
               std::sin(((tn - 1) * d - shift) * pi / elasticPeriod) +
           b;
}
double elasticOutCore(double t, double c) {
    if (t == 0)
        return 0;
    // The decaying swing is still up to a thousandth of the amplitude at t = 1, so the end value
    // is returned exactly.
    if (t == 1)
        return c;
    double amplitude, shift;
    if (elasticAmplitude < c) {
        amplitude = c;
        shift = elasticPeriod / 4;
    } else {
        amplitude = elasticAmplitude;
        shift = elasticPeriod / pi * std::asin(c / elasticAmplitude);
    }
    return amplitude * std::exp2(-10 * t) * std::sin((t - shift) * pi / elasticPeriod) + c;
}
double elasticIn(double t) { return elasticInCore(t, 0, 1, 1); }
double elasticOut(double t) { return elasticOutCore(t, 1); }
double elasticInOut(double t) {
    if (t == 0)
        return 0;
    const double v = 2 * t;
    if (v == 2)
        return 1;
    double amplitude, shift;
    elasticShape(1, amplitude, shift);
    // Measured from the middle of the span, where the swing is strongest. At w = 0 amplitude *
    // swing is -1, so both formulas below give 0.5 and the halves join.
    const double w = v - 1;
    const double swing = std::sin((w - shift) * pi / elasticPeriod);
    if (v < 1)
        return -0.5 * amplitude * std::exp2(10 * w) * swing;
    return 0.5 * amplitude * std::exp2(-10 * w) * swing + 1;
}
double elasticOutIn(double t) {
    // The first half swings around 0.5 as its end value, the second starts at 0.5 and changes by
    // another 0.5. Both keep the full elastic amplitude, which outIn would halve.
    if (t < 0.5)
        return elasticOutCore(2 * t, 0.5);
    return elasticInCore(2 * t - 1, 0.5, 0.5, 1);
}

// Half a sine from 0 to 0.5, and the blend weight between it and the straight line.
double halfSine(double t) { return std::sin(t * pi / 2 - pi / 2) / 2 + 0.5; }
// The weight is 1 up to x = 0.15, falls evenly and is 0 from x = 0.65 on.
double blendWeight(double x) { return std::clamp(1.3f - 2 * static_cast<float>(x), 0.0f, 1.0f); }

double curveIn(double t) {
    const double w = blendWeight(t);
    return halfSine(t) * w + t * (1 - w);
}
double curveOut(double t) {
    const double w = blendWeight(1 - t);
    return halfSine(t) * w + t * (1 - w);
}
double curveSine(double t) { return std::sin(pi * t - pi / 2) + 0.5; }
double curveCosine(double t) { return std::cos(pi * t - pi / 2) + 0.5; }

struct CurveEntry {
    TOrvEasingMode mode;
    Curve curve;
};

// EasingCurve indexes this table directly with the mode, so a new mode needs its entry at the same
// position here and its name at the same position in TOrvEasing::mStr. The static_assert checks
// only this table; a name missing from mStr compiles and leaves an empty string at its end.
constexpr CurveEntry curves[] = {
    {em_Linear, linear},
    {em_BackIn, backIn},
    {em_BackOut, backOut},
    {em_BackInOut, backInOut},
    {em_BackOutIn, outIn<backIn, backOut>},
    {em_BounceIn, bounceIn},
    {em_BounceOut, bounceOut},
    {em_BounceInOut, bounceInOut},
    {em_BounceOutIn, bounceOutIn},
    {em_CircIn, circIn},
    {em_CircOut, circOut},
    {em_CircInOut, circInOut},
    {em_CircOutIn, outIn<circIn, circOut>},
    {em_CubicIn, cubicIn},
    {em_CubicOut, cubicOut},
    {em_CubicInOut, cubicInOut},
    {em_CubicOutIn, outIn<cubicIn, cubicOut>},
    {em_ExpoIn, expoIn},
    {em_ExpoOut, expoOut},
    {em_ExpoInOut, expoInOut},
    {em_ExpoOutIn, outIn<expoIn, expoOut>},
    {em_QuadIn, quadIn},
    {em_QuadOut, quadOut},
    {em_QuadInOut, quadInOut},
    {em_QuadOutIn, outIn<quadIn, quadOut>},
    {em_QuartIn, quartIn},
    {em_QuartOut, quartOut},
    {em_QuartInOut, quartInOut},
    {em_QuartOutIn, outIn<quartIn, quartOut>},
    {em_QuintIn, quintIn},
    {em_QuintOut, quintOut},
    {em_QuintInOut, quintInOut},
    {em_QuintOutIn, outIn<quintIn, quintOut>},
    {em_SineIn, sineIn},
    {em_SineOut, sineOut},
    {em_SineInOut, sineInOut},
    {em_SineOutIn, outIn<sineIn, sineOut>},
    {em_ElasticIn, elasticIn},
    {em_ElasticOut, elasticOut},
    {em_ElasticInOut, elasticInOut},
    {em_ElasticOutIn, elasticOutIn},
    {em_CurveIn, curveIn},
    {em_CurveOut, curveOut},
    {em_CurveSine, curveSine},
    {em_CurveCosine, curveCosine},
};

constexpr bool curvesInOrdinalOrder() {
    for (size_t i = 0; i < std::size(curves); ++i)
        if (curves[i].mode != i)
            return false;
    return std::size(curves) == em_Number;
}
static_assert(curvesInOrdinalOrder(), "the curve table is indexed by the stored ordinal");

double clampUnit(double r) { return std::min(r, 1.0); }
// A sine computed from a chord can pass 1 by a rounding step; arcsin has no value there.
double clampSine(double s) { return std::clamp(s, -1.0, 1.0); }

} // namespace

double EasingCurve(TOrvEasingMode aMode, double t) {
    // A mode beyond the table, such as a stored number that is too large, falls back to the
    // straight line instead of reading past the end.
    if (aMode >= em_Number)
        return t;
    return curves[aMode].curve(t);
}

const std::array<std::string_view, em_Number> TOrvEasing::mStr = {
    "Linear",    "BackIn",      "BackOut",     "BackInOut",    "BackOutIn",    "BounceIn",
    "BounceOut", "BounceInOut", "BounceOutIn", "CircIn",       "CircOut",      "CircInOut",
    "CircOutIn", "CubicIn",     "CubicOut",    "CubicInOut",   "CubicOutIn",   "ExpoIn",
    "ExpoOut",   "ExpoInOut",   "ExpoOutIn",   "QuadIn",       "QuadOut",      "QuadInOut",
    "QuadOutIn", "QuartIn",     "QuartOut",    "QuartInOut",   "QuartOutIn",   "QuintIn",
    "QuintOut",  "QuintInOut",  "QuintOutIn",  "SineIn",       "SineOut",      "SineInOut",
    "SineOutIn", "ElasticIn",   "ElasticOut",  "ElasticInOut", "ElasticOutIn", "CurveIn",
    "CurveOut",  "CurveSine",   "CurveCosine",
};

const std::array<std::string_view, 2> TOrvEasing::mDirectionStr = {"Вперёд", "Колебательное"};

// Display names found by position. The entry marked as not used has to keep its place, or every
// name after it would move to another index.
const std::array<std::string_view, SizeOfKeyFrameState> TOrvEasing::mKeyFrameStr = {
    "Угол OXY",
    "Угол OYZ",
    "Угол OXZ",
    "Перемещение",
    "Перемещение(не используется)",
    "Глубина",
    "Масштаб X",
    "Масштаб Y",
    "Масштаб Z",
    "Прозрачность",
    "Прозрачность изображения",
    "Тень X",
    "Тень Y",
    "Тень Z",
    "Контур",
    "Рамка",
    "Рамка тени",
    "Цвет тени R",
    "Цвет тени G",
    "Цвет тени B",
    "Прозрачность тени",
    "Освещение Phi",
    "Освещение Theta",
    "Цвет контура R",
    "Цвет контура G",
    "Цвет контура B",
    "Позиция маски X",
    "Позиция маски Y",
    "Масштаб маски X",
    "Масштаб маски Y",
    "Цвет R",
    "Цвет G",
    "Цвет B",
    "Цвет глубины текста R",
    "Цвет глубины текста G",
    "Цвет глубины текста B",
    "Форма текста значение 1",
    "Форма текста значение 2",
};

const std::array<std::string_view, em_MovingNumber> TOrvPositionEasing::mMovingStr = {
    "Прямая", "Дуга1", "Дуга2", "Синус", "Эллипс", "Пружина"};

void TOrvEasing::Copy(const TOrvEasing &el) {
    mMode = el.mMode;
    mDirection = el.mDirection;
    mDirectionMultiNumber = el.mDirectionMultiNumber;
}

double TOrvEasing::easedFraction(TOrvEasingMode aMode, TOrvDirectionMode aDirection,
                                 int aDirectionMultiNumber, double Time, double StartTime,
                                 double EndTime, bool &backward) {
    // The arguments replace the stored settings, so the constructor's defaults or values brought
    // by Copy last only until the first call that gets this far.
    mMode = aMode;
    mDirection = aDirection;
    mDirectionMultiNumber = aDirectionMultiNumber;
    // The span must be positive. Both CallValue methods ensure that by returning early unless Time
    // lies strictly between the two ends.
    const double span = EndTime - StartTime;
    double t = (Time - StartTime) / span;
    backward = false;
    // Runs are counted in whole milliseconds; a span shorter than one runs forward once.
    const int64_t spanMs = Trunc64(span * 1000);
    if (aDirection == em_DirectionMulti && spanMs > 0) {
        const double runs = aDirectionMultiNumber * (Time - StartTime);
        // The whole part counts finished runs and the rest is the position in the current one.
        // With 5 runs over 2 s, 0.5 s after the start gives runs = 2.5, run = 2500 / 2000 = 1 and
        // t = 1.25 - 1 = 0.25, a quarter into the second run, which goes backward.
        const int64_t run = Trunc64(runs * 1000) / spanMs;
        // A span with a fraction of a millisecond starts each run a little early; keep the
        // fraction inside the run so that curves with square roots stay defined.
        t = std::clamp(runs / span - static_cast<double>(run), 0.0, 1.0);
        backward = run % 2 != 0;
    }
    return EasingCurve(aMode, t);
}

double TOrvEasing::CallValue(TOrvEasingMode aMode, TOrvDirectionMode aDirection,
                             int aDirectionMultiNumber, double Time, double StartTime,
                             double EndTime, double StartValue, double EndValue) {
    // Written as a negation so that a NaN time also gives the start value.
    if (!(Time > StartTime))
        return StartValue;
    if (Time >= EndTime)
        return EndValue;
    if (EndValue - StartValue == 0)
        return StartValue;
    bool backward;
    const double f =
        easedFraction(aMode, aDirection, aDirectionMultiNumber, Time, StartTime, EndTime, backward);
    // A backward run applies the same curve from the end value, so an In curve starts slowly there
    // too. From 0 to 10 with f = 0.2 the result is 10 - 2 = 8.
    if (backward)
        return EndValue + (StartValue - EndValue) * f;
    return StartValue + (EndValue - StartValue) * f;
}

TOrvPositionEasing::TOrvPositionEasing() {
    // An odd number of runs makes the last one go forward, so the motion leads into the end point
    // that CallValue returns from EndTime on.
    mDirection = em_DirectionMulti;
    mDirectionMultiNumber = 5;
}

void TOrvPositionEasing::Copy(const TOrvPositionEasing &el) {
    // The cached geometry travels together with mFirstInit and the settings it was built from, so
    // a copy can be evaluated at once and still knows whether Init has to rebuild.
    TOrvEasing::Copy(el);
    mMovingMode = el.mMovingMode;
    mX0 = el.mX0;
    mX1 = el.mX1;
    mY0 = el.mY0;
    mY1 = el.mY1;
    mPhi0 = el.mPhi0;
    mPhi1 = el.mPhi1;
    mPhi10 = el.mPhi10;
    mPhi11 = el.mPhi11;
    mRadius = el.mRadius;
    mSinAngle = el.mSinAngle;
    mXc = el.mXc;
    mYc = el.mYc;
    mXc1 = el.mXc1;
    mYc1 = el.mYc1;
    mFirstInit = el.mFirstInit;
    mValueAmplitude = el.mValueAmplitude;
    mValuePeriod = el.mValuePeriod;
    mValueRadius = el.mValueRadius;
    mValueEllipseDR = el.mValueEllipseDR;
    mValueOneWay = el.mValueOneWay;
}

void TOrvPositionEasing::SetMovingMode(TOrvMovingMode Mode) {
    mMovingMode = Mode;
    // Init skips its work for unchanged points, so a setting that shapes the path has to force the
    // next rebuild through this flag.
    mFirstInit = true;
}
void TOrvPositionEasing::SetRadius(double Value) {
    mValueRadius = Value;
    mFirstInit = true;
}
void TOrvPositionEasing::SetEllpiseDR(double Value) {
    mValueEllipseDR = Value;
    mFirstInit = true;
}
void TOrvPositionEasing::SetOneWay(bool Value) {
    mValueOneWay = Value;
    mFirstInit = true;
}

double TOrvPositionEasing::ellipseRatio() const {
    // The vertical radius is this many times the horizontal one. Values below 1, and NaN, count as
    // 1, because a flatter ellipse of the width chosen in buildEllipse could not reach both points
    // when they lie above one another.
    return mValueEllipseDR >= 1 ? mValueEllipseDR : 1.0;
}

void TOrvPositionEasing::Init(double x0, double y0, double x1, double y1) {
    // Meant to be called repeatedly: the trigonometry is redone only when a point or a setting has
    // changed.
    if (!mFirstInit && x0 == mX0 && y0 == mY0 && x1 == mX1 && y1 == mY1)
        return;
    mX0 = x0;
    mY0 = y0;
    mX1 = x1;
    mY1 = y1;
    mFirstInit = false;
    switch (mMovingMode) {
    case em_MovingMinArc:
    case em_MovingMaxArc:
        buildArcs();
        break;
    case em_MovingSin:
        // A vertical line has no finite slope, so its angle is given directly instead of dividing
        // by zero. The arctangent depends on the slope alone, so a line and its reverse get the
        // same angle.
        mSinAngle = x1 == x0 ? pi / 2 : std::atan((y1 - y0) / (x1 - x0));
        break;
    case em_MovingEllipse:
        buildEllipse();
        break;
    case em_MovingSpring:
        buildSpring();
        break;
    default:
        break;
    }
}

void TOrvPositionEasing::buildArcs() {
    // Finds two circles of one radius through both points, one on each side of the line between
    // them. The centre angle gamma satisfies sin(gamma) = distance / (2 * radius), so each arc
    // covers 2 * gamma: points 2 apart on a radius of 2 give gamma = 30 degrees and arcs of 60.
    const double distance = std::hypot(mX1 - mX0, mY1 - mY0);
    double radius = mValueRadius;
    if (2 * radius < distance)
        radius = distance / 2; // the circle must reach both points
    mRadius = radius;
    const double r = radius > 0 ? clampUnit(distance / (2 * radius)) : 0;
    double beta = 0, gamma = 0;
    // The points coincide. A radius of 0 keeps the path on that point and avoids dividing by r
    // below.
    if (r == 0) {
        mRadius = 0;
    } else {
        // This angle makes the end point come out right: going from beta + gamma to beta - gamma
        // moves X by 2 * radius * r * sin(beta) and Y by -2 * radius * r * cos(beta), which are
        // the required differences.
        beta = AngleFromSinCos(clampSine((mX1 - mX0) / (2 * radius * r)),
                               (mY0 - mY1) / (2 * radius * r));
        gamma = std::asin(r);
    }
    mPhi0 = beta + gamma;
    mPhi1 = beta - gamma;
    mPhi10 = beta + pi - gamma;
    mPhi11 = beta - pi + gamma;
    // The centres are worked out back from the start point, so e = 0 gives the start on either
    // arc.
    mXc = mX0 - mRadius * std::cos(mPhi0);
    mYc = mY0 - mRadius * std::sin(mPhi0);
    mXc1 = mX0 - mRadius * std::cos(mPhi10);
    mYc1 = mY0 - mRadius * std::sin(mPhi10);
    // Each arc is swept the short way.
    if (std::abs(mPhi1 - mPhi0) > 1.001 * pi) {
        mPhi0 += 2 * pi;
        if (std::abs(mPhi1 - mPhi0) > 1.001 * pi)
            mPhi0 -= 4 * pi;
    }
    // The raw sweep is 2 * gamma - 2 * pi, at least half a turn; lowering mPhi10 by a full turn in
    // total leaves +2 * gamma. The limit lies just under pi so that an exact half circle is turned
    // too. For (0, 0) to (2, 0) with radius 1 the second arc then runs from -pi to 0, opposite the
    // first, which runs from pi to 0.
    if (std::abs(mPhi11 - mPhi10) > 0.999 * pi) {
        mPhi10 += 2 * pi;
        if (std::abs(mPhi11 - mPhi10) > 1.001 * pi)
            mPhi10 -= 4 * pi;
    }
}

void TOrvPositionEasing::buildEllipse() {
    const double dx = mX0 - mX1;
    const double dy = mY0 - mY1;
    const double k = ellipseRatio();
    const double radius = std::hypot(dx, dy) / 2;
    mRadius = radius;
    // The arc construction again with Y divided by k, which turns the ellipse into a circle. The
    // horizontal radius is half the distance, so k >= 1 keeps this ratio at or below 1 apart from
    // rounding. For (0, 0) to (0, 2) with k = 2 it is sqrt(4 / 16) = 0.5, so gamma is 30 degrees.
    const double r = radius > 0 ? clampUnit(std::sqrt(dx * dx / (4 * radius * radius) +
                                                      dy * dy / (4 * radius * radius * k * k)))
                                : 0;
    double beta = 0, gamma = 0;
    if (r == 0) {
        mRadius = 0;
    } else {
        beta = AngleFromSinCos(clampSine((mX1 - mX0) / (2 * radius * r)),
                               (mY0 - mY1) / (2 * radius * k * r));
        gamma = std::asin(r);
    }
    mPhi0 = beta + gamma;
    mPhi1 = beta - gamma;
    mPhi10 = beta + pi - gamma;
    mPhi11 = beta - pi + gamma;
    mXc = mX0 - mRadius * std::cos(mPhi0);
    mYc = mY0 - mRadius * k * std::sin(mPhi0);
    mXc1 = mX0 - mRadius * std::cos(mPhi10);
    mYc1 = mY0 - mRadius * k * std::sin(mPhi10);
    if (std::abs(mPhi1 - mPhi0) > pi) {
        mPhi0 += 2 * pi;
        if (std::abs(mPhi1 - mPhi0) > pi)
            mPhi0 -= 4 * pi;
    }
    if (std::abs(mPhi11 - mPhi10) > pi) {
        mPhi10 += 2 * pi;
        if (std::abs(mPhi11 - mPhi10) > pi)
            mPhi10 -= 4 * pi;
    }
}

void TOrvPositionEasing::buildSpring() {
    // Describes the start point in polar form around the end point: half the distance and the
    // angle. Coinciding points leave the angle alone, since CallValue tests mRadius before using
    // it.
    mRadius = std::hypot(mX1 - mX0, mY1 - mY0) / 2;
    if (mRadius != 0)
        mPhi0 = AngleFromSinCos((mY0 - mY1) / (2 * mRadius), (mX0 - mX1) / (2 * mRadius));
}

void TOrvPositionEasing::arcPoint(bool firstArc, double e, double yScale, double &X,
                                  double &Y) const {
    // An e outside 0 to 1, as the back and elastic curves produce, continues along the same circle
    // or ellipse beyond the end points.
    const double phi = firstArc ? mPhi0 + (mPhi1 - mPhi0) * e : mPhi10 + (mPhi11 - mPhi10) * e;
    X = (firstArc ? mXc : mXc1) + mRadius * std::cos(phi);
    Y = (firstArc ? mYc : mYc1) + mRadius * yScale * std::sin(phi);
}

void TOrvPositionEasing::CallValue(TOrvEasingMode aMode, TOrvDirectionMode aDirection,
                                   int aDirectionMultiNumber, double Time, double StartTime,
                                   double EndTime, double &X, double &Y) {
    if (!(Time > StartTime)) {
        X = mX0;
        Y = mY0;
        return;
    }
    if (Time >= EndTime) {
        X = mX1;
        Y = mY1;
        return;
    }
    bool backward;
    double e =
        easedFraction(aMode, aDirection, aDirectionMultiNumber, Time, StartTime, EndTime, backward);
    if (backward)
        e = 1 - e;
    switch (mMovingMode) {
    case em_MovingLine:
        X = mX0 + (mX1 - mX0) * e;
        Y = mY0 + (mY1 - mY0) * e;
        break;
    case em_MovingMinArc:
        // Without one-way a backward run takes the mirrored arc, closing a lens-shaped loop.
        arcPoint(!backward || mValueOneWay, e, 1, X, Y);
        break;
    case em_MovingMaxArc:
        // Mirrors the case above: forward runs take the second arc, and backward runs take the
        // first unless one-way is set.
        arcPoint(backward && !mValueOneWay, e, 1, X, Y);
        break;
    case em_MovingSin: {
        const double lx = mX0 + (mX1 - mX0) * e;
        const double ly = mY0 + (mY1 - mY0) * e;
        const bool samePoint = mX0 == mX1 && mY0 == mY1;
        // The sideways offset is 0 at e = 1 for any period, so the wave meets the end point.
        // Coinciding points give no line to swing around and get no offset.
        const double h = samePoint ? 0 : mValueAmplitude * std::sin(mValuePeriod * (1 - e));
        X = lx - h * std::sin(mSinAngle);
        Y = ly + h * std::cos(mSinAngle);
        break;
    }
    case em_MovingEllipse:
        arcPoint(!backward, e, ellipseRatio(), X, Y);
        break;
    case em_MovingSpring: {
        if (mRadius == 0) {
            X = mX0;
            Y = mY0;
            break;
        }
        const double phi = mPhi0 + mValuePeriod * e;
        // The distance to the end point shrinks evenly while the angle turns by mValuePeriod
        // radians, which draws a spiral. From (2, 0) to (0, 0) with a period of 2 * pi, e = 0.5
        // gives half a turn at distance 1, the point (-1, 0).
        const double rho = 2 * mRadius * (1 - e);
        X = mX1 + rho * std::cos(phi);
        Y = mY1 + rho * std::sin(phi);
        break;
    }
    // An unknown path leaves X and Y as the caller passed them.
    default:
        break;
    }
}
