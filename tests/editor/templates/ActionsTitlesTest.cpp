/*
 * Tests the template pages against real folders and widgets but a fake host. Templates are written
 * below the application-data folder, TActionsTitles lists them in the views that
 * BuildTemplatePages filled in, and a test selects a thumbnail and pastes, previews, deletes or
 * drags it. Results are read from three places: the show, the files on disk, and the host's
 * counters for undo steps, history locks, notices and drops. A template has to exist before the
 * Show call that lists it, and a thumbnail has to be selected before a command that works on the
 * selection.
 */
#include "tests/editor/templates/TemplatesFixture.h"
#include "tests/support/FakeStripOwner.h"
#include "tests/support/FakeTitlesHost.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <fstream>

#include "core/ProjectFile.h"
#include "editor/templates/ActionsTitles.h"
#include "engine/show/KeyFrames.h"
#include "project/ShowTemplates.h"
#include "project/TemplateFolders.h"
#include "timeline/TimeLine.h"
#include "timeline/TimeLineModel.h"
#include "widgets/ThumbnailView.h"
#include "widgets/ZelMessageDialog.h"

namespace {

// Most tests have no strip, so the fixture imitates one with a counter: the host reports it as the
// number of cells, and each pasted slide raises it by one. That keeps cells and pasted slides in
// step without a window.
class ActionsTitlesTest : public TemplatesFixture {
protected:
    void SetUp() override {
        TemplatesFixture::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be checked here before the pages are built on a half-prepared fixture.
        if (IsSkipped() || HasFailure())
            return;
        pages.reset(BuildTemplatePages(nullptr, views));
        h.OnCellCount = [this] { return cells; };
        h.OnSlidePasted = [this](TSlide *) { ++cells; };
    }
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
        // A failed ASSERT leaves only this helper, not the test that called it; the test goes on
        // without the template.
        ASSERT_NE(layer, nullptr);
        layer->GroupID = Group;
        TBitmap32 preview(16, 9, 0xFF804020);
        // The date is passed only together with a minimum version; with the default empty version
        // both strings are empty and the template carries no such demand.
        ASSERT_TRUE(SaveSlideTemplate(0, &slide, appDir + Relative, &preview, MinVersion,
                                      MinVersion.empty() ? "" : "01.01.2030"));
    }

    std::vector<std::string> captions(TThumbnailView *view) const {
        std::vector<std::string> list;
        for (int i = 0; i < view->Count(); ++i)
            list.push_back(view->Caption(i).toStdString());
        return list;
    }

    // Plain pointers into the widget tree that pages owns, usable only as long as that tree
    // exists.
    TTemplateViews views;
    std::unique_ptr<QTabWidget> pages;
    TFakeTitlesHost h;
    int cells = 0;
};

// A category is the part of the folder name before the underscore, and spellings that differ only
// in case are merged: three birthday folders give one entry. Empty_2 holds no template and gives
// none.
TEST_F(ActionsTitlesTest, CollageCategoriesFilterBySubstring) {
    for (const char *name : {"Love_1", "Lovely_1", "Birthday_3", "Birthday_x", "birthday_1"})
        makeSlideTemplate(std::string("Templates/Collages/") + name, 1);
    std::filesystem::create_directories(appDir + "Templates/Collages/Empty_2"); // no files
    TActionsTitles titles(views, h, pasteHost, dialogs);
    // Natural order meets "birthday_1" first, and the first spelling stays.
    EXPECT_EQ(titles.CategoryCollages, (std::vector<std::string>{"birthday", "Love", "Lovely"}));
    titles.ShowCollages(views.ButtonAllCollages);
    EXPECT_EQ(views.BrowserCollages->Count(), 5);
    // The button filters by substring, not by exact category, so "Love" finds two collages while
    // "Lovely" still has a button of its own.
    titles.ShowCollages(views.ButtonCollage[1]); // "Love" also lists "Lovely_1"
    EXPECT_EQ(captions(views.BrowserCollages), (std::vector<std::string>{"Love_1", "Lovely_1"}));
    EXPECT_EQ(views.ButtonCollage[2]->text(), "Lovely");
}

