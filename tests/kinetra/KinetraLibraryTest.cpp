// libKinetra.so loaded as the programs load it and driven only through its 25 exports.
#include "KalvarisPaths.h"
#include "kinetra/Kinetra.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

// The numbers callers pass and documents keep; the header alone defines them.
static_assert(atfSimple == 0 && atfSin == 1 && atfVipukl == 2 && atfIzgib == 3 && atfVertikal == 4);
static_assert(AllignLeft == 0 && AllignCenter == 1 && AllignRight == 2);
static_assert(SymbolUpdateSimple == 0 && SymbolUpdateForward == 1 && SymbolUpdateBackward == 2 &&
              SymbolUpdateRandom == 3);
// The tests pass plain int32_t numbers for these enums, so each must be four bytes wide.
static_assert(sizeof(TAnimTextForm) == 4 && sizeof(TAllign) == 4 && sizeof(SymbolUpdate) == 4);

// One typed pointer per export. The functions for the lower and the upper bound share their types,
// so a mix-up of the two in the table below would still compile; each name there has to match its
// field.
struct KinetraApi {
    kinetra_abi::AddFn add;
    kinetra_abi::EraseFn erase;
    kinetra_abi::ReadFromStringFn readFromString;
    kinetra_abi::WriteToStringFn writeToString;
    kinetra_abi::ReadFromFileFn readFromFile;
    kinetra_abi::WriteToFileFn writeToFile;
    kinetra_abi::SetSymbolUpdateFn setSymbolUpdate;
    kinetra_abi::SetSymbolBoundFn setSymbolMinValue;
    kinetra_abi::GetSymbolBoundFn getSymbolMinValue;
    kinetra_abi::SetSymbolBoundFn setSymbolMaxValue;
    kinetra_abi::GetSymbolBoundFn getSymbolMaxValue;
    kinetra_abi::GenerateSymbolValuesAllFn generateSymbolValuesAll;
    kinetra_abi::GenerateSymbolValuesFn generateSymbolValues;
    kinetra_abi::GenerateSymbolValuesNameFn generateSymbolValuesName;
    kinetra_abi::SetSymbolValuesFn setSymbolValues;
    kinetra_abi::GetSymbolValuesFn getSymbolValues;
    kinetra_abi::AddSymbolKeyFrameFn addSymbolKeyFrame;
    kinetra_abi::DeleteSymbolKeyFrameFn deleteSymbolKeyFrame;
    kinetra_abi::GetSymbolKeyFrameSizeFn getSymbolKeyFrameSize;
    kinetra_abi::SetSymbolInterpolationFn setSymbolInterpolation;
    kinetra_abi::GetSymbolInterpolationFn getSymbolInterpolation;
    kinetra_abi::SetFn set;
    kinetra_abi::GetFn get;
    kinetra_abi::GetAllocatedSizeFn getAllocatedSize;
    kinetra_abi::UpdateFn update;
};

// Fn is deduced from the field, so the untyped address from dlsym takes the field's type. The
// compiler cannot check that type against the library. A missing name throws at once with the name
// in the message, instead of leaving a null pointer to be called later.
template <typename Fn> void resolve(void *handle, const char *name, Fn &fn) {
    fn = reinterpret_cast<Fn>(dlsym(handle, name));
    if (fn == nullptr)
        throw std::runtime_error(std::string("missing export ") + name);
}

