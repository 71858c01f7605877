/*
 * Creates layers of each kind on a slide and looks after their order, placement, timing and
 * picture replacement. Most adding routines load or draw the texture first, then place the layer
 * if its kind needs it, and end in addOnTop, which hands it to the slide, raises it and sets the
 * default easing. A layer that fails to load is freed before the slide is touched. Placement does
 * not move a layer directly: it leaves a rectangle, as shares of the screen, pending in a key
 * frame. Drawing order lives in renderLevel, and the slide is sorted after a change to it.
 */
#include "project/LayerRoutines.h"

#include <GL/gl.h>

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/ProjectFile.h"
#include "core/ZelUtils.h"
#include "engine/show/ShowRenderer.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "layers/LayerBackground.h"
#include "layers/ParticlesPresets.h"
#include "layers/PictureRoutines.h"
#include "layers/ShowAccess.h"
#include "layers/ZelOpenGLLayers.h"
#include "platform/imaging/Imaging.h"
#include "project/SlideShowSettings.h"

// Sets the mode for the key frames as a whole and for each of their values. Without settings the
// layer keeps the modes it was built with.
void ApplyDefaultEasing(TLayer &Layer, const TSlideShowSettings *Settings) {
    if (!Settings)
        return;
    Layer.mKeyFrames.animation.mMode = Settings->DefaultAnimationMode;
    for (TAnimationValue &value : Layer.mKeyFrames.KeyFrameValue)
        value.mMode = Settings->DefaultAnimationMode;
}

