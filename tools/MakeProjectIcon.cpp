// Draws the picture of a project file on the desktop.
//
//   make_project_icon <resources folder>
// writes <folder>/Resources/Project.png.

#include "editor/projectcommands/ProjectIcon.h"

#include <QGuiApplication>

#include <cstdio>
#include <filesystem>

// Saves the image returned by DrawProjectIcon as a PNG, creating the target folder first; exits
// with 2 on wrong usage and 1 if saving fails.
int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_project_icon <resources folder>\n");
        return 2;
    }
    // Must come before the QGuiApplication constructor, which picks its platform there; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::filesystem::path root = std::filesystem::path(argv[1]) / "Resources";
    std::filesystem::create_directories(root);
    const std::filesystem::path file = root / "Project.png";
    if (!DrawProjectIcon().save(QString::fromStdString(file.string()), "PNG")) {
        std::fprintf(stderr, "could not write %s\n", file.string().c_str());
        return 1;
    }
    return 0;
}
