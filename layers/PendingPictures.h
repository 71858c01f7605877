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
