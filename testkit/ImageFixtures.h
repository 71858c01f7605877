/*
 * Supplies test pictures in three ways: bitmaps drawn by formula, files encoded from them by the
 * real codec libraries, and headers put together byte by byte. The bitmap makers feed the
 * encoders, withExifOrientation wraps a finished JPEG, and the append helpers build the hand-made
 * BMP, PNG, TIFF and JPEG 2000 data. After decoding, quarterColours and near let a test compare
 * the result in spite of lossy coding. The functions share no state, and most return bytes, while
 * writeBytes, writeTiff and writeJp2 write to a path and throw when they detect a failure.
 */
#pragma once
// Small picture files made in memory for the imaging tests and benchmarks.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gif_lib.h>
#include <libexif/exif-data.h>
#include <openjpeg.h>
#include <tiffio.h>
#include <turbojpeg.h>
#include <zlib.h>

#include "platform/bitmap32/Bitmap32.h"
#include "platform/imaging/Imaging.h"

namespace fixtures {

// Alpha is in the top byte, then red, green and blue. On a little-endian machine the bytes in
// memory are therefore B, G, R, A, which the JPEG encoder below relies on.
constexpr TColor32 red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF, white = 0xFFFFFFFF;

// Four quarters: red top left, green top right, blue bottom left, white bottom right, so that
// any turn or mirror shows.
inline TBitmap32 quarters(int w, int h, int alpha = 255) {
    TBitmap32 b(w, h);
    // The quarters meet at w / 2 and h / 2, rounded down: a width of 5 is split at 2, so the right
    // side is the larger one.
    b.FillRectS({0, 0, w / 2, h / 2}, SetAlpha(red, alpha));
    b.FillRectS({w / 2, 0, w, h / 2}, SetAlpha(green, alpha));
    b.FillRectS({0, h / 2, w / 2, h}, SetAlpha(blue, alpha));
    b.FillRectS({w / 2, h / 2, w, h}, SetAlpha(white, alpha));
    return b;
}

// Smooth shades that change differently along each side, so that any turn or mirror shows in
// every pixel, with a gentle ripple that encoding again cannot reproduce exactly.
inline TBitmap32 shades(int w, int h) {
    TBitmap32 b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Stays between 38 and 218, so it fits a colour channel without clamping.
            const double ripple = 128 + 90 * std::sin(x * 0.35) * std::cos(y * 0.25);
            // Red runs from 0 at the left edge to 255 at the right, green likewise from top to
            // bottom. The max keeps a side of one pixel from dividing by zero; its shade is then
            // 0.
            b.SetPixel(x, y,
                       Color32(255 * x / std::max(1, w - 1), 255 * y / std::max(1, h - 1),
                               static_cast<int>(ripple)));
        }
    return b;
}

// A JPEG with the given TurboJPEG pixel layout (TJPF_BGRA, TJPF_GRAY, TJPF_CMYK) and chroma
// subsampling (TJSAMP_420, TJSAMP_444, TJSAMP_GRAY, ...).
inline std::vector<uint8_t> encodeJpegAs(const uint8_t *pixels, int w, int h, int pixelFormat,
                                         int subsampling, int quality = 90) {
    tjhandle handle = tjInitCompress();
    // A null buffer tells TurboJPEG to allocate the output itself, which is why tjFree has to
    // release it. The pitch of 0 in the call means that rows follow each other without padding.
    unsigned char *out = nullptr;
    unsigned long size = 0;
    const int rc =
        tjCompress2(handle, pixels, w, 0, h, pixelFormat, &out, &size, subsampling, quality, 0);
    // After a failed call no bytes are copied, and buffer and handle are released before the
    // throw, so the error path leaks neither.
    std::vector<uint8_t> bytes(out, out + (rc == 0 ? size : 0));
    tjFree(out);
    tjDestroy(handle);
    if (rc != 0)
        throw std::runtime_error("cannot encode a test JPEG");
    return bytes;
}

