/*
 * Keeps window placement and custom colours in the program settings, and computes how pictures and
 * thumbnails fit their views. Placement is spread over values named after the form, while a colour
 * list is packed into one string that saveColorLines joins and splitColorLines takes apart. The
 * savers and the colour loader open the key through OpenProgramSettingsKey; LoadFormPlacement
 * opens it directly. The fit functions are plain arithmetic and touch no settings.
 */
#include "core/ZelFormUtils.h"

#include "core/AppLog.h"

#include <algorithm>

using platform::settings::TSettingsKey;

namespace {

constexpr int kStoredNormal = 0;
constexpr int kStoredMaximized = 2;

std::vector<std::string> defaultCustomColors() { return std::vector<std::string>(16, "FFFFFF"); }

// Pieces between "||"; a trailing separator ends the last line instead of starting an empty one.
std::vector<std::string> splitColorLines(const std::string &text) {
    std::vector<std::string> lines;
    size_t begin = 0;
    // "A||B||" gives two lines, "A||||B" gives "A", an empty line and "B", and an empty text gives
    // none.
    while (begin < text.size()) {
        const size_t separator = text.find("||", begin);
        if (separator == std::string::npos) {
            lines.push_back(text.substr(begin));
            break;
        }
        lines.push_back(text.substr(begin, separator - begin));
        begin = separator + 2;
    }
    return lines;
}

} // namespace

bool OpenProgramSettingsKey(TSettingsKey *Registry) {
    if (Registry == nullptr)
        return false;
    if (!Registry->OpenKey("", true))
        return false;
    if (Registry->Status() != TSettingsKey::TStatus::Ok)
        AppLog().LogW("The settings file " + platform::settings::SettingsFileName() +
                      " cannot be read; defaults are used");
    return true;
}

void LoadFormPlacement(const std::string &FormName, TFormPlacement &Form, TScreenSize Screen) {
    // Uses the size the caller put into Form: 800 wide on a 1920 screen gives Left 560. This
    // position stands whenever a later step returns before the stored bounds are applied.
    Form.Left = (Screen.Width - Form.Width) / 2;
    Form.Top = (Screen.Height - Form.Height) / 2;
    TSettingsKey key;
    if (!key.OpenKey("", false))
        return;
    if (const auto state = key.ReadInteger(FormName + "_WS")) {
        // A window never comes back minimised: any stored state but normal maximises it.
        Form.WindowState =
            *state == kStoredNormal ? TWindowState::wsNormal : TWindowState::wsMaximized;
        if (Form.WindowState != TWindowState::wsNormal)
            return;
    }
    const auto left = key.ReadInteger(FormName + "_L");
    const auto top = key.ReadInteger(FormName + "_T");
    const auto width = key.ReadInteger(FormName + "_W");
    const auto height = key.ReadInteger(FormName + "_H");
    // The bounds count only as a full set; one missing value leaves the centred form as it is.
    if (!left || !top || !width || !height)
        return;
    auto clampToInt = [](int64_t v) {
        // Limits damaged values before narrowing, so the conversion to int and the subtractions
        // from the screen size below cannot overflow.
        return static_cast<int>(std::clamp<int64_t>(v, -1000000, 1000000));
    };
    Form.Width = clampToInt(*width);
    Form.Height = clampToInt(*height);
    Form.Left = clampToInt(*left);
    Form.Top = clampToInt(*top);
    if (Screen.Width < Form.Width || Screen.Height < Form.Height) {
        Form.WindowState = TWindowState::wsMaximized;
        return;
    }
    // The size check above makes the difference at least 0. With an 800 wide form on a 1920
    // screen, Left 1500 becomes 1120 and Left -50 becomes 0.
    Form.Left = std::max(0, std::min(Form.Left, Screen.Width - Form.Width));
    Form.Top = std::max(0, std::min(Form.Top, Screen.Height - Form.Height));
}

void SaveFormPlacement(const std::string &FormName, const TFormPlacement &Form) {
    TSettingsKey key;
    if (!OpenProgramSettingsKey(&key))
        return;
    const bool normal = Form.WindowState == TWindowState::wsNormal;
    key.WriteInteger(FormName + "_WS", normal ? kStoredNormal : kStoredMaximized);
    // Returning here leaves the bounds of the last normal state in the settings instead of
    // overwriting them with maximised ones.
    if (!normal)
        return;
    key.WriteInteger(FormName + "_L", Form.Left);
    key.WriteInteger(FormName + "_T", Form.Top);
    key.WriteInteger(FormName + "_W", Form.Width);
    key.WriteInteger(FormName + "_H", Form.Height);
}

void LoadCustomColors(const std::string &ValueName, std::vector<std::string> &Colors) {
    TSettingsKey key;
    if (!OpenProgramSettingsKey(&key))
        return;
    const auto text = key.ReadString(ValueName);
    if (!text) {
        Colors = defaultCustomColors();
        return;
    }
    std::vector<std::string> lines = splitColorLines(*text);
    for (std::string &line : lines) {
        // Drops a name such as "ColorA=" up to the first "="; a line without one is kept whole.
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            line.erase(0, equals + 1);
    }
    Colors = std::move(lines);
}

namespace {

void saveColorLines(const std::string &ValueName, const std::vector<std::string> &Colors,
                    bool Lettered) {
    TSettingsKey key;
    if (!OpenProgramSettingsKey(&key))
        return;
    std::string text;
    for (size_t i = 0; i < Colors.size(); ++i) {
        // Letters run out after "Z", so lines from the 27th on are written without a name.
        if (Lettered && i < 26)
            text += "Color" + std::string(1, char('A' + i)) + "=";
        text += Colors[i] + "||";
    }
    key.WriteString(ValueName, text);
}

} // namespace

void SaveCustomColors(const std::string &ValueName, const std::vector<std::string> &Colors) {
    saveColorLines(ValueName, Colors, false);
}

void SaveLetteredCustomColors(const std::string &ValueName,
                              const std::vector<std::string> &Colors) {
    saveColorLines(ValueName, Colors, true);
}

double FitImage32Scale(int ControlWidth, int ControlHeight, int BitmapWidth, int BitmapHeight,
                       int Margin) {
    if (BitmapWidth <= 0 || BitmapHeight <= 0)
        return 0;
    const double sx = static_cast<double>(ControlWidth - Margin) / BitmapWidth;
    const double sy = static_cast<double>(ControlHeight - Margin) / BitmapHeight;
    // The smaller ratio makes both sides fit. A 400 x 400 picture in a 200 x 100 control gives
    // 0.25, and 0.2475 after the reduction for a zero margin.
    const double scale = std::min(sx, sy);
    return Margin == 0 ? scale * 0.99 : scale;
}

TThumbnailGrid FitThumbnailGrid(int ViewWidth, int ScrollBarWidth, int ThumbnailWidth, int Margin) {
    const int width = ViewWidth - ScrollBarWidth - Margin;
    // A view too narrow for one thumbnail gets a single fixed column without border. The test also
    // keeps a zero ThumbnailWidth out of the division.
    if (ThumbnailWidth <= 0 || width < ThumbnailWidth)
        return {1, 0};
    const int columns = width / ThumbnailWidth;
    // The rest is shared among columns + 1 gaps, one more than the columns. A view of 500 less 16
    // and 4 leaves 480: four columns of 100, and 80 / 5 = 16 pixels each.
    return {-1, (width % ThumbnailWidth) / (columns + 1)};
}
