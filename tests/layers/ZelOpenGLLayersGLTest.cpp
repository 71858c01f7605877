/*
 * Draws the saved layer classes through the player's render thread in a video export and checks
 * the frames it delivers. Tests make layers, place them over black with addSlide, and call
 * exportFrames, which plays the global show and returns the frames in order. Two tables of makers
 * supply one ready layer per class, used first on separate slides and then all on one. The
 * remaining tests cover the orientation of nested slides and textures shared by copies. The fonts,
 * the text library and the show must exist before layers are made, and the loader closes before
 * the show is dropped.
 */
#include "layers/ZelOpenGLLayers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include <GL/gl.h>
#include <QImage>
#include <QPainter>

#include "engine/RenderThread.h"
#include "engine/gpu/GeometryContainer.h"
#include "engine/show/Slide.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "engine/texturecache/VideoSources.h"
#include "layers/FontContainer.h"
#include "layers/ParticlesPresets.h"
#include "layers/TextAnimationWrapper.h"
#include "testkit/TestClips.h"
#include "tests/layers/ShowForLayerTests.h"
#include "tests/support/EngineTest.h"
#include "tests/support/WidgetTestApp.h"
#include "tests/tools/vectorfonts/TestFont.h"

namespace {

namespace fs = std::filesystem;

// The saved layer classes drawn by the player's render thread in video mode.
class ZelLayersExport : public EngineTest {
public:
    using EngineTest::folder; // the layer makers of the table below write there
    static constexpr int W = 96, H = 54;

