/*
 * Replaces a picture by tiles of one average colour each. MakeTileMosaic draws a grid of square or
 * hexagon borders into a TBinaryMask, LabelMaskRegions numbers the areas between them in a
 * TIndexMask, and FillRegionsWithAverage paints the source's averages into a second TPixels
 * buffer, twice as fine when smoothing is asked for. SaveBMP brings that buffer back to picture
 * size. The borders must be complete before the labelling, which uses up the mask.
 * TileMosaicBitmap32 wraps all this for 32-bit pictures.
 */
#include "layers/TileMosaic.h"

#include "engine/base/Numbers.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

namespace {

// The thick line shared by the mask and the sample buffer: a square brush at both ends and a
// body walked along the longer axis. bodyInset is how far inside the end points the body runs.
template <typename Plot>
void walkThickLine(int x1, int y1, int x2, int y2, int width, bool insetByBrush, Plot plot) {
    // The brush reaches a pixels before the centre and b after it, and a + b + 1 is the width:
    // width 4 gives 1 and 2, width 3 gives 1 and 1.
    int a = (width - 1) / 2;
    int b = width / 2;
    if (width <= 1)
        a = b = 0;
    auto stamp = [&](int cx, int cy) {
        for (int y = cy - a; y <= cy + b; ++y)
            for (int x = cx - a; x <= cx + b; ++x)
                plot(x, y);
    };
    stamp(x1, y1);
    stamp(x2, y2);
    // After the swap y1 <= y2, which the vertical case and the last loop count on. x may still run
    // either way, hence the min and max below.
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    int inset = insetByBrush ? a : 1;
    // A vertical line is taken out first because the slope divides by x2 - x1.
    if (x1 == x2) {
        for (int y = y1 - a; y <= y2 + b; ++y)
            for (int x = x1 - a; x <= x1 + b; ++x)
                plot(x, y);
        return;
    }
    double k = double(y2 - y1) / double(x2 - x1);
    double c = y1 - x1 * k;
    // Walking the longer axis leaves no holes, since the other coordinate moves by at most one per
    // step. A horizontal line ends in this branch, so the division by y2 - y1 below never meets
    // zero.
    if (std::abs(x2 - x1) > std::abs(y2 - y1)) {
        for (int x = std::min(x1, x2) + inset; x <= std::max(x1, x2) - inset; ++x) {
            int yy = Round(k * x + c);
            for (int y = yy - a; y <= yy + b; ++y)
                plot(x, y);
        }
        return;
    }
    double k2 = double(x2 - x1) / double(y2 - y1);
    double c2 = x1 - y1 * k2;
    for (int y = y1 + inset; y <= y2 - inset; ++y) {
        int xx = Round(k2 * y + c2);
        for (int x = xx - a; x <= xx + b; ++x)
            plot(x, y);
    }
}

TPoint add(TPoint p, TPoint q) { return {p.X + q.X, p.Y + q.Y}; }
TPoint scale(TPoint p, int k) { return {p.X * k, p.Y * k}; }

} // namespace

void TBitmap24::SetSize(int width, int height) {
    Width = std::max(0, width);
    Height = std::max(0, height);
    Bytes.assign(size_t(Width) * Height * 3, 0);
}

// Has to follow a change of w, h or AA. For w 100 and AA 2, absW is 200, absW3 is 600 and w3 is
// 300.
void TPixels::RecalcSize() {
    absW = w * AA;
    absH = h * AA;
    absW3 = absW * 3;
    w3 = w * 3;
}

void TPixels::CreateEmpty(int width, int height, uint8_t aa, uint8_t fill) {
    // Zero samples per pixel would leave an empty grid and a division by zero in ReadPixelAA.
    AA = std::max<uint8_t>(aa, 1);
    w = std::max(0, width);
    h = std::max(0, height);
    RecalcSize();
    pix.assign(size_t(absH) * absW3, fill);
}

void TPixels::LoadBMP(const TBitmap24 &bitmap, uint8_t aa) {
    AA = std::max<uint8_t>(aa, 1);
    w = bitmap.Width;
    h = bitmap.Height;
    RecalcSize();
    pix.assign(bitmap.Bytes.begin(), bitmap.Bytes.end());
    if (AA > 1)
        UpSample();
}

