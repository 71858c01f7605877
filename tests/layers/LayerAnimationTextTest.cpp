// The animated text layer: characters appearing in the order of their preset through the video
// export, the library bookkeeping of copies and colours, and the layer without the library.
#include "layers/LayerAnimationText.h"
#include "layers/AnimTextPreset.h"
#include "layers/LayerBackground.h"
#include "layers/TextAnimationWrapper.h"
#include "tests/layers/LoggedWarnings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/RenderThread.h"
#include "engine/gpu/GeometryContainer.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "tests/support/EngineTest.h"

namespace {

// A text layer with a preset of its own, remembering the span it was last drawn for.
class PresetTextLayer : public TLayerAnimationText {
public:
    // The span is noted before the call is passed on unchanged. The export test needs it to work
    // out which frame shows which character, and reads it only after the export thread is closed.
    void updateGeometry(int aGpuNum, const TAABB2 &screenBox, float aTime, float aBeginTime,
                        float aEndTime, float aBeginAnimationTime) override {
        spanBegin = aBeginTime;
        spanEnd = aEndTime;
        TLayerAnimationText::updateGeometry(aGpuNum, screenBox, aTime, aBeginTime, aEndTime,
                                            aBeginAnimationTime);
    }
    // Public so that a test can adjust it. The layer is given its address, so the preset lives
    // exactly as long as the layer.
    TAnimTextPreset preset;
    float spanBegin = 0, spanEnd = 0;

protected:
    const TAnimTextPreset *animTextPreset() const override { return &preset; }
};

// The order in which the library's generator, fresh on a new thread, shuffles n characters.
std::vector<int> libraryRandomOrder(int n) {
    // The seed is part of the expected result: another start value gives another order.
    uint32_t state = 1;
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[static_cast<size_t>(i)] = i;
    // Every position is swapped with one of all n positions, not just the remaining ones, so
    // std::shuffle or a textbook shuffle would not give the same order.
    for (int i = 0; i < n; ++i) {
        state = state * 214013u + 2531011u;
        // For five characters the draws are 41, 18467, 6334, 26500 and 19169, which modulo 5 are
        // 1, 2, 4, 0 and 4. Swapping positions 0 to 4 with these in turn yields the order 3, 2, 4,
        // 1, 0.
        const int j = static_cast<int>(((state >> 16) & 0x7FFF) % static_cast<uint32_t>(n));
        std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(j)]);
    }
    return order;
}

// Runs the animated text against the real library and engine. A test either builds layers with
// textLayer and updates them directly, or puts one in a slide of SlideContainer, exports the show
// and measures the frames with characterColumns and brightest.
class AnimationTextGL : public EngineTest {
protected:
    static constexpr int W = 320, H = 180;

