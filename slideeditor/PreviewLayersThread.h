#pragma once
// The 48-pixel thumbnails of the slide editor's layer list, made on a background thread: one
// entry per layer of the edited slide, rebuilt only when the layer's source (its picture
// description, or the file of its clip or GIF) changed.
//
// Threads: the constructor, Start, Stop, the destructor, DrawPreview and the host's calls run on
// the user-interface thread. The worker runs UpdatePreview on its own thread and reaches the
// user-interface thread only through blocking calls (UpdateLayersList, RepaintLayersList) that
// Stop cancels, so stopping never waits on a call the user-interface thread cannot run. The
// entry list is replaced only inside such a call, while the worker waits. Painter and worker
// share an entry's thumbnail only through its busy flag.

#include <QImage>
#include <QObject>
#include <QPainter>
#include <QRect>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TLayer;
class TSlide;

// The slide editor as the thread sees it. User-interface thread.
class TPreviewLayersHost {
public:
    virtual ~TPreviewLayersHost() = default;
    // The slide being edited, or nullptr.
    virtual TSlide *GetCurrentSlide() = 0;
    virtual void RepaintLayersList() = 0;
};

enum class TPreviewKind { Other, Picture, Video, GIF };

struct TPreviewLayerInfo {
    explicit TPreviewLayerInfo(TLayer *layer) : Layer(layer) {}

    // Takes the busy flag in one step; false when the other thread holds it.
    bool TryTake() {
        int idle = 0;
        return WaitLoadPreview.compare_exchange_strong(idle, 1);
    }
    void Give() { WaitLoadPreview.store(0); }

    TLayer *Layer;                           // not owned
    TPreviewKind Kind = TPreviewKind::Other; // set with LayerData
    std::string LayerData;                   // the layer's current source text
    std::string LastLayerData;               // the source the thumbnail was made from
    std::unique_ptr<QImage> Preview;         // null while there is none
    std::atomic<int> WaitLoadPreview{0};     // 1 while the thumbnail is made or drawn
};

// Where the thumbnails come from; the defaults decode with the layers' own routines. Tests and
// hosts without a decoder fill them with their own.
struct TPreviewSources {
    static constexpr int ThumbnailSize = 48;
    // The clip or GIF file of a video layer's texture (the slide editor's texture cache).
    std::function<std::string(const TLayer &)> VideoPath;
    // A picture description's processed picture fitted into Size pixels; null on failure.
    std::function<QImage(const std::string &EffectsAndCropText, int Size)> PictureThumbnail;
    // The frame at one twentieth of a clip fitted into Size pixels; null on failure.
    std::function<QImage(const std::string &FileName, int Size)> GrabVideoFrame;

    static TPreviewSources Defaults();
};

class TPreviewLayersThread {
public:
    // The worker does not run until Start.
    TPreviewLayersThread(TPreviewLayersHost *FormEditor, TPreviewSources Sources);
    ~TPreviewLayersThread();
    TPreviewLayersThread(const TPreviewLayersThread &) = delete;
    TPreviewLayersThread &operator=(const TPreviewLayersThread &) = delete;

    void Start();
    // Ends the worker: its wait ends at once, a user-interface call it waits for is cancelled.
    void Stop();

    // One pass of the worker's loop, for a host or test that drives it while the worker does not
    // run; on the user-interface thread its calls run directly.
    void RunPass();

    // Draws the layer's thumbnail centred in DstRect; false when the layer has no entry, the
    // entry is busy or has no thumbnail yet.
    bool DrawPreview(QPainter &Canvas, const QRect &DstRect, const TLayer *Layer);

    // Worker thread (or a test): rebuilds one entry's thumbnail when its source changed; true
    // when a new one was made.
    bool UpdatePreview(TPreviewLayerInfo &Entry);

    const std::vector<std::unique_ptr<TPreviewLayerInfo>> &ListLayers() const {
        return FListLayers;
    }
    // Passes the worker has finished.
    int Passes() const { return FPasses.load(); }

private:
    // User-interface thread, only inside a pass: rebuilds the entry list from the current slide.
    void UpdateLayersList();
    void execute();
    void updateLayerData(TPreviewLayerInfo &entry);
    // Runs call on the user-interface thread and waits for it; false when Stop cancelled it.
    bool synchronize(const std::function<void()> &call);

    struct TUiCall;
    TPreviewLayersHost *FFormEditor;
    TPreviewSources FSources;
    std::vector<std::unique_ptr<TPreviewLayerInfo>> FListLayers;
    std::unique_ptr<QObject> FUiContext; // lives on the user-interface thread
    std::thread FThread;
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FStopping = false;
    std::shared_ptr<TUiCall> FPendingCall; // guarded by FMutex
    std::atomic<int> FPasses{0};
};
