/*
 * Drives the real slide editor window with clicks, drags and typed values, then checks the slide,
 * the undo history and what the fake host and scripted dialogs recorded. A test usually calls
 * open(), which keeps the slide's XML, shows the window and waits for a first frame. Rendering and
 * texture loading go on in other threads and mouse moves are taken on a timer, so results that
 * arrive later are polled with waitFor instead of being read at once.
 */
#include "EditorWindowFixture.h"
#include "KalvarisPaths.h"
#include "core/ZelFormUtils.h"
#include "platform/settings/SettingsKey.h"

#include "engine/RenderThread.h"
#include "layers/ZelOpenGLLayers.h"
#include "slideeditor/VideoLessons.h"
#include "slideeditor/animtext/AnimTextDialogs.h"
#include "slideeditor/glow/GlowDialogs.h"
#include "testkit/TestClips.h"
#include "tests/support/EditorPicture.h"
#include "widgets/PanelEngine3D.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <optional>

namespace {

using FormEditorTest = EditorWindowFixture;

// Reads the first key frame only, so a test that moves a layer and measures it here makes key
// frame 0 the current one first.
double translateX(const TLayer *layer) {
    return layer->mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueTranslateX];
}

// Follows the history count through the whole session: three additions make 3 steps, the drag
// makes 4, the arrow key adds none, and camera mode is one more step that undo takes back first.
TEST_F(FormEditorTest, EditsAreKeptBySaveAndUndoneStepByStep) {
    open();
    // The additions are counted from here, so the test does not depend on which layers the slide
    // starts with.
    const int before = slide()->Count();
    editor->AddPhotos(host.pictures);
    editor->AddText();
    editor->AddShape(4);
    ASSERT_EQ(slide()->Count(), before + 3);
    auto *rectangle = dynamic_cast<TZelLayerRectangle *>(selected());
    ASSERT_NE(rectangle, nullptr) << "the last added layer is selected";
    ASSERT_TRUE(waitFor([&] { return editor->ListBoxLayers->count() == 3; }));
    EXPECT_EQ(editor->PageControl->currentWidget(), editor->PageLayer);
    EXPECT_EQ(editor->HistoryManager->Count(), 3);

    // A drag from the middle of the rectangle: one undo step at the first movement.
    rectangle->mKeyFrames.SetCurrent(0);
    ASSERT_TRUE(editor->RenderThread->renderOneFrameAndWait());
    const QPoint middle = editor->PanelPlayer->rect().center();
    // Taken before the press: it is the value that undoing the drag must bring back exactly.
    const double x0 = translateX(rectangle);
    QTest::mousePress(editor->PanelPlayer, Qt::LeftButton, {}, middle);
    for (int step = 1; step <= 5; ++step) {
        QTest::mouseMove(editor->PanelPlayer, middle + QPoint(8 * step, 0));
        // The editor's render tick takes each movement before the next.
        int ticks = 0;
        // Two timeouts are awaited so that a full tick passes after the move. The lambda holds a
        // reference to this round's ticks, so it must be disconnected before the round ends.
        const QMetaObject::Connection counting =
            QObject::connect(editor->TimerOpenGL, &QTimer::timeout, [&] { ++ticks; });
        EXPECT_TRUE(waitFor([&] { return ticks >= 2; }));
        QObject::disconnect(counting);
    }
    // The release is where the last move ended, 8 * 5 = 40 pixels to the right, so it adds no
    // movement of its own.
    QTest::mouseRelease(editor->PanelPlayer, Qt::LeftButton, {}, middle + QPoint(40, 0));
    EXPECT_EQ(editor->HistoryManager->Count(), 4);
    EXPECT_TRUE(waitFor([&] { return translateX(rectangle) > x0; })) << "the drag moved it";
    const double dragged = translateX(rectangle);

    // Arrow keys nudge and record nothing.
    editor->PanelPlayer->setFocus();
    QTest::keyClick(editor->PanelPlayer, Qt::Key_Right);
    EXPECT_NEAR(translateX(rectangle), dragged + 0.05, 1e-9);
    EXPECT_EQ(editor->HistoryManager->Count(), 4);

    // Camera mode and back through undo and redo.
    editor->ButtonCameraMode->click();
    // Camera mode selects the camera layer and hides the slide page; undo must bring the page back
    // together with the mode.
    ASSERT_TRUE(slide()->UseCamera);
    EXPECT_EQ(slide()->getSelected(), slide()->FoundCameraLayer());
    EXPECT_FALSE(
        editor->PageControl->isTabVisible(editor->PageControl->indexOf(editor->PageSlide)));
    editor->ButtonUndo->click();
    EXPECT_FALSE(slide()->UseCamera);
    EXPECT_TRUE(editor->PageControl->isTabVisible(editor->PageControl->indexOf(editor->PageSlide)));
    editor->ButtonRedo->click();
    EXPECT_TRUE(slide()->UseCamera);
    editor->ButtonUndo->click(); // layer mode again
    editor->ButtonUndo->click(); // before the drag, with the nudge
    // The rectangle is looked up again by its type after the undo instead of through the earlier
    // pointer.
    const TLayer *restored = nullptr;
    for (int i = 0; i < slide()->Count(); ++i)
        if (dynamic_cast<TZelLayerRectangle *>(slide()->GetItems(i)))
            restored = slide()->GetItems(i);
    ASSERT_NE(restored, nullptr);
    EXPECT_DOUBLE_EQ(translateX(restored), x0);
    editor->ButtonRedo->click();
    // The nudge made no step of its own, yet redoing the drag brings back the position with its
    // 0.05 included.
    EXPECT_NEAR(translateX(restored), dragged + 0.05, 1e-9);

    // The last redo left the slide in layer mode with the drag applied. Save must keep that state,
    // make the slide's preview bitmap and have the host resume once without a restore.
    editor->ButtonSave->click();
    EXPECT_EQ(editor->result(), TFormEditor::mrOk);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(host.startRenders, 1);
    EXPECT_FALSE(host.lastRestore);
    EXPECT_EQ(slide()->Count(), before + 3) << "photo, text and rectangle stay";
    EXPECT_FALSE(slide()->UseCamera);
    EXPECT_GT(slide()->PreviewBitmap32.Width(), 0);
}