namespace {

// The texture cache shows a placeholder for a file it cannot decode; a new photo must be real.
bool isDecodablePicture(const std::string &file) {
    // A probe that throws and one that reports no size both count as not decodable.
    try {
        const platform::imaging::ImageInfo info = platform::imaging::probeFile(file);
        return info.width > 0 && info.height > 0;
    } catch (const std::exception &) {
        return false;
    }
}

bool loadPicture(TLayerImage &layer, const std::string &file) {
    return layer.loadImage(file, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP, GL_UNSIGNED_BYTE);
}

// The two closing steps of every adding routine: on top, then the show's default easing.
TLayer *addOnTop(TSlide *slide, std::unique_ptr<TLayer> layer, const TSlideShowSettings *settings) {
    // The pointer is taken before the move and stays valid because the slide then owns the layer.
    // Adding comes before raising, since BringLayerToFront sorts the slide's own list.
    TLayer *added = layer.get();
    slide->Add(std::move(layer));
    BringLayerToFront(added, slide);
    ApplyDefaultEasing(*added, settings);
    return added;
}

// A kind whose texture comes from its own description (shapes, texts).
template <class Kind>
TLayer *addDescribed(TSlide *slide, std::unique_ptr<Kind> layer,
                     const TSlideShowSettings *settings) {
    // The adding routines for shapes and texts leave the null check to this place; the layer is
    // freed on return.
    if (!slide)
        return nullptr;
    layer->UpdateTexture(GlobalShow(), false);
    return addOnTop(slide, std::move(layer), settings);
}

// Geometry built once on the first load, then placed on the slide.
template <class Kind>
TLayer *addPlacedPicture(TSlide *slide, std::unique_ptr<Kind> layer,
                         const TSlideShowSettings *settings) {
    // Callers have checked the slide and done any placing by now, so a pending position is already
    // in the key frame when the geometry is built.
    layer->createGeometry(true);
    layer->FirstCreateGeometry = false;
    return addOnTop(slide, std::move(layer), settings);
}

// Frame layers take no part in the ordering: they are neither swapped with nor counted when a
// layer is brought to the front.
bool isFrameLayer(const TLayer &layer) { return dynamic_cast<const TLayerRamka *>(&layer); }

// Layers of the slide other than Layer that the order routines may swap with.
template <class Visit> void forOrderedNeighbours(TLayer *layer, TSlide *slide, Visit visit) {
    // Layers at level zero or below are passed over, so moving another layer never swaps with
    // them.
    for (int i = 0; i < slide->Count(); ++i) {
        TLayer *other = slide->GetItems(i);
        if (other && other != layer && other->renderLevel > 0 && !isFrameLayer(*other))
            visit(*other);
    }
}

// One step in the drawing order: the neighbour on the given side with the nearest level.
void moveOneStep(TLayer *layer, TSlide *slide, bool up) {
    // Swapping two levels leaves all the others as they are. With levels 2, 5 and 9, moving the
    // first one up gives it 5 and its neighbour 2.
    if (!layer || !slide)
        return;
    auto lock = LockShow(GlobalShow());
    TLayer *nearest = nullptr;
    forOrderedNeighbours(layer, slide, [&](TLayer &other) {
        const bool onSide =
            up ? other.renderLevel > layer->renderLevel : other.renderLevel < layer->renderLevel;
        if (!onSide)
            return;
        // The difference is taken in 64 bits because two distant 32-bit levels could overflow it.
        // At equal distance the layer found first stays chosen.
        if (!nearest || std::abs(int64_t(other.renderLevel) - layer->renderLevel) <
                            std::abs(int64_t(nearest->renderLevel) - layer->renderLevel))
            nearest = &other;
    });
    // The layer is already the outermost one on that side.
    if (!nearest)
        return;
    std::swap(nearest->renderLevel, layer->renderLevel);
    slide->Sort();
}

// A negative selection, meaning none, falls back to the first key frame.
int currentKeyFrame(const TLayer &layer) { return std::max(layer.mKeyFrames.getSelection(), 0); }

TShowRenderer *renderer(const TSlideContainer *show, int gpu) {
    // The result can be null for a valid context too, when its slot is empty, so callers check it.
    if (!show || !IsRenderContext(gpu))
        return nullptr;
    return show->mSlideAnimation[size_t(gpu)].get();
}

// The fit and fill share everything but the rectangle of the picture's aspect.
bool sized(const TShowRenderer *screen) {
    // Null counts as not sized, so the result of renderer() can be passed straight in.
    return screen && screen->screenWidth() > 0 && screen->screenHeight() > 0;
}

void placeOnScreen(int gpu, TLayer *layer, double scale, bool fill) {
    // A layer without a size has no aspect to fit, so its texture must be loaded before it is
    // placed.
    if (!layer || layer->mWidth == 0 || layer->mHeight == 0)
        return;
    const TShowRenderer *screen = renderer(GlobalShow(), gpu);
    // A view that has not drawn yet borrows the size of another that has: both show the same show
    // at its aspect, and the placement is kept relative to the screen.
    if (!sized(screen))
        for (int other = 0; other < kRenderContextCount && !sized(screen); ++other)
            screen = renderer(GlobalShow(), other);
    // No screen sized yet has no rectangle to fit into: a zero one would shrink the layer to
    // nothing once it is drawn.
    if (!sized(screen))
        return;
    const TFloatRect bounds{0, 0, float(screen->screenWidth()), float(screen->screenHeight())};
    const int pw = int(layer->mWidth), ph = int(layer->mHeight);
    TFloatRect r = fill ? GetFillRectF(bounds, pw, ph) : GetFitRectF(bounds, pw, ph);
    // Each side grows by about four picture pixels at their drawn size, plus half of what Scale
    // adds. A picture 4000 wide drawn 1440 wide grows by 2 * 1440 / 2000 = 1.44 per side at scale
    // 1, and by a further 144 at scale 1.2.
    const double w = r.Right - r.Left, h = r.Bottom - r.Top;
    // A picture one pixel wide or high has no half size: count it as one pixel.
    const double dx = 2 * w / std::max(pw / 2, 1) + w * (scale - 1) / 2;
    const double dy = 2 * h / std::max(ph / 2, 1) + h * (scale - 1) / 2;
    r = {float(r.Left - dx), float(r.Top - dy), float(r.Right + dx), float(r.Bottom + dy)};
    const float sw = bounds.Right, sh = bounds.Bottom;
    // Stored as shares of the screen: a left edge at 480 on a screen 1920 wide becomes 0.25,
    // whichever view the size came from.
    SetKeyFrameNewPositionRel(layer, {r.Left / sw, r.Top / sh, r.Right / sw, r.Bottom / sh},
                              currentKeyFrame(*layer));
}

// The percent listed for the texture's file name in "Params.dat" beside it; 100 when none.
int sunlightPercent(const std::string &textureFile) {
    // If the file is missing, the loop reads nothing and the result is 100.
    std::ifstream in(std::filesystem::path(textureFile).parent_path() / "Params.dat");
    const std::string name = ExtractFileName(textureFile);
    for (std::string line; std::getline(in, line);) {
        const auto equals = line.find('=');
        // The name must match exactly, with no blank before the equals sign. The first matching
        // line decides, even if its value turns out to be unreadable.
        if (equals == std::string::npos || line.substr(0, equals) != name)
            continue;
        int64_t percent = 100;
        // Trimming also removes the carriage return that a file with Windows line ends leaves on
        // the value.
        const std::string value =
            QString::fromStdString(line.substr(equals + 1)).trimmed().toStdString();
        if (value.empty() || !TProjectFile::TextToInt64(value, percent))
            return 100;
        return int(percent);
    }
    return 100;
}

std::string shortestReal(float value) {
    char buffer[32];
    // Gives the fewest digits that read back as the same float, with a point whatever the locale:
    // 0.1f becomes 0.1.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : "0";
}

} // namespace

