/*
 * Keeps layer thumbnails up to date from a worker loop that runs a pass, then pauses for half a
 * second. A pass has synchronize run UpdateLayersList on the user-interface thread, lets
 * UpdatePreview decode what changed on the worker, and asks for a repaint if a new thumbnail was
 * made. Each cross-thread call is a shared TUiCall that is either run or cancelled. Stop sets the
 * flag, cancels the pending call and joins the worker; Start may follow again.
 */
#include "slideeditor/PreviewLayersThread.h"

#include "engine/base/RenderContextIds.h"
#include "engine/show/Slide.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/EffectsAndCropData.h"
#include "layers/ZelOpenGLLayers.h"
#include "core/AppLog.h"
#include "platform/media/GrabVideoFrame.h"

#include <QMetaObject>
#include <QThread>

#include <chrono>

// One call handed to the user-interface thread. It outlives the thread object when Stop cancels
// it before it ran, so it holds nothing of that object but the call itself.
struct TPreviewLayersThread::TUiCall {
    // Pending leads to Running and then Done, or straight to Cancelled; the last two are final and
    // release wait.
    enum class TState { Pending, Running, Done, Cancelled };
    std::mutex Mutex;
    std::condition_variable Changed;
    TState State = TState::Pending;
    std::function<void()> Call;
    std::exception_ptr Error;

    void run() {
        {
            // Claims the call under the lock but runs it unlocked. A queued call that was
            // cancelled returns here without touching Call, whose captures may no longer exist.
            std::lock_guard lock(Mutex);
            if (State != TState::Pending)
                return;
            State = TState::Running;
        }
        try {
            Call();
        } catch (...) {
            // Stored before finish takes the lock, so the waiter sees it once wait returns.
            Error = std::current_exception();
        }
        // Frees the captures before the waiter wakes, since the queued event may hold this object
        // a little longer.
        Call = nullptr;
        finish(TState::Done);
    }
    void cancel() {
        std::lock_guard lock(Mutex);
        // A call already running is left to finish, so wait then still reports true.
        if (State == TState::Pending) {
            State = TState::Cancelled;
            Changed.notify_all();
        }
    }
    void finish(TState state) {
        std::lock_guard lock(Mutex);
        State = state;
        Changed.notify_all();
    }
    // True when it ran, false when cancelled.
    bool wait() {
        std::unique_lock lock(Mutex);
        Changed.wait(lock, [this] { return State == TState::Done || State == TState::Cancelled; });
        return State == TState::Done;
    }
};

