/*
 * Computes the main window's layout widths, position-bar conversions and label texts as pure
 * functions of their arguments. Sizes go in as pixels and come back as values for the caller to
 * apply, so no function depends on an earlier call. Times are in seconds except the strip's
 * cursor, which is in milliseconds, and a show length that is not positive is caught before any
 * division by it.
 */
#include "editor/EditorRules.h"

#include <algorithm>

#include "engine/base/Numbers.h"
#include "core/ZelUtils.h"

TEffectsPageButtons EffectsPageButtons(int panelWidth) {
    return {FitCaption(panelWidth > 533, 170), FitCaption(panelWidth > 403, 180)};
}

TTransitionsPageButtons TransitionsPageButtons(int panelWidth) {
    return {FitCaption(panelWidth > 564, 200), FitCaption(panelWidth > 403, 180)};
}

TSlideTemplateButtons SlideTemplateButtons(int panelWidth) {
    return {FitCaption(panelWidth >= 500, 98), FitCaption(panelWidth >= 440, 98),
            FitCaption(panelWidth >= 380, 98), FitCaption(panelWidth > 325, 190)};
}

// The space the link panel takes moves both button limits. With linkWidth 200 the photo button
// needs 200 + 145 + 233 = 578 pixels, the settings button 200 + 158 + 110 = 468 and the link
// captions 352, so a shrinking panel gives up its captions in that order.
TRightPanelButtons RightPanelButtons(int rightPanelWidth, bool linkPanelVisible, int linkWidth) {
    TRightPanelButtons result;
    const int r = rightPanelWidth;
    if (!linkPanelVisible) {
        result.PhotoPlacement =
            FitCaption(r >= PhotoPlacementFullWidth + 233, PhotoPlacementFullWidth);
        result.ProjectSettings = FitCaption(true, ProjectSettingsFullWidth);
        return result;
    }
    const int l = linkWidth;
    result.PhotoPlacement =
        FitCaption(r >= l + PhotoPlacementFullWidth + 233, PhotoPlacementFullWidth);
    result.ProjectSettings =
        FitCaption(r >= l + ProjectSettingsFullWidth + 110, ProjectSettingsFullWidth);
    result.LinksShowCaptions = r >= l + 152;
    result.LinkPanelWidth = result.LinksShowCaptions ? l : 38;
    return result;
}

// With a client width of 1000, a splitter of 5 and a right panel of 300, the page control gets
// 1000 - 5 - 320 = 675. A window too narrow for the minimum gives 0, never a negative width that
// could pass for the -1 answer.
int PageControlWidthForRightPanel(int rightPanelWidth, int clientWidth, int splitterWidth) {
    if (rightPanelWidth >= MinRightPanelWidth)
        return -1;
    return std::max(0, clientWidth - splitterWidth - MinRightPanelWidth);
}

THeaderLayout HeaderLayout(int pageControlWidth) {
    THeaderLayout h;
    h.Width = pageControlWidth - 4;
    h.WideLabel = h.Width / 4;
    h.NarrowLabel = h.Width / 4 - 1;
    h.AddSelectionBar = h.Width / 4 + 3;
    h.AudioLabel = h.Width / 2;
    h.AudioSelectionBar = h.Width / 2 + 3;
    return h;
}

int64_t PositionForTime(double t, double allTime, int64_t min, int64_t max) {
    // Written as a negation so that a NaN length also ends here.
    if (!(allTime > 0))
        return min;
    const int64_t span = max - min;
    const int64_t tMs = Round64(t * 1000);
    // A positive length under half a millisecond rounds to 0, so the divisor is held at 1 or more.
    // Multiplying before dividing keeps the precision: 2.5 s of 10 s on a bar of 0 to 1000 is 1000
    // * 2500 / 10000 = 250. The clamp needs min not above max.
    const int64_t allMs = std::max<int64_t>(1, Round64(allTime * 1000));
    return std::clamp(span * tMs / allMs + min, min, max);
}

double TimeForPosition(int64_t position, double allTime, int64_t min, int64_t max) {
    if (max <= min || !(allTime > 0))
        return 0;
    return static_cast<double>(position - min) * allTime / static_cast<double>(max - min);
}

// The bar is taken to start at 0 and the result is not clamped: a cursor at 15000 ms in a 10 s
// show gives 1500 on a bar of 1000.
int64_t PositionForCursor(int64_t cursorMs, double allTime, int64_t max) {
    if (!(allTime > 0))
        return 0;
    return Round64(static_cast<double>(cursorMs) / 1000.0 / allTime * static_cast<double>(max));
}

std::string StatusBarText(int cellCount, int selectedIndex) {
    if (cellCount <= 0)
        return "Добавьте слайды в проект...";
    if (selectedIndex < 0)
        return "Всего слайдов: " + std::to_string(cellCount);
    return "Слайд: " + std::to_string(selectedIndex + 1) + " из " + std::to_string(cellCount);
}

// A 16:9 show gives 1.778 * 40 = 71.1, hence cells of 71 : 40.
TCellRatio StoryBoardRatio(double aspect) { return {Round(aspect * 40), 40}; }

std::string SaveFrameFileName(const std::string &projectFileName, const std::string &timeText) {
    std::string name =
        projectFileName.empty() ? std::string("Проект 1") : ExtractFileNameNoExt(projectFileName);
    name += ' ';
    for (char c : timeText)
        name += (c == ':' || c == '.') ? '-' : c;
    return name;
}

// The total length decides on the hours, not the elapsed time, so the label keeps one shape
// throughout playback.
std::string PlayerTimeText(double seconds, double allTime) {
    // Minutes wrap at 60 without hours: a show of exactly an hour shows them too.
    return MsToTimeStr(Round64(seconds * 1000), true, Round64(allTime * 1000) >= 3600000, true);
}

std::string ShowLengthText(double allTime) {
    return "Общая длительность слайд-шоу: " +
           MsToTimeStr(Round64(allTime * 1000), false, true, true);
}