// Cancel has to undo two things: the slide's content, through the host's kept XML, and the
// textures that the editor loaded into its own context.
TEST_F(FormEditorTest, CancelRestoresTheSlideAndHidingFreesContextOne) {
    open();
    const int before = slide()->Count();
    editor->AddPhotos(host.pictures);
    auto *added = dynamic_cast<TZelLayerImage *>(selected());
    ASSERT_NE(added, nullptr);
    // The id is copied now because Cancel rebuilds the slide from XML, after which the added layer
    // must not be used.
    const TID texture = added->mTextureId;
    // The texture arrives from the loader thread. Without this wait the check for its absence
    // after Cancel could pass without it ever having been loaded.
    ASSERT_TRUE(waitFor([&] {
        return TextureContainerGroups[kSlideEditorContext].getTexture(texture) != nullptr;
    }));
    editor->ButtonCancel->click();
    EXPECT_EQ(editor->result(), TFormEditor::mrIgnore);
    EXPECT_TRUE(host.questions.empty()) << "cancel asks nothing";
    EXPECT_TRUE(host.lastRestore);
    EXPECT_EQ(slide()->Count(), before);
    EXPECT_EQ(editor->RenderThread, nullptr);
    EXPECT_EQ(TextureContainerGroups[kSlideEditorContext].getTexture(texture), nullptr);
    EXPECT_TRUE(TextureContainerGroups[kSlideEditorContext].GetPathList().empty());
}

// Each close takes one queued answer. The question asks whether to save the changed slide; closing
// with No ends in mrCancel, whereas the Cancel button gives mrIgnore.
TEST_F(FormEditorTest, TheCloseBoxAsksAfterAChange) {
    open();
    editor->AddShape(1);
    host.answers = {2}; // Cancel: the editor stays
    editor->close();
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0], "Слайд был изменен. Сохранить изменения?");
    EXPECT_TRUE(editor->isVisible());
    host.answers = {7}; // No: closes, and the slide comes back as it was
    editor->close();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->result(), TFormEditor::mrCancel);
    EXPECT_TRUE(host.lastRestore);
}

