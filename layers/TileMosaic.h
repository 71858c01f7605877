#pragma once
// Raster helpers of the tile mosaic: a 24-bit sample buffer with optional supersampling,
// boolean and region-number grids, and the mosaic operation itself.

#include "engine/base/Point.h"
#include "platform/bitmap32/Bitmap32.h"

#include <cstdint>
#include <vector>

// A 24-bit picture, rows of blue, green, red bytes, as the mosaic works on it.
struct TBitmap24 {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Bytes; // Height rows of Width * 3 bytes

    uint8_t *ScanLine(int y) { return Bytes.data() + size_t(y) * Width * 3; }
    const uint8_t *ScanLine(int y) const { return Bytes.data() + size_t(y) * Width * 3; }
    void SetSize(int width, int height);
};

class TPixels {
public:
    std::vector<uint8_t> pix; // absH rows of absW3 bytes (h rows of w3 before up-sampling)
    int32_t w = 0, h = 0;
    int32_t absW = 0, absH = 0, absW3 = 0, w3 = 0;
    uint8_t AA = 1;

    void CreateEmpty(int width, int height, uint8_t aa, uint8_t fill);
    void LoadBMP(const TBitmap24 &bitmap, uint8_t aa);
    void SaveBMP(TBitmap24 &bitmap);

    void WritePixel(int x, int y, uint8_t b, uint8_t g, uint8_t r);
    void ReadPixel(int x, int y, uint8_t &b, uint8_t &g, uint8_t &r) const;
    void WritePixelAA(int x, int y, uint8_t b, uint8_t g, uint8_t r);
    void ReadPixelAA(int x, int y, uint8_t &b, uint8_t &g, uint8_t &r) const;
    void DrawLine(int x1, int y1, int x2, int y2, uint8_t b, uint8_t g, uint8_t r, int width);
    void UpSample();
    void DownSample();

private:
    void RecalcSize();
    size_t rowStride() const { return size_t(absW3); }
};

class TBinaryMask {
public:
    std::vector<int32_t> cells; // h rows of w cells; non-zero is true, true is written as -1
    int32_t w = 0, h = 0;

    void ChangeResolution(int width, int height, bool state);
    void Clear(bool state);
    void WriteCell(int x, int y, bool state) { cells[size_t(y) * w + x] = state ? -1 : 0; }
    bool ReadCell(int x, int y) const { return cells[size_t(y) * w + x] != 0; }
    void WriteCellSafe(int x, int y, bool state);
    void DrawLine(int x1, int y1, int x2, int y2, int width, bool state);
    void LoadBMP(const TBitmap24 &bitmap);
    void SaveBMP(TBitmap24 &bitmap) const;
};

class TIndexMask {
public:
    std::vector<int32_t> cells;
    int32_t w = 0, h = 0;

    void ChangeResolution(int width, int height, int index);
    void Clear(int index);
    int32_t &at(int x, int y) { return cells[size_t(y) * w + x]; }
    int32_t at(int x, int y) const { return cells[size_t(y) * w + x]; }
};

struct TMaxCols {
    int32_t allR = 0, allG = 0, allB = 0, PixelsNum = 0;
    uint8_t r = 0, g = 0, b = 0;
};

enum TMosaicCellType { mctSquare = 0, mctHexagon = 1 };

TPoint PointDelta(TPoint a, TPoint b);
TPoint RotateIntPointAround(TPoint p, TPoint centre, double angle);
// Labels the true regions 1, 2, ...; returns the number of regions plus one.
int LabelMaskRegions(TBinaryMask &mask, TIndexMask &index);
void FillRegionsWithAverage(int count, const TIndexMask &index, const TPixels &source,
                            TPixels &target);
void MakeTileMosaic(TBitmap24 &bitmap, int count, double angle, bool smooth, int cellType,
                    int lineWidth);
// The mosaic on a 32-bit picture; the result is opaque. A mosaic that cannot be made leaves
// the colours as they were.
void TileMosaicBitmap32(TBitmap32 &bitmap, int count, double angle, bool smooth, int cellType,
                        int lineWidth);
