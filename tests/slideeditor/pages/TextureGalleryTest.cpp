// The texture gallery as the user meets it: the program's real dialogs open it from every panel
// that fills with a texture, it lists the shipped textures, and the one picked fills the layer.

#include "PagesFixture.h"

#include "core/ZelUtils.h"
#include "dialogs/FormGallery.h"
#include "dialogs/QtUserDialogs.h"
#include "layers/ShowAccess.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/LayerRoutines.h"
#include "slideeditor/animtext/FormAnimText.h"
#include "slideeditor/pages/FillControls.h"
#include "slideeditor/pages/PageShape.h"
#include "slideeditor/pages/PageSlideBackground.h"
#include "widgets/ThumbnailView.h"

#include <QApplication>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <filesystem>
#include <functional>

namespace {

// Runs the editor with the real Qt dialogs in place of the scripted ones, so a texture gallery
// opens as a true modal window that the test has to operate from inside its event loop.
class TextureGalleryTest : public PagesFixture {
protected:
    void openWithRealDialogs() {
        host.KeepSlide();
        // The editor is built by hand here because it must receive realDialogs, not the fixture's
        // scripted dialogs.
        editor = std::make_unique<TFormEditor>(&host, realDialogs);
        editor->resize(1000, 760);
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    }
    void select(TLayer *Layer, const char *Page) {
        {
            // The lock is held only while the selection changes, and is gone before the wait for
            // the page.
            auto lock = LockShow(SlideContainer.get());
            slide()->setSelected(slide()->IndexOf(Layer));
        }
        editor->mSelectedUpdate = 1;
        ASSERT_TRUE(waitFor([&] {
            return editor->PageControlLayers->currentWidget() == editor->LayerPage(Page);
        })) << Page;
    }
    // Presses Open; when the gallery shows, waits for its thumbnails, picks the first and
    // presses OK. Gives the number of thumbnails the user saw (-1: no gallery opened).
    int pickFirstTexture(const std::function<void()> &Open) {
        // The value stays -1 unless a gallery turns up, which keeps "no gallery" apart from "a
        // gallery with nothing in it" (0).
        int listed = -1;
        // Open blocks while the modal gallery is up, so the code that operates it must be queued
        // first. It then runs within the gallery's own event loop.
        QTimer::singleShot(0, [&listed] {
            TFormGallery *gallery = nullptr;
            // No gallery leaves -1, which the caller checks.
            (void)QTest::qWaitFor([&] {
                gallery = qobject_cast<TFormGallery *>(QApplication::activeModalWidget());
                return gallery != nullptr;
            });
            if (!gallery)
                return;
            // The caller checks the count the user saw.
            (void)QTest::qWaitFor([&] { return gallery->BrowserGallery->Count() > 0; }, 2000);
            listed = gallery->BrowserGallery->Count();
            if (listed > 0)
                gallery->BrowserGallery->SetSelectedIndex(0);
            // OK is pressed even when the list is empty; otherwise the modal window would stay
            // open and Open would not return.
            gallery->ButtonOK->click();
        });
        Open();
        return listed;
    }

    TQtUserDialogs realDialogs;
};

TEST_F(TextureGalleryTest, EveryTextureFillOpensTheShippedTextures) {
    // There is no trailing separator, so the path compares equal to the parent_path of a chosen
    // texture file.
    const std::filesystem::path shipped = GetProgramDataFolder() + "Textures";
    ASSERT_TRUE(std::filesystem::is_directory(shipped)) << shipped;
    TBackgroundData slideFill;
    slideFill.SingleColor = 0x0000FF;
    // The slide gets a single-colour background before the editor opens, so the background page
    // has a layer to work on and the texture fill is a real change.
    ASSERT_TRUE(AddBackgroundLayer(slide(), slideFill, SlideContainer.get()));
    openWithRealDialogs();
    TLayer *background = FindBackgroundLayer(slide());
    TLayer *text = nullptr;
    {
        auto lock = LockShow(SlideContainer.get());
        text = AddAnimTextLayer(kSlideEditorContext, slide(), "ТЕКСТ", nullptr);
    }
    ASSERT_NE(text, nullptr);

    // One way to reach the gallery: Show brings the panel up, Open presses its texture button and
    // Texture reads the file name the layer ended up with.
    struct TCaller {
        const char *Name;
        std::function<void()> Show;
        std::function<void()> Open;
        std::function<std::string()> Texture;
    };
    // The rows run in order on one editor. The shape row relies on the new shape being the
    // selected layer, while the other two keep pointers to their layers.
    const std::vector<TCaller> callers = {
        {"shape page", [&] { editor->AddShape(4); },
         [&] { editor->findChild<TPageShape *>()->Fill->Radios[btTexture]->click(); },
         [&] { return ShapeFill(selected())->TextureFile; }},
        {"slide background page",
         [&] {
             editor->PageControl->setCurrentWidget(editor->PageSlide);
             editor->findChild<TPageSlideBackground *>()->BackgroundToComponents();
         },
         [&] { editor->findChild<TPageSlideBackground *>()->Fill->Radios[btTexture]->click(); },
         [&] {
             return dynamic_cast<TZelLayerBackground *>(background)->BackgroundData.TextureFile;
         }},
        {"animated-text panel",
         [&] {
             // The row before left the slide tab in front, so the layer tab has to be brought back
             // before the text layer's page is awaited.
             editor->PageControl->setCurrentWidget(editor->PageLayer);
             select(text, "PageAnimText");
         },
         [&] { FormAnimText->RadioTexture->click(); },
         [&] { return dynamic_cast<TZelLayerAnimText *>(text)->BackgroundData.TextureFile; }},
    };
    for (const TCaller &caller : callers) {
        SCOPED_TRACE(caller.Name);
        caller.Show();
        // Above zero rules out both a gallery that never opened (-1) and an empty one (0).
        EXPECT_GT(pickFirstTexture(caller.Open), 0) << "the gallery lists the textures";
        const std::filesystem::path chosen = caller.Texture();
        EXPECT_EQ(chosen.parent_path(), shipped) << "the layer is filled with a shipped texture";
    }
}

} // namespace
