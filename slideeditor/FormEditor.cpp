/*
 * Runs the slide editor's dialog: it builds the widgets, previews the current slide through a
 * render thread and carries changes between the slide and the controls. The constructor builds and
 * connects everything; formShow starts the render thread and formHide releases it, so code that
 * needs the preview checks RenderThread first. While the dialog is shown, TimerOpenGLTimer
 * restarts itself and copies the container's selection and the clock into the widgets. Several
 * members are flags that ask its next tick for a refresh. Saving ends in done(mrOk), while
 * cancelling passes through closeQuery.
 */
#include "slideeditor/FormEditor.h"

#include "core/AppLog.h"
#include "core/ProjectFile.h"
#include "core/ZelUtils.h"
#include "engine/RenderThread.h"
#include "engine/base/MyTimer.h"
#include "engine/base/Numbers.h"
#include "engine/gpu/GeometryContainer.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/PictureRoutines.h"
#include "layers/ShowAccess.h"
#include "project/LayerRoutines.h"
#include "project/SlideXML.h"
#include "slideeditor/EditorPictures.h"
#include "slideeditor/KeyFrameBrowser.h"
#include "slideeditor/KeyFrameRules.h"
#include "slideeditor/PreviewLayersThread.h"
#include "slideeditor/SlideEditorHost.h"
#include "slideeditor/SlideEditorRules.h"
#include "slideeditor/VideoLessons.h"
#include "slideeditor/textpages/AudioPage.h"
#include "widgets/PanelEngine3D.h"
#include "widgets/PositionControls.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

TFormEditor *FormEditor = nullptr;

namespace {

// The pages of PageControlLayers, one per layer kind the property pages fill.
const char *const kLayerPages[] = {
    "PageEmptyLayer", "PagePhoto",     "PageClipart",    "PageText",
    "Page3dText",     "PageAnimText",  "PageShape",      "PageVideo",
    "PageSnow",       "PageParticles", "PageLayerSlide", "PageLayerSunlight",
};

// One range serves twice: as the limits of an edit box, and as the clamp storeDurations applies,
// since the text can hold an out-of-range number while it is being typed.
struct TLengthRange {
    double Min, Max;
    double Clamp(double Value) const { return std::clamp(Value, Min, Max); }
};
// Seconds; both boxes step by half a second.
constexpr TLengthRange kSlideLengthRange{0.5, 99999}, kTransitionLengthRange{0.3, 999};

TsWzDecimalSpinEdit *lengthBox(const char *Name, const TLengthRange &Range) {
    auto *box = new TsWzDecimalSpinEdit;
    box->setObjectName(Name);
    box->SetMinValue(Range.Min);
    box->SetMaxValue(Range.Max);
    box->Increment = 0.5;
    return box;
}

} // namespace

TFormEditor::TFormEditor(TSlideEditorHost *aHost, TUserDialogs &Dialogs, QWidget *Parent)
    : QDialog(Parent), Host(aHost), UserDialogs(Dialogs) {
    FormEditor = this;
    setObjectName("FormEditor");
    setWindowTitle(QString::fromUtf8("Редактор слайда"));
    setMinimumSize(920, 727);
    // The order matters. connectCommands reaches the timers, tabs, track bar and length boxes that
    // buildWindow makes, and loadFormSettings sets the state of panels that must exist by then.
    // The history is bound last, once the slide's UseSnow flag is cleared.
    buildCommands();
    buildWindow();
    connectCommands();
    PropertyPages = MakePropertyPages(*this, Commands);
    fillAddMenu();
    bindCommandButtons();
    loadFormSettings();
    HistoryManager = std::make_unique<THistoryManager>(kSlideEditorContext);
    if (TSlide *slide = GetCurrentSlide()) {
        slide->UseSnow = false;
        HistoryManager->Bind(SlideContainer.get(), slide, this);
    }
}

TFormEditor::~TFormEditor() {
    // A dialog destroyed while still shown is shut down here: once this destructor is done, a hide
    // event no longer reaches this class's override. The widgets are still alive in this body,
    // because QDialog deletes its children later, so saveFormSettings can read them.
    if (mShown)
        formHide();
    stopLayerThumbnails();
    saveFormSettings();
    HistoryManager.reset();
    // Another editor may have set the global pointer since, so it is cleared only when it still
    // points here.
    if (FormEditor == this)
        FormEditor = nullptr;
}

TSlide *TFormEditor::GetCurrentSlide() const {
    return SlideContainer ? SlideContainer->getCurrentSlide() : nullptr;
}

QWidget *TFormEditor::LayerPage(const std::string &Name) const {
    // Looks the page up by the object name buildLeftPanel gave it from kLayerPages. An unknown
    // name gives null, so a caller has to use a name from that list.
    return PageControlLayers->findChild<QWidget *>(QString::fromStdString(Name));
}

void TFormEditor::buildWindow() {
    auto *root = new QVBoxLayout(this);
    auto *middle = new QHBoxLayout;
    // The key-frame page drives the strip and the bar under the preview: the player comes first.
    QWidget *player = buildPlayer();
    middle->addWidget(buildLeftPanel(), 0);
    middle->addWidget(player, 1);
    root->addLayout(middle, 1);
    root->addWidget(buildBottomButtons());
    buildAddMenu();
    buildEditMenus();

    // All five timers are single-shot, so a handler that wants another turn starts its timer again
    // and ticks do not pile up behind slow work. Starting a running timer also begins its wait
    // anew: each edit of a length pushes TimerHelper back, and the value is stored once 400 ms
    // pass without a change.
    TimerOpenGL = new QTimer(this);
    TimerOpenGL->setSingleShot(true);
    TimerOpenGL->setInterval(1);
    TimerUpdateKeyFrame = new QTimer(this);
    TimerUpdateKeyFrame->setSingleShot(true);
    TimerUpdateKeyFrame->setInterval(100);
    TimerHelper = new QTimer(this);
    TimerHelper->setSingleShot(true);
    TimerHelper->setInterval(400);
    TimerPlayPreview = new QTimer(this);
    TimerPlayPreview->setSingleShot(true);
    TimerPlayPreview->setInterval(500);
    TimerPreviewLayers = new QTimer(this);
    TimerPreviewLayers->setSingleShot(true);
    TimerPreviewLayers->setInterval(400);
}

