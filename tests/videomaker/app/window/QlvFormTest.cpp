// The video maker's window from start-up to the finish page, driven with clicks: the choice
// routes and their way back, a video made through the quality page, a stop in mid-conversion,
// the web page with its video, the DVD pages and a DVD folder made through them, and the
// settings the window keeps between runs.

#include "QlvFormFixture.h"
#include "core/AppDataManager.h"
#include "core/ZelFormUtils.h"
#include "platform/dvd/ToolProcess.h"
#include "platform/settings/SettingsKey.h"
#include "videomaker/app/ProjectLoad.h"
#include "videomaker/dvd/FrameDvdDisc.h"
#include "videomaker/dvd/FrameDvdMenuEdit.h"
#include "videomaker/dvd/FrameDvdTemplates.h"
#include "videomaker/pages/FramePagePresets.h"
#include "videomaker/pages/FrameQuality.h"
#include "widgets/ThumbnailView.h"

#include "tests/videomaker/app/SmallShow.h"
#include "tests/widgets/skins/SkinCheck.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace fs = std::filesystem;

namespace {

class QlvFormTest : public QlvFormFixture {
protected:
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
    // The three slides and the music saved as a project and loaded as the program does.
    void LoadSavedShow(TQlvMode Mode) {
        TLoadedProject loaded;
        std::string error;
        ASSERT_TRUE(LoadQlvProject(SaveSmallProject(folder.string() + "/"), loaded, error))
            << error;
        form->SetShow(loaded.ProjectName, loaded.ShowPart, loaded.AspectType, loaded.ProjectFolder);
        form->show();
        form->ApplyMode(Mode);
    }
    void WaitForFinish() {
        (void)QTest::qWaitFor([&] { return form->Page() != TQlvPage::PageConvert; }, 120000);
        ASSERT_EQ(form->Page(), TQlvPage::PageFinish);
    }
    std::string Title() const { return form->TitleLabel->text().toStdString(); }
    // The last message box the window showed.
    std::string LastMessage() const {
        return dialogs.Messages.empty() ? std::string() : dialogs.Messages.back();
    }

    // The DVD templates page's item of the first shipped template (after the no-menu item).
    void SelectDvdItem(int Index) {
        TThumbnailView *browser = form->FrameDvdTemplates->Browser;
        ASSERT_LT(Index, browser->Count());
        browser->SetSelectedIndex(Index);
    }

