/*
 * Keeps the textures of one render context and fetches their pixels through a single decode slot.
 * loadTexture measures a source, packs its size and format into a 32-bit group and registers an
 * id; load then looks for that id's texture or requests its pixels. The slot goes from Idle to
 * Requested in requestDecode, to Decoded in readImageThread on the load thread, and back to Idle
 * when placeDecoded has uploaded or dropped it. Frame counts the passes and carries out, on the
 * render thread, the release that ReleaseAll waits for. mContainersCS guards the containers, mCS
 * the measuring and decoding.
 */
#include "engine/texturecache/TextureContainerGroup.h"

#include <algorithm>
#include <cassert>

#include <GL/gl.h>
#include <GL/glext.h>

#include "core/AppLog.h"
#include "core/ZelUtils.h"
#include "engine/base/Numbers.h"
#include "platform/imaging/Imaging.h"

std::atomic<int> TextureQuality{1};

namespace {

// The index is the code createGroup packs and the getters look up again, so the order of the
// tables is part of the key. getMagFilter has the order of MagFilters written into its comparisons
// and must change with it.
int indexIn(std::span<const uint32_t> table, uint32_t value) {
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i] == value)
            return int(i);
    return -1;
}

const uint32_t MinFilters[] = {GL_NEAREST_MIPMAP_NEAREST,
                               GL_LINEAR_MIPMAP_NEAREST,
                               GL_NEAREST_MIPMAP_LINEAR,
                               GL_LINEAR_MIPMAP_LINEAR,
                               GL_NEAREST,
                               GL_LINEAR};
const uint32_t MagFilters[] = {GL_LINEAR, GL_NEAREST};
const uint32_t Wraps[] = {GL_CLAMP, GL_REPEAT, GL_CLAMP_TO_EDGE};
const uint32_t ByteTypes[] = {GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT, GL_UNSIGNED_INT, GL_FLOAT};
const uint32_t Formats[] = {
    GL_COLOR_INDEX, GL_RED,  GL_GREEN, GL_BLUE,      GL_ALPHA,          GL_RGB,
    GL_BGR,         GL_RGBA, GL_BGRA,  GL_LUMINANCE, GL_LUMINANCE_ALPHA};

// Which bytes of a B, G, R, A bitmap pixel fill a texel of 1 to 4 bytes.
const uint8_t ChannelMaps[4][4] = {{0}, {0, 3}, {0, 1, 2}, {0, 1, 2, 3}};

// Bytes per pixel, format and transparency of a picture of these bits.
struct BitsFormat {
    int bits;
    uint32_t colorNum, format;
    bool transparent;
};
// loadTexture uses the second entry, 24 bits, as its default, so the order matters here too.
const BitsFormat BitsFormats[] = {
    {8, 1, GL_ALPHA, true}, {24, 3, GL_BGR, false}, {32, 4, GL_BGRA, true}};

void logInfo(const std::string &text) { AppLog().LogI(text); }
void logWarning(const std::string &text) { AppLog().LogW(text); }

} // namespace

std::string NoImagePath() { return GetResourcesPath() + "NoImage.jpg"; }