bool AddBackgroundLayer(TSlide *Slide, const TBackgroundData &BackgroundData,
                        TSlideContainer *SlideShow) {
    // Unlike the other adding routines, this one neither raises the layer nor applies the default
    // easing, and it reports success whatever the texture update returns.
    if (!Slide)
        return false;
    auto layer = std::make_unique<TZelLayerBackground>();
    layer->BackgroundData.Assign(&BackgroundData);
    TZelLayerBackground *added = layer.get();
    Slide->Add(std::move(layer));
    // The texture is made once the layer belongs to the slide, through the pointer kept from
    // before the move.
    added->UpdateTexture(SlideShow, false);
    return true;
}

TLayer *AddImageLayer(int Gpu, TSlide *Slide, const std::string &FileName, TFitPhotosMode FitMode,
                      const TSlideShowSettings *Settings, double Scale) {
    // The probe is needed because loading alone does not reveal a broken photo: the cache would
    // supply its placeholder.
    if (!Slide || !FileExistsWithPath(FileName) || !isDecodablePicture(FileName))
        return nullptr;
    auto layer = std::make_unique<TZelLayerImage>();
    layer->EffectsAndCropData.FileName = FileName;
    if (!layer->UpdateTexture(GlobalShow(), false, true))
        return nullptr;
    // Placing needs the layer's width and height, so it follows the texture load.
    PlaceLayerByFitMode(Gpu, layer.get(), FitMode, Scale);
    return addPlacedPicture(Slide, std::move(layer), Settings);
}

TLayer *AddVideoLayer(int Gpu, TSlide *Slide, const std::string &FileName, TFitPhotosMode FitMode,
                      const TSlideShowSettings *Settings, double Scale) {
    if (!Slide || !FileExistsWithPath(FileName))
        return nullptr;
    auto layer = std::make_unique<TZelLayerVideo>();
    // If the video cannot be opened, the layer is freed here and the slide stays as it was.
    if (!layer->ReplaceVideo(FileName, false, false))
        return nullptr;
    PlaceLayerByFitMode(Gpu, layer.get(), FitMode, Scale);
    return addPlacedPicture(Slide, std::move(layer), Settings);
}