// With five categories the third button becomes the opener of a menu. Three of the five move into
// that menu, which leaves two with buttons of their own, and the three entries come with two
// separators.
TEST_F(ActionsTitlesTest, FiveCollageCategoriesPutTheRestIntoAMenu) {
    for (const char *name : {"Aa_1", "Bb_1", "Cc_1", "Dd_1", "A very long category name_1"})
        makeSlideTemplate(std::string("Templates/Collages/") + name, 1);
    TActionsTitles titles(views, h, pasteHost, dialogs);
    // A long name is shortened on the button only; the tooltip keeps it whole.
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
    TActionsTitles titles(views, h, pasteHost, dialogs);
    // Category 0 lists all title folders together, so each caption carries its category in front,
    // joined with a backslash. In a single category the caption is the bare template name.
    titles.ShowTitles(0);
    EXPECT_EQ(captions(views.BrowserTitles),
              (std::vector<std::string>{"Category 1\\Hello", "Category 3\\Bye"}));
    views.BrowserTitles->SetSelectedIndex(1);
    // GetTemplateName has to turn either kind of caption into the same file path: here from
    // "Category 3\Bye", and below from the caption in category 3 alone.
    EXPECT_EQ(titles.GetTemplateName(views.BrowserTitles),
              appDir + "Templates/Titles/Category 3/Bye/Template.tmpfs");
    titles.ShowTitles(3);
    views.BrowserTitles->SetSelectedIndex(0);
    EXPECT_EQ(titles.GetTemplateName(views.BrowserTitles),
              appDir + "Templates/Titles/Category 3/Bye/Template.tmpfs");
    EXPECT_TRUE(views.ButtonTitleAdd->isEnabled());
    // Without a view there is no selection, and the answer is an empty name.
    EXPECT_EQ(titles.GetTemplateName(nullptr), "");
}

// Index -1 appends, so the new slide sits at the old count. The paste records exactly one undo
// step and leaves no history lock behind.
TEST_F(ActionsTitlesTest, PasteAppendsTheSlideWithOneUndoStep) {
    makeSlideTemplate("Templates/Slides/Static/Frame");
    makeSlideTemplate("Templates/Slides/Static/Future", 0, "99.0");
    TActionsTitles titles(views, h, pasteHost, dialogs);
    titles.ShowSlides(0);
    ASSERT_EQ(views.BrowserSlides->Count(), 2);
    const int before = show->Count();
    views.BrowserSlides->SetSelectedIndex(0);
    ASSERT_TRUE(titles.PasteTemplate(views.BrowserSlides, -1, false, false));
    EXPECT_EQ(show->Count(), before + 1);
    EXPECT_EQ(show->GetItems(before)->Count(), 1);
    EXPECT_EQ(h.UndoSteps, 1);
    EXPECT_EQ(h.HistoryLocks, 0);
    EXPECT_TRUE(h.Modified);

    // The template marked 99.0 is still listed; it is refused only on pasting, with one notice and
    // with the show and the undo steps left as they were.
    views.BrowserSlides->SetSelectedIndex(1); // needs a newer program
    EXPECT_FALSE(titles.PasteTemplate(views.BrowserSlides, -1, false, false));
    EXPECT_EQ(h.Notices, 1);
    EXPECT_EQ(show->Count(), before + 1);
    EXPECT_EQ(h.UndoSteps, 1);
}