    // The show is not requested from the base fixture: SetUp makes it through ResetTestShow, and
    // TearDown chooses the moment it goes.
    EngineParts engineParts() const override {
        return {.caches = true, .loadThread = true, .scratchFolder = true};
    }
    void SetUp() override {
        EngineTest::SetUp();
        // After a skip or failure in the base there may be no engine to prepare, so nothing
        // further is set up.
        if (IsSkipped() || HasFailure())
            return;
        WidgetTestApp();                    // text needs the font database
        VectorFonts.Fonts = {testFamily()}; // and 3D text its outlines
        ASSERT_TRUE(LoadTextAnimationLibrary()) << TextAnimationLoadError();
        RegisterEngineLayerKinds();
        // A fixed seed makes the random numbers repeat from run to run, which the count of lit
        // particle pixels relies on.
        RandSeed(5);
        showPtr = ResetTestShow();
        // The exchange switches the flag on and returns its earlier value in one step, for
        // TearDown to put back.
        wasStepped = UseFFMpegVideo.exchange(true);
    }
    // The order matters: the loader stops first, then the show goes with its layers, and only then
    // the nested slides, because slide layers point to them without owning them. Fonts and the
    // text library follow, and the engine comes last.
    void TearDown() override {
        UseFFMpegVideo = wasStepped;
        if (loader)
            loader->Close(); // before the show goes
        DropTestShow();
        nested.clear();
        VectorFonts.Clear();
        FreeTextAnimationLibrary();
        EngineTest::TearDown();
    }
    TSlideContainer *show() { return showPtr; }
    // A picture of one colour; with `bands` its top half is the colour, its bottom half black.
    std::string picture(const std::string &name, QColor colour, bool bands = false) {
        // With bands, rows 0 to 19 keep the colour and rows 20 to 39 turn black, so a picture
        // drawn upside down can be recognised.
        QImage image(40, 40, QImage::Format_ARGB32);
        image.fill(colour);
        if (bands) {
            QPainter painter(&image);
            painter.fillRect(0, 20, 40, 20, Qt::black);
        }
        const fs::path path = folder / name;
        EXPECT_TRUE(image.save(QString::fromStdString(path.string())));
        return path.string();
    }
    static std::unique_ptr<TLayer> blackBackground() {
        auto background = std::make_unique<TLayerBackground>();
        background->setColor({0, 0, 0});
        background->createGeometry(true);
        return background;
    }
    // A slide not in the show, for a nested slide layer to draw.
    TSlide *nestedSlide(std::unique_ptr<TLayer> content) {
        // The fixture owns the slide and hands out a plain pointer, which stays valid when the
        // vector grows because the slide itself does not move. It ends with nested.clear() in
        // TearDown.
        auto slide = std::make_unique<TSlide>();
        // Far longer than the slides of the show, so the nested slide does not run out while it is
        // being drawn.
        slide->mTimeLength = 100;
        slide->mAnimationLength = 0;
        slide->Add(std::move(content));
        slide->AddRef(kPlayerContext);
        nested.push_back(std::move(slide));
        return nested.back().get();
    }
    // Without a transition each slide fills its own span of frames, so a frame's number tells its
    // slide: two slides of 1 s at 2 frames a second give frames 0 and 1, then 2 and 3.
    void addSlide(std::vector<std::unique_ptr<TLayer>> layers, double seconds) {
        auto slide = std::make_unique<TSlide>();
        slide->mTimeLength = seconds;
        slide->mAnimationLength = 0;
        // Black goes in first, below the other layers, so that lit pixels can come only from the
        // layers under test.
        slide->Add(blackBackground());
        for (auto &layer : layers)
            slide->Add(std::move(layer));
        // Taken while the pointer is still held here; the next line moves the slide into the show.
        slide->AddRef(kPlayerContext);
        AddTestShowSlide(std::move(slide));
    }
    // Runs a complete export of the global show and returns copies of its frames. The frames are
    // read only after the thread has been closed, and an export error fails the calling test.
    std::vector<TBitmap32> exportFrames(int fps) {
        TRenderThread thread(true);
        std::vector<TBitmap32> frames;
        thread.OnVideoFrameEvent = [&](const TBitmap32 &frame) { frames.push_back(frame); };
        thread.saveVideo(W, H, W, H, fps);
        thread.Start();
        // Gives up waiting after 3000 * 10 ms, half a minute.
        for (int i = 0; i < 3000 && thread.exportRunning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Has to precede Close, as it needs the render thread still open.
        releaseWhileRunning(kPlayerContext, true);
        thread.Close();
        EXPECT_EQ(thread.exportError(), "");
        return frames;
    }
    // One channel above 40 is enough, so pure colours count while near-black noise does not.
    static bool lit(TColor32 c) {
        return RedComponent(c) > 40 || GreenComponent(c) > 40 || BlueComponent(c) > 40;
    }
    static int litPixels(const TBitmap32 &frame) {
        int n = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                n += lit(frame.Pixel(x, y));
        return n;
    }
    // Compares with some tolerance because scaling, filtering and blending can shift a colour
    // slightly.
    static bool near(TColor32 c, QColor want, int tolerance = 24) {
        return test_clips::near(RedComponent(c), GreenComponent(c), BlueComponent(c),
                                {want.red(), want.green(), want.blue()}, tolerance);
    }

    // Owns the slides that slide layers refer to by plain pointer, so it must outlive the show.
    std::vector<std::unique_ptr<TSlide>> nested;
    // Not owned: the global show holds the object, and the pointer is of no use after
    // DropTestShow.
    TSlideContainer *showPtr = nullptr;
    // The value UseFFMpegVideo had before the test.
    bool wasStepped = false;
};

// One saved class, made ready to draw, and what the middle of the frame then shows (no colour:
// only that some of the frame is lit).
struct ClassRow {
    const char *name;
    // Gets the fixture, for the show and for the folder its files go to, and returns a layer that
    // needs no further preparation.
    std::function<std::unique_ptr<TLayer>(ZelLayersExport &)> make;
    std::optional<QColor> centre;
    int minLit = 15; // particles at half a second are few
};

// Serves the shape classes that are filled from BackgroundData. Read from the low byte up, the
// colour is red 0xFF = 255, green 0xC8 = 200 and blue 0, the orange expected in the table.
template <class Shape> std::unique_ptr<TLayer> shape(ZelLayersExport &f) {
    auto layer = std::make_unique<Shape>();
    layer->BackgroundData.SingleColor = 0x00C8FF; // orange, red in the low byte
    // Comes after the colour is set, since the texture is made from the settings of that moment.
    layer->UpdateTexture(f.show(), false);
    return layer;
}

class ZelLayersEach : public ZelLayersExport {
public:
    static std::vector<ClassRow> rows();
};

// A row names a centre colour only where a flat area has to cover the middle of the frame. Rows
// without one, such as scattered particles or letters with gaps, are judged by the number of lit
// pixels.
std::vector<ClassRow> ZelLayersEach::rows() {
    const QColor orange(255, 200, 0), cyan(0, 200, 255);
    return {
        {"background",
         [](ZelLayersExport &f) -> std::unique_ptr<TLayer> {
             auto layer = std::make_unique<TZelLayerBackground>();
             layer->BackgroundData.BackgroundType = btColor;
             // Blue sits in the high byte: 0xFF, 0xC8 and 0x00 are blue 255, green 200 and red 0.
             layer->BackgroundData.SingleColor = 0xFFC800; // cyan
             layer->UpdateTexture(f.show(), false);
             return layer;
         },
         cyan},
        {"clipart",
         [](ZelLayersExport &f) -> std::unique_ptr<TLayer> {
             auto layer = std::make_unique<TZelLayerClipart>();
             EXPECT_TRUE(layer->loadImage(f.picture("clip.png", QColor(0, 200, 255)),
                                          GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP,
                                          GL_UNSIGNED_BYTE));
             layer->createGeometry(true);
             return layer;
         },
         cyan},
        {"rectangle", shape<TZelLayerRectangle>, orange},
        {"triangle", shape<TZelLayerTriangle>, orange},
        {"ellipse", shape<TZelLayerEllipse>, orange},
        {"star", shape<TZelLayerStar>, orange},
        {"particles",
         [](ZelLayersExport &f) -> std::unique_ptr<TLayer> {
             TFirePreset fire;
             // White dots leave the colouring to the preset and keep the particles bright enough
             // to count as lit.
             fire.TexturePath = f.picture("dots.png", Qt::white);
             fire.ParticlesNum = 300;
             auto layer = std::make_unique<TZelLayerParticles>();
             EXPECT_TRUE(fire.ApplyToLayer(layer.get()));
             // Starts the particles at time zero, before the export asks for later times.
             layer->update(0, 0, 0);
             return layer;
         },
         std::nullopt, 3},
        {"video",
         [](ZelLayersExport &f) -> std::unique_ptr<TLayer> {
             const std::string clip = (f.folder / "v.mp4").string();
             // 25 frames at 25 a second last 1 s, exactly the length of the slide, so the frame
             // checked at half a second lies within the clip.
             test_clips::makeClip(clip, {.frames = 25, .fps = 25});
             auto layer = std::make_unique<TZelLayerVideo>();
             EXPECT_TRUE(layer->ReplaceVideo(clip, true, false));
             return layer;
         },
         std::nullopt},
        {"GIF",
         [](ZelLayersExport &f) -> std::unique_ptr<TLayer> {
             const std::string gif = (f.folder / "g.gif").string();
             test_clips::makeGif(gif, 32, 32, 3, 100);
             auto layer = std::make_unique<TZelLayerGIF>();
             EXPECT_TRUE(layer->ReplaceGIF(gif, true, false));
             return layer;
         },
         std::nullopt},
        {"animated text",
         [](ZelLayersExport &f) -> std::unique_ptr<TLayer> {
             auto layer = std::make_unique<TZelLayerAnimText>();
             // Wide letters cover many pixels, well above the minimum of 15, even in a frame of 96
             // x 54.
             layer->mText = u"WWW";
             layer->mFont = u"DejaVu Sans";
             layer->BackgroundData.BackgroundType = btColor;
             layer->BackgroundData.SingleColor = 0xFFFFFF;
             layer->UpdateTexture(f.show(), false);
             return layer;
         },
         std::nullopt},
        {"slide",
         [](ZelLayersExport &f) -> std::unique_ptr<TLayer> {
             auto fill = std::make_unique<TLayerBackground>();
             // The components run from 0 to 1 here, so 200 / 255.0 is the green 200 of the
             // expected cyan.
             fill->setColor({0, 200 / 255.0, 1});
             fill->createGeometry(true);
             auto layer = std::make_unique<TZelLayerSlide>();
             // Only a plain pointer is stored; the fixture keeps the nested slide alive until the
             // show is gone.
             layer->mSlide = f.nestedSlide(std::move(fill));
             layer->createGeometry(true);
             return layer;
         },
         cyan},
        {"light leak",
         [](ZelLayersExport &f) -> std::unique_ptr<TLayer> {
             auto layer = std::make_unique<TZelLayerSunlight>();
             EXPECT_TRUE(layer->ReplaceFileName(f.picture("leak.png", QColor(255, 200, 0)),
                                                f.show(), false));
             return layer;
         },
         std::nullopt},
    };
}

// Classes whose texture is made from a key string rather than a file.
std::vector<ClassRow> keyedRows() {
    return {
        {"text",
         [](ZelLayersExport &f) -> std::unique_ptr<TLayer> {
             auto layer = std::make_unique<TZelLayerText>();
             layer->TextData.SetFontName("DejaVu Sans");
             layer->TextData.SetText("WWW");
             layer->TextData.SetFillSolid(0xFFFFFFFF);
             // Has to follow the settings above, as the key is formed from them.
             layer->UpdateTexture(f.show(), false);
             return layer;
         },
         std::nullopt},
        {"3D text",
         [](ZelLayersExport &f) -> std::unique_ptr<TLayer> {
             auto layer = std::make_unique<TZelLayer3DText>();
             layer->fText = "WWW";
             layer->fFont = "DejaVu Sans";
             layer->UpdateTexture(f.show(), false);
             return layer;
         },
         std::nullopt},
        {"shape",
         [](ZelLayersExport &f) -> std::unique_ptr<TLayer> {
             auto layer = std::make_unique<TZelLayerShape>();
             // No settings are changed, so this row draws the class with its defaults.
             layer->UpdateTexture(f.show(), false);
             return layer;
         },
         std::nullopt},
        {"image",
         [](ZelLayersExport &f) -> std::unique_ptr<TLayer> {
             auto layer = std::make_unique<TZelLayerImage>();
             // The file name travels inside the crop and effects data, which form the key, and not
             // as a bare path.
             layer->EffectsAndCropData.FileName = f.picture("photo.png", QColor(255, 200, 0));
             EXPECT_TRUE(layer->UpdateTexture(f.show(), true, false));
             return layer;
         },
         QColor(255, 200, 0)},
    };
}

// Slides are added in the order of the rows, so the position in the table is also the position in
// the export. Both kinds of row are joined first to make one numbering.
TEST_F(ZelLayersEach, EachClassIsDrawnOnItsOwnSlide) {
    std::vector<ClassRow> rows = ZelLayersEach::rows();
    for (ClassRow &row : keyedRows())
        rows.push_back(std::move(row));
    for (const ClassRow &row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::unique_ptr<TLayer>> layers;
        layers.push_back(row.make(*this));
        addSlide(std::move(layers), 1);
    }
    // Two frames a slide; the second, half a second in, is checked.
    const std::vector<TBitmap32> frames = exportFrames(2);
    // A missing or extra frame would shift every later row to the wrong picture, so the count is
    // settled before any frame is looked up.
    ASSERT_EQ(frames.size(), 2 * rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        // Row 3 owns frames 6 and 7, and 7 is the one at 3.5 s, halfway through its slide.
        const TBitmap32 &frame = frames[2 * i + 1];
        EXPECT_GE(litPixels(frame), rows[i].minLit);
        // The centre of the frame is pixel (48, 27).
        if (rows[i].centre) {
            const TColor32 c = frame.Pixel(W / 2, H / 2);
            EXPECT_TRUE(near(c, *rows[i].centre)) << std::hex << c;
        }
    }
}

// The same two-band picture drawn directly and through a nested slide: the nested copy keeps its
// bands where the direct one has them, so the nested slide's texture is the right way up.
TEST_F(ZelLayersExport, NestedSlideShowsItsContentTheRightWayUp) {
    const std::string bands = picture("bands.png", QColor(0, 200, 255), true);
    // Makes a new layer at each call, since a slide takes ownership of its layers. Both come from
    // the same file with the same scale, so the nesting is the only difference.
    auto banded = [&] {
        auto layer = std::make_unique<TZelLayerClipart>();
        EXPECT_TRUE(layer->loadImage(bands, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP,
                                     GL_UNSIGNED_BYTE));
        // Enlarged so that both bands reach the rows compared below.
        layer->mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueScaleX] = 3;
        layer->mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueScaleY] = 3;
        layer->createGeometry(true);
        return layer;
    };
    std::vector<std::unique_ptr<TLayer>> direct;
    direct.push_back(banded());
    addSlide(std::move(direct), 1);
    auto nestedLayer = std::make_unique<TZelLayerSlide>();
    nestedLayer->mSlide = nestedSlide(banded());
    nestedLayer->createGeometry(true);
    std::vector<std::unique_ptr<TLayer>> outer;
    outer.push_back(std::move(nestedLayer));
    addSlide(std::move(outer), 1);

