/*
 * Exercises the controller of the template pages against real folders on disk: listing templates,
 * then pasting, previewing, saving and deleting them. Template folders go under appDir,
 * TActionsTitles is built over the widgets in views, a Show call fills a browser, and the call
 * under test works on the selected thumbnail. The host callbacks write to the fixture's counters,
 * so a test reads undo steps, history locks and notices from there.
 */
#include "tests/editor_templates/TemplatesFixture.h"

#include <QAbstractButton>
#include <QMenu>
#include <QTabWidget>

#include "editor/templates/ActionsTitles.h"
#include "project/ProjectFile.h"
#include "project/ShowTemplates.h"
#include "project/TemplateFolders.h"
#include "services/controls/ThumbnailView.h"
#include "services/controls/ZelMessageDialog.h"

namespace {

class ActionsTitlesTest : public TemplatesFixture {
protected:
    // A skip or fatal failure in the base returns only from the base's SetUp, so it is checked
    // again here before widgets are built. BuildTemplatePages fills views, which the tests then
    // use directly.
    void SetUp() override {
        TemplatesFixture::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        pages.reset(BuildTemplatePages(nullptr, views));
    }
    // The widgets go first, while what the base set up still exists. After an early return from
    // SetUp, pages is null and the reset does nothing.
    void TearDown() override {
        pages.reset();
        TemplatesFixture::TearDown();
    }

    // A slide template of one photo layer (group Group) under the application-data folder.
    void makeSlideTemplate(const std::string &Relative, int Group = 0,
                           const std::string &MinVersion = "") {
        TSlide slide;
        auto *layer =
            static_cast<TZelLayerImage *>(AddImageLayer(0, &slide, picture, fpmFit, nullptr, 1));
        // A failed ASSERT leaves only this helper: the test is marked as failed but carries on
        // without the template.
        ASSERT_NE(layer, nullptr);
        layer->GroupID = Group;
        TBitmap32 preview(16, 9, 0xFF804020);
        ASSERT_TRUE(SaveSlideTemplate(0, &slide, appDir + Relative, &preview, MinVersion,
                                      MinVersion.empty() ? "" : "01.01.2030"));
    }

    // The callbacks capture the fixture, so a controller holding them must end before it; the
    // tests keep theirs as locals. AskYes stays unset here, which leaves the deletion question to
    // the message dialog.
    TTitlesHost host() {
        TTitlesHost h;
        h.CellCount = [this] { return cells; };
        h.RecordUndoStep = [this] { ++undoSteps; };
        h.LockHistory = [this](bool lock) { historyLocks += lock ? 1 : -1; };
        h.SlidePasted = [this](TSlide *) { ++cells; };
        h.GetModified = [this] { return modified; };
        h.SetModified = [this](bool m) { modified = m; };
        h.ShowUpdateNotice = [this] { ++notices; };
        return h;
    }

    std::vector<std::string> captions(TThumbnailView *view) const {
        std::vector<std::string> list;
        for (int i = 0; i < view->Count(); ++i)
            list.push_back(view->Caption(i).toStdString());
        return list;
    }

