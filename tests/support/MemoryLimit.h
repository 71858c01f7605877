#pragma once
// Runs a check in a forked child whose data may grow only by a set amount, so a reader that
// allocates far more than its input justifies fails the test instead of passing slowly.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include <sys/resource.h>

// A "Name: value kB" line of /proc/self/status in bytes, 0 when missing.
inline std::size_t statusBytes(const std::string &name) {
    std::ifstream status("/proc/self/status");
    std::string key;
    std::size_t kilobytes = 0;
    while (status >> key) {
        if (key == name + ":") {
            status >> kilobytes;
            break;
        }
        status.ignore(1 << 12, '\n');
    }
    return kilobytes * 1024;
}

#if defined(__SANITIZE_ADDRESS__)
#define KALVARIS_ADDRESS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KALVARIS_ADDRESS_SANITIZED 1
#endif
#endif
#ifdef KALVARIS_ADDRESS_SANITIZED
inline constexpr bool addressSanitized = true;
#else
inline constexpr bool addressSanitized = false;
#endif

// The shadow memory AddressSanitizer writes for an allocation of `bytes` (one byte per eight),
// which a resident-size check must allow for in that build.
inline constexpr std::size_t sanitizerShadowOf(std::size_t bytes) {
    return addressSanitized ? bytes / 8 : 0;
}

// What AddressSanitizer maps beyond the program's own data: freed blocks wait in a quarantine
// of 256 MiB, and its allocator maps whole regions per block size.
inline constexpr std::size_t sanitizerDataHeadroom = addressSanitized ? std::size_t{512} << 20 : 0;

// How much the peak resident size grows while work runs: memory actually written, where the
// data limit counts what is merely reserved.
template <typename Work> std::size_t residentGrowthDuring(Work &&work) {
    std::ofstream("/proc/self/clear_refs") << "5"; // restarts the peak from the current size
    const std::size_t before = statusBytes("VmRSS");
    work();
    const std::size_t peak = statusBytes("VmHWM");
    return peak > before ? peak - before : 0;
}

// Limits the data size to what is mapped now plus extraBytes (and the sanitizer's headroom). It
// counts from the current size because an address-checked build maps its shadow before main.
inline bool limitDataGrowth(std::size_t extraBytes) {
    const std::size_t data = statusBytes("VmData");
    if (data == 0)
        return false;
    rlimit limit{};
    getrlimit(RLIMIT_DATA, &limit);
    limit.rlim_cur = static_cast<rlim_t>(data + extraBytes + sanitizerDataHeadroom);
    return setrlimit(RLIMIT_DATA, &limit) == 0;
}

// Expects check() to return "" in a child limited to extraMegabytes of new data; a failure
// text, a crash or an allocation beyond the limit fails the calling test.
inline void expectCleanWithinMemory(std::size_t extraMegabytes,
                                    const std::function<std::string()> &check) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::string failure =
                limitDataGrowth(extraMegabytes << 20) ? check() : "no memory limit";
            std::fprintf(stderr, "%s", failure.empty() ? "clean" : failure.c_str());
            std::fflush(stderr);
            std::_Exit(failure.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "^clean$");
}
