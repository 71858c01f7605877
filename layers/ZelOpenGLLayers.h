#pragma once
// The layer classes a project file names: each adds to an engine kind the description its
// texture key is built from, the update that (re)loads that texture, its copy, its layer-list
// icon and, for some, an element of its own inside the layer element.
//
// Threads: updates, replacements, copies and the XML operations run in editing code (the
// user-interface or the video maker's thread); updates and replacements take the show lock
// themselves while they change textures and geometry.

#include <memory>
#include <string>

#include "layers/AnimTextPreset.h"
#include "layers/BackgroundData.h"
#include "layers/EffectsAndCropData.h"
#include "layers/LayerAnimationText.h"
#include "layers/LayerBackground.h"
#include "layers/LayerImage.h"
#include "layers/LayerParticles.h"
#include "layers/LayerShapes.h"
#include "layers/LayerSlide.h"
#include "layers/LayerText.h"
#include "layers/LayerVideo.h"
#include "layers/TextData.h"

class TSlideContainer;
class TSlideRender;
class TProjectFile;
class TElementDocXML;

// The fill shared by the four shape classes and the free shape.
TBackgroundData ShapeBackgroundData();
// The fill of the 3D and the animated text.
TBackgroundData TextBackgroundData();

class TZelLayerBackground : public TLayerBackground {
public:
    TZelLayerBackground() { BackgroundData.Clear(); }
    std::unique_ptr<TLayer> Allocate() const override;
    void Copy(const TLayer &el, bool ReleaseOldTexture) override;
    void UpdateTexture(TSlideContainer *SlideShow, bool ReleaseOldTexture);

    TBackgroundData BackgroundData;
    bool FirstCreateGeometry = true;
};

class TZelLayerClipart : public TLayerImage {
public:
    TZelLayerClipart() { UserIcon = 12; }
    std::unique_ptr<TLayer> Allocate() const override;
};

class TZelLayerText : public TLayerImage {
public:
    TZelLayerText();
    std::unique_ptr<TLayer> Allocate() const override;
    void Copy(const TLayer &el, bool ReleaseOldTexture) override;
    void UpdateTexture(TSlideContainer *SlideShow, bool ReleaseOldTexture);

    TTextData TextData;
    bool FirstCreateGeometry = false;
};

class TZelLayer3DText : public TLayerText {
public:
    TZelLayer3DText();
    std::unique_ptr<TLayer> Allocate() const override;
    void Copy(const TLayer &el, bool ReleaseOldTexture) override;
    void UpdateTexture(TSlideContainer *SlideShow, bool ReleaseOldTexture);

    TBackgroundData BackgroundData;
    bool FirstCreateGeometry = true;
};

// The four shapes differ only in their engine base; one template holds what they add.
template <class Base> class TZelShapeLayer : public Base {
public:
    TZelShapeLayer() {
        this->UserIcon = 11;
        BackgroundData = ShapeBackgroundData();
    }
    std::unique_ptr<TLayer> Allocate() const override;
    void Copy(const TLayer &el, bool ReleaseOldTexture) override;
    void UpdateTexture(TSlideContainer *SlideShow, bool ReleaseOldTexture);

    TBackgroundData BackgroundData;
    bool FirstCreateGeometry = true;
};

using TZelLayerRectangle = TZelShapeLayer<TLayerRectangle>;
using TZelLayerTriangle = TZelShapeLayer<TLayerTriangle>;
using TZelLayerEllipse = TZelShapeLayer<TLayerEllipce>;
using TZelLayerStar = TZelShapeLayer<TLayerStar>;

// A picture layer filled with a background key whatever its kind; its colour stays.
class TZelLayerShape : public TLayerImage {
public:
    TZelLayerShape();
    std::unique_ptr<TLayer> Allocate() const override;
    void Copy(const TLayer &el, bool ReleaseOldTexture) override;
    void UpdateTexture(TSlideContainer *SlideShow, bool ReleaseOldTexture);

    TBackgroundData BackgroundData;
    bool FirstCreateGeometry = true;
};

class TZelLayerImage : public TLayerImage {
public:
    std::unique_ptr<TLayer> Allocate() const override;
    void Copy(const TLayer &el, bool ReleaseOldTexture) override;
    // What loadImage answered.
    bool UpdateTexture(TSlideContainer *SlideShow, bool CallCreateGeometry, bool ReleaseOldTexture);

    TEffectsAndCropData EffectsAndCropData;
    bool FirstCreateGeometry = true;
};

class TZelLayerVideo : public TLayerVideo {
public:
    TZelLayerVideo() { UserIcon = 32; }
    std::unique_ptr<TLayer> Allocate() const override;
    void Copy(const TLayer &el, bool ReleaseOldTexture) override;
    // False when the clip does not load; the lengths then stay as they were.
    bool ReplaceVideo(const std::string &FileName, bool CallCreateGeometry, bool ReleaseOldTexture);
    void SaveToXML(TProjectFile &ProjectFile, TElementDocXML *Element) const;
    void LoadFromXML(TProjectFile &ProjectFile, TElementDocXML *Element);
    std::string SaveToString() const;
    void LoadFromString(const std::string &Str);

    int32_t BeginPositionMode = 0;
    bool FirstCreateGeometry = true;
};

class TZelLayerGIF : public TLayerVideo {
public:
    TZelLayerGIF();
    std::unique_ptr<TLayer> Allocate() const override;
    bool ReplaceGIF(const std::string &FileName, bool CallCreateGeometry, bool ReleaseOldTexture);

    bool FirstCreateGeometry = true;
};

class TZelLayerAnimText : public TLayerAnimationText {
public:
    TZelLayerAnimText();
    std::unique_ptr<TLayer> Allocate() const override;
    void Copy(const TLayer &el, bool ReleaseOldTexture) override;
    void UpdateTexture(TSlideContainer *SlideShow, bool ReleaseOldTexture);
    void SaveToXML(TProjectFile &ProjectFile, TElementDocXML *Element) const;
    void LoadFromXML(TProjectFile &ProjectFile, TElementDocXML *Element);

    TBackgroundData BackgroundData;
    TAnimTextPreset Preset;
    bool FirstCreateGeometry = true;

protected:
    const TAnimTextPreset *animTextPreset() const override { return &Preset; }

private:
    void rebuildAnimation();
};

class TZelLayerSlide : public TLayerSlide {
public:
    TZelLayerSlide() { UserIcon = 38; }
    std::unique_ptr<TLayer> Allocate() const override;
    void SaveToXML(TProjectFile &ProjectFile, TElementDocXML *Element) const;
    void LoadFromXML(TProjectFile &ProjectFile, TElementDocXML *Element);
    // Soft edges only where the layer turns or changes size while visible.
    void UpdateBlurBordersMode();
};

class TZelLayerSunlight : public TLayerImage {
public:
    TZelLayerSunlight();
    std::unique_ptr<TLayer> Allocate() const override;
    // False, doing nothing, unless the file exists with a folder part and SlideShow is given.
    bool ReplaceFileName(const std::string &FileName, TSlideContainer *SlideShow,
                         bool ReleaseOldTexture);

    bool FirstCreateGeometry = true;
};

bool IsImageLayer(const TLayer *Layer);
bool IsTextLayer(const TLayer *Layer);
// The text of a flat, 3D or animated text layer (UTF-8); empty for any other layer.
std::string GetLayerText(const TLayer *Layer);
void SetLayerText(int GpuNum, TLayer *Layer, const std::string &Text, TSlideContainer *SlideShow);
void FindVideoAndImageLayers(const TSlideRender &Slide, bool &HasVideo, bool &NoImage);
