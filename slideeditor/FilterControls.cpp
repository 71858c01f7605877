/*
 * Translates between the dialog's plain control values and the filters held by a TEffectsManager,
 * and runs those filters over a bitmap. FiltersToControls and ControlsToFilters mirror each other,
 * so a scale changed in one must change in the other. Both fetch a filter by its sheet number and
 * cast it to its class, which ties the enum to the manager's order.
 */
#include "slideeditor/FilterControls.h"

#include "layers/Effects.h"
#include "layers/LayerResources.h"
#include "core/ZelUtils.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double fineScale = 60.0 / 128.0;

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int roundEven(double value) { return static_cast<int>(std::nearbyint(value)); }

int withSign(int magnitude, int like) { return like < 0 ? -magnitude : magnitude; }

// The picture whose number names the texture, or -1 when none of Count does.
int pictureOf(const std::string &maskFile, int count) {
    const int n = MaskNumber(maskFile);
    return n >= 0 && n < count ? n : -1;
}

template <class T> T &effect(TEffectsManager &filters, TFilterSheet sheet) {
    // The cast to a reference throws std::bad_cast when the filter at this number is of another
    // class, so a wrong order shows at once.
    return dynamic_cast<T &>(*filters.GetEffect(sheet));
}

template <class T> const T &effect(const TEffectsManager &filters, TFilterSheet sheet) {
    return dynamic_cast<const T &>(*filters.GetEffect(sheet));
}

} // namespace

// The two slopes meet at 128, which gives 60. Position 64 gives 30; 192 gives 60 + 64 * 195 / 127,
// rounded to 158; 255 gives 255. Negative positions mirror these.
int TrackBarToValue(int Position) {
    const int p = std::abs(Position);
    if (p <= 128)
        return roundEven(Position * fineScale);
    if (p <= 255)
        return withSign(roundEven(60 + (p - 128) * 195.0 / 127.0), Position);
    return Position;
}

// The inverse curve: 30 goes back to 64 and 158 to 192. Rounding makes it inexact in places: value
// 61 gives position 129, which reads back as 62.
int ValueToTrackBar(int Value) {
    const int v = std::abs(Value);
    if (v == 0)
        return 0;
    if (v <= 60)
        return roundEven(Value / fineScale);
    if (v <= 255)
        return withSign(roundEven(128 + (v - 60) * 127.0 / 195.0), Value);
    return Value;
}

int MaskNumber(const std::string &MaskFile) {
    const std::string name = ExtractFileNameNoExt(MaskFile);
    int number = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
    // The whole name has to be digits: "4b" stops before the end, and an empty or overflowing name
    // sets the error.
    if (error != std::errc() || end != name.data() + name.size())
        return 0;
    return number;
}

std::string OldPhotoMaskFile(int Picture) {
    return ResourceFile("OldPhoto", std::to_string(Picture) + ".jpg");
}

std::string VignetteMaskFile(int Picture) {
    return ResourceFile("Vignette", std::to_string(Picture) + ".jpg");
}

void ApplyFilters(TEffectsManager &Filters, const TBitmap32 &Source, TBitmap32 &Target) {
    // The filters paint in place, so they work on a copy and Source stays as it was. Prepare
    // receives the bitmap's size before OnPaint runs.
    Target = Source;
    Filters.Prepare({Target.Width(), Target.Height()});
    Filters.OnPaint(Target);
}

TFilterControls FiltersToControls(const TEffectsManager &Filters) {
    TFilterControls c;
    const auto &bcs = effect<TBCSEffect>(Filters, fsBrightnessContrast).Values();
    c.Brightness = ValueToTrackBar(bcs.Brightness);
    c.Contrast = bcs.Contrast;
    c.Saturation = bcs.Saturation;
    const auto &hsl = effect<THSLEffect>(Filters, fsHueLightness);
    c.Hue = hsl.Hue;
    c.Lightness = hsl.Lightness;
    c.Blur = effect<TBlurEffect>(Filters, fsBlur).BlurValue;
    c.OldPhotoPicture =
        pictureOf(effect<TOldPhotoEffect>(Filters, fsOldPhoto).MaskFile, OldPhotoPictureCount);
    const auto &vignette = effect<TVignetteEffect>(Filters, fsVignette);
    c.VignettePicture = pictureOf(vignette.MaskFile, VignettePictureCount);
    c.VignetteOpacity = vignette.Opacity;
    c.VignetteSize = vignette.Scale;
    c.PixelizeBlock = effect<TPixelizedEffect>(Filters, fsPixelize).BlocksCount;
    const auto &mosaic = effect<TMosaicEffect>(Filters, fsMosaic);
    c.MosaicCell = mosaic.CountElements;
    // The division drops the last digit: a LineWidth of 25 shows as 2 and is written back as 20.
    c.MosaicContour = mosaic.LineWidth / 10;
    // An unlisted cell shape becomes -1, which ControlsToFilters skips, so the filter keeps its
    // own value through a round trip.
    c.MosaicShape = mosaic.TypeCell >= 0 && mosaic.TypeCell <= 2 ? mosaic.TypeCell : -1;
    for (int i = 0; i < fsCount; ++i)
        c.Checked[i] = Filters.GetEffect(i)->Enabled;
    return c;
}

void ControlsToFilters(const TFilterControls &Controls, TEffectsManager &Filters) {
    effect<TBCSEffect>(Filters, fsBrightnessContrast)
        .SetValues({TrackBarToValue(Controls.Brightness), Controls.Contrast, Controls.Saturation});
    auto &hsl = effect<THSLEffect>(Filters, fsHueLightness);
    hsl.Hue = Controls.Hue;
    hsl.Lightness = Controls.Lightness;
    effect<TBlurEffect>(Filters, fsBlur).BlurValue = Controls.Blur;
    // With no picture checked the file name stays, so a texture from outside the numbered set is
    // not lost.
    if (Controls.OldPhotoPicture >= 0)
        effect<TOldPhotoEffect>(Filters, fsOldPhoto).MaskFile =
            OldPhotoMaskFile(Controls.OldPhotoPicture);
    auto &vignette = effect<TVignetteEffect>(Filters, fsVignette);
    if (Controls.VignettePicture >= 0)
        vignette.MaskFile = VignetteMaskFile(Controls.VignettePicture);
    vignette.Opacity = Controls.VignetteOpacity;
    vignette.Scale = Controls.VignetteSize;
    effect<TPixelizedEffect>(Filters, fsPixelize).BlocksCount = Controls.PixelizeBlock;
    auto &mosaic = effect<TMosaicEffect>(Filters, fsMosaic);
    mosaic.CountElements = Controls.MosaicCell;
    mosaic.LineWidth = Controls.MosaicContour * 10;
    if (Controls.MosaicShape >= 0)
        mosaic.TypeCell = Controls.MosaicShape;
    for (int i = 0; i < fsCount; ++i)
        Filters.GetEffect(i)->Enabled = Controls.Checked[i];
}
