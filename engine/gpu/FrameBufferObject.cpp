/*
 * Redirects drawing into a texture between a begin and an end call, then puts the previous
 * framebuffer and viewport back. The begin saves that state in a Pass on a stack of the calling
 * thread, and the matching end pops it, so nested passes must end in reverse order on the same
 * thread. Without a framebuffer object the same calls draw into whatever is bound, and the end has
 * the texture copy the picture.
 */
#include "engine/gpu/FrameBufferObject.h"

#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/gpu/GLExtensions.h"
#include "engine/gpu/Texture.h"

namespace {

// One render-to-texture pass. The stack is per thread because each context is owned by one
// render thread and a pass begins and ends within one of its frames.
struct Pass {
    const TFrameBufferObject *owner;
    GLuint framebuffer;     // 0 for a pass drawn into the back buffer
    GLuint texture;         // attached to framebuffer as colour attachment 0
    GLint outerFramebuffer; // bound when the pass began
    GLint viewport[4];
};

thread_local std::vector<Pass> passes;

// Leaves the framebuffer bound; texture 0 detaches what the attachment point held.
void attach(GLuint framebuffer, GLuint texture, uint32_t attachment) {
    GLExt.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    GLExt.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT + attachment,
                                    GL_TEXTURE_2D, texture, 0);
}

} // namespace

TFrameBufferObject::TFrameBufferObject() {
    for (uint32_t i = 0; i < 8; ++i)
        mBuffers[i] = GL_COLOR_ATTACHMENT0_EXT + i;
}

TFrameBufferObject::~TFrameBufferObject() { clear(); }

bool TFrameBufferObject::isSupported(bool) { return GLExt.hasFramebufferObject; }

void TFrameBufferObject::init() {
    if (mCreate || !isSupported())
        return;
    GLuint name = 0;
    GLExt.glGenFramebuffersEXT(1, &name);
    mFrameBuffer = name;
    // A name of 0 counts as not made, so a later init() tries again.
    mCreate = name != 0;
}

bool TFrameBufferObject::isValid() {
    return GLExt.glCheckFramebufferStatusEXT &&
           GLExt.glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
}

// Overwrites mLastFrameBuffer with the binding found on entry, so a pass copies it into its own
// record before another can begin.
void TFrameBufferObject::attachTexture(uint32_t aTextureId, uint32_t aNum) {
    if (!mCreate)
        return;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &mLastFrameBuffer);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &mLastBindedTexture);
    attach(mFrameBuffer, aTextureId, aNum);
}

// Directs output to the first aNum colour attachments, at most the 8 that mBuffers lists; 0 turns
// colour output off.
void TFrameBufferObject::bind(uint32_t aNum, int, int) {
    if (aNum != 0)
        GLExt.glDrawBuffers(GLsizei(aNum), mBuffers);
    else
        glDrawBuffer(GL_NONE);
}

void TFrameBufferObject::beforeRenderToTexture(TTexture &Texture, int aWidth, int aHeight,
                                               bool aClear) {
    beforeRenderToTextureScreen(Texture, 0, 0, aWidth, aHeight, aClear);
}

void TFrameBufferObject::beforeRenderToTextureScreen(TTexture &Texture, int x, int y, int aWidth,
                                                     int aHeight, bool aClear) {
    Pass pass{this, 0, 0, 0, {0, 0, 0, 0}};
    glGetIntegerv(GL_VIEWPORT, pass.viewport);
    for (int i = 0; i < 4; ++i)
        mSavedViewport[i] = pass.viewport[i];
    glViewport(x, y, aWidth, aHeight);
    if (mCreate) {
        pass.framebuffer = mFrameBuffer;
        pass.texture = Texture.getId();
        attachTexture(pass.texture, 0);
        glBindTexture(GL_TEXTURE_2D, GLuint(mLastBindedTexture));
        pass.outerFramebuffer = mLastFrameBuffer;
        bind(1);
    }
    // Pushed in the copy path too, because the end finds its owner and the viewport here.
    passes.push_back(pass);
    if (aClear)
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void TFrameBufferObject::afterRenderToTexture(TTexture &Texture) {
    if (passes.empty() || passes.back().owner != this)
        return; // an end without its beginning: leave the bindings alone
    const Pass pass = passes.back();
    passes.pop_back();
    if (pass.framebuffer != 0) {
        GLint texture = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        attach(pass.framebuffer, 0, 0);
        const Pass *outer = passes.empty() ? nullptr : &passes.back();
        // An object nested in itself shares one framebuffer name between both passes. If the outer
        // pass drew into texture 5 and the inner into 7, rebinding alone would leave no texture
        // attached, so 5 is attached again.
        if (outer && outer->framebuffer != 0 && GLint(outer->framebuffer) == pass.outerFramebuffer)
            attach(outer->framebuffer, outer->texture, 0);
        else
            GLExt.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, GLuint(pass.outerFramebuffer));
        glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    } else {
        Texture.copyScrean();
    }
    // Taken from the pass, since a nested begin on the same object overwrites mSavedViewport.
    glViewport(pass.viewport[0], pass.viewport[1], pass.viewport[2], pass.viewport[3]);
}

// A repeated call finds name 0 and deletes nothing; init() can make a new name afterwards.
void TFrameBufferObject::clear() {
    if (mFrameBuffer != 0 && GLExt.glDeleteFramebuffersEXT) {
        GLuint name = mFrameBuffer;
        GLExt.glDeleteFramebuffersEXT(1, &name);
    }
    mFrameBuffer = 0;
    mCreate = false;
}

int TFrameBufferObject::activePasses() { return int(passes.size()); }