// Loaded once per test process from the folder of the running program, by absolute path.
const KinetraApi &kinetra() {
    // The static runs this once; if it throws, the next call tries again. The handle is not
    // closed, so the pointers stay valid until the process ends. RTLD_NOW makes unresolved symbols
    // fail at the load and not in the middle of a test, and RTLD_LOCAL keeps the library's symbols
    // out of other lookups.
    static const KinetraApi api = [] {
        const auto folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
        void *handle = dlopen((folder / "libKinetra.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            throw std::runtime_error(dlerror());
        KinetraApi a{};
        resolve(handle, "add", a.add);
        resolve(handle, "erase", a.erase);
        resolve(handle, "readFromString", a.readFromString);
        resolve(handle, "writeToString", a.writeToString);
        resolve(handle, "readFromFile", a.readFromFile);
        resolve(handle, "writeToFile", a.writeToFile);
        resolve(handle, "setSymbolUpdate", a.setSymbolUpdate);
        resolve(handle, "setSymbolMinValue", a.setSymbolMinValue);
        resolve(handle, "getSymbolMinValue", a.getSymbolMinValue);
        resolve(handle, "setSymbolMaxValue", a.setSymbolMaxValue);
        resolve(handle, "getSymbolMaxValue", a.getSymbolMaxValue);
        resolve(handle, "generateSymbolValuesAll", a.generateSymbolValuesAll);
        resolve(handle, "generateSymbolValues", a.generateSymbolValues);
        resolve(handle, "generateSymbolValuesName", a.generateSymbolValuesName);
        resolve(handle, "setSymbolValues", a.setSymbolValues);
        resolve(handle, "getSymbolValues", a.getSymbolValues);
        resolve(handle, "addSymbolKeyFrame", a.addSymbolKeyFrame);
        resolve(handle, "deleteSymbolKeyFrame", a.deleteSymbolKeyFrame);
        resolve(handle, "getSymbolKeyFrameSize", a.getSymbolKeyFrameSize);
        resolve(handle, "setSymbolInterpolation", a.setSymbolInterpolation);
        resolve(handle, "getSymbolInterpolation", a.getSymbolInterpolation);
        resolve(handle, "set", a.set);
        resolve(handle, "get", a.get);
        resolve(handle, "getAllocatedSize", a.getAllocatedSize);
        resolve(handle, "update", a.update);
        return a;
    }();
    return api;
}

constexpr const char16_t *font = u"DejaVu Sans";
constexpr float sw = 640, sh = 480;

// Indexes into the eleven values of a character: 0 to 2 position, 3 to 5 angles, 6 to 9 colour
// with alpha last, and 10 scale. The gaps are values that no test names.
enum Param : uint32_t { X = 0, Y = 1, Z = 2, AngleZ = 5, R = 6, A = 9, Scale = 10 };

// What one update call fills. vertices with indices form triangles; the alias pair holds the
// outlines as line segments, two indices each.
struct Frame {
    std::vector<KinetraVertex> vertices, aliasVertices;
    std::vector<uint32_t> indices, aliasIndices;
};

// The defaults give an animated frame at time 0 with neutral scales, so a test names just what it
// changes. Designated initialisers must follow the declaration order, so moving a field breaks the
// callers.
struct FrameArgs {
    float time = 0;
    bool animate = true;
    float screenScale = 1;
    float layerScale = 1;
    float letterSpacing = 1;
    float layerX = 0;
};

// Every test starts from an empty table and leaves it empty.
class KinetraLibrary : public ::testing::Test {
protected:
    const KinetraApi &k = kinetra();
    // A test that calls k.add directly must put the id in here itself. An animation left in the
    // table would change the ids that later tests get.
    std::vector<int32_t> ids;

    // An id may stand here twice, or the test may have erased it already; erasing an unknown id
    // does nothing.
    void TearDown() override {
        for (int32_t id : ids)
            k.erase(id);
    }

    int32_t add(const char16_t *text, int32_t form = 0, int32_t align = 1) {
        const int32_t id = k.add(text, font, false, false, 25, form, align, nullptr);
        ids.push_back(id);
        return id;
    }

    // Both key frames get fixed bounds, so the drawn values equal them.
    void fix(int32_t id, uint32_t param, float first, float second) {
        // Works on key frames 0 and 1, which a fresh animation has. Setting bounds and drawing
        // values are separate calls, so the draw comes last, once all four bounds are in place.
        k.setSymbolMinValue(id, 0, param, first);
        k.setSymbolMaxValue(id, 0, param, first);
        k.setSymbolMinValue(id, 1, param, second);
        k.setSymbolMaxValue(id, 1, param, second);
        k.generateSymbolValuesAll(id);
    }

    Frame frame(int32_t id, const FrameArgs &a = {}) {
        uint32_t ic = 0, vc = 0, aic = 0, avc = 0;
        // update receives pointers without lengths, so the buffers are sized anew from the counts
        // of this animation before each frame. An animation without characters gives four zeros,
        // and update must then cope with empty buffers.
        k.getAllocatedSize(id, &ic, &vc, &aic, &avc);
        Frame f;
        f.vertices.assign(vc, KinetraVertex{});
        f.indices.assign(ic, 0);
        f.aliasVertices.assign(avc, KinetraVertex{});
        f.aliasIndices.assign(aic, 0);
        EXPECT_TRUE(k.update(id, a.screenScale, nullptr, a.animate, a.time, 0, 1, f.vertices.data(),
                             f.indices.data(), f.aliasVertices.data(), f.aliasIndices.data(),
                             a.layerScale, 6.2831855f, 0.5f, a.letterSpacing, 1, sw, sh, a.layerX,
                             0));
        return f;
    }

    std::string xml(int32_t id) {
        // Two calls: the first has no buffer and serves to learn the length, the second fills a
        // string of that size. The length counts no terminating null, or the comparisons with
        // whole documents would fail.
        uint32_t length = 0;
        k.writeToString(id, nullptr, 0, &length);
        std::string text(length, '\0');
        EXPECT_TRUE(k.writeToString(id, text.data(), length, &length));
        return text;
    }

    float value(int32_t id, uint32_t keyFrame, uint32_t param, uint32_t symbol) {
        // The -1 comes back when the library writes nothing, which sets a refused call apart from
        // a drawn value of 0.
        float v = -1, t = -1;
        k.getSymbolValues(id, keyFrame, param, symbol, &v, &t);
        return v;
    }

    float time(int32_t id, uint32_t keyFrame, uint32_t symbol = 0) {
        // The same call as in value(), read for its second output; the parameter is fixed at 0.
        float v = -1, t = -1;
        k.getSymbolValues(id, keyFrame, 0, symbol, &v, &t);
        return t;
    }
};

std::string wholeFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string symbolXml(const char *position, const char *angles, const char *color,
                      const char *scale) {
    return std::string("<Position>") + position + "</Position><Angles>" + angles +
           "</Angles><Color>" + color + "</Color><Scale>" + scale + "</Scale>";
}

// keyFrameXml(2, "1", a, b) gives an <N2> element with time 1 and the bounds a and b. The time is
// taken as text so that a test can pass a form such as "0,2".
std::string keyFrameXml(int n, const char *time, const std::string &min, const std::string &max) {
    const std::string tag = std::string("N").append(std::to_string(n));
    return "<" + tag + "><Time>" + time + "</Time><MinValue>" + min + "</MinValue><MaxValue>" +
           max + "</MaxValue></" + tag + ">";
}

const std::string declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
// The bounds of a fresh key frame as the library writes them, used both as expected output and as
// input.
const std::string defaults = symbolXml("0 0 0", "0 0 0", "1 1 1 1", "1");

// The limits start the wrong way round, so the first vertex replaces all four. Without vertices
// the minimum stays above the maximum.
struct Extent {
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
};

Extent extent(const std::vector<KinetraVertex> &vertices, size_t first = 0,
              size_t count = SIZE_MAX) {
    Extent e;
    // Compares i - first with count because first + count would wrap round when count is SIZE_MAX
    // and first is not 0.
    for (size_t i = first; i < vertices.size() && i - first < count; ++i) {
        e.minX = std::min(e.minX, vertices[i].position[0]);
        e.maxX = std::max(e.maxX, vertices[i].position[0]);
        e.minY = std::min(e.minY, vertices[i].position[1]);
        e.maxY = std::max(e.maxY, vertices[i].position[1]);
    }
    return e;
}

// ---- the table of animations ----

TEST_F(KinetraLibrary, IdsContinueFromTheHighestInTheTable) {
    EXPECT_EQ(add(u"a"), 0);
    EXPECT_EQ(add(u"b"), 1);
    // With 1 gone the highest id is 0, so 1 is handed out again. Erasing 0 below leaves 1 as the
    // highest, so the next id is 2 and the gap at 0 stays open.
    k.erase(1);
    EXPECT_EQ(add(u"c"), 1);
    k.erase(0);
    EXPECT_EQ(add(u"d"), 2);
    k.erase(42); // unknown: nothing happens
    EXPECT_EQ(add(u"e"), 3);
}

TEST_F(KinetraLibrary, UnknownIdGivesNeutralResultsAndWritesNothing) {
    const int32_t unknown = 7;
    // Each output is preset to a value that the library would not write here by chance, so the
    // checks at the end catch a stray write.
    char buffer[8] = "xxxxxxx";
    uint32_t length = 99, counts[4] = {5, 5, 5, 5};
    float v = 3, t = 4;
    int32_t mode = 8, kind = 8, count = 8;
    EXPECT_FALSE(k.readFromString(unknown, "<KeyFrames/>"));
    EXPECT_FALSE(k.writeToString(unknown, buffer, sizeof buffer, &length));
    EXPECT_FALSE(k.readFromFile(unknown, u"/tmp/none.xml"));
    EXPECT_FALSE(k.writeToFile(unknown, u"/tmp/none.xml"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/none.xml"));
    EXPECT_EQ(k.getSymbolMinValue(unknown, 0, 0), 0);
    EXPECT_EQ(k.getSymbolMaxValue(unknown, 0, 0), 0);
    EXPECT_EQ(k.getSymbolKeyFrameSize(unknown), 0);
    k.getSymbolValues(unknown, 0, 0, 0, &v, &t);
    k.getSymbolInterpolation(unknown, 0, &mode, &kind, &count);
    k.getAllocatedSize(unknown, &counts[0], &counts[1], &counts[2], &counts[3]);
    // An unknown id gives true here, unlike the read and write calls above, and the null buffers
    // must not be touched.
    EXPECT_TRUE(k.update(unknown, 1, nullptr, true, 0, 0, 1, nullptr, nullptr, nullptr, nullptr, 1,
                         1, 1, 1, 1, sw, sh, 0, 0));
    EXPECT_EQ(std::string(buffer), "xxxxxxx");
    EXPECT_EQ(length, 99u);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(t, 4);
    // 24 is three untouched eights, and the 20 below is four untouched fives.
    EXPECT_EQ(mode + kind + count, 24);
    EXPECT_EQ(counts[0] + counts[1] + counts[2] + counts[3], 20u);
}

TEST_F(KinetraLibrary, EmptyTextAndUnknownCharactersGiveNoCharacters) {
    // The first text has no characters at all, the second has just characters outside the glyph
    // set. Both still get an id, but no counts, no key frames and no <KeyFrames> element in the
    // document.
    for (const char16_t *text : {u"", u"ΩΨ中"}) {
        const int32_t id = add(text);
        uint32_t counts[4] = {9, 9, 9, 9};
        k.getAllocatedSize(id, &counts[0], &counts[1], &counts[2], &counts[3]);
        for (uint32_t c : counts)
            EXPECT_EQ(c, 0u);
        EXPECT_EQ(k.getSymbolKeyFrameSize(id), 0);
        EXPECT_EQ(xml(id), declaration);
        frame(id); // nothing to write, nothing to break
    }
}

TEST_F(KinetraLibrary, GetCopiesTheBuildParameters) {
    // Added directly because the helper fixes bold, italic and size, which have to differ from its
    // defaults here.
    const int32_t id = k.add(u"Hi", font, true, false, 31, 2, 2, nullptr);
    ids.push_back(id);
    k.setSymbolUpdate(id, 3, 4, 55);
    char16_t text[8] = {}, name[16] = {};
    char16_t *textOut = text, *nameOut = name;
    // Each flag starts as the opposite of what is expected, so an output that is not written fails
    // the test.
    bool bold = false, italic = true;
    int32_t size = 0, form = 0, align = 0, order = 0, group = 0;
    float percent = 0;
    k.get(id, &textOut, &nameOut, &bold, &italic, &size, &form, &align, &order, &group, &percent);
    EXPECT_EQ(std::u16string(text), u"Hi");
    EXPECT_EQ(std::u16string(name), font);
    EXPECT_TRUE(bold);
    EXPECT_FALSE(italic);
    EXPECT_EQ(size, 31);
    EXPECT_EQ(form, 2);
    EXPECT_EQ(align, 2);
    EXPECT_EQ(order, 3);
    EXPECT_EQ(group, 4);
    EXPECT_EQ(percent, 55);
}

TEST_F(KinetraLibrary, SetWithTheSameParametersKeepsTheAnimation) {
    const int32_t id = add(u"abc");
    // The third key frame is the mark: an animation built anew would be back at two. In the set
    // call below just the last argument, the order, differs, and it goes from 1 to 2 while group
    // and percentage stay.
    k.addSymbolKeyFrame(id);
    k.setSymbolUpdate(id, 1, 3, 50);
    k.set(id, nullptr, u"abc", font, false, false, 25, 0, 1, 2);
    EXPECT_EQ(k.getSymbolKeyFrameSize(id), 3);
    char16_t *none = nullptr;
    int32_t order = 0, group = 0;
    float percent = 0;
    // Null pointers stand for outputs that the caller does not want, and the two texts are
    // declined the same way through a pointer that is null.
    k.get(id, &none, &none, nullptr, nullptr, nullptr, nullptr, nullptr, &order, &group, &percent);
    EXPECT_EQ(order, 2);
    EXPECT_EQ(group, 3);
    EXPECT_EQ(percent, 50);
}

TEST_F(KinetraLibrary, SetCarriesKeyFramesOverToTheNewText) {
    const int32_t id = add(u"abc");
    k.setSymbolUpdate(id, 1, 3, 50);
    // a, b and c get 10, 20 and 30, so the value found after the change tells whose key frames a
    // character took. The new d gets the 10 of the first character and not the 30 of the c it
    // replaced.
    for (uint32_t i = 0; i < 3; ++i)
        k.setSymbolValues(id, 0, X, i, 10.0f * (i + 1), 0);
    k.addSymbolKeyFrame(id);
    k.setSymbolInterpolation(id, Y, 1, 1, 2);
    k.set(id, nullptr, u"abd", font, false, false, 25, 0, 1, 3);
    EXPECT_EQ(value(id, 0, X, 0), 10); // a keeps its own
    EXPECT_EQ(value(id, 0, X, 1), 20); // b keeps its own
    EXPECT_EQ(value(id, 0, X, 2), 10); // d takes those of a
    EXPECT_EQ(k.getSymbolKeyFrameSize(id), 3);
    int32_t mode = 0, kind = 0, count = 0;
    k.getSymbolInterpolation(id, Y, &mode, &kind, &count);
    // Packs three numbers into one comparison: mode 1, kind 1 and count 2 give 112.
    EXPECT_EQ(mode * 100 + kind * 10 + count, 112);
    char16_t *none = nullptr;
    int32_t order = 0, group = 0;
    float percent = 0;
    k.get(id, &none, &none, nullptr, nullptr, nullptr, nullptr, nullptr, &order, &group, &percent);
    EXPECT_EQ(order, 3);
    EXPECT_EQ(group, 3);
    EXPECT_EQ(percent, 50);
}

// ---- key frames and values ----

TEST_F(KinetraLibrary, FreshCharactersHaveTwoDefaultKeyFrames) {
    const int32_t id = add(u"ab");
    EXPECT_EQ(k.getSymbolKeyFrameSize(id), 2);
    EXPECT_EQ(time(id, 0), 0);
    EXPECT_EQ(time(id, 1), 1);
    k.generateSymbolValuesAll(id);
    const float expected[] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1};
    for (uint32_t p = 0; p < 11; ++p) {
        EXPECT_EQ(value(id, 1, p, 1), expected[p]) << p;
        EXPECT_EQ(k.getSymbolMinValue(id, 0, p), expected[p]) << p;
    }
    int32_t mode = 0, kind = 0, count = 0;
    k.getSymbolInterpolation(id, 4, &mode, &kind, &count);
    // Mode 35, kind 0 and count 5 give 3505.
    EXPECT_EQ(mode * 100 + kind * 10 + count, 3505);
}

TEST_F(KinetraLibrary, AddingAndDeletingKeyFramesRespacesTheTimes) {
    const int32_t id = add(u"ab");
    k.setSymbolValues(id, 1, Scale, 1, 3, 1);
    // Adding or deleting spreads the times evenly over 0 to 1: three key frames stand at 0, 0.5
    // and 1, two at 0 and 1, and a lone one at 0.
    k.addSymbolKeyFrame(id);
    ASSERT_EQ(k.getSymbolKeyFrameSize(id), 3);
    EXPECT_EQ(time(id, 1, 1), 0.5f);
    EXPECT_EQ(time(id, 2, 1), 1.0f);
    EXPECT_EQ(value(id, 2, Scale, 1), 3); // a copy of the last one
    k.deleteSymbolKeyFrame(id, 5);        // beyond the count: nothing
    EXPECT_EQ(k.getSymbolKeyFrameSize(id), 3);
    k.deleteSymbolKeyFrame(id, 0);
    ASSERT_EQ(k.getSymbolKeyFrameSize(id), 2);
    EXPECT_EQ(time(id, 0, 1), 0.0f);
    EXPECT_EQ(time(id, 1, 1), 1.0f);
    k.deleteSymbolKeyFrame(id, 1);
    ASSERT_EQ(k.getSymbolKeyFrameSize(id), 1);
    EXPECT_EQ(time(id, 0, 1), 0.0f);
    k.deleteSymbolKeyFrame(id, 0);
    EXPECT_EQ(k.getSymbolKeyFrameSize(id), 0);
    k.addSymbolKeyFrame(id); // a character without key frames gets a fresh one
    EXPECT_EQ(k.getSymbolKeyFrameSize(id), 1);
}

TEST_F(KinetraLibrary, DrawsFollowTheRunTimeGeneratorOfTheThread) {
    // A new thread starts its generator from seed 1: 41, 18467, 6334, 26500, 19169, ...
    std::vector<float> drawn;
    // The generator's state belongs to a thread, and that of the main thread depends on the tests
    // run before. A new thread has a known start, so the draws can be foretold. The vectors drawn
    // and ids are used by the worker alone until the join. An extra draw before the last one would
    // shift the expected numbers.
    std::thread worker([&] {
        const int32_t id = add(u"AB"); // the random order takes 41 and 18467
        k.setSymbolMinValue(id, 0, X, 0);
        k.setSymbolMaxValue(id, 0, X, 1);
        k.generateSymbolValuesName(id, 0, X); // 6334 and 26500
        drawn = {value(id, 0, X, 0), value(id, 0, X, 1)};
        k.setSymbolMinValue(id, 1, Y, 1); // bounds the wrong way round still draw between them
        k.setSymbolMaxValue(id, 1, Y, 0);
        // These are the next two numbers in the sequence although the call covers a whole key
        // frame, so parameters with equal bounds take no number from the generator.
        k.generateSymbolValues(id, 1); // 19169 and 15724
        drawn.push_back(value(id, 1, Y, 0));
        drawn.push_back(value(id, 1, Y, 1));
    });
    worker.join();
    ASSERT_EQ(drawn.size(), 4u);
    // Bounds 0 and 1 lie ten steps of a tenth apart, and the draw modulo ten picks the step: 6334
    // gives 4 and so 0.4, 26500 gives 0, 19169 gives 9 and so 0.9, 15724 gives 4. For Y the count
    // starts from the lower value, although it was set as the maximum.
    EXPECT_FLOAT_EQ(drawn[0], 0.4f);
    EXPECT_FLOAT_EQ(drawn[1], 0.0f);
    EXPECT_FLOAT_EQ(drawn[2], 0.9f);
    EXPECT_FLOAT_EQ(drawn[3], 0.4f);
}

TEST_F(KinetraLibrary, NarrowBoundsDrawTheLowerBound) {
    struct Case {
        float min, max, expected;
    };
    // Values go up from the lower bound in steps of a tenth. 0.05 is less than one step and 0.15
    // less than two, which leaves no choice but the lower bound; equal bounds give the bound
    // itself. In the last case the bounds are the wrong way round, and the lower one is still 0.
    const Case cases[] = {{0, 0.05f, 0}, {0, 0.15f, 0}, {2.5f, 2.5f, 2.5f}, {0.05f, 0, 0}};
    const int32_t id = add(u"abcdef");
    for (const Case &c : cases) {
        k.setSymbolMinValue(id, 0, Z, c.min);
        k.setSymbolMaxValue(id, 0, Z, c.max);
        k.generateSymbolValuesAll(id);
        // Six characters draw separately, so a stray step would have six chances to show.
        for (uint32_t s = 0; s < 6; ++s)
            EXPECT_FLOAT_EQ(value(id, 0, Z, s), c.expected) << c.min << " " << c.max;
    }
}

// ---- key-frame XML ----

TEST_F(KinetraLibrary, FreshAnimationWritesTheDefaultDocument) {
    const int32_t id = add(u"Ab");
    // The animation has two characters, but the document holds one list of key frames and not one
    // per character.
    const std::string expected = declaration + "<KeyFrames>" +
                                 keyFrameXml(0, "0", defaults, defaults) +
                                 keyFrameXml(1, "1", defaults, defaults) + "</KeyFrames>";
    EXPECT_EQ(xml(id), expected);
}

TEST_F(KinetraLibrary, WriteToStringReportsTheLengthWhenTheBufferIsShort) {
    const int32_t id = add(u"A");
    uint32_t length = 0;
    EXPECT_FALSE(k.writeToString(id, nullptr, 0, &length));
    const uint32_t full = length;
    std::string buffer(full, '#');
    // One byte short: the call fails but still reports the full length, and the buffer must keep
    // its marks, so no part of the document is written.
    length = 0;
    EXPECT_FALSE(k.writeToString(id, buffer.data(), full - 1, &length));
    EXPECT_EQ(length, full);
    EXPECT_EQ(buffer, std::string(full, '#'));
    EXPECT_TRUE(k.writeToString(id, buffer.data(), full, &length));
    EXPECT_EQ(buffer.substr(0, 5), "<?xml");
}

TEST_F(KinetraLibrary, EmptyFirstLineWritesOnlyTheDeclaration) {
    // The first line is empty. Counting key frames finds the characters on the second line, while
    // writing takes its key frames from the first line and finds none there.
    const int32_t id = add(u"\r\nAb");
    EXPECT_EQ(k.getSymbolKeyFrameSize(id), 2); // the characters stand on the second line
    EXPECT_EQ(xml(id), declaration);
}

TEST_F(KinetraLibrary, NumbersAreWrittenRoundedAndInGeneralNotation) {
    const int32_t id = add(u"A");
    // Position values are written with three decimals, so -0.0005 becomes -0.001. Time and scale
    // keep ten significant digits and show the nearest float, not the number typed: 0.000001f
    // prints as 9.999999975e-07, and 12345678901 as 1.234567885e+10.
    k.setSymbolMinValue(id, 0, X, 0.12345f);
    k.setSymbolMinValue(id, 0, Y, -0.0005f);
    k.setSymbolMinValue(id, 0, Z, 1234.5678f);
    k.setSymbolMaxValue(id, 0, Scale, 0.000001f);
    k.setSymbolMaxValue(id, 1, Scale, 12345678901.0f);
    k.setSymbolValues(id, 1, X, 0, 0, 0.333333343f);
    const std::string text = xml(id);
    EXPECT_NE(text.find("<Position>0.123 -0.001 1234.568</Position>"), std::string::npos) << text;
    EXPECT_NE(text.find("<Time>0.3333333433</Time>"), std::string::npos) << text;
    EXPECT_NE(text.find("<Scale>9.999999975e-07</Scale>"), std::string::npos) << text;
    EXPECT_NE(text.find("<Scale>1.234567885e+10</Scale>"), std::string::npos) << text;
}

TEST_F(KinetraLibrary, ReadingADocumentWithAGapKeepsTheKeyFramesBeforeIt) {
    const int32_t id = add(u"Ab c");
    const std::string bounds = symbolXml("1 2 3", "4 5 6", "0.5 0.5 0.5 0.5", "2");
    // N1 is missing, so reading stops after N0 and the key frame in N2 is dropped without an
    // error.
    const std::string document = declaration + "<KeyFrames>" +
                                 keyFrameXml(0, "0.25", bounds, bounds) +
                                 keyFrameXml(2, "1", defaults, defaults) + "</KeyFrames>";
    ASSERT_TRUE(k.readFromString(id, document.c_str()));
    EXPECT_EQ(k.getSymbolKeyFrameSize(id), 1);
    // Four characters, as the blank in "Ab c" has key frames of its own.
    for (uint32_t s = 0; s < 4; ++s) {
        EXPECT_EQ(time(id, 0, s), 0.25f);
        EXPECT_EQ(value(id, 0, Y, s), 2); // equal bounds draw exactly the bound
        EXPECT_EQ(value(id, 0, Scale, s), 2);
    }
}

TEST_F(KinetraLibrary, ReadingResizesEveryCharactersKeyFrames) {
    const int32_t id = add(u"abc");
    k.addSymbolKeyFrame(id);
    // Goes from three key frames to two, and below from two to four, so both shrinking and growing
    // are covered. The times are taken from the document and not spaced evenly.
    const std::string two = declaration + "<KeyFrames>" + keyFrameXml(0, "0", defaults, defaults) +
                            keyFrameXml(1, "0.5", defaults, defaults) + "</KeyFrames>";
    ASSERT_TRUE(k.readFromString(id, two.c_str()));
    EXPECT_EQ(k.getSymbolKeyFrameSize(id), 2);
    EXPECT_EQ(time(id, 1, 2), 0.5f);

    const std::string wide = symbolXml("-3 0 0", "0 0 0", "0 0 0 0", "1");
    // The scale "1,5" uses a comma as its decimal sign and must be read as 1.5, like the times
    // "0,2" below.
    const std::string wider = symbolXml("3 0 0", "0 0 0", "1 1 1 1", "1,5");
    std::string four = declaration + "<KeyFrames>";
    // Key frames 0, 1 and 2 share the time 0.2; equal times are accepted and kept.
    for (int i = 0; i < 4; ++i)
        four += keyFrameXml(i, i == 3 ? "1" : "0,2", wide, wider);
    four += "</KeyFrames>";
    ASSERT_TRUE(k.readFromString(id, four.c_str()));
    EXPECT_EQ(k.getSymbolKeyFrameSize(id), 4);
    EXPECT_FLOAT_EQ(k.getSymbolMaxValue(id, 3, Scale), 1.5f);
    for (uint32_t s = 0; s < 3; ++s) {
        EXPECT_FLOAT_EQ(time(id, 2, s), 0.2f);
        for (uint32_t f = 0; f < 4; ++f) {
            const float x = value(id, f, X, s);
            EXPECT_GE(x, -3);
            EXPECT_LE(x, 3);
            // Drawn values are whole tenths: the bounds are whole numbers here, so ten times the
            // value must be whole too.
            EXPECT_FLOAT_EQ(x * 10, std::round(x * 10));
        }
    }
}

TEST_F(KinetraLibrary, ReadFailuresChangeNothing) {
    const int32_t id = add(u"ab");
    // deep leaves its elements open while closed is well formed, so the second one is refused for
    // its depth and not for its syntax.
    std::string deep = "<KeyFrames>", closed = "<KeyFrames>";
    for (int i = 0; i < 20000; ++i)
        deep += "<N0>", closed += "<N0>";
    for (int i = 0; i < 20000; ++i)
        closed += "</N0>";
    closed += "</KeyFrames>";
    std::string elements;
    for (int i = 0; i < 100000; ++i)
        elements += "<a>";
    // deep.substr(11) cuts off "<KeyFrames>", which is 11 characters long, and leaves the run of
    // <N0> tags to stand behind other markup.
    const std::string documents[] = {
        "<?xml version=\"1.0\"?><Other/>",
        "<KeyFrames><N0><Time>zero</Time></N0>",
        "not xml at all",
        "<KeyFrames><N0><Time>x</Time><MinValue/><MaxValue/></N0></KeyFrames>",
        // Nesting that would overflow the stack of a recursive parser.
        deep,
        closed,
        // ... hidden behind quotes that the parser does not take as quotes there: it ends "<?"
        // at the first "?>" and any other "<!" at the first ">".
        wholeFile(std::string(KALVARIS_TEST_DATA_DIR) + "/keyframes-quoted-declaration.xml"),
        "<!x \"'>" + deep.substr(11) + "'\">",
        "<!DOCTYPE x [\"]>" + deep + "\"]>",
        // ... or behind brackets of what the parser does not take as a document type: it knows
        // only space, tab, CR and LF as whitespace there.
        "<!DOCTYPE\f[>" + elements + "]>",
        "<!DOCTYPE\v[>" + elements + "]>",
    };
    // The two default key frames must still be there after each refusal, so a document has to be
    // judged before the animation is changed.
    for (const std::string &document : documents) {
        EXPECT_FALSE(k.readFromString(id, document.c_str())) << document.substr(0, 80);
        EXPECT_EQ(k.getSymbolKeyFrameSize(id), 2) << document.substr(0, 80);
    }
    // A key frame with a missing element ends the list without failing.
    const std::string partial = "<KeyFrames>" + keyFrameXml(0, "0", defaults, defaults) +
                                "<N1><Time>1</Time><MinValue>" + defaults +
                                "</MinValue></N1></KeyFrames>";
    // N1 has no MaxValue, so the list ends after N0 and one key frame remains.
    EXPECT_TRUE(k.readFromString(id, partial.c_str()));
    EXPECT_EQ(k.getSymbolKeyFrameSize(id), 1);
    // No N0 leaves every character without key frames.
    EXPECT_TRUE(k.readFromString(id, "<KeyFrames/>"));
    EXPECT_EQ(k.getSymbolKeyFrameSize(id), 0);
}

TEST_F(KinetraLibrary, FileRoundTripKeepsTimesAndBounds) {
    // The process id in the folder name keeps test processes that run side by side from sharing
    // files.
    const auto folder =
        std::filesystem::temp_directory_path() / ("kinetra-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::u16string path = (folder / "frames.xml").u16string();

    const int32_t source = add(u"ab");
    k.addSymbolKeyFrame(source);
    k.setSymbolMinValue(source, 1, AngleZ, -45.25f);
    k.setSymbolMaxValue(source, 1, AngleZ, 90.125f);
    k.setSymbolMaxValue(source, 2, R, 0.3333f);
    ASSERT_TRUE(k.writeToFile(source, path.c_str()));

    // Four characters on two lines: the carriage return breaks the line and is no character
    // itself. The key frames of a two-letter text thus pass to a text of another length and shape.
    const int32_t target = add(u"xyz\rw");
    ASSERT_TRUE(k.readFromFile(target, path.c_str()));
    EXPECT_EQ(k.getSymbolKeyFrameSize(target), 3);
    for (uint32_t s = 0; s < 4; ++s)
        EXPECT_EQ(time(target, 1, s), 0.5f);
    EXPECT_FLOAT_EQ(k.getSymbolMinValue(target, 1, AngleZ), -45.25f);
    EXPECT_FLOAT_EQ(k.getSymbolMaxValue(target, 1, AngleZ), 90.125f);
    // Bounds other than the scale pass through three decimals, so 0.3333 comes back as 0.333,
    // while -45.25 and 90.125 fit and return unchanged.
    EXPECT_FLOAT_EQ(k.getSymbolMaxValue(target, 2, R), 0.333f);

    EXPECT_FALSE(k.readFromFile(target, (folder / "missing.xml").u16string().c_str()));
    // The folder in this path does not exist, so the file cannot be created.
    const std::u16string unwritable = (folder / "no-such-folder" / "frames.xml").u16string();
    EXPECT_FALSE(k.writeToFile(source, unwritable.c_str()));
    std::filesystem::remove_all(folder);
}

// ---- frame update ----

// A single "I" of the pinned face is a plain bar: its frame is easy to reason about.
class KinetraFrame : public KinetraLibrary {
protected:
    int32_t bar = -1;
    Frame base;

    void SetUp() override {
        bar = add(u"I");
        // The reference that expectShifted measures against, taken before a test changes any
        // bounds. The fatal check below skips the test body when there are no vertices, so the
        // tests may index base without looking.
        base = frame(bar, {.animate = false});
        ASSERT_FALSE(base.vertices.empty());
    }

    void expectShifted(const Frame &f, float dx, float dy) {
        // The sizes have to match first, because the loop indexes both frames with one counter.
        ASSERT_EQ(f.vertices.size(), base.vertices.size());
        for (size_t i = 0; i < f.vertices.size(); ++i) {
            EXPECT_NEAR(f.vertices[i].position[0], base.vertices[i].position[0] + dx, 1e-3) << i;
            EXPECT_NEAR(f.vertices[i].position[1], base.vertices[i].position[1] + dy, 1e-3) << i;
        }
    }
};

TEST_F(KinetraFrame, StillTextIsCentredOnTheScreenPlane) {
    const Extent e = extent(base.vertices);
    // Left and right, and top and bottom, lie equally far from zero, so the text is centred on the
    // origin and not placed by a corner.
    EXPECT_NEAR(e.minX, -e.maxX, 1e-4);
    EXPECT_NEAR(e.minY, -e.maxY, 1e-4);
    EXPECT_GT(e.maxY - e.minY, 30); // a capital of a 60-pixel cell
    for (const KinetraVertex &v : base.vertices) {
        EXPECT_FLOAT_EQ(v.position[2], -5);
        EXPECT_EQ(v.color[3], 1);
        EXPECT_GE(v.texCoord[0], 0);
        EXPECT_LE(v.texCoord[0], 1);
        EXPECT_EQ(v.texCoord[0], v.texCoord2[0]);
    }
    for (uint32_t index : base.indices)
        EXPECT_LT(index, base.vertices.size());
    // Triangles take three indices and outline segments two.
    EXPECT_EQ(base.indices.size() % 3, 0u);
    EXPECT_EQ(base.aliasIndices.size() % 2, 0u);
    const Frame twice = frame(bar, {.animate = false, .screenScale = 2});
    const Extent e2 = extent(twice.vertices);
    EXPECT_NEAR(e2.maxY - e2.minY, 2 * (e.maxY - e.minY), 1e-3);
}

TEST_F(KinetraFrame, BarFrameMatchesTheFontDesign) {
    // The face's "I" is the box (201, 0)-(403, 1493) in a cell of 1901 + 483 units, drawn
    // 60 pixels high and centred; its advance of 604 units is 15.2, whole pixels 15.
    const float halfWidth = 202 * 60.0f / 2384 / 2, halfHeight = 1493 * 60.0f / 2384 / 2;
    // The two halves come to about 2.54 and 18.79. Each vertex is a corner of the box, so its
    // absolute coordinates must equal them.
    for (const KinetraVertex &v : base.vertices) {
        EXPECT_NEAR(std::fabs(v.position[0]), halfWidth, 1e-4);
        EXPECT_NEAR(std::fabs(v.position[1]), halfHeight, 1e-4);
        // Texture u runs left to right, v bottom to top of the glyph.
        EXPECT_FLOAT_EQ(v.texCoord[0], v.position[0] < 0 ? 0 : 1);
        EXPECT_FLOAT_EQ(v.texCoord[1], v.position[1] < 0 ? 1 : 0);
    }
    // A plain rectangle takes two triangles.
    EXPECT_EQ(base.indices.size(), 6u);
    // The outline: four segments sharing their ends, the start point repeated at the close.
    EXPECT_EQ(base.aliasVertices.size(), 5u);
    EXPECT_EQ(base.aliasIndices, (std::vector<uint32_t>{0, 1, 1, 2, 2, 3, 3, 4}));
    const int32_t pair = add(u"II");
    const Frame two = frame(pair, {.animate = false});
    // The second bar's vertices follow those of the first, so index base.vertices.size() is the
    // same corner one character further on.
    EXPECT_NEAR(two.vertices[base.vertices.size()].position[0] - two.vertices[0].position[0], 15,
                1e-4);
}

TEST_F(KinetraFrame, PositionMovesTheCharacterByTheValueOverTheLayerScale) {
    // Both key frames hold the same value, so the time chosen does not matter. A positive Y lowers
    // the character, hence -20, and a layer scale of 2 halves both shifts to 5 and -10.
    fix(bar, X, 10, 10);
    fix(bar, Y, 20, 20);
    expectShifted(frame(bar, {.time = 0.5f}), 10, -20);
    expectShifted(frame(bar, {.time = 0.5f, .layerScale = 2}), 5, -10);
    // Not animated: the values are ignored.
    expectShifted(frame(bar, {.time = 0.5f, .animate = false}), 0, 0);
}

TEST_F(KinetraFrame, ScaleAndTurnActAboutTheCharactersCentre) {
    fix(bar, Scale, 2, 2);
    const Frame scaled = frame(bar, {.time = 0.5f});
    // The single bar is centred on the origin, so scaling about its own centre doubles each
    // coordinate; about any other point it would move the bar as well.
    for (size_t i = 0; i < scaled.vertices.size(); ++i) {
        EXPECT_NEAR(scaled.vertices[i].position[0], 2 * base.vertices[i].position[0], 1e-3);
        EXPECT_NEAR(scaled.vertices[i].position[1], 2 * base.vertices[i].position[1], 1e-3);
    }
    // Set back to 1 so that the turn is tested alone.
    fix(bar, Scale, 1, 1);
    fix(bar, AngleZ, 90, 90);
    const Frame turned = frame(bar, {.time = 0.5f});
    for (size_t i = 0; i < turned.vertices.size(); ++i) {
        // 90 degrees takes (x, y) to (y, -x), a clockwise quarter turn with y pointing up: the top
        // of the bar at (0, 18.8) goes to (18.8, 0). The depth stays at -5.
        EXPECT_NEAR(turned.vertices[i].position[0], base.vertices[i].position[1], 1e-3);
        EXPECT_NEAR(turned.vertices[i].position[1], -base.vertices[i].position[0], 1e-3);
        EXPECT_NEAR(turned.vertices[i].position[2], -5, 1e-4);
    }
}

TEST_F(KinetraFrame, ColourComesFromTheValueAndAlphaIsOneWhenStill) {
    fix(bar, R, 0.5f, 0.5f);
    fix(bar, A, 0.25f, 0.25f);
    const Frame moving = frame(bar, {.time = 0.5f});
    const Frame still = frame(bar, {.time = 0.5f, .animate = false});
    EXPECT_FLOAT_EQ(moving.vertices[0].color[0], 0.5f);
    EXPECT_FLOAT_EQ(moving.vertices[0].color[3], 0.25f);
    EXPECT_FLOAT_EQ(moving.aliasVertices[0].color[3], 0.25f);
    // Without animation the red of 0.5 still shows, while alpha reads 1 and not the 0.25 that was
    // set.
    EXPECT_FLOAT_EQ(still.vertices[0].color[0], 0.5f);
    EXPECT_FLOAT_EQ(still.vertices[0].color[3], 1.0f);
}

TEST_F(KinetraFrame, ASingleGroupRunsThroughTheFirstHalfOfTheSegment) {
    fix(bar, X, 0, 10);
    struct Case {
        float time, x;
    };
    // One group always takes half the segment: d = 2 t, held at its ends.
    const Case cases[] = {{-1, 0}, {0, 0}, {0.125f, 2.5f}, {0.25f, 5}, {0.5f, 10}, {0.75f, 10}};
    // Time 0.125 gives d = 0.25 and so 2.5 of the 10. Time 0.75 gives 1.5, held at 1, and time -1
    // is held at 0.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.time);
        expectShifted(frame(bar, {.time = c.time}), c.x, 0);
    }
}

TEST_F(KinetraFrame, BackAndForthRunsTurnAtEveryRun) {
    fix(bar, X, 0, 10);
    // Kind 1 with a count of 2 splits the segment into two runs, the second of them backwards.
    k.setSymbolInterpolation(bar, X, 35, 1, 2);
    struct Case {
        float time, x;
    };
    // d = 2 t: out to 10 by d = 0.5, back to 0 by d = 1.
    const Case cases[] = {{0.125f, 5}, {0.2f, 8}, {0.3f, 8}, {0.45f, 2}};
    // Time 0.3 gives d = 0.6, a fifth of the way into the second run, so 10 - 2 = 8. Time 0.45
    // gives d = 0.9, four fifths of the way back, so 2.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.time);
        expectShifted(frame(bar, {.time = c.time}), c.x, 0);
    }
}

TEST_F(KinetraFrame, PastTheLastKeyFrameTheFrameRepeats) {
    fix(bar, X, 0, 10);
    const Frame last = frame(bar, {.time = 0.25f});
    // Changed after the first frame on purpose. Time 2 lies past the last key frame at 1, so no
    // new values are worked out: the frame must show the earlier shift of 5, and a 40 would mean
    // that it was computed again.
    fix(bar, X, 40, 40);
    const Frame after = frame(bar, {.time = 2});
    for (size_t i = 0; i < last.vertices.size(); ++i)
        EXPECT_EQ(after.vertices[i].position[0], last.vertices[i].position[0]);
}

TEST_F(KinetraFrame, UnknownOrderKeepsTheValuesButStillLaysOut) {
    fix(bar, X, 0, 10);
    frame(bar, {.time = 0.25f});
    // 7 is none of the orders 0 to 3. The character then keeps the values of the frame before, 5
    // at time 0.25, and the new bounds of 30 do not show.
    k.setSymbolUpdate(bar, 7, 2, 90);
    fix(bar, X, 30, 30);
    expectShifted(frame(bar, {.time = 0.25f}), 5, 0);
}

TEST_F(KinetraFrame, OffScreenPositionPlacesTheTextPastTheRightEdge) {
    const Extent e = extent(base.vertices);
    const float width = e.maxX - e.minX;
    fix(bar, X, 100000, 100000);
    frame(bar, {.time = 0.5f}); // the first frame fixes the text's screen box
    const Frame f = frame(bar, {.time = 0.5f});
    // The value of 100000 is not used as a distance. The shift is half the screen, 320, plus the
    // text's width of about 5.1, so the left edge ends near 322.5, just out of sight.
    expectShifted(f, sw / 2 + width, 0);
    EXPECT_GT(extent(f.vertices).minX, sw / 2);
}

TEST_F(KinetraFrame, KeyFramesCloserThanTheRunResolutionActAsOne) {
    // Puts the second key frame 0.0005 after the first, with five runs to fit in between. Dividing
    // by a run of no length would give infinity or NaN, so the test asks for finite positions and
    // not for certain ones.
    k.setSymbolValues(bar, 1, X, 0, 10, 0.0005f);
    k.setSymbolInterpolation(bar, X, 35, 1, 5);
    const Frame f = frame(bar, {.time = 0.0001f});
    for (const KinetraVertex &v : f.vertices)
        EXPECT_TRUE(std::isfinite(v.position[0]));
}

// Three bars between blanks: the blanks do not count toward a group.
class KinetraGroups : public KinetraLibrary {
protected:
    std::vector<float> shifts(int32_t id, float time) {
        // The same time with animation off gives the plain layout, and subtracting it leaves the
        // shift made by the animation.
        const Frame still = frame(id, {.time = time, .animate = false});
        const Frame moving = frame(id, {.time = time});
        // Blanks have no mesh, so the vertices belong to three equal bars and b * perBar is the
        // first vertex of bar b. Other letters in the text would break this division.
        const size_t perBar = moving.vertices.size() / 3;
        std::vector<float> out;
        for (size_t b = 0; b < 3; ++b)
            out.push_back(moving.vertices[b * perBar].position[0] -
                          still.vertices[b * perBar].position[0]);
        return out;
    }
};

TEST_F(KinetraGroups, GroupsFollowTheOverlapAndTheOrder) {
    struct Case {
        int32_t order, numSymbols;
        float percent, time;
        std::vector<float> expected;
    };
    const Case cases[] = {
        // no overlap, one per group: windows [0, 1/4], [1/4, 1/2], [1/2, 3/4]
        {0, 1, 0, 0.3f, {12, 2.4f, 0}},
        {2, 1, 0, 0.3f, {0, 2.4f, 12}},
        // a group size of 0 acts as 1
        {1, 0, 0, 0.3f, {12, 2.4f, 0}},
        // full overlap: every group over [0, 1/2]
        {0, 1, 100, 0.25f, {6, 6, 6}},
        // all in one group: the first half
        {0, 5, 0, 0.25f, {6, 6, 6}},
    };
    // One group takes half the segment and three take a quarter each, so without overlap a window
    // is 1 / (groups + 1). At time 0.3 the first group is past its window and stands at 12, the
    // second is 0.05 / 0.25 = 0.2 of the way and stands at 2.4, and the third has not begun. Order
    // 2 starts from the last bar, which mirrors the list.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.order * 1000 + c.numSymbols * 100 + c.percent);
        // A new animation for each case, because one that has drawn a frame keeps its values and
        // could carry them into the next case.
        const int32_t id = add(u"I I I");
        fix(id, X, 0, 12);
        k.setSymbolUpdate(id, c.order, c.numSymbols, c.percent);
        const std::vector<float> s = shifts(id, c.time);
        for (size_t b = 0; b < 3; ++b)
            EXPECT_NEAR(s[b], c.expected[b], 1e-3) << b;
    }
}

TEST_F(KinetraGroups, CentredLinesShiftByHalfTheWidthDifference) {
    const int32_t left = add(u"II\rIIII", 0, 0);
    const int32_t centred = add(u"II\rIIII", 0, 1);
    const Frame l = frame(left, {.animate = false});
    const Frame c = frame(centred, {.animate = false});
    ASSERT_EQ(l.vertices.size(), c.vertices.size());
    // Two bars and four bars, with the vertices of the short line first.
    const size_t perBar = l.vertices.size() / 6;
    const float advance = l.vertices[perBar].position[0] - l.vertices[0].position[0];
    EXPECT_GT(advance, 5);
    // The widest line decides the box, so only the short line moves.
    for (size_t i = 0; i < l.vertices.size(); ++i) {
        // The short line has two bars fewer, so it is two advances narrower, and half of that is
        // one advance.
        const float shift = i < 2 * perBar ? advance : 0;
        EXPECT_NEAR(c.vertices[i].position[0] - l.vertices[i].position[0], shift, 1e-3) << i;
        EXPECT_EQ(c.vertices[i].texCoord[0], l.vertices[i].texCoord[0]) << i;
    }
    // Letter spacing 2 widens every cell by the widest advance.
    const Frame spaced = frame(left, {.animate = false, .letterSpacing = 2});
    EXPECT_NEAR(spaced.vertices[perBar].position[0] - spaced.vertices[0].position[0], 2 * advance,
                1e-3);
}

TEST_F(KinetraGroups, FormsBendTheLineWithoutBreakingIt) {
    for (int32_t form = 1; form <= 4; ++form) {
        SCOPED_TRACE(form);
        const int32_t id = add(u"IIII", form);
        const Frame f = frame(id, {.animate = false});
        const Extent e = extent(f.vertices);
        // Forms 2 and 3 are not expected to be centred; for them the finite positions below are
        // the check.
        if (form == 1 || form == 4) { // laid out as at build: centred on the form's box
            EXPECT_NEAR(e.minX, -e.maxX, 1e-3);
            EXPECT_NEAR(e.minY, -e.maxY, 1e-3);
        }
        for (const KinetraVertex &v : f.vertices)
            EXPECT_TRUE(std::isfinite(v.position[0]) && std::isfinite(v.position[1]));
    }
    // Vertical: the four characters stand in one column.
    const Frame column = frame(ids.back(), {.animate = false});
    // ids.back() above is the animation of form 4, the last one the loop added. Four bars side by
    // side would be far too wide for this ratio, while stacked ones are as narrow as a single bar.
    const Extent e = extent(column.vertices);
    EXPECT_GT(e.maxY - e.minY, 3 * (e.maxX - e.minX));
}

} // namespace
