// The conversion page while a DVD is made through the video maker's window: gauge 3 runs past
// the title's 100 to 120 while the menu is encoded, shown as a share of its range that never
// passes 100 %, and the time left is reckoned from the whole disc's work (title and menu frames
// 90 %, authoring 10 %), not from the title alone, which would read "done" while the menu and the
// disc are still to come; it is only told once progress has been measured for a while.

#include "QlvFormFixture.h"
#include "videomaker/dvd/FrameDvdDisc.h"
#include "videomaker/dvd/FrameDvdTemplates.h"
#include "widgets/ThumbnailView.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class DvdProgress : public QlvFormFixture {
protected:
    // One gauge change as the user saw it, with the work done at that moment.
    struct TSeen {
        int Gauge, Value;
        double Percent;
    };
};

TEST_F(DvdProgress, MenuFramesTakeGaugeThreeToItsEndAndCountInTheTimeLeft) {
    if (!fs::exists("/usr/bin/dvdauthor") || !fs::exists("/usr/bin/spumux"))
        GTEST_SKIP() << "the DVD tools are not installed";
    ShowPhotoSlides({Qt::red, Qt::blue}, TQlvMode::Dvd); // 2 s: 50 title frames at 25 fps
    form->FrameDvdTemplates->Browser->SetSelectedIndex(1);
    Click(form->NextButton);
    ASSERT_EQ(form->Page(), TQlvPage::PageEditMenu);
    TActionsDVD &dvd = *form->ActionsDVD;
    ASSERT_NE(dvd.DvdOptions, nullptr);
    dvd.DvdOptions->FDurationMenu = 2; // 50 menu frames
    Click(form->NextButton);
    Click(form->FrameDvdDisc->ButtonFolders);
    ASSERT_EQ(form->Page(), TQlvPage::PageParams);
    dialogs.FolderAnswers.push_back(path(""));

    QDir().mkpath("gallery");
    std::vector<TSeen> seen;
    std::vector<std::string> shown, timesLeft;
    for (int gauge : {0, 1, 2, 3})
        QObject::connect(form->Gauges[gauge], &QProgressBar::valueChanged, [&, gauge](int v) {
            shown.push_back(form->Gauges[gauge]->text().toStdString());
            if (gauge < 2)
                return;
            seen.push_back({gauge + 1, v, form->WorkPercent()});
            if (!form->TimeLeftLabel->text().isEmpty())
                timesLeft.push_back(form->TimeLeftLabel->text().toStdString());
            if (gauge == 2 && v == 110)
                form->grab().save("gallery/videomaker-gallery-dvd-menu-progress.png");
        });
    Click(form->NextButton);
    ASSERT_EQ(form->Gauges[2]->maximum(), 120);
    WaitForConversion();
    ASSERT_EQ(dialogs.Messages.back(), "Создание DVD завершено.");
    EXPECT_EQ(form->AviConverter->MaxFrameCount(), 50);
    EXPECT_EQ(form->AviConverter->MaxFrameCountMenu(), 50);

    int menuSteps = 0;
    double before = 0;
    for (const TSeen &s : seen) {
        SCOPED_TRACE("gauge " + std::to_string(s.Gauge) + " at " + std::to_string(s.Value));
        EXPECT_GE(s.Percent, before); // the work done never goes back
        before = s.Percent;
        if (s.Gauge == 3 && s.Value <= 100) { // the title: half of the frames
            EXPECT_LE(s.Percent, 45.0 + 1e-9);
        }
        if (s.Gauge == 3 && s.Value > 100 && s.Value < 120) { // the menu
            ++menuSteps;
            EXPECT_GT(s.Percent, 45.0);
            EXPECT_LT(s.Percent, 90.0);
        }
        if (s.Gauge == 4 && s.Value == 20) { // the authoring begins
            EXPECT_DOUBLE_EQ(s.Percent, 92.0);
        }
    }
    EXPECT_GE(menuSteps, 10); // the gauge moves with the menu's frames, not at its end only
    ASSERT_FALSE(seen.empty());
    EXPECT_DOUBLE_EQ(seen.back().Percent, 100.0);
    EXPECT_EQ(form->Gauges[2]->value(), 120);
    EXPECT_EQ(form->Gauges[2]->text(), "100%");
    EXPECT_EQ(form->Gauges[3]->value(), 100);
    // Gauges read 0 % to 100 %; the time left is "..." until it is measured, and never more
    // than this short job could take.
    for (const std::string &text : shown) {
        const int percent = std::stoi(text);
        EXPECT_TRUE(percent >= 0 && percent <= 100) << text;
    }
    ASSERT_FALSE(timesLeft.empty());
    EXPECT_EQ(timesLeft.front(), "Осталось времени: ...");
    for (const std::string &text : timesLeft) {
        const std::string left = text.substr(text.find(": ") + 2);
        if (left == "...")
            continue;
        int hours = 0, minutes = 0, seconds = 0;
        ASSERT_EQ(std::sscanf(left.c_str(), "%d:%d:%d", &hours, &minutes, &seconds), 3) << text;
        EXPECT_LT(hours * 3600 + minutes * 60 + seconds, 300) << text;
    }
}

} // namespace
