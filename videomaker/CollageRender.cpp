/*
 * Carries a collage document to the canvas and back: objects keep their rectangles as fractions of
 * the picture, layers keep them in canvas pixels. RenderCollageToView sizes the canvas and paints
 * its background first, since each layer's rectangle is computed from the canvas size, and then
 * adds one layer per picture or text object. The Save functions fill a layer from an object, and
 * the Load functions read an edited layer back. The watermark part draws a logo's layers into a
 * transparent picture once, finds the area they cover, and blends just that area onto each frame.
 */
#include "videomaker/CollageRender.h"

#include "engine/base/Numbers.h"
#include "layers/PictureRoutines.h"
#include "core/ZelUtils.h"
#include "layers/logo/LogoLayers.h"
#include "layers/logo/WatermarkText.h"
#include "videomaker/SimpleCollage.h"

#include <algorithm>

namespace {

// Scales fractions by the canvas's present size, so the canvas must be sized before this is
// called. On a 780 x 585 canvas, 0.1 and 0.2 as left and top become 78 and 117.
TFloatRect fractionRect(float l, float t, float r, float b, const TLogoCanvas &view) {
    const float w = float(view.Bitmap.Width()), h = float(view.Bitmap.Height());
    return {l * w, t * h, r * w, b * h};
}

} // namespace

// White is laid down first, so a document without a background object still gives a defined
// picture.
void DrawCollageBackground(TLogoCanvas &view, const TSimpleCollage &document, int width,
                           int height) {
    view.Bitmap.SetSize(width, height);
    view.Bitmap.Clear(0xFFFFFFFF);
    const int index = document.FindObject(otBackground);
    if (index >= 0)
        static_cast<const TBackgroundObject *>(document.GetObject(index))
            ->DrawToBitmap(view.Bitmap, width, height);
    view.Bitmap.Resampler = rsDraft;
}

void RenderCollageToView(TLogoCanvas &view, TSimpleCollage &document, double aspect) {
    view.Clear();
    // An aspect of 16/9 gives 780 / 1.778 = 438.75, rounded to 439; zero or a negative aspect
    // gives a square view instead of a division by zero.
    const int height = aspect > 0 ? Round(MenuViewWidth / aspect) : MenuViewWidth;
    DrawCollageBackground(view, document, MenuViewWidth, height);
    // Layers are added in document order. Objects of other types, the background among them, get
    // no layer here.
    for (int i = 0; i < document.GetCountObjects(); ++i) {
        if (document.GetObject(i)->FObjectType == otImage)
            AddCollageImageLayer(view, document, i);
        else if (document.GetObject(i)->FObjectType == otText)
            AddCollageTextLayer(view, document, i);
    }
}

// A null menu turns the border on but leaves the layer's own border colour and width as they are.
void SaveImageObjectToLayer(const TImageObject &object, TImageLayer &layer,
                            const TDVDMenuObject *menu, const TLogoCanvas &view) {
    const TFloatRect rect =
        fractionRect(object.FLeft, object.FTop, object.FRight, object.FBottom, view);
    layer.Angle = object.FAngle;
    layer.ContureEnabled = menu ? menu->FBorderChapter : true;
    if (menu) {
        layer.ContureColor = ColorToColor32(menu->FBorderChapterColor);
        layer.ContureSize = menu->FBorderChapterWidth;
    }
    // CalcCrop is off just while the file name is set. Location is assigned again after
    // RepaintBitmap, so the layer ends up on the object's rectangle whatever the repaint did to
    // it.
    layer.CalcCrop = false;
    layer.SetFileName(object.FFileName);
    layer.CalcCrop = true;
    layer.IsClipart = true;
    layer.Location = rect;
    layer.RepaintBitmap();
    layer.Location = rect;
    layer.IsClipart = false;
    layer.AutoCrop = true;
    // The scale maps bitmap pixels to the rectangle: a 1560 pixel wide picture in a 390 pixel wide
    // rectangle gets Sx = 0.25. An empty bitmap would divide by zero, so it keeps its former
    // scale.
    if (!layer.Bitmap.Empty()) {
        layer.Sx = (rect.Right - rect.Left) / layer.Bitmap.Width();
        layer.Sy = (rect.Bottom - rect.Top) / layer.Bitmap.Height();
    }
}

