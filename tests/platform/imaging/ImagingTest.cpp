/*
 * Exercises probing, decoding, encoding, saving and JPEG turning on small pictures made in memory.
 * Most tests start from a picture of four coloured quarters, because the order of the quarters
 * shows turns and mirrorings and their colours show losses. Probing reads the stored size and
 * format, decoding gives the pixels as shown, and the tests compare the two. The later tests feed
 * damaged, cut or falsely labelled data, which has to end in an ImageError of a fitting kind, with
 * bounded memory.
 */
#include "platform/imaging/Imaging.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <random>

#include <zlib.h>

#include "testkit/ImageFixtures.h"
#include "tests/support/MemoryLimit.h"

using namespace platform::imaging;
using namespace fixtures;

namespace {

// Each test has its own temporary folder, which is removed with its contents when the fixture is
// destroyed.
class Imaging : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string path(const std::string &name) const {
        return dir.filePath(QString::fromStdString(name)).toStdString();
    }
};

// Every readable format, as a file made from the same 40 x 20 quarters picture.
struct FormatCase {
    const char *name;
    ImageFormat format;
    bool keepsAlpha; // the file holds the picture's half-transparent alpha
    int tolerance;   // lossy formats
    // One signature for both kinds of fixture: the encoders that return bytes are wrapped in a
    // lambda that writes the file, while writeTiff and writeJp2 write it themselves.
    std::function<void(const std::string &, const TBitmap32 &)> write;
};

const FormatCase formatCases[] = {
    {"a.png", ImageFormat::Png, true, 0,
     [](const std::string &p, const TBitmap32 &b) { writeBytes(p, encodePng(b)); }},
    {"a.jpg", ImageFormat::Jpeg, false, 24,
     [](const std::string &p, const TBitmap32 &b) { writeBytes(p, encodeJpeg(b, 95)); }},
    {"a.bmp", ImageFormat::Bmp, true, 0,
     [](const std::string &p, const TBitmap32 &b) { writeBytes(p, encodeBmp(b)); }},
    {"a.tif", ImageFormat::Tiff, true, 1, writeTiff},
    {"a.jp2", ImageFormat::Jpeg2000, false, 0, writeJp2},
};

TEST_F(Imaging, EveryFormatProbesAndDecodesTheSamePicture) {
    const TBitmap32 picture = quarters(40, 20, 128);
    for (const FormatCase &c : formatCases) {
        SCOPED_TRACE(c.name);
        const std::string file = path(c.name);
        c.write(file, picture);
        const ImageInfo info = probeFile(file);
        EXPECT_EQ(info.format, c.format);
        EXPECT_EQ(info.width, 40);
        EXPECT_EQ(info.height, 20);
        EXPECT_EQ(info.hasAlpha, c.keepsAlpha);
        EXPECT_GE(info.bitsPerPixel, 24);

        const DecodedImage decoded = decodeFile(file);
        ASSERT_EQ(decoded.bitmap.Width(), 40);
        ASSERT_EQ(decoded.bitmap.Height(), 20);
        const std::vector<TColor32> expected = {red, green, blue, white};
        const std::vector<TColor32> got = quarterColours(decoded.bitmap);
        for (size_t q = 0; q < 4; ++q) {
            // A format that drops alpha has to give the plain opaque colours, not colours blended
            // with some background.
            const TColor32 want = c.keepsAlpha ? SetAlpha(expected[q], 128) : expected[q];
            EXPECT_TRUE(near(got[q], want, c.tolerance + 1))
                << "quarter " << q << std::hex << " got 0x" << got[q];
        }
    }
}

