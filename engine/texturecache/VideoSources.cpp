/*
 * Keeps the decoders of video textures, keyed by texture id, group and render context, in three
 * sources: player clips, export clips and animated pictures. createGraphBuilder must come first
 * and stores the frame callback; initTextureRenderer then attaches a decoder that feeds it, and
 * until that succeeds run, pause and stop do nothing. The free functions choose the source from
 * the group's kind and UseFFMpegVideo. The list's lock covers the map alone, while each graph's
 * own lock covers calls into its decoder.
 */
#include "engine/texturecache/VideoSources.h"

#include <array>
#include <set>

#include "core/AppLog.h"
#include "engine/base/RenderContextIds.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "platform/media/MediaError.h"
#include "platform/media/VideoDecoder.h"

// Read anew on each call, both to choose a clip's source and to make its decoder stepped. A graph
// stays in the source it was created in, whatever the flag becomes later.
std::atomic<bool> UseFFMpegVideo{false};

namespace media = platform::media;

// Shared so that a thread which found the graph can finish with it after it has left the map. The
// callback is set before the graph can be found and does not change, so it is read without cs.
struct TVideoSource::Graph {
    TVideoFrameCallback callback;
    std::unique_ptr<media::VideoDecoder> decoder;
    std::mutex cs; // guards decoder against init and destroy
};

TVideoSource::~TVideoSource() {
    // Declared outside the block so that the graphs, and the decoders they own, are released after
    // mCS is unlocked.
    std::map<Key, std::shared_ptr<Graph>> graphs;
    {
        std::lock_guard lock(mCS);
        graphs.swap(mGraphs);
    }
}

std::shared_ptr<TVideoSource::Graph> TVideoSource::find(uint32_t aId, uint32_t aGroup,
                                                        int aContext) {
    std::lock_guard lock(mCS);
    auto it = mGraphs.find({aId, aGroup, aContext});
    return it == mGraphs.end() ? nullptr : it->second;
}

bool TVideoSource::createGraphBuilder(uint32_t aId, uint32_t aGroup, int aContext,
                                      TVideoFrameCallback aCallback) {
    std::lock_guard lock(mCS);
    auto [it, created] = mGraphs.try_emplace({aId, aGroup, aContext});
    // An existing graph keeps its callback and decoder; false tells the caller that the new
    // callback was not taken.
    if (created) {
        it->second = std::make_shared<Graph>();
        it->second->callback = std::move(aCallback);
    }
    return created;
}

void TVideoSource::destroyGraphBuilder(uint32_t aId, uint32_t aGroup, int aContext) {
    std::shared_ptr<Graph> graph;
    {
        std::lock_guard lock(mCS);
        auto it = mGraphs.find({aId, aGroup, aContext});
        if (it == mGraphs.end())
            return;
        graph = std::move(it->second);
        mGraphs.erase(it);
    }
    // Ends the decoder's thread here, outside the list's lock.
    std::lock_guard lock(graph->cs);
    // Waits for a call in progress on this decoder; a later run, pause or stop on a graph already
    // found sees null and does nothing. Frames arrive on the decoder's thread, so the caller must
    // not hold a lock the callback takes.
    graph->decoder.reset();
}

bool TVideoSource::initTextureRenderer(uint32_t aId, uint32_t aGroup, int aContext,
                                       const std::string &aPath, bool /*aSound*/) {
    std::shared_ptr<Graph> graph = find(aId, aGroup, aContext);
    if (!graph)
        return false;
    const bool animated = TTextureContainerGroup::getKind(aGroup) == 2;
    media::VideoDecoderOptions options{.fileName = aPath,
                                       .pixels = animated ? media::VideoPixels::Bgra32
                                                          : media::VideoPixels::Bgr24,
                                       .stepped = UseFFMpegVideo.load()};
    try {
        const media::VideoProbe probe = media::probeVideo(aPath);
        options.width = probe.width;
        options.height = probe.height;
        // The sink holds copies of the callback and the key, not the graph, so a decoder does not
        // keep its own owner alive.
        TVideoFrameCallback callback = graph->callback;
        auto sink = [=](const media::VideoFrameView &frame) {
            callback(aId, aGroup, aContext, frame.data, frame.width, frame.height,
                     frame.bytesPerPixel == 4 ? vftBgra : vftBgr);
        };
        // Built before cs is taken, so opening a clip does not block calls on the graph. If it
        // throws, the graph stays listed without a decoder until destroyGraphBuilder removes it.
        auto decoder = std::make_unique<media::VideoDecoder>(std::move(options), std::move(sink));
        std::lock_guard lock(graph->cs);
        graph->decoder = std::move(decoder);
        return true;
    } catch (const std::exception &e) {
        ReportVideoFailure(aPath, e.what());
        return false;
    }
}

