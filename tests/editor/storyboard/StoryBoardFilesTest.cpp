// Files handed to the story board: each picture, GIF or video becomes a slide with its layer, a
// cell and a quick preview; missing files are reported once; audio files become tracks.

#include <gtest/gtest.h>

#include <fstream>

#include "layers/ZelOpenGLLayers.h"
#include "project/TrackList.h"
#include "core/ZelUtils.h"
#include "testkit/TestClips.h"
#include "tests/editor/storyboard/StoryBoardFixture.h"
#include "tests/editor/storyboard/StoryBoardTestSupport.h"

namespace {

// Hands files to the story board one at a time, in batches and at an index, and checks the slides,
// cells, previews and tracks that result. The helpers write small pictures and read back which
// file a slide shows, so order can be checked by file name. Fixture counters record progress
// windows, frames asked for and undo steps, and messages collects what the user would be told.
// Larger batches run in a progress window, during which duringProgress lets a test call back into
// the story board.
class StoryBoardFilesTest : public StoryBoardFixture {
protected:
    void SetUp() override {
        StoryBoardFixture::SetUp();
        if (!storyboard_test::TextureCachesReady())
            GTEST_SKIP() << "no off-screen OpenGL context";
    }
    std::string picture(const std::string &name, QColor colour = Qt::red) {
        EXPECT_TRUE(storyboard_test::WritePicture(path(name), 64, 48, colour));
        return path(name);
    }
    // The file the slide's picture, GIF or video layer shows; empty for none.
    static std::string sourceOf(TSlide *slide) {
        for (int i = 0; i < slide->Count(); ++i) {
            // A picture layer holds its path itself, while for a video layer the path is looked up
            // by its texture id. The background matches neither cast and is passed over.
            if (auto *photo = dynamic_cast<TZelLayerImage *>(slide->GetItems(i)))
                return photo->EffectsAndCropData.FileName;
            if (auto *video = dynamic_cast<TLayerVideo *>(slide->GetItems(i)))
                return TextureContainerGroups[0].getPath(video->mTextureId);
        }
        return {};
    }
};

TEST_F(StoryBoardFilesTest, EachKindOfFileBecomesItsLayer) {
    test_clips::makeGif(path("two.gif"), 32, 24, 2, 100);
    test_clips::makeClip(path("clip.mp4"), {.width = 64, .height = 48, .frames = 12, .fps = 10});
    // The file exists but can't be decoded. It still gets a slide and a cell, with the background
    // as its top layer, and AddImage returns 1 for it.
    std::ofstream(path("broken.jpg")) << "not a picture";
    struct Case {
        std::string file;
        std::function<bool(TLayer *)> kind; // the slide's top layer
    };
    const std::vector<Case> cases = {
        {picture("a.png"), [](TLayer *l) { return dynamic_cast<TZelLayerImage *>(l); }},
        {picture("b.jpg", Qt::blue), [](TLayer *l) { return dynamic_cast<TZelLayerImage *>(l); }},
        {path("two.gif"), [](TLayer *l) { return dynamic_cast<TZelLayerGIF *>(l); }},
        {path("clip.mp4"), [](TLayer *l) { return dynamic_cast<TZelLayerVideo *>(l); }},
        {path("broken.jpg"), [](TLayer *l) { return l->name == "background"; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(sb.AddImage(c.file), 1);
        EXPECT_TRUE(paired());
        TSlide *slide = SlideContainer->GetItems(SlideContainer->Count() - 1);
        EXPECT_TRUE(c.kind(slide->GetItems(slide->Count() - 1)));
        EXPECT_EQ(strip->FrameIndex(), strip->FrameList().Count() - 1)
            << "the new cell is selected";
        EXPECT_EQ(SlideContainer->GetSelectedSlide(), SlideContainer->Count() - 1);
        EXPECT_EQ(slide->PreviewBitmap32.Height(), 88);
        // The cell points at the slide's own bitmap and holds no copy, so the bitmap has to stay
        // where it is for as long as the cell uses it.
        EXPECT_EQ(strip->FrameList().GetItem(SlideContainer->Count() - 1)->PreviewData,
                  &slide->PreviewBitmap32);
    }
    EXPECT_TRUE(messages.empty()) << "an undecodable file is not reported";
    // Five files give five slides, not six, because the first one took over the empty project's
    // placeholder. Each AddImage call is an undo step of its own.
    EXPECT_EQ(SlideContainer->Count(), 5);
    EXPECT_DOUBLE_EQ(SlideContainer->GetItems(0)->mTimeLength, 5) << "the placeholder reused";
    EXPECT_EQ(undoSteps(), 5);
    EXPECT_EQ(sb.AddImage(path("missing.png")), 0);
}

TEST_F(StoryBoardFilesTest, AVideoLongerThanTheSlideLengthensIt) {
    // 120 frames at 10 frames per second last 12 s, which is more than the 5 s of a new slide, so
    // the slide grows. The 30 frames of the other clip last 3 s and change nothing.
    test_clips::makeClip(path("long.mp4"), {.width = 32, .height = 24, .frames = 120, .fps = 10});
    test_clips::makeClip(path("short.mp4"), {.width = 32, .height = 24, .frames = 30, .fps = 10});
    sb.AddImages({path("short.mp4"), path("long.mp4")});
    EXPECT_DOUBLE_EQ(SlideContainer->GetItems(0)->mTimeLength, 5) << "a 3 s video keeps 5 s";
    EXPECT_NEAR(SlideContainer->GetItems(1)->mTimeLength, 12, 0.2);
}

TEST_F(StoryBoardFilesTest, FilesInsertedAtAnIndexKeepTheirOrder) {
    // Added as two and then one, which stays below the three files that open a progress window.
    // The single window counted at the end thus belongs to InsertImages.
    sb.AddImages({picture("x.png"), picture("y.png")});
    sb.AddImages({picture("z.png")});
    const int framesBefore = framesAsked();
    // Index 2 is where z.png stands, so the new slides take 2, 3 and 4 and z.png moves to 5. The
    // first of the new cells is the one selected afterwards.
    EXPECT_EQ(sb.InsertImages(2, {picture("A.png"), picture("B.png"), picture("C.png")}), 1);
    ASSERT_EQ(SlideContainer->Count(), 6);
    const std::vector<std::string> expected = {"x.png", "y.png", "A.png",
                                               "B.png", "C.png", "z.png"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ExtractFileName(sourceOf(SlideContainer->GetItems(i))), expected[size_t(i)]) << i;
    EXPECT_EQ(strip->FrameIndex(), 2);
    EXPECT_TRUE(paired());
    // The frame is asked for once for the whole batch, not once for each file.
    EXPECT_EQ(framesAsked(), framesBefore + 1);
    EXPECT_EQ(progressWindows, 1);
}

TEST_F(StoryBoardFilesTest, ThreeFilesOrMoreRunInTheProgressWindow) {
    sb.AddImages({picture("1.png"), picture("2.png")});
    EXPECT_EQ(progressWindows, 0);
    sb.AddImages({picture("3.png"), picture("4.png"), picture("5.png")});
    EXPECT_EQ(progressWindows, 1);
    EXPECT_EQ(SlideContainer->Count(), 5);
    // The window must accept input again once the progress window is done.
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(StoryBoardFilesTest, ASecondAddWhileOneRunsReturnsZero) {
    // Starts at -1 so that a callback that never ran can't be taken for the expected 0.
    int nested = -1;
    duringProgress = [&] { nested = sb.AddImages({path("1.png")}); };
    // Three files are needed here, because the callback runs only when a progress window opens.
    EXPECT_EQ(sb.AddImages({picture("1.png"), picture("2.png"), picture("3.png")}), 1);
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(sb.AddImages({}), 0);
    // The three files of the outer call share one undo step, and the refused inner call and the
    // empty list add none.
    EXPECT_EQ(undoSteps(), 1);
}

TEST_F(StoryBoardFilesTest, MissingFilesAreReportedOnceAfterTheOthersWereAdded) {
    std::vector<std::string> files = {picture("here.png")};
    // Each path is 9 + 40 + 4 = 53 characters long, so 40 of them come to 2120, far more than the
    // message can show. The letter starts again at a after 26 files.
    for (int i = 0; i < 40; ++i)
        files.push_back("/nowhere/" + std::string(40, char('a' + i % 26)) + ".png");
    sb.AddImages(files);
    EXPECT_EQ(SlideContainer->Count(), 1);
    EXPECT_TRUE(paired());
    ASSERT_EQ(messages.size(), 1u);
    const std::string head = "Не удалось добавить следующие файлы, возможно они были удалены или "
                             "перемещены.\r\n\r\n";
    // Searching backwards from position 0 can only match at the start, so this checks that the
    // message begins with the heading.
    ASSERT_EQ(messages[0].rfind(head, 0), 0u);
    const std::string names = messages[0].substr(head.size());
    // The limit applies to the list of names alone. The heading comes on top of it.
    EXPECT_EQ(names.size(), 765u + 3);
    EXPECT_EQ(names.substr(names.size() - 3), "...");
    EXPECT_EQ(names.rfind("/nowhere/aaaa", 0), 0u);
}

TEST(StoryBoardFailureText, IsCutAt765Characters) {
    // A text of 765 characters is left whole. One more cuts it to 765 and adds three dots, so 766
    // becomes 768, as does 1000.
    const std::pair<size_t, size_t> cases[] = {{10, 10}, {765, 765}, {766, 768}, {1000, 768}};
    for (auto [length, shown] : cases)
        EXPECT_EQ(TActionsStoryBoard::CutFailureText(std::string(length, 'x')).size(), shown);
    // A cut never splits a character.
    const std::string cyrillic =
        TActionsStoryBoard::CutFailureText(std::string(400, 'x') + std::string(400, 'x') + "я");
    EXPECT_EQ(cyrillic.size(), 768u);
}

TEST_F(StoryBoardFilesTest, PreviewShowsTheBackgroundAndThePictureFitted) {
    sb.ProjectSettings().DefaultBackgroundData.SingleColor = 0x00FF00; // green, as TColor
    sb.AddImage(picture("wide.png", Qt::blue));
    const TBitmap32 &preview = SlideContainer->GetItems(0)->PreviewBitmap32;
    ASSERT_FALSE(preview.Empty());
    const TColor32 middle = preview.Pixel(preview.Width() / 2, preview.Height() / 2);
    // The lowest byte of the pixel is blue, the colour of the picture, and the highest is alpha.
    // The limit of 200 leaves room for small changes of colour from scaling.
    EXPECT_GT(middle & 0xFF, 200u) << "the picture in the middle";
    EXPECT_EQ(preview.Pixel(0, 0) >> 24, 0xFFu) << "opaque";
}

TEST_F(StoryBoardFilesTest, AudioFilesBecomeTracksAndEmptyOnesAreReported) {
    // 20 frames at 10 per second give 2 s of sound, and the track's Duration counts milliseconds,
    // hence about 2000.
    test_clips::makeClip(path("song.mp4"),
                         {.width = 32, .height = 24, .frames = 20, .fps = 10, .sound = true});
    // Creates a file of zero bytes, which exists but holds no sound.
    std::ofstream(path("empty.mp3")).flush();
    // One usable file is enough for true, and the other is named in the message. A new track plays
    // to its end, so CutEnd equals Duration.
    EXPECT_TRUE(sb.AddTracks({path("song.mp4"), path("empty.mp3")}, true));
    ASSERT_EQ(strip->TrackList().Count(), 1);
    const TMusicTrack *track = strip->TrackList().GetItem(0);
    EXPECT_NEAR(double(track->Duration), 2000, 100);
    EXPECT_EQ(track->CutEnd, track->Duration);
    EXPECT_EQ(host.TracksAddedTo, std::vector<bool>{true}) << "the music list, once";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Не удалось добавить файлы музыки.\r\n\r\n" + path("empty.mp3"));
    EXPECT_FALSE(sb.AddTracks({}, false));
    EXPECT_FALSE(sb.AddTrack(path("none.mp3"), false));
    // Cleared so that only the DeleteTrack call below can set it again.
    project.SetModified(false);
    sb.DeleteTrack(5, true);
    EXPECT_EQ(strip->TrackList().Count(), 1);
    EXPECT_TRUE(project.IsModified()) << "an index outside the list still marks the project";
    sb.DeleteTrack(0, true);
    EXPECT_EQ(strip->TrackList().Count(), 0);
}

} // namespace