uint32_t TTextureContainerGroup::createGroup(uint32_t aWidth, uint32_t aHeight, uint32_t aColorNum,
                                             const TTextureFormat &aFormat,
                                             uint32_t aVideoOrImage) {
    // Only powers of two up to 16384 have an exponent: 1024 gives 10, while 1000 gives -1 and
    // makes createGroup refuse the size.
    auto log2Side = [](uint32_t side) {
        for (uint32_t i = 0; i <= 14; ++i)
            if (side == (1u << i))
                return int(i);
        return -1;
    };
    const int w = log2Side(aWidth), h = log2Side(aHeight);
    const int minCode = indexIn(MinFilters, aFormat.minFilter);
    const int magCode = indexIn(MagFilters, aFormat.magFilter);
    const int wrapCode = indexIn(Wraps, aFormat.wrap),
              typeCode = indexIn(ByteTypes, aFormat.bytesType);
    const int formatCode = indexIn(Formats, aFormat.format);
    if (w < 0 || h < 0 || aColorNum < 1 || aColorNum > 4 || minCode < 0 || magCode < 0 ||
        wrapCode < 0 || typeCode < 0 || formatCode < 0 || aFormat.alias > 1 || aVideoOrImage > 2)
        return 0xFFFFFFFFu;
    // For example 1024 x 512 with three channels, GL_LINEAR for both filters, GL_CLAMP_TO_EDGE,
    // GL_UNSIGNED_BYTE and GL_BGR, all else zero, gives 10 | 9 << 4 | 2 << 8 | 5 << 10 | 2 << 16 |
    // 6 << 20 = 0x62169A. The checks above keep each part inside its bits and leave the top two
    // bits clear, so a valid key cannot equal the failure value 0xFFFFFFFF.
    return uint32_t(w) | uint32_t(h) << 4 | (aColorNum - 1) << 8 | uint32_t(minCode) << 10 |
           uint32_t(magCode) << 14 | uint32_t(wrapCode) << 16 | uint32_t(typeCode) << 18 |
           uint32_t(formatCode) << 20 | uint32_t(aFormat.transparent) << 24 | aFormat.alias << 26 |
           aVideoOrImage << 28;
}

int TTextureContainerGroup::getMinFilter(uint32_t aGroup) {
    uint32_t code = (aGroup >> 10) & 15;
    return code < std::size(MinFilters) ? int(MinFilters[code]) : -1;
}

int TTextureContainerGroup::getMagFilter(uint32_t aGroup) {
    uint32_t low = aGroup & 0xFFFF;
    // The filter code sits in bits 14 and 15, the top of this half, so comparing the half reads it
    // without a shift: code 0 lies below 0x4000 and code 1 below 0x8000. Codes 2 and 3 have no
    // filter.
    return low < 0x4000 ? GL_LINEAR : low < 0x8000 ? GL_NEAREST : -1;
}

int TTextureContainerGroup::getWrap(uint32_t aGroup) {
    uint32_t code = (aGroup >> 16) & 3;
    return code < std::size(Wraps) ? int(Wraps[code]) : -1;
}

int TTextureContainerGroup::getBytesType(uint32_t aGroup) {
    return int(ByteTypes[(aGroup >> 18) & 3]);
}

int TTextureContainerGroup::getFormat(uint32_t aGroup) {
    uint32_t code = (aGroup >> 20) & 15;
    return code < std::size(Formats) ? int(Formats[code]) : -1;
}

TTextureFormat TTextureContainerGroup::getTextureFormat(uint32_t aGroup) {
    // A code outside its table comes back as -1 and turns into 0xFFFFFFFF in the unsigned field.
    return {.minFilter = uint32_t(getMinFilter(aGroup)),
            .magFilter = uint32_t(getMagFilter(aGroup)),
            .wrap = uint32_t(getWrap(aGroup)),
            .bytesType = uint32_t(getBytesType(aGroup)),
            .format = uint32_t(getFormat(aGroup)),
            .transparent = getTransparent(aGroup),
            .alias = getAlias(aGroup)};
}

TTextureContainerGroup::TTextureContainerGroup(int aGpuNum, std::function<double()> ShowAspect)
    : mThisGpuNum(aGpuNum), mShowAspect(std::move(ShowAspect)) {}
TTextureContainerGroup::~TTextureContainerGroup() { endAllVideo(); }

void TTextureContainerGroup::Init(bool IsVideoMode) {
    mIsVideoMode = IsVideoMode;
    GLint size = 0;
    // Answers for the GL context current on the calling thread, so Init has to run where that
    // context is current.
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    mMaxTextureSizeGpu = size;
    const uint32_t current = mMaxTextureSize;
    // A limit already set is lowered to what the GPU can do but not raised. While the limit is 0,
    // loadTexture refuses every source.
    if (current == 0 || current > uint32_t(size))
        mMaxTextureSize = uint32_t(std::max(0, size));
}