QWidget *TFormEditor::buildLeftPanel() {
    PageControl = new QTabWidget(this);
    PageControl->setObjectName("PageControl");
    PageControl->setFixedWidth(340);

    PageSlide = new QWidget;
    PageSlide->setObjectName("PageSlide");
    auto *slideLayout = new QVBoxLayout(PageSlide);
    auto *lengths = new QHBoxLayout;
    EditDurationSlide = lengthBox("EditDurationSlide", kSlideLengthRange);
    EditDurationTransition = lengthBox("EditDurationTransition", kTransitionLengthRange);
    lengths->addWidget(new QLabel(QString::fromUtf8("Длительность:")));
    lengths->addWidget(EditDurationSlide);
    lengths->addWidget(new QLabel(QString::fromUtf8("Переход:")));
    lengths->addWidget(EditDurationTransition);
    slideLayout->addLayout(lengths);
    ListBoxLayers = new QListWidget;
    ListBoxLayers->setObjectName("ListBoxLayers");
    ListBoxLayers->setContextMenuPolicy(Qt::CustomContextMenu);
    slideLayout->addWidget(ListBoxLayers, 1);
    ButtonListLayersView = new QPushButton(QString::fromUtf8("Показать эскизы"));
    ButtonListLayersView->setObjectName("ButtonListLayersView");
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in one of the
    // length boxes could then press this one.
    ButtonListLayersView->setAutoDefault(false);
    ButtonSetVolume = new QPushButton(QString::fromUtf8("Установить громкость музыки"));
    ButtonSetVolume->setObjectName("ButtonSetVolume");
    ButtonSetVolume->setAutoDefault(false);
    auto *slideButtons = new QHBoxLayout;
    slideButtons->addWidget(ButtonSetVolume);
    slideButtons->addStretch(1);
    slideButtons->addWidget(ButtonListLayersView);
    slideLayout->addLayout(slideButtons);

    PageLayer = new QWidget;
    PageLayer->setObjectName("PageLayer");
    auto *layerLayout = new QVBoxLayout(PageLayer);
    PageControlLayers = new QStackedWidget;
    PageControlLayers->setObjectName("PageControlLayers");
    // Every page gets an empty vertical layout for its controls to be added to. The first entry,
    // PageEmptyLayer, is what the stack shows until another page is chosen.
    for (const char *name : kLayerPages) {
        auto *page = new QWidget;
        page->setObjectName(name);
        new QVBoxLayout(page);
        PageControlLayers->addWidget(page);
    }
    auto *empty = new QLabel(QString::fromUtf8("Выделите слой для изменения..."));
    empty->setWordWrap(true);
    LayerPage("PageEmptyLayer")->layout()->addWidget(empty);
    layerLayout->addWidget(PageControlLayers);

    PageAnimation = buildAnimationPage();
    PageAudio = new QWidget;
    PageAudio->setObjectName("PageAudio");
    new QVBoxLayout(PageAudio);

    PageControl->addTab(PageSlide, QString::fromUtf8("Слайд"));
    PageControl->addTab(PageLayer, QString::fromUtf8("Слой"));
    PageControl->addTab(PageAnimation, QString::fromUtf8("Анимация"));
    PageControl->addTab(PageAudio, QString::fromUtf8("Звуки"));
    return PageControl;
}

