/*
 * Runs the picture routines on real files in a temporary folder and on in-memory streams: loading,
 * saving, scaling, cropping, placing, turning files and drawing captions. Most pictures are four
 * coloured quarters, and reading the quarters back shows both the colours and which way up the
 * result is. The loaders and the file turner report through a text that is empty on success, so
 * the tests compare texts and then look at the bitmap or the file left behind. Lossy JPEG results
 * are compared with a tolerance, lossless ones exactly.
 */
#include "layers/PictureRoutines.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "testkit/ImageFixtures.h"
#include "tests/support/WidgetTestApp.h"

using namespace fixtures;
namespace imaging = platform::imaging;

namespace {

// GoogleTest makes a new fixture for each test, so each has its own folder, which QTemporaryDir
// removes at the end. Names may therefore repeat between tests.
class PictureRoutines : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string path(const std::string &name) const {
        return dir.filePath(QString::fromStdString(name)).toStdString();
    }
    std::string write(const std::string &name, const std::vector<uint8_t> &bytes) const {
        writeBytes(path(name), bytes);
        return path(name);
    }
    // Hidden files are listed too, so a leftover temporary file with a leading dot would still
    // change the count.
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const QString &n : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
            names.push_back(n.toStdString());
        return names;
    }
};

TEST_F(PictureRoutines, LoadsEveryKindOfPictureUprightWithItsAlpha) {
    const std::vector<uint8_t> jpeg = imaging::encodeJpeg(quarters(48, 32), 95);
    // The quarters are in the order top left, top right, bottom left, bottom right. Exif
    // orientation 6 asks for a clockwise quarter turn: the stored bottom left (blue) comes to the
    // top left, and 48x32 becomes 32x48.
    struct LoadCase {
        const char *name;
        std::vector<uint8_t> bytes;
        int width, height;
        std::vector<TColor32> quarters;
    };
    const LoadCase cases[] = {
        {"alpha.png",
         imaging::encodePng(quarters(48, 32, 100)),
         48,
         32,
         {0x64FF0000, 0x6400FF00, 0x640000FF, 0x64FFFFFF}},
        {"photo.jpg", jpeg, 48, 32, {red, green, blue, white}},
        {"turned6.jpg", withExifOrientation(jpeg, 6), 32, 48, {blue, red, white, green}},
        {"turned8.JPEG", withExifOrientation(jpeg, 8), 32, 48, {green, white, red, blue}},
        {"transition.mask", jpeg, 48, 32, {red, green, blue, white}},
    };
    for (const LoadCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with another size and draw mode, so the checks below prove that loading replaces
        // both.
        TBitmap32 bitmap(5, 5);
        bitmap.DrawMode = dmOpaque;
        EXPECT_EQ(LoadPictureToBitmap32(&bitmap, write(c.name, c.bytes), 0, 0), "");
        ASSERT_EQ(bitmap.Width(), c.width);
        ASSERT_EQ(bitmap.Height(), c.height);
        EXPECT_EQ(bitmap.DrawMode, dmBlend);
        const std::vector<TColor32> got = quarterColours(bitmap);
        // JPEG shifts colours a little, hence near() instead of equality.
        for (size_t q = 0; q < 4; ++q)
            EXPECT_TRUE(near(got[q], c.quarters[q]))
                << "quarter " << q << std::hex << " 0x" << got[q];
    }
    TBitmap32 gif;
    EXPECT_EQ(LoadPictureToBitmap32(&gif, write("two.gif", twoFrameGif()), 0, 0), "");
    EXPECT_EQ(AlphaComponent(gif.Pixel(0, 0)), 0);
    EXPECT_EQ(gif.Pixel(1, 1), red);
}