    EngineParts engineParts() const override { return {.caches = true, .show = true}; }
    void SetUp() override {
        EngineTest::SetUp();
        // A return from the base SetUp does not mean success, so its outcome is checked before
        // anything is built on it.
        if (IsSkipped() || HasFailure())
            return;
        ASSERT_TRUE(LoadTextAnimationLibrary()) << TextAnimationLoadError();
        RegisterEngineLayerKinds();
    }
    void TearDown() override {
        // The show goes first, while the library and the engine parts its layers were built with
        // are still there.
        SlideContainer.reset();
        FreeTextAnimationLibrary();
        EngineTest::TearDown();
    }
    // Builds a white-on-dark test text of five letters. The preset and the layer fields must be
    // given the same order and grouping, as both are set by hand here. A test may still change the
    // text or the preset afterwards, since the animation itself is built by updateGeometry.
    static std::unique_ptr<PresetTextLayer> textLayer(SymbolUpdate order) {
        auto text = std::make_unique<PresetTextLayer>();
        text->mText = u"ABCDE";
        text->mFont = u"DejaVu Sans";
        text->mForm = atfSimple;
        // Wide letter spacing keeps the characters apart in the picture.
        text->mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueMaskScaleX] = 2;
        // The saved layer class hands the preset's order and grouping to the layer like this.
        text->preset.SymbolUpdate = order;
        // No overlap: a group starts only when the one before it has finished, which the
        // brightness checks rely on.
        text->preset.PercentIntersections = 0;
        text->mSymbolUpdate = order;
        text->mNumSymbols = text->preset.NumSymbols;
        text->mPercentIntersections = text->preset.PercentIntersections;
        text->preset.AnimTextKeyFrameBegin.Time = 0.75f;
        text->preset.AnimTextKeyFrameBegin.Values = {{14, 0, 0}}; // from transparent
        text->createGeometry(true);
        return text;
    }
    // Runs the export of the show and returns its frames.
    static std::vector<TBitmap32> exportFrames(int fps) {
        TRenderThread thread(true);
        thread.setGpuNum(kPlayerContext);
        std::vector<TBitmap32> frames;
        // The callback writes to a local vector, so the thread has to be closed before this
        // function returns. It is set, like the size and rate, before Start.
        thread.OnVideoFrameEvent = [&](const TBitmap32 &frame) { frames.push_back(frame); };
        thread.saveVideo(W, H, W, H, fps);
        thread.Start();
        // Waits at most 1500 * 20 ms = 30 s, so a stuck export ends in a failed check and not in a
        // hanging test.
        for (int i = 0; i < 1500 && thread.exportRunning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        releaseWhileRunning(kPlayerContext);
        thread.Close();
        EXPECT_EQ(thread.exportError(), "");
        return frames;
    }
    // The strongest channel counts, so a saturated colour is as bright as white.
    static int brightness(TColor32 c) {
        return std::max({RedComponent(c), GreenComponent(c), BlueComponent(c)});
    }
    // Column ranges of the characters, left to right, where the frame shows any text.
    static std::vector<std::pair<int, int>> characterColumns(const TBitmap32 &frame) {
        std::vector<std::pair<int, int>> runs;
        bool inside = false;
        // A column is lit when one of its pixels exceeds 150; the background of 0.1 is about 26
        // and stays well below. Lit columns 10 to 12 and 20 give the ranges 10-12 and 20-20.
        // Letters that touched would merge into one range.
        for (int x = 0; x < W; ++x) {
            bool lit = false;
            for (int y = 0; y < H && !lit; ++y)
                lit = brightness(frame.Pixel(x, y)) > 150;
            if (lit && !inside)
                runs.push_back({x, x});
            if (lit)
                runs.back().second = x;
            inside = lit;
        }
        return runs;
    }
    static int brightest(const TBitmap32 &frame, std::pair<int, int> columns) {
        int best = 0;
        for (int x = columns.first; x <= columns.second; ++x)
            for (int y = 0; y < H; ++y)
                best = std::max(best, brightness(frame.Pixel(x, y)));
        return best;
    }
};

TEST_F(AnimationTextGL, CharactersAppearInTheOrderOfTheirPresetInTheExport) {
    // Entry n of an order is the index, counted from the left, of the character that appears as
    // number n.
    const struct {
        SymbolUpdate mode;
        std::vector<int> order;
    } cases[] = {
        {SymbolUpdateForward, {0, 1, 2, 3, 4}},
        {SymbolUpdateBackward, {4, 3, 2, 1, 0}},
        {SymbolUpdateRandom, libraryRandomOrder(5)},
    };
    constexpr int fps = 10;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        SlideContainer = std::make_unique<TSlideContainer>();
        SlideContainer->Clear();
        auto slide = std::make_unique<TSlide>();
        // Four seconds at 10 frames per second make the 40 frames expected below.
        slide->mTimeLength = 4;
        slide->mAnimationLength = 0;
        auto background = std::make_unique<TLayerBackground>();
        background->setColor({0.1f, 0.1f, 0.1f});
        background->createGeometry(true);
        slide->Add(std::move(background));
        auto text = textLayer(c.mode);
        // The slide takes over the layer, so this plain pointer is good only until SlideContainer
        // is reset at the end of the round.
        PresetTextLayer *layer = text.get();
        slide->Add(std::move(text));
        slide->AddRef(kPlayerContext);
        SlideContainer->AddSlide(std::move(slide));

        const std::vector<TBitmap32> frames = exportFrames(fps);
        ASSERT_EQ(frames.size(), 40u);
        // Measured in the last frame, where all characters are visible. The same columns then tell
        // where to look in the earlier frames.
        const auto columns = characterColumns(frames.back());
        ASSERT_EQ(columns.size(), 5u) << "every character shows at the end";

        // Five groups of one character, without overlap, share the appearing phase.
        const double phase = 0.75 * (layer->spanEnd - layer->spanBegin);
        const double group = phase / 6;
        for (int k = 1; k <= 3; ++k) {
            SCOPED_TRACE(k);
            // A frame in which group k is a quarter of its way in.
            const double t = layer->spanBegin + group * (k + 0.25);
            const size_t i = static_cast<size_t>(t * fps + 0.5);
            ASSERT_LT(i, frames.size());
            for (size_t n = 0; n < 5; ++n) {
                const int character = c.order[n];
                const int shown = brightest(frames[i], columns[static_cast<size_t>(character)]);
                // Groups before k have finished and must be nearly full bright. Group k has barely
                // begun and later ones not at all, so both must still be dim.
                if (n < static_cast<size_t>(k))
                    EXPECT_GT(shown, 200) << "character " << character;
                else
                    EXPECT_LT(shown, 130) << "character " << character;
            }
        }
        SlideContainer.reset();
    }
}