// The file is well-formed XML with a different root element, so the refusal depends on the root's
// name and not on a parse error. The lock count must be back at 0 on this failing path too, or
// later edits would go unrecorded.
TEST_F(ActionsTitlesTest, ForeignRootIsNotPasted) {
    const std::string folder = appDir + "Templates/Slides/Static/Odd/";
    std::filesystem::create_directories(folder);
    TProjectFile file;
    file.SetFileName(folder + "Template.tmpfs");
    file.OpenFile(false);
    file.AddElementXML("kalvarisProTemplate", nullptr);
    file.FlushXML();
    file.CloseFile();
    std::ofstream(folder + "Preview.jpg") << "x";
    TActionsTitles titles(views, h, pasteHost, dialogs);
    titles.ShowSlides(0);
    views.BrowserSlides->SetSelectedIndex(0);
    const int before = show->Count();
    EXPECT_FALSE(titles.PasteTemplate(views.BrowserSlides, -1, false, false));
    EXPECT_EQ(show->Count(), before);
    EXPECT_EQ(h.HistoryLocks, 0);
}

// No editor callback is set on the host here. The preview must leave no trace: the same number of
// slides, no undo step, and a show that doesn't count as modified.
TEST_F(ActionsTitlesTest, PreviewWithoutEditorKeepsModifiedFlagAndSlideCount) {
    makeSlideTemplate("Templates/Slides/Animation/Spin");
    TActionsTitles titles(views, h, pasteHost, dialogs);
    titles.ShowSlides(1);
    views.BrowserSlides->SetSelectedIndex(0);
    const int before = show->Count();
    EXPECT_EQ(titles.EditTemplate(views.BrowserSlides, true), 2);
    EXPECT_EQ(show->Count(), before);
    EXPECT_FALSE(h.Modified);
    EXPECT_EQ(h.UndoSteps, 0);
    EXPECT_FALSE(views.ButtonSlideEdit->isVisibleTo(pages.get()));
}

TEST_F(ActionsTitlesTest, UserTemplatesSaveAndDelete) {
    TActionsTitles titles(views, h, pasteHost, dialogs);
    TBitmap32 preview(16, 9, 0xFF102030);
    // The name becomes a folder name, so one that climbs out of the user folder or contains a
    // colon is turned down.
    EXPECT_FALSE(titles.SaveAsTemplate(0, show->GetItems(0), "../escape", false, &preview, "", ""));
    EXPECT_FALSE(titles.SaveAsTemplate(0, show->GetItems(0), "a:b", false, &preview, "", ""));
    // An empty name is reported as already taken, so a caller that asks first will not go on to
    // save under it.
    EXPECT_TRUE(titles.IsFoundTemplate("", "Templates/Slides/User/"));
    EXPECT_FALSE(titles.IsFoundTemplate("Mine", "Templates/Slides/User/"));
    ASSERT_TRUE(titles.SaveAsTemplate(0, show->GetItems(0), "Mine", false, &preview, "", ""));
    EXPECT_TRUE(titles.IsFoundTemplate("Mine", "Templates/Slides/User/"));
    // The flag after the name sends the template to the user's transitions instead of the slides,
    // which is why the slide list below shows one entry although two were saved.
    ASSERT_TRUE(titles.SaveAsTemplate(0, show->GetItems(0), "Trans", true, &preview, "", ""));
    EXPECT_TRUE(
        std::filesystem::exists(appDir + "Templates/Transitions/User/Trans/Template.tmpfs"));

    titles.ShowSlides(2);
    ASSERT_EQ(views.BrowserSlides->Count(), 1);
    EXPECT_TRUE(views.BrowserSlides->ShowCaptions());
    views.BrowserSlides->SetSelectedIndex(0);
    // A queued answer serves the next question; DefaultButton, used in the following tests,
    // answers when nothing is queued.
    dialogs.Buttons.push_back(idNo);
    titles.DeleteTemplate(views.BrowserSlides);
    EXPECT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(appDir + "Templates/Slides/User/Mine"));
}

