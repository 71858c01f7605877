#include "engine/texturecache/TextureContainerGroup.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <filesystem>

#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/base/Numbers.h"
#include "platform/imaging/Imaging.h"
#include "services/AppLog.h"
#include "services/ZelUtils.h"

std::atomic<int> TextureQuality{1};

namespace {

std::mutex providersCS;
std::vector<TTextureKeyProvider> providers;

const char *const GeneratedPrefixes[] = {KeyBackgroundData, KeyTextData, KeyTextMask, KeyImageData};

// The generated-key prefix a key begins with, or empty for a picture file path.
std::string generatedPrefix(const std::string &key) {
    for (const char *prefix : GeneratedPrefixes)
        if (key.starts_with(prefix))
            return prefix;
    return {};
}

std::optional<TTextureKeyProvider> providerFor(const std::string &prefix) {
    std::lock_guard lock(providersCS);
    for (const TTextureKeyProvider &p : providers)
        if (p.prefix == prefix)
            return p;
    return std::nullopt;
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The file a picture key reads: the path itself, the project folder's file of that name, or the
// placeholder.
std::string chooseFile(const std::string &aPath) {
    if (FileExistsWithPath(aPath))
        return aPath;
    std::string folder = GetLastPath();
    if (!folder.empty() && !aPath.empty()) {
        std::string joined = (std::filesystem::path(folder) / aPath).string();
        if (FileExists(joined))
            return joined;
    }
    return NoImagePath();
}

// The largest rectangle of the picture's proportions inside limit x limit.
void fitInside(int &width, int &height, int limit) {
    if (width <= limit && height <= limit)
        return;
    if (width >= height) {
        height = std::max(1, Round(double(height) * limit / width));
        width = limit;
    } else {
        width = std::max(1, Round(double(width) * limit / height));
        height = limit;
    }
}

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
const BitsFormat BitsFormats[] = {
    {8, 1, GL_ALPHA, true}, {24, 3, GL_BGR, false}, {32, 4, GL_BGRA, true}};

void logInfo(const std::string &text) { AppLog().LogI(text); }
void logWarning(const std::string &text) { AppLog().LogW(text); }

TBitmap32 placeholderBitmap() {
    try {
        if (std::optional<TBitmap32> bitmap = DecodePictureFile(NoImagePath(), 1024, false))
            if (!bitmap->Empty())
                return std::move(*bitmap);
    } catch (const std::exception &e) {
        logWarning(std::string("The placeholder picture cannot be read: ") + e.what());
    }
    return TBitmap32(1, 1, Color32(128, 128, 128));
}

} // namespace

void RegisterTextureKeyProvider(TTextureKeyProvider provider) {
    std::lock_guard lock(providersCS);
    std::erase_if(providers,
                  [&](const TTextureKeyProvider &p) { return p.prefix == provider.prefix; });
    providers.push_back(std::move(provider));
}

void UnregisterTextureKeyProvider(const std::string &prefix) {
    std::lock_guard lock(providersCS);
    std::erase_if(providers, [&](const TTextureKeyProvider &p) { return p.prefix == prefix; });
}

std::string NoImagePath() { return GetResourcesPath() + "NoImage.jpg"; }

int LimitImageSize(int aSize, bool aVideoMode) {
    if (!aVideoMode)
        return std::min(aSize, 1024);
    switch (TextureQuality.load()) {
    case 0:
        return std::min(aSize, 1024);
    case 2:
        return std::min(aSize, 4096);
    default:
        return std::min(aSize, 2048);
    }
}

bool GetImageFileInfo(const std::string &aPath, int aAngle, int aMaxSize, bool aVideoMode,
                      int &aWidth, int &aHeight, int &aBits) {
    namespace img = platform::imaging;
    aWidth = aHeight = aBits = 0;
    const int limit = LimitImageSize(aMaxSize, aVideoMode);
    std::string file = chooseFile(aPath);
    if (platform::imaging::isMetafileName(file)) {
        logInfo("Metafiles are not supported; showing the placeholder for " + file);
        file = NoImagePath();
    }
    img::ImageInfo info;
    for (const std::string &candidate : {file, NoImagePath()}) {
        try {
            info = img::probeFile(candidate);
            file = candidate;
        } catch (const img::ImageError &) {
            info = {};
        }
        if (info.width > 0 && info.height > 0)
            break;
    }
    if (info.width <= 0 || info.height <= 0 || limit <= 0) {
        aBits = 24;
        return false;
    }
    const std::string ext = lowerCase(std::filesystem::path(file).extension().string());
    aBits = std::max(24, info.bitsPerPixel);
    if (ext == ".png" ||
        (info.format == img::ImageFormat::Gif && (info.hasAlpha || info.frameCount > 1)))
        aBits = 32;
    else if (info.format == img::ImageFormat::Gif)
        aBits = 24;
    aWidth = info.orientedWidth();
    aHeight = info.orientedHeight();
    fitInside(aWidth, aHeight, limit);
    if (aAngle == 90 || aAngle == 270)
        std::swap(aWidth, aHeight);
    return aWidth > 0 && aHeight > 0;
}

std::optional<TBitmap32> DecodePictureFile(const std::string &aPath, int aMaxSize,
                                           bool aVideoMode) {
    namespace img = platform::imaging;
    const int limit = LimitImageSize(aMaxSize, aVideoMode);
    std::string file = chooseFile(aPath);
    if (img::isMetafileName(file))
        file = NoImagePath();
    if (!FileExists(file) || limit <= 0)
        return std::nullopt;
    img::DecodeOptions options;
    options.wantWidth = options.wantHeight = limit;
    TBitmap32 bitmap = img::decodeFile(file, options).bitmap;
    if (bitmap.Empty()) {
        if (!FileExists(NoImagePath()))
            return std::nullopt;
        bitmap = img::decodeFile(NoImagePath(), options).bitmap;
    }
    int width = bitmap.Width(), height = bitmap.Height();
    fitInside(width, height, limit);
    if (width != bitmap.Width() || height != bitmap.Height())
        bitmap = bitmap.Resampled(width, height, rsDraft);
    return bitmap;
}

bool IsBlankBitmap(const TBitmap32 *aBitmap) {
    if (!aBitmap || aBitmap->Empty())
        return true;
    const TColor32 *pixels = aBitmap->Bits();
    const size_t count = size_t(aBitmap->Width()) * size_t(aBitmap->Height());
    return std::all_of(pixels, pixels + count, [](TColor32 c) { return AlphaComponent(c) == 0; });
}

// ---- path registry ----

bool TPathAndRef::Release() {
    --mNumRef;
    if (mNumRef > 0)
        return false;
    mNumRef = 0;
    return true;
}

TPathAndRef *TPathContainerGroup::find(const TID &aId) {
    for (TPathContainer &container : mItems)
        if (container.getGroup() == aId.group)
            return aId.ID < container.mItems.size() ? &container.mItems[aId.ID] : nullptr;
    return nullptr;
}

TID TPathContainerGroup::addPath(uint32_t aGroup, const std::string &amPath) {
    std::lock_guard lock(mCS);
    auto container = std::find_if(mItems.begin(), mItems.end(),
                                  [&](const TPathContainer &c) { return c.getGroup() == aGroup; });
    if (container == mItems.end()) {
        mItems.emplace_back(aGroup);
        container = mItems.end() - 1;
    }
    TID result;
    result.group = aGroup;
    result.Path = amPath;
    if (TTextureContainerGroup::isImage(aGroup))
        for (size_t i = 0; i < container->mItems.size(); ++i)
            if (container->mItems[i].mPath == amPath) {
                result.ID = uint32_t(i);
                return result;
            }
    container->mItems.push_back({amPath, 0, 0});
    result.ID = uint32_t(container->mItems.size() - 1);
    return result;
}

std::string TPathContainerGroup::getPath(const TID &aId) {
    std::lock_guard lock(mCS);
    TPathAndRef *entry = find(aId);
    return entry ? entry->mPath : std::string();
}

bool TPathContainerGroup::AddRef(const TID &aId) {
    std::lock_guard lock(mCS);
    TPathAndRef *entry = find(aId);
    return entry && entry->AddRef();
}

bool TPathContainerGroup::Release(const TID &aId) {
    std::lock_guard lock(mCS);
    TPathAndRef *entry = find(aId);
    return entry && entry->Release();
}

bool TPathContainerGroup::isRelease(const TID &aId) {
    std::lock_guard lock(mCS);
    TPathAndRef *entry = find(aId);
    return entry && entry->isRelease();
}

int32_t TPathContainerGroup::refCount(const TID &aId) {
    std::lock_guard lock(mCS);
    TPathAndRef *entry = find(aId);
    return entry ? entry->mNumRef : 0;
}

void TPathContainerGroup::ReleaseAll() {
    std::lock_guard lock(mCS);
    for (TPathContainer &container : mItems)
        for (TPathAndRef &entry : container.mItems)
            entry.ReleaseAll();
}

int TPathContainerGroup::noteFailure(const TID &aId) {
    std::lock_guard lock(mCS);
    TPathAndRef *entry = find(aId);
    return entry ? ++entry->mFailures : TTextureContainerGroup::MaxDecodeAttempts;
}

void TPathContainerGroup::clearFailures(const TID &aId) {
    std::lock_guard lock(mCS);
    if (TPathAndRef *entry = find(aId))
        entry->mFailures = 0;
}

// ---- the group key ----

uint32_t TTextureContainerGroup::createGroup(uint32_t aWidth, uint32_t aHeight, uint32_t aColorNum,
                                             uint32_t aMinFilter, uint32_t aMagFilter,
                                             uint32_t aWrap, uint32_t aBytesType, uint32_t aFormat,
                                             bool aTransparent, uint32_t aAlias,
                                             uint32_t aVideoOrImage) {
    auto log2Side = [](uint32_t side) {
        for (uint32_t i = 0; i <= 14; ++i)
            if (side == (1u << i))
                return int(i);
        return -1;
    };
    const int w = log2Side(aWidth), h = log2Side(aHeight);
    const int minCode = indexIn(MinFilters, aMinFilter), magCode = indexIn(MagFilters, aMagFilter);
    const int wrapCode = indexIn(Wraps, aWrap), typeCode = indexIn(ByteTypes, aBytesType);
    const int formatCode = indexIn(Formats, aFormat);
    if (w < 0 || h < 0 || aColorNum < 1 || aColorNum > 4 || minCode < 0 || magCode < 0 ||
        wrapCode < 0 || typeCode < 0 || formatCode < 0 || aAlias > 1 || aVideoOrImage > 2)
        return 0xFFFFFFFFu;
    return uint32_t(w) | uint32_t(h) << 4 | (aColorNum - 1) << 8 | uint32_t(minCode) << 10 |
           uint32_t(magCode) << 14 | uint32_t(wrapCode) << 16 | uint32_t(typeCode) << 18 |
           uint32_t(formatCode) << 20 | uint32_t(aTransparent) << 24 | aAlias << 26 |
           aVideoOrImage << 28;
}

int TTextureContainerGroup::getMinFilter(uint32_t aGroup) {
    uint32_t code = (aGroup >> 10) & 15;
    return code < std::size(MinFilters) ? int(MinFilters[code]) : -1;
}

int TTextureContainerGroup::getMagFilter(uint32_t aGroup) {
    uint32_t low = aGroup & 0xFFFF;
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

// ---- the cache ----

TTextureContainerGroup::TTextureContainerGroup(int aGpuNum) : mThisGpuNum(aGpuNum) {}
TTextureContainerGroup::~TTextureContainerGroup() = default;

void TTextureContainerGroup::Init(bool IsVideoMode) {
    mIsVideoMode = IsVideoMode;
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    mMaxTextureSizeGpu = size;
    const uint32_t current = mMaxTextureSize;
    if (current == 0 || current > uint32_t(size))
        mMaxTextureSize = uint32_t(std::max(0, size));
}

void TTextureContainerGroup::SetMaxTextureSize(uint32_t aValue) {
    if (aValue > 0 && aValue < uint32_t(std::max(0, mMaxTextureSizeGpu)))
        mMaxTextureSize = aValue;
}

void TTextureContainerGroup::notePath(const std::string &aFile) {
    std::string lower = lowerCase(aFile);
    std::lock_guard lock(mPathListCS);
    if (std::find(PathList.begin(), PathList.end(), lower) == PathList.end())
        PathList.push_back(lower);
}

std::vector<std::string> TTextureContainerGroup::GetPathList() {
    std::lock_guard lock(mPathListCS);
    return PathList;
}

bool TTextureContainerGroup::probe(const std::string &aPath, int &width, int &height, int &bits,
                                   std::string &sourceFile) {
    const TTextureKeyContext context{mMaxTextureSize, mIsVideoMode};
    const std::string prefix = generatedPrefix(aPath);
    if (prefix.empty()) {
        sourceFile = aPath;
        return GetImageFileInfo(aPath, 0, int(context.maxTextureSize), context.videoMode, width,
                                height, bits);
    }
    std::optional<TTextureKeyProvider> provider = providerFor(prefix);
    if (!provider || !provider->probe) {
        logWarning("No layer kind draws texture keys beginning with " + prefix);
        return false;
    }
    TTextureKeyProbe result = provider->probe(aPath, context);
    width = result.width;
    height = result.height;
    bits = result.bits;
    sourceFile = result.sourceFile;
    return true;
}

TID TTextureContainerGroup::loadTexture(const std::string &aPath, uint32_t aMinFilter,
                                        uint32_t aMagFilter, uint32_t aWrap, uint32_t aBytesType,
                                        bool aTransparent, uint32_t aAlias, uint32_t aFormat,
                                        int &outWidth, int &outHeight, int &outWidth2,
                                        int &outHeight2) {
    std::lock_guard lock(mCS);
    TID result;
    if (aPath.empty() || mMaxTextureSize == 0)
        return result;
    mPath = aPath;
    int width = 0, height = 0, bits = 0;
    std::string sourceFile;
    try {
        probe(aPath, width, height, bits, sourceFile);
    } catch (const std::exception &e) {
        logWarning("Texture source cannot be measured (" + aPath.substr(0, 200) + "): " + e.what());
        return result;
    }
    if (width <= 0 || height <= 0 || bits <= 0)
        return result;
    if (!sourceFile.empty())
        notePath(sourceFile);
    if (uint32_t(width) > mMaxTextureSize || uint32_t(height) > mMaxTextureSize)
        return result;
    outWidth = width;
    outHeight = height;
    outWidth2 = NextPowerOfTwo(width);
    outHeight2 = NextPowerOfTwo(height);

    BitsFormat chosen = BitsFormats[1];
    for (const BitsFormat &f : BitsFormats)
        if (f.bits == bits)
            chosen = f;
    for (const BitsFormat &f : BitsFormats)
        if (aFormat != 0 && f.format == aFormat) {
            chosen.format = f.format;
            chosen.colorNum = f.colorNum;
        }
    const uint32_t key = createGroup(uint32_t(outWidth2), uint32_t(outHeight2), chosen.colorNum,
                                     aMinFilter, aMagFilter, aWrap, aBytesType, chosen.format,
                                     chosen.transparent || aTransparent, aAlias, 0);
    if (key == 0xFFFFFFFFu)
        return result;
    result = mPathContainer.addPath(key, aPath);
    if (!result.empty())
        mPathContainer.AddRef(result);
    return result;
}

void TTextureContainerGroup::AddRef(const TID &aID) { mPathContainer.AddRef(aID); }

void TTextureContainerGroup::Release(const TID &aID) {
    if (!mPathContainer.Release(aID))
        return;
    std::lock_guard lock(mContainersCS);
    if (TTextureContainer *container = findContainer(aID.group))
        for (size_t i = 0; i < container->Count(); ++i)
            if (container->GetItems(i)->getDataId().ID == aID.ID)
                container->GetItems(i)->setEmpty();
}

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

bool TTextureContainerGroup::load(const TID &aID, int aGpuNum) {
    return updateTexture(aID, aGpuNum, true, mImageId, mImageGroup, mImageState, mImage2);
}

bool TTextureContainerGroup::updateTexture(const TID &aID, int aGpuNum, bool aImageOrVideo,
                                           std::atomic<int32_t> &aImageID,
                                           std::atomic<uint32_t> &aImageGroup,
                                           std::atomic<TImageSlotState> &aImageState,
                                           TImage &aImage) {
    if (mPathContainer.isRelease(aID) && aGpuNum == kPlayerContext)
        return true; // nobody shows it in this context
    if (aID.empty() || mReleaseAll.load() != 0)
        return false;
    TTexture *resident = findResident(aID);
    if (resident && aImageOrVideo) {
        // Under the lock Release marks places free with, so a release racing this is not undone.
        std::lock_guard lock(mContainersCS);
        if (!mPathContainer.isRelease(aID))
            resident->mEmpty = false; // referenced again: its place is no longer free
        return true;
    }
    if (aImageState.load() == TImageSlotState::Requested && aImageGroup.load() == 0)
        aImageState.exchange(TImageSlotState::Free);
    if (aImageState.load() == TImageSlotState::Requested)
        mLoadedFrame.fetch_add(1);

    if (aImageState.load() == TImageSlotState::Decoded) {
        std::unique_lock lock(mContainersCS);
        const uint32_t group = aImageGroup.load();
        const TID decoded{uint32_t(aImageID.load()), group,
                          mPathContainer.getPath({uint32_t(aImageID.load()), group, {}})};
        if (TTextureContainer *container = findContainer(group)) {
            if (mPathContainer.isRelease(decoded) && aGpuNum == kPlayerContext) {
                aImageState.exchange(TImageSlotState::Free);
                return true;
            }
            const int place = container->findEmpty();
            if (place >= 0) {
                if (container->GetItems(size_t(place))->update(decoded, aImage.mBytes)) {
                    aImageState.exchange(TImageSlotState::Free);
                    return resident != nullptr;
                }
            } else {
                const uint32_t w = getWidth(group), h = getHeight(group), c = getColorNum(group);
                if (w > mMaxTextureSize || h > mMaxTextureSize) {
                    aImageState.exchange(TImageSlotState::Free);
                    return true;
                }
                if (aImage.mBytes.size() >= TImage::chainSize(w, h, c)) {
                    auto texture = std::make_unique<TTexture>();
                    texture->allocate(w, h, c, uint32_t(getMinFilter(group)),
                                      uint32_t(getMagFilter(group)), uint32_t(getWrap(group)),
                                      uint32_t(getBytesType(group)), uint32_t(getFormat(group)),
                                      getTransparent(group), getAlias(group));
                    if (texture->update(decoded, aImage.mBytes))
                        container->Add(std::move(texture));
                    else {
                        texture->deallocate();
                        aImageGroup.exchange(0);
                    }
                } else {
                    aImageGroup.exchange(0);
                }
                aImageState.exchange(TImageSlotState::Free);
                return resident != nullptr;
            }
        } else {
            ensureContainer(group);
        }
    }

    {
        std::lock_guard lock(mContainersCS);
        ensureContainer(aID.group);
    }
    if (aImageState.load() == TImageSlotState::Free) {
        aImageID.exchange(int32_t(aID.ID));
        aImageGroup.exchange(aID.group);
        aImageState.exchange(TImageSlotState::Requested);
        // Called under the lock so that a load thread closing meanwhile is not woken after its
        // end.
        std::lock_guard lock(mWakerCS);
        if (mWaker)
            mWaker();
    }
    return resident != nullptr;
}

bool TTextureContainerGroup::wasLoad(const TID &aID) { return findResident(aID) != nullptr; }

bool TTextureContainerGroup::bind(const TID &aID) {
    TTexture *texture = findResident(aID);
    if (!texture)
        return false;
    texture->bind();
    return true;
}

TTexture *TTextureContainerGroup::getTexture(const TID &aID) { return findResident(aID); }

void TTextureContainerGroup::read(const TID &aID, std::vector<uint8_t> &data) {
    if (TTexture *texture = findResident(aID))
        texture->read(data);
}

void TTextureContainerGroup::update(const TID &aID, std::span<const uint8_t> data) {
    if (TTexture *texture = findResident(aID))
        texture->update(aID, data);
}

void TTextureContainerGroup::releaseAllThisThread() {
    std::lock_guard lock(mContainersCS);
    for (auto &container : mContainers)
        for (size_t i = 0; i < container->Count(); ++i)
            container->GetItems(i)->deallocate();
    mContainers.clear();
}

void TTextureContainerGroup::Frame() {
    mFrameRenderer.Frame();
    const int32_t request = mReleaseAll.load();
    if (request <= 0)
        return;
    if (request == 1)
        releaseAllThisThread();
    std::lock_guard lock(mReleaseCS);
    mReleaseAllIsDone.exchange(1);
    mReleaseDone.notify_all();
}

bool TTextureContainerGroup::ReleaseAll(std::chrono::milliseconds timeout) {
    {
        std::lock_guard lock(mPathListCS);
        PathList.clear();
    }
    bool answered = false;
    {
        std::unique_lock lock(mReleaseCS);
        mReleaseAllIsDone.exchange(0);
        mReleaseAll.exchange(1);
        mFrameRenderer.ReleaseAll();
        answered =
            mReleaseDone.wait_for(lock, timeout, [this] { return mReleaseAllIsDone.load() == 1; });
    }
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
    std::lock_guard lock(mWakerCS);
    mWaker = std::move(waker);
}

std::optional<TBitmap32> TTextureContainerGroup::readBitmapFromPath(std::string &path) {
    const TTextureKeyContext context{mMaxTextureSize, mIsVideoMode};
    const std::string prefix = generatedPrefix(path);
    if (prefix.empty())
        return DecodePictureFile(path, int(context.maxTextureSize), context.videoMode);
    std::optional<TTextureKeyProvider> provider = providerFor(prefix);
    if (!provider || !provider->draw)
        throw std::runtime_error("No layer kind draws texture keys beginning with " + prefix);
    std::optional<TBitmap32> bitmap;
    for (int attempt = 0; attempt < std::max(1, provider->attemptsWhileBlank); ++attempt) {
        bitmap = provider->draw(path, context);
        if (!IsBlankBitmap(bitmap ? &*bitmap : nullptr))
            break;
    }
    return bitmap;
}

void TTextureContainerGroup::fillSlot(const TBitmap32 &source, uint32_t aGroup) {
    const uint32_t c = getColorNum(aGroup), w2 = getWidth(aGroup), h2 = getHeight(aGroup);
    // A picture larger than its group (it decoded larger than it probed) is fitted into it.
    int width = source.Width(), height = source.Height();
    if (uint32_t(width) > w2 || uint32_t(height) > h2) {
        const double scale = std::min(double(w2) / width, double(h2) / height);
        width = std::clamp(Trunc(width * scale), 1, int(w2));
        height = std::clamp(Trunc(height * scale), 1, int(h2));
    }
    const TBitmap32 fitted = (width == source.Width() && height == source.Height())
                                 ? TBitmap32()
                                 : source.Resampled(width, height, rsDraft);
    const TBitmap32 &bitmap = fitted.Empty() ? source : fitted;

    mImage.mWidth = uint32_t(width);
    mImage.mHeight = uint32_t(height);
    mImage.mColorNum = c;
    mImage2.mWidth = w2;
    mImage2.mHeight = h2;
    mImage2.mColorNum = c;
    mImage2.mBytes.assign(TImage::chainSize(w2, h2, c), 0);
    const uint8_t *map = ChannelMaps[c - 1];
    for (int y = 0; y < height; ++y) {
        const uint8_t *row = reinterpret_cast<const uint8_t *>(bitmap.ScanLine(y));
        uint8_t *out = &mImage2.mBytes[size_t(y) * w2 * c];
        for (int x = 0; x < width; ++x)
            for (uint32_t j = 0; j < c; ++j)
                out[size_t(x) * c + j] = row[size_t(x) * 4 + map[j]];
    }
    mImage2.fastCalcLods(uint32_t(width), uint32_t(height));
}

std::optional<TBitmap32> TTextureContainerGroup::decodeSlot(const TID &aID) {
    std::string key = mPathContainer.getPath(aID);
    logInfo("readBitmapFromPath BEGIN " + key.substr(0, 200));
    std::optional<TBitmap32> bitmap;
    try {
        bitmap = readBitmapFromPath(key);
    } catch (const std::exception &e) {
        logWarning("Picture cannot be decoded (" + key.substr(0, 200) + "): " + e.what());
        bitmap.reset();
    }
    const bool ok = bitmap && !bitmap->Empty();
    logInfo(ok ? "readBitmapFromPath END - TRUE" : "readBitmapFromPath END - FALSE");
    if (!ok)
        bitmap.reset();
    return bitmap;
}

bool TTextureContainerGroup::readImageThread() {
    std::lock_guard lock(mCS);
    // The render thread writes the id and group before it raises the state to Requested, so they
    // are read after the state: read before it they could still be the previous picture's.
    if (mImageState.load() != TImageSlotState::Requested)
        return false;
    const uint32_t group = mImageGroup.load();
    if (group == 0 || !isImage(group))
        return false;
    const TID id{uint32_t(mImageId.load()), group, {}};
    std::optional<TBitmap32> bitmap = decodeSlot(id);
    if (!bitmap) {
        if (mPathContainer.noteFailure(id) < MaxDecodeAttempts)
            return true; // tried again on the next pass
        logWarning("Picture failed " + std::to_string(MaxDecodeAttempts) +
                   " times; showing the placeholder: " + mPathContainer.getPath(id).substr(0, 200));
        bitmap = placeholderBitmap();
    }
    mPathContainer.clearFailures(id);
    fillSlot(*bitmap, group);
    TImageSlotState requested = TImageSlotState::Requested;
    mImageState.compare_exchange_strong(requested, TImageSlotState::Decoded);
    return true;
}

TID LoadTextureInBothCaches(const std::string &aPath, uint32_t aMinFilter, uint32_t aMagFilter,
                            uint32_t aWrap, uint32_t aBytesType, bool aTransparent, uint32_t aAlias,
                            uint32_t aFormat, int &outWidth, int &outHeight, int &outWidth2,
                            int &outHeight2) {
    TID id = TextureContainerGroups[kPlayerContext].loadTexture(
        aPath, aMinFilter, aMagFilter, aWrap, aBytesType, aTransparent, aAlias, aFormat, outWidth,
        outHeight, outWidth2, outHeight2);
    int w = 0, h = 0, w2 = 0, h2 = 0;
    TID mirror = TextureContainerGroups[kSlideEditorContext].loadTexture(
        aPath, aMinFilter, aMagFilter, aWrap, aBytesType, aTransparent, aAlias, aFormat, w, h, w2,
        h2);
    if (id.ID != mirror.ID || id.group != mirror.group) {
        logWarning("Texture caches of the two render contexts are out of step for " +
                   aPath.substr(0, 200));
        assert((id.empty() || mirror.empty()) && "texture caches out of step");
    }
    return id;
}

// ---- the load thread ----

TLoadThread::TLoadThread(std::vector<TTextureContainerGroup *> caches)
    : mCaches(std::move(caches)) {
    mLoading = 1;
    for (TTextureContainerGroup *cache : mCaches)
        cache->setLoadThreadWaker([this] { wake(); });
}

TLoadThread::~TLoadThread() { Close(); }

void TLoadThread::Start() {
    if (!mThread.joinable())
        mThread = std::thread([this] { run(); });
}

void TLoadThread::Close() {
    mLoading.exchange(0);
    wake();
    if (mThread.joinable())
        mThread.join();
    for (TTextureContainerGroup *cache : mCaches)
        cache->setLoadThreadWaker(nullptr);
}

void TLoadThread::wake() {
    std::lock_guard lock(mWakeCS);
    mWoken = true;
    mWake.notify_all();
}

void TLoadThread::run() {
    while (mLoading.load() == 1) {
        bool worked = false;
        for (TTextureContainerGroup *cache : mCaches) {
            try {
                worked = cache->readImageThread() || worked;
            } catch (const std::exception &e) {
                AppLog().LogW(std::string("Picture load thread: ") + e.what());
            }
        }
        if (worked)
            continue;
        std::unique_lock lock(mWakeCS);
        mWake.wait_for(lock, std::chrono::milliseconds(50), [this] { return mWoken; });
        mWoken = false;
    }
}
