/*
 * Edits a slide's layers and key frames in place. Duplicating and pasting share one path: addCopy
 * puts the copy on the slide, its geometry is built, it is brought to the front, and selectLayer
 * sorts the slide and selects it by index. New key frame times and aligned rectangles are computed
 * by the rule functions and only carried into the layer here. The functions that return bool
 * change nothing when they return false.
 */
#include "slideeditor/SlideEditing.h"

#include "engine/show/KeyFrames.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/LayerRoutines.h"
#include "slideeditor/KeyFrameRules.h"
#include "slideeditor/SlideEditorRules.h"

#include <GL/gl.h>

#include <filesystem>
#include <vector>

namespace {

std::vector<double> timesOf(const TKeyFrames &frames) {
    std::vector<double> times;
    for (int i = 0; i < frames.Count(); ++i)
        times.push_back(frames.GetItems(i)->time);
    return times;
}

bool isBackgroundOrFrame(const TLayer &layer) {
    return layer.name == "background" || layer.name == "ramka";
}

// A copy of Source placed on top of Slide, with the id Slide gave it, selected.
TLayer *addCopy(TSlide &Slide, const TLayer &Source) {
    std::unique_ptr<TLayer> copy = Source.Allocate();
    TLayer *layer = copy.get();
    Slide.Add(std::move(copy));
    // Copy may bring Source's id along, so the id held after Add is saved first and written back;
    // otherwise two layers of one slide could share an id.
    const int32_t id = layer->ID;
    layer->Copy(Source, true);
    layer->ID = id;
    return layer;
}

// A kind whose texture comes from its own description (shapes, texts).
template <class Kind> bool updateDescribed(TLayer &layer, TSlideContainer *show) {
    auto *kind = dynamic_cast<Kind *>(&layer);
    if (kind)
        kind->UpdateTexture(show, false);
    // True means the cast matched, not that a texture was loaded, so the || chain in
    // retakeTextures stops at the first fitting kind.
    return kind != nullptr;
}

// The copied texture ids may be gone with the editor that made them: every kind loads its
// pictures again by their sources; the cache shares those still loaded.
void retakeTextures(TLayer &layer, const std::string &source) {
    TSlideContainer *show = SlideContainer.get();
    if (auto *photo = dynamic_cast<TZelLayerImage *>(&layer)) {
        TEffectsAndCropData &data = photo->EffectsAndCropData;
        // Must come before UpdateTexture: with the data active and the crop file gone, the crop
        // file name is renewed first.
        if (data.IsActive() && !std::filesystem::exists(data.CropFileName))
            data.UpdateCropFileName();
        photo->UpdateTexture(show, false, false);
    } else if (auto *video = dynamic_cast<TZelLayerVideo *>(&layer)) {
        video->ReplaceVideo(source, false, false);
    } else if (auto *gif = dynamic_cast<TZelLayerGIF *>(&layer)) {
        gif->ReplaceGIF(source, false, false);
    } else if (auto *clip = dynamic_cast<TZelLayerClipart *>(&layer)) {
        clip->loadImage(source, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP, GL_UNSIGNED_BYTE);
    } else if (auto *light = dynamic_cast<TZelLayerSunlight *>(&layer)) {
        light->ReplaceFileName(source, show, false);
    } else {
        (void)(updateDescribed<TZelLayerText>(layer, show) ||
               updateDescribed<TZelLayer3DText>(layer, show) ||
               updateDescribed<TZelLayerAnimText>(layer, show) ||
               updateDescribed<TZelLayerShape>(layer, show) ||
               updateDescribed<TZelLayerRectangle>(layer, show) ||
               updateDescribed<TZelLayerTriangle>(layer, show) ||
               updateDescribed<TZelLayerEllipse>(layer, show) ||
               updateDescribed<TZelLayerStar>(layer, show));
    }
}

void selectLayer(TSlide &Slide, TLayer *Layer) {
    // Sorting can move layers, so the index is looked up only afterwards; one taken earlier could
    // select another layer.
    Slide.Sort();
    Slide.setSelected(Slide.IndexOf(Layer));
}

} // namespace

