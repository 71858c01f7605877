// The parameters and finish pages of the video maker's window, driven with clicks: the format
// boxes under "Дополнительно" change what is written, an edit turns the entry into the user's
// own, the folder and player-size fields, the finish page's help window, the DVD frame sizes and
// bitrates, the checks before a DVD starts, and the logo designer opened from the quality page
// with the logo in the video.

#include "QlvFormFixture.h"
#include "core/ZelFormUtils.h"
#include "dialogs/DlgSettingsWatermark.h"
#include "platform/settings/SettingsKey.h"
#include "videomaker/app/ProjectLoad.h"
#include "videomaker/dvd/FrameDvdDisc.h"
#include "videomaker/dvd/FrameDvdTemplates.h"
#include "videomaker/pages/FormInfoCodecs.h"
#include "videomaker/pages/FramePagePresets.h"
#include "videomaker/pages/FrameQuality.h"
#include "widgets/ThumbnailView.h"

#include "tests/videomaker/app/SmallShow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

extern "C" {
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// What a stream reader reports of the written file.
struct TStreams {
    double Fps = 0;
    int SampleRate = 0, Channels = 0, Width = 0, Height = 0;
};

TStreams ReadStreams(const std::string &File) {
    TStreams s;
    AVFormatContext *ctx = nullptr;
    if (avformat_open_input(&ctx, File.c_str(), nullptr, nullptr) < 0)
        return s;
    avformat_find_stream_info(ctx, nullptr);
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream *st = ctx->streams[i];
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            s.Fps = av_q2d(st->avg_frame_rate);
            s.Width = st->codecpar->width;
            s.Height = st->codecpar->height;
        } else if (st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            s.SampleRate = st->codecpar->sample_rate;
            s.Channels = st->codecpar->ch_layout.nb_channels;
        }
    }
    avformat_close_input(&ctx);
    return s;
}

class QlvFormParamsPageTest : public QlvFormFixture {
protected:
    void LoadSavedShow(TQlvMode Mode) {
        TLoadedProject loaded;
        std::string error;
        ASSERT_TRUE(LoadQlvProject(SaveSmallProject(folder.string() + "/"), loaded, error))
            << error;
        form->SetShow(loaded.ProjectName, loaded.ShowPart, loaded.AspectType);
        form->resize(800, 600);
        form->show();
        form->ApplyMode(Mode);
    }
    void WaitForFinish() {
        (void)QTest::qWaitFor([&] { return form->Page() != TQlvPage::PageConvert; }, 120000);
        ASSERT_EQ(form->Page(), TQlvPage::PageFinish);
    }
    void SaveGallery(const QString &Name) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QDir().mkpath("gallery");
        EXPECT_TRUE(form->grab().save("gallery/videomaker-gallery-" + Name + ".png"));
    }
    bool Own() const {
        return form->PresetBox->currentText() == QStringLiteral("Пользовательские настройки");
    }
};

