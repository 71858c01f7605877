#pragma once
// "Настройки проекта": the defaults of the open project (slide and transition times, proportions,
// slide background, second key frame, easing, texture quality, logo, transition background),
// edited on copies and applied to the show by "Сохранить" in one undo step.
// User-interface thread only; the show's layers change under the show lock.

#include <QDialog>
#include <QSize>

#include "editor/settings/BackgroundEditor.h"
#include "layers/BackgroundData.h"
#include "platform/bitmap32/Bitmap32.h"
#include "widgets/UserDialogs.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class TFormWatermarkSettings;
class TSlideContainer;
class TSlideShowSettings;

// What the dialog reads and changes of the editor, and where its background controls get
// colours, textures and pictures from.
class TProjectSettingsHost : public TBackgroundPickers {
public:
    virtual TSlideShowSettings *Settings() = 0;
    virtual TSlideContainer *Show() = 0;
    // One standard whole-show undo record, and the history lock around the change.
    virtual void AddUndoRecord() = 0;
    virtual void LockHistory() = 0;
    virtual void UnlockHistory() = 0;
    // The question after new times: 6 all slides, 7 only new ones, 2 closed.
    virtual int AskSlideTime() = 0;
    virtual int StripSlideCount() = 0; // slides on the strip
    virtual void SetStripRatio(int width, int height) = 0;
    // Around background changes: the player lets go of the selected and next slides.
    virtual void ReleasePlayerReferences() = 0;
    virtual void RetakePlayerReferences() = 0;
    // The story board's times, the renderer's timing and the player's fit.
    virtual void UpdateTime() = 0;
    virtual void UpdateProportions() = 0;
    virtual void SetModified() = 0;
    // Rebuilds the previews of modified slides, with a progress window when asked.
    virtual void UpdatePreviewSlides(bool withProgress) = 0;
    // Repaints the strip and selects its selected cell again.
    virtual void RefreshStrip() = 0;
    // The one-time notice after the first stored logo.
    virtual void ShowFirstWatermark() = 0;
    // The player's current frame, the logo canvas's background; empty when the player gives
    // none, and the canvas is then black at PreviewFrameSize.
    virtual TBitmap32 PreviewFrame() = 0;
    virtual QSize PreviewFrameSize() = 0;
    // Where the logo designer asks for its pictures.
    virtual TUserDialogs &LogoPictureDialogs() = 0;
};

class TFormSettings : public QDialog {
    Q_OBJECT
public:
    explicit TFormSettings(TProjectSettingsHost &Host, QWidget *parent = nullptr);
    // Asked through the user's dialogs, the window answers its result code.
    using Answer = int;
    int TakeAnswer(int Result) const { return Result; }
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
    void SetTimes(double slide, double transition);
    double FieldTime(QLineEdit *edit, double fallback) const;
    int ApplySlideTimes(double slide, double transition);
    int ApplyProportions();
    int ApplyBackground();
    void ApplyEasing();

    TProjectSettingsHost &FHost;
};
