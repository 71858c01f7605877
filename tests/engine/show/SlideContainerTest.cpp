/*
 * Builds small shows from stub layers and checks how TSlideContainer times, numbers, selects,
 * draws and locks its slides. makeShow turns pairs of length and transition into a show, and the
 * timing tests read back begin times that overlap by the earlier slide's transition. The reference
 * tests keep raw pointers to stub layers that the show owns, so the counts per context can be read
 * after the play head moves or a frame is drawn. Tests that draw layers build on GLTest and stop
 * early when its setup skipped or failed. Timers, texture groups and layer hooks outlive a single
 * show, so tests that depend on them set them first.
 */
#include "engine/show/SlideContainer.h"

#include "engine/show/LayerKinds.h"
#include "engine/base/MyTimer.h"
#include "engine/transitions/TransitionKinds.h"
#include "tests/support/GLTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A layer that counts its GPU references per context and draws nothing.
class CountingLayer : public TLayer {
public:
    // The defaults give every layer the same level and depth, so a test that needs a certain
    // drawing order passes its own level, as the snow test does with 1 against 100000.
    explicit CountingLayer(std::string kind = "image", int level = 100000, double depth = -5) {
        name = std::move(kind);
        renderLevel = level;
        z = depth;
    }
    std::unique_ptr<TLayer> Allocate() const override { return std::make_unique<CountingLayer>(); }
    bool wasLoad(double, int) override { return loaded; }
    void render(int) override { ++renders; }
    void renderShadow(int) override {}
    // A context's count starts at 0 on first use and may fall below it, so a release without a
    // matching reference shows up as -1 instead of being hidden.
    void AddRef(int g) override { ++refs[g]; }
    void Release(int g) override { --refs[g]; }
    bool loaded = true;
    int renders = 0;
    std::map<int, int> refs;
};

// Slides of the given lengths and transition lengths, in seconds.
std::unique_ptr<TSlideContainer> makeShow(std::initializer_list<std::pair<double, double>> slides) {
    auto show = std::make_unique<TSlideContainer>();
    // A new container already holds one slide of 5 s. It has to go first, or every expected index
    // and begin time would shift.
    show->Clear();
    for (auto [length, transition] : slides) {
        auto slide = std::make_unique<TSlide>();
        // Both lengths are in place before AddSlide, so the container computes its times from the
        // final values.
        slide->mTimeLength = length;
        slide->mAnimationLength = transition;
        show->AddSlide(std::move(slide));
    }
    return show;
}

TEST(SlideContainer, NewShowHasOneSlide) {
    TSlideContainer show;
    ASSERT_EQ(show.Count(), 1);
    EXPECT_EQ(show.GetItems(0)->ID, 1);
    EXPECT_EQ(show.GetSelectedSlide(), 0);
    EXPECT_DOUBLE_EQ(show.GetAspect(), 16.0 / 9.0);
    EXPECT_DOUBLE_EQ(show.mAllTime, 5);
    EXPECT_EQ(show.getCurrentRenderSlide(), -1);
}

// Each slide begins at the previous begin plus the previous length minus the previous transition:
// 0 + 5 - 2 = 3, then 3 + 6 - 1 = 8. The show ends at 8 + 7 = 15, because the last slide's own
// transition has no slide to overlap with.
TEST(SlideContainer, SlidesOverlapByTheEarlierTransition) {
    auto show = makeShow({{5, 2}, {6, 1}, {7, 3}});
    EXPECT_DOUBLE_EQ(show->GetItems(0)->mBeginTime, 0);
    EXPECT_DOUBLE_EQ(show->GetItems(1)->mBeginTime, 3);
    EXPECT_DOUBLE_EQ(show->GetItems(2)->mBeginTime, 8);
    EXPECT_DOUBLE_EQ(show->mAllTime, 15);
    // During an overlap the outgoing slide still answers: slide 1 begins at 3, yet slide 0 is
    // reported until its end at 5. Slide 1 ends at 3 + 6 = 9, and a time past the end of the show
    // gives the last slide.
    const std::pair<double, int> atTime[] = {{0, 0}, {4.9, 0}, {5, 1}, {8.9, 1}, {9, 2}, {20, 2}};
    for (auto [time, slide] : atTime)
        EXPECT_EQ(show->GetSlideAtTime(time), slide) << time;
}

