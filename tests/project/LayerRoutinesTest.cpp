/*
 * Exercises the routines that add, stack and place the layers of a slide, plus the text form of a
 * crop, without opening a GL window. The fixture installs a renderer of fixed size in slot 0 of
 * the show, so that placements can be worked out by hand. A typical test builds layers, calls one
 * routine and reads back render levels, key frames or the slide's contents. Rectangles are
 * compared as fractions of the screen, so the expected values depend on both the screen size and
 * the picture size. The slide owns the layers, and the tests keep plain pointers into it.
 */
#include "project/LayerRoutines.h"
#include "KalvarisPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "core/ZelUtils.h"
#include "engine/show/ShowRenderer.h"
#include "layers/LayerBackground.h"
#include "layers/ParticlesPresets.h"
#include "layers/ZelOpenGLLayers.h"
#include "platform/media/MediaError.h"
#include "platform/media/VideoDecoder.h"
#include "project/SlideShowSettings.h"
#include "testkit/TestClips.h"
#include "tests/project/ShowFixture.h"

namespace {

// A screen of 640 x 480 pixels whose box runs from (-4, -3) to (4, 3), without GL.
class FixedScreen : public TShowRenderer {
public:
    // With the default size one box unit is 80 pixels in both directions (640 / 8 and 480 / 6).
    // The box stays the same for other sizes, so a test that passes another size changes the pixel
    // counts alone.
    FixedScreen(int Width = 640, int Height = 480) : mWidth(Width), mHeight(Height) {
        mBox.min = {-4, -3};
        mBox.max = {4, 3};
    }
    // Counting references does nothing here, because the show's slot holds this object in a
    // unique_ptr, which alone decides when it dies.
    void AddRef() override {}
    void Release() override {}
    void setViewport(int, int, int, int) override {}
    int screenWidth() const override { return mWidth; }
    int screenHeight() const override { return mHeight; }
    // The new box is dropped, so both box getters go on returning the one set in the constructor
    // and no routine under test can shift the expected numbers.
    void setRamkaBox(const TAABB2 &) override {}
    const TAABB2 &ramkaBox() const override { return mBox; }
    void resizeScene() override {}
    const TAABB2 &screenBox() const override { return mBox; }
    bool choosedBackgroundRender(int) override { return false; }
    // Loading is reported as finished at once, so code that asks does not have to wait for
    // textures that can't exist without GL.
    bool wasLoad(double, TSlide &, int) override { return true; }
    bool wasLoadTextures(TSlide *, TSlide *, int, int, double) override { return true; }
    bool animation(const TShowFrame &) override { return true; }
    void loadGradientMask(TSlide &, const std::string &) override {}

private:
    int mWidth, mHeight;
    TAABB2 mBox;
};

// The sides are fractions of the screen, so the tolerance of 1e-4 is 0.064 pixels of a width of
// 640: enough for float rounding, too tight to hide an error of one pixel.
void expectRect(const TFloatRect &got, const TFloatRect &want) {
    EXPECT_NEAR(got.Left, want.Left, 1e-4);
    EXPECT_NEAR(got.Top, want.Top, 1e-4);
    EXPECT_NEAR(got.Right, want.Right, 1e-4);
    EXPECT_NEAR(got.Bottom, want.Bottom, 1e-4);
}

// The levels come back in the order of the given pointers, not in slide order. A test can
// therefore tell which layer got which level even after the slide has been sorted.
std::vector<int32_t> levelsOf(const std::vector<TLayer *> &layers) {
    std::vector<int32_t> levels;
    for (const TLayer *layer : layers)
        levels.push_back(layer->renderLevel);
    return levels;
}

class LayerRoutinesTest : public ShowFixture {
protected:
    void SetUp() override {
        ShowFixture::SetUp();
        // A skip or a fatal failure in the base SetUp leaves just that function, so control
        // returns here. Without this check the next lines would use a show that may not have been
        // set up.
        if (IsSkipped() || HasFailure())
            return;
        // Placement reads its pixel size from this slot, and the tests pass 0 to the routines to
        // match it. It must be filled before a layer is placed.
        show->mSlideAnimation[0] = std::make_unique<FixedScreen>();
        slide = show->GetItems(0);
        // The easing a new layer should take over when the settings are passed. Calls with a null
        // settings pointer must not show it.
        settings.DefaultAnimationMode = em_BounceIn;
    }

