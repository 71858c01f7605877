#pragma once
// The text of a flat text layer: its key string (the escaped XML text that begins "**ot**?xml"),
// the sizing of text textures, and the text-mask key ("*TEXTMASK*") of particle emitters.

#include "layers/LayerKeys.h"
#include "layers/OrvText.h"
#include "layers/TileMosaic.h"

#include <memory>
#include <string>

class TTextData : public TGR32_Text {
public:
    std::string SaveToString() const;
    bool LoadFromString(const std::string &XMLData);

    // Sizes the text into 2048 x 2048 (in video mode enlarging a small text once) and draws it,
    // or with OnlySize only makes the bitmap. MaxTextureSize has no effect. Keeps the height.
    std::unique_ptr<TKeyBitmap> CreateBitmap(bool OnlySize, int MaxTextureSize, bool IsVideoMode);
    TPoint GetTextSizeForFont96();
    float GetFontHeigthSize();

private:
    struct Measure {
        float W = 0, H = 0, FW = 0, FH = 0, Margin = 0;
    };
    Measure measure() const;
    // Lowers the height by half a pixel until the text fits 2048 x 2048 (bounded).
    Measure fitIntoTexture(bool enlargeInVideoMode);
};

// Draws a text-mask key (or reads a picture file) into bitmap at about size pixels.
void DrawTextMaskToBitmap32(TBitmap32 *bitmap, const std::string &key, int size);
// The mask picture of a key, or nullptr when nothing could be drawn.
std::unique_ptr<TBitmap32> CreateTextMaskBitmap(const std::string &key, int size);
