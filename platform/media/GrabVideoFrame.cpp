/*
 * Serves preview pictures from two long-lived FrameGrabbers through plain functions. The 24-bit
 * form calls the 32-bit one and converts its result, so both share the same checks and the same
 * choice of grabber. Duration is cleared at the start and keeps the clip's length even when the
 * clip opens but gives no picture.
 */
#include "platform/media/GrabVideoFrame.h"

#include "platform/media/FrameGrabber.h"

#include <filesystem>
#include <mutex>

namespace {

// Made on first use and kept for the life of the program.
struct Grabbers {
    std::mutex grabLock; // serialises decoder 0
    platform::media::FrameGrabber decoder0;
    platform::media::FrameGrabber decoder1;
};

Grabbers &grabbers() {
    static Grabbers instance;
    return instance;
}

bool grabWith(platform::media::FrameGrabber &grabber, const std::string &FileName, int BoxSize,
              TBitmap32 &bitmap, int64_t &Duration) {
    // The overload with an error code reports a file system failure without throwing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(FileName, error))
        return false;
    const platform::media::FrameGrab grab = grabber.grab(FileName, BoxSize, bitmap);
    Duration = grab.durationUs;
    return grab.ok;
}

} // namespace

bool GrabVideoFrame32(bool DecoderIndex, const std::string &FileName, int BoxSize,
                      TBitmap32 *Bitmap32, int64_t &Duration) {
    if (!Bitmap32)
        return false;
    Bitmap32->SetSize(0, 0);
    Duration = 0;
    Grabbers &all = grabbers();
    bool done = false;
    if (DecoderIndex) {
        done = grabWith(all.decoder1, FileName, BoxSize, *Bitmap32, Duration);
    } else {
        // A FrameGrabber reuses its frame and converter, so two callers inside it would overwrite
        // each other's picture.
        std::lock_guard lock(all.grabLock);
        done = grabWith(all.decoder0, FileName, BoxSize, *Bitmap32, Duration);
    }
    return done && !Bitmap32->Empty();
}

bool GrabVideoFrame(bool DecoderIndex, const std::string &FileName, int BoxSize, QImage *Bitmap,
                    int64_t &Duration) {
    Duration = 0;
    if (!Bitmap)
        return false;
    *Bitmap = QImage();
    TBitmap32 frame;
    if (!GrabVideoFrame32(DecoderIndex, FileName, BoxSize, &frame, Duration))
        return false;
    *Bitmap = frame.ConstView().convertToFormat(QImage::Format_RGB888);
    return Bitmap->width() >= 1 && Bitmap->height() > 0;
}