// Every change of the slides or their lengths moves the begin times at once: nobody has to ask.
TEST(SlideContainer, BeginTimesFollowEachChangeOfTheShow) {
    auto slideOf = [](double length, double transition) {
        auto slide = std::make_unique<TSlide>();
        slide->mTimeLength = length;
        slide->mAnimationLength = transition;
        return slide;
    };
    // Slides 4 s + 1 s transition, 6 s + 2 s, 5 s + 1 s: they begin at 0, 3 and 7.
    struct Case {
        const char *change;
        std::function<void(TSlideContainer &)> apply;
        std::vector<double> begins;
        double all;
    };
    // Replacing the middle slide by one of 2 s with a 0.5 s transition puts the third at 3 + 2 -
    // 0.5 = 4.5 and the end at 4.5 + 5 = 9.5. The other rows follow from the same sum.
    const Case cases[] = {
        {"nothing", [](TSlideContainer &) {}, {0, 3, 7}, 12},
        {"a longer slide",
         [](TSlideContainer &show) { show.SetSlideLengths(*show.GetItems(1), 8, 2); },
         {0, 3, 9},
         14},
        {"a longer transition",
         [](TSlideContainer &show) { show.SetSlideLengths(*show.GetItems(0), 4, 2); },
         {0, 2, 6},
         11},
        {"an inserted slide",
         [&](TSlideContainer &show) { show.InsertSlide(1, slideOf(3, 0)); },
         {0, 3, 6, 10},
         15},
        {"an appended slide",
         [&](TSlideContainer &show) { show.AddSlide(slideOf(2, 0)); },
         {0, 3, 7, 11},
         13},
        {"a deleted first slide", [](TSlideContainer &show) { show.DeleteSlide(0); }, {0, 4}, 9},
        {"a replaced slide",
         [&](TSlideContainer &show) { show.SetItems(1, slideOf(2, 0.5)); },
         {0, 3, 4.5},
         9.5},
        // The strip moves slides by taking them all and adding them back in its order.
        {"the last slide moved to the front",
         [](TSlideContainer &show) {
             // The vector owns the slides while the show is empty and keeps their old order, so
             // index 2 is the 5 s slide. With it in front the begins are 0, 5 - 1 = 4 and 4 + 4 -
             // 1 = 7.
             auto slides = show.ClearWithoutFree();
             show.Add(std::move(slides[2]), false);
             show.Add(std::move(slides[0]), false);
             show.Add(std::move(slides[1]), false);
         },
         {0, 4, 7},
         13},
        {"all taken away", [](TSlideContainer &show) { (void)show.ClearWithoutFree(); }, {}, 0},
    };
    for (const Case &c : cases) {
        // Each case gets a fresh show, so no change carries over into the next one.
        auto show = makeShow({{4, 1}, {6, 2}, {5, 1}});
        c.apply(*show);
        std::vector<double> begins;
        for (int i = 0; i < show->Count(); ++i)
            begins.push_back(show->GetItems(i)->mBeginTime);
        // The vectors are compared exactly. That holds because the lengths are all multiples of
        // 0.5, whose sums carry no rounding error; a length such as 0.1 would need a tolerance.
        EXPECT_EQ(begins, c.begins) << c.change;
        EXPECT_DOUBLE_EQ(show->mAllTime, c.all) << c.change;
    }
}

// A slide outside the show keeps its lengths to itself.
TEST(SlideContainer, LengthsOfASlideOutsideTheShowLeaveItsTimesAlone) {
    auto show = makeShow({{4, 1}, {6, 2}});
    TSlide loose;
    show->SetSlideLengths(loose, 20, 3);
    EXPECT_DOUBLE_EQ(loose.mTimeLength, 20);
    EXPECT_DOUBLE_EQ(loose.mAnimationLength, 3);
    EXPECT_DOUBLE_EQ(show->GetItems(1)->mBeginTime, 3);
    EXPECT_DOUBLE_EQ(show->mAllTime, 9);
}

TEST(SlideContainer, SlideAtTimeOfOneAndNoSlides) {
    auto one = makeShow({{5, 2}});
    EXPECT_EQ(one->GetSlideAtTime(100), 0);
    auto none = makeShow({});
    EXPECT_EQ(none->GetSlideAtTime(1), -1); // the last drawn slide, none yet
}

