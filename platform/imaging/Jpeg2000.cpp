// JPEG 2000 (".jp2" boxes or a bare code stream) through OpenJPEG, read from memory.

#include <algorithm>
#include <cstring>
#include <memory>

#include <openjpeg.h>

#include "platform/imaging/ImagingInternal.h"

namespace platform::imaging {

using namespace detail;

namespace {

// Turns JPEG 2000 bytes into picture facts or a 32-bit bitmap. Both entry points at the end build
// a J2kReader, whose constructor weighs the tile grid against the data size, connects the memory
// callbacks and reads the headers. Probing stops there; decoding goes on to limit the sample
// count, run the decoder and convert each pixel with sample and, for YCC pictures, ycbcrToRgb. The
// callbacks and the error handler share one MemoryStream, which holds the read position and the
// message that the reader's fail quotes. Both size checks must come before the decoder step they
// guard.
struct MemoryStream {
    std::span<const uint8_t> data;
    size_t position = 0;
    std::string error;
};

OPJ_SIZE_T readProc(void *buffer, OPJ_SIZE_T size, void *user) {
    auto *s = static_cast<MemoryStream *>(user);
    // OpenJPEG takes (OPJ_SIZE_T)-1 as the end of the stream; a return of 0 would not say so.
    if (s->position >= s->data.size())
        return static_cast<OPJ_SIZE_T>(-1);
    const size_t count = std::min<size_t>(size, s->data.size() - s->position);
    std::memcpy(buffer, s->data.data() + s->position, count);
    s->position += count;
    return count;
}

// A negative count moves back. The position stays within the data and the distance really moved is
// returned: at 90 of 100 bytes, a skip of 20 stops at 100 and returns 10.
OPJ_OFF_T skipProc(OPJ_OFF_T count, void *user) {
    auto *s = static_cast<MemoryStream *>(user);
    const auto size = static_cast<OPJ_OFF_T>(s->data.size());
    const OPJ_OFF_T target =
        std::clamp<OPJ_OFF_T>(static_cast<OPJ_OFF_T>(s->position) + count, 0, size);
    const OPJ_OFF_T moved = target - static_cast<OPJ_OFF_T>(s->position);
    s->position = static_cast<size_t>(target);
    return moved;
}

OPJ_BOOL seekProc(OPJ_OFF_T offset, void *user) {
    auto *s = static_cast<MemoryStream *>(user);
    // An offset equal to the size is allowed: it puts the position at the end, where readProc
    // reports the end of the stream.
    if (offset < 0 || static_cast<uint64_t>(offset) > s->data.size())
        return OPJ_FALSE;
    s->position = static_cast<size_t>(offset);
    return OPJ_TRUE;
}

void onError(const char *message, void *user) {
    auto *s = static_cast<MemoryStream *>(user);
    // The first message is kept and later ones are dropped. Trailing newlines go because the text
    // ends up inside the reader's own error message.
    if (s->error.empty() && message) {
        s->error = message;
        while (!s->error.empty() && s->error.back() == '\n')
            s->error.pop_back();
    }
}
void onQuiet(const char *, void *) {}

struct CodecFree {
    void operator()(opj_codec_t *c) const { opj_destroy_codec(c); }
};
struct StreamFree {
    void operator()(opj_stream_t *s) const { opj_stream_destroy(s); }
};
struct ImageFree {
    void operator()(opj_image_t *i) const { opj_image_destroy(i); }
};

// The caller makes sure that four bytes from at exist. The result is 64 bits wide so that
// codeStream can shift it up by 32 and checkTileGrid can add to it without wrapping.
uint64_t be32(std::span<const uint8_t> d, size_t at) {
    return (uint64_t{d[at]} << 24) | (uint64_t{d[at + 1]} << 16) | (uint64_t{d[at + 2]} << 8) |
           d[at + 3];
}

// The code stream: the contents of the "jp2c" box of a ".jp2" file, or the whole of a bare one;
// empty when the boxes do not lead to it.
std::span<const uint8_t> codeStream(std::span<const uint8_t> data) {
    // A box file opens with the 32-bit length of its small signature box, 12, so its first bytes
    // are 00 00; a bare code stream opens with FF 4F. Data under four bytes is passed through for
    // the caller's own length check.
    if (data.size() < 4 || data[0] != 0 || data[1] != 0)
        return data;
    size_t at = 0;
    while (at + 8 <= data.size()) {
        uint64_t length = be32(data, at);
        size_t header = 8;
        if (length == 1) { // the length follows as 64 bits
            if (at + 16 > data.size())
                return {};
            length = (be32(data, at + 8) << 32) | be32(data, at + 12);
            header = 16;
        } else if (length == 0) { // to the end of the file
            length = data.size() - at;
        }
        // A length of at least the header keeps the subspan below from wrapping and makes each
        // round advance by 8 bytes or more, so the loop ends. Comparing with what is left, instead
        // of adding to at, cannot overflow on a huge 64-bit length.
        if (length < header || length > data.size() - at)
            return {};
        if (std::memcmp(data.data() + at + 4, "jp2c", 4) == 0)
            return data.subspan(at + header, length - header);
        at += length;
    }
    return {};
}

// Every tile has a tile part in the stream (SOT and SOD markers, 14 bytes at least). The decoder
// sets every tile of the grid up while reading the headers, so a grid the stream cannot hold
// is refused first.
void checkTileGrid(std::span<const uint8_t> data, const std::string &fileName) {
    const std::span<const uint8_t> stream = codeStream(data);
    // SOC, SIZ, Lsiz, Rsiz, then Xsiz Ysiz XOsiz YOsiz XTsiz YTsiz XTOsiz YTOsiz (32 bits each).
    constexpr uint8_t start[] = {0xFF, 0x4F, 0xFF, 0x51};
    // 40 bytes reach just past the last field read below, tileTop at 36 to 39.
    if (stream.size() < 40 || std::memcmp(stream.data(), start, 4) != 0)
        return; // the decoder tells what is wrong
    const uint64_t width = be32(stream, 8), height = be32(stream, 12);
    const uint64_t tileWidth = be32(stream, 24), tileHeight = be32(stream, 28);
    const uint64_t tileLeft = be32(stream, 32), tileTop = be32(stream, 36);
    if (tileWidth == 0 || tileHeight == 0 || width <= tileLeft || height <= tileTop)
        return;
    // Rounded up, as a partly filled tile counts too: a width of 1000 with tiles of 256 from 0
    // gives 1255 / 256 = 4.
    const uint64_t across = (width - tileLeft + tileWidth - 1) / tileWidth;
    const uint64_t down = (height - tileTop + tileHeight - 1) / tileHeight;
    const uint64_t room = stream.size() / 14;
    // The checks above make across at least 1, so the division is defined. 1400 bytes have room
    // for 100 tiles: 20 across allow 5 down, and 20 x 6 is refused.
    if (across > room || down > room / across)
        corrupt(fileName, "Invalid JPEG 2000 data: a grid of " + std::to_string(across) + " x " +
                              std::to_string(down) + " tiles in " + std::to_string(stream.size()) +
                              " bytes");
}

class J2kReader {
public:
    // The codec and the stream keep the address of mStream, so a reader has to stay where it was
    // built for as long as they are used.
    J2kReader(std::span<const uint8_t> data, const std::string &fileName)
        : mStream{data, 0, {}}, mFileName(fileName) {
        checkTileGrid(data, fileName);
        // The same test as in codeStream, so the grid check and the codec agree on the kind of
        // data.
        const bool boxes = data.size() >= 4 && data[0] == 0 && data[1] == 0;
        mCodec.reset(opj_create_decompress(boxes ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
        mIo.reset(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE));
        if (!mCodec || !mIo)
            fail();
        // Set before the first call that can fail on the data, or fail would have no message to
        // quote.
        opj_set_error_handler(mCodec.get(), onError, &mStream);
        opj_set_warning_handler(mCodec.get(), onQuiet, nullptr);
        opj_set_info_handler(mCodec.get(), onQuiet, nullptr);
        // No free function is given, because mStream belongs to the reader and not to the stream.
        opj_stream_set_user_data(mIo.get(), &mStream, nullptr);
        opj_stream_set_user_data_length(mIo.get(), data.size());
        opj_stream_set_read_function(mIo.get(), readProc);
        opj_stream_set_skip_function(mIo.get(), skipProc);
        opj_stream_set_seek_function(mIo.get(), seekProc);
        opj_dparameters_t parameters;
        opj_set_default_decoder_parameters(&parameters);
        opj_image_t *image = nullptr;
        const bool ok = opj_setup_decoder(mCodec.get(), &parameters) &&
                        opj_read_header(mIo.get(), mCodec.get(), &image);
        // Taken over before the check, so that an image handed out by a failed header read is
        // freed as well.
        mImage.reset(image);
        if (!ok || !mImage || mImage->numcomps < 1 || !mImage->comps)
            fail();
    }

    const opj_image_t &image() const { return *mImage; }
    ImageInfo info() const {
        ImageInfo info;
        info.width = width();
        info.height = height();
        // The first component's precision stands for all of them: three components of 8 bits give
        // 24.
        info.bitsPerPixel = static_cast<int>(mImage->numcomps * mImage->comps[0].prec);
        info.hasAlpha = mImage->numcomps == 2 || mImage->numcomps == 4;
        return info;
    }
    int width() const {
        // The sides are unsigned 32-bit numbers; the cap keeps the cast from turning a huge one
        // negative.
        return static_cast<int>(std::min<OPJ_UINT32>(mImage->x1 - mImage->x0, INT32_MAX));
    }
    int height() const {
        return static_cast<int>(std::min<OPJ_UINT32>(mImage->y1 - mImage->y0, INT32_MAX));
    }

    // The decoder holds every component's samples as 32-bit integers: up to four samples per
    // pixel of the budget, and nothing claimed above the hard cap.
    void checkSamples(const DecodeOptions &options) const {
        int64_t samples = 0;
        for (OPJ_UINT32 c = 0; c < mImage->numcomps; ++c) {
            const opj_image_comp_t &comp = mImage->comps[c];
            const int64_t dx = std::max<OPJ_UINT32>(comp.dx, 1),
                          dy = std::max<OPJ_UINT32>(comp.dy, 1);
            // Subsampled components count at their reduced size, rounded up: 1000 x 1000 with two
            // components halved both ways makes 1,000,000 + 2 x 250,000 = 1,500,000 samples.
            samples += (int64_t{width()} + dx - 1) / dx * ((int64_t{height()} + dy - 1) / dy);
        }
        if (samples > 4 * std::min(options.maxPixels, maxClaimedPixels))
            imaging::detail::fail(ImageError::TooLarge, mFileName,
                                  "Picture too large: " + std::to_string(mImage->numcomps) +
                                      " components of " + std::to_string(width()) + " x " +
                                      std::to_string(height()) + " pixels");
    }

    // Call checkSamples first, since the sample memory is claimed in here. The loop afterwards
    // guarantees what sample relies on: data in every component and sides of at least 1.
    void decode() {
        if (!opj_decode(mCodec.get(), mIo.get(), mImage.get()) ||
            !opj_end_decompress(mCodec.get(), mIo.get()))
            fail();
        for (OPJ_UINT32 c = 0; c < mImage->numcomps; ++c)
            if (!mImage->comps[c].data || mImage->comps[c].w < 1 || mImage->comps[c].h < 1)
                fail();
    }

    [[noreturn]] void fail() const {
        corrupt(mFileName,
                "Invalid JPEG 2000 data" + (mStream.error.empty() ? "" : ": " + mStream.error));
    }

private:
    MemoryStream mStream;
    std::string mFileName;
    std::unique_ptr<opj_codec_t, CodecFree> mCodec;
    std::unique_ptr<opj_stream_t, StreamFree> mIo;
    std::unique_ptr<opj_image_t, ImageFree> mImage;
};

// A component's sample at picture position (x, y), scaled to 0..255.
int sample(const opj_image_comp_t &c, int x, int y, int w, int h) {
    // Picks the nearest sample to the left, which also stretches subsampled components: x = 999 of
    // 1000 in a component 500 wide reads column 499.
    const size_t cx =
        std::min<size_t>(static_cast<size_t>(x) * c.w / static_cast<size_t>(w), c.w - 1);
    const size_t cy =
        std::min<size_t>(static_cast<size_t>(y) * c.h / static_cast<size_t>(h), c.h - 1);
    int64_t v = c.data[cy * c.w + cx];
    // Within 1 to 31 the shifts are valid and max is never 0, so the division at the end is
    // defined.
    const int precision = std::clamp<int>(static_cast<int>(c.prec), 1, 31);
    // Signed samples are centred on 0; adding half the range moves 8-bit values from -128..127 to
    // 0..255.
    if (c.sgnd)
        v += int64_t{1} << (precision - 1);
    const int64_t max = (int64_t{1} << precision) - 1;
    v = std::clamp<int64_t>(v, 0, max);
    // With 12 bits max is 4095, so 2048 becomes 2048 * 255 / 4095 = 127, rounded down.
    return static_cast<int>(v * 255 / max);
}

// Expects components already scaled to 0..255 with neutral chroma at 128. A y of 100 with cr at
// 228 gives red 100 + 140.2, rounded to 240; results outside a byte are clamped.
TColor32 ycbcrToRgb(int y, int cb, int cr, int a) {
    const double r = y + 1.402 * (cr - 128);
    const double g = y - 0.344136 * (cb - 128) - 0.714136 * (cr - 128);
    const double b = y + 1.772 * (cb - 128);
    auto clampByte = [](double v) { return static_cast<int>(std::clamp(v + 0.5, 0.0, 255.0)); };
    return Color32(clampByte(r), clampByte(g), clampByte(b), a);
}

} // namespace

namespace detail {

ImageInfo probeJpeg2000(std::span<const uint8_t> data, const std::string &fileName) {
    return J2kReader(data, fileName).info();
}

DecodedImage decodeJpeg2000(std::span<const uint8_t> data, const std::string &fileName,
                            const DecodeOptions &options) {
    J2kReader reader(data, fileName);
    DecodedImage result;
    result.info = reader.info();
    result.bitmap = makeBitmap(reader.width(), reader.height(), fileName, options);
    // Has to stand between the header read and decode: the component sizes are known by now and
    // their samples are not yet allocated.
    reader.checkSamples(options);
    reader.decode();
    TBitmap32 &bitmap = result.bitmap;
    const opj_image_t &image = reader.image();
    const opj_image_comp_t *c = image.comps;
    const int w = bitmap.Width(), h = bitmap.Height();
    // One component is grey, two are grey and alpha, three are colour, and from four on the fourth
    // is alpha; further ones are ignored.
    const bool colour = image.numcomps >= 3;
    const bool alpha = image.numcomps == 2 || image.numcomps >= 4;
    const bool ycc = colour && image.color_space == OPJ_CLRSPC_SYCC;
    for (int y = 0; y < h; ++y) {
        TColor32 *out = bitmap.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            const int a = alpha ? sample(c[colour ? 3 : 1], x, y, w, h) : 255;
            const int v0 = sample(c[0], x, y, w, h);
            if (!colour) {
                out[x] = Color32(v0, v0, v0, a);
                continue;
            }
            const int v1 = sample(c[1], x, y, w, h), v2 = sample(c[2], x, y, w, h);
            out[x] = ycc ? ycbcrToRgb(v0, v1, v2, a) : Color32(v0, v1, v2, a);
        }
    }
    return result;
}

} // namespace detail

} // namespace platform::imaging
