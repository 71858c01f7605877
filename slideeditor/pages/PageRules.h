#pragma once
// The property pages' rules that need no window: the value conversions between controls and
// layer fields, the zoom, quarter-turn, reset and mask changes of a key frame, the glow tag,
// the fill-type panels, the shape options, the video start and cut, and the clip length text.
//
// Threads: pure functions; the ones that change a layer run where the caller holds the show lock.

#include <cstdint>
#include <string>

struct TFloatRect;
class TKeyFrame;
class TLayer;

// Reflection size box (whole percent) <-> mReflectionGradient: 0 % is -2, 100 % is 1.
int ReflectionSizeToBox(double Gradient);
double BoxToReflectionSize(int Percent);
// Reflection transparency box <-> mReflectionAlpha.
int ReflectionAlphaToBox(double Alpha);
double BoxToReflectionAlpha(int Percent);
// A percent box's text read as a whole number in 0..100 (Default when it is no number).
int PercentBoxValue(const std::string &Text, int Default);

// The photo group list: "Без группы" and then 21 numbered groups.
inline constexpr int kPhotoGroupCount = 22;
std::string PhotoGroupCaption(int Index);

// Zoom of the selected key frame by 1.08: in only while both scales are below 80, out only while
// both are above 0.2. False when the scale stayed.
bool ZoomKeyFrame(TKeyFrame &Frame, bool ZoomIn);
// The angle after a quarter turn left (-1) or right (+1) from the whole angle truncated to a
// multiple of 90 toward zero: 45 and -45 left give -90, 90 right gives 180.
double QuarterTurnAngle(double Angle, int Direction);
void QuarterTurnKeyFrame(TKeyFrame &Frame, int Direction);
// Scale 1, position 0 and all three angles 0.
void ResetKeyFramePlacement(TKeyFrame &Frame);
// Mask size by 1.08: larger only while both mask scales are below 80, smaller only while both are
// above 0.05. False when it stayed.
bool ZoomMaskOfKeyFrame(TKeyFrame &Frame, bool Larger);
// The mask of every key frame of the layer back to the centre.
void CentreMaskInEveryKeyFrame(TLayer &Layer);

// A glow box clicked: the mode it stores (a checked box without a mode takes the additive one).
inline constexpr int kRenderModeAdditive = 1, kRenderModeScreen = 6;
int GlowTagAfterClick(int Tag, bool Checked);

// The fill types in the order of the radio buttons (tag = type).
inline constexpr int kFillTypeCount = 4;
const char *FillTypeCaption(int Type);
// The heights of the gradient, texture and photo panels for the shown fill type.
struct TFillPanelHeights {
    int Gradient, Texture, Photo;
    bool operator==(const TFillPanelHeights &) const = default;
};
TFillPanelHeights FillPanelHeights(int Type);
// The 24 gradient styles in index order.
inline constexpr int kGradientStyleCount = 24;
const char *GradientStyleCaption(int Index);

// Shape options: rectangle rounding (0..100 % <-> radius3 0..0.3), star thickness (10..98 % <->
// radius2) and star points (4..24).
struct TShapeOption {
    const char *Label;
    int MinValue, MaxValue, MaxLength, Default;
};
inline constexpr TShapeOption kRectangleRounding{"Закругление:", 0, 100, 4, 50};
inline constexpr TShapeOption kStarThickness{"Толщина:", 10, 98, 3, 50};
inline constexpr TShapeOption kStarPoints{"Кол-во лучей:", 4, 24, 2, 5};
int ShapeOptionValue(const std::string &Text, const TShapeOption &Option);
int RoundingToBox(double Radius3);
double BoxToRounding(int Percent);
int ThicknessToBox(double Radius2);
double BoxToThickness(int Percent);
// The typed option text with "°", "%" and blanks removed, written back as the number and "%"
// (-1 when it is no number); empty when the text was emptied, which ends the edit.
std::string NormalisedPercentText(const std::string &Text);

// Where a clip starts in its slide: mode 0 at once, 1 after the incoming transition (the previous
// slide's transition length, 0 on the first slide), 2 after the typed seconds.
double VideoBeginOfMode(int Mode, double PreviousTransition, bool FirstSlide, double TypedStart);
// Seconds <-> the cut dialog's 64-bit microseconds.
int64_t SecondsToMicroseconds(double Seconds);
double MicrosecondsToSeconds(int64_t Us);
// After a cut the slide may take the part's length: at least 5 s and shorter than the slide less
// 0.1 s.
bool OffersSlideLengthAfterCut(double PartLength, double SlideLength);
// The clip's whole length as the page shows it: minutes padded, milliseconds, hours from a whole
// hour on.
std::string ClipDurationText(double Seconds);
// A photo's width : height kept after a crop with the automatic crop box (-1 without it): the
// texture's size once known, else the crop frame (fractions) times the picture's size; -1 when
// neither gives a size.
double CropProportions(bool AutoCrop, uint32_t TextureWidth, uint32_t TextureHeight,
                       const TFloatRect &Crop, int PictureWidth, int PictureHeight);

// The nested-slide panel's label.
std::string LayerSlideCaption(bool CurrentSlide);