    // The web page's parameters page filled and converted: a folder named after the show with
    // the video, its poster and the page that shows both.
    void MakeWebPage() {
        Click(form->WebPageButton);
        ASSERT_EQ(form->Page(), TQlvPage::PageParams);
        EXPECT_EQ(Title(), "Создание MP4-видео для размещения на вашем сайте");
        form->FrameWidthEdit->setText("160");
        form->FrameHeightEdit->setText("90");
        form->FolderEdit->setText(QString::fromStdString(path("site")));
        fs::create_directories(folder / "site");
        Click(form->NextButton);
        WaitForFinish();
        EXPECT_EQ(LastMessage(), "Создание видео успешно завершено.");
        EXPECT_EQ(form->OpenFileButton->text(), "Открыть HTML-код для вставки на сайт");
        const fs::path show = folder / "site" / "Show";
        ASSERT_TRUE(fs::is_directory(show));
        std::ifstream page(form->WebTarget.PageFile);
        const std::string html((std::istreambuf_iterator<char>(page)), {});
        EXPECT_NE(html.find("Show.mp4"), std::string::npos);
        EXPECT_NE(html.find("Show.jpg"), std::string::npos);
        // The page's note to the user is in the program's language.
        const size_t note = html.find("<!--");
        ASSERT_NE(note, std::string::npos);
        const std::string noteText = html.substr(note, html.find("-->", note) - note);
        EXPECT_TRUE(std::none_of(noteText.begin(), noteText.end(), [](char c) {
            return std::isalpha(static_cast<unsigned char>(c));
        })) << noteText;
        EXPECT_TRUE(fs::exists(show / "Show.jpg"));
        // The index is at the front, so that a browser plays the video while it downloads.
        std::ifstream video(show / "Show.mp4", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(video)), {});
        EXPECT_LT(bytes.find("moov"), bytes.find("mdat"));
        const TProbe p = Probe((show / "Show.mp4").string());
        EXPECT_EQ(p.width, 160);
        EXPECT_EQ(p.height, 90);
    }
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
        const bool further = form->Page() == TQlvPage::PageQuality &&
                             form->FrameQuality->ButtonSettings->isChecked();
        const int routeHeight = form->height();
        Click(form->BackButton);
        EXPECT_EQ(form->Page(), r.AfterBack);
        if (form->Page() != TQlvPage::PageMain) {
            Click(form->BackButton);
            EXPECT_EQ(form->Page(), TQlvPage::PageMain);
        }
        // The quality page's further parameters lengthen the window; the choice is short again.
        if (further) {
            EXPECT_GT(routeHeight, 595);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->height() == 595; }, 5000)) << form->height();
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

    dialogs.SaveAnswers.push_back(path("made")); // no extension: the container's is added
    Click(form->NextButton);
    EXPECT_EQ(form->Page(), TQlvPage::PageConvert);
    EXPECT_EQ(form->CloseButton->text(), "Остановить");
    WaitForFinish();
    EXPECT_EQ(LastMessage(), "Создание видео успешно завершено.");
    EXPECT_EQ(form->CloseButton->text(), "Закрыть");
    EXPECT_TRUE(form->OpenFileButton->isEnabled());

    const std::string ext =
        chosen.OO.FileExt[0] == '.' ? chosen.OO.FileExt : "." + chosen.OO.FileExt;
    const TProbe p = Probe(path("made") + ext);
    EXPECT_EQ(p.width, chosen.FrameW);
    EXPECT_EQ(p.height, chosen.FrameH);
    EXPECT_NEAR(p.duration, 3, 0.25);
    EXPECT_EQ(form->Gauges[2]->value(), 100);

    // The finish page's buttons open the made file and its folder.
    Click(form->OpenFileButton);
    Click(form->OpenFolderButton);
    ASSERT_EQ(desktop.Opened.size(), 2u);
    EXPECT_EQ(fs::path(desktop.Opened[0]), fs::path(path("made") + ext));
    EXPECT_EQ(fs::weakly_canonical(desktop.Opened[1]), fs::weakly_canonical(folder));
}

// The save dialog opens beside the project, never in the folder the program started in.
TEST_F(QlvFormTest, SaveDialogOpensInTheProjectsFolder) {
    LoadSavedShow(TQlvMode::Choice);
    Click(form->AviButton);
    ASSERT_EQ(form->Page(), TQlvPage::PageQuality);
    Click(form->NextButton); // the dialog is cancelled
    ASSERT_EQ(dialogs.SaveProposals.size(), 1u);
    const fs::path proposed = dialogs.SaveProposals.back();
    EXPECT_EQ(fs::weakly_canonical(proposed.parent_path()), fs::weakly_canonical(folder));
    EXPECT_EQ(form->Page(), TQlvPage::PageQuality);
}

TEST_F(QlvFormTest, StopInMidConversionEndsOnTheFinishPageWithoutFiles) {
    LoadShow(TQlvMode::Choice);
    Click(form->HdButton);
    dialogs.SaveAnswers.push_back(path("out/stopped.mp4"));
    fs::create_directories(folder / "out");
    Click(form->NextButton);
    ASSERT_EQ(form->Page(), TQlvPage::PageConvert);
    (void)QTest::qWaitFor(
        [&] {
            return form->ActionsOpenGL.FramesRendered() >= 3 ||
                   form->Page() != TQlvPage::PageConvert;
        },
        60000);
    Click(form->CloseButton);
    EXPECT_EQ(LastMessage(), "Прервать создание видео?");
    WaitForFinish();
    EXPECT_EQ(Title(), "Создание видео было остановлено");
    EXPECT_EQ(form->FinishTitle->text(), "");    // said once, in the heading
    EXPECT_TRUE(form->CloseButton->isEnabled()); // the only way out of the finish page
    EXPECT_FALSE(form->OpenFileButton->isEnabled());
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "out"), {}), 0);
}

TEST_F(QlvFormTest, WebPageRouteMakesAFolderWithVideoPosterAndPage) {
    LoadShow(TQlvMode::Web);
    MakeWebPage();
}

