#include "slideeditor/PropertyPages.h"

#include "slideeditor/snow/FrameSnow.h"

std::vector<std::unique_ptr<TPropertyPage>> MakePropertyPages(TFormEditor &Editor) {
    std::vector<std::unique_ptr<TPropertyPage>> pages;
    pages.push_back(std::make_unique<TFrameSnow>(Editor));
    return pages;
}
