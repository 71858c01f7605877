// The main window's side of the file browser: the page it sits on, what it may call in the story
// board, the project, the soundtrack and the preview, and the files dropped on the window.

#include "editor/MainForm.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "editor/FrameStart.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "platform/media/SoundDecoder.h"
#include "project/TrackList.h"
#include "services/AppLog.h"
#include "services/controls/DlgCutVideo.h"
#include "services/controls/ZelMessageDialog.h"
#include "timeline/TimeLine.h"

namespace {

constexpr unsigned MbWarning = 48;

// Sound files to the music or voice lane as one undo step; files that cannot be read are named
// together and left out. Stands in for the soundtrack's own adding until the main window has it.
bool addTracks(TMainForm &f, const std::vector<std::string> &files, bool isMusic) {
    if (files.empty())
        return false;
    f.ActionsMusic->Pause();
    f.ActionsProject->CreateHistoryRecord();
    TTrackList &list = isMusic ? f.TimeLine->TrackList() : f.TimeLine->RecordsTrackList();
    std::string unreadable;
    for (const std::string &file : files) {
        int64_t durationMs = 0;
        try {
            platform::media::SoundDecoder decoder;
            decoder.open(file);
            durationMs = decoder.durationUs() / 1000;
        } catch (const std::exception &e) {
            AppLog().LogW("Sound file " + file + ": " + e.what());
        }
        if (durationMs <= 0) {
            unreadable += "\n" + file;
            continue;
        }
        auto track = std::make_unique<TMusicTrack>(&list);
        track->FileName = file;
        track->Duration = track->CutEnd = durationMs;
        list.AddTrack(std::move(track));
    }
    if (!unreadable.empty())
        ZelMessageBox("Не удалось открыть файлы:" + unreadable, MbWarning);
    f.ActionsProject->Modified = true;
    f.TimeLine->UpdateScrollBar();
    f.TimeLine->InvalidateComponent(true);
    return list.Count() > 0;
}

void showPreview(TMainForm &f, const QImage &picture) {
    if (picture.isNull()) {
        f.Image32Preview->clear();
        return;
    }
    const QSize box = f.Image32Preview->size().boundedTo(picture.size());
    f.Image32Preview->setPixmap(
        QPixmap::fromImage(picture.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

TBrowserHost browserHost(TMainForm &f) {
    TBrowserHost h;
    h.AddImages = [&f](const std::vector<std::string> &files) {
        if (f.ActionsStoryBoard->AddImages)
            f.ActionsStoryBoard->AddImages(files);
    };
    // The story board inserts by appending until it can insert at an index.
    h.InsertImages = [&f](int, const std::vector<std::string> &files) {
        if (f.ActionsStoryBoard->AddImages)
            f.ActionsStoryBoard->AddImages(files);
    };
    h.FirstSlideEmpty = [&f] { return f.ActionsStoryBoard->FirstSlideEmpty; };
    h.SlideCount = [&f] { return f.TimeLine->FrameList().Count(); };
    h.NewProject = [&f] { f.Action("ItemNewProject")->trigger(); };
    h.LoadProject = [&f](const std::string &path) {
        if (!f.AskToSave() || !f.ActionsProject->LoadProject(path, false, false))
            return false;
        f.FrameStart->HideFrame();
        return true;
    };
    h.ThisProjectIsOpen = [&f](const std::string &path) {
        return !path.empty() && f.ActionsProject->ProjectFileName == path;
    };
    h.AddMusic = [&f](const std::vector<std::string> &files, bool isMusic) {
        return addTracks(f, files, isMusic);
    };
    h.ShowMusicPage = [&f](bool) { f.PageControl->setCurrentIndex(3); };
    h.MainPanelVisible = [&f] { return f.PanelMain->isVisible(); };
    h.WindowEnabled = [&f] { return f.isEnabled() && !QApplication::activeModalWidget(); };
    h.UsedFiles = [] { return TextureContainerGroups[kPlayerContext].GetPathList(); };
    h.SelectionChanged = [&f] { f.BrowserImagesImageSelect(0); };
    h.ShowStatus = [&f](const std::string &folder) {
        f.StatusText2->setText(QString::fromStdString(folder));
        f.StartPath = folder;
    };
    h.ShowPreview = [&f](const QImage &picture, bool) { showPreview(f, picture); };
    h.HidePreview = [&f] {
        f.TimerUpdatePreview->stop();
        f.Image32Preview->hide();
    };
    h.ShowPreviewPanel = [&f] {
        f.Image32Preview->show();
        f.PanelButtonEdit->hide();
    };
    h.ViewVideo = [&f](const std::string &file) {
        TFormCutVideo viewer(&f);
        return viewer.ShowModalEx("Просмотр видео", file) == mrAddToShow;
    };
    return h;
}

} // namespace

void TMainForm::createBrowser() {
    QWidget *page = PageControl->widget(0);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    ActionsBrowser = std::make_unique<TActionsBrowser>(page, browserHost(*this), TimeLine);
    ShowPreview = [this](int source) {
        if (source == 0)
            ActionsBrowser->OnSelectImage();
    };
    layout->addWidget(ActionsBrowser->Page);
    setAcceptDrops(true);
    // The folder of the last run, once the settings are read.
    QTimer::singleShot(0, this, [this] {
        std::string folder = Settings.ShellPath;
        if (folder.empty())
            folder =
                QStandardPaths::writableLocation(QStandardPaths::PicturesLocation).toStdString();
        ActionsBrowser->OpenBrowserFolder(folder, false);
        ActionsBrowser->Navigation.Add(ActionsBrowser->CurrentFolder);
    });
}

void TMainForm::dragEnterEvent(QDragEnterEvent *event) {
    if (ActionsBrowser && ActionsBrowser->DragEnter(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TMainForm::dragMoveEvent(QDragMoveEvent *event) {
    ActionsBrowser->DragOver(mapToGlobal(event->position().toPoint()));
    event->acceptProposedAction();
}

void TMainForm::dragLeaveEvent(QDragLeaveEvent *event) {
    ActionsBrowser->DragLeave();
    event->accept();
}

void TMainForm::dropEvent(QDropEvent *event) {
    if (ActionsBrowser->Drop(event->mimeData(), mapToGlobal(event->position().toPoint())))
        event->acceptProposedAction();
}
