// The quality page over small hand-made devices, driven as a user would.
#include "core/ZelUtils.h"
#include "tests/support/FakeVideoMakerHost.h"
#include "tests/support/WidgetTestApp.h"
#include "videomaker/pages/FrameQuality.h"
#include "widgets/ZelMessageDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Only the values that differ between the tests. AddPreset fills in the rest with fixed numbers.
struct PresetSpec {
    const char *Ext;
    const char *Video;
    const char *Size;
    const char *Audio;
    int SampleRate;
};

// Hands the device a new preset at 25 frames per second, 4000 kbit/s of video and 128 kbit/s of
// audio. The expected bitrates and file sizes below are worked out from these numbers, so changing
// one here changes them too. Only libx264 gets a preset file name.
void AddPreset(TDevicePresets &Device, const PresetSpec &Spec, bool Default = false) {
    auto p = std::make_unique<TPreset>();
    p->OO.FileExt = Spec.Ext;
    p->OO.VideoCodec = Spec.Video;
    p->OO.VideoPreset = std::string(Spec.Video) == "libx264" ? "mobile.ffpreset" : "";
    p->OO.FrameSize = Spec.Size;
    p->OO.FrameRate = "25";
    p->OO.VideoBitrate = 4000000;
    p->OO.AudioCodec = Spec.Audio;
    p->OO.AudioChannels = 2;
    p->OO.AudioSampleRate = Spec.SampleRate;
    p->OO.AudioBitrate = 128000;
    p->Default = Default;
    Device.AddPreset(std::move(p));
}

// Types one key whose text QTest cannot type.
void TypeText(QWidget *Widget, const QString &Text) {
    // The event carries the text itself with an unknown key code, so letters outside the Latin
    // keyboard can be sent. sendEvent delivers it before returning, and the field can be checked
    // straight away.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, Text);
    QApplication::sendEvent(Widget, &press);
}

class QualityPageTest : public ::testing::Test {
protected:
    // The show lasts 60000 ms, so the expected file sizes are for one minute. The device is passed
    // by address and has to outlive its use by the page.
    void Load(const TDevicePresets &Device, int Mode = 0, TFrameSizePoint Show = {1280, 720}) {
        mPage.LoadPresets(&Device, Show, 60000, nullptr, Mode);
    }
    // Asks the page again on each call, because pressing a resolution button makes another preset
    // current.
    TPreset &Preset() { return *mPage.CurrentPreset(); }

    QApplication &mApp = WidgetTestApp(Platform::XServer); // before the page
    TFakeVideoMakerHost mHost;
    TFrameQuality mPage{mHost};
};

} // namespace

TEST_F(QualityPageTest, LoadingShowsTheDeviceAndItsCodecs) {
    TDevicePresets device;
    device.FullName = "MP4";
    AddPreset(device, {"mp4", "libx264", "640x480", "libfaac", 48000}, true);
    // The two "original" modes take size and rate from the show instead of the preset. A 1920x1080
    // show turns 640x480 into 784x440, close to the same 16:9 shape, and 25 becomes 29.97. Loading
    // then leaves the size mode at fsmSize, with the computed size as a plain value.
    device.GetPreset(0)->FrameSizeMode = fsmOriginalSize;
    device.GetPreset(0)->FrameRateMode = frmOriginalRate;
    mPage.HintsForButtons = {"Одна подсказка"};
    Load(device, 0, {1920, 1080});

    EXPECT_EQ(Preset().OO.FrameSize, "784x440");
    EXPECT_EQ(Preset().FrameSizeMode, fsmSize);
    EXPECT_EQ(Preset().OO.FrameRate, "29.97");
    EXPECT_EQ(mPage.EditFrameSize->text(), "784x440");
    // The mp4 container's four video codecs, the preset's one pressed.
    const char *captions[] = {"MPEG4", "H.264", "H.264 HQ", "XviD"};
    // Goes through every button, not just the four in use, so that one left visible or pressed
    // beyond them is caught.
    for (int i = 0; i < TFrameQuality::kCodecButtons; ++i) {
        EXPECT_EQ(mPage.ButtonCodec[i]->isVisibleTo(&mPage), i < 4) << i;
        if (i < 4) {
            EXPECT_EQ(mPage.ButtonCodec[i]->text(), captions[i]);
        }
        EXPECT_EQ(mPage.ButtonCodec[i]->isChecked(), i == 1) << i;
    }
    EXPECT_EQ(mPage.LabelHint->text(), "Одна подсказка");
    // The first load opens the further parameters with the preset's audio.
    EXPECT_TRUE(mPage.ButtonSettings->isChecked());
    EXPECT_TRUE(mPage.PanelOtherParams->isVisibleTo(&mPage));
    // Opening the panel asks the host for more height, and closing it below has to give all of it
    // back.
    EXPECT_GT(mHost.HeightExtra, 0);
    EXPECT_EQ(mPage.ComboBoxSamples->currentText(), "48000");
    EXPECT_EQ(mPage.ComboBoxBitrates->currentText(), "128");
    EXPECT_EQ(mPage.ComboBoxModes->currentIndex(), 1);
    EXPECT_EQ(mPage.ComboBoxFPS->currentText(), "29.97");
    EXPECT_FALSE(mPage.CheckBoxSmooth->isVisibleTo(&mPage));
    mPage.resize(760, 560);
    mPage.show();
    QApplication::processEvents();
    mPage.grab().save(QString::fromStdString(GetProgramFolder() + "quality-page-gallery.png"));

    QTest::mouseClick(mPage.ButtonSettings, Qt::LeftButton);
    EXPECT_FALSE(mPage.PanelOtherParams->isVisibleTo(&mPage));
    EXPECT_EQ(mHost.HeightExtra, 0);
    EXPECT_EQ(mPage.LabelHint->contentsMargins().top(), 24);
}

