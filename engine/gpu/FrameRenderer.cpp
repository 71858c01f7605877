/*
 * Runs off-screen drawing targets and decides when their OpenGL objects exist. Setters only store
 * atomic values and raise a flag; the next BeforeRenderToTexture on the render thread rebuilds the
 * textures from them. A target draws only while its reference count is positive and its release
 * flag is down, and Frame frees the objects of targets that have lost either condition. The
 * container forwards calls by id under its mutex and ignores ids it does not hold.
 */
#include "engine/gpu/FrameRenderer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/gpu/GLExtensions.h"

TFrameRenderer::TFrameRenderer() = default;
TFrameRenderer::~TFrameRenderer() = default;

void TFrameRenderer::Change(uint32_t aTexNum, uint32_t aWidth, uint32_t aHeight, uint32_t aWidth2,
                            uint32_t aHeight2, uint32_t aColorNum, const TTextureFormat &aFormat) {
    mTexNum = aTexNum;
    mWidth = aWidth;
    mHeight = aHeight;
    mWidth2 = aWidth2;
    mHeight2 = aHeight2;
    mColorNum = aColorNum;
    mMinFilter = aFormat.minFilter;
    mMagFilter = aFormat.magFilter;
    mWrap = aFormat.wrap;
    mBytesType = aFormat.bytesType;
    mFormat = aFormat.format;
    mWasChange.exchange(1);
}

// Keeps the texture count, filters and format. Even an unchanged size raises the flag, so the next
// drawing allocates the textures again.
void TFrameRenderer::Resize(uint32_t aWidth, uint32_t aHeight, uint32_t aWidth2,
                            uint32_t aHeight2) {
    mWidth = aWidth;
    mHeight = aHeight;
    mWidth2 = aWidth2;
    mHeight2 = aHeight2;
    mWasChange.exchange(1);
}

void TFrameRenderer::GetSize(uint32_t &aWidth, uint32_t &aHeight, uint32_t &aWidth2,
                             uint32_t &aHeight2) const {
    aWidth = mWidth;
    aHeight = mHeight;
    aWidth2 = mWidth2;
    aHeight2 = mHeight2;
}

// Puts a count that fell below zero back to 0, so a surplus release goes from 0 to -1 to 0. The
// textures are left for Frame, which runs on the render thread.
void TFrameRenderer::Release() {
    if (mNumRef.fetch_sub(1) - 1 < 0)
        mNumRef.exchange(0);
}

void TFrameRenderer::makeTextures() {
    // The flag is taken down before the settings are read, so a Change arriving meanwhile
    // raises it again and is not lost.
    bool remake = mWasChange.exchange(0) == 1;
    const uint32_t count = mTexNum;
    // The list only grows. After mTexNum drops from 3 to 1, textures 1 and 2 stay as they are, and
    // just texture 0 is checked and allocated.
    while (mTextures.size() < count)
        mTextures.push_back(std::make_unique<TTexture>());
    // One invalid texture is enough to allocate the whole set again, even with the flag down.
    for (uint32_t i = 0; i < count; ++i)
        if (!mTextures[i]->isValid())
            remake = true;
    if (!remake)
        return;
    for (uint32_t i = 0; i < count; ++i) {
        mTextures[i]->deallocate();
        mTextures[i]->allocate(mWidth2, mHeight2, mColorNum,
                               {.minFilter = mMinFilter,
                                .magFilter = mMagFilter,
                                .wrap = mWrap,
                                .bytesType = mBytesType,
                                .format = mFormat});
    }
    if (!mFBO.isCreate() && TFrameBufferObject::isSupported()) {
        mFBO.clear();
        mFBO.init();
    }
}

void TFrameRenderer::BeforeRenderToTexture(int aNum) {
    if (!canDraw())
        return;
    makeTextures();
    // Checked after makeTextures, which is what fills the list on the first drawing.
    if (aNum < 0 || size_t(aNum) >= mTextures.size())
        return;
    // The target is cleared with alpha 0, so pixels that nothing covers keep alpha 0. The former
    // clear colour is saved for AfterRenderToTexture to put back.
    glGetFloatv(GL_COLOR_CLEAR_VALUE, mClearColor);
    glClearColor(mClearColor[0], mClearColor[1], mClearColor[2], 0);
    // The viewport takes mWidth by mHeight, while the texture was allocated with mWidth2 by
    // mHeight2: 800 by 600 in a 1024 by 1024 texture uses only the corner at the origin.
    mFBO.beforeRenderToTexture(*mTextures[aNum], int(mWidth.load()), int(mHeight.load()), true);
    mPassOpen = true;
}

