/*
 * Saves the open show as a template, exports the project folder, and builds a new show from the
 * choices made in the wizard. Saving and exporting both take their tracks and settings from
 * writeOptions(). The wizard path runs from StartWizard to GenerateSlideShow, which parks its
 * arguments in member fields and opens a progress window; that window's event calls
 * OnGenerateEvent, which builds the show and closes the window with its outcome. The parked
 * pointers are borrowed, so their owners must stay alive for the whole run.
 */
#include "editor/templates/ActionsShowTemplates.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>

#include <filesystem>

#include "widgets/WaitCursor.h"
#include "core/AppDataManager.h"
#include "editor/templates/FormWizard.h"
#include "editor/templates/TemplateDialogs.h"
#include "engine/show/SlideContainer.h"
#include "platform/shell/Shell.h"
#include "project/ShowGeneration.h"
#include "project/ShowTemplates.h"
#include "project/SlideShowSettings.h"
#include "project/TemplateFolders.h"
#include "project/TrackList.h"
#include "widgets/CommonDialogs.h"
#include "widgets/UserDialogs.h"
#include "widgets/ZelMessageDialog.h"

namespace {

constexpr const char *kNoCover = "Не удалось сделать обложку шаблона.";

} // namespace

TActionsShowTemplates::TActionsShowTemplates(TShowTemplatesHost &Host, TUserDialogs &Dialogs)
    : FHost(Host), FDialogs(Dialogs), FOwnSettings(std::make_unique<TSlideShowSettings>()) {}

TActionsShowTemplates::~TActionsShowTemplates() = default;

std::string TActionsShowTemplates::AppDirectory() const { return FHost.AppDirectory(); }

TSlideContainer *TActionsShowTemplates::show() const { return FHost.Show(); }

// The host is asked again on each call, so its settings are used as soon as it has some; until
// then FOwnSettings keeps what the commands write, and the result is never null. The Settings
// field is something else: the wizard's choices for a generation.
TSlideShowSettings *TActionsShowTemplates::settings() const {
    TSlideShowSettings *own = FHost.Settings();
    return own ? own : FOwnSettings.get();
}

void TActionsShowTemplates::newProject() { FHost.NewProject(); }

TShowWriteOptions TActionsShowTemplates::writeOptions() const {
    TShowWriteOptions options;
    options.MusicTracks = FHost.MusicTracks();
    options.VoiceTracks = FHost.VoiceTracks();
    options.Settings = settings();
    return options;
}

void TActionsShowTemplates::GetCategoryList(std::vector<std::string> &Strings) const {
    Strings = ShowTemplateCategories(ShowsFolder());
}

void TActionsShowTemplates::GetTemplatesList(const std::string &Category,
                                             std::vector<std::string> &Strings) const {
    Strings = ShowTemplateNames(ShowsFolder(), Category);
}

void TActionsShowTemplates::SaveAsTemplate(bool IsUserSlideShow) {
    TSlideContainer *slides = show();
    const int count = slides ? slides->Count() : 0;
    // A new project's start slide is no cell of the story board.
    if (count < 1 || FHost.SlideCellCount() < 1) {
        FDialogs.Message("Недостаточно слайдов для сохранения шаблона.",
                         TMsgFlags::IconInformation);
        return;
    }
    TFormSaveShowTemplate dialog(FDialogs,
                                 {count, [this](int Index) { return FHost.PreviewOfSlide(Index); },
                                  ShowSlideHasReplaceablePhoto},
                                 ShowsFolder() + "User/", FHost.Owner());
    // The defaults leave at least one slide outside the checked boxes: two slides check only the
    // first box, three or more check both, a single slide checks neither.
    dialog.CheckBoxFirst->setChecked(count > 1);
    dialog.CheckBoxLast->setChecked(count > 2);
    const TFormSaveShowTemplate::Answer chosen = FDialogs.Ask(dialog);
    if (!chosen)
        return;
    TDocumentResult saved;
    {
        TWaitCursor wait;
        // Stored in the same settings object that writeOptions() hands to the writer, so both
        // flags must be set before SaveToTemplate runs. They stay set there afterwards.
        settings()->SaveFirstSlide = chosen->FirstSlide;
        settings()->SaveLastSlide = chosen->LastSlide;
        saved = SaveToTemplate("User", chosen->Name, &chosen->Cover, IsUserSlideShow);
    }
    if (!saved) {
        FDialogs.Message("Не удалось сохранить шаблон слайд-шоу.\n" + saved.Error,
                         TMsgFlags::IconInformation);
        return;
    }
    FDialogs.Message(
        "Шаблон слайд-шоу за 5 минут успешно сохранен в категорию \"Пользовательские\".",
        TMsgFlags::IconInformation);
}

TDocumentResult TActionsShowTemplates::SaveToTemplate(const std::string &Path,
                                                      const std::string &Name,
                                                      const TBitmap32 *Bitmap32,
                                                      bool IsUserSlideShow) {
    if (!TemplateNameError(Name).empty() || !TemplateNameError(Path).empty())
        return {false, TemplateNameError(Name)};
    // The wizard lists a template by its cover: without one it would be saved but never shown.
    if (!Bitmap32 || Bitmap32->Empty())
        return {false, kNoCover};
    // Never the application-data folder itself: the template gets a folder of its own or nothing.
    const std::string folder = ShowsFolder() + Path + "/" + Name + "/";
    std::error_code ec;
    // The return value is ignored because it is also false for a folder that already exists; the
    // is_directory test below decides. An existing template folder is therefore accepted and
    // written into.
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec))
        return {false, "Не удалось создать папку \"" + folder + "\"."};
    return SaveShowTemplate(folder, Bitmap32, IsUserSlideShow, writeOptions());
}

