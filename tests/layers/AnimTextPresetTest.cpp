// Animated-text presets: their element and file, the key-frame XML they become, and what the
// text-animation library makes of it.
#include "layers/AnimTextPreset.h"
#include "core/ProjectFile.h"
#include "layers/LayerAnimationText.h"
#include "layers/TextAnimationWrapper.h"
#include "tests/layers/LoggedWarnings.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace {

// What each <Time> element holds, in order.
std::vector<std::string> keyFrameTimes(const std::string &xml) {
    // Scans forward with one cursor: it steps past an opening tag, takes the text up to the next
    // closing tag, and resumes from there. "<Time>0.0000</Time><Time>1.0000</Time>" gives "0.0000"
    // and "1.0000". The text is kept as written, so the tests also pin the number of decimals.
    const std::string open = "<Time>", close = "</Time>";
    std::vector<std::string> times;
    for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at)) {
        at += open.size();
        const size_t end = xml.find(close, at);
        // An element that is never closed ends the scan; the times found before it are still
        // returned.
        if (end == std::string::npos)
            break;
        times.push_back(xml.substr(at, end - at));
    }
    return times;
}

TAnimTextKeyFrame keyFrame(float time, std::vector<TAnimTextMinMax> values) {
    TAnimTextKeyFrame k;
    k.Time = time;
    k.Values = std::move(values);
    return k;
}

