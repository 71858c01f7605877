#pragma once
// A 16-bit stereo 440 Hz tone as a plain WAV file, the music of the sound and export benches.

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

inline void WriteBenchTone(const std::string &file, double seconds) {
    const uint32_t frames = static_cast<uint32_t>(seconds * 44100);
    const uint32_t bytes = frames * 4;
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char *>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char *>(&v), 2); };
    out << "RIFF";
    u32(36 + bytes);
    out << "WAVEfmt ";
    u32(16), u16(1), u16(2), u32(44100), u32(44100 * 4), u16(4), u16(16);
    out << "data";
    u32(bytes);
    for (uint32_t i = 0; i < frames; ++i) {
        const auto v = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * i / 44100.0));
        u16(static_cast<uint16_t>(v)), u16(static_cast<uint16_t>(v));
    }
}