void TFrameRenderer::AfterRenderToTexture(int aNum, bool Mips) {
    // A pass that began is ended even when another thread released the target meanwhile;
    // otherwise the framebuffer and viewport of the pass would stay for the rest of the frame.
    if (!mPassOpen || aNum < 0 || size_t(aNum) >= mTextures.size())
        return;
    mPassOpen = false;
    glClearColor(mClearColor[0], mClearColor[1], mClearColor[2], mClearColor[3]);
    TTexture &texture = *mTextures[aNum];
    mFBO.afterRenderToTexture(texture);
    // Smaller levels are derived from level 0, so this has to wait until the pass has ended and
    // the picture is complete.
    if (Mips && GLExt.glGenerateMipmapEXT) {
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glBindTexture(GL_TEXTURE_2D, texture.getId());
        GLExt.glGenerateMipmapEXT(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    }
}

bool TFrameRenderer::BindTexture(int aNum) {
    if (!canDraw() || aNum < 0 || size_t(aNum) >= mTextures.size())
        return false;
    mTextures[aNum]->bind();
    return true;
}

// Frees at a count of 0 or with the release flag up. The TTexture objects stay in the list, so
// makeTextures can allocate them again once drawing is allowed.
void TFrameRenderer::Frame() {
    if (mNumRef.load() != 0 && mReleaseAll.load() != 1)
        return;
    for (auto &texture : mTextures)
        if (texture->isValid())
            texture->deallocate();
    if (mFBO.isCreate())
        mFBO.clear();
}

// Only the list moves; each container keeps its own mutex.
TFrameRendererContainer::TFrameRendererContainer(TFrameRendererContainer &&other) noexcept {
    std::lock_guard lock(other.mCS);
    mItems = std::move(other.mItems);
}

TFrameRendererContainer &
TFrameRendererContainer::operator=(TFrameRendererContainer &&other) noexcept {
    if (this != &other) {
        // Taking both locks in one step avoids a deadlock when two threads assign in opposite
        // directions.
        std::scoped_lock lock(mCS, other.mCS);
        mItems = std::move(other.mItems);
    }
    return *this;
}

int TFrameRendererContainer::AddTexture(uint32_t aTexNum, uint32_t aWidth, uint32_t aHeight,
                                        uint32_t aWidth2, uint32_t aHeight2, uint32_t aColorNum,
                                        const TTextureFormat &aFormat) {
    // Filled in before the lock is taken, as no other thread can reach the target yet. The id
    // returned is its position, 0 for the first.
    auto target = std::make_unique<TFrameRenderer>();
    target->Change(aTexNum, aWidth, aHeight, aWidth2, aHeight2, aColorNum, aFormat);
    std::lock_guard lock(mCS);
    mItems.push_back(std::move(target));
    return int(mItems.size() - 1);
}

int TFrameRendererContainer::AddRenderer() {
    auto target = std::make_unique<TFrameRenderer>();
    target->Resize(0, 0, 0, 0); // no textures until a Change gives it some
    std::lock_guard lock(mCS);
    mItems.push_back(std::move(target));
    return int(mItems.size() - 1);
}

bool TFrameRendererContainer::IsValid(uint32_t aID) const {
    std::lock_guard lock(mCS);
    return aID < mItems.size();
}

size_t TFrameRendererContainer::Count() const {
    std::lock_guard lock(mCS);
    return mItems.size();
}

// The lock covers the lookup alone. The pointer survives growth of the list, which moves only the
// owning pointers, but not a SetItems on the same index.
TFrameRenderer *TFrameRendererContainer::GetItems(uint32_t Index) const {
    std::lock_guard lock(mCS);
    return find(Index);
}

// Replacing an item destroys the former target here, and with it its framebuffer name, so this
// belongs on the render thread. With an unknown index or a null Value the list stays unchanged.
void TFrameRendererContainer::SetItems(uint32_t Index, std::unique_ptr<TFrameRenderer> Value) {
    std::lock_guard lock(mCS);
    if (Index < mItems.size() && Value)
        mItems[Index] = std::move(Value);
}

void TFrameRendererContainer::Resize(uint32_t aID, uint32_t aWidth, uint32_t aHeight,
                                     uint32_t aWidth2, uint32_t aHeight2) {
    std::lock_guard lock(mCS);
    if (TFrameRenderer *target = find(aID))
        target->Resize(aWidth, aHeight, aWidth2, aHeight2);
}

void TFrameRendererContainer::AddRef(uint32_t aID) {
    std::lock_guard lock(mCS);
    if (TFrameRenderer *target = find(aID))
        target->AddRef();
}

void TFrameRendererContainer::Release(uint32_t aID) {
    std::lock_guard lock(mCS);
    if (TFrameRenderer *target = find(aID))
        target->Release();
}

void TFrameRendererContainer::BeforeRenderToTexture(uint32_t aID, int aNum) {
    std::lock_guard lock(mCS);
    if (TFrameRenderer *target = find(aID))
        target->BeforeRenderToTexture(aNum);
}

void TFrameRendererContainer::AfterRenderToTexture(uint32_t aID, int aNum, bool Mips) {
    std::lock_guard lock(mCS);
    if (TFrameRenderer *target = find(aID))
        target->AfterRenderToTexture(aNum, Mips);
}

bool TFrameRendererContainer::BindTexture(uint32_t aID, int aNum) {
    std::lock_guard lock(mCS);
    TFrameRenderer *target = find(aID);
    return target && target->BindTexture(aNum);
}

// Raises flags and touches no OpenGL; the objects go at the next Frame(), and drawing is refused
// until canBind().
void TFrameRendererContainer::ReleaseAll() {
    std::lock_guard lock(mCS);
    for (auto &target : mItems)
        target->ReleaseAll();
}

void TFrameRendererContainer::canBind() {
    std::lock_guard lock(mCS);
    for (auto &target : mItems)
        target->canBind();
}

void TFrameRendererContainer::Frame() {
    std::lock_guard lock(mCS);
    for (auto &target : mItems)
        target->Frame();
}