TLayer *AddGifLayer(int Gpu, TSlide *Slide, const std::string &FileName,
                    const TSlideShowSettings *Settings, double Scale) {
    if (!Slide || !FileExistsWithPath(FileName))
        return nullptr;
    auto layer = std::make_unique<TZelLayerGIF>();
    if (!layer->ReplaceGIF(FileName, false, false))
        return nullptr;
    // There is no fit mode for this kind: it is fitted to the screen, never filled.
    FitLayerToScreen(Gpu, layer.get(), Scale);
    return addPlacedPicture(Slide, std::move(layer), Settings);
}

TLayer *AddClipartLayer(int Gpu, TSlide *Slide, const std::string &FileName,
                        const TSlideShowSettings *Settings, double Scale) {
    if (!Slide || !FileExistsWithPath(FileName))
        return nullptr;
    auto layer = std::make_unique<TZelLayerClipart>();
    if (!loadPicture(*layer, FileName))
        return nullptr;
    FitLayerToScreen(Gpu, layer.get(), Scale);
    // The geometry is built directly here, and FirstCreateGeometry is left as it is, unlike in
    // addPlacedPicture.
    layer->createGeometry(true);
    return addOnTop(Slide, std::move(layer), Settings);
}

TLayer *AddEllipseLayer(int, TSlide *Slide, const TSlideShowSettings *Settings) {
    return addDescribed(Slide, std::make_unique<TZelLayerEllipse>(), Settings);
}

TLayer *AddStarLayer(int, TSlide *Slide, const TSlideShowSettings *Settings) {
    return addDescribed(Slide, std::make_unique<TZelLayerStar>(), Settings);
}

TLayer *AddTriangleLayer(int, TSlide *Slide, const TSlideShowSettings *Settings) {
    return addDescribed(Slide, std::make_unique<TZelLayerTriangle>(), Settings);
}

TLayer *AddRectangleLayer(int, TSlide *Slide, const TSlideShowSettings *Settings) {
    TLayer *layer = addDescribed(Slide, std::make_unique<TZelLayerRectangle>(), Settings);
    // The new rectangle starts at double scale in both directions. The layer is null when there
    // was no slide, and without a key frame there is nothing to scale.
    if (layer && layer->mKeyFrames.Count() > 0) {
        TKeyFrame *first = layer->mKeyFrames.GetItems(0);
        first->KeyFrameValue[KeyFrameValueScaleX] = 2.0;
        first->KeyFrameValue[KeyFrameValueScaleY] = 2.0;
    }
    return layer;
}

TLayer *AddShapeLayer(int, const std::string &MaskFile, TSlide *Slide,
                      const TSlideShowSettings *Settings) {
    auto layer = std::make_unique<TZelLayerShape>();
    // The description must be complete before addDescribed, which draws the texture from it. The
    // same holds for the text layers below.
    layer->BackgroundData.MaskFile = MaskFile;
    return addDescribed(Slide, std::move(layer), Settings);
}

TLayer *AddTextLayer(int, TSlide *Slide, const std::string &Text,
                     const TSlideShowSettings *Settings) {
    auto layer = std::make_unique<TZelLayerText>();
    layer->TextData.SetText(Text);
    return addDescribed(Slide, std::move(layer), Settings);
}

TLayer *Add3DTextLayer(int, TSlide *Slide, const std::string &Text,
                       const TSlideShowSettings *Settings) {
    auto layer = std::make_unique<TZelLayer3DText>();
    layer->fText = Text;
    return addDescribed(Slide, std::move(layer), Settings);
}

TLayer *AddAnimTextLayer(int, TSlide *Slide, const std::string &Text,
                         const TSlideShowSettings *Settings) {
    auto layer = std::make_unique<TZelLayerAnimText>();
    // Converted from UTF-8 to UTF-16, where a character such as an emoji takes two units.
    layer->mText = QString::fromStdString(Text).toStdU16String();
    return addDescribed(Slide, std::move(layer), Settings);
}

