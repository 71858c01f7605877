// GIF through giflib: the first frame on the logical screen, the frame count and transparency.

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include <gif_lib.h>

#include "platform/imaging/ImagingInternal.h"

namespace platform::imaging {

using namespace detail;

namespace {

struct MemoryReader {
    // Borrowed: the data must outlive the reader.
    std::span<const uint8_t> data;
    size_t position = 0;
};

// Read callback for giflib. At the end of the data it returns fewer bytes than asked, which the
// library treats as a read error. A negative length is taken as 0, as it would otherwise become a
// huge unsigned count.
int readFromMemory(GifFileType *gif, GifByteType *buffer, int length) {
    auto *reader = static_cast<MemoryReader *>(gif->UserData);
    const size_t left = reader->data.size() - reader->position;
    const size_t count = std::min(left, static_cast<size_t>(std::max(length, 0)));
    std::memcpy(buffer, reader->data.data() + reader->position, count);
    reader->position += count;
    return static_cast<int>(count);
}

struct GifCloser {
    void operator()(GifFileType *gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

class GifReader {
public:
    // giflib keeps the address of mReader as its user data, so the object has to stay where it was
    // built.
    GifReader(std::span<const uint8_t> data, const std::string &fileName)
        : mReader{data}, mFileName(fileName) {
        int error = 0;
        mGif.reset(DGifOpen(&mReader, readFromMemory, &error));
        if (!mGif)
            fail(error);
    }

    GifFileType *gif() const { return mGif.get(); }

    [[noreturn]] void fail(int error) const {
        const char *text = GifErrorString(error);
        // GifErrorString returns null for codes it does not know, and a null pointer must not
        // reach std::string.
        corrupt(mFileName, std::string("Invalid GIF data: ") + (text ? text : "unknown error"));
    }
    [[noreturn]] void fail() const { fail(mGif->Error); }

    // Next record type; false at the end of the file or, once a frame was read, at a file
    // that stops without its closing byte (common and harmless).
    bool nextRecord(GifRecordType &type, int framesRead) {
        // Passing 0 for framesRead makes a missing end an error; a positive count turns a failed
        // read into the normal end.
        if (DGifGetRecordType(mGif.get(), &type) == GIF_ERROR) {
            if (framesRead > 0)
                return false;
            fail();
        }
        return type != TERMINATE_RECORD_TYPE;
    }

    // Reads an extension; returns the transparent index its graphic control block names, -1
    // for a control block without one, notControl for any other extension.
    static constexpr int notControl = -2;
    int readExtension() {
        int code = 0;
        GifByteType *block = nullptr;
        if (DGifGetExtension(mGif.get(), &code, &block) == GIF_ERROR)
            fail();
        int transparent = code == GRAPHICS_EXT_FUNC_CODE ? -1 : notControl;
        // block[0] is the length of the block, bit 0 of block[1] says that an index is given, and
        // block[4] is that index. A block of 4, 1, 0, 0, 7 returns 7.
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4 && (block[1] & 1))
            transparent = block[4];
        // The remaining sub-blocks must be consumed, or the next record would be read from the
        // middle of this extension.
        while (block)
            if (DGifGetExtensionNext(mGif.get(), &block) == GIF_ERROR)
                fail();
        return transparent;
    }

    // Steps over the compressed blocks without decompressing them, which is all that counting
    // frames needs.
    void skipImageData() {
        int codeSize = 0;
        GifByteType *block = nullptr;
        if (DGifGetCode(mGif.get(), &codeSize, &block) == GIF_ERROR)
            fail();
        while (block)
            if (DGifGetCodeNext(mGif.get(), &block) == GIF_ERROR)
                fail();
    }

private:
    MemoryReader mReader;
    std::string mFileName;
    // Declared after mReader, so it is closed first, while the reader it points to still exists.
    GifHandle mGif;
};

// The logical screen, or the first frame's size when the screen says 0.
void screenSize(const GifFileType *gif, int &w, int &h) {
    w = gif->SWidth > 0 ? gif->SWidth : gif->Image.Width;
    h = gif->SHeight > 0 ? gif->SHeight : gif->Image.Height;
}

// Frame rows in the order an interlaced frame stores them.
std::vector<int> rowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    // Four passes: for 10 rows they give 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
    static constexpr int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < height; y += step[pass])
            rows.push_back(y);
    return rows;
}

} // namespace