TTextureKeyContext TTextureContainerGroup::keyContext() const {
    // Built anew for each probe and each decode, so a decode works with the limit, aspect and
    // folder of its own moment, not those of the probe. Without a callback the aspect is 16:9.
    return {mMaxTextureSize, mIsVideoMode, mShowAspect ? mShowAspect() : 16.0 / 9.0, GetLastPath()};
}

void TTextureContainerGroup::notePath(const std::string &aFile) {
    // Kept in its own case: file names on Linux differ by case, and the missing-media check
    // looks each one up as it was stored.
    std::lock_guard lock(mPathListCS);
    // The set answers whether a file is known; the vector keeps the order in which files were
    // first noted.
    if (mPathListIndex.insert(aFile).second)
        PathList.push_back(aFile);
}

std::vector<std::string> TTextureContainerGroup::GetPathList() {
    std::lock_guard lock(mPathListCS);
    return PathList;
}

void TTextureContainerGroup::SetPathList(std::vector<std::string> aPaths) {
    std::lock_guard lock(mPathListCS);
    PathList = std::move(aPaths);
    // The index is rebuilt with the list, or notePath would add files again that the new list
    // already holds.
    mPathListIndex = {PathList.begin(), PathList.end()};
}

TID TTextureContainerGroup::loadTexture(const std::string &aPath, const TTextureFormat &aFormat,
                                        TTextureSize &outSize) {
    // readImageThread holds the same mutex through a whole decode, so this call may wait for one
    // to end.
    std::lock_guard lock(mCS);
    TID result;
    if (aPath.empty() || mMaxTextureSize == 0)
        return result;
    std::optional<TTextureKeyProbe> probe;
    try {
        probe = ProbeTextureKey(aPath, keyContext());
    } catch (const std::exception &e) {
        logWarning("Texture source cannot be measured" + KeyInMessage(aPath) + ": " + e.what());
        return result;
    }
    if (!probe || probe->width <= 0 || probe->height <= 0 || probe->bits <= 0)
        return result;
    // Noted ahead of the size check, so a file too large for a texture is listed as well.
    if (!probe->sourceFile.empty())
        notePath(probe->sourceFile);
    if (uint32_t(probe->width) > mMaxTextureSize || uint32_t(probe->height) > mMaxTextureSize)
        return result;
    // A 1000 x 600 picture gets a 1024 x 1024 texture, and outSize carries both sizes. It is
    // filled before the group is made, so success must be judged by the returned id, not by
    // outSize.
    outSize = {probe->width, probe->height, NextPowerOfTwo(probe->width),
               NextPowerOfTwo(probe->height)};

    // Bits that match no entry, such as 48, are treated as 24.
    BitsFormat chosen = BitsFormats[1];
    for (const BitsFormat &f : BitsFormats)
        if (f.bits == probe->bits)
            chosen = f;
    // A format the caller names wins over the one the bits suggest, if the table has it.
    // Transparency still follows the bits or the caller's own flag: GL_BGRA asked for a 24-bit
    // picture does not turn it on.
    for (const BitsFormat &f : BitsFormats)
        if (aFormat.format != 0 && f.format == aFormat.format) {
            chosen.format = f.format;
            chosen.colorNum = f.colorNum;
        }
    TTextureFormat format = aFormat;
    format.format = chosen.format;
    format.transparent = chosen.transparent || aFormat.transparent;
    const uint32_t key = createGroup(uint32_t(outSize.width2), uint32_t(outSize.height2),
                                     chosen.colorNum, format, 0);
    if (key == 0xFFFFFFFFu)
        return result;
    result = mPathContainer.addPath(key, aPath);
    // The id is returned with one reference held, also when the source was registered before, so
    // each successful call needs a Release of its own.
    if (!result.empty())
        mPathContainer.AddRef(result);
    return result;
}