    // Gives the slide the layer and returns a pointer that does not own it. The level is written
    // before the hand-over, so the slide receives the layer with its final level.
    TLayer *addAtLevel(TSlide *target, std::unique_ptr<TLayer> layer, int32_t level) {
        layer->renderLevel = level;
        // Taken before the move, since the unique_ptr is null afterwards.
        TLayer *added = layer.get();
        target->Add(std::move(layer));
        return added;
    }

    // The easing is stored once for the key frames' animation and again in each animated value.
    // Both places are checked, because a routine that set just the first would leave the values
    // with their old mode.
    static void expectDefaultEasing(const TLayer &layer, TOrvEasingMode mode) {
        EXPECT_EQ(layer.mKeyFrames.animation.mMode, mode);
        for (const TAnimationValue &value : layer.mKeyFrames.KeyFrameValue)
            EXPECT_EQ(value.mMode, mode);
    }

    TSlide *slide = nullptr;
    TSlideShowSettings settings;
};

// Up and down trade levels with the nearest neighbour: 5 and 9 become 9 and 5. At either end there
// is no neighbour and nothing changes. Moving to the front takes the highest level among the other
// layers plus one, so the bottom layer gets 12 + 1 = 13, while the layer already on top drops from
// 12 to 9 + 1 = 10.
TEST_F(LayerRoutinesTest, OrderRoutinesStepBetweenPositiveLevels) {
    enum Op { Up, Down, Front };
    struct Case {
        const char *name;
        Op op;
        int target; // index into the layers at 5, 9, 12
        // Expected levels in the order the layers were created, so an entry follows its layer and
        // not its place in the slide.
        std::vector<int32_t> levels;
    };
    const std::vector<Case> cases = {
        {"up from the bottom", Up, 0, {9, 5, 12}}, {"down from the bottom", Down, 0, {5, 9, 12}},
        {"up from the top", Up, 2, {5, 9, 12}},    {"down from the top", Down, 2, {5, 12, 9}},
        {"to the front", Front, 0, {13, 9, 12}},   {"the top to the front", Front, 2, {5, 9, 10}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh slide, since the routines change levels in place. The
        // slide is fetched again after the clearing, and the fixture's own slide pointer is not
        // used in this test.
        show->Clear();
        show->AddSlide(std::make_unique<TSlide>());
        TSlide *s = show->GetItems(0);
        std::vector<TLayer *> layers;
        for (int32_t level : {5, 9, 12})
            layers.push_back(addAtLevel(s, std::make_unique<TZelLayerEllipse>(), level));
        // Never taking part: a frame above all and the slide's own layers at 0 and below.
        TLayer *frame = addAtLevel(s, std::make_unique<TLayerRamka>(), 500);
        // If these two took part, moving the layer at 5 down would trade its level with the one at
        // 0. The case "down from the bottom" would then fail.
        addAtLevel(s, std::make_unique<TZelLayerBackground>(), 0);
        addAtLevel(s, std::make_unique<TZelLayerEllipse>(), -3);
        // The three routines share one signature, so a single function pointer serves the whole
        // table.
        void (*routine)(TLayer *, TSlide *) = c.op == Up     ? MoveLayerUp
                                              : c.op == Down ? MoveLayerDown
                                                             : BringLayerToFront;
        routine(layers[size_t(c.target)], s);
        EXPECT_EQ(levelsOf(layers), c.levels);
        // Had the frame counted as the highest layer, bringing one to the front would have given
        // 501 instead of 13.
        EXPECT_EQ(frame->renderLevel, 500);
        // A change of levels must be followed by a sort: the slide's own order has to rise with
        // the level, frame and background included. Equal levels are accepted.
        for (int i = 1; i < s->Count(); ++i)
            EXPECT_LE(s->GetItems(i - 1)->renderLevel, s->GetItems(i)->renderLevel);
    }
}

TEST_F(LayerRoutinesTest, MovingSortsTheSlideThatChangedNotTheCurrentOne) {
    show->AddSlide(std::make_unique<TSlide>());
    TSlide *other = show->GetItems(1);
    // The test proves something only while the changed slide is not the current one. Otherwise a
    // routine that sorted the current slide would pass as well.
    ASSERT_NE(show->getCurrentSlide(), other);
    TLayer *low = addAtLevel(other, std::make_unique<TZelLayerEllipse>(), 5);
    TLayer *high = addAtLevel(other, std::make_unique<TZelLayerStar>(), 9);
    MoveLayerUp(low, other);
    EXPECT_EQ(other->GetItems(0), high);
    EXPECT_EQ(other->GetItems(1), low);
}

// A layer at level 0 does not count as something to go above, so the ellipse keeps 100000 and does
// not become 1. The star then finds a positive level in use and gets 100000 + 1.
TEST_F(LayerRoutinesTest, NewLayerAboveOnlyLevelZeroLayersKeepsItsKindLevel) {
    addAtLevel(slide, std::make_unique<TZelLayerBackground>(), 0);
    TLayer *layer = AddEllipseLayer(0, slide, &settings);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->renderLevel, 100000);
    TLayer *next = AddStarLayer(0, slide, &settings);
    EXPECT_EQ(next->renderLevel, 100001);
}

TEST_F(LayerRoutinesTest, DescribedLayersGoOnTopWithTheDefaultEasing) {
    using Adder = TLayer *(*)(TSlide *, const TSlideShowSettings *);
    struct Case {
        const char *name;
        Adder add;
        // Expected scale of the first key frame on both axes. The rectangle starts at 2, the other
        // kinds at 1.
        double scale;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"ellipse", [](TSlide *s, const TSlideShowSettings *o) { return AddEllipseLayer(0, s, o); },
         1, ""},
        {"star", [](TSlide *s, const TSlideShowSettings *o) { return AddStarLayer(0, s, o); }, 1,
         ""},
        {"triangle",
         [](TSlide *s, const TSlideShowSettings *o) { return AddTriangleLayer(0, s, o); }, 1, ""},
        {"rectangle",
         [](TSlide *s, const TSlideShowSettings *o) { return AddRectangleLayer(0, s, o); }, 2, ""},
        {"shape", [](TSlide *s, const TSlideShowSettings *o) { return AddShapeLayer(0, "", s, o); },
         1, ""},
        {"text",
         [](TSlide *s, const TSlideShowSettings *o) { return AddTextLayer(0, s, "Héllo", o); }, 1,
         "Héllo"},
        {"3D text",
         [](TSlide *s, const TSlideShowSettings *o) { return Add3DTextLayer(0, s, "Deep", o); }, 1,
         "Deep"},
        {"animated text",
         [](TSlide *s, const TSlideShowSettings *o) { return AddAnimTextLayer(0, s, "Мир", o); }, 1,
         "Мир"},
    };
    // Occupies the level that a new ellipse gets on an empty slide, so the first added layer
    // already has to be lifted above something.
    TLayer *below = addAtLevel(slide, std::make_unique<TZelLayerEllipse>(), 100000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TLayer *layer = c.add(slide, &settings);
        ASSERT_NE(layer, nullptr);
        EXPECT_GT(layer->renderLevel, below->renderLevel);
        // The last item is the topmost one, so the new layer must also have been sorted into the
        // end of the list, not merely given a high level.
        EXPECT_EQ(slide->GetItems(slide->Count() - 1), layer);
        expectDefaultEasing(*layer, em_BounceIn);
        const TKeyFrameValueArray &first = layer->mKeyFrames.GetItems(0)->KeyFrameValue;
        EXPECT_EQ(first[KeyFrameValueScaleX], c.scale);
        EXPECT_EQ(first[KeyFrameValueScaleY], c.scale);
        // Layers without text give an empty string. The accented and Cyrillic texts show that
        // UTF-8 passes through unchanged.
        EXPECT_EQ(GetLayerText(layer), c.text);
        // The next layer has to beat this one, so the levels must rise strictly through the whole
        // table.
        below = layer;
    }
    // Without settings the kind's own easing stays.
    TLayer *plain = AddEllipseLayer(0, slide, nullptr);
    expectDefaultEasing(*plain, TZelLayerEllipse().mKeyFrames.animation.mMode);
}

