// What the video maker's window says matches what it does, driven through the real window: the
// phone page names the audio codec the file gets, a failure is told once and in Russian, the
// gauges stay empty until their step runs, the web page's player takes the video's size, and the
// device and format pages show their names whole at the window's own size.

#include "QlvFormFixture.h"
#include "platform/media/MediaEncoder.h"
#include "videomaker/pages/FramePagePresets.h"
#include "videomaker/pages/FrameQuality.h"

#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class HonestCaptions : public QlvFormFixture {
protected:
    void Start(TQlvMode Mode = TQlvMode::Choice) { ShowPhotoSlides({Qt::red}, Mode); }
    static void Type(QWidget *Field, const QString &Text) {
        for (const QChar c : Text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(Field, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(Field, &release);
        }
    }
    std::string AudioCodecOf(const std::string &File) {
        std::string name;
        DecodeStream(File, AVMEDIA_TYPE_AUDIO, [&](const AVCodecContext &dec, const AVFrame &) {
            name = dec.codec->name;
            return false;
        });
        return name;
    }
    // What a progress line's state picture shows the user.
    static std::string StateSeen(QLabel *Picture) {
        const QImage seen = Picture->grab().toImage();
        int red = 0, green = 0;
        for (int y = 0; y < seen.height(); ++y)
            for (int x = 0; x < seen.width(); ++x) {
                const QColor c = seen.pixelColor(x, y);
                red += c.red() > 150 && c.green() < 100 && c.blue() < 100;
                green += c.green() > 120 && c.red() < 100 && c.blue() < 100;
            }
        return red > 8 ? "recording" : green > 8 ? "done" : "none";
    }
    void SaveGallery(const std::string &Name) {
        QApplication::processEvents();
        QDir().mkpath("gallery");
        EXPECT_TRUE(form->grab().save(
            QString::fromStdString("gallery/videomaker-gallery-" + Name + ".png")));
    }
};

// The phone with a 3GP file: AMR cannot be written here, so the page lists AAC once, with its
// mode, rate and bitrate to choose, and AAC it is.
TEST_F(HonestCaptions, PhonePageNamesTheAudioCodecTheFileGets) {
    if (platform::media::writtenAudioCodec("libopencore_amrnb") != "aac")
        GTEST_SKIP() << "this build writes AMR";
    AddPhotoSlide(WritePhoto(path("red.png"), Qt::red));
    WriteWav(path("music.wav"), 1);
    TConvertJob show;
    show.SoundShow.TotalTime = SlideContainer->mAllTime;
    show.Music.Tracks = {{path("music.wav"), 0, 1000, 0}};
    form->SetShow("Show", show, 2);
    form->show();
    form->ApplyMode(TQlvMode::Choice);
    form->DevicesCommand();
    ASSERT_EQ(form->Page(), TQlvPage::PagePresets);
    TFramePagePresets &page = *form->FramePresets;
    Type(page.FindEdit, QStringLiteral("телефон"));
    ASSERT_EQ(page.Database().GroupForFind->CountDevices(), 1);
    const QRect cell = page.DevicesList->visualRect(page.DevicesList->model()->index(0, 0));
    QTest::mouseMove(page.DevicesList->viewport(), cell.center());
    QTRY_COMPARE(page.DevicesList->currentRow(), 0);
    QTest::mouseClick(page.DevicesList->viewport(), Qt::LeftButton, {}, cell.center());
    Click(form->NextButton);
    ASSERT_EQ(form->Page(), TQlvPage::PageQuality);
    ASSERT_EQ(form->GetPresetsVideoParams().OO.FileExt, "3gp");
    TFrameQuality &quality = *form->FrameQuality;
    QStringList listed;
    for (int i = 0; i < quality.ComboBoxAudio->count(); ++i)
        listed << quality.ComboBoxAudio->itemText(i);
    EXPECT_EQ(listed, QStringList{"AAC"});
    EXPECT_EQ(quality.ComboBoxAudio->currentText(), "AAC");
    for (const QComboBox *box :
         {quality.ComboBoxModes, quality.ComboBoxSamples, quality.ComboBoxBitrates}) {
        EXPECT_TRUE(box->isEnabled());
        EXPECT_FALSE(box->currentText().isEmpty());
    }
    EXPECT_EQ(quality.ComboBoxModes->currentText(), "Моно");
    EXPECT_EQ(quality.ComboBoxSamples->currentText(), "8000");
    SaveGallery("phone-audio-codec");
    dialogs.SaveAnswers.push_back(path("phone.3gp"));
    Click(form->NextButton);
    WaitForConversion();
    EXPECT_EQ(dialogs.Messages.back(), "Создание видео успешно завершено.");
    EXPECT_EQ(AudioCodecOf(path("phone.3gp")), "aac");
}