void TTextureContainerGroup::AddRef(const TID &aID) {
    mPathContainer.AddRef(aID);
    if (aID.empty() || isImage(aID.group))
        return;
    {
        std::lock_guard lock(mContainersCS);
        if (!findContainer(aID.group))
            return; // the first loadVideo starts the decoder
    }
    // A negative slot means that none was taken, and no thread is started then.
    if (takeVideoSlot(aID.ID, aID.group) >= 0)
        runVideoThread(aID.ID, aID.group);
}

void TTextureContainerGroup::Release(const TID &aID) {
    // Only the release that brings the count to zero goes on; earlier ones leave the texture and
    // the decoder alone.
    if (!mPathContainer.Release(aID))
        return;
    {
        std::lock_guard lock(mContainersCS);
        // The place is marked free but the texture is not deallocated here. Until another picture
        // takes the place, load can find the texture again and claim it back.
        if (TTextureContainer *container = findContainer(aID.group))
            for (size_t i = 0; i < container->Count(); ++i)
                if (container->GetItems(i)->getDataId().ID == aID.ID)
                    container->GetItems(i)->setEmpty();
    }
    // A decoder nobody shows is ended even before its texture exists.
    if (!aID.empty() && !isImage(aID.group))
        destroyVideoThread(aID.ID, aID.group);
}

// Call with mContainersCS held. The containers are held by unique_ptr, so the pointer survives
// growth of the vector, but not releaseAllThisThread.
TTextureContainer *TTextureContainerGroup::findContainer(uint32_t aGroup) {
    for (auto &container : mContainers)
        if (container->getGroup() == aGroup)
            return container.get();
    return nullptr;
}

TTextureContainer &TTextureContainerGroup::ensureContainer(uint32_t aGroup) {
    if (TTextureContainer *container = findContainer(aGroup))
        return *container;
    mContainers.push_back(std::make_unique<TTextureContainer>(aGroup));
    return *mContainers.back();
}

// Passes null through, so it can wrap a lookup directly. The stamp keeps findUnusedPlace from
// giving the texture away during this pass and the next.
TTexture *TTextureContainerGroup::markUsed(TTexture *aTexture) {
    if (aTexture)
        aTexture->mLastUsedPass = mPass;
    return aTexture;
}

// Picks the texture unused for the longest time, in video mode only; -1 means that none may be
// replaced. On a tie the lower index stays.
int TTextureContainerGroup::findUnusedPlace(const TTextureContainer &aContainer) const {
    if (!mIsVideoMode)
        return -1;
    int oldest = -1;
    for (size_t i = 0; i < aContainer.Count(); ++i) {
        const uint64_t used = aContainer.GetItems(i)->mLastUsedPass;
        // In pass 10 a texture last used in pass 8 qualifies and one used in pass 9 does not. The
        // 2 is added on the left because mPass - 2 would wrap around in the first passes, the
        // numbers being unsigned.
        if (used + 2 <= mPass &&
            (oldest < 0 || used < aContainer.GetItems(size_t(oldest))->mLastUsedPass))
            oldest = int(i);
    }
    return oldest;
}

// The lock ends with this call, so the pointer holds only until releaseAllThisThread clears the
// containers. Use it on the render thread, where Frame does that.
TTexture *TTextureContainerGroup::findResident(const TID &aID) {
    std::lock_guard lock(mContainersCS);
    TTextureContainer *container = findContainer(aID.group);
    if (!container)
        return nullptr;
    for (size_t i = 0; i < container->Count(); ++i) {
        TTexture *texture = container->GetItems(i);
        if (texture->getDataId().ID == aID.ID && texture->getDataId().group == aID.group)
            return texture;
    }
    return nullptr;
}

