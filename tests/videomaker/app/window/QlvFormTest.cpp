// The video maker's window from start-up to the finish page, driven with clicks: the choice
// routes and their way back, a video made through the quality page, a stop in mid-conversion,
// the web page with its video, and the settings the window keeps between runs.

#include "videomaker/app/QlvForm.h"
#include "platform/settings/SettingsKey.h"
#include "videomaker/pages/FramePagePresets.h"
#include "videomaker/pages/FrameQuality.h"

#include "tests/support/ScratchFolder.h"
#include "tests/videomaker/app/SmallShow.h"
#include "tests/videomaker/pages/PagesTestApp.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

class QlvFormTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        PagesTestApp();
        // Tests running side by side must not share the settings the window saves.
        settingsBefore = platform::settings::SetSettingsFileName(path("settings.ini"));
        form = std::make_unique<TQlvForm>();
        form->AutoAnswer = 1;
        form->AppDataFolder = path("appdata") + "/";
        fs::create_directories(form->AppDataFolder);
        try {
            form->ActionsOpenGL.CreateOpenGL();
        } catch (const std::exception &e) {
            GTEST_SKIP() << e.what();
        }
        SlideContainer = std::make_unique<TSlideContainer>();
        SlideContainer->Clear();
        SlideContainer->SetAspect(2);
    }
    void TearDown() override {
        form.reset();
        SlideContainer.reset();
        platform::settings::SetSettingsFileName(settingsBefore);
        ScratchFolderTest::TearDown();
    }

    // Three one-second slides, loaded the way the program does before it shows the choice.
    void LoadShow(TQlvMode Mode) {
        for (const auto &[name, color] :
             {std::pair{"red.png", Qt::red}, std::pair{"green.png", Qt::green},
              std::pair{"blue.png", Qt::blue}})
            AddPhotoSlide(WritePhoto(path(name), color));
        TConvertJob show;
        show.SoundShow.TotalTime = SlideContainer->mAllTime;
        show.MediaSources = {path("red.png"), path("green.png"), path("blue.png")};
        form->SetShow("Show", show, 2);
        form->show();
        form->ApplyMode(Mode);
    }
    void Click(QPushButton *Button) {
        ASSERT_TRUE(Button->isVisible()) << Button->text().toStdString();
        ASSERT_TRUE(Button->isEnabled()) << Button->text().toStdString();
        QTest::mouseClick(Button, Qt::LeftButton);
    }
    void WaitForFinish() {
        QElapsedTimer clock;
        clock.start();
        while (form->Page() == TQlvPage::PageConvert && clock.elapsed() < 120000)
            QTest::qWait(20);
        ASSERT_EQ(form->Page(), TQlvPage::PageFinish);
    }
    std::string Title() const { return form->TitleLabel->text().toStdString(); }

    std::unique_ptr<TQlvForm> form;
    std::string settingsBefore;
};

