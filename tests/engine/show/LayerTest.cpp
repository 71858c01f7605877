/*
 * Checks what TLayer does by itself, through a subclass that draws nothing: defaults, copying, the
 * scales init computes, change tracking and placement on a screen. Values live in two places here.
 * Stored values belong to a key frame and are reached through GetItems, while the current animated
 * values sit in mKeyFrames.KeyFrameValue and are refreshed from the key frames by update. The
 * geometry tests write the current values directly, so they need no update call, whereas the
 * placement tests go through updateScreen, which turns a pending rectangle into stored translate
 * and scale values.
 */
#include "engine/show/Layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The smallest subclass that can be created. It leaves wasLoad alone, so the defaults test sees
// the answer of TLayer itself.
class TestLayer : public TLayer {
public:
    std::unique_ptr<TLayer> Allocate() const override { return std::make_unique<TestLayer>(); }
    void render(int) override {}
    void renderShadow(int) override {}
};

// expandBy takes one point at a time, so two opposite corners are enough to span the box.
TAABB2 box(float minX, float minY, float maxX, float maxY) {
    TAABB2 b;
    b.expandBy(minX, minY);
    b.expandBy(maxX, maxY);
    return b;
}

// Compares with a tolerance because edges such as 1.0f / 3 have no exact float value. The edges
// are fractions of the screen, not world units.
void expectRect(const TFloatRect &r, float left, float top, float right, float bottom) {
    EXPECT_NEAR(r.Left, left, 1e-6);
    EXPECT_NEAR(r.Top, top, 1e-6);
    EXPECT_NEAR(r.Right, right, 1e-6);
    EXPECT_NEAR(r.Bottom, bottom, 1e-6);
}

TEST(Layer, NewLayerDefaults) {
    TestLayer layer;
    EXPECT_EQ(layer.ID, -1);
    EXPECT_EQ(layer.renderLevel, 100000);
    EXPECT_EQ(layer.z, -5);
    EXPECT_EQ(layer.mKeyFrames.Count(), 1);
    EXPECT_TRUE(layer.Visible);
    EXPECT_EQ(layer.UserIcon, 9);
    EXPECT_EQ(layer.mGlobalAlpha, 1);
    EXPECT_FALSE(layer.mReflection);
    EXPECT_EQ(layer.mReflectionAlpha, 0.3);
    EXPECT_EQ(layer.mReflectionGradient, -0.95);
    EXPECT_EQ(layer.mCenterPosX, 0.5f);
    EXPECT_EQ(layer.mCenterPosY, 0.5f);
    // The last centre is kept per render context, hence the index.
    EXPECT_EQ(layer.mLastCenterPosY[kSlideEditorContext], 0.5f);
    EXPECT_TRUE(layer.blur);
    EXPECT_FALSE(layer.mGeometryBatch.isValid());
    EXPECT_FALSE(layer.wasLoad(0, kPlayerContext));
    EXPECT_EQ(layer.GetMode(), em_Linear);
    EXPECT_EQ(layer.GetGradientNum(), -1);
    EXPECT_EQ(layer.layerSlideAdd(std::make_unique<TestLayer>()), -1);
    layer.setGlobalAlpha(0.4);
    EXPECT_EQ(layer.mGlobalAlpha, 0.4);
}

// One step is 360 degrees: 190 becomes 190 - 360 = -170, and 540 becomes 180. Both ends of the
// range count as inside, so 180 and -180 are stored unchanged and keep their signs.
TEST(Layer, ScreenAngleIsBroughtIntoRangeByOneStep) {
    const struct {
        double given, stored;
    } cases[] = {{190, -170}, {540, 180}, {-190, 170}, {180, 180}, {-180, -180}, {90, 90}};
    for (const auto &c : cases) {
        TestLayer layer;
        layer.SetKeyFrameValue(KeyFrameValueAngleOXY, c.given);
        EXPECT_EQ(layer.mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueAngleOXY], c.stored)
            << c.given;
    }
    // Only the angle in the screen plane is brought into range. Here the same 540 is stored as
    // given.
    TestLayer layer;
    layer.SetKeyFrameValue(KeyFrameValueAngleOYZ, 540);
    EXPECT_EQ(layer.mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueAngleOYZ], 540);
}

