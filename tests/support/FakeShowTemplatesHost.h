#pragma once
// The show-template commands' host for tests: the show, tracks and settings given (the global
// show when none), an empty project that only empties the show, slides appended to the show, and
// counts of the rest.

#include "core/AppDataManager.h"
#include "editor/templates/ActionsShowTemplates.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "project/ProjectDocument.h"

#include <functional>
#include <memory>

class TFakeShowTemplatesHost : public TShowTemplatesHost {
public:
    QWidget *OwnerWidget = nullptr;
    TSlideContainer *ShowTarget = nullptr; // null: the global show
    TTrackList *Music = nullptr, *Voices = nullptr;
    TSlideShowSettings *ProjectSettings = nullptr;
    std::string Name = "Новый проект";
    std::function<TBitmap32(int)> OnPreviewOfSlide; // no picture without one
    int NewProjects = 0, AfterGenerates = 0, StartPageHides = 0, Pauses = 0;

    QWidget *Owner() override { return OwnerWidget; }
    TSlideContainer *Show() override { return ShowTarget ? ShowTarget : SlideContainer.get(); }
    TTrackList *MusicTracks() override { return Music; }
    TTrackList *VoiceTracks() override { return Voices; }
    TSlideShowSettings *Settings() override { return ProjectSettings; }
    std::string AppDirectory() override { return EnsureAppDataManager().AppDirectory; }
    void NewProject() override {
        ++NewProjects;
        ClearSlideContainer(nullptr);
    }
    TSlide *NewSlide() override {
        Show()->AddSlide(std::make_unique<TSlide>());
        return Show()->GetItems(Show()->Count() - 1);
    }
    void AfterGenerate(bool) override { ++AfterGenerates; }
    // One cell per slide, none for the untouched start slide alone.
    int SlideCellCount() override {
        TSlideContainer *show = Show();
        if (!show || (show->Count() == 1 && show->GetItems(0)->Count() == 0))
            return 0;
        return show->Count();
    }
    TBitmap32 PreviewOfSlide(int Index) override {
        return OnPreviewOfSlide ? OnPreviewOfSlide(Index) : TBitmap32();
    }
    void HideStartPage() override { ++StartPageHides; }
    void PausePlayback() override { ++Pauses; }
    std::string ProjectName() override { return Name; }
};
