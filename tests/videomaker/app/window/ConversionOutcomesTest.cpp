// What the finish page tells after a conversion that did not go as planned, driven through the
// real window: sounds that are gone become silence and are named, a web page that cannot be
// written keeps its video, a stop says so in the heading (and a DVD stopped in its title offers
// no DVD), and the conversion page shows the frames as they are made.

#include "KalvarisPaths.h"
#include "QlvFormFixture.h"
#include "engine/texturecache/TextureKeys.h"
#include "layers/TextAnimationWrapper.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/ProjectDocument.h"
#include "project/SlideShowSettings.h"
#include "project/TrackList.h"
#include "videomaker/app/ProjectLoad.h"
#include "videomaker/dvd/FrameDvdDisc.h"
#include "videomaker/dvd/FrameDvdTemplates.h"
#include "videomaker/pages/FrameQuality.h"
#include "widgets/ThumbnailView.h"

#include "tests/support/OneSlideProject.h"
#include "tests/videomaker/app/SmallShow.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class ConversionOutcomes : public QlvFormFixture {
protected:
    // Three one-second photo slides, the first with a half-second transition whose sound was
    // never there, and music whose file is gone after the project was opened (the reader drops
    // tracks that are gone before).
    void LoadShowWithLostSounds() {
        for (const auto &[name, colour] :
             {std::pair{"red.png", Qt::red}, std::pair{"green.png", Qt::green},
              std::pair{"blue.png", Qt::blue}}) {
            auto slide = std::make_unique<TSlide>();
            slide->mTimeLength = 1;
            slide->mAnimationLength = 0;
            auto photo = std::make_unique<TZelLayerImage>();
            photo->EffectsAndCropData.FileName = WritePhoto(path(name), colour);
            photo->UpdateTexture(SlideContainer.get(), true, false);
            slide->Add(std::move(photo));
            SlideContainer->AddSlide(std::move(slide));
        }
        TSlide &first = *SlideContainer->GetItems(0);
        SlideContainer->SetSlideLengths(first, first.mTimeLength, 0.5);
        first.AudioParams.SetTransitionTrackFileName(path("whoosh.wav"));
        first.AudioParams.TransitionTrack.CutEnd = 500;
        WriteWav(path("music.wav"), 5);
        TTrackList music, voice;
        auto track = std::make_unique<TMusicTrack>(&music);
        track->FileName = path("music.wav");
        track->Duration = track->CutEnd = 5000;
        music.AddTrack(std::move(track));
        TSlideShowSettings settings;
        TShowWriteOptions options;
        options.MusicTracks = &music;
        options.VoiceTracks = &voice;
        options.Settings = &settings;
        options.EmbedFiles = false;
        const TDocumentResult saved = SaveSlideShowToFile(path("Lost.qlvp"), options);
        ASSERT_TRUE(saved.Ok) << saved.Error;
        SlideContainer->Clear();
        Open(path("Lost.qlvp"), TQlvMode::Choice);
        fs::remove(path("music.wav"));
    }
    void Open(const std::string &Project, TQlvMode Mode) {
        TLoadedProject loaded;
        std::string error;
        ASSERT_TRUE(LoadQlvProject(Project, loaded, error)) << error;
        form->SetShow(loaded.ProjectName, loaded.ShowPart, loaded.AspectType);
        form->show();
        form->ApplyMode(Mode);
    }
    // The smallest AVI through the quality page into Folder + "made".
    void ConvertSmallAvi(const std::string &Output) {
        Click(form->AviButton);
        ASSERT_EQ(form->Page(), TQlvPage::PageQuality);
        form->FrameQuality->PosBarFrameSize->setValue(0);
        dialogs.SaveAnswers.push_back(Output);
        Click(form->NextButton);
    }
    // One slide whose layers of the given classes show the given sources; returns their count.
    int WriteOneSlideProject(const std::string &File,
                             const std::vector<std::pair<std::string, std::string>> &Layers) {
        TOneSlideProject project;
        for (const auto &[kind, source] : Layers)
            project.Layers.push_back({kind, source});
        WriteOneSlideProjectFile(File, project);
        return int(Layers.size());
    }
    std::string Heading() const { return form->TitleLabel->text().toStdString(); }
    std::string FinishText() const { return form->FinishTitle->text().toStdString(); }
    void SaveGallery(const std::string &Name) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QDir().mkpath("gallery");
        EXPECT_TRUE(form->grab().save(
            QString::fromStdString("gallery/videomaker-gallery-" + Name + ".png")));
    }
};

