// A slide's length changed in the main window moves everything after it: the show's length under
// the player, the picture the player draws at a time, and where the strip puts a later slide.

#include "tests/editor/PlayerFrames.h"

#include "editor/ActionsStoryBoard.h"
#include "editor/EditorRules.h"
#include "editor/settings/FormSettings.h"
#include "engine/base/MyTimer.h"
#include "engine/base/Numbers.h"
#include "timeline/TimeLineBlock.h"
#include "widgets/HintWindows.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <optional>
#include <string_view>

namespace {

// Answers "all slides" to the question new default lengths ask, as a user who ticked "do not ask
// again" did.
class AllSlidesHint : public THintSettings {
public:
    bool Open() override { return true; }
    std::optional<bool> ReadBool(std::string_view) override { return std::nullopt; }
    void WriteBool(std::string_view, bool) override {}
    std::optional<int> ReadInteger(std::string_view name) override {
        return name == "ShowAfterSlideTime" ? std::optional<int>(6) : std::nullopt;
    }
    void WriteInteger(std::string_view, int) override {}
};

class SlideLengthWindowTest : public StripWindowTest {
protected:
    // Chooses "<Seconds> сек." in the slide length submenu, as the user does.
    void chooseSlideLength(TMainForm &window, int Seconds) {
        QMenu *menu = window.Action("ItemTimeLength1")->menu();
        ASSERT_NE(menu, nullptr);
        emit menu->aboutToShow();
        for (QAction *item : menu->actions())
            if (item->text() == QString("%1 сек.").arg(Seconds)) {
                item->trigger();
                return;
            }
        FAIL() << "no item for " << Seconds << " s";
    }
    // Types 4 s slides and 2 s transitions into "Настройки проекта" and saves them for all slides.
    void typeDefaultLengthsForAllSlides(TMainForm &window) {
        AllSlidesHint hints;
        dialogs.Hints = &hints;
        execDialog = [](QDialog &dialog) {
            auto *settings = dynamic_cast<TFormSettings *>(&dialog);
            if (!settings)
                return -1;
            QTimer::singleShot(0, settings, [settings] {
                for (auto [edit, text] : {std::pair{settings->EditTimeLength, "4"},
                                          std::pair{settings->EditAnimationLength, "2"}}) {
                    edit->setFocus();
                    edit->selectAll();
                    QTest::keyClicks(edit, text);
                }
                QTest::mouseClick(settings->ButtonSave, Qt::LeftButton);
            });
            return settings->exec();
        };
        window.Action("ItemSettings2")->trigger();
        execDialog = nullptr;
        dialogs.Hints = nullptr;
    }
};

// The begin time of each slide from the lengths alone: a slide starts as the transition out of the
// one before it starts.
std::vector<double> beginsFromLengths() {
    std::vector<double> begins;
    double end = 0;
    for (int i = 0; i < SlideContainer->Count(); ++i) {
        const TSlide &slide = *SlideContainer->GetItems(i);
        const double begin = i == 0 ? 0 : end - SlideContainer->GetItems(i - 1)->mAnimationLength;
        begins.push_back(begin);
        end = begin + slide.mTimeLength;
    }
    begins.push_back(end);
    return begins;
}

// The fixture's photo at the centre of a frame, -1 for none.
int photoAtCentre(const TBitmap32 &frame) {
    const TColor32 c = frame.Pixel(frame.Width() / 2, frame.Height() / 2);
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    for (int i = 0; i < int(std::size(PhotoColours)); ++i)
        if (std::abs(r - PhotoColours[i].red()) < 40 &&
            std::abs(g - PhotoColours[i].green()) < 40 && std::abs(b - PhotoColours[i].blue()) < 40)
            return i;
    return -1;
}

} // namespace