// A video that cannot be written is told in Russian, once, naming the file.
TEST_F(HonestCaptions, FailureIsToldOnceInRussian) {
    Start();
    Click(form->AviButton);
    ASSERT_EQ(form->Page(), TQlvPage::PageQuality);
    form->FrameQuality->PosBarFrameSize->setValue(0);
    // A folder where the video should go: the file cannot be made.
    fs::create_directories(folder / "made.avi");
    dialogs.SaveAnswers.push_back(path("made.avi"));
    Click(form->NextButton);
    WaitForConversion();
    const std::string told = form->FinishTitle->text().toStdString();
    EXPECT_EQ(told,
              "Не удалось создать видео.\nНе удалось записать видеофайл: " + path("made.avi"));
    SaveGallery("finish-failure");
}

// Each progress line shows its state: the running line records, those before it are done, those
// after it show nothing; at the end every line is done.
TEST_F(HonestCaptions, ProgressLinesShowWhatIsRecordingAndWhatIsDone) {
    ShowPhotoSlides({Qt::red, Qt::green, Qt::blue}, TQlvMode::Choice);
    Click(form->AviButton);
    form->FrameQuality->PosBarFrameSize->setValue(0);
    dialogs.SaveAnswers.push_back(path("made"));
    const auto states = [&] {
        std::vector<std::string> seen;
        for (QLabel *picture : form->LineStates)
            seen.push_back(StateSeen(picture));
        return seen;
    };
    std::vector<std::string> whileSound, whilePictures;
    Click(form->NextButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (form->LineLabels[1]->font().bold() && whileSound.empty())
                whileSound = states();
            if (form->LineLabels[2]->font().bold() && whilePictures.empty())
                whilePictures = states();
            return !whilePictures.empty() || form->Page() != TQlvPage::PageConvert;
        },
        60000));
    if (!whileSound.empty()) { // a show without sound may pass its sound line between two looks
        EXPECT_EQ(whileSound, (std::vector<std::string>{"done", "recording", "none", "none"}));
    }
    EXPECT_EQ(whilePictures, (std::vector<std::string>{"done", "done", "recording", "none"}));
    EXPECT_FALSE(form->LineStates[3]->isVisible()) << "a video has no DVD line";
    WaitForConversion();
    EXPECT_EQ(states(), (std::vector<std::string>{"done", "done", "done", "none"}));
}

// While step 1 asks about a missing file, no later line shows work done, and no gauge ever reads
// more than its range.
TEST_F(HonestCaptions, GaugesStayEmptyWhileTheMissingFilesAreAsked) {
    AddPhotoSlide(WritePhoto(path("red.png"), Qt::red));
    TConvertJob show;
    show.SoundShow.TotalTime = SlideContainer->mAllTime;
    show.MediaSources = {path("gone.png")};
    form->SetShow("Show", show, 2);
    form->show();
    form->ApplyMode(TQlvMode::Choice);
    std::vector<std::string> behind;
    dialogs.OnMessage = [&](const std::string &Text) {
        if (Text.rfind("Некоторые файлы", 0) != 0)
            return;
        for (int line = 1; line < 4; ++line)
            behind.push_back(form->Gauges[line]->text().toStdString());
    };
    Click(form->AviButton);
    form->FrameQuality->PosBarFrameSize->setValue(0);
    dialogs.SaveAnswers.push_back(path("made.avi"));
    Click(form->NextButton);
    WaitForConversion();
    EXPECT_EQ(behind, (std::vector<std::string>{"0%", "0%", "0%"}));
    for (QProgressBar *gauge : form->Gauges)
        EXPECT_LE(gauge->value(), gauge->maximum());
}

