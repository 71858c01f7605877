/*
 * Each filter holds its settings and a paint step that changes a 32-bit bitmap in place. Saving
 * and loading are shared in the base class and reach a filter's own values through hooks, while
 * Init gives it the picture size ahead of painting. The manager owns the filters and is used in a
 * set order: fill it from a string, XML or another manager, ask IsActive, call Prepare with the
 * final picture size, then OnPaint. A picture of another size needs a new Prepare, since filters
 * may hold state derived from the size.
 */
#pragma once
// The nine photo filters, the manager that keeps them in their fixed order, and the filter
// string ("ED" of a photo description) they are saved to.

#include "layers/PhotoFilters.h"
#include "layers/TileMosaic.h"

#include <memory>
#include <string>
#include <vector>

class TProjectFile;
class TElementDocXML;

// Init, painting and the two value hooks do nothing by default, so a filter has to supply
// ClassName and overrides the rest as needed. The grey-scale and negative filters, for example,
// have no values and override just ClassName and OnPaint32.
class TImageEffect {
public:
    virtual ~TImageEffect() = default;

    std::string Name = "Unkown";
    bool Enabled = false;

    // The element name of the filter in saved strings, and its identity in a manager.
    virtual std::string ClassName() const = 0;
    // Copies the persistent values (not Enabled); nullptr disables the filter.
    virtual void CopyFrom(const TImageEffect *source);
    // Derives what depends on the picture size.
    virtual void Init(TPoint size) { (void)size; }
    virtual void OnPaint32(TBitmap32 &bitmap) { (void)bitmap; }
    // Saving and loading are not virtual here: a filter takes part through SaveValues and
    // LoadValues, which keeps the common part of the element the same for all filters.
    void SaveToXML(TProjectFile &file, TElementDocXML *parent) const;
    void LoadFromXML(TProjectFile &file, TElementDocXML *parent);

protected:
    // The filter's own values after "E", in their saved order.
    virtual void SaveValues(TProjectFile &file, TElementDocXML *element) const {
        (void)file, (void)element;
    }
    // Has to read the same values that SaveValues writes. A filter that gains a value needs a
    // change in both, and in CopyFrom, or the value is lost on saving or copying.
    virtual void LoadValues(TProjectFile &file, TElementDocXML *element) {
        (void)file, (void)element;
    }
};

struct TBCSValues {
    int32_t Brightness = 0;
    int32_t Contrast = 0;
    int32_t Saturation = 0;
};

class TBCSEffect : public TImageEffect {
public:
    TBCSEffect();
    std::string ClassName() const override { return "TBCSEffect"; }
    void CopyFrom(const TImageEffect *source) override;
    void OnPaint32(TBitmap32 &bitmap) override;

    const TBCSValues &Values() const { return FValues; }
    // The values and their table are private and handed out as const references, so outside code
    // cannot edit a single value in place: it passes a whole set here.
    void SetValues(const TBCSValues &values);
    bool AutoValues = false;
    const TBCSCorrectLut &Lut() const { return FLut; }

protected:
    void SaveValues(TProjectFile &file, TElementDocXML *element) const override;
    void LoadValues(TProjectFile &file, TElementDocXML *element) override;

private:
    TBCSValues FValues;
    TBCSCorrectLut FLut;
};

class THSLEffect : public TImageEffect {
public:
    THSLEffect();
    std::string ClassName() const override { return "THSLEffect"; }
    void CopyFrom(const TImageEffect *source) override;
    void OnPaint32(TBitmap32 &bitmap) override;
    // These are plain public fields with no table declared beside them, unlike the brightness
    // filter, so they can be set one at a time before painting.
    int32_t Hue = 0, Saturation = 0, Lightness = 0;

protected:
    void SaveValues(TProjectFile &file, TElementDocXML *element) const override;
    void LoadValues(TProjectFile &file, TElementDocXML *element) override;
};

class TBlurEffect : public TImageEffect {
public:
    TBlurEffect();
    std::string ClassName() const override { return "TBlurEffect"; }
    void CopyFrom(const TImageEffect *source) override;
    void Init(TPoint size) override;
    void OnPaint32(TBitmap32 &bitmap) override;
    int32_t BlurValue = 20;
    int32_t BlurRadius = 10;

protected:
    void SaveValues(TProjectFile &file, TElementDocXML *element) const override;
    void LoadValues(TProjectFile &file, TElementDocXML *element) override;
};

