// A photo whose file name holds markup characters or the texture keys' own escapes typed
// literally keeps that name and its picture when its layer is copied and pasted in the slide
// editor, and when its slide is copied and pasted in the main window.

#include "SlideEditorFixture.h"

#include "editor/ActionsStoryBoard.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/LayerRoutines.h"
#include "tests/support/MarkupTexts.h"
#include "tests/support/PlayerFrame.h"
#include "timeline/TimeLine.h"

#include <QAction>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Far enough from black, grey and each other that a frame tells which photo it shows.
QColor photoColour(size_t Index) { return QColor::fromHsv(int(Index * 30 % 360), 220, 230); }

bool shows(TColor32 pixel, const QColor &colour) {
    return std::abs(int((pixel >> 16) & 0xFF) - colour.red()) < 40 &&
           std::abs(int((pixel >> 8) & 0xFF) - colour.green()) < 40 &&
           std::abs(int(pixel & 0xFF) - colour.blue()) < 40;
}

// A point of the photo near the middle of the frame, beside the selection's centre mark.
TColor32 centreOf(const TBitmap32 &frame) {
    return frame.Width() > 0 ? frame.Pixel(frame.Width() / 2 - frame.Width() / 16,
                                           frame.Height() / 2 - frame.Height() / 10)
                             : 0;
}

std::string photoFileOf(const TLayer *layer) {
    const auto *photo = dynamic_cast<const TZelLayerImage *>(layer);
    return photo ? photo->EffectsAndCropData.FileName : "(no photo layer)";
}

class CopiedPhotoNames : public SlideEditorFixture {
protected:
    // The photo of the I-th name of the table, a flat picture of its own colour.
    std::string namedPhoto(size_t I) {
        const std::string folder = path("names" + std::to_string(I));
        std::filesystem::create_directories(folder);
        const std::string file = folder + "/" + MarkupTexts()[I] + ".png";
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(photoColour(I));
        EXPECT_TRUE(image.save(QString::fromStdString(file), "PNG")) << file;
        return file;
    }

    // The show becomes one slide of the I-th photo; the slide is copied and pasted after it.
    void copyAndPasteSlideOf(size_t I) {
        const std::string file = namedPhoto(I);
        SlideContainer->beginLock();
        auto slide = std::make_unique<TSlide>();
        slide->mTimeLength = 3;
        AddImageLayer(kPlayerContext, slide.get(), file, fpmFit, nullptr, 1);
        SlideContainer->AddSlide(std::move(slide));
        while (SlideContainer->Count() > 1)
            SlideContainer->DeleteSlide(0);
        SlideContainer->endLock();
        form->ActionsStoryBoard->UpdateAttachSlides(false);
        ASSERT_EQ(photoFileOf(SlideContainer->GetItems(0)->GetItems(0)), file);
        form->TimeLine->DeselectAll(-1);
        form->TimeLine->FrameList().GetItem(0)->SetSelectRaw(true);
        form->Action("ItemCopySlide")->trigger();
        form->TimeLine->DeselectAll(-1);
        form->TimeLine->SetFrameIndex(-1);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return form->Action("ItemPasteSlide")->isEnabled(); }, 10000));
        form->Action("ItemPasteSlide")->trigger();
        ASSERT_EQ(SlideContainer->Count(), 2);
        TSlide *pasted = SlideContainer->GetItems(1);
        ASSERT_GT(pasted->Count(), 0);
        EXPECT_EQ(photoFileOf(pasted->GetItems(0)), file);
        const TBitmap32 frame =
            PlayerFrameAt(*form, SlideContainer->mAllTime - 0.2, [&](const TBitmap32 &seen) {
                return shows(centreOf(seen), photoColour(I));
            });
        EXPECT_TRUE(shows(centreOf(frame), photoColour(I)))
            << std::hex << "the player shows " << centreOf(frame);
    }
};

TEST_F(CopiedPhotoNames, APastedPhotoLayerKeepsItsFileAndPicture) {
    for (size_t i = 0; i < MarkupTexts().size(); ++i) {
        SCOPED_TRACE(MarkupTexts()[i]);
        const std::string file = namedPhoto(i);
        editWith([&](TFormEditor &editor) {
            editor.AddPhotos({file});
            ASSERT_EQ(photoFileOf(selected()), file);
            const TLayer *original = selected();
            editor.Commands.Require("ItemCopy").trigger();
            // The window's states follow the copy on its next turn: paste as the user could.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return editor.Commands.Require("ItemPaste").isEnabled(); }, 10000));
            editor.Commands.Require("ItemPaste").trigger();
            ASSERT_TRUE(QTest::qWaitFor([&] { return selected() != original; }, 10000))
                << "the pasted layer is selected";
            EXPECT_EQ(photoFileOf(selected()), file);
            // The pasted layer lies over the original, in the middle of the preview.
            TBitmap32 frame;
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    editor.RenderThread->saveFrame(frame);
                    return shows(centreOf(frame), photoColour(i));
                },
                10000))
                << std::hex << "the preview shows " << centreOf(frame);
            editor.ButtonCancel->click();
        });
    }
}

TEST_F(CopiedPhotoNames, APastedSlideKeepsItsPhotosFileAndPicture) {
    for (size_t i = 0; i < MarkupTexts().size(); ++i) {
        SCOPED_TRACE(MarkupTexts()[i]);
        copyAndPasteSlideOf(i);
    }
    form->ActionsProject->SetModified(false);
}

} // namespace