// Passes the bitmap's memory straight on as BGRA, so it needs rows without gaps and little-endian
// pixels.
inline std::vector<uint8_t> encodeJpegAs(const TBitmap32 &b, int subsampling, int quality = 90) {
    return encodeJpegAs(reinterpret_cast<const uint8_t *>(b.Bits()), b.Width(), b.Height(),
                        TJPF_BGRA, subsampling, quality);
}

// The colours at the centres of the four quarters: top left, top right, bottom left, bottom right.
inline std::vector<TColor32> quarterColours(const TBitmap32 &b) {
    // The samples lie well away from the borders between quarters, where lossy coding mixes the
    // colours. For a width of 16 the columns are 4 and 12.
    const int w = b.Width(), h = b.Height();
    return {b.Pixel(w / 4, h / 4), b.Pixel(3 * w / 4, h / 4), b.Pixel(w / 4, 3 * h / 4),
            b.Pixel(3 * w / 4, 3 * h / 4)};
}

// Compares four channels, alpha included, and a difference equal to the tolerance still passes.
// The casts to int come before the subtraction: 0x10 - 0x20 must give -16, not a huge unsigned
// number.
inline bool near(TColor32 a, TColor32 b, int tolerance = 24) {
    for (int shift : {0, 8, 16, 24}) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}

inline void writeBytes(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A stream that failed to open stays failed through the write, so this one check covers both
    // cases.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// A JPEG with an EXIF block that holds the orientation tag and, when given, a thumbnail.
inline std::vector<uint8_t> withExifOrientation(const std::vector<uint8_t> &jpeg, int orientation,
                                                const std::vector<uint8_t> &thumbnail = {}) {
    ExifData *exif = exif_data_new();
    // With this option on, libexif may add or correct entries by itself; off, the block keeps to
    // what is put in here.
    exif_data_unset_option(exif, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_set_byte_order(exif, EXIF_BYTE_ORDER_INTEL);
    ExifEntry *entry = exif_entry_new();
    // The entry must be in its directory before it is initialised, because libexif looks up the
    // byte order through the parent. The value is then written in the same Intel order as the
    // block.
    exif_content_add_entry(exif->ifd[EXIF_IFD_0], entry);
    exif_entry_initialize(entry, EXIF_TAG_ORIENTATION);
    exif_set_short(entry->data, EXIF_BYTE_ORDER_INTEL, static_cast<ExifShort>(orientation));
    // The directory holds its own reference, so this gives up just the local one.
    exif_entry_unref(entry);
    if (!thumbnail.empty()) {
        // The buffer comes from malloc because exif_data_unref frees it together with the rest of
        // the structure.
        exif->data = static_cast<unsigned char *>(malloc(thumbnail.size()));
        std::memcpy(exif->data, thumbnail.data(), thumbnail.size());
        exif->size = static_cast<unsigned int>(thumbnail.size());
    }
    unsigned char *block = nullptr;
    unsigned int size = 0;
    exif_data_save_data(exif, &block, &size);
    exif_data_unref(exif);
    // The segment length is big-endian and counts its own two bytes: a block of 100 bytes is
    // written as 102, or 00 66. It has 16 bits, so the block, thumbnail included, may not exceed
    // 65533 bytes.
    const uint8_t marker[] = {0xFF, 0xE1, static_cast<uint8_t>((size + 2) >> 8),
                              static_cast<uint8_t>((size + 2) & 0xFF)};
    // The segment goes between the first two bytes of the JPEG and the rest, so the input needs at
    // least those two bytes.
    std::vector<uint8_t> out(jpeg.size() + sizeof marker + size);
    auto at = std::copy(jpeg.begin(), jpeg.begin() + 2, out.begin()); // SOI
    at = std::copy(std::begin(marker), std::end(marker), at);
    at = std::copy(block, block + size, at);
    free(block);
    std::copy(jpeg.begin() + 2, jpeg.end(), at);
    return out;
}

// The output hook that giflib calls for each piece; UserData is the vector given to EGifOpen.
// Returning the full length reports success, and a smaller number would count as a write error.
inline int gifWriteToVector(GifFileType *gif, const GifByteType *data, int length) {
    auto *out = static_cast<std::vector<uint8_t> *>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// Two 4 x 3 frames: the first red with a transparent top-left pixel, the second blue. With
// commentAfterControl a comment block sits between each control block and its frame.
inline std::vector<uint8_t> twoFrameGif(bool commentAfterControl = false) {
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType *gif = EGifOpen(&out, gifWriteToVector, &error);
    // Index 0 is red, 1 blue and 3 the entry the first frame declares transparent. The palette has
    // four entries because giflib accepts only powers of two.
    const GifColorType colours[4] = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {0, 0, 0}};
    ColorMapObject *map = GifMakeMapObject(4, colours);
    EGifPutScreenDesc(gif, 4, 3, 2, 0, map);
    EGifSetGifVersion(gif, true);
    for (int frame = 0; frame < 2; ++frame) {
        GraphicsControlBlock control{};
        // GIF delays count hundredths of a second, so each frame lasts 100 ms.
        control.DelayTime = 10;
        control.TransparentColor = frame == 0 ? 3 : NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        // A control block applies to the image that follows it, so it has to be written before the
        // image descriptor.
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension);
        if (commentAfterControl)
            EGifPutComment(gif, "made for a test");
        // Without a local colour map the frame uses the palette of the screen descriptor.
        EGifPutImageDesc(gif, 0, 0, 4, 3, false, nullptr);
        for (int y = 0; y < 3; ++y) {
            GifPixelType line[4];
            for (int x = 0; x < 4; ++x)
                line[x] = static_cast<GifPixelType>(frame == 0 ? ((x == 0 && y == 0) ? 3 : 0) : 1);
            EGifPutLine(gif, line, 4);
        }
    }
    // Closing writes the final byte into out and frees gif, so it must come before the return.
    // giflib made its own copy of the palette, which is why map is freed separately.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

// An RGBA TIFF written by libtiff.
inline void writeTiff(const std::string &path, const TBitmap32 &b) {
    TIFF *tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        throw std::runtime_error("cannot write " + path);
    // The tags describe the row layout and must be set before the first scanline is written.
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(b.Width()));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(b.Height()));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // RGB accounts for three of the four samples, so the fourth has to be declared. Unassociated
    // alpha means that the colours are not multiplied by it.
    const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    std::vector<uint8_t> row(static_cast<size_t>(b.Width()) * 4);
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x) {
            const TColor32 p = b.Pixel(x, y);
            uint8_t *o = row.data() + x * 4;
            o[0] = static_cast<uint8_t>(RedComponent(p));
            o[1] = static_cast<uint8_t>(GreenComponent(p));
            o[2] = static_cast<uint8_t>(BlueComponent(p));
            o[3] = static_cast<uint8_t>(AlphaComponent(p));
        }
        // LZW strips are written in sequence, so the rows must go from top to bottom as this loop
        // does.
        TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0);
    }
    TIFFClose(tif);
}