namespace {

QImage fitInto(QImage picture, int size) {
    // Small pictures are never enlarged and a null one passes through. A 100 by 50 picture fitted
    // into 48 becomes 48 by 24.
    if (picture.isNull() || (picture.width() <= size && picture.height() <= size))
        return picture;
    return picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

TPreviewKind kindOf(const TLayer &layer) {
    if (dynamic_cast<const TZelLayerImage *>(&layer))
        return TPreviewKind::Picture;
    if (dynamic_cast<const TZelLayerVideo *>(&layer))
        return TPreviewKind::Video;
    if (dynamic_cast<const TZelLayerGIF *>(&layer))
        return TPreviewKind::GIF;
    return TPreviewKind::Other;
}

QImage pictureThumbnail(const std::string &text, int size) {
    TEffectsAndCropData data;
    data.LoadFromString(text);
    const std::vector<uint8_t> png = data.GetPngImage(size, false, GetLastPath());
    // Bytes that do not decode give a null image, which UpdatePreview treats as no thumbnail.
    return fitInto(QImage::fromData(png.data(), static_cast<int>(png.size()), "PNG"), size);
}

// Decoder 0: the one any thread may use.
QImage videoFrame(const std::string &file, int size) {
    QImage frame;
    int64_t duration = 0;
    if (!GrabVideoFrame(false, file, size, &frame, duration))
        return {};
    return frame;
}

} // namespace

TPreviewSources TPreviewSources::Defaults() {
    TPreviewSources sources;
    sources.VideoPath = [](const TLayer &layer) {
        // A layer that is no TLayerVideo makes this cast throw, and UpdateLayersList catches it.
        const auto &video = dynamic_cast<const TLayerVideo &>(layer);
        return TextureContainerGroups[kSlideEditorContext].getPath(video.mTextureId);
    };
    sources.PictureThumbnail = pictureThumbnail;
    sources.GrabVideoFrame = videoFrame;
    return sources;
}

TPreviewLayersThread::TPreviewLayersThread(TPreviewLayersHost *FormEditor, TPreviewSources Sources)
    : FFormEditor(FormEditor), FSources(std::move(Sources)),
      FUiContext(std::make_unique<QObject>()) {}

// The worker uses the members, and destroying a joinable std::thread ends the program, so it has
// to be joined first.
TPreviewLayersThread::~TPreviewLayersThread() { Stop(); }

void TPreviewLayersThread::Start() {
    if (FThread.joinable())
        return;
    {
        // Clears the flag of an earlier Stop before the thread exists; otherwise execute would
        // return at once.
        std::lock_guard lock(FMutex);
        FStopping = false;
    }
    FThread = std::thread([this] { execute(); });
}

void TPreviewLayersThread::Stop() {
    std::shared_ptr<TUiCall> pending;
    {
        // The flag is set and the pending call read under one lock, the same one synchronize uses
        // to check and publish. So either synchronize sees the flag and refuses, or Stop sees the
        // call and cancels it.
        std::lock_guard lock(FMutex);
        FStopping = true;
        pending = FPendingCall;
    }
    FWake.notify_all();
    if (pending)
        pending->cancel();
    if (FThread.joinable())
        FThread.join();
}

void TPreviewLayersThread::execute() {
    using namespace std::chrono_literals;
    for (;;) {
        {
            std::unique_lock lock(FMutex);
            if (FStopping)
                return;
        }
        // An exception leaving a thread function would end the program, so a failed pass is logged
        // and the next one tries again.
        try {
            RunPass();
        } catch (const std::exception &error) {
            AppLog().LogW(std::string("Layer thumbnails: a pass failed: ") + error.what());
        } catch (...) {
            AppLog().LogW("Layer thumbnails: a pass failed");
        }
        std::unique_lock lock(FMutex);
        // The pause counts from the end of a pass, so slow decoding never makes passes pile up.
        FWake.wait_for(lock, 500ms, [this] { return FStopping; });
    }
}

void TPreviewLayersThread::RunPass() {
    // False means the worker is stopping, so the pass ends without being counted.
    if (!synchronize([this] { UpdateLayersList(); }))
        return;
    bool changed = false;
    // UpdatePreview stands left of the "or" so that it runs for every entry; the other way round,
    // the first change would skip the rest.
    for (auto it = FListLayers.rbegin(); it != FListLayers.rend(); ++it)
        changed = UpdatePreview(**it) || changed;
    if (changed)
        synchronize([this] {
            if (FFormEditor)
                FFormEditor->RepaintLayersList();
        });
    ++FPasses;
}

bool TPreviewLayersThread::synchronize(const std::function<void()> &call) {
    // Waiting here for a call queued to this same thread would block forever, so it runs directly.
    if (QThread::currentThread() == FUiContext->thread()) {
        call();
        return true;
    }
    auto task = std::make_shared<TUiCall>();
    task->Call = call;
    {
        std::lock_guard lock(FMutex);
        if (FStopping)
            return false;
        FPendingCall = task;
    }
    // The lambda shares ownership of the task, so the event can still arrive after a cancelled
    // wait has returned.
    QMetaObject::invokeMethod(
        FUiContext.get(), [task] { task->run(); }, Qt::QueuedConnection);
    const bool ran = task->wait();
    {
        std::lock_guard lock(FMutex);
        FPendingCall.reset();
    }
    // Passes a failure of the call on to the worker, where execute logs it.
    if (task->Error)
        std::rethrow_exception(task->Error);
    return ran;
}

void TPreviewLayersThread::UpdateLayersList() {
    TSlide *slide = FFormEditor ? FFormEditor->GetCurrentSlide() : nullptr;
    if (slide == nullptr)
        return;
    std::vector<std::unique_ptr<TPreviewLayerInfo>> built;
    try {
        for (int i = 0; i < slide->Count(); ++i) {
            TLayer *layer = slide->GetItems(i);
            // An entry is matched by layer address and keeps its thumbnail. Entries already moved
            // out leave null pointers behind, hence the test for null.
            auto old =
                std::find_if(FListLayers.begin(), FListLayers.end(),
                             [layer](const auto &entry) { return entry && entry->Layer == layer; });
            if (old != FListLayers.end()) {
                built.push_back(std::move(*old));
                updateLayerData(*built.back());
                continue;
            }
            auto entry = std::make_unique<TPreviewLayerInfo>(layer);
            entry->Kind = kindOf(*layer);
            // Clips and GIFs register their texture while the layer is made: read it a pass later.
            if (entry->Kind == TPreviewKind::Picture)
                updateLayerData(*entry);
            built.push_back(std::move(entry));
        }
    } catch (const std::exception &error) {
        AppLog().LogW(std::string("Layer thumbnails: a layer could not be read: ") + error.what());
    }
    // Runs after a failure too, because the old list now has null gaps. Entries of layers that
    // left the slide are destroyed here.
    FListLayers = std::move(built);
}

void TPreviewLayersThread::updateLayerData(TPreviewLayerInfo &entry) {
    entry.Kind = kindOf(*entry.Layer);
    switch (entry.Kind) {
    case TPreviewKind::Picture:
        // The saved description doubles as the change key: when its text differs, the thumbnail is
        // made again.
        entry.LayerData =
            dynamic_cast<const TZelLayerImage &>(*entry.Layer).EffectsAndCropData.SaveToString();
        break;
    case TPreviewKind::Video:
    case TPreviewKind::GIF:
        entry.LayerData = FSources.VideoPath(*entry.Layer);
        break;
    // LayerData of a new entry stays empty, which makes UpdatePreview skip it.
    case TPreviewKind::Other:
        break;
    }
}

bool TPreviewLayersThread::UpdatePreview(TPreviewLayerInfo &Entry) {
    if (Entry.Layer == nullptr || Entry.LayerData.empty() || Entry.LayerData == Entry.LastLayerData)
        return false;
    // A busy entry keeps its old LastLayerData, so the next pass tries again.
    if (!Entry.TryTake())
        return false;
    // Gives the flag back on every way out, including an exception from a source; a flag left set
    // would block the entry for good.
    struct TGiveBack {
        TPreviewLayerInfo &entry;
        ~TGiveBack() { entry.Give(); }
    } giveBack{Entry};
    const int size = TPreviewSources::ThumbnailSize;
    Entry.Preview.reset();
    // Recorded before decoding, so a source that fails is not decoded again in each pass, only
    // after it changes.
    Entry.LastLayerData = Entry.LayerData;
    QImage thumbnail;
    switch (Entry.Kind) {
    case TPreviewKind::Picture:
        thumbnail = FSources.PictureThumbnail(Entry.LayerData, size);
        break;
    case TPreviewKind::GIF: {
        // PictureThumbnail expects a description, so the GIF's file name is wrapped in one.
        TEffectsAndCropData gif;
        gif.FileName = Entry.LayerData;
        thumbnail = FSources.PictureThumbnail(gif.SaveToString(), size);
        break;
    }
    case TPreviewKind::Video:
        thumbnail = fitInto(FSources.GrabVideoFrame(Entry.LayerData, size), size);
        break;
    case TPreviewKind::Other:
        return false;
    }
    if (thumbnail.isNull())
        return false;
    Entry.Preview = std::make_unique<QImage>(std::move(thumbnail));
    return true;
}

bool TPreviewLayersThread::DrawPreview(QPainter &Canvas, const QRect &DstRect,
                                       const TLayer *Layer) {
    auto found = std::find_if(FListLayers.begin(), FListLayers.end(),
                              [Layer](const auto &entry) { return entry->Layer == Layer; });
    if (found == FListLayers.end())
        return false;
    TPreviewLayerInfo &entry = **found;
    // Does not wait for the worker: painting goes on without this thumbnail while it is being
    // made.
    if (!entry.TryTake())
        return false;
    bool drawn = false;
    if (entry.Preview) {
        const QImage &picture = *entry.Preview;
        // Half of the spare space goes on each side: a 48 by 24 picture in a 60 by 48 rectangle is
        // drawn 6 right and 12 down from its corner.
        Canvas.drawImage(QPoint(DstRect.left() + (DstRect.width() - picture.width()) / 2,
                                DstRect.top() + (DstRect.height() - picture.height()) / 2),
                         picture);
        drawn = true;
    }
    entry.Give();
    return drawn;
}
