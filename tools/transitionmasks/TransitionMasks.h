#pragma once
// Grey-scale wipe masks for the mask-wipe transition: where a mask is brightest the incoming
// slide shows first, where it is black it shows last.

#include <cstdint>
#include <string>
#include <vector>

struct TransitionMask {
    std::string fileName;
    int width = 0, height = 0;
    std::vector<uint8_t> grey; // row by row, top row first
};

// Every mask the program ships, drawn at size x size pixels.
std::vector<TransitionMask> drawTransitionMasks(int size);
// The gradient transition group's masks "0.jpg" ... "59.jpg", by number.
std::vector<TransitionMask> drawNumberedMasks(int size);
inline constexpr int kNumberedMaskCount = 60;