namespace detail {

ImageInfo probeGif(std::span<const uint8_t> data, const std::string &fileName) {
    GifReader reader(data, fileName);
    ImageInfo info;
    info.bitsPerPixel = 8;
    info.frameCount = 0;
    GifRecordType type;
    while (reader.nextRecord(type, info.frameCount)) {
        if (type == EXTENSION_RECORD_TYPE) {
            // readExtension stands on the left because it must run each time: with hasAlpha first,
            // the short circuit would leave the extension unread in the file.
            info.hasAlpha = reader.readExtension() >= 0 || info.hasAlpha;
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(reader.gif()) == GIF_ERROR)
                reader.fail();
            // The size comes from the first frame; later ones only add to the count.
            if (info.frameCount == 0)
                screenSize(reader.gif(), info.width, info.height);
            reader.skipImageData();
            ++info.frameCount;
        }
    }
    if (info.frameCount == 0)
        corrupt(fileName, "GIF without a picture");
    return info;
}

TBitmap32 decodeGif(std::span<const uint8_t> data, const std::string &fileName,
                    const DecodeOptions &options) {
    GifReader reader(data, fileName);
    int transparent = -1;
    GifRecordType type;
    // The function returns after its first frame, so no frame has been read yet and a file that
    // ends here is an error.
    while (reader.nextRecord(type, 0)) {
        if (type == EXTENSION_RECORD_TYPE) {
            // A comment or application block between the control block and the frame
            // leaves the frame's transparency alone.
            if (const int t = reader.readExtension(); t != GifReader::notControl)
                transparent = t;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            continue;
        GifFileType *gif = reader.gif();
        if (DGifGetImageDesc(gif) == GIF_ERROR)
            reader.fail();
        const GifImageDesc &frame = gif->Image;
        // A frame's own colour table takes precedence over the one shared by the file.
        const ColorMapObject *map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
        if (!map || frame.Width < 1 || frame.Height < 1)
            corrupt(fileName, "GIF frame without colours or pixels");
        int w = 0, h = 0;
        screenSize(gif, w, h);
        TBitmap32 bitmap = makeBitmap(w, h, fileName, options);
        std::vector<GifPixelType> line(static_cast<size_t>(frame.Width));
        // The lines arrive in stored order; row is where each belongs within the frame.
        for (int row : rowOrder(frame.Height, frame.Interlace)) {
            if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR)
                reader.fail();
            for (int x = 0; x < frame.Width; ++x) {
                const int index = line[static_cast<size_t>(x)];
                // Transparent pixels are left untouched, and so are indexes beyond the colour
                // table. A transparent value of -1 matches no index.
                if (index == transparent || index >= map->ColorCount)
                    continue;
                const GifColorType &c = map->Colors[index];
                bitmap.SetPixelS(frame.Left + x, frame.Top + row, Color32(c.Red, c.Green, c.Blue));
            }
        }
        return bitmap;
    }
    corrupt(fileName, "GIF without a picture");
}

} // namespace detail

namespace {

// Red and blue in 6 steps, green in 7: 252 colours, close enough for previews.
constexpr int kRedSteps = 6, kGreenSteps = 7, kBlueSteps = 6;

// Nearest of the steps, from 0 to steps - 1: with 6 steps 128 gives (640 + 127) / 255 = 3 and 255
// gives 5.
int step(int value, int steps) { return (value * (steps - 1) + 127) / 255; }

int writeToVector(GifFileType *gif, const GifByteType *buffer, int length) {
    auto *out = static_cast<std::vector<uint8_t> *>(gif->UserData);
    out->insert(out->end(), buffer, buffer + length);
    return length;
}

} // namespace

