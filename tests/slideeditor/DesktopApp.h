#pragma once
// The slide editor's widgets are driven on the X server when there is one (Xvfb in the test
// runs), else off-screen.

#include "WidgetApp.h"

#include <cstdlib>

inline void EnsureDesktopApplication() {
    if (std::getenv("DISPLAY") != nullptr)
        setenv("QT_QPA_PLATFORM", "xcb", 0);
    EnsureWidgetApplication();
}