// Nearly all source fields get values that differ from a new layer's, so a field that Copy skipped
// would show up as a default in the target.
TEST(Layer, CopyTakesSettingsButNotMeshesOrEditorState) {
    TestLayer source;
    source.ID = 7;
    source.name = "image";
    source.renderLevel = 3;
    source.UserName = "Sunset";
    source.UserIcon = 2;
    source.fTranslateX = 1.5;
    source.Visible = false;
    source.mWidth2 = 1024;
    source.ph = 0.8;
    source.aabb = box(-1, -2, 1, 2);
    source.mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueAlpha] = 0.25;
    source.geom.add(TCustomVertex{});
    source.mGeometryBatch.indexEnd = 5;

    TestLayer target;
    // A value that is neither the default nor the source's, which proves that Copy leaves the
    // target's own one in place.
    target.fTranslateX = -3;
    target.Copy(source, false);
    EXPECT_EQ(target.ID, 7);
    EXPECT_EQ(target.name, "image");
    EXPECT_EQ(target.renderLevel, 3);
    EXPECT_EQ(target.UserName, "Sunset");
    EXPECT_FALSE(target.Visible);
    EXPECT_EQ(target.mWidth2, 1024u);
    EXPECT_EQ(target.ph, 0.8);
    EXPECT_EQ(target.aabb.min.y, -2);
    // Still the default of a new layer, not the 2 set in the source.
    EXPECT_EQ(target.UserIcon, 9);
    EXPECT_EQ(target.fTranslateX, -3);
    EXPECT_TRUE(target.geom.vertices.empty());
    EXPECT_EQ(target.mGeometryBatch.indexEnd, 0u);
    // The key frames are a copy of their own.
    EXPECT_EQ(target.mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueAlpha], 0.25);
    // Changing the source after the copy would show through if both layers shared one key frame
    // object.
    source.mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueAlpha] = 1;
    EXPECT_EQ(target.mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueAlpha], 0.25);

    // Batches are handed over by a separate call. Copy alone left indexEnd at 0 above.
    target.CopyBatches(source);
    EXPECT_EQ(target.mGeometryBatch.indexEnd, 5u);
}

// w and h are the picture size divided by the texture size, as in 300 / 512. pw and ph are the
// sides divided by the picture's diagonal: for 300 by 400 the diagonal is 500, giving 0.6 and 0.8.
// A zero divisor must give 0, and the second case shows that a missing texture width affects w
// alone.
TEST(Layer, InitComputesTextureScalesWithoutDividingByZero) {
    const struct {
        uint32_t width, height, width2, height2;
        double w, h, pw, ph;
    } cases[] = {{300, 400, 512, 512, 300.0 / 512, 400.0 / 512, 0.6, 0.8},
                 {300, 400, 0, 512, 0, 400.0 / 512, 0.6, 0.8},
                 {0, 0, 0, 0, 0, 0, 0, 0}};
    for (const auto &c : cases) {
        TestLayer layer;
        layer.mWidth = c.width;
        layer.mHeight = c.height;
        layer.mWidth2 = c.width2;
        layer.mHeight2 = c.height2;
        // A mask width without a texture width to divide it by, so wm has to come out as 0.
        layer.mMaskWidth = 10;
        layer.geom.add(TCustomVertex{});
        layer.mGeomDirkaShadow.add(TCustomVertex{});
        layer.init(false);
        EXPECT_DOUBLE_EQ(layer.w, c.w);
        EXPECT_DOUBLE_EQ(layer.h, c.h);
        EXPECT_DOUBLE_EQ(layer.pw, c.pw);
        EXPECT_DOUBLE_EQ(layer.ph, c.ph);
        EXPECT_EQ(layer.wm, 0);
        EXPECT_TRUE(layer.geom.vertices.empty());
        EXPECT_EQ(layer.mGeomDirkaShadow.vertices.size(), 1u); // not cleared by init
    }
}

