#pragma once
// The large photos the export benches show: 4000 x 3000 JPEGs (3000 x 4000 when Portrait) of a
// pattern that differs per photo, made once into the given folder and kept there for later runs.

#include "platform/imaging/Imaging.h"

#include <filesystem>
#include <string>
#include <vector>

inline std::vector<std::string> MakeBenchPhotos(const std::filesystem::path &Folder, int Count,
                                                bool Portrait = false) {
    std::filesystem::create_directories(Folder);
    std::vector<std::string> result;
    TBitmap32 bitmap(Portrait ? 3000 : 4000, Portrait ? 4000 : 3000);
    const std::string name = Portrait ? "portrait" : "photo";
    for (int i = 0; i < Count; ++i) {
        std::string path = (Folder / (name + std::to_string(i) + ".jpg")).string();
        if (!std::filesystem::exists(path)) {
            for (int y = 0; y < bitmap.Height(); ++y) {
                TColor32 *row = bitmap.ScanLine(y);
                for (int x = 0; x < bitmap.Width(); ++x)
                    row[x] = Color32((x + i * 23) & 255, (y * 5) & 255, (x ^ y) & 255);
            }
            platform::imaging::writeFileAtomically(path, platform::imaging::encodeJpeg(bitmap, 90));
        }
        result.push_back(std::move(path));
    }
    return result;
}
