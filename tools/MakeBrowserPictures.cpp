// Draws the two pictures of the file browser's folder view: the folder and the mark of a file
// that cannot be shown.
//
//   make_browser_pictures <resources folder>
// writes <folder>/Resources/Folder.bmp and <folder>/Resources/NoImageMini.png.

#include "editor/browser/BrowserPictures.h"

#include <QGuiApplication>
#include <QPainter>

#include <cstdio>
#include <filesystem>

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_browser_pictures <resources folder>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::filesystem::path root = std::filesystem::path(argv[1]) / "Resources";
    std::filesystem::create_directories(root);
    // The folder has no transparency worth keeping in a BMP: it sits on white.
    QImage folder(DrawFolderPicture().size(), QImage::Format_RGB32);
    folder.fill(Qt::white);
    {
        QPainter painter(&folder);
        painter.drawImage(0, 0, DrawFolderPicture());
    }
    const bool ok =
        folder.save(QString::fromStdString((root / "Folder.bmp").string()), "BMP") &&
        DrawNoImageMini().save(QString::fromStdString((root / "NoImageMini.png").string()), "PNG");
    if (!ok)
        std::fprintf(stderr, "could not write the pictures under %s\n", root.string().c_str());
    return ok ? 0 : 1;
}
