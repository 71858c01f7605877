#pragma once
// One OpenGL texture object with its parameters and the source it holds, and the textures of one
// texture group. Every call that touches OpenGL runs on the render thread owning the context.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <GL/gl.h>

#include "engine/base/Vectors.h"

// How a texture samples and stores its texels, named field by field:
// texture.allocate(w, h, 3, {.wrap = GL_CLAMP, .format = GL_RGB}).
struct TTextureFormat {
    uint32_t minFilter = GL_LINEAR;
    uint32_t magFilter = GL_LINEAR;
    uint32_t wrap = GL_CLAMP_TO_EDGE;
    uint32_t bytesType = GL_UNSIGNED_BYTE; // of one component
    uint32_t format = GL_RGBA;             // of the texels handed to OpenGL
    bool transparent = false;
    uint32_t alias = 0; // levels of the CPU chain left out of the texture
};

class TTexture {
public:
    uint32_t mFormat = 0;
    uint32_t mWidth = 0, mHeight = 0; // CPU level 0; the texture starts mAlias levels below it
    uint32_t mId = 0;
    uint32_t mColorNum = 0;
    uint32_t mMinFilter = 0, mMagFilter = 0, mWrap = 0;
    uint32_t mAlias = 0;
    uint32_t mBytesType = 0;
    uint32_t mIinternalFormat = 0;
    bool mTransparent = false;
    TID mDataId;
    int32_t mNumRef = 0;
    uint32_t error = 0;
    bool mEmpty = true;
    // The texture cache's pass count when a frame last asked for it (render thread).
    uint64_t mLastUsedPass = 0;

    TTexture() = default;
    // A GL name has one owner: copying a texture would delete it twice.
    TTexture(const TTexture &) = delete;
    TTexture &operator=(const TTexture &) = delete;

    // Takes the parameters and source identity of el, not its OpenGL name.
    void CopySettings(const TTexture &el);

    bool isValid() const { return mId != 0; }
    bool isTransparent() const { return mTransparent; }
    bool isEmpty() const { return mEmpty; }
    const TID &getDataId() const { return mDataId; }
    uint32_t getId() const { return mId; }
    void setEmpty() { mEmpty = true; }

    // Storage for every level, no data; wrap is clamp-to-edge whatever aFormat.wrap asks.
    void allocate(uint32_t aWidth, uint32_t aHeight, uint32_t aColorNum,
                  const TTextureFormat &aFormat);
    // The same with aFormat.wrap applied, no anisotropy and every level zero-filled.
    void allocateAndFill(uint32_t aWidth, uint32_t aHeight, uint32_t aColorNum,
                         const TTextureFormat &aFormat);
    // Uploads a chain laid out like TImage::mBytes; True when OpenGL reports no error.
    bool update(const TID &aID, std::span<const uint8_t> data);
    bool bind();
    // Level 0 of the texture, mFormat and mBytesType.
    void read(std::vector<uint8_t> &data);
    // Copies the read framebuffer's (0, 0, mWidth, mHeight) into level 0.
    void copyScrean();
    void deallocate();

    // Levels of the CPU chain left out of the texture: mAlias, fewer when the chain is too short,
    // so that a picture with a side of one pixel still gets level 0.
    uint32_t effectiveAlias() const;
    // Number of halvings of the CPU level 0 until either side is 0.
    uint32_t levelCount() const;
    uint32_t levelWidth(uint32_t textureLevel) const {
        return mWidth >> (textureLevel + effectiveAlias());
    }
    uint32_t levelHeight(uint32_t textureLevel) const {
        return mHeight >> (textureLevel + effectiveAlias());
    }

private:
    void create(uint32_t aWidth, uint32_t aHeight, uint32_t aColorNum,
                const TTextureFormat &aFormat, bool fill);
};

// The textures of one texture group; freeing it leaves OpenGL alone (the render thread deletes
// names before it lets a container go).
class TTextureContainer {
public:
    explicit TTextureContainer(uint32_t aGroup) : mGroup(aGroup) {}
    uint32_t getGroup() const { return mGroup; }
    size_t Count() const { return mItems.size(); }
    TTexture *GetItems(size_t Index) const { return mItems[Index].get(); }
    void SetItems(size_t Index, std::unique_ptr<TTexture> Value) {
        mItems[Index] = std::move(Value);
    }
    void Add(std::unique_ptr<TTexture> Value) { mItems.push_back(std::move(Value)); }
    void Clear() { mItems.clear(); }
    // Position of the first texture whose place may be reused; -1 when none.
    int findEmpty() const;

private:
    uint32_t mGroup;
    std::vector<std::unique_ptr<TTexture>> mItems;
};
