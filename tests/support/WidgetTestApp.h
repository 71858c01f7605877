#pragma once
// The application of a GoogleTest program: the shared one, torn down by the test environment
// once every test has run, before static destruction.

#include "testkit/TestApplication.h"

using testkit::Platform;

QApplication &WidgetTestApp(Platform platform = Platform::Offscreen);

// List it as a fixture's first base, so the application exists before the members' widgets.
template <Platform platform = Platform::Offscreen> class WidgetAppFirst {
protected:
    WidgetAppFirst() { WidgetTestApp(platform); }
};
