// Makes what the placeholders of a template become when it is opened for filling:
// "Resources/DoubleClick.jpg" (a photo slot asking for a double click) and
// "Resources/DoubleClick.avi" (the same picture as a two-second clip).
//
//   make_placeholders <resources folder>

#include "platform/bitmap32/Bitmap32.h"
#include "platform/imaging/Imaging.h"
#include "platform/media/MediaEncoder.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The flag changes nothing but the caption; photo and video slots share the rest of the picture.
TBitmap32 doubleClickPicture(bool video) {
    TBitmap32 picture(640, 480, Color32(120, 124, 130));
    QImage view = picture.View();
    QPainter painter(&view);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(190, 194, 200), 8, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(40, 40, 560, 400), 24, 24);
    // A pointer with two clicks beside it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(235, 238, 242));
    painter.drawPolygon(
        QPolygonF({QPointF(300, 130), QPointF(300, 250), QPointF(327, 224), QPointF(345, 262),
                   QPointF(360, 255), QPointF(343, 218), QPointF(380, 218)}));
    painter.setPen(QPen(QColor(235, 238, 242), 6, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // Qt counts angles in sixteenths of a degree: each arc starts at the top and runs 90 degrees
    // to the left. Both boxes are centred on (283, 113), which makes the arcs concentric, with
    // radii 25 and 43.
    painter.drawArc(QRectF(258, 88, 50, 50), 90 * 16, 90 * 16);
    painter.drawArc(QRectF(240, 70, 86, 86), 90 * 16, 90 * 16);
    QFont font("DejaVu Sans");
    font.setPixelSize(30);
    painter.setFont(font);
    painter.drawText(QRectF(60, 300, 520, 110), Qt::AlignCenter | Qt::TextWordWrap,
                     video ? QStringLiteral("Дважды щёлкните, чтобы выбрать видео")
                           : QStringLiteral("Дважды щёлкните, чтобы выбрать фото"));
    return picture;
}

// Hands out the same picture a fixed number of times, then reports the end. It keeps a reference,
// so the picture must outlive the source.
class StillFrames : public platform::media::FrameSource {
public:
    StillFrames(const TBitmap32 &picture, int count) : mPicture(picture), mLeft(count) {}
    bool pullFrame(platform::media::VideoFrame &frame) override {
        // The count is tested before it drops: with 20, twenty calls deliver a frame and the next
        // one returns false.
        if (mLeft-- <= 0)
            return false;
        frame.width = mPicture.Width();
        frame.height = mPicture.Height();
        // Each frame gets its own copy of the pixels. The size is multiplied as size_t, not int.
        frame.pixels.assign(mPicture.Bits(),
                            mPicture.Bits() + size_t(frame.width) * size_t(frame.height));
        return true;
    }

private:
    const TBitmap32 &mPicture;
    int mLeft;
};

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_placeholders <resources folder>\n");
        return 2;
    }
    // Has to exist before the caption is drawn, as Qt's fonts depend on it.
    QGuiApplication app(argc, argv);
    const fs::path resources = fs::path(argv[1]) / "Resources";
    fs::create_directories(resources);
    platform::imaging::writeFileAtomically(
        (resources / "DoubleClick.jpg").string(),
        platform::imaging::encodeJpeg(doubleClickPicture(false), 85));

    const TBitmap32 still = doubleClickPicture(true);
    // 20 frames at 10 per second make the 2000000 microseconds given below; change the three
    // together.
    StillFrames frames(still, 20);
    platform::media::EncodeJob job;
    job.outputFile = (resources / "DoubleClick.avi").string();
    job.options.videoCodec = "mpeg4";
    job.options.videoBitrate = 400000;
    job.options.disableAudio = true;
    // The job only points at the source, so frames and still must live until encodeMedia returns.
    job.video = &frames;
    job.width = still.Width();
    job.height = still.Height();
    job.frameRate = {10, 1};
    job.durationUs = 2000000;
    platform::media::encodeMedia(job);
    return 0;
}
