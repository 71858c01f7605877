#include "slideeditor/pages/SlideEffectsToggle.h"

#include "engine/show/Slide.h"
#include "slideeditor/FormEditor.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

namespace {

TSnowModeHandler &snowModeHandler() {
    static TSnowModeHandler handler;
    return handler;
}

} // namespace

void SetSnowModeHandler(TSnowModeHandler Handler) { snowModeHandler() = std::move(Handler); }

TSlideEffectsToggle::TSlideEffectsToggle(TFormEditor &Editor) : QObject(&Editor), mEditor(Editor) {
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
    const TSnowModeHandler &handler = snowModeHandler();
    if (!slide || !handler.Show || !handler.Hide)
        return;
    if (!slide->UseSnow) {
        handler.Show(mEditor, Sender);
        return;
    }
    if (!FromHistory)
        mEditor.HistoryManager->AddRecord();
    handler.Hide(mEditor, Sender);
}