TEST_F(QlvFormTest, WebPageRouteFromASavedProject) {
    LoadSavedShow(TQlvMode::Web);
    MakeWebPage();
    const fs::path show = folder / "site" / "Show";
    EXPECT_TRUE(Probe((show / "Show.mp4").string()).audio); // the project's music
    // The poster is the show's middle frame: the second, green slide.
    const QImage poster(QString::fromStdString((show / "Show.jpg").string()));
    ASSERT_FALSE(poster.isNull());
    const QColor middle = poster.pixelColor(poster.width() / 2, poster.height() / 2);
    EXPECT_GT(middle.green(), 150);
    EXPECT_LT(middle.red(), 100);
}

TEST_F(QlvFormTest, DvdPagesAndTheirWayBack) {
    LoadSavedShow(TQlvMode::Dvd);
    using P = TQlvPage;
    struct Step {
        const char *Action; // "next", "back", or an item of the templates page then "next"
        int Item;
        P Page;
        const char *Title;
        bool BackVisible;
        bool NextEnabled;
    };
    const Step steps[] = {
        {"start", -1, P::PageSelectDVDMenu, "Выбор меню для DVD", false, true},
        {"next", 0, P::PageSelectDVD, "Создание DVD", true, false}, // no menu
        {"back", -1, P::PageSelectDVDMenu, "Выбор меню для DVD", false, true},
        {"next", 1, P::PageEditMenu, "Оформление меню для DVD", true, true},
        {"back", -1, P::PageSelectDVDMenu, "Выбор меню для DVD", false, true},
        {"next", 1, P::PageEditMenu, "Оформление меню для DVD", true, true},
        {"next", -1, P::PageSelectDVD, "Создание DVD", true, false},
        {"back", -1, P::PageEditMenu, "Оформление меню для DVD", true, true}, // a menu: its editor
        {"next", -1, P::PageSelectDVD, "Создание DVD", true, false},
        {"folders", -1, P::PageParams, "Создание DVD", true, true},
        {"back", -1, P::PageSelectDVD, "Создание DVD", true, false},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(std::string(step.Action) + " " + std::to_string(step.Item));
        const std::string action = step.Action;
        if (step.Item >= 0)
            SelectDvdItem(step.Item);
        if (action == "next")
            Click(form->NextButton);
        else if (action == "back")
            Click(form->BackButton);
        else if (action == "folders")
            Click(form->FrameDvdDisc->ButtonFolders);
        EXPECT_EQ(form->Page(), step.Page);
        EXPECT_EQ(Title(), step.Title);
        EXPECT_EQ(form->BackButton->isVisible(), step.BackVisible);
        EXPECT_EQ(form->NextButton->isEnabled(), step.NextEnabled);
    }
    // The menu editor shows the project's name as the caption of the show's button.
    EXPECT_EQ(form->FrameDvdMenuEdit->EditMenuChapter->text(), "Show");
    // A preview picture was drawn from the first slide.
    ASSERT_NE(form->ActionsDVD->PreviewLayer, nullptr);
    const TBitmap32 &preview = form->ActionsDVD->PreviewLayer->SourceBitmap;
    ASSERT_FALSE(preview.Empty());
    const TColor32 centre = preview.Pixel(preview.Width() / 2, preview.Height() / 2);
    EXPECT_GT(RedComponent(centre), 200); // the first slide is red
    EXPECT_LT(GreenComponent(centre), 60);
    // The picture-choice dialog steps through the slides, each drawn anew.
    const TColor32 slideColours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (const int slide : {2, 0, 1, 1}) {
        SCOPED_TRACE(slide);
        TBitmap32 frame;
        ASSERT_TRUE(form->DvdMakerHost().RenderSlideFrame(slide, frame));
        const TColor32 c = frame.Pixel(frame.Width() / 2, frame.Height() / 2);
        for (const int shift : {16, 8, 0})
            EXPECT_NEAR(int(c >> shift & 0xFF), int(slideColours[slide] >> shift & 0xFF), 40);
    }
    TBitmap32 untouched(2, 2);
    EXPECT_FALSE(form->DvdMakerHost().RenderSlideFrame(3, untouched));
    EXPECT_EQ(untouched.Width(), 2);
    // The parameters page offers the DVD formats with their qualities; folders need no temporary
    // folder and no recorder.
    Click(form->FrameDvdDisc->ButtonFolders);
    EXPECT_EQ(form->NextButton->text(), "Создать DVD");
    EXPECT_TRUE(form->QualityBox->isVisible());
    EXPECT_FALSE(form->FolderRow->isVisible());
    EXPECT_FALSE(form->FrameDvdRecorder->isVisible());
    struct Format {
        int Preset, Quality;
        TOptionNormType Norm;
        int VideoBitrate;
    } formats[] = {{0, 0, ntPAL, 9000000}, {0, 2, ntPAL, 5000000}, {1, 1, ntNTSC, 7000000}};
    for (const Format &f : formats) {
        form->PresetBox->setCurrentIndex(f.Preset);
        form->QualityBox->setCurrentIndex(f.Quality);
        EXPECT_EQ(form->DvdParams().OO.NormType, f.Norm);
        EXPECT_EQ(form->DvdParams().OO.VideoBitrate, f.VideoBitrate);
        EXPECT_EQ(form->VideoBitrateEdit->text().toInt(), f.VideoBitrate / 1000);
    }
    // The user's own entry has no qualities: its fields say it all.
    form->PresetBox->setCurrentIndex(2);
    EXPECT_FALSE(form->QualityBox->isEnabled());
    form->VideoBitrateEdit->setText("6000");
    EXPECT_EQ(form->DvdParams().OO.VideoBitrate, 6000000);
    EXPECT_EQ(form->DvdParams().OO.TargetType, ttDVD);
}