// The bitmap must have the size the buffer was made with, since its sides replace w and h. With
// supersampling the fine grid is given up here: DownSample leaves a plain buffer with AA 1.
void TPixels::SaveBMP(TBitmap24 &bitmap) {
    w = bitmap.Width;
    h = bitmap.Height;
    if (AA != 1)
        DownSample();
    RecalcSize();
    for (int y = 0; y < h; ++y)
        std::copy_n(pix.data() + size_t(y) * w3, w3, bitmap.ScanLine(y));
}

// Takes sample coordinates, not picture ones, and does not check them; WritePixelAA tests the
// range first.
void TPixels::WritePixel(int x, int y, uint8_t b, uint8_t g, uint8_t r) {
    uint8_t *p = pix.data() + size_t(y) * rowStride() + size_t(x) * 3;
    p[0] = b;
    p[1] = g;
    p[2] = r;
}

void TPixels::ReadPixel(int x, int y, uint8_t &b, uint8_t &g, uint8_t &r) const {
    const uint8_t *p = pix.data() + size_t(y) * absW3 + size_t(x) * 3;
    b = p[0];
    g = p[1];
    r = p[2];
}

void TPixels::WritePixelAA(int x, int y, uint8_t b, uint8_t g, uint8_t r) {
    if (AA == 1) {
        if (x >= 0 && x <= w - 1 && y >= 0 && y <= h - 1)
            WritePixel(x, y, b, g, r);
        return;
    }
    // The last sample row and column are never written: the first sample outside ends it all.
    for (int sy = y * AA; sy < (y + 1) * AA; ++sy)
        for (int sx = x * AA; sx < (x + 1) * AA; ++sx) {
            // With AA 2 and w 100 the pixel at x 99 owns the sample columns 198 and 199: the first
            // sample is written, the second ends the call, and the rest of the block keeps its old
            // value. DownSample allows for this at the edges.
            if (sx < 0 || sx > absW - 2 || sy < 0 || sy > absH - 2)
                return;
            WritePixel(sx, sy, b, g, r);
        }
}

void TPixels::ReadPixelAA(int x, int y, uint8_t &b, uint8_t &g, uint8_t &r) const {
    if (x < 0 || x > w - 1 || y < 0 || y > h - 1)
        return;
    if (AA == 1) {
        ReadPixel(x, y, b, g, r);
        return;
    }
    // The block read is one sample right of and below the pixel's own block: this is what
    // softens the borders. Samples past the grid repeat its last row or column.
    int sumB = 0, sumG = 0, sumR = 0;
    // For AA 2 pixel 10 averages the samples 21 and 22 each way, and 22 belongs to pixel 11: one
    // quarter is its own, the rest comes from the pixels to the right, below and diagonally below.
    for (int sy = y * AA + 1; sy <= y * AA + AA; ++sy)
        for (int sx = x * AA + 1; sx <= x * AA + AA; ++sx) {
            uint8_t sb, sg, sr;
            ReadPixel(std::min(sx, absW - 1), std::min(sy, absH - 1), sb, sg, sr);
            sumB += sb;
            sumG += sg;
            sumR += sr;
        }
    int n = AA * AA;
    b = uint8_t(sumB / n);
    g = uint8_t(sumG / n);
    r = uint8_t(sumR / n);
}

void TPixels::DrawLine(int x1, int y1, int x2, int y2, uint8_t b, uint8_t g, uint8_t r, int width) {
    walkThickLine(x1, y1, x2, y2, width, false, [&](int x, int y) { WritePixelAA(x, y, b, g, r); });
}

void TPixels::UpSample() {
    std::vector<uint8_t> grid(size_t(absH) * absW3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t *src = pix.data() + size_t(y) * w3 + size_t(x) * 3;
            for (int sy = y * AA; sy < (y + 1) * AA; ++sy)
                for (int sx = x * AA; sx < (x + 1) * AA; ++sx)
                    std::copy_n(src, 3, grid.data() + size_t(sy) * absW3 + size_t(sx) * 3);
        }
    pix = std::move(grid);
}

