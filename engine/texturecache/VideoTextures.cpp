// The video half of the texture cache: slots that take decoded frames from the video sources and
// hand them to the render thread for upload.

#include "engine/texturecache/TextureContainerGroup.h"

#include <algorithm>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include "core/AppLog.h"
#include "engine/base/Numbers.h"
#include "engine/texturecache/VideoSources.h"

// Tells a GIF by its first three bytes, whatever the extension. A missing file, a directory or a
// shorter file gives false and is then handled as a clip.
bool IsAnimatedFile(const std::string &aPath) {
    // Opened without waiting: a FIFO would wait for a writer for good (this runs on the main
    // thread too); only a regular file is read.
    const int fd = ::open(aPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    char head[3] = {};
    const bool gif = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                     ::read(fd, head, 3) == 3 && std::memcmp(head, "GIF", 3) == 0;
    ::close(fd);
    return gif;
}

// Two pixels share one U and one V, so the width is expected to be even. Luma starts at 16 and
// chroma is centred on 128: Y 126 with U and V at 128 gives 110 x 1.164383 = 128.08, stored as
// grey 128.
void ConvertYuy2ToBgr(const uint8_t *aSource, int aWidth, int aHeight, uint8_t *aTarget,
                      size_t aTargetStride) {
    auto clampByte = [](float v) { return uint8_t(std::clamp(v, 0.0f, 255.0f)); };
    for (int r = 0; r < aHeight; ++r) {
        const uint8_t *in = aSource + size_t(r) * size_t(aWidth) * 2;
        uint8_t *out = aTarget + size_t(r) * aTargetStride;
        for (int j = 0; j + 1 < aWidth; j += 2, in += 4, out += 6) {
            const float u = float(in[1]) - 128, v = float(in[3]) - 128;
            const float cs[2] = {(float(in[0]) - 16) * 1.164383f, (float(in[2]) - 16) * 1.164383f};
            for (int k = 0; k < 2; ++k) {
                out[3 * k] = clampByte(cs[k] + 2.017232f * u);
                out[3 * k + 1] = clampByte(cs[k] - 0.391762f * u - 0.812968f * v);
                out[3 * k + 2] = clampByte(cs[k] + 1.596027f * v);
            }
        }
    }
}

// Registers a clip or GIF without starting a decoder; an empty TID means it was refused. A size
// given in ioSize skips the probe and leaves length and sound as the caller set them.
TID TTextureContainerGroup::loadVideoTexture(const std::string &aPath,
                                             const TTextureFormat &aFormat,
                                             TVideoTextureSize &ioSize) {
    std::lock_guard lock(mCS);
    TID result;
    if (aPath.empty() || mMaxTextureSize == 0)
        return result;
    // Noted before the probe: a clip that cannot be opened is still asked about as missing.
    notePath(aPath);
    const bool gif = IsAnimatedFile(aPath);
    if (ioSize.width == 0 && ioSize.height == 0) {
        TVideoSize probe;
        if (!ProbeVideoSize(aPath, gif, probe))
            return result;
        ioSize.width = probe.width;
        ioSize.height = probe.height;
        ioSize.length = probe.duration;
        ioSize.sound = probe.hasSound;
    }
    if (ioSize.width <= 0 || ioSize.height <= 0 || uint32_t(ioSize.width) > mMaxTextureSize ||
        uint32_t(ioSize.height) > mMaxTextureSize)
        return result;
    ioSize.width2 = NextPowerOfTwo(ioSize.width);
    ioSize.height2 = NextPowerOfTwo(ioSize.height);
    TTextureFormat format = aFormat;
    // The channel count that goes with the format, 4 for a GIF and 3 for a clip, decides which
    // frame types fillVideoSlot accepts later.
    format.format = gif ? GL_BGRA : GL_BGR;
    format.transparent = false;
    const uint32_t key = createGroup(uint32_t(ioSize.width2), uint32_t(ioSize.height2), gif ? 4 : 3,
                                     format, gif ? 2 : 1);
    if (key == 0xFFFFFFFFu)
        return result;
    result = mPathContainer.addPath(key, aPath);
    if (result.empty())
        return result;
    mPathContainer.AddRef(result);
    {
        // The real size is kept for showVideoPlaceholder, because the group knows just the rounded
        // one, such as 2048 for 1920.
        std::lock_guard sizes(mVideoFailedCS);
        mVideoSizes.push_back({result.ID, result.group, ioSize.width, ioSize.height});
    }
    return result;
}

// Finds the video's slot, else reuses a freed one, else opens one at the end; -1 means that all
// MaxVideoSlots are taken. onVideoFrame reads the slots without this lock and relies on the order
// of the stores.
int TTextureContainerGroup::takeVideoSlot(uint32_t aId, uint32_t aGroup) {
    std::lock_guard lock(mVideoSlotsCS);
    const int count = mNumVideoToUpdate.load();
    for (int i = 0; i < count; ++i)
        if (mVideoId[i].load() == aId && mVideoGroup[i].load() == aGroup)
            return i;
    auto take = [&](int i) {
        mVideoState[i].store(VideoState::Idle);
        mVideoGroup[i].store(aGroup);
        // The id goes in last: a decoder thread that reads it with acquire also sees the group and
        // the Idle state stored before it.
        mVideoId[i].store(aId, std::memory_order_release);
        return i;
    };
    for (int i = 0; i < count; ++i)
        if (mVideoId[i].load() == FreeVideoSlot)
            return take(i);
    if (count >= MaxVideoSlots)
        return -1;
    // Filled before the count is raised, so that onVideoFrame does not scan a slot without an
    // owner.
    take(count);
    mNumVideoToUpdate.store(count + 1, std::memory_order_release);
    return count;
}

// Takes in a waiting frame, asks for the next and tells whether the video has a texture. The call
// that starts a decoder has its upload step behind it, so the first frame is shown by a later call
// at the earliest. While releaseAllVideo waits it refuses, or decoders would start again.
bool TTextureContainerGroup::loadVideo(const TID &aID, int /*aGpuNum*/) {
    if (aID.empty() || isImage(aID.group) || mReleaseAll.load() != 0)
        return false;
    const int slot = takeVideoSlot(aID.ID, aID.group);
    if (slot < 0)
        return false;
    uploadVideoFrame(aID, slot);
    return findResident(aID) != nullptr;
}

// A slot goes from Idle to Asked to FrameWaiting and back. In FrameWaiting the image belongs to
// this thread, since onVideoFrame skips such a slot; storing Idle hands it back to the decoder.
void TTextureContainerGroup::uploadVideoFrame(const TID &aID, int aSlot) {
    std::atomic<VideoState> &state = mVideoState[aSlot];
    if (state.load(std::memory_order_acquire) == VideoState::FrameWaiting) {
        std::lock_guard lock(mContainersCS);
        TTextureContainer &container = ensureContainer(aID.group);
        TTexture *texture = nullptr;
        for (size_t i = 0; i < container.Count() && !texture; ++i)
            if (container.GetItems(i)->getDataId().ID == aID.ID)
                texture = container.GetItems(i);
        if (!texture) {
            const int place = container.findEmpty();
            if (place >= 0) {
                texture = container.GetItems(size_t(place));
            } else {
                auto made = std::make_unique<TTexture>();
                made->allocate(getWidth(aID.group), getHeight(aID.group), getColorNum(aID.group),
                               getTextureFormat(aID.group));
                texture = made.get();
                container.Add(std::move(made));
            }
        }
        // The frame replaces the previous one in place.
        texture->update(aID, mVideoImage[aSlot].mBytes);
        state.store(VideoState::Idle, std::memory_order_release);
    } else {
        std::lock_guard lock(mContainersCS);
        ensureContainer(aID.group);
    }
    if (state.load(std::memory_order_acquire) != VideoState::Idle)
        return;
    runVideoThread(aID.ID, aID.group);
    VideoState idle = VideoState::Idle;
    // Exchanged, not stored: the decoder or the placeholder of a failed clip may have set
    // FrameWaiting during runVideoThread, and a plain store of Asked would lose that frame.
    state.compare_exchange_strong(idle, VideoState::Asked);
}

// Makes and opens the decoder on the first call; later calls end at createGraphBuilder, which
// answers true just for a new entry. A failed clip is remembered, so it is not opened again until
// destroyVideoThread or endAllVideo forgets the failure.
void TTextureContainerGroup::runVideoThread(uint32_t aImageID, uint32_t aImageGroup) {
    {
        std::lock_guard lock(mVideoFailedCS);
        if (std::find(mVideoFailed.begin(), mVideoFailed.end(), std::pair{aImageID, aImageGroup}) !=
            mVideoFailed.end())
            return;
    }
    TVideoSource &source = VideoSourceOf(aImageGroup);
    auto callback = [this](uint32_t id, uint32_t group, int, const uint8_t *data, int width,
                           int height,
                           int type) { return onVideoFrame(id, group, data, width, height, type); };
    if (!source.createGraphBuilder(aImageID, aImageGroup, mThisGpuNum, callback))
        return;
    const std::string path = mPathContainer.getPath({aImageID, aImageGroup, {}});
    if (source.initTextureRenderer(aImageID, aImageGroup, mThisGpuNum, path, true))
        return;
    source.destroyGraphBuilder(aImageID, aImageGroup, mThisGpuNum);
    {
        std::lock_guard lock(mVideoFailedCS);
        mVideoFailed.emplace_back(aImageID, aImageGroup);
    }
    showVideoPlaceholder(aImageID, aImageGroup);
}

// Ends the decoder before taking a lock, then forgets a failure so that the clip may be tried
// again, then frees the slot. The count stays as it is; takeVideoSlot fills the gap later.
void TTextureContainerGroup::destroyVideoThread(uint32_t aImageID, uint32_t aImageGroup) {
    DestroyVideoGraph(aImageID, aImageGroup, mThisGpuNum);
    {
        std::lock_guard lock(mVideoFailedCS);
        std::erase(mVideoFailed, std::pair{aImageID, aImageGroup});
    }
    std::lock_guard lock(mVideoSlotsCS);
    const int count = mNumVideoToUpdate.load();
    for (int i = 0; i < count; ++i)
        if (mVideoId[i].load() == aImageID && mVideoGroup[i].load() == aImageGroup) {
            mVideoId[i].store(FreeVideoSlot);
            mVideoGroup[i].store(FreeVideoSlot);
            mVideoState[i].store(VideoState::Idle, std::memory_order_release);
        }
}

// Drops all slots at once by setting the count to 0. Old ids stay in the array, but takeVideoSlot
// looks below the count and overwrites a slot before using it. Both locks are held at the end,
// slots before failures.
void TTextureContainerGroup::endAllVideo() {
    std::lock_guard lock(mVideoSlotsCS);
    const int count = mNumVideoToUpdate.load();
    for (int i = 0; i < count; ++i) {
        const uint32_t id = mVideoId[i].load(), group = mVideoGroup[i].load();
        if (id != FreeVideoSlot)
            DestroyVideoGraph(id, group, mThisGpuNum);
        mVideoState[i].store(VideoState::Idle, std::memory_order_release);
    }
    mNumVideoToUpdate.store(0, std::memory_order_release);
    std::lock_guard failed(mVideoFailedCS);
    mVideoFailed.clear();
}

// Asks the render thread to end its decoders and waits for the answer up to the timeout. Call it
// from another thread, because a thread that waits here cannot answer itself.
bool TTextureContainerGroup::releaseAllVideo(std::chrono::milliseconds timeout) {
    bool answered = false;
    {
        std::unique_lock lock(mReleaseCS);
        // The old answer is cleared before the request is raised; the other way round a quick
        // answer could be wiped and the wait would run to its timeout.
        mReleaseAllIsDone.exchange(0);
        mReleaseAll.exchange(2);
        wakeRenderThread();
        answered =
            mReleaseDone.wait_for(lock, timeout, [this] { return mReleaseAllIsDone.load() == 1; });
    }
    mReleaseAll.exchange(0);
    if (!answered)
        AppLog().LogW("Texture cache " + std::to_string(mThisGpuNum) +
                      ": the end of its video decoders was not answered; the render thread of "
                      "this context is not running");
    return answered;
}

// Runs on the decoder's thread and copies the frame into its video's slot; a frame without a slot
// is ignored. The result is 0 for dropped frames too.
int TTextureContainerGroup::onVideoFrame(uint32_t aId, uint32_t aGroup, const uint8_t *aData,
                                         int aWidth, int aHeight, int aType) {
    std::lock_guard lock(mCS);
    const int count = mNumVideoToUpdate.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i) {
        if (mVideoId[i].load(std::memory_order_acquire) != aId || mVideoGroup[i].load() != aGroup)
            continue;
        // A frame that waits for upload is never overwritten; the new one is dropped.
        if (mVideoState[i].load(std::memory_order_acquire) == VideoState::FrameWaiting)
            continue;
        fillVideoSlot(i, aData, aWidth, aHeight, aType);
    }
    return 0;
}