TEST_F(ActionsTitlesTest, DeleteRemovesTheWholeFolderAfterYes) {
    makeSlideTemplate("Templates/Slides/User/Mine");
    dialogs.DefaultButton = idYes;
    TActionsTitles titles(views, h, pasteHost, dialogs);
    titles.ShowSlides(2);
    views.BrowserSlides->SetSelectedIndex(0);
    titles.DeleteTemplate(views.BrowserSlides);
    EXPECT_FALSE(std::filesystem::exists(appDir + "Templates/Slides/User/Mine"));
    // The view is empty without another ShowSlides call, so the deletion refreshes the list
    // itself.
    EXPECT_EQ(views.BrowserSlides->Count(), 0);
}

// "Удалить" takes the selected template's folder in every category, shipped ones included, and
// leaves its neighbours; a shipped one is not copied back at the next start.
TEST_F(ActionsTitlesTest, DeleteButtonTakesOnlyTheSelectedTemplate) {
    for (const char *name : {"Static/Frame", "Static/Two", "User/Mine", "User/Other"})
        makeSlideTemplate(std::string("Templates/Slides/") + name);
    // A file that isn't part of the template shows that the folder is removed with everything in
    // it.
    std::ofstream(appDir + "Templates/Slides/User/Mine/notes.txt") << "beside";
    dialogs.DefaultButton = idYes;
    TActionsTitles titles(views, h, pasteHost, dialogs);
    const struct {
        int category;
        const char *folder, *deleted, *kept;
    } rows[] = {{0, "Static/", "Frame", "Two"}, {2, "User/", "Mine", "Other"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.deleted);
        views.ButtonSlideCategory[row.category]->click();
        const std::string category = appDir + "Templates/Slides/" + row.folder;
        const std::vector<std::string> listed = captions(views.BrowserSlides);
        // The thumbnail is found by its caption, so the test doesn't depend on how the view sorts
        // its entries.
        const auto at = std::find(listed.begin(), listed.end(), row.deleted);
        ASSERT_NE(at, listed.end());
        views.BrowserSlides->SetSelectedIndex(int(at - listed.begin()));
        // The selection was set from code, so the buttons are brought up to date explicitly. The
        // check that follows matters because click() on a disabled button does nothing.
        titles.UpdateButtons();
        ASSERT_TRUE(views.ButtonSlideDelete->isEnabled());
        views.ButtonSlideDelete->click();
        EXPECT_FALSE(std::filesystem::exists(category + row.deleted));
        EXPECT_TRUE(std::filesystem::exists(category + row.kept + "/Template.tmpfs"));
        EXPECT_TRUE(std::filesystem::exists(category + row.kept + "/Preview.jpg"));
        EXPECT_EQ(captions(views.BrowserSlides), std::vector<std::string>{row.kept});
    }
    // For the shipped template the deletion is also recorded in the data manager, under the path
    // of its template file.
    EXPECT_TRUE(
        AppDataManager->IsDeletedFile(appDir + "Templates/Slides/Static/Frame/Template.tmpfs"));
    EXPECT_EQ(dialogs.Messages.size(), 2u);
}

TEST_F(ActionsTitlesTest, CategoryButtonsShowTheirCategoryAndStoredValuesComeBack) {
    makeSlideTemplate("Templates/Slides/Static/Frame");
    makeSlideTemplate("Templates/Slides/Animation/Spin");
    makeSlideTemplate("Templates/Titles/Category 2/Party");
    makeSlideTemplate("Templates/Titles/Category 3/End");
    TActionsTitles titles(views, h, pasteHost, dialogs);
    // A stored 7 presses the first slide-template button and is kept.
    titles.RestoreCategories(2, 7);
    EXPECT_TRUE(views.ButtonTitleCategory[2]->isChecked());
    EXPECT_EQ(captions(views.BrowserTitles), std::vector<std::string>{"Party"});
    EXPECT_TRUE(views.ButtonSlideCategory[0]->isChecked());
    EXPECT_EQ(titles.SlidesCategory(), 7);
    EXPECT_EQ(titles.TitlesCategory(), 2);
    views.ButtonSlideCategory[1]->click();
    EXPECT_EQ(titles.SlidesCategory(), 1);
    EXPECT_EQ(captions(views.BrowserSlides), std::vector<std::string>{"Spin"});
    views.ButtonTitleCategory[0]->click();
    EXPECT_EQ(titles.TitlesCategory(), 0);
    EXPECT_EQ(views.BrowserTitles->Count(), 2);
}