TEST_F(QualityPageTest, QualityBitrateAndFileSizeFollowEachOther) {
    TDevicePresets device;
    AddPreset(device, {"mp4", "libx264", "1280x720", "libfaac", 48000}, true);
    Load(device);
    mPage.show();
    ASSERT_EQ(mPage.EditBitrate->text(), "4000 Кбит");

    // Moving the quality slider sets the bitrate, which in turn sets the file size: 4912 kbit/s
    // for 60 s is 36840000 bytes, and divided by 1048576 that is 35.1, shown as 35.
    mPage.PosBarBitrate->setValue(3000);
    EXPECT_EQ(mPage.EditBitrate->text(), "4784 Кбит");
    EXPECT_EQ(Preset().OO.VideoBitrate, 4784000);
    EXPECT_EQ(mPage.EditFileSize->text(), "35"); // (4784 + 128) kbit/s over 60 s

    // A bigger frame keeps the quality and needs more bits.
    const int quality = mPage.PosBarBitrate->value();
    const int before = mPage.FVideoBitrate;
    // Quality is the value that is held here, so the slider must not move when the frame grows.
    // The bitrate follows instead.
    mPage.PosBarFrameSize->setValue(mPage.PosBarFrameSize->maximum());
    EXPECT_EQ(mPage.EditFrameSize->text(), "1920x1080");
    EXPECT_EQ(Preset().OO.FrameSize, "1920x1080");
    EXPECT_EQ(mPage.PosBarBitrate->value(), quality);
    EXPECT_GT(mPage.FVideoBitrate, before);

    // The bitrate in use is kept between 32 and 50000 kbit/s, while the field goes on showing what
    // was typed: 100000 works as 50000 and 10 as 32. Correcting the text during typing would get
    // in the way of the next digit.
    struct Typed {
        const char *Text;
        int Kbit;
    } typed[] = {{"100000", 50000}, {"10", 32}, {"2000", 2000}};
    for (const Typed &t : typed) {
        // Selecting everything lets the first digit replace the old number. The unit is put back
        // after the typed digits.
        mPage.EditBitrate->selectAll();
        QTest::keyClicks(mPage.EditBitrate, t.Text);
        EXPECT_EQ(mPage.EditBitrate->text(), QString(t.Text) + " Кбит");
        EXPECT_EQ(mPage.FVideoBitrate, t.Kbit) << t.Text;
        EXPECT_EQ(Preset().OO.VideoBitrate, t.Kbit * 1000);
    }
    QTest::keyClicks(mPage.EditBitrate, "x"); // a dropped key
    EXPECT_EQ(mPage.EditBitrate->text(), "2000 Кбит");
    // insert() sends no key event, so it gets past the filter that dropped the same letter above.
    // The text then holds no usable number, and the fallback is 128 + 200 = 328.
    mPage.EditBitrate->insert("x"); // pasted: no number, the audio bitrate + 200
    EXPECT_EQ(mPage.EditBitrate->text(), "328 Кбит");

    mPage.EditFileSize->selectAll();
    // The letter is dropped, leaving 100. Worked backwards, 100 * 1048576 * 8 bits over 60 s is
    // 13981 kbit/s, and taking off 128 for the audio leaves 13853.
    QTest::keyClicks(mPage.EditFileSize, "10a0");
    EXPECT_EQ(mPage.EditFileSize->text(), "100");
    EXPECT_EQ(mPage.EditBitrate->text(), "13853 Кбит");
    EXPECT_EQ(Preset().OO.VideoBitrate, 13853000);
}

