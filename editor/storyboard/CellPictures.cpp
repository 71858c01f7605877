// The cell pictures drawn off the user-interface thread, and the bounded set of them kept.

#include "editor/storyboard/CellPictures.h"

#include <algorithm>
#include <exception>

#include "core/AppLog.h"
#include "core/ZelFilesUtils.h"
#include "core/ZelUtils.h"
#include "engine/base/FitRects.h"
#include "engine/base/Numbers.h"
#include "engine/show/Slide.h"
#include "layers/PictureRoutines.h"
#include "layers/ZelOpenGLLayers.h"
#include "platform/media/GrabVideoFrame.h"
#include "project/LayerRoutines.h"

namespace {

// The size limit handed to both decoders, for photos and clips alike, whatever the size of the
// cell.
constexpr int DecodeBox = 150;

// The photo or the clip's frame within the decode box; empty when nothing could be decoded.
TBitmap32 decodeSource(const TCellSource &Source, bool AnyThread) {
    TBitmap32 picture;
    try {
        if (Source.Clip) {
            int64_t duration = 0;
            // Decoder 1 belongs to the user-interface thread; decoder 0 takes a lock.
            if (GrabVideoFrame32(!AnyThread, Source.File, DecodeBox, &picture, duration))
                return picture;
        } else if (LoadPictureToBitmap32(&picture, Source.File, DecodeBox, DecodeBox).empty()) {
            // An empty string returned by the loader counts as success; any other text falls
            // through to the empty result.
            return picture;
        }
    } catch (const std::exception &error) {
        AppLog().LogI("No cell picture of " + Source.File + ": " + error.what());
    }
    // A fresh bitmap is returned so that nothing a failed decoder left in the local one reaches
    // the caller.
    return TBitmap32();
}

} // namespace

int CellPictureWidth(int RatioX, int RatioY) {
    // A RatioY of zero or less is taken as 1, and the width never drops below one pixel.
    return std::max(1, Round(double(RatioX) / std::max(1, RatioY) * CellPictureHeight));
}

std::string TCellSource::Key() const {
    // Everything in the source that changes the drawing belongs in this key; a field left out
    // would let a stale picture be served. The cell size is appended by Picture().
    return File + '\n' + (Clip ? "clip" : "photo") + '\n' + std::to_string(FitMode) + '\n' +
           (Fill ? Fill->SaveToString() : std::string());
}

TBitmap32 DrawCellPicture(const TCellSource &Source, int Width, int Height, bool AnyThread) {
    TBitmap32 preview(std::max(1, Width), std::max(1, Height));
    // Opaque black stays visible where neither the fill nor the picture paints, such as the bars
    // beside a fitted photo without a fill.
    preview.Clear(0xFF000000);
    preview.Resampler = rsDraft;
    if (Source.Fill)
        Source.Fill->DrawToBitmap(&preview);
    if (Source.File.empty())
        return preview;
    TBitmap32 picture = decodeSource(Source, AnyThread);
    if (picture.Empty())
        return preview;
    picture.Resampler = rsDraft;
    const TRect32 bounds = preview.BoundsRect();
    // In the horizontal-only mode a 100x150 portrait is fitted, while a 150x100 landscape or a
    // square picture fills the cell.
    const bool fit = Source.FitMode == fpmFit ||
                     (Source.FitMode == fmpStretchOnlyHorz && picture.Width() < picture.Height());
    const TRect32 target = fit ? GetFitRect(bounds, picture.Width(), picture.Height(), 2, 2)
                               : GetFillRect(bounds, picture.Width(), picture.Height());
    picture.DrawTo(preview, target);
    return preview;
}

// The first layer of each kind wins. A photo takes precedence over a clip even when the clip's
// layer comes earlier, which is why the clip's path is held aside until the loop ends.
TCellSource CellSourceOf(const TSlide &Slide) {
    TCellSource source;
    std::string clip;
    for (int i = 0; i < Slide.Count(); ++i) {
        const TLayer *layer = Slide.GetItems(i);
        if (const auto *fill = dynamic_cast<const TZelLayerBackground *>(layer)) {
            if (!source.Fill)
                source.Fill = fill->BackgroundData;
        } else if (const auto *photo = dynamic_cast<const TZelLayerImage *>(layer)) {
            if (source.File.empty()) {
                const TEffectsAndCropData &data = photo->EffectsAndCropData;
                // The cropped copy is used only while it exists on disk; otherwise the original
                // file stands in.
                source.File = !data.CropFileName.empty() && FileExists(data.CropFileName)
                                  ? data.CropFileName
                                  : data.FileName;
            }
        } else if (const auto *video = dynamic_cast<const TZelLayerVideo *>(layer)) {
            if (clip.empty())
                clip = video->mTextureId.Path;
        }
    }
    if (source.File.empty() && !clip.empty()) {
        source.File = clip;
        source.Clip = true;
    }
    return source;
}

