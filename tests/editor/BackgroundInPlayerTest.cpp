// A photo or texture background keeps the show's proportions in the editor's player: its squares
// stay square in 4:3, 16:9 and 16:10 shows opened from their project files, as in the video.

#include "tests/editor/StripWindowFixture.h"
#include "tests/support/SquareBackgrounds.h"

#include <QAction>

namespace {

class BackgroundInPlayerTest : public StripWindowTest {};

TEST_F(BackgroundInPlayerTest, BackgroundSquaresStaySquareAtEveryProportion) {
    // The projects are written before the window owns the show.
    if (!SlideContainer)
        SlideContainer = std::make_unique<TSlideContainer>();
    std::vector<std::string> projects;
    for (const TSquareShowCase &c : SquareShowCases) {
        // A folder of its own: the cache keeps a picture by its name.
        const std::filesystem::path caseFolder = root / ("case" + std::to_string(projects.size()));
        std::filesystem::create_directories(caseFolder);
        projects.push_back(SaveSquareShow(caseFolder.string() + "/", c));
    }
    TMainForm &window = started();
    for (size_t i = 0; i < projects.size(); ++i) {
        const TSquareShowCase &c = SquareShowCases[i];
        SCOPED_TRACE(c.name);
        window.ActionsProject->SetModified(false);
        dialogs.OpenAnswers.push_back({projects[i]});
        window.Action("ItemOpenProject")->trigger();
        ASSERT_EQ(SlideContainer->GetAspectType(), c.aspectType);
        const auto squareOf = [](const TBitmap32 &frame) {
            return MeasureFirstSquare(frame.Width(), frame.Height(), [&frame](int x, int y) {
                const TColor32 pixel = frame.Pixel(x, y);
                return IsWhitish(
                    QColor(RedComponent(pixel), GreenComponent(pixel), BlueComponent(pixel)));
            });
        };
        const TBitmap32 frame = PlayerFrameAt(
            window, 1, [&](const TBitmap32 &shown) { return squareOf(shown).width > 8; });
        const TSquareSize square = squareOf(frame);
        ASSERT_GT(square.width, 8) << "the player shows the background's square";
        EXPECT_NEAR(square.height, square.width, 2 + square.width / 50)
            << square.width << " x " << square.height;
    }
}

} // namespace