TEST_F(PictureRoutines, LoadFailuresGiveTheirTexts) {
    const std::string png = write("a.png", imaging::encodePng(quarters(8, 8)));
    EXPECT_EQ(LoadPictureToBitmap32(nullptr, png, 0, 0),
              "Bitmap32 for LoadPictureToBitmap32 is nil");

    TBitmap32 kept(3, 3, red);
    // A file that is not there is noticed before the bitmap is touched. The failures further down
    // happen later and leave it empty, in blend mode.
    EXPECT_EQ(LoadPictureToBitmap32(&kept, path("none.png"), 0, 0), "File not found");
    EXPECT_EQ(kept.Width(), 3) << "a missing file leaves the bitmap alone";

    struct FailCase {
        const char *name;
        std::vector<uint8_t> bytes;
        std::string text; // the whole text, or its beginning for decoder messages
    };
    const std::vector<uint8_t> jpeg = imaging::encodeJpeg(quarters(64, 64));
    // A .mask file is read as JPEG: JPEG bytes load under that name in the test above, while PNG
    // bytes here end in a decoder message.
    const FailCase cases[] = {
        {"logo.wmf", {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0}, "Invalid image format"},
        {"logo.emf", {1, 0, 0, 0}, "Invalid image format"},
        {"notes.png", {'n', 'o', 't', 'e', 's'}, "Invalid image format"},
        {"cut.jpg", {jpeg.begin(), jpeg.begin() + 300}, "LoadPictureToBitmap32: "},
        {"png.mask", imaging::encodePng(quarters(8, 8)), "LoadPictureToBitmap32: "},
    };
    for (const FailCase &c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap32 bitmap(4, 4, red);
        const std::string result = LoadPictureToBitmap32(&bitmap, write(c.name, c.bytes), 0, 0);
        EXPECT_EQ(result.substr(0, c.text.size()), c.text) << result;
        // The fixed text stands alone; a decoder message must also say which file failed.
        if (result != "Invalid image format") {
            EXPECT_NE(result.find(c.name), std::string::npos) << "names the file: " << result;
        }
        EXPECT_TRUE(bitmap.Empty());
        EXPECT_EQ(bitmap.DrawMode, dmBlend);
    }
}

TEST_F(PictureRoutines, LargeJpegIsDecodedAtAReducedScaleNotResampled) {
    // The limits are what the reduced picture must still reach, not a box it has to fit in. At 1/4
    // the 6000x4000 picture is 1500x1000 and covers 1000x1000; at 1/8 it would be 750x500 and too
    // small.
    const std::string big = write("big.jpg", imaging::encodeJpeg(quarters(6000, 4000), 50));
    TBitmap32 bitmap;
    EXPECT_EQ(LoadPictureToBitmap32(&bitmap, big, 1000, 1000), "");
    EXPECT_EQ(bitmap.Width(), 1500);
    EXPECT_EQ(bitmap.Height(), 1000);
    EXPECT_FALSE(bitmap.HasTransparency()) << "a JPEG loads fully opaque";
    // One limit alone asks for no scale.
    EXPECT_EQ(LoadPictureToBitmap32(&bitmap, big, 1000, 0), "");
    EXPECT_EQ(bitmap.Width(), 6000);
}

TEST_F(PictureRoutines, LoadsFromAStreamFromItsStart) {
    const std::vector<uint8_t> png = imaging::encodePng(quarters(12, 6, 200));
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    // Writing leaves the buffer's position at its end, so the load below succeeds only if the
    // loader goes back to the start itself.
    stream.write(reinterpret_cast<const char *>(png.data()), static_cast<qint64>(png.size()));
    TBitmap32 bitmap;
    EXPECT_EQ(LoadPictureToBitmap32FromStream(&bitmap, &stream, 0, 0), "");
    EXPECT_EQ(bitmap.Width(), 12);
    EXPECT_EQ(AlphaComponent(bitmap.Pixel(0, 0)), 200);

    QBuffer empty;
    empty.open(QIODevice::ReadWrite);
    // A stream without any bytes is reported with the same text as a file that does not exist.
    EXPECT_EQ(LoadPictureToBitmap32FromStream(&bitmap, &empty, 0, 0), "File not found");
    EXPECT_EQ(LoadPictureToBitmap32FromStream(nullptr, &stream, 0, 0),
              "Bitmap32 for LoadPictureToBitmap32 is nil");
}