// The thread starts during construction, so the lock, the queues and the other members run() uses
// must be initialised before mThread.
TCellPictures::TCellPictures(std::function<void()> Drawn)
    : mDrawn(std::move(Drawn)), mThread([this] { run(); }) {}

// Waits for a drawing in progress, while jobs still queued are abandoned. The callback may run
// once more during the join, so what it refers to must still be alive.
TCellPictures::~TCellPictures() {
    {
        std::lock_guard lock(mLock);
        mStop = true;
    }
    mWake.notify_all();
    mThread.join();
}

// Returns the kept picture, or queues a job and returns null until it is drawn. Slide serves only
// as a map key and is never dereferenced. The returned pointer should not outlive the next call,
// because takeDone() can replace or erase the entry. mKept is used without the lock, so calls must
// come from one thread.
const TBitmap32 *TCellPictures::Picture(const void *Slide, const TCellSource &Source, int Width,
                                        int Height) {
    takeDone();
    std::string key = Source.Key() + '\n' + std::to_string(Width) + 'x' + std::to_string(Height);
    if (auto kept = mKept.find(Slide); kept != mKept.end() && kept->second.Key == key) {
        kept->second.LastUse = ++mUses;
        return &kept->second.Picture;
    }
    {
        std::lock_guard lock(mLock);
        // Being drawn, or drawn and not taken yet: it shows at the next paint.
        if ((mDrawing && mDrawingSlide == Slide && mDrawingKey == key) ||
            std::any_of(mDone.begin(), mDone.end(),
                        [&](const TDone &done) { return done.Slide == Slide && done.Key == key; }))
            return nullptr;
        auto same = [&](const TJob &job) { return job.Slide == Slide && job.Key == key; };
        // Asked again: it moves to the back, to be drawn next.
        if (auto asked = std::find_if(mPending.begin(), mPending.end(), same);
            asked != mPending.end())
            mPending.erase(asked);
        // The key is moved only here, after the searches above that read it by reference.
        mPending.push_back({Slide, std::move(key), Source, Width, Height});
        // Cells scrolled past long ago are not drawn at all.
        if (mPending.size() > KeptPictures)
            mPending.erase(mPending.begin());
    }
    mWake.notify_one();
    return nullptr;
}

size_t TCellPictures::Kept() const { return mKept.size(); }

// Stays false after the last drawing until a call to Picture() collects the result.
bool TCellPictures::Idle() const {
    std::lock_guard lock(mLock);
    return mPending.empty() && mDone.empty() && !mDrawing;
}

void TCellPictures::takeDone() {
    std::vector<TDone> done;
    {
        std::lock_guard lock(mLock);
        // Swapping keeps the lock short; the worker can go on delivering while the pictures are
        // filed.
        done.swap(mDone);
    }
    for (TDone &picture : done) {
        TKept &kept = mKept[picture.Slide];
        // A slide holds one picture, so a new size or source replaces its old one.
        kept = {std::move(picture.Key), std::move(picture.Picture), ++mUses};
        if (mKept.size() <= KeptPictures)
            continue;
        // The picture shown longest ago goes; it is drawn again when its cell shows.
        auto oldest =
            std::min_element(mKept.begin(), mKept.end(), [](const auto &a, const auto &b) {
                return a.second.LastUse < b.second.LastUse;
            });
        // Each pass adds at most one entry, so removing one restores the limit. The newcomer has
        // the highest LastUse and is not the one chosen while others remain.
        mKept.erase(oldest);
    }
}

void TCellPictures::run() {
    for (;;) {
        TJob job;
        {
            std::unique_lock lock(mLock);
            // The condition is checked before sleeping, so a job queued while the worker was
            // drawing is not missed.
            mWake.wait(lock, [this] { return mStop || !mPending.empty(); });
            if (mStop)
                return;
            // The newest request goes first: cells asked for as 1, 2, 3 are drawn 3, 2, 1.
            job = std::move(mPending.back());
            mPending.pop_back();
            // Set under the same lock as the removal from the queue; in a gap between the two,
            // Picture() would find the job nowhere and queue it twice.
            mDrawing = true;
            mDrawingSlide = job.Slide;
            mDrawingKey = job.Key;
        }
        TBitmap32 picture;
        try {
            picture = DrawCellPicture(job.Source, job.Width, job.Height, true);
        } catch (const std::exception &error) {
            // A black cell, not a picture asked for again at every paint.
            AppLog().LogI("No cell picture of " + job.Source.File + ": " + error.what());
            picture = TBitmap32(std::max(1, job.Width), std::max(1, job.Height), 0xFF000000);
        }
        {
            std::lock_guard lock(mLock);
            // Delivery and the cleared flag share one lock, so Idle() cannot report true before
            // the picture is collected.
            mDone.push_back({job.Slide, std::move(job.Key), std::move(picture)});
            mDrawing = false;
        }
        // Runs on the worker thread with the lock released, so a callback that calls Idle() does
        // not deadlock.
        mDrawn();
    }
}