TEST_F(AnimationTextGL, ACopyDropsTheAnimationItOwnedAndBuildsItsOwn) {
    auto first = textLayer(SymbolUpdateForward);
    auto second = textLayer(SymbolUpdateForward);
    // 8 by 4.5 units, the same 16:9 shape as the exported picture.
    TAABB2 screen;
    screen.expandBy(-4, -2.25f);
    screen.expandBy(4, 2.25f);
    for (TLayerAnimationText *layer : {first.get(), second.get()})
        layer->updateGeometry(kPlayerContext, screen, 0, 0, 4, 0);
    ASSERT_NE(first->mID, TLayerAnimationText::NoAnimation);
    ASSERT_FALSE(first->geom.vertices.empty());
    // Kept because Copy clears the id, after which the library could no longer be asked about the
    // old animation.
    const int32_t owned = second->mID;

    first->mColor = {1, 0, 0};
    second->Copy(*first, false);
    // The copy must not take the id of its source either, or two layers would own one animation.
    EXPECT_EQ(second->mID, TLayerAnimationText::NoAnimation);
    // The 7 is a marker: the library leaves the values untouched for an id it does not know.
    uint32_t counts[4] = {7, 7, 7, 7};
    TextAnimationGetAllocatedSize(owned, counts[0], counts[1], counts[2], counts[3]);
    EXPECT_EQ(counts[0], 7u) << "the old animation is gone from the library";

    second->updateGeometry(kPlayerContext, screen, 0, 0, 4, 0);
    EXPECT_NE(second->mID, TLayerAnimationText::NoAnimation);
    EXPECT_NE(second->mID, first->mID);
    ASSERT_FALSE(second->geom.vertices.empty());
    // The red given to the source before copying must reach the newly built vertices.
    EXPECT_FLOAT_EQ(second->geom.vertices[0].color.x, 1);
    EXPECT_FLOAT_EQ(second->geom.vertices[0].color.y, 0);
}

TEST(AnimatedTextLength, ALongTextIsCutWholeCharactersAtTheBound) {
    const size_t bound = TLayerAnimationText::MaxAnimatedCharacters;
    const std::u16string pair = u"\U0001F600"; // one character of two UTF-16 units
    // The pair takes the last unit inside the bound and the first one beyond it. A cut exactly at
    // the bound would leave half a character, so the whole pair has to go and bound - 1 units
    // remain.
    const std::u16string straddling = std::u16string(bound - 1, u'a') + pair + u"b";
    struct Case {
        std::u16string text, expected;
    } cases[] = {
        {u"", u" "},
        {u"short", u"short"},
        {std::u16string(bound, u'x'), std::u16string(bound, u'x')},
        {std::u16string(60000, u'x'), std::u16string(bound, u'x')},
        {straddling, std::u16string(bound - 1, u'a')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.size());
        EXPECT_EQ(TLayerAnimationText::animatedText(c.text), c.expected);
    }
}