TEST(Layer, FirstLoadCountsNothingAsChanged) {
    TestLayer layer;
    layer.mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueAlpha] = 0.5;
    // With true, init evaluates the key frames and also records the results as the old values of
    // both contexts. Without that second part a freshly loaded layer would report changes.
    layer.init(true);
    EXPECT_EQ(layer.GetKeyFrameValue(KeyFrameValueAlpha), 0.5);
    for (int id = 0; id < SizeOfKeyFrameState; ++id)
        for (int context : {kPlayerContext, kSlideEditorContext})
            EXPECT_FALSE(layer.IsKeyFrameValueNew(static_cast<TKeyFrameValues>(id), context));

    // Writing to the key frame is not enough: update has to carry the 0.75 into the current
    // values, which are what gets compared with the old ones.
    layer.mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueAlpha] = 0.75;
    layer.update(0, 0, 5);
    EXPECT_TRUE(layer.IsKeyFrameValueNew(KeyFrameValueAlpha, kSlideEditorContext));
    // Each context has its own old value, so acknowledging the change for the editor must leave it
    // pending for the player.
    layer.UpdateOldValue(KeyFrameValueAlpha, kSlideEditorContext);
    EXPECT_FALSE(layer.IsKeyFrameValueNew(KeyFrameValueAlpha, kSlideEditorContext));
    EXPECT_TRUE(layer.IsKeyFrameValueNew(KeyFrameValueAlpha, kPlayerContext));
    layer.SetKeyFrameOldValue(KeyFrameValueAlpha, kPlayerContext, 0.75);
    EXPECT_EQ(layer.GetKeyFrameOldValue(KeyFrameValueAlpha, kPlayerContext), 0.75);
    // kRenderContextCount is one past the last valid context, and the index is checked rather than
    // read out of bounds.
    EXPECT_THROW(layer.IsKeyFrameValueNew(KeyFrameValueAlpha, kRenderContextCount),
                 std::out_of_range);
}

// The vertices span x from -2 to 4. The larger distance from the origin, 4, is used on both sides,
// giving -4 to 4.
TEST(Layer, BoxIsSymmetricAboutTheOrigin) {
    TestLayer layer;
    TCustomVertex a, b;
    a.position = {-2, -1, 0};
    b.position = {4, 1, 0};
    layer.mGeomBorder.add(a);
    layer.geom.add(b);
    layer.CalcAABB();
    EXPECT_EQ(layer.aabb.min.x, -4);
    EXPECT_EQ(layer.aabb.max.x, 4);
    EXPECT_EQ(layer.aabb.min.y, -1);
    EXPECT_EQ(layer.aabb.max.y, 1);
}

// A 2 x 2 layer on a screen 8 wide and 6 high.
class LayerOnScreen : public ::testing::Test {
protected:
    // The box is assigned directly, so these tests need neither vertices nor CalcAABB.
    void SetUp() override { layer.aabb = box(-1, -1, 1, 1); }
    TestLayer layer;
    // Centred on the origin, so a fraction f lies at -4 + 8f across and -3 + 6f down.
    const TAABB2 screen = box(-4, -3, 4, 3);
};

// The rectangle is 0.5 of 8 = 4 units wide and 0.25 of 6 = 1.5 high. Divided by the layer's size
// of 2, that gives scales of 2 and 0.75. Its centre, at fractions 0.75 and 0.625, lies at x = 2
// and y = 0.75.
TEST_F(LayerOnScreen, PendingPositionBecomesTranslateAndScale) {
    TKeyFrame &first = *layer.mKeyFrames.GetItems(0);
    first.IsFoundNewPosition = true;
    // Both requests are pending on this key frame. The scale that follows from the rectangle is
    // the one that must remain.
    first.IsFoundNewScale = true;
    first.NewPosition = {0.5f, 0.5f, 1.0f, 0.75f};
    auto second = std::make_unique<TKeyFrame>();
    second->time = 0.5;
    second->IsFoundNewScale = true;
    second->NewScale = {3, 4};
    // Ownership moves to the list, so the frame is reached through GetItems from here on. The
    // reference first is used again below, which relies on Add leaving existing key frame objects
    // in place.
    layer.mKeyFrames.Add(std::move(second));

    layer.updateScreen(screen);
    const TKeyFrameValueArray &v = first.KeyFrameValue;
    EXPECT_DOUBLE_EQ(v[KeyFrameValueTranslateX], 2);
    EXPECT_DOUBLE_EQ(v[KeyFrameValueTranslateY], 0.75);
    EXPECT_DOUBLE_EQ(v[KeyFrameValueScaleX], 2);
    EXPECT_DOUBLE_EQ(v[KeyFrameValueScaleY], 0.75);
    EXPECT_FALSE(first.IsFoundNewPosition || first.IsFoundNewScale);
    const TKeyFrame &scaled = *layer.mKeyFrames.GetItems(1);
    EXPECT_EQ(scaled.KeyFrameValue[KeyFrameValueScaleX], 3);
    EXPECT_EQ(scaled.KeyFrameValue[KeyFrameValueScaleY], 4);
    EXPECT_EQ(scaled.KeyFrameValue[KeyFrameValueTranslateX], 0);
    EXPECT_FALSE(scaled.IsFoundNewScale);

    // Reading the frame back gives the rectangle that was asked for.
    expectRect(layer.GetPosition(0, screen), 0.5f, 0.5f, 1.0f, 0.75f);
    // An index past the end or below zero yields an empty rectangle instead of an error.
    expectRect(layer.GetPosition(5, screen), 0, 0, 0, 0);
    expectRect(layer.GetPosition(-1, screen), 0, 0, 0, 0);
}

