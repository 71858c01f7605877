#pragma once
// The slide editor: a modal window that edits the show's current slide in place and draws it in
// its own preview, render context 1, while the main window's renderer is stopped. It owns the
// slide's undo history, the layer list and its commands, the preview's mouse and keys with the
// camera mode, the key-frame controls, and a page host where the per-kind property pages and
// panels sit. Saving keeps the edited slide; closing without saving lets the main renderer put
// back the copy it took before.
//
// Threads: user-interface thread. The render thread of context 1 draws the slide under the show
// lock; every change made here to layers or key frames takes that lock too, and the window never
// waits on the render thread while holding it.

#include "slideeditor/PropertyPages.h"
#include "slideeditor/SlideEditing.h"
#include "slideeditor/SlideHistory.h"
#include "widgets/CommandRegistry.h"
#include "widgets/WzSpinEdit.h" // the length boxes

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QSlider;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QPushButton;
class QRadioButton;
class QWidget;
class TPreviewLayersThread;
class TKeyFrame;
struct TBoxRange;
class TLayersThumbnailHost;
class TPreviewLayersHost;
class TKeyFrameBrowser;
class TLayer;
class TPanelEngine3D;
class TPosbar;
class TRenderThread;
class TSlide;
class TSlideEditorHost;
class TUserDialogs;

class TFormEditor : public QDialog, public THistoryEditor {
    Q_OBJECT
public:
    // The modal results.
    static constexpr int mrOk = 1, mrCancel = 2, mrIgnore = 5, mrYesToAll = 10;
    // Asked through the user's dialogs, the editor answers its modal result.
    using Answer = int;
    int TakeAnswer(int Result) const { return Result; }
    static constexpr int64_t BarMax = 10000;

    // Dialogs: the owner window's, through which the editor and its pages ask the user.
    TFormEditor(TSlideEditorHost *Host, TUserDialogs &Dialogs, QWidget *Parent = nullptr);
    ~TFormEditor() override;

    void SetTemplateMode(const std::string &TemplateName, bool IsTransitionTemplate);
    void SetOnlyPreviewMode(bool PreviewMode);
    TSlide *GetCurrentSlide() const;
    void PausePlaying();
    // Stops the sounds page's own preview player.
    void PauseAudioPreview();
    bool IsPlaying() const;

    // Commands (the buttons and menu items run these).
    void ButtonPlayClick(QObject *Sender = nullptr);
    void ButtonStopClick();
    void ButtonUndoClick();
    void ButtonRedoClick();
    void ButtonSaveClick();
    void ButtonAddTemplateClick();
    void ButtonSaveFrameClick();
    bool CheckSaveTemplate(const std::string &Text);
    void ButtonCameraModeClick(bool FromHistory = false);
    void ApplyEditorMode(bool KeepPage);
    // The video lessons of the editing hint and the camera hint.
    void ButtonVideoClick();
    void ButtonVideoCameraClick();
    void UpdateButtons();
    void TimerOpenGLTimer();

    // Layer list and layer commands.
    void AddPhotos(const std::vector<std::string> &Files);
    void AddText();
    void AddShape(int Kind); // 1 ellipse, 2 star, 3 triangle, 4 rectangle
    void AddVideo();
    void AddGif();
    // Tag 0 flat text, 1 3D text, 2 glowing text, each through the style gallery.
    void AddTextWithStyle(int Tag);
    void AddClipart();
    void AddOtherShape();
    void ButtonCopyClick();
    void ButtonCutClick();
    void ButtonPasteClick();
    void ButtonDeleteClick(bool Ask = true);
    void ItemDoubleLayerClick();
    void ButtonMoveTopClick();
    void ButtonMoveBottomClick();
    void AlignSelected(int Tag);
    void ItemImageLayerAsClipartClick();
    void ToggleVisibility(int Row);
    void RenameLayer(int Row, const std::string &Name);
    // The layer-name box while a row is being renamed (F2 or the row's pencil), else nullptr;
    // and the end of that rename keeping the text.
    QWidget *LayerNameBox() const;
    void CommitLayerName();
    void SelectListLayer(int LayerIndex);
    // A layer a page or panel just added: selected, shown on the layer tab, the slide modified.
    void SelectAddedLayer(TLayer *Layer);
    bool CheckVideoLimit(bool AddVideo, bool AddGif);

