#pragma once
// The show-template commands of the main window: the categories and templates the wizard lists,
// saving the open show as a show template of the user's own, exporting the project with copies
// of its media, and the slideshow wizard with the generation of a new show from its choices.
//
// User-interface thread only; the generation holds the show lock while it builds the slides.

#include <functional>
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
class TBassPlayer;

// What the commands need of the main window; every hook may stay empty in tests.
struct TShowTemplatesHost {
    QWidget *Owner = nullptr;
    TSlideContainer *Show = nullptr; // the global show when empty
    TTrackList *MusicTracks = nullptr, *VoiceTracks = nullptr;
    TSlideShowSettings *Settings = nullptr;
    std::string AppDirectory;            // the application-data folder; the manager's when empty
    std::function<void()> NewProject;    // an empty project (the show emptied)
    std::function<TSlide *()> NewSlide;  // appends a slide with the project's defaults
    std::function<void()> AfterGenerate; // the story board and player follow the show
    std::function<TBitmap32(int Index)> PreviewOfSlide;
    std::function<void()> HideStartPage;
    std::function<void()> PausePlayback;
    std::function<std::string()> ProjectName;
    std::function<std::string(const std::string &Caption)> SelectFolder;
    TBassPlayer *Player = nullptr; // the preview player the wizard plays music with
};

class TActionsShowTemplates {
public:
    explicit TActionsShowTemplates(TShowTemplatesHost Host);
    ~TActionsShowTemplates();

    std::string AppDirectory() const;
    std::string ShowsFolder() const { return AppDirectory() + "Templates/Shows/"; }
    TShowTemplatesHost &Host() { return FHost; }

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

    TShowTemplatesHost FHost;
    // Stands in for the project settings while the main window keeps none of its own.
    std::unique_ptr<TSlideShowSettings> FOwnSettings;
};
