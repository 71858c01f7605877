/*
 * Creates the page tests' single QApplication on the first call, with static arguments because Qt
 * keeps references to them, and destroys it through a global test environment once all tests have
 * run.
 */
#include "PagesTestApp.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<QApplication> pagesApp;

class PagesAppEnvironment : public testing::Environment {
public:
    void TearDown() override { pagesApp.reset(); }
};

[[maybe_unused]] testing::Environment *const environment =
    testing::AddGlobalTestEnvironment(std::make_unique<PagesAppEnvironment>().release());

} // namespace

QApplication &PagesTestApp() {
    if (!pagesApp) {
        static int argc = 1;
        static char name[] = "tests_videomaker_pages";
        static char *argv[] = {name, nullptr};
        pagesApp = std::make_unique<QApplication>(argc, argv);
    }
    return *pagesApp;
}