// Meant to be called again while it answers False. One call takes one step: it finds the texture,
// empties the decode slot or requests a decode. The slot is shared by all ids, so the picture it
// places may be another one than aID.
bool TTextureContainerGroup::load(const TID &aID, int aGpuNum) {
    if (mPathContainer.isRelease(aID) && aGpuNum == kPlayerContext)
        return true; // nobody shows it in this context
    // From ReleaseAll until canBind nothing is placed or requested, so the cache does not fill up
    // again after Frame has emptied it.
    if (aID.empty() || mReleaseAll.load() != 0)
        return false;
    if (TTexture *resident = markUsed(findResident(aID))) {
        // Under the lock Release marks places free with, so a release racing this is not undone.
        std::lock_guard lock(mContainersCS);
        if (!mPathContainer.isRelease(aID))
            resident->mEmpty = false; // referenced again: its place is no longer free
        return true;
    }
    switch (placeDecoded(aGpuNum)) {
    case Placed::Dropped:
        mPicturesPlaced.fetch_add(1);
        return true;
    case Placed::Taken:
        mPicturesPlaced.fetch_add(1);
        return false;
    case Placed::Nothing:
        break;
    }
    requestDecode(aID);
    return false;
}

TTextureContainerGroup::Placed TTextureContainerGroup::placeDecoded(int aGpuNum) {
    // In the Decoded state the load thread leaves the slot alone, which is why mDecoded and the id
    // and group can be read here without mCS.
    if (mDecodeState.load() != DecodeState::Decoded)
        return Placed::Nothing;
    std::lock_guard lock(mContainersCS);
    const uint32_t group = mDecodeGroup.load();
    const uint32_t id = uint32_t(mDecodeId.load());
    const TID decoded{id, group, mPathContainer.getPath({id, group, {}})};
    TTextureContainer *container = findContainer(group);
    if (!container) {
        // The containers may have been cleared since the request. The slot stays Decoded, so the
        // next call finds the new container and places the picture.
        ensureContainer(group);
        return Placed::Nothing;
    }
    if (mPathContainer.isRelease(decoded) && aGpuNum == kPlayerContext) {
        mDecodeState = DecodeState::Idle;
        return Placed::Dropped;
    }
    // A free place comes first, then in video mode one long unused, and only then a new texture,
    // which keeps the number of textures from growing needlessly.
    int place = container->findEmpty();
    if (place < 0)
        place = findUnusedPlace(*container);
    if (place >= 0) {
        TTexture *texture = container->GetItems(size_t(place));
        if (!markUsed(texture)->update(decoded, mDecoded.mBytes))
            return Placed::Nothing; // tried again on the next call
        mDecodeState = DecodeState::Idle;
        return Placed::Taken;
    }
    const uint32_t w = getWidth(group), h = getHeight(group), c = getColorNum(group);
    if (w > mMaxTextureSize || h > mMaxTextureSize) {
        mDecodeState = DecodeState::Idle;
        return Placed::Dropped;
    }
    // GL storage is allocated only when the slot has the bytes chainSize asks for at this group's
    // size. A shorter slot is given up without a texture.
    if (mDecoded.mBytes.size() >= TImage::chainSize(w, h, c)) {
        auto texture = std::make_unique<TTexture>();
        texture->allocate(w, h, c, getTextureFormat(group));
        if (markUsed(texture.get())->update(decoded, mDecoded.mBytes))
            container->Add(std::move(texture));
        else {
            texture->deallocate();
            mDecodeGroup = 0;
        }
    } else {
        mDecodeGroup = 0;
    }
    // Reached after success and failure alike, so a picture that cannot be uploaded does not block
    // the only slot.
    mDecodeState = DecodeState::Idle;
    return Placed::Taken;
}