TLayer *AddParticlesLayer(int Gpu, TSlide *Slide, const std::string &PresetFile,
                          const TSlideShowSettings *Settings) {
    if (!Slide || !FileExistsWithPath(PresetFile))
        return nullptr;
    TFirePreset preset;
    auto layer = std::make_unique<TZelLayerParticles>();
    // LoadFromFile returns an empty text on success, so any text at all ends the attempt, as does
    // a preset that cannot be applied.
    if (!preset.LoadFromFile(PresetFile).empty() || !preset.ApplyToLayer(layer.get()))
        return nullptr;
    layer->createGeometry(true);
    auto *added = static_cast<TZelLayerParticles *>(addOnTop(Slide, std::move(layer), Settings));
    // Done last, through the pointer to the layer the slide now owns; the cast holds because
    // addOnTop returns the very object it was given.
    added->UpdateKeyFramesScale(Gpu, added->mMaskPath);
    return added;
}

TLayer *AddSunlightLayer(int Gpu, TSlide *Slide, const std::string &TextureFile,
                         const TSlideShowSettings *Settings) {
    if (!Slide || !FileExistsWithPath(TextureFile))
        return nullptr;
    auto layer = std::make_unique<TZelLayerSunlight>();
    if (!loadPicture(*layer, TextureFile))
        return nullptr;
    const int percent = sunlightPercent(TextureFile);
    // A listed 60 gives an alpha of 0.6. At 100 the value the layer was built with is left alone.
    if (percent != 100 && layer->mKeyFrames.Count() > 0)
        layer->mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueAlpha] = percent / 100.0;
    // Sunlight covers the whole screen, so it is filled rather than fitted.
    FillLayerToScreen(Gpu, layer.get(), 1.0);
    return addPlacedPicture(Slide, std::move(layer), Settings);
}

void BringLayerToFront(TLayer *Layer, TSlide *Slide) {
    if (!Layer || !Slide)
        return;
    auto lock = LockShow(GlobalShow());
    // Starting from zero means that only positive levels count. Others at 0, 3 and 5 give the
    // layer 6.
    int32_t highest = 0;
    for (int i = 0; i < Slide->Count(); ++i) {
        const TLayer *other = Slide->GetItems(i);
        if (other && other != Layer && !isFrameLayer(*other))
            highest = std::max(highest, other->renderLevel);
    }
    // No other layer takes part in the ordering, so this one keeps the level it has.
    if (highest <= 0)
        return;
    Layer->renderLevel = highest + 1;
    Slide->Sort();
}

void MoveLayerUp(TLayer *Layer, TSlide *Slide) { moveOneStep(Layer, Slide, true); }

void MoveLayerDown(TLayer *Layer, TSlide *Slide) { moveOneStep(Layer, Slide, false); }

void UpdateLayerTimings(TSlideContainer *Container) {
    if (!Container)
        return;
    // Only the current slide and those after it are brought up to date; without a current slide
    // the pass starts at the first.
    int first = Container->IndexOf(Container->getCurrentSlide());
    if (first < 0)
        first = 0;
    // The slide before the starting point is only read, for its animation length. The very first
    // slide has none before it and uses 0.
    TSlide *previous = first > 0 ? Container->GetItems(first - 1) : nullptr;
    for (int i = first; i < Container->Count(); ++i) {
        TSlide *slide = Container->GetItems(i);
        const double incoming = previous ? previous->mAnimationLength : 0;
        for (int j = 0; j < slide->Count(); ++j) {
            TLayer *layer = slide->GetItems(j);
            if (auto *video = dynamic_cast<TZelLayerVideo *>(layer)) {
                // Only mode 1 follows the previous slide; in other modes the stored start is kept.
                // The animated text below works the same way.
                if (video->BeginPositionMode == 1)
                    video->mBegin = float(incoming);
            } else if (auto *anim = dynamic_cast<TZelLayerAnimText *>(layer)) {
                if (anim->mStartTimeMode == 1)
                    anim->mStartTime = float(incoming);
                // In mode 1 a slide of 8 seconds with an animation length of 2 gives the text 6
                // seconds. In mode 2 the stored duration stays unless it is negative or NaN, which
                // becomes 0.1.
                if (anim->mDurationTimeMode == 1)
                    anim->mDurationTime = float(slide->mTimeLength - slide->mAnimationLength);
                else if (anim->mDurationTimeMode == 2 && !(anim->mDurationTime >= 0))
                    anim->mDurationTime = 0.1f;
            }
        }
        previous = slide;
    }
}