TEST_F(ActionsTitlesTest, AnimatedTemplatesShowThePlayButtonAndTheHintUntilItWasUsed) {
    makeSlideTemplate("Templates/Slides/Static/Frame");
    {
        // A second key frame at time 1 is what makes this template count as animated; Frame, with
        // no added key, stays static.
        TSlide slide; // a photo that moves: a second key frame
        TLayer *photo = AddImageLayer(0, &slide, picture, fpmFit, nullptr, 1);
        ASSERT_NE(photo, nullptr);
        auto key = std::make_unique<TKeyFrame>();
        key->Assign(photo->mKeyFrames.GetItems(0), false);
        key->time = 1;
        photo->mKeyFrames.AddWithSort(std::move(key));
        TBitmap32 preview(16, 9, 0xFF804020);
        ASSERT_TRUE(SaveSlideTemplate(0, &slide, appDir + "Templates/Slides/Static/Move", &preview,
                                      "", ""));
    }
    // The label is declared before its two children, so they are destroyed first; otherwise the
    // parent would try to delete objects that live on the stack.
    QLabel preview;
    preview.resize(160, 90);
    QToolButton play(&preview);
    QWidget hint(&preview);
    views.PreviewImage = &preview;
    views.ButtonPlayPreview = &play;
    views.PanelHintAnimation = &hint;
    h.OnRunSlideEditor = [](const std::string &, bool, bool) { return 2; };
    TActionsTitles titles(views, h, pasteHost, dialogs);
    titles.ShowSlides(0);
    const struct {
        int thumbnail, uses;
        bool playShown, hintShown;
    } cases[] = {{0, 0, false, false}, {1, 0, true, true}, {1, 2, true, false}};
    // The play button follows the template and the hint follows the play button's "uses" property.
    // With 0 uses the animated template shows both; with 2 uses the button stays and the hint is
    // gone.
    for (const auto &c : cases) {
        play.setProperty("uses", c.uses);
        views.BrowserSlides->SetSelectedIndex(c.thumbnail);
        titles.OnSelectPreview(views.BrowserSlides);
        EXPECT_FALSE(preview.pixmap().isNull());
        // The label is never shown, so isVisible() would be false for both children; isVisibleTo
        // asks whether they would appear if it were.
        EXPECT_EQ(play.isVisibleTo(&preview), c.playShown) << c.thumbnail << "/" << c.uses;
        EXPECT_EQ(hint.isVisibleTo(&preview), c.hintShown) << c.thumbnail << "/" << c.uses;
    }
    // Nothing chosen: the window's logo, without the button or the hint.
    views.BrowserSlides->SetSelectedIndex(-1);
    titles.OnSelectPreview(views.BrowserSlides);
    EXPECT_EQ(h.ClearedPreviews, 1);
    EXPECT_FALSE(play.isVisibleTo(&preview));
    EXPECT_FALSE(hint.isVisibleTo(&preview));
}