TEST(SlideContainer, TimeInMsRoundsToNearest) {
    auto show = makeShow({{12.3456, 0}});
    // 12.3456 s is 12345.6 ms, so cutting off the fraction would give 12345 and fail here.
    EXPECT_EQ(show->GetTimeInMs(), 12346);
}

// The slide a new show starts with has ID 1, the appended one gets 2 and the one inserted in front
// gets 3, which gives the order 3, 1, 2. Deleting the slide with ID 2 does not free its number:
// the next one is 4.
TEST(SlideContainer, IdsGrowAndAreNeverReused) {
    TSlideContainer show;
    show.AddSlide(std::make_unique<TSlide>());
    show.InsertSlide(0, std::make_unique<TSlide>());
    EXPECT_EQ(show.GetItems(0)->ID, 3);
    EXPECT_EQ(show.GetItems(1)->ID, 1);
    EXPECT_EQ(show.GetItems(2)->ID, 2);
    show.DeleteSlide(2);
    show.AddSlide(std::make_unique<TSlide>());
    EXPECT_EQ(show.GetItems(2)->ID, 4);
    // Add without a new id keeps the slide's own.
    auto kept = std::make_unique<TSlide>();
    kept->ID = 42;
    show.Add(std::move(kept), false);
    EXPECT_EQ(show.GetItems(3)->ID, 42);
    EXPECT_EQ(show.IndexOf(show.GetItems(3)), 3);
    EXPECT_EQ(show.IndexOf(nullptr), -1);
}

// The container replaces the deleted slide itself, and the replacement takes the next ID, 2, not
// the old 1. Clear differs: it leaves no slide at all.
TEST(SlideContainer, DeletingTheOnlySlideLeavesAFreshOne) {
    TSlideContainer show;
    show.DeleteSlide(0);
    ASSERT_EQ(show.Count(), 1);
    EXPECT_EQ(show.GetItems(0)->ID, 2);
    show.DeleteSlide(5); // outside: nothing
    show.DeleteSlide(-1);
    EXPECT_EQ(show.Count(), 1);
}

TEST(SlideContainer, DeletingTheSelectedLastSlideMovesTheSelection) {
    auto show = makeShow({{5, 1}, {5, 1}, {5, 1}});
    show->SetSelectedSlide(2);
    // Index 2 no longer exists after this, so the selection has to step back to 1 or it would
    // point past the end.
    show->DeleteSlide(2);
    EXPECT_EQ(show->GetSelectedSlide(), 1);
    EXPECT_EQ(show->getCurrentNum(), 1);
}

TEST(SlideContainer, ClearLeavesAnEmptyShowUntilASlideIsAdded) {
    auto show = makeShow({{5, 1}, {5, 1}});
    show->SetSelectedSlide(1);
    show->Clear();
    EXPECT_EQ(show->Count(), 0);
    // The selected index reads 0 even with no slides, so callers must check getCurrentSlide for
    // null and not rely on the index.
    EXPECT_EQ(show->GetSelectedSlide(), 0);
    EXPECT_EQ(show->getCurrentSlide(), nullptr);
    EXPECT_FALSE(show->render(kPlayerContext, 0).WasLoad); // an empty show draws nothing
    auto keep = makeShow({{5, 1}, {6, 1}});
    // The address is noted before the slides are taken, to prove that ClearWithoutFree hands over
    // the same objects and not copies.
    TSlide *second = keep->GetItems(1);
    auto taken = keep->ClearWithoutFree();
    EXPECT_EQ(keep->Count(), 0);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[1].get(), second);
}

TEST(SlideContainer, SelectionAcceptsOnlySlidesOfTheShow) {
    auto show = makeShow({{5, 1}, {5, 1}});
    show->SetSelectedSlide(3); // out of range: ignored
    EXPECT_EQ(show->getCurrentNum(), 0);
    show->SetSelectedSlide(1);
    EXPECT_EQ(show->getCurrentNum(), 1);
    EXPECT_EQ(show->getPreviousSlide(), show->GetItems(0));
    // Writing the field directly skips the range check in SetSelectedSlide. The index getter then
    // answers 0, while the slide getters return null instead of reading past the end.
    show->mCurrentNum.store(7); // a stale selection does not lock it
    EXPECT_EQ(show->GetSelectedSlide(), 0);
    EXPECT_EQ(show->getCurrentSlide(), nullptr);
    EXPECT_EQ(show->getPreviousSlide(), nullptr);
    show->SetSelectedSlide(1);
    EXPECT_EQ(show->getCurrentNum(), 1);
}

