#pragma once
// Still pictures of video clips for the editor's previews: the frame at one twentieth of a clip,
// shrunk to fit a square box when one is given, and the clip's duration in microseconds.
//
// Threads: DecoderIndex false (decoder 0) may be called from any thread; such callers are
// serialised by the grab lock. DecoderIndex true (decoder 1) is for the user-interface thread
// only and takes no lock.

#include <QImage>

#include <cstdint>
#include <string>

#include "platform/bitmap32/Bitmap32.h"

// Into a 24-bit picture (QImage::Format_RGB888). BoxSize >= 1 fits the picture into
// BoxSize x BoxSize keeping its proportions; below 1 keeps the clip's size. Duration is 0 when
// the file cannot be opened. True when Bitmap ends at least 1 x 1.
bool GrabVideoFrame(bool DecoderIndex, const std::string &FileName, int BoxSize, QImage *Bitmap,
                    int64_t &Duration);
// The same into a 32-bit bitmap, which is cleared first; nothing and false for no bitmap.
bool GrabVideoFrame32(bool DecoderIndex, const std::string &FileName, int BoxSize,
                      TBitmap32 *Bitmap32, int64_t &Duration);
