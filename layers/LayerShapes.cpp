/*
 * Computes the outlines of four shapes and turns them into layer meshes. The shared createGeometry
 * asks the virtual outline() for its points, hands the same points to buildRings twice and then
 * places the result in the pools. Each outline starts at angle 0, the point of smallest y, and
 * turns towards positive x. Texture coordinates are fractions of the shape's box scaled by the
 * layer's w, h, wm and hm.
 */
#include "layers/LayerShapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

// NaN and infinity fail as well as zero and negatives, because the outlines divide by these sizes.
bool positiveSize(double value) { return std::isfinite(value) && value > 0; }

// A point of the outline; (fx, fy) is its place in the shape's box as fractions 0..1.
TCustomVertex shapePoint(const TLayer &layer, const TVector3 &color, double x, double y, double fx,
                         double fy) {
    TCustomVertex v{};
    v.position = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(layer.z)};
    v.normal = {0, 0, -1};
    v.texCoord = {static_cast<float>(fx * layer.w), static_cast<float>(fy * layer.h)};
    v.texCoord2 = {static_cast<float>(fx * layer.wm), static_cast<float>(fy * layer.hm)};
    v.color = {color.x, color.y, color.z, 1};
    return v;
}

// A point of a shape inscribed in the circle of radius R about the origin.
TCustomVertex circlePoint(const TLayer &layer, const TVector3 &color, double x, double y,
                          double R) {
    // The box is that of the whole circle, 2R wide: x = -R gives 0 and x = R gives 1. The
    // triangle's two corners at y = R/2 therefore get 0.75, and the last quarter of the texture's
    // height is not used.
    return shapePoint(layer, color, x, y, (x + R) / (2 * R), (y + R) / (2 * R));
}

} // namespace

TLayerShape::TLayerShape() { mSaveProportion = false; }

void TLayerShape::createGeometry(bool aFirstLoad) {
    init(aFirstLoad);
    const std::vector<TCustomVertex> points = outline();
    buildRings(points, points);
    placeInPools();
    mWasCreate = true;
    mUpdateAfterCreate = {true, true};
}

TLayerRectangle::TLayerRectangle() {
    name = "rectangle";
    numPoints = 100;
    radius1 = 1.0;
    radius2 = 0.6;
    radius3 = 0.044;
}

std::unique_ptr<TLayer> TLayerRectangle::Allocate() const {
    return std::make_unique<TLayerRectangle>();
}

std::vector<TCustomVertex> TLayerRectangle::outline() const {
    const int n = numPoints;
    const double W = radius1, H = radius2;
    if (!positiveSize(W) || !positiveSize(H) || n < 5 || !std::isfinite(radius3))
        return {};
    // A corner cannot be rounder than the shorter side allows.
    const double r = std::clamp(radius3, 0.0, std::min(W, H) / 2);
    // Half distances between the centres of the corner arcs. For 1.0 x 0.6 and r = 0.044 they are
    // 0.456 and 0.256; at the largest r one of them is 0.
    const double dx = (W - 2 * r) / 2, dy = (H - 2 * r) / 2;
    std::vector<TCustomVertex> points;
    points.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Dividing by n - 1 makes the last angle a full 360 degrees. The last point is then (-dx,
        // -H/2) and the first (dx, -H/2), so closing the outline draws the straight side between
        // them.
        const double a = radians(i * 360.0 / (n - 1));
        double sx = -dx, sy = -dy;
        // Each quarter of the points turns about its own corner centre: with n = 100, points 0-24
        // use (dx, -dy), 25-49 (dx, dy), 50-74 (-dx, dy) and 75-99 (-dx, -dy). The jumps between
        // centres form the straight sides.
        if (i < n / 4) {
            sx = dx;
        } else if (i < n / 2) {
            sx = dx;
            sy = dy;
        } else if (i < 3 * n / 4) {
            sy = dy;
        }
        const double x = r * std::sin(a) + sx, y = -r * std::cos(a) + sy;
        points.push_back(shapePoint(*this, mColor, x, y, (W / 2 + x) / W, (H / 2 + y) / H));
    }
    return points;
}

TLayerTriangle::TLayerTriangle() {
    name = "triangle";
    numPoints = 3;
    radius1 = 1.0;
}

std::unique_ptr<TLayer> TLayerTriangle::Allocate() const {
    return std::make_unique<TLayerTriangle>();
}

std::vector<TCustomVertex> TLayerTriangle::outline() const {
    const double R = radius1;
    if (!positiveSize(R))
        return {};
    std::vector<TCustomVertex> points;
    // Always three corners, whatever numPoints says.
    for (int i = 0; i < 3; ++i) {
        const double a = radians(i * 360.0 / 3);
        points.push_back(circlePoint(*this, mColor, R * std::sin(a), -R * std::cos(a), R));
    }
    return points;
}

TLayerEllipce::TLayerEllipce() {
    name = "ellipse";
    numPoints = 100;
    radius1 = 1.0;
    radius2 = 0.8;
}

std::unique_ptr<TLayer> TLayerEllipce::Allocate() const {
    return std::make_unique<TLayerEllipce>();
}

std::vector<TCustomVertex> TLayerEllipce::outline() const {
    const double rx = radius1, ry = radius2;
    const int n = numPoints;
    if (!positiveSize(rx) || !positiveSize(ry) || n < 4)
        return {};
    std::vector<TCustomVertex> points;
    points.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // The last point falls on 360 degrees and repeats the first, so n = 4 is the smallest
        // count with three distinct points.
        const double a = radians(i * 360.0 / (n - 1));
        const double x = rx * std::sin(a), y = -ry * std::cos(a);
        points.push_back(shapePoint(*this, mColor, x, y, (x + rx) / (2 * rx), (y + ry) / (2 * ry)));
    }
    return points;
}

TLayerStar::TLayerStar() {
    name = "star";
    numPoints = 5;
    radius1 = 1.0;
    radius2 = 0.5;
}

std::unique_ptr<TLayer> TLayerStar::Allocate() const { return std::make_unique<TLayerStar>(); }

std::vector<TCustomVertex> TLayerStar::outline() const {
    const int n = numPoints;
    const double R = radius1, r = radius2;
    if (n < 3 || !positiveSize(R) || !positiveSize(r))
        return {};
    std::vector<TCustomVertex> points;
    points.reserve(2 * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double a = radians(i * 360.0 / n);
        // Inner points lie halfway between tips: with 5 tips at 0, 72, 144 degrees and so on, they
        // stand at 36, 108 and onwards.
        const double d = radians(360.0 / (2 * n) + i * 360.0 / n);
        points.push_back(circlePoint(*this, mColor, R * std::sin(a), -R * std::cos(a), R));
        // R, not r, is passed as the circle, so inner points and tips share one texture box.
        points.push_back(circlePoint(*this, mColor, r * std::sin(d), -r * std::cos(d), R));
    }
    return points;
}
