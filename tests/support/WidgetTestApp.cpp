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
        XSetInputFocus(x11->display(), window.winId(), RevertToParent, CurrentTime);
        XFlush(x11->display());
    }
    return QTest::qWaitForWindowActive(&window);
}

bool pressOnActiveWindow(QWidget &window, Qt::Key key, Qt::KeyboardModifiers modifiers,
                         const std::function<bool()> &done) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (!activateWindowNow(window))
            continue;
        QTest::keyClick(&window, key, modifiers);
        if (done())
            return true;
    }
    return done();
}