// Works on a copy, so the menu picture stays as it was. A picture already within 400 x 400 is not
// resized, and an empty one returns false without a file being written.
bool SaveMenuThumbnail(const TBitmap32 &menu, const std::string &fileName) {
    TBitmap32 thumbnail = menu;
    if (thumbnail.Width() > 400 || thumbnail.Height() > 400)
        ResizeBitmap32(&thumbnail, 400, 400, true);
    thumbnail.ResetAlpha();
    return !thumbnail.Empty() && SaveBitmap32ToFile(&thumbnail, fileName, -1);
}

// The reverse of fractionRect: a left edge of 78 on a 780 pixel wide canvas becomes 0.1. The size
// is taken as at least 1, so an empty canvas does not divide by zero. Border settings are not read
// back, since they belong to the menu object.
void LoadImageObjectFromLayer(TImageObject &object, const TImageLayer &layer,
                              const TLogoCanvas &view) {
    const float w = float(std::max(1, view.Bitmap.Width()));
    const float h = float(std::max(1, view.Bitmap.Height()));
    object.FLeft = layer.Location.Left / w;
    object.FTop = layer.Location.Top / h;
    object.FRight = layer.Location.Right / w;
    object.FBottom = layer.Location.Bottom / h;
    object.FFileName = layer.FileName();
    object.FAngle = layer.Angle;
}

void AddCollageImageLayer(TLogoCanvas &view, TSimpleCollage &document, int index) {
    auto *object = dynamic_cast<TImageObject *>(document.GetObject(index));
    if (!object)
        return;
    // The placeholder's path is stored in the document's object, not just in the layer, so the
    // document is changed by being shown.
    if (object->FFileName.empty())
        object->FFileName = GetResourcesPath() + "NoImage.jpg";
    auto *layer = view.Add<TImageLayer>();
    layer->Tag = 1;
    layer->Bitmap.Resampler = rsDraft;
    // The chapter border comes from the document's DVD menu object; without one, a null menu is
    // passed on.
    const int menu = document.FindObject(otDVDMenu);
    SaveImageObjectToLayer(
        *object, *layer,
        menu >= 0 ? static_cast<TDVDMenuObject *>(document.GetObject(menu)) : nullptr, view);
}

void SaveTextObjectToLayer(const TTextObject &object, TTextLayer &layer, const TLogoCanvas &view) {
    const TFloatRect rect =
        fractionRect(object.FLeft, object.FTop, object.FRight, object.FBottom, view);
    TGR32_Text &text = layer.Text;
    layer.OriginalText = object.FText;
    text.SetFontName(object.FFontName);
    // The flags are added to the style the layer's text already has.
    text.SetFontStyle(TFontStyles(text.FontStyle() | (object.FBold ? fsBold : 0) |
                                  (object.FItalic ? fsItalic : 0) |
                                  (object.FUnderline ? fsUnderline : 0)));
    text.SetCoreAngle(float(object.FAngle));
    text.SetFillMode(object.FBkgndStyle);
    text.SetFillSolid(object.FSolidColor);
    text.FillGradient().SetColor1(object.FColor1);
    text.FillGradient().SetColor2(object.FColor2);
    text.SetFillTextureName(object.FTextureName);
    // A white 8 x 8 texture is the fallback. LoadPictureToBitmap32 returns a non-empty string when
    // it fails, and the fallback is then set again in case the attempt altered the texture.
    text.FillTexture().SetSize(8, 8);
    text.FillTexture().Clear(0xFFFFFFFF);
    if (!object.FTextureName.empty() &&
        !LoadPictureToBitmap32(&text.FillTexture(), object.FTextureName, 0, 0).empty()) {
        text.FillTexture().SetSize(8, 8);
        text.FillTexture().Clear(0xFFFFFFFF);
    }
    text.SetShadowEnable(object.FShadow);
    text.SetContureEnable(object.FContur);
    text.SetContureLength(object.FConturWidth);
    text.SetContureColor(object.FColorContur);
    // The rectangle is set after the first repaint, AdaptiveText then works with it, and the
    // second repaint draws the text with the result.
    layer.RepaintText();
    layer.Location = rect;
    layer.AdaptiveText(rect);
    layer.RepaintText();
    layer.Bitmap.Resampler = rsLinear;
}

