#pragma once
// The story board's cell pictures of slides that keep none (a project another program wrote, a
// show of thousands of slides): drawn from the slide's fill and its photo or clip on a thread of
// their own, the cells on screen first, and kept only for the few hundred cells last shown.
//
// Threads: CellSourceOf and TCellPictures::Picture run on the user-interface thread, which alone
// reads the slides and the kept pictures; the drawing thread sees only copies of the sources
// and hands each picture back through a queue that Picture empties.

#include "layers/BackgroundData.h"
#include "platform/bitmap32/Bitmap32.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class TSlide;

// A cell picture is this high and as wide as the strip's cell ratio gives.
constexpr int CellPictureHeight = 88;
int CellPictureWidth(int RatioX, int RatioY);

// What a cell picture is drawn from, as values.
struct TCellSource {
    std::string File; // a photo or a clip; empty for the fill alone
    bool Clip = false;
    std::optional<TBackgroundData> Fill; // nothing: black
    int FitMode = 0;                     // a TFitPhotosMode

    // Tells two sources apart: a kept picture of another source is drawn again.
    std::string Key() const;
};

// The fill, then the photo or the clip's frame placed as FitMode places photos, Width x Height.
// AnyThread takes the clip decoder that other threads may share.
TBitmap32 DrawCellPicture(const TCellSource &Source, int Width, int Height, bool AnyThread);

// The source of Slide's cell picture: its first background fill, and its first photo (its
// processed copy when it has one) or else its first clip.
TCellSource CellSourceOf(const TSlide &Slide);

class TCellPictures {
public:
    // Drawn runs on the drawing thread after each picture; it may only post to the user-interface
    // thread, which then repaints the cells.
    explicit TCellPictures(std::function<void()> Drawn);
    ~TCellPictures();
    TCellPictures(const TCellPictures &) = delete;
    TCellPictures &operator=(const TCellPictures &) = delete;

    // The picture of the cell of Slide (only a key here, never read) from Source; nullptr while
    // it is drawn: it is asked for, the cells asked last first. Valid until the next call.
    const TBitmap32 *Picture(const void *Slide, const TCellSource &Source, int Width, int Height);
    // Pictures kept now; never more than KeptPictures.
    size_t Kept() const;
    // Whether every picture asked for is drawn and taken.
    bool Idle() const;

    static constexpr size_t KeptPictures = 256;

private:
    struct TJob {
        const void *Slide = nullptr;
        std::string Key;
        TCellSource Source;
        int Width = 0, Height = 0;
    };
    struct TDone {
        const void *Slide = nullptr;
        std::string Key;
        TBitmap32 Picture;
    };
    struct TKept {
        std::string Key;
        TBitmap32 Picture;
        uint64_t LastUse = 0;
    };
    void run();
    void takeDone();

    std::function<void()> mDrawn;
    mutable std::mutex mLock;
    std::condition_variable mWake;
    std::vector<TJob> mPending; // the last asked at the back, taken first
    std::vector<TDone> mDone;
    bool mDrawing = false;
    const void *mDrawingSlide = nullptr;
    std::string mDrawingKey;
    bool mStop = false;
    // User-interface thread only.
    std::unordered_map<const void *, TKept> mKept;
    uint64_t mUses = 0;
    std::thread mThread;
};