TEST(AnimTextFixedNotation, RoundsToSignificantDigitsThenWritesTheDecimals) {
    // Rounding to significant digits comes first, and the rounded value decides the notation. With
    // four digits, 9999.6 becomes 10000, which has five integer digits and so takes an exponent,
    // while 9999.4 becomes 9999 and stays fixed. In the first case 0.123 is cut to 0.12 before
    // being padded to four decimals.
    const struct {
        double value;
        int digits, decimals;
        const char *text;
    } cases[] = {
        {0.123, 2, 4, "0.1200"},     {4.2, 4, 4, "4.2000"},      {200 / 255.0, 4, 4, "0.7843"},
        {1 / 255.0, 4, 4, "0.0039"}, {0.5, 4, 2, "0.50"},        {0, 4, 2, "0.00"},
        {-8.4, 4, 4, "-8.4000"},     {10080, 4, 4, "1.008E+04"}, {9999.6, 4, 4, "1.000E+04"},
        {9999.4, 4, 4, "9999.0000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatFixed(c.value, c.digits, c.decimals), c.text) << c.value;
}

TEST(AnimTextPresetKeyFrames, PhasesGiveTheKeyFramesAtTheirTimes) {
    // A default-constructed key frame stands for a phase the preset doesn't have.
    const TAnimTextKeyFrame empty;
    const TAnimTextKeyFrame begin = keyFrame(0.25f, {{14, 0, 0}});
    const TAnimTextKeyFrame end = keyFrame(0.4f, {{15, 0, 0}});
    // The phases are held by reference, so the key frames above must outlive this table.
    const struct {
        const TAnimTextKeyFrame &begin, &end;
        // A begin time counts from the start and an end time counts back from the finish, so an
        // end of 0.4 puts its key frame at 1 - 0.4 = 0.6. With a begin phase alone there is no
        // closing key frame at 1.0000.
        std::vector<std::string> times;
    } cases[] = {
        {empty, empty, {"0.0000", "1.0000"}},
        {begin, end, {"0.0000", "0.2500", "0.6000", "1.0000"}},
        {begin, empty, {"0.0000", "0.2500"}},
        {empty, end, {"0.0000", "0.6000", "1.0000"}},
    };
    for (const auto &c : cases) {
        TAnimTextPreset preset;
        preset.AnimTextKeyFrameBegin = c.begin;
        preset.AnimTextKeyFrameEnd = c.end;
        const std::string xml = preset.KeyFrameXML({0.5f, 0.25f, 1});
        EXPECT_EQ(keyFrameTimes(xml), c.times);
        // Searching backwards from position 0 can only match at the very start, so this checks the
        // prefix, including its CRLF line ends.
        EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<KeyFrames>\r\n", 0),
                  0u);
        // Every key frame without values of its own carries the text's colour.
        EXPECT_NE(xml.find("<Color>0.50 0.25 1.00 1</Color>"), std::string::npos);
    }
}

// The arguments are the current time, the start and the end. A begin phase of 0.3 between 2 and 12
// finishes at 2 + 0.3 * 10 = 5, so time 9 is held at 5 while 4, still inside the phase, passes
// unchanged. With no phase, or once an end phase exists, the time is returned as given.
TEST(AnimTextPresetKeyFrames, FixedTimeStopsAtTheEndOfAnAppearingPhaseAlone) {
    TAnimTextPreset preset;
    EXPECT_FLOAT_EQ(preset.GetFixAnimationTime(9, 2, 12), 9);
    preset.AnimTextKeyFrameBegin = keyFrame(0.3f, {{8, 90, 90}});
    EXPECT_FLOAT_EQ(preset.GetFixAnimationTime(9, 2, 12), 5);
    EXPECT_FLOAT_EQ(preset.GetFixAnimationTime(4, 2, 12), 4);
    preset.AnimTextKeyFrameEnd = keyFrame(0.3f, {{8, 90, 90}});
    EXPECT_FLOAT_EQ(preset.GetFixAnimationTime(9, 2, 12), 9);
}

class AnimTextPresetFile : public ScratchFolderTest {};

TEST_F(AnimTextPresetFile, RoundTripsEveryField) {
    TAnimTextPreset preset;
    preset.FileNamePreset = "Wave in.png";
    preset.SymbolUpdate = SymbolUpdateRandom;
    preset.NumSymbols = 3;
    preset.PercentIntersections = 37.5f;
    preset.AnimTextKeyFrameBegin = keyFrame(0.35f, {{5, -120, 120}, {14, 0, 40}});
    preset.AnimTextKeyFrameEnd = keyFrame(0.2f, {{10, -720, 720}});
    ASSERT_TRUE(preset.SaveToFile(path("a.animtext")));

    TAnimTextPreset read;
    ASSERT_TRUE(read.LoadFromFile(path("a.animtext")));
    EXPECT_EQ(read.FileNamePreset, "Wave in.png");
    EXPECT_EQ(read.SymbolUpdate, SymbolUpdateRandom);
    EXPECT_EQ(read.NumSymbols, 3);
    EXPECT_FLOAT_EQ(read.PercentIntersections, 37.5f);
    // Comparing the generated XML covers the values that aren't checked one by one below.
    EXPECT_EQ(read.KeyFrameXML({1, 1, 1}), preset.KeyFrameXML({1, 1, 1}));
    EXPECT_FLOAT_EQ(read.AnimTextKeyFrameBegin.Time, 0.35f);
    ASSERT_EQ(read.AnimTextKeyFrameBegin.Values.size(), 2u);
    EXPECT_EQ(read.AnimTextKeyFrameBegin.Values[1].Max, 40);
    EXPECT_TRUE(read.AnimTextKeyFrameEnd.ContainsIndex(10));
    EXPECT_FALSE(read.AnimTextKeyFrameEnd.ContainsIndex(5));
}

// Even with neither phase set, the file holds two key frames, numbered from 1.
TEST_F(AnimTextPresetFile, AnEmptyPresetIsSavedWithTwoKeyFrames) {
    ASSERT_TRUE(TAnimTextPreset().SaveToFile(path("empty.animtext")));
    TProjectFile file;
    file.SetFileName(path("empty.animtext"));
    file.OpenFile(true);
    TElementDocXML *root = file.GetRoot();
    EXPECT_EQ(file.ReadInteger(root, "KFCount", 0), 2);
    EXPECT_NE(file.GetElementXML("KeyFrame1", root), nullptr);
    EXPECT_NE(file.GetElementXML("KeyFrame2", root), nullptr);
    file.CloseFile();
}

TEST_F(AnimTextPresetFile, AThirdKeyFrameIsDroppedAndTheOthersKept) {
    TProjectFile file;
    file.SetFileName(path("three.animtext"));
    file.OpenFile(false);
    TElementDocXML *root = file.AddElementXML("AnimTextPreset", nullptr);
    file.WriteInteger(root, "KFCount", 3);
    // Each key frame gets a time and a value kind derived from its number (0.1 and kind 1, 0.2 and
    // kind 2), so the checks can tell which one ended up in which phase.
    for (int i = 1; i <= 3; ++i) {
        TElementDocXML *k = file.AddElementXML("KeyFrame" + std::to_string(i), root);
        file.WriteDouble(k, "Time", i / 10.0);
        file.WriteInteger(k, "Count", 1);
        file.WriteInteger(k, "Idx0", i);
        file.WriteInteger(k, "Min0", 0);
        file.WriteInteger(k, "Max0", 0);
    }
    file.FlushXML();
    file.CloseFile();

    TAnimTextPreset read;
    ASSERT_TRUE(read.LoadFromFile(path("three.animtext")));
    EXPECT_FLOAT_EQ(read.AnimTextKeyFrameBegin.Time, 0.1f);
    EXPECT_FLOAT_EQ(read.AnimTextKeyFrameEnd.Time, 0.2f);
    EXPECT_TRUE(read.AnimTextKeyFrameEnd.ContainsIndex(2));
}

TEST_F(AnimTextPresetFile, BrokenFilesAreReportedWithTheirNames) {
    { std::ofstream(path("garbage.animtext")) << "not a preset at all"; }
    TProjectFile file;
    file.SetFileName(path("huge.animtext"));
    file.OpenFile(false);
    TElementDocXML *k =
        file.AddElementXML("KeyFrame1", file.AddElementXML("AnimTextPreset", nullptr));
    // The count fits a 32-bit integer but no values follow it, so loading has to fail on the count
    // instead of trying to read that many.
    file.WriteInteger(k, "Count", 2000000000);
    file.FlushXML();
    file.CloseFile();

    for (const char *name : {"garbage.animtext", "huge.animtext", "missing.animtext"}) {
        // A new collector for each file keeps the count of exactly one warning tied to a single
        // load.
        LoggedWarnings warnings;
        TAnimTextPreset read;
        // A value other than the default, to show that a failed load resets the preset to 1 symbol
        // and doesn't leave the old contents in place.
        read.NumSymbols = 7;
        EXPECT_FALSE(read.LoadFromFile(path(name))) << name;
        ASSERT_EQ(warnings.entries().size(), 1u) << name;
        EXPECT_NE(warnings.entries()[0].find(path(name)), std::string::npos);
        EXPECT_EQ(read.NumSymbols, 1) << name;
    }
}

TEST(AnimTextShippedPresets, LoadAndUseEveryValueKindAndEveryOrder) {
    // The path is relative, so the test must run from the directory that contains resources;
    // otherwise the iterator throws.
    const std::filesystem::path folder = "resources/Resources/Animations/Text";
    std::set<int32_t> kinds;
    std::set<int32_t> orders;
    int count = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".animtext")
            continue; // the presets' thumbnails and hover GIFs sit beside them
        TAnimTextPreset preset;
        ASSERT_TRUE(preset.LoadFromFile(entry.path().string())) << entry.path();
        orders.insert(preset.SymbolUpdate);
        for (const TAnimTextKeyFrame *k :
             {&preset.AnimTextKeyFrameBegin, &preset.AnimTextKeyFrameEnd})
            for (const TAnimTextMinMax &v : k->Values)
                kinds.insert(v.Idx);
        ++count;
    }
    EXPECT_GT(count, 0);
    // Both totals are exact: a shipped preset that adds a new kind or order, or the removal of the
    // last one using some kind, changes them.
    EXPECT_EQ(kinds.size(), 15u);
    EXPECT_EQ(orders.size(), 4u);
}

