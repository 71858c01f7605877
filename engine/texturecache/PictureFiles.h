#pragma once
// How the texture cache reads picture files: which file a path names (the path, the project
// folder's file of that name, or the "NoImage.jpg" placeholder), the size limit, the probe and
// the decode. Every function may run on any thread; the decode runs on the load thread.

#include <optional>
#include <string>

#include "platform/bitmap32/Bitmap32.h"
#include "platform/imaging/Imaging.h"

// A path or extension in the one case picture files are compared and noted in (ASCII lower).
std::string LowerCasePath(std::string aPath);
// The largest side of a picture texture: 1024 outside video mode; in video mode 1024, 2048 or
// 4096 for TextureQuality 0, 1 or 2.
int LimitImageSize(int aSize, bool aVideoMode);
// How a picture is decoded for a texture of at most aLimit x aLimit: a JPEG at the power-of-two
// scale nearest above nine tenths of the limit, kept at that size when it fits the limit;
// stretching the last few pixels to the limit costs more than the decode itself.
platform::imaging::DecodeOptions PictureDecodeOptions(int aLimit);
// The file a picture path reads: the path itself, the project folder's (GetLastPath) file of that
// name, or the placeholder.
std::string ChoosePictureFile(const std::string &aPath);
// Size and bits of a picture file without decoding its pixels (within the size limit, turned
// upright); a missing or unreadable file gives the placeholder's.
bool GetImageFileInfo(const std::string &aPath, int aAngle, int aMaxSize, bool aVideoMode,
                      int &aWidth, int &aHeight, int &aBits);
// Decodes a picture file within the size limit; the placeholder for a missing file; none when
// not even that exists. Throws platform::imaging::ImageError for a file that fails to decode.
std::optional<TBitmap32> DecodePictureFile(const std::string &aPath, int aMaxSize, bool aVideoMode);
// The placeholder decoded, or a grey pixel when it cannot be read: what a source shows once it
// has failed to decode too often.
TBitmap32 PlaceholderBitmap();
// True for no bitmap, an empty one, or one whose every pixel is fully transparent.
bool IsBlankBitmap(const TBitmap32 *aBitmap);