QWidget *TFormEditor::buildPlayer() {
    auto *panel = new QWidget(this);
    panel->setObjectName("PanelEditorClient");
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);

    PanelPlayerTop = new QWidget;
    PanelPlayerTop->setObjectName("PanelPlayerTop");
    auto *top = new QHBoxLayout(PanelPlayerTop);
    top->setContentsMargins(0, 0, 0, 0);
    auto button = [&](QToolButton *&target, const char *name, const char *caption) {
        // The reference to the member pointer lets one helper both create the button and store it,
        // so each member is set before later code uses it.
        target = new QToolButton;
        target->setObjectName(name);
        target->setText(QString::fromUtf8(caption));
        target->setToolButtonStyle(Qt::ToolButtonTextOnly);
        top->addWidget(target);
    };
    button(ButtonCameraMode, "ButtonCameraMode", "Управление камерой");
    button(ButtonAddLayer, "ButtonAddLayer", "Добавить слой");
    button(ButtonSnowMode, "ButtonSnowMode", "Эффекты слайда");
    // The mode buttons keep their pictures when the bar is too narrow for captions.
    for (QToolButton *mode : {ButtonCameraMode, ButtonAddLayer, ButtonSnowMode}) {
        mode->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        mode->setIconSize(QSize(24, 24));
    }
    ButtonCameraMode->setIcon(EditorPictures::CameraMode());
    ButtonAddLayer->setIcon(EditorPictures::AddLayer());
    ButtonSnowMode->setIcon(EditorPictures::SnowMode());
    // The smaller commands show a sign; their names are their hints.
    auto small = [&](QToolButton *&target, const char *name, const char *sign, const char *hint) {
        button(target, name, sign);
        target->setToolTip(QString::fromUtf8(hint));
    };
    small(ButtonMoveTop, "ButtonMoveTop", "▲", "Переместить выше");
    small(ButtonMoveBottom, "ButtonMoveBottom", "▼", "Переместить ниже");
    small(ButtonCut, "ButtonCut", "✂", "Вырезать");
    small(ButtonCopy, "ButtonCopy", "❐", "Копировать");
    small(ButtonPaste, "ButtonPaste", "⇲", "Вставить");
    small(ButtonDelete, "ButtonDelete", "✕", "Удалить");
    small(ButtonAlign, "ButtonAlign", "≡", "Выровнять");
    small(ButtonUndo, "ButtonUndo", "↶", "Отменить");
    small(ButtonRedo, "ButtonRedo", "↷", "Повторить");
    top->addStretch(1);
    layout->addWidget(PanelPlayerTop);

    // A hint's text wraps beside its buttons instead of running under them in a narrow window.
    auto hintPanel = [&layout](const char *name, QLabel *&text, const char *label,
                               const char *caption) {
        auto *hint = new QWidget;
        hint->setObjectName(name);
        auto *row = new QHBoxLayout(hint);
        row->setContentsMargins(0, 0, 0, 0);
        text = new QLabel(QString::fromUtf8(caption));
        text->setObjectName(label);
        text->setWordWrap(true);
        row->addWidget(text, 1);
        layout->addWidget(hint);
        return hint;
    };
    PanelHintCamera = hintPanel("PanelHintCamera", LabelHintCamera, "LabelHintCamera",
                                "Управление камерой служит для анимации всего слайда со слоями.");
    PanelHintCamera->hide();
    PanelVideo = hintPanel("PanelVideo", LabelVideo, "LabelVideo",
                           "Посмотрите обучающее видео по созданию анимации для своих фото...");
    // Each hint leads to its video lesson and has its close box; a closed hint stays closed in
    // later editors.
    auto buttons = [this](QWidget *hint, const char *lesson, void (TFormEditor::*open)(),
                          const char *close, std::function<void()> closed) {
        // The cast relies on hintPanel, which gives every hint a QHBoxLayout; a hint built in
        // another way must keep that layout type.
        auto *row = static_cast<QHBoxLayout *>(hint->layout());
        auto *watch = new QPushButton(QString::fromUtf8("Посмотреть видеоурок"));
        watch->setObjectName(lesson);
        row->addWidget(watch, 0, Qt::AlignVCenter);
        ShowWhenLessonsLink(*watch);
        connect(watch, &QPushButton::clicked, this, open);
        auto *button = new QToolButton;
        button->setObjectName(close);
        button->setText(QString::fromUtf8("✕"));
        button->setToolTip(QString::fromUtf8("Закрыть"));
        button->setAutoRaise(true);
        row->addWidget(button, 0, Qt::AlignVCenter);
        // Closing sets the hint's member as well as hiding the panel. The member is what
        // saveFormSettings writes, and for the video hint it also stops SetOnlyPreviewMode from
        // showing the panel again.
        connect(button, &QToolButton::clicked, this, [hint, closed] {
            closed();
            hint->hide();
        });
    };
    buttons(PanelHintCamera, "ButtonVideoCamera", &TFormEditor::ButtonVideoCameraClick,
            "ButtonHintCameraClose", [this] { mCameraHintTag = 1; });
    buttons(PanelVideo, "ButtonVideo", &TFormEditor::ButtonVideoClick, "ButtonVideoClose",
            [this] { mVideoHintHidden = true; });
    // A click on the text goes to the label and not first to the panel around it, so the filter
    // watches both.
    PanelVideo->installEventFilter(this);
    LabelVideo->installEventFilter(this);

    PanelPlayer = new TPanelEngine3D;
    PanelPlayer->setObjectName("PanelPlayer");
    PanelPlayer->setMinimumSize(320, 180);
    // Without tracking, the widget would get mouse moves only while a button is held down.
    PanelPlayer->setMouseTracking(true);
    PanelPlayer->setFocusPolicy(Qt::StrongFocus);
    PanelPlayer->installEventFilter(this);
    PanelPlayer->OnKeyDown = [this](TPanelEngine3D *, int key, Qt::KeyboardModifiers) {
        PanelPlayerKeyDown(key);
    };
    layout->addWidget(PanelPlayer, 1);

    PanelPlayerBottom = new QWidget;
    PanelPlayerBottom->setObjectName("PanelPlayerBottom");
    auto *bottom = new QGridLayout(PanelPlayerBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    ButtonPlay = new QToolButton;
    ButtonPlay->setObjectName("ButtonPlay");
    ButtonPlay->setText(QString::fromUtf8("▶"));
    ButtonPlay->setCheckable(true);
    ButtonStop = new QToolButton;
    ButtonStop->setObjectName("ButtonStop");
    ButtonStop->setText(QString::fromUtf8("■"));
    TrackBar = new TPosbar;
    TrackBar->setObjectName("TrackBar");
    TrackBar->SetMin(0);
    // The bar counts in its own units from 0 to BarMax, not in time. applyBarPosition and
    // TimerOpenGLTimer convert with the slide's length, so a changed length needs no new range
    // here.
    TrackBar->SetMax(BarMax);
    StylePlayerPositionBar(*TrackBar);
    TrackBar->setMinimumHeight(16);
    LabelTime1 = new QLabel("00:00.000");
    LabelTime1->setObjectName("LabelTime1");
    LabelTime2 = new QLabel("00:00.000");
    LabelTime2->setObjectName("LabelTime2");
    KeyFrameBrowser = new TKeyFrameBrowser;
    KeyFrameBrowser->setObjectName("KeyFrameBrowser");
    // The ruler's labels above its ticks, the markers under the track.
    KeyFrameBrowser->setMinimumHeight(64);
    KeyFrameBrowser->SetImageKeyFrame(EditorPictures::KeyFrameMarker());
    KeyFrameBrowser->SetSlideShow(SlideContainer.get());
    bottom->addWidget(ButtonPlay, 0, 0);
    bottom->addWidget(ButtonStop, 0, 1);
    bottom->addWidget(TrackBar, 0, 2);
    bottom->addWidget(LabelTime1, 0, 3);
    bottom->addWidget(LabelTime2, 0, 4);
    auto smallButton = [](QToolButton *&target, const char *name, const char *sign,
                          const char *hint) {
        target = new QToolButton;
        target->setObjectName(name);
        target->setText(QString::fromUtf8(sign));
        target->setToolTip(QString::fromUtf8(hint));
    };
    smallButton(ButtonAddKeyFrameSmall, "ButtonAddKeyFrameSmall", "+", "Добавить ключевой кадр");
    smallButton(ButtonDelKeyFrameSmall, "ButtonDelKeyFrameSmall", "−", "Удалить ключевой кадр");
    smallButton(ButtonEditKeyFrameSmall, "ButtonEditKeyFrameSmall", "✎", "Изменить ключевой кадр");
    PanelKeyFrameButtons = new QWidget;
    PanelKeyFrameButtons->setObjectName("PanelKeyFrameButtons");
    auto *smallButtons = new QVBoxLayout(PanelKeyFrameButtons);
    smallButtons->setContentsMargins(0, 0, 0, 0);
    smallButtons->setSpacing(0);
    for (QToolButton *b : {ButtonAddKeyFrameSmall, ButtonDelKeyFrameSmall, ButtonEditKeyFrameSmall})
        smallButtons->addWidget(b);
    // The strip fills row 1 under the first five columns, while the key-frame buttons take column
    // 5 across both rows. Column 2, the track bar's, gets the spare width, so the buttons and time
    // labels keep their size.
    bottom->addWidget(KeyFrameBrowser, 1, 0, 1, 5);
    bottom->addWidget(PanelKeyFrameButtons, 0, 5, 2, 1);
    bottom->setColumnStretch(2, 1);
    layout->addWidget(PanelPlayerBottom);
    return panel;
}

