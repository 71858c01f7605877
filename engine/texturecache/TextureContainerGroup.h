#pragma once
// The texture cache of one render context. A layer asks for a texture by source key (a picture
// file path, or a key a layer description draws) and gets a TID at once; the shared load thread
// decodes one picture per cache at a time into a CPU mip chain, and the render thread uploads it.
// Textures are counted per context and their places are reused by later pictures of the group.
//
// Threads: loadTexture, AddRef, Release, getPath, isReleased, ReleaseAll, canBind and the two
// waker setters may run on any thread; load, wasLoad, bind, getTexture, read, update, Frame and
// releaseAllThisThread run on the render thread owning the context; readImageThread runs on the
// load thread. The units carved out of it carry their own lists: TextureKeys.h (a provider's draw
// runs on the load thread), PictureFiles.h, PathRegistry.h and LoadThread.h.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/base/RenderContextIds.h"
#include "engine/base/Vectors.h"
#include "engine/gpu/FrameRenderer.h"
#include "engine/gpu/Texture.h"
#include "engine/texturecache/Image.h"
#include "engine/texturecache/PathRegistry.h"
#include "platform/bitmap32/Bitmap32.h"
// Not needed by the cache itself; included so that its callers keep one include.
#include "engine/texturecache/LoadThread.h"
#include "engine/texturecache/PictureFiles.h"
#include "engine/texturecache/TextureKeys.h"

// TextureQuality of the export: 0, 1 (default) or 2.
extern std::atomic<int> TextureQuality;
// The folder of the current project, tried in front of a picture path that is missing alone. Any
// thread; shared by every render context and kept with them (engine/RenderContext.cpp).
void SetLastPath(const std::string &aPath);
std::string GetLastPath();
// "NoImage.jpg" among the program's resources.
std::string NoImagePath();

// True when the file exists and starts with "GIF" (animated or not).
bool IsAnimatedFile(const std::string &aPath);

// A video texture's frame size (0 x 0 asks the cache to probe the clip), its power-of-two
// texture, and what the probe told of the clip.
struct TVideoTextureSize {
    int width = 0, height = 0;
    int width2 = 0, height2 = 0;
    double length = 0; // seconds
    bool sound = false;
};

// Packed YUV 4:2:2 rows (Y0, U, Y1, V) as blue, green, red (video-range BT.601, single precision,
// truncated); an odd last pixel is left as it is.
void ConvertYuy2ToBgr(const uint8_t *aSource, int aWidth, int aHeight, uint8_t *aTarget,
                      size_t aTargetStride);

// The size of a requested picture (within the size limit) and of the power-of-two texture
// holding it; left as it was when the request gets no id.
struct TTextureSize {
    int width = 0, height = 0;
    int width2 = 0, height2 = 0;
};

class TTextureContainerGroup {
public:
    // Failed decodes of one source before it shows the placeholder.
    static constexpr int MaxDecodeAttempts = 3;

    // ShowAspect tells the proportions of the show the context draws (16:9 when not given); it
    // is asked on the threads that probe and draw keys.
    explicit TTextureContainerGroup(int aGpuNum, std::function<double()> ShowAspect = {});
    ~TTextureContainerGroup();
    TTextureContainerGroup(const TTextureContainerGroup &) = delete;
    TTextureContainerGroup &operator=(const TTextureContainerGroup &) = delete;

    void Init(bool IsVideoMode);
    uint32_t GetMaxTextureSize() const { return mMaxTextureSize; }
    bool isVideoMode() const { return mIsVideoMode; }

    // The picture's own format stands unless aFormat.format is GL_ALPHA, GL_BGR or GL_BGRA;
    // aFormat.transparent can only add transparency.
    TID loadTexture(const std::string &aPath, const TTextureFormat &aFormat, TTextureSize &outSize);
    std::string getPath(const TID &aID) { return mPathContainer.getPath(aID); }
    bool isReleased(const TID &aID) { return mPathContainer.isRelease(aID); }
    int32_t refCount(const TID &aID) { return mPathContainer.refCount(aID); }
    void AddRef(const TID &aID);
    void Release(const TID &aID);

    // True when the id's texture is resident (or, in context 0, nobody holds it); otherwise
    // places the picture the load thread has decoded, if any, and asks it for the next one.
    bool load(const TID &aID, int aGpuNum);
    bool wasLoad(const TID &aID);
    bool bind(const TID &aID);
    TTexture *getTexture(const TID &aID);
    void read(const TID &aID, std::vector<uint8_t> &data);
    void update(const TID &aID, std::span<const uint8_t> data);

