#pragma once
// Putting a new layer of a given kind on a slide the way every editing command does it, the
// drawing-order routines, the placement of a layer by fitting or filling the screen, and the
// text form of a photo's crop information.
//
// Threads: user-interface thread. The order routines take the global show lock themselves; the
// adding routines take it only through the texture and sorting operations they call, so callers
// that change a slide of the running show hold the show lock around them.

#include <string>

#include "engine/base/FloatRect.h"
#include "layers/EffectsAndCropData.h"

class TBackgroundData;
class TLayer;
class TSlide;
class TSlideContainer;
class TSlideShowSettings;

// How a new photo or video is placed.
enum TFitPhotosMode {
    fpmFit,             // inside the screen
    fmpStretch,         // filling the screen
    fmpStretchOnlyHorz, // filling when at least as wide as high, else inside
};

// Each adding routine returns the new layer (owned by Slide), or nullptr when nothing was added.
// Gpu is the render context whose screen the layer is placed on (0 the main window, 1 the slide
// editor); Settings, when given, gives the new key frames the show's default easing.
bool AddBackgroundLayer(TSlide *Slide, const TBackgroundData &BackgroundData,
                        TSlideContainer *SlideShow);
TLayer *AddImageLayer(int Gpu, TSlide *Slide, const std::string &FileName, TFitPhotosMode FitMode,
                      const TSlideShowSettings *Settings, double Scale);
TLayer *AddVideoLayer(int Gpu, TSlide *Slide, const std::string &FileName, TFitPhotosMode FitMode,
                      const TSlideShowSettings *Settings, double Scale);
TLayer *AddGifLayer(int Gpu, TSlide *Slide, const std::string &FileName,
                    const TSlideShowSettings *Settings, double Scale);
TLayer *AddClipartLayer(int Gpu, TSlide *Slide, const std::string &FileName,
                        const TSlideShowSettings *Settings, double Scale);
TLayer *AddEllipseLayer(int Gpu, TSlide *Slide, const TSlideShowSettings *Settings);
TLayer *AddStarLayer(int Gpu, TSlide *Slide, const TSlideShowSettings *Settings);
TLayer *AddTriangleLayer(int Gpu, TSlide *Slide, const TSlideShowSettings *Settings);
// Twice the default size in both directions.
TLayer *AddRectangleLayer(int Gpu, TSlide *Slide, const TSlideShowSettings *Settings);
TLayer *AddShapeLayer(int Gpu, const std::string &MaskFile, TSlide *Slide,
                      const TSlideShowSettings *Settings);
// Text is UTF-8.
TLayer *AddTextLayer(int Gpu, TSlide *Slide, const std::string &Text,
                     const TSlideShowSettings *Settings);
TLayer *Add3DTextLayer(int Gpu, TSlide *Slide, const std::string &Text,
                       const TSlideShowSettings *Settings);
TLayer *AddAnimTextLayer(int Gpu, TSlide *Slide, const std::string &Text,
                         const TSlideShowSettings *Settings);
// PresetFile is a whole-layer particle preset; the key frames are refitted to its mask.
TLayer *AddParticlesLayer(int Gpu, TSlide *Slide, const std::string &PresetFile,
                          const TSlideShowSettings *Settings);
// The opacity comes from "Params.dat" beside the texture: lines "file name=percent".
TLayer *AddSunlightLayer(int Gpu, TSlide *Slide, const std::string &TextureFile,
                         const TSlideShowSettings *Settings);

// The key frames' easing and every value's easing become the show's default; nothing without
// Settings.
void ApplyDefaultEasing(TLayer &Layer, const TSlideShowSettings *Settings);

// Drawing order. Layers at level 0 or below (the slide's own background and effect layers) and
// frame layers never take part.
void BringLayerToFront(TLayer *Layer, TSlide *Slide);
void MoveLayerUp(TLayer *Layer, TSlide *Slide);
void MoveLayerDown(TLayer *Layer, TSlide *Slide);

// From the current slide on: clips and animated texts that start with the incoming transition
// take its length as their start, animated texts that last to the slide's end their length.
void UpdateLayerTimings(TSlideContainer *Container);

// The first background layer in slide order, or nullptr.
TLayer *FindBackgroundLayer(const TSlide *Slide);
// Videos + Gifs; both 0 without a slide.
int CountVideoLayers(const TSlide *Slide, int &Videos, int &Gifs);

// Placement, on the current key frame of Layer (key frame 0 when none is current). Scale 1
// leaves a margin of about four picture pixels; 1.2 adds a tenth of the size on each side.
void FitLayerToScreen(int Gpu, TLayer *Layer, double Scale);
void FillLayerToScreen(int Gpu, TLayer *Layer, double Scale);
void PlaceLayerByFitMode(int Gpu, TLayer *Layer, int FitMode, double Scale);
// Rect in screen pixels of context Gpu's transition renderer as fractions of that screen.
TFloatRect ScreenRectToRelative(const TSlideContainer *Container, int Gpu, const TFloatRect &Rect);
// Key frame Index gets Rect (screen pixels) as its pending new position; nothing for an Index
// outside the key frames.
void SetKeyFrameNewPosition(int Gpu, TLayer *Layer, const TFloatRect &Rect, int Index);
void SetKeyFrameNewPositionRel(TLayer *Layer, const TFloatRect &Rect, int Index);

// The seven values of the crop dialog joined by "||"; StringToCropInfo reads it back.
std::string CropInfoToString(const TCropInfo &Info);

class TZelLayerImage;
// A template's placeholder Layer shows FileName (with the crop text CropData, see
// ReplaceImageFileName) cut to the proportions of the frame the template gives it, so that no
// photo is drawn out of its shape; its texture is rebuilt in Show.
void ReplacePlaceholderPicture(TSlideContainer *Show, TZelLayerImage &Layer,
                               const std::string &FileName, const std::string &CropData,
                               bool ResetCrop);