QWidget *TFormEditor::buildBottomButtons() {
    auto *panel = new QWidget(this);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto button = [&](QPushButton *&target, const char *name, const char *caption) {
        target = new QPushButton(QString::fromUtf8(caption));
        target->setObjectName(name);
        target->setAutoDefault(false);
        layout->addWidget(target);
    };
    button(ButtonSaveFrame, "ButtonSaveFrame", "Сохранить стоп-кадр");
    button(ButtonAddTemplate, "ButtonAddTemplate", "Добавить в шаблоны");
    layout->addStretch(1);
    button(ButtonAddToShow, "ButtonAddToShow", "Добавить в слайд-шоу");
    button(ButtonSave, "ButtonSave", "Сохранить");
    button(ButtonCancel, "ButtonCancel", "Отмена");
    // Stays hidden until SetOnlyPreviewMode(true) shows it in place of the save button.
    ButtonAddToShow->hide();
    return panel;
}

void TFormEditor::connectCommands() {
    connect(TimerOpenGL, &QTimer::timeout, this, [this] { TimerOpenGLTimer(); });
    connect(TimerUpdateKeyFrame, &QTimer::timeout, this, [this] {
        ComponentsToKeyFrame();
        KeyFrameToComponents();
    });
    connect(TimerHelper, &QTimer::timeout, this, [this] { storeDurations(); });
    connect(TimerPreviewLayers, &QTimer::timeout, this, [this] {
        if (!PreviewLayersThread)
            return;
        // The thumbnails wait until the preview has loaded everything; until then the timer starts
        // itself again and asks every 400 ms. Without a thread object the waiting ends.
        if (RenderThread && RenderThread->wasAllLoaded())
            PreviewLayersThread->Start();
        else
            TimerPreviewLayers->start();
    });
    connect(TimerPlayPreview, &QTimer::timeout, this, [this] {
        TSlide *slide = GetCurrentSlide();
        // Camera mode is switched on before playing when the slide has a camera layer, that is,
        // when FoundCameraLayer gives an index of 0 or more. Playback itself waits for the preview
        // to load, with a new try every 500 ms.
        if (slide && slide->FoundCameraLayer() >= 0 && !slide->UseCamera)
            SetCameraMode(true);
        if (RenderThread && RenderThread->wasAllLoaded())
            ButtonPlayClick();
        else
            TimerPlayPreview->start();
    });
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { PausePlaying(); });
    // A drag has three steps. Its start notes whether the preview was playing and pauses it,
    // because applyBarPosition does nothing during playback. Each move then sets the clock and
    // draws a frame, and the end resumes playing if the note says so.
    TrackBar->OnChangePosBegin = [this](TPosbar *, TMovingState, int64_t) {
        PlayOnTrackBar = IsPlaying();
        PausePlaying();
    };
    TrackBar->OnChangePosMoving = [this](TPosbar *, TMovingState, int64_t) { applyBarPosition(); };
    TrackBar->OnChangePosEnd = [this](TPosbar *, TMovingState, int64_t) {
        applyBarPosition();
        if (PlayOnTrackBar)
            ButtonPlayClick();
    };
    auto durationEdited = [this] {
        // UpdatingKeyFrame is set while code fills the boxes, so that a text set by formShow is
        // not taken for an edit. The "tag" property marks a pending edit, and storeDurations
        // ignores a tick without it.
        if (!UpdatingKeyFrame) {
            TimerHelper->setProperty("tag", 1);
            TimerHelper->start();
        }
    };
    // Typed or stepped with the arrows: both change the text.
    connect(EditDurationSlide, &QLineEdit::textChanged, this, durationEdited);
    connect(EditDurationTransition, &QLineEdit::textChanged, this, durationEdited);
}

void TFormEditor::recordStep() { HistoryManager->AddRecord(); }

void TFormEditor::storeDurations() {
    if (TimerHelper->property("tag").toInt() != 1)
        return;
    // The mark is cleared first, so one burst of typing is stored once, as one history step.
    TimerHelper->setProperty("tag", 0);
    TSlide *slide = GetCurrentSlide();
    if (!slide)
        return;
    // The step is recorded before the lengths change, so that the history holds the state before
    // the edit.
    recordStep();
    // A value outside the range is pulled to its nearest end: 0.1 becomes 0.5 for the slide and
    // 0.3 for the transition.
    const double length = kSlideLengthRange.Clamp(
        GetDecimalBox(EditDurationSlide->text().toStdString(), slide->mTimeLength));
    const double transition = kTransitionLengthRange.Clamp(
        GetDecimalBox(EditDurationTransition->text().toStdString(), slide->mAnimationLength));
    SlideContainer->SetSlideLengths(*slide, length, transition);
    UpdateKeyFrameBrowser();
    IsModified = true;
}

void TFormEditor::SetTemplateMode(const std::string &Name, bool Transition) {
    IsEditTemplateMode = true;
    IsTransitionTemplate = Transition;
    TemplateName = Name;
    // The version fields are emptied first, so a new template, or one whose file cannot be opened,
    // does not keep values from an earlier call.
    TemplateAppVer.clear();
    TemplateAppDate.clear();
    ButtonAddTemplate->hide();
    PageControl->setTabVisible(PageControl->indexOf(PageAudio), false);
    ButtonSetVolume->hide();
    setWindowTitle(QString::fromUtf8(Transition ? "Конструктор переходов" : "Редактор заставок"));
    QString trimmed = QString::fromStdString(Name).trimmed();
    // Name may also be blank or name something that is not a file, and then nothing is read. A
    // file that exists but fails to load is logged and the editor opens all the same, with
    // whatever fields were read before the failure.
    if (!trimmed.isEmpty() && std::filesystem::is_regular_file(trimmed.toStdString())) {
        try {
            TProjectFile file;
            TElementDocXML *root = OpenDocumentRoot(file, trimmed.toStdString());
            TemplateAppVer = file.ReadString(root, "MinAppVer", "");
            TemplateAppDate = file.ReadString(root, "MinAppDate", "");
        } catch (const std::exception &error) {
            AppLog().LogW(std::string("Template version not read: ") + error.what());
        }
    }
    LabelVideo->setText(QString::fromUtf8(
        Transition ? "Посмотрите обучающее видео по созданию своих переходов для слайд-шоу..."
                   : "Посмотрите обучающее видео по созданию анимации для своих фото..."));
}

