#pragma once
// The program settings key and the per-user window state kept in it: the placement of resizable
// windows and the custom colours of the colour dialogs, plus the fit arithmetic that thumbnail
// views and picture previews share. Windows hand their geometry over as plain values, so none of
// this needs a widget.

#include "platform/settings/SettingsKey.h"

#include <string>
#include <vector>

// Opens, creating it, the program settings key on Registry. False when Registry is missing or
// the key cannot be opened; an unreadable settings file opens with no values and is logged.
bool OpenProgramSettingsKey(platform::settings::TSettingsKey *Registry);

enum class TWindowState { wsNormal, wsMinimized, wsMaximized };

struct TFormPlacement {
    TWindowState WindowState = TWindowState::wsNormal;
    int Left = 0, Top = 0, Width = 0, Height = 0;
};

struct TScreenSize {
    int Width = 0, Height = 0;
};

// Restores what SaveFormPlacement stored under FormName ("MainForm_WS", "_L", "_T", "_W",
// "_H"): the form is centred first, a stored maximised state wins over the bounds, bounds larger
// than the screen maximise the form and a position off the screen is pulled back onto it.
void LoadFormPlacement(const std::string &FormName, TFormPlacement &Form, TScreenSize Screen);
// Stores the state (0 normal, 2 minimised or maximised) and, for a normal form only, the bounds.
void SaveFormPlacement(const std::string &FormName, const TFormPlacement &Form);

// The custom colours (six hexadecimal digits RRGGBB per line) stored under ValueName as lines
// joined by "||"; sixteen "FFFFFF" when the value is missing. Colors stays unchanged when the
// key cannot be opened.
void LoadCustomColors(const std::string &ValueName, std::vector<std::string> &Colors);
// Every line followed by "||", the last one too.
void SaveCustomColors(const std::string &ValueName, const std::vector<std::string> &Colors);
// The same with each line named by its letter, "ColorA=FFFFFF" to "ColorP=FFFFFF", as the video
// maker's colour dialog keeps them; the loader reads both forms.
void SaveLetteredCustomColors(const std::string &ValueName, const std::vector<std::string> &Colors);

// The zoom that fits a picture into a control with Margin pixels to spare (a 1 % gap without a
// margin); 0 when the picture has no area.
double FitImage32Scale(int ControlWidth, int ControlHeight, int BitmapWidth, int BitmapHeight,
                       int Margin);

struct TThumbnailGrid {
    int Columns = 0;          // -1: as many as fit
    int HorizontalBorder = 0; // pixels between thumbnails
};
// The grid of a thumbnail view: ViewWidth less the scroll bar and Margin pixels, split into
// columns of ThumbnailWidth with the rest spread between them.
TThumbnailGrid FitThumbnailGrid(int ViewWidth, int ScrollBarWidth, int ThumbnailWidth,
                                int Margin = 4);