class TGrayScaleEffect : public TImageEffect {
public:
    TGrayScaleEffect();
    std::string ClassName() const override { return "TGrayScaleEffect"; }
    void OnPaint32(TBitmap32 &bitmap) override { GrayScaleBitmap32(bitmap); }
};

// A filter that blends a texture picture from the resources by its luminance.
class TTextureEffect : public TImageEffect {
public:
    std::string MaskFile = "0";
    TBitmap32 Mask;

protected:
    // Keeps the pointer and not a copy of the text, so the folder name must outlive the filter. A
    // string literal does.
    explicit TTextureEffect(const char *folder) : FFolder(folder) {}
    // The saved texture name ("F") and the file it names.
    void SaveTexture(TProjectFile &file, TElementDocXML *element) const;
    void LoadTexture(TProjectFile &file, TElementDocXML *element);

private:
    const char *FFolder;
};

// Declares no values of its own beyond the texture name and picture inherited from the base.
class TOldPhotoEffect : public TTextureEffect {
public:
    TOldPhotoEffect();
    std::string ClassName() const override { return "TOldPhotoEffect"; }
    void CopyFrom(const TImageEffect *source) override;
    void Init(TPoint size) override;
    void OnPaint32(TBitmap32 &bitmap) override;

protected:
    void SaveValues(TProjectFile &file, TElementDocXML *element) const override;
    void LoadValues(TProjectFile &file, TElementDocXML *element) override;
};

class TVignetteEffect : public TTextureEffect {
public:
    TVignetteEffect();
    std::string ClassName() const override { return "TVignetteEffect"; }
    void CopyFrom(const TImageEffect *source) override;
    void Init(TPoint size) override;
    void OnPaint32(TBitmap32 &bitmap) override;
    int32_t Opacity = 255;
    int32_t Scale = 100;

protected:
    void SaveValues(TProjectFile &file, TElementDocXML *element) const override;
    void LoadValues(TProjectFile &file, TElementDocXML *element) override;
};

class TPixelizedEffect : public TImageEffect {
public:
    TPixelizedEffect();
    std::string ClassName() const override { return "TPixelizedEffect"; }
    void CopyFrom(const TImageEffect *source) override;
    void Init(TPoint size) override;
    void OnPaint32(TBitmap32 &bitmap) override;
    int32_t BlocksCount = 40;
    int32_t Px = 20, Py = 20;

protected:
    void SaveValues(TProjectFile &file, TElementDocXML *element) const override;
    void LoadValues(TProjectFile &file, TElementDocXML *element) override;
};

class TMosaicEffect : public TImageEffect {
public:
    TMosaicEffect();
    std::string ClassName() const override { return "TMosaicEffect"; }
    void CopyFrom(const TImageEffect *source) override;
    void OnPaint32(TBitmap32 &bitmap) override;
    int32_t CountElements = 1000;
    int32_t LineWidth = 10;
    int32_t TypeCell = 2;

protected:
    void SaveValues(TProjectFile &file, TElementDocXML *element) const override;
    void LoadValues(TProjectFile &file, TElementDocXML *element) override;
};

class TNegativeEffect : public TImageEffect {
public:
    TNegativeEffect();
    std::string ClassName() const override { return "TNegativeEffect"; }
    void OnPaint32(TBitmap32 &bitmap) override { NegativeBitmap32(bitmap); }
};

// The vector of unique_ptr makes the manager impossible to copy by assignment, so settings pass
// from one manager to another through CopyFrom.
class TEffectsManager {
public:
    TEffectsManager();

    int EffectsCount() const { return static_cast<int>(FEffects.size()); }
    bool IsActive() const;
    // Destroys the filters, so pointers obtained earlier from GetEffect or FindEffectByName must
    // not be used afterwards.
    void Clear() { FEffects.clear(); }
    TImageEffect *GetEffect(int index) const;
    int FindEffect(const std::string &className) const;
    TImageEffect *FindEffectByName(const std::string &className) const;

    // Must come before OnPaint, with the size the bitmap has at painting time, after crop and
    // shrink. The photo code paints only when this returns true.
    bool Prepare(TPoint size);
    bool OnPaint(TBitmap32 &bitmap);
    void CopyFrom(const TEffectsManager *source);

    void SaveToXML(TProjectFile &file, TElementDocXML *parent) const;
    void LoadFromXML(TProjectFile &file, TElementDocXML *parent);
    std::string SaveToString() const;
    void LoadFromString(const std::string &text);

private:
    std::vector<std::unique_ptr<TImageEffect>> FEffects;
};
