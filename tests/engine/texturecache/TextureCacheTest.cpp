// The texture cache: registration, decode on the load thread, upload on the render thread.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/gpu/GLExtensions.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "platform/imaging/Imaging.h"
#include "tests/support/EngineTest.h"

namespace fs = std::filesystem;
namespace img = platform::imaging;

namespace {

// Ints rather than bytes, so that -1 can mark a channel that was not there to read.
struct Bgr {
    int b, g, r;
};

// Only the exact extension ".png" gives a PNG; any other name gives a JPEG of quality 95. PNG
// keeps colours exactly, so tests that compare with tolerance 0 must write PNG files. JPEG shifts
// them a little.
void writePicture(const std::string &path, int w, int h, TColor32 colour) {
    TBitmap32 bitmap(w, h, colour);
    const bool png = fs::path(path).extension() == ".png";
    std::vector<uint8_t> bytes = png ? img::encodePng(bitmap) : img::encodeJpeg(bitmap, 95);
    img::writeFileAtomically(path, bytes);
}

// The shipped placeholder when there is one; otherwise a small one made here.
void ensurePlaceholder() {
    // A placeholder already on disk is left as it is, so its colour is not known here. Tests
    // compare with placeholderColour(), which reads the file, and not with the purple used below.
    if (fs::exists(NoImagePath()))
        return;
    fs::create_directories(fs::path(NoImagePath()).parent_path());
    writePicture(NoImagePath(), 16, 12, Color32(200, 30, 200));
}

class TextureCacheTest : public EngineTest {
protected:
    EngineParts engineParts() const override { return {.scratchFolder = true}; }
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or fatal failure in the base set-up returns from that function only, so without
        // this check the code below would run all the same.
        if (IsSkipped() || HasFatalFailure())
            return;
        ensurePlaceholder();
        cache.Init(false);
    }
    void TearDown() override {
        cache.releaseAllThisThread();
        EngineTest::TearDown();
    }

    // Format 0 leaves the choice of format to the picture: an opaque JPEG ends up as GL_BGR, a PNG
    // with alpha as GL_BGRA. The size is filled in but not wanted by callers of this helper.
    TID request(const std::string &path) {
        TTextureSize size;
        return cache.loadTexture(path, {.minFilter = GL_LINEAR_MIPMAP_LINEAR, .format = 0}, size);
    }

    // The render thread's and the load thread's turns, taken in order on this thread.
    bool loadNow(const TID &id, int passes = 20) {
        // Each pass asks for the upload first and decodes afterwards, so a picture that still has
        // to be decoded becomes resident in a later pass than its decode, and a decode in the last
        // pass goes unseen. The limit turns a picture that never arrives into a failed test
        // instead of an endless loop.
        for (int i = 0; i < passes; ++i) {
            if (cache.load(id, 1))
                return true;
            cache.readImageThread();
        }
        return false;
    }

    // Colour of the texel at (x, y) of the id's texture level 0.
    Bgr texel(const TID &id, int x = 0, int y = 0) {
        std::vector<uint8_t> data;
        cache.read(id, data);
        const uint32_t c = TTextureContainerGroup::getColorNum(id.group);
        // Rows are as wide as the texture, padding included, not as wide as the picture. In a
        // group 8 texels wide with 4 channels, texel (0, 5) starts at byte 5 * 8 * 4 = 160.
        const size_t at = (size_t(y) * TTextureContainerGroup::getWidth(id.group) + size_t(x)) * c;
        if (data.size() < at + c)
            return {-1, -1, -1};
        // With fewer than three channels only the first byte is read, and it is returned as b.
        return c >= 3 ? Bgr{data[at], data[at + 1], data[at + 2]} : Bgr{data[at], -1, -1};
    }

