// The pure geometry of the selection handles: hit tests, pointer angles and handle scales.
#include "engine/show/LayerSelected.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

bool within(double a, double b, double distance) { return std::fabs(a - b) < distance; }

// A later match replaces an earlier one, so the knob wins over the handles.
struct HandleRule {
    int code;
    double dx, dy; // offset added to the turned pointer
    int anchorX;   // 0 X0, 1 XM, 2 X1
    int anchorY;   // 0 Y0, 1 YM, 2 Y1
};

constexpr HandleRule handleRules[] = {
    {hcScaleTopLeft, -5, -5, 0, 0},   {hcScaleTopRight, 5, -5, 2, 0},
    {hcScaleBottomLeft, -5, 5, 0, 2}, {hcScaleBottomRight, 5, 5, 2, 2},
    {hcScaleTop, 0, -5, 1, 0},        {hcScaleBottom, 0, 5, 1, 2},
    {hcScaleLeft, -5, 0, 0, 1},       {hcScaleRight, 5, 0, 2, 1},
};

} // namespace

double TLayerSelected::KnobY(double boxTop, int screenTop, int screenHeight) {
    constexpr double knobRadius = 7.5;
    const double stalk = 0.1 * screenHeight;
    if (boxTop - stalk - knobRadius >= screenTop)
        return boxTop - stalk;
    return std::max(boxTop, double(screenTop)) + stalk;
}

double TLayerSelected::getAngle(double asinRad, double acosRad) {
    double ratio;
    if (acosRad == 0)
        ratio = asinRad > 0 ? HUGE_VAL : (asinRad < 0 ? -HUGE_VAL : 0.0);
    else
        ratio = asinRad / acosRad;
    double a = std::atan(ratio);
    return acosRad >= 0 ? a : a - std::numbers::pi;
}

int TLayerSelected::HitTestBoxes(const THandleBox *boxes, int boxCount, int selectedCount,
                                 double centerPosX, double centerPosY, double rotateAngleDeg,
                                 int screenTop, int screenHeight, double x, double y) {
    if (boxCount <= 0)
        return hcNone;
    const THandleBox &first = boxes[0];
    const double X0 = first.minX, X1 = first.maxX, Y0 = first.minY, Y1 = first.maxY;
    double a = (X0 + X1) / 2, b = (Y0 + Y1) / 2;
    if (selectedCount > 0) {
        a = X0 + centerPosX * (X1 - X0);
        b = Y0 + centerPosY * (Y1 - Y0);
    }
    const double theta = -rotateAngleDeg * std::numbers::pi / 180;
    const double px = a + std::cos(theta) * (x - a) - std::sin(theta) * (y - b);
    const double py = b + std::sin(theta) * (x - a) + std::cos(theta) * (y - b);

    int code = hcNone;
    for (int i = 0; i < boxCount; ++i) {
        const THandleBox &box = boxes[i];
        if (box.minX < px && px < box.maxX && box.minY < py && py < box.maxY)
            code = hcMove;
    }
    if (selectedCount != 1)
        return code;

    const double xs[3] = {X0, (X0 + X1) / 2, X1};
    const double ys[3] = {Y0, (Y0 + Y1) / 2, Y1};
    for (const HandleRule &rule : handleRules) {
        if (within(px + rule.dx, xs[rule.anchorX], 8) && within(py + rule.dy, ys[rule.anchorY], 8))
            code = rule.code;
    }
    if (within(px, xs[1], 12) && within(py, KnobY(Y0, screenTop, screenHeight), 12))
        code = hcRotate;
    return code;
}

void TLayerSelected::ApplyHandleScale(int state, double u, double v, bool saveProportion,
                                      double beginScaleX, double beginScaleY, double &scaleX,
                                      double &scaleY) {
    // Per handle: the weights of u and v in the drag along it, and whether it is a corner (always
    // scales both axes) or an edge (one axis unless the layer keeps its proportions).
    struct ScaleRule {
        double wu, wv;
        bool corner;
        bool axisY;
    };
    static constexpr ScaleRule rules[] = {
        {-0.5, -0.5, true, false}, // 2 top-left
        {0.5, -0.5, true, false},  // 3 top-right
        {-0.5, 0.5, true, false},  // 4 bottom-left
        {0.5, 0.5, true, false},   // 5 bottom-right
        {0, -1, false, true},      // 6 top
        {0, 1, false, true},       // 7 bottom
        {-1, 0, false, false},     // 8 left
        {1, 0, false, false},      // 9 right
    };
    if (state < hcScaleTopLeft || state > hcScaleRight)
        return;
    const ScaleRule &rule = rules[state - hcScaleTopLeft];
    const double E = rule.wu * u + rule.wv * v;
    if (rule.corner || saveProportion) {
        if (E > -1) {
            scaleY = (E + 1) * beginScaleY;
            scaleX = (E + 1) * beginScaleX;
        }
        return;
    }
    if (1 + E <= 0)
        return;
    if (rule.axisY)
        scaleY = beginScaleY * (1 + E);
    else
        scaleX = beginScaleX * (1 + E);
}
