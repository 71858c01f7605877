/*
 * Builds the page for clipart layers and moves values between its controls and the selected layer.
 * A change in the reflection controls goes to Editing->Changed(), whose timer runs
 * ComponentsToClipart and then ClipartToComponents, so the controls end up showing what the layer
 * holds. A click on the picture bypasses that timer and runs the shared ReplaceClipart command.
 * Both transfer routines look the selected layer up afresh and return when it is not a clipart.
 */
#include "slideeditor/pages/PageClipart.h"

#include "engine/show/SlideContainer.h"
#include "layers/ShowAccess.h"
#include "layers/ZelOpenGLLayers.h"
#include "slideeditor/FormEditor.h"
#include "slideeditor/pages/GlowOption.h"
#include "slideeditor/pages/LayerCommands.h"
#include "slideeditor/pages/LayerMaskControls.h"
#include "slideeditor/pages/PageEditing.h"
#include "slideeditor/pages/PlacementButtons.h"
#include "slideeditor/pages/ReflectionControls.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

TPageClipart::TPageClipart(TFormEditor &Editor) : mEditor(Editor) {
    setObjectName("PageClipartControls");
    // ClipartToComponents uses Reflection and Mask, so Editing->Load must not run before the
    // constructor has made them.
    Editing = new TPageEditing(
        Editor, UpdateIntervalMs, [this] { ComponentsToClipart(); },
        [this] { ClipartToComponents(); });
    Editing->setParent(this);
    auto *layout = new QVBoxLayout(this);
    AddPageTitle(layout, "Клипарт:", "LabelTitleClipart");
    Image32Clipart = new QLabel;
    Image32Clipart->setObjectName("Image32Clipart");
    Image32Clipart->setFixedSize(100, 100);
    Image32Clipart->setAlignment(Qt::AlignCenter);
    Image32Clipart->setFrameShape(QFrame::StyledPanel);
    Image32Clipart->installEventFilter(this);
    layout->addWidget(Image32Clipart);
    AddPlacementButtons(
        layout, Editor, "Clipart", false, [this] { TLayerCommands(mEditor).ReplaceClipart(); },
        this);
    Reflection = new TReflectionControls(
        layout, "Clipart", [this] { Editing->Changed(); }, [this] { return Editing->Updating; },
        this);
    layout->addWidget(TGlowOptions::Of(Editor).AddOption("CheckBoxRenderModeClipart"));
    Mask = new TLayerMaskControls(Editor, "Clipart");
    layout->addWidget(Mask);
    layout->addStretch(1);
    DockPage(this, Editor.LayerPage("PageClipart"));
}

void TPageClipart::SelectionChanged(TLayer *Layer) {
    if (dynamic_cast<TZelLayerClipart *>(Layer))
        Editing->Load();
}

void TPageClipart::ClipartToComponents() {
    // Editing->Load has already set the flag on the usual path; the scope restores the old value,
    // so the flag stays set until the outer scope ends. A direct call is covered too.
    TUpdatingScope updating(Editing->Updating);
    auto *layer = dynamic_cast<TZelLayerClipart *>(TLayerCommands(mEditor).SelectedLayer());
    if (!layer)
        return;
    TGlowOptions::Of(mEditor).Load();
    Reflection->Load(*layer);
    ShowPagePicture(Image32Clipart, TLayerCommands::PicturePath(*layer));
    Mask->Load(layer);
}

void TPageClipart::ComponentsToClipart() {
    auto *layer = dynamic_cast<TZelLayerClipart *>(TLayerCommands(mEditor).SelectedLayer());
    if (Editing->Updating || !layer)
        return;
    // Held to the end of the method, so the new reflection values and the geometry rebuilt from
    // the layer change under one lock.
    auto lock = LockShow(SlideContainer.get());
    Reflection->Store(*layer);
    layer->createGeometry(false);
}

bool TPageClipart::eventFilter(QObject *Watched, QEvent *Event) {
    if (Watched == Image32Clipart && Event->type() == QEvent::MouseButtonRelease) {
        TLayerCommands(mEditor).ReplaceClipart();
        return true;
    }
    return QWidget::eventFilter(Watched, Event);
}
