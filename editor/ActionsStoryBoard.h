#pragma once
// The presentation side of the story-board actions: the strip's mode and cell shape, scrolling to
// the selection, the status line, the states of the slide commands in the menus, and the relay of
// time-cursor drags on the strip to the position bar. The slide commands themselves fill this
// object later.
//
// User-interface thread only.

#include <functional>
#include <map>
#include <string>
#include <vector>

class QAbstractButton;
class QLabel;
class QObject;
class QWidget;
class TPosbar;
class TTimeLine;

// What the menu states depend on: P the main panel is visible, S selected cells, N cells,
// F the selected cell (-1: none), E the selected transition (-1: none).
struct TMenuFacts {
    bool P = true;
    int S = 0, N = 0, F = -1, E = -1;
    bool VideoInSelection = false;
    bool SaveButtonsEnabled[3] = {true, true, true};
};
struct TMenuItemState {
    bool Enabled = true;
    bool Visible = true;
    bool operator==(const TMenuItemState &) const = default;
};
// The state of every slide command by its item name (the names of the commands table).
std::map<std::string, TMenuItemState> MenuItemStates(const TMenuFacts &f);

class TActionsStoryBoard {
public:
    // The controls it steers; the main window sets them once.
    TTimeLine *TimeLine = nullptr;
    QAbstractButton *ButtonModeStoryboard = nullptr, *ButtonModeTimeLine = nullptr;
    QWidget *ButtonTimeLineRedo = nullptr;
    QWidget *PanelMain = nullptr;
    TPosbar *TrackBar = nullptr;
    QLabel *StatusText = nullptr;

    // True while the show holds only its placeholder slide; the strip then has no cells.
    bool FirstSlideEmpty = true;
    int LastSelectIndex = -1, LastCountSlides = -1;

    // Turns picture and video files into slides (1 when the add ran); the slide commands fill it.
    std::function<int(const std::vector<std::string> &Files)> AddImages;

    void UpdateRatio();
    void SetMode(QObject *Sender);
    void UpdateActiveBlock();
    void MoveToSelection();
    void UpdateStatusBar(bool IgnoreLastValues);
    TMenuFacts MenuFacts() const;
    void TimeLineMoveTimeBegin();
    void TimeLineMoveTime();
    void TimeLineMoveTimeEnd();

private:
    void relayCursor(int which);
};
