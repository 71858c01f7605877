#pragma once
// An effects-page host without a window: the preview and the slide editor as the test scripts
// them (by default the preview shows at once and the editor is closed without applying).

#include <functional>
#include <string>

#include "editor/storyboard/ActionsEffects.h"
#include "tests/support/FakeHostCalls.h"

class TFakeEffectsHost : public TEffectsHost, public TFakeHostCalls {
public:
    std::function<void()> OnPreviewRequested;
    std::function<int(const std::string &TemplateName, bool OnlyPreview)> OnRunSlideEditor;

    void PreviewRequested() override {
        note("PreviewRequested");
        if (OnPreviewRequested)
            OnPreviewRequested();
    }
    int RunSlideEditor(const std::string &TemplateName, bool OnlyPreview) override {
        note("RunSlideEditor");
        return OnRunSlideEditor ? OnRunSlideEditor(TemplateName, OnlyPreview) : 2;
    }
};
