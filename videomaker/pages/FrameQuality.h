#pragma once
// The quality page: edits a private copy of one device. Codec (or, for HD, resolution) buttons,
// frame size and quality sliders with their fields, the expected file size, the further frame
// rate and audio settings, and the logo switch. Every change goes at once into the copy's
// default preset. User-interface thread only.

#include "videomaker/Codecs.h"
#include "videomaker/PresetDatabase.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QToolButton;
class TVideoMakerHost;

// What a codec button stands for.
struct TCodecInfo {
    int FromFormat = -1; // position in the current container, or -1: the fields below
    std::string CodecName;
    std::string CodecTag;
    std::string CodecPreset;
    TOptionNormType NormType = ntAuto;
    TOptionTargetType TargetType = ttIgnore;
};

class TFrameQuality : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCodecButtons = 6;

    explicit TFrameQuality(TVideoMakerHost &Host, QWidget *Parent = nullptr);
    ~TFrameQuality() override;

    void FrameOnCreate();
    // Mode: 0 codec buttons, 1 resolution buttons (HD), 2 codec buttons for TV sets.
    void LoadPresets(const TDevicePresets *Device, TFrameSizePoint OriginalSize, int64_t Duration,
                     TDatabasePresets *Database, int Mode);
    void UpdateOtherParams();
    void SaveFromOtherParams();
    void UpdateQlvFormSize();
    TPreset *CurrentPreset() const { return EditDevice->CurrentPreset(); }
    void CodecButtonPressed(int Tag);

    QLabel *LabelHint = nullptr;
    QLabel *ImageDevice = nullptr;
    QToolButton *ButtonCodec[kCodecButtons] = {};
    QLabel *ImageArrow = nullptr;
    QWidget *PanelMain = nullptr;
    QLabel *LabelFrameSize = nullptr;
    QSlider *PosBarFrameSize = nullptr;
    QLineEdit *EditFrameSize = nullptr;
    QLabel *LabelQuality = nullptr;
    QSlider *PosBarBitrate = nullptr;
    QLineEdit *EditBitrate = nullptr;
    QLabel *LabelFileSize = nullptr;
    QLineEdit *EditFileSize = nullptr;
    QLabel *LabelMB = nullptr;
    QCheckBox *CheckBoxSmooth = nullptr;
    QPushButton *ButtonSettings = nullptr;
    QWidget *PanelOtherParams = nullptr;
    QLabel *LabelVideoFPS = nullptr;
    QComboBox *ComboBoxFPS = nullptr;
    QLabel *AudioCodecLabel = nullptr;
    QComboBox *ComboBoxAudio = nullptr;
    QLabel *LabelAudioMode = nullptr;
    QComboBox *ComboBoxModes = nullptr;
    QLabel *AudioSampleRateLabel1 = nullptr;
    QComboBox *ComboBoxSamples = nullptr;
    QLabel *AudioBitrateLabel1 = nullptr;
    QComboBox *ComboBoxBitrates = nullptr;
    QLabel *LabelOtherParams = nullptr;
    QCheckBox *CheckBoxWatermark = nullptr;
    QPushButton *ButtonWatermark = nullptr;

    TFormatManager Formats;
    int64_t FDuration = 0;
    int FVideoBitrate = 0; // kbit/s; 0 until the first bitrate computation
    int FAudioBitrate = 0;
    double FFrameRate = 25;
    double FCodecQualityIndex = 1;
    double FFrameSizeQualityIndex = 1;
    std::string FCodecVideo;
    TFrameSizePoint FOriginalSize;
    TFrameSizePoint FFrameSize;
    std::vector<TCodecInfo> FCodecs;
    std::vector<TFrameSizePoint> FFrameSizes;
    int EditQualityMode = 0;
    std::unique_ptr<TDevicePresets> EditDevice;
    std::unique_ptr<TDevicePresets> OriginalDevice;
    TDatabasePresets *DatabasePresets = nullptr;
    std::vector<std::string> HintsForButtons; // filled by the host before LoadPresets
    std::vector<std::string> CaptionsForButtons;
    int MaxCodecCount = 0;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    enum TBitrateSource { bsQuality, bsBitrateField, bsFileSizeField };

    void FillCodecButtons();
    void SelectCodecButton();
    void FillFrameSizes();
    void FrameSizeChanged(bool FromSlider);
    void BitrateChanged(TBitrateSource Source);
    void LoadBitrateFromPreset();
    void ShowSettings(bool Shown);
    void BoxChanged(QComboBox *Box);
    void FrameSizeEntered();
    void BitrateEdited();
    void WatermarkClicked(bool Checked);
    void WatermarkSettings();
    int Section() const;
    TMediaFormat *CurrentFormat() const;
    int CodecOfEntry(const TCodecInfo &Info) const;
    std::string EntryCaption(const TCodecInfo &Info) const;

    TVideoMakerHost &FHost;
    bool FLoadedOnce = false;
    int FShownButtons = 0;
};
