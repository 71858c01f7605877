/*
 * Builds the editor's main window and ties its widgets, timers and commands to the action objects
 * that do the work. Construction runs from widgets to menus, timers, action objects and stored
 * settings, because each stage uses pointers made by the earlier ones. The start then continues
 * through showEvent, FormActivate and TimerOnActivateTimer, which makes or loads the first project
 * and enables the main panel. Later events mostly pass through eventFilter or the timers to the
 * action objects, which reach back through their hosts. The destructor saves the settings first
 * and then frees everything in a fixed order.
 */
#include "editor/MainForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

#include "core/WebLinks.h"
#include "core/ZelUtils.h"
#include "editor/EditorRules.h"
#include "editor/EditorStartup.h"
#include "editor/FrameStart.h"
#include "editor/MainFormCommands.h"
#include "editor/MainFormStartup.h"
#include "editor/ProgramLogo.h"
#include "editor/TransitionEditorLauncher.h"
#include "editor/settings/ProjectSettingsCommand.h"
#include "editor/slideeditorhost/SlideEditorLauncher.h"
#include "editor/storyboard/CellPictures.h"
#include "editor/storyboard/CommandGuards.h"
#include "editor/wiring/MainAfterPasteHost.h"
#include "editor/wiring/MainBrowserHost.h"
#include "editor/wiring/MainEffectsHost.h"
#include "editor/wiring/MainMusicHost.h"
#include "editor/wiring/MainPlayerHost.h"
#include "editor/wiring/MainProjectHost.h"
#include "editor/wiring/MainShowTemplatesHost.h"
#include "editor/wiring/MainStoryBoardHost.h"
#include "editor/wiring/MainStripOwner.h"
#include "editor/wiring/MainTitlesHost.h"
#include "editor/wiring/MainTransitionsHost.h"
#include "engine/base/MyTimer.h"
#include "engine/show/SlideContainer.h"
#include "timeline/TimeLine.h"
#include "timeline/TimeLineBlock.h"
#include "widgets/CommonDialogs.h"
#include "widgets/DialogFilters.h"
#include "widgets/PanelEngine3D.h"
#include "widgets/PositionControls.h"
#include "widgets/TerminationWatch.h"
#include "widgets/WindowTitleWidth.h"
#include "widgets/ZelMessageDialog.h"

TMainForm *MainForm = nullptr;

// The dialogs and files of the options are optional pointers; without them the window uses
// UserDialogs and DocumentFiles.
TMainForm::TMainForm(QStringList arguments, TMainFormOptions options)
    : QMainWindow(options.Parent), Dialogs(options.Dialogs ? *options.Dialogs : UserDialogs),
      ProjectFiles(options.Files ? *options.Files : DocumentFiles), Arguments(std::move(arguments)),
      Online(std::move(options.Online)), FPlayerWindow(options.PlayerWindow) {
    // Set before anything is built, so that code reading the global during construction already
    // finds this window. The destructor clears it only if it still points here, which keeps a
    // later window's value.
    MainForm = this;
    setObjectName("MainForm");
    setWindowTitle("Калварис PRO");
    KeepDialogTitlesWhole();
    resize(1104, 660);
    setMinimumSize(780, 698);
    // A screen lower than 740 pixels gets a smaller minimum height: one of 720 lowers it from 698
    // to 580, one of 768 keeps 698.
    if (QScreen *screen = QApplication::primaryScreen(); screen && screen->size().height() < 740)
        setMinimumHeight(580);
    // The order matters: buildMenus binds commands to buttons that buildLayout makes, and
    // createActions hands the buttons, menu items and timers on as pointers.
    buildLayout();
    buildMenus();
    buildTimers();
    createActions();
    buildStripPopup();
    buildLengthMenus();
    // Stays disabled until TimerOnActivateTimer ends, so the user cannot work in the panel before
    // a project exists.
    PanelMain->setEnabled(false);
    // Runs after createActions, because it passes stored values straight to the project, browser
    // and story board objects.
    loadSettings();
    ActionsSkins->LoadFromRegistry(this);
    ActionsSkins->UpdateSkinMenu(this);
    ActionsSkins->ApplySkin(this);
    updatePlayerIcons();
    // Made after loadSettings has loaded the recent projects, since the page's constructor copies
    // the recent items into its labels.
    FrameStart = new TFrameStart(this);
    TransitionEditor = new TTransitionEditorLauncher(
        QString::fromStdString(GetProgramFolder()),
        QString::fromStdString(GetAppDataFolder() + "Templates/Transitions/User/"), this);
    BindMainFormCommands(*this);
    connect(TransitionEditor, &TTransitionEditorLauncher::TransitionsChanged, this, [this] {
        try {
            ActionsTransitions->UpdateAfterPelmara();
        } catch (const std::exception &) {
            // A catalogue that cannot be read again keeps what it showed.
        }
    });
    StartupAfterCreate(*this);
}

