#pragma once
// The video sources behind video textures: one for clips in the player, one for clips while the
// video maker exports (UseFFMpegVideo) and one for animated pictures (GIF files, group kind 2).
// All three run over the one libav decode core of platform/media and are always present. Each
// keeps one decoder per (video id, group key, render context) and hands its frames to the
// callback given at creation. In the export a decoder shows the frame at a position before
// runGraph or pauseGraph returns, so that every exported frame holds the clip's frame of its time.
//
// Threads: every member may run on any thread; a source's own lock guards its decoder list and
// is never held while a decoder is called or destroyed. The callback runs on the decoder's thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

namespace platform::media {
class VideoDecoder;
}

// Clips go to the export's source while set; the video maker sets it while exporting.
extern std::atomic<bool> UseFFMpegVideo;

// Frame layouts handed to the callback.
enum TVideoFrameType : int {
    vftYuy2 = 16, // packed YUV 4:2:2: per pixel pair Y0, U, Y1, V
    vftBgr = 24,  // blue, green, red
    vftBgra = 32, // blue, green, red, alpha
};
// (id, group, context, data, width, height, type); rows are width x bytes per pixel, unpadded.
using TVideoFrameCallback =
    std::function<int(uint32_t, uint32_t, int, const uint8_t *, int, int, int)>;

// What a clip's probe answers.
struct TVideoSize {
    int width = 0, height = 0;
    double duration = 0; // seconds
    bool hasSound = false;
};

class TVideoSource {
public:
    explicit TVideoSource(std::string aName) : mName(std::move(aName)) {}
    ~TVideoSource();
    TVideoSource(const TVideoSource &) = delete;
    TVideoSource &operator=(const TVideoSource &) = delete;

    const std::string &name() const { return mName; }
    bool isLoaded() const { return true; }
    // True only when a new decoder entry was made.
    bool createGraphBuilder(uint32_t aId, uint32_t aGroup, int aContext,
                            TVideoFrameCallback aCallback);
    void destroyGraphBuilder(uint32_t aId, uint32_t aGroup, int aContext);
    // Opens the file for the decoder; False (the error is logged once per file) when it cannot.
    bool initTextureRenderer(uint32_t aId, uint32_t aGroup, int aContext, const std::string &aPath,
                             bool aSound);
    void runGraph(uint32_t aId, uint32_t aGroup, int aContext, double aPosition, bool aSound);
    void pauseGraph(uint32_t aId, uint32_t aGroup, int aContext, double aPosition);
    void stop(uint32_t aId, uint32_t aGroup, int aContext);
    bool getVideoSize(const std::string &aPath, TVideoSize &outSize);
    int decoderCount();

private:
    struct Graph;
    using Key = std::tuple<uint32_t, uint32_t, int>;
    std::shared_ptr<Graph> find(uint32_t aId, uint32_t aGroup, int aContext);

    std::string mName;
    std::mutex mCS;
    std::map<Key, std::shared_ptr<Graph>> mGraphs;
};

// The source of a video group: kind 2 the animated-picture one, else the export's while
// UseFFMpegVideo is set, else the player's.
TVideoSource &VideoSourceOf(uint32_t aGroup);
// The size probe of a new clip or GIF (the same core answers for every source).
bool ProbeVideoSize(const std::string &aPath, bool aAnimated, TVideoSize &outSize);

void RunVideoGraph(uint32_t aId, uint32_t aGroup, int aContext, double aPosition, bool aSound);
// Shows the frame at aPosition and holds it.
void PauseVideoGraph(uint32_t aId, uint32_t aGroup, int aContext, double aPosition);
// Stops the player's decoder; the export's decoders only move when asked to.
void StopVideoGraph(uint32_t aId, uint32_t aGroup, int aContext);

// A clip or animation drawn in render context aContext before the context had a frame of it (a
// blank quad): noted by the drawing, counted since the last take. Render thread of the context.
void NoteClipWithoutFrame(int aContext);
int TakeClipsWithoutFrame(int aContext);

// Logs a clip that cannot be opened or decoded, once per file and message.
void ReportVideoFailure(const std::string &aPath, const std::string &aMessage);
// Ends the decoder of the id in whichever source holds it.
void DestroyVideoGraph(uint32_t aId, uint32_t aGroup, int aContext);