TEST_F(QlvFormTest, ChoiceRoutesAndTheirWayBack) {
    LoadShow(TQlvMode::Choice);
    EXPECT_EQ(form->Page(), TQlvPage::PageMain);
    EXPECT_FALSE(form->NextButton->isEnabled());
    EXPECT_FALSE(form->BackButton->isVisible());
    EXPECT_FALSE(form->WebSitesButton->isVisible()); // only through the "web" start

    struct Route {
        QPushButton *TQlvForm::*Button;
        TQlvPage Page;
        const char *Title;
        TQlvPage AfterNext; // the page itself: Next is not pressed
        TQlvPage AfterBack;
    };
    const Route routes[] = {
        {&TQlvForm::AviButton, TQlvPage::PageQuality, "Создание видео слайд-шоу",
         TQlvPage::PageQuality, TQlvPage::PageMain},
        {&TQlvForm::HdButton, TQlvPage::PageQuality, "Создание видео слайд-шоу",
         TQlvPage::PageQuality, TQlvPage::PageMain},
        {&TQlvForm::DevicesButton, TQlvPage::PagePresets, "Создание видео для устройств ",
         TQlvPage::PageQuality, TQlvPage::PagePresets},
        {&TQlvForm::TvButton, TQlvPage::PagePresets, "Создание видео для TV", TQlvPage::PageQuality,
         TQlvPage::PagePresets},
        {&TQlvForm::OtherButton, TQlvPage::PagePresets, "Создание видео в других форматах",
         TQlvPage::PagePresets, TQlvPage::PageMain},
    };
    for (const Route &r : routes) {
        SCOPED_TRACE((form.get()->*r.Button)->text().toStdString());
        Click(form.get()->*r.Button);
        EXPECT_EQ(form->Page(), r.Page);
        EXPECT_EQ(Title(), r.Title);
        EXPECT_TRUE(form->BackButton->isVisible());
        if (r.AfterNext != r.Page) {
            Click(form->NextButton);
            EXPECT_EQ(form->Page(), r.AfterNext);
            EXPECT_EQ(form->NextButton->text(), "Конвертировать");
        }
        Click(form->BackButton);
        EXPECT_EQ(form->Page(), r.AfterBack);
        if (form->Page() != TQlvPage::PageMain) {
            Click(form->BackButton);
            EXPECT_EQ(form->Page(), TQlvPage::PageMain);
        }
    }
    // The TV group shows its devices alone; the devices route brings the group list back.
    Click(form->TvButton);
    EXPECT_TRUE(form->FramePresets->GroupsList->isHidden());
    EXPECT_TRUE(form->FramePresets->IsTvGroup());
    Click(form->BackButton);
    Click(form->DevicesButton);
    EXPECT_FALSE(form->FramePresets->GroupsList->isHidden());
    EXPECT_EQ(form->FramePresets->SelectGroupIndex, 4);
}

TEST_F(QlvFormTest, WebStartLeadsToTheSitesAndTheirPresets) {
    LoadShow(TQlvMode::Web);
    EXPECT_EQ(form->Page(), TQlvPage::PageSites);
    EXPECT_EQ(Title(), "Создание видео для публикации в Интернете");
    Click(form->SitesPresetsButton);
    EXPECT_EQ(form->Page(), TQlvPage::PagePresets);
    EXPECT_EQ(form->Category, 2);
    Click(form->BackButton);
    EXPECT_EQ(form->Page(), TQlvPage::PageSites);
}

TEST_F(QlvFormTest, AviThroughTheQualityPageToTheFinishPage) {
    LoadShow(TQlvMode::Choice);
    Click(form->AviButton);
    ASSERT_EQ(form->Page(), TQlvPage::PageQuality);
    for (int i = 3; i < TFrameQuality::kCodecButtons; ++i)
        EXPECT_FALSE(form->FrameQuality->ButtonCodec[i]->isVisible()) << i;
    form->FrameQuality->PosBarFrameSize->setValue(0); // the smallest frame keeps this quick
    const TVideoOutputOptions chosen = form->GetPresetsVideoParams();
    ASSERT_GT(chosen.FrameW, 0);
    ASSERT_FALSE(chosen.OO.FileExt.empty());

    form->AutoSaveFile = path("made"); // no extension: the container's is added
    Click(form->NextButton);
    EXPECT_EQ(form->Page(), TQlvPage::PageConvert);
    EXPECT_EQ(form->CloseButton->text(), "Остановить");
    WaitForFinish();
    EXPECT_EQ(form->LastMessage, "Создание видео успешно завершено.");
    EXPECT_EQ(form->CloseButton->text(), "Закрыть");
    EXPECT_TRUE(form->OpenFileButton->isEnabled());

    const std::string ext =
        chosen.OO.FileExt[0] == '.' ? chosen.OO.FileExt : "." + chosen.OO.FileExt;
    const TProbe p = Probe(path("made") + ext);
    EXPECT_EQ(p.width, chosen.FrameW);
    EXPECT_EQ(p.height, chosen.FrameH);
    EXPECT_NEAR(p.duration, 3, 0.25);
    EXPECT_EQ(form->Gauges[2]->value(), 100);
}