TEST_F(Imaging, JpegDecodesAtAReducedScaleTowardsTheWantedSize) {
    const std::vector<uint8_t> jpeg = encodeJpeg(quarters(1600, 1200));
    struct ScaleCase {
        int wantW, wantH, width, height;
    };
    // The box is fitted first, then the smallest of the scales 1/1, 1/2, 1/4 and 1/8 that does not
    // fall below the fit is taken. A 1000 x 1000 box fits 1000 x 750, which 800 x 600 would miss,
    // so the picture stays whole. A 500 x 100 box fits about 133 x 100, for which 1/8 with 200 x
    // 150 is enough. A 10 x 10 box still gets 1/8, the smallest scale, and a wish of 0 x 0 means
    // full size.
    const ScaleCase cases[] = {
        {0, 0, 1600, 1200},   {1000, 1000, 1600, 1200}, {800, 800, 800, 600}, {400, 400, 400, 300},
        {500, 100, 200, 150}, {100, 100, 200, 150},     {10, 10, 200, 150},   {1600, 0, 1600, 1200},
    };
    for (const ScaleCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.wantW) + "x" + std::to_string(c.wantH));
        DecodeOptions options;
        options.wantWidth = c.wantW;
        options.wantHeight = c.wantH;
        const DecodedImage d = decodeMemory(jpeg, "big.jpg", options);
        EXPECT_EQ(d.bitmap.Width(), c.width);
        EXPECT_EQ(d.bitmap.Height(), c.height);
        EXPECT_EQ(d.info.width, 1600) << "the info tells the stored size";
        EXPECT_FALSE(d.bitmap.HasTransparency());
    }
    // The wish is for the picture as shown: a sideways photo swaps it.
    DecodeOptions tallBox;
    // Shown upright the picture is 1200 x 1600, and this box fits about 190 x 253, so 1/4 is
    // needed. Without the swap the stored 1600 x 1200 would fit about 190 x 142 and 1/8 would seem
    // enough.
    tallBox.wantWidth = 190;
    tallBox.wantHeight = 1000;
    const DecodedImage sideways = decodeMemory(withExifOrientation(jpeg, 6), "s.jpg", tallBox);
    EXPECT_EQ(sideways.bitmap.Width(), 300) << "1/8 would give 150 x 200, less than the fit";
    EXPECT_EQ(sideways.bitmap.Height(), 400);
    // Other formats ignore the wish.
    DecodeOptions small;
    small.wantWidth = small.wantHeight = 10;
    EXPECT_EQ(decodeMemory(encodeBmp(quarters(64, 32)), "a.bmp", small).bitmap.Width(), 64);
}

TEST_F(Imaging, PngIsShrunkTowardsTheWantedSizeBlockByBlock) {
    // Sides that are no multiple of 8, half-transparent: each block's average keeps the colours.
    const std::vector<uint8_t> png = encodePng(quarters(1601, 1199, 128));
    struct ScaleCase {
        int wantW, wantH, maxSide, width, height;
    };
    // Odd sides are rounded up, so the partial blocks at the edge are kept: 1601 x 1199 halved is
    // 801 x 600, quartered 401 x 300, and at 1/8 it is 201 x 150. In the last case there is no
    // wanted size, but maxSide 1000 forces the halving, as 1601 is over it and 801 is not.
    const ScaleCase cases[] = {
        {0, 0, 0, 1601, 1199},   {1000, 1000, 0, 1601, 1199}, {800, 800, 0, 801, 600},
        {400, 400, 0, 401, 300}, {10, 10, 0, 201, 150},       {0, 0, 1000, 801, 600},
    };
    for (const ScaleCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.wantW) + "x" + std::to_string(c.wantH) + " max " +
                     std::to_string(c.maxSide));
        DecodeOptions options;
        options.wantWidth = c.wantW;
        options.wantHeight = c.wantH;
        options.maxSide = c.maxSide;
        const DecodedImage d = decodeMemory(png, "big.png", options);
        EXPECT_EQ(d.bitmap.Width(), c.width);
        EXPECT_EQ(d.bitmap.Height(), c.height);
        // decodedSize works from the probed info and the options alone, so callers can plan for
        // the size before decoding; it has to follow the same rounding as the decoder.
        const DecodedSize told = decodedSize(d.info, options);
        EXPECT_EQ(told.width, c.width) << "the size told beforehand is the size decoded";
        EXPECT_EQ(told.height, c.height);
        const std::vector<TColor32> expected = {red, green, blue, white};
        const std::vector<TColor32> got = quarterColours(d.bitmap);
        for (size_t q = 0; q < 4; ++q)
            EXPECT_TRUE(near(got[q], SetAlpha(expected[q], 128), 1))
                << "quarter " << q << std::hex << " got 0x" << got[q];
    }
    // A shrunk decode of damaged data fails naming the file, as a whole one does.
    DecodeOptions small;
    small.wantWidth = small.wantHeight = 100;
    // One cut falls in the middle. The other takes 20 bytes off the end: the closing IEND chunk
    // has 12 bytes, so it also reaches into the chunk before.
    for (size_t length : {png.size() / 2, png.size() - 20}) {
        try {
            decodeMemory({png.begin(), png.begin() + std::ptrdiff_t(length)}, "cut.png", small);
            ADD_FAILURE() << "decoded " << length << " bytes";
        } catch (const ImageError &e) {
            EXPECT_NE(std::string(e.what()).find("cut.png"), std::string::npos) << e.what();
        }
    }
}