TEST_F(PictureRoutines, ThumbnailLoaderTextsAndEmbeddedThumbnail) {
    const std::vector<uint8_t> thumbnail = imaging::encodeJpeg(quarters(16, 8));
    // Photo and embedded thumbnail have different sizes, so the width tells which one was read:
    // turned by orientation 6 the thumbnail is 8x16 and the photo 32x64.
    const std::string photo = write(
        "photo.jpg", withExifOrientation(imaging::encodeJpeg(quarters(64, 32)), 6, thumbnail));
    TBitmap32 bitmap;
    EXPECT_EQ(LoadIEBitmap(&bitmap, photo, true, 0, 0), "");
    EXPECT_EQ(bitmap.Width(), 8) << "the thumbnail, turned like the photo";
    EXPECT_EQ(bitmap.Height(), 16);
    EXPECT_EQ(LoadIEBitmap(&bitmap, photo, false, 0, 0), "");
    EXPECT_EQ(bitmap.Width(), 32);

    // The texts differ from those of LoadPictureToBitmap32 by a suffix; only the one for a null
    // bitmap is the same.
    EXPECT_EQ(LoadIEBitmap(&bitmap, path("none.jpg"), false, 0, 0),
              "File not found for LoadPictureToBitmap32");
    EXPECT_EQ(LoadIEBitmap(&bitmap, write("x.emf", {1, 2, 3}), false, 0, 0),
              "Invalid image format for LoadPictureToBitmap32");
    EXPECT_EQ(LoadIEBitmap(nullptr, photo, false, 0, 0),
              "Bitmap32 for LoadPictureToBitmap32 is nil");
}

TEST_F(PictureRoutines, ResizeKeepsProportionsInsideTheBox) {
    struct ResizeCase {
        int w, h, toW, toH;
        bool keep;
        int resultW, resultH;
    };
    // With proportions kept, the smaller of the two scales decides: 400x300 into 154x88 has 0.385
    // and 0.293, so the result is 117x88. Without them the box is filled exactly.
    const ResizeCase cases[] = {
        {400, 300, 154, 88, true, 117, 88},   {400, 300, 154, 88, false, 154, 88},
        {300, 400, 100, 100, true, 75, 100},  {200, 100, 50, 50, true, 50, 25},
        {400, 300, 400, 300, true, 400, 300},
    };
    for (const ResizeCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " to " +
                     std::to_string(c.toW) + "x" + std::to_string(c.toH));
        TBitmap32 bitmap = quarters(c.w, c.h);
        EXPECT_TRUE(ResizeBitmap32(&bitmap, c.toW, c.toH, c.keep));
        EXPECT_EQ(bitmap.Width(), c.resultW);
        EXPECT_EQ(bitmap.Height(), c.resultH);
        EXPECT_EQ(quarterColours(bitmap), (std::vector<TColor32>{red, green, blue, white}));
    }
    EXPECT_FALSE(ResizeBitmap32(nullptr, 10, 10, true));
    TBitmap32 bitmap(4, 4, red);
    // A width of 100000 is refused with false rather than an exception.
    EXPECT_FALSE(ResizeBitmap32(&bitmap, 100000, 10, false));
}