TEST(SlideContainer, AspectTypesAndCanvas) {
    TSlideContainer show;
    show.SetAspect(0);
    EXPECT_EQ(show.GetAspectType(), 0);
    EXPECT_DOUBLE_EQ(show.GetAspect(), 4.0 / 3.0);
    EXPECT_EQ(show.GetCanvasSize().Y, 1200);
    show.SetAspect(5);
    EXPECT_EQ(show.GetCanvasSize().Y, 1068);
    // Type 9 gives the same ratio as type 0.
    show.SetAspect(9);
    EXPECT_DOUBLE_EQ(show.GetAspect(), 4.0 / 3.0);
}

// References held in the player's context by the layer of each slide after the play head moves.
class UpdateRefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        show = makeShow({{5, 1}, {5, 1}, {5, 1}, {5, 1}, {5, 1}});
        for (int i = 0; i < show->Count(); ++i) {
            auto layer = std::make_unique<CountingLayer>();
            layers.push_back(layer.get());
            show->GetItems(i)->Add(std::move(layer));
        }
    }
    void move(int to, int from) {
        // At either end one neighbour lies outside the show: move(0, -1) asks GetItems for index
        // -1 and move(4, 1) for index 5. Both calls must be harmless, and updateRefs must accept
        // what they return.
        show->updateRefs(show->GetItems(to - 1), show->GetItems(to + 1), kPlayerContext, to, from);
    }
    std::vector<int> refs() const {
        std::vector<int> r;
        for (auto *layer : layers)
            r.push_back(layer->refs[kPlayerContext]);
        return r;
    }
    std::unique_ptr<TSlideContainer> show;
    // Borrowed pointers: the layers belong to the slides of show and are valid only as long as
    // those slides are.
    std::vector<CountingLayer *> layers;
};

TEST_F(UpdateRefsTest, KeepsTheDrawnSlideAndTheNextReferenced) {
    // The loader takes the first slide's reference; the first frame (from no slide, -1) counts
    // as a step forward and adds the next slide.
    show->GetItems(0)->AddRef(kPlayerContext);
    // The slide being drawn is not referenced again here. Without the loader's reference above,
    // the list would read 0, 1 and not 1, 1.
    move(0, -1);
    EXPECT_EQ(refs(), (std::vector<int>{1, 1, 0, 0, 0}));
    move(0, 0); // same slide: nothing
    EXPECT_EQ(refs(), (std::vector<int>{1, 1, 0, 0, 0}));
    move(1, 0); // one step forward
    EXPECT_EQ(refs(), (std::vector<int>{0, 1, 1, 0, 0}));
    move(2, 1);
    EXPECT_EQ(refs(), (std::vector<int>{0, 0, 1, 1, 0}));
    move(1, 2); // one step back
    EXPECT_EQ(refs(), (std::vector<int>{0, 1, 1, 0, 0}));
    // Slides 1 and 2 held the references before the jump, so both have to be released although
    // neither is next to slide 4.
    move(4, 1); // a jump to the last slide: no slide after it
    EXPECT_EQ(refs(), (std::vector<int>{0, 0, 0, 0, 1}));
    move(0, 4);
    EXPECT_EQ(refs(), (std::vector<int>{1, 1, 0, 0, 0}));
}

// The player and the slide editor draw different slides of one show.
class RenderRefsGL : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // A skipped or failed base setup does not end this function by itself, so it has to return
        // before building on the context.
        if (IsSkipped() || HasFailure())
            return;
        show = makeShow({{5, 1}, {5, 1}, {5, 1}});
        for (int i = 0; i < show->Count(); ++i) {
            auto layer = std::make_unique<CountingLayer>();
            layers.push_back(layer.get());
            show->GetItems(i)->Add(std::move(layer));
        }
        // The player's timer is shared by the whole program. Stopping it at 0 keeps the play head
        // on the first slide however long the test takes.
        MyTimers[kPlayerContext].Stop();
        MyTimers[kPlayerContext].SetTime(0);
    }
    std::vector<int> refs(int g) const {
        std::vector<int> r;
        for (auto *layer : layers)
            r.push_back(layer->refs[g]);
        return r;
    }
    std::unique_ptr<TSlideContainer> show;
    std::vector<CountingLayer *> layers;
};