double AddKeyFrameToLayer(TLayer &Layer, double DefaultSecondPercent, double BarFraction) {
    TKeyFrames &frames = Layer.mKeyFrames;
    TKeyFrame *current = frames.GetCurrent();
    const int selected = current ? frames.getSelection() : -1;
    const TNewKeyFrameTiming timing =
        NewKeyFrameTiming(timesOf(frames), selected, DefaultSecondPercent, BarFraction);
    auto added = std::make_unique<TKeyFrame>();
    if (current)
        added->Assign(current, false);
    else
        added->Assign(frames);
    // Times is indexed like the old list, so the existing frames are retimed before AddWithSort
    // inserts the new one and shifts the indexes.
    for (int i = 0; i < frames.Count(); ++i)
        frames.GetItems(i)->time = timing.Times[size_t(i)];
    added->time = timing.Time;
    if (frames.Count() > 0)
        added->KeyFrameImage = frames.GetItems(0)->KeyFrameImage;
    frames.AddWithSort(std::move(added));
    return timing.Time;
}

bool DeleteKeyFrameOfLayer(TLayer &Layer, int Index) {
    // With three key frames, indexes 1 and 2 can be deleted, while -1, 0 and 3 are refused.
    if (Index <= 0 || Layer.mKeyFrames.Count() <= 1 || Index >= Layer.mKeyFrames.Count())
        return false;
    Layer.mKeyFrames.Delete(Index);
    return true;
}

bool NudgeSelectedKeyFrame(TLayer &Layer, int StepsX, int StepsY) {
    TKeyFrame *frame = Layer.mKeyFrames.GetCurrent();
    if (!frame || isBackgroundOrFrame(Layer))
        return false;
    frame->KeyFrameValue[KeyFrameValueTranslateX] += 0.05 * StepsX;
    frame->KeyFrameValue[KeyFrameValueTranslateY] += 0.05 * StepsY;
    return true;
}

void SetLayerEasing(TLayer &Layer, TOrvEasingMode Mode) {
    Layer.mKeyFrames.animation.mMode = Mode;
    for (TAnimationValue &value : Layer.mKeyFrames.KeyFrameValue)
        value.mMode = Mode;
}

TLayer *DuplicateLayer(TSlide &Slide, const TLayer &Layer) {
    TLayer *layer = addCopy(Slide, Layer);
    layer->createGeometry(true);
    BringLayerToFront(layer, &Slide);
    // Only key frame 0 is shifted: a layer whose first X is 0.2 gets 0.35 there, while its later
    // key frames keep the original positions.
    if (TKeyFrame *first = layer->mKeyFrames.GetItems(0)) {
        first->KeyFrameValue[KeyFrameValueTranslateX] += kDuplicateShift;
        first->KeyFrameValue[KeyFrameValueTranslateY] += kDuplicateShift;
    }
    selectLayer(Slide, layer);
    return layer;
}

TLayer *PasteLayer(TSlide &Slide, const TLayer &Clipboard, const std::string &SourceFile) {
    TLayer *layer = addCopy(Slide, Clipboard);
    retakeTextures(*layer, SourceFile);
    layer->createGeometry(true);
    BringLayerToFront(layer, &Slide);
    selectLayer(Slide, layer);
    return layer;
}

bool AlignLayer(TLayer &Layer, int Tag, const TAABB2 &ScreenBox) {
    TKeyFrame *frame = Layer.mKeyFrames.GetCurrent();
    if (!frame)
        return false;
    // The key frame's values stay as they are: the target rectangle is stored in NewPosition and
    // flagged, and the scale flag is cleared because alignment keeps the size. A tag outside 0..6
    // stores the present rectangle and still returns true.
    frame->NewPosition = AlignedRect(Layer.GetCurrentPosition(ScreenBox), Tag);
    frame->IsFoundNewPosition = true;
    frame->IsFoundNewScale = false;
    return true;
}

void EnterCameraMode(TSlide &Slide, TOrvEasingMode Easing, const TPreviewView &View) {
    Slide.UseCamera = true;
    // Easing and View matter only when the camera is created; an existing camera layer keeps its
    // key frames and easing.
    if (Slide.FoundCameraLayer() == -1) {
        auto camera = std::make_unique<TLayerCamera>();
        SetLayerEasing(*camera, Easing);
        camera->resize(View.X, View.Y, View.Width, View.Height, View.WindowWidth,
                       View.WindowHeight);
        camera->createGeometry(true);
        Slide.Add(std::move(camera));
    }
    Slide.setSelected(Slide.FoundCameraLayer());
}

void LeaveCameraMode(TSlide &Slide) {
    // The camera layer stays on the slide, so entering the mode again finds it with its key
    // frames.
    Slide.UseCamera = false;
    Slide.setSelected(-1);
}
