#pragma once
// The small modal dialogs of the project commands: the show's proportions, how photos are placed
// on new slides, and the one-time hint before the first save that a project is not a video.
//
// Threads: user-interface thread.

#include <QDialog>

#include <optional>

#include "project/LayerRoutines.h"

class TUserDialogs;
class QCheckBox;
class QCommandLinkButton;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// "Слайд-шоу": 16:9 or 4:3, exactly one pressed.
class TFormRatio : public QDialog {
    Q_OBJECT
public:
    explicit TFormRatio(QWidget *Owner = nullptr);
    // Asked through the user's dialogs: on OK, whether 16:9 was chosen.
    using Answer = std::optional<bool>;
    Answer TakeAnswer(int Result) const;

    QGroupBox *GroupBox;
    QCommandLinkButton *ButtonRatio1; // 16:9, pressed at first
    QCommandLinkButton *ButtonRatio2; // 4:3
    QPushButton *ButtonSave;
    QPushButton *ButtonCancel;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void press(QCommandLinkButton *Button);
    // The ratio pictures in the buttons' text colour, so that they read in either look.
    void drawRatioPictures();
};

// "Настройка положения": the placing mode of new photos, optionally for all slides.
class TFormFitSettings : public QDialog {
    Q_OBJECT
public:
    TFormFitSettings(TFitPhotosMode Mode, QWidget *Owner = nullptr);
    // The mode after OK; the one given before otherwise.
    TFitPhotosMode FitPhotosMode() const { return FMode; }
    // Asked through the user's dialogs: on OK, the mode and whether all slides take it.
    struct TChoice {
        TFitPhotosMode Mode;
        bool AllSlides = false;
    };
    using Answer = std::optional<TChoice>;
    Answer TakeAnswer(int Result) const;

    QGroupBox *GroupBoxClient;
    QRadioButton *RadioButtonMode1, *RadioButtonMode2, *RadioButtonMode3;
    QLabel *ImageMode1, *ImageMode2, *ImageMode3; // a click selects the mode of its number
    QCheckBox *CheckBoxAllSlides;
    QPushButton *ButtonOK;
    QPushButton *ButtonCancel;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void acceptMode();
    TFitPhotosMode FMode;
};

// "Сохранение проекта": what saving a project means.
class TFormFirstSave : public QDialog {
    Q_OBJECT
public:
    explicit TFormFirstSave(QWidget *Owner = nullptr);

    QLabel *LabelTitle, *LabelInfo1, *LabelInfo2, *LabelInfo3, *ImageInfo;
    QPushButton *ButtonBuy;
    QPushButton *ButtonCancel;
};

// Shows the first-save hint once per user: true (save on) when it was shown before, when the
// settings cannot be opened, or when the user chose "Сохранить проект"; false after Cancel.
// The hint runs through Dialogs.
bool ShowFirstSaveHint(TUserDialogs &Dialogs, QWidget *Owner = nullptr);
