/*
 * Checks how a text layer turns a string into meshes and how these look when drawn. The build
 * tests call buildMeshes directly and examine glyph positions, the bent form, the border and the
 * underline without drawing. The GL tests build through createGeometry and sample pixels for
 * lighting, the background plate and the side facing the viewer. Both fixtures rely on the global
 * VectorFonts holding the test family.
 */
#include "layers/LayerText.h"

#include <gtest/gtest.h>

#include "tests/layers/SceneGLTest.h"
#include "tests/tools/vectorfonts/TestFont.h"

namespace {

// VectorFonts holds the test family while a test runs.
class WithTestFont {
public:
    // Replaces the global font list, and the destructor empties it. As a fixture member it
    // outlives the layers local to a test body.
    WithTestFont() { VectorFonts.Fonts = {testFamily()}; }
    ~WithTestFont() { VectorFonts.Clear(); }
};

float maxX(const TGeometry &g) {
    float m = -1e9f;
    for (const TCustomVertex &v : g.vertices)
        m = std::max(m, v.position.x);
    return m;
}

class LayerTextBuild : public ::testing::Test {
    WithTestFont font;
};

TEST_F(LayerTextBuild, DefaultsAndTheFirstFamily) {
    TLayerText text;
    EXPECT_EQ(text.name, "text");
    EXPECT_EQ(text.fFont, "DejaVu Sans");
    EXPECT_EQ(text.fText, "New Text");
    EXPECT_FALSE(text.mSaveProportion);
    EXPECT_EQ(text.Allocate()->name, "text");
    text.buildMeshes(true);
    // Glyphs appear only if the default font name is found in the test family, and a count
    // divisible by 3 fits a list of triangles.
    EXPECT_FALSE(text.geom.indices.empty());
    EXPECT_FALSE(text.mGeomZ.indices.empty());
    EXPECT_EQ(text.geom.indices.size() % 3, 0u);
}

TEST_F(LayerTextBuild, LayoutOfLinesAndAlignment) {
    TLayerText text;
    text.fAlignment = TLayerTextAlignmentRight;
    text.fText = "AB";
    text.buildMeshes(true);
    // Before centring the last glyph's advance ends at the layout width.
    const double s = text.fScaleCharX;
    const double advanceB = text.Font.FindSymbol(u'B')->Metrics.gmCellIncX;
    EXPECT_NEAR(text.MoveSymbol[1].x + advanceB * s, 6, 1e-5);

    // MoveSymbol has an entry for the break too, so index 2 is the break itself here, still on the
    // first line, and the letter B in "A\rB", one line further. Larger y means a later line.
    text.fText = "AB\r";
    text.buildMeshes(false); // a trailing line break does not start a line
    EXPECT_NEAR(text.MoveSymbol[2].y, 0, 1e-9);
    text.fText = "A\rB";
    text.buildMeshes(false);
    EXPECT_GT(text.MoveSymbol[2].y, 0);

    text.fText = "";
    text.buildMeshes(false);
    // Even an empty text keeps one position, at x = 0, though it has no vertices.
    ASSERT_EQ(text.MoveSymbol.size(), 1u);
    EXPECT_EQ(text.MoveSymbol[0].x, 0);
    EXPECT_TRUE(text.geom.vertices.empty());
}

TEST_F(LayerTextBuild, MissingFontAndFlatFormsBuildSafely) {
    TLayerText text;
    text.fFont = "No Such Font";
    text.buildMeshes(true);
    EXPECT_TRUE(text.geom.vertices.empty());
    EXPECT_EQ(text.fScaleCharX, 0);

    TLayerText bent;
    bent.fForm = TLayerTextFormIzgib; // with V2 = 0 stays flat
    bent.buildMeshes(true);
    // fGeom keeps the flat outline with the same indices as geom, so comparing the two shows
    // whether the form moved a vertex.
    for (size_t i = 0; i < bent.geom.vertices.size(); ++i)
        EXPECT_FLOAT_EQ(bent.geom.vertices[i].position.y, bent.fGeom[i].y);
    bent.mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueFormValue2] = 0.5;
    bent.buildMeshes(true);
    bool moved = false;
    // One moved vertex is enough, as bending may leave others in place.
    for (size_t i = 0; i < bent.geom.vertices.size(); ++i)
        moved |= bent.geom.vertices[i].position.y != bent.fGeom[i].y;
    EXPECT_TRUE(moved);
}