TEST_F(PictureRoutines, CropKeepsTheFractionsAndTheirAlpha) {
    TBitmap32 bitmap(10, 10, 0x80102030);
    bitmap.SetPixel(2, 3, 0x40FF0000);
    // In blend mode a crop that drew the picture onto an empty bitmap would apply the alpha a
    // second time. The pixels must be copied as they are, and the mode must survive.
    bitmap.DrawMode = dmBlend;
    // The fractions are left, top, right, bottom of the current size: 2, 3, 7 and 10 on a 10x10
    // picture, which gives 5x7 and brings pixel (2, 3) to the origin.
    CropBitmap32(&bitmap, {0.2f, 0.3f, 0.7f, 1.0f});
    ASSERT_EQ(bitmap.Width(), 5);
    ASSERT_EQ(bitmap.Height(), 7);
    EXPECT_EQ(bitmap.Pixel(0, 0), 0x40FF0000u);
    EXPECT_EQ(bitmap.Pixel(4, 6), 0x80102030u) << "half-transparent pixels are not blended twice";
    EXPECT_EQ(bitmap.DrawMode, dmBlend);
    // Beyond the picture: transparent.
    CropBitmap32(&bitmap, {-0.2f, 0.0f, 1.0f, 1.0f});
    // The bitmap is 5 wide by now, so -0.2 is one column to the left: columns -1 to 4 make 6. The
    // new column is transparent and the former origin moves to x = 1.
    EXPECT_EQ(bitmap.Width(), 6);
    EXPECT_EQ(bitmap.Pixel(0, 0), 0u);
    EXPECT_EQ(bitmap.Pixel(1, 0), 0x40FF0000u);
}

TEST_F(PictureRoutines, CropWithFractionsFarOutsideTheBitmap) {
    // Crop fractions come from documents: far-off ones give an empty or transparent part,
    // or an error for a part too large to make, never arithmetic overflow.
    const float far = 1e10f;
    struct FarCase {
        TFloatRect rect;
        int width, height;
    };
    // An edge of 1e10 times 10 pixels does not fit into a 32-bit int, so the range has to be
    // limited before the conversion. In the second case -far + 1 is again -far, because floats of
    // that size lie 1024 apart; the width is zero, and the huge height then does not matter.
    // Reversed edges give an empty bitmap, and a left edge that is not a number counts as 0.
    const FarCase cases[] = {
        {{-far, 0, -far, 1}, 0, 0},
        {{-far, -far, -far + 1, 1}, 0, 0},
        {{far, 0, far, 1}, 0, 0},
        {{2, 0, 3, 1}, 10, 10}, // wholly right of the picture: transparent
        {{0.5f, 0.5f, 0.2f, 0.2f}, 0, 0},
        {{std::nanf(""), 0, 1, 1}, 10, 10},
    };
    for (const FarCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.rect.Left) + "," + std::to_string(c.rect.Right));
        TBitmap32 bitmap(10, 10, red);
        CropBitmap32(&bitmap, c.rect);
        EXPECT_EQ(bitmap.Width(), c.width);
        EXPECT_EQ(bitmap.Height(), c.height);
    }
    TBitmap32 bitmap(10, 10, red);
    // Here the part itself is too large. The exception has to come before the bitmap is changed.
    EXPECT_THROW(CropBitmap32(&bitmap, {-far, 0, far, 1}), std::length_error);
    EXPECT_EQ(bitmap.Width(), 10) << "a failed crop leaves the bitmap as it was";
}

