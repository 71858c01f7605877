#pragma once
// Draws a DVD menu document into the editable layers of a logo canvas (the menu editor's view),
// and the project's logo into a transparent bitmap laid over every exported frame.

#include "platform/bitmap32/Bitmap32.h"

#include <string>

class TLogoCanvas;
class TSimpleCollage;
class TImageLayer;
class TTextLayer;
class TImageObject;
class TTextObject;
class TDVDMenuObject;

constexpr int MenuViewWidth = 780;

void RenderCollageToView(TLogoCanvas &view, TSimpleCollage &document, double aspect);
void DrawCollageBackground(TLogoCanvas &view, const TSimpleCollage &document, int width,
                           int height);
void AddCollageImageLayer(TLogoCanvas &view, TSimpleCollage &document, int index);
void AddCollageTextLayer(TLogoCanvas &view, TSimpleCollage &document, int index);

void SaveImageObjectToLayer(const TImageObject &object, TImageLayer &layer,
                            const TDVDMenuObject *menu, const TLogoCanvas &view);
void LoadImageObjectFromLayer(TImageObject &object, const TImageLayer &layer,
                              const TLogoCanvas &view);
void SaveTextObjectToLayer(const TTextObject &object, TTextLayer &layer, const TLogoCanvas &view);
void LoadTextObjectFromLayer(TTextObject &object, const TTextLayer &layer, const TLogoCanvas &view);

// The thumbnail "Template.jpg" of a menu template: the menu picture fitted into 400 x 400.
bool SaveMenuThumbnail(const TBitmap32 &menu, const std::string &fileName);

// The logo of a "WatermarkCollage" text drawn into a transparent bitmap of width x height.
void DrawWatermarkToBitmap(TBitmap32 *bitmap, int width, int height, const std::string &text);

// The logo drawn once per export and blended over each frame: only the rows and columns the
// logo covers are touched.
class TWatermarkOverlay {
public:
    void Build(int width, int height, const std::string &text);
    bool Empty() const { return FUsed.IsEmpty(); }
    // The frame must have the size the overlay was built for.
    void BlendOnto(TBitmap32 &frame) const;
    const TBitmap32 &Picture() const { return FPicture; }

private:
    TBitmap32 FPicture;
    TRect32 FUsed;
};