void TTextureContainerGroup::requestDecode(const TID &aID) {
    // The load thread skips a request of group 0; it is withdrawn so that another can be made.
    if (mDecodeState.load() == DecodeState::Requested && mDecodeGroup.load() == 0)
        mDecodeState = DecodeState::Idle;
    {
        std::lock_guard lock(mContainersCS);
        // Made in advance so that placeDecoded finds a container for the result.
        ensureContainer(aID.group);
    }
    // While another picture is being decoded or waits to be placed, this request is dropped; the
    // caller's next load makes it again.
    if (mDecodeState.load() != DecodeState::Idle)
        return;
    // The id and group are written before the state is raised: the load thread reads them after.
    mDecodeId = int32_t(aID.ID);
    mDecodeGroup = aID.group;
    mDecodeState = DecodeState::Requested;
    // Called under the lock so that a load thread closing meanwhile is not woken after its end.
    std::lock_guard lock(mWakerCS);
    if (mWaker)
        mWaker();
}

// Leaves the texture unstamped, so asking does not keep it from being replaced. bind and
// getTexture do stamp it.
bool TTextureContainerGroup::wasLoad(const TID &aID) { return findResident(aID) != nullptr; }

bool TTextureContainerGroup::bind(const TID &aID) {
    TTexture *texture = markUsed(findResident(aID));
    if (!texture)
        return false;
    texture->bind();
    return true;
}

TTexture *TTextureContainerGroup::getTexture(const TID &aID) { return markUsed(findResident(aID)); }

void TTextureContainerGroup::read(const TID &aID, std::vector<uint8_t> &data) {
    if (TTexture *texture = findResident(aID))
        texture->read(data);
}

void TTextureContainerGroup::update(const TID &aID, std::span<const uint8_t> data) {
    if (TTexture *texture = findResident(aID))
        texture->update(aID, data);
}

// Has to run on the thread whose GL context owns the textures. They are deallocated before the
// containers that hold them are cleared.
void TTextureContainerGroup::releaseAllThisThread() {
    std::lock_guard lock(mContainersCS);
    for (auto &container : mContainers)
        for (size_t i = 0; i < container->Count(); ++i)
            container->GetItems(i)->deallocate();
    mContainers.clear();
}

void TTextureContainerGroup::Frame() {
    // Replacement measures age in these passes, so Frame has to run once per pass: called more
    // often, it would make textures still in use look old.
    ++mPass;
    mFrameRenderer.Frame();
    // The request stays raised until canBind, so each Frame up to then releases and answers again,
    // finding the containers already empty. Only the value 1 frees the textures; another positive
    // value ends the videos and is answered all the same.
    const int32_t request = mReleaseAll.load();
    if (request <= 0)
        return;
    endAllVideo();
    if (request == 1)
        releaseAllThisThread();
    // The flag is set under the mutex the waiter checks it with. Otherwise the notification could
    // fall between its check and its sleep and be lost.
    std::lock_guard lock(mReleaseCS);
    mReleaseAllIsDone.exchange(1);
    mReleaseDone.notify_all();
}

// Call it from another thread than the one that runs Frame: the wait here is for that thread's
// answer, and on the same thread it could only end by the timeout.
bool TTextureContainerGroup::ReleaseAll(std::chrono::milliseconds timeout) {
    {
        std::lock_guard lock(mPathListCS);
        PathList.clear();
        mPathListIndex.clear();
    }
    bool answered = false;
    {
        // The lock is held from clearing the flag until the wait gives it up, so an answer cannot
        // arrive in between and be wiped. The wait's condition also covers spurious wake-ups.
        std::unique_lock lock(mReleaseCS);
        mReleaseAllIsDone.exchange(0);
        mReleaseAll.exchange(1);
        mFrameRenderer.ReleaseAll();
        wakeRenderThread();
        answered =
            mReleaseDone.wait_for(lock, timeout, [this] { return mReleaseAllIsDone.load() == 1; });
    }
    // The references go whether or not the answer came. After a timeout the request is still
    // raised, so a later Frame can yet free the textures unless canBind comes first.
    mPathContainer.ReleaseAll();
    if (!answered)
        logWarning("Texture cache " + std::to_string(mThisGpuNum) +
                   ": the release of its textures was not answered; the render thread of this "
                   "context is not running");
    return answered;
}

