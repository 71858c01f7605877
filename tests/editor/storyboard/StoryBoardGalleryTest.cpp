// Pictures of the story board's pages for a person to look at: every sheet of the transitions
// page, the effects page and a strip of ten cells, written into the build folder.

#include "KalvarisPaths.h"
#include <gtest/gtest.h>

#include <QTabWidget>
#include <QTest>
#include <QWidget>

#include <filesystem>
#include <fstream>

#include "editor/storyboard/SlideTemplateFile.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/LayerRoutines.h"
#include "tests/editor/storyboard/StoryBoardFixture.h"
#include "tests/editor/storyboard/StoryBoardTestSupport.h"
#include "widgets/ThumbnailView.h"

namespace fs = std::filesystem;

namespace {

// Builds the pages of the transitions and effects catalogues from generated pictures and saves
// what the widgets draw as PNG files in the build folder. SetUp first writes the preview and
// template folders, then has the catalogue read again, and finally lays out both pages and the
// strip in one shown window. The test opens a page, waits for its thumbnails and only then grabs
// the widget. The automatic checks are modest: thumbnail and cell counts, a successful save and a
// picture of more than one colour.
QColor shade(int i) { return QColor::fromHsv((i * 47) % 360, 160, 220); }

class StoryBoardGalleryTest : public StoryBoardFixture {
protected:
    void SetUp() override {
        StoryBoardFixture::SetUp();
        // Skipping here also skips the test body, while TearDown still runs. Nothing before this
        // point has touched the pages.
        if (!storyboard_test::TextureCachesReady())
            GTEST_SKIP() << "no off-screen OpenGL context";
        const fs::path previews = fs::path(path("program")) / "Resources/Transitions";
        // The numbers of pictures match the thumbnail counts the test expects for groups 1 to 4.
        const std::pair<const char *, int> groups[] = {
            {"Standard", 24}, {"3D", 24}, {"Gradient", 60}, {"Dual", 23}};
        for (auto [group, count] : groups)
            for (int n = 1; n <= count; ++n) {
                fs::create_directories(previews / group);
                storyboard_test::WritePicture(
                    (previews / group / (std::to_string(n) + ".png")).string(), 60, 45, shade(n));
            }
        for (const char *name : {"Hearts", "Stars", "Waves"}) {
            const fs::path folder = fs::path(path("app")) / "Templates/Transitions/User" / name;
            fs::create_directories(folder);
            storyboard_test::WritePicture((folder / "Preview.jpg").string(), 60, 45,
                                          shade(name[0]));
            // The temporary stream closes at the end of the statement, so the file is complete
            // before the catalogue is read.
            std::ofstream(folder / "Template.tmpfs") << "x";
        }
        const std::string effect = path("program") + "/Templates/Effects/Category 1/Zoom/";
        fs::create_directories(effect);
        storyboard_test::WritePicture(effect + "Preview.jpg", 60, 45, Qt::darkYellow);
        // Unlike the transition templates above, the effect gets a real template: a slide with one
        // image layer. The sample picture is written before the layer that names it.
        TSlide slide;
        storyboard_test::WritePicture(path("sample.png"), 64, 48, Qt::gray);
        AddImageLayer(0, &slide, path("sample.png"), fpmFit, nullptr, 1);
        WriteSlideTemplate(slide, effect + "Template.tmpfs");
        // The base SetUp already filled the groups, but before these folders existed. Without this
        // second call the User group would be missing.
        transitions->FillTransitionGroups();
        window->resize(900, 520);
        // The window owns both pages as their Qt parent, so they go with it in TearDown and these
        // pointers are not deleted here.
        transitionsPage = new QWidget(window.get());
        transitionsPage->setGeometry(0, 0, 440, 320);
        transitions->BuildPage(transitionsPage);
        effectsPage = new QWidget(window.get());
        effectsPage->setGeometry(450, 0, 440, 320);
        effects->BuildPage(effectsPage);
        // The strip lies below the pages: they end at 320, it covers 330 to 490 of the window's
        // 520.
        strip->setGeometry(0, 330, 880, 160);
        stripOwner.TransitionPicture = [this](int group, int index) {
            return transitions->TimeLineGetTransitionBitmap32(group, index);
        };
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // Saves the widget's picture; true when it shows more than one colour.
    static bool writeGallery(QWidget *widget, const std::string &name) {
        const QImage image = widget->grab().toImage();
        const std::string file = std::string(KALVARIS_BUILD_DIR) + "/" + name;
        EXPECT_TRUE(image.save(QString::fromStdString(file), "PNG")) << file;
        // Every third pixel is compared with the top left one, and the first difference ends the
        // search. A page that drew nothing but its background gives false.
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                if (image.pixel(x, y) != image.pixel(0, 0))
                    return true;
        return false;
    }
    static void waitForThumbnails(TThumbnailView *view) {
        // Events keep running while this waits, for ten seconds at most. An empty view passes at
        // once (0 >= 0), so callers check Count() themselves.
        EXPECT_TRUE(
            QTest::qWaitFor([view] { return view->FinishedCount() >= view->Count(); }, 10000));
    }

    QWidget *transitionsPage = nullptr, *effectsPage = nullptr;
};

TEST_F(StoryBoardGalleryTest, WritesTheTransitionSheetsTheEffectsPageAndAStrip) {
    // The index counts from 0 and ShowPage from 1: after the four built-in groups the User group
    // has index 4 and is shown as group 5.
    const int user = transitions->GetUserGroupIndex() + 1;
    // The first group shows 24 thumbnails although the catalogue counts 25 entries in it; the last
    // entry is saEmpty.
    const std::pair<int, int> sheets[] = {{1, 24}, {2, 24}, {3, 60}, {4, 23}, {user, 3}};
    for (auto [group, thumbnails] : sheets) {
        SCOPED_TRACE(group);
        transitions->ShowPage(group, 0, nullptr);
        TThumbnailView *view = transitions->ActiveBrowser();
        EXPECT_EQ(view->Count(), thumbnails);
        waitForThumbnails(view);
        // The file is numbered by the tab that ShowPage made current, not by the group.
        const int sheet = transitions->PageControlTransitions->currentIndex();
        EXPECT_TRUE(writeGallery(transitionsPage, "storyboard-gallery-transitions-" +
                                                      std::to_string(sheet + 1) + ".png"));
    }
    effects->ShowEffects(0);
    EXPECT_EQ(effects->BrowserEffects->Count(), 1);
    waitForThumbnails(effects->BrowserEffects);
    EXPECT_TRUE(writeGallery(effectsPage, "storyboard-gallery-effects.png"));

    std::vector<std::string> photos;
    for (int i = 0; i < 10; ++i) {
        photos.push_back(path("photo" + std::to_string(i) + ".png"));
        // Widths run from 80 to 152 at a height of 60, so the cells show photos of differing
        // proportions.
        storyboard_test::WritePicture(photos.back(), 80 + 8 * i, 60, shade(i));
    }
    sb.UpdateRatio();
    // The result is not the number of photos, so the cells are counted separately. The fixture
    // runs the add job inside the dialog call, which is why the cells exist on return.
    EXPECT_EQ(sb.AddImages(photos), 1);
    EXPECT_EQ(strip->FrameList().Count(), 10);
    strip->SelectFrame(3, false, true);
    strip->repaint(); // the selection as drawn
    EXPECT_TRUE(writeGallery(strip, "storyboard-gallery-strip.png"));
}

} // namespace
