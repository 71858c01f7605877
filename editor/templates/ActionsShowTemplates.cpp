#include "editor/templates/ActionsShowTemplates.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>

#include <filesystem>

#include "editor/templates/FormWizard.h"
#include "editor/templates/TemplateDialogs.h"
#include "engine/show/SlideContainer.h"
#include "platform/shell/Shell.h"
#include "project/ShowGeneration.h"
#include "project/ShowTemplates.h"
#include "project/SlideShowSettings.h"
#include "project/TemplateFolders.h"
#include "project/TrackList.h"
#include "core/AppDataManager.h"
#include "widgets/CommonDialogs.h"
#include "widgets/ZelMessageDialog.h"

namespace {

constexpr unsigned kInformation = 0x40;

class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};

} // namespace

TActionsShowTemplates::TActionsShowTemplates(TShowTemplatesHost Host) : FHost(std::move(Host)) {
    if (FHost.AppDirectory.empty())
        EnsureAppDataManager();
    if (!FHost.Settings) {
        FOwnSettings = std::make_unique<TSlideShowSettings>();
        FHost.Settings = FOwnSettings.get();
    }
}

TActionsShowTemplates::~TActionsShowTemplates() = default;

std::string TActionsShowTemplates::AppDirectory() const {
    if (!FHost.AppDirectory.empty())
        return FHost.AppDirectory;
    return AppDataManager ? AppDataManager->AppDirectory : std::string();
}

TSlideContainer *TActionsShowTemplates::show() const {
    return FHost.Show ? FHost.Show : SlideContainer.get();
}

void TActionsShowTemplates::newProject() {
    if (FHost.NewProject)
        FHost.NewProject();
    else
        ClearSlideContainer(nullptr);
}

TShowWriteOptions TActionsShowTemplates::writeOptions() const {
    TShowWriteOptions options;
    options.MusicTracks = FHost.MusicTracks;
    options.VoiceTracks = FHost.VoiceTracks;
    options.Settings = FHost.Settings;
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
    if (count < 1 || (count == 1 && slides->GetItems(0)->Count() == 0)) {
        ZelMessageBox("Недостаточно слайдов для сохранения шаблона.", kInformation);
        return;
    }
    TFormSaveShowTemplate dialog(count, FHost.PreviewOfSlide, ShowsFolder() + "User/", FHost.Owner);
    dialog.CheckBoxFirst->setChecked(count > 1);
    dialog.CheckBoxLast->setChecked(count > 2);
    if (dialog.exec() != QDialog::Accepted)
        return;
    TDocumentResult saved;
    {
        TWaitCursor wait;
        if (FHost.Settings) {
            FHost.Settings->SaveFirstSlide = dialog.CheckBoxFirst->isChecked();
            FHost.Settings->SaveLastSlide = dialog.CheckBoxLast->isChecked();
        }
        saved = SaveToTemplate("User", dialog.EditName->text().toStdString(), &dialog.Cover(),
                               IsUserSlideShow);
    }
    if (!saved) {
        ZelMessageBox("Не удалось сохранить шаблон слайд-шоу.\n" + saved.Error, kInformation);
        return;
    }
    ZelMessageBox("Шаблон слайд-шоу за 5 минут успешно сохранен в категорию \"Пользовательские\".",
                  kInformation);
}

TDocumentResult TActionsShowTemplates::SaveToTemplate(const std::string &Path,
                                                      const std::string &Name,
                                                      const TBitmap32 *Bitmap32,
                                                      bool IsUserSlideShow) {
    if (!TemplateNameError(Name).empty() || !TemplateNameError(Path).empty())
        return {false, TemplateNameError(Name)};
    // Never the application-data folder itself: the template gets a folder of its own or nothing.
    const std::string folder = ShowsFolder() + Path + "/" + Name + "/";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec))
        return {false, "Не удалось создать папку \"" + folder + "\"."};
    return SaveShowTemplate(folder, Bitmap32, IsUserSlideShow, writeOptions());
}

void TActionsShowTemplates::ExportProject(const std::string &Path, const std::string &Name) {
    TDocumentResult result;
    {
        TWaitCursor wait;
        result = ExportProjectFolder(Path, Name, writeOptions(), nullptr);
    }
    if (result)
        ZelMessageBox("Сохранение проекта завершено.", kInformation);
    else if (!result.Error.empty())
        ZelMessageBox("Возникли ошибки при сохранении проекта.\n" + result.Error, kInformation);
}

void TActionsShowTemplates::ExportProjectCommand() {
    if (FHost.PausePlayback)
        FHost.PausePlayback();
    const std::string caption = "Выберите папку для сохранения проекта и файлов...";
    const std::string folder =
        FHost.SelectFolder ? FHost.SelectFolder(caption) : platform::shell::selectFolder(caption);
    if (folder.empty())
        return;
    ExportProject(folder, FHost.ProjectName ? FHost.ProjectName() : "Новый проект");
}

void TActionsShowTemplates::StartWizard() {
    TFormWizard wizard(FHost.Owner);
    wizard.SetActions(this);
    if (wizard.exec() != QDialog::Accepted)
        return;
    std::vector<std::string> photos, crops;
    wizard.GetSelectedPhotos(photos, &crops);
    const bool generated = GenerateSlideShow(
        wizard.TempSlideShow.get(), photos, crops, wizard.TempTrackList.get(),
        wizard.TempRecordsList.get(), wizard.TempSettings.get(), wizard.SyncMusic);
    if (generated && FHost.HideStartPage)
        FHost.HideStartPage();
}

bool TActionsShowTemplates::GenerateSlideShow(TSlideContainer *TemplateSlideShowArg,
                                              const std::vector<std::string> &PhotosArg,
                                              const std::vector<std::string> &CropDataArg,
                                              TTrackList *TrackListArg,
                                              TTrackList *RecordsTrackListArg,
                                              TSlideShowSettings *SettingsArg, bool SyncMusicArg) {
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
    progress.OnProgressEvent = [this](TFormProgress *sender) { OnGenerateEvent(sender); };
    const bool ok = progress.exec() == 1;
    if (FHost.AfterGenerate)
        FHost.AfterGenerate();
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
        const auto newSlide = [&]() -> TSlide * {
            if (FHost.NewSlide)
                return FHost.NewSlide();
            target->AddSlide(std::make_unique<TSlide>());
            return target->GetItems(target->Count() - 1);
        };
        GenerateSlides(target, input, newSlide, [&](double done) {
            if (Progress)
                Progress->ProgressBar->setValue(int(done * Progress->ProgressBar->maximum() + 0.5));
            QApplication::processEvents();
            stopped = Progress && Progress->Stop;
            return !stopped;
        });
        if (FHost.MusicTracks && TrackList)
            FHost.MusicTracks->Assign(TrackList);
        if (FHost.VoiceTracks && RecordsTrackList)
            FHost.VoiceTracks->Assign(RecordsTrackList);
        if (FHost.Settings && Settings) {
            FHost.Settings->Assign(Settings);
            ApplyTransitionBackground(target, FHost.Settings);
        }
        if (SyncMusic && FHost.MusicTracks)
            ApplyMusicSync(target, FHost.MusicTracks->GetAllTimeLength(true));
        if (target->Count() == 0)
            target->AddSlide(std::make_unique<TSlide>());
        target->updateSlideTime();
    }
    if (stopped || (Progress && Progress->result() == 2)) {
        newProject();
        if (Progress)
            Progress->done(2);
        return;
    }
    if (Progress)
        Progress->done(1);
}