TEST_F(ConversionOutcomes, LostSoundsAreAskedAboutThenSilenceNamedOnTheFinishPage) {
    LoadShowWithLostSounds();
    ConvertSmallAvi(path("made.avi"));
    WaitForConversion();
    const std::string question = dialogs.Messages.empty() ? "" : dialogs.Messages.front();
    EXPECT_EQ(question.rfind("Некоторые файлы слайд-шоу не были найдены. Продолжить?\n", 0), 0u)
        << question;
    for (const char *lost : {"whoosh.wav", "music.wav"})
        EXPECT_NE(question.find(path(lost)), std::string::npos) << lost;

    // "Yes" goes on: the video is made, with silence where the music was.
    EXPECT_EQ(dialogs.Messages.back(), "Создание видео успешно завершено.");
    EXPECT_EQ(Heading(), "Конвертирование видео завершено");
    const TProbe p = Probe(path("made.avi"));
    EXPECT_NEAR(p.duration, 2.5, 0.25);
    ASSERT_TRUE(p.audio);
    int rate = 0;
    const std::vector<float> sound = AudioOfVideo(path("made.avi"), rate);
    ASSERT_GT(rate, 0);
    EXPECT_LT(RmsBetween(sound, rate, 0, 2.5), 0.001);
    EXPECT_NE(FinishText().find(path("music.wav")), std::string::npos) << FinishText();
    SaveGallery("finish-lost-sounds");
}

// Music gone before the project is opened: the reader leaves its track out, and the video maker
// names it all the same, on the question and as silence on the finish page.
TEST_F(ConversionOutcomes, MusicGoneBeforeOpeningIsNamedOnTheQuestionAndTheFinishPage) {
    const std::string project = SaveSmallProject(folder.string() + "/");
    fs::remove(path("music.wav"));
    Open(project, TQlvMode::Choice);
    ConvertSmallAvi(path("made.avi"));
    WaitForConversion();
    ASSERT_GE(dialogs.Messages.size(), 2u);
    const std::string question = dialogs.Messages.front();
    EXPECT_EQ(question,
              "Некоторые файлы слайд-шоу не были найдены. Продолжить?\n" + path("music.wav"));
    EXPECT_EQ(dialogs.Messages.back(), "Создание видео успешно завершено.");
    // The only sound is gone: the video has no sound at all, and the page says so.
    EXPECT_EQ(FinishText(),
              "Эти звуковые файлы не найдены, поэтому в видео нет звука:\n" + path("music.wav"));
    EXPECT_NEAR(Probe(path("made.avi")).duration, 3, 0.25);
    EXPECT_FALSE(Probe(path("made.avi")).audio);
    SaveGallery("finish-music-gone");
}

// Clips that cannot be opened, a file that is gone and an address, are asked about like lost
// photos and sounds; going on makes the video with the placeholder in their place.
TEST_F(ConversionOutcomes, ClipsThatCannotBeOpenedAreAskedAboutAsMissing) {
    const std::string address = "http://127.0.0.1:9/clip.mp4";
    WritePhoto(path("photo.png"), Qt::red);
    WriteOneSlideProject(path("clips.qlvp"), {{"TZelLayerVideo", path("gone.mp4")},
                                              {"TZelLayerVideo", address},
                                              {"TZelLayerImage", path("photo.png")}});
    Open(path("clips.qlvp"), TQlvMode::Choice);
    ConvertSmallAvi(path("made.avi"));
    WaitForConversion();
    const std::string question = dialogs.Messages.empty() ? "" : dialogs.Messages.front();
    EXPECT_EQ(question.rfind("Некоторые файлы слайд-шоу не были найдены. Продолжить?\n", 0), 0u)
        << question;
    for (const std::string &lost : {path("gone.mp4"), address})
        EXPECT_NE(question.find(lost), std::string::npos) << lost;
    EXPECT_EQ(question.find(path("photo.png")), std::string::npos) << question;
    EXPECT_EQ(dialogs.Messages.back(), "Создание видео успешно завершено.");
    EXPECT_GT(Probe(path("made.avi")).frames, 0);
}

