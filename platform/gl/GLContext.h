#pragma once
// An OpenGL compatibility-profile context made through EGL and owned by one thread.
// Off-screen: a pbuffer on Mesa's surfaceless platform (video export, tests).
// On-screen: a native X11 window (the players).
// The context is current on the thread that made it; makeCurrent moves it to another thread.

#include <memory>
#include <stdexcept>
#include <string>

#include <GL/gl.h>

namespace platform::gl {

// A failed step of making or using a context; the text names the step and the EGL error.
class GLContextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class GLContext {
public:
    static std::unique_ptr<GLContext> createOffscreen(int width, int height);
    // x11Display is a Display*; null uses one connection to the default display, shared by
    // every window context and open for the life of the process.
    static std::unique_ptr<GLContext> createForWindow(unsigned long x11Window,
                                                      void *x11Display = nullptr);
    ~GLContext();
    GLContext(const GLContext &) = delete;
    GLContext &operator=(const GLContext &) = delete;

    void makeCurrent();
    void doneCurrent();
    void swapBuffers();
    // A window context: a new surface for its window, of the window's current size (Mesa does
    // not always learn a new size of the old one before the next swap). Current afterwards.
    void recreateWindowSurface();
    // Vertical sync: interval 1. False where the driver does not allow it.
    bool setSwapInterval(int interval);

    // Present when the name is one of the words of the GL_EXTENSIONS string.
    bool hasExtension(const std::string &name) const;
    // An entry point beyond OpenGL 1.1, or null.
    void *procAddress(const char *name) const;
    template <typename Fn> Fn proc(const char *name) const {
        return reinterpret_cast<Fn>(procAddress(name));
    }

    int width() const;
    int height() const;
    bool offscreen() const;

    struct State;

private:
    explicit GLContext(std::unique_ptr<State> state);
    std::unique_ptr<State> mState;
};

// The text of the last EGL error, e.g. "EGL_BAD_MATCH (0x3009)".
std::string eglErrorText();

} // namespace platform::gl
