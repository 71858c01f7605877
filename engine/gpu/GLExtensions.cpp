/*
 * Looks up the driver's entry points and features and publishes them in the global GLExt.
 * LoadGLExtensions fills a local table, gathers the names it could not find and throws if a
 * required one is among them. The table is copied to GLExt as the last step, so a failed load
 * leaves the former contents untouched.
 */
#include "engine/gpu/GLExtensions.h"

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/gl/GLContext.h"

TGLExtensions GLExt;

namespace {

// Appends a missing name instead of stopping, so the error can list all of them at once, separated
// by commas.
template <typename Fn>
void lookUp(const platform::gl::GLContext &context, Fn &slot, const char *name,
            std::string &missing) {
    slot = context.proc<Fn>(name);
    if (!slot)
        missing += std::string(missing.empty() ? "" : ", ") + name;
}

} // namespace

// Looks for the name anywhere in the string, with case respected, so details that follow it do not
// matter. An empty string matches none and counts as hardware.
bool IsSoftwareRasteriser(std::string_view Renderer) {
    // Hardware drivers' strings may name LLVM too (radeonsi): only the rasterisers' own names.
    for (std::string_view name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (Renderer.find(name) != std::string_view::npos)
            return true;
    return false;
}

void LoadGLExtensions(const platform::gl::GLContext &context) {
    TGLExtensions ext;
    std::string missing;
    lookUp(context, ext.glActiveTextureARB, "glActiveTextureARB", missing);
    lookUp(context, ext.glBindBufferARB, "glBindBufferARB", missing);
    lookUp(context, ext.glDeleteBuffersARB, "glDeleteBuffersARB", missing);
    lookUp(context, ext.glGenBuffersARB, "glGenBuffersARB", missing);
    lookUp(context, ext.glBufferDataARB, "glBufferDataARB", missing);
    lookUp(context, ext.glBufferSubDataARB, "glBufferSubDataARB", missing);
    lookUp(context, ext.glGetBufferSubDataARB, "glGetBufferSubDataARB", missing);
    lookUp(context, ext.glDrawRangeElements, "glDrawRangeElements", missing);
    lookUp(context, ext.glClientActiveTexture, "glClientActiveTexture", missing);
    lookUp(context, ext.glDrawBuffers, "glDrawBuffers", missing);
    lookUp(context, ext.glBlendEquation, "glBlendEquation", missing);
    lookUp(context, ext.glBlendFuncSeparate, "glBlendFuncSeparate", missing);
    lookUp(context, ext.glBlendEquationSeparate, "glBlendEquationSeparate", missing);
    if (!missing.empty())
        throw std::runtime_error("The OpenGL driver lacks entry points the renderer needs (" +
                                 missing + "); install a newer graphics driver or Mesa");

    // Gathered only to satisfy lookUp: a missing glBlendColor stays null and loading goes on.
    std::string optional;
    lookUp(context, ext.glBlendColor, "glBlendColor", optional);

    std::string noFramebuffer;
    lookUp(context, ext.glBindFramebufferEXT, "glBindFramebufferEXT", noFramebuffer);
    lookUp(context, ext.glDeleteFramebuffersEXT, "glDeleteFramebuffersEXT", noFramebuffer);
    lookUp(context, ext.glGenFramebuffersEXT, "glGenFramebuffersEXT", noFramebuffer);
    lookUp(context, ext.glCheckFramebufferStatusEXT, "glCheckFramebufferStatusEXT", noFramebuffer);
    lookUp(context, ext.glFramebufferTexture2DEXT, "glFramebufferTexture2DEXT", noFramebuffer);
    lookUp(context, ext.glGenerateMipmapEXT, "glGenerateMipmapEXT", noFramebuffer);
    // A driver library may return an address for a function the context does not support, so the
    // extension string has to confirm the six pointers.
    ext.hasFramebufferObject =
        noFramebuffer.empty() && context.hasExtension("GL_EXT_framebuffer_object");
    // A software rasteriser takes every texture sample on the CPU: anisotropic filtering at
    // the driver's maximum costs up to 16 of them a pixel, slows an export by half, and
    // changes nothing on a photo shown face-on.
    const auto *renderer = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
    // glGetString can return null, from which a std::string must not be built.
    ext.renderer = renderer ? renderer : "";
    ext.softwareRasteriser = IsSoftwareRasteriser(ext.renderer);
    ext.hasAnisotropicFilter =
        !ext.softwareRasteriser && context.hasExtension("GL_EXT_texture_filter_anisotropic");
    ext.hasNonPowerOfTwo = context.hasExtension("GL_ARB_texture_non_power_of_two");
    ext.loaded = true;
    GLExt = ext;
}
