#pragma once
// The editor's main window: the page control on the left, the player on the right, the show strip
// at the bottom, the menus from one table of commands, the timers that drive the player and the
// start-up chain, the close question and the ordered teardown. Other windows get what they need
// through the hosts this window hands them; the global MainForm is read only by the program's
// start (the layers' last project folder) and its error report.
//
// User-interface thread only.

#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/QtUserDialogs.h"
#include "editor/ActionObjects.h"
#include "editor/ActionsOpenGL.h"
#include "editor/ActionsProject.h"
#include "editor/ActionsStoryBoard.h"
#include "editor/MainCommands.h"
#include "editor/MainFormSettings.h"
#include "editor/browser/ActionsBrowser.h"
#include "editor/music/ActionsMusic.h"
#include "editor/online/OnlineEnvironment.h"
#include "editor/storyboard/ActionsEffects.h"
#include "editor/storyboard/ActionsTransitions.h"
#include "widgets/CommandRegistry.h"
#include "widgets/skins/ActionsSkins.h"

class QAction;
class QBoxLayout;
class QLabel;
class QMenu;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolButton;
class TFrameStart;
class TTransitionEditorLauncher;
class TMainForm;
class TCellPictures;
class TMainAfterPasteHost;
class TMainBrowserHost;
class TMainEffectsHost;
class TMainMusicHost;
class TMainPlayerHost;
class TMainProjectHost;
class TMainShowTemplatesHost;
class TMainStoryBoardHost;
class TMainStripOwner;
class TMainTitlesHost;
class TMainTransitionsHost;
class TMusicPage;
class TPanelEngine3D;
class TPosbar;
class TTimeLine;

// Where the player draws: into a native window of its own, or off the screen (where the display
// server gives it none, or may go away under it).
enum class TPlayerWindow { Native, Offscreen };

// What the window is given besides its command line; what is left out is the program's own.
struct TMainFormOptions {
    QWidget *Parent = nullptr;
    // The user's dialogs of the action objects; nullptr: the window's own Qt ones.
    TUserDialogs *Dialogs = nullptr;
    // How the project document is read and written; nullptr: the document routines.
    TProjectFiles *Files = nullptr;
    TPlayerWindow PlayerWindow = TPlayerWindow::Native;
    // The clock, browser, modal loop and transfers of the online windows (their addresses come
    // from the settings at start).
    TOnlineEnvironment Online = {};
};

class TMainForm : public QMainWindow, public THistoryWindow {
    Q_OBJECT
public:
    // arguments: the command line after the program name.
    explicit TMainForm(QStringList arguments = {}, TMainFormOptions options = {});
    ~TMainForm() override;

    TQtUserDialogs UserDialogs{this};
    // What the action objects ask the user through: UserDialogs unless a test gives its own.
    TUserDialogs &Dialogs;
    TProjectDocumentFiles DocumentFiles;
    // How the project commands read and write the project: DocumentFiles unless a test gives
    // its own.
    TProjectFiles &ProjectFiles;
    // The action objects' views of the window; they outlive the objects.
    std::unique_ptr<TMainEffectsHost> EffectsHost;
    std::unique_ptr<TMainPlayerHost> PlayerHost;
    std::unique_ptr<TMainProjectHost> ProjectHost;
    std::unique_ptr<TMainStoryBoardHost> StoryBoardHost;
    std::unique_ptr<TMainTransitionsHost> TransitionsHost;

    // Action objects, made in this order.
    std::unique_ptr<TActionsLocalization> ActionsLocalization;
    std::unique_ptr<TActionsMusic> ActionsMusic;
    std::unique_ptr<TActionsOpenGL> ActionsOpenGL;
    std::unique_ptr<TActionsTitles> ActionsTitles;
    std::unique_ptr<TActionsBrowser> ActionsBrowser;
    std::unique_ptr<TActionsProject> ActionsProject;
    std::unique_ptr<TActionsStoryBoard> ActionsStoryBoard;
    std::unique_ptr<TActionsTransitions> ActionsTransitions;
    std::unique_ptr<TActionsEffects> ActionsEffects;
    std::unique_ptr<TActionsShowTemplates> ActionsShowTemplates;
    std::unique_ptr<TActionsSkins> ActionsSkins;