// Turns the editor into a plain viewer or back. The closed-hint flag is combined with the mode, so
// leaving the preview does not bring back a hint the user has closed.
void TFormEditor::SetOnlyPreviewMode(bool PreviewMode) {
    OnlyPreviewMode = PreviewMode;
    PanelPlayerTop->setVisible(!PreviewMode);
    PageControl->setVisible(!PreviewMode);
    ButtonSave->setVisible(!PreviewMode);
    PanelKeyFrameButtons->setVisible(!PreviewMode);
    LabelKeyFrames->setVisible(!PreviewMode);
    PanelVideo->setVisible(!PreviewMode && !mVideoHintHidden);
    ButtonAddToShow->setVisible(PreviewMode);
    KeyFrameBrowser->SetShowKeyFrames(!PreviewMode);
    ButtonCancel->setText(QString::fromUtf8(PreviewMode ? "Закрыть" : "Отмена"));
    setWindowTitle(QString::fromUtf8(PreviewMode ? "Просмотр" : "Редактор слайда"));
    if (PreviewMode) {
        // The normal state comes first, since a maximized window would not take the small size
        // that follows.
        setWindowState(Qt::WindowNoState);
        resize(minimumSize());
    }
}

void TFormEditor::loadFormSettings() {
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->size() : QSize(1280, 1024);
    int w = 0, h = 0;
    DefaultEditorSize(size.width(), size.height(), w, h);
    // The default size is set before the saved settings are looked at. It therefore remains the
    // normal size when the window opens maximized, and it is what the user gets when only one of
    // the saved width and height is present.
    resize(std::max(w, minimumWidth()), std::max(h, minimumHeight()));
    const TEditorSettings s = LoadEditorSettings(size.height());
    if (s.WindowState == 2)
        setWindowState(Qt::WindowMaximized);
    else if (s.Width && s.Height)
        resize(*s.Width, *s.Height);
    mVideoHintHidden = s.VideoHintHidden;
    PanelVideo->setVisible(!mVideoHintHidden);
    mCameraHintTag = s.CameraHintTag;
    ListBoxLayers->setProperty("tag", s.LayersView);
    PanelKeyFramesList->setVisible(s.KeyFramePanel);
}

void TFormEditor::saveFormSettings() {
    // Preview mode shrinks the window and hides panels, so storing its state would overwrite the
    // user's layout of the full editor.
    if (OnlyPreviewMode)
        return;
    TEditorSettings s;
    s.WindowState = isMaximized() ? 2 : 0;
    s.Width = width();
    s.Height = height();
    // isHidden tells whether the panel itself was hidden. isVisible would also be false whenever
    // the dialog is off screen, as it may be when the destructor calls this, and the panel would
    // be stored as closed.
    s.KeyFramePanel = !PanelKeyFramesList->isHidden();
    s.VideoHintHidden = mVideoHintHidden || PanelVideo->isHidden();
    s.CameraHintTag = mCameraHintTag;
    s.LayersView = ListBoxLayers->property("tag").toInt();
    SaveEditorSettings(s);
}

void TFormEditor::showEvent(QShowEvent *Event) {
    QDialog::showEvent(Event);
    // The window system also sends show events, for instance when a minimized window comes back;
    // mShown keeps the preview from being started again then.
    if (!mShown)
        formShow();
}

void TFormEditor::hideEvent(QHideEvent *Event) {
    QDialog::hideEvent(Event);
    // A spontaneous hide comes from the window system, as when the window is minimized. The
    // preview stays up for that and is torn down when the program hides the dialog.
    if (mShown && !Event->spontaneous())
        formHide();
}

void TFormEditor::formShow() {
    if (RenderThread)
        return;
    mShown = true;
    mRestore = true;
    MyTimers[kSlideEditorContext].Stop();
    // The thread is set up fully before Start: context, native window, clear colour and load
    // timeout, with the context's textures and geometry allowed to bind. It stays in a local
    // pointer until Start succeeds, so a non-null RenderThread means a thread that did start.
    auto thread = std::make_unique<TRenderThread>(false);
    thread->setGpuNum(kSlideEditorContext);
    thread->SetHwnd(PanelPlayer->NativeWindow());
    const QColor back = palette().color(QPalette::Window);
    // The preview's ground matches the dialog's: each colour part is scaled from 0...255 to 0...1,
    // so 51 becomes 0.2.
    thread->setClearColor(
        {float(back.red() / 255.0), float(back.green() / 255.0), float(back.blue() / 255.0)});
    thread->setLoadTimeout(5);
    TextureContainerGroups[kSlideEditorContext].canBind();
    GeometryContainers[kSlideEditorContext].CanBind();
    try {
        thread->Start();
    } catch (const std::exception &error) {
        Host->Ask(std::string("Не удалось запустить просмотр слайда: ") + error.what(),
                  TMsgFlags::IconError);
        // After a failed start the dialog stays open without a preview. mShown is already true, so
        // hiding it still runs formHide, which skips the release of resources but hands rendering
        // back to the host.
        return;
    }
    RenderThread = std::move(thread);
    SlideContainer->setSelectedLayer(-1);
    RenderThread->Resize(PanelPlayer->width(), PanelPlayer->height());
    RenderThread->renderOneFrameAndStop();
    mSelectedLayer = -1;
    // These two flags make the TimerOpenGLTimer call below rebuild the layer list and show the
    // selection, even though the selected index, -1, has not changed.
    mSelectedUpdate = 1;
    mWasCreate = 1;
    TSlide *slide = GetCurrentSlide();
    if (slide) {
        // Setting the texts fires textChanged; the flag keeps that from starting the timer that
        // stores edited lengths.
        UpdatingKeyFrame = true;
        EditDurationSlide->setText(QString::number(slide->mTimeLength));
        EditDurationTransition->setText(QString::number(slide->mAnimationLength));
        UpdatingKeyFrame = false;
        // The editor's clock runs in seconds of the whole show, so the slide starts at mBeginTime
        // and not at 0.
        MyTimers[kSlideEditorContext].SetTime(slide->mBeginTime);
    }
    TimerOpenGLTimer();
    UpdateKeyFrameBrowser();
    ApplyEditorMode(true);
    // Cleared after the widgets are filled, so that opening a slide does not count as changing it
    // and closeQuery does not ask about it.
    IsModified = false;
    ApplyLayersView();
    if (OnlyPreviewMode)
        TimerPlayPreview->start();
}