// Ends in one of three ways: a success message, an error message, or silence when the export
// failed without an error text.
void TActionsShowTemplates::ExportProject(const std::string &Path, const std::string &Name) {
    TDocumentResult result;
    {
        TWaitCursor wait;
        result = ExportProjectFolder(Path, Name, writeOptions(), nullptr);
    }
    if (result)
        FDialogs.Message("Сохранение проекта завершено.", TMsgFlags::IconInformation);
    else if (!result.Error.empty())
        FDialogs.Message("Возникли ошибки при сохранении проекта.\n" + result.Error,
                         TMsgFlags::IconInformation);
}

void TActionsShowTemplates::ExportProjectCommand() {
    FHost.PausePlayback();
    const std::string folder =
        FDialogs.FolderName("Выберите папку для сохранения проекта и файлов...", {});
    if (folder.empty())
        return;
    ExportProject(folder, FHost.ProjectName());
}

void TActionsShowTemplates::StartWizard() {
    TFormWizard wizard(FDialogs, FHost.Owner());
    wizard.SetActions(this);
    if (!FDialogs.Ask(wizard))
        return;
    std::vector<std::string> photos, crops;
    wizard.GetSelectedPhotos(photos, &crops);
    // The show, tracks and settings passed here stay owned by the wizard, a local object that
    // lives until this method returns, so they outlast the generation that borrows them.
    const bool generated = GenerateSlideShow(
        wizard.TempSlideShow.get(), photos, crops, wizard.TempTrackList.get(),
        wizard.TempRecordsList.get(), wizard.TempSettings.get(), wizard.SyncMusic);
    if (generated)
        FHost.HideStartPage();
}

bool TActionsShowTemplates::GenerateSlideShow(TSlideContainer *TemplateSlideShowArg,
                                              const std::vector<std::string> &PhotosArg,
                                              const std::vector<std::string> &CropDataArg,
                                              TTrackList *TrackListArg,
                                              TTrackList *RecordsTrackListArg,
                                              TSlideShowSettings *SettingsArg, bool SyncMusicArg) {
    // These checks come before the progress window, and so before the open project is replaced:
    // with no photos or an empty template the user's project stays as it is and AfterGenerate is
    // not called. The voice tracks and the settings may be null.
    if (!TemplateSlideShowArg || !TrackListArg || PhotosArg.empty() ||
        TemplateSlideShowArg->Count() == 0)
        return false;
    TemplateSlideShow = TemplateSlideShowArg;
    Photos = &PhotosArg;
    CropData = &CropDataArg;
    TrackList = TrackListArg;
    RecordsTrackList = RecordsTrackListArg;
    Settings = SettingsArg;
    SyncMusic = SyncMusicArg;
    TFormProgress progress(QApplication::activeWindow());
    progress.setWindowTitle("Загрузка...");
    // The work runs inside Ask, through this event, so the fields above must be filled first.
    // AfterGenerate follows whatever the outcome.
    progress.OnProgressEvent = [this](TFormProgress *sender) { OnGenerateEvent(sender); };
    const bool ok = FDialogs.Ask(progress);
    FHost.AfterGenerate(ok);
    return ok;
}

void TActionsShowTemplates::OnGenerateEvent(TFormProgress *Progress) {
    newProject();
    TSlideContainer *target = show();
    bool stopped = false;
    {
        std::lock_guard lock(*target);
        target->Clear();
        TGenerationInput input;
        input.Template = TemplateSlideShow;
        input.Settings = Settings;
        input.Photos = *Photos;
        if (CropData)
            input.CropData = *CropData;
        const auto newSlide = [this] { return FHost.NewSlide(); };
        GenerateSlides(target, input, newSlide, [&](double done) {
            // Rounds to the nearest step: with a maximum of 200, a share of 0.333 gives 66.6 + 0.5
            // and shows 67.
            if (Progress)
                Progress->ProgressBar->setValue(int(done * Progress->ProgressBar->maximum() + 0.5));
            // Lets the window repaint and take the user's input while the slides are built. Stop
            // is read right after it, and returning false ends the generation.
            QApplication::processEvents();
            stopped = Progress && Progress->Stop;
            return !stopped;
        });
        // The project's tracks are filled before the sync below, which measures the length of the
        // project's own music.
        TTrackList *music = FHost.MusicTracks(), *voices = FHost.VoiceTracks();
        if (music && TrackList)
            music->Assign(TrackList);
        if (voices && RecordsTrackList)
            voices->Assign(RecordsTrackList);
        if (Settings) {
            settings()->Assign(Settings);
            ApplyTransitionBackground(target, settings());
        }
        if (SyncMusic && music)
            ApplyMusicSync(target, music->GetAllTimeLength(true));
        if (target->Count() == 0)
            target->AddSlide(std::make_unique<TSlide>());
    }
    // A result of 2 means the window was already closed that way while events were processed. The
    // show lock has been released by now, and the partly built show is given up for an empty
    // project.
    if (stopped || (Progress && Progress->result() == 2)) {
        newProject();
        if (Progress)
            Progress->done(2);
        return;
    }
    if (Progress)
        Progress->done(1);
}