TMainForm::~TMainForm() {
    // The launcher is a child of the window and outlives ActionsTransitions below. Without the
    // disconnect, a late signal would call through an emptied pointer.
    TransitionEditor->disconnect(this);
    // Must run while the action objects still exist: it asks them for the tree width, the
    // categories and the recent projects.
    saveSettings();
    if (ActionsOpenGL)
        ActionsOpenGL->DestroyOpenGL();
    // Freed in this order, each slot cleared first.
    ActionsBrowser.reset();
    ActionsStoryBoard.reset();
    ActionsOpenGL.reset();
    ActionsProject.reset();
    ActionsTransitions.reset();
    ActionsEffects.reset();
    ActionsTitles.reset();
    ActionsMusic.reset();
    MusicHost.reset();
    ActionsShowTemplates.reset();
    ActionsLocalization.reset();
    ActionsSkins->SaveToRegistry();
    ActionsSkins.reset();
    // Deleted by hand rather than left to Qt's child clean-up, so its check box is stored at a
    // known point. The null pointer afterwards makes CenterStartPage return early.
    delete FrameStart;
    FrameStart = nullptr;
    // Its callback holds a plain pointer to the strip, so it has to go before the strip is
    // deleted.
    CellPictures.reset();
    // The strip goes while its owner still exists.
    delete StripPanel;
    StripPanel = nullptr;
    // The strip was a child of StripPanel and has been deleted with it, so this pointer is only
    // cleared, not freed.
    TimeLine = nullptr;
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::buildLayout() {
    PanelMain = new QWidget(this);
    PanelMain->setObjectName("PanelMain");
    auto *mainLayout = new QVBoxLayout(PanelMain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    SplitterLeft = new QSplitter(Qt::Horizontal, PanelMain);
    PageControl = new QTabWidget(SplitterLeft);
    PageControl->setObjectName("PageControl");
    // The order of the captions fixes the page numbers used elsewhere: createActions fills page 1
    // with the effects and page 2 with the transitions, and PageControlResize tests for page 4.
    for (const char *caption :
         {"Добавить  ", "Эффекты   ", "Переходы  ", "Музыка   ", "Создать  "}) {
        auto *page = new QWidget(PageControl);
        PageControl->addTab(page, QString::fromUtf8(caption));
    }
    SplitterLeft->addWidget(PageControl);
    SplitterLeft->addWidget(buildPlayer());
    // When the window widens, the player takes the extra room and the pages keep their width.
    SplitterLeft->setStretchFactor(1, 1);
    mainLayout->addWidget(SplitterLeft, 1);
    mainLayout->addWidget(buildStrip());
    setCentralWidget(PanelMain);

    StatusText = new QLabel(this);
    StatusText->setMinimumWidth(170);
    StatusText2 = new QLabel(this);
    StatusText2->setMinimumWidth(50);
    statusBar()->addWidget(StatusText);
    statusBar()->addWidget(StatusText2);
    // Connected after the pages are added: QTabWidget already reports a change when its first tab
    // arrives, and the handlers need widgets and objects that do not exist yet at that moment.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] {
        PageChanged(*this);
        PageControlResize();
    });
}

// PanelRight gets no layout of its own. Its bars are placed by eventFilter at each resize, while
// the preview, the logo and the edit button float over it and start hidden.
QWidget *TMainForm::buildPlayer() {
    PanelRight = new QWidget(SplitterLeft);
    PanelRight->setObjectName("PanelRight");
    PanelRight->setMinimumWidth(MinRightPanelWidth);
    PanelPlayerTop = new QWidget(PanelRight);
    PanelPlayerTop->setObjectName("PanelPlayerTop");
    auto *top = new QHBoxLayout(PanelPlayerTop);
    top->setContentsMargins(4, 4, 4, 4);
    ButtonProjectSettings = new QToolButton(PanelPlayerTop);
    ButtonProjectSettings->setText("Настройки проекта");
    ButtonProjectSettings->setToolTip(ButtonProjectSettings->text());
    ButtonProjectSettings->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    ButtonProportions = new QToolButton(PanelPlayerTop);
    ButtonProportions->setText("16:9");
    ButtonPhotoPlacement = new QToolButton(PanelPlayerTop);
    ButtonPhotoPlacement->setText("Положение фото");
    top->addWidget(ButtonPhotoPlacement);
    top->addWidget(ButtonProportions);
    top->addStretch();
    top->addWidget(ButtonProjectSettings);

    // The render thread draws into this panel's own X11 window through EGL.
    PanelPlayer = new TPanelEngine3D(PanelRight);
    PanelPlayer->setObjectName("PanelPlayer");
    // Keeps Qt from turning the parents of this panel into native windows as well when the panel
    // gets its own.
    PanelPlayer->setAttribute(Qt::WA_DontCreateNativeAncestors);
    PanelPlayer->installEventFilter(this);
    PanelRight->installEventFilter(this);

    PanelPlayerBottom = new QWidget(PanelRight);
    PanelPlayerBottom->setObjectName("PanelPlayerBottom");
    // In full screen the controls stand over the picture, which only a window of its own does
    // over the player's window.
    if (FPlayerWindow == TPlayerWindow::Native) {
        PanelPlayerBottom->setAttribute(Qt::WA_DontCreateNativeAncestors);
        PanelPlayerBottom->setAttribute(Qt::WA_NativeWindow);
    }
    auto *rows = new QVBoxLayout(PanelPlayerBottom);
    rows->setContentsMargins(4, 2, 4, 2);
    rows->setSpacing(2);
    auto *bottom = new QHBoxLayout;
    rows->addLayout(bottom);
    // Kept because fitPlayerButtons moves the position group in and out of this row.
    mPlayerButtonRow = bottom;
    // The tool tip repeats the caption, so the button still explains itself when only its picture
    // fits.
    auto tool = [this](const char *text, bool checkable) {
        auto *b = new QToolButton(PanelPlayerBottom);
        b->setText(QString::fromUtf8(text));
        b->setToolTip(QString::fromUtf8(text));
        b->setCheckable(checkable);
        return b;
    };
    ButtonPlay = tool("▶", true);
    ButtonStop = tool("Остановить", false);
    ButtonFullscreen = tool("Полноэкранный просмотр", true);
    ButtonSaveFrame = tool("Сохранить стоп-кадр", false);
    // Their captions give way to pictures when the bar is too narrow for them.
    updatePlayerIcons();
    // The position bar between the two times; it takes a row of its own above the buttons when
    // the bar is too narrow for all of them in one.
    mPositionGroup = new QWidget(PanelPlayerBottom);
    mPositionGroup->setObjectName("PanelPosition");
    auto *position = new QHBoxLayout(mPositionGroup);
    position->setContentsMargins(0, 0, 0, 0);
    LabelTime1 = new QLabel("00:00.000", mPositionGroup);
    LabelTime2 = new QLabel("00:00.000", mPositionGroup);
    TrackBar = new TPosbar(mPositionGroup);
    TrackBar->setObjectName("TrackBar");
    StylePlayerPositionBar(*TrackBar); // before the look recolours its played part
    TrackBar->setMinimumWidth(MinPositionBarWidth);
    position->addWidget(LabelTime1);
    position->addWidget(TrackBar, 1);
    position->addWidget(LabelTime2);
    bottom->addWidget(ButtonPlay);
    bottom->addWidget(ButtonStop);
    bottom->addStretch();
    // The group stands at index 3, after the play button, the stop button and the stretch.
    // fitPlayerButtons puts it back at that same index, so a widget added before it changes the
    // number there.
    bottom->addWidget(mPositionGroup, 1);
    bottom->addWidget(ButtonSaveFrame);
    bottom->addWidget(ButtonFullscreen);

    Image32Preview = new QLabel(PanelRight);
    Image32Preview->setAlignment(Qt::AlignCenter);
    Image32Preview->hide();
    // The filter watches for changes of stacking order, after which the two bars are raised above
    // the preview again.
    Image32Preview->installEventFilter(this);
    Image32Logo = new QLabel(PanelRight);
    Image32Logo->setObjectName("Image32Logo");
    Image32Logo->setPixmap(QPixmap::fromImage(DrawProgramLogo({960, 540})));
    Image32Logo->hide();
    PanelButtonEdit = new QWidget(PanelRight);
    ButtonEdit = new QToolButton(PanelButtonEdit);
    ButtonEdit->setText("Редактировать слайд");
    // Without a layout the button does not size itself, so it is fitted to its caption first and
    // the panel then takes that size.
    ButtonEdit->adjustSize();
    PanelButtonEdit->resize(ButtonEdit->size());
    PanelButtonEdit->hide();
    return PanelRight;
}

