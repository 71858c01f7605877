/*
 * Checks rectangle, triangle, ellipse and star layers in two stages: first their outlines as plain
 * point lists, then the pixels they leave when drawn. The outline tests need no GL context and
 * cover sizes, point counts, texture coordinates and unusable dimensions, which must give an empty
 * list. The GL tests build geometry, draw within a frame and sample scene positions inside and
 * outside each shape. Tables of factories let one test body run over all kinds.
 */
#include "layers/LayerShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "tests/layers/SceneGLTest.h"

namespace {

// Starts inverted, so the first point sets all four limits. An empty list leaves min above max.
struct Extent {
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
};

Extent extentOf(const std::vector<TCustomVertex> &points) {
    Extent e;
    for (const TCustomVertex &v : points) {
        e.minX = std::min(e.minX, v.position.x);
        e.maxX = std::max(e.maxX, v.position.x);
        e.minY = std::min(e.minY, v.position.y);
        e.maxY = std::max(e.maxY, v.position.y);
    }
    return e;
}

TEST(LayerShapes, KindsTheirSizesAndOutlines) {
    struct Row {
        std::function<std::unique_ptr<TLayerShape>()> make;
        const char *name;
        size_t points;
        Extent box;
    };
    // With outer radius 1 the triangle's base corners lie at cos 30 = 0.866 and y = 0.5. The star
    // has five tips and five notches, hence 10 points, reaching sin 72 = 0.951 sideways and cos 36
    // = 0.809 at the lower tips.
    const Row rows[] = {
        {[] { return std::make_unique<TLayerRectangle>(); },
         "rectangle",
         100,
         {-0.5f, -0.3f, 0.5f, 0.3f}},
        {[] { return std::make_unique<TLayerTriangle>(); },
         "triangle",
         3,
         {-0.8660254f, -1, 0.8660254f, 0.5f}},
        {[] { return std::make_unique<TLayerEllipce>(); }, "ellipse", 100, {-1, -0.8f, 1, 0.8f}},
        {[] { return std::make_unique<TLayerStar>(); },
         "star",
         10,
         {-0.9510565f, -1, 0.9510565f, 0.809017f}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        auto layer = r.make();
        EXPECT_EQ(layer->name, r.name);
        EXPECT_FALSE(layer->mSaveProportion); // may be scaled unevenly
        EXPECT_EQ(layer->Allocate()->name, r.name);
        // Set before init and outline. With both pairs of sizes equal, the texture coordinates
        // span 0 to 1.
        layer->mWidth = layer->mHeight = 64; // a fill texture wholly used
        layer->mWidth2 = layer->mHeight2 = 64;
        layer->init(true);
        const auto points = layer->outline();
        ASSERT_EQ(points.size(), r.points);
        const Extent e = extentOf(points);
        EXPECT_NEAR(e.minX, r.box.minX, 1e-3);
        EXPECT_NEAR(e.maxX, r.box.maxX, 1e-3);
        EXPECT_NEAR(e.minY, r.box.minY, 1e-3);
        EXPECT_NEAR(e.maxY, r.box.maxY, 1e-3);
        // The first point lies on the top edge (a tip of triangle and star, towards -y).
        EXPECT_GE(points.front().position.x, 0);
        EXPECT_NEAR(points.front().position.y, r.box.minY, 1e-3);
        // All shapes lie in the plane z = -5. The slack around 0 and 1 allows for rounding.
        for (const TCustomVertex &v : points) {
            EXPECT_FLOAT_EQ(v.position.z, -5);
            EXPECT_GE(v.texCoord.x, -1e-6f);
            EXPECT_LE(v.texCoord.x, 1 + 1e-6f);
        }
    }
}

TEST(LayerShapes, RectangleTextureSpansItsBoxAndStarAlternatesRadii) {
    TLayerRectangle rectangle;
    rectangle.mWidth = rectangle.mWidth2 = rectangle.mHeight = rectangle.mHeight2 = 32;
    rectangle.init(true);
    // Extent is reused here for texture coordinates instead of positions.
    Extent tex;
    for (const TCustomVertex &v : rectangle.outline()) {
        tex.minX = std::min(tex.minX, v.texCoord.x);
        tex.maxX = std::max(tex.maxX, v.texCoord.x);
        tex.minY = std::min(tex.minY, v.texCoord.y);
        tex.maxY = std::max(tex.maxY, v.texCoord.y);
    }
    EXPECT_NEAR(tex.minX, 0, 1e-3);
    EXPECT_NEAR(tex.maxX, 1, 1e-3);
    EXPECT_NEAR(tex.minY, 0, 1e-3);
    EXPECT_NEAR(tex.maxY, 1, 1e-3);

    TLayerStar star;
    const auto points = star.outline();
    // Even points are tips at radius 1 and odd ones notches at 0.5, starting with a tip.
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_NEAR(std::hypot(points[i].position.x, points[i].position.y), i % 2 ? 0.5 : 1.0, 1e-6)
            << i;
}

// Each row spoils a single field of an otherwise valid shape. Zero, negative, infinite and NaN
// sizes must all end in an empty outline. NaN needs care, since every ordered comparison with it
// is false and a plain test for values <= 0 lets it through.
TEST(LayerShapes, DegenerateShapesBuildNoMesh) {
    struct Row {
        const char *what;
        std::function<std::unique_ptr<TLayerShape>()> make;
    };
    const Row rows[] = {
        {"rectangle of zero width",
         [] {
             auto l = std::make_unique<TLayerRectangle>();
             l->radius1 = 0;
             return l;
         }},
        {"rectangle of infinite height",
         [] {
             auto l = std::make_unique<TLayerRectangle>();
             l->radius2 = INFINITY;
             return l;
         }},
        {"triangle of radius 0",
         [] {
             auto l = std::make_unique<TLayerTriangle>();
             l->radius1 = 0;
             return l;
         }},
        {"ellipse of NaN half width",
         [] {
             auto l = std::make_unique<TLayerEllipce>();
             l->radius1 = NAN;
             return l;
         }},
        {"star of two tips",
         [] {
             auto l = std::make_unique<TLayerStar>();
             // Three tips are the least that make a star; a smaller count is refused like a bad
             // radius.
             l->numPoints = 2;
             return l;
         }},
        {"star of negative inner radius",
         [] {
             auto l = std::make_unique<TLayerStar>();
             l->radius2 = -1;
             return l;
         }},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        auto layer = r.make();
        EXPECT_TRUE(layer->outline().empty());
    }
}

class LayerShapesGL : public SceneGLTest {};

TEST_F(LayerShapesGL, EachShapeCoversItsOutlineInItsColour) {
    struct Sample {
        double x, y;
        bool inside;
    };
    struct Row {
        const char *name;
        std::function<std::unique_ptr<TLayerShape>()> make;
        std::vector<Sample> samples;
    };
    // The outer samples sit close enough to catch a wrong form. For the ellipse (0.8, 0.6) gives
    // 0.64 + 0.5625 = 1.2, just outside, although it lies within the bounding box. The triangle is
    // only 0.29 wide to each side at y = -0.5, so x = -0.6 misses it.
    const Row rows[] = {
        {"rectangle",
         [] { return std::make_unique<TLayerRectangle>(); },
         {{0, 0, true}, {0.4, 0.2, true}, {0.7, 0, false}, {0, 0.45, false}}},
        {"triangle",
         [] { return std::make_unique<TLayerTriangle>(); },
         {{0, 0, true}, {0, -0.7, true}, {0, 0.7, false}, {-0.6, -0.5, false}}},
        {"ellipse",
         [] { return std::make_unique<TLayerEllipce>(); },
         {{0, 0, true}, {0.85, 0, true}, {0.8, 0.6, false}, {0, 1.0, false}}},
        {"star",
         [] { return std::make_unique<TLayerStar>(); },
         // Between two tips, beyond the notch radius 0.5, lies outside.
         {{0, 0, true}, {0, -0.85, true}, {0, 0.75, false}, {0.35, -0.7, false}}},
    };
    const TVector3 colour{1, 0.5f, 0};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        auto layer = r.make();
        layer->setColor(colour);
        layer->createGeometry(true);
        // A new frame for each shape: the outer samples expect black and would otherwise meet the
        // shape drawn before.
        beginFrame();
        drawLayer(*layer);
        ASSERT_TRUE(noGLError());
        for (const Sample &s : r.samples) {
            SCOPED_TRACE(::testing::Message() << "at " << s.x << ", " << s.y);
            // The green part 0.5 becomes 128. Alpha is taken from the pixel itself below, so only
            // the colour is compared.
            const Rgba want = s.inside ? Rgba{255, 128, 0, 255} : Rgba{0, 0, 0, 255};
            const Rgba got = scenePixel(s.x, s.y);
            EXPECT_TRUE(pixelNear(got, {want.r, want.g, want.b, got.a}, 12));
        }
    }
}

TEST_F(LayerShapesGL, DegenerateShapeDrawsNothing) {
    // Built whole first, so there is a mesh to drop. The centre would be white if the old mesh
    // were still drawn.
    TLayerStar star;
    star.setColor({1, 1, 1});
    star.createGeometry(true);
    star.numPoints = 0;
    star.createGeometry(false); // replaces a drawn mesh by none
    EXPECT_FALSE(star.mDirkaBatch.isValid());
    beginFrame();
    drawLayer(star);
    EXPECT_TRUE(noGLError());
    EXPECT_TRUE(pixelNear(scenePixel(0, 0), {0, 0, 0, 255}));
}

// A shape is built without shadow rings (they cost most of its memory) and gets them when its key
// frames turn a shadow on, as the slide editor does: the shadow then shows beside the shape.
TEST_F(LayerShapesGL, AShadowTurnedOnAfterTheShapeWasBuiltIsDrawn) {
    TLayerRectangle rectangle; // 1 x 0.6 about the centre
    rectangle.setColor({1, 1, 1});
    rectangle.createGeometry(true);
    EXPECT_FALSE(rectangle.mShadowBatch.isValid()) << "rings of a shadow nobody sees";
    // A reference into the layer's own key frame, so the values set here take effect at the next
    // update without another createGeometry.
    auto &values = rectangle.mKeyFrames.GetItems(0)->KeyFrameValue;
    values[KeyFrameValueShadowColorX] = 1;
    values[KeyFrameValueShadowColorY] = 0;
    values[KeyFrameValueShadowColorZ] = 0;
    values[KeyFrameValueShadowColorW] = 1;
    beginFrame();
    // The update comes first so that the new shadow values are in force when the geometry is
    // brought up to date. The shadow is drawn before the shape, which then covers it at the
    // centre.
    rectangle.update(0, 0, 1);
    rectangle.updateGeometry(kPlayerContext, screenBox(), 0, 0, 1, 0);
    rectangle.renderShadow(kPlayerContext);
    rectangle.render(kPlayerContext);
    ASSERT_TRUE(noGLError());
    EXPECT_TRUE(rectangle.mShadowBatch.isValid());
    // The shadow lies 0.16 to the right and up; right of the shape it shows alone.
    const Rgba shadow = scenePixel(0.56, 0.2);
    EXPECT_TRUE(pixelNear(shadow, {255, 0, 0, shadow.a}, 12));
    const Rgba shape = scenePixel(0, 0);
    EXPECT_TRUE(pixelNear(shape, {255, 255, 255, shape.a}, 12));
    // On this side the shape ends at -0.5 and the shadow already at -0.34, so the background
    // shows.
    const Rgba left = scenePixel(-0.56, 0);
    EXPECT_TRUE(pixelNear(left, {0, 0, 0, left.a}, 12));
}

} // namespace