void TPixels::DownSample() {
    int rowBytes = 3 * w;
    std::vector<uint8_t> grid(size_t(h) * rowBytes, 0);
    auto put = [&](int x, int y, int fromX, int fromY) {
        uint8_t b = 0, g = 0, r = 0;
        ReadPixelAA(fromX, fromY, b, g, r);
        uint8_t *p = grid.data() + size_t(y) * rowBytes + size_t(x) * 3;
        p[0] = b;
        p[1] = g;
        p[2] = r;
    };
    for (int y = 0; y <= h - 2; ++y)
        for (int x = 0; x <= w - 2; ++x)
            put(x, y, x, y);
    // The last row repeats the one above, because its own samples were not all written.
    if (h >= 1)
        for (int x = 0; x <= w - 2; ++x)
            put(x, h - 1, x, h - 2);
    if (w >= 2)
        for (int y = 0; y <= h - 2; ++y) {
            // Column w - 2 is replaced too: with AA 2 its shifted block reaches sample column 2w -
            // 2, which WritePixelAA fills only in the first sample row of each pixel. This has to
            // follow the main loop, which wrote that column from its own block.
            put(w - 2, y, w - 3, y);
            put(w - 1, y, w - 3, y);
        }
    if (w >= 2 && h >= 1) {
        put(w - 2, h - 1, w - 3, h - 2);
        put(w - 1, h - 1, w - 3, h - 2);
    }
    // Only now, because ReadPixelAA above still needs the old AA and absW3.
    AA = 1;
    RecalcSize();
    pix = std::move(grid);
}

void TBinaryMask::ChangeResolution(int width, int height, bool state) {
    w = std::max(0, width);
    h = std::max(0, height);
    cells.assign(size_t(w) * h, state ? -1 : 0);
}

void TBinaryMask::Clear(bool state) { std::fill(cells.begin(), cells.end(), state ? -1 : 0); }

void TBinaryMask::WriteCellSafe(int x, int y, bool state) {
    if (x >= 0 && x <= w - 1 && y >= 0 && y <= h - 1)
        WriteCell(x, y, state);
}

void TBinaryMask::DrawLine(int x1, int y1, int x2, int y2, int width, bool state) {
    // A line wholly outside the mask changes nothing; most lines of a mosaic grid are.
    int reach = std::max(width, 1);
    if (std::max(x1, x2) + reach < 0 || std::min(x1, x2) - reach > w - 1 ||
        std::max(y1, y2) + reach < 0 || std::min(y1, y2) - reach > h - 1)
        return;
    walkThickLine(x1, y1, x2, y2, width, true, [&](int x, int y) { WriteCellSafe(x, y, state); });
}

void TBinaryMask::LoadBMP(const TBitmap24 &bitmap) {
    ChangeResolution(bitmap.Width, bitmap.Height, false);
    for (int y = 0; y < h; ++y) {
        const uint8_t *row = bitmap.ScanLine(y);
        // True when the average channel is above 127: a sum of 127 * 3 = 381 is still false, 382
        // is true.
        for (int x = 0; x < w; ++x)
            WriteCell(x, y, row[3 * x] + row[3 * x + 1] + row[3 * x + 2] > 381);
    }
}

void TBinaryMask::SaveBMP(TBitmap24 &bitmap) const {
    int rows = std::min(h, bitmap.Height);
    int cols = std::min(w, bitmap.Width);
    for (int y = 0; y < rows; ++y) {
        uint8_t *row = bitmap.ScanLine(y);
        for (int x = 0; x < cols; ++x)
            std::fill_n(row + 3 * x, 3, ReadCell(x, y) ? 255 : 0);
    }
}

void TIndexMask::ChangeResolution(int width, int height, int index) {
    w = std::max(0, width);
    h = std::max(0, height);
    cells.assign(size_t(w) * h, index);
}

void TIndexMask::Clear(int index) { std::fill(cells.begin(), cells.end(), index); }

TPoint PointDelta(TPoint a, TPoint b) { return {b.X - a.X, b.Y - a.Y}; }

// The angle is in degrees and the turned offset is rounded to whole pixels: (10, 0) around (5, 5)
// by 90 gives (10, 10).
TPoint RotateIntPointAround(TPoint p, TPoint centre, double angle) {
    double a = angle * std::numbers::pi / 180.0;
    double dx = p.X - centre.X;
    double dy = p.Y - centre.Y;
    return {centre.X + Round(std::cos(a) * dx - std::sin(a) * dy),
            centre.Y + Round(std::sin(a) * dx + std::cos(a) * dy)};
}

