// The main window's side of the file browser: the page it sits on, what it may call in the story
// board, the project, the soundtrack and the preview, and the files dropped on the window.

#include "editor/MainForm.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QLabel>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "editor/FrameStart.h"
#include "engine/show/LayerKinds.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "dialogs/DlgCutVideo.h"
#include "widgets/PanelEngine3D.h"
#include "editor/music/MusicPage.h"
#include "timeline/TimeLine.h"

namespace {

// The files the show uses, in their own case: the layers' sources (photo layers reach the
// texture cache through key strings, which it does not note) and what the cache noted.
std::vector<std::string> showFiles() {
    std::vector<std::string> files = TextureContainerGroups[kPlayerContext].GetPathList();
    const auto &sourceFile = LayerKindHooks().sourceFile;
    if (!SlideContainer || !sourceFile)
        return files;
    SlideContainer->beginLock();
    for (int s = 0; s < SlideContainer->Count(); ++s) {
        const TSlide *slide = SlideContainer->GetItems(s);
        for (int i = 0; slide && i < slide->Count(); ++i)
            if (std::string file = sourceFile(*slide->GetItems(i)); !file.empty())
                files.push_back(std::move(file));
    }
    SlideContainer->endLock();
    return files;
}

void showPreview(TMainForm &f, const QImage &picture) {
    // The preview stands in for the player, over its place.
    f.Image32Preview->setGeometry(f.PanelPlayer->geometry());
    f.Image32Preview->raise();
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
        f.ActionsStoryBoard->AddImages(files);
    };
    h.InsertImages = [&f](int index, const std::vector<std::string> &files) {
        f.ActionsStoryBoard->InsertImages(index, files);
    };
    h.FirstSlideEmpty = [&f] { return f.ActionsStoryBoard->FirstSlideEmpty; };
    h.SlideCount = [&f] { return f.TimeLine->FrameList().Count(); };
    h.UpdateAttachSlides = [&f] { f.ActionsStoryBoard->UpdateAttachSlides(false); };
    h.NewProject = [&f] { f.Action("ItemNewProject")->trigger(); };
    h.LoadProject = [&f](const std::string &path) {
        if (!f.AskToSave() || !f.ActionsProject->LoadProject(path, false, false))
            return false;
        f.FrameStart->HideFrame();
        return true;
    };
    h.ThisProjectIsOpen = [&f](const std::string &path) {
        return !path.empty() && f.ActionsProject->ProjectFile == path;
    };
    h.AddMusic = [&f](const std::vector<std::string> &files, bool isMusic) {
        return f.ActionsMusic->AddMusic(files, isMusic);
    };
    h.ShowMusicPage = [&f](bool isMusic) {
        f.PageControl->setCurrentIndex(3);
        TMusicPage &page = *f.MusicPage;
        page.LabelMusicPageClick(isMusic ? page.LabelMusicPage : page.LabelRecordsPage);
    };
    h.PointInVoiceList = [&f](QPoint global) {
        const TAudioListBox *list = f.MusicPage->ListBoxRecords;
        return f.PageControl->currentIndex() == 3 && f.MusicPage->RecordsPageShown() &&
               list->isVisible() && list->rect().contains(list->mapFromGlobal(global));
    };
    h.MainPanelVisible = [&f] { return f.PanelMain->isVisible(); };
    h.WindowEnabled = [&f] { return f.isEnabled() && !QApplication::activeModalWidget(); };
    h.UsedFiles = showFiles;
    h.SelectionChanged = [&f] { f.BrowserImagesImageSelect(0); };
    h.ShowStatus = [&f](const std::string &folder) {
        f.StatusText2->setText(QString::fromStdString(folder));
        f.StartPath = folder;
    };
    h.ShowPreview = [&f](const QImage &picture, bool video) {
        showPreview(f, picture);
        if (auto *play = f.Image32Preview->findChild<QToolButton *>("ButtonPlayVideo"))
            play->setVisible(video);
    };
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
    // Over a player drawn into a window of its own, only a window of its own shows.
    if (UseNativePlayerWindow) {
        Image32Preview->setAttribute(Qt::WA_DontCreateNativeAncestors);
        Image32Preview->setAttribute(Qt::WA_NativeWindow);
    }
    // The play mark over a video's preview opens the clip viewer; the layout keeps it centred.
    auto *play = new QToolButton(Image32Preview);
    play->setObjectName("ButtonPlayVideo");
    play->setText("▶");
    play->setToolTip("Просмотр видео");
    play->setFixedSize(56, 56);
    QFont font = play->font();
    font.setPixelSize(30);
    play->setFont(font);
    play->setCursor(Qt::PointingHandCursor);
    play->hide();
    auto *centred = new QGridLayout(Image32Preview);
    centred->addWidget(play, 0, 0, Qt::AlignCenter);
    connect(play, &QToolButton::clicked, this, [this] { ActionsBrowser->ShowVideoPlayer(); });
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
