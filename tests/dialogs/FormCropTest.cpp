#include "tests/support/WidgetTestApp.h"

#include "platform/imaging/Imaging.h"
#include "platform/settings/SettingsKey.h"
#include "core/ZelFormUtils.h"
#include "dialogs/FormCrop.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/ScratchFolder.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <fstream>

namespace {

using THandle = TWzRubberbandLayer::THandle;

void ExpectRect(const TFloatRect &r, TFloatRect e, const std::string &what) {
    EXPECT_NEAR(r.Left, e.Left, 1e-3) << what;
    EXPECT_NEAR(r.Top, e.Top, 1e-3) << what;
    EXPECT_NEAR(r.Right, e.Right, 1e-3) << what;
    EXPECT_NEAR(r.Bottom, e.Bottom, 1e-3) << what;
}

TEST(CropGeometryTest, ProportionFramesAreCentredInThePictureLessFourPercent) {
    struct Case {
        int item;
        float w, h;
        TFloatRect frame;
    };
    const Case cases[] = {
        {4, 1000, 1000, {40, 241.25f, 960, 758.75f}}, // 16:9: 920 x 517.5
        {2, 1000, 500, {270, 20, 730, 480}},          // 1:1 in 920 x 460
        {3, 1000, 1000, {40, 155, 960, 845}},         // 4:3
        {6, 1000, 1000, {241.25f, 40, 758.75f, 960}}, // 9:16
    };
    for (const Case &c : cases) {
        TFloatRect frame;
        ASSERT_TRUE(ProportionFrame(c.item, c.w, c.h, frame));
        ExpectRect(frame, c.frame, "item " + std::to_string(c.item));
    }
    TFloatRect untouched{1, 2, 3, 4};
    EXPECT_FALSE(ProportionFrame(0, 1000, 1000, untouched));
    EXPECT_FALSE(ProportionFrame(1, 1000, 1000, untouched));
    EXPECT_FALSE(ProportionFrame(4, 0, 0, untouched));
    ExpectRect(untouched, {1, 2, 3, 4}, "untouched");
}

TEST(CropGeometryTest, MovedFramesComeBackInsideWithTheirSize) {
    const TFloatRect old{100, 100, 300, 250};
    struct Case {
        TFloatRect proposed, expected;
    };
    const Case cases[] = {
        {{-50, 100, 150, 250}, {0, 100, 200, 250}}, // past the left edge
        {{900, 900, 1100, 1050}, {800, 850, 1000, 1000}},
        {{10, 20, 210, 170}, {10, 20, 210, 170}}, // inside: unchanged
    };
    for (const Case &c : cases)
        ExpectRect(ConstrainCropFrame(c.proposed, old, THandle::hMove, false, 1000, 1000),
                   c.expected, "move");
}

TEST(CropGeometryTest, FreeResizeClampsOnlyTheCrossingEdges) {
    const TFloatRect r = ConstrainCropFrame({-20, 50, 400, 1200}, {10, 50, 400, 300},
                                            THandle::hBottomLeft, false, 1000, 1000);
    ExpectRect(r, {0, 50, 400, 1000}, "free");
}

TEST(CropGeometryTest, ProportionalResizeAtTheBorderKeepsTheExactProportionForEveryHandle) {
    const TFloatRect old{300, 300, 700, 600}; // 4:3
    struct Case {
        THandle handle;
        TFloatRect proposed; // as the rubber band proposes it: 4:3 from the fixed edges
    };
    const Case cases[] = {
        {THandle::hLeft, {-100, 300, 700, 900}},
        {THandle::hRight, {300, 300, 1100, 900}},
        {THandle::hTop, {300, -100, 1233.33f, 600}},
        {THandle::hBottom, {300, 300, 1233.33f, 1000}},
        {THandle::hTopLeft, {-100, 0, 700, 600}},
        {THandle::hTopRight, {300, -300, 1500, 600}},
        {THandle::hBottomLeft, {-500, 300, 700, 1200}},
        {THandle::hBottomRight, {300, 300, 1500, 1200}},
    };
    for (const Case &c : cases) {
        const TFloatRect r = ConstrainCropFrame(c.proposed, old, c.handle, true, 1000, 800);
        const std::string name = "handle " + std::to_string(int(c.handle));
        EXPECT_NEAR((r.Right - r.Left) / (r.Bottom - r.Top), 4.0 / 3.0, 1e-4) << name;
        EXPECT_GE(r.Left, -1e-3) << name;
        EXPECT_GE(r.Top, -1e-3) << name;
        EXPECT_LE(r.Right, 1000 + 1e-3) << name;
        EXPECT_LE(r.Bottom, 800 + 1e-3) << name;
        // It still touches the border it was pushed against.
        const bool touches =
            r.Left < 1e-3 || r.Top < 1e-3 || r.Right > 1000 - 1e-3 || r.Bottom > 800 - 1e-3;
        EXPECT_TRUE(touches) << name;
    }
}

TEST(CropGeometryTest, ShadeClearsTheFrameOnlyWhenItLiesInside) {
    const TBitmap32 shade = MakeCropShade(100, 80, {10.4f, 20.6f, 60, 70});
    EXPECT_EQ(shade.MasterAlpha, 80);
    EXPECT_EQ(shade.DrawMode, dmBlend);
    EXPECT_EQ(shade.Pixel(5, 5), 0xFF000000u);
    EXPECT_EQ(shade.Pixel(10, 21), 0u); // edges taken to the nearest pixel
    EXPECT_EQ(shade.Pixel(10, 20), 0xFF000000u);
    EXPECT_EQ(shade.Pixel(59, 69), 0u);
    EXPECT_EQ(shade.Pixel(60, 69), 0xFF000000u);
    const TBitmap32 outside = MakeCropShade(100, 80, {-1, 20, 60, 70});
    EXPECT_EQ(outside.Pixel(30, 30), 0xFF000000u);
}

TEST(CropGeometryTest, PreviewFramesAreSquares) {
    ExpectRect(PreviewFrame(300, 200), {0, 0, 100, 100}, "default");
    ExpectRect(PreviewFrame(301, 200), {0, 0, 100, 100}, "integer third");
    ExpectRect(PreviewFrame(300, 200, {0.25f, 0.25f, 0.75f, 0.75f}), {67.5f, 17.5f, 232.5f, 182.5f},
               "located");
}

class FormCropTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        WidgetTestApp();
    }
    // A picture whose top-left pixel is red and the rest grey.
    std::string picture(int w, int h) {
        TBitmap32 bitmap(w, h, 0xFF808080);
        bitmap.SetPixel(0, 0, 0xFFFF0000);
        // A BMP is decoded whole whatever the view's size: the frame is checked in its pixels.
        platform::imaging::saveFile(bitmap, path("photo.bmp"));
        return path("photo.bmp");
    }
    TempSettingsFile settings;
};