void TFormEditor::formHide() {
    mShown = false;
    // Thumbnails and these three timers stop first, so that no tick of theirs starts work on a
    // render thread that is going away.
    stopLayerThumbnails();
    TimerOpenGL->stop();
    TimerPlayPreview->stop();
    TimerUpdateKeyFrame->stop();
    TSlide *slide = GetCurrentSlide();
    if (RenderThread) {
        // The editor's videos, geometry, slide resources and textures are released while the
        // render thread still exists. Next the player's context may bind and the slide may
        // allocate there, and only then is the thread closed. The slide is touched under LockShow
        // because the thread is still there to share it.
        TTextureContainerGroup &textures = TextureContainerGroups[kSlideEditorContext];
        (void)textures.releaseAllVideo();
        (void)GeometryContainers[kSlideEditorContext].Release();
        if (slide) {
            auto lock = LockShow(SlideContainer.get());
            slide->ReleaseResources(kSlideEditorContext);
        }
        (void)textures.ReleaseAll();
        TextureContainerGroups[kPlayerContext].canBind();
        if (slide) {
            auto lock = LockShow(SlideContainer.get());
            slide->CanAlocateResources(kPlayerContext);
        }
        RenderThread->Close();
        RenderThread.reset();
        // With the thread gone, the editor's context is allowed to bind again, ready for the next
        // time the dialog is shown.
        textures.canBind();
        GeometryContainers[kSlideEditorContext].CanBind();
    }
    // mRestore is true from formShow on and turned off by ButtonSaveClick, so the host is told to
    // restore when the editor closes without a save, but not after a mere preview.
    Host->StartRender(mRestore && !OnlyPreviewMode);
    MyTimers[kSlideEditorContext].Stop();
}

bool TFormEditor::IsPlaying() const {
    // The clock is the one record of whether the preview plays; without a render thread the answer
    // is no, whatever the clock says.
    return RenderThread && !MyTimers[kSlideEditorContext].isPause();
}

void TFormEditor::PauseAudioPreview() {
    for (const auto &page : PropertyPages)
        if (auto *audio = dynamic_cast<TAudioPage *>(page.get()))
            audio->PauseAudioPreview();
}

void TFormEditor::PausePlaying() {
    PauseAudioPreview();
    // ButtonPlayClick is a toggle, so calling it unchecked would start a preview that was standing
    // still.
    if (IsPlaying())
        ButtonPlayClick();
}

// Starts or pauses the preview, depending on the clock. Other methods call it without a sender,
// which sets their pauses apart from a press of the play button itself.
void TFormEditor::ButtonPlayClick(QObject *Sender) {
    PauseAudioPreview();
    if (!RenderThread)
        return;
    TMyTimer &clock = MyTimers[kSlideEditorContext];
    TSlide *slide = GetCurrentSlide();
    if (!slide)
        return;
    if (!IsPlaying()) {
        // At the end of the bar, playing starts over from the slide's beginning; anywhere else it
        // goes on from the current time.
        if (TrackBar->Position() >= TrackBar->Max())
            clock.SetTime(slide->mBeginTime);
        SlideContainer->setSelectedLayer(-1);
        {
            // The layer timings are brought up to date under the lock before playback, and the
            // lock is dropped before the music and the render thread start.
            auto lock = LockShow(SlideContainer.get());
            UpdateLayerTimings(SlideContainer.get());
        }
        // The clock holds seconds and the music takes milliseconds: 12.5 becomes 12500. The clock
        // itself starts last, after the music and the render thread.
        if (!OnlyPreviewMode)
            Host->PlayMusic(Round64(clock.Get() * 1000));
        RenderThread->Play();
        clock.Play();
    } else {
        {
            auto lock = LockShow(SlideContainer.get());
            Host->PauseMusic();
            clock.Pause();
            RenderThread->renderOneFrameAndStop();
        }
        // Starting cleared the selection. When the user pauses with the button in camera mode, the
        // camera layer is selected again; pauses made by code leave the selection alone.
        if (Sender == ButtonPlay && slide->UseCamera) {
            SlideContainer->setSelectedLayer(slide->FoundCameraLayer());
            mSelectedUpdate = 1;
        }
    }
}

void TFormEditor::ButtonStopClick() {
    // The pause has to come first: applyBarPosition returns at once while the preview plays, and
    // the clock would not go back to the start.
    PausePlaying();
    TrackBar->SetPosition(0);
    applyBarPosition();
}

void TFormEditor::applyBarPosition() {
    TSlide *slide = GetCurrentSlide();
    if (!slide || IsPlaying() || !RenderThread)
        return;
    // The bar's position becomes a share of the slide: halfway along a slide of 8 seconds that
    // begins at 20, the clock is set to 24. The preview then draws that one frame and stops.
    const double fraction =
        double(TrackBar->Position() - TrackBar->Min()) / double(TrackBar->Max() - TrackBar->Min());
    MyTimers[kSlideEditorContext].SetTime(slide->mTimeLength * fraction + slide->mBeginTime);
    RenderThread->renderOneFrameAndStop();
}

void TFormEditor::ButtonUndoClick() {
    // Painting is off while the step is put back, so the widgets do not show states in between.
    // Focus then goes to the preview, where the editor's keys are handled.
    setUpdatesEnabled(false);
    HistoryManager->Undo();
    setUpdatesEnabled(true);
    UpdateButtons();
    PanelPlayer->setFocus();
}

void TFormEditor::ButtonRedoClick() {
    setUpdatesEnabled(false);
    HistoryManager->Redo();
    setUpdatesEnabled(true);
    UpdateButtons();
    PanelPlayer->setFocus();
}

