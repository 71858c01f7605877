#pragma once
// The arithmetic of the main window that needs no widget: which buttons show their captions at a
// width, where the position bar stands for a time, the status line, the strip's cell shape and
// height, and the name proposed for a saved frame. The window and the renderer host apply it.

#include <cstdint>
#include <string>

// A button that shows its caption at full width or, when there is no room, only an icon 40 pixels
// wide with the caption as its hint.
struct TCaptionFit {
    bool ShowCaption = true;
    int Width = 40;
    bool operator==(const TCaptionFit &) const = default;
};
constexpr int IconButtonWidth = 40;
inline TCaptionFit FitCaption(bool fits, int fullWidth) {
    return fits ? TCaptionFit{true, fullWidth} : TCaptionFit{false, IconButtonWidth};
}

// Bottom panel of the effects page ("Сбросить анимацию", "Случайные эффекты").
struct TEffectsPageButtons {
    TCaptionFit ClearAnimation, RandomEffects;
};
TEffectsPageButtons EffectsPageButtons(int panelWidth);

// Bottom panel of the transitions page ("Создать свои переходы", "Случайные переходы").
struct TTransitionsPageButtons {
    TCaptionFit CreateOwn, RandomTransitions;
};
TTransitionsPageButtons TransitionsPageButtons(int panelWidth);

// The four buttons under the slide-template view, by the width of their panel.
struct TSlideTemplateButtons {
    TCaptionFit Delete, Edit, Create, AddToShow;
};
TSlideTemplateButtons SlideTemplateButtons(int panelWidth);

// The top bar of the player: "Положение фото", "Настройки проекта" and the catalogue link panel
// (LinkWidth: the wider link text plus 38; ignored while the link panel is hidden).
struct TRightPanelButtons {
    TCaptionFit PhotoPlacement, ProjectSettings;
    bool LinksShowCaptions = true;
    int LinkPanelWidth = 0;
};
constexpr int PhotoPlacementFullWidth = 145, ProjectSettingsFullWidth = 158;
TRightPanelButtons RightPanelButtons(int rightPanelWidth, bool linkPanelVisible, int linkWidth);

// The right panel never gets narrower than this; the page control gives way.
constexpr int MinRightPanelWidth = 320;
// The position bar keeps this much room to seek with; the buttons give way first.
constexpr int MinPositionBarWidth = 120;
// The page control width that leaves the right panel its minimum, or -1 when it has it already.
int PageControlWidthForRightPanel(int rightPanelWidth, int clientWidth, int splitterWidth);

// Widths of the header labels over the add page (four) and the music page (two), from the page
// control's width; W = width - 4.
struct THeaderLayout {
    int Width = 0;
    int WideLabel = 0, NarrowLabel = 0; // add page: outer labels, inner labels
    int AudioLabel = 0;
    int AddSelectionBar = 0, AudioSelectionBar = 0;
};
THeaderLayout HeaderLayout(int pageControlWidth);

// The position bar and the show time: a show of length 0 (or less) stands at the bar's start.
int64_t PositionForTime(double t, double allTime, int64_t min, int64_t max);
double TimeForPosition(int64_t position, double allTime, int64_t min, int64_t max);
// The time-line cursor (ms) as a bar position, for drags of the strip's cursor.
int64_t PositionForCursor(int64_t cursorMs, double allTime, int64_t max);

// The first panel of the status line.
std::string StatusBarText(int cellCount, int selectedIndex);

// Story-board cells take the show's aspect: ratio x : 40.
struct TCellRatio {
    int X = 0, Y = 40;
};
TCellRatio StoryBoardRatio(double aspect);

// Height and right scroll margin of the strip in each mode.
struct TStripGeometry {
    int Height = 0, ScrollMarginRight = 0;
};
constexpr TStripGeometry StoryBoardStrip{216, 0}, TimeLineStrip{228, 160};

// "Проект 1" or the project's name, a blank and the elapsed time with ":" and "." as "-".
std::string SaveFrameFileName(const std::string &projectFileName, const std::string &timeText);

// The label texts of the player: elapsed or total time, with hours above one hour of show.
std::string PlayerTimeText(double seconds, double allTime);
std::string ShowLengthText(double allTime);