TEST_F(QualityPageTest, SizeOfALongShowIsShownWhole) {
    TDevicePresets device;
    AddPreset(device, {"mp4", "libx264", "1280x720", "libfaac", 48000}, true);
    // Each product starts with int64_t so that it is computed in 64 bits; 20000 * 99999 * 1000
    // does not fit in an int. Sizes are bytes divided by 1048576 and rounded to the nearest: the
    // last case comes to 984182052.6 and is shown as 984182053.
    struct Case {
        int64_t DurationMs;
        const char *Size;
    } cases[] = {
        {int64_t(6) * 3600 * 1000, "10629"}, // six hours at (4000 + 128) kbit/s
        {int64_t(4) * 99999 * 1000, "196836"},
        // A show of 20000 slides of the longest length: past 2^31 ms and 2^31 kbit.
        {int64_t(20000) * 99999 * 1000, "984182053"},
    };
    for (const Case &c : cases) {
        // Calls the page directly because Load always passes one minute. The same page is loaded
        // again for every case, so each length has to replace the one before it.
        mPage.LoadPresets(&device, {1280, 720}, c.DurationMs, nullptr, 0);
        mPage.show();
        ASSERT_EQ(mPage.EditBitrate->text(), "4000 Кбит");
        EXPECT_EQ(mPage.EditFileSize->text(), c.Size) << c.DurationMs;
        // All of it is in view.
        EXPECT_GE(mPage.EditFileSize->contentsRect().width(),
                  mPage.EditFileSize->fontMetrics().horizontalAdvance(c.Size));
    }
}

TEST_F(QualityPageTest, TypedFieldsFilterTheirKeys) {
    TDevicePresets device;
    AddPreset(device, {"mp4", "libx264", "1280x720", "libfaac", 48000}, true);
    Load(device);
    mPage.show();
    // Each row types one key and gives the whole text after it. The Cyrillic х looks like the
    // Latin x, and Ч shares its key on the Russian layout, so both become a Latin x. The letter
    // "a" is neither and is dropped.
    struct Key {
        QString Text;
        QString Shown;
    } keys[] = {{"6", "6"}, {"х", "6x"}, {"4", "6x4"}, {"a", "6x4"}, {"Ч", "6x4x"}};
    mPage.EditFrameSize->clear();
    for (const Key &k : keys) {
        TypeText(mPage.EditFrameSize, k.Text);
        EXPECT_EQ(mPage.EditFrameSize->text(), k.Shown) << k.Text.toStdString();
    }
    QLineEdit *fps = mPage.ComboBoxFPS->lineEdit();
    fps->clear();
    // The letter is dropped and the comma becomes a point, which gives 12.5. Return then carries
    // the text over to the preset and to the page's own frame rate.
    QTest::keyClicks(fps, "1a2,5");
    EXPECT_EQ(fps->text(), "12.5");
    QTest::keyClick(fps, Qt::Key_Return);
    EXPECT_EQ(Preset().OO.FrameRate, "12.5");
    EXPECT_DOUBLE_EQ(mPage.FFrameRate, 12.5);

    // A width alone picks the listed size of the nearest width.
    mPage.EditFrameSize->setText("700");
    // 640 is 60 away from 700 and is the nearest listed width. The height comes with the listed
    // size, so the preset never gets a width without one.
    QTest::keyClick(mPage.EditFrameSize, Qt::Key_Return);
    EXPECT_EQ(mPage.EditFrameSize->text(), "640x360");
    EXPECT_EQ(Preset().OO.FrameSize, "640x360");
}