void TVideoSource::runGraph(uint32_t aId, uint32_t aGroup, int aContext, double aPosition,
                            bool /*aSound*/) {
    if (std::shared_ptr<Graph> graph = find(aId, aGroup, aContext)) {
        std::lock_guard lock(graph->cs);
        if (graph->decoder)
            graph->decoder->play(aPosition);
    }
}

void TVideoSource::pauseGraph(uint32_t aId, uint32_t aGroup, int aContext, double aPosition) {
    if (std::shared_ptr<Graph> graph = find(aId, aGroup, aContext)) {
        std::lock_guard lock(graph->cs);
        if (graph->decoder)
            graph->decoder->pauseAt(aPosition);
    }
}

void TVideoSource::stop(uint32_t aId, uint32_t aGroup, int aContext) {
    if (std::shared_ptr<Graph> graph = find(aId, aGroup, aContext)) {
        std::lock_guard lock(graph->cs);
        if (graph->decoder)
            graph->decoder->stop();
    }
}

bool TVideoSource::getVideoSize(const std::string &aPath, TVideoSize &outSize) {
    try {
        const media::VideoProbe probe = media::probeVideo(aPath);
        // Reached only after a successful probe, so a failure leaves outSize as it was.
        outSize = {probe.width, probe.height, probe.durationSeconds, probe.hasSound};
        return true;
    } catch (const std::exception &e) {
        ReportVideoFailure(aPath, e.what());
        return false;
    }
}

int TVideoSource::decoderCount() {
    std::lock_guard lock(mCS);
    // Graphs whose decoder failed to open are counted too.
    return int(mGraphs.size());
}

namespace {

TVideoSource &PlayerClipSource() {
    static TVideoSource source("clip player");
    return source;
}
TVideoSource &ExportClipSource() {
    static TVideoSource source("clip export");
    return source;
}
TVideoSource &AnimatedPictureSource() {
    static TVideoSource source("animated picture");
    return source;
}

} // namespace

TVideoSource &VideoSourceOf(uint32_t aGroup) {
    // The kind sits in bits 28 and 29, so 0x20000000 gives 2, an animated picture, whatever the
    // flag says.
    if (TTextureContainerGroup::getKind(aGroup) == 2)
        return AnimatedPictureSource();
    return UseFFMpegVideo.load() ? ExportClipSource() : PlayerClipSource();
}

bool ProbeVideoSize(const std::string &aPath, bool aAnimated, TVideoSize &outSize) {
    TVideoSource &source = aAnimated ? AnimatedPictureSource() : ExportClipSource();
    // The player's source must be there for the probe to count; it always is here.
    return PlayerClipSource().isLoaded() && source.getVideoSize(aPath, outSize);
}

void RunVideoGraph(uint32_t aId, uint32_t aGroup, int aContext, double aPosition, bool aSound) {
    VideoSourceOf(aGroup).runGraph(aId, aGroup, aContext, aPosition, aSound);
}

void PauseVideoGraph(uint32_t aId, uint32_t aGroup, int aContext, double aPosition) {
    VideoSourceOf(aGroup).pauseGraph(aId, aGroup, aContext, aPosition);
}

void StopVideoGraph(uint32_t aId, uint32_t aGroup, int aContext) {
    if (!UseFFMpegVideo.load())
        PlayerClipSource().stop(aId, aGroup, aContext);
}

namespace {

std::array<std::atomic<int>, kRenderContextCount> clipsWithoutFrame{};

} // namespace

void NoteClipWithoutFrame(int aContext) {
    if (IsRenderContext(aContext))
        clipsWithoutFrame[size_t(aContext)].fetch_add(1);
}

int TakeClipsWithoutFrame(int aContext) {
    // Reading and zeroing in one step loses no note from another thread: after three notes this
    // gives 3, then 0.
    return IsRenderContext(aContext) ? clipsWithoutFrame[size_t(aContext)].exchange(0) : 0;
}

void ReportVideoFailure(const std::string &aPath, const std::string &aMessage) {
    static std::mutex cs;
    static std::set<std::string> reported;
    {
        std::lock_guard lock(cs);
        // The line break keeps path and message apart, so "a" with "bc" and "ab" with "c" stay two
        // entries. A repeated pair is logged once per program run.
        if (!reported.insert(aPath + '\n' + aMessage).second)
            return;
    }
    AppLog().LogW("Video clip cannot be shown; showing the placeholder: " + aMessage);
}

void DestroyVideoGraph(uint32_t aId, uint32_t aGroup, int aContext) {
    // UseFFMpegVideo may have changed since the decoder was made.
    for (TVideoSource *source :
         {&PlayerClipSource(), &ExportClipSource(), &AnimatedPictureSource()})
        source->destroyGraphBuilder(aId, aGroup, aContext);
}