// A picture still loading has no body: its placement waits for one instead of leaving the
// default scale behind.
TEST_F(LayerOnScreen, PendingPositionWaitsForTheLayersBody) {
    TKeyFrame &first = *layer.mKeyFrames.GetItems(0);
    // No scale request is set, so the scales expected at the end come from the rectangle alone.
    first.IsFoundNewPosition = true;
    first.NewPosition = {0.5f, 0.5f, 1.0f, 0.75f};
    layer.aabb = box(0, 0, 0, 0);
    layer.updateScreen(screen);
    EXPECT_TRUE(first.IsFoundNewPosition);
    EXPECT_DOUBLE_EQ(first.KeyFrameValue[KeyFrameValueScaleX], 1);

    // Once the body has a size, the next updateScreen applies the request that was kept.
    layer.aabb = box(-1, -1, 1, 1);
    layer.updateScreen(screen);
    EXPECT_FALSE(first.IsFoundNewPosition);
    EXPECT_DOUBLE_EQ(first.KeyFrameValue[KeyFrameValueScaleX], 2);
    EXPECT_DOUBLE_EQ(first.KeyFrameValue[KeyFrameValueScaleY], 0.75);
}

// A placement with no area (as in a template written before its screen had a size) leaves the
// layer as its key frames place it, instead of shrinking it to nothing in a corner.
TEST_F(LayerOnScreen, PendingPositionWithoutAreaKeepsTheLayersPlacement) {
    // No size at all, zero width only, and a right edge left of the left one: the last has a width
    // of -0.2 and counts as empty too.
    const TFloatRect empty[] = {{0, 0, 0, 0}, {0.5f, 0.2f, 0.5f, 0.8f}, {0.6f, 0.6f, 0.4f, 0.4f}};
    for (const TFloatRect &r : empty) {
        SCOPED_TRACE(r.Right - r.Left);
        TKeyFrame &first = *layer.mKeyFrames.GetItems(0);
        // Values other than the defaults, so that a reset would be noticed as well as a collapse.
        first.KeyFrameValue[KeyFrameValueScaleX] = 1.3;
        first.KeyFrameValue[KeyFrameValueScaleY] = 1.3;
        first.KeyFrameValue[KeyFrameValueTranslateX] = 0.2;
        first.IsFoundNewPosition = true;
        first.NewPosition = r;
        layer.updateScreen(screen);
        // The request is dropped here, unlike the one that waits for a body: a later updateScreen
        // would find the same empty rectangle.
        EXPECT_FALSE(first.IsFoundNewPosition);
        EXPECT_DOUBLE_EQ(first.KeyFrameValue[KeyFrameValueScaleX], 1.3);
        EXPECT_DOUBLE_EQ(first.KeyFrameValue[KeyFrameValueScaleY], 1.3);
        EXPECT_DOUBLE_EQ(first.KeyFrameValue[KeyFrameValueTranslateX], 0.2);
    }
}

TEST_F(LayerOnScreen, CurrentPositionFollowsTheSelectedKeyFrame) {
    TKeyFrame &first = *layer.mKeyFrames.GetItems(0);
    first.KeyFrameValue[KeyFrameValueScaleX] = 2;
    layer.mKeyFrames.SetCurrent(0);
    // Twice the width of 2 covers 4 of 8 units, hence 0.25 to 0.75. The unscaled height covers the
    // middle 2 of 6.
    expectRect(layer.GetCurrentPosition(screen), 0.25f, 1.0f / 3, 0.75f, 2.0f / 3);
    // Without a selected key frame the current animated values count.
    layer.mKeyFrames.SetCurrent(-1);
    layer.mKeyFrames.KeyFrameValue[KeyFrameValueScaleX].value = 1;
    layer.mKeyFrames.KeyFrameValue[KeyFrameValueScaleY].value = 1;
    layer.mKeyFrames.KeyFrameValue[KeyFrameValueTranslateX].value = 4;
    // Moved by 4, the layer spans x from 3 to 5. That is 0.875 to 1.125, so the part beyond the
    // screen is not clipped.
    expectRect(layer.GetCurrentPosition(screen), 0.875f, 1.0f / 3, 1.125f, 2.0f / 3);
}