// Scans row by row for a true cell and floods from it in waves, each built from the one before.
// The waves go left, down and right, never up or diagonally, so even a slanting border one pixel
// wide holds them. A true cell they miss stays in the mask and can become the seed of a further
// label. The result is one more than the last label used.
int LabelMaskRegions(TBinaryMask &mask, TIndexMask &index) {
    const int W = mask.w;
    const int H = mask.h;
    index.ChangeResolution(W, H, 0);
    int label = 0;
    int seedX = 0, seedY = 0;
    // The wave lists grow as needed, so a wave is never cut short.
    std::vector<TPoint> listA, listB;
    auto visit = [&](std::vector<TPoint> &list, int x, int y) {
        // y needs no test against 0, as the waves never go up. Clearing the cell at once keeps it
        // from being listed twice.
        if (x >= 0 && x <= W - 1 && y <= H - 1 && mask.ReadCell(x, y)) {
            index.at(x, y) = label;
            mask.WriteCell(x, y, false);
            list.push_back({x, y});
        }
    };
    auto spread = [&](const std::vector<TPoint> &from, std::vector<TPoint> &into) {
        into.clear();
        for (size_t n = 0; n < from.size(); ++n) {
            TPoint p = from[n];
            if (n == 0)
                visit(into, p.X - 1, p.Y);
            visit(into, p.X, p.Y + 1);
            visit(into, p.X + 1, p.Y);
        }
    };
    for (;;) {
        ++label;
        bool found = false;
        while (!found) {
            if (++seedX > W - 1) {
                seedX = 0;
                ++seedY;
            }
            if (seedY > H - 1)
                return label;
            found = mask.ReadCell(seedX, seedY);
        }
        listA.clear();
        listB.clear();
        visit(listB, seedX, seedY);
        for (;;) {
            spread(listB, listA);
            if (listA.empty())
                break;
            spread(listA, listB);
            if (listB.empty())
                break;
        }
    }
}

void FillRegionsWithAverage(int count, const TIndexMask &index, const TPixels &source,
                            TPixels &target) {
    // Sums are 64-bit: one region of a large picture can hold more than 2^31 / 255 pixels.
    struct Sums {
        int64_t r = 0, g = 0, b = 0, n = 0;
    };
    // One entry more than count, so that label == count is a valid index and entry 0 can serve the
    // borders. Its colour stays zero, which makes them black.
    std::vector<Sums> sums(size_t(std::max(count, 0)) + 1);
    std::vector<TMaxCols> colours(sums.size());
    for (int y = 0; y < index.h; ++y)
        for (int x = 0; x < index.w; ++x) {
            int label = index.at(x, y);
            if (label <= 0 || label > count)
                continue;
            uint8_t b, g, r;
            // source must have AA 1, because ReadPixel takes sample coordinates; target may be
            // finer, as WritePixelAA takes picture ones.
            source.ReadPixel(x, y, b, g, r);
            sums[label].r += r;
            sums[label].g += g;
            sums[label].b += b;
            sums[label].n += 1;
        }
    for (size_t label = 1; label < sums.size(); ++label)
        if (sums[label].n > 0) {
            // Whole-number division drops the fraction: 10 and 13 average to 11.
            colours[label].r = uint8_t(sums[label].r / sums[label].n);
            colours[label].g = uint8_t(sums[label].g / sums[label].n);
            colours[label].b = uint8_t(sums[label].b / sums[label].n);
        }
    for (int y = 0; y < index.h; ++y)
        for (int x = 0; x < index.w; ++x) {
            int label = index.at(x, y);
            const TMaxCols &c = (label > 0 && label <= count) ? colours[label] : colours[0];
            target.WritePixelAA(x, y, c.b, c.g, c.r);
        }
}

