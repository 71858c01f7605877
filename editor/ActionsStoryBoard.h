#pragma once
// The story-board actions: the show's list of slides kept in step with the strip's cells (one
// cell per slide), the slide commands of the menus and the strip, the adding of pictures, videos
// and sound tracks, and the presentation of the strip (mode, cell shape, status line, menu
// states, time-cursor drags relayed to the position bar).
//
// Pairing: outside a command, while FirstSlideEmpty is false cell i stands for slide i and both
// lists are equally long; while it is true the show holds its one placeholder slide and the strip
// no cell.
//
// User-interface thread only. Commands that change the slide list take the show lock around the
// change; the render thread of context 0 reads the show under the same lock.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/storyboard/TransitionCatalog.h"
#include "project/SlideShowSettings.h"
#include "widgets/MessageFlags.h"

class QAbstractButton;
class QLabel;
class QObject;
class QWidget;
class TActionsProject;
class TFormProgress;
class TFrame;
class TPosbar;
class TSlide;
class TTimeLine;
class TUserDialogs;
struct TMenuFacts;

// What the slide commands ask of the player and of the other pages.
class TStoryBoardHost {
public:
    virtual ~TStoryBoardHost() = default;
    // The render thread of context 0: paused and waited for; paused for good until played
    // again; one frame drawn (and waited for, or not).
    virtual void StopRender() = 0;
    virtual void StopAllFrames() = 0;
    virtual void RenderOneFrameAndWait() = 0;
    virtual void RenderOneFrameAndStop() = 0;
    // The renderer host refreshes the player's slides on its next tick.
    virtual void RequestRefresh() = 0;
    // The play clock of context 0, in seconds.
    virtual void SeekClock(double Seconds) = 0;
    virtual double ClockTime() = 0;
    // Playback paused (the show's picture and sound), and the player panel repainted.
    virtual void PausePlayback() = 0;
    virtual void RepaintPlayer() = 0;
    // The browser: its preview hidden or cleared, its buttons and marks of used files refreshed.
    virtual void HideImagePreview() = 0;
    virtual void ClearImagePreview() = 0;
    virtual void UpdateBrowser() = 0;
    // The main window's empty-show picture, shown when the last slide went.
    virtual void ShowEmptyShow() = 0;
    // The music page refreshed.
    virtual void UpdateMusic() = 0;
    // The sound player stopped and every sound closed before tracks are added.
    virtual void StopSound() = 0;
    // The length of an audio file in ms, 0 when it cannot be opened.
    virtual int64_t AudioLength(const std::string &FileName) = 0;
    // Tracks were appended to the music (true) or voice list: its last line gets selected.
    virtual void TracksAdded(bool IsMusic) = 0;
    // The music and voice list boxes rebuilt.
    virtual void UpdateAudioLists() = 0;
    // The project's photos were changed: their strip previews are rendered again (with a
    // progress window when ShowDialog).
    virtual void UpdatePreviewSlides(bool ShowDialog) = 0;
    // The transitions and effects pages, made after the story board: the transition catalogue,
    // the pages' buttons after the show changed, the transition preview put back, and the
    // selected slide's transition shown on its page and played from cell Cell.
    virtual const TTransitionGroups &TransitionCatalog() = 0;
    virtual void UpdatePageButtons() = 0;
    virtual void RestoreTransitionPreview() = 0;
    virtual void PlaySlideTransition(TSlide *Slide, int Cell) = 0;
};

// The controls the story board steers; any may stay null.
struct TStoryBoardControls {
    TTimeLine *TimeLine = nullptr;
    QAbstractButton *ButtonModeStoryboard = nullptr, *ButtonModeTimeLine = nullptr;
    QWidget *ButtonTimeLineRedo = nullptr;
    QWidget *PanelMain = nullptr;
    TPosbar *TrackBar = nullptr;
    QLabel *StatusText = nullptr;
    // The main window: disabled while an add runs, its updates held back during commands.
    QWidget *Window = nullptr;
};

// The length of an audio file in ms as its decoder reports it, 0 when it cannot be opened.
int64_t AudioFileLength(const std::string &FileName);

// Where lengths were changed: in the strip's cells (a cell edit, the music sync) or in the slides
// (the settings, the slide editor).
enum class TLengthSource { Strip, Slides };

class TActionsStoryBoard {
public:
    // The add jobs of three files or more and every message run through Dialogs.
    TActionsStoryBoard(TStoryBoardHost &Host, TUserDialogs &Dialogs, TActionsProject &Project,
                       const TStoryBoardControls &Controls = {});

