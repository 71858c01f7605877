#pragma once
// The one QApplication of a test or benchmark program. Widgets need one and a process may hold
// only one, so every program asks here instead of making its own.

#include <QApplication>

namespace testkit {

enum class Platform {
    Offscreen, // widgets and text only: no display server needed
    XServer,   // native windows (a GL player, focus, key grabs) on the X server when there is one
};

// Made on first use on the given platform unless QT_QPA_PLATFORM names another; later calls
// return the same application whatever platform they ask for.
QApplication &application(Platform platform = Platform::Offscreen);

// Deletes the application, which Qt's clean-up needs before static destruction; the next call
// of application() makes a new one.
void destroyApplication();

} // namespace testkit