TEST_F(PictureRoutines, FitAndFillRectangles) {
    struct FitCase {
        TRect32 bounds;
        int w, h, hAlign, vAlign;
        TRect32 expected;
    };
    // Alignment 0 is left or top, 1 is right or bottom, 2 is the middle. In the first case the
    // picture is 117 wide, leaving 37 pixels, and half of that is cut to 18. A picture without a
    // width gets the whole bounds back.
    const FitCase fits[] = {
        {{0, 0, 154, 88}, 400, 300, 2, 2, {18, 0, 135, 88}},
        {{0, 0, 100, 100}, 200, 100, 2, 2, {0, 25, 100, 75}},
        {{0, 0, 100, 100}, 200, 100, 0, 0, {0, 0, 100, 50}},
        {{0, 0, 100, 100}, 200, 100, 1, 1, {0, 50, 100, 100}},
        {{10, 10, 110, 60}, 50, 100, 0, 2, {10, 10, 35, 60}},
        {{10, 10, 110, 60}, 50, 100, 1, 2, {85, 10, 110, 60}},
        {{0, 0, 100, 100}, 0, 100, 2, 2, {0, 0, 100, 100}},
        {{0, 0, 0, 0}, 10, 10, 2, 2, {0, 0, 0, 0}},
    };
    for (const FitCase &c : fits) {
        const TRect32 r = GetFitRect(c.bounds, c.w, c.h, c.hAlign, c.vAlign);
        EXPECT_EQ(r, c.expected) << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
        const TFloatRect f = GetFitRectF({float(c.bounds.Left), float(c.bounds.Top),
                                          float(c.bounds.Right), float(c.bounds.Bottom)},
                                         c.w, c.h, c.hAlign, c.vAlign);
        // The float version keeps the fraction, for example a width of 117.33 where the integer
        // one has 117, so the sizes may differ by up to a pixel.
        EXPECT_NEAR(f.Right - f.Left, c.expected.Width(), 1.0);
        EXPECT_NEAR(f.Bottom - f.Top, c.expected.Height(), 1.0);
    }
    struct FillCase {
        TRect32 bounds;
        int w, h;
        TRect32 expected;
    };
    // Filling uses the larger scale, so the result covers the bounds and sticks out equally on
    // both sides: 200x100 over 100x100 stays 200 wide and runs from -50 to 150. An invalid size
    // gives the bounds.
    const FillCase fills[] = {
        {{0, 0, 100, 100}, 200, 100, {-50, 0, 150, 100}},
        {{0, 0, 100, 100}, 100, 200, {0, -50, 100, 150}},
        {{0, 0, 100, 50}, 100, 50, {0, 0, 100, 50}},
        {{0, 0, 100, 100}, -1, 5, {0, 0, 100, 100}},
    };
    for (const FillCase &c : fills) {
        const TRect32 r = GetFillRect(c.bounds, c.w, c.h);
        EXPECT_EQ(r, c.expected) << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
    }
    const TFloatRect f = GetFillRectF({0, 0, 100, 100}, 200, 100);
    EXPECT_FLOAT_EQ(f.Left, -50);
    EXPECT_FLOAT_EQ(f.Right, 150);
    const TFloatRect odd = GetFillRectF({0, 0, 10, 10}, 3, 2);
    EXPECT_FLOAT_EQ(odd.Right - odd.Left, 15);
    EXPECT_FLOAT_EQ(odd.Left, -2.5f) << "offsets stay fractional";

    // Angles are in degrees and turn the x axis towards the y axis, which is clockwise on a screen
    // whose y grows downwards. The tolerance is needed because the cosine of 90 degrees does not
    // come out as exactly 0.
    const TFloatPoint p = RotatePointAround({1, 0}, {0, 0}, 90);
    EXPECT_NEAR(p.X, 0, 1e-6);
    EXPECT_NEAR(p.Y, 1, 1e-6);
    const TFloatPoint q = RotatePointAround({3, 2}, {2, 2}, 180);
    EXPECT_NEAR(q.X, 1, 1e-6);
    EXPECT_NEAR(q.Y, 2, 1e-6);
}

TEST_F(PictureRoutines, SavesToFilesAndStreams) {
    const TBitmap32 picture = quarters(20, 10, 120);
    EXPECT_TRUE(SaveBitmap32ToFile(&picture, path("out.png"), -1));
    TBitmap32 back;
    EXPECT_EQ(LoadPictureToBitmap32(&back, path("out.png"), 0, 0), "");
    EXPECT_EQ(back, picture);
    EXPECT_TRUE(SaveBitmap32ToFile(&picture, path("out.jpg"), 72));
    EXPECT_FALSE(SaveBitmap32ToFile(&picture, path("out.xyz"), -1));
    EXPECT_FALSE(SaveBitmap32ToFile(nullptr, path("out.png"), -1));
    // Folders are not created on the way; the save just fails.
    EXPECT_FALSE(SaveBitmap32ToFile(&picture, path("no/such/folder/out.png"), -1));

    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    // Four bytes in front show that saving writes at the stream's current position and keeps what
    // is there: the PNG signature must start at offset 4.
    stream.write("head");
    const TBitmap32 empty;
    EXPECT_TRUE(SaveBitmap32ToPngStream(&empty, &stream));
    EXPECT_EQ(stream.size(), 4) << "an empty bitmap leaves the stream untouched";
    EXPECT_TRUE(SaveBitmap32ToPngStream(&picture, &stream));
    EXPECT_EQ(stream.data().mid(4, 4), QByteArray("\x89PNG", 4));
    TBitmap32 fromStream;
    QBuffer pngOnly;
    // The loader reads from the start of a stream, where it would find "head", so it gets the PNG
    // part alone.
    pngOnly.setData(stream.data().mid(4));
    pngOnly.open(QIODevice::ReadOnly);
    EXPECT_EQ(LoadPictureToBitmap32FromStream(&fromStream, &pngOnly, 0, 0), "");
    EXPECT_EQ(fromStream, picture);
}

