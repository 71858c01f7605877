/*
 * Converts between what the text and sound pages show (sizes, percents, bar positions, swatch
 * colours) and what layers and key frames store. The functions keep no state, and many come in
 * pairs, one to load a widget and one to store it. Typed text goes through a single parser, and an
 * empty optional tells the caller to change nothing.
 */
#include "slideeditor/textpages/TextPageRules.h"

#include "core/ZelUtils.h"
#include "slideeditor/KeyFrameRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// NaN is the fallback because no typed number equals it, so a failed parse stays distinct from a
// typed 0.
std::optional<double> typedNumber(const std::string &Text) {
    const double value = GetDecimalBox(Text, std::numeric_limits<double>::quiet_NaN());
    if (std::isnan(value))
        return std::nullopt;
    return value;
}

int roundEven(double value) { return static_cast<int>(std::nearbyint(value)); }

} // namespace

std::optional<double> FlatTextScreenSize(double RectHeight, double FontHeight,
                                         double TextureHeight) {
    if (!(TextureHeight > 0))
        return std::nullopt;
    // A rectangle 0.2 high with a font height of 100 and a texture height of 200 gives 0.2 * 100 /
    // 200 * 120 = 12.
    const float size = float(RectHeight * FontHeight / TextureHeight * 120);
    if (!std::isfinite(size))
        return std::nullopt;
    return size;
}

std::optional<double> FlatTextSizeFactor(std::optional<double> Shown, const std::string &Typed) {
    // Text that is no number counts as 1, which the next test rejects. With 24 shown, a typed 36
    // gives 1.5; with 24.4 shown, a typed 24 is only the rounding of the display and gives
    // nothing.
    const double typed = typedNumber(Typed).value_or(1);
    if (typed <= 1 || !Shown || !(*Shown > 0))
        return std::nullopt;
    if (std::fabs(*Shown - typed) <= 0.5)
        return std::nullopt;
    return typed / *Shown;
}

double Text3DScreenSize(double High, double ScaleY) { return High * ScaleY / 3; }

std::optional<double> Text3DSizeFactor(double Current, const std::string &Typed) {
    const double typed = typedNumber(Typed).value_or(std::nearbyint(Current));
    if (!(typed > 0) || !(Current > 0) || std::fabs(typed - Current) <= 0.5)
        return std::nullopt;
    return typed / Current;
}

TFloatRect RescaleKeepingCentre(const TFloatRect &Rect, double W0, double H0, double W1,
                                double H1) {
    if (!(W0 > 0 && H0 > 0 && W1 > 0 && H1 > 0))
        return Rect;
    const double cx = (double(Rect.Left) + Rect.Right) / 2,
                 cy = (double(Rect.Top) + Rect.Bottom) / 2;
    // When the natural width goes from 50 to 75, a rectangle from 100 to 300 becomes 50 to 350:
    // the centre stays at 200 and the half width grows from 100 to 150.
    const double halfW = (double(Rect.Right) - Rect.Left) * W1 / W0 / 2;
    const double halfH = (double(Rect.Bottom) - Rect.Top) * H1 / H0 / 2;
    return {float(cx - halfW), float(cy - halfH), float(cx + halfW), float(cy + halfH)};
}

int ContourToBar(float Length, bool Enabled) {
    // Ties go to the even position under the default rounding mode: length 5 is 2.5 and shows 2,
    // which converts back to 4.
    return Enabled ? std::clamp(roundEven(Length / 2), 0, 10) : 0;
}

float BarToContourLength(int Position) { return float(Position * 2); }

uint32_t Color32ToWindowColor(uint32_t Color) {
    // Swapping red and blue is its own inverse, so both directions share it. 0xFF112233 becomes
    // 0x00332211; the alpha is dropped here and set to opaque on the way back.
    return ((Color & 0xFF) << 16) | (Color & 0xFF00) | ((Color >> 16) & 0xFF);
}

uint32_t WindowColorToColor32(uint32_t Color) {
    return 0xFF000000u | Color32ToWindowColor(Color & 0xFFFFFF);
}

TRgb WindowColorToRgb(uint32_t Color) {
    return {(Color & 0xFF) / 255.0, ((Color >> 8) & 0xFF) / 255.0, ((Color >> 16) & 0xFF) / 255.0};
}

uint32_t RgbToWindowColor(const TRgb &Rgb) {
    auto byte = [](double v) {
        return uint32_t(std::clamp(roundEven(std::isfinite(v) ? v * 255 : 0), 0, 255));
    };
    return byte(Rgb.R) | byte(Rgb.G) << 8 | byte(Rgb.B) << 16;
}

// The stored range -2..1 is spread over 0..100 percent: -0.5 gives 1.5 / 3, which is 50 percent.
int ReflectionSizeToPercent(double Gradient) { return roundEven((Gradient + 2) / 3 * 100); }
double PercentToReflectionSize(int Percent) { return Percent / 100.0 * 3 - 2; }
int ReflectionAlphaToPercent(double Alpha) { return roundEven(Alpha * 100); }
double PercentToReflectionAlpha(int Percent) { return Percent / 100.0; }

int DepthToBar(double Depth) { return std::clamp(roundEven(Depth * 20), 0, 40); }
double BarToDepth(int Position) { return Position / 20.0; }

int VolumeToBar(int Volume, bool Mute) { return Mute ? 100 : 100 - std::clamp(Volume, 0, 100); }
int BarToVolume(int Position) { return 100 - std::clamp(Position, 0, 100); }

std::optional<int64_t> StartSecondsToMs(const std::string &Text) {
    const std::optional<double> seconds = typedNumber(Text);
    if (!seconds)
        return std::nullopt;
    return int64_t(std::nearbyint(std::clamp(*seconds, 0.0, 999.0) * 1000));
}

std::string SoundLengthText(int64_t Ms, bool Empty) {
    return Empty ? "00:00" : MsToTimeStr(Ms, false, true, true);
}

namespace {
// Button 1..4 against the layer's forms: bent, wave, bulging, plain upright letters.
constexpr int kButtonForms[] = {3, 1, 2, 0};
} // namespace

int FormButtonToForm(int Button) { return kButtonForms[std::clamp(Button, 1, 4) - 1]; }

int FormToFormButton(int Form) {
    for (int i = 0; i < 4; ++i)
        if (kButtonForms[i] == Form)
            return i + 1;
    return 4;
}

TFormPanelHeights FormPanelHeights(int Button, bool LightVisible) {
    TFormPanelHeights h;
    h.Strength = Button != 4;
    h.Waves = Button == 2;
    // Button 2 with the light shown gives 62 + 60 = 122 and 201 + 60 = 261; button 4 without it
    // keeps the bare 62 and 101.
    const int grow = !h.Strength ? 0 : h.Waves ? 60 : 30;
    h.Form = 62 + grow;
    h.KeyFrame = (LightVisible ? 201 : 101) + grow;
    return h;
}

double StrengthToFormValue(int Percent) { return std::clamp(Percent, -100, 100) / 100.0; }
int FormValueToStrength(double Value) { return std::clamp(roundEven(Value * 100), -100, 100); }
// A wave count of n bends the line through n half periods.
double WavesToFormValue(int Waves) { return std::clamp(Waves, 0, 24) * 3.141592653589793; }
int FormValueToWaves(double Value) {
    return std::clamp(roundEven(Value / 3.141592653589793), 0, 24);
}