// The host offers the names in order until the editor's check accepts one: "bad:name" and "Taken"
// are refused with a message each, and "Fine" goes on to the write, which first fails and then
// succeeds.
TEST_F(FormEditorTest, TemplateSaveNeedsANameAndAWrittenTemplate) {
    open();
    editor->SetTemplateMode("", false);
    editor->AddShape(2);
    host.templateNames = {"bad:name", "Taken", "Fine"};
    host.existingTemplate = "Taken";
    host.templateWrites = false;
    editor->ButtonSaveClick();
    EXPECT_TRUE(editor->isVisible()) << "a failed write keeps the editor open";
    EXPECT_TRUE(editor->mRestore);
    ASSERT_GE(host.questions.size(), 2u);
    // The second message, for "Taken", says that a template with this name already exists; the
    // first belongs to "bad:name".
    EXPECT_EQ(host.questions[1], "Шаблон с таким именем уже существует.");
    host.templateWrites = true;
    host.questions.clear();
    editor->ButtonSaveClick();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->result(), TFormEditor::mrOk);
    // The host records a name even when the write fails, so the latest entry is the one that
    // belongs to this successful save.
    EXPECT_EQ(host.templateSaves.back(), "Fine");
    EXPECT_FALSE(host.lastRestore);
}

// Saves pictures of the layer, camera and preview-only views into the build folder for viewing.
// They are not compared with anything; the test checks only that they can be written and that the
// modes behave.
TEST_F(FormEditorTest, GalleryPictures) {
    open();
    editor->AddPhotos(host.pictures);
    editor->AddShape(4);
    ASSERT_TRUE(editor->RenderThread->renderOneFrameAndWait());
    // The picture is taken only once the pending selection update has been dealt with, so that it
    // does not show a half-updated window.
    EXPECT_TRUE(waitFor([&] { return editor->mSelectedUpdate == 0; }));
    const std::string folder = KALVARIS_BUILD_DIR;
    EXPECT_TRUE(EditorPicture(*editor).save(
        QString::fromStdString(folder + "/slideeditor-gallery-layers.png")));
    editor->ButtonCameraMode->click();
    ASSERT_TRUE(editor->RenderThread->renderOneFrameAndWait());
    EXPECT_TRUE(waitFor([&] { return editor->mSelectedUpdate == 0; }));
    EXPECT_TRUE(EditorPicture(*editor).save(
        QString::fromStdString(folder + "/slideeditor-gallery-camera.png")));
    editor->ButtonCancel->click();

    host.answers.clear();
    // The new window is built before the assignment destroys the old one, so the old one is
    // cancelled first, which ends its render thread. open() is not used because preview mode has
    // to be set before the window shows.
    editor = std::make_unique<TFormEditor>(&host, dialogs);
    editor->SetOnlyPreviewMode(true);
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    EXPECT_FALSE(editor->PageControl->isVisible());
    EXPECT_TRUE(editor->ButtonAddToShow->isVisible());
    EXPECT_TRUE(waitFor([&] { return editor->IsPlaying(); })) << "preview plays by itself";
    EXPECT_TRUE(EditorPicture(*editor).save(
        QString::fromStdString(folder + "/slideeditor-gallery-preview.png")));
    editor->ButtonCancel->click();
    // The first editor's Cancel left this flag true, so false also proves that closing the preview
    // called the host again.
    EXPECT_FALSE(host.lastRestore) << "a preview never restores";
}

} // namespace