TEST_F(Imaging, ExifOrientationTurnsJpegsUpright) {
    const std::vector<uint8_t> plain = encodeJpeg(quarters(48, 32), 95);
    struct OrientationCase {
        int orientation;
        std::vector<TColor32> quarters; // top left, top right, bottom left, bottom right
    };
    // Each row lists the quarters as they appear after turning. Orientation 6 is a quarter turn
    // clockwise: the stored bottom left, blue, comes to the top left, and red moves to the top
    // right. 3 is a half turn, which reverses the list, 8 a quarter turn the other way, and 2 a
    // mirroring from left to right.
    const OrientationCase cases[] = {
        {1, {red, green, blue, white}}, {3, {white, blue, green, red}},
        {6, {blue, red, white, green}}, {8, {green, white, red, blue}},
        {2, {green, red, white, blue}},
    };
    for (const OrientationCase &c : cases) {
        SCOPED_TRACE(c.orientation);
        const std::vector<uint8_t> jpeg = withExifOrientation(plain, c.orientation);
        const ImageInfo info = probeMemory(jpeg, "turned.jpg");
        EXPECT_TRUE(info.hasExif);
        EXPECT_EQ(info.exifOrientation, c.orientation);
        EXPECT_EQ(readExifOrientation(jpeg), c.orientation);

        const DecodedImage d = decodeMemory(jpeg, "turned.jpg");
        // Orientations 5 to 8 swap the sides, so the stored 48 x 32 is shown as 32 x 48.
        const bool sideways = c.orientation >= 5;
        EXPECT_EQ(d.bitmap.Width(), sideways ? 32 : 48);
        EXPECT_EQ(d.bitmap.Height(), sideways ? 48 : 32);
        EXPECT_EQ(info.orientedWidth(), d.bitmap.Width());
        const std::vector<TColor32> got = quarterColours(d.bitmap);
        for (size_t q = 0; q < 4; ++q)
            EXPECT_TRUE(near(got[q], c.quarters[q])) << "quarter " << q;

        DecodeOptions asStored;
        // With the turning switched off even the sideways cases keep their stored width of 48.
        asStored.applyExifOrientation = false;
        EXPECT_EQ(decodeMemory(jpeg, "turned.jpg", asStored).bitmap.Width(), 48);
    }
    EXPECT_FALSE(probeMemory(plain, "plain.jpg").hasExif);
    // 0 tells that no orientation is stored, in contrast to 1, which is stored and means upright.
    EXPECT_EQ(probeMemory(plain, "plain.jpg").exifOrientation, 0);
}

TEST_F(Imaging, GifGivesTheFirstFrameItsTransparencyAndTheFrameCount) {
    // In the second round a comment block stands between the graphic control block and the image
    // it belongs to; the transparency must still reach the frame.
    for (bool comment : {false, true}) {
        SCOPED_TRACE(comment ? "comment after the control block" : "plain");
        const std::vector<uint8_t> gif = twoFrameGif(comment);
        const ImageInfo info = probeMemory(gif, "two.gif");
        EXPECT_EQ(info.format, ImageFormat::Gif);
        EXPECT_EQ(info.frameCount, 2);
        EXPECT_TRUE(info.hasAlpha);
        EXPECT_EQ(info.width, 4);
        EXPECT_EQ(info.height, 3);

        const TBitmap32 first = decodeMemory(gif, "two.gif").bitmap;
        ASSERT_EQ(first.Width(), 4);
        // Just the alpha is checked, since the colour below a fully transparent pixel does not
        // matter.
        EXPECT_EQ(AlphaComponent(first.Pixel(0, 0)), 0);
        EXPECT_EQ(first.Pixel(1, 0), red);
        EXPECT_EQ(first.Pixel(3, 2), red) << "the first frame, not the blue second one";
    }
}