    const std::vector<TBitmap32> frames = exportFrames(2);
    // The direct slide gives frames 0 and 1, the nested one 2 and 3; the second frame of each is
    // compared.
    ASSERT_EQ(frames.size(), 4u);
    // Rows 21 and 33, the same distance above and below the middle row 27, fall into different
    // bands.
    for (const int row : {H / 2 - 6, H / 2 + 6}) {
        SCOPED_TRACE(row);
        const TColor32 want = frames[1].Pixel(W / 2, row), got = frames[3].Pixel(W / 2, row);
        EXPECT_TRUE(
            near(got, QColor(RedComponent(want), GreenComponent(want), BlueComponent(want))))
            << std::hex << got << " " << want;
    }
    // Guards the comparison itself: if both rows had the same brightness, an upside-down copy
    // would match as well.
    EXPECT_NE(lit(frames[1].Pixel(W / 2, H / 2 - 6)), lit(frames[1].Pixel(W / 2, H / 2 + 6)));
}

// A copy keeps its source's texture id with a reference of its own: when the source moves to a
// new texture the copy still draws the old picture. One row for each class whose copy shares.
struct SharedCopyRow {
    const char *name;
    std::function<std::unique_ptr<TLayerImage>(ZelLayersExport &, const std::string &)> make;
    // Must move the source on to a texture other than the one made from the given file.
    std::function<void(TLayerImage &, ZelLayersExport &)> update;
};