    // The default tolerance leaves room for JPEG loss. Pictures that went through PNG are compared
    // with 0.
    static ::testing::AssertionResult near(Bgr actual, Bgr expected, int tolerance = 10) {
        if (std::abs(actual.b - expected.b) <= tolerance &&
            std::abs(actual.g - expected.g) <= tolerance &&
            std::abs(actual.r - expected.r) <= tolerance)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "texel b g r (" << actual.b << ", " << actual.g
                                             << ", " << actual.r << ") is not near (" << expected.b
                                             << ", " << expected.g << ", " << expected.r << ")";
    }

    static Bgr placeholderColour() {
        // Decoded straight from the file, past the cache, so the expected colour does not depend
        // on the code under test.
        std::optional<TBitmap32> bitmap = DecodePictureFile(NoImagePath(), 1024, false);
        TColor32 c = bitmap ? bitmap->Pixel(0, 0) : 0;
        return {BlueComponent(c), GreenComponent(c), RedComponent(c)};
    }

    // The fixture's tests pass the same 1 as the second argument of load; the video tests use
    // kPlayerContext in both places.
    TTextureContainerGroup cache{1};
};

TEST_F(TextureCacheTest, SameFileFromTwoLayersSharesOneIdAndItsPlaceOutlivesTheRelease) {
    writePicture(file("a.jpg"), 40, 30, Color32(255, 0, 0));
    TID first = request(file("a.jpg")), second = request(file("a.jpg"));
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.ID, second.ID);
    EXPECT_EQ(first.group, second.group);
    // Both requests count on the one id, so it takes two calls of Release before the place is
    // given up.
    EXPECT_EQ(cache.refCount(first), 2);
    ASSERT_TRUE(loadNow(first));
    EXPECT_TRUE(near(texel(first), {0, 0, 255})) << "red stays red";
    EXPECT_TRUE(noGLError());

    cache.Release(first);
    EXPECT_FALSE(cache.isReleased(first));
    cache.Release(second);
    EXPECT_TRUE(cache.isReleased(first));
    // The texture object can still be reached after the last release, but it holds no picture any
    // more.
    EXPECT_TRUE(cache.getTexture(first)->isEmpty());
    EXPECT_TRUE(cache.bind(first)) << "bindable until its place is reused";

    // Reloaded: the same id, resident at once.
    TID again = request(file("a.jpg"));
    EXPECT_EQ(again.ID, first.ID);
    // No readImageThread call comes between the request and this load, so the picture must be
    // resident without a decode turn on this thread.
    EXPECT_TRUE(cache.load(again, 1));
    EXPECT_FALSE(cache.getTexture(again)->isEmpty());
    EXPECT_TRUE(noGLError());
}

TEST_F(TextureCacheTest, ReleasedPlaceIsTakenByTheNextPictureOfItsGroup) {
    writePicture(file("a.jpg"), 40, 30, Color32(255, 0, 0));
    writePicture(file("b.jpg"), 40, 30, Color32(0, 0, 255));
    TID a = request(file("a.jpg"));
    ASSERT_TRUE(loadNow(a));
    // Kept for its address alone: b must later sit in this very object.
    TTexture *place = cache.getTexture(a);
    cache.Release(a);
    TID b = request(file("b.jpg"));
    // Places are reused within a group. Equal size and file type put both pictures into one group,
    // and without that the pointer comparison below would mean nothing.
    ASSERT_EQ(b.group, a.group);
    ASSERT_TRUE(loadNow(b));
    EXPECT_EQ(cache.getTexture(b), place);
    // Once b has moved in, nothing of a is left to bring back.
    EXPECT_FALSE(cache.wasLoad(a));
    EXPECT_TRUE(near(texel(b), {255, 0, 0}));
}

TEST_F(TextureCacheTest, MissingFileShowsThePlaceholder) {
    TID id = request(file("missing.jpg"));
    // Registration succeeds even though the file does not exist; the placeholder takes the
    // picture's place at load time.
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(loadNow(id));
    EXPECT_TRUE(near(texel(id), placeholderColour()));
    EXPECT_TRUE(noGLError());
}

