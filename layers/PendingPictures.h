/*
 * Loads a picture file into a TBitmap32, resamples a bitmap in place, and works out where a
 * picture sits against a rectangle without changing its proportions. The loader answers with an
 * empty string on success, or a message that leaves the bitmap as it was. The two rectangle
 * routines touch no pixels and return bounds itself for an empty picture.
 */
#pragma once
// Stand-in for the picture routines until they land; same names and meanings.
#include "platform/bitmap32/Bitmap32.h"
#include <QImage>
#include <filesystem>
#include <string>

inline std::string LoadPictureToBitmap32(TBitmap32 *bitmap, const std::string &fileName, int, int) {
    if (bitmap == nullptr)
        return "Bitmap32 for LoadPictureToBitmap32 is nil";
    if (!std::filesystem::exists(fileName))
        return "File not found";
    QImage image(QString::fromStdString(fileName));
    if (image.isNull())
        return "Invalid image format";
    *bitmap = TBitmap32::FromQImage(image);
    bitmap->DrawMode = dmBlend;
    return {};
}

inline bool ResizeBitmap32(TBitmap32 *bitmap, int width, int height, bool) {
    if (bitmap == nullptr)
        return false;
    *bitmap = bitmap->Resampled(width, height, rsLinear);
    return true;
}

#include "engine/Numbers.h"

inline TRect32 GetFitRect(const TRect32 &bounds, int w, int h, int hAlign, int vAlign) {
    if (w < 1 || h < 1)
        return bounds;
    const int bw = bounds.Width(), bh = bounds.Height();
    const double a = double(w) / h;
    int rw, rh;
    // A picture wider in proportion than bounds takes the full width: 200x100 in 100x100 gives rw
    // 100, rh 50 and, centred, top 25.
    if (a > double(bw) / bh) {
        rw = bw;
        rh = Round(bw / a);
    } else {
        rh = bh;
        rw = Round(double(bh) * w / h);
    }
    int left = bounds.Left + Round((bw - rw) / 2.0), top = bounds.Top + Round((bh - rh) / 2.0);
    // Any value but 0 and 1 keeps the centred position.
    if (hAlign == 0)
        left = bounds.Left;
    else if (hAlign == 1)
        left = bounds.Right - rw;
    if (vAlign == 0)
        top = bounds.Top;
    else if (vAlign == 1)
        top = bounds.Bottom - rh;
    return {left, top, left + rw, top + rh};
}

inline TRect32 GetFillRect(const TRect32 &bounds, int w, int h) {
    if (w <= 0 || h <= 0)
        return bounds;
    const int bw = bounds.Width(), bh = bounds.Height();
    const double a = double(w) / h;
    // The opposite choice to GetFitRect: 200x100 over 100x100 keeps the height, so rw is 200 and
    // left is -50, outside bounds.
    if (a >= double(bw) / bh) {
        int rw = Round(double(bh) * w / h);
        int left = bounds.Left + Round((bw - rw) / 2.0);
        return {left, bounds.Top, left + rw, bounds.Bottom};
    }
    int rh = Round(bw / a);
    int top = bounds.Top + Round((bh - rh) / 2.0);
    return {bounds.Left, top, bounds.Right, top + rh};
}
