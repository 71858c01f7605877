/*
 * Turns a frame's eased progress into matrices for the two live slides. transitionPose looks up
 * the direction's axis and sign, then hands over to the helper for the drawing, and the helper
 * builds its matrices from the column-major primitives below. No state is kept between calls, so a
 * frame depends on its arguments alone. The last three functions are separate scalar curves: raw
 * progress from slide time, progress within a background half, and the render scale of the blur.
 */
#include "engine/transitions/TransitionTransforms.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using Dir = TTransitionDirection;

// Per direction: which screen axis the kind works along and its sign. Left and Up run towards the
// low edge; Right and Down towards the high one.
struct DirectionRow {
    Dir direction;
    bool alongY;
    double sign;
};
constexpr DirectionRow kDirections[] = {
    {Dir::Left, false, -1}, {Dir::Right, false, 1}, {Dir::Up, true, -1}, {Dir::Down, true, 1}};

// Null for a direction without a row, such as None; transitionPose answers that with the identity
// pose.
const DirectionRow *directionRow(Dir direction) {
    for (const auto &row : kDirections)
        if (row.direction == direction)
            return &row;
    return nullptr;
}

// Applies m as if (x, y, z) were the origin. The rightmost translation acts first, so points on
// the line through it stay put under a scale.
TMatrix4 aboutLine(double x, double y, double z, const TMatrix4 &m) {
    return multiply(translationMatrix(x, y, z), multiply(m, translationMatrix(-x, -y, -z)));
}

// Scale along one axis about a fixed edge line.
TMatrix4 squeezeAbout(bool alongY, double edge, double scale) {
    if (alongY)
        return aboutLine(0, edge, 0, scalingMatrix(1, scale, 1));
    return aboutLine(edge, 0, 0, scalingMatrix(scale, 1, 1));
}

TMatrix4 shiftAlong(bool alongY, double by) {
    return alongY ? translationMatrix(0, by, 0) : translationMatrix(by, 0, 0);
}

// Both scales add up to 1, so the slides share one moving edge without gap or overlap. Left over x
// 0..800 at p = 0.25: outgoing covers 0..600, incoming 600..800.
TTransitionPose squeeze(const DirectionRow &row, double p, const TTransitionArea &a) {
    // Left/Up: the outgoing slide shrinks towards the low edge, the incoming grows from the high.
    double low = row.alongY ? a.minY : a.minX;
    double high = row.alongY ? a.maxY : a.maxX;
    bool towardsLow = row.sign < 0;
    TTransitionPose pose;
    pose.outgoing = squeezeAbout(row.alongY, towardsLow ? low : high, 1 - p);
    pose.incoming = squeezeAbout(row.alongY, towardsLow ? high : low, p);
    return pose;
}

// The two shifts stay exactly one screen size apart, so the slides touch throughout. Left with
// width 800 at p = 0.25: outgoing moves by -200, incoming by +600.
TTransitionPose push(const DirectionRow &row, double p, const TTransitionArea &a) {
    double size = row.alongY ? a.height() : a.width();
    TTransitionPose pose;
    pose.outgoing = shiftAlong(row.alongY, row.sign * size * p);
    pose.incoming = shiftAlong(row.alongY, -row.sign * size * (1 - p));
    return pose;
}

// Turn sign of the drum and flip: Left and Down turn positively.
double turnSign(Dir direction) {
    // Not interchangeable with DirectionRow::sign: the two agree for Up and Down but are opposite
    // for Left and Right.
    return direction == Dir::Left || direction == Dir::Down ? 1.0 : -1.0;
}

TTransitionPose drum(const DirectionRow &row, double p, const TTransitionArea &a,
                     const TTransition3DSizes &s) {
    // Up and down drums turn about the x axis, left and right about y.
    double r = row.alongY ? s.drumRadiusY : s.drumRadius;
    // Rises linearly to drumRadiusZ at p = 0.5 and falls back to 0. It is added only to the outer
    // translation in place, so the whole drum shifts while its axis stays r from the slides.
    double bounce = row.alongY ? 0 : (p < 0.5 ? 2 * p : 2 - 2 * p) * s.drumRadiusZ;
    double ax = row.alongY ? 1 : 0, ay = row.alongY ? 0 : 1;
    double sign = turnSign(row.direction);
    auto place = [&](double angle) {
        return multiply(translationMatrix(a.centerX, a.centerY, a.centerZ + r + bounce),
                        multiply(rotationMatrix(angle, ax, ay, 0),
                                 translationMatrix(-a.centerX, -a.centerY, -a.centerZ - r)));
    };
    TTransitionPose pose;
    // The slides stay drumAngle apart and incoming ends at angle 0. Left with 35 degrees at p =
    // 0.25: outgoing is at 8.75, incoming at -26.25.
    pose.outgoing = place(sign * p * s.drumAngle);
    pose.incoming = place(sign * (p * s.drumAngle - s.drumAngle));
    pose.incomingFirst = p < 0.5;
    return pose;
}

