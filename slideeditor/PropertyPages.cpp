/*
 * Builds the slide editor's property pages in one fixed order and returns them as a list. It also
 * creates the slide-effects toggle, which is not in the list but is tied to the snow page through
 * two callbacks that show and hide the snow mode.
 */
#include "slideeditor/PropertyPages.h"

#include "engine/show/SlideContainer.h"
#include "layers/ZelOpenGLLayers.h"
#include "slideeditor/animtext/FormAnimText.h"
#include "slideeditor/glow/FormParticles.h"
#include "slideeditor/pages/LayerPanels.h"
#include "slideeditor/pages/PageClipart.h"
#include "slideeditor/pages/PagePhoto.h"
#include "slideeditor/pages/PageShape.h"
#include "slideeditor/pages/PageSlideBackground.h"
#include "slideeditor/pages/PageVideo.h"
#include "slideeditor/pages/ShadowBorderControls.h"
#include "slideeditor/pages/SlideEffectsToggle.h"
#include "slideeditor/snow/FrameSnow.h"
#include "slideeditor/textpages/AudioPage.h"
#include "slideeditor/textpages/TextPages.h"
#include "slideeditor/textpages/TextStyle.h"

// The caller owns the returned pages, while the toggle belongs to the editor. Since the toggle's
// callbacks refer to the snow page, that page must stay alive for as long as they can be called.
std::vector<std::unique_ptr<TPropertyPage>> MakePropertyPages(TFormEditor &Editor,
                                                              TCommandSink &Commands) {
    std::vector<std::unique_ptr<TPropertyPage>> pages;
    pages.push_back(std::make_unique<TPagePhoto>(Editor));
    pages.push_back(std::make_unique<TPageClipart>(Editor));
    pages.push_back(std::make_unique<TPageShape>(Editor));
    pages.push_back(std::make_unique<TPageSlideBackground>(Editor));
    pages.push_back(std::make_unique<TPageVideo>(Editor));
    pages.push_back(MakeLayerPanelsPage(Editor, Commands));
    auto snow = std::make_unique<TFrameSnow>(Editor, Commands);
    // Taken before the move below empties the pointer. Moving a unique_ptr leaves the object where
    // it is, so the reference stays valid.
    TFrameSnow &snowPanel = *snow;
    pages.push_back(std::move(snow));
    pages.push_back(std::make_unique<TTextPage>(Editor));
    pages.push_back(std::make_unique<TText3DPage>(Editor));
    pages.push_back(std::make_unique<TAudioPage>(Editor, Commands));
    pages.push_back(std::make_unique<TShadowBorderControls>(Editor));
    pages.push_back(std::make_unique<TGlowPage>(Editor, Commands));
    // The animated-text panel reads its styles with the text styles' reader.
    pages.push_back(std::make_unique<TAnimTextPage>(Editor, Commands, ApplyTextStyleFile));
    // The slide-effects button offers the snow mode through its menu, or leaves it at once.
    new TSlideEffectsToggle(Editor, Commands, // owned by the editor
                            {[&snowPanel](QObject *) { snowPanel.ShowSnowMode(); },
                             [&snowPanel](QObject *) { snowPanel.HideSnowMode(); }});
    // Handing over the vector moves no page, so the callbacks' reference still holds.
    return pages;
}