TEST_F(Imaging, HandMadeBitmapsOfPaletteAndSixteenBitKinds) {
    // Appends the lowest n bytes of x, low byte first, as BMP stores its numbers: le(v, 62, 4)
    // adds 62, 0, 0, 0.
    auto le = [](std::vector<uint8_t> &v, uint32_t x, int n) {
        for (int i = 0; i < n; ++i)
            v.push_back(static_cast<uint8_t>(x >> (8 * i)));
    };
    // A 40-byte header bitmap of 2 x 2 pixels with the given depth, palette and rows.
    auto bmp = [&](int bits, int height, std::vector<uint8_t> palette, std::vector<uint8_t> rows) {
        std::vector<uint8_t> v = {'B', 'M'};
        // The rows start behind the 14-byte file header, the 40-byte info header and the palette:
        // 54 without a palette, 62 with two colours of four bytes each.
        const uint32_t offset = 54 + static_cast<uint32_t>(palette.size());
        le(v, offset + static_cast<uint32_t>(rows.size()), 4);
        le(v, 0, 4);
        le(v, offset, 4);
        le(v, 40, 4);
        le(v, 2, 4);
        // A negative height marks rows stored from the top down. The cast keeps its bit pattern,
        // so -2 is written as 0xFFFFFFFE.
        le(v, static_cast<uint32_t>(height), 4);
        le(v, 1, 2);
        le(v, static_cast<uint32_t>(bits), 2);
        // The last 24 bytes of the header stay zero. They start with the compression, where 0
        // means plain rows, and include the number of colours used, where 0 stands for the full
        // palette of the depth although the cases here supply two entries.
        for (int i = 0; i < 6; ++i)
            le(v, 0, 4);
        v.insert(v.end(), palette.begin(), palette.end());
        v.insert(v.end(), rows.begin(), rows.end());
        return v;
    };
    const std::vector<uint8_t> twoColours = {0, 0, 255, 0, 255, 0, 0, 0}; // red, blue (B G R x)
    struct BmpCase {
        const char *name;
        std::vector<uint8_t> file;
        TColor32 topLeft, topRight, bottomLeft;
    };
    // Each row is padded to four bytes. In the 1-bit case 0x40 holds the pixels 0 1, red and blue,
    // for the bottom row, and 0x80 holds 1 0, blue and red, for the top one. The 4-bit case has a
    // negative height, so its first row, 0x10, is the top one. In the 16-bit case the low byte
    // comes first: 0x1F, 0 is 0x001F, blue, and 0x00, 0x7C is 0x7C00, red.
    const BmpCase cases[] = {
        // Bottom-up: the first stored row is the bottom one. Bits 1 0 then 0 1.
        {"1 bit", bmp(1, 2, twoColours, {0x40, 0, 0, 0, 0x80, 0, 0, 0}), blue, red, red},
        {"4 bits top-down", bmp(4, -2, twoColours, {0x10, 0, 0, 0, 0x01, 0, 0, 0}), blue, red, red},
        {"8 bits", bmp(8, 2, twoColours, {0, 1, 0, 0, 1, 0, 0, 0}), blue, red, red},
        {"16 bits 5-5-5", bmp(16, 2, {}, {0x1F, 0, 0, 0x7C, 0x00, 0x7C, 0x1F, 0}), red, blue, blue},
    };
    for (const BmpCase &c : cases) {
        SCOPED_TRACE(c.name);
        const TBitmap32 b = decodeMemory(c.file, "a.bmp").bitmap;
        ASSERT_EQ(b.Width(), 2);
        ASSERT_EQ(b.Height(), 2);
        EXPECT_EQ(b.Pixel(0, 0), c.topLeft);
        EXPECT_EQ(b.Pixel(1, 0), c.topRight);
        EXPECT_EQ(b.Pixel(0, 1), c.bottomLeft);
    }
    std::vector<uint8_t> rle = bmp(8, 2, twoColours, {0, 0, 0, 0, 0, 0, 0, 0});
    // Byte 30 is the low byte of the compression field: 14 bytes of file header and 16 of the info
    // header come before it. Such files are refused, not decoded as plain rows.
    rle[30] = 1; // run-length compression
    EXPECT_THROW(decodeMemory(rle, "rle.bmp"), ImageError);
}

TEST_F(Imaging, MetafilesAndUnknownContentAreInvalidFormats) {
    const std::vector<uint8_t> png = encodePng(quarters(4, 4));
    struct NameCase {
        const char *name;
        std::vector<uint8_t> data;
    };
    // The two metafile names carry a valid PNG, so it is the extension that gets them refused, in
    // small or capital letters. The other two have a supported extension and are refused for their
    // contents.
    const NameCase cases[] = {{"drawing.wmf", png},
                              {"DRAWING.EMF", png},
                              {"notes.jpg", {'h', 'e', 'l', 'l', 'o'}},
                              {"empty.png", {}}};
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            decodeMemory(c.data, c.name);
            ADD_FAILURE() << "decoded";
        } catch (const ImageError &e) {
            EXPECT_EQ(e.kind(), ImageError::UnknownFormat);
            EXPECT_NE(std::string(e.what()).find("Invalid image format"), std::string::npos);
            EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.what();
        }
    }
    // A ".mask" kind of file is decoded as JPEG even when the name says otherwise.
    DecodeOptions asJpeg;
    asJpeg.forceJpeg = true;
    // The PNG itself is intact; forceJpeg makes the decoder take it as JPEG data, and so it has to
    // fail.
    EXPECT_THROW(decodeMemory(png, "a.mask", asJpeg), ImageError);
    EXPECT_EQ(decodeMemory(encodeJpeg(quarters(8, 8)), "a.mask", asJpeg).bitmap.Width(), 8);
}

