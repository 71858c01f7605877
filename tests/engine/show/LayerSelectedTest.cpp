#include "engine/show/LayerSelected.h"
#include "engine/gpu/SceneCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// One layer's box 100..300 by 200..300 in window pixels, a viewport 600 high: the knob stands
// 60 pixels above the top edge, at (200, 140).
const THandleBox box{100, 200, 300, 300};
constexpr int screenHeight = 600;

int hitOne(double x, double y, double angle = 0, int selected = 1) {
    return TLayerSelected::HitTestBoxes(&box, 1, selected, 0.5, 0.5, angle, 0, screenHeight, x, y);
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
        return TLayerSelected::HitTestBoxes(boxes, 2, 2, 0.5, 0.5, 0, 0, screenHeight, x, y);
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

// A layer whose top reaches the preview's top keeps its knob inside the preview: as far below
// its top edge as it would stand above it.
TEST(LayerSelectedHitTest, TheKnobStaysInsideThePreview) {
    struct Case {
        const char *what;
        float boxTop;
        int screenTop;
        double knobY;
    };
    const Case cases[] = {
        {"room above", 200, 0, 140},
        {"top at the preview's top", 0, 0, 60},
        {"top just too near", 60, 0, 120},
        {"letterboxed preview, room above", 300, 100, 240},
        {"letterboxed preview, top at its top", 100, 100, 160},
        {"top past the preview's top", -200, 0, 60},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(TLayerSelected::KnobY(c.boxTop, c.screenTop, screenHeight), c.knobY)
            << c.what;
        const THandleBox high{100, c.boxTop, 300, c.boxTop + 400};
        EXPECT_EQ(TLayerSelected::HitTestBoxes(&high, 1, 1, 0.5, 0.5, 0, c.screenTop, screenHeight,
                                               200, c.knobY + 5),
                  hcRotate)
            << c.what;
    }
}

TEST(LayerSelectedHitTest, NoBoxesNoHit) {
    EXPECT_EQ(TLayerSelected::HitTestBoxes(&box, 0, 1, 0.5, 0.5, 0, 0, screenHeight, 200, 250),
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

#include <GL/gl.h>
#include <GL/glu.h>

#include "engine/show/Layer.h"
#include "tests/support/GLTest.h"

namespace {

// A layer 2 x 1 world units about its origin, on the plane z = -5.
class BoxLayer : public TLayer {
public:
    BoxLayer() {
        aabb.min = {-1, -0.5f};
        aabb.max = {1, 0.5f};
        update(0, 0, 1); // the current values, as the slide makes them every frame
    }
    std::unique_ptr<TLayer> Allocate() const override { return std::make_unique<BoxLayer>(); }
    bool wasLoad(double, int) override { return true; }
    void render(int) override {}
    void renderShadow(int) override {}
    double value(TKeyFrameValues id) {
        update(0, 0, 1);
        return GetKeyFrameValue(id);
    }
};

// The editor's view: a 200 x 200 window, the engine's camera, one world unit is about 42.9
// pixels on the layer plane.
class LayerSelectedGL : public GLTest {
protected:
    int surfaceWidth() const override { return 200; }
    int surfaceHeight() const override { return 200; }
    void SetUp() override {
        GLTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        glViewport(0, 0, 200, 200);
        LoadSceneCamera(200, 200);
        handles.resize(0, 0, 200, 200, 200, 200);
        ramka.min = {0, 0};
        ramka.max = {1, 1};
    }
    void frame() { handles.render(screen, ramka); }
    static constexpr double pixelsPerUnit = 100 / (5 * 0.46630765815499858); // tan(25 deg)

    TLayerSelected handles;
    TAABB2 screen, ramka;
    BoxLayer layer;
};

TEST_F(LayerSelectedGL, ProjectsTheBoxAndHitsItsHandles) {
    handles.AddLayer(&layer);
    frame();
    ASSERT_EQ(handles.getBoxCount(), 1);
    const THandleBox b = handles.getBox(0);
    EXPECT_NEAR(b.minX, 100 - pixelsPerUnit, 1);
    EXPECT_NEAR(b.maxX, 100 + pixelsPerUnit, 1);
    EXPECT_NEAR(b.minY, 99 - pixelsPerUnit / 2, 1);
    EXPECT_NEAR(b.maxY, 99 + pixelsPerUnit / 2, 1);
    EXPECT_EQ(handles.hitTest(100, 99, true), hcMove);
    EXPECT_EQ(handles.hitTest(100, 99, false), hcNone); // button up
    EXPECT_EQ(handles.hitTest(static_cast<int>(b.maxX) - 5, 99, true), hcScaleRight);
    EXPECT_EQ(handles.hitTest(100, static_cast<int>(b.minY) - 20, true), hcRotate);
    EXPECT_EQ(handles.hitTest(5, 5, true), hcNone);
}

TEST_F(LayerSelectedGL, DragMovesTheLayer) {
    handles.AddLayer(&layer);
    frame();
    ASSERT_EQ(handles.handleButtonLeft(100, 99, true), hcMove);
    double angle = 0;
    handles.handleMove(143, 120, angle); // right and down
    frame();
    EXPECT_NEAR(layer.value(KeyFrameValueTranslateX), 43 / pixelsPerUnit, 0.03);
    EXPECT_NEAR(layer.value(KeyFrameValueTranslateY), 21 / pixelsPerUnit, 0.03);
    frame(); // a second frame recomputes from the start values: nothing accumulates
    EXPECT_NEAR(layer.value(KeyFrameValueTranslateX), 43 / pixelsPerUnit, 0.03);
}

TEST_F(LayerSelectedGL, RightEdgeHandleScalesOneAxis) {
    handles.AddLayer(&layer);
    frame();
    const int right = static_cast<int>(handles.getBox(0).maxX) - 5;
    ASSERT_EQ(handles.handleButtonLeft(right, 99, true), hcScaleRight);
    double angle = 0;
    handles.handleMove(right + static_cast<int>(pixelsPerUnit + 0.5), 99, angle); // half the width
    frame();
    EXPECT_NEAR(layer.value(KeyFrameValueScaleX), 2, 0.03);
    EXPECT_DOUBLE_EQ(layer.value(KeyFrameValueScaleY), 1);
}

TEST_F(LayerSelectedGL, KnobRotatesAboutThePivot) {
    handles.AddLayer(&layer);
    frame();
    const THandleBox b = handles.getBox(0);
    ASSERT_EQ(handles.handleButtonLeft(100, static_cast<int>(b.minY) - 20, true), hcRotate);
    frame(); // the frame after the press takes the start values
    double angle = 0;
    handles.handleMove(180, 99, angle); // from above the centre to its right: a quarter turn
    frame();
    EXPECT_NEAR(layer.value(KeyFrameValueAngleOXY), 90, 1);
    frame();
    handles.handleMove(100, 20, angle);
    EXPECT_NEAR(angle, 90, 1); // the handles report the layer's angle of the last frame
}

TEST_F(LayerSelectedGL, WheelChangesDepthButNotBeyondThePlane) {
    handles.AddLayer(&layer);
    handles.handleWheel(0, 0, 120);
    frame();
    EXPECT_NEAR(layer.value(KeyFrameValueTranslateZ), 0.1, 1e-9);
    EXPECT_EQ(handles.getState(), hcDepth);
    handles.handleWheel(0, 0, -120);
    handles.handleWheel(0, 0, -120);
    frame(); // would reach z + TranslateZ = -5.1: ignored
    EXPECT_NEAR(layer.value(KeyFrameValueTranslateZ), 0.1, 1e-9);
}

TEST_F(LayerSelectedGL, PressOutsideClearsAndCameraHidesHandles) {
    handles.AddLayer(&layer);
    frame();
    handles.UseCamera = true;
    EXPECT_EQ(handles.handleButtonLeft(100, 99, true), hcNone);
    EXPECT_EQ(handles.Count(), 1);
    handles.handleWheel(0, 0, 1); // the wheel still works under a camera
    frame();
    EXPECT_NEAR(layer.value(KeyFrameValueTranslateZ), 0.1, 1e-9);
    handles.UseCamera = false;
    EXPECT_EQ(handles.handleButtonLeft(5, 5, true), hcNone);
    EXPECT_EQ(handles.Count(), 0);
    EXPECT_EQ(handles.getBoxCount(), 0);
    EXPECT_TRUE(noGLError());
}

TEST_F(LayerSelectedGL, SeveralLayersMoveTogether) {
    BoxLayer other;
    other.SetKeyFrameValue(KeyFrameValueTranslateX, 1.5);
    other.update(0, 0, 1);
    handles.AddLayer(&layer);
    handles.AddLayer(&other);
    frame();
    ASSERT_EQ(handles.getBoxCount(), 2);
    ASSERT_EQ(handles.handleButtonLeft(100, 99, true), hcMove);
    double angle = 0;
    handles.handleMove(100, 142, angle);
    frame();
    EXPECT_NEAR(layer.value(KeyFrameValueTranslateY), 43 / pixelsPerUnit, 0.03);
    EXPECT_NEAR(other.value(KeyFrameValueTranslateY), 43 / pixelsPerUnit, 0.03);
    EXPECT_NEAR(other.value(KeyFrameValueTranslateX), 1.5, 1e-6);
}

} // namespace
