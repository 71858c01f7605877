/*
 * Checks the image, background, camera and frame layers of the engine. The plain tests cover what
 * needs no drawing: defaults, copying, loading state and the list of photo paths gathered from a
 * show. The LayerKindsGL tests run with an OpenGL context and follow a layer through
 * createGeometry or update to render, then look at its vertices, the model-view matrix or a pixel.
 */
#include "layers/LayerBackground.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include <GL/gl.h>

#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/EffectsAndCropData.h"
#include "tests/support/GLTest.h"

namespace {

TAABB2 box(float x0, float y0, float x1, float y1) {
    TAABB2 b;
    b.min = {x0, y0};
    b.max = {x1, y1};
    return b;
}

bool sameBox(const TAABB2 &a, const TAABB2 &b) {
    return a.min.x == b.min.x && a.min.y == b.min.y && a.max.x == b.max.x && a.max.y == b.max.y;
}

TEST(LayerKinds, DefaultsOfTheEngineKinds) {
    struct Row {
        std::unique_ptr<TLayer> layer;
        const char *name;
        int level;
        bool keepsProportion;
    };
    // Both background and camera sit at level -1. Only the image layer has blur on, which the loop
    // derives from the name, so a new row with blur needs that check changed too.
    Row rows[] = {{std::make_unique<TLayerImage>(), "image", 100000, true},
                  {std::make_unique<TLayerBackground>(), "background", -1, false},
                  {std::make_unique<TLayerCamera>(), "camera", -1, true},
                  {std::make_unique<TLayerRamka>(), "ramka", 200000, false}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.layer->name, r.name);
        EXPECT_EQ(r.layer->renderLevel, r.level);
        EXPECT_EQ(r.layer->mSaveProportion, r.keepsProportion);
        EXPECT_EQ(r.layer->blur, r.layer->name == "image");
        EXPECT_EQ(r.layer->Allocate()->name, r.name); // the same kind
    }
}

TEST(LayerKinds, CopyTakesThePictureAndRequiresAPictureLayer) {
    TLayerImage source;
    source.mTextureId.ID = 3;
    source.mTextureId.group = 7;
    source.GroupID = 2;
    source.setColor({0.5f, 0.25f, 1});
    TLayerImage copy;
    copy.Copy(source, false);
    EXPECT_EQ(copy.mTextureId.ID, 3u);
    EXPECT_EQ(copy.GroupID, 2);
    EXPECT_FLOAT_EQ(copy.mColor.y, 0.25f);
    // A layer that is no picture layer, with just enough overrides to be created. Copy casts its
    // source by reference, and a failed cast of a reference throws std::bad_cast.
    class Other : public TLayer {
    public:
        std::unique_ptr<TLayer> Allocate() const override { return nullptr; }
        void render(int) override {}
        void renderShadow(int) override {}
    } other;
    EXPECT_THROW(copy.Copy(other, false), std::bad_cast);
}

TEST(LayerKinds, CopiedBackgroundRebuildsAtItsFirstUpdate) {
    TLayerBackground source;
    source.mScreenAabb = box(-3, -2, 3, 2);
    TLayerBackground copy;
    copy.Copy(source, false);
    // The screen box is deliberately not copied. The copy keeps its initial box of -1 to 1, so the
    // first update sees a different box and builds the geometry, which a copied box would prevent.
    EXPECT_TRUE(sameBox(copy.mScreenAabb, box(-1, -1, 1, 1)));
}

TEST(LayerKinds, LayersWithoutPicturesCountAsLoaded) {
    TLayerImage picture;
    // With no picture to wait for, a layer must report itself as loaded, or a show containing it
    // would seem never to be ready.
    EXPECT_TRUE(picture.wasLoad(0, kPlayerContext));
    EXPECT_EQ(picture.missingSource(kPlayerContext), "");
    TLayerCamera camera;
    EXPECT_TRUE(camera.wasLoad(0, kSlideEditorContext));
}

