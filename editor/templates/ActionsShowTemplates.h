#pragma once
// The show-template commands of the main window: the categories and templates the wizard lists,
// saving the open show as a show template of the user's own, exporting the project with copies
// of its media, and the slideshow wizard with the generation of a new show from its choices.
//
// User-interface thread only; the generation holds the show lock while it builds the slides.

#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap32/Bitmap32.h"
#include "project/ProjectDocument.h"

class QWidget;
class TFormProgress;
class TSlide;
class TSlideContainer;
class TSlideShowSettings;
class TTrackList;
class TUserDialogs;

// What the commands need of the main window.
class TShowTemplatesHost {
public:
    virtual ~TShowTemplatesHost() = default;

    virtual QWidget *Owner() = 0; // the parent of the commands' windows
    virtual TSlideContainer *Show() = 0;
    virtual TTrackList *MusicTracks() = 0;
    virtual TTrackList *VoiceTracks() = 0;
    // The project's settings; null while the window has none yet (the commands keep their own).
    virtual TSlideShowSettings *Settings() = 0;
    virtual std::string AppDirectory() = 0; // the application-data folder
    virtual void NewProject() = 0;          // an empty project (the show emptied)
    virtual TSlide *NewSlide() = 0;         // appends a slide with the project's defaults
    // The story board and player follow the show; Generated is false when the run was stopped
    // or cancelled and left a new empty project.
    virtual void AfterGenerate(bool Generated) = 0;
    virtual TBitmap32 PreviewOfSlide(int Index) = 0;
    virtual int SlideCellCount() = 0; // the slide cells the story board shows
    virtual void HideStartPage() = 0;
    virtual void PausePlayback() = 0;
    virtual std::string ProjectName() = 0;
};

class TActionsShowTemplates {
public:
    TActionsShowTemplates(TShowTemplatesHost &Host, TUserDialogs &Dialogs);
    ~TActionsShowTemplates();

    std::string AppDirectory() const;
    std::string ShowsFolder() const { return AppDirectory() + "Templates/Shows/"; }
    TShowTemplatesHost &Host() { return FHost; }
    TUserDialogs &Dialogs() { return FDialogs; }

    void GetCategoryList(std::vector<std::string> &Strings) const;
    void GetTemplatesList(const std::string &Category, std::vector<std::string> &Strings) const;

    // The menu commands.
    void SaveAsTemplate(bool IsUserSlideShow);
    TDocumentResult SaveToTemplate(const std::string &Path, const std::string &Name,
                                   const TBitmap32 *Bitmap32, bool IsUserSlideShow);
    void ExportProject(const std::string &Path, const std::string &Name);
    void ExportProjectCommand();
    void StartWizard();

    bool GenerateSlideShow(TSlideContainer *TemplateSlideShow,
                           const std::vector<std::string> &Photos,
                           const std::vector<std::string> &CropData, TTrackList *TrackList,
                           TTrackList *RecordsTrackList, TSlideShowSettings *Settings,
                           bool SyncMusic);
    void OnGenerateEvent(TFormProgress *Progress);

    // The run's inputs, set by GenerateSlideShow for OnGenerateEvent; owned by the caller.
    bool SyncMusic = false;
    const std::vector<std::string> *Photos = nullptr;
    const std::vector<std::string> *CropData = nullptr;
    TTrackList *TrackList = nullptr;
    TTrackList *RecordsTrackList = nullptr;
    TSlideShowSettings *Settings = nullptr;
    TSlideContainer *TemplateSlideShow = nullptr;

private:
    TSlideContainer *show() const;
    void newProject();
    TShowWriteOptions writeOptions() const;
    TSlideShowSettings *settings() const;

    TShowTemplatesHost &FHost;
    TUserDialogs &FDialogs;
    // Stands in for the project settings while the main window keeps none of its own.
    std::unique_ptr<TSlideShowSettings> FOwnSettings;
};