// The web page's player keeps the user's size: 480 x 360 at first, what was saved on the next run,
// whatever preset or video size is chosen; the page written shows the video at that size.
TEST_F(HonestCaptions, WebPlayerKeepsTheUsersSizeUpToThePage) {
    Start(TQlvMode::Web);
    Click(form->WebPageButton);
    ASSERT_EQ(form->Page(), TQlvPage::PageParams);
    EXPECT_EQ(form->FrameWidthEdit->text(), "640");
    EXPECT_EQ(form->PlayerWidthEdit->text(), "480");
    EXPECT_EQ(form->PlayerHeightEdit->text(), "360");
    form->PlayerWidthEdit->setText("500");
    form->PlayerHeightEdit->setText("300");
    ASSERT_EQ(MakeForm(), ""); // the next run reads what this one saved
    Start(TQlvMode::Web);
    Click(form->WebPageButton);
    for (int preset = 0; preset < form->PresetBox->count(); ++preset) {
        form->PresetBox->setCurrentIndex(preset);
        EXPECT_EQ(form->PlayerWidthEdit->text(), "500") << preset;
        EXPECT_EQ(form->PlayerHeightEdit->text(), "300") << preset;
    }
    form->FrameWidthEdit->setText("160");
    form->FrameHeightEdit->setText("90");
    form->FolderEdit->setText(QString::fromStdString(path("site")));
    fs::create_directories(folder / "site");
    Click(form->NextButton);
    WaitForConversion();
    std::ifstream page(form->WebTarget.PageFile);
    const std::string html((std::istreambuf_iterator<char>(page)), {});
    EXPECT_NE(html.find("width=\"500\" height=\"300\""), std::string::npos) << html;
}

// At the window's own size, every device and format name fits its cell (two lines, no word cut)
// and every group name fits the group list.
TEST_F(HonestCaptions, DeviceAndFormatNamesAreWhole) {
    Start();
    QApplication::processEvents();
    const struct {
        const char *Name;
        const char *Command;
        int Category;
    } pages[] = {{"devices", "ActionDevices", 1}, {"formats", "ActionOtherFormats", 0}};
    for (const auto &p : pages) {
        SCOPED_TRACE(p.Name);
        form->ApplyMode(TQlvMode::Choice);
        form->Commands.Require(p.Command).trigger();
        ASSERT_EQ(form->Page(), TQlvPage::PagePresets);
        QApplication::processEvents();
        TFramePagePresets &page = *form->FramePresets;
        const QFontMetrics cellFont([&] {
            QFont f = page.DevicesList->font();
            f.setPixelSize(13);
            return f;
        }());
        const QFontMetrics groupFont([&] {
            QFont f = page.GroupsList->font();
            f.setPointSize(9);
            return f;
        }());
        const int lines = int(cellFont.height() * 2.5);
        for (int g = 1; g < page.GroupsList->count(); ++g) {
            const QString group = page.GroupsList->item(g)->text();
            EXPECT_LE(groupFont.horizontalAdvance(group) + 22, page.GroupsList->viewport()->width())
                << group.toStdString();
            page.SelectGroup(g);
            const TGroupDevices *shown = page.Database().GetGroup(p.Category, g);
            for (int i = 0; shown && i < shown->CountDevices(); ++i) {
                const QString name = QString::fromStdString(shown->GetDevice(i)->FullName);
                const int width = page.DevicesList->columnWidth(i % 3) - 4;
                const QRect needed = cellFont.boundingRect(
                    QRect(0, 0, width, 1000), Qt::AlignHCenter | Qt::TextWordWrap, name);
                EXPECT_LE(needed.width(), width) << name.toStdString();
                EXPECT_LE(needed.height(), lines - 2) << name.toStdString();
            }
        }
        page.SelectGroup(1);
        SaveGallery(std::string("names-") + p.Name);
    }
}

} // namespace
