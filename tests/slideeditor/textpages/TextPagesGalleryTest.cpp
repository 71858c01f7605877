/*
 * Takes screenshots of the text, 3D text and sound pages and of the style gallery on the shipped
 * styles, and writes them as PNG files. On the way it checks that selecting a layer brings up the
 * page for its kind and that the gallery finds thumbnails. The layers are added first, then
 * selected one by one through the window's tick, because the page follows the selection on that
 * tick.
 */
#include "KalvarisPaths.h"
#include "tests/slideeditor/EditorWindowFixture.h"

#include "layers/ShowAccess.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/LayerRoutines.h"
#include "slideeditor/textpages/FormGalleryText.h"
#include "widgets/ThumbnailView.h"

#include <QDir>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

namespace {

using TextPagesGalleryTest = EditorWindowFixture;

void saveGalleryPicture(QWidget *widget, const QString &name) {
    // The folder is relative to the working directory and must exist before the save, which does
    // not create it.
    QDir().mkpath("gallery");
    const QString file = "gallery/slideeditor-textpages-gallery-" + name + ".png";
    EXPECT_TRUE(widget->grab().save(file)) << file.toStdString();
}

TEST_F(TextPagesGalleryTest, PagesAndTheStyleGallery) {
    open();
    const auto select = [&](TLayer *layer) {
        SlideContainer->setSelectedLayer(slide()->IndexOf(layer));
        // The tick is called once by hand, then the wait lets the window finish until the pending
        // mark is back at 0.
        editor->mSelectedUpdate = 1;
        editor->TimerOpenGLTimer();
        (void)QTest::qWaitFor([&] { return editor->mSelectedUpdate == 0; }, 5000);
    };
    TLayer *flat = nullptr, *solid = nullptr;
    {
        // The inner block releases the show lock before the window's tick is driven.
        auto lock = LockShow(SlideContainer.get());
        flat = AddTextLayer(1, slide(), "Текст", &host.settings);
        solid = Add3DTextLayer(1, slide(), "Текст", &host.settings);
    }
    editor->PageControl->setCurrentWidget(editor->PageLayer);
    select(flat);
    EXPECT_EQ(editor->PageControlLayers->currentWidget(), editor->LayerPage("PageText"));
    saveGalleryPicture(editor.get(), "text");
    select(solid);
    EXPECT_EQ(editor->PageControlLayers->currentWidget(), editor->LayerPage("Page3dText"));
    saveGalleryPicture(editor.get(), "3dtext");
    editor->PageControl->setCurrentWidget(editor->PageAudio);
    (void)QTest::qWaitFor([&] { return editor->PageAudio->isVisible(); }, 5000);
    saveGalleryPicture(editor.get(), "sounds");

    for (int tab = 0; tab < 2; ++tab) {
        TFormGalleryText gallery;
        gallery.ResourcesFolder = std::string(KALVARIS_SHIPPED_RESOURCES) + "/";
        gallery.TabControl->setCurrentIndex(tab);
        gallery.TabControlChange();
        gallery.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&gallery));
        // An empty browser would pass the wait below at once, with 0 finished out of 0, so the
        // count is checked first.
        EXPECT_GT(gallery.BrowserGallery->Count(), 0);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return gallery.BrowserGallery->FinishedCount() == gallery.BrowserGallery->Count();
            },
            30000));
        saveGalleryPicture(&gallery, tab == 0 ? "styles" : "styles3d");
    }
}

} // namespace
