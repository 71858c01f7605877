#pragma once
// The texture cache of one render context. A layer asks for a texture by source key (a picture
// file path, or a key a layer description draws) and gets a TID at once; the shared load thread
// decodes one picture per cache at a time into a CPU mip chain, and the render thread uploads it.
// Textures are counted per context and their places are reused by later pictures of the group.
//
// Threads: loadTexture, AddRef, Release, getPath, isReleased, ReleaseAll and canBind may run on
// any thread; load, wasLoad, bind, getTexture, read, update, Frame and releaseAllThisThread run
// on the render thread owning the context; readImageThread runs on the load thread.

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
#include <thread>
#include <vector>

#include "engine/base/RenderContextIds.h"
#include "engine/gpu/FrameRenderer.h"
#include "engine/texturecache/Image.h"
#include "engine/gpu/Texture.h"
#include "engine/base/Vectors.h"
#include "platform/bitmap32/Bitmap32.h"

// ---- generated keys ----

// Leading characters of the generated keys; any other key is a picture file path.
inline constexpr const char *KeyBackgroundData = "*BGDATA*";
inline constexpr const char *KeyTextData = "**ot**?xml";
inline constexpr const char *KeyTextMask = "*TEXTMASK*";
inline constexpr const char *KeyImageData = "*IMAGEDATA*";

struct TTextureKeyContext {
    uint32_t maxTextureSize = 0;
    bool videoMode = false;
};

struct TTextureKeyProbe {
    int width = 0, height = 0;
    int bits = 0;           // 8 (a mask: the blue byte is used), 24 or 32
    std::string sourceFile; // a picture file the key reads, noted in PathList; may be empty
};

// How the layer kinds turn one kind of generated key into a bitmap. draw may rewrite the key
// (text keys are written back normalised); a blank bitmap is drawn again up to
// attemptsWhileBlank times. Both may throw; the cache turns that into a failed source.
struct TTextureKeyProvider {
    std::string prefix;
    std::function<TTextureKeyProbe(const std::string &key, const TTextureKeyContext &)> probe;
    std::function<std::optional<TBitmap32>(std::string &key, const TTextureKeyContext &)> draw;
    int attemptsWhileBlank = 1;
};

// Registers (or replaces) the provider of a key prefix; any thread, usually at start-up.
void RegisterTextureKeyProvider(TTextureKeyProvider provider);
void UnregisterTextureKeyProvider(const std::string &prefix);

// ---- free operations ----

// TextureQuality of the export: 0, 1 (default) or 2.
extern std::atomic<int> TextureQuality;
// The folder of the current project, tried in front of a picture path that is missing alone. Any
// thread; shared by every render context and kept with them (engine/RenderContext.cpp).
void SetLastPath(const std::string &aPath);
std::string GetLastPath();
// "NoImage.jpg" among the program's resources.
std::string NoImagePath();

int LimitImageSize(int aSize, bool aVideoMode);
// Size and bits of a picture file without decoding its pixels (within the size limit, turned
// upright); a missing or unreadable file gives the placeholder's.
bool GetImageFileInfo(const std::string &aPath, int aAngle, int aMaxSize, bool aVideoMode,
                      int &aWidth, int &aHeight, int &aBits);
// Decodes a picture file within the size limit; the placeholder for a missing file; none when
// not even that exists. Throws platform::imaging::ImageError for a file that fails to decode.
std::optional<TBitmap32> DecodePictureFile(const std::string &aPath, int aMaxSize, bool aVideoMode);
bool IsBlankBitmap(const TBitmap32 *aBitmap);

// ---- path registry ----

class TPathAndRef {
public:
    std::string mPath;
    int32_t mNumRef = 0;
    int32_t mFailures = 0; // failed decodes in a row

    bool AddRef() { return mNumRef++ == 0; }
    bool Release();
    bool isRelease() const { return mNumRef <= 0; }
    void ReleaseAll() { mNumRef = 0; }
};

class TPathContainer {
public:
    explicit TPathContainer(uint32_t aGroup) : mGroup(aGroup) {}
    uint32_t getGroup() const { return mGroup; }
    void setGroup(uint32_t aGroup) { mGroup = aGroup; }
    std::vector<TPathAndRef> mItems;

private:
    uint32_t mGroup;
};

class TPathContainerGroup {
public:
    TID addPath(uint32_t aGroup, const std::string &amPath);
    std::string getPath(const TID &aId);
    bool AddRef(const TID &aId);
    bool Release(const TID &aId);
    bool isRelease(const TID &aId);
    int32_t refCount(const TID &aId);
    void ReleaseAll();
    // Counts a failed decode; the number of failures in a row.
    int noteFailure(const TID &aId);
    void clearFailures(const TID &aId);

private:
    TPathAndRef *find(const TID &aId);
    std::mutex mCS;
    std::vector<TPathContainer> mItems;
};

// ---- the cache ----

class TTextureContainerGroup {
public:
    // Failed decodes of one source before it shows the placeholder.
    static constexpr int MaxDecodeAttempts = 3;

    explicit TTextureContainerGroup(int aGpuNum);
    ~TTextureContainerGroup();
    TTextureContainerGroup(const TTextureContainerGroup &) = delete;
    TTextureContainerGroup &operator=(const TTextureContainerGroup &) = delete;