namespace {

// The boxes show scaled values: a horizontal shift of 8.4 reads as 100 and a vertical one of -5 as
// -100. Typed text goes the other way, "40%" being stored as 0.4.
TEST_F(FormEditorTest, KeyFrameBoxesShowTheValuesAndStoreAnEditAsOneStep) {
    open();
    editor->AddShape(4);
    TLayer *rectangle = selected();
    ASSERT_NE(rectangle, nullptr);
    TKeyFrame &frame = *rectangle->mKeyFrames.GetItems(0);
    frame.KeyFrameValue[KeyFrameValueTranslateX] = 8.4;
    frame.KeyFrameValue[KeyFrameValueTranslateY] = -5;
    rectangle->mKeyFrames.SetCurrent(0);
    // The values were written straight into the key frame, so the boxes have to be refilled by
    // hand.
    editor->KeyFrameToComponents();
    EXPECT_EQ(editor->EditPosLayerX->text(), "100");
    EXPECT_EQ(editor->EditPosLayerY->text(), "-100");
    EXPECT_EQ(editor->KeyFrameBoxes.at("EditScaleX")->text(), "200%");
    EXPECT_FALSE(editor->KeyFrameBoxes.at("EditMaskX")->isEnabled()) << "shapes have no mask";

    const int steps = editor->HistoryManager->Count();
    editor->KeyFrameBoxes.at("EditAlpha")->setText("-"); // unfinished: nothing is stored
    editor->KeyFrameBoxes.at("EditAlpha")->setText("40%");
    editor->KeyFrameBoxes.at("EditRotate")->setText("-30°");
    // Typed values are stored later, not inside setText. Rotation is the last box edited, so its
    // arrival is awaited before the others are checked.
    ASSERT_TRUE(waitFor([&] { return frame.KeyFrameValue[KeyFrameValueAngleOXY] == -30; }));
    EXPECT_DOUBLE_EQ(frame.KeyFrameValue[KeyFrameValueAlpha], 0.4);
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 1) << "the edits share one step";
    EXPECT_TRUE(editor->IsModified);
}

} // namespace

namespace {

// The yellow rotation knob in a preview frame: its centre, or nothing when the frame shows none.
std::optional<QPoint> knobIn(const TBitmap32 &frame) {
    long sumX = 0, sumY = 0, count = 0;
    for (int y = 0; y < frame.Height(); ++y)
        for (int x = 0; x < frame.Width(); ++x) {
            const TColor32 c = frame.Pixel(x, y);
            // Red and green above 200 with blue below 80 count as yellow. The test photo's fill of
            // 200, 40, 40 fails on red and green, so it is not taken for the knob.
            if (((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) > 200 && (c & 0xFF) < 80) {
                sumX += x;
                sumY += y;
                ++count;
            }
        }
    // Fewer than 20 matching pixels are treated as strays. This also keeps the averages below from
    // dividing by zero.
    if (count < 20)
        return std::nullopt;
    return QPoint(int(sumX / count), int(sumY / count));
}

// A photo reaching past the preview's top has its knob inside the preview, where the user sees
// it and can turn the photo with it.
TEST_F(FormEditorTest, TheKnobOfAPhotoPastThePreviewsTopIsInsideThePreview) {
    open();
    editor->AddPhotos(host.pictures);
    TLayer *photoLayer = selected();
    ASSERT_NE(photoLayer, nullptr);
    {
        // The slide is shared with the render thread, so the scale changes under the container's
        // lock. The block ends before the wait below, which needs that thread to go on drawing.
        std::lock_guard lock(*SlideContainer);
        photoLayer->mKeyFrames.SetCurrent(0);
        auto &values = photoLayer->mKeyFrames.GetItems(0)->KeyFrameValue;
        values[KeyFrameValueScaleX] *= 1.5;
        values[KeyFrameValueScaleY] *= 1.5;
    }
    editor->mSelectedUpdate = 1;
    TBitmap32 frame;
    // Both conditions must hold for the same frame, so the knob is certain to be found again in it
    // below.
    ASSERT_TRUE(waitFor([&] { return editor->RenderThread->saveFrame(frame) && knobIn(frame); }))
        << "the preview shows the knob";
    const QPoint knob = *knobIn(frame);
    const playback::TViewport view = editor->RenderThread->viewport();
    // Frame rows count from the top, but the viewport's y counts from the panel's bottom. With a
    // panel 600 high and a viewport at y 40, 500 high, the picture starts 600 - 40 - 500 = 60
    // down, so a knob at row 20 is pressed at 80.
    const QPoint atPanel(view.x + knob.x(),
                         editor->PanelPlayer->height() - view.y - view.height + knob.y());

    QTest::mousePress(editor->PanelPlayer, Qt::LeftButton, {}, atPanel);
    for (int step = 1; step <= 4; ++step) {
        QTest::mouseMove(editor->PanelPlayer, atPanel + QPoint(15 * step, 0));
        int ticks = 0;
        const QMetaObject::Connection counting =
            QObject::connect(editor->TimerOpenGL, &QTimer::timeout, [&] { ++ticks; });
        EXPECT_TRUE(waitFor([&] { return ticks >= 2; }));
        QObject::disconnect(counting);
    }
    QTest::mouseRelease(editor->PanelPlayer, Qt::LeftButton, {}, atPanel + QPoint(60, 0));
    EXPECT_TRUE(waitFor([&] {
        // The angle is in degrees; its size is compared because the direction of the turn does not
        // matter here.
        return std::abs(photoLayer->mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueAngleOXY]) >
               1;
    })) << "the knob turned the photo";
}

// With 15 GIF layers already there, the sixteenth is refused with one message. The GIF comes first
// in the list to show that a refusal does not stop the photo after it.
TEST_F(FormEditorTest, ThePhotoCommandRefusesOnlyTheGifOverTheLimit) {
    for (int i = 0; i < 15; ++i)
        slide()->Add(std::make_unique<TZelLayerGIF>());
    open();
    const std::string gif = path("moving.gif");
    test_clips::makeGif(gif, 16, 16, 3, 100);
    host.pictures = {gif, photo};
    // Counted after the 15 layers went in, so only what the command adds makes a difference.
    const int before = slide()->Count();
    editor->AddPhotos(host.pictures);
    EXPECT_EQ(slide()->Count(), before + 1) << "the photo goes on";
    EXPECT_NE(dynamic_cast<TZelLayerImage *>(selected()), nullptr);
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0], "Невозможно добавить на слайд более 15 слоев GIF-анимации.");
}

} // namespace

