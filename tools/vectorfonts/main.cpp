// Writes one ".bvf" vector font from the four font files of a family:
//   make_vector_font <output.bvf> <regular> <bold> <italic> <bold italic>
#include "tools/vectorfonts/FontConverter.h"

#include <QSaveFile>

#include <cstdio>
#include <exception>

// The order of the font arguments matters, since each position decides which style flags the face
// gets.
int main(int argc, char **argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s <output.bvf> <regular> <bold> <italic> <bold italic>\n",
                     argv[0]);
        return 2;
    }
    try {
        // The whole font is built before the output is opened, so a bad input file leaves an
        // existing output alone.
        const std::string bytes =
            WriteVectorFontFull(convertFontFamily(argv[2], argv[3], argv[4], argv[5]));
        // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
        // or short write keeps the old file.
        QSaveFile out(QString::fromLocal8Bit(argv[1]));
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
                static_cast<qint64>(bytes.size()) ||
            !out.commit()) {
            std::fprintf(stderr, "%s could not be written: %s\n", argv[1],
                         out.errorString().toLocal8Bit().constData());
            return 1;
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.what());
        return 1;
    }
    return 0;
}
