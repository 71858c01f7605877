#pragma once
// The page "Видео" of the slide editor for clip layers: which part of the clip plays (cut in the
// clip dialog), when it starts within the slide, repeat and sound, plus the reflection, group,
// glow, mask and placement controls of the photo page.
//
// Threads: user-interface thread only.

#include "slideeditor/PropertyPages.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TFormEditor;
class TLayerMaskControls;
class TPageEditing;
class TReflectionControls;

class TPageVideo : public QWidget, public TPropertyPage {
    Q_OBJECT
public:
    static constexpr int UpdateIntervalMs = 400;

    explicit TPageVideo(TFormEditor &Editor);

    void SelectionChanged(TLayer *Layer) override;
    void VideoToComponents();
    void ComponentsToVideo();
    void ComboBoxVideoStartChange();
    // "Обрезать видео"; false when nothing changed.
    bool ButtonCutVideoClick();

    TPageEditing *Editing = nullptr; // TimerUpdateVideo and UpdatingVideo
    QLabel *Image32Video = nullptr, *LabelVideoFilename = nullptr, *LabelVideoDuration = nullptr;
    QComboBox *ComboBoxVideoStart = nullptr, *ComboBoxVideoGroup = nullptr;
    QWidget *PanelVideoStartTime = nullptr;
    QLineEdit *EditVideoStart = nullptr;
    QCheckBox *CheckBoxVideoRepeat = nullptr, *CheckBoxVideoMute = nullptr;
    QPushButton *ButtonCutVideo = nullptr;
    TReflectionControls *Reflection = nullptr;
    TLayerMaskControls *Mask = nullptr;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void changed();

    TFormEditor &mEditor;
};