TEST_F(QlvFormTest, DvdFolderWithAMenuFromStartUpToTheFinishPage) {
    if (!fs::exists("/usr/bin/dvdauthor") || !fs::exists("/usr/bin/spumux") ||
        !fs::exists("/usr/bin/lsdvd"))
        GTEST_SKIP() << "the DVD tools are not installed";
    LoadSavedShow(TQlvMode::Dvd);
    SelectDvdItem(1);
    Click(form->NextButton);
    ASSERT_EQ(form->Page(), TQlvPage::PageEditMenu);
    ASSERT_NE(form->ActionsDVD->DvdOptions, nullptr);
    form->ActionsDVD->DvdOptions->FDurationMenu = 1; // a short menu keeps this quick
    Click(form->NextButton);
    Click(form->FrameDvdDisc->ButtonFolders);
    ASSERT_EQ(form->Page(), TQlvPage::PageParams);
    fs::create_directories(folder / "disc");
    dialogs.FolderAnswers.push_back(path("disc"));
    // What the user sees behind the box that tells of the DVD.
    std::optional<TQlvPage> pageBehind;
    QString closeBehind;
    dialogs.OnMessage = [&](const std::string &Text) {
        if (Text != "Создание DVD завершено.")
            return;
        pageBehind = form->Page();
        closeBehind = form->CloseButton->text();
    };
    Click(form->NextButton);
    EXPECT_EQ(form->Page(), TQlvPage::PageConvert);
    const QString stopCaption = form->CloseButton->text();
    EXPECT_TRUE(form->Gauges[3]->isVisible()); // the DVD line
    WaitForFinish();
    EXPECT_EQ(LastMessage(), "Создание DVD завершено.");
    EXPECT_EQ(pageBehind, TQlvPage::PageFinish);
    EXPECT_NE(closeBehind, stopCaption) << closeBehind.toStdString();
    EXPECT_EQ(form->OpenFolderButton->text(), "Открыть созданные DVD папки");
    EXPECT_EQ(form->Gauges[3]->value(), 100);

    const fs::path made = folder / "disc" / "DVD";
    ASSERT_TRUE(fs::is_directory(made / "VIDEO_TS"));
    EXPECT_FALSE(fs::exists(folder / "disc" / "DVD_VIDEO0.vob")); // moved into the structure
    platform::dvd::ToolRun lsdvd;
    lsdvd.Program = "lsdvd";
    lsdvd.Arguments = {"-v", made.string()};
    std::string info;
    for (const std::string &line : platform::dvd::runTool(lsdvd).Lines)
        info += line + "\n";
    EXPECT_NE(info.find("Title: 01"), std::string::npos) << info;
    EXPECT_EQ(info.find("Title: 02"), std::string::npos) << info;
    EXPECT_NE(info.find("Chapters: 03"), std::string::npos) << info;
    EXPECT_NE(info.find("FPS: 25.00"), std::string::npos) << info;
    EXPECT_NE(info.find("Height: 576"), std::string::npos) << info;

    // The title's chapters show the slides in order: red, green, blue.
    const std::string title = (made / "VIDEO_TS" / "VTS_01_1.VOB").string();
    const Qt::GlobalColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QColor c = CentreOfFrame(title, 12 + 25 * i), wanted(colours[i]);
        EXPECT_NEAR(c.red(), wanted.red(), 50);
        EXPECT_NEAR(c.green(), wanted.green(), 50);
        EXPECT_NEAR(c.blue(), wanted.blue(), 50);
    }
    EXPECT_NE(info.find("Audio streams: 01"), std::string::npos) << info; // the music

    Click(form->OpenFolderButton);
    ASSERT_EQ(desktop.Opened.size(), 1u);
    EXPECT_EQ(fs::path(desktop.Opened[0]), made / "");
}