QWidget *TMainForm::buildStrip() {
    StripPanel = new QWidget(PanelMain);
    auto *layout = new QVBoxLayout(StripPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *buttons = new QWidget(StripPanel);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(4, 2, 4, 2);
    auto tool = [buttons](const char *text, bool checkable) {
        auto *b = new QToolButton(buttons);
        b->setText(QString::fromUtf8(text));
        b->setCheckable(checkable);
        return b;
    };
    ButtonTimeLineUndo = tool("Отменить", false);
    ButtonTimeLineRedo = tool("Повторить", false);
    ButtonTimeLineRedo->installEventFilter(this); // the strip's scroll bar starts right of it
    ButtonModeStoryboard = tool("Слайды", true);
    ButtonModeTimeLine = tool("Шкала времени", true);
    LabelScaleTimeLine = new QLabel("100%", buttons);
    for (QWidget *w : std::initializer_list<QWidget *>{ButtonTimeLineUndo, ButtonTimeLineRedo,
                                                       ButtonModeStoryboard, ButtonModeTimeLine,
                                                       LabelScaleTimeLine})
        row->addWidget(w);
    row->addStretch();
    layout->addWidget(buttons);
    // The strip is given its owner by reference, so the owner has to be made first.
    StripOwner = std::make_unique<TMainStripOwner>(*this);
    TimeLine = new TTimeLine(*StripOwner, StripPanel);
    TimeLine->setObjectName("TimeLine");
    // Each picture drawn repaints the cells; a call queued for a strip gone is dropped.
    CellPictures = std::make_unique<TCellPictures>([strip = TimeLine] {
        // The queued call runs in the strip's own thread, whichever thread reports the picture,
        // and the strip as context object lets Qt cancel it.
        QMetaObject::invokeMethod(
            strip, [strip] { strip->InvalidateComponent(false); }, Qt::QueuedConnection);
    });
    TimeLine->KalvarisProMode = true;
    TimeLine->setFixedHeight(StoryBoardStrip.Height);
    setUpStrip(buttons);
    layout->addWidget(TimeLine);
    return StripPanel;
}

// Makes the menus, registers the commands and only then places their actions, since menus, buttons
// and recent items all look an action up by name.
void TMainForm::buildMenus() {
    // The keys are the very texts that the rows of the command table carry as their menu, so a new
    // menu in the table needs its title in the list below.
    std::map<std::string, QMenu *> menus;
    for (const char *title : {"Файл", "Правка", "Проект", "Слайд", "Настройки", "Справка"}) {
        QMenu *menu = menuBar()->addMenu(QString::fromUtf8(title));
        menus[title] = menu;
        // The states are worked out when a menu opens, so they match the selection and the project
        // of that moment.
        connect(menu, &QMenu::aboutToShow, this, [this] { UpdateMenuItems(); });
    }
    PopupStrip = new QMenu(this);
    buildCommands();
    for (const TCommandRow &row : MainCommands()) {
        // A row with a menu goes there. One without is added to the window itself, so that its
        // shortcut works although no menu shows it. Pop-up rows are left out here.
        if (*row.Menu)
            menus[row.Menu]->addAction(Action(row.Name));
        else if (!row.PopupOnly)
            addAction(Action(row.Name));
    }
    const std::pair<QToolButton *, const char *> buttons[] = {
        {ButtonPlay, "ActionPlay"},
        {ButtonStop, "ActionStop"},
        {ButtonFullscreen, "ActionFullscreen"},
        {ButtonSaveFrame, "ActionSaveFrame"},
        {ButtonProportions, "ActionProportions"},
        {ButtonEdit, "ActionEditSlide"},
        {ButtonProjectSettings, "ItemSettings2"},
        {ButtonTimeLineUndo, "ItemUndo"},
        {ButtonTimeLineRedo, "ItemRedo"},
        {ButtonModeStoryboard, "ActionStoryBoardMode"},
        {ButtonModeTimeLine, "ActionTimeLineMode"}};
    for (const auto &[button, name] : buttons)
        Commands.Bind(*button, name);
    // "Недавние проекты" after "Открыть проект".
    QMenu *file = menus["Файл"];
    ItemRecentProjects = new QMenu(QStringLiteral("Недавние проекты"), file);
    ItemRecentProjects->setObjectName("ItemRecentProjects");
    // Inserted before the save item, which is therefore looked up in the registry and must already
    // be there.
    file->insertMenu(Action("ItemSaveProject"), ItemRecentProjects);
    // The names count from 1 but the vector from 0: ItemRecentProject1 is element 0. The start
    // page reads the first four elements. All nine begin hidden, which marks them as unused.
    for (int i = 1; i <= 9; ++i) {
        QAction *item = Action("ItemRecentProject" + std::to_string(i));
        item->setVisible(false);
        ItemRecentProjects->addAction(item);
        ItemRecentProject.push_back(item);
    }
    ItemRecentProjects->setEnabled(false);
}

void TMainForm::buildCommands() {
    // The commands before their aliases, which run the commands' own handlers.
    for (const bool aliases : {false, true})
        for (const TCommandRow &row : MainCommands()) {
            CheckCommandRow(row);
            // An empty Runs compares equal to false, so plain rows are added in the first pass; a
            // row that names another command waits for the second. CheckCommandRow throws on a
            // malformed row, which stops the building of the window.
            if ((*row.Runs != '\0') == aliases)
                addCommand(row);
        }
}

void TMainForm::addCommand(const TCommandRow &row) {
    QAction *action = AddCommandRow(Commands, *this, row);
    // A pop-up's aliases show the keys of their commands.
    const char *keys =
        *row.Runs && row.PopupOnly ? MainCommandRow(row.Runs)->Shortcut : row.Shortcut;
    // An empty text means no shortcut; the action is then left without one.
    if (*keys)
        action->setShortcut(QKeySequence(QString::fromUtf8(keys)));
    // A command that opens a web page is hidden when no address is known for it.
    if (*row.WebLink)
        action->setVisible(!WebLinkAddress(row.WebLink).empty());
}

// The source number travels in the timer's tag. Each new selection restarts the 200 ms wait, so
// running quickly through a list shows only the picture where the user stops.
void TMainForm::BrowserImagesImageSelect(int source) {
    ActionsOpenGL->PauseIfPlaying();
    TimerUpdatePreview->setProperty("tag", source);
    TimerUpdatePreview->start();
}

void TMainForm::HideImagePreview() {
    // Stopped first, or a preview still waiting would bring the picture back after it was hidden.
    TimerUpdatePreview->stop();
    Image32Preview->hide();
    // The slide-editor button comes back with the player.
    if (ActionsOpenGL)
        ActionsOpenGL->RequestTick();
}

QAction *TMainForm::Action(const std::string &name) const { return Commands.Action(name); }

// Creates the timers and connects them. Only the backup timer starts here; the others wait for the
// event that needs them. The handlers test the action objects where a tick may come before these
// are made or after they are freed.
void TMainForm::buildTimers() {
    // Takes the member pointer by reference, so that the new timer is stored in the window's own
    // field.
    auto make = [this](QTimer *&timer, int interval, bool singleShot) {
        timer = new QTimer(this);
        timer->setInterval(interval);
        timer->setSingleShot(singleShot);
    };
    make(TimerOpenGL, 1, false);
    make(TimerResize, 200, true);
    make(TimerUpdatePreview, 200, true);
    make(TimerFullscreen, 4000, true);
    make(TimerCheckUpdates, 10000, true);
    make(TimerOnActivate, 400, true);
    // 240000 ms is a backup every four minutes; this timer repeats, unlike most of the single-shot
    // ones around it.
    make(TimerBackup, 240000, false);
    make(TimerUpdateFolders, 400, true);
    connect(TimerOpenGL, &QTimer::timeout, this, [this] {
        if (ActionsOpenGL)
            ActionsOpenGL->UpdateTimer();
    });
    connect(TimerResize, &QTimer::timeout, this, [this] { FormResize(true); });
    connect(TimerUpdatePreview, &QTimer::timeout, this, [this] {
        TimerUpdatePreview->stop();
        Image32Preview->show();
        // The edit button would otherwise stay on top of the preview picture.
        PanelButtonEdit->hide();
        ShowPreview(TimerUpdatePreview->property("tag").toInt());
    });
    connect(TimerOnActivate, &QTimer::timeout, this, [this] { TimerOnActivateTimer(); });
    connect(TimerBackup, &QTimer::timeout, this, [this] {
        if (ActionsProject)
            ActionsProject->CreateBackupProject();
    });
    // After four seconds in full screen the controls go away, unless the pointer rests on them;
    // then the single-shot timer is started for another four seconds.
    connect(TimerFullscreen, &QTimer::timeout, this, [this] {
        if (!PanelPlayerBottom->underMouse())
            PanelPlayerBottom->hide();
        else
            TimerFullscreen->start();
    });
    TimerBackup->start();
}

void TMainForm::createActions() {
    ActionsLocalization = std::make_unique<TActionsLocalization>(*this);
    ActionsLocalization->UpdateMainForm();
    createMusic();
    TPlayerControls controls;
    controls.Window = this;
    controls.PanelRight = PanelRight;
    controls.PanelPlayer = PanelPlayer;
    controls.PanelPlayerTop = PanelPlayerTop;
    controls.PanelPlayerBottom = PanelPlayerBottom;
    controls.PanelButtonEdit = PanelButtonEdit;
    controls.Image32Preview = Image32Preview;
    controls.LabelTime1 = LabelTime1;
    controls.LabelTime2 = LabelTime2;
    controls.ShowLengthLabels = {LabelMusicLength, LabelRecordsLength};
    controls.TrackBar = TrackBar;
    controls.ButtonPlay = ButtonPlay;
    controls.ButtonFullscreen = ButtonFullscreen;
    controls.TimeLine = TimeLine;
    controls.TimerOpenGL = TimerOpenGL;
    controls.HiddenInFullscreen = {StripPanel, PageControl, PanelPlayerTop, PanelPlayerBottom};
    // The hosts receive just the window, so they can be made before the objects they will later
    // reach through it.
    EffectsHost = std::make_unique<TMainEffectsHost>(*this);
    PlayerHost = std::make_unique<TMainPlayerHost>(*this);
    ProjectHost = std::make_unique<TMainProjectHost>(*this);
    StoryBoardHost = std::make_unique<TMainStoryBoardHost>(*this);
    TransitionsHost = std::make_unique<TMainTransitionsHost>(*this);
    // Made before the browser and the show actions, but calls from the player to them go through
    // PlayerHost.
    ActionsOpenGL =
        std::make_unique<TActionsOpenGL>(controls, *PlayerHost, MyTimers[kPlayerContext]);
    createTemplates();
    createBrowser();
    createShowActions();
    ActionsSkins = std::make_unique<TActionsSkins>(this);
    connect(ActionsSkins.get(), &TActionsSkins::SkinSelected, this, [this] {
        InitWebLinkParams();
        // The icons are painted in the look's text colour, so a new look needs them drawn again.
        updatePlayerIcons();
    });

    ActionsTransitions->BuildPage(PageControl->widget(2));
    ActionsTransitions->FillTransitionGroups();
    ActionsEffects->BuildPage(PageControl->widget(1));

    // The renderer gets the panel's native window handle, or 0 when the options ask for no native
    // player window.
    ActionsOpenGL->CreateOpenGL(FPlayerWindow == TPlayerWindow::Native ? PanelPlayer->NativeWindow()
                                                                       : 0);
    // Comes after the action objects and pages exist, because work on the project can reach them
    // through its host.
    ActionsProject->Initialize();
    bindTimeLine();
    bindMusic();
}

// The project, the story board on it, and the transitions and effects pages on both: each
// gets the ones made before it; what an earlier one asks of a later one goes through its host.
void TMainForm::createShowActions() {
    TProjectControls project;
    project.TimeLine = TimeLine;
    project.Window = this;
    project.PanelMain = PanelMain;
    project.ButtonProportions = ButtonProportions;
    project.ButtonUndo = ButtonTimeLineUndo;
    project.ButtonRedo = ButtonTimeLineRedo;
    // These actions come from the command registry, so buildMenus must have run before this
    // method.
    project.ItemUndo = Action("ItemUndo");
    project.ItemRedo = Action("ItemRedo");
    project.TimerBackup = TimerBackup;
    project.ItemRecentProjects = ItemRecentProjects;
    project.ItemRecentProject = ItemRecentProject;
    project.HistoryWindow = this;
    ActionsProject =
        std::make_unique<TActionsProject>(*ProjectHost, Dialogs, ProjectFiles, project);

    TStoryBoardControls board;
    board.TimeLine = TimeLine;
    board.ButtonModeStoryboard = ButtonModeStoryboard;
    board.ButtonModeTimeLine = ButtonModeTimeLine;
    board.ButtonTimeLineRedo = ButtonTimeLineRedo;
    board.PanelMain = PanelMain;
    board.TrackBar = TrackBar;
    board.StatusText = StatusText;
    board.Window = this;
    ActionsStoryBoard =
        std::make_unique<TActionsStoryBoard>(*StoryBoardHost, Dialogs, *ActionsProject, board);

    ActionsTransitions = std::make_unique<TActionsTransitions>(
        DefaultCatalogFolders(), *TransitionsHost, *ActionsStoryBoard, *ActionsProject, TimeLine);

    TEffectsControls effects;
    effects.TimeLine = TimeLine;
    effects.PreviewImage = Image32Preview;
    effects.ButtonPlayTemplate = ButtonPlayTemplate;
    effects.PanelHintAnimation = PanelHintAnimation;
    ActionsEffects = std::make_unique<TActionsEffects>(
        *EffectsHost, *ActionsStoryBoard, *ActionsProject, *ActionsTransitions, effects);
}

void TMainForm::bindTimeLine() {
    // Begin, move and end form one drag of the position bar. The sender is passed on as a yes or
    // no: a call with a null sender gives false.
    TrackBar->OnChangePosBegin = [this](TPosbar *, TMovingState, int64_t) {
        ActionsOpenGL->ChangeTrackBarBegin();
    };
    TrackBar->OnChangePosMoving = [this](TPosbar *sender, TMovingState, int64_t) {
        ActionsOpenGL->ChangeTrackBar(sender != nullptr);
    };
    TrackBar->OnChangePosEnd = [this](TPosbar *sender, TMovingState, int64_t) {
        // The last position is applied before the drag is ended, so the player finishes where the
        // bar was released.
        ActionsOpenGL->ChangeTrackBar(sender != nullptr);
        ActionsOpenGL->ChangeTrackBarEnd();
    };
}

void TMainForm::loadSettings() {
    // The window's state comes with its stored placement (maximised at the first start):
    // maximising here first made a window manager ignore the stored normal state.
    LoadMainFormSettings(Settings, 648, static_cast<int64_t>(winId()));
    IsFirstRun = Settings.IsFirstRun;
    StartPath = Settings.ShellPath;
    ShowDlgAfterCollage = Settings.AfterCollage;
    ShowDlgAfterTitles = Settings.AfterTitles;
    // The stored number is forced into 0 to 2 before it becomes a mode: 7 gives 2 and -1 gives 0.
    ActionsProject->FitPhotosMode = TFitPhotosMode(std::clamp(int(Settings.FitMode), 0, 2));
    ActionsProject->LoadRecentProjects();
    // The pages get their stored width and the player the rest, but never less than its minimum is
    // asked for. With a window of 1104 and a page width of 400, the player is given 704, provided
    // that its minimum is not greater.
    SplitterLeft->setSizes(
        {Settings.PageW, std::max(MinRightPanelWidth, width() - Settings.PageW)});
    // Without a stored width the tree keeps the one it was built with.
    if (Settings.ShellW)
        ActionsBrowser->SetTreeWidth(*Settings.ShellW);
    // Any stored value other than the time line falls back to the story board, so an unknown
    // number cannot reach the strip.
    TimeLine->SetMode(Settings.TimeLineMode == tlmTimeLine ? tlmTimeLine : tlmStoryBoard);
    applyStripScale();
    // The mode button is chosen from the strip's mode after it was set, which keeps the strip and
    // the story board object in step.
    ActionsStoryBoard->SetMode(TimeLine->Mode() == tlmTimeLine ? ButtonModeTimeLine
                                                               : ButtonModeStoryboard);
}

// Gathers the present state into Settings and writes it in one go at the end, so a new value has
// to be stored before the last call.
void TMainForm::saveSettings() {
    SaveStartupSettings(*this);
    Settings.PageW = PageControl->width();
    if (ActionsBrowser)
        Settings.ShellW = ActionsBrowser->TreeWidth();
    Settings.TimeLineMode = TimeLine->Mode();
    keepStripScale();
    Settings.ShellPath = StartPath;
    Settings.AfterCollage = ShowDlgAfterCollage;
    Settings.AfterTitles = ShowDlgAfterTitles;
    // Without a project object the value loaded at the start is kept instead of being reset.
    Settings.FitMode = ActionsProject ? ActionsProject->FitPhotosMode : Settings.FitMode;
    if (ActionsTitles) {
        Settings.TitlesIdx = ActionsTitles->TitlesCategory();
        Settings.TmpIdx = ActionsTitles->SlidesCategory();
    }
    if (ActionsProject)
        ActionsProject->SaveRecentProjects();
    SaveMainFormSettings(Settings);
}

void TMainForm::initGUI() {
    ActionsStoryBoard->UpdateRatio();
    StartPath.clear();
    Image32Preview->hide();
    PanelButtonEdit->hide();
}

void TMainForm::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    // Qt sends a show event again whenever the window reappears, while the preparation below must
    // happen once.
    if (mShown)
        return;
    mShown = true;
    initGUI();
    PageControlResize();
    ActionsMusic->UpdateComponents(true);
    // ShowFrame hides the main panel and places the page, and the page is then hidden again. The
    // window thus opens with neither in view until TimerOnActivateTimer shows the page. With the
    // check box cleared, ShowFrame leaves the main panel alone.
    FrameStart->ShowFrame();
    FrameStart->hide();
    ActionsTransitions->ShowPage(1, -1, nullptr);
    ActionsEffects->ShowEffects(0);
    // The player's ticks begin only now, after the pages have been filled.
    TimerOpenGL->start();
    // Some window managers never activate a window; the chain must still run.
    QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TMainForm::changeEvent(QEvent *event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TMainForm::FormActivate() {
    // Both the activation event and the call queued by showEvent lead here, in either order; the
    // flag lets just the first one through.
    if (!IsFirstActivation)
        return;
    IsFirstActivation = false;
    ActionsOpenGL->ActiveteOpenGL();
    TimerOnActivate->stop();
    // The rest of the start runs 400 ms later from the event loop, so the window can handle its
    // pending events first.
    TimerOnActivate->start();
}

void TMainForm::TimerOnActivateTimer() {
    TimerOnActivate->stop();
    // The destructor enables the panel on every way out, also when a step below throws. Otherwise
    // the panel would stay disabled, as the constructor left it.
    struct TEnableAtEnd {
        QWidget *panel;
        ~TEnableAtEnd() { panel->setEnabled(true); }
    } enableAtEnd{PanelMain};
    ActionsProject->RegistryExt();
    // An empty project is made first, so there is one to work on even if the file from the command
    // line cannot be loaded.
    ActionsProject->NewProject();
    const QString first = Arguments.isEmpty() ? QString() : Arguments.first();
    // Only the first argument is taken as a project file. If it is missing or fails to load, the
    // start page is shown instead.
    if (!first.isEmpty() && ActionsProject->LoadProject(first.toStdString(), false, false)) {
        FrameStart->HideFrame();
    } else {
        FrameStart->ShowFrame();
        FadeInStartPage(*this);
    }
    ShowStartupWindows(*this);
    if (IsFirstRun) {
        const std::string welcome = WebLinkAddress("Welcome");
        if (!welcome.empty())
            Dialogs.OpenAddress(welcome);
    }
    // The backup is looked for last and, once loaded, takes the place of whatever was opened
    // above. It is marked as modified because its content has not been saved to a project file, so
    // closing the window asks about it.
    const std::string backup = ActionsProject->FoundBackup("");
    if (!backup.empty() && ActionsProject->LoadProject(backup, true, false)) {
        ActionsProject->SetModified(true);
        FrameStart->HideFrame();
    }
}

void TMainForm::EndOnTermination() {
    // The flag is set before close, so that closeEvent writes a backup instead of asking a
    // question nobody may answer. Open dialogs are rejected first, as they would stand in the way
    // of closing.
    FEndingOnTermination = true;
    RejectOpenDialogs();
    close();
}

void TMainForm::closeEvent(QCloseEvent *event) {
    if (FEndingOnTermination && ActionsProject) {
        // The backup is offered at the next start; the project file is left as the user saved it.
        ActionsProject->CreateBackupProject();
    } else if (ActionsProject && ActionsProject->IsModified()) {
        // The show is paused before the question, so that it does not play on behind the dialog.
        ActionsOpenGL->PauseIfPlaying();
        ActionsMusic->UpdateComponents(false);
        if (!ActionsProject->AskToSaveChanges(false)) {
            // The user chose not to close: the window stays, and neither the backup nor the player
            // is touched.
            event->ignore();
            return;
        }
    }
    // The backup survives only a termination with unsaved changes. After an ordinary close the
    // changes were saved or given up, and after a termination without changes the copy just made
    // is not needed, so both delete it.
    if (ActionsProject && !(FEndingOnTermination && ActionsProject->IsModified()))
        ActionsProject->DeleteBackupProject();
    // The player's window goes with the main window's.
    if (ActionsOpenGL && ActionsOpenGL->RenderThread)
        ActionsOpenGL->RenderThread->WindowGoing();
    event->accept();
}

void TMainForm::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    FormResize(false);
}

void TMainForm::keyPressEvent(QKeyEvent *event) {
    // Escape leaves full screen and goes no further; outside full screen it is handled as an
    // ordinary key.
    if (event->key() == Qt::Key_Escape && ActionsOpenGL && ActionsOpenGL->mFullscrean) {
        ActionsOpenGL->SetFullscreenMode(false, false);
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// Watches several widgets at once, so each branch tests both the widget and the event. Only the
// mouse branches on the player return true and end the event; the others act and let it continue.
bool TMainForm::eventFilter(QObject *watched, QEvent *event) {
    if (watched == ButtonTimeLineRedo && ActionsStoryBoard &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        ActionsStoryBoard->UpdateScrollMargins();
    // A hidden native window keeps its old size until it is shown: the player learns it then,
    // once Qt has mapped the window.
    if (watched == PanelRight && event->type() == QEvent::Resize) {
        // The top bar along the top edge, the controls along the bottom edge, the player between.
        const int width = PanelRight->width();
        // The buttons are fitted before the size hints are read, because a change of style or a
        // second row alters the height of the bars.
        fitPlayerButtons(width);
        const int top = PanelPlayerTop->sizeHint().height();
        const int bottom = PanelPlayerBottom->sizeHint().height();
        PanelPlayerTop->setGeometry(0, 0, width, top);
        // On a panel too low for both bars the controls start right below the top bar instead of
        // covering it: with a height of 50 and bars of 30 and 40, they start at 30, not at 10.
        PanelPlayerBottom->setGeometry(0, std::max(top, PanelRight->height() - bottom), width,
                                       bottom);
        // Called after the bars are placed, since the player takes the room left between them.
        if (ActionsOpenGL)
            ActionsOpenGL->FormOnResize();
    }
    if (watched == Image32Preview && event->type() == QEvent::ZOrderChange) {
        // The picture preview may stand over the player's place but never over its bars.
        PanelPlayerTop->raise();
        PanelPlayerBottom->raise();
    }
    if (watched == PanelPlayer &&
        (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease)) {
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        if (PlayerMouseInFullscreen(*this, at.x(), at.y(),
                                    event->type() == QEvent::MouseButtonRelease))
            return true;
    }
    if (watched == PanelPlayer && event->type() == QEvent::MouseButtonDblClick) {
        PanelPlayerDblClick(false);
        return true;
    }
    // Uncovered parts of the picture are lost without a compositor: a paused player draws again.
    if (watched == PanelPlayer && event->type() == QEvent::Paint && ActionsOpenGL)
        ActionsOpenGL->RequestFrame();
    if (watched == PanelPlayer && event->type() == QEvent::Show)
        QTimer::singleShot(0, this, [this] {
            // Tested at the time of the call, since the player object may have gone by the time
            // the event loop gets here.
            if (ActionsOpenGL)
                ActionsOpenGL->PlayerShown();
        });
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::updatePlayerIcons() {
    // The style's pictures in the look's own button ink, so that they stand out in either look.
    const QColor ink = PanelPlayerBottom->palette().color(QPalette::ButtonText);
    auto inked = [&](QStyle::StandardPixmap kind, int side) {
        QPixmap picture = style()->standardIcon(kind).pixmap(side);
        QPainter painter(&picture);
        // Fills with the ink only where the picture has opaque pixels, so the shape and its soft
        // edges stay and just the colour changes.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(picture.rect(), ink);
        return picture;
    };
    auto icon = [&](QStyle::StandardPixmap off, QStyle::StandardPixmap on) {
        QIcon faces;
        // Three sizes are drawn so that Qt can pick a near one instead of scaling a single
        // picture.
        for (const int side : {16, 24, 32}) {
            faces.addPixmap(inked(off, side), QIcon::Normal, QIcon::Off);
            faces.addPixmap(inked(on, side), QIcon::Normal, QIcon::On);
        }
        return faces;
    };
    // Pressed while the show plays: the pause face.
    ButtonPlay->setIcon(icon(QStyle::SP_MediaPlay, QStyle::SP_MediaPause));
    ButtonStop->setIcon(icon(QStyle::SP_MediaStop, QStyle::SP_MediaStop));
    ButtonFullscreen->setIcon(icon(QStyle::SP_TitleBarMaxButton, QStyle::SP_TitleBarMaxButton));
    ButtonSaveFrame->setIcon(icon(QStyle::SP_DialogSaveButton, QStyle::SP_DialogSaveButton));
}

void TMainForm::fitPlayerButtons(int width) {
    // Starts from the caption each time, so the text returns once the bar is wide enough again.
    ButtonProjectSettings->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (PanelPlayerTop->layout()->minimumSize().width() > width)
        ButtonProjectSettings->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // In order of preference: one row with captions, one row with pictures, the position bar on
    // a row of its own with captions, then with pictures.
    auto *rows = static_cast<QBoxLayout *>(PanelPlayerBottom->layout());
    const QMargins margins = rows->contentsMargins();
    for (const bool ownRow : {false, true}) {
        // The group can be in either layout from the last call. Taking it out of both is harmless,
        // as removing a widget from a layout that does not hold it changes nothing.
        rows->removeWidget(mPositionGroup);
        mPlayerButtonRow->removeWidget(mPositionGroup);
        if (ownRow)
            rows->insertWidget(0, mPositionGroup);
        else
            mPlayerButtonRow->insertWidget(3, mPositionGroup, 1);
        for (const Qt::ToolButtonStyle style :
             {Qt::ToolButtonTextBesideIcon, Qt::ToolButtonIconOnly}) {
            for (QToolButton *button : {ButtonSaveFrame, ButtonFullscreen})
                button->setToolButtonStyle(style);
            // Layouts remember their sizes; without this the next test would measure the previous
            // button style.
            mPlayerButtonRow->invalidate();
            rows->invalidate();
            // The first arrangement that fits is kept: a row needing 500 plus margins of 4 on each
            // side fits from a width of 508. If none fits, the last one stays, with pictures and
            // the position bar on its own row.
            if (mPlayerButtonRow->minimumSize().width() + margins.left() + margins.right() <= width)
                return;
        }
    }
}

void TMainForm::CenterStartPage() {
    if (!FrameStart || PanelMain->isVisible())
        return;
    const QRect client = rect();
    // Half the spare room goes on each side: in a window of 1104 by 700 the page of 646 by 540
    // stands at 229, 80. The lower limit of 0 keeps the page's top left corner in view when the
    // window is smaller than the page.
    FrameStart->move(std::max(0, (client.width() - FrameStart->width()) / 2),
                     std::max(0, (client.height() - FrameStart->height()) / 2));
}

void TMainForm::FormResize(bool fromTimer) {
    // The player is resized only when TimerResize runs out, 200 ms after the last resize event, so
    // dragging the window edge does not resize it at each step. The start page is centred at once
    // in both cases.
    if (fromTimer) {
        TimerResize->stop();
        ActionsOpenGL->FormOnResize();
    } else {
        TimerResize->start();
    }
    CenterStartPage();
}

void TMainForm::PanelRightResize() {
    const int pageWidth =
        PageControlWidthForRightPanel(PanelRight->width(), width(), SplitterLeft->handleWidth());
    // A negative width means that the splitter is left as it is.
    if (pageWidth >= 0)
        SplitterLeft->setSizes({pageWidth, MinRightPanelWidth});
    const TRightPanelButtons b = RightPanelButtons(PanelRight->width(), false, 0);
    ButtonPhotoPlacement->setToolButtonStyle(b.PhotoPlacement.ShowCaption ? Qt::ToolButtonTextOnly
                                                                          : Qt::ToolButtonIconOnly);
    ButtonPhotoPlacement->setFixedWidth(b.PhotoPlacement.Width);
    TimerResize->start();
}

void TMainForm::PageControlResize() {
    FitPageButtonCaptions(*this);
    // The page with index 4 needs its captions fitted but starts no delayed resize of the player.
    if (PageControl->currentIndex() == 4)
        return;
    FormResize(false);
}

bool TMainForm::AskToSave() { return ActionsProject->AskToSaveChanges(true); }

// The facts come in two steps, first from the strip and then from the window. The table turns them
// into states by command name, and the registry applies these to the actions.
void TMainForm::UpdateMenuItems() {
    ActionsProject->UpdateHistoryItems();
    TMenuFacts facts = ActionsStoryBoard->MenuFacts();
    FillWindowFacts(*this, facts);
    Commands.ApplyStates(MenuItemStates(facts));
}

// ---- the whole-show history's view of the window

bool TMainForm::FirstSlideEmpty() const { return ActionsStoryBoard->FirstSlideEmpty; }

void TMainForm::SetFirstSlideEmpty(bool Value) { ActionsStoryBoard->FirstSlideEmpty = Value; }

int TMainForm::FrameIndex() const { return TimeLine->FrameIndex(); }

void TMainForm::SetFrameIndex(int Value) { TimeLine->SetFrameIndex(Value); }

// One flag per cell in strip order; SetCellSelection takes the same list back by position.
std::vector<bool> TMainForm::CellSelection() const {
    std::vector<bool> flags;
    for (int i = 0; i < TimeLine->FrameList().Count(); ++i)
        flags.push_back(TimeLine->FrameList().GetItem(i)->Select());
    return flags;
}

// The flags may come from a show with another number of cells. Cells beyond the list are
// deselected and surplus flags are ignored: two flags on three cells leave the third one
// unselected.
void TMainForm::SetCellSelection(const std::vector<bool> &Flags) {
    TFrameList &cells = TimeLine->FrameList();
    if (cells.Count() == 0) {
        TimeLine->DeselectAll(-1);
        ActionsBrowser->HideImagePreview();
        return;
    }
    // Raw flags: no selection handler runs while the history puts the selection back.
    for (int i = 0; i < cells.Count(); ++i)
        cells.GetItem(i)->SetSelectRaw(i < int(Flags.size()) && Flags[size_t(i)]);
}

int TMainForm::TrackIndex() const { return TimeLine->TrackIndex(); }

int TMainForm::RecordIndex() const { return TimeLine->RecordIndex(); }

void TMainForm::SelectTrack(int Index) { TimeLine->TrackList().SetLastSelectIndex(Index); }

void TMainForm::SelectRecord(int Index) { TimeLine->RecordsTrackList().SetLastSelectIndex(Index); }

// A strip without a scroll bar counts as standing at 0, and setting a position then does nothing.
int TMainForm::ScrollPosition() const {
    return TimeLine->ScrollBar() ? TimeLine->ScrollBar()->Position() : 0;
}

int TMainForm::ScrollMaximum() const {
    return TimeLine->ScrollBar() ? TimeLine->ScrollBar()->Max() : 0;
}

void TMainForm::SetScrollPosition(int Value) {
    if (TimeLine->ScrollBar())
        TimeLine->ScrollBar()->SetPosition(Value);
}

void TMainForm::SetPlayPosition(int Milliseconds, double Seconds) {
    if (TimeLine->TimeLineBlock())
        TimeLine->TimeLineBlock()->SetTimePosition(Milliseconds);
    // Dividing by 1000.0 keeps the fraction, so 1500 ms is 1.5 seconds, in the same unit as
    // Seconds.
    const double length = SlideContainer->GetTimeInMs() / 1000.0;
    TrackBar->SetPosition(PositionBarValue(TrackBar->Min(), TrackBar->Max(), Seconds, length));
}

void TMainForm::SyncCellsWithShow() { ActionsStoryBoard->UpdateAttachSlides(true); }

void TMainForm::HistoryChanged() {
    // The manager is made, and cleared, while the project object is still being built.
    if (ActionsProject)
        ActionsProject->UpdateHistoryItems();
}

// Brings the music lists, player, strip and pages in line with a show just restored by the
// history. The slides are passed to the player before it is resized and painted, so that it draws
// the restored ones.
void TMainForm::RefreshAfterRestore() {
    ActionsMusic->UpdateListBoxs();
    ActionsMusic->UpdateComponents(false);
    ActionsOpenGL->UpdateSlides();
    TimeLine->InvalidateComponent(true);
    ActionsOpenGL->FormOnResize();
    ActionsProject->UpdateProportions();
    ActionsStoryBoard->UpdateRatio();
    ActionsOpenGL->FormOnPaint();
    // The restored slides' cells show the restored pictures, not those of the undone step. Each
    // waits for its photos to load: more than two are drawn in the progress window, which keeps
    // the window answering, as after the commands that change them.
    if (TimeLine->FrameList().Count() > 0 && !ActionsStoryBoard->FirstSlideEmpty) {
        int changed = 0;
        for (int i = 0; i < SlideContainer->Count(); ++i)
            changed += SlideContainer->GetItems(i)->Modified ? 1 : 0;
        // Only slides flagged as modified count towards the limit: two give false and three give
        // true.
        ActionsProject->UpdatePreviewSlides(changed > 2);
    }
    RefreshPagesForShow(*this);
}
