#pragma once
// The main window's side of the effects page: its preview timer and the slide editor on a
// template, reached through the form.
//
// User-interface thread only.

#include "editor/storyboard/ActionsEffects.h"

class TMainForm;

class TMainEffectsHost : public TEffectsHost {
public:
    explicit TMainEffectsHost(TMainForm &Form) : FForm(Form) {}

    void PreviewRequested() override;
    int RunSlideEditor(const std::string &TemplateName, bool OnlyPreview) override;

private:
    TMainForm &FForm;
};