TEST_F(PictureRoutines, RotatesFilesInPlace) {
    // The turn codes are 6 for 90 degrees clockwise, 7 for 180 and 8 for 270. This is not the Exif
    // numbering throughout: there 180 degrees is 3, and 7 also mirrors.
    struct RotateCase {
        const char *name;
        std::vector<uint8_t> bytes;
        uint8_t turn;
        int width, height;
        std::vector<TColor32> quarters;
    };
    const RotateCase cases[] = {
        {"photo.jpg",
         imaging::encodeJpeg(quarters(64, 32), 95),
         6,
         32,
         64,
         {blue, red, white, green}},
        {"photo2.jpeg",
         imaging::encodeJpeg(quarters(64, 32), 95),
         7,
         64,
         32,
         {white, blue, green, red}},
        {"alpha.png",
         imaging::encodePng(quarters(40, 20, 150)),
         8,
         20,
         40,
         {0x9600FF00, 0x96FFFFFF, 0x96FF0000, 0x960000FF}},
        {"plain.bmp", imaging::encodeBmp(quarters(40, 20)), 6, 20, 40, {blue, red, white, green}},
    };
    for (const RotateCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = write(c.name, c.bytes);
        EXPECT_EQ(RotateImageFile(file, c.turn), "");
        TBitmap32 bitmap;
        ASSERT_EQ(LoadPictureToBitmap32(&bitmap, file, 0, 0), "");
        EXPECT_EQ(bitmap.Width(), c.width);
        EXPECT_EQ(bitmap.Height(), c.height);
        const std::vector<TColor32> got = quarterColours(bitmap);
        for (size_t q = 0; q < 4; ++q)
            EXPECT_TRUE(near(got[q], c.quarters[q])) << "quarter " << q;
    }
    const size_t filesBefore = folderEntries().size();

    // Failures keep the original byte for byte and leave no temporary file behind.
    const std::vector<uint8_t> jpeg = imaging::encodeJpeg(quarters(32, 32));
    // At 45x29 the blocks at the edges are not whole, which rules out a lossless turn. The cut
    // file of this size therefore checks failure where the picture has to be encoded anew, the
    // 32x32 one where blocks can be moved.
    const std::vector<uint8_t> oddJpeg = imaging::encodeJpeg(quarters(45, 29));
    struct FailCase {
        const char *name;
        std::vector<uint8_t> bytes;
        uint8_t turn;
    };
    const FailCase failures[] = {
        {"cut.jpg", {jpeg.begin(), jpeg.begin() + jpeg.size() / 2}, 6},
        {"cutodd.jpg", {oddJpeg.begin(), oddJpeg.begin() + oddJpeg.size() / 2}, 6},
        {"fake.jpg", imaging::encodePng(quarters(8, 8)), 6},
        {"code.jpg", jpeg, 2},
        {"code.png", imaging::encodePng(quarters(8, 8)), 0},
        {"anim.gif", twoFrameGif(), 6},
    };
    for (const FailCase &c : failures) {
        SCOPED_TRACE(c.name);
        const std::string file = write(c.name, c.bytes);
        const std::string result = RotateImageFile(file, c.turn);
        // rfind with position 0 returns 0 only if the text begins with this prefix; what follows
        // it is left open.
        EXPECT_EQ(result.rfind("Error write file\r\n", 0), 0u) << result;
        EXPECT_EQ(imaging::readWholeFile(file), c.bytes);
    }
    // Each failure case adds just the file it wrote itself. One more entry would be a temporary
    // file left behind.
    EXPECT_EQ(folderEntries().size(), filesBefore + std::size(failures));
    EXPECT_NE(RotateImageFile(path("missing.jpg"), 6), "");
}