// A lossless RGB JPEG 2000 file (".jp2" boxes) written by OpenJPEG.
inline void writeJp2(const std::string &path, const TBitmap32 &b) {
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    // Selects allocation by rate, the mode in which the rate of 0 below means lossless.
    parameters.cp_disto_alloc = 1;
    parameters.tcp_rates[0] = 0; // lossless
    parameters.numresolution = 2;
    opj_image_cmptparm_t components[3];
    // Zeroing gives the components an origin of 0 and unsigned samples, which the loop does not
    // set.
    std::memset(components, 0, sizeof components);
    for (opj_image_cmptparm_t &c : components) {
        c.dx = c.dy = 1;
        c.w = static_cast<OPJ_UINT32>(b.Width());
        c.h = static_cast<OPJ_UINT32>(b.Height());
        c.prec = 8;
    }
    opj_image_t *image = opj_image_create(3, components, OPJ_CLRSPC_SRGB);
    // opj_image_create leaves the extent of the image unset; without these two lines the encoder
    // would see an empty picture.
    image->x1 = static_cast<OPJ_UINT32>(b.Width());
    image->y1 = static_cast<OPJ_UINT32>(b.Height());
    // One index serves the bitmap and the three planes, which works because both are stored row by
    // row without padding. Alpha is dropped.
    for (int i = 0; i < b.Width() * b.Height(); ++i) {
        const TColor32 p = b.Bits()[i];
        image->comps[0].data[i] = RedComponent(p);
        image->comps[1].data[i] = GreenComponent(p);
        image->comps[2].data[i] = BlueComponent(p);
    }
    opj_codec_t *codec = opj_create_compress(OPJ_CODEC_JP2);
    opj_setup_encoder(codec, &parameters, image);
    opj_stream_t *stream = opj_stream_create_default_file_stream(path.c_str(), OPJ_FALSE);
    // OpenJPEG needs start, encode and end in this order, and the chain stops at the first
    // failure. The objects are released before the result is turned into an exception.
    const bool ok = stream && opj_start_compress(codec, image, stream) &&
                    opj_encode(codec, stream) && opj_end_compress(codec, stream);
    if (stream)
        opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    if (!ok)
        throw std::runtime_error("cannot write " + path);
}