// The picture is scaled to the screen, centred, and then widened by a margin. For 80 x 60 fitted,
// a picture pixel is 8 screen pixels and the margin is 32, which is 0.05 of the width and 1/15 of
// the height. A factor of 1.2 enlarges the picture but not the margin: 768 + 2 * 32 = 832 pixels,
// or 1.3 of the width.
TEST_F(LayerRoutinesTest, PlacementFitsOrFillsTheScreenWithAMargin) {
    struct Case {
        const char *name;
        uint32_t w, h;
        int mode;
        double scale;
        TFloatRect want; // fractions of the 640 x 480 screen
    };
    // The margin as a fraction along the side that fills the screen: 32 of 480 pixels for a fitted
    // square, and 42.67 of 640 for one that fills. Both are 1/15.
    const float edge = 1.0f / 15, big = 1 + 1.0f / 15;
    // A filling square measures 640 x 640 and sticks out by 80 pixels above and below. With its
    // margin of 42.67 that is 122.67 / 480 = 23/90. A portrait of 60 x 80 is fitted as 360 x 480
    // with a margin of 24, so its left side is (140 - 24) / 640 = 0.18125. A side of one pixel
    // gets a smaller margin: 8 + 2 * 16 = 40 pixels, or 0.0625 of the width.
    const std::vector<Case> cases = {
        {"same aspect fit", 80, 60, fpmFit, 1, {-0.05f, -edge, 1.05f, big}},
        {"same aspect, larger", 80, 60, fpmFit, 1.2, {-0.15f, -1 / 6.0f, 1.15f, 7 / 6.0f}},
        {"square fit", 60, 60, fpmFit, 1, {0.075f, -edge, 0.925f, big}},
        {"square fill", 60, 60, fmpStretch, 1, {-edge, -23 / 90.0f, big, 1 + 23 / 90.0f}},
        {"square fills when only wide ones fill",
         60,
         60,
         fmpStretchOnlyHorz,
         1,
         {-edge, -23 / 90.0f, big, 1 + 23 / 90.0f}},
        {"portrait fits when only wide ones fill",
         60,
         80,
         fmpStretchOnlyHorz,
         1,
         {0.18125f, -0.05f, 0.81875f, 1.05f}},
        {"one pixel wide", 1, 60, fpmFit, 1, {0.46875f, -edge, 0.53125f, big}},
        {"one pixel high", 60, 1, fpmFit, 1, {-edge, 4 / 9.0f, big, 5 / 9.0f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TZelLayerImage layer;
        layer.mWidth = c.w, layer.mHeight = c.h;
        PlaceLayerByFitMode(0, &layer, c.mode, c.scale);
        const TKeyFrame *first = layer.mKeyFrames.GetItems(0);
        // A placement is recorded as a new position with its own flag. The scale flag must stay
        // unset, since the size is already part of the rectangle.
        EXPECT_TRUE(first->IsFoundNewPosition);
        EXPECT_FALSE(first->IsFoundNewScale);
        expectRect(first->NewPosition, c.want);
    }
}

// Placement writes to the selected key frame, not to the first one, and leaves a layer alone whose
// picture has no width and height.
TEST_F(LayerRoutinesTest, PlacementGoesToTheCurrentKeyFrameAndSkipsEmptyPictures) {
    TZelLayerImage layer;
    layer.mWidth = 80, layer.mHeight = 60;
    layer.mKeyFrames.AddWithSort(std::make_unique<TKeyFrame>()); // selects the new one
    layer.mKeyFrames.GetItems(1)->time = 1;
    FitLayerToScreen(0, &layer, 1);
    EXPECT_FALSE(layer.mKeyFrames.GetItems(0)->IsFoundNewPosition);
    EXPECT_TRUE(layer.mKeyFrames.GetItems(1)->IsFoundNewPosition);

    TZelLayerImage empty;
    FillLayerToScreen(0, &empty, 1);
    PlaceLayerByFitMode(0, &empty, 7, 1);
    EXPECT_FALSE(empty.mKeyFrames.GetItems(0)->IsFoundNewPosition);
    // The layer has the single key frame 0, so index 1 must be ignored rather than create a frame
    // or write past the end.
    SetKeyFrameNewPositionRel(&empty, {0, 0, 1, 1}, 1); // outside the key frames
    EXPECT_FALSE(empty.mKeyFrames.GetItems(0)->IsFoundNewPosition);
    // The pixel form divides by the screen size: 64 / 640 and 48 / 480 give 0.1, 320 / 640 and 240
    // / 480 give 0.5. The last two numbers are the right and bottom edges, not a width and a
    // height. A picture size is not needed here.
    SetKeyFrameNewPosition(0, &empty, {64, 48, 320, 240}, 0);
    expectRect(empty.mKeyFrames.GetItems(0)->NewPosition, {0.1f, 0.1f, 0.5f, 0.5f});
}

// A placement made before the screen has a size would be an empty rectangle, which shrinks the
// picture to nothing when the slide is drawn; the layer keeps its own placement instead.
TEST_F(LayerRoutinesTest, PlacementWaitsForAScreenWithASize) {
    // One missing dimension is enough to hold the placement back, so each is tried alone as well
    // as both together.
    for (const auto &[w, h] : {std::pair{0, 0}, std::pair{640, 0}, std::pair{0, 480}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        show->mSlideAnimation[0] = std::make_unique<FixedScreen>(w, h);
        for (int mode : {int(fpmFit), int(fmpStretch), int(fmpStretchOnlyHorz)}) {
            TZelLayerImage layer;
            layer.mWidth = 80, layer.mHeight = 60;
            PlaceLayerByFitMode(0, &layer, mode, 0.6);
            EXPECT_FALSE(layer.mKeyFrames.GetItems(0)->IsFoundNewPosition) << "mode " << mode;
        }
    }
}

// A file that is missing or can't be decoded gives a null pointer and leaves the slide as it was,
// so callers must check the result before using it.
TEST_F(LayerRoutinesTest, PicturesAreAddedOnlyWhenTheyDecode) {
    const std::string broken = path("broken.jpg");
    std::ofstream(broken) << "not a picture";
    EXPECT_EQ(AddImageLayer(0, slide, path("missing.png"), fpmFit, &settings, 1), nullptr);
    EXPECT_EQ(AddImageLayer(0, slide, broken, fpmFit, &settings, 1), nullptr);
    EXPECT_EQ(AddClipartLayer(0, slide, path("missing.png"), &settings, 1), nullptr);
    EXPECT_EQ(AddVideoLayer(0, slide, broken, fpmFit, &settings, 1), nullptr);
    EXPECT_EQ(AddGifLayer(0, slide, path("missing.gif"), &settings, 1), nullptr);
    EXPECT_EQ(AddSunlightLayer(0, slide, path("missing.png"), &settings), nullptr);
    // Checked after the whole series: a routine that added its layer first and failed later would
    // leave it behind here.
    EXPECT_EQ(slide->Count(), 0);

    // The fixture's photo is 8 x 6: fitted with a margin of two picture pixels on each side.
    auto *photo =
        dynamic_cast<TZelLayerImage *>(AddImageLayer(0, slide, picture, fpmFit, &settings, 1));
    ASSERT_NE(photo, nullptr);
    EXPECT_FALSE(photo->FirstCreateGeometry);
    EXPECT_EQ(photo->EffectsAndCropData.FileName, picture);
    // One photo pixel covers 80 screen pixels. The rectangle reaches 320 pixels past the screen on
    // each side, which is 0.5 of 640 and 2/3 of 480.
    expectRect(photo->mKeyFrames.GetItems(0)->NewPosition, {-0.5f, -2 / 3.0f, 1.5f, 5 / 3.0f});
    expectDefaultEasing(*photo, em_BounceIn);
    EXPECT_NE(AddClipartLayer(0, slide, picture, &settings, 1), nullptr);
    EXPECT_EQ(slide->Count(), 2);
}

// The refusal has to come from the stated dimensions and frame count, as the small file gives no
// hint of the memory its frames need. Both ways of adding the file are covered.
TEST_F(LayerRoutinesTest, AnAnimationOverTheMemoryBudgetIsRefusedAsGifAndAsClip) {
    // 200 empty frames of 8192 x 8192 in 4.6 KB: 13 billion pixels to decode for each loop.
    const std::string gif = std::string(KALVARIS_TEST_DATA_DIR) + "/frames-200-8192x8192.gif";
    EXPECT_EQ(AddGifLayer(0, slide, gif, &settings, 1), nullptr);
    EXPECT_EQ(AddVideoLayer(0, slide, gif, fpmFit, &settings, 1), nullptr);
    EXPECT_EQ(slide->Count(), 0);
    try {
        platform::media::probeVideo(gif);
        // Reached when the probe returns normally, which would otherwise let the test pass without
        // checking the message.
        ADD_FAILURE() << "probed";
    } catch (const platform::media::MediaError &e) {
        // The message must name the file and the frame size, so that a user can tell which picture
        // was refused and why.
        EXPECT_NE(std::string(e.what()).find(gif), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("8192 x 8192"), std::string::npos) << e.what();
    }
}

TEST_F(LayerRoutinesTest, BackgroundAndVideoLookups) {
    // Starting at -1 shows that the counters are written even for a null slide. They are reset by
    // each call, not added to.
    int videos = -1, gifs = -1;
    EXPECT_EQ(CountVideoLayers(nullptr, videos, gifs), 0);
    EXPECT_EQ(videos, 0);
    EXPECT_EQ(gifs, 0);
    EXPECT_EQ(FindBackgroundLayer(slide), nullptr);

    TBackgroundData fill;
    fill.Clear();
    fill.BackgroundType = btColor;
    fill.SingleColor = 0x204060;
    ASSERT_TRUE(AddBackgroundLayer(slide, fill, show));
    EXPECT_FALSE(AddBackgroundLayer(nullptr, fill, show));
    fill.SingleColor = 0; // the layer holds a copy
    auto *background = dynamic_cast<TZelLayerBackground *>(FindBackgroundLayer(slide));
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->BackgroundData.SingleColor, 0x204060);
    EXPECT_EQ(background->renderLevel, -1); // not moved on top
    auto *shape =
        dynamic_cast<TZelLayerShape *>(AddShapeLayer(0, path("star.png"), slide, nullptr));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->BackgroundData.MaskFile, path("star.png"));
    // The shape carries background data of its own, yet the lookup must go on returning the real
    // background layer.
    EXPECT_EQ(FindBackgroundLayer(slide), background);

    const std::string gif = path("moving.gif");
    test_clips::makeGif(gif, 16, 8, 3, 100);
    TLayer *layer = AddGifLayer(0, slide, gif, &settings, 1);
    ASSERT_NE(layer, nullptr);
    // Always fitted: 16 x 8 inside 640 x 480 is 640 x 320, with two picture pixels around.
    expectRect(layer->mKeyFrames.GetItems(0)->NewPosition, {-0.25f, -1 / 6.0f, 1.25f, 7 / 6.0f});
    // The return value is the sum of both kinds, while the two counters keep GIFs and videos
    // apart.
    EXPECT_EQ(CountVideoLayers(slide, videos, gifs), 1);
    EXPECT_EQ(gifs, 1);
    EXPECT_EQ(videos, 0);

    const std::string clip = path("clip.mp4");
    test_clips::makeClip(clip, {.width = 160, .height = 120, .frames = 5});
    // A 4:3 clip fills the 4:3 screen as it fits it: two clip pixels around.
    TLayer *video = AddVideoLayer(0, slide, clip, fmpStretch, &settings, 1);
    ASSERT_NE(video, nullptr);
    expectRect(video->mKeyFrames.GetItems(0)->NewPosition,
               {-0.025f, -1 / 30.0f, 1.025f, 1 + 1 / 30.0f});
    EXPECT_EQ(CountVideoLayers(slide, videos, gifs), 2);
    EXPECT_EQ(videos, 1);
    EXPECT_EQ(gifs, 1);
}

// The texture's file name is looked up in a list beside it, and the number is read as a
// percentage: 60 becomes 0.6. An entry that is absent, empty or not a number leaves the opacity of
// the kind, and so does 100.
TEST_F(LayerRoutinesTest, SunlightOpacityComesFromParamsDat) {
    struct Case {
        const char *name;
        std::string params; // empty: no "Params.dat"
        double alpha;
    };
    const double kindDefault =
        TZelLayerSunlight().mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueAlpha];
    const std::vector<Case> cases = {
        {"listed with 60", "other.png=30\r\nleak.png=60\r\n", 0.6},
        {"listed with 100", "leak.png=100\n", kindDefault},
        {"not listed", "other.png=30\n", kindDefault},
        {"empty value", "leak.png=\n", kindDefault},
        {"not a number", "leak.png=much\n", kindDefault},
        {"no file", "", kindDefault},
    };
    const std::string texture = path("leak.png");
    writePicture(texture, 8, 8);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The file of the previous case would otherwise still be there, and the case "no file"
        // would read it.
        std::filesystem::remove(path("Params.dat"));
        if (!c.params.empty())
            std::ofstream(path("Params.dat"), std::ios::binary) << c.params;
        TLayer *layer = AddSunlightLayer(0, slide, texture, &settings);
        ASSERT_NE(layer, nullptr);
        EXPECT_NEAR(layer->mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueAlpha], c.alpha,
                    1e-9);
        // A square texture fills 640 x 480 as 640 x 640.
        expectRect(layer->mKeyFrames.GetItems(0)->NewPosition,
                   {-0.5f, -1 / 6.0f - 2 / 3.0f, 1.5f, 7 / 6.0f + 2 / 3.0f});
    }
}