    // Key frames.
    void ButtonAddKeyFrameClick(bool FromButton = true);
    void ButtonDelKeyFrameClick();
    void ButtonCopyKeyFrameClick();
    void ButtonPasteKeyFrameClick();
    void KeyFrameToComponents();
    void ComponentsToKeyFrame();
    void UpdateKeyFrameBrowser();
    void ComboBoxAnimation1Change(int Item);
    void ButtonClearKeyFrameClick();
    void ButtonResetCameraClick();
    // The 3D rotation buttons (tag 0 resets, 1 up, 2 down, 3 right, 4 left) of the layer
    // (ButtonRotate5Click) and of the camera (ButtonCameraAngle1Click).
    void ButtonRotate5Click(int Tag);
    void ButtonCameraAngle1Click(int Tag);
    // The position buttons of the layer, glow and camera groups: Dx, Dy steps of 4; both 0
    // resets the group's boxes to 0.
    void ButtonCameraTopClick(QLineEdit *BoxX, QLineEdit *BoxY, int Dx, int Dy);

    // Preview.
    void PanelPlayerMouseDown(QPoint Pos, bool DoubleClick = false);
    void PanelPlayerMouseMove(QPoint Pos);
    void PanelPlayerMouseUp(QPoint Pos);
    void PanelPlayerKeyDown(int Key);
    void PanelPlayerDblClick();
    // Runs every page store whose debounce timer is still pending, so an edit is never lost to
    // a click elsewhere.
    void FlushPendingEdits();
    // A page's debounce timer, flushed by a press on the preview.
    void RegisterEditTimer(QTimer *Timer);
    // Whether a page's edit still waits on its timer to be stored.
    bool EditsPending() const;

    // Layer list view: thumbnails (list tag 1) or plain rows.
    void ButtonListLayersViewClick();
    void ApplyLayersView();

    // THistoryEditor
    int64_t HistoryTimePos() const override;
    int HistoryPageIndex() const override;
    void ReloadAfterRestore() override;
    void SetCameraMode(bool On) override;
    void SetSnowMode(bool On) override;
    void FinishRestore(int TimePos, int PageIndex) override;

    TSlideEditorHost *Host;
    TUserDialogs &UserDialogs;
    std::unique_ptr<TRenderThread> RenderThread;
    std::unique_ptr<THistoryManager> HistoryManager;
    int mSelectedLayer = -1;
    int mSelectedUpdate = 0;
    int mWasCreate = 0;
    bool mRestore = false;
    bool mWasMouseDown = false;
    QPoint mWasMouseDownPos;
    bool mWasHistoryAdded = false;
    bool UpdatingKeyFrame = false, UpdatingCamera = false, UpdatingComponents = false;
    bool IsModified = false;
    bool PlayOnTrackBar = false;
    bool OnlyPreviewMode = false;
    bool IsEditTemplateMode = false, IsTransitionTemplate = false;
    std::string TemplateName, TemplateAppVer, TemplateAppDate;
    int TickCounter = 0;
    // The key-frame boxes were loaded from a key frame the preview has not placed yet.
    bool mPlacementPending = false;
    // The cursor the preview shows (the preview's own widget cursor follows it).
    Qt::CursorShape PreviewCursor = Qt::ArrowCursor;