// Clears the object first, so nothing of its former text or style survives. The text comes from
// OriginalText, which SaveTextObjectToLayer filled, and the angle is rounded to a whole number.
void LoadTextObjectFromLayer(TTextObject &object, const TTextLayer &layer,
                             const TLogoCanvas &view) {
    object.Clear();
    const float w = float(std::max(1, view.Bitmap.Width()));
    const float h = float(std::max(1, view.Bitmap.Height()));
    object.FLeft = layer.Location.Left / w;
    object.FTop = layer.Location.Top / h;
    object.FRight = layer.Location.Right / w;
    object.FBottom = layer.Location.Bottom / h;
    const TGR32_Text &text = layer.Text;
    object.FText = layer.OriginalText;
    object.FFontName = text.FontName();
    object.FBold = text.FontStyle() & fsBold;
    object.FItalic = text.FontStyle() & fsItalic;
    object.FUnderline = text.FontStyle() & fsUnderline;
    object.FContur = text.ContureEnable();
    object.FConturWidth = text.ContureLength();
    object.FColorContur = text.ContureColor();
    object.FBkgndStyle = text.FillMode();
    object.FSolidColor = text.FillSolid();
    object.FColor1 = text.FillGradient().Color1();
    object.FColor2 = text.FillGradient().Color2();
    object.FTextureName = text.FillTextureName();
    object.FShadow = text.ShadowEnable();
    object.FAngle = Round(text.CoreAngle());
}

void AddCollageTextLayer(TLogoCanvas &view, TSimpleCollage &document, int index) {
    auto *object = dynamic_cast<TTextObject *>(document.GetObject(index));
    if (!object)
        return;
    SaveTextObjectToLayer(*object, *view.Add<TTextLayer>(), view);
}

void DrawWatermarkToBitmap(TBitmap32 *bitmap, int width, int height, const std::string &text) {
    if (!bitmap || width <= 0 || height <= 0)
        return;
    TLogoCanvas view;
    // The canvas has its full size while the layers are loaded and gives up its pixels afterwards,
    // because the layers are drawn straight into the target.
    view.Bitmap.SetSize(width, height);
    LoadWatermarkLayers(view, text);
    view.Bitmap.SetSize(0, 0);
    bitmap->Resampler = rsDraft;
    bitmap->SetSize(width, height);
    // White with zero alpha: pixels no layer touches stay invisible when the picture is blended.
    bitmap->Clear(0x00FFFFFF);
    for (const auto &layer : view.Layers()) {
        const auto *picture = dynamic_cast<const TWzBitmapLayer *>(layer.get());
        if (!picture || !picture->Visible || picture->Bitmap.Empty())
            continue;
        // The layer is read-only here, so the blend mode is set on a copy.
        TBitmap32 source = picture->Bitmap;
        source.DrawMode = dmBlend;
        source.DrawTo(*bitmap, LayerDrawRect(picture->Location));
    }
}

// Both results are reset first, so an empty text leaves an overlay that reports Empty.
void TWatermarkOverlay::Build(int width, int height, const std::string &text) {
    FPicture = {};
    FUsed = {};
    if (text.empty())
        return;
    DrawWatermarkToBitmap(&FPicture, width, height, text);
    // Starts inside out, so the first visible pixel sets all four edges. Right and bottom are
    // exclusive: visible pixels at (10, 5) and (12, 7) give 10, 5, 13, 8. With no visible pixel it
    // stays inside out and becomes an empty rectangle below.
    TRect32 used{FPicture.Width(), FPicture.Height(), 0, 0};
    for (int y = 0; y < FPicture.Height(); ++y) {
        const TColor32 *row = FPicture.ScanLine(y);
        for (int x = 0; x < FPicture.Width(); ++x) {
            if (AlphaComponent(row[x]) == 0)
                continue;
            used = {std::min(used.Left, x), std::min(used.Top, y), std::max(used.Right, x + 1),
                    std::max(used.Bottom, y + 1)};
        }
    }
    FUsed = used.IsEmpty() ? TRect32{} : used;
    FPicture.DrawMode = dmBlend;
}

// Does nothing for an empty overlay or a frame of another size, as the covered area is valid only
// at the size given to Build.
void TWatermarkOverlay::BlendOnto(TBitmap32 &frame) const {
    if (Empty() || frame.Width() != FPicture.Width() || frame.Height() != FPicture.Height())
        return;
    FPicture.DrawTo(frame, FUsed.Left, FUsed.Top, FUsed);
}
