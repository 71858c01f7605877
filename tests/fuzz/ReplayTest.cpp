// Every fuzz target's seeds and the inputs that once broke a reader, replayed in the ordinary
// test run (under the sanitizers there), so a regression fails the build.

#include "tests/fuzz/FuzzTargets.h"

#include <gtest/gtest.h>

#include <ostream>

namespace fuzz {
// Test listings name the target rather than print its bytes.
void PrintTo(const Target &target, std::ostream *out) { *out << target.name; }
} // namespace fuzz

namespace {

class FuzzReplay : public testing::TestWithParam<fuzz::Target> {};

TEST_P(FuzzReplay, SeedsAndPastFindingsReadCleanly) {
    const std::vector<fuzz::Seed> seeds = fuzz::seedsOf(GetParam().name);
    ASSERT_FALSE(seeds.empty());
    for (const fuzz::Seed &seed : seeds) {
        SCOPED_TRACE(seed.name);
        GetParam().read(seed.bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, testing::ValuesIn(fuzz::targets),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