    // Controls, named as the window's users and tests know them.
    QTabWidget *PageControl = nullptr;
    QWidget *PageSlide = nullptr, *PageLayer = nullptr, *PageAnimation = nullptr,
            *PageAudio = nullptr;
    QStackedWidget *PageControlLayers = nullptr;
    QListWidget *ListBoxLayers = nullptr;
    TsWzDecimalSpinEdit *EditDurationSlide = nullptr, *EditDurationTransition = nullptr;
    TPanelEngine3D *PanelPlayer = nullptr;
    QWidget *PanelPlayerTop = nullptr, *PanelPlayerBottom = nullptr, *PanelHintCamera = nullptr,
            *PanelVideo = nullptr, *PanelKeyFramesCamera = nullptr, *PanelKeyFramesLayer = nullptr;
    // The texts of the two hint panels, beside their buttons.
    QLabel *LabelHintCamera = nullptr, *LabelVideo = nullptr;
    QToolButton *ButtonPlay = nullptr, *ButtonStop = nullptr;
    TPosbar *TrackBar = nullptr;
    TKeyFrameBrowser *KeyFrameBrowser = nullptr;
    QLabel *LabelTime1 = nullptr, *LabelTime2 = nullptr, *LabelKeyFrames = nullptr;
    QToolButton *ButtonCameraMode = nullptr, *ButtonAddLayer = nullptr, *ButtonSnowMode = nullptr,
                *ButtonMoveTop = nullptr, *ButtonMoveBottom = nullptr, *ButtonCopy = nullptr,
                *ButtonCut = nullptr, *ButtonPaste = nullptr, *ButtonDelete = nullptr,
                *ButtonAlign = nullptr, *ButtonUndo = nullptr, *ButtonRedo = nullptr;
    QPushButton *ButtonSave = nullptr, *ButtonCancel = nullptr, *ButtonAddTemplate = nullptr,
                *ButtonAddToShow = nullptr, *ButtonSaveFrame = nullptr;
    QMenu *PopupMenuLayers = nullptr, *PopupMenuAlign = nullptr;
    // The pop-up of the preview and the layer list, and the window's own.
    QMenu *PopupMenuEdit = nullptr, *PopupMenuForm = nullptr;
    // Every command of the window by name (FormEditorCommands.cpp, and those the pages register):
    // the pop-ups, the alignment menu, the pages' menus and the buttons show and trigger these
    // actions.
    TCommandRegistry Commands{*this};
    QListWidget *ListBoxKeyFrames = nullptr;
    QPushButton *ButtonAddKeyFrame = nullptr, *ButtonDelKeyFrame = nullptr,
                *ButtonCopyKeyFrame = nullptr, *ButtonPasteKeyFrame = nullptr;
    // The list and its buttons, shown and hidden by a click on the page's title.
    QWidget *PanelKeyFramesList = nullptr;
    QWidget *PanelKeyFrameButtons = nullptr; // the small key-frame buttons beside the strip
    // Beside the strip, reachable whatever page is shown.
    QToolButton *ButtonAddKeyFrameSmall = nullptr, *ButtonDelKeyFrameSmall = nullptr,
                *ButtonEditKeyFrameSmall = nullptr;
    void LabelKeyFramesClick();
    QLineEdit *EditPosLayerX = nullptr, *EditPosLayerY = nullptr;
    QCheckBox *CheckBoxShadow = nullptr;
    QLabel *LabelMaskHint = nullptr; // over the mask boxes of a picture without a mask
    // The value boxes of a layer's key frame by name ("EditAlpha", "EditRotate", ...).
    std::map<std::string, QLineEdit *> KeyFrameBoxes;
    QComboBox *ComboBoxAnimation1 = nullptr;
    QLineEdit *EditCameraScaleZ = nullptr, *EditCameraRotate = nullptr, *EditPosCameraX = nullptr,
              *EditPosCameraY = nullptr;
    QSlider *TrackBarCameraScaleZ = nullptr, *TrackBarCameraRotate = nullptr;
    // Beside the shadow opacity and softness boxes, 1..100.
    QSlider *TrackBarAlphaShadow = nullptr, *TrackBarSoftShadow = nullptr;
    QCheckBox *CheckBoxCameraWithBg = nullptr;
    QLineEdit *EditCameraRotateY = nullptr, *EditCameraRotateZ = nullptr;
    QComboBox *ComboBoxAnimation6 = nullptr;
    QPushButton *ButtonClearKeyFrame = nullptr;
    // The bending and lighting of 3D and animated text.
    QWidget *Panel3dTextForm = nullptr;
    QCheckBox *CheckBox3dTextTypes = nullptr, *CheckBoxLight = nullptr;
    // "Изгиб", "Волна", "Выпуклый", "По вертикали".
    QRadioButton *RadioButtonForm[4] = {};
    QSlider *TrackBar3dTextFormValue1 = nullptr, *TrackBar3dTextFormValue2 = nullptr,
            *TrackBar3dTextLight1 = nullptr, *TrackBar3dTextLight2 = nullptr;
    QLineEdit *Edit3dTextFormValue1 = nullptr, *Edit3dTextLight1 = nullptr,
              *Edit3dTextLight2 = nullptr;
    // The boxes of glow layers ("EditParticlesLayerX", ...) stand in KeyFrameBoxes too.
    QWidget *PanelKeyFramesParticles = nullptr;
    QPushButton *ButtonListLayersView = nullptr, *ButtonSetVolume = nullptr;
    std::unique_ptr<TPreviewLayersThread> PreviewLayersThread;
    QTimer *TimerOpenGL = nullptr, *TimerUpdateKeyFrame = nullptr, *TimerHelper = nullptr,
           *TimerPlayPreview = nullptr, *TimerPreviewLayers = nullptr;