    void Init(bool IsVideoMode);
    void SetMaxTextureSize(uint32_t aValue);
    uint32_t GetMaxTextureSize() const { return mMaxTextureSize; }
    bool isVideoMode() const { return mIsVideoMode; }

    TID loadTexture(const std::string &aPath, uint32_t aMinFilter, uint32_t aMagFilter,
                    uint32_t aWrap, uint32_t aBytesType, bool aTransparent, uint32_t aAlias,
                    uint32_t aFormat, int &outWidth, int &outHeight, int &outWidth2,
                    int &outHeight2);
    std::string getPath(const TID &aID) { return mPathContainer.getPath(aID); }
    bool isReleased(const TID &aID) { return mPathContainer.isRelease(aID); }
    int32_t refCount(const TID &aID) { return mPathContainer.refCount(aID); }
    void AddRef(const TID &aID);
    void Release(const TID &aID);

    bool load(const TID &aID, int aGpuNum);
    bool wasLoad(const TID &aID);
    bool bind(const TID &aID);
    TTexture *getTexture(const TID &aID);
    void read(const TID &aID, std::vector<uint8_t> &data);
    void update(const TID &aID, std::span<const uint8_t> data);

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
    std::vector<std::string> GetPathList();

    // Wakes the load thread when a picture is requested.
    void setLoadThreadWaker(std::function<void()> waker);

    static uint32_t createGroup(uint32_t aWidth, uint32_t aHeight, uint32_t aColorNum,
                                uint32_t aMinFilter, uint32_t aMagFilter, uint32_t aWrap,
                                uint32_t aBytesType, uint32_t aFormat, bool aTransparent,
                                uint32_t aAlias, uint32_t aVideoOrImage);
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

    const int mThisGpuNum;

private:
    bool updateTexture(const TID &aID, int aGpuNum, bool aImageOrVideo,
                       std::atomic<int32_t> &aImageID, std::atomic<uint32_t> &aImageGroup,
                       std::atomic<TImageSlotState> &aImageState, TImage &aImage);
    TTextureContainer *findContainer(uint32_t aGroup);
    TTextureContainer &ensureContainer(uint32_t aGroup);
    TTexture *findResident(const TID &aID);
    bool probe(const std::string &aPath, int &width, int &height, int &bits,
               std::string &sourceFile);
    std::optional<TBitmap32> decodeSlot(const TID &aID);
    void fillSlot(const TBitmap32 &bitmap, uint32_t aGroup);
    void notePath(const std::string &aFile);

    std::mutex mCS; // held by registration and by the load thread for a whole decode
    std::mutex mContainersCS;
    std::vector<std::unique_ptr<TTextureContainer>> mContainers;
    TImage mImage, mImage2;
    std::atomic<int32_t> mImageId{0};
    std::atomic<uint32_t> mImageGroup{0};
    std::atomic<TImageSlotState> mImageState{TImageSlotState::Free};
    std::string mPath;
    TPathContainerGroup mPathContainer;
    std::atomic<int32_t> mReleaseAll{0};
    std::atomic<int32_t> mReleaseAllIsDone{0};
    std::mutex mReleaseCS;
    std::condition_variable mReleaseDone;
    std::atomic<int32_t> mLoadedFrame{0};
    std::atomic<uint32_t> mMaxTextureSize{0};
    int32_t mMaxTextureSizeGpu = 0;
    TFrameRendererContainer mFrameRenderer;
    std::atomic<bool> mIsVideoMode{true};
    std::mutex mPathListCS;
    std::vector<std::string> PathList;
    std::mutex mWakerCS;
    std::function<void()> mWaker;
};

// The texture cache of each render context: TextureContainerGroups[kPlayerContext]. The caches are
// members of the contexts; the view is defined with them (engine/RenderContext.cpp).
extern const TContextView<TTextureContainerGroup> TextureContainerGroups;

// Layers ask both contexts' caches for a texture and keep the player's id; this does that and
// checks that the caches agree.
TID LoadTextureInBothCaches(const std::string &aPath, uint32_t aMinFilter, uint32_t aMagFilter,
                            uint32_t aWrap, uint32_t aBytesType, bool aTransparent, uint32_t aAlias,
                            uint32_t aFormat, int &outWidth, int &outHeight, int &outWidth2,
                            int &outHeight2);

// The picture load thread shared by the caches: decodes whatever they request, sleeping 50 ms
// (or until woken by a request) when there is nothing to do.
class TLoadThread {
public:
    explicit TLoadThread(std::vector<TTextureContainerGroup *> caches = {
                             &TextureContainerGroups[kPlayerContext],
                             &TextureContainerGroups[kSlideEditorContext]});
    ~TLoadThread();
    TLoadThread(const TLoadThread &) = delete;
    TLoadThread &operator=(const TLoadThread &) = delete;

    void Start();
    void setGpuNum(int aGpuNum) { mGpuNum = aGpuNum; }
    // Ends the loop and waits for the thread.
    void Close();
    void wake();

private:
    void run();
    std::vector<TTextureContainerGroup *> mCaches;
    std::atomic<int> mLoading{0};
    int mGpuNum = 0;
    std::mutex mWakeCS;
    std::condition_variable mWake;
    bool mWoken = false;
    std::thread mThread;
};
