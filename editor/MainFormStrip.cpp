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
#include "editor/music/MusicPage.h"
#include "editor/slideeditorhost/SlideEditorLauncher.h"
#include "timeline/TimeLine.h"
#include "timeline/TimeLineBlock.h"
#include "timeline/TimeLineSkin.h"
#include "widgets/ImageButton.h"

namespace {

// Slide and transition lengths offered by the strip's submenus, in seconds.
constexpr int kSlideSeconds[] = {3, 4, 5, 7, 10};
constexpr int kTransitionSeconds[] = {1, 2, 3, 4, 5};
const char *const kAnimationModes[] = {"Постоянная скорость", "Плавное движение",
                                       "Выталкивание",        "Отскакивание",
                                       "Плавное ускорение",   "Плавное замедление"};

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
    if (auto *row = ButtonRow->layout())
        for (QWidget *w :
             std::initializer_list<QWidget *>{zoomOut, LabelScaleTimeLine, zoomIn, left, right})
            row->addWidget(w);
    strip.SetSmallArrowButtons(left, right);
    strip.SetScaleButtons(zoomIn, zoomOut);
    strip.LabelScaleValue = LabelScaleTimeLine;
}

void TMainForm::applyStripScale() {
    if (TimeLine && TimeLine->TimeLineBlock()) {
        TimeLine->TimeLineBlock()->SetScale(float(Settings.TimeLineScale));
        LabelScaleTimeLine->setText(
            QString::number(std::lround(TimeLine->TimeLineBlock()->Scale() * 100.0)) + '%');
    }
}

void TMainForm::keepStripScale() {
    if (TimeLine && TimeLine->TimeLineBlock())
        Settings.TimeLineScale = TimeLine->TimeLineBlock()->Scale();
}

// ---- the pop-up over the cells

QAction *TMainForm::addStripItem(QMenu *Menu, const char *Name, const char *Caption,
                                 std::function<void()> Handler) {
    auto *action = new QAction(QString::fromUtf8(Caption), this);
    action->setObjectName(Name);
    if (Handler)
        connect(action, &QAction::triggered, this, std::move(Handler));
    Menu->addAction(action);
    mActions.push_back(action);
    return action;
}

QMenu *TMainForm::addStripSubmenu(const char *Name, const char *Caption) {
    QAction *parent = addStripItem(PopupStrip, Name, Caption, {});
    auto *menu = new QMenu(this);
    menu->setObjectName(QString(Name) + "Menu");
    parent->setMenu(menu);
    return menu;
}