void TTextureContainerGroup::canBind() {
    mReleaseAll.exchange(0);
    mFrameRenderer.canBind();
}

void TTextureContainerGroup::setLoadThreadWaker(std::function<void()> waker) {
    // The lock is also held during a call of the waker. Once this returns, the previous waker is
    // no longer running, and what it refers to may be destroyed.
    std::lock_guard lock(mWakerCS);
    mWaker = std::move(waker);
}

void TTextureContainerGroup::setRenderThreadWaker(std::function<void()> waker) {
    std::lock_guard lock(mWakerCS);
    mRenderWaker = std::move(waker);
}

// Under the lock, so that a render thread ending meanwhile is not woken after its end.
void TTextureContainerGroup::wakeRenderThread() {
    std::lock_guard lock(mWakerCS);
    if (mRenderWaker)
        mRenderWaker();
}

std::optional<TBitmap32> TTextureContainerGroup::readBitmapFromPath(std::string &path) {
    return DrawTextureKey(path, keyContext());
}

// Lays the picture into the first rows and columns of an image of the group's size and derives the
// smaller levels from it. Runs while the state is Requested, when the slot belongs to the load
// thread.
void TTextureContainerGroup::fillSlot(const TBitmap32 &source, uint32_t aGroup) {
    const uint32_t c = getColorNum(aGroup), w2 = getWidth(aGroup), h2 = getHeight(aGroup);
    // A picture larger than its group (it decoded larger than it probed) is fitted into it.
    int width = source.Width(), height = source.Height();
    if (uint32_t(width) > w2 || uint32_t(height) > h2) {
        // The smaller ratio makes both sides fit: 2048 x 600 in a group of 1024 x 512 has ratios
        // 0.5 and 0.85 and becomes 1024 x 300. The clamp keeps rounding from giving 0 or passing
        // the group's edge.
        const double scale = std::min(double(w2) / width, double(h2) / height);
        width = std::clamp(Trunc(width * scale), 1, int(w2));
        height = std::clamp(Trunc(height * scale), 1, int(h2));
    }
    // An empty bitmap here means that no resampling was needed, and the source is then read
    // directly without a copy.
    const TBitmap32 fitted = (width == source.Width() && height == source.Height())
                                 ? TBitmap32()
                                 : source.Resampled(width, height, rsDraft);
    const TBitmap32 &bitmap = fitted.Empty() ? source : fitted;

    mDecoded.mWidth = w2;
    mDecoded.mHeight = h2;
    mDecoded.mColorNum = c;
    // The zeros matter beyond the picture's edge, where bytes of the previous picture would
    // otherwise remain.
    mDecoded.mBytes.assign(TImage::chainSize(w2, h2, c), 0);
    const uint8_t *map = ChannelMaps[c - 1];
    for (int y = 0; y < height; ++y) {
        const uint8_t *row = reinterpret_cast<const uint8_t *>(bitmap.ScanLine(y));
        // Rows are spaced by the texture's width, not the picture's: with w2 = 1024 and three
        // channels, row 2 starts at byte 6144. Pixel 5 of that row goes to bytes 15 to 17 after it
        // and is read from bytes 20 to 22 of the four-byte source row.
        uint8_t *out = &mDecoded.mBytes[size_t(y) * w2 * c];
        for (int x = 0; x < width; ++x)
            for (uint32_t j = 0; j < c; ++j)
                out[size_t(x) * c + j] = row[size_t(x) * 4 + map[j]];
    }
    // Takes the size of the picture, not of the texture, so the two must not be confused when this
    // is changed.
    mDecoded.fastCalcLods(uint32_t(width), uint32_t(height));
}

