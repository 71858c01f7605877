/*
 * Fills single slides with stub layers and checks how TSlide orders, numbers, selects, deletes,
 * copies and hit-tests them. The helper add hands a layer to the slide and returns a raw pointer,
 * which the tests use to recognise the layer after sorting. Selection is an index into the sorted
 * list, kept next to the separate set of handles in mSelected, so many tests check both. The
 * change marks are also checked, and since reading wasAddOrDelete clears it, the order of calls
 * matters.
 */
#include "engine/show/Slide.h"

#include <gtest/gtest.h>

namespace {

class PlainLayer : public TLayer {
public:
    PlainLayer(std::string kind = "image", int level = 100000, double depth = -5) {
        name = std::move(kind);
        renderLevel = level;
        z = depth;
    }
    std::unique_ptr<TLayer> Allocate() const override { return std::make_unique<PlainLayer>(); }
    bool wasLoad(double, int) override { return true; }
    void render(int) override {}
    void renderShadow(int) override {}
};

TLayer *add(TSlide &slide, const std::string &kind, int level = 100000, double depth = -5) {
    auto layer = std::make_unique<PlainLayer>(kind, level, depth);
    TLayer *raw = layer.get();
    slide.Add(std::move(layer));
    // The slide owns the layer now, so the pointer must not be used once the layer is deleted.
    return raw;
}

TEST(Slide, DrawingOrderIsLevelThenDepth) {
    TSlide slide;
    TLayer *a = add(slide, "image", 5, -5);
    TLayer *b = add(slide, "image", 1, -5);
    TLayer *c = add(slide, "image", 5, -3);
    // b comes first with level 1. The other two share level 5, where the larger depth goes first:
    // -3 before -5.
    EXPECT_EQ(slide.GetItems(0), b);
    EXPECT_EQ(slide.GetItems(1), c);
    EXPECT_EQ(slide.GetItems(2), a);
    EXPECT_TRUE(slide.wasAddOrDelete());
    // The first call reported the change and cleared it, so a second reader would miss it.
    EXPECT_FALSE(slide.wasAddOrDelete());
}

TEST(Slide, LayerIdsGrowAlsoAfterDelete) {
    TSlide slide;
    TLayer *first = add(slide, "image");
    EXPECT_EQ(first->ID, 1);
    slide.DeleteLayer(first);
    // The slide is empty again at this point, but the number comes from a counter that does not go
    // back, so the ID is 2.
    EXPECT_EQ(add(slide, "image")->ID, 2);
}

TEST(Slide, SelectionRules) {
    TSlide slide;
    // Level -1 sorts the background to index 0 and leaves the picture at 1, which the indices
    // below rely on.
    TLayer *background = add(slide, "background", -1);
    TLayer *picture = add(slide, "image");
    add(slide, "image", 100001);
    slide.setSelected(1);
    EXPECT_EQ(slide.getSelected(), 1);
    EXPECT_TRUE(slide.mSelected.LayerFoundInSelection(picture));
    slide.setSelected(0); // a background: stored, the handles keep the picture
    EXPECT_EQ(slide.getSelected(), 0);
    EXPECT_TRUE(slide.mSelected.LayerFoundInSelection(picture));
    EXPECT_FALSE(slide.mSelected.LayerFoundInSelection(background));
    slide.setSelected(7); // outside: nothing selected
    EXPECT_EQ(slide.getSelected(), -1);
    EXPECT_EQ(slide.mSelected.Count(), 0);
    EXPECT_EQ(slide.GetCurrentLayer(), nullptr);
}

TEST(Slide, EveryDeleteEmptiesTheHandles) {
    struct Case {
        const char *what;
        void (*remove)(TSlide &, TLayer *);
    };
    const Case cases[] = {
        {"selected", [](TSlide &s, TLayer *) { s.DeleteSelected(); }},
        {"by layer", [](TSlide &s, TLayer *l) { s.DeleteLayer(l); }},
        {"by index", [](TSlide &s, TLayer *l) { s.DeleteLayer(s.IndexOf(l)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TSlide slide;
        add(slide, "image", 1);
        TLayer *picked = add(slide, "image", 2);
        slide.setSelected(1);
        // Adding the layers has set the change mark. Reading it here clears it, so the check after
        // the removal sees only what the removal did.
        slide.wasAddOrDelete();
        c.remove(slide, picked);
        EXPECT_EQ(slide.Count(), 1);
        EXPECT_EQ(slide.mSelected.Count(), 0);
        EXPECT_EQ(slide.getSelected(), -1);
        EXPECT_TRUE(slide.wasAddOrDelete());
        EXPECT_EQ(slide.mUpdateSelected.load(), 1);
    }
}

TEST(Slide, SortFollowsTheSelectedLayer) {
    TSlide slide;
    TLayer *picked = add(slide, "image", 1);
    add(slide, "image", 2);
    slide.setSelected(0);
    picked->renderLevel = 3;
    slide.Sort();
    // The raised level, 3 against 2, moves the picked layer from index 0 to 1. The stored index
    // has to move with it, or the selection would jump to the other layer.
    EXPECT_EQ(slide.getSelected(), 1);
}

TEST(Slide, CopyKeepsSettingsAndDrawingOrder) {
    TSlide source;
    source.mTimeLength = 9;
    source.mAnimationLength = 1.5;
    source.UseCamera = true;
    source.mAnimationParam = {1, 2, 3, 4};
    // Equal level and depth: only the list order tells them apart.
    TLayer *first = add(source, "image");
    TLayer *second = add(source, "image");
    first->UserName = "first";
    second->UserName = "second";
    auto transition = std::make_unique<TSlide>();
    add(*transition, "slide");
    source.mTransitionSlide = std::move(transition);
    source.mTransitionSlidePath = "/t";

    TSlide copy;
    // The second argument turns on copying the settings and the third copying the layers, as the
    // settingsOnly case further down shows.
    copy.Copy(source, true, true, false);
    EXPECT_DOUBLE_EQ(copy.mTimeLength, 9);
    EXPECT_DOUBLE_EQ(copy.mAnimationLength, 1.5);
    EXPECT_TRUE(copy.UseCamera);
    EXPECT_DOUBLE_EQ(copy.GetAnimationParam(3), 4);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.GetItems(0)->UserName, source.GetItems(0)->UserName);
    EXPECT_EQ(copy.GetItems(1)->UserName, source.GetItems(1)->UserName);
    EXPECT_EQ(copy.GetItems(0)->ID, source.GetItems(0)->ID);
    ASSERT_NE(copy.mTransitionSlide, nullptr);
    // The transition slide is copied as an object of its own, so neither slide depends on the
    // other's lifetime.
    EXPECT_NE(copy.mTransitionSlide.get(), source.mTransitionSlide.get());
    EXPECT_EQ(copy.mTransitionSlide->Count(), 1);
    EXPECT_EQ(copy.mTransitionSlidePath, "/t");

    TSlide settingsOnly;
    add(settingsOnly, "image");
    settingsOnly.Copy(source, true, false, false);
    EXPECT_EQ(settingsOnly.Count(), 1);
    // The ID counter counts as a setting and is taken over even though the layers are not.
    EXPECT_EQ(settingsOnly.LayerIdCounter, source.LayerIdCounter);
}

TEST(Slide, LayerAtPosPrefersTheHigherLevel) {
    TAABB2 screen;
    screen.min = {-2, -1};
    screen.max = {2, 1};
    for (int secondLevel : {100000, 100001}) {
        TSlide slide;
        slide.resize(0, 0, 400, 200, 400, 200);
        TLayer *a = add(slide, "image", 100000);
        TLayer *b = add(slide, "image", secondLevel);
        for (TLayer *l : {a, b}) {
            // The screen is 4 by 2 units on 400 by 200 pixels, so 100 pixels make one unit. Pixel
            // (200, 100) is the centre and inside both boxes, while (10, 10) lies at x = -1.9,
            // left of their edge at -1.
            l->aabb.min = {-1, -0.5f};
            l->aabb.max = {1, 0.5f};
        }
        // With equal levels the first layer in the list wins. With 100001 the second one wins,
        // although it comes later in the list.
        TLayer *expected = secondLevel > 100000 ? b : slide.GetItems(0);
        EXPECT_EQ(slide.GetLayerAtPos(screen, 200, 100), expected) << secondLevel;
        EXPECT_EQ(slide.GetLayerAtPos(screen, 10, 10), nullptr); // outside both
    }
}

TEST(Slide, RotationKnobPressDoesNotAskForAPick) {
    TSlide slide;
    slide.handleButtonLeft(5, 5, true); // empty selection, nothing hit
    // exchange reads the mark and resets it to 0, so the check after the release shows that
    // letting go of the button does not set it again.
    EXPECT_EQ(slide.mUpdateSelected.exchange(0), 1);
    slide.handleButtonLeft(5, 5, false);
    EXPECT_EQ(slide.mUpdateSelected.load(), 0);
}

TEST(Slide, BlendModeTable) {
    TBlendState s{};
    // Modes 0 and 12 have no entry and return false, so a caller has to check the result before
    // using the state.
    EXPECT_FALSE(BlendStateOfMode(0, s));
    EXPECT_FALSE(BlendStateOfMode(12, s));
    // These factors multiply the two colours: source times destination, plus destination times
    // zero.
    ASSERT_TRUE(BlendStateOfMode(3, s));
    EXPECT_EQ(s.srcColor, static_cast<GLenum>(GL_DST_COLOR));
    EXPECT_EQ(s.dstColor, static_cast<GLenum>(GL_ZERO));
    ASSERT_TRUE(BlendStateOfMode(11, s));
    EXPECT_EQ(s.dstColor, static_cast<GLenum>(GL_ONE_MINUS_SRC_COLOR));
}

} // namespace