// The key frames a preset gives every character of a real animation.
class AnimTextPresetLibrary : public ::testing::Test {
protected:
    // If loading fails, the test body is skipped but TearDown still runs, with no layer created.
    void SetUp() override { ASSERT_TRUE(LoadTextAnimationLibrary()) << TextAnimationLoadError(); }
    void TearDown() override {
        // The layer is destroyed while the library is still loaded, so any call its destructor
        // makes into the library has code to reach. Left to the fixture's own destructor, this
        // would happen after the unload.
        layer.reset();
        FreeTextAnimationLibrary();
    }
    // The library is asked directly, so the result is what it parsed and not what the preset meant
    // to send. The layer must exist first, and the cast must match the exported function's real
    // signature.
    float minValue(uint32_t keyFrame, uint32_t param) const {
        return reinterpret_cast<kinetra_abi::GetSymbolBoundFn>(
            GetTextAnimationProc("getSymbolMinValue"))(layer->mID, keyFrame, param);
    }
    float maxValue(uint32_t keyFrame, uint32_t param) const {
        return reinterpret_cast<kinetra_abi::GetSymbolBoundFn>(
            GetTextAnimationProc("getSymbolMaxValue"))(layer->mID, keyFrame, param);
    }
    int32_t keyFrameCount() const {
        return reinterpret_cast<kinetra_abi::GetSymbolKeyFrameSizeFn>(
            GetTextAnimationProc("getSymbolKeyFrameSize"))(layer->mID);
    }
    // Tests call this before any of the getters above. The three colour channels differ, so a
    // swapped channel would show up in the checks.
    void makeAnimation() {
        layer = std::make_unique<TLayerAnimationText>();
        layer->mID = TextAnimationAdd(u"Hi", u"DejaVu Sans", false, false, 25, atfSimple,
                                      AllignCenter, nullptr);
        layer->mColor = {0.25f, 0.5f, 0.75f};
    }
    std::unique_ptr<TLayerAnimationText> layer;
};