TEST_F(QualityPageTest, H263KeepsItsSizes) {
    TDevicePresets device;
    AddPreset(device, {"3gp", "mpeg4", "640x480", "libfaac", 44100}, true);
    Load(device);
    mPage.show();
    ASSERT_EQ(mPage.ButtonCodec[0]->text(), "H.263");
    // Switching from mpeg4 to h263 has to change the size as well, because 640x480 is not among
    // the sizes of that codec. The button also writes the extension with a dot, where the preset
    // had none.
    QTest::mouseClick(mPage.ButtonCodec[0], Qt::LeftButton);
    EXPECT_EQ(Preset().OO.VideoCodec, "h263");
    EXPECT_EQ(Preset().OO.FileExt, ".3gp");
    EXPECT_EQ(mPage.EditFrameSize->text(), "176x144");
    EXPECT_EQ(Preset().OO.FrameSize, "176x144");
    EXPECT_TRUE(mPage.ButtonCodec[0]->isChecked());

    // The typed size is refused with a message, and both the field and the preset return to the
    // last good size. Leaving the text in place would show a size that is not in use.
    mPage.EditFrameSize->setText("640x480");
    QTest::keyClick(mPage.EditFrameSize, Qt::Key_Return);
    EXPECT_EQ(mHost.Asked.Messages,
              std::vector<std::string>{"Выбранное разрешение видео не поддерживается кодеком."});
    EXPECT_EQ(mHost.Asked.MessageFlags, std::vector<TMsgFlags>{TMsgFlags::IconInformation});
    EXPECT_EQ(mPage.EditFrameSize->text(), "176x144");
    EXPECT_EQ(Preset().OO.FrameSize, "176x144");
}

// The shipped database writes "flv" and the codec buttons ".flv": both snap the sample rate.
TEST_F(QualityPageTest, FlvSnapsTheSampleRate) {
    // The saved rate is the nearest of those accepted: 32000 is 9950 from 22050 but 12100 from
    // 44100, so it becomes 22050. 11025 is accepted as it is.
    struct Case {
        int Rate;
        int Saved;
    } cases[] = {{48000, 44100}, {32000, 22050}, {11025, 11025}};
    for (bool pressButton : {false, true})
        for (const Case &c : cases) {
            // A new device for every case, since pressing the button changes the extension from
            // "flv" to ".flv" and the other half of the cases needs the first spelling.
            TDevicePresets device;
            AddPreset(device, {"flv", "flv", "640x480", "libmp3lame", c.Rate}, true);
            Load(device);
            if (pressButton) {
                mPage.CodecButtonPressed(0);
                EXPECT_EQ(Preset().OO.FileExt, ".flv");
            }
            mPage.ComboBoxSamples->setEditText(QString::number(c.Rate));
            mPage.SaveFromOtherParams();
            EXPECT_EQ(Preset().OO.AudioSampleRate, c.Saved) << c.Rate << " " << pressButton;
        }
}

TEST_F(QualityPageTest, ResolutionButtonsSwitchPresets) {
    // The device points to its group and the group to its section, so they are declared in this
    // order to be destroyed after the device.
    TSectionGroups section;
    TGroupDevices group(&section);
    group.Section = 0;
    TDevicePresets hd(&group);
    AddPreset(hd, {"mp4", "libx264", "1280x720", "libfaac", 48000}, true);
    AddPreset(hd, {"mp4", "libx264", "1920x1080", "libfaac", 48000});
    mPage.CaptionsForButtons = {"HD 720", "Full HD 1080"};
    mPage.HintsForButtons = {"Первый", "Второй"};
    // In mode 1 the buttons stand for the device's presets, with the captions and hints given
    // above, instead of for codecs. The size controls are hidden because each preset brings its
    // own size.
    Load(hd, 1);
    mPage.show();
    EXPECT_EQ(mPage.ButtonCodec[0]->text(), "HD 720");
    EXPECT_EQ(mPage.ButtonCodec[1]->text(), "Full HD 1080");
    EXPECT_FALSE(mPage.ButtonCodec[2]->isVisibleTo(&mPage));
    EXPECT_FALSE(mPage.PosBarFrameSize->isVisibleTo(&mPage));
    EXPECT_FALSE(mPage.EditFrameSize->isVisibleTo(&mPage));
    EXPECT_EQ(mPage.LabelHint->text(), "Первый");

    QTest::mouseClick(mPage.ButtonCodec[1], Qt::LeftButton);
    // The pressed button's preset becomes the default one of the device being edited, which is
    // also how the choice is read back.
    EXPECT_EQ(mPage.EditDevice->GetDefaultPreset(), 1);
    EXPECT_EQ(Preset().OO.FrameSize, "1920x1080");
    EXPECT_TRUE(mPage.ButtonCodec[1]->isChecked());
    EXPECT_FALSE(mPage.ButtonCodec[0]->isChecked());
    EXPECT_EQ(mPage.LabelHint->text(), "Второй");
    EXPECT_EQ(mPage.FVideoBitrate, 4000);
}

