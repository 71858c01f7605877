#pragma once
// The transition actions of the main window: the catalogue and its page (group buttons, the five
// sheets of thumbnails, the strip's small icons), applying entries to slides, removing and
// randomising transitions, their easing, the preview that plays an entry or a slide's own
// transition once and puts the slide's setting back afterwards, and the drag of an entry onto a
// strip cell.
//
// User-interface thread only; the preview timer runs on it too. Slides change under the show lock
// because the render thread of context 0 draws them meanwhile.

#include <QImage>
#include <QObject>
#include <QPoint>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editor/storyboard/TransitionCatalog.h"
#include "engine/base/OrvEasing.h"
#include "platform/bitmap32/Bitmap32.h"

class QMenu;
class QTabWidget;
class QTimer;
class QToolButton;
class QWidget;
class TActionsProject;
class TActionsStoryBoard;
class TDragDropForm;
class TRenderThread;
class TSlide;
class TThumbnailView;
class TTimeLine;

// What the preview asks of the player.
class TTransitionsHost {
public:
    virtual ~TTransitionsHost() = default;
    virtual double ClockTime() = 0; // the play clock of context 0, seconds
    virtual bool ClockPaused() = 0;
    virtual void StartPlayer() = 0; // the picture plays, without music
    virtual void PausePlayer() = 0;
    virtual void StopMusicPreview() = 0;
    virtual TRenderThread *RenderThread() = 0; // of the player; null without one
};

// The six easings of "Тип анимации" by item tag.
TOrvEasingMode TransitionEasingOfTag(int Tag);
// The item tag to check for these easings of the selected slides; -1 for none.
int CheckedEasingTag(const std::vector<TOrvEasingMode> &Modes);

class TActionsTransitions : public QObject {
public:
    // TimeLine: the strip (null: none).
    TActionsTransitions(TCatalogFolders Folders, TTransitionsHost &Host,
                        TActionsStoryBoard &StoryBoard, TActionsProject &Project,
                        TTimeLine *TimeLine = nullptr);
    ~TActionsTransitions() override;

    TCatalogFolders Folders;
    TTransitionGroups TransitionGroups;
    TActionsStoryBoard &StoryBoard;
    TActionsProject &Project;
    TTimeLine *const TimeLine;
    TTransitionsHost &Host;

    // The page's controls, made by BuildPage; all null on a page-less object.
    QWidget *PanelButtons = nullptr;
    std::array<QToolButton *, 6> ButtonTransitions{};
    QTabWidget *PageControlTransitions = nullptr;
    std::array<TThumbnailView *, 5> BrowserTransitions{};
    QToolButton *ButtonApplyTransitions = nullptr, *ButtonRandomTransitions = nullptr;
    QMenu *PopupMenuTransitionGroups = nullptr;
    TDragDropForm *DragDropForm = nullptr;
    // Entries marked new carry a badge on the gradient sheet while this holds.
    bool ShowNewTransitionIcon = false;

    // Drag state of the views.
    bool DragDropProcess = false;
    QPoint DragDropBegin, MouseDxDy;
    int LastSelectIndex = -1;

    // Preview state.
    QTimer *PlayTransitionsTimer = nullptr;
    int PlayTransitionsTimerTag = 0; // 1 while the player still has to be started
    TSlide *PreviosSlide = nullptr;
    double PreviosDuration = 0;
    int PreviosAnimation = 0;
    std::string PreviosMask;
    std::unique_ptr<TSlide> PreviosTransitionSlide;
    std::string PreviosTransitionSlidePath;
    bool UpdatingComponents = false;
    double PlaySlideTime = 0;
    bool PlayFromStoryBoard = false;

    // The strip's icon cache, one row per group.
    std::vector<std::vector<std::unique_ptr<TBitmap32>>> TransitionMiniPreviews;
    // Shown for a position without a picture.
    TBitmap32 ImageUnkownTransition;

    // --- the catalogue and its page
    void BuildPage(QWidget *Page);
    void FillTransitionGroups();
    int GetUserGroupIndex() const;
    std::string GetTransitionFileName(int Group, int Index) const;
    // The selected thumbnail of the user sheet's view.
    std::string GetTransitionFileName() const;
    void UpdateVisibleButtons();
    // The groups of the overflow menu, -1 for its separator.
    std::vector<int> ShowGroupPopups();
    void ShowPage(int Group, int Index, TThumbnailView *Browser);
    void UpdateButtons();
    // The template of the transition "Редактировать переход" edits: the selected entry of the
    // user's sheet, else the selected slide's own transition when it is one of the user's;
    // empty when there is none.
    std::string EditableTransitionFileName() const;
    std::string SlideTransitionFileName() const;
    // Whether the user's sheet shows with an entry selected: what the view menu's "Удалить"
    // deletes.
    bool UserSheetEntrySelected() const { return !userSheetFileName().empty(); }
    // The slides of the show whose transition is this template read it again (after an edit).
    void ReloadSlidesOfTransition(const std::string &TemplateFile);
    // Asks first, through the story board's message box.
    bool DeleteTransitionFromPath(TThumbnailView *Browser);
    void UpdateAfterPelmara();
    void ClearTransitionMiniPreviews();
    const TBitmap32 *TimeLineGetTransitionBitmap32(int Group, int Index);
    TThumbnailView *ActiveBrowser() const;

    // --- applying and previewing
    void ApplyTransition(int Index, bool ForAll);
    void RestoreTimeTransition(TSlide *Slide, int CellIndex);
    void ClearTransitions(bool SimpleFade);
    void RandomTransitions(int Category);
    int UpdateAnimationModeMenu();
    void SetAnimationMode(int Tag);
    void FillPreviousTransiton(int GpuNum, TSlide *Slide);
    void RestoreTransition();
    void PlayTransition(int IndexStoryBoard);
    // Slide's transition shown on its page and played from strip cell Cell.
    void PlaySlideTransition(TSlide *Slide, int Cell);
    void PlayTransition(int Group, int Index);
    void StopTransition();
    void OnPlayTransitionsTimer();
    bool PlayTransitionsTimerRunning() const;

    // --- the drag of an entry onto the strip (view coordinates; global for the strip test)
    void BrowserTransitionsMouseDown(TThumbnailView *View, QPoint Pos);
    void BrowserTransitionsMouseMove(TThumbnailView *View, QPoint GlobalPos);
    void BrowserTransitionsMouseUp(TThumbnailView *View, QPoint GlobalPos);

    // The view shows a group: its number.
    std::map<TThumbnailView *, int> ViewGroups;

private:
    // The selected entry of the user's sheet while that sheet is shown.
    std::string userSheetFileName() const;
    void fillView(int Group, TThumbnailView *View);
    double previewEndTime(TSlide *Slide) const;
    // The transition saved before a preview back on its slide; false when that slide is gone.
    bool putBackPreviewedTransition();
    void renderAndWait();
    void refreshPlayer();
    bool eventFilter(QObject *Watched, QEvent *Event) override;
};

// The catalogue's folders of this installation.
TCatalogFolders DefaultCatalogFolders();
