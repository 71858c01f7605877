#pragma once
// The menu options dialog of the DVD menu editor: how long the menu is shown, and the frame
// around the preview picture (on or off, colour, width). The menu changes only on OK. The colour
// picker's custom colours are read from the settings value "Colors" when the dialog is made and
// written back when it goes. User-interface thread only.

#include "widgets/ZelColorDialog.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QSlider;
class QSpinBox;
class TActionsDVD;

// A rectangle of one colour; a press on it with any button signals Pressed.
class TColorShape : public QWidget {
    Q_OBJECT
public:
    explicit TColorShape(QWidget *parent = nullptr);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);

Q_SIGNALS:
    void Pressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    TColor FColor = 0xFFFFFF;
};

class TFormDVDOptions : public QDialog {
    Q_OBJECT
public:
    TFormDVDOptions(TActionsDVD &dvd, QWidget *parent = nullptr);
    ~TFormDVDOptions() override;

    QSpinBox *EditDuration = nullptr; // seconds
    QCheckBox *CheckBoxBorder = nullptr;
    TColorShape *ShapeBorderColor = nullptr;
    QPushButton *ButtonColor = nullptr;
    QSlider *TrackBarBorder = nullptr; // twice the frame width in pixels
    QPushButton *ButtonOK = nullptr, *ButtonCancel = nullptr;
    TZelColorDialog ColorDialog;

    void ButtonColorClick();
    void ButtonOKClick();

private:
    TActionsDVD &FDvd;
};