TEST_F(Imaging, MissingFileIsReportedByName) {
    try {
        probeFile(path("nothing.png"));
        FAIL() << "probed a missing file";
    } catch (const ImageError &e) {
        EXPECT_EQ(e.kind(), ImageError::NotFound);
        EXPECT_NE(std::string(e.what()).find("nothing.png"), std::string::npos);
    }
}

// A load measures each photo several times under one memo: a refusal stays a refusal naming the
// file, and a photo put in place or replaced meanwhile is measured anew.
TEST_F(Imaging, RememberedProbesKeepRefusalsAndFollowReplacedFiles) {
    // Has to live through the whole test, so that the later probes are made while the earlier
    // answers are remembered.
    const ProbeMemoScope memo;
    const std::string damaged = path("damaged.jpg"), late = path("late.png"),
                      replaced = path("replaced.jpg");
    writeBytes(damaged, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'h', 'o', 't', 'o'});
    // The second round asks the same questions again: a remembered refusal has to be thrown with
    // the same kind and file name as the first one.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (const auto &[file, kind] : {std::pair{damaged, ImageError::UnknownFormat},
                                         std::pair{late, ImageError::NotFound}}) {
            try {
                probeFile(file);
                ADD_FAILURE() << "probed " << file;
            } catch (const ImageError &e) {
                EXPECT_EQ(e.kind(), kind);
                EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
            }
        }
    }
    // This path was refused as missing twice above; now that the file exists, the remembered
    // refusal must no longer hold.
    writeBytes(late, encodePng(quarters(12, 10, 200)));
    EXPECT_EQ(probeFile(late).width, 12);
    writeBytes(replaced, encodeJpeg(quarters(40, 20)));
    EXPECT_EQ(probeFile(replaced).width, 40);
    // Both writes go to one path, so an answer remembered by the path alone would still say 40.
    writeBytes(replaced, encodeJpeg(quarters(24, 16)));
    EXPECT_EQ(probeFile(replaced).width, 24);
}

// Every prefix length class and random byte flips of each format: an ImageError or a picture,
// never a crash, a hang or undefined behaviour.
TEST_F(Imaging, DamagedFilesFailCleanly) {
    // The JPEG carries orientation 6, so the code that reads the Exif data and turns the picture
    // meets the damage too.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
        {"a.png", encodePng(quarters(24, 16, 200))},
        {"a.jpg", withExifOrientation(encodeJpeg(quarters(24, 16)), 6)},
        {"a.bmp", encodeBmp(quarters(24, 16, 200))},
        {"a.gif", twoFrameGif()},
    };
    // These two fixtures write to a file, so their bytes are read back to be damaged in memory
    // like the others.
    writeTiff(path("a.tif"), quarters(24, 16));
    writeJp2(path("a.jp2"), quarters(24, 16));
    files.emplace_back("a.tif", readWholeFile(path("a.tif")));
    files.emplace_back("a.jp2", readWholeFile(path("a.jp2")));

    // The seed is fixed, so each run damages the same bytes and a failure can be repeated.
    std::mt19937 random(1234);
    for (const auto &[name, bytes] : files) {
        SCOPED_TRACE(name);
        // Tries decoding and then probing. Damage may go unnoticed, so a decoded picture is
        // accepted as long as it is not empty. An ImageError from decoding has to name the file;
        // an exception of another type leaves the lambda and fails the test.
        auto attempt = [&](const std::vector<uint8_t> &data) {
            try {
                const DecodedImage d = decodeMemory(data, name);
                EXPECT_FALSE(d.bitmap.Empty());
            } catch (const ImageError &e) {
                EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
            }
            try {
                probeMemory(data, name);
            } catch (const ImageError &) {
            }
        };
        // The step grows with the length: 0 to 8 are tried one by one, then 10, 12, 14, 16, 19 and
        // so on. The beginning, where the headers are, is covered densely without trying thousands
        // of lengths on larger files.
        for (size_t length = 0; length < bytes.size(); length += 1 + length / 8)
            attempt({bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)});
        for (int round = 0; round < 150; ++round) {
            std::vector<uint8_t> damaged = bytes;
            // Changes one to four bytes, depending on the round. The XOR value lies between 1 and
            // 255 and is never 0, so each step really alters the byte it hits.
            for (int flips = 0; flips < 1 + round % 4; ++flips)
                damaged[random() % damaged.size()] ^= static_cast<uint8_t>(1 + random() % 255);
            attempt(damaged);
        }
    }
}