TEST_F(QlvFormParamsPageTest, ExtraBoxesChangeTheWrittenVideoAndTheEntryBecomesTheUsersOwn) {
    LoadSavedShow(TQlvMode::Web);
    Click(form->WebPageButton);
    ASSERT_EQ(form->Page(), TQlvPage::PageParams);
    // The chosen entry's description; the format boxes wait under "Дополнительно".
    EXPECT_EQ(form->InfoMemo->toPlainText().toStdString(),
              "Видео стандартного размера для просмотра на Web-сайтах. Рекомендуемая скорость "
              "интернет-соединения - около 1 Мбит.");
    EXPECT_FALSE(form->FormatPanel->isVisible());
    EXPECT_FALSE(Own());
    Click(form->MoreButton);
    EXPECT_TRUE(form->FormatPanel->isVisible());
    EXPECT_FALSE(Own()); // opening the panel changes nothing

    // Each edit keeps the fields and makes them the user's entry.
    form->FrameRateBox->setCurrentText("15.00");
    EXPECT_TRUE(Own());
    EXPECT_EQ(form->InfoMemo->toPlainText().toStdString(), "Ваши настройки для создания видео...");
    form->SampleRateBox->setCurrentText("22050");
    // The channel names are Russian like the quality page's.
    EXPECT_EQ(form->ChannelsBox->itemText(0), "Моно");
    EXPECT_EQ(form->ChannelsBox->itemText(1), "Стерео");
    form->ChannelsBox->setCurrentText("Моно");
    EXPECT_EQ(form->ChannelsBox->currentIndex(), 0);
    form->FrameWidthEdit->selectAll();
    QTest::keyClicks(form->FrameWidthEdit, "160");
    form->FrameHeightEdit->setText("90");
    EXPECT_EQ(form->FrameRateBox->currentText(), "15.00");
    EXPECT_EQ(form->SampleRateBox->currentText(), "22050");
    EXPECT_EQ(form->FrameWidthEdit->text(), "160");
    EXPECT_TRUE(Own());
    // Going back to a built-in entry shows its values again.
    form->PresetBox->setCurrentIndex(0);
    EXPECT_EQ(form->FrameHeightEdit->text(), "240");
    EXPECT_EQ(form->FrameRateBox->currentText(), "25.00");
    form->PresetBox->setCurrentIndex(form->PresetBox->count() - 1);
    EXPECT_EQ(form->FrameHeightEdit->text(), "90");
    EXPECT_EQ(form->SampleRateBox->currentText(), "22050");

    // The folder field's browse button; a cancelled choice keeps the field.
    fs::create_directories(folder / "site");
    dialogs.FolderAnswers.push_back(path("site"));
    Click(form->FolderButton);
    ASSERT_FALSE(dialogs.FolderCaptions.empty());
    EXPECT_EQ(dialogs.FolderCaptions.back(), "Выберите папку:");
    EXPECT_EQ(form->FolderEdit->text().toStdString(), path("site"));
    Click(form->FolderButton);
    EXPECT_EQ(form->FolderEdit->text().toStdString(), path("site"));

    // The player's size: digits only, at most 9999, never starting with 0.
    EXPECT_TRUE(form->PlayerRow->isVisible());
    struct Typed {
        const char *Keys, *Field;
    } typed[] = {{"12a3456", "1234"}, {"0", ""}, {"640", "640"}};
    for (const Typed &t : typed) {
        SCOPED_TRACE(t.Keys);
        form->PlayerWidthEdit->clear();
        QTest::keyClicks(form->PlayerWidthEdit, t.Keys);
        EXPECT_EQ(form->PlayerWidthEdit->text().toStdString(), t.Field);
    }
    SaveGallery("params-more");

    Click(form->NextButton);
    WaitForFinish();
    const TStreams made = ReadStreams(form->VideoFileName);
    EXPECT_NEAR(made.Fps, 15.0, 0.01);
    EXPECT_EQ(made.SampleRate, 22050);
    EXPECT_EQ(made.Channels, 1);
    EXPECT_EQ(made.Width, 160);
    EXPECT_EQ(made.Height, 90);

    {
        platform::settings::TSettingsKey key;
        ASSERT_TRUE(OpenProgramSettingsKey(&key));
        key.WriteString("WebLinks_Codecs", "https://example.org/codecs");
    }
    // The finish page's help links open the codec help, each with its own text.
    struct Help {
        TInfoLink *Link;
        const char *Starts;
        bool Download;
    } help[] = {{form->HelpCodecsLink, "Если созданный видеофайл не открывается", true},
                {form->HelpBarsLink, "Для того, чтобы избежать черных полос", false}};
    for (const Help &h : help) {
        SCOPED_TRACE(h.Starts);
        ASSERT_TRUE(h.Link->isVisible());
        int shown = 0;
        dialogs.OnExec = [&](QDialog &d) {
            auto *info = dynamic_cast<TFormInfoCodecs *>(&d);
            EXPECT_NE(info, nullptr);
            if (!info)
                return 0;
            ++shown;
            EXPECT_EQ(info->windowTitle(), "Информация");
            EXPECT_TRUE(info->LabelText->text().startsWith(QString::fromUtf8(h.Starts)));
            EXPECT_EQ(!info->LinkDownload->isHidden(), h.Download);
            if (h.Download)
                QTest::mouseClick(info->LinkDownload, Qt::LeftButton);
            return 0;
        };
        const size_t opened = desktop.Opened.size();
        QTest::mouseClick(h.Link, Qt::LeftButton);
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(desktop.Opened.size(), opened + (h.Download ? 1 : 0));
    }
    ASSERT_FALSE(desktop.Opened.empty());
    EXPECT_EQ(desktop.Opened.back(), "https://example.org/codecs");
}

TEST_F(QlvFormParamsPageTest, DvdPageStatesThePicturesRealHeightAndHonoursTypedBitrates) {
    LoadSavedShow(TQlvMode::Dvd);                          // a 16:9 show
    form->FrameDvdTemplates->Browser->SetSelectedIndex(0); // no menu
    Click(form->NextButton);
    Click(form->FrameDvdDisc->ButtonFolders);
    ASSERT_EQ(form->Page(), TQlvPage::PageParams);
    EXPECT_FALSE(form->PlayerRow->isVisible()); // the player's size is the web page's
    struct Format {
        int Preset;
        const char *Height;
    } formats[] = {{0, "432"}, {1, "360"}};
    for (const Format &f : formats) {
        form->PresetBox->setCurrentIndex(f.Preset);
        EXPECT_EQ(form->FrameWidthEdit->text(), "720");
        EXPECT_EQ(form->FrameHeightEdit->text(), f.Height);
        EXPECT_EQ(form->DvdParams().FrameH, QString(f.Height).toInt());
    }
    // A typed bitrate makes the user's own NTSC entry and is what the DVD gets.
    form->VideoBitrateEdit->setText("6500");
    EXPECT_TRUE(Own());
    EXPECT_FALSE(form->QualityBox->isEnabled());
    const TVideoOutputOptions own = form->DvdParams();
    EXPECT_EQ(own.OO.VideoBitrate, 6500000);
    EXPECT_EQ(own.OO.NormType, ntNTSC);
    EXPECT_EQ(own.OO.TargetType, ttDVD);
    // More than a player reads is held to the DVD's limit.
    form->VideoBitrateEdit->setText("20000");
    EXPECT_EQ(form->DvdParams().OO.VideoBitrate, 9800000);
    EXPECT_GE(form->DvdParams().OO.VideoMaxRate, 9800000);
}