void TFormEditor::TimerOpenGLTimer() {
    // Leaving without a restart ends the tick cycle; formShow begins it again once there is a
    // thread.
    if (!RenderThread)
        return;
    TimerOpenGL->stop();
    ++TickCounter;
    TSlide *slide = GetCurrentSlide();
    if (slide) {
        // The list is rebuilt before the selection is looked at, so that showSelectedLayer runs
        // after the rows are up to date.
        if (SlideContainer->wasAddOrDeleteLayer() || mWasCreate == 1) {
            rebuildLayerList();
            mWasCreate = 0;
        }
        const int selected = SlideContainer->getSelectedLayer();
        // The layer selected in the container is compared with the one last shown, so the pages
        // are refilled on a change. mSelectedUpdate forces it when the index is the same but what
        // is shown has to be renewed.
        if (selected != mSelectedLayer || mSelectedUpdate == 1) {
            mSelectedUpdate = 0;
            showSelectedLayer(selected);
        }
        // A new layer is placed by the preview's next frame: its boxes follow once it is placed,
        // or they show the default scale and the next store would put it back.
        if (mPlacementPending && !placementPending())
            PlacementToBoxes();
        const double t = MyTimers[kSlideEditorContext].Get() - slide->mBeginTime;
        const bool hours = slide->mTimeLength > 3600;
        LabelTime1->setText(
            QString::fromStdString(MsToTimeStr(Round64(t * 1000), true, hours, true)));
        LabelTime2->setText(QString::fromStdString(
            MsToTimeStr(Round64(slide->mTimeLength * 1000), true, hours, true)));
        ButtonPlay->setChecked(IsPlaying());
        if (IsPlaying() && slide->mTimeLength > 0) {
            // The reverse of applyBarPosition: 2 seconds into a slide of 8 puts the bar at a
            // quarter of its range. The length was checked above, so there is no division by zero.
            TrackBar->SetPosition(
                Round64(t * double(TrackBar->Max() - TrackBar->Min()) / slide->mTimeLength) +
                TrackBar->Min());
            if (t > slide->mTimeLength) {
                // Past the end this call pauses the preview. It must precede applyBarPosition,
                // which does nothing during playback.
                ButtonPlayClick();
                applyBarPosition();
            }
        }
    }
    // Every fifth tick does the slower work. A stopped preview is redrawn then, so edits show
    // without a call from each place that makes them, but not while a mouse button is held in the
    // preview.
    if (TickCounter > 4) {
        TickCounter = 0;
        if (RenderThread->isStopped() && !mWasMouseDown)
            RenderThread->renderOneFrameAndStop();
        UpdateButtons();
        refreshLayerCaptions();
    }
    TimerOpenGL->setInterval(1);
    TimerOpenGL->start();
}

void TFormEditor::resizeEvent(QResizeEvent *Event) {
    QDialog::resizeEvent(Event);
    layoutTopBar();
}

void TFormEditor::layoutTopBar() {
    const TTopBarLayout layout = TopBarLayout(PanelPlayerTop->width());
    auto apply = [](QToolButton *button, const TTopBarButton &how, const char *caption) {
        // A button too narrow for its caption shows it as a hint instead, so the name can still be
        // found. The captions of the two mode buttons name what the next press does, so this has
        // to run again when the mode changes, not just on a resize.
        button->setText(how.Caption ? QString::fromUtf8(caption) : QString());
        button->setToolTip(how.Caption ? QString() : QString::fromUtf8(caption));
        button->setFixedWidth(how.Width);
    };
    TSlide *slide = GetCurrentSlide();
    const bool camera = slide && slide->UseCamera;
    apply(ButtonCameraMode, layout.CameraMode, camera ? "Управление слоями" : "Управление камерой");
    ButtonCameraMode->setIcon(camera ? EditorPictures::LayersMode() : EditorPictures::CameraMode());
    apply(ButtonSnowMode, layout.SnowMode,
          slide && slide->UseSnow ? "Управление слоями" : "Эффекты слайда");
    apply(ButtonAddLayer, layout.AddLayer, "Добавить слой");
}

void TFormEditor::reject() {
    // Cancelling passes through here, the Escape key included, so closeQuery can keep the dialog
    // open.
    if (closeQuery(mrCancel))
        done(mrCancel);
}

void TFormEditor::closeEvent(QCloseEvent *Event) {
    // The close request itself is refused: the window goes away through done, with a result, and
    // only once closeQuery agrees.
    Event->ignore();
    if (isVisible())
        reject();
}

bool TFormEditor::closeQuery(int Result) {
    PausePlaying();
    PanelPlayer->setFocus();
    // The question comes up only when a changed slide would be dropped: a preview, an untouched
    // slide or a result other than mrCancel closes without it.
    if (OnlyPreviewMode || !IsModified || Result != mrCancel)
        return true;
    switch (Host->Ask(CloseQuestion(IsEditTemplateMode, IsTransitionTemplate),
                      TMsgFlags::YesNoCancelQuestion)) {
    case 6:
        ButtonSaveClick();
        // False is right after a failed or abandoned save too, since the editor should then stay
        // open.
        return false; // a successful save closed the window already
    case 7:
        return true;
    default:
        return false;
    }
}