void TMainForm::buildStripPopup() {
    QMenu *menu = PopupStrip;
    menu->setObjectName("PopupStrip");
    addStripItem(menu, "ItemEditSlide2", "Редактировать слайд",
                 [this] { PanelPlayerDblClick(false); });
    addStripItem(menu, "ItemStretch2", "Заполнить фото на весь экран",
                 [this] { ActionsStoryBoard->StretchSlides(false, false); });
    addStripItem(menu, "ItemFit2", "Уместить фото по центру",
                 [this] { ActionsStoryBoard->FitSlides(false); });
    mStripSlideSeparators.push_back(menu->addSeparator());
    addStripItem(menu, "ItemClearAnimation", "Сбросить анимацию",
                 [this] { ActionsProject->ClearAnimation(); });
    menu->addSeparator();
    addStripItem(menu, "ItemMoveSlides3", "Переместить в начало",
                 [this] { ActionsStoryBoard->MoveSlideToBegin(); });
    addStripItem(menu, "ItemMoveSlides4", "Переместить в конец слайд-шоу",
                 [this] { ActionsStoryBoard->MoveSlideToEnd(); });
    menu->addSeparator();
    addStripItem(menu, "ItemRandomMove2", "Перемешать слайды",
                 [this] { ActionsStoryBoard->RandomMoveSlides(); });
    mStripSlideSeparators.push_back(menu->addSeparator());
    addStripItem(menu, "ItemClearTransition", "Убрать эффект",
                 [this] { ActionsTransitions->ClearTransitions(false); });
    addStripItem(menu, "ItemDissolveTransition", "Эффект растворения",
                 [this] { ActionsTransitions->ClearTransitions(true); });
    mStripTransitionSeparators.push_back(menu->addSeparator());

    QMenu *edit = addStripSubmenu("ItemEditMenu2", "Правка");
    for (const char *name : {"ItemUndo", "ItemRedo"})
        edit->addAction(Action(name));
    edit->addSeparator();
    addStripItem(edit, "ItemCutSlide2", "Вырезать слайд", [this] {
        ActionsProject->CopySlideToClipboard();
        ActionsStoryBoard->DeleteSelected(false);
    });
    addStripItem(edit, "ItemCopySlide2", "Копировать слайд",
                 [this] { ActionsProject->CopySlideToClipboard(); });
    addStripItem(edit, "ItemPasteSlide2", "Вставить слайд",
                 [this] { ActionsProject->PasteClipboardSlide(); });
    addStripItem(edit, "ItemDuplicateSlide2", "Дублировать слайд",
                 [this] { ActionsProject->DoublicateSlide(); });
    // The pop-up's copies show the same keys as their main-menu twins.
    for (const char *name :
         {"ItemCutSlide", "ItemCopySlide", "ItemPasteSlide", "ItemDuplicateSlide"})
        Action(std::string(name) + "2")->setShortcut(Action(name)->shortcut());
    for (QAction *a : edit->actions())
        a->setShortcutVisibleInContextMenu(true);

    fillLengthMenus(addStripSubmenu("ItemTimeLength2", "Длительность показа"),
                    addStripSubmenu("ItemTransitionLength2", "Длительность перехода"), true);
    QMenu *volume = addStripSubmenu("ItemMusicVolume2", "Громкость музыки");
    volume->addActions({MusicPage->ItemMusicVolumeMax2, MusicPage->ItemMusicVolumeMidle2,
                        MusicPage->ItemMusicVolumeMin2});
    volume->addSeparator();
    addStripItem(volume, "ItemMusicVolumeExact2", "Точная настройка",
                 [this] { PanelPlayerDblClick(true); });
    connect(volume, &QMenu::aboutToShow, this, [this] { ActionsMusic->UpdateMusicVolumeItems(); });
    QMenu *modes = addStripSubmenu("ItemAnimationMode", "Тип анимации");
    for (int tag = 0; tag < int(std::size(kAnimationModes)); ++tag) {
        QAction *item = addStripItem(modes, "", kAnimationModes[tag],
                                     [this, tag] { ActionsTransitions->SetAnimationMode(tag); });
        item->setObjectName(QString("ItemAnimationMode%1").arg(tag));
        item->setProperty("tag", tag);
        item->setCheckable(true);
    }
    connect(modes, &QMenu::aboutToShow, this, [this, modes] {
        const int mode = ActionsTransitions->UpdateAnimationModeMenu();
        for (QAction *item : modes->actions())
            item->setChecked(item->property("tag").toInt() == mode);
    });
    menu->addSeparator();
    menu->addActions(
        {Action("ItemAddPhotos1"), Action("ItemAddVideo1"), Action("ItemInsertEmpty1")});
    mStripSlideSeparators.push_back(menu->addSeparator());
    addStripItem(menu, "ItemFullscreen3", "Просмотр с выделенного слайда",
                 [this] { Action("ItemFullscreen2")->trigger(); });
    for (const auto &[copy, twin] : {std::pair{"ItemMoveSlides3", "ItemMoveSlides1"},
                                     std::pair{"ItemMoveSlides4", "ItemMoveSlides2"},
                                     std::pair{"ItemFullscreen3", "ItemFullscreen2"}})
        Action(copy)->setShortcut(Action(twin)->shortcut());
    connect(menu, &QMenu::aboutToShow, this, [this] { UpdateStripPopup(); });
    connect(ActionsEffects->ButtonResetAnimation, &QToolButton::clicked, this,
            [this] { ActionsProject->ClearAnimation(); });
}