// YUY2 counts as 3 bytes because it becomes BGR, so a clip's group takes YUY2 and BGR, and a GIF's
// group takes BGRA. The picture starts at the first row and column: 1920 pixels in a 2048 wide BGR
// image fill 5760 bytes of a 6144 byte stride.
void TTextureContainerGroup::fillVideoSlot(int aSlot, const uint8_t *aData, int aWidth, int aHeight,
                                           int aType) {
    const uint32_t group = mVideoGroup[aSlot].load();
    const uint32_t w2 = getWidth(group), h2 = getHeight(group), c = getColorNum(group);
    const uint32_t typeBytes = aType == vftBgra ? 4 : 3;
    const bool known = aType == vftYuy2 || aType == vftBgr || aType == vftBgra;
    // A frame the slot cannot hold (a clip whose size changes midway) is dropped.
    if (!aData || !known || aWidth <= 0 || aHeight <= 0 || uint32_t(aWidth) > w2 ||
        uint32_t(aHeight) > h2 || typeBytes != c)
        return;
    TImage &image = mVideoImage[aSlot];
    image.mWidth = w2;
    image.mHeight = h2;
    image.mColorNum = c;
    image.allocateMemory();
    const size_t stride = size_t(w2) * c;
    if (aType == vftYuy2) {
        ConvertYuy2ToBgr(aData, aWidth, aHeight, image.mBytes.data(), stride);
    } else {
        const size_t row = size_t(aWidth) * c;
        for (int r = 0; r < aHeight; ++r)
            std::memcpy(&image.mBytes[size_t(r) * stride], aData + size_t(r) * row, row);
    }
    image.fastVideoCalcLods(uint32_t(aWidth), uint32_t(aHeight));
    // Stored last with release, so that uploadVideoFrame, which loads it with acquire, finds the
    // image complete.
    mVideoState[aSlot].store(VideoState::FrameWaiting, std::memory_order_release);
    mVideoFramesDelivered.fetch_add(1);
}

// Sends a still picture down the path of a decoded frame, so a clip that cannot be opened still
// gets a texture.
void TTextureContainerGroup::showVideoPlaceholder(uint32_t aId, uint32_t aGroup) {
    int width = int(getWidth(aGroup)), height = int(getHeight(aGroup));
    {
        // The lock ends before onVideoFrame takes mCS. loadVideoTexture takes mCS first and this
        // one inside it, so holding both here in the other order could deadlock.
        std::lock_guard lock(mVideoFailedCS);
        for (const VideoFrameSize &size : mVideoSizes)
            if (size.id == aId && size.group == aGroup) {
                width = size.width;
                height = size.height;
            }
    }
    const TBitmap32 picture = PlaceholderBitmap().Resampled(width, height, rsDraft);
    const uint32_t c = getColorNum(aGroup);
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * c);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            std::memcpy(&pixels[(size_t(y) * size_t(width) + size_t(x)) * c],
                        picture.ScanLine(y) + x, c); // B, G, R, A in memory
    onVideoFrame(aId, aGroup, pixels.data(), width, height, c == 4 ? vftBgra : vftBgr);
}