    // Video textures: each cache keeps up to MaxVideoSlots slots, each tying one video id to its
    // decoder and the last frame it delivered. loadVideoTexture and destroyVideoThread may run
    // on any thread; loadVideo on the render thread; runVideoThread on the render thread or in
    // layer code; releaseAllVideo on any thread but the render thread (it waits for Frame);
    // onVideoFrame on a decoder's thread. Decoders are never ended under the cache lock, which
    // their frame hand-over takes.
    static constexpr int MaxVideoSlots = 16;
    static constexpr uint32_t FreeVideoSlot = 0xFFFF;
    // aFormat.format and aFormat.transparent are not used: clips are BGR, GIFs BGRA.
    TID loadVideoTexture(const std::string &aPath, const TTextureFormat &aFormat,
                         TVideoTextureSize &ioSize);
    bool loadVideo(const TID &aID, int aGpuNum);
    void runVideoThread(uint32_t aImageID, uint32_t aImageGroup);
    void destroyVideoThread(uint32_t aImageID, uint32_t aImageGroup);
    [[nodiscard]] bool releaseAllVideo(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // One decoded frame for every slot of the id; frames that do not fit the slot are dropped.
    int onVideoFrame(uint32_t aId, uint32_t aGroup, const uint8_t *aData, int aWidth, int aHeight,
                     int aType);
    int videoSlotsInUse() const { return mNumVideoToUpdate.load(); }
    // How many frames the decoders have delivered so far: a paused player draws once more when
    // one came after its picture.
    uint64_t videoFramesDelivered() const { return mVideoFramesDelivered.load(); }
    // How many decoded pictures the render thread has taken (or dropped) so far: a frame waiting
    // for many large pictures is still getting them.
    uint64_t picturesPlaced() const { return mPicturesPlaced.load(); }

    void Frame();
    // Drops every texture and waits for the render thread's Frame. False (and a log entry) when
    // it does not answer in time.
    [[nodiscard]] bool ReleaseAll(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    void canBind();
    void releaseAllThisThread();

    // Decodes the requested picture; False when there was nothing to do.
    bool readImageThread();
    std::optional<TBitmap32> readBitmapFromPath(std::string &path);
    TFrameRendererContainer &GetFrameRenderer() { return mFrameRenderer; }
    // Every source file a texture was requested from, in its own case, each once.
    std::vector<std::string> GetPathList();
    // Replaces the list with the files the show uses now (the show container's UpdatePathList).
    void SetPathList(std::vector<std::string> aPaths);

    // Wakes the load thread when a picture is requested.
    void setLoadThreadWaker(std::function<void()> waker);
    // Wakes this context's render thread when a release waits for it: a paused thread answers at
    // once instead of at its next pass.
    void setRenderThreadWaker(std::function<void()> waker);

    // The group key: texture size, bytes per texel, format and kind (0 a picture) in 32 bits;
    // 0xFFFFFFFF for a combination it cannot hold.
    static uint32_t createGroup(uint32_t aWidth, uint32_t aHeight, uint32_t aColorNum,
                                const TTextureFormat &aFormat, uint32_t aVideoOrImage);
    static uint32_t getWidth(uint32_t aGroup) { return 1u << (aGroup & 15); }
    static uint32_t getHeight(uint32_t aGroup) { return 1u << ((aGroup >> 4) & 15); }
    static uint32_t getColorNum(uint32_t aGroup) { return ((aGroup >> 8) & 3) + 1; }
    static int getMinFilter(uint32_t aGroup);
    static int getMagFilter(uint32_t aGroup);
    static int getWrap(uint32_t aGroup);
    static int getBytesType(uint32_t aGroup);
    static int getFormat(uint32_t aGroup);
    static bool getTransparent(uint32_t aGroup) { return (aGroup >> 24) & 1; }
    static uint32_t getAlias(uint32_t aGroup) { return (aGroup >> 26) & 1; }
    static uint32_t getKind(uint32_t aGroup) { return (aGroup >> 28) & 3; }
    static bool isImage(uint32_t aGroup) { return getKind(aGroup) == 0; }
    static TTextureFormat getTextureFormat(uint32_t aGroup);

    const int mThisGpuNum;

private:
    // The one picture in flight between the render thread and the load thread.
    enum class DecodeState : int32_t {
        Idle,      // the render thread may request a picture
        Requested, // mDecodeId and mDecodeGroup name it; the load thread decodes it
        Decoded,   // mDecoded holds it; the render thread uploads it
    };
    // What placeDecoded did with the decoded picture.
    enum class Placed {
        Nothing, // none was waiting, or it waits for another try: load goes on to request
        Taken,   // uploaded (or given up when no texture can take it): load answers False
        Dropped, // nobody shows it in the player, or its group exceeds the size: load answers True
    };

    // The render thread's half: the decoded picture into a free place of its group or a new
    // texture, then a request for aID.
    Placed placeDecoded(int aGpuNum);
    void requestDecode(const TID &aID);
    // The load thread's half: the picture into mDecoded, laid out for its group. lasting tells
    // a failure that another attempt would repeat (the file's content or size).
    std::optional<TBitmap32> decodeSlot(const TID &aID, bool &lasting);
    void fillSlot(const TBitmap32 &bitmap, uint32_t aGroup);

    enum class VideoState : int32_t {
        Idle,         // the decoder may be asked for a frame
        Asked,        // the decoder runs; its next frame is taken
        FrameWaiting, // mVideoImage holds a frame for the render thread to upload
    };
    // The slot of the id: its own, else a free one, else a new one; -1 with every slot taken.
    int takeVideoSlot(uint32_t aId, uint32_t aGroup);
    void uploadVideoFrame(const TID &aID, int aSlot);
    void fillVideoSlot(int aSlot, const uint8_t *aData, int aWidth, int aHeight, int aType);
    void showVideoPlaceholder(uint32_t aId, uint32_t aGroup);
    void endAllVideo();

    TTextureContainer *findContainer(uint32_t aGroup);
    // In video mode, the place of a picture no frame has asked for since the pass before last:
    // the export goes through the show once, so a new picture takes it instead of fresh memory,
    // whose page faults cost more than the picture's decode. -1 when none.
    int findUnusedPlace(const TTextureContainer &aContainer) const;
    TTexture *markUsed(TTexture *aTexture);
    TTextureContainer &ensureContainer(uint32_t aGroup);
    TTexture *findResident(const TID &aID);
    void notePath(const std::string &aFile);
    TTextureKeyContext keyContext() const;

    std::mutex mCS; // held by registration and by the load thread for a whole decode
    std::mutex mContainersCS;
    std::vector<std::unique_ptr<TTextureContainer>> mContainers;
    TImage mDecoded;
    std::atomic<int32_t> mDecodeId{0};
    std::atomic<uint32_t> mDecodeGroup{0};
    std::atomic<DecodeState> mDecodeState{DecodeState::Idle};
    TPathContainerGroup mPathContainer;
    std::atomic<int32_t> mReleaseAll{0};
    std::atomic<int32_t> mReleaseAllIsDone{0};
    std::mutex mReleaseCS;
    std::condition_variable mReleaseDone;
    std::atomic<uint32_t> mMaxTextureSize{0};
    int32_t mMaxTextureSizeGpu = 0;
    TFrameRendererContainer mFrameRenderer;
    uint64_t mPass = 1; // render thread: Frame calls so far
    std::atomic<bool> mIsVideoMode{true};
    const std::function<double()> mShowAspect;
    std::mutex mPathListCS;
    std::vector<std::string> PathList;
    std::unordered_set<std::string> mPathListIndex; // PathList's names, so a show's load is linear
    std::array<TImage, MaxVideoSlots> mVideoImage;
    std::array<std::atomic<uint32_t>, MaxVideoSlots> mVideoId, mVideoGroup;
    std::array<std::atomic<VideoState>, MaxVideoSlots> mVideoState;
    std::atomic<int32_t> mNumVideoToUpdate{0};
    std::atomic<uint64_t> mVideoFramesDelivered{0};
    std::atomic<uint64_t> mPicturesPlaced{0};
    std::mutex mVideoSlotsCS; // taking and freeing slots
    std::mutex mVideoFailedCS;
    std::vector<std::pair<uint32_t, uint32_t>> mVideoFailed; // (id, group) that cannot decode
    struct VideoFrameSize {
        uint32_t id, group;
        int width, height;
    };
    std::vector<VideoFrameSize> mVideoSizes; // as registered, for the placeholder
    std::mutex mWakerCS;
    std::function<void()> mWaker;
    std::function<void()> mRenderWaker; // guarded by mWakerCS
    void wakeRenderThread();
};

// The texture cache of each render context: TextureContainerGroups[kPlayerContext]. The caches are
// members of the contexts; the view is defined with them (engine/RenderContext.cpp).
extern const TContextView<TTextureContainerGroup> TextureContainerGroups;

// Layers ask both contexts' caches for a texture and keep the player's id; this does that
// and checks that the caches agree.
TID LoadTextureInBothCaches(const std::string &aPath, const TTextureFormat &aFormat,
                            TTextureSize &outSize);
