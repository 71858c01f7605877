#pragma once
// "Настройки проекта": the defaults of the open project (slide and transition times, proportions,
// slide background, second key frame, easing, texture quality, logo, transition background),
// edited on copies and applied to the show by "Сохранить" in one undo step.
// User-interface thread only; the show's layers change under the show lock.

#include <QDialog>
#include <QSize>

#include <functional>

#include "editor/settings/BackgroundEditor.h"
#include "layers/BackgroundData.h"

class QCheckBox;
class QComboBox;
class QFileDialog;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class TFormWatermarkSettings;
class TSlideContainer;
class TSlideShowSettings;

// What the dialog reads and changes of the editor. Settings and Show are required; a missing
// callback does nothing.
struct TProjectSettingsHost {
    TSlideShowSettings *Settings = nullptr;
    TSlideContainer *Show = nullptr;
    // One standard whole-show undo record, and the history lock around the change.
    std::function<void()> AddUndoRecord, LockHistory, UnlockHistory;
    // The question after new times: 6 all slides, 7 only new ones, 2 closed.
    std::function<int()> AskSlideTime;
    // Slides on the strip; the show's count when not given.
    std::function<int()> StripSlideCount;
    std::function<void(int width, int height)> SetStripRatio;
    // Around background changes: the player lets go of the selected and next slides.
    std::function<void()> ReleasePlayerReferences, RetakePlayerReferences;
    // The story board's times, the renderer's timing and the player's fit.
    std::function<void()> UpdateTime;
    std::function<void()> UpdateProportions;
    std::function<void()> SetModified;
    // Rebuilds the previews of modified slides, with a progress window when asked.
    std::function<void(bool withProgress)> UpdatePreviewSlides;
    // Repaints the strip and selects its selected cell again.
    std::function<void()> RefreshStrip;
    // The one-time notice after the first stored logo.
    std::function<void()> ShowFirstWatermark;
    // The logo canvas size (the player's frame); 640 x 360 when not given.
    std::function<QSize()> PreviewFrameSize;
    QFileDialog *OpenPictureDialog = nullptr;
    // Empty members take the dialog's own colour dialog and galleries.
    TBackgroundPickers Pickers;
};

class TFormSettings : public QDialog {
    Q_OBJECT
public:
    explicit TFormSettings(TProjectSettingsHost Host, QWidget *parent = nullptr);
    ~TFormSettings() override;

    QToolButton *ButtonPage[3];
    QStackedWidget *PageControl;
    QWidget *PageSettings1, *PageSettings2, *PageSettings3;
    QLineEdit *EditTimeLength, *EditAnimationLength;
    QToolButton *ButtonRatio1, *ButtonRatio2;
    TBackgroundEditor *Background, *BackgroundTrans;
    QSpinBox *EditTimeKeyFrame;
    QComboBox *ComboBoxQuality, *ComboBoxAnimation;
    QCheckBox *CheckBoxTransBackground;
    TFormWatermarkSettings *Watermark;
    QPushButton *ButtonDefault, *ButtonSave, *ButtonCancel;
    TZelColorDialog ColorDialog;
    bool UpdatingComponents = false;

    void ShowPage(int index);
    void SettingsToComponents();
    // Applies the dialog to the project; false when the slide-time question was closed and
    // nothing was applied.
    bool ComponentsToSettings();
    void EditTimeLengthExit();
    void EditAnimationLengthExit();
    void RatioClick(int which); // 0 "16:9", 1 "4:3"
    void DefaultClick();
    void SaveClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildPage1();
    void BuildPage2();
    void BuildPage3();
    TBackgroundPickers OwnPickers();
    void SetTimes(double slide, double transition);
    double FieldTime(QLineEdit *edit, double fallback) const;
    int ApplySlideTimes(double slide, double transition);
    int ApplyProportions();
    int ApplyBackground();
    void ApplyEasing();

    TProjectSettingsHost FHost;
};
