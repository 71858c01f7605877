/*
 * Edits texts through the flat and 3D property pages of a real editor window and checks the layer,
 * the undo history and the reloaded page. Most edits start a page timer, and the store happens
 * when it runs out, so several quick edits become one history step. The flat size box and a chosen
 * colour are stored at once instead. The tests add and select a layer, note the step count, edit,
 * wait for the timer where there is one, and compare.
 */
#include "tests/slideeditor/EditorWindowFixture.h"

#include "layers/ShowAccess.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/LayerRoutines.h"
#include "widgets/FontsBox.h"
#include "slideeditor/textpages/TextPageRules.h"
#include "slideeditor/textpages/TextPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

namespace {

class TextPagesTest : public EditorWindowFixture {
protected:
    // Searches the editor's pages by their dynamic type and gives null when none matches. The
    // editor keeps ownership of the page.
    template <class Page> Page *page() {
        for (auto &p : editor->PropertyPages)
            if (auto *found = dynamic_cast<Page *>(p.get()))
                return found;
        return nullptr;
    }
    // A text layer of the kind, selected, with its page loaded.
    template <class Kind> Kind *addSelected(bool threeD) {
        TLayer *added = nullptr;
        {
            auto lock = LockShow(SlideContainer.get());
            added = threeD ? Add3DTextLayer(1, slide(), "Hello", &host.settings)
                           : AddTextLayer(1, slide(), "Hello", &host.settings);
        }
        // As the add commands end: select it and let the window's tick show its page.
        SlideContainer->setSelectedLayer(slide()->IndexOf(added));
        editor->mSelectedUpdate = 1;
        editor->TimerOpenGLTimer();
        // The cast gives null when Kind does not fit the threeD flag.
        return dynamic_cast<Kind *>(added);
    }
    // A stopped timer is taken to mean that the store has run. A timer that was never started
    // looks the same, so call this after an edit that starts it.
    bool waitForStore(QTimer *timer) {
        return waitFor([&] { return !timer->isActive(); });
    }
};

TEST_F(TextPagesTest, ABurstOfFlatTextEditsIsOneUndoStep) {
    open();
    auto *text = addSelected<TZelLayerText>(false);
    ASSERT_NE(text, nullptr);
    auto *p = page<TTextPage>();
    ASSERT_NE(p, nullptr);
    // The size is waited for because a text whose texture height is still 0 has no screen size to
    // work with.
    ASSERT_TRUE(waitFor([&] { return text->mHeight > 0; })) << "the texture gets its size";
    EXPECT_EQ(p->EditText->toPlainText(), "Hello");
    const int steps = editor->HistoryManager->Count();
    const TAABB2 box = ShowScreenBox(SlideContainer.get(), kSlideEditorContext);
    const TFloatRect before = text->GetPosition(0, box);

    // The edits follow each other without returning to the event loop, so the store timer has no
    // chance to fire between them.
    p->EditText->setPlainText("Hello world");
    p->ButtonTextBold->setChecked(!p->ButtonTextBold->isChecked());
    p->TrackBarContureSize->setValue(10);
    p->CheckBoxReflectionText->setChecked(true);
    ASSERT_TRUE(waitForStore(p->TimerUpdateText));
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 1);
    EXPECT_EQ(text->TextData.Text(), "Hello world");
    EXPECT_FLOAT_EQ(text->TextData.ContureLength(), 20);
    EXPECT_TRUE(text->TextData.ContureEnable());
    EXPECT_TRUE(text->mReflection);
    EXPECT_TRUE(p->EditReflectionTextValue1->isEnabled()) << "the page reloaded after the store";
    // A longer text widens the box around the same centre, so the letters keep their height.
    ASSERT_TRUE(waitFor([&] {
        const TFloatRect now = text->GetPosition(0, box);
        return now.Right - now.Left > 1.5f * (before.Right - before.Left);
    }));
    const TFloatRect after = text->GetPosition(0, box);
    // Left plus right is twice the centre, so the tolerance of 0.02 allows the centre to move by
    // 0.01.
    EXPECT_NEAR(after.Left + after.Right, before.Left + before.Right, 0.02);
    EXPECT_NEAR(after.Top + after.Bottom, before.Top + before.Bottom, 0.02);