TEST_F(LayerOnScreen, TransformedBoxTurnsAboutTheCentre) {
    layer.mKeyFrames.KeyFrameValue[KeyFrameValueTranslateX].value = 2;
    layer.mKeyFrames.KeyFrameValue[KeyFrameValueScaleX].value = 2;
    layer.mKeyFrames.KeyFrameValue[KeyFrameValueScaleY].value = 1;
    layer.mKeyFrames.KeyFrameValue[KeyFrameValueTranslateZ].value = 1;
    TAABB2 transformed;
    float depth = 0;
    layer.CalcTransformAABB(transformed, depth, false);
    EXPECT_NEAR(transformed.min.x, 0, 1e-6);
    EXPECT_NEAR(transformed.max.x, 4, 1e-6);
    // The depth is the layer's z plus the current TranslateZ: -5 + 1.
    EXPECT_EQ(depth, -4);
    layer.mKeyFrames.KeyFrameValue[KeyFrameValueAngleOXY].value = 90;
    // The box is passed in again with its old contents, and 1 to 3 must replace 0 to 4 rather than
    // widen it. The 4 by 2 extents swap about the centre at x = 2.
    layer.CalcTransformAABB(transformed, depth, true);
    EXPECT_NEAR(transformed.min.x, 1, 1e-6);
    EXPECT_NEAR(transformed.max.x, 3, 1e-6);
    EXPECT_NEAR(transformed.min.y, -2, 1e-6);
    EXPECT_NEAR(transformed.max.y, 2, 1e-6);
}

TEST_F(LayerOnScreen, TransformedCornersGrowTheGivenBounds) {
    layer.aabb = box(-2, -1, 2, 1);
    for (TKeyFrameValues id : {KeyFrameValueScaleX, KeyFrameValueScaleY, KeyFrameValueScaleZ})
        layer.mKeyFrames.KeyFrameValue[id].value = 1;
    // The method only widens what it is given, so the bounds start inside out and the first corner
    // sets them.
    TVector3 low{100, 100, 100}, high{-100, -100, -100};
    layer.GetTransformedAABB(low, high);
    EXPECT_NEAR(low.x, -2, 1e-6);
    EXPECT_NEAR(high.y, 1, 1e-6);
    EXPECT_NEAR(low.z, -5, 1e-6);
    // A quarter turn in the screen plane swaps the extents.
    layer.mKeyFrames.KeyFrameValue[KeyFrameValueAngleOXY].value = 90;
    // Fresh bounds are needed: the earlier low.x of -2 would survive and hide the turned value of
    // -1.
    TVector3 turnedLow{100, 100, 100}, turnedHigh{-100, -100, -100};
    layer.GetTransformedAABB(turnedLow, turnedHigh);
    EXPECT_NEAR(turnedLow.x, -1, 1e-6);
    EXPECT_NEAR(turnedHigh.x, 1, 1e-6);
    EXPECT_NEAR(turnedLow.y, -2, 1e-6);
    EXPECT_NEAR(turnedHigh.y, 2, 1e-6);
    // Bounds that are already wider stay as they were.
    TVector3 wideLow{-10, -10, -10}, wideHigh{10, 10, 10};
    layer.GetTransformedAABB(wideLow, wideHigh);
    EXPECT_EQ(wideLow.x, -10);
    EXPECT_EQ(wideHigh.z, 10);
}

// mCenterPosX and mCenterPosY are fractions of the box, scaled about its middle at (2, 1). For x:
// 2 + (0 - 0.5) * 4 * 2 = -2. For y: 1 + (1 - 0.5) * 2 * 0.5 = 1.5.
TEST_F(LayerOnScreen, CentreMovesWithTheScale) {
    layer.aabb = box(0, 0, 4, 2);
    layer.mCenterPosX = 0;
    layer.mCenterPosY = 1;
    layer.mKeyFrames.KeyFrameValue[KeyFrameValueScaleX].value = 2;
    layer.mKeyFrames.KeyFrameValue[KeyFrameValueScaleY].value = 0.5;
    const TVector3 c = layer.getCenter();
    EXPECT_FLOAT_EQ(c.x, -2);
    EXPECT_FLOAT_EQ(c.y, 1.5);
    EXPECT_FLOAT_EQ(c.z, -5);
}

} // namespace
