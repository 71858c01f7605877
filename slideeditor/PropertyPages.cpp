#include "slideeditor/PropertyPages.h"

#include "slideeditor/animtext/FormAnimText.h"
#include "slideeditor/glow/FormParticles.h"

std::vector<std::unique_ptr<TPropertyPage>> MakePropertyPages(TFormEditor &Editor) {
    std::vector<std::unique_ptr<TPropertyPage>> pages;
    pages.push_back(std::make_unique<TGlowPage>(Editor));
    pages.push_back(std::make_unique<TAnimTextPage>(Editor));
    return pages;
}
