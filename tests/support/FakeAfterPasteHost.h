#pragma once
// The after-paste dialogs' host for tests: the global show (or the one given), and a count of the
// player's releases and retakes.

#include "editor/templates/AfterPasteDialogs.h"
#include "engine/show/SlideContainer.h"

class TFakeAfterPasteHost : public TAfterPasteHost {
public:
    explicit TFakeAfterPasteHost(TSlideContainer *Show = nullptr) : ShowTarget(Show) {}

    TSlideContainer *ShowTarget; // null: the global show
    int Released = 0, Retaken = 0;

    TSlideContainer *Show() override { return ShowTarget ? ShowTarget : SlideContainer.get(); }
    void RenderReferences(bool Release) override { ++(Release ? Released : Retaken); }
};
