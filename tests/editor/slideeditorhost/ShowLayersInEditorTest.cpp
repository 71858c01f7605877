// Photos and clips the show already holds, as the slide editor opened from the main window shows
// them: a photo opens where the show placed it, the same each time, and a clip's row in the
// thumbnail view shows a frame of the clip.

#include "SlideEditorFixture.h"

#include "tests/support/MarkedClip.h"

#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/ZelOpenGLLayers.h"
#include "slideeditor/PreviewLayersThread.h"
#include "timeline/TimeLine.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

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

// The layer's row of the list; null when it has none.
QListWidgetItem *rowOf(TFormEditor &editor, const TLayer *layer) {
    for (int i = 0; i < editor.ListBoxLayers->count(); ++i)
        if (editor.ListBoxLayers->item(i)->data(Qt::UserRole).value<quintptr>() == quintptr(layer))
            return editor.ListBoxLayers->item(i);
    return nullptr;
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
            // The preview draws the selection once its picture is loaded.
            (void)QTest::qWaitFor(
                [&] {
                    return settled(editor) && near(previewColour(editor, 0.5, 0.03), colour) &&
                           near(previewColour(editor, 0.2, 0.5), colour);
                },
                10000);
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

// Types an opacity into the new photo's key-frame page at once, as a quick user, and checks that
// the scale box shows the scale the preview placed, before the edit is stored and after. Returns
// that scale.
double typeOpacityAndCheckScale(TFormEditor &editor, TLayer &photo) {
    editor.PageControl->setCurrentWidget(editor.PageAnimation);
    editor.KeyFrameBoxes.at("EditAlpha")->setText("50%");
    TKeyFrame &frame = *photo.mKeyFrames.GetItems(0);
    const auto value = [&](TKeyFrameValues id) {
        auto lock = LockShow(SlideContainer.get());
        return frame.IsFoundNewPosition ? -1.0 : frame.KeyFrameValue[id];
    };
    const auto scaleShown = [&] {
        return value(KeyFrameValueScaleX) > 0 &&
               editor.KeyFrameBoxes.at("EditScaleX")->text().toStdString() ==
                   std::to_string(std::lround(value(KeyFrameValueScaleX) * 100)) + "%";
    };
    EXPECT_TRUE(QTest::qWaitFor(scaleShown, 3000))
        << "box " << editor.KeyFrameBoxes.at("EditScaleX")->text().toStdString() << ", layer "
        << value(KeyFrameValueScaleX);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return std::abs(value(KeyFrameValueAlpha) - 0.5) < 1e-6; }, 2000))
        << "the edit is stored";
    EXPECT_EQ(editor.KeyFrameBoxes.at("EditAlpha")->text().toStdString(), "50%");
    EXPECT_TRUE(scaleShown()) << "the store kept the placed scale";
    return value(KeyFrameValueScaleX);
}

// The photo command places the photo through the preview's next frame; the boxes show that scale
// and an edit made meanwhile is neither lost nor puts the default scale back, in every opening.
TEST_F(ShowLayersInEditorTest, AnAddedPhotoShowsItsPlacedScaleAndAnEditKeepsIt) {
    const QColor colour(100, 50, 155); // as the fixture paints grey 100
    const std::string file = picture("photo.png", 100);
    std::vector<double> scales;
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        editWith([&](TFormEditor &editor) {
            editor.AddPhotos({file});
            TLayer *photo = selected();
            ASSERT_NE(photo, nullptr);
            scales.push_back(typeOpacityAndCheckScale(editor, *photo));
            // Fitted at 0.4 of the view, half opaque: the photo shows beside the selection's
            // centre, above it only the background.
            (void)QTest::qWaitFor(
                [&] {
                    return settled(editor) &&
                           !near(previewColour(editor, 0.4, 0.45), previewColour(editor, 0.4, 0.1));
                },
                10000);
            const QColor middle = previewColour(editor, 0.4, 0.45);
            const QColor edge = previewColour(editor, 0.4, 0.1);
            EXPECT_FALSE(near(middle, edge)) << middle.name().toStdString();
            EXPECT_FALSE(near(edge, colour)) << edge.name().toStdString();
        });
    }
    ASSERT_FALSE(scales.empty());
    EXPECT_GT(scales.front(), 1.5) << "fitted to the view, not the default 100%";
    for (double scale : scales)
        EXPECT_NEAR(scale, scales.front(), 0.005) << "every opening places the photo alike";
}