TTransitionPose flip(const DirectionRow &row, double p, const TTransitionArea &a) {
    double span = row.alongY ? a.height() : a.width();
    double ax = row.alongY ? 1 : 0, ay = row.alongY ? 0 : 1;
    double sign = turnSign(row.direction);
    bool firstHalf = p < 0.5;
    double depth = firstHalf ? span * p : span * (1 - p);
    // The slides swap at 90 degrees, when they are edge-on. Incoming starts from the opposite
    // quarter turn and comes back to 0, so it ends unmirrored; continuing to 180 would show its
    // back.
    double angle = firstHalf ? sign * p * 180 : -sign * (1 - p) * 180;
    TMatrix4 m = multiply(translationMatrix(a.centerX, a.centerY, a.centerZ + depth),
                          multiply(rotationMatrix(angle, ax, ay, 0),
                                   translationMatrix(-a.centerX, -a.centerY, -a.centerZ)));
    TTransitionPose pose;
    pose.drawOutgoing = firstHalf;
    pose.drawIncoming = !firstHalf;
    (firstHalf ? pose.outgoing : pose.incoming) = m;
    return pose;
}

// Pure translations, so the slides never turn. They sit half a circle apart: Right with radius 10
// at p = 0.5 puts outgoing at +10 and incoming at -10, both at depth 10.
TTransitionPose circularMove(const DirectionRow &row, double p, const TTransition3DSizes &s) {
    double radius = row.alongY ? s.moveRadiusY : s.moveRadius;
    auto place = [&](double theta) {
        double along = radius * std::sin(theta);
        double depth = radius * (1 - std::cos(theta));
        return row.alongY ? translationMatrix(0, along, depth) : translationMatrix(along, 0, depth);
    };
    constexpr double pi = std::numbers::pi;
    TTransitionPose pose;
    pose.outgoing = place(row.sign * pi * p);
    pose.incoming = place(row.sign * (pi * p - pi));
    pose.incomingFirst = p < 0.5;
    return pose;
}

} // namespace

TMatrix4 identityMatrix() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

TMatrix4 translationMatrix(double x, double y, double z) {
    TMatrix4 m = identityMatrix();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

TMatrix4 scalingMatrix(double x, double y, double z) {
    TMatrix4 m = identityMatrix();
    m[0] = x;
    m[5] = y;
    m[10] = z;
    return m;
}

TMatrix4 rotationMatrix(double angleDegrees, double x, double y, double z) {
    double len = std::sqrt(x * x + y * y + z * z);
    if (len == 0)
        return identityMatrix();
    x /= len;
    y /= len;
    z /= len;
    double a = angleDegrees * std::numbers::pi / 180;
    double c = std::cos(a), s = std::sin(a), t = 1 - c;
    // Written column by column, so each group of four here is a column, not a row.
    return {t * x * x + c,
            t * x * y + s * z,
            t * x * z - s * y,
            0,
            t * x * y - s * z,
            t * y * y + c,
            t * y * z + s * x,
            0,
            t * x * z + s * y,
            t * y * z - s * x,
            t * z * z + c,
            0,
            0,
            0,
            0,
            1};
}

TMatrix4 multiply(const TMatrix4 &a, const TMatrix4 &b) {
    TMatrix4 r{};
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[k * 4 + row] * b[col * 4 + k];
            r[col * 4 + row] = sum;
        }
    return r;
}

TVector3 transformPoint(const TMatrix4 &m, const TVector3 &p) {
    double x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    double y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    double z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    double w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    // A w of 0 has no finite point, so the coordinates are then left undivided.
    if (w != 0 && w != 1) {
        x /= w;
        y /= w;
        z /= w;
    }
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

// For example, radius 15 on 1920 x 1080 gives 8.4375. The product is already a double, so the
// division loses no fraction.
double verticalRadius(double radius, int screenWidth, int screenHeight) {
    if (screenWidth <= 0)
        return radius;
    return screenHeight * radius / screenWidth;
}

TTransitionPose transitionPose(TTransitionDrawing drawing, TTransitionDirection direction, double p,
                               const TTransitionArea &area, const TTransition3DSizes &sizes) {
    const DirectionRow *row = directionRow(direction);
    if (!row)
        return {};
    switch (drawing) {
    case TTransitionDrawing::Squeeze:
        return squeeze(*row, p, area);
    case TTransitionDrawing::Push:
        return push(*row, p, area);
    case TTransitionDrawing::Drum:
        return drum(*row, p, area, sizes);
    case TTransitionDrawing::Flip:
        return flip(*row, p, area);
    case TTransitionDrawing::CircularMove:
        return circularMove(*row, p, sizes);
    default:
        return {};
    }
}

std::optional<double> transitionRawProgress(double t, double L, double A) {
    // The negated comparisons also reject NaN, and a zero A never reaches the division. With L =
    // 10 and A = 2, t = 9 gives 0.5; a t past L gives more than 1, as nothing is clamped.
    if (!(t > L - A) || !(A > 0))
        return std::nullopt;
    return (t - L + A) / A;
}

// p = 0.25 gives 0.5 of the first half; p = 0.5 already starts the second half at 0.
TBackgroundHalf backgroundHalf(double p) {
    if (p < 0.5)
        return {2 * p, true};
    return {(p - 0.5) * 2, false};
}

// Both branches meet at 0.1 for p = 0.5, so the size does not jump. The max keeps a slightly
// negative p out of the square root.
double blurRenderScale(double p) {
    if (p < 0.5)
        return 1 - 0.9 * std::sqrt(std::max(0.0, 2 * p));
    return 0.9 * (p * p - 0.25) / 0.75 + 0.1;
}