TEST_F(RenderRefsGL, EachContextMovesItsOwnReferences) {
    show->GetItems(0)->AddRef(kPlayerContext); // the loader's reference
    show->render(kPlayerContext, 0);
    EXPECT_EQ(refs(kPlayerContext), (std::vector<int>{1, 1, 0}));
    // The selection decides what the slide editor draws, while the player goes by its time. That
    // is why the two contexts stand on slides 2 and 0 of the same show, and why
    // getCurrentRenderSlide changes with whichever context drew last.
    show->SetSelectedSlide(2);
    show->render(kSlideEditorContext, 0); // the slide editor shows the last slide
    EXPECT_EQ(show->getCurrentRenderSlide(), 2);
    show->render(kPlayerContext, 0); // the player still stands on the first slide: nothing moves
    EXPECT_EQ(refs(kPlayerContext), (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(show->getCurrentRenderSlide(), 0);
}

// In the middle of a cross-fade whose incoming picture is still loading, the player shows the
// outgoing slide, while the export, which draws the frame again once it is complete, draws
// nothing.
class WaitingFrameGL : public GLTest {
protected:
    void TearDown() override {
        // Switches the texture group back from export mode for later tests. It runs before the
        // base class tears down, while the context still exists, and is left out when there never
        // was one.
        if (context)
            TextureContainerGroups[kPlayerContext].Init(false);
        GLTest::TearDown();
    }
};

TEST_F(WaitingFrameGL, OnlyThePlayerDrawsAFrameStillLoading) {
    if (IsSkipped() || HasFailure())
        return;
    for (const bool exporting : {false, true}) {
        SCOPED_TRACE(exporting ? "export" : "player");
        TextureContainerGroups[kPlayerContext].Init(exporting);
        auto show = makeShow({{5, 1}, {5, 1}});
        show->GetItems(0)->mAnimation = saAlphaNew;
        std::vector<CountingLayer *> layers;
        for (int i = 0; i < show->Count(); ++i) {
            auto layer = std::make_unique<CountingLayer>();
            layers.push_back(layer.get());
            show->GetItems(i)->Add(std::move(layer));
        }
        layers[1]->loaded = false;
        MyTimers[kPlayerContext].Stop();
        // Slide 1 begins at 5 - 1 = 4 and slide 0 ends at 5, so 4.5 is the middle of the
        // cross-fade and needs both slides.
        MyTimers[kPlayerContext].SetTime(4.5);
        EXPECT_FALSE(show->render(kPlayerContext, 4.5).WasLoad);
        EXPECT_EQ(layers[0]->renders, exporting ? 0 : 1);
        EXPECT_EQ(layers[1]->renders, 0);
        layers[1]->loaded = true; // in place: both sides are drawn
        EXPECT_TRUE(show->render(kPlayerContext, 4.5).WasLoad);
        // Only a lower bound, because a transition may draw a layer more than once per frame.
        EXPECT_GE(layers[1]->renders, 1);
        MyTimers[kPlayerContext].SetTime(0);
    }
}

TEST(SlideContainer, ClipPlanesFollowTheTransitionKinds) {
    auto show = makeShow({{5, 1}, {5, 1}, {5, 1}});
    show->GetItems(1)->mAnimation = static_cast<TSlideAnimation>(34); // the first push kind
    EXPECT_FALSE(show->useClipPlanes(0));
    EXPECT_TRUE(show->useClipPlanes(1));
    // The kind is stored on slide 1 but covers both sides of the change, so slide 2 needs the
    // planes although its own transition is not a push.
    EXPECT_TRUE(show->useClipPlanes(2)); // the slide coming in after it
    EXPECT_FALSE(show->useClipPlanes(-1));
    EXPECT_FALSE(show->useClipPlanes(3));
    show->GetItems(1)->mAnimation = static_cast<TSlideAnimation>(62);
    EXPECT_FALSE(show->useClipPlanes(1));
}

TEST(SlideContainer, ResizeReachesContextSizesAndSlides) {
    auto show = makeShow({{5, 1}, {5, 1}});
    // The position and size of the picture area (10, 20, 300, 200) go to the animations and
    // slides, and the last two numbers, 320 and 240, to the window size of the given context.
    show->resize(kSlideEditorContext, 10, 20, 300, 200, 320, 240);
    EXPECT_EQ(WindowWidths[kSlideEditorContext].load(), 320);
    EXPECT_EQ(WindowHeights[kSlideEditorContext].load(), 240);
    EXPECT_EQ(show->mSlideAnimation[kSlideEditorContext]->screenWidth(), 300);
    EXPECT_EQ(show->GetItems(1)->mScreenWidth.load(), 300);
    EXPECT_EQ(show->GetItems(1)->mScreenY.load(), 20);
    EXPECT_EQ(show->GetItems(1)->mSlideAnimation[kPlayerContext]->screenHeight(), 200);
    show->resize(kPlayerContext, 0, 0, 640, 480, 640, 480);
    EXPECT_EQ(WindowWidths[kPlayerContext].load(), 640);
}

TEST(SlideContainer, SnowLayerAlsoAtIndexZero) {
    TSlideContainer show;
    // Level 1 sorts below the image's 100000, which puts the snow at index 0. A search that took
    // index 0 for "not found" would miss it.
    show.AddLayer(std::make_unique<CountingLayer>("snow", 1));
    show.AddLayer(std::make_unique<CountingLayer>("image"));
    TLayer *snow = show.GetSnowLayer();
    ASSERT_NE(snow, nullptr);
    EXPECT_EQ(snow->name, "snow");
    EXPECT_EQ(show.getCurrentSlide()->IndexOf(snow), 0);
}

// Two names that differ only in case are two files on Linux.
TEST(SlideContainer, PathListNamesEachFileOnceInItsOwnCase) {
    // The hooks are shared by the whole program, so the old set is saved here and put back at the
    // end. Otherwise later tests would run with this lambda.
    TLayerKindHooks saved = LayerKindHooks();
    LayerKindHooks().sourceFile = [](const TLayer &layer) { return layer.UserName; };
    auto show = makeShow({{5, 1}, {5, 1}});
    const char *names[] = {"/p/A.jpg", "", "/p/a.jpg", "/p/b.png"};
    for (int i = 0; i < 4; ++i) {
        auto layer = std::make_unique<CountingLayer>();
        layer->UserName = names[i];
        // Layers 0 and 2 go to the first slide and 1 and 3 to the second, so the list has to be
        // gathered across slides. The empty name is left out of it.
        show->GetItems(i % 2)->Add(std::move(layer));
    }
    EXPECT_EQ(show->UpdatePathList(),
              (std::vector<std::string>{"/p/A.jpg", "/p/a.jpg", "/p/b.png"}));
    LayerKindHooks() = saved;
}

} // namespace

// The show lock through the standard guards: re-entrant on its own thread, refused to another
// thread while any hold remains, and nothing held without a show.
TEST(SlideContainer, ShowLockIsReentrantAndExclusiveAcrossThreads) {
    TSlideContainer show;
    const auto otherThreadGetsIt = [&show] {
        bool got = false;
        // The attempt needs a thread of its own, since the calling thread would be let in again.
        // try_to_lock reports a refusal instead of blocking, a lock that was won is released when
        // the thread's function ends, and join makes got ready to read.
        std::thread([&] {
            std::unique_lock lock(show, std::try_to_lock);
            got = lock.owns_lock();
        }).join();
        return got;
    };
    {
        std::lock_guard outer(show);
        {
            auto inner = LockShow(&show);
            EXPECT_TRUE(inner.owns_lock());
            EXPECT_FALSE(otherThreadGetsIt());
        }
        // The inner guard is gone but the outer one still holds the show, so releasing one level
        // must not open it to others.
        EXPECT_FALSE(otherThreadGetsIt());
    }
    EXPECT_TRUE(otherThreadGetsIt());
    EXPECT_FALSE(LockShow(nullptr).owns_lock());
}