// When a slide has several backgrounds, the first in its layer order is returned.
TLayer *FindBackgroundLayer(const TSlide *Slide) {
    if (!Slide)
        return nullptr;
    for (int i = 0; i < Slide->Count(); ++i)
        if (auto *background = dynamic_cast<TZelLayerBackground *>(Slide->GetItems(i)))
            return background;
    return nullptr;
}

int CountVideoLayers(const TSlide *Slide, int &Videos, int &Gifs) {
    // Cleared before the null check, so that the caller gets zeros without a slide too.
    Videos = Gifs = 0;
    if (!Slide)
        return 0;
    for (int i = 0; i < Slide->Count(); ++i) {
        const TLayer *layer = Slide->GetItems(i);
        Gifs += dynamic_cast<const TZelLayerGIF *>(layer) ? 1 : 0;
        Videos += dynamic_cast<const TZelLayerVideo *>(layer) ? 1 : 0;
    }
    return Videos + Gifs;
}

void FitLayerToScreen(int Gpu, TLayer *Layer, double Scale) {
    placeOnScreen(Gpu, Layer, Scale, false);
}

void FillLayerToScreen(int Gpu, TLayer *Layer, double Scale) {
    placeOnScreen(Gpu, Layer, Scale, true);
}

void PlaceLayerByFitMode(int Gpu, TLayer *Layer, int FitMode, double Scale) {
    if (!Layer)
        return;
    switch (FitMode) {
    case fpmFit:
        FitLayerToScreen(Gpu, Layer, Scale);
        break;
    case fmpStretch:
        FillLayerToScreen(Gpu, Layer, Scale);
        break;
    case fmpStretchOnlyHorz:
        // A picture at least as wide as it is high is filled, a taller one fitted: 1600 x 1200
        // fills, 1200 x 1600 fits.
        if (Layer->mWidth >= Layer->mHeight)
            FillLayerToScreen(Gpu, Layer, Scale);
        else
            FitLayerToScreen(Gpu, Layer, Scale);
        break;
    default:
        // An unknown mode leaves the layer unplaced, with its key frame unchanged.
        break;
    }
}

TFloatRect ScreenRectToRelative(const TSlideContainer *Container, int Gpu, const TFloatRect &Rect) {
    const TShowRenderer *screen = renderer(Container, Gpu);
    // Without a sized screen the rectangle comes back as it was given. No other view's size is
    // borrowed here, unlike in placeOnScreen.
    if (!screen || screen->screenWidth() <= 0 || screen->screenHeight() <= 0)
        return Rect;
    const float w = float(screen->screenWidth()), h = float(screen->screenHeight());
    return {Rect.Left / w, Rect.Top / h, Rect.Right / w, Rect.Bottom / h};
}

void SetKeyFrameNewPosition(int Gpu, TLayer *Layer, const TFloatRect &Rect, int Index) {
    SetKeyFrameNewPositionRel(Layer, ScreenRectToRelative(GlobalShow(), Gpu, Rect), Index);
}

void SetKeyFrameNewPositionRel(TLayer *Layer, const TFloatRect &Rect, int Index) {
    // An index outside the key frames is ignored, so a layer without any is left alone.
    if (!Layer || Index < 0 || Index >= Layer->mKeyFrames.Count())
        return;
    TKeyFrame *frame = Layer->mKeyFrames.GetItems(Index);
    // The rectangle is pending while IsFoundNewPosition stands, and frameProportions and
    // keepPlacedFrames both go by that flag. Clearing IsFoundNewScale leaves the position as the
    // one request.
    frame->NewPosition = Rect;
    frame->IsFoundNewPosition = true;
    frame->IsFoundNewScale = false;
}