TEST_F(FormCropTest, LoadTurnsThePictureAndPlacesTheFrame) {
    struct Case {
        int angle, w, h;
        QPoint red;
    };
    const Case cases[] = {{0, 30, 20, {0, 0}},
                          {90, 20, 30, {0, 29}}, // counter-clockwise, as the layer shows it
                          {180, 30, 20, {29, 19}},
                          {270, 20, 30, {19, 0}},
                          {45, 30, 20, {0, 0}}};
    const std::string file = picture(30, 20);
    for (const Case &c : cases) {
        TFormCropPhoto form;
        form.LoadBitmap(file, {0.5f, 0, 1, 0.5f}, c.angle);
        const TBitmap32 &shown = form.Picture();
        ASSERT_EQ(shown.Width(), c.w) << c.angle;
        ASSERT_EQ(shown.Height(), c.h) << c.angle;
        EXPECT_EQ(shown.Pixel(c.red.x(), c.red.y()), 0xFFFF0000u) << c.angle;
        ExpectRect(form.RBLayer->Location, {c.w / 2.0f, 0, float(c.w), c.h / 2.0f},
                   std::to_string(c.angle));
        EXPECT_TRUE(form.ButtonApply->isEnabled());
    }
}

TEST_F(FormCropTest, UnreadableOrEmptyPictureGivesNoFractionsAndNoBitmap) {
    std::ofstream(path("broken.jpg")) << "not a picture";
    for (const std::string &file : {path("broken.jpg"), path("missing.png"), std::string()}) {
        TFormCropPhoto form;
        form.LoadBitmap(file, {0.1f, 0.1f, 0.9f, 0.9f}, 0);
        EXPECT_TRUE(form.Picture().Empty()) << file;
        EXPECT_FALSE(form.ButtonApply->isEnabled()) << file;
        form.show();
        QTest::mouseClick(form.ButtonApply, Qt::LeftButton);
        ExpectRect(form.ALayerLocation, {0, 0, 1, 1}, file);
        EXPECT_EQ(form.GetCropIEBitmap(100), nullptr) << file;
    }
}