// Ignores the Exif orientation, so a turn that only changed the tag and left the pixels alone
// would not pass.
TBitmap32 decodeAsStored(const std::vector<uint8_t> &jpeg) {
    imaging::DecodeOptions asStored;
    asStored.applyExifOrientation = false;
    return imaging::decodeMemory(jpeg, "t.jpg", asStored).bitmap;
}

// largest is the worst single channel value and mean the average over all channel values, so one
// bad spot and a slight overall shift can be limited separately.
struct Difference {
    int largest = 0;
    double mean = 0;
};

// Compares red, green and blue and leaves out the alpha in the top byte. Both bitmaps must have
// the same size and at least one pixel: the loops follow a, and the mean divides by its area.
Difference difference(const TBitmap32 &a, const TBitmap32 &b) {
    Difference d;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            for (int shift : {0, 8, 16}) {
                const int v = std::abs(static_cast<int>((a.Pixel(x, y) >> shift) & 0xFF) -
                                       static_cast<int>((b.Pixel(x, y) >> shift) & 0xFF));
                d.largest = std::max(d.largest, v);
                d.mean += v;
            }
    d.mean /= 3.0 * a.Width() * a.Height();
    return d;
}

TEST_F(PictureRoutines, TurnsJpegFilesWithoutLosingAnyPixel) {
    struct JpegCase {
        const char *name;
        int width, height;
        int subsampling;
        bool exif;
        std::vector<uint8_t> losslessTurns; // the turns whose edges this size keeps whole
    };
    // 4:2:0 is stored in blocks of 16x16 pixels and 4:4:4 in 8x8, so 40x24 is whole in the second
    // but not in the first. A partial block may only end up at the right or bottom edge. At 48x29
    // the partial bottom row goes to the right under turn 8, which works, but to the left under 6
    // and to the top under 7.
    const JpegCase cases[] = {
        {"aligned420.jpg", 48, 32, TJSAMP_420, false, {6, 7, 8}},
        {"odd420.jpg", 45, 29, TJSAMP_420, true, {}},
        // Whole 16-pixel blocks across but not down, as a 4000 x 3000 photo.
        {"wide420.jpg", 48, 29, TJSAMP_420, true, {8}},
        {"aligned444.jpg", 40, 24, TJSAMP_444, true, {6, 7, 8}},
        {"blocks444only.jpg", 40, 24, TJSAMP_420, false, {}},
        {"odd444.JPEG", 37, 21, TJSAMP_444, false, {}},
    };
    // Pairs each file turn with the bitmap method that must give the same picture.
    struct Turn {
        uint8_t code;
        void (TBitmap32::*apply)();
        uint8_t back; // the turn that undoes it
    };
    const Turn turns[] = {
        {6, &TBitmap32::Rotate90, 8}, {7, &TBitmap32::Rotate180, 7}, {8, &TBitmap32::Rotate270, 6}};
    for (const JpegCase &c : cases) {
        std::vector<uint8_t> jpeg = encodeJpegAs(shades(c.width, c.height), c.subsampling);
        if (c.exif)
            jpeg = withExifOrientation(jpeg, 1);
        for (const Turn &t : turns) {
            SCOPED_TRACE(std::string(c.name) + " turned by " + std::to_string(t.code));
            TBitmap32 expected = decodeAsStored(jpeg);
            (expected.*t.apply)();
            const std::string file = write(c.name, jpeg);
            ASSERT_EQ(RotateImageFile(file, t.code), "");
            const std::vector<uint8_t> turned = imaging::readWholeFile(file);
            const TBitmap32 got = decodeAsStored(turned);
            ASSERT_EQ(got.Width(), expected.Width());
            ASSERT_EQ(got.Height(), expected.Height());
            // The pixels themselves have been turned, so an existing orientation must still say 1,
            // or viewers would turn the picture again. A file without Exif data must not gain any;
            // 0 stands for none.
            EXPECT_EQ(imaging::readExifOrientation(turned), c.exif ? 1 : 0);
            const Difference d = difference(got, expected);
            // These turns encode the picture again, so they get wider limits, and turning back
            // could not restore the same pixels. Even a lossless turn has a small allowance below,
            // as decoding turned blocks may round differently.
            if (std::ranges::count(c.losslessTurns, t.code) == 0) {
                EXPECT_LE(d.largest, 24);
                EXPECT_LE(d.mean, 2.5);
                continue;
            }
            // Lossless: the blocks only moved, so turning back gives the very same picture.
            EXPECT_LE(d.mean, 0.25);
            ASSERT_EQ(RotateImageFile(file, t.back), "");
            EXPECT_EQ(decodeAsStored(imaging::readWholeFile(file)), decodeAsStored(jpeg));
        }
    }
}

