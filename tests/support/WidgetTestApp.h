#pragma once
// The application of a GoogleTest program: the shared one, torn down by the test environment
// once every test has run, before static destruction.

#include "testkit/TestApplication.h"

#include <functional>

#include <QString>

#include <Qt>

class QWidget;

using testkit::Platform;

QApplication &WidgetTestApp(Platform platform = Platform::Offscreen);

// List it first among a fixture's bases (or members), so the application exists before the
// widgets of the fixture's members.
template <Platform platform = Platform::Offscreen> struct WidgetAppFirst {
    WidgetAppFirst() { WidgetTestApp(platform); }
};

// Activates a window of the X display as a user's click does and waits until Qt sees it active.
// Qt's own request carries the last server time the program has seen: once another test program
// on the shared display took the focus later than that, the server ignores it.
bool activateWindowNow(QWidget &window);

// Sends a window's shortcut key as the user presses it, with the window active. Another test
// program may take the focus between the activation and the key, and the key is then not the
// window's: it is pressed again until Done tells it took effect (at most a few times). Returns
// Done's last answer.
bool pressOnActiveWindow(QWidget &window, Qt::Key key, Qt::KeyboardModifiers modifiers,
                         const std::function<bool()> &done);

// The title the window manager is given for a shown native window (what its title bar shows);
// empty off an X display.
QString windowManagerTitle(QWidget &window);