    editor->ButtonUndoClick();
    auto *restored = dynamic_cast<TZelLayerText *>(selected());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->TextData.Text(), "Hello");
    EXPECT_EQ(p->EditText->toPlainText(), "Hello") << "the page shows the restored layer";
    // The expected position is computed from the restored layer, so a contour that is switched off
    // is expected at 0 whatever length it holds.
    EXPECT_EQ(p->TrackBarContureSize->value(),
              ContourToBar(restored->TextData.ContureLength(), restored->TextData.ContureEnable()));
}

TEST_F(TextPagesTest, FlatSizeActsAtOnceOnTheSelectedKeyFrame) {
    open();
    auto *text = addSelected<TZelLayerText>(false);
    auto *p = page<TTextPage>();
    ASSERT_TRUE(waitFor([&] { return text->mHeight > 0; }));
    text->mKeyFrames.SetCurrent(0);
    const std::optional<double> shown = p->ScreenSize(*text);
    // Above 2, the doubled size is clear of both limits of the rule: typed sizes of 1 and less are
    // ignored, and so are changes within half a point.
    ASSERT_TRUE(shown && *shown > 2);
    // This is a reference into the key frame, so the checks below see an edit without fetching it
    // again.
    auto &v = text->mKeyFrames.GetItems(0)->KeyFrameValue;
    const double scaleX = v[KeyFrameValueScaleX];
    const int steps = editor->HistoryManager->Count();

    // One decimal is at most 0.05 away from the real size, well within the half point that counts
    // as no change.
    p->ComboBoxTextSize->setEditText(QString::number(*shown, 'f', 1)); // the same size
    EXPECT_DOUBLE_EQ(v[KeyFrameValueScaleX], scaleX);
    EXPECT_EQ(editor->HistoryManager->Count(), steps);

    const int doubled = int(std::lround(*shown * 2));
    p->ComboBoxTextSize->setEditText(QString::number(doubled));
    // The typed size is a whole number, so the factor is not exactly 2. A shown 9.2 would be typed
    // as 18, which scales by about 1.96.
    EXPECT_NEAR(v[KeyFrameValueScaleX], scaleX * doubled / *shown, 1e-3);
    // Both axes must grow by the same factor, otherwise the letters would be distorted.
    EXPECT_NEAR(v[KeyFrameValueScaleY] / v[KeyFrameValueScaleX], 1.0, 1e-9);
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 1);
}

TEST_F(TextPagesTest, CancelledDialogsRecordNothing) {
    open();
    auto *text = addSelected<TZelLayerText>(false);
    auto *p = page<TTextPage>();
    const int steps = editor->HistoryManager->Count();
    // No colour answer is queued at this point, so the colour dialog ends as cancelled.
    p->Fill.SolidColor->OnMouseDown(p->Fill.SolidColor); // both cancelled
    p->Fill.Texture->click(); // no texture yet: the chooser opens instead of a store
    EXPECT_EQ(dialogs.ColorsShown.size(), 1u);
    ASSERT_EQ(dialogs.Galleries.size(), 1u);
    EXPECT_EQ(dialogs.Galleries[0].Folder, "Textures");
    // An idle timer shows that no store is still waiting to add a step after the count is checked.
    EXPECT_FALSE(p->TimerUpdateText->isActive());
    EXPECT_EQ(editor->HistoryManager->Count(), steps);
    EXPECT_EQ(text->TextData.FillMode(), tfmSolid);
    EXPECT_TRUE(p->Fill.Solid->isChecked()) << "the page shows the stored fill again";

    // A chosen colour is stored at once with one step, swapped into the text's byte order.
    dialogs.ColorAnswers = {0x0000FF};
    p->Fill.SolidColor->OnMouseDown(p->Fill.SolidColor);
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 1);
    // 0x0000FF has red in its low byte, while the text stores alpha, red, green, blue, which makes
    // opaque red 0xFFFF0000.
    EXPECT_EQ(text->TextData.FillSolid(), 0xFFFF0000u);
}

