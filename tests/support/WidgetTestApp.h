#pragma once
// The application of a GoogleTest program: the shared one, torn down by the test environment
// once every test has run, before static destruction.

#include "testkit/TestApplication.h"

using testkit::Platform;

QApplication &WidgetTestApp(Platform platform = Platform::Offscreen);

// List it first among a fixture's bases (or members), so the application exists before the
// widgets of the fixture's members.
template <Platform platform = Platform::Offscreen> struct WidgetAppFirst {
    WidgetAppFirst() { WidgetTestApp(platform); }
};