    // Controls (names are the window's own).
    QWidget *PanelMain = nullptr;
    QSplitter *SplitterLeft = nullptr;
    QTabWidget *PageControl = nullptr;
    // PageControl's pages that other parts of the window bring forward.
    static constexpr int TransitionsTab = 2, MusicTab = 3;
    QWidget *PanelRight = nullptr;
    TPanelEngine3D *PanelPlayer = nullptr;
    QWidget *PanelPlayerTop = nullptr, *PanelPlayerBottom = nullptr, *PanelButtonEdit = nullptr;
    QLabel *Image32Preview = nullptr;
    QLabel *Image32Logo = nullptr; // hidden; what a cleared preview shows
    QLabel *LabelTime1 = nullptr, *LabelTime2 = nullptr;
    QLabel *LabelMusicLength = nullptr, *LabelRecordsLength = nullptr;
    TPosbar *TrackBar = nullptr;
    QToolButton *ButtonPlay = nullptr, *ButtonFullscreen = nullptr, *ButtonStop = nullptr,
                *ButtonSaveFrame = nullptr, *ButtonEdit = nullptr;
    QToolButton *ButtonProjectSettings = nullptr, *ButtonProportions = nullptr,
                *ButtonPhotoPlacement = nullptr;
    QWidget *StripPanel = nullptr;
    std::unique_ptr<TMainStripOwner> StripOwner; // made before the strip, freed after it
    TTimeLine *TimeLine = nullptr;
    // The strip's pictures of cells whose slide keeps none; freed before the strip.
    std::unique_ptr<TCellPictures> CellPictures;
    QToolButton *ButtonModeStoryboard = nullptr, *ButtonModeTimeLine = nullptr,
                *ButtonTimeLineUndo = nullptr, *ButtonTimeLineRedo = nullptr;
    QLabel *LabelScaleTimeLine = nullptr;
    QLabel *StatusText = nullptr, *StatusText2 = nullptr;
    QMenu *PopupStrip = nullptr;
    QMenu *ItemRecentProjects = nullptr;      // "Недавние проекты"
    std::vector<QAction *> ItemRecentProject; // nine items, tags 0..8
    TFrameStart *FrameStart = nullptr;
    // Over the preview of an animated template: the play button (its "uses" property counts the
    // presses) and the advice to press it.
    QToolButton *ButtonPlayTemplate = nullptr;
    QLabel *PanelHintAnimation = nullptr;

    QTimer *TimerOpenGL = nullptr, *TimerResize = nullptr, *TimerUpdatePreview = nullptr,
           *TimerFullscreen = nullptr, *TimerCheckUpdates = nullptr, *TimerOnActivate = nullptr,
           *TimerBackup = nullptr, *TimerUpdateFolders = nullptr;

    // The music page (tab 3) and the soundtrack actions' view of the window.
    TMusicPage *MusicPage = nullptr;
    std::unique_ptr<TMainMusicHost> MusicHost;
    // The window's side of the template pages, the show-template commands and the browser.
    std::unique_ptr<TMainTitlesHost> TitlesHost;
    std::unique_ptr<TMainAfterPasteHost> AfterPasteHost;
    std::unique_ptr<TMainShowTemplatesHost> ShowTemplatesHost;
    std::unique_ptr<TMainBrowserHost> BrowserHost;

    TMainFormSettings Settings;
    std::string StartPath;
    bool IsFirstRun = false;
    bool IsFirstActivation = true;
    bool ShowDlgAfterCollage = true, ShowDlgAfterTitles = true;
    QStringList Arguments;
    // What the update check, the news and the review windows work through.
    TOnlineEnvironment Online;

    TTransitionEditorLauncher *TransitionEditor = nullptr;

