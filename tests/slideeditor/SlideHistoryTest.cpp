/*
 * Runs the undo and redo history against a real slide holding a picture layer, with a small fake
 * in place of the editor. A test records a state before changing the slide, steps with Undo and
 * Redo, then reads the layer to see which state came back. The history, the fixture and the fake
 * work on the same slide, so a restore is visible straight through the fixture's pointers.
 */
#include "slideeditor/SlideHistory.h"
#include "slideeditor/SlideEditing.h"

#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/ZelOpenGLLayers.h"
#include "tests/project/ShowFixture.h"

#include <gtest/gtest.h>

namespace {

// The editor as the history sees it: a bar position, a tab, and the mode switches.
class FakeEditor : public THistoryEditor {
public:
    explicit FakeEditor(TSlide *&slide) : slide(slide) {}
    int64_t HistoryTimePos() const override { return timePos; }
    int HistoryPageIndex() const override { return page; }
    void ReloadAfterRestore() override { ++reloads; }
    void SetCameraMode(bool On) override {
        On ? EnterCameraMode(*slide, em_Linear, {}) : LeaveCameraMode(*slide);
    }
    void SetSnowMode(bool On) override { slide->UseSnow = On; }
    // Writes into the fields that HistoryTimePos and HistoryPageIndex report, so a test can alter
    // them after recording and see undo put them back.
    void FinishRestore(int TimePos, int PageIndex) override {
        timePos = TimePos;
        page = PageIndex;
    }

    // A reference to the fixture's pointer, because the fake is built while that pointer is still
    // null and SetUp assigns it later.
    TSlide *&slide;
    int64_t timePos = 0;
    int page = 0;
    int reloads = 0;
};

class SlideHistoryTest : public ShowFixture {
protected:
    void SetUp() override {
        ShowFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be checked here before show is used.
        if (IsSkipped() || HasFailure())
            return;
        slide = show->getCurrentSlide();
        auto image = std::make_unique<TZelLayerImage>();
        image->EffectsAndCropData.FileName = picture;
        image->UpdateTexture(show, true, false);
        // Taken before the move, which leaves image empty; from then on the slide owns the layer.
        photo = image.get();
        slide->Add(std::move(image));
        history.Bind(show, slide, &editor);
    }

    double photoX() const {
        return photo->mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueTranslateX];
    }
    // Records first, so the record holds the old position; in the other order undo would return to
    // the new one.
    void movePhoto(double x) {
        history.AddRecord();
        photo->mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueTranslateX] = x;
    }

    TSlide *slide = nullptr;
    TZelLayerImage *photo = nullptr;
    FakeEditor editor{slide};
    // Declared after the editor, so it is destroyed before the object it points to.
    THistoryManager history{kSlideEditorContext};
};

TEST_F(SlideHistoryTest, UndoAndRedoWalkThroughTheStates) {
    movePhoto(1); // change A
    movePhoto(2); // change B
    // The moves recorded x = 0 and x = 1. The value 2 exists just on the live slide, so the first
    // undo has to keep it for the last redo to reach.
    struct Step {
        bool undo;
        double x;
        bool undoActive, redoActive;
    };
    const Step steps[] = {
        {true, 1, true, true},   // before B
        {true, 0, false, true},  // before A
        {false, 1, true, true},  // after A
        {false, 2, true, false}, // after B
        {false, 2, true, false}, // nothing later
    };
    for (const Step &step : steps) {
        step.undo ? history.Undo() : history.Redo();
        EXPECT_DOUBLE_EQ(photoX(), step.x);
        EXPECT_EQ(history.GetUndoActive(), step.undoActive) << step.x;
        EXPECT_EQ(history.GetRedoActive(), step.redoActive) << step.x;
    }
    EXPECT_EQ(photo, slide->GetItems(slide->IndexOf(photo))) << "the layer object is reused";
}

TEST_F(SlideHistoryTest, AChangeAfterUndoDropsTheRedoBranch) {
    movePhoto(1); // A
    history.Undo();
    ASSERT_DOUBLE_EQ(photoX(), 0);
    movePhoto(3); // C
    EXPECT_FALSE(history.GetRedoActive());
    history.Undo();
    EXPECT_DOUBLE_EQ(photoX(), 0);
    history.Redo();
    EXPECT_DOUBLE_EQ(photoX(), 3) << "the state after A is gone";
    EXPECT_FALSE(history.GetRedoActive());
}

