#pragma once
// The widget application of these tests, made before anything that needs one (list it as the
// first base of a fixture); windows show on the X server the tests run under.

class WidgetApplicationFirst {
protected:
    WidgetApplicationFirst();
};
