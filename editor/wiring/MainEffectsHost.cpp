/*
 * Sends both requests straight to the form; the editor's integer result goes back to the effects
 * page uninterpreted.
 */
#include "editor/wiring/MainEffectsHost.h"

#include "editor/MainForm.h"
#include "editor/wiring/MainTitlesHost.h"

void TMainEffectsHost::PreviewRequested() {
    FForm.BrowserImagesImageSelect(psEffects);
}

int TMainEffectsHost::RunSlideEditor(const std::string &TemplateName, bool OnlyPreview) {
    return FForm.runTemplateEditor(TemplateName, false, OnlyPreview, "Применить к слайду");
}
