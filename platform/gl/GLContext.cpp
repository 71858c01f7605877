/*
 * Sets up desktop OpenGL through EGL, on an off-screen pbuffer or an X11 window, and leaves the
 * new context current on the calling thread. Both factories take the same path: initialise a
 * display, choose a config, create the surface, create the context, then wrap the State that
 * gathered these handles. When a step fails, GLContextError is thrown and the State frees what had
 * been made so far. Swapping and extension queries rely on the context being current on the thread
 * that calls them.
 */
#include "platform/gl/GLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <sstream>

namespace platform::gl {

// Owns the context and surface. It is filled step by step, and the EGL_NO_ values mark what does
// not exist yet, so the destructor also cleans up after a factory that threw halfway.
struct GLContext::State {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
    // Set for window contexts only, where recreateWindowSurface needs the same config to make a
    // surface that matches the existing context.
    EGLConfig config = nullptr;
    unsigned long window = 0;
    bool offscreen = true;
    int width = 0;
    int height = 0;

    ~State() {
        if (display != EGL_NO_DISPLAY) {
            // This comes first because EGL puts off destroying a context or surface for as long as
            // it is current on a thread.
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            if (context != EGL_NO_CONTEXT)
                eglDestroyContext(display, context);
            if (surface != EGL_NO_SURFACE)
                eglDestroySurface(display, surface);
            // The display is shared by every context of the process: it stays initialised.
        }
    }
};

std::string eglErrorText() {
    struct Name {
        EGLint code;
        const char *text;
    };
    static const Name names[] = {
        {EGL_SUCCESS, "EGL_SUCCESS"},
        {EGL_NOT_INITIALIZED, "EGL_NOT_INITIALIZED"},
        {EGL_BAD_ACCESS, "EGL_BAD_ACCESS"},
        {EGL_BAD_ALLOC, "EGL_BAD_ALLOC"},
        {EGL_BAD_ATTRIBUTE, "EGL_BAD_ATTRIBUTE"},
        {EGL_BAD_CONFIG, "EGL_BAD_CONFIG"},
        {EGL_BAD_CONTEXT, "EGL_BAD_CONTEXT"},
        {EGL_BAD_CURRENT_SURFACE, "EGL_BAD_CURRENT_SURFACE"},
        {EGL_BAD_DISPLAY, "EGL_BAD_DISPLAY"},
        {EGL_BAD_MATCH, "EGL_BAD_MATCH"},
        {EGL_BAD_NATIVE_PIXMAP, "EGL_BAD_NATIVE_PIXMAP"},
        {EGL_BAD_NATIVE_WINDOW, "EGL_BAD_NATIVE_WINDOW"},
        {EGL_BAD_PARAMETER, "EGL_BAD_PARAMETER"},
        {EGL_BAD_SURFACE, "EGL_BAD_SURFACE"},
        {EGL_CONTEXT_LOST, "EGL_CONTEXT_LOST"},
    };
    // eglGetError also resets the error to EGL_SUCCESS, so the code is read once and kept for both
    // the lookup and the number.
    EGLint code = eglGetError();
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%04X", unsigned(code));
    for (const Name &n : names)
        if (n.code == code)
            return std::string(n.text) + " (" + hex + ")";
    // A code outside the table still shows its number, for example "EGL error 0x3100".
    return std::string("EGL error ") + hex;
}

namespace {

// The message is built before the exception starts to unwind, so the EGL calls in State's
// destructor cannot replace the error being reported.
[[noreturn]] void fail(const std::string &step) {
    throw GLContextError("OpenGL context: " + step + " failed: " + eglErrorText());
}

EGLDisplay platformDisplay(EGLenum platform, void *nativeDisplay) {
    // This is an extension function, so its address has to be asked for at run time.
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
        throw GLContextError("OpenGL context: eglGetPlatformDisplayEXT is not available");
    EGLDisplay display = getPlatformDisplay(platform, nativeDisplay, nullptr);
    if (display == EGL_NO_DISPLAY)
        fail("eglGetPlatformDisplayEXT");
    EGLint major = 0, minor = 0;
    // EGL allows a display to be initialised again without effect, so later contexts on the same
    // display can pass through here too.
    if (!eglInitialize(display, &major, &minor))
        fail("eglInitialize");
    return display;
}

// EGL keeps one display per X connection, initialised for the life of the process. A connection
// closed under it would leave it talking to a dead one, and a later connection opened at the same
// address would be handed that stale display: window surfaces then never learn their new size.
// So window contexts share one connection that stays open, as the EGL display does.
Display *sharedX11Display() {
    static Display *const display = XOpenDisplay(nullptr);
    return display;
}

EGLConfig chooseConfig(EGLDisplay display, EGLint surfaceType) {
    // The sizes are minimums, not exact values: a config with more bits may be chosen. EGL sorts
    // the matches and only the first is taken.
    const EGLint attributes[] = {EGL_SURFACE_TYPE, surfaceType, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                 EGL_RED_SIZE,     8,           EGL_GREEN_SIZE,      8,
                                 EGL_BLUE_SIZE,    8,           EGL_ALPHA_SIZE,      8,
                                 EGL_DEPTH_SIZE,   24,          EGL_STENCIL_SIZE,    8,
                                 EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, &config, 1, &count))
        fail("eglChooseConfig");
    // Finding no match is not an EGL error, so fail would report EGL_SUCCESS here; the message
    // says what was asked for instead.
    if (count == 0)
        throw GLContextError("OpenGL context: eglChooseConfig found no RGBA8 config with depth "
                             "and stencil for OpenGL");
    return config;
}

EGLContext makeCompatibilityContext(EGLDisplay display, EGLConfig config) {
    // The bound API is a setting of the calling thread and starts as OpenGL ES. It must be changed
    // before eglCreateContext, which makes a context for whichever API is bound.
    if (!eglBindAPI(EGL_OPENGL_API))
        fail("eglBindAPI(EGL_OPENGL_API)");
    const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    // EGL_NO_CONTEXT as the share context means that textures and buffers are not shared with
    // other contexts.
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT)
        fail("eglCreateContext (compatibility profile)");
    return context;
}

} // namespace

