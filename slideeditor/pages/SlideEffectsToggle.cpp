#include "slideeditor/pages/SlideEffectsToggle.h"

#include "engine/show/Slide.h"
#include "slideeditor/FormEditor.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

TSlideEffectsToggle::TSlideEffectsToggle(TFormEditor &Editor, TSnowModeHandler SnowMode)
    : QObject(&Editor), mEditor(Editor), mSnowMode(std::move(SnowMode)) {
    setObjectName("SlideEffectsToggle");
    PopupMenuEffects = new QMenu(&Editor);
    PopupMenuEffects->setObjectName("PopupMenuEffects");
    QAction *snow = PopupMenuEffects->addAction(QString::fromUtf8("Снег, листопад, облака и др."));
    snow->setObjectName("ItemSnowMode");
    connect(snow, &QAction::triggered, this, [this, snow] { ItemSnowModeClick(snow); });
    QAction *glow =
        PopupMenuEffects->addAction(QString::fromUtf8("Свечения, огненные фигуры и текст"));
    glow->setObjectName("ItemGlowMode");
    connect(glow, &QAction::triggered, this, [this] {
        if (QAction *add = mEditor.AddItems["ItemAddParticles"]; add && add->isEnabled())
            add->trigger();
    });
    connect(Editor.ButtonSnowMode, &QToolButton::clicked, this, [this] { ButtonSnowModeClick(); });
}

void TSlideEffectsToggle::ButtonSnowModeClick() {
    TSlide *slide = mEditor.GetCurrentSlide();
    if (!slide)
        return;
    if (slide->UseSnow) {
        ItemSnowModeClick(mEditor.ButtonSnowMode);
        return;
    }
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
    if (!FromHistory)
        mEditor.HistoryManager->AddRecord();
    mSnowMode.Hide(Sender);
}
