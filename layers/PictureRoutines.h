#pragma once
// Free routines that turn picture files into 32-bit bitmaps and back. Every routine works only on
// the objects it is given, so they may run at once on the user-interface, load and thumbnail
// threads (LoadIEBitmap serialises its callers itself). The placing arithmetic is in FitRects.h.
// Error results are texts: empty on success, otherwise a text the caller can show or log.

#include <cstdint>
#include <string>

#include "engine/base/FitRects.h"
#include "engine/base/FloatRect.h"
#include "platform/bitmap32/Bitmap32.h"

class QIODevice;

// Decodes a picture file into Bitmap32 (alpha kept, draw mode blend). When MaxWidth and MaxHeight
// are both above 0 a JPEG is decoded at a reduced scale towards that size (not resampled to
// it). ".mask" files are JPEG whatever their content; JPEGs are turned upright by their EXIF
// orientation; metafiles (".wmf", ".emf") are not supported and give "Invalid image format".
std::string LoadPictureToBitmap32(TBitmap32 *Bitmap32, const std::string &FileName, int MaxWidth,
                                  int MaxHeight);
// The same, but a failure is told in the user's words: what is wrong with the file.
std::string LoadPictureForUser(TBitmap32 *Bitmap32, const std::string &FileName, int MaxWidth,
                               int MaxHeight);
// The same from the whole content of a stream, read from position 0.
std::string LoadPictureToBitmap32FromStream(TBitmap32 *Bitmap32, QIODevice *Stream, int MaxWidth,
                                            int MaxHeight);
// The loader of the folder browser's thumbnails; GetThumbnail takes the picture's embedded EXIF
// thumbnail when it has one. Callers are serialised by one lock.
std::string LoadIEBitmap(TBitmap32 *IEBitmap, const std::string &FileName, bool GetThumbnail,
                         int MaxWidth, int MaxHeight);

// Resamples (linear) to exactly Width x Height, or with KeepProportions to the size of the
// largest rectangle of the bitmap's proportions inside it. False for no bitmap or a size that
// cannot be made.
bool ResizeBitmap32(TBitmap32 *Bitmap, int Width, int Height, bool KeepProportions);
// Keeps the part given in fractions 0..1 of the width and height (bounds rounded); what lies
// outside the picture comes out transparent. std::length_error for a part too large to make.
void CropBitmap32(TBitmap32 *Bitmap, const TFloatRect &Rect);
// Format from the extension (".png", ".jpg", ".jpeg", ".bmp"); Dpi -1 keeps the default.
bool SaveBitmap32ToFile(const TBitmap32 *Bitmap, const std::string &FileName, int Dpi);
// PNG with alpha at the stream's position; an empty bitmap writes nothing and succeeds.
bool SaveBitmap32ToPngStream(const TBitmap32 *Bitmap, QIODevice *Stream);

// Turns a picture file on disk: 6 a quarter turn clockwise, 7 a half turn, 8 a quarter turn
// counter-clockwise. JPEGs turn losslessly. The turned file replaces the original in one
// rename; on any failure the original stays and the result is "Error write file" + CR LF +
// the reason.
std::string RotateImageFile(const std::string &FileName, uint8_t Turn);
bool IsJpegFile(const std::string &FileName);
// A ".gif" file with more than one frame.
bool IsAnimatedGif(const std::string &FileName);
// Writes Text in the lower part of a preview picture, inside what a filled 16:9 slide shows of
// it (needs a running GUI application for fonts).
void DrawPreviewCaption(TBitmap32 *Bitmap, const std::string &Text);
