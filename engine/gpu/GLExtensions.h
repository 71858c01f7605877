#pragma once
// Entry points beyond OpenGL 1.1, looked up once a render context is current and kept for the
// whole program (every context of the process runs on the same driver).

#include <GL/gl.h>
#include <GL/glext.h>

#include <string>
#include <string_view>

namespace platform::gl {
class GLContext;
}

struct TGLExtensions {
    PFNGLACTIVETEXTUREARBPROC glActiveTextureARB = nullptr;
    PFNGLBINDBUFFERARBPROC glBindBufferARB = nullptr;
    PFNGLDELETEBUFFERSARBPROC glDeleteBuffersARB = nullptr;
    PFNGLGENBUFFERSARBPROC glGenBuffersARB = nullptr;
    PFNGLBUFFERDATAARBPROC glBufferDataARB = nullptr;
    PFNGLBUFFERSUBDATAARBPROC glBufferSubDataARB = nullptr;
    PFNGLGETBUFFERSUBDATAARBPROC glGetBufferSubDataARB = nullptr;
    PFNGLDRAWRANGEELEMENTSPROC glDrawRangeElements = nullptr;
    void(APIENTRY *glClientActiveTexture)(GLenum) = nullptr;
    PFNGLBINDFRAMEBUFFEREXTPROC glBindFramebufferEXT = nullptr;
    PFNGLDELETEFRAMEBUFFERSEXTPROC glDeleteFramebuffersEXT = nullptr;
    PFNGLGENFRAMEBUFFERSEXTPROC glGenFramebuffersEXT = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC glCheckFramebufferStatusEXT = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DEXTPROC glFramebufferTexture2DEXT = nullptr;
    PFNGLGENERATEMIPMAPEXTPROC glGenerateMipmapEXT = nullptr;
    PFNGLDRAWBUFFERSPROC glDrawBuffers = nullptr;
    PFNGLBLENDEQUATIONPROC glBlendEquation = nullptr;
    PFNGLBLENDFUNCSEPARATEPROC glBlendFuncSeparate = nullptr;
    PFNGLBLENDEQUATIONSEPARATEPROC glBlendEquationSeparate = nullptr;
    // Optional: without it a cross-fade draws both sides into pictures first.
    PFNGLBLENDCOLORPROC glBlendColor = nullptr;

    // Render-to-texture draws into a framebuffer object only with this; otherwise it copies
    // from the back buffer. Tests may lower it to exercise the copy path.
    bool hasFramebufferObject = false;
    bool hasAnisotropicFilter = false;
    // Textures of any size, not only powers of two.
    bool hasNonPowerOfTwo = false;
    // The driver rasterises on the processor (IsSoftwareRasteriser of its renderer string).
    bool softwareRasteriser = false;
    std::string renderer; // GL_RENDERER
    bool loaded = false;
};

extern TGLExtensions GLExt;

// Selects the texture unit that the next binds and texture settings go to, where the context has
// multitexturing.
inline void ActiveTextureUnit(GLenum unit) {
    if (GLExt.glActiveTextureARB)
        GLExt.glActiveTextureARB(unit);
}

// Whether a GL_RENDERER string names one of Mesa's software rasterisers.
bool IsSoftwareRasteriser(std::string_view Renderer);

// Fills GLExt from the context, which must be current on the calling thread. Throws
// std::runtime_error naming the entry points the driver lacks (framebuffer objects are optional).
void LoadGLExtensions(const platform::gl::GLContext &context);