    // The page of each layer kind in PageControlLayers; the property pages fill them.
    QWidget *LayerPage(const std::string &Name) const;
    // The pages that fill them; each reloads when the selection or the slide changes.
    std::vector<std::unique_ptr<TPropertyPage>> PropertyPages;
    void PropertyPagesChanged(TLayer *Layer);

protected:
    void showEvent(QShowEvent *Event) override;
    void hideEvent(QHideEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;
    void reject() override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    void buildWindow();
    QWidget *buildLeftPanel();
    QWidget *buildPlayer();
    QWidget *buildAnimationPage();
    QWidget *buildBottomButtons();
    void buildAddMenu();
    // The layer menu, once the pages have registered the layers they add.
    void fillAddMenu();
    void buildEditMenus();
    void connectCommands();
    void buildCommands();
    void bindCommandButtons();
    void loadFormSettings();
    void saveFormSettings();
    void formShow();
    void formHide();
    bool closeQuery(int Result);
    void rebuildLayerList();
    void setUpLayerRenaming();
    // The pointer over the list's rows: the pencil's hint, and its click starting a rename.
    bool layerListEvent(QEvent *Event);
    // The rows' captions from their layers (a text edited on its page names its row at once).
    void refreshLayerCaptions();
    void showSelectedLayer(int Index);
    void applyBarPosition();
    void commonEnding(TLayer *Layer);
    void recordStep();
    void storeDurations();
    void refreshLengthBoxes();
    void applyMaskState(const TLayer &Layer);
    void selectKeyFrameUnderClock();
    // The video (Video) or GIF command: the open dialog, then the layer of the chosen file.
    void addClip(bool Video);
    void layoutTopBar();
    bool askAddKeyFrame(TLayer *Layer);
    void buildTextFormPanel(QWidget *Page);
    void buildParticlesPanel(QWidget *Page);
    void buildCameraButtons(QWidget *Panel);
    QWidget *positionButtons(const char *Prefix, QLineEdit *BoxX, QLineEdit *BoxY);
    QWidget *rotationButtons(const char *const (&Names)[5], const std::function<void(int)> &Run);
    QLineEdit *mainBox(const std::string &Name);
    void applyKeyFramePanels(const TLayer *Layer);
    void loadKeyFramePanels(const TLayer &Layer, const TKeyFrame &Frame);
    void storeKeyFramePanels(TLayer &Layer, TKeyFrame &Frame);
    void connectKeyFramePanels(const std::function<void()> &Debounce);
    // The range, unit and kind of a numeric box, read by its up and down keys and its typing.
    void describeBox(QLineEdit *Box, const TBoxRange &Range, bool Decimal);
    // Takes a described box's number into its range (the user left the box or pressed Enter).
    void clampBox(QLineEdit *Box);
    bool boxKeyPress(QLineEdit *Box, const QKeyEvent &Key);
    void stopLayerThumbnails();
    void refreshLayerThumbnails();
    TLayer *selectedLayer() const;
    // The selected layer's key frame waits for the preview to turn its placement into values.
    bool placementPending() const;
    // Loads the position and scale boxes from the placed key frame.
    void PlacementToBoxes();

    bool mShown = false;
    std::vector<QPointer<QTimer>> mEditTimers;
    bool mVideoHintHidden = false;
    int mCameraHintTag = 0;
    std::unique_ptr<TPreviewLayersHost> mThumbnailHost;
    friend class TLayersThumbnailHost;
};

// The one live editor, nullptr while none is open.
extern TFormEditor *FormEditor;