std::string CropInfoToString(const TCropInfo &Info) {
    // The fields are joined by double bars in a fixed order, the rectangle first: 0, 0, 1 and 0.5
    // start the text as 0||0||1||0.5.
    const TFloatRect &r = Info.Rect;
    return shortestReal(r.Left) + "||" + shortestReal(r.Top) + "||" + shortestReal(r.Right) + "||" +
           shortestReal(r.Bottom) + "||" + std::to_string(Info.SaveProportions) + "||" +
           shortestReal(Info.Proportions) + "||" + std::to_string(Info.Angle);
}

namespace {

// Width : height of the frame a picture layer is drawn in, 0 when it is not known. A pending
// position of the first key frame is a share of the screen; otherwise the frame is the outline
// of the picture shown now, scaled by the first key frame.
double frameProportions(const TSlideContainer *Show, const TZelLayerImage &Layer) {
    if (Layer.mKeyFrames.Count() == 0)
        return 0;
    const TKeyFrame &first = *Layer.mKeyFrames.GetItems(0);
    // A pending rectangle comes before the scales. One 0.5 wide and 0.25 high on a show of aspect
    // 1.5 gives 2 * 1.5 = 3.
    if (first.IsFoundNewPosition) {
        const TFloatRect &r = first.NewPosition;
        const double w = double(r.Right) - r.Left, h = double(r.Bottom) - r.Top;
        return w > 0 && h > 0 && Show ? w / h * Show->GetAspect() : 0;
    }
    const double sx = first.KeyFrameValue[KeyFrameValueScaleX];
    const double sy = first.KeyFrameValue[KeyFrameValueScaleY];
    // A zero or negative factor would give a meaningless ratio or a division by zero, so the
    // result is 0 for not known.
    if (Layer.pw <= 0 || Layer.ph <= 0 || sx <= 0 || sy <= 0)
        return 0;
    return Layer.pw * sx / (Layer.ph * sy);
}

// Key frames already placed keep their frames when the outline changes from OldW x OldH.
void keepPlacedFrames(TZelLayerImage &Layer, double OldW, double OldH) {
    // Without a usable size on both sides there is no ratio to correct by, and the scales stay.
    if (OldW <= 0 || OldH <= 0 || Layer.pw <= 0 || Layer.ph <= 0)
        return;
    for (int k = 0; k < Layer.mKeyFrames.Count(); ++k) {
        TKeyFrame &frame = *Layer.mKeyFrames.GetItems(k);
        // A pending position is a share of the screen and does not depend on the outline.
        if (frame.IsFoundNewPosition)
            continue;
        // Keeps size times scale constant: going from 2 to 1 turns a scale of 0.5 into 1, and the
        // product stays 1.
        frame.KeyFrameValue[KeyFrameValueScaleX] *= OldW / Layer.pw;
        frame.KeyFrameValue[KeyFrameValueScaleY] *= OldH / Layer.ph;
    }
}

} // namespace

void ReplacePlaceholderPicture(TSlideContainer *Show, TZelLayerImage &Layer,
                               const std::string &FileName, const std::string &CropData,
                               bool ResetCrop) {
    TEffectsAndCropData &data = Layer.EffectsAndCropData;
    // Proportions already set are kept. Otherwise they are worked out now, while the layer still
    // has its old picture; when they cannot be known the field stays unset.
    if (data.ImageProportions <= 0 && FileName != data.FileName) {
        const double proportions = frameProportions(Show, Layer);
        if (proportions > 0)
            data.ImageProportions = float(proportions);
    }
    // Read before UpdateTexture, because keepPlacedFrames compares these with the values found
    // after it.
    const double oldW = Layer.pw, oldH = Layer.ph;
    data.ReplaceImageFileName(FileName, CropData, ResetCrop);
    Layer.UpdateTexture(Show, true, true);
    keepPlacedFrames(Layer, oldW, oldH);
}
