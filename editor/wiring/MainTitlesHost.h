#pragma once
// The main window's side of the template pages: the story board makes the pasted slides, the
// project keeps the undo history and the modified mark, the slide editor edits templates, and
// the window's preview timer shows the selected template.
//
// User-interface thread only.

#include <optional>

#include "editor/templates/ActionsTitles.h"

class TMainForm;

// What the main window's preview shows (the source given to BrowserImagesImageSelect).
enum TPreviewSource {
    psBrowser = 0,
    psCollages = 1,
    psTitles = 2,
    psSlides = 3,
    psEffects = 4,
};

class TMainTitlesHost : public TTitlesHost {
public:
    explicit TMainTitlesHost(TMainForm &Form) : FForm(Form) {}

    TSlideContainer *Show() override;
    std::string AppDirectory() override;
    std::string ProgramFolder() override;
    TSlide *NewSlide(int Index) override;
    int CellCount() override;
    void RecordUndoStep() override;
    void LockHistory(bool Lock) override;
    void SlidePasted(TSlide *Slide) override;
    void ApplyDefaultAnimation(TSlide *Slide) override;
    void RerenderPreviews() override;
    void RenderReferences(bool Release) override;
    void DeleteSlide(int Index) override;
    bool GetModified() override;
    void SetModified(bool Modified) override;
    void ShowUpdateNotice() override;
    void ClearImagePreview() override;
    bool HasSlideEditor() override { return true; }
    int RunSlideEditor(const std::string &TemplateName, bool Transition, bool OnlyPreview) override;
    bool &ShowDlgAfterCollage() override;
    bool &ShowDlgAfterTitles() override;
    TTimeLine *TimeLine() override;
    bool FirstSlideEmpty() override;
    void AfterDrop() override;
    void PreviewRequested(QObject *Sender) override;

private:
    TMainForm &FForm;
    // The show's play time before a template went to the editor; back once its slide is gone.
    std::optional<double> FPlayTimeBeforeEditor;
};