// Headers that claim enormous pictures in a few bytes: each is refused as TooLarge or Corrupt
// (not by running out of memory), and probing still tells the claimed size.
TEST_F(Imaging, HugeClaimedSizesFailCleanly) {
    // 100000 x 100000 is ten thousand million pixels, more than a 32-bit number can count, so a
    // size computed in 32 bits would wrap round to something that looks harmless.
    for (const auto &[name, bytes] : sizeClaims(100000, 100000)) {
        SCOPED_TRACE(name);
        try {
            decodeMemory(bytes, name);
            ADD_FAILURE() << "decoded";
        } catch (const ImageError &e) {
            EXPECT_TRUE(e.kind() == ImageError::TooLarge || e.kind() == ImageError::Corrupt)
                << e.what();
        }
        try {
            const ImageInfo info = probeMemory(bytes, name);
            // A lower bound and not the exact claim, because formats with 16-bit sides, such as
            // JPEG and GIF, cannot state more than 65535.
            EXPECT_GT(info.width, 32768);
        } catch (const ImageError &e) {
            EXPECT_EQ(e.kind(), ImageError::Corrupt) << e.what();
        }
    }
}

// Size claims inside the limit over a few bytes of data: the decoder fails on the missing data
// having written little, so neither a zero-filled bitmap nor a second full buffer is paid for.
TEST_F(Imaging, SizeClaimsInsideTheLimitFailInLittleMemory) {
    // 16384 x 8192 is 134217728 pixels, and at four bytes each the bitmap takes exactly 512 MiB.
    std::vector<NamedFile> files = sizeClaims(16384, 8192);
    // libtiff decodes a whole strip at once: one strip of a compressed picture costs its size.
    std::erase_if(files, [](const NamedFile &file) { return file.first == "packed.tif"; });
    files.emplace_back("tiles.j2k", tiledJpeg2000Header());
    // A budget as large as the hard cap, so that every decoder goes on to the missing data.
    DecodeOptions atTheCap;
    atTheCap.maxPixels = maxClaimedPixels;
    // The bitmap may be allocated (512 MiB), and an address-checked build writes its shadow.
    const size_t allowed = (64u << 20) + sanitizerShadowOf(size_t{16384} * 8192 * 4);
    for (const auto &[name, bytes] : files) {
        SCOPED_TRACE(name);
        // The bitmap's 512 MiB may be reserved, not written; a second buffer would pass 1 GiB.
        expectCleanWithinMemory(1024, [&name, &bytes, &atTheCap, allowed] {
            // The text is the verdict of the check, and an empty one means success. It starts as a
            // failure, so a decode that throws nothing cannot pass unnoticed.
            std::string failure = "decoded";
            const size_t grown = residentGrowthDuring([&] {
                // The first pass decodes and has to fail as Corrupt. The second probes, which may
                // either succeed or fail as Corrupt, since a header alone can be enough to tell
                // the size.
                for (int pass = 0; pass < 2; ++pass) {
                    try {
                        if (pass == 0)
                            decodeMemory(bytes, name, atTheCap);
                        else
                            probeMemory(bytes, name);
                        failure = pass == 0 ? "decoded" : "";
                    } catch (const ImageError &e) {
                        failure = e.kind() == ImageError::Corrupt ? "" : e.what();
                    }
                    // Leaves the measured lambda only, so the growth is still returned. Going on
                    // would let the probing pass overwrite the decoder's failure.
                    if (pass == 0 && !failure.empty())
                        return;
                }
            });
            if (!failure.empty())
                return failure;
            // Measures memory really written to, not reserved: a bitmap filled with zeros before
            // decoding would show up here with its 512 MiB.
            if (grown > allowed)
                return "wrote " + std::to_string(grown >> 20) + " MiB";
            return std::string();
        });
    }
}

TEST_F(Imaging, TruncatedFilesAreErrorsNotHalfPictures) {
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
        {"cut.jpg", encodeJpeg(quarters(64, 64))},
        {"cut.png", encodePng(quarters(64, 64, 100))},
        {"cut.bmp", encodeBmp(quarters(64, 64))},
    };
    for (const auto &[name, bytes] : files) {
        SCOPED_TRACE(name);
        // Keeps two thirds of the bytes, in spite of the name: enough for the headers and part of
        // the pixels, so the decoder starts well and then runs out of data.
        std::vector<uint8_t> half(bytes.begin(), bytes.begin() + bytes.size() * 2 / 3);
        // A cut JPEG that still ends with its end marker warns in other words.
        std::vector<uint8_t> markedEnd = half;
        // 0xFF 0xD9 is the JPEG end marker. For the PNG and the BMP it is merely two more bytes
        // that do not belong there.
        markedEnd.insert(markedEnd.end(), {0xFF, 0xD9});
        for (const auto &cut : {half, markedEnd}) {
            try {
                decodeMemory(cut, name);
                ADD_FAILURE() << "decoded a cut file of " << cut.size() << " bytes";
            } catch (const ImageError &e) {
                // Missing pixels must not be passed off as a picture with an empty lower part,
                // even where the library itself would just warn.
                EXPECT_EQ(e.kind(), ImageError::Corrupt);
            }
        }
    }
}