    // The picked item of a browser (0 photos, 1 collages, 2 titles, 3 slide templates,
    // 4 effects) is previewed 200 ms after the last pick.
    void BrowserImagesImageSelect(int source);
    // The player shows the show again: a preview still waiting for its timer is dropped too.
    void HideImagePreview();
    // The slide editor on the temporary template slide at the end of the show; its modal result.
    int runTemplateEditor(const std::string &TemplateName, bool Transition, bool OnlyPreview,
                          const QString &AddToShowCaption);

    // Every command of the window by name, built from MainCommands(): the menus, pop-ups and
    // buttons show and trigger these actions.
    TCommandRegistry Commands{*this};
    QAction *Action(const std::string &name) const;
    void TimerOnActivateTimer();
    void FormActivate();
    void FormResize(bool fromTimer);
    void PanelRightResize();
    void PageControlResize();
    void UpdateMenuItems();
    // The save question before the project is left: false when the user cancels.
    bool AskToSave();
    // Keeps the start page centred while the main panel is hidden.
    void CenterStartPage();
    // The slide editor on the selected slide (on its sounds page when AudioPage); in full screen
    // it only leaves full screen.
    void PanelPlayerDblClick(bool AudioPage);
    // The states of the strip's pop-up, before it opens.
    void UpdateStripPopup();
    // SIGTERM (kill, logout, shutdown): nobody is there to answer, so the open dialogs are
    // cancelled, unsaved changes go into the crash backup and the window closes without asking.
    void EndOnTermination();

    // The whole-show history's view of the window.
    bool FirstSlideEmpty() const override;
    void SetFirstSlideEmpty(bool Value) override;
    int FrameIndex() const override;
    void SetFrameIndex(int Value) override;
    std::vector<bool> CellSelection() const override;
    void SetCellSelection(const std::vector<bool> &Flags) override;
    int TrackIndex() const override;
    int RecordIndex() const override;
    void SelectTrack(int Index) override;
    void SelectRecord(int Index) override;
    int ScrollPosition() const override;
    int ScrollMaximum() const override;
    void SetScrollPosition(int Value) override;
    void SetPlayPosition(int Milliseconds, double Seconds) override;
    void SyncCellsWithShow() override;
    void RefreshAfterRestore() override;
    void HistoryChanged() override;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Files dropped from outside go to the browser.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    const TPlayerWindow FPlayerWindow;
    bool FEndingOnTermination = false;
    void createBrowser();
    void buildLayout();
    QWidget *buildPlayer();
    QWidget *buildStrip();
    void buildMenus();
    void buildCommands();
    void addCommand(const TCommandRow &Row);
    void buildTimers();
    void createActions();
    void createTemplates(); // the template pages and the show-template commands
    // The template previews over the player.
    void makeTemplatePreviewControls();
    void bindTemplatePreviews();
    // Shows the preview of a source (0 the browser's picture, else a template or effect).
    void ShowPreview(int source);
    void bindTimeLine();
    void createMusic();
    void bindMusic();
    void bindMusicPage();
    void bindAudioMenus();
    void bindTrackEvents();
    void createShowActions();
    void loadSettings();
    void saveSettings();
    void initGUI();
    // The player's captioned buttons show only their pictures when the bar is narrower.
    void fitPlayerButtons(int width);
    void updatePlayerIcons();
    // The strip's skin, host buttons and pop-up menu (MainFormStrip.cpp).
    void setUpStrip(QWidget *ButtonRow);
    void applyStripScale();
    void keepStripScale();
    void buildStripPopup();
    void buildLengthMenus();
    std::vector<QAction *> mStripSlideSeparators, mStripTransitionSeparators;

    // The player's bottom bar: its row of buttons and the times with the position bar.
    QBoxLayout *mPlayerButtonRow = nullptr;
    QWidget *mPositionGroup = nullptr;
    bool mShown = false;
};

// The program's main window while it exists.
extern TMainForm *MainForm;
