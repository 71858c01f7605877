#include "engine/LayerSelected.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// One layer's box 100..300 by 200..300 in window pixels, a viewport 600 high: the knob stands
// 60 pixels above the top edge, at (200, 140).
const THandleBox box{100, 200, 300, 300};
constexpr int screenHeight = 600;

int hitOne(double x, double y, double angle = 0, int selected = 1) {
    return TLayerSelected::HitTestBoxes(&box, 1, selected, 0.5, 0.5, angle, screenHeight, x, y);
}

TEST(LayerSelectedHitTest, HandlesOfASingleLayer) {
    struct Case {
        double x, y;
        int code;
    };
    const Case cases[] = {
        {200, 250, hcMove},             // inside
        {105, 205, hcScaleTopLeft},     // centre of the top-left square
        {295, 205, hcScaleTopRight},    //
        {105, 295, hcScaleBottomLeft},  //
        {295, 295, hcScaleBottomRight}, //
        {200, 205, hcScaleTop},         // top edge square
        {200, 295, hcScaleBottom},      //
        {105, 250, hcScaleLeft},        //
        {295, 250, hcScaleRight},       //
        {200, 140, hcRotate},           // the knob lies outside the box
        {211, 151, hcRotate},           // within 12 of it
        {200, 128, hcNone},             // 12 above the knob: outside
        {50, 250, hcNone},              // beside the box
        {100, 250, hcScaleLeft},        // on the edge itself: the handle, not the box
    };
    for (const Case &c : cases)
        EXPECT_EQ(hitOne(c.x, c.y), c.code) << c.x << "," << c.y;
}

TEST(LayerSelectedHitTest, SeveralLayersOnlyMove) {
    const THandleBox boxes[2] = {box, {400, 400, 500, 500}};
    auto hit = [&](double x, double y) {
        return TLayerSelected::HitTestBoxes(boxes, 2, 2, 0.5, 0.5, 0, screenHeight, x, y);
    };
    EXPECT_EQ(hit(105, 205), hcMove); // a corner square of a single layer
    EXPECT_EQ(hit(450, 450), hcMove); // the second box
    EXPECT_EQ(hit(200, 140), hcNone); // no knob
}

TEST(LayerSelectedHitTest, RotatedLayerIsHitInItsOwnAxes) {
    // Turned by 90 degrees about its centre (200, 250): the box now spans 150..250 by 150..350,
    // and its left edge lies at the top.
    EXPECT_EQ(hitOne(200, 180, 90), hcMove);
    EXPECT_EQ(hitOne(200, 160, 90), hcScaleLeft);
    EXPECT_EQ(hitOne(120, 250, 0), hcMove);
    EXPECT_EQ(hitOne(120, 250, 90), hcNone);
    // The knob turns with the layer: from above the top edge to the right of the box.
    EXPECT_EQ(hitOne(310, 250, 90), hcRotate);
}

TEST(LayerSelectedHitTest, NoBoxesNoHit) {
    EXPECT_EQ(TLayerSelected::HitTestBoxes(&box, 0, 1, 0.5, 0.5, 0, screenHeight, 200, 250),
              hcNone);
}

TEST(LayerSelectedAngle, QuadrantsOfGetAngle) {
    const double pi = std::numbers::pi;
    EXPECT_NEAR(TLayerSelected::getAngle(0, 1), 0, 1e-12);
    EXPECT_NEAR(TLayerSelected::getAngle(1, 1), pi / 4, 1e-12);
    EXPECT_NEAR(TLayerSelected::getAngle(1, -1), -pi / 4 - pi, 1e-12);
    EXPECT_NEAR(TLayerSelected::getAngle(1, 0), pi / 2, 1e-12);
    EXPECT_NEAR(TLayerSelected::getAngle(-1, 0), -pi / 2, 1e-12);
    EXPECT_FALSE(std::isnan(TLayerSelected::getAngle(0, 0)));
}

TEST(LayerSelectedScale, HandleScales) {
    struct Case {
        int state;
        double u, v;
        bool keep;
        double sx, sy; // expected, from begin scales 1 and 2
    };
    const Case cases[] = {
        {hcScaleRight, 1, 0, false, 2, 2},           // right edge by half the width: double width
        {hcScaleLeft, 1, 0, false, 0.0 + 1, 2},      // left edge dragged inward to nothing: kept
        {hcScaleLeft, -0.5, 0, false, 1.5, 2},       // left edge outward
        {hcScaleBottom, 0, 0.5, false, 1, 3},        //
        {hcScaleTop, 0, 0.5, false, 1, 1},           // top edge downward shrinks
        {hcScaleRight, 1, 0, true, 2, 4},            // proportions kept: both axes
        {hcScaleBottomRight, 1, 1, false, 2, 4},     // corner: mean of the two drags
        {hcScaleTopLeft, 1, 1, false, 1, 2},         // collapsing corner: factor -1 is not applied
        {hcScaleTopLeft, -0.5, -0.5, false, 1.5, 3}, //
        {hcMove, 1, 1, false, 1, 2},                 // not a scale handle
    };
    for (const Case &c : cases) {
        double sx = 1, sy = 2; // the layer's present scale
        TLayerSelected::ApplyHandleScale(c.state, c.u, c.v, c.keep, 1, 2, sx, sy);
        EXPECT_DOUBLE_EQ(sx, c.sx) << c.state << " " << c.u << " " << c.v;
        EXPECT_DOUBLE_EQ(sy, c.sy) << c.state << " " << c.u << " " << c.v;
    }
}

} // namespace
