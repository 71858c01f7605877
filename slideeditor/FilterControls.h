#pragma once
// The photo-filter dialog's controls as plain values, and the way they map onto the nine filters
// of a TEffectsManager and back. The dialog only moves these values in and out of its widgets.

#include <array>
#include <string>

class TEffectsManager;
class TBitmap32;

// The filters in the order of the dialog's list and of the manager.
enum TFilterSheet {
    fsBrightnessContrast,
    fsHueLightness,
    fsBlur,
    fsGrayScale,
    fsOldPhoto,
    fsVignette,
    fsPixelize,
    fsMosaic,
    fsNegative,
    fsCount
};

constexpr int OldPhotoPictureCount = 6;
constexpr int VignettePictureCount = 3;

// The brightness slider (-255 ... 255) is finer near 0: 128 steps cover brightness 0 ... 60 and
// the other 127 steps 60 ... 255. Values outside the ranges pass unchanged.
int TrackBarToValue(int Position);
int ValueToTrackBar(int Value);

// The number that names a texture file ("…/4.jpg" gives 4); 0 when the name is not a number.
int MaskNumber(const std::string &MaskFile);

struct TFilterControls {
    std::array<bool, fsCount> Checked{};
    int Brightness = 0; // slider position, not the filter's value
    int Contrast = 0, Saturation = 0;
    int Hue = 0, Lightness = 0;
    int Blur = 0;
    int OldPhotoPicture = -1; // the checked picture, -1 for none
    int VignettePicture = -1;
    int VignetteOpacity = 255;
    int VignetteSize = 100;
    int PixelizeBlock = 40;
    int MosaicCell = 1000;
    int MosaicContour = 1; // the filter's LineWidth div 10
    int MosaicShape = -1;  // 0 rhombus, 1 square, 2 polygon, -1 none checked

    bool operator==(const TFilterControls &) const = default;
};

TFilterControls FiltersToControls(const TEffectsManager &Filters);
// Writes the controls into the filters; a texture or cell shape with nothing checked is kept.
void ControlsToFilters(const TFilterControls &Controls, TEffectsManager &Filters);

// Target becomes Source with every switched-on filter applied in list order.
void ApplyFilters(TEffectsManager &Filters, const TBitmap32 &Source, TBitmap32 &Target);

// The shipped texture of picture n (0-based) of the old-photo or vignette sheet.
std::string OldPhotoMaskFile(int Picture);
std::string VignetteMaskFile(int Picture);