TEST_F(ZelLayersExport, ACopyKeepsItsPictureWhenTheSourceIsUpdated) {
    const SharedCopyRow rows[] = {
        {"text",
         [](ZelLayersExport &, const std::string &path) -> std::unique_ptr<TLayerImage> {
             // The text layer is given the picture file in place of rendered text, so that both
             // rows start from the same orange picture and one colour check serves both.
             auto layer = std::make_unique<TZelLayerText>();
             EXPECT_TRUE(layer->loadImage(path, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP,
                                          GL_UNSIGNED_BYTE));
             layer->createGeometry(true);
             return layer;
         },
         [](TLayerImage &layer, ZelLayersExport &f) {
             // Now the texture is made from the text settings, which takes the layer away from the
             // picture file.
             static_cast<TZelLayerText &>(layer).UpdateTexture(f.show(), true);
         }},
        {"picture",
         [](ZelLayersExport &f, const std::string &path) -> std::unique_ptr<TLayerImage> {
             auto layer = std::make_unique<TZelLayerImage>();
             layer->EffectsAndCropData.FileName = path;
             EXPECT_TRUE(layer->UpdateTexture(f.show(), true, false));
             return layer;
         },
         [](TLayerImage &layer, ZelLayersExport &f) {
             auto &image = static_cast<TZelLayerImage &>(layer);
             // A file of another colour: if the copy followed its source, the middle would turn
             // cyan.
             image.EffectsAndCropData.FileName = f.picture("other.png", QColor(0, 200, 255));
             EXPECT_TRUE(image.UpdateTexture(f.show(), true, true));
         }},
    };
    const std::string shared = picture("shared.png", QColor(255, 200, 0));
    // Keeps the sources alive until the end, so that it is the update, and not their destruction,
    // that lets go of the shared texture.
    std::vector<std::unique_ptr<TLayerImage>> sources;
    for (const SharedCopyRow &row : rows) {
        SCOPED_TRACE(row.name);
        sources.push_back(row.make(*this, shared));
        TLayerImage &source = *sources.back();
        // A copy by value, because the update below changes the id inside the source.
        const TID id = source.mTextureId;
        ASSERT_FALSE(id.empty());
        std::unique_ptr<TLayer> copy = source.Allocate();
        copy->Copy(source, false);
        // The same number shows that the copy shares the texture and has not loaded the file a
        // second time.
        ASSERT_EQ(static_cast<TLayerImage &>(*copy).mTextureId.ID, id.ID);
        copy->createGeometry(true);

        row.update(source, *this); // the source lets go of the shared texture
        // Makes sure the source really moved on; otherwise the checks on the copy would prove
        // nothing.
        EXPECT_NE(source.mTextureId.Path, id.Path);
        // The copy's own reference has to hold in both texture groups, the player's and the slide
        // editor's.
        for (int g : {kPlayerContext, kSlideEditorContext})
            EXPECT_FALSE(TextureContainerGroups[g].isReleased(id)) << g;
        std::vector<std::unique_ptr<TLayer>> layers;
        layers.push_back(std::move(copy));
        addSlide(std::move(layers), 1);
    }
    const std::vector<TBitmap32> frames = exportFrames(2);
    ASSERT_EQ(frames.size(), 2 * std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        // Orange is the picture the copy was made with, taken again from the second frame of the
        // slide.
        const TColor32 c = frames[2 * i + 1].Pixel(W / 2, H / 2);
        EXPECT_TRUE(near(c, QColor(255, 200, 0))) << std::hex << c;
    }
}

TEST_F(ZelLayersEach, ASlideHoldingEveryClassExportsWithoutError) {
    std::vector<std::unique_ptr<TLayer>> layers;
    // The same makers as above, but all layers share one slide, which brings out state that one
    // class leaves behind for the next.
    for (const auto &list : {ZelLayersEach::rows(), keyedRows()})
        for (const ClassRow &row : list) {
            SCOPED_TRACE(row.name);
            layers.push_back(row.make(*this));
        }
    // Twelve rows from the first table and four from the second; the number has to follow when a
    // class is added.
    ASSERT_EQ(layers.size(), 16u);
    addSlide(std::move(layers), 1);
    const std::vector<TBitmap32> frames = exportFrames(3); // exportFrames checks the error
    ASSERT_EQ(frames.size(), 3u);
    // The last of three frames, at two thirds of a second, must have more than 96 * 54 / 2 = 2592
    // lit pixels.
    EXPECT_GT(litPixels(frames[2]), W * H / 2); // the background class fills the frame
}

} // namespace
