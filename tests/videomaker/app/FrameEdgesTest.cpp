// Frames are whole to their edges: a show of one flat colour, as a background photo or as a photo
// filling the frame, comes out of the conversion chain with its first and last columns and rows
// the colour of its middle, at 1080p, at 720p and on a PAL DVD; the frames handed to the encoder
// are so whether composed on the processor or drawn by OpenGL.

#include "project/LayerRoutines.h"
#include "videomaker/VideoFormats.h"
#include "videomaker/dvd/ActionsDVD.h"

#include "tests/videomaker/app/ChainFixture.h"
#include "tests/videomaker/app/ExportFramesFixture.h"

#include <filesystem>
#include <sstream>

namespace {

constexpr QRgb kFlat = qRgb(123, 45, 29);

std::string WriteFlatPhoto(const std::string &File, int Width, int Height) {
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(kFlat);
    EXPECT_TRUE(image.save(QString::fromStdString(File)));
    return File;
}

class FrameEdges : public ConversionChain {
protected:
    // One two-second slide: the flat photo as its background, or over a black background
    // filling the frame.
    void AddFlatSlide(const std::string &Photo, bool AsBackground) {
        auto slide = std::make_unique<TSlide>();
        slide->mTimeLength = 2;
        slide->mAnimationLength = 0;
        TBackgroundData fill;
        if (AsBackground) {
            fill.BackgroundType = btPhoto;
            fill.PhotoFile = Photo;
        }
        ASSERT_TRUE(AddBackgroundLayer(slide.get(), fill, SlideContainer.get()));
        // A photo of the show's proportions fits the frame exactly.
        if (!AsBackground) {
            ASSERT_NE(AddImageLayer(kPlayerContext, slide.get(), Photo, fpmFit, nullptr, 1),
                      nullptr);
        }
        slide->AddRef(kPlayerContext);
        SlideContainer->AddSlide(std::move(slide));
    }
};

// Where an edge pixel of the frame differs from the middle by more than the encoder's rounding.
std::string EdgesOffTheMiddle(const QImage &Frame) {
    const QColor middle = Frame.pixelColor(Frame.width() / 2, Frame.height() / 2);
    std::ostringstream off;
    int told = 0;
    const auto check = [&](int x, int y) {
        const QColor c = Frame.pixelColor(x, y);
        if (std::abs(c.red() - middle.red()) <= 6 && std::abs(c.green() - middle.green()) <= 6 &&
            std::abs(c.blue() - middle.blue()) <= 6)
            return;
        if (told++ < 8)
            off << " (" << x << ", " << y << ") is " << c.red() << "," << c.green() << ","
                << c.blue() << " under " << middle.red() << "," << middle.green() << ","
                << middle.blue() << ";";
    };
    for (int x = 0; x < Frame.width(); ++x)
        for (int y : {0, Frame.height() - 3, Frame.height() - 2, Frame.height() - 1})
            check(x, y);
    for (int y = 0; y < Frame.height(); ++y)
        for (int x : {0, Frame.width() - 1})
            check(x, y);
    if (told > 8)
        off << " and " << told - 8 << " more";
    return off.str();
}

TEST_F(FrameEdges, FlatShowsAreFlatToTheirEdges) {
    TVideoOldFormats formats(0);
    TVideoOutputOptions pal = formats.GetPresets(kVideoTypeDVD, 0);
    const struct {
        const char *name;
        int aspectType;
        int width, height; // of the photo and, off a DVD, of the frame
        bool dvd;
    } sizes[] = {
        {"1080p", 2, 1920, 1080, false},
        {"720p", 2, 1280, 720, false},
        {"PAL DVD", 0, 1024, 768, true},
    };
    int index = 0;
    for (const auto &size : sizes)
        for (const bool background : {true, false}) {
            SCOPED_TRACE(std::string(size.name) + (background ? " background" : " photo"));
            SlideContainer->Clear();
            SlideContainer->SetAspect(size.aspectType);
            const std::string caseFolder = path("case" + std::to_string(index++)) + "/";
            std::filesystem::create_directories(caseFolder);
            AddFlatSlide(WriteFlatPhoto(caseFolder + "flat.png", size.width, size.height),
                         background);
            TConvertJob job = Job(caseFolder + (size.dvd ? "show.mpg" : "show.mp4"));
            if (size.dvd) {
                job.Params = pal;
                const TFrameSizePoint picture = DvdPictureSize(pal, SlideContainer->GetAspect());
                job.Params.FrameW = picture.X;
                job.Params.FrameH = picture.Y;
                job.Params.OO.FrameSize =
                    std::to_string(picture.X) + "x" + std::to_string(picture.Y);
            } else {
                job.Params.FrameW = size.width;
                job.Params.FrameH = size.height;
                job.Params.OO.FrameSize =
                    std::to_string(size.width) + "x" + std::to_string(size.height);
                job.Params.OO.VideoBitrate = 4000000;
            }
            job.SoundShow.TotalTime = SlideContainer->mAllTime;
            host = TRecordingHost();
            Run(std::move(job));
            ASSERT_EQ(host.Result.Outcome, TConvertOutcome::Succeeded) << host.Result.Error;
            const QImage frame = FrameOfVideo(caseFolder + (size.dvd ? "show.mpg" : "show.mp4"), 5);
            ASSERT_FALSE(frame.isNull());
            if (!size.dvd) {
                EXPECT_EQ(frame.width(), size.width);
                EXPECT_EQ(frame.height(), size.height);
            }
            // Decoded here with the standard-definition matrix: the HD colour shifts a little.
            const QColor middle = frame.pixelColor(frame.width() / 2, frame.height() / 2);
            EXPECT_NEAR(middle.red(), qRed(kFlat), 12);
            EXPECT_NEAR(middle.green(), qGreen(kFlat), 12);
            EXPECT_NEAR(middle.blue(), qBlue(kFlat), 12);
            EXPECT_EQ(EdgesOffTheMiddle(frame), "");
        }
}

class FrameEdgesHandedOver : public ExportFramesTest {};

// A background photo fills a texture with room to spare below and beside it: every pixel of the
// frame's edges shows the photo, not the spare room, however the frame is made.
TEST_F(FrameEdgesHandedOver, BackgroundPhotoReachesEveryEdgeComposedOrDrawn) {
    for (const TExportComposition mode :
         {TExportComposition::Composed, TExportComposition::Drawn}) {
        SCOPED_TRACE(mode == TExportComposition::Drawn ? "drawn" : "composed");
        SlideContainer->Clear();
        auto slide = std::make_unique<TSlide>();
        slide->mTimeLength = 2;
        slide->mAnimationLength = 0;
        TBackgroundData fill;
        fill.BackgroundType = btPhoto;
        fill.PhotoFile = WriteFlatPhoto(path("flat.png"), 1920, 1080);
        ASSERT_TRUE(AddBackgroundLayer(slide.get(), fill, SlideContainer.get()));
        slide->AddRef(kPlayerContext);
        SlideContainer->AddSlide(std::move(slide));
        Composition = mode;
        const std::vector<TBitmap32> frames = ExportFrames(2, 1920, 1080);
        ASSERT_EQ(frames.size(), 4u);
        const QImage frame = frames[1].ToQImage();
        EXPECT_EQ(frame.pixel(960, 540) & 0xFFFFFF, kFlat & 0xFFFFFF);
        EXPECT_EQ(EdgesOffTheMiddle(frame), "");
    }
}

} // namespace
