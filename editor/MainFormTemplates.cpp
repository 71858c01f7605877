// The main window's side of the templates: the collage, title and slide template pages beside
// the browser on the add page, and the show-template commands with what they call in the
// project, the player and the start page.

#include "editor/MainForm.h"

#include <QAbstractButton>
#include <QLayout>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "editor/FrameStart.h"
#include "engine/show/SlideContainer.h"
#include "timeline/TimeLine.h"

namespace {

// The add page becomes a tab widget: what the page held first (the browser), then the template
// pages.
void placeTemplatePages(QWidget *Page, QTabWidget *Templates) {
    auto *tabs = new QTabWidget(Page);
    tabs->setObjectName("PageControlAdd");
    if (QLayout *layout = Page->layout()) {
        if (layout->count() > 0)
            if (QWidget *first = layout->itemAt(0)->widget()) {
                layout->removeWidget(first);
                tabs->addTab(first, "Обзор");
            }
        layout->addWidget(tabs);
    } else {
        auto *own = new QVBoxLayout(Page);
        own->setContentsMargins(0, 0, 0, 0);
        own->addWidget(tabs);
    }
    while (Templates->count() > 0) {
        const QString caption = Templates->tabText(0);
        tabs->addTab(Templates->widget(0), caption);
    }
    Templates->deleteLater();
}

} // namespace

// After a paste or a generation: the strip's cells, the player and the project follow the show.
void TMainForm::showFollowsSlides() {
    ActionsStoryBoard->FirstSlideEmpty =
        SlideContainer && SlideContainer->Count() > 0 && SlideContainer->GetItems(0)->Count() == 0;
    ActionsStoryBoard->UpdateAttachSlides(false);
    ActionsStoryBoard->UpdateRatio();
    ActionsOpenGL->mUpdateSlides.store(1);
    ActionsProject->IsModified = true;
}

void TMainForm::createTemplates() {
    TShowTemplatesHost shows;
    shows.Owner = this;
    shows.MusicTracks = &TimeLine->TrackList();
    shows.VoiceTracks = &TimeLine->RecordsTrackList();
    shows.NewProject = [this] { ActionsProject->NewProject(); };
    shows.AfterGenerate = [this] {
        ActionsStoryBoard->FirstSlideEmpty = SlideContainer && SlideContainer->Count() == 1 &&
                                             SlideContainer->GetItems(0)->Count() == 0;
        ActionsStoryBoard->UpdateAttachSlides(false);
        ActionsStoryBoard->UpdateRatio();
        ActionsOpenGL->mUpdateSlides.store(1);
        ActionsProject->IsModified = true;
        TimeLine->update();
    };
    shows.PreviewOfSlide = [](int Index) {
        if (!SlideContainer || Index < 0 || Index >= SlideContainer->Count())
            return TBitmap32();
        return SlideContainer->GetItems(Index)->PreviewBitmap32;
    };
    shows.HideStartPage = [this] { FrameStart->HideFrame(); };
    shows.PausePlayback = [this] { ActionsMusic->Pause(); };
    shows.ProjectName = [this] {
        const std::string file = ActionsProject->ProjectFile;
        if (file.empty())
            return std::string("Новый проект");
        const std::string name = file.substr(file.rfind('/') + 1);
        return name.substr(0, name.rfind('.'));
    };
    ActionsShowTemplates = std::make_unique<TActionsShowTemplates>(shows);

    TTemplateViews views;
    QTabWidget *pages = BuildTemplatePages(this, views);
    pages->hide();
    views.PreviewImage = Image32Preview;
    TTitlesHost titles;
    titles.RecordUndoStep = [this] { ActionsProject->CreateHistoryRecord(); };
    titles.NewSlide = [this](int Index) { return ActionsStoryBoard->NewSlide(Index); };
    titles.CellCount = [this] { return TimeLine->FrameList().Count(); };
    titles.SlidePasted = [this](TSlide *) { showFollowsSlides(); };
    titles.RerenderPreviews = [this] {
        if (ActionsStoryBoard->Host.UpdatePreviewSlides)
            ActionsStoryBoard->Host.UpdatePreviewSlides(false);
    };
    titles.GetModified = [this] { return ActionsProject->IsModified; };
    titles.SetModified = [this](bool Modified) { ActionsProject->IsModified = Modified; };
    titles.ShowDlgAfterCollage = &ShowDlgAfterCollage;
    titles.ShowDlgAfterTitles = &ShowDlgAfterTitles;
    ActionsTitles = std::make_unique<TActionsTitles>(views, titles);
    // Placed once every page of the add page is built (the browser comes after this object).
    QTimer::singleShot(0, this, [this, pages, views] {
        // The project's settings belong to the story board, which is made after this object.
        ActionsShowTemplates->Host().Settings = ActionsStoryBoard->Settings
                                                    ? ActionsStoryBoard->Settings
                                                    : &ActionsStoryBoard->OwnSettings;
        placeTemplatePages(PageControl->widget(0), pages);
        ActionsTitles->ShowCollages(views.ButtonAllCollages);
        ActionsTitles->ShowTitles(0);
        ActionsTitles->ShowSlides(0);
    });
}