TEST_F(TextureCacheTest, CorruptFileShowsThePlaceholderAndTheQueueGoesOn) {
    writePicture(file("good1.png"), 20, 10, Color32(0, 255, 0));
    writePicture(file("good2.png"), 20, 10, Color32(0, 0, 255));
    // A JPEG that probes well but whose data is cut short and garbled.
    writePicture(file("bad.jpg"), 64, 64, Color32(10, 20, 30));
    {
        std::vector<uint8_t> bytes = img::readWholeFile(file("bad.jpg"));
        bytes.resize(bytes.size() / 2);
        // The first 200 bytes stay as encoded. From there on a fixed pattern is written, wrapping
        // at 256: byte 200 becomes 7400 mod 256 = 232. The damage is therefore the same on every
        // run.
        for (size_t i = 200; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i * 37);
        // The temporary stream closes at the end of this statement, so the whole file is on disk
        // before the request below looks at it.
        std::ofstream(file("bad.jpg"), std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    }
    TID bad = request(file("bad.jpg"));
    // Queued behind the corrupt file on purpose: they arrive only if its failure does not stop the
    // loader.
    TID good1 = request(file("good1.png")), good2 = request(file("good2.png"));
    ASSERT_FALSE(bad.empty());

    // Here decoding runs on a real second thread, and this thread only asks for uploads, unlike
    // loadNow, which plays both parts.
    TLoadThread loader({&cache});
    loader.Start();
    bool all = false;
    // With 2 ms of sleep per turn, 2000 turns give the loader at least four seconds before the
    // test gives up.
    for (int frame = 0; frame < 2000 && !all; ++frame) {
        all = true;
        // In the loop body load stands to the left of &&, so all three pictures are asked for in
        // every frame. The other way round, the first one not ready would keep the rest from being
        // asked for.
        for (const TID &id : {bad, good1, good2})
            all = cache.load(id, 1) && all;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Closed before the ASSERT, which may leave the test early, and before the texels are read
    // back.
    loader.Close();
    ASSERT_TRUE(all) << "every picture became resident";
    EXPECT_TRUE(near(texel(bad), placeholderColour()));
    EXPECT_TRUE(near(texel(good1), {0, 255, 0}, 0));
    EXPECT_TRUE(near(texel(good2), {255, 0, 0}, 0));
    EXPECT_TRUE(noGLError());
}

TEST_F(TextureCacheTest, PicturesWithAOnePixelSideLoadOnce) {
    struct Case {
        const char *name;
        int w, h;
    };
    for (const Case &c : {Case{"dot.png", 1, 1}, Case{"column.png", 1, 5}, Case{"row.png", 7, 1}}) {
        SCOPED_TRACE(c.name);
        writePicture(file(c.name), c.w, c.h, Color32(0, 0, 255));
        TID id = request(file(c.name));
        ASSERT_FALSE(id.empty());
        // Four passes instead of twenty, so a picture that needs repeated decoding fails here.
        ASSERT_TRUE(loadNow(id, 4));
        EXPECT_FALSE(cache.readImageThread()) << "nothing is left in the decode queue";
        EXPECT_TRUE(near(texel(id), {255, 0, 0}, 0));
        EXPECT_TRUE(noGLError());
    }
}

TEST_F(TextureCacheTest, FormatFollowsThePictureAndKeepsItsChannels) {
    writePicture(file("opaque.jpg"), 30, 20, Color32(250, 120, 10));
    // Six by five texels go into an 8 x 8 texture, which leaves padding to the right and below for
    // the checks at the end.
    TBitmap32 withAlpha(6, 5, Color32(250, 120, 10, 128));
    img::writeFileAtomically(file("alpha.png"), img::encodePng(withAlpha));
    TID opaque = request(file("opaque.jpg")), alpha = request(file("alpha.png"));
    EXPECT_EQ(TTextureContainerGroup::getFormat(opaque.group), GL_BGR);
    EXPECT_EQ(TTextureContainerGroup::getColorNum(opaque.group), 3u);
    EXPECT_EQ(TTextureContainerGroup::getFormat(alpha.group), GL_BGRA);
    EXPECT_TRUE(TTextureContainerGroup::getTransparent(alpha.group));
    ASSERT_TRUE(loadNow(opaque));
    ASSERT_TRUE(loadNow(alpha));
    EXPECT_TRUE(near(texel(opaque), {10, 120, 250}));
    // Read raw because texel() drops the alpha byte. A texel lies as blue, green, red, alpha, so
    // data[2] is red and data[3] alpha.
    std::vector<uint8_t> data;
    cache.read(alpha, data);
    ASSERT_GE(data.size(), 4u);
    EXPECT_EQ(data[2], 250);
    EXPECT_EQ(data[3], 128);
    // The picture's top row is row 0. Its last column and row are repeated once into the padding,
    // so that sampling at its edge mixes in no black; past them the texture is transparent black.
    EXPECT_EQ(data[6 * 4 + 3], 128);
    // The four padding checks read alpha bytes 27 and 31 (columns 6 and 7 of row 0), then 163 and
    // 195 (column 0 of rows 5 and 6). Columns 0 to 5 and rows 0 to 4 are the picture itself.
    EXPECT_EQ(data[7 * 4 + 3], 0);
    EXPECT_EQ(data[(5 * 8) * 4 + 3], 128);
    EXPECT_EQ(data[(6 * 8) * 4 + 3], 0);
}

TEST_F(TextureCacheTest, LargePicturesAreLimitedOutsideVideoMode) {
    // Even at half size, the scale the JPEG decodes at, it is larger than the limit.
    writePicture(file("wide.jpg"), 2400, 1200, Color32(0, 200, 0));
    TTextureSize size;
    TID id = cache.loadTexture(file("wide.jpg"), {.format = 0, .alias = 1}, size);
    // Both sides shrink by the same factor: 2400 becomes 1024, and 1200 * 1024 / 2400 = 512. Half
    // size would be 1200 x 600, still too wide.
    EXPECT_EQ(size.width, 1024);
    EXPECT_EQ(size.height, 512);
    EXPECT_EQ(size.width2, 1024);
    ASSERT_TRUE(loadNow(id));
    EXPECT_EQ(cache.getTexture(id)->levelWidth(0), 512u) << "alias leaves the largest level out";
    EXPECT_TRUE(near(texel(id, 100, 100), {0, 200, 0}));
    TTextureSize again;
    // A second request for the same path, to show that the list below does not grow.
    cache.loadTexture(file("wide.jpg"), {.format = 0, .alias = 1}, again);
    // The missing-media check looks each path up as stored: names on Linux differ by case.
    EXPECT_EQ(cache.GetPathList(), std::vector<std::string>{file("wide.jpg")})
        << "noted once, in its own case";
}

TEST_F(TextureCacheTest, ReleaseAllWaitsForTheRenderThreadAndStopsUploads) {
    writePicture(file("a.png"), 4, 4, Color32(1, 2, 3));
    TID id = request(file("a.png"));
    ASSERT_TRUE(loadNow(id));
    // ReleaseAll has to run on another thread because it waits for frames that this thread
    // delivers.
    auto released = std::async(std::launch::async, [this] { return cache.ReleaseAll(); });
    // Frame is called again and again until the result is there. Going straight to get() would
    // leave ReleaseAll without the frames it waits for.
    while (released.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        cache.Frame();
    EXPECT_TRUE(released.get());
    EXPECT_FALSE(cache.wasLoad(id));
    EXPECT_TRUE(cache.isReleased(id));
    // The id may be requested again at once, but uploads stay off until canBind is called.
    id = request(file("a.png"));
    EXPECT_FALSE(cache.load(id, 1)) << "nothing is uploaded before canBind";
    cache.canBind();
    EXPECT_TRUE(loadNow(id));
    EXPECT_TRUE(noGLError());
    // Without a render thread the wait ends and says so.
    EXPECT_FALSE(cache.ReleaseAll(std::chrono::milliseconds(20)));
}

TEST_F(TextureCacheTest, GeneratedKeysAreDrawnByTheirProvider) {
    int draws = 0;
    RegisterTextureKeyProvider(
        {KeyBackgroundData,
         [](const std::string &, const TTextureKeyContext &) {
             return TTextureKeyProbe{4, 2, 32, {}};
         },
         [&draws](std::string &key, const TTextureKeyContext &) -> std::optional<TBitmap32> {
             // Counted before the throw, so failed attempts count as well.
             ++draws;
             if (key.ends_with("broken"))
                 throw std::runtime_error("cannot draw");
             return TBitmap32(4, 2, Color32(0, 0, 255));
         },
         1,
         {}});
    TID blue = request(std::string(KeyBackgroundData) + "blue");
    TID broken = request(std::string(KeyBackgroundData) + "broken");
    ASSERT_FALSE(blue.empty());
    EXPECT_NE(blue.ID, broken.ID);
    ASSERT_TRUE(loadNow(blue));
    EXPECT_TRUE(near(texel(blue), {255, 0, 0}, 0));
    // A key whose provider keeps throwing still becomes resident in the end. The count is one draw
    // for "blue" plus MaxDecodeAttempts for "broken".
    ASSERT_TRUE(loadNow(broken));
    EXPECT_EQ(draws, 1 + TTextureContainerGroup::MaxDecodeAttempts) << "bounded retries";
    // The provider holds a reference to the local variable draws, so it must be gone before this
    // test returns.
    UnregisterTextureKeyProvider(KeyBackgroundData);
    EXPECT_TRUE(request(std::string(KeyBackgroundData) + "other").empty())
        << "a key nobody draws gets no id";
}

TEST(TextureCacheKeyTest, GroupKeysPackTheirFieldsAndRejectOthers) {
    using G = TTextureContainerGroup;
    // Every field differs from its neighbours where it can, so a getter that reads the wrong bits
    // shows up.
    const uint32_t key = G::createGroup(1024, 2, 3,
                                        {.minFilter = GL_LINEAR_MIPMAP_LINEAR,
                                         .magFilter = GL_NEAREST,
                                         .wrap = GL_REPEAT,
                                         .format = GL_BGR,
                                         .transparent = true,
                                         .alias = 1},
                                        0);
    EXPECT_EQ(G::getWidth(key), 1024u);
    EXPECT_EQ(G::getHeight(key), 2u);
    EXPECT_EQ(G::getColorNum(key), 3u);
    EXPECT_EQ(G::getMinFilter(key), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(G::getMagFilter(key), GL_NEAREST);
    EXPECT_EQ(G::getWrap(key), GL_REPEAT);
    EXPECT_EQ(G::getFormat(key), GL_BGR);
    EXPECT_TRUE(G::getTransparent(key));
    EXPECT_EQ(G::getAlias(key), 1u);
    EXPECT_TRUE(G::isImage(key));
    struct Bad {
        uint32_t w, colorNum, mag, format;
    };
    // Each row spoils one field and leaves the others valid: a width that is no power of two, a
    // power of two that is too large, five channels, a mipmap filter for magnifying, and an
    // unknown format.
    for (Bad bad : {Bad{3, 3, GL_LINEAR, GL_BGR}, Bad{32768, 3, GL_LINEAR, GL_BGR},
                    Bad{4, 5, GL_LINEAR, GL_BGR}, Bad{4, 3, GL_LINEAR_MIPMAP_LINEAR, GL_BGR},
                    Bad{4, 3, GL_LINEAR, 0x1234}})
        EXPECT_EQ(G::createGroup(bad.w, 4, bad.colorNum,
                                 {.magFilter = bad.mag, .wrap = GL_REPEAT, .format = bad.format},
                                 0),
                  0xFFFFFFFFu);
}

TEST(TextureCacheKeyTest, CacheWithoutInitGivesNoIds) {
    TTextureContainerGroup cache(0);
    TTextureSize size;
    // In a cache that was initialised a missing file does get an id, so the empty id here comes
    // from the absent Init call.
    EXPECT_TRUE(
        cache.loadTexture("/nonexistent.jpg", {.wrap = GL_REPEAT, .format = 0}, size).empty());
}

} // namespace

namespace {

TEST_F(TextureCacheTest, ExportGivesThePlaceOfAPictureNoFrameAskedForToTheNextOne) {
    // SetUp has already called Init(false); this second call switches the same cache to the reuse
    // that PlayerKeepsEveryPictureItHasShown expects not to happen.
    cache.Init(true);
    const Bgr colours[] = {{0, 0, 250}, {0, 250, 0}, {250, 0, 0}};
    std::vector<TID> ids;
    for (int i = 0; i < 3; ++i) {
        const std::string path = file("slide" + std::to_string(i) + ".png");
        // Bgr lists blue first while Color32 takes red first, hence the reversed order. Equal
        // sizes keep the three slides in one group, where they can take over each other's places.
        writePicture(path, 32, 24, Color32(colours[i].r, colours[i].g, colours[i].b));
        ids.push_back(request(path));
    }
    // Two pictures on screen together, as a slide and the next one in a transition.
    ASSERT_TRUE(loadNow(ids[0]));
    cache.Frame();
    ASSERT_TRUE(loadNow(ids[1]));
    ASSERT_TRUE(cache.load(ids[0], 1)) << "the first is still on screen";
    EXPECT_NE(cache.getTexture(ids[0]), cache.getTexture(ids[1]));
    TTexture *first = cache.getTexture(ids[0]);
    // The first goes off screen; the third comes once no frame has asked for the first.
    for (int pass = 0; pass < 2; ++pass) {
        cache.Frame();
        ASSERT_TRUE(cache.load(ids[1], 1));
    }
    ASSERT_TRUE(loadNow(ids[2]));
    EXPECT_EQ(cache.getTexture(ids[2]), first) << "no new texture while one lies unused";
    // An id that has lost its place has no texture at all, unlike a released id, which keeps its
    // own until reuse.
    EXPECT_EQ(cache.getTexture(ids[0]), nullptr);
    EXPECT_TRUE(near(texel(ids[1]), colours[1])) << "the picture on screen keeps its place";
    EXPECT_TRUE(near(texel(ids[2]), colours[2]));
    // Asked for again, the first is decoded anew, into a place of its own.
    ASSERT_TRUE(loadNow(ids[0]));
    EXPECT_TRUE(near(texel(ids[0]), colours[0]));
    EXPECT_TRUE(near(texel(ids[2]), colours[2]));
    EXPECT_TRUE(noGLError());
}

TEST_F(TextureCacheTest, PlayerKeepsEveryPictureItHasShown) {
    std::vector<TID> ids;
    for (int i = 0; i < 2; ++i) {
        const std::string path = file("slide" + std::to_string(i) + ".png");
        writePicture(path, 32, 24, Color32(40 * i, 90, 200));
        ids.push_back(request(path));
    }
    ASSERT_TRUE(loadNow(ids[0]));
    // Three frames without asking for the first slide, more than cost it its place in the export
    // test.
    for (int pass = 0; pass < 3; ++pass)
        cache.Frame();
    ASSERT_TRUE(loadNow(ids[1]));
    EXPECT_NE(cache.getTexture(ids[0]), nullptr) << "the player may seek back to it";
}

} // namespace
