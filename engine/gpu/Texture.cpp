/*
 * Creates, fills, reads back and deletes a 2D texture whose storage may start some levels down the
 * CPU chain. The stored size stays that of CPU level 0; creation, upload and read-back shift it by
 * effectiveAlias, so they agree on which CPU level is texture level 0. Storage must be allocated
 * before update or copyScrean, which only replace texels in it.
 */
#include "engine/gpu/Texture.h"

#include <GL/glext.h>

#include "engine/gpu/GLExtensions.h"

namespace {

// Types not listed count as one byte, which fits GL_UNSIGNED_BYTE, the default of TTextureFormat.
size_t bytesPerComponent(uint32_t type) {
    switch (type) {
    case GL_UNSIGNED_SHORT:
        return 2;
    case GL_UNSIGNED_INT:
    case GL_FLOAT:
        return 4;
    default:
        return 1;
    }
}

} // namespace

// mId, error and mLastUsedPass keep this texture's own values.
void TTexture::CopySettings(const TTexture &el) {
    mFormat = el.mFormat;
    mWidth = el.mWidth;
    mHeight = el.mHeight;
    mColorNum = el.mColorNum;
    mMinFilter = el.mMinFilter;
    mMagFilter = el.mMagFilter;
    mWrap = el.mWrap;
    mAlias = el.mAlias;
    mBytesType = el.mBytesType;
    mIinternalFormat = el.mIinternalFormat;
    mTransparent = el.mTransparent;
    mDataId = el.mDataId;
    mNumRef = el.mNumRef;
    mEmpty = el.mEmpty;
}

// 8 x 2 gives two levels, 8 x 2 and 4 x 1, because the next halving has height 0.
uint32_t TTexture::levelCount() const {
    uint32_t count = 0;
    for (uint32_t w = mWidth, h = mHeight; w > 0 && h > 0; w >>= 1, h >>= 1)
        ++count;
    return count;
}

// The last level is the limit: two levels with mAlias 3 give 1. The zero case keeps levels - 1
// from wrapping around.
uint32_t TTexture::effectiveAlias() const {
    uint32_t levels = levelCount();
    if (levels == 0)
        return 0;
    return mAlias < levels ? mAlias : levels - 1;
}

void TTexture::create(uint32_t aWidth, uint32_t aHeight, uint32_t aColorNum,
                      const TTextureFormat &aFormat, bool fill) {
    mWidth = aWidth;
    mHeight = aHeight;
    mColorNum = aColorNum;
    mMinFilter = aFormat.minFilter;
    mMagFilter = aFormat.magFilter;
    mWrap = aFormat.wrap;
    mBytesType = aFormat.bytesType;
    mFormat = aFormat.format;
    mTransparent = aFormat.transparent;
    mAlias = aFormat.alias;
    // The named formats, not a component count: drivers then may store the texels in the order
    // they are handed over (and read back in), with no swizzle on each upload or read-back.
    mIinternalFormat = aColorNum == 1   ? GL_ALPHA
                       : aColorNum == 3 ? GL_RGB
                       : aColorNum == 4 ? GL_RGBA
                                        : aColorNum;

    glEnable(GL_TEXTURE_2D);
    GLuint name = 0;
    glGenTextures(1, &name);
    mId = name;
    glBindTexture(GL_TEXTURE_2D, mId);
    // Rows are tightly packed: three RGB byte texels take 9 bytes, where the default alignment of
    // 4 would step 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(mMagFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(mMinFilter));
    const GLint wrap = fill ? GLint(mWrap) : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (!fill && GLExt.hasAnisotropicFilter) {
        GLfloat maxAnisotropy = 1;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, maxAnisotropy);
    }
    const uint32_t levels = levelCount();
    // With a zero side the name exists and isValid holds, but no level has storage.
    if (levels == 0)
        return;
    const uint32_t alias = effectiveAlias();
    // OpenGL's own chain runs down to 1 x 1, past the point where levelCount stops. Without this
    // limit a mipmapping filter would find the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1 - alias));
    std::vector<uint8_t> zeros;
    // i counts CPU levels and i - alias texture levels, so the first one kept becomes level 0.
    for (uint32_t i = alias; i < levels; ++i) {
        const GLsizei w = GLsizei(mWidth >> i), h = GLsizei(mHeight >> i);
        if (fill)
            zeros.assign(size_t(w) * h * mColorNum * bytesPerComponent(mBytesType), 0);
        glTexImage2D(GL_TEXTURE_2D, GLint(i - alias), GLint(mIinternalFormat), w, h, 0, mFormat,
                     mBytesType, fill ? zeros.data() : nullptr);
    }
}

void TTexture::allocate(uint32_t aWidth, uint32_t aHeight, uint32_t aColorNum,
                        const TTextureFormat &aFormat) {
    create(aWidth, aHeight, aColorNum, aFormat, false);
}

void TTexture::allocateAndFill(uint32_t aWidth, uint32_t aHeight, uint32_t aColorNum,
                               const TTextureFormat &aFormat) {
    create(aWidth, aHeight, aColorNum, aFormat, true);
}

// Skipped levels still advance the offset: for 4 x 4 RGBA bytes with alias 1, the first 64 bytes
// are passed over and the 2 x 2 level at offset 64 goes to texture level 0. The upload stops
// before the first level that data doesn't hold whole.
bool TTexture::update(const TID &aID, std::span<const uint8_t> data) {
    bind();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const size_t pixelBytes = size_t(mColorNum) * bytesPerComponent(mBytesType);
    const uint32_t alias = effectiveAlias();
    size_t offset = 0;
    for (uint32_t i = 0;; ++i) {
        const uint32_t w = mWidth >> i, h = mHeight >> i;
        if (w == 0 || h == 0)
            break;
        const size_t size = size_t(w) * h * pixelBytes;
        if (offset + size > data.size())
            break;
        if (i >= alias)
            glTexSubImage2D(GL_TEXTURE_2D, GLint(i - alias), 0, 0, GLsizei(w), GLsizei(h), mFormat,
                            mBytesType, data.data() + offset);
        offset += size;
    }
    mDataId = aID;
    mEmpty = false;
    error = glGetError();
    return error == GL_NO_ERROR;
}

bool TTexture::bind() {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, mId);
    // glGetError returns a flag recorded since it was last read, so an earlier call's failure can
    // surface here.
    error = glGetError();
    return error == GL_NO_ERROR;
}

void TTexture::read(std::vector<uint8_t> &data) {
    glBindTexture(GL_TEXTURE_2D, mId);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Sized for texture level 0, not CPU level 0: 8 x 8 RGBA bytes with alias 1 need 4 * 4 * 4 =
    // 64 bytes.
    data.resize(size_t(levelWidth(0)) * levelHeight(0) * mColorNum * bytesPerComponent(mBytesType));
    if (!data.empty())
        glGetTexImage(GL_TEXTURE_2D, 0, mFormat, mBytesType, data.data());
}

void TTexture::copyScrean() {
    glBindTexture(GL_TEXTURE_2D, mId);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, GLsizei(levelWidth(0)),
                        GLsizei(levelHeight(0)));
}

// Clearing mId makes a second call do nothing; mDataId and mEmpty keep their values.
void TTexture::deallocate() {
    if (!isValid())
        return;
    GLuint name = mId;
    glDeleteTextures(1, &name);
    mWidth = 0;
    mHeight = 0;
    mId = 0;
}

// Slots are dereferenced up to the first empty one, so none of those may hold null.
int TTextureContainer::findEmpty() const {
    for (size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i]->isEmpty())
            return int(i);
    return -1;
}