GLContext::GLContext(std::unique_ptr<State> state) : mState(std::move(state)) {}
GLContext::~GLContext() = default;

std::unique_ptr<GLContext> GLContext::createOffscreen(int width, int height) {
    if (width <= 0 || height <= 0)
        throw GLContextError("OpenGL context: the off-screen size must be positive");
    auto state = std::make_unique<State>();
    state->display = platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY);
    EGLConfig config = chooseConfig(state->display, EGL_PBUFFER_BIT);
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    state->surface = eglCreatePbufferSurface(state->display, config, surfaceAttributes);
    if (state->surface == EGL_NO_SURFACE)
        fail("eglCreatePbufferSurface");
    state->context = makeCompatibilityContext(state->display, config);
    state->width = width;
    state->height = height;
    // The constructor is private, so std::make_unique cannot reach it. From here on the handles
    // belong to the result, and a failing makeCurrent still frees them.
    std::unique_ptr<GLContext> result(new GLContext(std::move(state)));
    result->makeCurrent();
    return result;
}

std::unique_ptr<GLContext> GLContext::createForWindow(unsigned long x11Window, void *x11Display) {
    auto state = std::make_unique<State>();
    Display *x11 = static_cast<Display *>(x11Display);
    if (!x11) {
        // X window ids are valid across the whole server, so the shared connection can draw to a
        // window that another connection created.
        x11 = sharedX11Display();
        if (!x11)
            throw GLContextError("OpenGL context: XOpenDisplay failed (no X display)");
    }
    state->offscreen = false;
    state->display = platformDisplay(EGL_PLATFORM_X11_EXT, x11);
    EGLConfig config = chooseConfig(state->display, EGL_WINDOW_BIT);
    state->config = config;
    state->window = x11Window;
    state->surface = eglCreateWindowSurface(state->display, config,
                                            static_cast<EGLNativeWindowType>(x11Window), nullptr);
    if (state->surface == EGL_NO_SURFACE)
        fail("eglCreateWindowSurface");
    state->context = makeCompatibilityContext(state->display, config);
    // The size is read back from the surface, since the caller gives only the window id.
    EGLint w = 0, h = 0;
    eglQuerySurface(state->display, state->surface, EGL_WIDTH, &w);
    eglQuerySurface(state->display, state->surface, EGL_HEIGHT, &h);
    state->width = w;
    state->height = h;
    std::unique_ptr<GLContext> result(new GLContext(std::move(state)));
    result->makeCurrent();
    return result;
}

void GLContext::makeCurrent() {
    if (!eglMakeCurrent(mState->display, mState->surface, mState->surface, mState->context))
        fail("eglMakeCurrent");
}

// Needed before another thread calls makeCurrent, because EGL refuses a context that is still
// current elsewhere.
void GLContext::doneCurrent() {
    eglMakeCurrent(mState->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

void GLContext::recreateWindowSurface() {
    if (mState->offscreen)
        return;
    // The old surface must be really gone before the next step, as EGL allows one window surface
    // per window. It would live on if it were destroyed while current.
    eglMakeCurrent(mState->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(mState->display, mState->surface);
    mState->surface = eglCreateWindowSurface(
        mState->display, mState->config, static_cast<EGLNativeWindowType>(mState->window), nullptr);
    // On failure the handle is EGL_NO_SURFACE, so the destructor does not destroy the old surface
    // a second time.
    if (mState->surface == EGL_NO_SURFACE)
        fail("eglCreateWindowSurface");
    EGLint w = 0, h = 0;
    eglQuerySurface(mState->display, mState->surface, EGL_WIDTH, &w);
    eglQuerySurface(mState->display, mState->surface, EGL_HEIGHT, &h);
    mState->width = w;
    mState->height = h;
    // The context was kept throughout, so the textures, buffers and other objects made in it
    // survive the change of surface.
    makeCurrent();
}

void GLContext::swapBuffers() {
    if (!eglSwapBuffers(mState->display, mState->surface))
        fail("eglSwapBuffers");
}

bool GLContext::setSwapInterval(int interval) {
    // The interval applies to the surface that is current for drawing, so it has to be set again
    // after recreateWindowSurface.
    return eglSwapInterval(mState->display, interval) == EGL_TRUE;
}

bool GLContext::hasExtension(const std::string &name) const {
    // The single extension string exists in the compatibility profile requested above. Without a
    // current context the result is null and the answer is false.
    const char *all = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
    if (!all || name.empty())
        return false;
    std::istringstream words(all);
    std::string word;
    // Whole words are compared because one name can begin another: a plain text search for
    // "GL_EXT_texture" would also hit "GL_EXT_texture3D".
    while (words >> word)
        if (word == name)
            return true;
    return false;
}

void *GLContext::procAddress(const char *name) const {
    // EGL may return an address even for a function the driver does not support, so check
    // hasExtension before relying on one.
    return reinterpret_cast<void *>(eglGetProcAddress(name));
}

// Width and height are stored values. For a window they change only in recreateWindowSurface, not
// when the window itself is resized.
int GLContext::width() const { return mState->width; }
int GLContext::height() const { return mState->height; }
bool GLContext::offscreen() const { return mState->offscreen; }

} // namespace platform::gl
