#pragma once
// Where a picture shows a marked clip (testkit/TestClips.h): the corner of the clip's mark, read
// in the box that the clip's colours fill, wherever the picture placed the clip.

#include "testkit/TestClips.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <string>

inline bool MarkedClipColoured(const QColor &c) {
    const test_clips::Rgb rgb{c.red(), c.green(), c.blue()};
    return test_clips::showsMark(rgb) || test_clips::showsField(rgb);
}

// The corner of the clip's box that shows the mark ("top-left" ...), with " portrait" added when
// the box stands higher than wide; "no clip" when the picture shows none of it.
inline std::string MarkedCornerOfClip(const QImage &picture) {
    QRect box;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (MarkedClipColoured(picture.pixelColor(x, y)))
                box |= QRect(x, y, 1, 1);
    if (box.isEmpty())
        return "no clip";
    const std::string corner =
        test_clips::markedCorner(box.width(), box.height(), [&](int x, int y) {
            const QColor c = picture.pixelColor(box.x() + x, box.y() + y);
            return test_clips::Rgb{c.red(), c.green(), c.blue()};
        });
    return box.height() > box.width() ? corner + " portrait" : corner;
}