TEST_F(AnimTextPresetLibrary, ApplyingGivesTheKeyFramesThePresetDescribes) {
    makeAnimation();
    TAnimTextPreset preset;
    // Position x from kind 1 and then kind 5: the later one decides; far values need exponents.
    preset.AnimTextKeyFrameBegin = keyFrame(0.3f, {{1, 0, 0},
                                                   {5, 120000, 150000},
                                                   {6, -40, 40},
                                                   {9, 45, 90},
                                                   {14, 0, 51},
                                                   {15, 50, 200},
                                                   {99, 1, 1}});
    // The phases give key frames at 0, 0.3, 1 - 0.2 = 0.8 and 1. The begin values belong to the
    // first and the end values to the last; the middle two hold the text at rest.
    preset.AnimTextKeyFrameEnd = keyFrame(0.2f, {{3, 0, 0}, {7, 100, 100}});
    preset.ApplyToLayer(layer.get());

    ASSERT_EQ(keyFrameCount(), 4);
    // Expected numbers are in the library's units: 120000 * 0.084 = 10080 for position, 51 / 255 =
    // 0.2 for kind 14 and 50 / 100 = 0.5 for kind 15. Values 6 and 7 come from the layer's colour,
    // since the preset sets none.
    const struct {
        uint32_t keyFrame, param;
        float min, max;
    } cases[] = {
        {0, 0, 10080, 12600}, {0, 1, -2, 2},        {0, 4, 45, 90},         {0, 9, 0, 0.2f},
        {0, 10, 0.5f, 2},     {0, 6, 0.25f, 0.25f}, {1, 0, 0, 0},           {1, 7, 0.5f, 0.5f},
        {1, 9, 1, 1},         {2, 10, 1, 1},        {3, 1, 100000, 100000}, {3, 2, 8.4f, 8.4f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "key frame " << c.keyFrame << " value " << c.param);
        EXPECT_NEAR(minValue(c.keyFrame, c.param), c.min, 1e-3);
        EXPECT_NEAR(maxValue(c.keyFrame, c.param), c.max, 1e-3);
    }
}

// The null call comes before any animation exists and only has to return. The same empty preset on
// a real layer then gives the two key frames at 0 and 1.
TEST_F(AnimTextPresetLibrary, ANullLayerIsLeftAlone) {
    TAnimTextPreset().ApplyToLayer(nullptr);
    makeAnimation();
    TAnimTextPreset().ApplyToLayer(layer.get());
    EXPECT_EQ(keyFrameCount(), 2);
}

} // namespace
