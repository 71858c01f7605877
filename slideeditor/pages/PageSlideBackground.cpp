/*
 * Shows and edits the fill of the current slide's background layer, and hides the title and the
 * fill controls when the slide has none. The fill controls reach the layer through three callbacks
 * that find it anew on each call, so a change of slide needs no rewiring.
 */
#include "slideeditor/pages/PageSlideBackground.h"

#include "engine/show/SlideContainer.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/LayerRoutines.h"
#include "slideeditor/FormEditor.h"
#include "slideeditor/pages/FillControls.h"
#include "slideeditor/pages/PlacementButtons.h"

#include <QVBoxLayout>

namespace {

// Gives nullptr when the slide's background layer is missing or is of another class; callers check
// for it.
TZelLayerBackground *backgroundOf(TFormEditor &editor) {
    return dynamic_cast<TZelLayerBackground *>(FindBackgroundLayer(editor.GetCurrentSlide()));
}

} // namespace

TPageSlideBackground::TPageSlideBackground(TFormEditor &Editor) : mEditor(Editor) {
    setObjectName("PageSlideBackground");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PanelTitleBackground = AddPageTitle(layout, "Фон слайда:", "PanelTitleBackground");
    TFillTarget target;
    target.Fill = [this]() -> TBackgroundData * {
        TZelLayerBackground *background = backgroundOf(mEditor);
        return background ? &background->BackgroundData : nullptr;
    };
    target.Rebuild = [this] {
        if (TZelLayerBackground *background = backgroundOf(mEditor))
            background->UpdateTexture(SlideContainer.get(), true);
    };
    target.Reload = [this] { BackgroundToComponents(); };
    Fill = new TFillControls(Editor, kSlideFillNames, std::move(target));
    // The panel and Fill are one widget, so hiding the panel hides all the fill controls.
    PanelSlideBackground = Fill;
    PanelSlideBackground->setObjectName("PanelSlideBackground");
    layout->addWidget(PanelSlideBackground);
    // Below the slide lengths, above the layer list.
    if (auto *page = qobject_cast<QVBoxLayout *>(Editor.PageSlide->layout()))
        page->insertWidget(1, this);
}

// The argument is ignored because the background belongs to the current slide, whichever layer is
// selected.
void TPageSlideBackground::SelectionChanged(TLayer *) { BackgroundToComponents(); }

void TPageSlideBackground::BackgroundToComponents() {
    TZelLayerBackground *background = backgroundOf(mEditor);
    PanelTitleBackground->setVisible(background != nullptr);
    PanelSlideBackground->setVisible(background != nullptr);
    if (background)
        Fill->Load(background->BackgroundData);
}
