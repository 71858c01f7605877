/*
 * Holds the one QApplication for the test program: the first caller creates it, later callers find
 * it already there, and a registered test environment destroys it after the last test.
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

// gtest takes ownership of the registered environment, so the unique_ptr has to release it.
[[maybe_unused]] testing::Environment *const environment =
    testing::AddGlobalTestEnvironment(std::make_unique<WidgetAppEnvironment>().release());

} // namespace

void EnsureWidgetApplication() {
    if (QApplication::instance() != nullptr)
        return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // QApplication keeps referring to argc and argv after its constructor returns, so they are
    // static.
    static int argc = 1;
    static char name[] = "tests_timeline";
    static char *argv[] = {name, nullptr};
    widgetApp = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Калварис PRO"));
}
