/*
 * Box, vector and intersection arithmetic for the engine's float value types. Products and roots
 * are computed in double and narrowed to float when stored, which limits rounding loss. The
 * functions share no state; results go out by return value or through reference parameters, some
 * of which may be the input itself.
 */
#include "engine/base/Vectors.h"

#include <cmath>
#include <numbers>

// The corners are deliberately inverted, so the first point with coordinates inside
// -100000..100000 becomes both min and max.
void TAABB2::clear() {
    min = {100000, 100000};
    max = {-100000, -100000};
}

void TAABB2::Copy(const TAABB2 &el) {
    min = el.min;
    max = el.max;
}

void TAABB2::expandBy(const TVector3 &aPoint) { expandBy(aPoint.x, aPoint.y); }
void TAABB2::expandBy(const TVector2 &aPoint) { expandBy(aPoint.x, aPoint.y); }

void TAABB2::expandBy(float x, float y) {
    // Four independent tests: the first point of an empty box moves both corners.
    if (x > max.x)
        max.x = x;
    if (y > max.y)
        max.y = y;
    if (x < min.x)
        min.x = x;
    if (y < min.y)
        min.y = y;
}

bool TAABB2::contains(double aPointX, double aPointY) const {
    // Edges count as inside; a cleared box contains nothing because its min exceeds its max.
    return min.x <= aPointX && aPointX <= max.x && min.y <= aPointY && aPointY <= max.y;
}

TVector3 TAABB2::Corner(int I) const {
    TVector2 c = Corner2(I);
    return {c.x, c.y, 0};
}

TVector2 TAABB2::Corner2(int I) const {
    // Corners 0 to 3 run top-left, top-right, bottom-left, bottom-right, so they do not follow the
    // outline in order.
    return {(I % 2 == 0) ? min.x : max.x, (I / 2 == 0) ? min.y : max.y};
}

double Vec2Dot(const TVector2 &a, const TVector2 &b) {
    return double(a.x) * b.x + double(a.y) * b.y;
}

double Vec3Dot(const TVector3 &a, const TVector3 &b) {
    return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
}

void Vec3Cross(const TVector3 &a, const TVector3 &b, TVector3 &r) {
    // Built in a local first, so r may be the same object as a or b.
    TVector3 out{float(double(a.y) * b.z - double(a.z) * b.y),
                 float(double(a.z) * b.x - double(a.x) * b.z),
                 float(double(a.x) * b.y - double(a.y) * b.x)};
    r = out;
}

void Vec2Normal(float &x, float &y, float dx, float dy, float len) {
    double scale = double(len) / std::sqrt(double(dx) * dx + double(dy) * dy);
    x = float(dy * scale);
    y = float(-dx * scale);
}

// Only the sign of c is used, to pick the half circle. For s = 0.5 and negative c the result is pi
// - pi/6 = 5pi/6; s = 0 with negative c gives -pi.
double AngleFromSinCos(double s, double c) {
    if (c >= 0)
        return std::asin(s);
    if (s > 0)
        return std::numbers::pi - std::asin(s);
    return -std::numbers::pi - std::asin(s);
}

// Normalises v in place as well as writing r, so the caller's v changes.
void Vec2Normalize(TVector2 &v, TVector2 &r) {
    double len = std::sqrt(double(v.x) * v.x + double(v.y) * v.y);
    v.x = float(v.x / len);
    v.y = float(v.y / len);
    r = v;
}

float Vec2Length(const TVector2 &v) {
    return float(std::sqrt(double(v.x) * v.x + double(v.y) * v.y));
}

void Vec3Normalize(TVector3 &v) {
    double len = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
    v = {float(v.x / len), float(v.y / len), float(v.z / len)};
}

float Vec3Length(const TVector3 &v) {
    return float(std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z));
}

void Vec3Transform(const TVector3 &p, const double (&m)[16], TVector3 &r) {
    TVector3 out;
    float *component[3] = {&out.x, &out.y, &out.z};
    for (int i = 0; i < 3; ++i)
        *component[i] = float(p.x * m[i] + p.y * m[4 + i] + p.z * m[8 + i] + m[12 + i]);
    r = out;
}

bool IntersectLines2D(const TLine2D &l1, const TLine2D &l2, TVector2 &point) {
    // Cramer's rule for the two line equations. The determinant grows with the direction lengths,
    // so the parallel limit depends on them too.
    double det = double(l1.dx) * -l2.dy - double(-l2.dx) * l1.dy;
    if (std::fabs(det) < 0.001)
        return false;
    double t =
        (double(-l2.dy) * (double(l2.x) - l1.x) - double(-l2.dx) * (double(l2.y) - l1.y)) / det;
    point = {float(l1.x + l1.dx * t), float(l1.y + l1.dy * t)};
    return true;
}

bool IntersectRaySegment2D(const TLine2D &ray, const TVector2 &a, const TVector2 &b,
                           TVector2 &point) {
    double ex = double(b.x) - a.x, ey = double(b.y) - a.y;
    double length = std::sqrt(ex * ex + ey * ey);
    // With a unit segment direction, s is the distance from a and can be compared with length.
    double ux = ex / length, uy = ey / length;
    double det = double(ray.dx) * -uy - (-ux) * ray.dy;
    if (std::fabs(det) < 0.001)
        return false;
    double cx = double(a.x) - ray.x, cy = double(a.y) - ray.y;
    double t = (cx * -uy - (-ux) * cy) / det;
    double s = (double(ray.dx) * cy - cx * ray.dy) / det;
    // Rejects hits behind the ray's start or beyond either segment end. A ray from (0,0) along
    // (1,0) meets (2,-1)-(2,1) at t = 2, s = 1, giving (2,0).
    if (t < 0 || s > length || s < 0)
        return false;
    point = {float(a.x + ux * s), float(a.y + uy * s)};
    return true;
}