// A device of a device group: its own codec combinations and frame sizes.
TEST_F(QualityPageTest, DeviceGroupsOfferTheirPresets) {
    TSectionGroups section;
    TGroupDevices group(&section);
    group.Section = 1;
    TDevicePresets phone(&group);
    AddPreset(phone, {"mp4", "libx264", "480x320", "libfaac", 44100}, true);
    AddPreset(phone, {"mp4", "mpeg4", "320x240", "libfaac", 44100});
    AddPreset(phone, {"mp4", "libx264", "800x480", "libfaac", 44100});
    AddPreset(phone, {"mp4", "mpeg4", "32x32", "libfaac", 44100});
    Load(phone);
    ASSERT_EQ(mPage.FCodecs.size(), 2u);
    EXPECT_EQ(mPage.ButtonCodec[0]->text(), "H.264");
    EXPECT_EQ(mPage.ButtonCodec[1]->text(), "MPEG4");
    // Four presets give two codec buttons, in order of first appearance, and three sizes. The
    // sizes run from narrow to wide, so index 2 is 800 wide.
    ASSERT_EQ(mPage.FFrameSizes.size(), 3u); // 32 x 32 is left out
    EXPECT_EQ(mPage.FFrameSizes[2].X, 800);

    mPage.CodecButtonPressed(1);
    EXPECT_EQ(Preset().OO.VideoCodec, "mpeg4");
    EXPECT_TRUE(mPage.ButtonCodec[1]->isChecked());
    // The size is kept although the mpeg4 presets list only 320x240 and 32x32. Sizes are offered
    // for the device as a whole, not for each codec.
    EXPECT_EQ(Preset().OO.FrameSize, "480x320");
}

TEST_F(QualityPageTest, LogoFollowsTheEditor) {
    TDevicePresets device;
    AddPreset(device, {"mp4", "libx264", "1280x720", "libfaac", 48000}, true);
    mHost.Draw = true;
    // FrameOnCreate copies the host's logo state into the box, so it is called again after the
    // state changes.
    mPage.FrameOnCreate();
    EXPECT_TRUE(mPage.CheckBoxWatermark->isChecked());
    mHost.Draw = false;
    mPage.FrameOnCreate();
    Load(device);
    mPage.show();

    // Without a logo, checking opens the editor; a cancelled editor leaves the box off.
    mHost.ConfirmEditor = false;
    QTest::mouseClick(mPage.CheckBoxWatermark, Qt::LeftButton);
    EXPECT_EQ(mHost.Edited, 1);
    EXPECT_FALSE(mPage.CheckBoxWatermark->isChecked());
    EXPECT_FALSE(mHost.Draw);
    mHost.ConfirmEditor = true;
    QTest::mouseClick(mPage.CheckBoxWatermark, Qt::LeftButton);
    EXPECT_EQ(mHost.Edited, 2);
    EXPECT_TRUE(mHost.Draw);
    EXPECT_EQ(mHost.EditorBackground.X, 1280);
    EXPECT_EQ(mHost.EditorBackground.Y, 720);
    // With a logo the box switches the overlay only.
    QTest::mouseClick(mPage.CheckBoxWatermark, Qt::LeftButton);
    // Two clicks switch the overlay off and on again. The editor count stays at 2, so the logo
    // made before is still in use.
    QTest::mouseClick(mPage.CheckBoxWatermark, Qt::LeftButton);
    EXPECT_EQ(mHost.Edited, 2);
    EXPECT_TRUE(mHost.Draw);
    // The flag and the box are switched off directly, without a click, to start from a hidden
    // logo. ConfirmEditor is still true, and pressing the button turns both on again.
    mHost.Draw = false;
    mPage.CheckBoxWatermark->setChecked(false);
    QTest::mouseClick(mPage.ButtonWatermark, Qt::LeftButton);
    EXPECT_TRUE(mHost.Draw);
    EXPECT_TRUE(mPage.CheckBoxWatermark->isChecked());
}