TEST_F(AnimationTextGL, AVeryLongTextBuildsNoMoreThanTheBoundedOne) {
    TAABB2 screen;
    screen.expandBy(-4, -2.25f);
    screen.expandBy(4, 2.25f);
    const size_t bound = TLayerAnimationText::MaxAnimatedCharacters;
    size_t vertices[2] = {};
    for (const size_t length : {bound, 5 * bound}) {
        auto layer = textLayer(SymbolUpdateForward);
        layer->mText = std::u16string(length, u'W');
        layer->updateGeometry(kPlayerContext, screen, 0, 0, 4, 0);
        ASSERT_NE(layer->mID, TLayerAnimationText::NoAnimation);
        EXPECT_EQ(layer->mText.size(), length) << "the document keeps the whole text";
        vertices[length == bound ? 0 : 1] = layer->geom.vertices.size();
    }
    // Without this check two empty layers would pass the comparison that follows.
    EXPECT_GT(vertices[0], 0u);
    EXPECT_EQ(vertices[1], vertices[0]);
}

TEST_F(AnimationTextGL, AColourChangeRefixesTheFirstTwoKeyFramesOnly) {
    auto layer = textLayer(SymbolUpdateForward);
    layer->preset.AnimTextKeyFrameEnd.Values = {{11, 0, 0}}; // a third and fourth key frame
    TAABB2 screen;
    screen.expandBy(-4, -2.25f);
    screen.expandBy(4, 2.25f);
    layer->updateGeometry(kPlayerContext, screen, 0, 0, 4, 0);
    layer->mColor = {0.2f, 0.4f, 0.6f};
    // The second update finds the animation already built and has only the changed colour to bring
    // in.
    layer->updateGeometry(kPlayerContext, screen, 0, 0, 4, 0);

    // Calls a library function by name for this layer's animation. Parameters 6 and 8 answer with
    // the first and third colour component.
    const auto bound = [&](const char *name, uint32_t keyFrame, uint32_t param) {
        return reinterpret_cast<kinetra_abi::GetSymbolBoundFn>(GetTextAnimationProc(name))(
            layer->mID, keyFrame, param);
    };
    // Minimum and maximum must both equal the new colour, as any gap between them would let
    // characters differ in colour.
    for (uint32_t keyFrame : {0u, 1u})
        for (const char *name : {"getSymbolMinValue", "getSymbolMaxValue"}) {
            EXPECT_FLOAT_EQ(bound(name, keyFrame, 6), 0.2f);
            EXPECT_FLOAT_EQ(bound(name, keyFrame, 8), 0.6f);
        }
    EXPECT_FLOAT_EQ(bound("getSymbolMinValue", 2, 6), 1) << "the preset's neutral colour";
    EXPECT_FLOAT_EQ(bound("getSymbolMinValue", 3, 6), 0);
}

TEST(AnimationTextWithoutLibrary, KeepsNoAnimationDrawsNothingAndSaysWhyOnce) {
    // An earlier test in the same program may have loaded the library. This test uses no fixture,
    // so it makes sure of the state itself.
    FreeTextAnimationLibrary();
    LoggedWarnings warnings;
    TLayerAnimationText layer;
    layer.createGeometry(true);
    TAABB2 screen;
    screen.expandBy(-4, -2.25f);
    screen.expandBy(4, 2.25f);
    // Repeated updates stand for repeated frames: each one fails to build, yet the reason may be
    // logged only once.
    for (int i = 0; i < 3; ++i)
        layer.updateGeometry(kPlayerContext, screen, 1, 0, 4, 0);
    EXPECT_EQ(layer.mID, TLayerAnimationText::NoAnimation);
    EXPECT_TRUE(layer.geom.vertices.empty());
    EXPECT_FALSE(layer.mGeometryBatch.isValid());
    // Once per run: an earlier test of the same run may have said it already.
    EXPECT_LE(std::count_if(warnings.entries().begin(), warnings.entries().end(),
                            [](const std::string &e) {
                                return e.find("Animated text is not drawn") != std::string::npos;
                            }),
              1);
}

} // namespace