namespace {

// The choice has to outlive the window, so the first editor is destroyed before the second is
// opened on the same settings.
TEST_F(FormEditorTest, ClosedHintsStayClosedInTheNextEditor) {
    open();
    editor->ButtonCameraMode->click();
    ASSERT_TRUE(editor->PanelHintCamera->isVisible());
    ASSERT_TRUE(editor->PanelVideo->isVisible());
    editor->findChild<QToolButton *>("ButtonHintCameraClose")->click();
    editor->findChild<QToolButton *>("ButtonVideoClose")->click();
    EXPECT_FALSE(editor->PanelHintCamera->isVisible());
    EXPECT_FALSE(editor->PanelVideo->isVisible());
    editor->ButtonCancel->click();
    editor.reset();

    open();
    EXPECT_FALSE(editor->PanelVideo->isVisible());
    // The camera hint appears on entering camera mode, so the mode is switched on again; otherwise
    // its absence would prove nothing.
    editor->ButtonCameraMode->click();
    EXPECT_FALSE(editor->PanelHintCamera->isVisible());
}

TEST_F(FormEditorTest, HintsOpenTheirVideoLessons) {
    {
        // The key lives in its own block, so the address is written and the key gone before the
        // editor opens.
        platform::settings::TSettingsKey key;
        ASSERT_TRUE(OpenProgramSettingsKey(&key));
        key.WriteString("WebLinks_Lessons", "https://example.org/lessons");
    }
    open();
    editor->findChild<QPushButton *>("ButtonVideo")->click();
    QTest::mouseDClick(editor->PanelVideo, Qt::LeftButton);
    editor->ButtonCameraMode->click();
    editor->findChild<QPushButton *>("ButtonVideoCamera")->click();
    // In template mode the same video button leads to the lesson on transitions, the last address
    // expected below.
    editor->SetTemplateMode("Mine", true);
    editor->ButtonVideoClick();
    // The expected addresses are built from the program's own base, so the test pins the pages and
    // their order.
    const std::string site = VideoLessonAddress("");
    EXPECT_EQ(dialogs.Addresses,
              (std::vector<std::string>{site + "/editing.php", site + "/editing.php",
                                        site + "/camera.php", site + "/create-transitions.php"}));

    // The glow gallery and the animated-text wizard link to their own lessons.
    dialogs.Addresses.clear();
    // Both windows live on the stack with the editor as parent. They are destroyed at the end of
    // the test, before the editor, and so leave its child list without being deleted twice.
    TFormGalleryFire glow(dialogs, path("glow") + "/", editor.get());
    glow.ButtonLesson->click();
    TFormAnimTextWizard wizard(dialogs, true, true, editor.get());
    wizard.ButtonLesson->click();
    EXPECT_EQ(dialogs.Addresses, (std::vector<std::string>{site + "/lessons/glow.php",
                                                           site + "/lessons/animated-text.php"}));
}

} // namespace
