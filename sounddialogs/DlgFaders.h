#pragma once
// The "Громкость и эффекты" dialog: the volume and the fade lengths of the music and voice
// lanes. The caller loads it from the track lists and stores it back on OK.
//
// Threads: the user-interface thread.

#include <QDialog>

class QCheckBox;
class QLabel;
class QSlider;
class TTrackList;
class TsWzDecimalSpinEdit;

class TFormFaders : public QDialog {
    Q_OBJECT
public:
    explicit TFormFaders(QWidget *parent = nullptr);

    // Volumes in percent, fades in seconds with decimals.
    void Load(const TTrackList &Music, const TTrackList &Records);
    void Store(TTrackList &Music, TTrackList &Records) const;

    QSlider *TrackBarVolumeMusic, *TrackBarVolumeRecords;
    QLabel *LabelVolumeMusic2, *LabelVolumeRecords2;
    TsWzDecimalSpinEdit *EditFaderIn1, *EditFaderOut1, *EditFaderIn2, *EditFaderOut2;
    QCheckBox *CheckBoxEnabled1, *CheckBoxEnabled2;
    class QPushButton *ButtonSave, *ButtonCancel;
};