TEST_F(Imaging, LosslessTurnsOfJpegData) {
    const std::vector<uint8_t> jpeg = encodeJpeg(quarters(64, 32), 95);
    struct TurnCase {
        int code;
        int width, height;
        std::vector<TColor32> quarters;
    };
    // These codes are not quite the Exif orientations: 6 is a quarter turn clockwise and 8 one the
    // other way, as there, but 7 is the half turn, which Exif numbers 3. The sides, 64 and 32, are
    // whole numbers of blocks, so the turns need no new encoding.
    const TurnCase cases[] = {
        {6, 32, 64, {blue, red, white, green}},
        {7, 64, 32, {white, blue, green, red}},
        {8, 32, 64, {green, white, red, blue}},
    };
    for (const TurnCase &c : cases) {
        SCOPED_TRACE(c.code);
        const TBitmap32 turned = decodeMemory(transformJpeg(jpeg, c.code, "t.jpg"), "t.jpg").bitmap;
        ASSERT_EQ(turned.Width(), c.width);
        ASSERT_EQ(turned.Height(), c.height);
        const std::vector<TColor32> got = quarterColours(turned);
        for (size_t q = 0; q < 4; ++q)
            EXPECT_TRUE(near(got[q], c.quarters[q])) << "quarter " << q;
    }
    // A code that is no turn, data that is no JPEG, and a JPEG cut in the middle each have to
    // throw; none may hand the input back unchanged.
    EXPECT_THROW(transformJpeg(jpeg, 5, "t.jpg"), ImageError);
    EXPECT_THROW(transformJpeg(encodePng(quarters(8, 8)), 6, "t.png"), ImageError);
    const std::vector<uint8_t> cut(jpeg.begin(), jpeg.begin() + jpeg.size() / 2);
    EXPECT_THROW(transformJpeg(cut, 6, "cut.jpg"), ImageError);
}

// A marker segment put right after SOI.
std::vector<uint8_t> withSegment(const std::vector<uint8_t> &jpeg, uint8_t marker,
                                 const std::string &payload) {
    // A JPEG segment's length counts its own two bytes but not the marker: the 14 letters of "a
    // comment kept" give 16. It is written high byte first, and being 16 bits wide it limits the
    // payload to 65533 bytes.
    const size_t length = payload.size() + 2;
    std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), {0xFF, marker, static_cast<uint8_t>(length >> 8),
                           static_cast<uint8_t>(length & 0xFF)});
    out.insert(out.end(), payload.begin(), payload.end());
    // The first two bytes, SOI, were copied above; the rest of the file follows the new segment
    // unchanged.
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

// Compares whole byte sequences, so a text with NUL bytes inside, like the ICC header below, is
// found in full.
bool holds(const std::vector<uint8_t> &data, const std::string &text) {
    return std::search(data.begin(), data.end(), text.begin(), text.end()) != data.end();
}

