#pragma once
// The main window's side of the show-template commands: the project makes the empty show, the
// story board and the soundtrack follow a generated show, and the start page goes.
//
// User-interface thread only.

#include "editor/templates/ActionsShowTemplates.h"

class TMainForm;

class TMainShowTemplatesHost : public TShowTemplatesHost {
public:
    explicit TMainShowTemplatesHost(TMainForm &Form) : FForm(Form) {}

    QWidget *Owner() override;
    TSlideContainer *Show() override;
    TTrackList *MusicTracks() override;
    TTrackList *VoiceTracks() override;
    TSlideShowSettings *Settings() override;
    std::string AppDirectory() override;
    void NewProject() override;
    TSlide *NewSlide() override;
    void AfterGenerate(bool Generated) override;
    TBitmap32 PreviewOfSlide(int Index) override;
    int SlideCellCount() override;
    void HideStartPage() override;
    void PausePlayback() override;
    std::string ProjectName() override;

private:
    TMainForm &FForm;
};