// The editor's choice of look: the window and its presets, quality and DVD template pages take it
// when they are made, and the stored choice stays as the editor left it.
TEST_F(QlvFormTest, TakesTheEditorsLookAndNeverWritesIt) {
    struct Case {
        const char *name;
        std::optional<bool> stored;
        bool dark;
    };
    const Case cases[] = {
        {"nothing stored", std::nullopt, false}, {"light", false, false}, {"dark", true, true}};
    const auto stored = [] {
        platform::settings::TSettingsKey key;
        return OpenProgramSettingsKey(&key) ? key.ReadBool("SkinBlack") : std::nullopt;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            platform::settings::TSettingsKey key;
            ASSERT_TRUE(OpenProgramSettingsKey(&key));
            c.stored ? key.WriteBool("SkinBlack", *c.stored) : key.DeleteValue("SkinBlack");
        }
        ASSERT_EQ(MakeForm(), "");
        EXPECT_EQ(form->property(SkinLookProperty).toString(), c.dark ? "dark" : "light");
        LoadShow(TQlvMode::Choice);
        Click(form->AviButton);
        ASSERT_EQ(form->Page(), TQlvPage::PageQuality);
        form->DvdCommand();
        for (QWidget *page : std::initializer_list<QWidget *>{
                 form->FramePresets, form->FrameQuality, form->FrameDvdTemplates}) {
            ASSERT_NE(page, nullptr);
            SCOPED_TRACE(page->metaObject()->className());
            const TRecolourRow *row = FindRecolourRow(page);
            ASSERT_NE(row, nullptr);
            for (const TRecolourStep &step : row->Steps)
                if ((c.dark ? step.Dark : step.Light) != nullptr) {
                    EXPECT_EQ(CheckRecolourStep(page, step, c.dark).toStdString(), "")
                        << step.Control;
                }
        }
        form.reset();
        EXPECT_EQ(stored(), c.stored);
    }
}

TEST_F(QlvFormTest, SettingsRoundTripAndStaleFoldersReplaced) {
    form->PlayerWidthEdit->setText("640");
    form->PlayerHeightEdit->setText("400");
    form->FLVFolder = path("");
    form->DVDTempFolder = path("");
    form.reset(); // the window saves on its way out
    form = std::make_unique<TQlvForm>(dialogs, desktop);
    EXPECT_EQ(form->PlayerWidthEdit->text(), "640");
    EXPECT_EQ(form->PlayerHeightEdit->text(), "400");
    EXPECT_EQ(form->FLVFolder, path(""));
    EXPECT_EQ(form->DVDTempFolder, path(""));

    // Folders that are gone by the next start fall back to the videos and temporary folders.
    form->FLVFolder = path("gone/");
    form->DVDTempFolder = path("gone/");
    form.reset();
    form = std::make_unique<TQlvForm>(dialogs, desktop);
    EXPECT_NE(form->FLVFolder, path("gone/"));
    EXPECT_EQ(form->DVDTempFolder, fs::temp_directory_path().string() + "/");
}

} // namespace