TEST_F(SlideLengthWindowTest, ALongerFirstSlideMovesThePlayerAndTheStrip) {
    TMainForm &window = started();
    window.ActionsStoryBoard->AddImages({photos[0], photos[1], photos[2]});
    ASSERT_TRUE(waitIdle(window));
    ASSERT_EQ(SlideContainer->Count(), 3);
    const double before = SlideContainer->GetItems(0)->mTimeLength;
    ASSERT_LT(before, 9) << "the default length leaves room for a longer first slide";

    window.TimeLine->SelectFrame(0, true, true);
    ASSERT_TRUE(waitIdle(window));
    chooseSlideLength(window, 10);
    ASSERT_TRUE(waitIdle(window));

    ASSERT_DOUBLE_EQ(SlideContainer->GetItems(0)->mTimeLength, 10);
    EXPECT_EQ(window.TimeLine->FrameList().GetItem(0)->Duration(), 10000);
    const std::vector<double> begins = beginsFromLengths();
    const double all = begins.back();
    for (int i = 0; i < SlideContainer->Count(); ++i)
        EXPECT_NEAR(SlideContainer->GetItems(i)->mBeginTime, begins[size_t(i)], 1e-9) << i;
    EXPECT_NEAR(SlideContainer->mAllTime, all, 1e-9);
    EXPECT_EQ(window.LabelTime2->text().toStdString(), PlayerTimeText(all, all))
        << "the player shows the new length of the show";

    // Where the second slide began before, the first one still shows.
    const double transition = SlideContainer->GetItems(0)->mAnimationLength;
    const TBitmap32 frame = PlayerFrameAt(window, begins[1] - 0.5,
                                          [](const TBitmap32 &f) { return photoAtCentre(f) >= 0; });
    EXPECT_GT(begins[1] - 0.5, before - transition);
    EXPECT_EQ(photoAtCentre(frame), 0);

    // The strip and the player's clock put the last slide after its new begin time.
    window.TimeLine->SelectFrame(2, true, true);
    ASSERT_TRUE(waitIdle(window));
    const double shown = begins[2] + SlideContainer->GetItems(1)->mAnimationLength;
    EXPECT_NEAR(window.TimeLine->TimeLineBlock()->TimePosition(), shown * 1000, 1);
    EXPECT_NEAR(window.ActionsOpenGL->Clock.Get(), shown, 0.01);
}

// Default lengths given to every slide in the project settings reach the slides, the cells and the
// player's times at once.
TEST_F(SlideLengthWindowTest, NewDefaultLengthsForAllSlidesMoveThePlayerAndTheStrip) {
    TMainForm &window = started();
    window.ActionsStoryBoard->AddImages({photos[0], photos[1], photos[2]});
    ASSERT_TRUE(waitIdle(window));
    typeDefaultLengthsForAllSlides(window);
    ASSERT_TRUE(waitIdle(window));

    // 4 s slides, 2 s transitions: the first slide, which no transition leads into, gets 4 - 2 s.
    const double lengths[] = {2, 4, 4};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(SlideContainer->GetItems(i)->mTimeLength, lengths[i]) << i;
        EXPECT_EQ(window.TimeLine->FrameList().GetItem(i)->Duration(), Round(lengths[i] * 1000))
            << i;
    }
    const std::vector<double> begins = beginsFromLengths();
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(SlideContainer->GetItems(i)->mBeginTime, begins[size_t(i)], 1e-9) << i;
    EXPECT_NEAR(SlideContainer->mAllTime, 6, 1e-9);
    EXPECT_EQ(window.LabelTime2->text().toStdString(), PlayerTimeText(6, 6));

    window.TimeLine->SelectFrame(2, true, true);
    ASSERT_TRUE(waitIdle(window));
    EXPECT_NEAR(window.TimeLine->TimeLineBlock()->TimePosition(), (begins[2] + 2) * 1000, 1);
}

// A show made shorter than where the paused player stands leaves the player at its new end, with
// the last slide on show, not on a black picture past the end: by the strip's length menu and by
// new default lengths for all slides in the project settings.
TEST_F(SlideLengthWindowTest, AShorterShowBringsThePausedPlayerBackInside) {
    TMainForm &window = started();
    window.ActionsStoryBoard->AddImages({photos[0], photos[1], photos[2]});
    ASSERT_TRUE(waitIdle(window));
    const std::pair<const char *, std::function<void()>> ways[] = {
        {"length menu",
         [&] {
             ASSERT_TRUE(window.TimeLine->SelectAll());
             chooseSlideLength(window, 3);
         }},
        {"project settings", [&] { typeDefaultLengthsForAllSlides(window); }},
    };
    for (const auto &[way, shorten] : ways) {
        SCOPED_TRACE(way);
        window.TimeLine->SelectFrame(2, true, true);
        ASSERT_TRUE(waitIdle(window));
        const double before = window.ActionsOpenGL->Clock.Get();
        ASSERT_GT(before, 7) << "the last slide begins after the shorter show's end";

        shorten();
        ASSERT_TRUE(waitIdle(window));

        const double all = SlideContainer->mAllTime;
        ASSERT_LT(all, before);
        EXPECT_LE(window.ActionsOpenGL->Clock.Get(), all + 1e-6);
        EXPECT_EQ(window.LabelTime1->text().toStdString(),
                  PlayerTimeText(window.ActionsOpenGL->Clock.Get(), all));
        // What the player shows where it stands (pictures decode on the load thread).
        TActionsOpenGL &gl = *window.ActionsOpenGL;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            gl.RenderThread->renderOneFrameAndWait();
            return photoAtCentre(gl.GrabFrame()) == 2;
        })) << "the last slide shows";
        // The next way starts from the lengths the photos came with.
        window.Action("ItemUndo")->trigger();
        ASSERT_TRUE(waitIdle(window));
    }
}
