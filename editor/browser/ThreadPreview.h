#pragma once
// The folder view's thumbnail worker: one background thread that, pass after pass, asks the
// user-interface thread for the next item without a picture (visible items first), decodes its
// thumbnail or draws a sub-folder's preview, and hands the picture back. The worker never touches
// a widget: the search and the hand-over run on the user-interface thread through queued calls.
//
// Threads: every member function runs on the user-interface thread; Execute and the decoders run
// on the worker. The pause flag, the stop flag and the folder counter are atomics; SetView and
// SetFolder change what the worker reads only while it is paused.

#include <QImage>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "widgets/ThumbnailView.h"

// A thumbnail of a picture or video file fitted into Box x Box; null when it cannot be made.
// Runs on the worker.
using TThumbnailDecoder = std::function<QImage(const std::string &FileName, int Box)>;

// Pictures through the imaging layer in thumbnail mode (the EXIF thumbnail when there is one,
// else a JPEG decoded at a scale towards the box; other formats up to 4096 x 4096 pixels),
// videos through the frame grabber.
QImage DecodeBrowserThumbnail(const std::string &FileName, int Box);

// A copy of FolderImage with the first four pictures or videos of Folder drawn into the boxes,
// each fitted and centred; the plain copy when anything fails.
QImage MakeFolderPreview(const QImage &FolderImage, const std::string &Folder,
                         const TThumbnailDecoder &Decode);

class TThreadPreview {
public:
    // Decode null takes DecodeBrowserThumbnail. Idle, when given, runs on the worker after a pass
    // found nothing to do, before the worker pauses itself. The thread starts paused.
    explicit TThreadPreview(TThumbnailDecoder Decode = {}, std::function<void()> Idle = {});
    ~TThreadPreview();
    TThreadPreview(const TThreadPreview &) = delete;
    TThreadPreview &operator=(const TThreadPreview &) = delete;

    void PauseLoad();
    // Wakes the worker; also counts as a change, so a worker that is about to pause itself for
    // lack of work looks again.
    void ResumeLoad();
    void StopLoad();
    bool Paused() const { return (FControl.load() & PauseBit) != 0; }

    // The folder shown, with a trailing "/"; a different one (exact compare) counts as a change.
    void SetFolder(const std::string &Value);
    const std::string &Folder() const { return FFolder; }
    // The view served, its folder picture and the full paths of its sub-folders in view order.
    void SetView(TThumbnailView *View, const QImage &FolderImage,
                 std::vector<std::string> FolderList);
    TThumbnailView *View() const { return FView; }
    // Reads "NoImageMini.png" of the resources again.
    void ReloadNoImageMini();

    // The thumbnail cell's size the decoder is asked for.
    int Box = 128;

private:
    static constexpr unsigned PauseBit = 1; // FControl: the folder counter above the pause bit
    static constexpr unsigned CounterStep = 2;

    void Execute();
    bool RunPass(unsigned Snapshot);
    bool Current(unsigned Snapshot) const;
    // Runs Step on the user-interface thread and waits for it; false when stopped meanwhile.
    bool Synchronize(std::function<void()> Step);
    void GetFirstIndex(bool FromVisible);
    void SetFirstIndex(unsigned Snapshot);

    TThumbnailDecoder FDecode;
    const std::function<void()> FIdle;
    std::atomic<unsigned> FControl{PauseBit};
    std::atomic<bool> FStop{false};
    std::string FFolder;
    QPointer<TThumbnailView> FView;
    QImage FFolderImage;
    std::vector<std::string> FFolderList;
    QImage FNoLoadImage;

    // One pass's hand-over: written by the synchronised search, read by the worker, then the
    // pictures written by the worker and read by the synchronised hand-over.
    int FirstIndex = -1;
    std::string FirstFile, FirstFolder;
    QImage Preview, PreviewFolder;
    QImage FPassFolderImage, FPassNoLoadImage; // copies the worker may read during the pass

    std::mutex FSyncLock;
    std::condition_variable FSyncDone;
    unsigned FSyncTicket = 0, FSyncFinished = 0;

    QObject FContext; // lives on the user-interface thread; queued steps run through it
    std::thread FThread;
};
