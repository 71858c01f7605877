// Writes the grey-scale transition masks as PNG files into the folder given as the argument.

#include <cstdio>
#include <filesystem>

#include <QImage>

#include "TransitionMasks.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "cannot create %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    for (const auto &mask : drawTransitionMasks(256)) {
        QImage image(mask.width, mask.height, QImage::Format_Grayscale8);
        for (int y = 0; y < mask.height; ++y)
            std::copy_n(mask.grey.data() + static_cast<size_t>(y) * mask.width, mask.width,
                        image.scanLine(y));
        std::filesystem::path file = folder / mask.fileName;
        if (!image.save(QString::fromStdString(file.string()), "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