TEST_F(Imaging, TurnsThatCannotBeLosslessKeepColoursAndMarkers) {
    // 45 x 29 is no whole number of blocks either way, so every turn is encoded again.
    const int w = 45, h = 29;
    const std::vector<uint8_t> grey(static_cast<size_t>(w) * h, 77);
    std::vector<uint8_t> cmyk(static_cast<size_t>(w) * h * 4);
    // The four inks of one pixel, repeated over the whole picture. The values are inverted, as is
    // usual in CMYK JPEGs: 255 stands for no ink.
    const uint8_t ink[] = {255, 40, 40, 255};
    for (size_t i = 0; i < cmyk.size(); i += 4)
        std::copy_n(ink, 4, cmyk.begin() + static_cast<std::ptrdiff_t>(i));
    struct ModelCase {
        const char *name;
        std::vector<uint8_t> jpeg;
        int bitsPerPixel;
        TColor32 colour;
    };
    // Grey 77 is 0x4D in all three channels. For the inks, red is 255 * 255 / 255 = 255, and green
    // and blue are 40 * 255 / 255 = 40, or 0x28. The depths of 8 and 32 bits show whether the
    // colour model survived the new encoding or was turned into RGB.
    const ModelCase cases[] = {
        {"grey", encodeJpegAs(grey.data(), w, h, TJPF_GRAY, TJSAMP_GRAY), 8, 0xFF4D4D4D},
        {"cmyk", encodeJpegAs(cmyk.data(), w, h, TJPF_CMYK, TJSAMP_444), 32, 0xFFFF2828},
    };
    for (const ModelCase &c : cases) {
        for (int code : {6, 7, 8}) {
            SCOPED_TRACE(std::string(c.name) + " turned by " + std::to_string(code));
            const std::vector<uint8_t> turned = transformJpeg(c.jpeg, code, "t.jpg");
            const ImageInfo info = probeMemory(turned, "t.jpg");
            // Code 7, the half turn, keeps 45 x 29; the quarter turns give 29 x 45.
            EXPECT_EQ(info.width, code == 7 ? w : h);
            EXPECT_EQ(info.height, code == 7 ? h : w);
            EXPECT_EQ(info.bitsPerPixel, c.bitsPerPixel);
            const TBitmap32 picture = decodeMemory(turned, "t.jpg").bitmap;
            // The picture has a single colour, so the place matters little; (15, 9) lies inside
            // both 45 x 29 and 29 x 45.
            EXPECT_TRUE(near(picture.Pixel(w / 3, h / 3), c.colour, 4));
        }
    }

    // The length is given because of the NUL: 11 letters, the NUL, the part number 1 and the part
    // count 1 make 14 bytes, and the text after them another 14.
    const std::string icc("ICC_PROFILE\0\1\1 profile bytes", 28);
    // 0xFE marks a comment and 0xE2 the APP2 segment that carries colour profiles. The outer call
    // runs last, so the profile stands before the comment.
    const std::vector<uint8_t> marked =
        withSegment(withSegment(encodeJpeg(quarters(w, h)), 0xFE, "a comment kept"), 0xE2, icc);
    const std::vector<uint8_t> turned = transformJpeg(marked, 6, "t.jpg");
    EXPECT_TRUE(holds(turned, "a comment kept"));
    EXPECT_TRUE(holds(turned, icc));
    EXPECT_EQ(probeMemory(turned, "t.jpg").width, h);
}

TEST_F(Imaging, SavingPicksTheFormatByExtensionAndWritesTheResolution) {
    const TBitmap32 picture = quarters(10, 6, 90);
    // The extension decides in capital letters too, and ".mask" is written as JPEG, which matches
    // the forced JPEG decoding of such files.
    for (const char *name : {"s.png", "s.JPG", "s.jpeg", "s.bmp", "s.mask"}) {
        SCOPED_TRACE(name);
        saveFile(picture, path(name), 300);
        EXPECT_EQ(probeFile(path(name)).width, 10);
    }
    EXPECT_EQ(probeFile(path("s.png")).format, ImageFormat::Png);
    EXPECT_EQ(probeFile(path("s.mask")).format, ImageFormat::Jpeg);
    EXPECT_THROW(saveFile(picture, path("s.xyz"), -1), ImageError);
    // A bitmap without pixels has no valid PNG form, so encoding it has to throw.
    EXPECT_THROW(encodePng(TBitmap32()), ImageError);

    const std::vector<uint8_t> png = encodePng(picture, 300);
    const std::string bytes(png.begin(), png.end());
    const size_t at = bytes.find("pHYs");
    ASSERT_NE(at, std::string::npos);
    // The chunk's type takes 4 bytes and the horizontal resolution follows as four bytes, high
    // byte first, so this is its lowest byte. 300 / 0.0254 rounds to 11811, whose lowest byte is
    // 35.
    EXPECT_EQ(static_cast<uint8_t>(bytes[at + 4 + 3]), 11811 & 0xFF); // 300 dpi in dots per metre
    // The resolution is a label only: with or without it, the same pixels have to come back.
    EXPECT_EQ(decodeMemory(png, "dpi.png").bitmap,
              decodeMemory(encodePng(picture), "a.png").bitmap);

    const std::vector<uint8_t> jpeg = encodeJpeg(picture, 90, 300);
    // In a JFIF header byte 13 is the unit, where 1 means dots per inch, and bytes 14 and 15 hold
    // the horizontal density, high byte first: 300 = 1 * 256 + 44.
    EXPECT_EQ(jpeg[13], 1);
    EXPECT_EQ(jpeg[14] * 256 + jpeg[15], 300);
}

} // namespace
