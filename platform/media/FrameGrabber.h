#pragma once
// Still pictures of video clips: the frame at one twentieth of a clip decoded straight into a
// 32-bit bitmap, either at the clip's size or shrunk by libswscale to fit a square box.
//
// Threads: a FrameGrabber keeps its scaler and buffers between grabs, so one grabber serves one
// caller at a time; different grabbers may grab at once.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/bitmap32/Bitmap32.h"

namespace platform::media {

// The number of frames a clip holds as its header tells it: from the stream's duration when it
// has one, else from the file's; 0 when neither is known or the rate is no usable fraction.
int64_t clipFrameCount(int64_t streamDurationUs, int64_t fileDurationUs, int rateNum, int rateDen);
// The time of the frame at one twentieth of a clip of frameCount frames; 0 (the first frame)
// for clips of fewer than 20 frames.
int64_t grabPosition(int64_t frameCount, int64_t durationUs);
// The size a width x height picture takes when shrunk to fit a box x box square; at least 1 x 1.
void fitIntoBox(int width, int height, int box, int *fitWidth, int *fitHeight);

struct FrameGrab {
    bool ok = false;        // the bitmap holds a picture
    int64_t durationUs = 0; // the clip's duration, 0 when it cannot be opened
    std::string error;      // why there is no picture
};

class FrameGrabber {
public:
    FrameGrabber();
    ~FrameGrabber();
    FrameGrabber(const FrameGrabber &) = delete;
    FrameGrabber &operator=(const FrameGrabber &) = delete;

    // Decodes the frame at one twentieth of the clip into bitmap (opaque pixels); boxSize >= 1
    // shrinks it to fit boxSize x boxSize keeping its proportions, below 1 keeps its size. The
    // bitmap is emptied first and stays empty on failure.
    FrameGrab grab(const std::string &fileName, int boxSize, TBitmap32 &bitmap);

private:
    struct State;
    std::unique_ptr<State> mState;
};

} // namespace platform::media