TEST_F(ConversionOutcomes, WebPageThatCannotBeWrittenKeepsItsVideo) {
    ShowPhotoSlides({Qt::red, Qt::green}, TQlvMode::Web);
    Click(form->WebPageButton);
    form->FrameWidthEdit->setText("160");
    form->FrameHeightEdit->setText("90");
    fs::create_directories(folder / "site");
    form->FolderEdit->setText(QString::fromStdString(path("site")));
    Click(form->NextButton);
    ASSERT_EQ(form->Page(), TQlvPage::PageConvert);
    // A folder where the page should go: the page cannot be written.
    fs::create_directories(form->WebTarget.PageFile);
    WaitForConversion();
    EXPECT_EQ(Probe(form->WebTarget.VideoFile).width, 160);
    const std::string told = dialogs.Messages.back();
    EXPECT_NE(told.find("Не удалось записать веб-страницу: " + form->WebTarget.PageFile),
              std::string::npos)
        << told;
    EXPECT_EQ(FinishText(), told);
    EXPECT_FALSE(form->OpenFileButton->isEnabled()); // there is no page to open
    EXPECT_TRUE(form->OpenFolderButton->isEnabled());
}

TEST_F(ConversionOutcomes, PreviewWhileConvertingAndAStopInTheHeading) {
    ShowPhotoSlides({Qt::red, Qt::green, Qt::blue}, TQlvMode::Choice);
    Click(form->HdButton);
    fs::create_directories(folder / "out");
    dialogs.SaveAnswers.push_back(path("out/stopped.mp4"));
    Click(form->NextButton);
    ASSERT_EQ(form->Page(), TQlvPage::PageConvert);
    WaitWhile([&] {
        return form->PreviewView->pixmap().isNull() && form->Page() == TQlvPage::PageConvert;
    });
    ASSERT_EQ(form->Page(), TQlvPage::PageConvert);
    // A slide of the show (red, green or blue: a loaded machine may show a later one first) in
    // the middle of the preview.
    const QImage preview = form->PreviewView->pixmap().toImage();
    const QColor middle = preview.pixelColor(preview.width() / 2, preview.height() / 2);
    const int channels[] = {middle.red(), middle.green(), middle.blue()};
    EXPECT_EQ(
        std::count_if(std::begin(channels), std::end(channels), [](int c) { return c > 180; }), 1)
        << middle.name().toStdString();
    EXPECT_EQ(std::count_if(std::begin(channels), std::end(channels), [](int c) { return c < 80; }),
              2)
        << middle.name().toStdString();
    EXPECT_GT(form->Gauges[0]->value(), 0);
    SaveGallery("conversion-preview");

    Click(form->CloseButton);
    WaitForConversion();
    EXPECT_EQ(Heading(), "Создание видео было остановлено");
    EXPECT_EQ(FinishText(), ""); // the heading says it once
    EXPECT_FALSE(form->OpenFileButton->isEnabled());
    SaveGallery("finish-after-stop");
}

