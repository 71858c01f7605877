// Writes pictures of the template pages, the wizard's pages and the template dialogs into the
// build folder, for a look by eye.

#include "tests/editor/templates/TemplatesFixture.h"
#include "tests/support/FakeTitlesHost.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>

#include "editor/templates/ActionsTitles.h"
#include "editor/templates/AfterPasteDialogs.h"
#include "editor/templates/FormWizard.h"
#include "editor/templates/TemplateDialogs.h"
#include "project/TemplateFolders.h"
#include "widgets/ThumbnailView.h"

namespace {

// Each picture needs its templates on disk or its layers on the slide before the window is filled,
// so the helper that saves templates runs first and shoot comes last.
class TemplateGalleryTest : public TemplatesFixture {
protected:
    // Shows the window, waits for the thumbnails of the views and writes it to name.
    static void shoot(QWidget &window, std::vector<TThumbnailView *> views, const QString &name) {
        // The assertions here leave shoot alone, not the test that called it, so a failed picture
        // is reported and the remaining ones are still attempted.
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Thumbnails are finished while the event loop runs, so a grab right after showing could
        // catch empty cells. Each view gets up to 20 seconds; an empty list skips the wait.
        for (TThumbnailView *view : views)
            ASSERT_TRUE(
                QTest::qWaitFor([view] { return view->FinishedCount() == view->Count(); }, 20000));
        const QImage shot = window.grab().toImage();
        ASSERT_FALSE(shot.isNull());
        // The name is relative, so the picture goes to the current working directory.
        ASSERT_TRUE(shot.save(name)) << name.toStdString();
    }
    // Saves a template whose slide has one photo in each of the groups 1 to groups; 0 gives a
    // slide with no photo layer.
    void slideTemplate(const std::string &relative, int groups) {
        TSlide slide;
        for (int g = 1; g <= groups; ++g) {
            auto *layer = static_cast<TZelLayerImage *>(
                AddImageLayer(0, &slide, picture, fpmFit, nullptr, 1));
            layer->GroupID = g;
        }
        // The colour comes from the path length, so paths of equal length look alike.
        // "Templates/Collages/Birthday_1" has 29 characters: 29 * 0x0A1B2C is 0x12513FC, and
        // setting the alpha byte to FF absorbs the overflow and gives 0xFF2513FC.
        TBitmap32 preview(140, 110, 0xFF000000 | uint32_t(relative.size() * 0x0A1B2C));
        ASSERT_TRUE(SaveSlideTemplate(0, &slide, appDir + relative, &preview, "", ""));
    }
};

TEST_F(TemplateGalleryTest, WritesPicturesOfThePagesAndDialogs) {
    for (const char *name : {"Birthday_1", "Birthday_2", "Wedding_1"})
        slideTemplate(std::string("Templates/Collages/") + name, 2);
    slideTemplate("Templates/Titles/Category 1/Hello", 0);
    slideTemplate("Templates/Slides/Static/Frame", 1);
    // BuildTemplatePages fills this with the widgets it creates. The pages have no parent, so the
    // unique_ptr owns them, and the actions work on the same widgets through views.
    TTemplateViews views;
    std::unique_ptr<QTabWidget> pages(BuildTemplatePages(nullptr, views));
    pages->resize(520, 360);
    TFakeTitlesHost titlesHost;
    TActionsTitles titles(views, titlesHost, pasteHost, dialogs);
    // The lists are filled after the templates were saved, so that the new folders are found.
    titles.ShowCollages(views.ButtonAllCollages);
    titles.ShowTitles(0);
    titles.ShowSlides(0);
    // The wait covers the view on the page in front; the slides view gets its own wait after its
    // page is chosen.
    shoot(*pages, {views.BrowserCollages}, "gallery-templates-collages.png");
    pages->setCurrentIndex(2);
    shoot(*pages, {views.BrowserSlides}, "gallery-templates-slides.png");

    makeShowTemplate("Универсальные", "Classic", {{1}, {1, 2}, {1}}, true, true);
    makeShowTemplate("User", "Mine", {{1}, {1}}, false, false);
    TFakeShowTemplatesHost host;
    TActionsShowTemplates actions(host, dialogs);
    TFormWizard wizard(dialogs);
    wizard.SetActions(&actions);
    shoot(wizard, {wizard.BrowserTemplates}, "gallery-wizard-templates.png");
    wizard.ListBoxFolders->setCurrentRow(1);
    wizard.Next();
    // Photos are added after Next has moved the wizard on from the templates, and the music after
    // another Next, so each picture shows a filled page.
    wizard.AddPhotoFiles(makePhotos(6));
    wizard.BrowserPhotos->SetSelectedIndex(1);
    shoot(wizard, {wizard.BrowserPhotos}, "gallery-wizard-photos.png");
    wizard.Next();
    wizard.AddMusicFiles({makeTone(1)});
    shoot(wizard, {}, "gallery-wizard-music.png");
    wizard.close();

    TFormSaveTemplateSlide saveSlide;
    shoot(saveSlide, {}, "gallery-save-template-slide.png");
    TFormPasteNewTemplate update(dialogs);
    update.ButtonUpdate->setText("Скачать обновление");
    shoot(update, {}, "gallery-paste-new-template.png");
    // The three previews differ in colour: 0x204060 for slide 0, 0x507060 for slide 1 and 0x80A060
    // for slide 2, all opaque.
    TFormSaveShowTemplate saveShow(
        dialogs,
        {.Count = 3,
         .Preview = [](int i) { return TBitmap32(160, 90, 0xFF204060 + uint32_t(i * 0x303000)); },
         .HasReplaceablePhoto = {}},
        appDir);
    shoot(saveShow, {}, "gallery-save-show-template-info.png");
    saveShow.SkipInfo();
    // Brings the captions and button states in line with the page just reached before it is
    // pictured.
    saveShow.UpdateComponents();
    shoot(saveShow, {}, "gallery-save-show-template-name.png");

    show->Clear();
    show->AddSlide(std::make_unique<TSlide>());
    // Three groups give the collage dialog three slots; with one photo added, the picture shows a
    // filled slot beside two placeholders.
    for (int g : {1, 2, 3})
        static_cast<TZelLayerImage *>(
            AddImageLayer(0, show->GetItems(0), picture, fpmFit, nullptr, 1))
            ->GroupID = g;
    TFormAfterCollage collage(pasteHost, dialogs, nullptr);
    collage.ReadFromSlide(show->GetItems(0));
    collage.AddFiles(makePhotos(1), TFormAfterCollage::skPhoto);
    shoot(collage, {collage.BrowserImages}, "gallery-after-collage.png");
    // Added after the collage picture was taken. The two texts differ, so the dialog for titles
    // shows two separate lines.
    AddTextLayer(0, show->GetItems(0), "С днём рождения", nullptr);
    AddTextLayer(0, show->GetItems(0), "Маше 7 лет", nullptr);
    TFormAfterTitles titlesDialog(pasteHost, nullptr);
    titlesDialog.ReadFromSlide(show->GetItems(0));
    shoot(titlesDialog, {}, "gallery-after-titles.png");

    for (const char *name :
         {"gallery-templates-collages.png", "gallery-wizard-templates.png",
          "gallery-wizard-photos.png", "gallery-wizard-music.png", "gallery-after-titles.png"})
        EXPECT_FALSE(QImage(name).isNull()) << name;
}

} // namespace
