/*
 * Guards the XML form of a slide in both directions. The main test builds a slide with many layer
 * classes, saves it, loads the text into a second slide and saves again, expecting the same text.
 * Others feed hand-written XML to the loader to pin its defaults, its conversion of version 1
 * values and its handling of bad elements. slideText and readSlide carry slides to and from
 * strings, each through a project document of its own, so no state passes between them except the
 * text. The last test covers colour packing alone.
 */
#include "project/SlideXML.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/transitions/TransitionKinds.h"
#include "layers/LayerBackground.h"
#include "layers/LayerSnow.h"
#include "layers/ZelOpenGLLayers.h"
#include "core/ProjectFile.h"
#include "core/SimploXMLUtils.h"
#include "tests/project/ShowFixture.h"

namespace {

// The slide is written below a root named S in a throwaway document. The returned text is what the
// tests compare, so everything the saver writes takes part in the comparison.
std::string slideText(TSlide &slide, const TSlideWriteOptions &options = {}) {
    TProjectFile file;
    SaveSlideToXML(&slide, &file, file.SimploXML().CreateRoot("S"), options);
    return file.SimploXML().AsString();
}

// The ASSERT leaves only this helper when the text does not parse; the calling test goes on with
// the slide unread, which is why callers check Count before they index layers. An index of -1
// stands for a slide that is not part of the show.
void readSlide(const std::string &text, TSlide &slide, int index = -1) {
    TProjectFile file;
    ASSERT_TRUE(file.SimploXML().LoadFromString(text));
    TSlideReadOptions options;
    options.Index = index;
    LoadSlideFromXML(SlideContainer.get(), &slide, file.GetRoot(), &file, options);
}

// Equal texts, or the place where they part.
testing::AssertionResult sameText(const std::string &a, const std::string &b) {
    if (a == b)
        return testing::AssertionSuccess();
    // The form of mismatch with both end iterators stops at the shorter text, so when one text is
    // the beginning of the other the result is the shorter length.
    const auto at = size_t(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
    // Shows up to 300 characters before the difference and 100 from it on: for a difference at
    // 1000 the excerpt covers 700 to 1099. The start never exceeds the shorter length, so substr
    // cannot throw for either text.
    const size_t from = at < 300 ? 0 : at - 300;
    return testing::AssertionFailure() << "texts part at " << at << ":\n"
                                       << a.substr(from, 400) << "\n"
                                       << b.substr(from, 400);
}

// A text of blanks only, in stored form. It is escaped because the caller pastes it between tags
// by hand instead of letting the document writer do it.
std::string emptyTextData() {
    TTextData data;
    data.SetText("  ");
    return EscapeXMLText(data.SaveToString());
}

class SlideXMLTest : public ShowFixture {
protected:
    // One layer of every class a document names, each with values of its own.
    void fillWithEveryClass(TSlide &slide) {
        auto image = std::make_unique<TZelLayerImage>();
        image->EffectsAndCropData.FileName = picture;
        image->UpdateTexture(show, false, false);
        image->GroupID = 4;
        image->mReflection = true;
        slide.Add(std::move(image));
        auto clipart = std::make_unique<TZelLayerClipart>();
        clipart->loadImage(picture, 0x2703, 0x2601, 0x2900, 0x1401);
        slide.Add(std::move(clipart));
        auto text = std::make_unique<TZelLayerText>();
        text->TextData.SetText("Hello");
        text->UserName = "Title";
        slide.Add(std::move(text));
        auto solid = std::make_unique<TZelLayer3DText>();
        // Takes whichever font comes first instead of a fixed name. The list must not be empty, as
        // front() on an empty container is undefined.
        solid->fFont = VectorFonts.Fonts.front().SimpleFont.Name;
        solid->fText = "Solid";
        solid->fItalic = true;
        slide.Add(std::move(solid));
        auto background = std::make_unique<TZelLayerBackground>();
        background->renderLevel = 0;
        slide.Add(std::move(background));
        auto rectangle = std::make_unique<TZelLayerRectangle>();
        rectangle->radius3 = 4.5;
        slide.Add(std::move(rectangle));
        slide.Add(std::make_unique<TZelLayerTriangle>());
        slide.Add(std::make_unique<TZelLayerEllipse>());
        slide.Add(std::make_unique<TZelLayerStar>());
        slide.Add(std::make_unique<TZelLayerShape>());
        // Built as the editor builds them: the texture (or colour) from the description.
        for (int j = 0; j < slide.Count(); ++j)
            updateTexture(*slide.GetItems(j));
        slide.Add(std::make_unique<TLayerCamera>());
        auto snow = std::make_unique<TLayerSnow>();
        snow->mMaxRotVelocityNotVibr = 3.5f;
        slide.Add(std::move(snow));
        auto particles = std::make_unique<TZelLayerParticles>();
        particles->mParticlesNum = 42;
        particles->mProperties[2] = 0.25f;
        slide.Add(std::move(particles));
        // This layer depends on the textAnimation flag, so the number of layers is not fixed;
        // tests have to compare with slide.Count() and not with a literal.
        if (textAnimation)
            slide.Add(std::make_unique<TZelLayerAnimText>());
        slide.Add(std::make_unique<TZelLayerSlide>());
        slide.Add(std::make_unique<TZelLayerGIF>());
        slide.Add(std::make_unique<TZelLayerSunlight>());
        auto video = std::make_unique<TZelLayerVideo>();
        video->BeginPositionMode = 1;
        slide.Add(std::move(video));
        for (int j = 0; j < slide.Count(); ++j) {
            slide.GetItems(j)->createGeometry(true);
            slide.GetItems(j)->z = -5 - 0.25 * j; // a fixed order however the sort runs
        }
        slide.Sort();
        // Numbered in slide order, as a read slide numbers them.
        for (int j = 0; j < slide.Count(); ++j)
            slide.GetItems(j)->ID = j + 1;
    }

    // The casts are needed because UpdateTexture is called on the concrete class. A layer that
    // matches none of them is left as it is, and a new class with a texture description needs its
    // own branch here to be covered.
    void updateTexture(TLayer &layer) {
        if (auto *l = dynamic_cast<TZelLayerBackground *>(&layer))
            l->UpdateTexture(show, false);
        else if (auto *l = dynamic_cast<TZelLayerRectangle *>(&layer))
            l->UpdateTexture(show, false);
        else if (auto *l = dynamic_cast<TZelLayerTriangle *>(&layer))
            l->UpdateTexture(show, false);
        else if (auto *l = dynamic_cast<TZelLayerEllipse *>(&layer))
            l->UpdateTexture(show, false);
        else if (auto *l = dynamic_cast<TZelLayerStar *>(&layer))
            l->UpdateTexture(show, false);
        else if (auto *l = dynamic_cast<TZelLayerShape *>(&layer))
            l->UpdateTexture(show, false);
        else if (auto *l = dynamic_cast<TZelLayerText *>(&layer))
            l->UpdateTexture(show, false);
        else if (auto *l = dynamic_cast<TZelLayer3DText *>(&layer))
            l->UpdateTexture(show, false);
        else if (auto *l = dynamic_cast<TZelLayerAnimText *>(&layer))
            l->UpdateTexture(show, false);
    }

    // Two key frames with their own values, easing and pending placements.
    static void animate(TLayer &layer) {
        // The layer is expected to hold one key frame already, so this one becomes number 1 and
        // the total is two. Each frame gets a different kind of pending placement: a position on
        // the second, a scale on the first.
        auto second = std::make_unique<TKeyFrame>();
        second->time = 0.75;
        second->KeyFrameValue[KeyFrameValueScaleX] = 1.5;
        // Whole steps of 1/255 pass through 8-bit colour channels unchanged. A value such as 0.5
        // would come back as 128/255, about 0.502, and fail the comparison.
        second->KeyFrameValue[KeyFrameValueShadowColorW] = 128 / 255.0;
        second->KeyFrameValue[KeyFrameValueColorY] = 51 / 255.0;
        second->IsFoundNewPosition = true;
        second->NewPosition = {0.1f, 0.2f, 0.6f, 0.7f};
        layer.mKeyFrames.Add(std::move(second));
        layer.mKeyFrames.GetItems(0)->IsFoundNewScale = true;
        layer.mKeyFrames.GetItems(0)->NewScale = {2, 3};
        layer.mKeyFrames.animation.mMode = em_QuadIn;
        layer.mKeyFrames.KeyFrameValue[KeyFrameValueAlpha].mMode = em_BounceOut;
    }
};

TEST_F(SlideXMLTest, EveryLayerClassAndKeyFrameSurvivesSaveLoadSave) {
    TSlide slide;
    slide.ID = 12;
    slide.mTimeLength = 7.5;
    slide.mAnimation = saCircle;
    slide.mMode = em_CubicOut;
    slide.LastBackgroundData = "*BGDATA*last";
    fillWithEveryClass(slide);
    for (int j = 0; j < slide.Count(); ++j) {
        animate(*slide.GetItems(j));
        updateTexture(*slide.GetItems(j)); // which may recolour key frames, as reading does
    }
    const std::string first = slideText(slide);

    TSlide read;
    // The same ID as the saved slide, so that the number cannot be what makes the two texts
    // differ.
    read.ID = 12;
    readSlide(first, read);
    // Must be an ASSERT: the loop below indexes both slides with the same j.
    ASSERT_EQ(read.Count(), slide.Count());
    for (int j = 0; j < read.Count(); ++j)
        EXPECT_EQ(LayerClassName(*read.GetItems(j)), LayerClassName(*slide.GetItems(j))) << j;
    // Comparing whole texts also covers values that have no check of their own, as long as the
    // saver writes them.
    EXPECT_TRUE(sameText(slideText(read), first));

    // Equal texts alone would not reveal a value that the saver leaves out both times, so a few
    // values set by animate are read directly from the loaded layer.
    const TLayer &layer = *read.GetItems(1);
    ASSERT_EQ(layer.mKeyFrames.Count(), 2);
    EXPECT_EQ(layer.mKeyFrames.animation.mMode, em_QuadIn);
    EXPECT_EQ(layer.mKeyFrames.KeyFrameValue[KeyFrameValueAlpha].mMode, em_BounceOut);
    const TKeyFrame &second = *layer.mKeyFrames.GetItems(1);
    EXPECT_DOUBLE_EQ(second.time, 0.75);
    EXPECT_NEAR(second.KeyFrameValue[KeyFrameValueShadowColorW], 128 / 255.0, 1e-6);
    EXPECT_TRUE(second.IsFoundNewPosition);
    EXPECT_FLOAT_EQ(second.NewPosition.Right, 0.6f);
    // The first frame was given only a scale, so a position flag here would mean that one frame's
    // placement had leaked into the other.
    EXPECT_FALSE(layer.mKeyFrames.GetItems(0)->IsFoundNewPosition);
    EXPECT_FLOAT_EQ(layer.mKeyFrames.GetItems(0)->NewScale.Y, 3);
}

TEST_F(SlideXMLTest, ClassNamesAreMatchedExactly) {
    struct Case {
        const char *stored;
        bool made;
    };
    // The short name TLayerImage is accepted as another name for TZelLayerImage, and
    // LayerClassName then reports the long one. Matching depends on case, and an unknown or empty
    // name gives null instead of an error.
    for (const Case c :
         {Case{"TLayerImage", true}, Case{"TZelLayerImage", true}, Case{"TZelLayerVideo", true},
          Case{"tzellayerimage", false}, Case{"TLayerRamka", false}, Case{"", false}}) {
        SCOPED_TRACE(c.stored);
        auto layer = CreateLayerByClassName(c.stored);
        EXPECT_EQ(layer != nullptr, c.made);
        if (layer && std::string(c.stored) == "TLayerImage") {
            EXPECT_EQ(LayerClassName(*layer), "TZelLayerImage");
        }
    }
}

// Older and damaged slide elements, each read into a fresh slide.
TEST_F(SlideXMLTest, OldAndIncompleteSlidesReadAsDocumented) {
    const std::string head = std::string(TSimploXML::Declaration);
    // Each case pairs a document with the checks for the slide read from it. The last document
    // claims two thousand million layers but holds none, so a loader that loops or reserves by
    // LayerCount alone would hang or run out of memory.
    struct Case {
        const char *name;
        std::string xml;
        std::function<void(TSlide &)> check;
    };
    const std::vector<Case> cases = {
        {"no transition keys", head + "<S><LayerCount>0</LayerCount></S>",
         [](TSlide &s) {
             EXPECT_EQ(s.mAnimation, saAlphaNew);
             EXPECT_DOUBLE_EQ(s.mTimeLength, 5);
             EXPECT_DOUBLE_EQ(s.mAnimationLength, 2);
             // Without a Ver key the slide counts as version 1, so the conversions for that
             // version apply to it as well.
             EXPECT_EQ(s.EngineVersion, 1);
         }},
        {"version 1 rectangle",
         head + "<S><Ver>1</Ver><LayerCount>1</LayerCount><Layer0><Class>TZelLayerRectangle</Class>"
                "<Radius3>10</Radius3><KeyFrameCount>1</KeyFrameCount><KeyFrame0><sc1>1</sc1>"
                "<sc2>1</sc2></KeyFrame0></Layer0></S>",
         [](TSlide &s) {
             ASSERT_EQ(s.Count(), 1);
             // Values from version 1 are converted on reading: the stored radius 10 becomes 3, and
             // both scales double from 1 to 2. Documents with a later version must not go through
             // this, or their values would change with each load.
             EXPECT_NEAR(s.GetItems(0)->radius3, 3, 1e-9);
             const TKeyFrame &k = *s.GetItems(0)->mKeyFrames.GetItems(0);
             EXPECT_DOUBLE_EQ(k.KeyFrameValue[KeyFrameValueScaleX], 2);
             EXPECT_DOUBLE_EQ(k.KeyFrameValue[KeyFrameValueScaleY], 2);
         }},
        {"timesec wins over time",
         head + "<S><TimeLength>5</TimeLength><LayerCount>1</LayerCount><Layer0><Class>"
                "TLayerCamera</Class><KeyFrameCount>2</KeyFrameCount><KeyFrame0></"
                "KeyFrame0><KeyFrame1>"
                "<time>0.9</time><timesec>2.5</timesec></KeyFrame1></Layer0></S>",
         [](TSlide &s) {
             ASSERT_EQ(s.Count(), 1);
             // timesec is in seconds and is divided by the slide's length: 2.5 of 5 gives 0.5. The
             // 0.9 in the older key is ignored when both are present.
             EXPECT_DOUBLE_EQ(s.GetItems(0)->mKeyFrames.GetItems(1)->time, 0.5);
         }},
        {"easing defaults",
         head + "<S><LayerCount>1</LayerCount><Layer0><Class>TLayerCamera"
                "</Class><KeyFrameCount>1</KeyFrameCount><KeyFrame0></KeyFrame0></Layer0></S>",
         [](TSlide &s) {
             ASSERT_EQ(s.Count(), 1);
             const TKeyFrames &k = s.GetItems(0)->mKeyFrames;
             EXPECT_EQ(k.animation.mMode, em_SineInOut);
             EXPECT_EQ(k.KeyFrameValue[KeyFrameValueTranslateX].mMode, em_SineInOut);
         }},
        {"unknown classes skipped, count kept",
         head + "<S><LayerCount>3</LayerCount><Layer0><Class>tlayercamera</Class></Layer0>"
                "<Layer2><Class>TLayerCamera</Class></Layer2></S>",
         [](TSlide &s) {
             // Layer0 fails on its lower-case name and Layer1 does not exist, yet Layer2 is still
             // read. A gap in the numbering must not end the loop.
             ASSERT_EQ(s.Count(), 1);
             EXPECT_EQ(s.GetItems(0)->mKeyFrames.Count(), 1); // given a default one
         }},
        {"empty texts disappear",
         head + "<S><LayerCount>2</LayerCount><Layer0><Class>TZelLayerText</Class><TextData>" +
             emptyTextData() +
             "</TextData></Layer0><Layer1><Class>TZelLayer3DText</Class>"
             "<Txt> </Txt><Fnt>x</Fnt></Layer1></S>",
         [](TSlide &s) {
             // Walks over the layers instead of comparing the count, so a failure names the class
             // that was wrongly kept.
             for (int j = 0; j < s.Count(); ++j)
                 ADD_FAILURE() << LayerClassName(*s.GetItems(j));
         }},
        {"a huge layer count is bounded by the elements",
         head + "<S><LayerCount>2000000000</LayerCount></S>",
         [](TSlide &s) { EXPECT_EQ(s.Count(), 0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TSlide slide;
        readSlide(c.xml, slide);
        c.check(slide);
    }
}

TEST_F(SlideXMLTest, EachKeyFrameKeepsItsOwnPendingPlacement) {
    TSlide slide;
    auto layer = std::make_unique<TLayerCamera>();
    // Starts at 1 because the new layer is expected to have its first key frame already; two more
    // make three.
    for (int k = 1; k < 3; ++k)
        layer->mKeyFrames.Add(std::make_unique<TKeyFrame>());
    for (int k = 0; k < 3; ++k) {
        TKeyFrame &frame = *layer->mKeyFrames.GetItems(k);
        // The left edges 0, 0.1 and 0.2 differ, so a placement stored once per layer instead of
        // once per frame would show up after reading.
        frame.IsFoundNewPosition = true;
        frame.NewPosition = {0.1f * k, 0, 1, 1};
    }
    slide.Add(std::move(layer));
    const std::string text = slideText(slide);
    size_t groups = 0;
    // Closing tags contain a slash and do not match, so each group is counted once. Searching on
    // from at + 1 keeps find from returning the same place again.
    for (size_t at = text.find("<FNPos>"); at != std::string::npos;
         at = text.find("<FNPos>", at + 1))
        ++groups;
    EXPECT_EQ(groups, 3u);

    TSlide read;
    readSlide(text, read);
    ASSERT_EQ(read.Count(), 1);
    for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(read.GetItems(0)->mKeyFrames.GetItems(k)->NewPosition.Left, 0.1f * k);
}

TEST_F(SlideXMLTest, TheMaskTransitionWithoutMask) {
    const std::string xml = std::string(TSimploXML::Declaration) +
                            "<S><Transition>3</Transition><LayerCount>0</LayerCount></S>";
    // Transition 3 is the mask kind, and this XML brings no mask with it. The result depends on
    // the index: outside the show the slide keeps the kind it had before, while slide 0 of the
    // show takes saGradientMask.
    TSlide outside;
    outside.mAnimation = saCircle;
    readSlide(xml, outside, -1);
    EXPECT_EQ(outside.mAnimation, saCircle); // a template keeps its kind

    TSlide &inShow = *show->GetItems(0);
    readSlide(xml, inShow, 0);
    EXPECT_EQ(inShow.mAnimation, saGradientMask);
}

TEST(ColourPacking, ChannelsAreRoundedAndClamped) {
    struct Case {
        double r, g, b;
        int32_t packed;
    };
    // Red sits in the lowest byte. 0.5 * 255 is 127.5 and rounds up to 0x80, 2.5 is cut to 0xFF
    // and -1 to 0. NaN needs its own handling, because it passes ordinary comparisons unnoticed
    // and converting it to an integer is undefined; it must give 0.
    for (const Case c :
         {Case{1, 0, 0, 0xFF}, Case{0, 1, 0, 0xFF00}, Case{0, 0, 1, 0xFF0000},
          Case{0.5, 0.5, 0.5, 0x808080}, Case{2.5, -1, 0, 0xFF}, Case{std::nan(""), 0, 0, 0}}) {
        EXPECT_EQ(RGBFloatsToColor(c.r, c.g, c.b), c.packed);
        EXPECT_EQ(Vector3ToColor({float(c.r), float(c.g), float(c.b)}), c.packed);
    }
    // The 32-bit form has alpha in the top byte and red above blue, the reverse of the order
    // checked in the loop. Mixing up the two functions would swap red and blue.
    EXPECT_EQ(FloatsToColor32(1, 0, 0, 1), 0xFFFF0000u);
    EXPECT_EQ(FloatsToColor32(0, 0, 1, 0.5), 0x800000FFu);
    // Unpacking follows the same order as packing: x comes from the low byte, 0x99 / 255 = 0.6,
    // and z from the high one, 0x33 / 255 = 0.2.
    const TVector3 back = ColorToVector3(0x336699);
    EXPECT_NEAR(back.x, 0x99 / 255.0, 1e-6);
    EXPECT_NEAR(back.z, 0x33 / 255.0, 1e-6);
}

} // namespace
