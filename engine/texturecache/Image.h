#pragma once
// A CPU pixel buffer holding a picture and its chain of halved sizes, laid out as the texture
// upload expects: level 0 row by row without padding, then level 1, 2, ... down to the first
// level with a side of 0 (excluded). Row 0 is the first row handed to OpenGL.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Vectors.h"

class TImage {
public:
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mColorNum = 0; // bytes per pixel: 1, 3 (B, G, R) or 4 (B, G, R, A)
    std::vector<uint8_t> mBytes;
    std::vector<int32_t> mLodValues;

    virtual ~TImage() = default;

    void Copy(const TImage &el);
    // Bytes of level 0 and of the whole chain below it.
    static size_t chainSize(uint32_t width, uint32_t height, uint32_t colorNum);
    void allocateMemory();
    // Fills levels 1.. from the aWidth x aHeight part of level 0 that holds the picture.
    void fastCalcLods(uint32_t aWidth, uint32_t aHeight);
    // The same for video frames: odd sizes round up.
    void fastVideoCalcLods(uint32_t aWidth, uint32_t aHeight);
    // Writes pixels x .. x + w - 1 of rows y .. y + h - 1 of level 0 as a BMP file (image row i
    // becomes bitmap row h - 1 - i, so row 0 is the bottom row). Throws std::runtime_error when the
    // file cannot be written or the region lies outside the image.
    void saveAsBMP(const std::string &FileName, uint32_t x, uint32_t y, uint32_t w,
                   uint32_t h) const;
    void saveAsBMP(const std::string &FileName, uint32_t w, uint32_t h) const;
};

// Where a texture cache's picture slot stands in its hand-over from the render thread, which asks
// for a picture, to the load thread, which decodes it, and back to the render thread to upload.
enum class TImageSlotState {
    Free,      // nothing asked for: the render thread may ask for a picture
    Requested, // the render thread has set the picture's id and group; the load thread decodes
    Decoded,   // the picture waits in the slot for the render thread to upload it
};

// A black-and-white mask analysed into edge directions and lists of white and black pixels,
// from which particle emitters pick random positions.
class TImageWithGradient : public TImage {
public:
    std::vector<uint32_t> mGradientPositions;
    std::vector<uint32_t> mWhitePositions;
    std::vector<uint32_t> mBlackPositions;
    std::vector<TVector2> mGradients;

    int getBlackAndWhiteValue(int aY, int aX) const;
    bool isBlack(int aX, int aY) const { return getBlackAndWhiteValue(aY, aX) < 128; }
    bool isWhite(int aX, int aY) const { return getBlackAndWhiteValue(aY, aX) > 127; }
    void analize(double aMinLength);
    bool getGradient(int aX, int aY, TVector2 &outGradient) const;
    TVector2 getRandomGradient(int &outX, int &outY) const;
    bool getRandomWhitePos(int &outX, int &outY) const;
    bool getRandomBlackPos(int &outX, int &outY) const;
};