// Locks nest: two Lock calls need two Unlock calls before recording resumes. The moves to 1 and 2
// still change the slide, so the first record holds x = 2 and undo returns there, not to 0.
TEST_F(SlideHistoryTest, LockedHistoryRecordsNothing) {
    history.Lock();
    history.Lock();
    movePhoto(1);
    history.Unlock();
    movePhoto(2);
    EXPECT_EQ(history.Count(), 0);
    history.Unlock();
    history.Unlock(); // never below zero
    movePhoto(3);
    EXPECT_EQ(history.Count(), 1);
    EXPECT_EQ(history.Index(), 1) << "an empty history's redo branch starts at 0";
    history.Undo();
    EXPECT_DOUBLE_EQ(photoX(), 2);
}

TEST_F(SlideHistoryTest, UndoingAMoveLoadsNothingAndKeepsTransitionAndPreview) {
    const TID texture = photo->mTextureId;
    const auto paths = TextureContainerGroups[kSlideEditorContext].GetPathList().size();
    const int refs = TextureContainerGroups[kSlideEditorContext].refCount(texture);
    // Set before the move, since the record takes the bar position and tab along. The transition
    // and preview are changed after it, so an undo that restored them would lose the 5 and the
    // width of 4.
    editor.timePos = 2500;
    editor.page = 2;
    movePhoto(1.5);
    slide->mAnimation = static_cast<TSlideAnimation>(5);
    slide->PreviewBitmap32.SetSize(4, 4);
    editor.timePos = 0;
    editor.page = 0;

    history.Undo();
    EXPECT_DOUBLE_EQ(photoX(), 0);
    EXPECT_EQ(photo->mTextureId.ID, texture.ID) << "the picture is not loaded again";
    EXPECT_EQ(photo->mTextureId.group, texture.group);
    EXPECT_EQ(TextureContainerGroups[kSlideEditorContext].refCount(texture), refs);
    EXPECT_EQ(TextureContainerGroups[kSlideEditorContext].GetPathList().size(), paths);
    EXPECT_EQ(slide->mAnimation, static_cast<TSlideAnimation>(5));
    EXPECT_EQ(slide->PreviewBitmap32.Width(), 4);
    EXPECT_EQ(editor.timePos, 2500) << "the bar goes back to where the step was taken";
    EXPECT_EQ(editor.page, 2);
    EXPECT_GE(editor.reloads, 1);
}

TEST_F(SlideHistoryTest, UndoingADeleteBringsTheLayerBackWithItsIdAndClass) {
    const int id = photo->ID;
    history.AddRecord();
    slide->DeleteLayer(photo);
    // The pointer goes with the deleted layer; the restored one is searched for by class and then
    // matched by id.
    photo = nullptr;
    history.Undo();
    TZelLayerImage *back = nullptr;
    for (int i = 0; i < slide->Count(); ++i)
        if (auto *image = dynamic_cast<TZelLayerImage *>(slide->GetItems(i)))
            back = image;
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ID, id);
    EXPECT_EQ(back->EffectsAndCropData.FileName, picture);
}

TEST_F(SlideHistoryTest, AStateRecordedInCameraModeComesBackInCameraMode) {
    EnterCameraMode(*slide, em_Linear, {});
    history.AddRecord(); // camera mode, before the change
    LeaveCameraMode(*slide);
    slide->setSelected(slide->IndexOf(photo));
    photo->mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueTranslateX] = 4;

    history.Undo();
    EXPECT_TRUE(slide->UseCamera);
    // Without this check a result of -1 for both the selection and the camera layer would satisfy
    // the next comparison.
    ASSERT_GE(slide->FoundCameraLayer(), 0);
    EXPECT_EQ(slide->getSelected(), slide->FoundCameraLayer());
    history.Redo();
    EXPECT_FALSE(slide->UseCamera);
    EXPECT_EQ(slide->getSelected(), slide->IndexOf(photo));
}

} // namespace