// A body covers a square whose side is its shorter side in pixels, stretched to the mask's
// proportions. The first key frame's scale is the resulting size over the body's size: 480 / 320 =
// 1.5 and 240 / 240 = 1. Later frames change by the same factors, so a frame at 2 goes to 3 and 2
// and the animation keeps its relative sizes.
TEST_F(LayerRoutinesTest, ParticleKeyFramesTakeTheProportionsOfANewMask) {
    const std::string wide = path("wide.png"), square = path("square.png");
    writePicture(wide, 40, 20);
    writePicture(square, 20, 20);
    TZelLayerParticles layer;
    // A body of 4 x 3 units in a screen box of 8 x 6: half the screen, 320 x 240 pixels.
    layer.aabb.min = {-2, -1.5f};
    layer.aabb.max = {2, 1.5f};
    layer.mKeyFrames.Add(std::make_unique<TKeyFrame>());
    layer.mKeyFrames.GetItems(1)->KeyFrameValue[KeyFrameValueScaleX] = 2;
    layer.mKeyFrames.GetItems(1)->KeyFrameValue[KeyFrameValueScaleY] = 2;
    auto scales = [&](int k) {
        const TKeyFrameValueArray &v = layer.mKeyFrames.GetItems(k)->KeyFrameValue;
        return std::pair(v[KeyFrameValueScaleX], v[KeyFrameValueScaleY]);
    };

    // An unreadable mask has no proportions to take over, so the scales stay as they were.
    layer.UpdateKeyFramesScale(0, path("missing.png"));
    EXPECT_EQ(scales(0), std::pair(1.0, 1.0));
    // The 240-pixel square covered at 2:1 is 480 x 240.
    layer.UpdateKeyFramesScale(0, wide);
    EXPECT_NEAR(scales(0).first, 1.5, 1e-6);
    EXPECT_NEAR(scales(0).second, 1.0, 1e-6);
    EXPECT_NEAR(scales(1).first, 3.0, 1e-6);
    EXPECT_NEAR(scales(1).second, 2.0, 1e-6);

    // A mask of the size in use changes nothing.
    layer.mImageWithGradient.mWidth = 20;
    layer.mImageWithGradient.mHeight = 20;
    layer.UpdateKeyFramesScale(0, square);
    EXPECT_NEAR(scales(0).first, 1.5, 1e-6);
}