TEST_F(TextPagesTest, ThreeDPageDialogsStoreOrReloadLikeTheFlatPage) {
    open();
    auto *text = addSelected<TZelLayer3DText>(true);
    ASSERT_NE(text, nullptr);
    text->mKeyFrames.SetCurrent(0);
    auto *p = page<TText3DPage>();
    // Choosing the key frame in code does not go through the window, so the page is loaded by
    // hand.
    p->Text3DToComponents();
    const int steps = editor->HistoryManager->Count();
    const int storedKind = p->Fill.Kind();
    // If the stored kind were already 2, the check that the page falls back to it would prove
    // nothing.
    ASSERT_NE(storedKind, 2);
    // With no texture name to reuse, the click has to open the gallery.
    p->Fill.TextureName->clear();
    p->Fill.Texture->click(); // the texture gallery is cancelled
    EXPECT_EQ(editor->HistoryManager->Count(), steps);
    EXPECT_EQ(p->Fill.Kind(), storedKind) << "the page shows the stored fill again";

    // The page's own depth swatch goes through the same chooser and stores every key frame.
    dialogs.ColorAnswers = {0x0000FF};
    p->ShapeColorDepth3dText->OnMouseDown(p->ShapeColorDepth3dText);
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 1);
    const TRgb red = WindowColorToRgb(0x0000FF);
    // The page has one key frame selected, but the depth colour must reach all of them. X takes
    // red and Z takes blue, so they become 1 and 0.
    for (int k = 0; k < text->mKeyFrames.Count(); ++k) {
        const auto &v = text->mKeyFrames.GetItems(k)->KeyFrameValue;
        EXPECT_DOUBLE_EQ(v[KeyFrameValueColorZX], red.R);
        EXPECT_DOUBLE_EQ(v[KeyFrameValueColorZZ], red.B);
    }
}

TEST_F(TextPagesTest, ThreeDTextPageStoresABurstAndReloadsAfterUndo) {
    open();
    auto *text = addSelected<TZelLayer3DText>(true);
    ASSERT_NE(text, nullptr);
    text->mKeyFrames.SetCurrent(0);
    auto *p = page<TText3DPage>();
    p->Text3DToComponents();
    EXPECT_EQ(p->Memo3dText->toPlainText(), "Hello");
    const int steps = editor->HistoryManager->Count();
    const double scaleY = text->mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueScaleY];
    const int size = int(std::lround(Text3DScreenSize(text->fHigh, scaleY)));
    ASSERT_GT(size, 0);

    p->Memo3dText->setPlainText("Two\nlines");
    p->TrackBar3dTextDepth->setValue(10);
    p->Button3dTextUnderline->setChecked(true);
    // A size of 0 would collapse the text. It is typed within the burst to show that it is dropped
    // while the other edits are still stored.
    p->ComboBox3dTextSize->setEditText("0"); // refused
    ASSERT_TRUE(waitForStore(p->TimerUpdate3dText));
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 1);
    // The line break typed in the memo is kept in the layer as a carriage return.
    EXPECT_EQ(text->fText, "Two\rlines");
    // Position 10 on the depth bar stands for a depth of 0.5.
    EXPECT_FLOAT_EQ(text->fZ, 0.5f);
    EXPECT_TRUE(text->fUnderline);
    EXPECT_DOUBLE_EQ(text->mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueScaleY], scaleY);

    p->ComboBox3dTextSize->setEditText(QString::number(size * 2));
    ASSERT_TRUE(waitForStore(p->TimerUpdate3dText));
    // The typed number is twice the rounded size, so the expected scale divides by the unrounded
    // size instead of assuming a factor of 2.
    EXPECT_NEAR(text->mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueScaleY],
                scaleY * 2 * size / Text3DScreenSize(text->fHigh, scaleY), 1e-6);

    // The first undo takes back the size, the second the burst of edits before it.
    editor->ButtonUndoClick();
    editor->ButtonUndoClick();
    auto *restored = dynamic_cast<TZelLayer3DText *>(selected());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->fText, "Hello");
    EXPECT_EQ(p->Memo3dText->toPlainText(), "Hello");
    EXPECT_EQ(p->TrackBar3dTextDepth->value(), DepthToBar(restored->fZ));
}

TEST_F(TextPagesTest, ThreeDTextBendsOnlyThroughTheKeyFramePage) {
    open();
    auto *text = addSelected<TZelLayer3DText>(true);
    text->mKeyFrames.SetCurrent(0);
    auto *p = page<TText3DPage>();
    // Both pages are refreshed by hand, so the two visibility checks see the state for this layer.
    p->SelectionChanged(text);
    editor->KeyFrameToComponents();
    EXPECT_TRUE(p->PanelKeyFrame3dText->isHidden()) << "one set of bending controls";
    EXPECT_TRUE(editor->Panel3dTextForm->isVisibleTo(editor->PageAnimation));
}

} // namespace
