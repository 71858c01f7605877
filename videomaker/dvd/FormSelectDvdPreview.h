#pragma once
// The picture-choice dialog of the DVD menu editor: steps through the show's slides, one
// rendered frame each, or opens a picture file; OK makes the shown picture the menu's preview.
// The choice (slide or file) is kept by the DVD actions the dialog is given, so the next opening
// shows it again.
// User-interface thread only.

#include "layers/logo/LogoLayers.h"

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TActionsDVD;
class TLogoCanvasView;

class TFormSelectDvdPreview : public QDialog {
    Q_OBJECT
public:
    TFormSelectDvdPreview(TActionsDVD &dvd, QWidget *parent = nullptr);

    QPushButton *ButtonOpen = nullptr, *ButtonPrev = nullptr, *BUttonNext = nullptr;
    TLogoCanvas Picture; // what Image32 shows
    TLogoCanvasView *Image32 = nullptr;
    QWidget *PanelSelectSlide = nullptr;
    QLabel *LabelSlide = nullptr, *LabelSlideCount = nullptr, *LabelImageFile = nullptr;
    QLineEdit *EditSlideNumber = nullptr;
    QPushButton *ButtonOK = nullptr, *ButtonCancel = nullptr;

    void UpdateButtons();
    void LoadSlide();
    void ButtonOpenClick();
    void ButtonPrevClick();
    void BUttonNextClick();
    // Enter in the slide number: that slide, kept within the show.
    void EditSlideNumberEnter();
    void ButtonOKClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TActionsDVD &FDvd;
};

// "Все изображения" with the picture patterns of the open dialog, in the "name|pattern" form.
extern const char *const DvdPictureFilter;
