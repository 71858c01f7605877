#include "slideeditor/PropertyPages.h"

#include "slideeditor/pages/LayerPanels.h"
#include "slideeditor/pages/PageClipart.h"
#include "slideeditor/pages/PagePhoto.h"
#include "slideeditor/pages/PageShape.h"
#include "slideeditor/pages/PageSlideBackground.h"
#include "slideeditor/pages/PageVideo.h"
#include "slideeditor/pages/ShadowBorderControls.h"
#include "slideeditor/pages/SlideEffectsToggle.h"

std::vector<std::unique_ptr<TPropertyPage>> MakePropertyPages(TFormEditor &Editor) {
    std::vector<std::unique_ptr<TPropertyPage>> pages;
    pages.push_back(std::make_unique<TPagePhoto>(Editor));
    pages.push_back(std::make_unique<TPageClipart>(Editor));
    pages.push_back(std::make_unique<TPageShape>(Editor));
    pages.push_back(std::make_unique<TPageSlideBackground>(Editor));
    pages.push_back(std::make_unique<TPageVideo>(Editor));
    pages.push_back(MakeLayerPanelsPage(Editor));
    pages.push_back(std::make_unique<TShadowBorderControls>(Editor));
    new TSlideEffectsToggle(Editor); // owned by the editor
    return pages;
}