// A field out of its range stops the DVD with a warning and puts the caret in that field.
TEST_F(QlvFormParamsPageTest, FieldOutOfRangeWarnsAndFocusesTheField) {
    LoadSavedShow(TQlvMode::Dvd);
    form->FrameDvdTemplates->Browser->SetSelectedIndex(0); // no menu
    Click(form->NextButton);
    Click(form->FrameDvdDisc->ButtonFolders);
    ASSERT_EQ(form->Page(), TQlvPage::PageParams);
    ASSERT_TRUE(activateWindowNow(*form));
    struct Case {
        QLineEdit *TQlvForm::*Field;
        const char *Text, *Message;
    } cases[] = {
        {&TQlvForm::VideoBitrateEdit, "63", "Неверные параметры битрейта видео-потока."},
        {&TQlvForm::VideoBitrateEdit, "30001", "Неверные параметры битрейта видео-потока."},
        {&TQlvForm::AudioBitrateEdit, "9", "Неверные параметры битрейта аудио-потока."},
        {&TQlvForm::FrameWidthEdit, "3001", "Неверная ширина кадра."},
        {&TQlvForm::FrameHeightEdit, "31", "Неверная высота кадра."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Message);
        form->PresetBox->setCurrentIndex(0); // the built-in values, all valid
        QLineEdit *field = form.get()->*c.Field;
        field->setText(c.Text);
        ASSERT_TRUE(form->FormatPanel->isVisible());
        form->PresetBox->setFocus();
        const size_t before = dialogs.Messages.size();
        Click(form->NextButton);
        ASSERT_EQ(dialogs.Messages.size(), before + 1);
        EXPECT_EQ(dialogs.Messages.back(), c.Message);
        EXPECT_EQ(dialogs.MessageFlags.back(), TMsgFlags::IconWarning);
        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_EQ(form->Page(), TQlvPage::PageParams);
    }
}

TEST_F(QlvFormParamsPageTest, LogoDesignerOpensFromTheQualityPageAndTheLogoIsInTheVideo) {
    LoadSavedShow(TQlvMode::Choice);
    Click(form->AviButton);
    ASSERT_EQ(form->Page(), TQlvPage::PageQuality);
    TFrameQuality *quality = form->FrameQuality;
    ASSERT_NE(quality, nullptr);
    EXPECT_FALSE(quality->CheckBoxWatermark->isChecked()); // the project has no logo

    // Ticking the box without a logo opens the designer; cancelling it leaves the box clear.
    dialogs.OnExec = [](QDialog &d) {
        EXPECT_NE(dynamic_cast<TFormWatermarkSettings *>(&d), nullptr);
        return int(QDialog::Rejected);
    };
    Click(quality->CheckBoxWatermark);
    EXPECT_EQ(dialogs.ExecCount, 1);
    EXPECT_FALSE(quality->CheckBoxWatermark->isChecked());
    EXPECT_FALSE(form->DrawWatermark());

    // "Параметры логотипа": a text logo over a black picture of the chosen frame size.
    dialogs.OnExec = [](QDialog &d) {
        auto *designer = dynamic_cast<TFormWatermarkSettings *>(&d);
        EXPECT_NE(designer, nullptr);
        if (!designer)
            return int(QDialog::Rejected);
        EXPECT_FALSE(designer->ButtonSave->isHidden());
        EXPECT_GT(designer->Canvas.Bitmap.Width(), 0);
        designer->AddTextClick();
        return int(QDialog::Accepted);
    };
    Click(quality->ButtonWatermark);
    EXPECT_EQ(dialogs.ExecCount, 2);
    EXPECT_TRUE(form->HasWatermarkData());
    EXPECT_TRUE(quality->CheckBoxWatermark->isChecked());
    EXPECT_TRUE(form->DrawWatermark());

    quality->PosBarFrameSize->setValue(0); // the smallest frame keeps this quick
    dialogs.SaveAnswers.push_back(path("logo"));
    Click(form->NextButton);
    WaitForFinish();
    // The slides are plain colours; the logo's text puts light pixels where red was.
    const QImage frame = FrameOfVideo(form->VideoFileName, 12);
    ASSERT_FALSE(frame.isNull());
    int light = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QColor c = frame.pixelColor(x, y);
            light += c.green() > 170 && c.blue() > 170;
        }
    EXPECT_GT(light, 20);
}

} // namespace
