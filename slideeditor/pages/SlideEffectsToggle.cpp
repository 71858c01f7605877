/*
 * Decides by the current slide's UseSnow what a press of the effects button does. With the effect
 * on, the press goes straight to ItemSnowModeClick, which records an undo step and hides the mode;
 * with it off, a menu opens and its snow item calls the same method to show the mode. Without a
 * current slide nothing happens.
 */
#include "slideeditor/pages/SlideEffectsToggle.h"

#include "engine/show/Slide.h"
#include "slideeditor/FormEditor.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

TSlideEffectsToggle::TSlideEffectsToggle(TFormEditor &Editor, TCommandSink &Commands,
                                         TSnowModeHandler SnowMode)
    : QObject(&Editor), mEditor(Editor), mSnowMode(std::move(SnowMode)) {
    setObjectName("SlideEffectsToggle");
    PopupMenuEffects = new QMenu(&Editor);
    PopupMenuEffects->setObjectName("PopupMenuEffects");
    QAction *snow = Commands.Add("ItemSnowMode", QString::fromUtf8("Снег, листопад, облака и др."),
                                 [this] { ItemSnowModeClick(nullptr); });
    PopupMenuEffects->addAction(snow);
    PopupMenuEffects->addAction(
        Commands.AddAlias("ItemGlowMode", QString::fromUtf8("Свечения, огненные фигуры и текст"),
                          "ItemAddParticles"));
    Commands.Add("ActionSnowMode", QString::fromUtf8("Эффекты слайда"),
                 [this] { ButtonSnowModeClick(); });
}

void TSlideEffectsToggle::ButtonSnowModeClick() {
    TSlide *slide = mEditor.GetCurrentSlide();
    if (!slide)
        return;
    // Leaving goes through the menu item's method, so both routes share its undo step.
    if (slide->UseSnow) {
        ItemSnowModeClick(mEditor.ButtonSnowMode);
        return;
    }
    // popup returns at once; the chosen item's action runs later. Its position is in screen
    // coordinates, hence the mapping.
    PopupMenuEffects->popup(
        mEditor.ButtonSnowMode->mapToGlobal(mEditor.ButtonSnowMode->rect().bottomLeft()));
}

void TSlideEffectsToggle::ItemSnowModeClick(QObject *Sender, bool FromHistory) {
    TSlide *slide = mEditor.GetCurrentSlide();
    if (!slide)
        return;
    if (!slide->UseSnow) {
        mSnowMode.Show(Sender);
        return;
    }
    // Recorded before Hide, so the undo step is taken ahead of the change.
    if (!FromHistory)
        mEditor.HistoryManager->AddRecord();
    mSnowMode.Hide(Sender);
}