    TTemplateViews views;
    std::unique_ptr<QTabWidget> pages;
    // historyLocks is a balance, plus one for a lock and minus one for a release, so 0 after a
    // call means that no lock was left behind.
    int cells = 0, undoSteps = 0, historyLocks = 0, notices = 0;
    bool modified = false;
};

// A category is the folder name without its suffix, and spellings that differ only in case fall
// together: five templates give three categories. Empty_2 holds no files and adds none.
TEST_F(ActionsTitlesTest, CollageCategoriesFilterBySubstring) {
    for (const char *name : {"Love_1", "Lovely_1", "Birthday_3", "Birthday_x", "birthday_1"})
        makeSlideTemplate(std::string("Templates/Collages/") + name, 1);
    std::filesystem::create_directories(appDir + "Templates/Collages/Empty_2"); // no files
    TActionsTitles titles(views, host());
    // Natural order meets "birthday_1" first, and the first spelling stays.
    EXPECT_EQ(titles.CategoryCollages, (std::vector<std::string>{"birthday", "Love", "Lovely"}));
    titles.ShowCollages(views.ButtonAllCollages);
    EXPECT_EQ(views.BrowserCollages->Count(), 5);
    titles.ShowCollages(views.ButtonCollage[1]); // "Love" also lists "Lovely_1"
    EXPECT_EQ(captions(views.BrowserCollages), (std::vector<std::string>{"Love_1", "Lovely_1"}));
    EXPECT_EQ(views.ButtonCollage[2]->text(), "Lovely");
}

// Sorted, the long name comes first and takes button 0. The third button, a category of its own
// when there are just three, now opens the menu with the remaining Bb, Cc and Dd: three items with
// two separators.
TEST_F(ActionsTitlesTest, FiveCollageCategoriesPutTheRestIntoAMenu) {
    for (const char *name : {"Aa_1", "Bb_1", "Cc_1", "Dd_1", "A very long category name_1"})
        makeSlideTemplate(std::string("Templates/Collages/") + name, 1);
    TActionsTitles titles(views, host());
    EXPECT_EQ(views.ButtonCollage[0]->text(), "A very long...");
    EXPECT_EQ(views.ButtonCollage[0]->toolTip(), "A very long category name");
    EXPECT_EQ(views.ButtonCollage[2]->text(), "Другие наборы");
    int items = 0, separators = 0;
    for (QAction *action : views.PopupCollages->actions())
        (action->isSeparator() ? separators : items)++;
    EXPECT_EQ(items, 3);
    EXPECT_EQ(separators, 2);
}

TEST_F(ActionsTitlesTest, TitleCategoriesAndTemplateNames) {
    makeSlideTemplate("Templates/Titles/Category 1/Hello");
    makeSlideTemplate("Templates/Titles/Category 3/Bye");
    std::filesystem::create_directories(appDir + "Templates/Titles/Category 3/NoFiles");
    TActionsTitles titles(views, host());
    // 0 lists the templates of both categories, each caption led by its category and a backslash;
    // the path from GetTemplateName has forward slashes instead. The folder without files is not
    // listed.
    titles.ShowTitles(0);
    EXPECT_EQ(captions(views.BrowserTitles),
              (std::vector<std::string>{"Category 1\\Hello", "Category 3\\Bye"}));
    views.BrowserTitles->SetSelectedIndex(1);
    EXPECT_EQ(titles.GetTemplateName(views.BrowserTitles),
              appDir + "Templates/Titles/Category 3/Bye/Template.tmpfs");
    // Only Category 3 is listed now, so index 0 is Bye, which was index 1 in the full list. The
    // name must follow the current list.
    titles.ShowTitles(3);
    views.BrowserTitles->SetSelectedIndex(0);
    EXPECT_EQ(titles.GetTemplateName(views.BrowserTitles),
              appDir + "Templates/Titles/Category 3/Bye/Template.tmpfs");
    EXPECT_TRUE(views.ButtonTitleAdd->isEnabled());
    EXPECT_EQ(titles.GetTemplateName(nullptr), "");
}

TEST_F(ActionsTitlesTest, PasteAppendsTheSlideWithOneUndoStep) {
    makeSlideTemplate("Templates/Slides/Static/Frame");
    makeSlideTemplate("Templates/Slides/Static/Future", 0, "99.0");
    TActionsTitles titles(views, host());
    titles.ShowSlides(0);
    ASSERT_EQ(views.BrowserSlides->Count(), 2);
    const int before = show->Count();
    views.BrowserSlides->SetSelectedIndex(0);
    ASSERT_TRUE(titles.PasteTemplate(views.BrowserSlides, -1, false, false));
    EXPECT_EQ(show->Count(), before + 1);
    // Items count from 0, so the old count is the index of the appended slide; it holds the
    // template's single photo layer.
    EXPECT_EQ(show->GetItems(before)->Count(), 1);
    EXPECT_EQ(undoSteps, 1);
    EXPECT_EQ(historyLocks, 0);
    EXPECT_TRUE(modified);

    // The refusal has to come before an undo step is recorded: the counter stays at 1 from the
    // first paste.
    views.BrowserSlides->SetSelectedIndex(1); // needs a newer program
    EXPECT_FALSE(titles.PasteTemplate(views.BrowserSlides, -1, false, false));
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(show->Count(), before + 1);
    EXPECT_EQ(undoSteps, 1);
}

// The file is written through TProjectFile, so only its root element sets it apart from a usable
// template. The failing path must also release any history lock it took.
TEST_F(ActionsTitlesTest, ForeignRootIsNotPasted) {
    const std::string folder = appDir + "Templates/Slides/Static/Odd/";
    std::filesystem::create_directories(folder);
    TProjectFile file;
    file.SetFileName(folder + "Template.tmpfs");
    file.OpenFile(false);
    file.AddElementXML("kalvarisProTemplate", nullptr);
    file.FlushXML();
    file.CloseFile();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // folder is listed.
    std::ofstream(folder + "Preview.jpg") << "x";
    TActionsTitles titles(views, host());
    titles.ShowSlides(0);
    views.BrowserSlides->SetSelectedIndex(0);
    const int before = show->Count();
    EXPECT_FALSE(titles.PasteTemplate(views.BrowserSlides, -1, false, false));
    EXPECT_EQ(show->Count(), before);
    EXPECT_EQ(historyLocks, 0);
}

TEST_F(ActionsTitlesTest, PreviewWithoutEditorKeepsModifiedFlagAndSlideCount) {
    makeSlideTemplate("Templates/Slides/Animation/Spin");
    TActionsTitles titles(views, host());
    titles.ShowSlides(1);
    views.BrowserSlides->SetSelectedIndex(0);
    const int before = show->Count();
    EXPECT_EQ(titles.EditTemplate(views.BrowserSlides, true), 2);
    EXPECT_EQ(show->Count(), before);
    EXPECT_FALSE(modified);
    EXPECT_EQ(undoSteps, 0);
    // The pages are never shown, so isVisible would be false for every button; isVisibleTo tells
    // whether this one is itself hidden within them.
    EXPECT_FALSE(views.ButtonSlideEdit->isVisibleTo(pages.get()));
}

TEST_F(ActionsTitlesTest, UserTemplatesSaveAndDelete) {
    TActionsTitles titles(views, host());
    TBitmap32 preview(16, 9, 0xFF102030);
    // Names that could lead out of the user folder or are not plain folder names are refused. An
    // empty name counts as found, although nothing has been saved yet.
    EXPECT_FALSE(titles.SaveAsTemplate(0, show->GetItems(0), "../escape", false, &preview, "", ""));
    EXPECT_FALSE(titles.SaveAsTemplate(0, show->GetItems(0), "a:b", false, &preview, "", ""));
    EXPECT_TRUE(titles.IsFoundTemplate("", "Templates/Slides/User/"));
    EXPECT_FALSE(titles.IsFoundTemplate("Mine", "Templates/Slides/User/"));
    ASSERT_TRUE(titles.SaveAsTemplate(0, show->GetItems(0), "Mine", false, &preview, "", ""));
    EXPECT_TRUE(titles.IsFoundTemplate("Mine", "Templates/Slides/User/"));
    ASSERT_TRUE(titles.SaveAsTemplate(0, show->GetItems(0), "Trans", true, &preview, "", ""));
    EXPECT_TRUE(
        std::filesystem::exists(appDir + "Templates/Transitions/User/Trans/Template.tmpfs"));

    titles.ShowSlides(2);
    // Two templates were saved, but the one with the transition flag went to Transitions/User, so
    // the slide list has one entry.
    ASSERT_EQ(views.BrowserSlides->Count(), 1);
    EXPECT_TRUE(views.BrowserSlides->ShowCaptions());
    views.BrowserSlides->SetSelectedIndex(0);
    // The answer is arranged beforehand because DeleteTemplate blocks in the modal dialog until it
    // is closed.
    whenModal<TZelMessageDialog>([](TZelMessageDialog *box) { box->done(idNo); });
    titles.DeleteTemplate(views.BrowserSlides);
    EXPECT_TRUE(std::filesystem::exists(appDir + "Templates/Slides/User/Mine"));
}

// AskYes answers in place of the dialog. The browser must be empty afterwards without another
// ShowSlides call, so deleting also refreshes the list.
TEST_F(ActionsTitlesTest, DeleteRemovesTheWholeFolderAfterYes) {
    makeSlideTemplate("Templates/Slides/User/Mine");
    TTitlesHost h = host();
    h.AskYes = [](const std::string &) { return true; };
    TActionsTitles titles(views, h);
    titles.ShowSlides(2);
    views.BrowserSlides->SetSelectedIndex(0);
    titles.DeleteTemplate(views.BrowserSlides);
    EXPECT_FALSE(std::filesystem::exists(appDir + "Templates/Slides/User/Mine"));
    EXPECT_EQ(views.BrowserSlides->Count(), 0);
}

// A result of -1 means append. With 5 slides, index 2 is kept while 5 is already past the last
// one; index 0 turns into -1 when the only slide is empty.
TEST(DropIndex, BeyondTheEndOrOnAnEmptyShowAppends) {
    const struct {
        int index, slides;
        bool firstEmpty;
        int result;
    } cases[] = {{2, 5, false, 2}, {5, 5, false, -1}, {-1, 5, false, -1}, {0, 1, true, -1}};
    for (const auto &c : cases)
        EXPECT_EQ(TActionsTitles::DropIndex(c.index, c.slides, c.firstEmpty), c.result);
}

} // namespace
