/*
 * Holds the arithmetic and text rules of the property pages as free functions that need no
 * widgets. Pairs of functions convert between stored values and percent boxes, others parse typed
 * text, and the key frame functions edit the frame they are given in place. The functions take no
 * lock and record no undo step, so a caller that changes a live layer has to do both.
 */
#include "slideeditor/pages/PageRules.h"

#include "engine/base/FloatRect.h"
#include "engine/base/Numbers.h"
#include "engine/show/KeyFrames.h"
#include "engine/show/Layer.h"
#include "core/GradientStyles.h"
#include "core/ZelUtils.h"

#include <algorithm>
#include <cctype>

namespace {

// Returns a reference into the frame, so assigning to the result changes the frame itself.
double &at(TKeyFrame &k, TKeyFrameValues id) { return k.KeyFrameValue[size_t(id)]; }

constexpr double kZoomStep = 1.08;

// A whole number from Text less a trailing character that is no digit, or nothing.
bool readWhole(std::string text, int &value) {
    // Drops one trailing byte only: "50%" reads as 50, while "50%%" still ends in a sign and is
    // refused below.
    if (!text.empty() && !std::isdigit(static_cast<unsigned char>(text.back())))
        text.pop_back();
    try {
        size_t used = 0;
        const long long n = std::stoll(text, &used);
        // stoll stops at the first character it cannot use, so "12a4" would pass as 12 without
        // this check.
        if (used != text.size())
            return false;
        // Keeps the number within int. Text too long even for long long makes stoll throw, which
        // ends in the catch, as does empty text.
        value = int(std::clamp<long long>(n, -1000000000LL, 1000000000LL));
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

// Maps a gradient of -2 to 1 onto 0 to 100 percent: -2 gives 0, -0.5 gives 50 and 1 gives 100.
// BoxToReflectionSize is the inverse and must change with it.
int ReflectionSizeToBox(double Gradient) { return Round((Gradient + 2) / 3 * 100); }
double BoxToReflectionSize(int Percent) { return Percent / 100.0 * 3 - 2; }
int ReflectionAlphaToBox(double Alpha) { return Round(Alpha * 100); }
double BoxToReflectionAlpha(int Percent) { return Percent / 100.0; }

// "150" gives 100 and "abc" gives Default; the default is clamped to 0 to 100 as well.
int PercentBoxValue(const std::string &Text, int Default) {
    int value = Default;
    if (!readWhole(Text, value))
        value = Default;
    return std::clamp(value, 0, 100);
}

std::string PhotoGroupCaption(int Index) {
    return Index <= 0 ? "Без группы" : "Группа фото #" + std::to_string(Index);
}

bool ZoomKeyFrame(TKeyFrame &Frame, bool ZoomIn) {
    double &x = at(Frame, KeyFrameValueScaleX), &y = at(Frame, KeyFrameValueScaleY);
    // One axis at its limit stops both, which keeps the ratio of the scales. The test comes before
    // the step, so a scale of 79.9 may still grow to about 86.3.
    if (ZoomIn ? (x >= 80 || y >= 80) : (x <= 0.2 || y <= 0.2))
        return false;
    const double factor = ZoomIn ? kZoomStep : 1 / kZoomStep;
    x *= factor;
    y *= factor;
    return true;
}

// Drops to the quarter nearer zero and then adds a turn: 100 becomes 180 forwards and 0 backwards,
// and -100 becomes 0 forwards. A Direction of 0 turns forwards.
double QuarterTurnAngle(double Angle, int Direction) {
    const int quarters = Round(Angle) / 90; // C++ division truncates toward zero
    return quarters * 90 + (Direction < 0 ? -90 : 90);
}

void QuarterTurnKeyFrame(TKeyFrame &Frame, int Direction) {
    double &angle = at(Frame, KeyFrameValueAngleOXY);
    angle = QuarterTurnAngle(angle, Direction);
}

void ResetKeyFramePlacement(TKeyFrame &Frame) {
    at(Frame, KeyFrameValueScaleX) = 1;
    at(Frame, KeyFrameValueScaleY) = 1;
    at(Frame, KeyFrameValueTranslateX) = 0;
    at(Frame, KeyFrameValueTranslateY) = 0;
    at(Frame, KeyFrameValueAngleOXY) = 0;
    at(Frame, KeyFrameValueAngleOYZ) = 0;
    at(Frame, KeyFrameValueAngleOXZ) = 0;
}

bool ZoomMaskOfKeyFrame(TKeyFrame &Frame, bool Larger) {
    double &x = at(Frame, KeyFrameValueMaskScaleX), &y = at(Frame, KeyFrameValueMaskScaleY);
    // Works like ZoomKeyFrame, but the mask may shrink further, down to about 0.05.
    if (Larger ? (x >= 80 || y >= 80) : (x <= 0.05 || y <= 0.05))
        return false;
    const double factor = Larger ? kZoomStep : 1 / kZoomStep;
    x *= factor;
    y *= factor;
    return true;
}

void CentreMaskInEveryKeyFrame(TLayer &Layer) {
    for (int i = 0; i < Layer.mKeyFrames.Count(); ++i) {
        TKeyFrame &frame = *Layer.mKeyFrames.GetItems(i);
        at(frame, KeyFrameValueMaskPosX) = 0.5;
        at(frame, KeyFrameValueMaskPosY) = 0.5;
    }
}

// Ticking gives an untagged option the additive mode; a tag other than 0 is kept, and unticking
// returns Tag unchanged.
int GlowTagAfterClick(int Tag, bool Checked) {
    return Checked && Tag == 0 ? kRenderModeAdditive : Tag;
}

const char *FillTypeCaption(int Type) {
    static const char *const captions[kFillTypeCount] = {"Заливка цветом", "Градиент", "Текстура",
                                                         "Изображение"};
    return Type >= 0 && Type < kFillTypeCount ? captions[Type] : "";
}

TFillPanelHeights FillPanelHeights(int Type) {
    static const TFillPanelHeights heights[kFillTypeCount] = {
        {28, 28, 28}, {58, 28, 28}, {28, 61, 28}, {28, 28, 66}};
    // Types 1 to 3 each enlarge one of the three heights; an unknown type gets the row of type 0.
    return Type >= 0 && Type < kFillTypeCount ? heights[Type] : heights[0];
}

const char *GradientStyleCaption(int Index) {
    const std::vector<std::string> &captions = GradientStyleCaptions();
    return Index >= 0 && Index < int(captions.size()) ? captions[size_t(Index)].c_str() : "";
}

// Equal limits mean that the option has no range. With limits 3 and 20, "25" gives 20; unreadable
// text gives the default, which is then clamped too.
int ShapeOptionValue(const std::string &Text, const TShapeOption &Option) {
    int value = Option.Default;
    if (!readWhole(Text, value))
        value = Option.Default;
    if (Option.MinValue != Option.MaxValue)
        value = std::clamp(value, Option.MinValue, Option.MaxValue);
    return value;
}

// A stored radius of 0.3 is 100 percent, so 0.15 shows as 50.
int RoundingToBox(double Radius3) { return Round(Radius3 / 0.3 * 100); }
double BoxToRounding(int Percent) { return Percent / 100.0 * 0.3; }
int ThicknessToBox(double Radius2) { return Round(Radius2 * 100); }
double BoxToThickness(int Percent) { return Percent / 100.0; }

std::string NormalisedPercentText(const std::string &Text) {
    std::string plain;
    for (size_t i = 0; i < Text.size(); ++i) {
        // The degree sign takes two bytes in UTF-8, so the extra increment skips its second byte.
        if (Text.compare(i, 2, "°") == 0) {
            ++i;
            continue;
        }
        if (Text[i] != '%' && !std::isspace(static_cast<unsigned char>(Text[i])))
            plain += Text[i];
    }
    if (plain.empty())
        return {};
    int value = -1;
    // readWhole forgives one trailing character, so the last one is checked here: "50 %" becomes
    // "50%", but "50x" becomes "-1%".
    if (!readWhole(plain, value) || !std::isdigit(static_cast<unsigned char>(plain.back())))
        value = -1;
    return std::to_string(value) + "%";
}

double VideoBeginOfMode(int Mode, double PreviousTransition, bool FirstSlide, double TypedStart) {
    switch (Mode) {
    case 1:
        return FirstSlide ? 0 : PreviousTransition;
    case 2:
        return TypedStart;
    default:
        return 0;
    }
}

int64_t SecondsToMicroseconds(double Seconds) { return Round64(Seconds * 1000000.0); }
double MicrosecondsToSeconds(int64_t Us) { return double(Us) / 1000000.0; }

// A part of 6 s in a 10 s slide qualifies; 4 s is too short, and 9.95 s is too close to the
// slide's length.
bool OffersSlideLengthAfterCut(double PartLength, double SlideLength) {
    return PartLength >= 5 && PartLength < SlideLength - 0.1;
}

std::string ClipDurationText(double Seconds) {
    // From a whole hour on: minutes alone would wrap to 00:00.
    return MsToTimeStr(Round64(Seconds * 1000), true, Seconds >= 3600, true);
}

std::string LayerSlideCaption(bool CurrentSlide) { return CurrentSlide ? "Слайд №1" : "Слайд №2"; }

// Returns width over height, or -1 when automatic crop is off or no size is known. A known texture
// size wins; otherwise the crop fractions scale the picture, so the left half of a 4000 by 3000
// picture gives 2000 / 3000, about 0.67.
double CropProportions(bool AutoCrop, uint32_t TextureWidth, uint32_t TextureHeight,
                       const TFloatRect &Crop, int PictureWidth, int PictureHeight) {
    if (!AutoCrop)
        return -1;
    if (TextureWidth > 0 && TextureHeight > 0)
        return double(TextureWidth) / double(TextureHeight);
    const double width = double(Crop.Right - Crop.Left) * PictureWidth;
    const double height = double(Crop.Bottom - Crop.Top) * PictureHeight;
    return width > 0 && height > 0 ? width / height : -1;
}
