/*
 * Hands out one QGuiApplication per process: the first call builds it, later calls find the
 * instance and return.
 */
#include "GuiApp.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<QGuiApplication> guiApp;

class GuiAppEnvironment : public testing::Environment {
public:
    void TearDown() override { guiApp.reset(); }
};

[[maybe_unused]] testing::Environment *const environment =
    testing::AddGlobalTestEnvironment(std::make_unique<GuiAppEnvironment>().release());

} // namespace

void EnsureGuiApplication() {
    if (QGuiApplication::instance() != nullptr)
        return;
    // The 0 keeps a platform already chosen in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Static, because QGuiApplication refers to argc and argv as long as it lives.
    static int argc = 1;
    static char name[] = "tests_layers";
    static char *argv[] = {name, nullptr};
    guiApp = std::make_unique<QGuiApplication>(argc, argv);
}
