#include "editor/wiring/MainBrowserHost.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include "editor/FrameStart.h"
#include "editor/MainForm.h"
#include "engine/show/LayerKinds.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "platform/shell/Shell.h"
#include "dialogs/DlgCutVideo.h"
#include "widgets/PanelEngine3D.h"
#include "editor/music/MusicPage.h"
#include "timeline/TimeLine.h"

namespace {

constexpr int kMusicPage = 3;

// The picture the browser gave the preview, and the key of the pixmap made from it: a picture
// another part of the window put there since is left alone.
constexpr char PreviewSource[] = "previewSource";
constexpr char PreviewKey[] = "previewKey";
constexpr char PreviewFitted[] = "previewFitted";

// The browser's picture within the preview's size, never enlarged.
void fitPreview(QLabel *preview) {
    const QImage source = preview->property(PreviewSource).value<QImage>();
    if (source.isNull())
        return;
    const QSize box = preview->size().boundedTo(source.size());
    preview->setPixmap(
        QPixmap::fromImage(source.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    preview->setProperty(PreviewKey, preview->pixmap().cacheKey());
}

// Fits the browser's picture again when the preview changes size (it is placed after it shows).
class TPreviewFitter : public QObject {
public:
    explicit TPreviewFitter(QLabel *preview) : QObject(preview) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // Not a label any more while it is being taken down.
        auto *preview = qobject_cast<QLabel *>(watched);
        if (preview && event->type() == QEvent::Resize &&
            preview->property(PreviewKey).toLongLong() == preview->pixmap().cacheKey())
            fitPreview(preview);
        return false;
    }
};

} // namespace

void TMainBrowserHost::AddImages(const std::vector<std::string> &files) {
    FForm.ActionsStoryBoard->AddImages(files);
}

void TMainBrowserHost::InsertImages(int index, const std::vector<std::string> &files) {
    FForm.ActionsStoryBoard->InsertImages(index, files);
}

bool TMainBrowserHost::FirstSlideEmpty() { return FForm.ActionsStoryBoard->FirstSlideEmpty; }

int TMainBrowserHost::SlideCount() { return FForm.TimeLine->FrameList().Count(); }

void TMainBrowserHost::UpdateAttachSlides() { FForm.ActionsStoryBoard->UpdateAttachSlides(false); }

void TMainBrowserHost::NewProject() { FForm.Action("ItemNewProject")->trigger(); }

bool TMainBrowserHost::LoadProject(const std::string &path) {
    if (!FForm.AskToSave() || !FForm.ActionsProject->LoadProject(path, false, false))
        return false;
    FForm.FrameStart->HideFrame();
    return true;
}

bool TMainBrowserHost::ThisProjectIsOpen(const std::string &path) {
    return !path.empty() && FForm.ActionsProject->ProjectFile == path;
}

bool TMainBrowserHost::AddMusic(const std::vector<std::string> &files, bool isMusic) {
    return FForm.ActionsMusic->AddMusic(files, isMusic);
}

void TMainBrowserHost::ShowMusicPage(bool isMusic) {
    FForm.PageControl->setCurrentIndex(kMusicPage);
    TMusicPage &page = *FForm.MusicPage;
    page.LabelMusicPageClick(isMusic ? page.LabelMusicPage : page.LabelRecordsPage);
}

bool TMainBrowserHost::PointInVoiceList(QPoint global) {
    const TAudioListBox *list = FForm.MusicPage->ListBoxRecords;
    return FForm.PageControl->currentIndex() == kMusicPage && FForm.MusicPage->RecordsPageShown() &&
           list->isVisible() && list->rect().contains(list->mapFromGlobal(global));
}

bool TMainBrowserHost::MainPanelVisible() { return FForm.PanelMain->isVisible(); }

bool TMainBrowserHost::WindowEnabled() {
    return FForm.isEnabled() && !QApplication::activeModalWidget();
}

// The files the show uses, in their own case: the layers' sources (photo layers reach the
// texture cache through key strings, which it does not note) and what the cache noted.
std::vector<std::string> TMainBrowserHost::UsedFiles() {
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

void TMainBrowserHost::SelectionChanged() { FForm.BrowserImagesImageSelect(0); }

void TMainBrowserHost::ShowStatus(const std::string &text) {
    FForm.StatusText2->setText(QString::fromStdString(text));
    FForm.StartPath = text;
}

void TMainBrowserHost::ShowPreview(const QImage &picture, bool videoButton) {
    // The preview stands in for the player, over its place.
    QLabel *preview = FForm.Image32Preview;
    preview->setGeometry(FForm.PanelPlayer->geometry());
    preview->raise();
    // Nothing to preview: the window's logo instead of an empty box.
    preview->setProperty(PreviewSource,
                         picture.isNull() ? FForm.Image32Logo->pixmap().toImage() : picture);
    if (!preview->property(PreviewFitted).toBool()) {
        preview->setProperty(PreviewFitted, true);
        preview->installEventFilter(new TPreviewFitter(preview));
    }
    fitPreview(preview);
    if (auto *play = preview->findChild<QToolButton *>("ButtonPlayVideo"))
        play->setVisible(videoButton);
}

void TMainBrowserHost::HidePreview() { FForm.HideImagePreview(); }

void TMainBrowserHost::ShowPreviewPanel() {
    FForm.Image32Preview->show();
    FForm.PanelButtonEdit->hide();
}

bool TMainBrowserHost::ViewVideo(const std::string &file) {
    TFormCutVideo viewer(&FForm);
    return viewer.ShowModalEx("Просмотр видео", file) == mrAddToShow;
}

bool TMainBrowserHost::OpenInShell(const std::string &path) {
    return platform::shell::openInShell(path);
}
