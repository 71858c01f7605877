// A photo or texture background keeps the show's proportions in the video: its squares stay
// square in 4:3, 16:9 and 16:10 shows read from their project files.

#include "videomaker/app/ProjectLoad.h"

#include "tests/support/SquareBackgrounds.h"
#include "tests/videomaker/app/ChainFixture.h"

#include <filesystem>

namespace {

TEST_F(ConversionChain, BackgroundSquaresStaySquareAtEveryProportion) {
    int index = 0;
    for (const TSquareShowCase &c : SquareShowCases) {
        SCOPED_TRACE(c.name);
        // A folder of its own: the cache keeps a picture by its name.
        const std::string caseFolder = path("case" + std::to_string(index++)) + "/";
        std::filesystem::create_directories(caseFolder);
        TLoadedProject loaded;
        std::string error;
        ASSERT_TRUE(LoadQlvProject(SaveSquareShow(caseFolder, c), loaded, error)) << error;
        ASSERT_EQ(loaded.AspectType, c.aspectType);
        TConvertJob job = Job(caseFolder + "show.mp4");
        job.Params.FrameW = c.width;
        job.Params.FrameH = c.height;
        job.Params.OO.FrameSize = std::to_string(c.width) + "x" + std::to_string(c.height);
        job.SoundShow = loaded.ShowPart.SoundShow;
        job.MediaSources = loaded.ShowPart.MediaSources;
        host = TRecordingHost();
        Run(std::move(job));
        ASSERT_EQ(host.Result.Outcome, TConvertOutcome::Succeeded) << host.Result.Error;
        const QImage frame = FrameOfVideo(caseFolder + "show.mp4", 10);
        ASSERT_FALSE(frame.isNull());
        const TSquareSize square =
            MeasureFirstSquare(frame.width(), frame.height(), [&frame](int x, int y) {
                return IsWhitish(frame.pixelColor(x, y));
            });
        // 64 of 256 picture pixels over a 1024-pixel-wide frame picture.
        EXPECT_NEAR(square.width, c.width / 4, 3);
        EXPECT_NEAR(square.height, square.width, 2) << square.width << " x " << square.height;
    }
}

} // namespace