TEST_F(LayerRoutinesTest, ParticlesComeFromAPresetFile) {
    // Presets name the shipped particle pictures by file name.
    TFirePreset preset;
    preset.TexturePath = "Sparks.png";
    preset.MaskPath = "Heart.png";
    const std::string file = path("glow.preset");
    preset.SaveToFile(file);
    // The same preset is saved a second time with one field changed, so the second file differs
    // from the good one in its texture alone.
    preset.TexturePath = "missing.png";
    const std::string noTexture = path("broken.preset");
    preset.SaveToFile(noTexture);

    EXPECT_EQ(AddParticlesLayer(0, slide, path("missing.preset"), &settings), nullptr);
    EXPECT_EQ(AddParticlesLayer(0, slide, noTexture, &settings), nullptr);
    EXPECT_EQ(slide->Count(), 0);
    auto *layer = dynamic_cast<TZelLayerParticles *>(AddParticlesLayer(0, slide, file, &settings));
    ASSERT_NE(layer, nullptr);
    // The preset holds a bare file name. The layer gets the full path in the folder of shipped
    // masks.
    EXPECT_EQ(layer->mMaskPath, GetResourcesPath() + "Particles/Masks/Heart.png");
    expectDefaultEasing(*layer, em_BounceIn);
    EXPECT_EQ(slide->Count(), 1);
}