// Appends the n lowest bytes of x, least significant first: 258 with n = 2 gives 02 01. n may be
// at most 4.
inline void appendLE(std::vector<uint8_t> &v, uint32_t x, int n) {
    for (int i = 0; i < n; ++i)
        v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
// Appends four bytes, most significant first: 258 gives 00 00 01 02.
inline void appendBE(std::vector<uint8_t> &v, uint32_t x) {
    for (int shift : {24, 16, 8, 0})
        v.push_back(static_cast<uint8_t>(x >> shift));
}
// The length field counts the body alone, but the checksum covers type and body, so these are
// joined before crc32 runs. A chunk with an empty body still gets a checksum over its four type
// letters.
inline void appendPngChunk(std::vector<uint8_t> &v, const char *type, std::vector<uint8_t> body) {
    appendBE(v, static_cast<uint32_t>(body.size()));
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    v.insert(v.end(), typed.begin(), typed.end());
    appendBE(v, static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

using NamedFile = std::pair<std::string, std::vector<uint8_t>>;

// Files of a few bytes whose headers claim a w x h picture (GIF and JPEG sides are 16 bits).
inline std::vector<NamedFile> sizeClaims(uint32_t w, uint32_t h) {
    std::vector<uint8_t> bmp = {'B', 'M'};
    // The header adds up to 2 + 6 * 4 + 2 * 2 + 6 * 4 = 54 bytes, the pixel offset given here. The
    // resize below adds 16 bytes to reach the stated size of 70.
    for (uint32_t x : {70u, 0u, 54u, 40u, w, h})
        appendLE(bmp, x, 4);
    appendLE(bmp, 1, 2);
    appendLE(bmp, 24, 2);
    for (int i = 0; i < 6; ++i)
        appendLE(bmp, 0, 4);
    bmp.resize(70, 0);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    appendBE(header, w);
    appendBE(header, h);
    header.insert(header.end(), {8, 6, 0, 0, 0});
    appendPngChunk(png, "IHDR", header);
    appendPngChunk(png, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    appendPngChunk(png, "IEND", {});

    // Screen and frame of the claimed size, two colours, a frame with a little data.
    const uint8_t gw0 = static_cast<uint8_t>(std::min(w, 0xFFFFu)),
                  gw1 = static_cast<uint8_t>(std::min(w, 0xFFFFu) >> 8),
                  gh0 = static_cast<uint8_t>(std::min(h, 0xFFFFu)),
                  gh1 = static_cast<uint8_t>(std::min(h, 0xFFFFu) >> 8);
    // The sides stand low byte first, once for the screen and once for the frame. They are capped
    // rather than cut to 16 bits: 70000 becomes FF FF, where plain truncation would claim 4464.
    const std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', gw0, gw1,  gh0,  gh1, 0x80, 0,
                                      0,   0,   0,   0,   255, 255, 255, ',',  0,    0,   0,    0,
                                      gw0, gw1, gh0, gh1, 0,   2,   2,   0x4C, 0x01, 0,   ';'};

    std::vector<uint8_t> jpeg = platform::imaging::encodeJpeg(quarters(16, 16));
    // Looks for the baseline frame header of a real 16 x 16 JPEG and overwrites its height at i +
    // 5 and width at i + 7, high byte first. The bound i + 9 keeps the last write, at i + 8,
    // inside the data. Sides are capped at 65000, stored as FD E8.
    for (size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            for (auto [at, side] : {std::pair{i + 5, h}, std::pair{i + 7, w}}) {
                jpeg[at] = static_cast<uint8_t>(std::min(side, 65000u) >> 8);
                jpeg[at + 1] = static_cast<uint8_t>(std::min(side, 65000u));
            }
            break;
        }

    // One strip of 16 bytes, uncompressed (1) or run-length coded (32773).
    auto tiff = [&](uint32_t compression) {
        std::vector<uint8_t> t = {'I', 'I', 42, 0};
        appendLE(t, 8, 4);
        appendLE(t, 8, 2);
        // Header 8, entry count 2, eight entries of 12 and the closing 4 bytes put the strip at
        // 110, exactly where the resize below adds its 16 bytes. A change in the number of entries
        // must be made here and in the count above.
        const uint32_t stripAt = 8 + 2 + 8 * 12 + 4;
        // Each row holds tag, type and value, in the ascending tag order that TIFF requires. A
        // 16-bit value can be written as four bytes because in little-endian order it fills the
        // first two.
        const uint32_t entries[][3] = {{256, 4, w},           {257, 4, h}, {258, 3, 8},
                                       {259, 3, compression}, {262, 3, 1}, {273, 4, stripAt},
                                       {278, 4, h},           {279, 4, 16}};
        for (const auto &e : entries) {
            appendLE(t, e[0], 2);
            appendLE(t, e[1], 2);
            appendLE(t, 1, 4);
            appendLE(t, e[2], 4);
        }
        appendLE(t, 0, 4);
        t.resize(t.size() + 16, 0x80);
        return t;
    };
    return {{"claim.bmp", bmp},  {"claim.png", png},     {"claim.gif", gif},
            {"claim.jpg", jpeg}, {"claim.tif", tiff(1)}, {"packed.tif", tiff(32773)}};
}

// A bare code stream of a 32768 x 8192 picture cut into 57344 tiles of 64 x 64, in 300 bytes.
inline std::vector<uint8_t> tiledJpeg2000Header() {
    // The segment length 41 counts its own 2 bytes, the 2 after it, eight 4-byte numbers and the 5
    // bytes of the component line, so an edit to any of these must adjust it.
    std::vector<uint8_t> j2k = {0xFF, 0x4F, 0xFF, 0x51, 0, 41, 0, 0};
    // The tile grid is 32768 / 64 = 512 across and 8192 / 64 = 128 down.
    for (uint32_t x : {32768u, 8192u, 0u, 0u, 64u, 64u, 0u, 0u})
        appendBE(j2k, x);
    j2k.insert(j2k.end(), {0, 1, 7, 1, 1});                                   // one 8-bit component
    j2k.insert(j2k.end(), {0xFF, 0x52, 0, 12, 0, 0, 0, 1, 0, 5, 4, 4, 0, 0}); // COD
    j2k.insert(j2k.end(), {0xFF, 0x5C, 0, 4, 0x40, 0x40});                    // QCD
    // The segments take 65 bytes and the rest is zero filling, so no tile data follows the header.
    j2k.resize(300, 0);
    return j2k;
}

// A JPEG cut before its last scan rows that still ends with its end marker.
inline std::vector<uint8_t> cutJpegWithEndMarker() {
    std::vector<uint8_t> jpeg = platform::imaging::encodeJpeg(quarters(64, 64));
    // Keeps the first two thirds, so 900 bytes become 600 before the marker is added. The headers
    // lie at the front and survive as long as they fit into that part.
    jpeg.resize(jpeg.size() * 2 / 3);
    jpeg.insert(jpeg.end(), {0xFF, 0xD9});
    return jpeg;
}

} // namespace fixtures
