// The encoder settings a user of each route expects, read back from what is written: HD video in
// H.264's High profile, MPEG-4 in AVI under the FourCC players know, and the web route's captions
// naming the MP4 it writes.

#include "QlvFormFixture.h"
#include "videomaker/pages/FrameQuality.h"

#include "tests/videomaker/app/SmallShow.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The video stream's codec parameters of File.
struct TVideoStreamFacts {
    uint32_t Tag = 0;
    int Profile = -1;
};

TVideoStreamFacts VideoStreamOf(const std::string &File) {
    TVideoStreamFacts facts;
    AVFormatContext *ctx = nullptr;
    if (avformat_open_input(&ctx, File.c_str(), nullptr, nullptr) < 0)
        return facts;
    avformat_find_stream_info(ctx, nullptr);
    const int stream = av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream >= 0) {
        facts.Tag = ctx->streams[stream]->codecpar->codec_tag;
        facts.Profile = ctx->streams[stream]->codecpar->profile;
    }
    avformat_close_input(&ctx);
    return facts;
}

class EncoderSettings : public QlvFormFixture {};

TEST_F(EncoderSettings, AviCarriesTheXvidFourCC) {
    ShowPhotoSlides({Qt::red}, TQlvMode::Choice);
    QTest::mouseClick(form->AviButton, Qt::LeftButton);
    ASSERT_EQ(form->Page(), TQlvPage::PageQuality);
    form->FrameQuality->PosBarFrameSize->setValue(0);
    const TVideoOutputOptions chosen = form->GetPresetsVideoParams();
    ASSERT_EQ(chosen.OO.FileExt.substr(chosen.OO.FileExt.size() - 3), "avi");
    dialogs.SaveAnswers.push_back(path("made.avi"));
    QTest::mouseClick(form->NextButton, Qt::LeftButton);
    WaitForConversion();
    EXPECT_EQ(VideoStreamOf(path("made.avi")).Tag, MKTAG('X', 'V', 'I', 'D'));
}

TEST_F(EncoderSettings, HdVideoUsesTheHighProfile) {
    ShowPhotoSlides({Qt::red}, TQlvMode::Choice);
    QTest::mouseClick(form->HdButton, Qt::LeftButton);
    ASSERT_EQ(form->Page(), TQlvPage::PageQuality);
    const char *sizes[] = {"1280x720", "1920x1080"}; // "HD Ready 720p", "Full HD 1080p"
    for (int button = 0; button < 2; ++button) {
        SCOPED_TRACE(sizes[button]);
        QTest::mouseClick(form->FrameQuality->ButtonCodec[button], Qt::LeftButton);
        // An edit under "Дополнительно" writes the codec's options again: the profile stays.
        QLineEdit *rate = form->FrameQuality->ComboBoxFPS->lineEdit();
        rate->clear();
        QTest::keyClicks(rate, "25");
        QTest::keyClick(rate, Qt::Key_Return);
        TVideoOutputOptions chosen = form->GetPresetsVideoParams();
        EXPECT_EQ(chosen.OO.FrameRate, "25");
        ASSERT_EQ(chosen.OO.VideoCodec, "libx264");
        EXPECT_EQ(chosen.OO.FrameSize, sizes[button]);
        // The profile is the preset's; a small frame keeps the encode quick.
        chosen.FrameW = 96;
        chosen.FrameH = 54;
        chosen.OO.FrameSize = "96x54";
        chosen.OO.DisableAudio = true;
        const std::string file = path("hd" + std::to_string(button) + ".mp4");
        TImage2Avi encoder;
        ASSERT_TRUE(encoder.StartConvert(file, {}, 200, chosen)) << encoder.LastError();
        TBitmap32 frame(96, 54);
        frame.Clear(0xFF2040C0);
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(encoder.AddImage(frame));
        ASSERT_TRUE(encoder.Stop()) << encoder.LastError();
        EXPECT_EQ(VideoStreamOf(file).Profile, FF_PROFILE_H264_HIGH);
    }
}

TEST_F(EncoderSettings, WebRouteNamesTheMp4ItWrites) {
    ShowPhotoSlides({Qt::red}, TQlvMode::Choice);
    form->ApplyMode(TQlvMode::Web);
    QTest::mouseClick(form->WebPageButton, Qt::LeftButton);
    ASSERT_EQ(form->Page(), TQlvPage::PageParams);
    QStringList captions = {form->WebPageButton->text()};
    for (int i = 0; i < form->PresetBox->count(); ++i)
        captions << form->PresetBox->itemText(i);
    for (int i = 0; i < form->CodecBox->count(); ++i)
        captions << form->CodecBox->itemText(i);
    for (const QString &caption : captions)
        EXPECT_FALSE(caption.contains("FLV")) << caption.toStdString();
    EXPECT_TRUE(form->WebPageButton->text().contains("MP4"));
}

} // namespace