    // The controls it steers.
    TTimeLine *const TimeLine;
    QAbstractButton *const ButtonModeStoryboard, *const ButtonModeTimeLine;
    QWidget *const ButtonTimeLineRedo;
    QWidget *const PanelMain;
    TPosbar *const TrackBar;
    QLabel *const StatusText;
    QWidget *const Window;
    // Its undo steps, modified flag, settings and photo placing.
    TActionsProject &Project;
    TStoryBoardHost &Host;
    TUserDialogs &Dialogs;

    // True while the show holds only its placeholder slide; the strip then has no cells.
    bool FirstSlideEmpty = true;
    int LastSelectIndex = -1, LastCountSlides = -1;

    // --- the slide list and the strip
    // A new empty slide (default background, random transition) appended (-1) or inserted; the
    // placeholder is reused. No cell.
    TSlide *NewSlide(int InsertIndex);
    // A deep copy of Slide, placed as above; it keeps its transition. No cell.
    TSlide *NewSlide(const TSlide &Slide, int InsertIndex);
    bool SeekToSlide(TSlide *Slide, bool FromStoryBoard, bool SeekToEffect);
    // One slide and its cell; no undo step.
    bool DeleteSlide(int Index);
    bool DeleteSelected(bool All);
    void InsertEmptySlide(int Index);
    void UpdateAttachSlides(bool HistoryMode);
    // Holds every slide and its cell to the length rule, taking the lengths from Source, and
    // refreshes the player and the strip.
    void UpdateTime(TLengthSource Source);
    void SetSlidesTimeLength(int CountSec);
    void SetSlidesAnimationLength(int CountSec);
    void SetSlideTimeFromVideos();
    bool FoundVideoInSelection() const;
    std::vector<TSlide *> GetSelectedSlides() const;
    void StretchSlides(bool All, bool OnlyHorizontal);
    void FitSlides(bool All);
    void TimeLineOnMoving();
    void MoveSlideToBegin();
    void MoveSlideToEnd();
    void RandomMoveSlides();
    void TimeLineOnSelect(bool TransitionMode);
    // A cell for the slide with every field of the slide's (not yet on the strip).
    std::unique_ptr<TFrame> MakeCell(TSlide *Slide) const;
    // Fills every cell field from the slide.
    void FillCell(TFrame &Cell, TSlide *Slide) const;

    // --- pictures, videos and sound tracks
    // 1 when the add ran, else 0 (no files, or an add already running).
    int AddImage(const std::string &FileName);
    int AddImages(const std::vector<std::string> &Files);
    int InsertImages(int Index, const std::vector<std::string> &Files);
    // The cell's quick preview: the default background (with Settings) and the file fitted or
    // filled in by FitMode; only a cell Index of the strip gets one.
    static void DrawStoryBoardPreview(TTimeLine *TimeLine, TSlide *Slide, int Index, int FitMode,
                                      const TSlideShowSettings *Settings,
                                      const std::string &FileName);
    bool AddTrack(const std::string &FileName, bool IsMusic);
    bool AddTracks(const std::vector<std::string> &Files, bool IsMusic);
    void DeleteTrack(int Index, bool IsMusic);
    // The failure text of an add as the message shows it: cut at 765 characters plus "...".
    static std::string CutFailureText(const std::string &Text);

    void UpdateRatio();
    void SetMode(QObject *Sender);
    // The strip's scroll bar starts right of the undo-redo buttons in both modes; the main window
    // calls this whenever that button row is laid out again.
    void UpdateScrollMargins();
    void UpdateActiveBlock();
    void MoveToSelection();
    void UpdateStatusBar(bool IgnoreLastValues);
    TMenuFacts MenuFacts() const;
    void TimeLineMoveTimeBegin();
    void TimeLineMoveTime();
    void TimeLineMoveTimeEnd();

    // The slide commands' shared helpers.
    TSlideShowSettings &ProjectSettings();
    int FitPhotosMode() const;
    void SetModified();
    int MessageBox(const std::string &Text, TMsgFlags Flags);

private:
    void relayCursor(int which);
    void applyScrollMargins();
    int runAddJob(int Index, const std::vector<std::string> &Files, bool Inserting);
    void addFilesJob(TFormProgress *Sender, bool Inserting);
    void relayOutStrip();
    void updateOtherButtons();
    void reorderSlidesToCells();
    void fitOrStretch(bool All, bool Fit, bool OnlyHorizontal);
    // One undo step setting a length of every selected cell through SetLength.
    void setSelectedCellsLength(int CountSec, void (TFrame::*SetLength)(int));
};