// The user sits on "Прервать создание видео?" while the video is being finished. The progress
// waits behind the question, the finished video takes the question away and is reported as made,
// and the Close button closes the window.
TEST_F(ConversionOutcomes, VideoFinishedWhileTheStopQuestionIsOpenIsReportedAsMade) {
    ShowPhotoSlides({Qt::red, Qt::green, Qt::blue}, TQlvMode::Choice);
    int asked = 0;
    int gaugeAtQuestion = -1, gaugeAtAnswer = -1;
    std::optional<TQlvPage> pageAtAnswer;
    bool withdrawn = false;
    dialogs.OnMessage = [&](const std::string &Text) {
        if (Text != "Прервать создание видео?")
            return;
        ++asked;
        gaugeAtQuestion = form->Gauges[2]->value();
        // The question as the user sees it: a modal box that only the window or the user
        // closes. The user says Yes well after the video is over behind it, so that a window
        // that never takes the question away fails instead of hanging; the converter stops
        // running before the window hears of it, so the user waits past that.
        QDialog question(form.get());
        QTimer user;
        QElapsedTimer over;
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (form->AviConverter->Running() && form->Page() == TQlvPage::PageConvert)
                return;
            if (!over.isValid())
                over.start();
            else if (over.elapsed() > 5000)
                question.accept();
        });
        user.start(20);
        withdrawn = question.exec() == QDialog::Rejected;
        gaugeAtAnswer = form->Gauges[2]->value();
        pageAtAnswer = form->Page();
        dialogs.Buttons.push_front(withdrawn ? idCancel : idYes);
    };
    ConvertSmallAvi(path("made.avi"));
    WaitWhile([&] {
        return form->ActionsOpenGL.FramesRendered() < 2 && form->Page() == TQlvPage::PageConvert;
    });
    ASSERT_TRUE(form->AviConverter->Running());
    Click(form->CloseButton);
    WaitForConversion();

    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(withdrawn);
    EXPECT_EQ(pageAtAnswer, TQlvPage::PageConvert); // nothing of the end shows over the question
    EXPECT_EQ(gaugeAtAnswer, gaugeAtQuestion);
    EXPECT_EQ(dialogs.Messages.back(), "Создание видео успешно завершено.");
    EXPECT_EQ(Heading(), "Конвертирование видео завершено");
    EXPECT_NEAR(Probe(path("made.avi")).duration, 3, 0.25);
    EXPECT_TRUE(form->OpenFileButton->isEnabled());
    EXPECT_NE(form->CloseButton->text(), "Остановка...");
    Click(form->CloseButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 5000));
}

TEST_F(ConversionOutcomes, FolderThatCannotTakeTheVideoIsToldInRussian) {
    fs::create_directories(folder / "locked");
    fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const bool lockable = ::access((folder / "locked").c_str(), W_OK) != 0; // not as root
    const struct {
        const char *output;
        std::string told;
    } cases[] = {
        {"gone/made.avi", "Папка для сохранения видео не найдена: " + path("gone")},
        {"locked/made.avi", "Нет доступа на запись в папку: " + path("locked")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.output);
        if (std::string(c.output).rfind("locked", 0) == 0 && !lockable)
            continue;
        ASSERT_EQ(MakeForm(), "");
        ShowPhotoSlides({Qt::red}, TQlvMode::Choice);
        ConvertSmallAvi(path(c.output));
        WaitForConversion();
        EXPECT_EQ(Heading(), "Не удалось создать видео");
        EXPECT_EQ(FinishText(), "Не удалось создать видео.\n" + c.told);
    }
    fs::permissions(folder / "locked", fs::perms::owner_all);
}

TEST_F(ConversionOutcomes, DvdStoppedInItsTitleOffersNoDvd) {
    if (!fs::exists("/usr/bin/dvdauthor") || !fs::exists("/usr/bin/spumux"))
        GTEST_SKIP() << "the DVD tools are not installed";
    Open(SaveSmallProject(folder.string() + "/"), TQlvMode::Dvd);
    form->FrameDvdTemplates->Browser->SetSelectedIndex(0); // no menu
    Click(form->NextButton);
    Click(form->FrameDvdDisc->ButtonFolders);
    ASSERT_EQ(form->Page(), TQlvPage::PageParams);
    fs::create_directories(folder / "disc");
    dialogs.FolderAnswers.push_back(path("disc"));
    Click(form->NextButton);
    ASSERT_EQ(form->Page(), TQlvPage::PageConvert);
    WaitWhile([&] {
        return form->ActionsOpenGL.FramesRendered() < 3 && form->Page() == TQlvPage::PageConvert;
    });
    Click(form->CloseButton);
    WaitForConversion();
    EXPECT_EQ(Heading(), "Создание видео было остановлено");
    EXPECT_FALSE(form->OpenFolderButton->isEnabled());
}

