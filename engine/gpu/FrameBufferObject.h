#pragma once
// Render-to-texture through a framebuffer object, or through the back buffer and a copy when the
// driver has none. Passes nest: each pass remembers what was bound before it, and its end binds
// that framebuffer again with the outer pass's own texture attached. Nothing is ever attached to
// the window's framebuffer 0, and only the target being started is cleared.

#include <cstdint>

class TTexture;

class TFrameBufferObject {
public:
    uint32_t mFrameBuffer = 0;
    int32_t mLastFrameBuffer = 0;
    int32_t mLastBindedTexture = 0;
    int32_t mSavedViewport[4] = {0, 0, 0, 0};
    uint32_t mBuffers[8];
    bool mCreate = false;

    TFrameBufferObject();
    // Deletes the framebuffer name: destroy made objects on the context's render thread.
    ~TFrameBufferObject();
    TFrameBufferObject(const TFrameBufferObject &) = delete;
    TFrameBufferObject &operator=(const TFrameBufferObject &) = delete;

    static bool isSupported(bool canSupport = true);
    // Makes the framebuffer name (when supported and not made yet); binds nothing.
    void init();
    bool isCreate() const { return mCreate; }
    // The currently bound framebuffer is complete.
    static bool isValid();

    void beforeRenderToTexture(TTexture &Texture, int aWidth, int aHeight, bool aClear);
    void beforeRenderToTextureScreen(TTexture &Texture, int x, int y, int aWidth, int aHeight,
                                     bool aClear);
    void afterRenderToTexture(TTexture &Texture);

    // Binds this framebuffer with the texture as colour attachment aNum.
    void attachTexture(uint32_t aTextureId, uint32_t aNum);
    void bind(uint32_t aNum, int aWidth = 0, int aHeight = 0);
    void unbind() {}
    void clear();

    // Passes begun on this thread and not yet ended (for checks).
    static int activePasses();
};
