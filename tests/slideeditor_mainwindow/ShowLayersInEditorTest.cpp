// Photos and clips the show already holds, as the slide editor opened from the main window shows
// them: a photo opens where the show placed it, the same each time, and a clip's row in the
// thumbnail view shows a frame of the clip.

#include "SlideEditorFixture.h"

#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/ZelOpenGLLayers.h"
#include "slideeditor/PreviewLayersThread.h"
#include "timeline/TimeLine.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>
#include <cmath>

namespace {

using ShowLayersInEditorTest = SlideEditorFixture;

// Clicks the layer's row of the list, as the user picks a layer.
void clickRowOf(TFormEditor &editor, const TLayer *layer) {
    for (int row = 0; row < editor.ListBoxLayers->count(); ++row) {
        QListWidgetItem *item = editor.ListBoxLayers->item(row);
        if (item->data(Qt::UserRole).value<quintptr>() != quintptr(layer))
            continue;
        const QRect rect = editor.ListBoxLayers->visualItemRect(item);
        QTest::mouseClick(editor.ListBoxLayers->viewport(), Qt::LeftButton, {},
                          QPoint(rect.center().x(), rect.center().y()));
        return;
    }
    ADD_FAILURE() << "the layer has no row";
}

// The colour of the preview's last frame at the view fraction (Fx, Fy).
QColor previewColour(TFormEditor &editor, double fx, double fy) {
    TBitmap32 frame;
    editor.RenderThread->saveFrame(frame);
    if (frame.Width() <= 0)
        return {};
    const int x = std::clamp(int(frame.Width() * fx), 0, frame.Width() - 1);
    const int y = std::clamp(int(frame.Height() * fy), 0, frame.Height() - 1);
    return QColor::fromRgb(frame.Pixel(x, y));
}

bool near(const QColor &a, const QColor &b) {
    return std::abs(a.red() - b.red()) < 30 && std::abs(a.green() - b.green()) < 30 &&
           std::abs(a.blue() - b.blue()) < 30;
}

TEST_F(ShowLayersInEditorTest, AShowPhotoOpensWhereTheShowPlacedItEachTime) {
    // Pictures load once the player has its OpenGL context.
    ASSERT_TRUE(
        QTest::qWaitFor([] { return TextureContainerGroups[0].GetMaxTextureSize() > 0; }, 10000));
    const QColor colour(128, 64, 127);
    form->ActionsStoryBoard->AddImages({picture("photo.png", 128, 64, 48)});
    ASSERT_EQ(SlideContainer->Count(), 2);
    form->TimeLine->DeselectAll(-1);
    form->TimeLine->SelectFrame(1, false, false);
    std::vector<std::string> shown;
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE(run);
        editWith([&](TFormEditor &editor) {
            TZelLayerImage *photo = nullptr;
            for (int i = 0; i < slide()->Count(); ++i)
                if (auto *image = dynamic_cast<TZelLayerImage *>(slide()->GetItems(i)))
                    photo = image;
            ASSERT_NE(photo, nullptr);
            ASSERT_TRUE(settled(editor));
            clickRowOf(editor, photo);
            ASSERT_TRUE(settled(editor));
            ASSERT_EQ(selected(), photo);
            editor.PageControl->setCurrentWidget(editor.PageAnimation);
            QTest::qWait(300); // the preview draws the selection
            shown.push_back(editor.KeyFrameBoxes.at("EditScaleX")->text().toStdString());
            const double scale = photo->mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueScaleX];
            EXPECT_EQ(shown.back(), std::to_string(int(std::lround(scale * 100))) + "%")
                << "the box shows the layer's scale";
            // A 4:3 photo fitted into the 16:9 view fills its height, its sides stay clear.
            EXPECT_TRUE(near(previewColour(editor, 0.5, 0.03), colour));
            EXPECT_TRUE(near(previewColour(editor, 0.5, 0.97), colour));
            EXPECT_TRUE(near(previewColour(editor, 0.2, 0.5), colour));
            EXPECT_FALSE(near(previewColour(editor, 0.05, 0.5), colour));
            if (run == 0)
                saveEditorPicture(editor, "show-photo");
        });
    }
    for (const std::string &text : shown)
        EXPECT_EQ(text, shown.front()) << "every opening shows the same scale";
}

// The clip's first frames are red, then green: either is a frame of the clip.
bool clipColour(const QColor &c) {
    return near(c, QColor(220, 30, 30)) || near(c, QColor(30, 200, 40));
}

TEST_F(ShowLayersInEditorTest, AClipShowsAFrameInItsRowAndOnItsPage) {
    const std::string clip = path("clip.mp4");
    test_clips::makeClip(clip, {.width = 64, .height = 48, .frames = 10, .fps = 10});
    fileAnswers = {clip};
    editWith([&](TFormEditor &editor) {
        editor.AddItems.at("ItemAddVideo")->trigger();
        auto *video = dynamic_cast<TZelLayerVideo *>(selected());
        ASSERT_NE(video, nullptr);
        ASSERT_TRUE(settled(editor));
        auto *page = editor.findChild<QLabel *>("Image32Video");
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(page->isVisible());
        const QImage shown = page->pixmap().toImage();
        ASSERT_FALSE(shown.isNull()) << "the video page shows the clip";
        EXPECT_TRUE(clipColour(shown.pixelColor(shown.width() / 2, shown.height() / 2)));
        EXPECT_GE(shown.width(), page->width() / 2) << "fitted into the picture box";
        editor.ButtonListLayersView->click();
        ASSERT_NE(editor.PreviewLayersThread, nullptr);
        QListWidgetItem *row = nullptr;
        for (int i = 0; i < editor.ListBoxLayers->count(); ++i)
            if (editor.ListBoxLayers->item(i)->data(Qt::UserRole).value<quintptr>() ==
                quintptr(video))
                row = editor.ListBoxLayers->item(i);
        ASSERT_NE(row, nullptr);
        const auto centre = [&] { return row->icon().pixmap(48, 48).toImage().pixelColor(24, 24); };
        EXPECT_TRUE(QTest::qWaitFor([&] { return clipColour(centre()); }, 10000))
            << "thumbnail centre " << centre().name().toStdString();
        saveEditorPicture(editor, "clip-page");
        editor.PageControl->setCurrentWidget(editor.PageSlide);
        saveEditorPicture(editor, "clip-row");
    });
}

} // namespace
