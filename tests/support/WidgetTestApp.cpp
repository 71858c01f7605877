#include "tests/support/WidgetTestApp.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ApplicationEnvironment : public testing::Environment {
public:
    void TearDown() override { testkit::destroyApplication(); }
};

// Registered with the program's first use of the application (this file is linked only then).
[[maybe_unused]] testing::Environment *const environment =
    testing::AddGlobalTestEnvironment(std::make_unique<ApplicationEnvironment>().release());

} // namespace

QApplication &WidgetTestApp(Platform platform) { return testkit::application(platform); }