void TMainForm::fillLengthMenus(QMenu *Slide, QMenu *Transition, bool WithVideoItem) {
    for (int seconds : kSlideSeconds) {
        QAction *item = Slide->addAction(QString("%1 сек.").arg(seconds));
        item->setProperty("tag", seconds);
        connect(item, &QAction::triggered, this, [this, seconds] {
            ActionsStoryBoard->SetSlidesTimeLength(seconds);
            TimeLine->InvalidateComponent(false);
        });
    }
    if (WithVideoItem) {
        Slide->addSeparator();
        addStripItem(Slide, "ItemSlideTimeVideo2", "По длительности видео",
                     [this] { ActionsStoryBoard->SetSlideTimeFromVideos(); });
    }
    for (int seconds : kTransitionSeconds) {
        QAction *item = Transition->addAction(QString("%1 сек.").arg(seconds));
        item->setProperty("tag", seconds);
        connect(item, &QAction::triggered, this, [this, seconds] {
            ActionsStoryBoard->SetSlidesAnimationLength(seconds);
            TimeLine->InvalidateComponent(false);
        });
    }
}

void TMainForm::buildLengthMenus() {
    fillLengthMenus(Action("ItemTimeLength1")->menu(), Action("ItemTransitionLength1")->menu(),
                    false);
}

void TMainForm::UpdateStripPopup() {
    UpdateMenuItems();
    const auto states = MenuItemStates(ActionsStoryBoard->MenuFacts());
    for (const char *name :
         {"ItemEditSlide2", "ItemStretch2", "ItemFit2", "ItemMoveSlides3", "ItemMoveSlides4",
          "ItemRandomMove2", "ItemEditMenu2", "ItemTimeLength2", "ItemMusicVolume2",
          "ItemFullscreen3", "ItemClearTransition", "ItemDissolveTransition", "ItemAnimationMode",
          "ItemTransitionLength2"})
        if (auto it = states.find(name); it != states.end())
            Action(name)->setVisible(it->second.Visible);
    const bool slideVisible = Action("ItemEditSlide2")->isVisible();
    for (QAction *separator : mStripSlideSeparators)
        separator->setVisible(slideVisible);
    for (QAction *separator : mStripTransitionSeparators)
        separator->setVisible(Action("ItemClearTransition")->isVisible());
    UpdateClipboardItems();
}

void TMainForm::UpdateClipboardItems() {
    const bool visible = PanelMain->isVisible();
    const bool cells = TimeLine->FrameList().Count() > 0;
    const bool clipboard = !ActionsProject->ClipboardSlides.empty();
    const bool chosen =
        TimeLine->IsSelect() > 0 && (TimeLine->FrameIndex() != -1 || TimeLine->EffectIndex() != -1);
    Action("ItemEditMenu2")->setEnabled(visible && (cells || clipboard));
    for (const char *name : {"ItemCopySlide", "ItemCopySlide2", "ItemCutSlide", "ItemCutSlide2",
                             "ItemDuplicateSlide", "ItemDuplicateSlide2"})
        Action(name)->setEnabled(visible && chosen);
    for (const char *name : {"ItemPasteSlide", "ItemPasteSlide2"})
        Action(name)->setEnabled(visible && clipboard);
}

// ---- the slide editor from the strip and the player

void TMainForm::PanelPlayerDblClick(bool AudioPage) {
    if (ActionsOpenGL->mFullscrean) {
        ActionsOpenGL->SetFullscreenMode(false, false);
        return;
    }
    // The placeholder slide of an empty show has no cell: there is nothing to edit.
    if (TimeLine->FrameList().Count() == 0 || ActionsStoryBoard->FirstSlideEmpty)
        return;
    ActionsStoryBoard->TimeLineOnSelect(false);
    ActionsTransitions->RestoreTransition();
    ActionsOpenGL->PauseIfPlaying();
    if (ShowSlideEditor(*this, AudioPage)) {
        // The strip's cells take the lengths the editor set, or the next cell edit would undo them.
        ActionsStoryBoard->UpdateAttachSlides(false);
        ActionsStoryBoard->UpdateTime();
    }
    ActionsStoryBoard->UpdateAttachSlides(false);
    ActionsOpenGL->PauseIfPlaying();
    ActionsBrowser->UpdateButtons();
    ActionsBrowser->UpdateBrowserAddedImage();
}
