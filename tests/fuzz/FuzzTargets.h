#pragma once
// The readers that take bytes from outside, each as one function that a fuzzer or the replay
// test calls with any input. A reader may refuse the input; it must not crash or leak.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fuzz {

using Bytes = std::vector<uint8_t>;

void readContainer(std::span<const uint8_t> data); // a ".qlvp" container from memory
void readXml(std::span<const uint8_t> data);       // the XML dialect, read and written again
void readPicture(std::span<const uint8_t> data);   // every picture format, probed and decoded
void readKeyFrames(std::span<const uint8_t> data); // the text animation's key-frame document
void readProject(std::span<const uint8_t> data);   // a whole ".qlvp" project into a show
// A project loaded, then saved to memory: what the reader takes the writer writes, so a save
// that throws is a finding (it escapes to the fuzzer or fails the replay test).
void roundTripProject(std::span<const uint8_t> data);

// Pictures claiming more pixels are probed but not decoded. The fuzzers lower it: freeing a bitmap
// of a gigabyte costs an address-checked build seconds, and such claims have tests of their own.
inline std::int64_t largestDecodedPicture = std::int64_t{1} << 28;

struct Target {
    const char *name;
    void (*read)(std::span<const uint8_t> data);
};
inline constexpr Target targets[] = {
    {"container", readContainer}, {"xml", readXml},         {"picture", readPicture},
    {"keyframes", readKeyFrames}, {"project", readProject}, {"roundtrip", roundTripProject},
};

// The longest input scripts/fuzz lets the fuzzers make; larger seeds stay with the replay test.
inline constexpr std::size_t maxFuzzInput = 65536;

struct Seed {
    std::string name;
    Bytes bytes;
};
// Small valid inputs to start from, and the inputs that once broke the reader.
std::vector<Seed> seedsOf(const std::string &target);

} // namespace fuzz
