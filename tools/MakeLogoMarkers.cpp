// Draws the two marker pictures of the logo canvas: the corner marker of a selected layer (a
// small white square with a dark rim) and the handle of the selection frame (a grey dot with a
// white rim). Both are small and half transparent at the edge, so they show on any picture.
//
//   make_logo_markers <resources folder>
// writes <folder>/Resources/Images/Marker2.png and <folder>/Resources/Marker1.png.

#include "layers/PictureRoutines.h"

#include <QImage>
#include <QPainter>

#include <cstdio>
#include <filesystem>

namespace {

bool save(TBitmap32 &picture, const std::filesystem::path &file) {
    std::filesystem::create_directories(file.parent_path());
    if (SaveBitmap32ToFile(&picture, file.string(), -1))
        return true;
    std::fprintf(stderr, "could not write %s\n", file.string().c_str());
    return false;
}

TBitmap32 cornerMarker() {
    TBitmap32 marker(9, 9, 0);
    QImage view = marker.View();
    QPainter painter(&view);
    painter.fillRect(QRect(0, 0, 9, 9), QColor(0, 0, 0, 160));
    painter.fillRect(QRect(1, 1, 7, 7), QColor(255, 255, 255));
    painter.fillRect(QRect(3, 3, 3, 3), QColor(64, 64, 64));
    return marker;
}

TBitmap32 handleMarker() {
    TBitmap32 marker(11, 11, 0);
    QImage view = marker.View();
    QPainter painter(&view);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255), 1.5));
    painter.setBrush(QColor(127, 127, 127));
    painter.drawEllipse(QPointF(5.5, 5.5), 4.5, 4.5);
    return marker;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_logo_markers <resources folder>\n");
        return 2;
    }
    const std::filesystem::path root = std::filesystem::path(argv[1]) / "Resources";
    TBitmap32 corner = cornerMarker(), handle = handleMarker();
    const bool ok =
        save(corner, root / "Images" / "Marker2.png") && save(handle, root / "Marker1.png");
    return ok ? 0 : 1;
}