// Seven fields joined by "||": the four sides, the flag for keeping proportions, the proportions
// and the angle. A wrong number of fields gives up the whole text for the defaults, whereas one
// unreadable field becomes 0 and leaves the other six in force.
TEST(CropInfoText, RoundTripsAndFallsBackToDefaults) {
    const TCropInfo info{{0.1f, 0.2f, 0.9f, 0.8f}, 1, 1.5f, 90};
    const std::string text = CropInfoToString(info);
    EXPECT_EQ(text, "0.1||0.2||0.9||0.8||1||1.5||90");
    struct Case {
        const char *name;
        std::string text;
        TCropInfo want;
    };
    const std::vector<Case> cases = {
        {"written", text, info},
        {"with line breaks around", "\r\n " + text + " \r\n", info},
        {"no proportions",
         CropInfoToString({{0, 0, 0.5f, 0.25f}, 0, -1, 270}),
         {{0, 0, 0.5f, 0.25f}, 0, -1, 270}},
        {"six values", "0.1||0.2||0.9||0.8||1||1.5", TCropInfo{}},
        {"empty", "", TCropInfo{}},
        {"a value that does not parse",
         "x||0.2||0.9||0.8||1||1.5||90",
         {{0, 0.2f, 0.9f, 0.8f}, 1, 1.5f, 90}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TCropInfo got = StringToCropInfo(c.text);
        // Compared exactly, without a tolerance: the short decimal text must read back as the very
        // same float.
        EXPECT_EQ(got.Rect.Left, c.want.Rect.Left);
        EXPECT_EQ(got.Rect.Top, c.want.Rect.Top);
        EXPECT_EQ(got.Rect.Right, c.want.Rect.Right);
        EXPECT_EQ(got.Rect.Bottom, c.want.Rect.Bottom);
        EXPECT_EQ(got.SaveProportions, c.want.SaveProportions);
        EXPECT_EQ(got.Proportions, c.want.Proportions);
        EXPECT_EQ(got.Angle, c.want.Angle);
    }
}

} // namespace
