/*
 * Scales a W by H picture to a rectangle without changing its proportions, then places it. The fit
 * routines keep the whole picture inside the bounds, centre it and let alignInside push it to an
 * edge; the fill routines cover the bounds and stay centred. A picture without a positive width
 * and height has no proportions, so the bounds come back unchanged.
 */
#include "engine/base/FitRects.h"

#include <cmath>

#include "engine/base/Numbers.h"

namespace {

// Moves a fitted rectangle to an edge of the bounds when the alignment code says so.
template <typename Rect> void alignInside(Rect &r, const Rect &bounds, int hAlign, int vAlign) {
    // The size is taken before an edge moves and restored at the end, so alignment shifts the
    // rectangle without stretching it. Other codes keep the centred position the caller computed.
    const auto w = r.Right - r.Left, h = r.Bottom - r.Top;
    if (hAlign == 0)
        r.Left = bounds.Left;
    else if (hAlign == 1)
        r.Left = bounds.Right - w;
    if (vAlign == 0)
        r.Top = bounds.Top;
    else if (vAlign == 1)
        r.Top = bounds.Bottom - h;
    r.Right = r.Left + w;
    r.Bottom = r.Top + h;
}

} // namespace

// The proportion tests are written as products, so that empty bounds divide nothing by zero.
TRect32 GetFitRect(const TRect32 &Bounds, int W, int H, int HAlign, int VAlign) {
    if (W < 1 || H < 1)
        return Bounds;
    const double bw = Bounds.Width(), bh = Bounds.Height();
    TRect32 r;
    // True when the picture is wider in proportion than the bounds, so the width is the limit. A
    // 200 by 100 picture in 100 by 100 bounds gives 20000 > 10000, a height of 50 and a top of 25;
    // VAlign 1 then moves the top to 50.
    if (static_cast<double>(W) * bh > bw * H) {
        const int h = Round(bw * H / W);
        r = {Bounds.Left, Bounds.Top + Round((bh - h) / 2), Bounds.Right, 0};
        r.Bottom = r.Top + h;
    } else {
        const int w = Round(bh * W / H);
        r = {Bounds.Left + Round((bw - w) / 2), Bounds.Top, 0, Bounds.Bottom};
        r.Right = r.Left + w;
    }
    alignInside(r, Bounds, HAlign, VAlign);
    return r;
}

TFloatRect GetFitRectF(const TFloatRect &Bounds, int W, int H, int HAlign, int VAlign) {
    if (W < 1 || H < 1)
        return Bounds;
    const double bw = Bounds.Right - Bounds.Left, bh = Bounds.Bottom - Bounds.Top;
    TFloatRect r;
    if (static_cast<double>(W) * bh > bw * H) {
        const double h = bw * H / W;
        r = {Bounds.Left, static_cast<float>(Bounds.Top + (bh - h) / 2), Bounds.Right, 0};
        r.Bottom = static_cast<float>(r.Top + h);
    } else {
        const double w = bh * W / H;
        r = {static_cast<float>(Bounds.Left + (bw - w) / 2), Bounds.Top, 0, Bounds.Bottom};
        r.Right = static_cast<float>(r.Left + w);
    }
    alignInside(r, Bounds, HAlign, VAlign);
    return r;
}

TRect32 GetFillRect(const TRect32 &Bounds, int W, int H) {
    if (W <= 0 || H <= 0)
        return Bounds;
    const double bw = Bounds.Width(), bh = Bounds.Height();
    // The opposite choice to fitting: a picture that is wider in proportion takes the full height
    // and sticks out at the sides. 200 by 100 over 100 by 100 bounds gives a width of 200, left
    // -50 and right 150.
    if (static_cast<double>(W) * bh >= bw * H) {
        const int w = Round(bh * W / H);
        const int left = Bounds.Left + Round((bw - w) / 2);
        return {left, Bounds.Top, left + w, Bounds.Bottom};
    }
    const int h = Round(bw * H / W);
    const int top = Bounds.Top + Round((bh - h) / 2);
    return {Bounds.Left, top, Bounds.Right, top + h};
}

TFloatRect GetFillRectF(const TFloatRect &Bounds, int W, int H) {
    if (W < 1 || H < 1)
        return Bounds;
    const double bw = Bounds.Right - Bounds.Left, bh = Bounds.Bottom - Bounds.Top;
    if (static_cast<double>(W) * bh >= bw * H) {
        const double w = Round(bh * W / H);
        const auto left = static_cast<float>(Bounds.Left + (bw - w) / 2);
        return {left, Bounds.Top, static_cast<float>(left + w), Bounds.Bottom};
    }
    const double h = Round(bw * H / W);
    const auto top = static_cast<float>(Bounds.Top + (bh - h) / 2);
    return {Bounds.Left, top, Bounds.Right, static_cast<float>(top + h)};
}

TFloatPoint RotatePointAround(TFloatPoint P, TFloatPoint C, float Angle) {
    // A positive angle turns the X axis towards the Y axis: (1, 0) about the origin by 90 degrees
    // becomes (0, 1).
    const double theta = Angle * M_PI / 180.0;
    const double c = std::cos(theta), s = std::sin(theta);
    const double dx = P.X - C.X, dy = P.Y - C.Y;
    return {static_cast<float>(C.X + c * dx - s * dy), static_cast<float>(C.Y + s * dx + c * dy)};
}
