// Writes every target's seeds into <folder>/<target>/, the corpora that scripts/fuzz starts from.

#include "tests/fuzz/FuzzTargets.h"

#include <filesystem>
#include <fstream>
#include <iostream>

int main(int argc, char **argv) {
    if (argc != 2) {
        std::cerr << "usage: fuzz_write_seeds FOLDER\n";
        return 2;
    }
    for (const fuzz::Target &target : fuzz::targets) {
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / target.name;
        std::filesystem::create_directories(folder);
        for (const fuzz::Seed &seed : fuzz::seedsOf(target.name)) {
            // Large past findings (deep documents) would slow every run; the tests replay them.
            if (seed.bytes.size() > fuzz::maxFuzzInput)
                continue;
            std::ofstream out(folder / ("seed-" + seed.name), std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char *>(seed.bytes.data()),
                      static_cast<std::streamsize>(seed.bytes.size()));
        }
    }
    return 0;
}