TEST_F(FormCropTest, ProportionsApplyAndApplyGivesFractionsAndTheCrop) {
    TFormCropPhoto form;
    form.resize(1200, 1200);
    form.LoadBitmap(picture(1000, 1000), {0, 0, 1, 1}, 0);
    ASSERT_EQ(form.Picture().Width(), 1000);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.ComboBoxProportions->setCurrentIndex(4);
    emit form.ComboBoxProportions->activated(4);
    ExpectRect(form.RBLayer->Location, {40, 241.25f, 960, 758.75f}, "16:9");
    EXPECT_TRUE(form.RBLayer->KeepProportions);
    // Back to free proportions: the frame stays and resizes freely.
    form.ComboBoxProportions->setCurrentIndex(0);
    emit form.ComboBoxProportions->activated(0);
    ExpectRect(form.RBLayer->Location, {40, 241.25f, 960, 758.75f}, "free");
    EXPECT_FALSE(form.RBLayer->KeepProportions);
    // Shaded outside the frame only.
    const TBitmap32 &shade = form.BlackLayer->Bitmap;
    EXPECT_EQ(AlphaComponent(shade.Pixel(10, 10)), 255);
    EXPECT_EQ(AlphaComponent(shade.Pixel(500, 500)), 0);

    form.RBLayer->Location = {100, 200, 600, 450};
    QTest::mouseClick(form.ButtonApply, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    ExpectRect(form.ALayerLocation, {0.1f, 0.2f, 0.6f, 0.45f}, "fractions");
    EXPECT_TRUE(form.BlackLayer->Bitmap.Empty()); // emptied on close
    struct Size {
        int maxSize, w, h;
    };
    for (const Size s : {Size{100, 100, 50}, Size{1000, 500, 250}}) {
        const auto crop = form.GetCropIEBitmap(s.maxSize);
        ASSERT_NE(crop, nullptr);
        EXPECT_EQ(crop->Width(), s.w);
        EXPECT_EQ(crop->Height(), s.h);
    }
    EXPECT_EQ(form.GetCropIEBitmap(0), nullptr);
}

TEST_F(FormCropTest, DraggingTheFrameAndItsHandlesStaysInsideThePicture) {
    TFormCropPhoto form;
    form.resize(900, 700);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.LoadBitmap(picture(400, 300), {0.25f, 0.25f, 0.75f, 0.75f}, 0);
    TCropImageView *view = form.ImageView;
    auto at = [&](double x, double y) { return view->ToWidget({x, y}).toPoint(); };
    auto drag = [&](QPoint from, QPoint to) {
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        QTest::mouseMove(view, to);
        QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    };
    // The whole frame dragged far to the left comes back at x = 0 with its size.
    drag(at(200, 150), at(200, 150) - QPoint(600, 0));
    EXPECT_NEAR(form.RBLayer->Location.Left, 0, 1e-3);
    EXPECT_NEAR(form.RBLayer->Location.Right - form.RBLayer->Location.Left, 200, 1e-3);
    EXPECT_EQ(AlphaComponent(form.BlackLayer->Bitmap.Pixel(10, 150)), 0); // shade follows

    // 4:3 kept while the bottom-right handle is pulled out of the picture.
    form.ComboBoxProportions->setCurrentIndex(3);
    emit form.ComboBoxProportions->activated(3);
    const TFloatRect start = form.RBLayer->Location;
    drag(at(start.Right, start.Bottom), at(start.Right, start.Bottom) + QPoint(800, 900));
    const TFloatRect r = form.RBLayer->Location;
    EXPECT_NEAR((r.Right - r.Left) / (r.Bottom - r.Top), 4.0 / 3.0, 1e-3);
    EXPECT_LE(r.Right, 400 + 1e-3);
    EXPECT_LE(r.Bottom, 300 + 1e-3);

    // A free side handle changes one side only.
    form.ComboBoxProportions->setCurrentIndex(0);
    emit form.ComboBoxProportions->activated(0);
    const TFloatRect before = form.RBLayer->Location;
    drag(at(before.Left, (before.Top + before.Bottom) / 2),
         at(before.Left + 60, (before.Top + before.Bottom) / 2));
    EXPECT_GT(form.RBLayer->Location.Left, before.Left + 10);
    EXPECT_NEAR(form.RBLayer->Location.Top, before.Top, 1e-3);
    EXPECT_NEAR(form.RBLayer->Location.Bottom, before.Bottom, 1e-3);
}

TEST_F(FormCropTest, PlacementAndHintPanelRoundTrip) {
    {
        TFormCropPhoto form;
        EXPECT_FALSE(form.PanelHint->isHidden()); // shown until closed once
        form.resize(900, 640);
        QTest::mouseClick(form.ButtonHintClose, Qt::LeftButton);
    }
    platform::settings::TSettingsKey key;
    ASSERT_TRUE(OpenProgramSettingsKey(&key));
    EXPECT_EQ(key.ReadInteger("FormCrop_WS"), 0);
    EXPECT_EQ(key.ReadInteger("FormCrop_W"), 900);
    EXPECT_EQ(key.ReadInteger("FormCrop_H"), 640);
    EXPECT_EQ(key.ReadBool("FormCrop_Video"), false);
    key.CloseKey();
    TFormCropPhoto again;
    EXPECT_EQ(again.size(), QSize(900, 640));
    EXPECT_TRUE(again.PanelHint->isHidden());
}

TEST_F(FormCropTest, PreviewPickerFramesAndCopiesTheSquare) {
    TFormCropBitmap32 form;
    TBitmap32 dst(5, 5, 0xFF123456);
    form.SetBitmap32(nullptr);
    const TBitmap32 empty;
    form.SetBitmap32(&empty);
    EXPECT_EQ(form.RubLayer, nullptr);
    form.GetCropBitmap32(&dst);
    EXPECT_EQ(dst.Width(), 5); // nothing done

    TBitmap32 frame(300, 200, 0xFF00FF00);
    frame.SetPixel(100, 50, 0xFFFF0000);
    form.SetBitmap32(&frame);
    ASSERT_NE(form.RubLayer, nullptr);
    EXPECT_TRUE(form.RubLayer->KeepProportions);
    ExpectRect(form.RubLayer->Location, {0, 0, 100, 100}, "default");
    form.SetBitmap32(&frame, {0.25f, 0.25f, 0.75f, 0.75f});
    ExpectRect(form.RubLayer->Location, {67.5f, 17.5f, 232.5f, 182.5f}, "located");
    form.GetCropBitmap32(&dst);
    // Edges rounded: 68..232 x 18..182 (halves round to even).
    EXPECT_EQ(dst.Width(), 164);
    EXPECT_EQ(dst.Height(), 164);
    EXPECT_EQ(dst.Pixel(100 - 68, 50 - 18), 0xFFFF0000u);
    EXPECT_EQ(dst.Pixel(0, 0), 0xFF00FF00u);
    form.GetCropBitmap32(nullptr); // no destination: nothing
}

} // namespace
