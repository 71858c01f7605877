#include "slideeditor/PropertyPages.h"

#include "slideeditor/glow/FormParticles.h"

std::vector<std::unique_ptr<TPropertyPage>> MakePropertyPages(TFormEditor &Editor) {
    std::vector<std::unique_ptr<TPropertyPage>> pages;
    pages.push_back(std::make_unique<TGlowPage>(Editor));
    return pages;
}