// Writes all frames with one fixed palette and without dithering. The frames must share the first
// one's size; a mismatch throws even when earlier frames are already encoded. Errors are
// std::runtime_error here, not ImageError.
std::vector<uint8_t> encodeGif(const std::vector<TBitmap32> &frames, int delayMs) {
    if (frames.empty() || frames[0].Empty())
        throw std::runtime_error("GIF: no frames to write");
    const int width = frames[0].Width(), height = frames[0].Height();
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType *gif = EGifOpen(&out, writeToVector, &error);
    if (!gif)
        throw std::runtime_error("GIF: cannot start the writer");
    // Closes the writer on the throwing paths too. Closing still writes through the callback, so
    // out is declared earlier and outlives it.
    std::unique_ptr<GifFileType, void (*)(GifFileType *)> owner(gif, [](GifFileType *g) {
        int closeError = 0;
        EGifCloseFile(g, &closeError);
    });
    // A colour map must have a power of two as its size, so the table has 256 entries; the 4
    // beyond the 252 in use stay black.
    std::vector<GifColorType> colours(256);
    for (int r = 0; r < kRedSteps; ++r)
        for (int g = 0; g < kGreenSteps; ++g)
            for (int b = 0; b < kBlueSteps; ++b)
                colours[size_t((r * kGreenSteps + g) * kBlueSteps + b)] = {
                    GifByteType(r * 255 / (kRedSteps - 1)),
                    GifByteType(g * 255 / (kGreenSteps - 1)),
                    GifByteType(b * 255 / (kBlueSteps - 1))};
    ColorMapObject *map = GifMakeMapObject(256, colours.data());
    // The library makes its own copy of the map for the screen, so this one is freed separately.
    std::unique_ptr<ColorMapObject, void (*)(ColorMapObject *)> mapOwner(map, GifFreeMapObject);
    // Has to precede the screen descriptor, since that call writes the file header with the
    // version in it. The extensions used below belong to the later version.
    EGifSetGifVersion(gif, true);
    if (EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_ERROR)
        throw std::runtime_error("GIF: cannot write the screen");
    if (frames.size() > 1) {
        const GifByteType loop[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        // Sub-block number 1, then the repeat count in two bytes, low one first; 0 means repeat
        // without end.
        const GifByteType repeatCount[] = {1, 0, 0};
        if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
            EGifPutExtensionBlock(gif, sizeof loop, loop) == GIF_ERROR ||
            EGifPutExtensionBlock(gif, sizeof repeatCount, repeatCount) == GIF_ERROR ||
            EGifPutExtensionTrailer(gif) == GIF_ERROR)
            throw std::runtime_error("GIF: cannot write the loop");
    }
    std::vector<GifPixelType> line(size_t(width), 0);
    for (const TBitmap32 &frame : frames) {
        if (frame.Width() != width || frame.Height() != height)
            throw std::runtime_error("GIF: frames differ in size");
        GraphicsControlBlock control{};
        // The format counts in hundredths of a second: 125 ms becomes 12, and less than 10 ms or a
        // negative delay becomes 0.
        control.DelayTime = std::max(0, delayMs / 10);
        // The alpha of the frames is not looked at; each pixel is written with its plain colour.
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_ERROR ||
            EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_ERROR)
            throw std::runtime_error("GIF: cannot write a frame");
        for (int y = 0; y < height; ++y) {
            const TColor32 *row = frame.ScanLine(y);
            for (int x = 0; x < width; ++x) {
                const TColor32 c = row[x];
                line[size_t(x)] = GifPixelType((step(RedComponent(c), kRedSteps) * kGreenSteps +
                                                step(GreenComponent(c), kGreenSteps)) *
                                                   kBlueSteps +
                                               step(BlueComponent(c), kBlueSteps));
            }
            if (EGifPutLine(gif, line.data(), width) == GIF_ERROR)
                throw std::runtime_error("GIF: cannot write a row");
        }
    }
    // Must come before the return: left to the destructor, the closing byte could be added to out
    // after its contents had been handed over.
    owner.reset(); // writes the trailer
    return out;
}

} // namespace platform::imaging
