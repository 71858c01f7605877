/*
 * Turns the browser's requests into calls on the form's action objects and widgets, keeping
 * nothing of its own but the form reference. Pictures go to the story board and are followed by a
 * frame request; sounds go to the music actions. The used-file query is the one that walks the
 * show itself, under its lock. The form's actions and widgets are used without a test, so they
 * must exist before the browser calls in.
 */
#include "editor/wiring/MainBrowserHost.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include "dialogs/DlgCutVideo.h"
#include "editor/FrameStart.h"
#include "editor/MainForm.h"
#include "editor/browser/BrowserPreview.h"
#include "editor/music/MusicPage.h"
#include "engine/show/LayerKinds.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "platform/shell/Shell.h"
#include "timeline/TimeLine.h"
#include "widgets/PanelEngine3D.h"

void TMainBrowserHost::AddImages(const std::vector<std::string> &files) {
    FForm.ActionsStoryBoard->AddImages(files);
    // The idle tick draws no paused player: the new slides ask for their frame.
    FForm.ActionsOpenGL->RequestFrame();
}

void TMainBrowserHost::InsertImages(int index, const std::vector<std::string> &files) {
    FForm.ActionsStoryBoard->InsertImages(index, files);
    FForm.ActionsOpenGL->RequestFrame();
}

bool TMainBrowserHost::FirstSlideEmpty() { return FForm.ActionsStoryBoard->FirstSlideEmpty; }

// Counts the strip's cells and not the show's slides, so the number follows the show only once the
// story board has brought the strip in step.
int TMainBrowserHost::SlideCount() { return FForm.TimeLine->FrameList().Count(); }

void TMainBrowserHost::UpdateAttachSlides() { FForm.ActionsStoryBoard->UpdateAttachSlides(false); }

void TMainBrowserHost::NewProject() { FForm.Action("ItemNewProject")->trigger(); }

bool TMainBrowserHost::LoadProject(const std::string &path) {
    // The save question comes first: if it is turned down, the load is never tried and the open
    // project stays. The caller gets the same false for that and for a failed load.
    if (!FForm.AskToSave() || !FForm.ActionsProject->LoadProject(path, false, false))
        return false;
    // The start page goes away only after a successful load, so a failed one leaves the user where
    // they were.
    FForm.FrameStart->HideFrame();
    return true;
}

bool TMainBrowserHost::ThisProjectIsOpen(const std::string &path) {
    // The empty test keeps a missing path from matching a project whose ProjectFile is empty too.
    // The comparison is exact, so another spelling of the same path does not match.
    return !path.empty() && FForm.ActionsProject->ProjectFile == path;
}

bool TMainBrowserHost::AddMusic(const std::vector<std::string> &files, bool isMusic) {
    return FForm.ActionsMusic->AddMusic(files, isMusic);
}

void TMainBrowserHost::ShowMusicPage(bool isMusic) {
    FForm.PageControl->setCurrentIndex(TMainForm::MusicTab);
    TMusicPage &page = *FForm.MusicPage;
    page.LabelMusicPageClick(isMusic ? page.LabelMusicPage : page.LabelRecordsPage);
}

bool TMainBrowserHost::PointInVoiceList(QPoint global) {
    const TAudioListBox *list = FForm.MusicPage->ListBoxRecords;
    // The list counts only while its tab and its sub-page are in front. The point is then moved
    // into the list's own coordinates, where its rectangle starts at 0,0: with the list's corner
    // at 300,200 on the screen, the point 350,220 becomes 50,20.
    return FForm.PageControl->currentIndex() == TMainForm::MusicTab &&
           FForm.MusicPage->RecordsPageShown() && list->isVisible() &&
           list->rect().contains(list->mapFromGlobal(global));
}

bool TMainBrowserHost::MainPanelVisible() { return FForm.PanelMain->isVisible(); }

bool TMainBrowserHost::WindowEnabled() {
    // A modal dialog blocks the window's input while isEnabled() can still be true, so both are
    // asked.
    return FForm.isEnabled() && !QApplication::activeModalWidget();
}

// The files the show uses, in their own case: the layers' sources (photo layers reach the
// texture cache through key strings, which it does not note) and what the cache noted.
std::vector<std::string> TMainBrowserHost::UsedFiles() {
    // The cache's paths come first and the layers' sources are added without comparing, so a file
    // known to both appears twice.
    std::vector<std::string> files = TextureContainerGroups[kPlayerContext].GetPathList();
    const auto &sourceFile = LayerKindHooks().sourceFile;
    if (!SlideContainer || !sourceFile)
        return files;
    // Each way out from here must pass endLock below; a return added inside the loops would leave
    // the show locked.
    SlideContainer->beginLock();
    for (int s = 0; s < SlideContainer->Count(); ++s) {
        const TSlide *slide = SlideContainer->GetItems(s);
        // A null slide ends the inner loop before its first step, and a layer with no source file
        // adds nothing.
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
    ShowBrowserPreview(*FForm.Image32Preview, *FForm.PanelPlayer, *FForm.Image32Logo, picture,
                       videoButton);
}

void TMainBrowserHost::HidePreview() { FForm.HideImagePreview(); }

void TMainBrowserHost::ShowPreviewPanel() {
    FForm.Image32Preview->show();
    FForm.PanelButtonEdit->hide();
}

bool TMainBrowserHost::ViewVideo(const std::string &file) {
    // The viewer lives for this one call, so Ask has to finish with it before returning.
    TFormCutVideo viewer(&FForm);
    viewer.PrepareViewer(FForm.Dialogs, "Просмотр видео", file);
    return FForm.Dialogs.Ask(viewer);
}

bool TMainBrowserHost::OpenInShell(const std::string &path) {
    return platform::shell::openInShell(path);
}
