// Frames are whole to their edges: a show of one flat colour, as a background photo or as a photo
// filling the frame, comes out of the conversion chain with its first and last columns and rows
// the colour of its middle, at 1080p, at 720p and on a PAL DVD; the frames handed to the encoder
// are so whether composed on the processor or drawn by OpenGL.

#include "project/LayerRoutines.h"
#include "videomaker/VideoFormats.h"
#include "videomaker/dvd/ActionsDVD.h"

#include "tests/videomaker/app/ChainFixture.h"
#include "tests/videomaker/app/ExportFramesFixture.h"

#include <algorithm>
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

// The bars beside a picture whose width is no multiple of 16 stay black to the picture's edge:
// a 4:3 show in a 480x320 phone frame had a light stripe 4 pixels wide right of its picture.
TEST_F(FrameEdges, BarsBesideThePictureStayBlack) {
    const struct {
        const char *name;
        int aspectType;
        int width, height;
    } frames[] = {
        {"4:3 in 480x320", 0, 480, 320},
        {"5:4 in 1280x720", 1, 1280, 720},
    };
    for (const auto &f : frames) {
        SCOPED_TRACE(f.name);
        SlideContainer->Clear();
        SlideContainer->SetAspect(f.aspectType);
        const std::string caseFolder = path(std::to_string(f.width)) + "/";
        std::filesystem::create_directories(caseFolder);
        AddFlatSlide(WriteFlatPhoto(caseFolder + "flat.png", 1600, 1200), true);
        TConvertJob job = Job(caseFolder + "show.mp4");
        job.Params.FrameW = f.width;
        job.Params.FrameH = f.height;
        job.Params.OO.FrameSize = std::to_string(f.width) + "x" + std::to_string(f.height);
        job.Params.OO.VideoBitrate = 4000000;
        job.SoundShow.TotalTime = SlideContainer->mAllTime;
        host = TRecordingHost();
        Run(std::move(job));
        ASSERT_EQ(host.Result.Outcome, TConvertOutcome::Succeeded) << host.Result.Error;
        const QImage frame = FrameOfVideo(caseFolder + "show.mp4", 5);
        ASSERT_EQ(frame.width(), f.width);
        // The picture: the columns of the middle row that are not black.
        const int y = frame.height() / 2;
        int left = 0, right = frame.width() - 1;
        while (left < right && qGray(frame.pixel(left, y)) < 24)
            ++left;
        while (right > left && qGray(frame.pixel(right, y)) < 24)
            --right;
        EXPECT_NEAR(double(right - left + 1) / frame.height(), SlideContainer->GetAspect(), 0.01);
        // Beyond the encoder's blur at the picture's edge, every pixel of the bars is black.
        int lit = 0;
        std::string first;
        for (int row = 0; row < frame.height(); ++row)
            for (int x = 0; x < frame.width(); ++x) {
                if (x > left - 3 && x < right + 3)
                    continue;
                const QColor c = frame.pixelColor(x, row);
                if (std::max({c.red(), c.green(), c.blue()}) <= 16)
                    continue;
                if (lit++ == 0)
                    first = "(" + std::to_string(x) + ", " + std::to_string(row) + ") is " +
                            std::to_string(c.red()) + "," + std::to_string(c.green()) + "," +
                            std::to_string(c.blue());
            }
        EXPECT_EQ(lit, 0) << "first " << first << "; picture " << left << ".." << right;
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