// The authoring fails (as on a full disk) after writing part of the title into the structure.
// The error is told, and the folder holds only what was there before: no title or menu video,
// no half-written structure, and the user's earlier DVD untouched.
TEST_F(ConversionOutcomes, FailedDvdLeavesOnlyWhatWasThereBefore) {
    if (!fs::exists("/usr/bin/dvdauthor") || !fs::exists("/usr/bin/spumux"))
        GTEST_SKIP() << "the DVD tools are not installed";
    const fs::path tools = folder / "tools";
    fs::create_directories(tools);
    const std::pair<const char *, const char *> scripts[] = {
        {"dvdauthor", "out=$(dirname \"$2\")/VIDEO_TS\nmkdir -p \"$out\"\n"
                      "head -c 300000 /dev/zero > \"$out/VTS_01_1.VOB\"\n"
                      "echo 'ERR: No space left on device'\nexit 1"},
        {"spumux", "exit 0"}};
    for (const auto &[name, body] : scripts) {
        std::ofstream(tools / name) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(tools / name, fs::perms::owner_all);
    }
    form->DvdTools.Folder = tools.string();
    fs::create_directories(folder / "disc" / "DVD" / "VIDEO_TS");
    std::ofstream(folder / "disc" / "DVD" / "VIDEO_TS" / "VIDEO_TS.IFO") << "earlier";
    Open(SaveSmallProject(folder.string() + "/"), TQlvMode::Dvd);
    form->FrameDvdTemplates->Browser->SetSelectedIndex(0); // no menu
    Click(form->NextButton);
    Click(form->FrameDvdDisc->ButtonFolders);
    dialogs.FolderAnswers.push_back(path("disc"));
    Click(form->NextButton);
    ASSERT_EQ(form->Page(), TQlvPage::PageConvert);
    WaitForConversion();

    EXPECT_EQ(Heading(), "Не удалось создать видео");
    EXPECT_NE(FinishText().find("Ошибка при создании DVD."), std::string::npos) << FinishText();
    std::vector<std::string> left;
    for (const auto &entry : fs::recursive_directory_iterator(folder / "disc"))
        left.push_back(fs::relative(entry.path(), folder / "disc").string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"DVD", "DVD/VIDEO_TS", "DVD/VIDEO_TS/VIDEO_TS.IFO"}));
    EXPECT_FALSE(form->OpenFolderButton->isEnabled());
    EXPECT_TRUE(form->CloseButton->isEnabled());
}

// A project naming endless devices, a FIFO and a clip at a network address: the video maker
// makes the video with placeholders in their place, and never reads a device, waits on the FIFO
// or connects to the address.
// Lengths the editor could not have set come into its ranges when the project is opened, so the
// video is as long as the editor would show the show: negative lengths no longer make an empty
// video called a success, nor does 1E308 start one of hundreds of hours.
TEST_F(ConversionOutcomes, SlideLengthsOutsideTheEditorsRangesMakeAVideoOfBoundedLength) {
    for (const char *name : {"slide-lengths.qlvp", "negative-lengths.qlvp"})
        fs::copy_file(std::string(KALVARIS_TEST_DATA_DIR) + "/" + name, path(name));
    Open(path("slide-lengths.qlvp"), TQlvMode::Choice);
    // The longest slide at the editor's bound, less the longest transition it may overlap.
    EXPECT_GT(SlideContainer->mAllTime, 99999.0 - 999);
    EXPECT_LE(SlideContainer->mAllTime, 99999.0 + 5 + 0.5 + 0.5);

    Open(path("negative-lengths.qlvp"), TQlvMode::Choice);
    ConvertSmallAvi(path("made.avi"));
    WaitForConversion();
    EXPECT_EQ(dialogs.Messages.back(), "Создание видео успешно завершено.");
    EXPECT_GT(Probe(path("made.avi")).frames, 0);
}

