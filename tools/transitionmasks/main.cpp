// Writes the grey-scale transition masks into the folder given as the argument: the named ones
// as PNG, the gradient group's numbered ones as JPEG.

#include <cstdio>
#include <filesystem>

#include <QImage>

#include "TransitionMasks.h"

// Returns 2 for wrong usage, 1 when the folder or a file cannot be written, and 0 on success. The
// first failed save stops the run, leaving the files already written.
int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::error_code error;
    // A folder that already exists is no error, so repeated runs overwrite their files.
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "cannot create %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    std::vector<TransitionMask> masks = drawTransitionMasks(256);
    for (auto &mask : drawNumberedMasks(256))
        masks.push_back(std::move(mask));
    for (const auto &mask : masks) {
        QImage image(mask.width, mask.height, QImage::Format_Grayscale8);
        // Copied row by row because QImage pads each scan line to a multiple of four bytes, while
        // grey is tightly packed.
        for (int y = 0; y < mask.height; ++y)
            std::copy_n(mask.grey.data() + static_cast<size_t>(y) * mask.width, mask.width,
                        image.scanLine(y));
        std::filesystem::path file = folder / mask.fileName;
        // The extension picks the format; 92 is the JPEG quality and -1 asks for Qt's default.
        const bool jpeg = file.extension() == ".jpg";
        if (!image.save(QString::fromStdString(file.string()), jpeg ? "JPEG" : "PNG",
                        jpeg ? 92 : -1)) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