// Qt Test drags a slide template from its view onto the strip of a three-slide show.
TEST_F(ActionsTitlesTest, ATemplateDraggedOntoTheStripIsInsertedWhereItWasDropped) {
    makeSlideTemplate("Templates/Slides/Static/Frame");
    // Declared before the window, so that the strip, a child of the window, is destroyed while its
    // owner still exists.
    TFakeStripOwner stripOwner;
    QWidget window;
    window.resize(900, 560);
    TTimeLine *strip = new TTimeLine(stripOwner, &window);
    strip->setGeometry(0, 380, 880, 160);
    show->Clear();
    for (int i = 0; i < 3; ++i) {
        show->AddSlide(std::make_unique<TSlide>());
        auto cell = std::make_unique<TFrame>(&strip->FrameList());
        cell->SetDuration(5000);
        // Each cell points to its slide, and cells and slides are added in the same order, so an
        // index means the same place in both.
        cell->DataPointer = show->GetItems(i);
        strip->AddFrame(std::move(cell));
    }
    h.Strip = strip;
    h.FirstEmpty = false;
    h.OnCellCount = [strip] { return strip->FrameList().Count(); };
    // A pasted slide gets its cell at the slide's own index, which keeps the strip in the order of
    // the show after an insertion in the middle.
    h.OnSlidePasted = [this, strip](TSlide *slide) {
        auto cell = std::make_unique<TFrame>(&strip->FrameList());
        cell->SetDuration(5000);
        cell->DataPointer = slide;
        strip->InsertFrame(show->IndexOf(slide), std::move(cell));
    };
    // The window becomes the owner of the pages, so the smart pointer has to let go; otherwise
    // TearDown would delete them a second time.
    QTabWidget *tabs = pages.release();
    tabs->setParent(&window);
    tabs->setGeometry(0, 0, 600, 360);
    tabs->setCurrentIndex(2);
    TActionsTitles titles(views, h, pasteHost, dialogs);
    titles.ShowSlides(0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(views.BrowserSlides->Count(), 1);
    // The insertion place the strip shows over the middle of its second cell.
    const QPoint target(0, strip->height() / 2);
    QPoint drop;
    int expected = -1;
    // Instead of computing a pixel, the test tries points every 4 pixels and asks the strip itself
    // where a frame dropped there would go. It stops at the first point that answers 1 and drops
    // the template at that spot.
    for (int x = 0; x < strip->width() && expected != 1; x += 4) {
        strip->StartMoving(mmFrame, QPoint(x, target.y()));
        expected = strip->StopMoving();
        drop = QPoint(x, target.y());
    }
    ASSERT_EQ(expected, 1);
    QWidget *viewport = views.BrowserSlides->viewport();
    const QPoint from = views.BrowserSlides->ThumbnailRect(0).center();
    // The button is pressed in the browser's viewport, so the whole drag is sent there, and the
    // strip's point is converted through global coordinates to the viewport's own.
    const QPoint to = viewport->mapFromGlobal(strip->mapToGlobal(drop));
    TSlide *second = show->GetItems(1);
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // A short move comes first so that the press has become a drag before the pointer jumps to the
    // strip.
    QTest::mouseMove(viewport, from + QPoint(8, 8));
    QTest::mouseMove(viewport, to);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    ASSERT_EQ(show->Count(), 4);
    EXPECT_EQ(show->GetItems(2), second) << "the template went in before the second slide's place";
    // The three original slides have no layers, so a slide with at least one at index 1 must be
    // the template.
    EXPECT_NE(show->GetItems(1)->Count(), 0) << "the pasted template";
    EXPECT_EQ(strip->FrameList().Count(), 4);
    EXPECT_EQ(h.UndoSteps, 1);
    EXPECT_EQ(h.Drops, 1);
    // Let go away from the strip: nothing is pasted.
    const QPoint away = viewport->mapFromGlobal(window.mapToGlobal(QPoint(700, 100)));
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport, from + QPoint(8, 8));
    QTest::mouseMove(viewport, away);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, away);
    EXPECT_EQ(show->Count(), 4);
    EXPECT_EQ(h.Drops, 2);
}

// The result is the index PasteTemplate takes, where -1 means append. Index 2 of 5 is kept, 5 of 5
// is past the last slide and becomes -1, and a show with only its empty first slide gives -1 even
// for index 0.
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