// The preview's render thread places a new photo while the key-frame page is loading its boxes
// (a busy machine): the page shows the placement, and the next edit keeps it.
TEST_F(ShowLayersInEditorTest, APlacementMadeWhileThePageLoadsIsShownAndKept) {
    const std::string file = picture("photo.png", 100);
    editWith([&](TFormEditor &editor) {
        // The show lock keeps the preview from placing the photo until the page has read the
        // photo's scale: the camera's rotation box is loaded after the scale boxes.
        auto show = LockShow(SlideContainer.get());
        QLineEdit *late = editor.EditCameraRotate;
        {
            const QSignalBlocker quiet(late);
            late->setText("7°"); // so the load changes it
        }
        bool placedMeanwhile = false;
        const auto hook = QObject::connect(late, &QLineEdit::textChanged, late, [&] {
            TLayer *photo = selected();
            if (!show.owns_lock() || !dynamic_cast<TZelLayerImage *>(photo))
                return;
            const TKeyFrame &frame = *photo->mKeyFrames.GetItems(0);
            show.unlock();
            editor.RenderThread->renderOneFrameAndStop();
            for (int wait = 0; wait < 2500 && !placedMeanwhile; ++wait) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                auto lock = LockShow(SlideContainer.get());
                placedMeanwhile = !frame.IsFoundNewPosition;
            }
        });
        editor.AddPhotos({file});
        QObject::disconnect(hook);
        if (show.owns_lock())
            show.unlock();
        TLayer *photo = selected();
        ASSERT_NE(photo, nullptr);
        ASSERT_TRUE(placedMeanwhile) << "the preview placed the photo while the page loaded it";
        EXPECT_GT(typeOpacityAndCheckScale(editor, *photo), 1.5) << "not the default 100%";
    });
}

// The clip's first frames are red, then green: either is a frame of the clip.
bool clipColour(const QColor &c) {
    return near(c, QColor(220, 30, 30)) || near(c, QColor(30, 200, 40));
}

TEST_F(ShowLayersInEditorTest, AClipShowsAFrameInItsRowAndOnItsPage) {
    const std::string clip = path("clip.mp4");
    test_clips::makeClip(clip, {.width = 64, .height = 48, .frames = 10, .fps = 10});
    dialogs.MediaAnswers = {clip};
    editWith([&](TFormEditor &editor) {
        editor.Commands.Require("ItemAddVideo").trigger();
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
        QListWidgetItem *row = rowOf(editor, video);
        ASSERT_NE(row, nullptr);
        const auto centre = [&] { return row->icon().pixmap(48, 48).toImage().pixelColor(24, 24); };
        EXPECT_TRUE(QTest::qWaitFor([&] { return clipColour(centre()); }, 10000))
            << "thumbnail centre " << centre().name().toStdString();
        saveEditorPicture(editor, "clip-page");
        editor.PageControl->setCurrentWidget(editor.PageSlide);
        saveEditorPicture(editor, "clip-row");
    });
}

// A phone's portrait clip, stored lying with a quarter turn in its display matrix: its page, its
// row and the preview show it standing, its marked corner where the turn takes it.
TEST_F(ShowLayersInEditorTest, ATurnedClipStandsOnItsPageInItsRowAndInThePreview) {
    const test_clips::TurnCase &turn = test_clips::TurnCases[0];
    ASSERT_TRUE(turn.swapsSides);
    const std::string clip = path("phone.mp4");
    test_clips::makeMarkedClip(clip, {.width = 128, .height = 64, .frames = 10});
    test_clips::setDisplayMatrix(clip, turn.matrix);
    const std::string standing = std::string(turn.markShownAt) + " portrait";
    dialogs.MediaAnswers = {clip};
    editWith([&](TFormEditor &editor) {
        editor.Commands.Require("ItemAddVideo").trigger();
        auto *video = dynamic_cast<TZelLayerVideo *>(selected());
        ASSERT_NE(video, nullptr);
        ASSERT_TRUE(settled(editor));
        EXPECT_LT(video->mWidth, video->mHeight) << "the layer takes the stored size";
        const auto preview = [&] {
            TBitmap32 frame;
            editor.RenderThread->saveFrame(frame);
            return MarkedCornerOfClip(QImage(reinterpret_cast<const uchar *>(frame.Bits()),
                                             frame.Width(), frame.Height(), QImage::Format_RGB32));
        };
        EXPECT_TRUE(QTest::qWaitFor([&] { return preview() == standing; }, 10000)) << preview();
        const QImage shown = editor.findChild<QLabel *>("Image32Video")->pixmap().toImage();
        EXPECT_EQ(MarkedCornerOfClip(shown), standing) << "the video page";
        editor.ButtonListLayersView->click();
        QListWidgetItem *row = rowOf(editor, video);
        ASSERT_NE(row, nullptr);
        const auto thumbnail = [&] {
            return MarkedCornerOfClip(row->icon().pixmap(48, 48).toImage());
        };
        EXPECT_TRUE(QTest::qWaitFor([&] { return thumbnail() == standing; }, 10000)) << thumbnail();
        saveEditorPicture(editor, "turned-clip-row");
    });
}

} // namespace
