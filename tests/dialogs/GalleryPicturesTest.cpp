// Writes pictures of the pickers and crop dialogs into the build folder, for a look by eye.

#include "tests/support/WidgetTestApp.h"

#include "platform/imaging/Imaging.h"
#include "dialogs/FormCrop.h"
#include "dialogs/FormGallery.h"
#include "widgets/ThumbnailView.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/ScratchFolder.h"

#include <QComboBox>
#include <QTest>

namespace {

// Every test starts with six textures and six clipart pictures in the scratch folder, so the
// gallery dialogs have thumbnails to load.
class GalleryPicturesTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        WidgetTestApp();
        for (int i = 0; i < 6; ++i) {
            // Six pictures keep red and green within 0..255: i = 0 gives (0, 200, 120) and i = 5
            // gives (200, 50, 120), so neighbours can be told apart by eye.
            const TColor32 colour = Color32(40 * i, 200 - 30 * i, 120);
            save(TBitmap32(160, 100, colour), "Textures/t" + std::to_string(i) + ".png");
            save(TBitmap32(160, 100, colour), "Clipart/" + std::string(i % 2 ? "Animals" : "Misc") +
                                                  "/c" + std::to_string(i) + ".png");
        }
    }
    void save(const TBitmap32 &picture, const std::string &relative) {
        std::filesystem::create_directories((folder / relative).parent_path());
        platform::imaging::saveFile(picture, path(relative));
    }
    // Shows the window, waits for its thumbnails and writes it to name.
    static void shoot(QWidget &window, TThumbnailView *view, const QString &name) {
        window.show();
        // An ASSERT here ends only this function, so a failed picture does not stop the test from
        // trying the next dialogs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        if (view) {
            // Without this wait, of at most 20 seconds, the grab could catch thumbnails that are
            // still loading.
            ASSERT_TRUE(
                QTest::qWaitFor([view] { return view->FinishedCount() == view->Count(); }, 20000));
        }
        const QImage shot = window.grab().toImage();
        ASSERT_FALSE(shot.isNull());
        ASSERT_TRUE(shot.save(name)) << name.toStdString();
        EXPECT_FALSE(QImage(name).isNull());
    }
    TempSettingsFile settings;
};

TEST_F(GalleryPicturesTest, WritesPicturesOfTheFourDialogs) {
    TFormGallery gallery;
    gallery.ProgramFolder = QString::fromStdString(folder.string());
    gallery.GalleryFile = QString::fromStdString(path("Textures/t2.png"));
    shoot(gallery, gallery.BrowserGallery, "gallery-picker.png");

    TFormGalleryCategory category;
    category.ProgramFolder = QString::fromStdString(folder.string());
    category.GalleryFolderName = "Clipart";
    shoot(category, category.BrowserGallery, "gallery-category-picker.png");

    TBitmap32 photo(800, 600, 0xFF4070A0);
    // The yellow block spans 200/800 to 600/800 and 150/600 to 450/600, which is exactly the
    // 0.25..0.75 frame given to the preview below.
    photo.FillRectS({200, 150, 600, 450}, 0xFFE0C040);
    save(photo, "photo.png");
    TFormCropPhoto crop;
    crop.LoadBitmap(path("photo.png"), {0.1f, 0.1f, 0.9f, 0.9f}, 0);
    crop.ComboBoxProportions->setCurrentIndex(4);
    // QComboBox emits activated only for a choice by the user, so after setCurrentIndex the signal
    // is sent by hand.
    emit crop.ComboBoxProportions->activated(4);
    shoot(crop, nullptr, "gallery-crop-photo.png");

    TFormCropBitmap32 preview;
    preview.SetBitmap32(&photo, {0.25f, 0.25f, 0.75f, 0.75f});
    shoot(preview, nullptr, "gallery-crop-preview.png");
}

} // namespace
