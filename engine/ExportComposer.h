#pragma once
// The export's composition of a frame on the processor. A frame whose description
// (TFrameDescription) holds only axis-aligned pictures and colours, with their opacity and soft
// rims, on each side of a mix, a shift, the diagonal wipes or the opening circle, is resampled
// and blended straight into the frame handed to the encoder; OpenGL draws every other frame
// whole. On a software rasteriser this costs a fraction of drawing the same pictures as textured
// quads; on a GPU it would cost more, so it is never used there.
// Render thread only; one composer belongs to one render thread and its context.

#include "engine/show/FrameDescription.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

class TBitmap32;

enum class TExportComposition {
    Composed,          // on the processor where the description allows and the driver is software
    ComposedPlainRows, // the same without the vector rows (tests compare the two)
    Drawn,             // OpenGL draws every frame
};

class TExportComposer {
public:
    // Whether an export in Mode composes frames on a driver of this renderer string: only on a
    // software rasteriser.
    static bool Composes(TExportComposition Mode, std::string_view Renderer);
    // At the export's start, decided once from the driver's renderer string.
    void begin(TExportComposition Mode, std::string_view Renderer);
    bool enabled() const { return mEnabled; }
    // Composes the frame described into Frame, Width x Height, bottom row first when BottomUp.
    // False, with Frame untouched and no GL call made, when the description holds something
    // else: draw it.
    bool compose(const TFrameDescription &Description, int Width, int Height, TBitmap32 &Frame,
                 bool BottomUp);
    // The copies of pictures kept for the frames to come go (the export ends or fails).
    void release();
    // Frames composed since begin.
    uint64_t composedFrames() const { return mComposed; }
    // Whether this build and processor have the vector rows.
    static bool hasVectorRows();

    // The most texture levels one frame may show (a minified picture shows two): each is read
    // back once and kept while it is used.
    static constexpr size_t kCopies = 8;

private:
    // A level of a picture as BGRA, read back once: a slide shows its photo for many frames.
    struct TSourceCopy {
        unsigned texture = 0;
        uint32_t group = TID::None, index = TID::None;
        int level = 0;
        int width = 0, height = 0;
        std::vector<uint32_t> pixels;
        uint64_t lastUse = 0;
    };
    const TSourceCopy &sourceOf(const TFlatPicture &Picture, int Level, int Width, int Height);

    bool mEnabled = false;
    bool mVectorRows = true;
    uint64_t mComposed = 0;
    std::array<TSourceCopy, kCopies> mCopies;
    uint64_t mUses = 0;
};