void TFormEditor::ButtonSaveClick() {
    TSlide *slide = GetCurrentSlide();
    // A playing preview goes back to the start, so the picture is taken there; a paused one keeps
    // the frame the user chose. Waiting for the frame below makes sure it is drawn before
    // saveFrame reads it.
    if (IsPlaying())
        ButtonStopClick();
    QApplication::processEvents();
    if (RenderThread)
        RenderThread->renderOneFrameAndWait();
    TTemplateName name{TemplateName, TemplateAppVer, TemplateAppDate};
    if (IsEditTemplateMode) {
        if (!TemplateName.empty()) {
            const std::filesystem::path path(TemplateName);
            // A name that exists on disk is kept as it is. Otherwise the template is named after
            // the folder that holds it: "Mine/Sea/slide.xml" gives "Sea".
            name.Name = std::filesystem::exists(path) ? TemplateName
                                                      : path.parent_path().filename().string();
        } else {
            auto chosen = Host->AskTemplateName(
                [this](const std::string &text) { return CheckSaveTemplate(text); });
            // Backing out of the name question returns before anything has changed, so the editor
            // carries on as it was.
            if (!chosen)
                return;
            name = *chosen;
        }
    }
    // formHide reads mRestore once done hides the dialog, so it has to be off before then. The old
    // value is kept for the failure below, where the editor stays open and a later cancel must
    // still restore.
    const bool keepRestore = mRestore;
    mRestore = false;
    if (slide)
        slide->mIsEffectApply = slide->mIsEffectApply && !IsModified;
    SlideContainer->setSelectedLayer(-1);
    if (slide && SlideContainer->IndexOf(slide) >= 0) {
        TBitmap32 picture;
        if (RenderThread)
            RenderThread->saveFrame(picture);
        slide->UseCamera = false;
        if (IsEditTemplateMode) {
            // A template needs its picture: an empty read-back or a failed write keeps the editor.
            TBitmap32 preview;
            bool written = false;
            if (picture.Width() > 0) {
                // The large picture is cut down first and the small preview is then made from it,
                // since both go into the template.
                ResizeBitmap32(&picture, 800, 800, true);
                preview = picture;
                ResizeBitmap32(&preview, 154, 88, true);
                slide->PreviewBitmap32 = preview;
                written = Host->SaveAsTemplate({kSlideEditorContext, slide, name.Name,
                                                IsTransitionTemplate, &picture, name.AppVer,
                                                name.AppDate});
            }
            if (!written) {
                mRestore = keepRestore;
                Host->Ask("Не удалось сохранить шаблон.", TMsgFlags::IconError);
                return;
            }
        } else if (picture.Width() > 0) {
            // For an ordinary slide the picture is optional: when none could be read, the slide
            // keeps its earlier preview and is still saved.
            ResizeBitmap32(&picture, 154, 88, true);
            slide->PreviewBitmap32 = picture;
        }
    }
    done(mrOk);
}

bool TFormEditor::CheckSaveTemplate(const std::string &Text) {
    const std::string error =
        TemplateNameError(Text, Host->IsFoundTemplate(Text, IsTransitionTemplate));
    // An empty text means the name is accepted. Both template commands pass this check to the name
    // dialog, so a rejected name is explained while that dialog is still asking.
    if (error.empty())
        return true;
    Host->Ask(error, TMsgFlags::IconInformation);
    return false;
}

void TFormEditor::ButtonAddTemplateClick() {
    PausePlaying();
    if (RenderThread)
        RenderThread->renderOneFrameAndWait();
    auto chosen =
        Host->AskTemplateName([this](const std::string &text) { return CheckSaveTemplate(text); });
    if (!chosen)
        return;
    TSlide *slide = GetCurrentSlide();
    SlideContainer->setSelectedLayer(-1);
    TBitmap32 picture;
    // The order of the tests matters: saveFrame is called only when there is a slide and a thread.
    // Unlike ButtonSaveClick, this command leaves the editor open whether it works or not.
    if (!slide || !RenderThread || !RenderThread->saveFrame(picture) || picture.Width() == 0) {
        Host->Ask("Не удалось сохранить шаблон.", TMsgFlags::IconError);
        return;
    }
    TBitmap32 preview;
    // Copied before either is resized, so both sizes are made from the full frame.
    preview = picture;
    ResizeBitmap32(&picture, 800, 800, true);
    ResizeBitmap32(&preview, 200, 80, true);
    picture.ResetAlpha();
    preview.ResetAlpha();
    slide->PreviewBitmap32 = preview;
    if (Host->SaveAsTemplate({kSlideEditorContext, slide, chosen->Name, false, &picture,
                              chosen->AppVer, chosen->AppDate}))
        Host->ShowUserTemplates();
}

void TFormEditor::ButtonSaveFrameClick() {
    PausePlaying();
    Host->StartSaveFrame(RenderThread.get(), LabelTime1->text().toStdString());
}

// The history gets the time in track-bar units and the open tab's index; FinishRestore takes the
// same two values back.
int64_t TFormEditor::HistoryTimePos() const { return TrackBar->Position(); }
int TFormEditor::HistoryPageIndex() const { return PageControl->currentIndex(); }

void TFormEditor::ButtonVideoClick() {
    OpenVideoLesson(UserDialogs, IsEditTemplateMode && IsTransitionTemplate
                                     ? "/create-transitions.php"
                                     : "/editing.php");
}

void TFormEditor::ButtonVideoCameraClick() { OpenVideoLesson(UserDialogs, "/camera.php"); }

void TFormEditor::ReloadAfterRestore() {
    KeyFrameToComponents();
    UpdateKeyFrameBrowser();
    PropertyPagesChanged(selectedLayer());
}

void TFormEditor::PropertyPagesChanged(TLayer *Layer) {
    for (auto &page : PropertyPages)
        page->SelectionChanged(Layer);
}

void TFormEditor::SetSnowMode(bool On) {
    TSlide *slide = GetCurrentSlide();
    if (!slide)
        return;
    slide->UseSnow = On;
    SlideContainer->setSelectedLayer(-1);
    ApplyEditorMode(false);
    // The selection may have been -1 before, and then the next tick would see no change; the flag
    // makes it refresh the pages anyway.
    mSelectedUpdate = 1;
}

void TFormEditor::FinishRestore(int TimePos, int PageIndex) {
    // Each step feeds the next: the bar sets the clock, the clock picks the key frame, and the two
    // flags make the direct tick rebuild the list and the pages. The tab is chosen last, so that a
    // tab change made by the refresh does not stay.
    TrackBar->SetPosition(TimePos);
    applyBarPosition();
    selectKeyFrameUnderClock();
    mSelectedUpdate = 1;
    mWasCreate = 1;
    TimerOpenGLTimer();
    PageControl->setCurrentIndex(PageIndex);
}

void TFormEditor::selectKeyFrameUnderClock() {
    // As the preview's next frame will: the list and the boxes then show the key frame the
    // picture shows, not the one the restored slide happened to have selected.
    TSlide *slide = GetCurrentSlide();
    TLayer *layer = selectedLayer();
    if (!slide || !layer || IsPlaying())
        return;
    // The render thread works on the same layers, so the update is made under the lock. The
    // layer's time counts from the slide's start: a clock at 24 in a slide that begins at 20 gives
    // 4.
    auto lock = LockShow(SlideContainer.get());
    layer->update(MyTimers[kSlideEditorContext].Get() - slide->mBeginTime, 0, slide->mTimeLength);
}
