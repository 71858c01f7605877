/*
 * Ties the shared test application to GoogleTest's global teardown and lets tests focus, key and
 * read real windows. Key presses go through the activation helper on each attempt; without an X
 * display, activation relies on Qt alone and the title comes back empty.
 */
#include "tests/support/WidgetTestApp.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>
#include <QWidget>

#include <memory>

// Last: its macros clash with Qt names.
#include <X11/Xlib.h>

namespace {

class ApplicationEnvironment : public testing::Environment {
public:
    void TearDown() override { testkit::destroyApplication(); }
};

// Registered with the program's first use of the application (this file is linked only then).
[[maybe_unused]] testing::Environment *const environment =
    testing::AddGlobalTestEnvironment(std::make_unique<ApplicationEnvironment>().release());

} // namespace

QApplication &WidgetTestApp(Platform platform) { return testkit::application(platform); }

bool activateWindowNow(QWidget &window) {
    window.activateWindow();
    if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        x11 && x11->display()) {
        // CurrentTime makes the server use its own clock, so the request cannot be older than the
        // last focus change.
        XSetInputFocus(x11->display(), window.winId(), RevertToParent, CurrentTime);
        XFlush(x11->display());
    }
    return QTest::qWaitForWindowActive(&window);
}

bool pressOnActiveWindow(QWidget &window, Qt::Key key, Qt::KeyboardModifiers modifiers,
                         const std::function<bool()> &done) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        // A failed activation uses up one of the five attempts, and no key is sent.
        if (!activateWindowNow(window))
            continue;
        QTest::keyClick(&window, key, modifiers);
        if (done())
            return true;
    }
    // Done may be asked twice after the last key, so it must bear repeated calls.
    return done();
}

QString windowManagerTitle(QWidget &window) {
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->display())
        return {};
    Display *display = x11->display();
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    QString title;
    // The length counts 32-bit units, so up to 16384 bytes are read; with format 8, count is in
    // bytes.
    if (XGetWindowProperty(display, window.winId(), name, 0, 4096, False, utf8, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == 8)
        title = QString::fromUtf8(reinterpret_cast<const char *>(data), int(count));
    // Xlib allocates data even for an empty or mismatched property, so it is freed whether or not
    // a title was taken.
    if (data)
        XFree(data);
    return title;
}