void MakeTileMosaic(TBitmap24 &bitmap, int count, double angle, bool smooth, int cellType,
                    int lineWidth) {
    const int W = bitmap.Width;
    const int H = bitmap.Height;
    if (W <= 0 || H <= 0 || count <= 0)
        throw std::invalid_argument("The mosaic needs a picture and a tile count");
    // The pixels one tile should cover: 800 x 600 with 300 tiles gives 1600, a square of side 40.
    const double area = double(W) * H / count;
    const int M = std::max(W, H);

    TBinaryMask borders;
    borders.ChangeResolution(W, H, true);
    auto edge = [&](TPoint from, TPoint to, TPoint offset) {
        TPoint p = add(from, offset), q = add(to, offset);
        borders.DrawLine(p.X, p.Y, q.X, q.Y, lineWidth, false);
    };
    if (cellType == mctSquare) {
        int s = Round(std::sqrt(area));
        // A side that rounds to 0 has no grid: checked before it divides anything.
        if (s <= 0)
            throw std::invalid_argument("The mosaic tiles are smaller than a pixel");
        TPoint centre{s / 2, s / 2};
        TPoint p0 = RotateIntPointAround({0, 0}, centre, angle);
        TPoint p1 = RotateIntPointAround({s, 0}, centre, angle);
        TPoint p2 = RotateIntPointAround({s, s}, centre, angle);
        TPoint p3 = RotateIntPointAround({0, s}, centre, angle);
        // The steps come from the rounded corners, not from s and the angle, so the next tile's p0
        // falls exactly on this one's p1 and no drift builds up across the grid.
        TPoint v1 = PointDelta(p0, p1), v2 = PointDelta(p0, p3);
        int n = Round(2.0 * M / s);
        for (int j = -n; j <= n; ++j)
            for (int i = -n; i <= n; ++i) {
                TPoint o = add(scale(v1, i), scale(v2, j));
                // Two sides are enough: the other two are drawn by the neighbours.
                edge(p0, p1, o);
                edge(p1, p2, o);
            }
    } else if (cellType == mctHexagon) {
        // Solved from the area of a regular hexagon, 3 * sqrt(3) / 2 * s * s. An area of 1600
        // gives 24.8, so s is 25, h is 12 and t is 22.
        int s = Round(std::sqrt(2.0 * area / (3.0 * std::sqrt(3.0))));
        if (s <= 0)
            throw std::invalid_argument("The mosaic tiles are smaller than a pixel");
        int h = s / 2;
        int t = Round(std::sqrt(3.0) * s / 2.0);
        TPoint centre{s + h / 2, t};
        TPoint q[6] = {{h, 0}, {h + s, 0}, {2 * s, t}, {h + s, 2 * t}, {h, 2 * t}, {0, t}};
        for (TPoint &corner : q)
            corner = RotateIntPointAround(corner, centre, angle);
        // For s 25 and angle 0 these steps are (37, -22), the next column half a tile up, and (0,
        // 44), one tile down. Three sides per tile are enough, as the neighbours bring the others.
        TPoint v1 = PointDelta(q[5], q[1]), v2 = PointDelta(q[0], q[4]);
        int n = Round(std::sqrt(2.0) * M / s);
        for (int j = -n - 1; j <= n - 1; ++j)
            for (int i = -n - 1; i <= n - 1; ++i) {
                TPoint o = add(add(TPoint{-h, -t}, scale(v1, i)), scale(v2, j));
                edge(q[0], q[1], o);
                edge(q[1], q[2], o);
                edge(q[2], q[3], o);
            }
    }

    TPixels source, target;
    source.LoadBMP(bitmap, 1);
    target.CreateEmpty(W, H, smooth ? 2 : 1, 255);
    TIndexMask regions;
    int n = LabelMaskRegions(borders, regions);
    FillRegionsWithAverage(n, regions, source, target);
    // The picture is not touched before this point, so an exception above leaves it as it was.
    target.SaveBMP(bitmap);
}

void TileMosaicBitmap32(TBitmap32 &bitmap, int count, double angle, bool smooth, int cellType,
                        int lineWidth) {
    TBitmap24 picture;
    picture.SetSize(bitmap.Width(), bitmap.Height());
    for (int y = 0; y < picture.Height; ++y) {
        const TColor32 *src = bitmap.ScanLine(y);
        uint8_t *dst = picture.ScanLine(y);
        for (int x = 0; x < picture.Width; ++x) {
            // The alpha is dropped and the low byte comes first, as blue: 0xFF102030 becomes the
            // hexadecimal bytes 30, 20, 10.
            dst[3 * x] = uint8_t(src[x]);
            dst[3 * x + 1] = uint8_t(src[x] >> 8);
            dst[3 * x + 2] = uint8_t(src[x] >> 16);
        }
    }
    try {
        MakeTileMosaic(picture, count, angle, smooth, cellType, lineWidth);
    } catch (const std::exception &) {
        // The picture keeps its colours; it still becomes opaque below.
    }
    for (int y = 0; y < picture.Height; ++y) {
        const uint8_t *src = picture.ScanLine(y);
        TColor32 *dst = bitmap.ScanLine(y);
        for (int x = 0; x < picture.Width; ++x)
            dst[x] = 0xFF000000u | (TColor32(src[3 * x + 2]) << 16) |
                     (TColor32(src[3 * x + 1]) << 8) | src[3 * x];
    }
}
