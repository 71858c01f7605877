#pragma once
// Render-to-texture targets: textures of one size and format, a framebuffer object to draw into
// them, a reference count and a release flag. All targets of a render context live in one
// container and keep their id (position) until the container goes.
// Change, Resize, AddRef, Release, ReleaseAll and canBind may come from any thread; everything
// else touches OpenGL and runs on the render thread of the target's context.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/gpu/FrameBufferObject.h"
#include "engine/gpu/Texture.h"

class TFrameRenderer {
public:
    static constexpr uint32_t NoTarget = 1000000;

    TFrameRenderer();
    ~TFrameRenderer();
    TFrameRenderer(const TFrameRenderer &) = delete;
    TFrameRenderer &operator=(const TFrameRenderer &) = delete;

    // The textures keep every level and count as opaque: aFormat.transparent and alias are unused.
    void Change(uint32_t aTexNum, uint32_t aWidth, uint32_t aHeight, uint32_t aWidth2,
                uint32_t aHeight2, uint32_t aColorNum, const TTextureFormat &aFormat);
    void Resize(uint32_t aWidth, uint32_t aHeight, uint32_t aWidth2, uint32_t aHeight2);
    void GetSize(uint32_t &aWidth, uint32_t &aHeight, uint32_t &aWidth2, uint32_t &aHeight2) const;
    void AddRef() { mNumRef.fetch_add(1); }
    void Release();
    void ReleaseAll() { mReleaseAll.exchange(1); }
    void canBind() { mReleaseAll.exchange(0); }
    int32_t numRef() const { return mNumRef.load(); }

    bool BindTexture(int aNum);
    void BeforeRenderToTexture(int aNum);
    void AfterRenderToTexture(int aNum, bool Mips);
    void Frame();

    // The texture objects (made on first drawing); for checks and for callers that read back.
    size_t textureCount() const { return mTextures.size(); }
    TTexture &texture(size_t aNum) { return *mTextures[aNum]; }

private:
    bool canDraw() const { return mNumRef.load() > 0 && mReleaseAll.load() == 0; }
    void makeTextures();

    std::vector<std::unique_ptr<TTexture>> mTextures;
    TFrameBufferObject mFBO;
    std::atomic<int32_t> mWasChange{0};
    std::atomic<int32_t> mNumRef{1};
    std::atomic<int32_t> mReleaseAll{0};
    float mClearColor[4] = {0, 0, 0, 0};
    bool mPassOpen = false; // render thread only
    // Written before mWasChange is raised; read by the render thread after it sees the flag.
    std::atomic<uint32_t> mTexNum{0};
    std::atomic<uint32_t> mWidth{0}, mHeight{0}, mWidth2{0}, mHeight2{0};
    std::atomic<uint32_t> mColorNum{0}, mMinFilter{0}, mMagFilter{0}, mWrap{0}, mBytesType{0},
        mFormat{0};
};

// The list grows on the render thread while the cache's ReleaseAll and canBind and the layers'
// AddRef, Release and Resize may come from other threads: the list has its own lock.
class TFrameRendererContainer {
public:
    TFrameRendererContainer() = default;
    TFrameRendererContainer(TFrameRendererContainer &&other) noexcept;
    TFrameRendererContainer &operator=(TFrameRendererContainer &&other) noexcept;

    int AddTexture(uint32_t aTexNum, uint32_t aWidth, uint32_t aHeight, uint32_t aWidth2,
                   uint32_t aHeight2, uint32_t aColorNum, const TTextureFormat &aFormat);
    int AddRenderer();
    bool IsValid(uint32_t aID) const;
    size_t Count() const;
    TFrameRenderer *GetItems(uint32_t Index) const;
    void SetItems(uint32_t Index, std::unique_ptr<TFrameRenderer> Value);

    void Resize(uint32_t aID, uint32_t aWidth, uint32_t aHeight, uint32_t aWidth2,
                uint32_t aHeight2);
    void AddRef(uint32_t aID);
    void Release(uint32_t aID);
    void BeforeRenderToTexture(uint32_t aID, int aNum);
    void AfterRenderToTexture(uint32_t aID, int aNum, bool Mips);
    bool BindTexture(uint32_t aID, int aNum);
    void ReleaseAll();
    void canBind();
    void Frame();

private:
    TFrameRenderer *find(uint32_t aID) const {
        return aID < mItems.size() ? mItems[aID].get() : nullptr;
    }

    mutable std::mutex mCS;
    std::vector<std::unique_ptr<TFrameRenderer>> mItems;
};
