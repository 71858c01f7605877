// The main window's show strip: its skin, texts and host buttons, the pop-up menu over its cells
// and the slide editor opened from the strip or the player.

#include "editor/MainForm.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QToolButton>

#include <utility>

#include "editor/EditorRules.h"
#include "editor/slideeditorhost/SlideEditorLauncher.h"
#include "engine/base/Numbers.h"
#include "timeline/TimeLine.h"
#include "timeline/TimeLineBlock.h"
#include "timeline/TimeLineSkin.h"
#include "widgets/ImageButton.h"

namespace {

// The four state pictures are looks 0 to 3 of one kind: normal, pointer over, pressed, disabled.
// The size is fixed from look 0, so a change of state doesn't move the neighbours in the row.
TImageButton *smallButton(QWidget *parent, TimeLineSkin::TSmallButton kind, const char *hint) {
    auto *button = new TImageButton(parent);
    for (auto [state, look] :
         {std::pair{TImageButton::stNormal, 0}, std::pair{TImageButton::stMove, 1},
          std::pair{TImageButton::stDown, 2}})
        button->SetImage(0, state, TimeLineSkin::SmallButtonPicture(kind, look));
    button->SetImage(0, TImageButton::stDisabled, TimeLineSkin::SmallButtonPicture(kind, 3));
    button->setFixedSize(TimeLineSkin::SmallButtonPicture(kind, 0).size());
    button->setToolTip(QString::fromUtf8(hint));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// Sets the strip's measures and 16:9 cell ratio, then its texts and skin, and last hands over the
// four buttons made here together with LabelScaleTimeLine, which must already exist. TimeLine is
// dereferenced at once, so the strip has to be made before this call.
void TMainForm::setUpStrip(QWidget *ButtonRow) {
    TTimeLine &strip = *TimeLine;
    QFont font("Tahoma");
    font.setPixelSize(12);
    strip.setFont(font);
    strip.StoryBoardLeftRight = 14;
    strip.StoryBoardTop = 24;
    strip.StoryBoardBottom = 38;
    strip.StoryBoardOutBorder = 5;
    strip.StoryboardMusicSize = 32;
    strip.StoryboardMusicBorder = 14;
    strip.SetStoryBoardRatioX(16);
    strip.SetStoryBoardRatioY(9);
    strip.KalvarisProMode = true;
    strip.UseDefaultTexts();
    strip.UseDefaultSkin();
    strip.SetMusicBarVisible(true);
    // The zoom and the small scroll arrows of the time line sit at the right of the button row.
    using TimeLineSkin::TSmallButton;
    TImageButton *left = smallButton(ButtonRow, TSmallButton::ArrowLeft, "");
    TImageButton *right = smallButton(ButtonRow, TSmallButton::ArrowRight, "");
    TImageButton *zoomOut = smallButton(ButtonRow, TSmallButton::ZoomOut, "Уменьшить масштаб");
    TImageButton *zoomIn = smallButton(ButtonRow, TSmallButton::ZoomIn, "Увеличить масштаб");
    left->setObjectName("ButtonTimeLineLeft");
    right->setObjectName("ButtonTimeLineRight");
    zoomOut->setObjectName("ButtonScaleDown");
    zoomIn->setObjectName("ButtonScaleUp");
    // The widgets are appended in list order, which puts the scale label between the two zoom
    // buttons. A row without a layout leaves the buttons as unplaced children of ButtonRow.
    if (auto *row = ButtonRow->layout())
        for (QWidget *w :
             std::initializer_list<QWidget *>{zoomOut, LabelScaleTimeLine, zoomIn, left, right})
            row->addWidget(w);
    strip.SetSmallArrowButtons(left, right);
    // Zoom in goes first here, the reverse of the order in the row.
    strip.SetScaleButtons(zoomIn, zoomOut);
    // The strip gets the same label that applyStripScale writes, so both show the scale in one
    // place.
    strip.LabelScaleValue = LabelScaleTimeLine;
}

// Puts the stored scale into the strip. The label takes the scale read back from the block rather
// than the setting, so it shows what the block really holds: 1.25 is shown as "125%".
void TMainForm::applyStripScale() {
    if (TimeLine && TimeLine->TimeLineBlock()) {
        TimeLine->TimeLineBlock()->SetScale(float(Settings.TimeLineScale));
        LabelScaleTimeLine->setText(
            QString::number(Round(TimeLine->TimeLineBlock()->Scale() * 100.0)) + '%');
    }
}

// The way back from applyStripScale: the block's scale goes into the settings. Without a strip or
// its block the stored value stays as it was.
void TMainForm::keepStripScale() {
    if (TimeLine && TimeLine->TimeLineBlock())
        Settings.TimeLineScale = TimeLine->TimeLineBlock()->Scale();
}

// ---- the pop-up over the cells

void TMainForm::buildStripPopup() {
    QMenu *menu = PopupStrip;
    menu->setObjectName("PopupStrip");
    Commands.AddTo(*menu, {"ItemEditSlide2", "ItemStretch2", "ItemFit2"});
    // Separators next to slide commands are collected here, those next to transition commands in a
    // second list; UpdateStripPopup hides each list with its group, so that no doubled lines
    // remain in the menu.
    mStripSlideSeparators.push_back(menu->addSeparator());
    Commands.AddTo(*menu, {"ItemClearAnimation", nullptr, "ItemMoveSlides3", "ItemMoveSlides4",
                           nullptr, "ItemRandomMove2"});
    mStripSlideSeparators.push_back(menu->addSeparator());
    Commands.AddTo(*menu, {"ItemClearTransition", "ItemDissolveTransition"});
    mStripTransitionSeparators.push_back(menu->addSeparator());

    Commands.AddTo(*menu, {"ItemEditMenu2"});
    // The submenu belongs to the command and is dereferenced on the next line, so the command must
    // have been made with a menu. The same holds for the volume and animation submenus below.
    QMenu *edit = Action("ItemEditMenu2")->menu();
    Commands.AddTo(*edit, {"ItemUndo", "ItemRedo", nullptr, "ItemCutSlide2", "ItemCopySlide2",
                           "ItemPasteSlide2", "ItemDuplicateSlide2"});
    for (QAction *a : edit->actions())
        a->setShortcutVisibleInContextMenu(true);

    Commands.AddTo(*menu, {"ItemTransitionLength2", "ItemTimeLength2", "ItemMusicVolume2"});
    QMenu *volume = Action("ItemMusicVolume2")->menu();
    Commands.AddTo(*volume, {"ItemMusicVolumeMax2", "ItemMusicVolumeMidle2", "ItemMusicVolumeMin2",
                             nullptr, "ItemMusicVolumeExact2"});
    // The volume commands are refreshed each time the submenu opens.
    connect(volume, &QMenu::aboutToShow, this, [this] { UpdateMenuItems(); });
    Commands.AddTo(*menu, {"ItemAnimationMode"});
    QMenu *modes = Action("ItemAnimationMode")->menu();
    Commands.AddTo(*modes, {"ItemAnimationMode0", "ItemAnimationMode1", "ItemAnimationMode2",
                            "ItemAnimationMode3", "ItemAnimationMode4", "ItemAnimationMode5"});
    // The mode number is compared with an item's position in the submenu: mode 2 checks the third
    // item, and a number outside the list checks none. The order of the ItemAnimationMode commands
    // above must therefore follow the mode numbers, and a separator among them would shift the
    // marks.
    connect(modes, &QMenu::aboutToShow, this, [this, modes] {
        const int mode = ActionsTransitions->UpdateAnimationModeMenu();
        const QList<QAction *> items = modes->actions();
        for (int i = 0; i < items.size(); ++i)
            items[i]->setChecked(i == mode);
    });
    menu->addSeparator();
    Commands.AddTo(*menu, {"ItemAddPhotos1", "ItemAddVideo1", "ItemInsertEmpty1"});
    mStripSlideSeparators.push_back(menu->addSeparator());
    Commands.AddTo(*menu, {"ItemFullscreen3"});
    connect(menu, &QMenu::aboutToShow, this, [this] { UpdateStripPopup(); });
    Commands.Bind(*ActionsEffects->ButtonResetAnimation, "ActionClearAnimation");
}

// Fills four submenus, two for slide lengths and two for transition lengths. The commands that own
// them must already have their menus, as the pointers are used unchecked.
void TMainForm::buildLengthMenus() {
    // One command per length, shown by the main menu's submenu and by the strip's.
    QMenu *slide[] = {Action("ItemTimeLength1")->menu(), Action("ItemTimeLength2")->menu()};
    QMenu *transition[] = {Action("ItemTransitionLength1")->menu(),
                           Action("ItemTransitionLength2")->menu()};
    for (QMenu *menu : slide)
        Commands.AddTo(*menu, {"ItemSlideSeconds3", "ItemSlideSeconds4", "ItemSlideSeconds5",
                               "ItemSlideSeconds7", "ItemSlideSeconds10"});
    // Index 1 is the strip's submenu; the main menu's doesn't get the video length command from
    // here.
    Commands.AddTo(*slide[1], {nullptr, "ItemSlideTimeVideo2"});
    for (QMenu *menu : transition)
        Commands.AddTo(*menu, {"ItemTransitionSeconds1", "ItemTransitionSeconds2",
                               "ItemTransitionSeconds3", "ItemTransitionSeconds4",
                               "ItemTransitionSeconds5"});
}

// The commands' visibility is brought up to date first, because the separators copy it:
// ItemEditSlide2 speaks for the slide group and ItemClearTransition for the transition group. In
// the other order the lines would follow the previous opening of the menu.
void TMainForm::UpdateStripPopup() {
    UpdateMenuItems();
    const bool slideVisible = Action("ItemEditSlide2")->isVisible();
    for (QAction *separator : mStripSlideSeparators)
        separator->setVisible(slideVisible);
    for (QAction *separator : mStripTransitionSeparators)
        separator->setVisible(Action("ItemClearTransition")->isVisible());
}

// ---- the slide editor from the strip and the player

void TMainForm::PanelPlayerDblClick(bool AudioPage) {
    // In full screen a double click only leaves that mode; the editor needs another one.
    if (ActionsOpenGL->mFullscrean) {
        ActionsOpenGL->SetFullscreenMode(false, false);
        return;
    }
    // The placeholder slide of an empty show has no cell: there is nothing to edit.
    if (TimeLine->FrameList().Count() == 0 || ActionsStoryBoard->FirstSlideEmpty)
        return;
    // These three calls run before the editor opens, so they take effect even when the user then
    // cancels it.
    ActionsStoryBoard->TimeLineOnSelect(false);
    ActionsTransitions->RestoreTransition();
    ActionsOpenGL->PauseIfPlaying();
    if (ShowSlideEditor(*this, AudioPage)) {
        // The strip's cells take the lengths the editor set, or the next cell edit would undo them.
        ActionsStoryBoard->UpdateAttachSlides(false);
        ActionsStoryBoard->UpdateTime(TLengthSource::Slides);
    }
    // Runs after a cancelled edit too. After an accepted one it is the second pass, now with the
    // times that UpdateTime has just worked out from the slides.
    ActionsStoryBoard->UpdateAttachSlides(false);
    ActionsOpenGL->PauseIfPlaying();
    ActionsBrowser->UpdateButtons();
    ActionsBrowser->UpdateBrowserAddedImage();
}
