#include "editor/wiring/MainEffectsHost.h"

#include "editor/MainForm.h"

void TMainEffectsHost::PreviewRequested() {
    FForm.BrowserImagesImageSelect(TMainForm::PreviewOfEffects);
}

int TMainEffectsHost::RunSlideEditor(const std::string &TemplateName, bool OnlyPreview) {
    return FForm.runTemplateEditor(TemplateName, false, OnlyPreview, "Применить к слайду");
}