// An animated text of 60000 characters (once 3.4 GB during a conversion): the video is made
// with the text's meshes no larger than those of its first MaxAnimatedCharacters, and the show
// keeps the whole text.
TEST_F(ConversionOutcomes, AnAnimatedTextOf60000CharactersIsMadeWithinItsBound) {
    fs::copy_file(std::string(KALVARIS_TEST_DATA_DIR) + "/animated-text-60000.qlvp",
                  path("long-text.qlvp"));
    Open(path("long-text.qlvp"), TQlvMode::Choice);
    ConvertSmallAvi(path("made.avi"));
    WaitForConversion();
    EXPECT_EQ(dialogs.Messages.back(), "Создание видео успешно завершено.");
    EXPECT_GT(Probe(path("made.avi")).frames, 0);

    std::lock_guard show(*SlideContainer);
    ASSERT_EQ(SlideContainer->Count(), 1);
    ASSERT_EQ(SlideContainer->GetItems(0)->Count(), 1);
    const auto *text =
        dynamic_cast<const TZelLayerAnimText *>(SlideContainer->GetItems(0)->GetItems(0));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->mText.size(), 60000u);
    const std::u16string bounded(TLayerAnimationText::MaxAnimatedCharacters, u'W');
    const int32_t id =
        TextAnimationAdd(bounded.c_str(), text->mFont.c_str(), text->mBold, text->mItalic,
                         int32_t(text->mFontSize), text->mForm, text->mAllign, nullptr);
    uint32_t indices = 0, vertices = 0, aliasIndices = 0, aliasVertices = 0;
    TextAnimationGetAllocatedSize(id, indices, vertices, aliasIndices, aliasVertices);
    TextAnimationErase(id);
    ASSERT_GT(vertices, 0u);
    EXPECT_LE(text->geom.vertices.size(), size_t(vertices));
    EXPECT_LE(text->geomAlias.vertices.size(), size_t(aliasVertices));
}

TEST_F(ConversionOutcomes, DevicesFifosAndAddressesInAProjectAreNeverOpened) {
    ASSERT_EQ(::mkfifo(path("pipe.jpg").c_str(), 0600), 0);
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr *>(&address), size), 0);
    ASSERT_EQ(::listen(server, 8), 0);
    ASSERT_EQ(::getsockname(server, reinterpret_cast<sockaddr *>(&address), &size), 0);
    const std::string url =
        "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/clip.mp4";
    const int n = WriteOneSlideProject(path("hostile.qlvp"), {{"TZelLayerImage", "/dev/zero"},
                                                              {"TZelLayerImage", path("pipe.jpg")},
                                                              {"TZelLayerImage", "/dev/urandom"},
                                                              {"TZelLayerVideo", url}});
    Open(path("hostile.qlvp"), TQlvMode::Choice);
    ASSERT_EQ(SlideContainer->GetItems(0)->Count(), n); // every layer is in the show
    ConvertSmallAvi(path("made.avi"));
    WaitForConversion();
    EXPECT_EQ(dialogs.Messages.back(), "Создание видео успешно завершено.");
    EXPECT_GT(Probe(path("made.avi")).frames, 0);
    const int peer = ::accept(server, nullptr, nullptr);
    EXPECT_LT(peer, 0) << "the video maker connected to " << url;
    if (peer >= 0)
        ::close(peer);
    ::close(server);
}

// A photo whose picture does not come in while the export waits ends the conversion with the
// photo's file named, not the program's own key for its picture.
TEST_F(ConversionOutcomes, APictureThatNeverComesInIsNamedInTheFailure) {
    const std::string slow = WritePhoto(path("slow photo.png"), Qt::red);
    WriteOneSlideProject(path("slow.qlvp"), {{"TZelLayerImage", slow}});
    // The photo's picture is held on the load thread until the conversion has ended.
    const std::optional<TTextureKeyProvider> photos = TextureKeyProviderOf(KeyImageData);
    ASSERT_TRUE(photos && photos->draw);
    std::mutex heldCS;
    std::condition_variable heldChanged;
    bool held = true;
    TTextureKeyProvider holding = *photos;
    holding.draw = [&, draw = photos->draw](std::string &key, const TTextureKeyContext &context) {
        std::unique_lock lock(heldCS);
        heldChanged.wait_for(lock, std::chrono::seconds(120), [&] { return !held; });
        return draw(key, context);
    };
    RegisterTextureKeyProvider(holding);
    const auto letGo = [&] {
        {
            std::lock_guard lock(heldCS);
            held = false;
        }
        heldChanged.notify_all();
    };
    form->ActionsOpenGL.PictureWaitSeconds = 1;
    Open(path("slow.qlvp"), TQlvMode::Choice);
    ConvertSmallAvi(path("made.avi"));
    WaitForConversion();
    letGo();
    RegisterTextureKeyProvider(*photos);
    EXPECT_EQ(FinishText(), "Не удалось создать видео.\nНе удалось нарисовать кадры слайд-шоу: "
                            "картинка не загрузилась за 1 с: " +
                                slow);
    EXPECT_FALSE(fs::exists(path("made.avi")));
}

} // namespace
