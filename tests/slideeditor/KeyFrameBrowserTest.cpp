#include "KalvarisPaths.h"
#include "tests/support/WidgetTestApp.h"

#include "engine/show/KeyFrames.h"
#include "engine/show/SlideContainer.h"
#include "slideeditor/KeyFrameBrowser.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <future>
#include <mutex>

namespace {

// A marker picture of 14 x 18 pixels: a dark tag under a point.
QImage markerPicture() {
    QImage marker(14, 18, QImage::Format_ARGB32);
    marker.fill(Qt::transparent);
    QPainter painter(&marker);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x30, 0x60, 0xA0));
    painter.drawPolygon(QPolygon({{7, 0}, {13, 5}, {13, 17}, {0, 17}, {0, 5}}));
    return marker;
}

// A strip 216 x 60 (track 8 ... 208, bottom 34) over key frames at 0, 0.5 and 0.75.
class KeyFrameBrowserTest : public testing::Test {
protected:
    void SetUp() override {
        WidgetTestApp(Platform::XServer);
        for (const double time : {0.5, 0.75}) {
            auto frame = std::make_unique<TKeyFrame>();
            frame->time = time;
            frames.Add(std::move(frame));
        }
        strip = std::make_unique<TKeyFrameBrowser>();
        strip->resize(216, 60);
        strip->SetEndTime(4000);
        strip->SetImageKeyFrame(markerPicture());
        strip->SetKeyFrames(&frames);
        strip->SetSlideShow(&show);
        QObject::connect(strip.get(), &TKeyFrameBrowser::BeginChangeKeyFrame, [this] {
            ++begins;
            // The change happens under the show lock: another thread cannot take it now.
            lockedDuringBegin = !std::async(std::launch::async, [this] {
                                     return std::unique_lock(show, std::try_to_lock).owns_lock();
                                 }).get();
        });
        QObject::connect(strip.get(), &TKeyFrameBrowser::ChangeKeyFrame, [this] { ++changes; });
        strip->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(strip.get()));
        strip->grab(); // lays out the markers' hit rectangles
    }

    void press(int x) { QTest::mousePress(strip.get(), Qt::LeftButton, {}, QPoint(x, 40)); }
    void drag(int x) { move(QPoint(x, 40), Qt::LeftButton); }
    void move(QPoint at, Qt::MouseButtons held) {
        QMouseEvent event(QEvent::MouseMove, at, strip->mapToGlobal(at), Qt::NoButton, held,
                          Qt::NoModifier);
        QApplication::sendEvent(strip.get(), &event);
    }
    void release(int x) { QTest::mouseRelease(strip.get(), Qt::LeftButton, {}, QPoint(x, 40)); }
    double time(int index) const { return frames.GetItems(index)->time; }

    TSlideContainer show;
    TKeyFrames frames;
    std::unique_ptr<TKeyFrameBrowser> strip;
    int begins = 0, changes = 0;
    bool lockedDuringBegin = false;
};

TEST_F(KeyFrameBrowserTest, MarkersAreLaidOutAtTheirTimes) {
    const std::vector<QRect> expected = {QRect(1, 33, 14, 18), QRect(101, 33, 14, 18),
                                         QRect(151, 33, 14, 18)};
    EXPECT_EQ(strip->KeyFrameRects(), expected);
}

TEST_F(KeyFrameBrowserTest, DraggingAMarkerMovesItsTimeBetweenItsNeighbours) {
    press(105); // 4 pixels into marker 2
    EXPECT_EQ(strip->ActiveKeyFrame(), 1);
    EXPECT_EQ(begins, 0); // the press itself changes nothing
    drag(135);            // centre 135 - 4 + 7 = 138
    EXPECT_DOUBLE_EQ(time(1), 130.0 / 200);
    drag(400); // stops one pixel before the next marker's centre 158
    EXPECT_DOUBLE_EQ(time(1), 149.0 / 200);
    drag(-20); // and one pixel after the first marker's centre 8
    EXPECT_DOUBLE_EQ(time(1), 1.0 / 200);
    release(-20);
    EXPECT_EQ(begins, 1);
    EXPECT_TRUE(lockedDuringBegin);
    EXPECT_EQ(changes, 5); // press, three moves, release
    EXPECT_DOUBLE_EQ(time(2), 0.75);

    press(strip->KeyFrameRects()[2].left() + 2); // a new drag fires its own begin event
    drag(190);
    release(190);
    EXPECT_EQ(begins, 2);
}

TEST_F(KeyFrameBrowserTest, TheFirstKeyFrameNeverMovesButReportsPositions) {
    press(3);
    EXPECT_EQ(strip->ActiveKeyFrame(), 0);
    drag(108);
    EXPECT_FLOAT_EQ(strip->MousePosition(), 0.5f);
    drag(300);
    EXPECT_FLOAT_EQ(strip->MousePosition(), 1.0f);
    release(300);
    EXPECT_DOUBLE_EQ(time(0), 0.0);
    EXPECT_EQ(begins, 0);
    EXPECT_EQ(changes, 4);
}

TEST_F(KeyFrameBrowserTest, APressBesideTheMarkersOnlyReportsThePosition) {
    press(58);
    EXPECT_EQ(strip->ActiveKeyFrame(), -1);
    EXPECT_FLOAT_EQ(strip->MousePosition(), 0.25f);
    release(58);
    EXPECT_DOUBLE_EQ(time(1), 0.5);
    EXPECT_EQ(begins, 0);
}

TEST_F(KeyFrameBrowserTest, WithoutAShowTheTimesStay) {
    strip->SetSlideShow(nullptr);
    press(105);
    drag(150);
    release(150);
    EXPECT_DOUBLE_EQ(time(1), 0.5);
    EXPECT_EQ(begins, 0);
}

TEST_F(KeyFrameBrowserTest, ASpanOfZeroStillDrawsTrackAndMarkers) {
    strip->SetEndTime(0);
    strip->SetOffsetLeftTime(500);
    const QImage picture = strip->grab().toImage();
    EXPECT_EQ(strip->KeyFrameRects().size(), 3u);
    // No zone without a span: the track is its plain fill right at its left end.
    EXPECT_EQ(QColor(picture.pixel(10, 26)), strip->BgColor);
}

TEST_F(KeyFrameBrowserTest, ZonesShadeBothEndsAndTheGalleryPictureIsWritten) {
    strip->SetOffsetLeftTime(1000); // 50 pixels
    strip->SetOffsetRightTime(500); // 25 pixels
    const QImage picture = strip->grab().toImage();
    const auto grey = [&](int x) { return qGray(picture.pixel(x, 26)); };
    EXPECT_LT(grey(10), grey(55));   // dark at the far left end
    EXPECT_LT(grey(205), grey(180)); // and at the far right end
    EXPECT_LT(grey(12), grey(40));   // fading towards the middle
    EXPECT_EQ(QColor(picture.pixel(120, 26)), strip->BgColor);
    EXPECT_TRUE(picture.save(QStringLiteral(KALVARIS_BUILD_DIR "/gallery-keyframe-strip.png")));
}

TEST_F(KeyFrameBrowserTest, HandCursorOverAMarker) {
    move(QPoint(105, 40), Qt::NoButton);
    EXPECT_EQ(strip->cursor().shape(), Qt::PointingHandCursor);
    move(QPoint(60, 10), Qt::NoButton);
    EXPECT_EQ(strip->cursor().shape(), Qt::ArrowCursor);
}

} // namespace
