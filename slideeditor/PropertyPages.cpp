#include "slideeditor/PropertyPages.h"

#include "slideeditor/textpages/AudioPage.h"
#include "slideeditor/textpages/TextPages.h"

std::vector<std::unique_ptr<TPropertyPage>> MakePropertyPages(TFormEditor &Editor) {
    std::vector<std::unique_ptr<TPropertyPage>> pages;
    pages.push_back(std::make_unique<TTextPage>(Editor));
    pages.push_back(std::make_unique<TText3DPage>(Editor));
    pages.push_back(std::make_unique<TAudioPage>(Editor));
    return pages;
}
