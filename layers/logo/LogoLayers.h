#pragma once
// The logo canvas: a background bitmap with a stack of positioned layers (picture and text
// layers, and the selection frame while a layer is selected). Positions are pixels of the
// background bitmap. Used on the user-interface thread only (designer, menu editor, export).

#include "engine/base/FloatRect.h"
#include "layers/OrvText.h"
#include "platform/bitmap32/Bitmap32.h"

#include <memory>
#include <string>
#include <vector>

class TLogoCanvas;

class TPositionedLayer {
public:
    virtual ~TPositionedLayer() = default;
    TFloatRect Location;
    bool Visible = true;
    int Tag = 0;
    // Whether the canvas point (x, y) belongs to the layer.
    virtual bool HitTest(double x, double y) const;
    // Draws the layer onto a picture of the canvas's size.
    virtual void Paint(TBitmap32 &target) const { (void)target; }
};

enum TRepaintMode { rmDesign, rmSaveImage };

class TWzBitmapLayer : public TPositionedLayer {
public:
    TWzBitmapLayer();
    TBitmap32 Bitmap; // its MasterAlpha is the layer's opacity
    TBitmap32 Marker; // corner marker of a selected layer
    int Angle = 0;    // degrees, clockwise
    TRepaintMode RepaintMode = rmDesign;
    int OldOriginalW = 0, OldOriginalH = 0; // the picture as last loaded, before cropping
    int OldW = 0, OldH = 0;                 // the picture after cropping
    double Sx = 1, Sy = 1;                  // placed size / bitmap size

    bool Selected() const { return FSelected; }
    void SetSelected(bool value) { FSelected = value; }

    bool HitTest(double x, double y) const override;
    void Paint(TBitmap32 &target) const override;
    // Rebuilds the bitmap from the settings; the base turns it by Angle and places the frame.
    virtual void RepaintBitmap();
    virtual void CopyFrom(const TWzBitmapLayer &layer, bool NoRepaint) {
        (void)layer, (void)NoRepaint;
    }

protected:
    bool FHitByAlpha = true;

private:
    bool FSelected = false;
};

class TImageLayer : public TWzBitmapLayer {
public:
    TImageLayer();
    bool SaveProportions = false;
    bool IsClipart = false; // never auto-cropped
    bool CalcCrop = true;   // a new file name asks for a new crop
    bool AutoCrop = true;   // the crop follows the frame's proportions
    bool ChangeFileName = false;
    bool ChangeCrop = false;
    TBitmap32 SourceBitmap;
    bool MaskEnabled = false;
    TBitmap32 MaskBitmap;
    bool ShadowEnabled = false;
    bool BorderEnabled = false;
    int BorderSize = 5; // percent
    TBitmap32 BorderBitmap;
    bool ContureEnabled = false;
    TColor32 ContureColor = 0xFFFFFFFF;
    int ContureSize = 2; // percent
    int Brightness = 0, Contrast = 0, Saturation = 0;

    const std::string &FileName() const { return FFileName; }
    void SetFileName(const std::string &value);
    // Stores the name without asking for a new crop (reading a stored layer).
    void SetFileNameRaw(const std::string &value) { FFileName = value; }
    const std::string &MaskFileName() const { return FMaskFileName; }
    void SetMaskFileName(const std::string &value);
    const std::string &BorderFileName() const { return FBorderFileName; }
    void SetBorderFileName(const std::string &value);
    const TFloatRect &CropLocation() const { return FCropLocation; }
    void SetCropLocation(const TFloatRect &value);

    void CalcAutoCrop();
    void RepaintBitmap() override;
    void CopyFrom(const TWzBitmapLayer &layer, bool NoRepaint) override;

private:
    bool reloadNeeded(int targetW, int targetH) const;
    void reloadSource(int targetW, int targetH);
    void applyEffects();

    std::string FFileName, FMaskFileName, FBorderFileName;
    TFloatRect FCropLocation{0, 0, 1, 1};
};

class TTextLayer : public TWzBitmapLayer {
public:
    TTextLayer();
    TGR32_Text Text;
    std::string OriginalText; // the text as typed

    // Scales the font height with the height of the new frame.
    void AdaptiveText(const TFloatRect &ALocation);
    void RepaintText();
    void RepaintBitmap() override { RepaintText(); }
    void CopyFrom(const TWzBitmapLayer &layer, bool NoRepaint) override;
};

// The selection frame with handles; in crop mode it marks a crop area and darkens the outside.
class TWzRubberbandLayer : public TPositionedLayer {
public:
    enum THandle {
        hNone,
        hMove,
        hLeft,
        hTop,
        hRight,
        hBottom,
        hTopLeft,
        hTopRight,
        hBottomLeft,
        hBottomRight
    };

    explicit TWzRubberbandLayer(TLogoCanvas &canvas);
    TBitmap32 Marker; // the handle picture
    bool CropMode = false;
    TPositionedLayer *ChildLayer = nullptr;
    int HandleSize = 4;
    TColor32 HandleFill = 0xFF7F7F7F;
    bool KeepProportions = false;

    bool Draging() const { return FHandle != hNone; }
    // The handle under a canvas point; `tolerance` is the grip width in canvas pixels.
    THandle HandleAt(double x, double y, double tolerance) const;
    // Moving or resizing: the frame and its child layer follow the point.
    void BeginDrag(THandle handle, double x, double y);
    void DragTo(double x, double y);
    void EndDrag() { FHandle = hNone; }
    // Puts the frame around its child layer again.
    void FollowChild();

    bool HitTest(double x, double y) const override;
    void Paint(TBitmap32 &target) const override;

private:
    TLogoCanvas &FCanvas;
    THandle FHandle = hNone;
    TFloatRect FStartLocation;
    double FStartX = 0, FStartY = 0;
};

class TLogoCanvas {
public:
    TBitmap32 Bitmap; // the background; its size is the canvas size
    // Bottom first.
    const std::vector<std::unique_ptr<TPositionedLayer>> &Layers() const { return FLayers; }

    template <class T, class... Args> T *Add(Args &&...args) {
        auto layer = std::make_unique<T>(std::forward<Args>(args)...);
        T *raw = layer.get();
        FLayers.push_back(std::move(layer));
        return raw;
    }
    void Delete(const TPositionedLayer *layer);
    void Clear() { FLayers.clear(); }
    int IndexOf(const TPositionedLayer *layer) const;
    // The topmost visible layer that takes the point, or nullptr.
    TPositionedLayer *LayerAt(double x, double y) const;
    // Whether a picture or text layer exists.
    bool HasBitmapLayers() const;
    // The background with every visible layer drawn over it.
    TBitmap32 Render() const;

private:
    std::vector<std::unique_ptr<TPositionedLayer>> FLayers;
};

// A bitmap from one of the shipped marker pictures (empty when missing).
TBitmap32 LoadShippedPicture(const std::string &relativeName);
// The whole-pixel rectangle a layer is drawn into.
TRect32 LayerDrawRect(const TFloatRect &location);
