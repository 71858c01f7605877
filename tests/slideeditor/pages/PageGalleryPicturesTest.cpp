// Writes pictures of the property pages, each with a layer of its kind, into the build folder,
// for a look by eye.

#include "PagesFixture.h"

#include "engine/base/RenderContextIds.h"
#include "layers/ShowAccess.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/LayerRoutines.h"

#include <QScrollArea>
#include <QTabWidget>

#include <filesystem>

namespace {

// The ASSERT checks inside shoot() return only from shoot(), so a page that fails to appear is
// reported and the test goes on to the next picture.
class PageGalleryPicturesTest : public PagesFixture {
protected:
    // Selects Layer (added to the slide when Add), shows Page on Tab and writes it to Name.
    void shoot(TLayer *Layer, const char *Page, QWidget *Tab, const QString &Name) {
        // With a null Layer the selection stays as the previous call left it, and Page is not
        // read. This is how tabs other than the layer page are shot.
        if (Layer) {
            {
                // The inner braces release the lock before waitFor starts, so the show is not held
                // while the editor changes its page.
                auto lock = LockShow(SlideContainer.get());
                slide()->setSelected(slide()->IndexOf(Layer));
            }
            editor->mSelectedUpdate = 1;
            ASSERT_TRUE(waitFor([&] {
                return editor->PageControlLayers->currentWidget() == editor->LayerPage(Page);
            })) << Page;
        }
        editor->PageControl->setCurrentWidget(Tab);
        ASSERT_TRUE(waitFor([&] { return Tab->isVisible(); }));
        settle();
        // A layer page's whole content, also where it scrolls.
        QWidget *content = Tab;
        // A layer page without a scroll area falls back to the visible tab, as content keeps its
        // first value.
        if (Tab == editor->PageLayer)
            if (auto *scroll =
                    editor->PageControlLayers->currentWidget()->findChild<QScrollArea *>())
                content = scroll->widget();
        const QImage shot = content->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        ASSERT_TRUE(shot.save(Name)) << Name.toStdString();
        // Reading the file back proves that it decodes as a picture, beyond save() reporting
        // success.
        EXPECT_FALSE(QImage(Name).isNull());
    }
    // The lock covers all that the callable does. As an argument of shoot() it is evaluated first,
    // so this lock is gone before shoot() takes its own.
    template <class Add> TLayer *added(Add add) {
        auto lock = LockShow(SlideContainer.get());
        return add();
    }
};

TEST_F(PageGalleryPicturesTest, WritesEveryPageWithALayerOfItsKind) {
    TBackgroundData fill;
    fill.BackgroundType = btGradient;
    fill.GradientColor1 = 0x804020;
    ASSERT_TRUE(AddBackgroundLayer(slide(), fill, SlideContainer.get()));
    const std::string clip = path("clip.mp4");
    test_clips::makeClip(clip, {.width = 64, .height = 48, .frames = 10, .fps = 10});
    const std::string gif = path("moving.gif");
    test_clips::makeGif(gif, 16, 16, 3, 100);
    const std::string art = picture("art.png", 90);
    // The folder has to exist before a picture is written into it.
    std::filesystem::create_directories(path("Sunlight"));
    const std::string leak = picture("Sunlight/leak.png", 240, 64, 36);
    open();
    const auto ctx = kSlideEditorContext;

    editor->AddPhotos(host.pictures);
    shoot(selected(), "PagePhoto", editor->PageLayer, "gallery-page-photo.png");
    // No layer is passed, so the photo of the line before is still the selected one here.
    shoot(nullptr, "", editor->PageAnimation, "gallery-page-keyframes.png");
    shoot(added([&] { return AddGifLayer(ctx, slide(), gif, nullptr, 1); }), "PagePhoto",
          editor->PageLayer, "gallery-page-gif.png");
    shoot(added([&] { return AddClipartLayer(ctx, slide(), art, nullptr, 1); }), "PageClipart",
          editor->PageLayer, "gallery-page-clipart.png");
    shoot(added([&] { return AddStarLayer(ctx, slide(), nullptr); }), "PageShape",
          editor->PageLayer, "gallery-page-shape.png");
    shoot(added([&] { return AddVideoLayer(ctx, slide(), clip, fpmFit, nullptr, 1); }), "PageVideo",
          editor->PageLayer, "gallery-page-video.png");
    shoot(added([&] { return AddSunlightLayer(ctx, slide(), leak, nullptr); }), "PageLayerSunlight",
          editor->PageLayer, "gallery-page-sunlight.png");
    // The raw pointer is taken before the move, which leaves the unique_ptr null. The slide owns
    // the layer from then on.
    TLayer *nested = added([&] {
        auto layer = std::make_unique<TZelLayerSlide>();
        TLayer *raw = layer.get();
        slide()->Add(std::move(layer));
        return raw;
    });
    shoot(nested, "PageLayerSlide", editor->PageLayer, "gallery-page-nested-slide.png");
    shoot(nullptr, "", editor->PageSlide, "gallery-page-slide.png");
}

} // namespace
