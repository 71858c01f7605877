// Shows made from templates in the real window draw the user's photos: the slideshow wizard's
// show and a pasted collage, read back from the player and from the strip's cells.

#include "tests/editor/PlayerFrames.h"
#include "tests/editor/StripWindowFixture.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <algorithm>
#include <set>

#include "editor/templates/ActionsShowTemplates.h"
#include "editor/templates/ActionsTitles.h"
#include "editor/templates/AfterPasteDialogs.h"
#include "editor/templates/TemplateDialogs.h"
#include "engine/show/Slide.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/LayerRoutines.h"
#include "widgets/PositionControls.h"
#include "widgets/ThumbnailView.h"

namespace {

class ShowTemplateWindowTest : public StripWindowTest {
protected:
    // "Сохранить проект как шаблон слайд-шоу..." from the menu, named Name in a dialog of that
    // title: the template's folder.
    std::string saveShowTemplate(const std::string &Name) {
        execDialog = [Name](QDialog &dialog) {
            auto *save = dynamic_cast<TFormSaveShowTemplate *>(&dialog);
            if (!save)
                return -1;
            EXPECT_EQ(save->windowTitle().toStdString(),
                      "Сохранить проект как шаблон слайд-шоу...");
            save->EditName->setText(QString::fromStdString(Name));
            save->Finish();
            return save->result();
        };
        form->Action("ItemSaveAsShowTemplate")->trigger();
        execDialog = nullptr;
        EXPECT_FALSE(dialogs.Messages.empty());
        if (!dialogs.Messages.empty()) {
            EXPECT_NE(dialogs.Messages.back().find("успешно"), std::string::npos)
                << dialogs.Messages.back();
        }
        return AppDataManager->AppDirectory + "Templates/Shows/User/" + Name + "/";
    }
};

TEST_F(StripWindowTest, WizardShowDrawsThePhotosInThePlayerAndInEveryCell) {
    TMainForm &window = started();
    makeWizardShow();
    ASSERT_GT(SlideContainer->Count(), 2);
    ASSERT_EQ(window.TimeLine->FrameList().Count(), SlideContainer->Count());
    EXPECT_EQ(window.TimeLine->TrackList().Count(), 1) << "the music came along";
    for (int i = 0; i < SlideContainer->Count(); ++i)
        EXPECT_NE(FindBackgroundLayer(SlideContainer->GetItems(i)), nullptr)
            << "slide " << i << " has its own background, as a slide the user adds";

    // The first template slide is a title; the next one holds photos.
    const TBitmap32 frame = frameOfSlide(window, 1);
    ASSERT_GT(frame.Width(), 0);
    EXPECT_GT(photoPixels(frame), sampledPixels(frame) / 20)
        << "the photo slide shows the user's photos, not the grey placeholder";
    EXPECT_EQ(photosSeen(frame), int(photoFilesOf(*SlideContainer->GetItems(1)).size()))
        << "every photo of the slide is seen, none hidden under another";
    for (int i = 0; i < window.TimeLine->FrameList().Count(); ++i) {
        const TBitmap32 *cell = window.TimeLine->FrameList().GetItem(i)->PreviewData;
        ASSERT_NE(cell, nullptr) << "cell " << i << " has a picture";
        EXPECT_FALSE(cell->Empty()) << "cell " << i;
    }
    const TBitmap32 *photoCell = window.TimeLine->FrameList().GetItem(1)->PreviewData;
    EXPECT_GT(photoPixels(*photoCell), sampledPixels(*photoCell) / 20);
}

// The wizard's show saved and opened again still draws its photos.
TEST_F(StripWindowTest, WizardShowDrawsItsPhotosAfterSaveAndReopen) {
    TMainForm &window = started();
    makeWizardShow();
    ASSERT_GT(SlideContainer->Count(), 2);
    const std::string project = (root / "wizard.qlvp").string();
    dialogs.SaveAnswers.push_back(project);
    ASSERT_TRUE(window.ActionsProject->SaveProject(true, false));
    ASSERT_TRUE(window.ActionsProject->LoadProject(project, false, false));
    ASSERT_GT(SlideContainer->Count(), 2);
    const TBitmap32 frame = frameOfSlide(window, 1);
    ASSERT_GT(frame.Width(), 0);
    EXPECT_EQ(photosSeen(frame), int(photoFilesOf(*SlideContainer->GetItems(1)).size()));
    EXPECT_GT(photoPixels(frame), sampledPixels(frame) / 20);
}

TEST_F(StripWindowTest, PastedCollageDrawsItsPhotos) {
    TMainForm &window = started();
    const TTemplateViews &views = window.ActionsTitles->Views();
    TThumbnailView *collages = views.BrowserCollages;
    window.ActionsTitles->ShowCollages(views.ButtonAllCollages);
    int travel = -1;
    for (int i = 0; i < collages->Count(); ++i)
        if (collages->Caption(i) == "Путешествие_1")
            travel = i;
    ASSERT_GE(travel, 0);
    collages->SetSelectedIndex(travel);
    answerCollageWithFourPhotos();
    views.ButtonCollageAdd->click();
    ASSERT_EQ(window.TimeLine->FrameList().Count(), 1);
    const TBitmap32 frame = frameOfSlide(window, SlideContainer->Count() - 1);
    ASSERT_GT(frame.Width(), 0);
    EXPECT_GT(photoPixels(frame), sampledPixels(frame) / 20);
    EXPECT_EQ(photosSeen(frame), 4) << "the collage shows its four photos side by side";
    const TBitmap32 *cell = window.TimeLine->FrameList().GetItem(0)->PreviewData;
    ASSERT_NE(cell, nullptr);
    EXPECT_GT(photoPixels(*cell), sampledPixels(*cell) / 20);
}

// "Сохранить проект как шаблон слайд-шоу..." from the menu, in a dialog of that title: the
// template's cover is the player's picture of the chosen slide (larger than a cell's picture, at
// most 640 pixels), and the wizard offers the template under "Пользовательские".
TEST_F(ShowTemplateWindowTest, SavedShowTemplateHasARenderedCoverAndIsOffered) {
    TMainForm &window = started();
    window.ActionsStoryBoard->AddImages({photos[0], photos[1], photos[2]});
    ASSERT_EQ(SlideContainer->Count(), 3);
    const std::string folder = saveShowTemplate("Мой");
    QImage cover(QString::fromStdString(folder + "Preview.jpg"));
    ASSERT_FALSE(cover.isNull());
    EXPECT_GT(cover.width(), 154) << "the player's picture, not the cell's";
    EXPECT_LE(std::max(cover.width(), cover.height()), 700);
    const TBitmap32 picture = TBitmap32::FromQImage(cover);
    EXPECT_GT(photoPixels(picture), sampledPixels(picture) / 20) << "the first photo shows";

    std::vector<std::string> names;
    window.ActionsShowTemplates->GetTemplatesList("User", names);
    EXPECT_EQ(names, std::vector<std::string>{"Мой"});
}

} // namespace
