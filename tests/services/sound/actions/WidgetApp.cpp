/*
 * Makes one QApplication when none exists yet and keeps it for the whole test program, until a
 * gtest environment destroys it after the last test.
 */
#include "WidgetApp.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<QApplication> widgetApp;

class WidgetAppEnvironment : public testing::Environment {
public:
    void TearDown() override { widgetApp.reset(); }
};

[[maybe_unused]] testing::Environment *const environment =
    testing::AddGlobalTestEnvironment(std::make_unique<WidgetAppEnvironment>().release());

} // namespace

WidgetApplicationFirst::WidgetApplicationFirst() {
    if (QApplication::instance() != nullptr)
        return;
    // No sound device is opened: the tests mix by hand.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // QApplication keeps references to argc and argv, so they are static to outlive this
    // constructor.
    static int argc = 1;
    static char name[] = "tests_services_sound_actions";
    static char *argv[] = {name, nullptr};
    widgetApp = std::make_unique<QApplication>(argc, argv);
}