std::optional<TBitmap32> TTextureContainerGroup::decodeSlot(const TID &aID, bool &lasting) {
    std::string key = mPathContainer.getPath(aID);
    logInfo("readBitmapFromPath BEGIN" + KeyInMessage(key));
    std::optional<TBitmap32> bitmap;
    // Stays False for a missing file, for other exceptions and for a decode that gives no pixels,
    // so these count as worth another try.
    lasting = false;
    try {
        bitmap = readBitmapFromPath(key);
    } catch (const platform::imaging::ImageError &e) {
        // The file's content or size: reading it again gives the same answer.
        lasting = e.kind() != platform::imaging::ImageError::NotFound;
        logWarning(std::string("Picture cannot be decoded: ") + e.what());
    } catch (const std::exception &e) {
        logWarning("Picture cannot be decoded" + KeyInMessage(key) + ": " + e.what());
        bitmap.reset();
    }
    const bool ok = bitmap && !bitmap->Empty();
    logInfo(ok ? "readBitmapFromPath END - TRUE" : "readBitmapFromPath END - FALSE");
    if (!ok)
        bitmap.reset();
    return bitmap;
}

// The answer tells whether there was a request to work on, not whether it succeeded: a failed
// decode that will be repeated also gives True.
bool TTextureContainerGroup::readImageThread() {
    std::lock_guard lock(mCS);
    // The render thread writes the id and group before it raises the state to Requested, so
    // they are read after the state: read before it they could still be the previous picture's.
    if (mDecodeState.load() != DecodeState::Requested)
        return false;
    const uint32_t group = mDecodeGroup.load();
    if (group == 0 || !isImage(group))
        return false;
    const TID id{uint32_t(mDecodeId.load()), group, {}};
    bool lasting = false;
    std::optional<TBitmap32> bitmap = decodeSlot(id, lasting);
    if (!bitmap) {
        // The state is left at Requested, so the next call meets the same picture. noteFailure
        // answers 1 for the first failure, which puts the placeholder at failure number
        // MaxDecodeAttempts. A lasting failure skips the count and gets it at once.
        if (!lasting && mPathContainer.noteFailure(id) < MaxDecodeAttempts)
            return true; // tried again on the next pass
        logWarning("Picture not decoded; showing the placeholder" +
                   KeyInMessage(mPathContainer.getPath(id)));
        bitmap = PlaceholderBitmap();
    }
    // Cleared for the placeholder too, so a later request for this source starts with its full
    // number of attempts.
    mPathContainer.clearFailures(id);
    fillSlot(*bitmap, group);
    DecodeState requested = DecodeState::Requested;
    // The slot is filled first, since Decoded lets the render thread read it. The exchange
    // succeeds only from Requested, so a state changed meanwhile is not overwritten.
    mDecodeState.compare_exchange_strong(requested, DecodeState::Decoded);
    return true;
}

TID LoadTextureInBothCaches(const std::string &aPath, const TTextureFormat &aFormat,
                            TTextureSize &outSize) {
    // Each cache measures the picture; the file's header is read for the first only.
    const platform::imaging::ProbeMemoScope probes;
    // Ids are indices given in order of registration, so the two caches agree only if both see the
    // same sources in the same order. Register pictures for both through this function.
    TID id = TextureContainerGroups[kPlayerContext].loadTexture(aPath, aFormat, outSize);
    TTextureSize mirrorSize;
    TID mirror =
        TextureContainerGroups[kSlideEditorContext].loadTexture(aPath, aFormat, mirrorSize);
    if (id.ID != mirror.ID || id.group != mirror.group) {
        logWarning("Texture caches of the two render contexts are out of step for " +
                   aPath.substr(0, 200));
        // One empty id means that only one cache took the source, which the assert lets pass. Two
        // valid ids that differ would make a layer show different pictures in the two contexts.
        // The player's id is returned in either case.
        assert((id.empty() || mirror.empty()) && "texture caches out of step");
    }
    return id;
}