TEST(LayerKinds, PathListTakesPhotoDescriptionsOnly) {
    RegisterEngineLayerKinds();
    TSlideContainer show;
    TEffectsAndCropData photo;
    photo.FileName = "/Photos/Sea.JPG";
    // One photo twice and a plain path between them: the list names the photo once, in its
    // original letter case, and leaves the plain path out.
    const std::string keys[] = {photo.SaveToString(), "/Photos/plain.png", photo.SaveToString()};
    for (const std::string &key : keys) {
        auto layer = std::make_unique<TLayerImage>();
        layer->mTextureId.Path = key;
        show.AddLayer(std::move(layer));
    }
    EXPECT_EQ(show.UpdatePathList(), std::vector<std::string>{"/Photos/Sea.JPG"});
}

class LayerKindsGL : public GLTest {};

TEST_F(LayerKindsGL, BackgroundFollowsTheScreenBox) {
    TLayerBackground background;
    background.createGeometry(true);
    EXPECT_FALSE(background.mWasCreate); // waits for the first screen box
    const TAABB2 first = box(-4, -2.25f, 4, 2.25f);
    background.updateGeometry(kPlayerContext, first, 0, 0, 0, 0);
    EXPECT_TRUE(background.mWasCreate);
    EXPECT_TRUE(sameBox(background.mScreenAabb, first));
    ASSERT_FALSE(background.mGeomDirka.vertices.empty());
    // Start values beyond any real vertex, so that the first vertex replaces both.
    float minX = 1e9f, maxX = -1e9f;
    for (const TCustomVertex &v : background.mGeomDirka.vertices) {
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
    }
    EXPECT_FLOAT_EQ(minX, -4);
    EXPECT_FLOAT_EQ(maxX, 4);
    const TAABB2 second = box(-3, -2.25f, 3, 2.25f); // another aspect
    // The width shrinks from 8 to 6 at equal height. The layer must notice that the box differs
    // and rebuild, moving the right edge from 4 to 3.
    background.updateGeometry(kPlayerContext, second, 0, 0, 0, 0);
    EXPECT_TRUE(sameBox(background.mScreenAabb, second));
    maxX = -1e9f;
    for (const TCustomVertex &v : background.mGeomDirka.vertices)
        maxX = std::max(maxX, v.position.x);
    EXPECT_FLOAT_EQ(maxX, 3);
}

TEST_F(LayerKindsGL, CameraAtRestLeavesTheViewAndMovesItByItsKeyFrames) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    TLayerCamera camera;
    camera.update(0, 0, 1);
    camera.render(kPlayerContext);
    double m[16];
    // OpenGL returns the matrix column by column: entries 0, 5, 10 and 15 are the diagonal, 12 is
    // the x translation, and 1 is the y part of the turned x axis, which is sin 90 = 1 after the
    // turn below.
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i], i % 5 == 0 ? 1 : 0, 1e-12) << i;
    camera.mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueTranslateX] = 2;
    camera.mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueAngleOXY] = 90;
    // The key frames take effect through update, so it has to run again before render. The matrix
    // is reset as well, to measure the camera's own part alone.
    camera.update(0, 0, 1);
    glLoadIdentity();
    camera.render(kPlayerContext);
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    EXPECT_NEAR(m[12], 2, 1e-9); // translation
    EXPECT_NEAR(m[1], 1, 1e-9);  // x axis turned onto y
    EXPECT_TRUE(noGLError());
}

TEST_F(LayerKindsGL, FrameLayerWithoutAPictureDrawsNothing) {
    TLayerRamka ramka;
    ramka.createGeometry(true);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ramka.render(kPlayerContext);
    // The clear colour must survive in the middle of the picture.
    EXPECT_TRUE(pixelNear(readPixel(32, 32), {0, 0, 0, 255}));
}

} // namespace
