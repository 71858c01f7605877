#pragma once
// Texture source keys: a layer's description as one string, so that layers with equal
// descriptions share one texture. The XML forms escape their markup to fit inside other XML.

#include "platform/bitmap32/Bitmap32.h"

#include <memory>
#include <string>
#include <string_view>

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);
// "<" -> "**ot**", ">" -> "**ct**", "&gt;" -> "&gmpt;", "&lt;" -> "&lmpt;", in this order.
std::string EscapeKeyXML(std::string xml);
// The reverse, in the order the text key reads it.
std::string UnescapeTextKeyXML(std::string key);
// The reverse, in the order the image key reads it.
std::string UnescapeImageKeyXML(std::string key);
// A value inside a key may hold the key's own escapes as typed text ("&lmpt;", "**ot**", "&lt;"):
// the "&" that begins "&lmpt;", "&gmpt;", "&lt;", "&gt;" or "&amp;" and the second "*" of "**ot**"
// or "**ct**" are written as "&amp;" and "&amp;*", so that the value reads back as it was. Other
// text is kept byte for byte.
std::string ProtectKeyEscapes(std::string_view value);
std::string RestoreKeyEscapes(std::string_view value);

// A bitmap drawn from a key, with the pixel depth the texture cache uploads it with.
struct TKeyBitmap {
    TBitmap32 Bitmap;
    int BitsPerPixel = 32; // 24: colour only, alpha ignored
};

// TColor (0x00BBGGRR; negative values are system colours) as an opaque TColor32.
TColor32 Color32FromTColor(int32_t color);