TEST_F(QlvFormTest, StopInMidConversionEndsOnTheFinishPageWithoutFiles) {
    LoadShow(TQlvMode::Choice);
    Click(form->HdButton);
    form->AutoSaveFile = path("out/stopped.mp4");
    fs::create_directories(folder / "out");
    Click(form->NextButton);
    ASSERT_EQ(form->Page(), TQlvPage::PageConvert);
    QElapsedTimer clock;
    clock.start();
    while (form->ActionsOpenGL.FramesRendered() < 3 && form->Page() == TQlvPage::PageConvert &&
           clock.elapsed() < 60000)
        QTest::qWait(5);
    Click(form->CloseButton);
    EXPECT_EQ(form->LastMessage, "Прервать создание видео?");
    WaitForFinish();
    EXPECT_EQ(form->FinishTitle->text(), "Создание видео было остановлено");
    EXPECT_TRUE(form->CloseButton->isEnabled()); // the only way out of the finish page
    EXPECT_FALSE(form->OpenFileButton->isEnabled());
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "out"), {}), 0);
}

TEST_F(QlvFormTest, WebPageRouteMakesAFolderWithVideoPosterAndPage) {
    LoadShow(TQlvMode::Web);
    Click(form->WebPageButton);
    ASSERT_EQ(form->Page(), TQlvPage::PageParams);
    EXPECT_EQ(Title(), "Создание FLV-видео для размещения на вашем сайте");
    form->FrameWidthEdit->setText("160");
    form->FrameHeightEdit->setText("90");
    form->FolderEdit->setText(QString::fromStdString(path("site")));
    fs::create_directories(folder / "site");
    Click(form->NextButton);
    WaitForFinish();
    EXPECT_EQ(form->LastMessage, "Создание видео успешно завершено.");
    EXPECT_EQ(form->OpenFileButton->text(), "Открыть HTML-код для вставки на сайт");
    const fs::path show = folder / "site" / "Show";
    ASSERT_TRUE(fs::is_directory(show));
    std::ifstream page(form->WebTarget.PageFile);
    const std::string html((std::istreambuf_iterator<char>(page)), {});
    EXPECT_NE(html.find("Show.mp4"), std::string::npos);
    EXPECT_NE(html.find("Show.jpg"), std::string::npos);
    EXPECT_TRUE(fs::exists(show / "Show.jpg"));
    // The index is at the front, so that a browser plays the video while it downloads.
    std::ifstream video(show / "Show.mp4", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(video)), {});
    EXPECT_LT(bytes.find("moov"), bytes.find("mdat"));
    const TProbe p = Probe((show / "Show.mp4").string());
    EXPECT_EQ(p.width, 160);
    EXPECT_EQ(p.height, 90);
}

TEST_F(QlvFormTest, SettingsRoundTripAndStaleFoldersReplaced) {
    form->PlayerWidthEdit->setText("640");
    form->PlayerHeightEdit->setText("400");
    form->FLVFolder = path("");
    form->DVDTempFolder = path("");
    form.reset(); // the window saves on its way out
    form = std::make_unique<TQlvForm>();
    EXPECT_EQ(form->PlayerWidthEdit->text(), "640");
    EXPECT_EQ(form->PlayerHeightEdit->text(), "400");
    EXPECT_EQ(form->FLVFolder, path(""));
    EXPECT_EQ(form->DVDTempFolder, path(""));

    // Folders that are gone by the next start fall back to the videos and temporary folders.
    form->FLVFolder = path("gone/");
    form->DVDTempFolder = path("gone/");
    form.reset();
    form = std::make_unique<TQlvForm>();
    EXPECT_NE(form->FLVFolder, path("gone/"));
    EXPECT_EQ(form->DVDTempFolder, fs::temp_directory_path().string() + "/");
}

} // namespace