TEST_F(LayerTextBuild, BorderAddsABandAndUnderlineAQuad) {
    TLayerText text;
    text.fText = "o";
    text.buildMeshes(true);
    EXPECT_TRUE(text.mGeomBorder.vertices.empty()); // border 1: no band
    const size_t faceIndices = text.geom.indices.size();
    text.mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueBorder] = 3;
    text.fUnderline = true;
    text.buildMeshes(true);
    EXPECT_FALSE(text.mGeomBorder.indices.empty());
    // The underline adds two triangles, 6 indices, to the face. The band goes to its own mesh and
    // leaves this count alone.
    EXPECT_EQ(text.geom.indices.size(), faceIndices + 6);
    EXPECT_GT(maxX(text.mGeomBorder), maxX(text.geom));
}

class LayerTextGL : public SceneGLTest {
    WithTestFont font;
};

TEST_F(LayerTextGL, DrawsTheFaceInItsColourWithAndWithoutLighting) {
    struct Row {
        bool lighting;
        Rgba face;
    };
    // Default light: phi 30, theta -50 degrees; the face takes cos of its angle, 0.722.
    const Row rows[] = {{false, {255, 128, 0, 255}}, {true, {184, 92, 0, 255}}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.lighting ? "lit" : "unlit");
        TLayerText text;
        text.fText = "I";
        text.fHigh = 400;
        text.fUseLighting = r.lighting;
        auto &values = text.mKeyFrames.GetItems(0)->KeyFrameValue;
        values[KeyFrameValueColorX] = 1;
        values[KeyFrameValueColorY] = 0.5;
        values[KeyFrameValueColorZ] = 0;
        text.createGeometry(true);
        beginFrame();
        drawLayer(text);
        ASSERT_TRUE(noGLError());
        EXPECT_EQ(text.fScaleX, screenBox().max.x - screenBox().min.x);
        // At this height the stem covers x = 0 from -0.8 to 0.8 but ends before 1.9.
        for (double y : {-0.8, 0.0, 0.8}) {
            const Rgba got = scenePixel(0, y);
            EXPECT_TRUE(pixelNear(got, {r.face.r, r.face.g, r.face.b, got.a}, 10)) << y;
        }
        for (auto [x, y] : {std::pair{1.0, 0.0}, {0.0, 1.9}, {-1.5, -1.0}}) {
            const Rgba got = scenePixel(x, y);
            EXPECT_TRUE(pixelNear(got, {0, 0, 0, got.a}, 10)) << x << ", " << y;
        }
    }
}

TEST_F(LayerTextGL, FlatTextAndPlateDraw) {
    TLayerText text;
    text.fText = "I";
    text.fHigh = 400;
    text.fZ = 0; // no sides, no depth test
    text.fBackground = true;
    text.fColorBackground = {0, 0, 1};
    text.createGeometry(true);
    beginFrame();
    drawLayer(text);
    ASSERT_TRUE(noGLError());
    const Rgba face = scenePixel(0, 0);
    EXPECT_TRUE(pixelNear(face, {255, 255, 255, face.a}, 10));
    // Beside the letter, inside the plate that is 1.2 times the text box.
    const TAABB2 &box = text.fAabbText;
    // A plate 1.2 times as wide leaves 0.1 of the box width on each side; 0.05 is the middle of
    // that margin.
    const Rgba plate = scenePixel(box.max.x + 0.05 * (box.max.x - box.min.x), 0);
    EXPECT_TRUE(pixelNear(plate, {0, 0, 255, plate.a}, 10));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)); // restored
}

TEST_F(LayerTextGL, VisibleSideFollowsTheTurn) {
    TLayerText text;
    text.fText = "I";
    text.createGeometry(true);
    beginFrame();
    const std::pair<double, int> turns[] = {{0, 0}, {20, 0}, {180, 1}, {160, 1}};
    for (auto [angle, side] : turns) {
        // Each turn starts from the same matrix. Without the push and pop they would add up, and
        // the last would be at 0 + 20 + 180 + 160 = 360 degrees, showing the front again.
        glPushMatrix();
        glRotated(angle, 0, 1, 0);
        text.beforeRender();
        // Asked between beforeRender and afterRender, while the turned matrix is still in place.
        EXPECT_EQ(text.findVisibleSide(), side) << angle;
        text.afterRender();
        glPopMatrix();
    }
}

} // namespace