TEST_F(PictureRoutines, JpegAndAnimatedGifTests) {
    // Only the last extension counts, in any case, and it needs its dot: a bare "jpg" is no JPEG
    // name.
    const std::pair<const char *, bool> jpegNames[] = {
        {"a.jpg", true}, {"a.JPEG", true}, {"a.jpe", false}, {"jpg", false}, {"a.jpg.png", false}};
    for (const auto &[name, isJpeg] : jpegNames)
        EXPECT_EQ(IsJpegFile(name), isJpeg) << name;

    // Both the extension and the content must fit: GIF bytes named .png and PNG bytes named .gif
    // are refused, and a file that does not exist gives false.
    EXPECT_TRUE(IsAnimatedGif(write("two.gif", twoFrameGif())));
    EXPECT_TRUE(IsAnimatedGif(write("TWO.GIF", twoFrameGif())));
    EXPECT_FALSE(IsAnimatedGif(write("two.png", twoFrameGif())));
    EXPECT_FALSE(IsAnimatedGif(write("still.gif", imaging::encodePng(quarters(4, 4)))));
    EXPECT_FALSE(IsAnimatedGif(path("missing.gif")));
}

TEST_F(PictureRoutines, PreviewCaptionWritesInsideItsBoxOnly) {
    // Has to come before the first caption, because Qt's font classes need an application object.
    WidgetTestApp();
    TBitmap32 preview(300, 200, white);
    DrawPreviewCaption(&preview, "Holiday by the sea");
    int changedInBox = 0, changedOutside = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            if (preview.Pixel(x, y) == white)
                continue;
            // The caption may use x from 12 to 287 and y from 128 to 167, which is 276x40 pixels
            // with the same margin left and right.
            const bool inBox = x >= 12 && x < 288 && y >= 128 && y < 168;
            (inBox ? changedInBox : changedOutside)++;
        }
    // Fonts differ between machines, so the test asks only for some changed pixels, not for a
    // shape.
    EXPECT_GT(changedInBox, 20);
    EXPECT_EQ(changedOutside, 0);

    TBitmap32 longPath(300, 200, white);
    // A text much too wide for the box must still leave something visible instead of being
    // dropped.
    DrawPreviewCaption(&longPath, std::string(400, 'x'));
    EXPECT_NE(longPath, TBitmap32(300, 200, white));

    TBitmap32 tiny(32, 32, white);
    // A preview this small gets no caption and keeps its pixels. The null call after it passes by
    // simply returning.
    DrawPreviewCaption(&tiny, "text");
    EXPECT_EQ(tiny, TBitmap32(32, 32, white));
    DrawPreviewCaption(nullptr, "text");
}

} // namespace
