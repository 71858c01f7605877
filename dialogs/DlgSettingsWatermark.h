#pragma once
// The logo designer: pictures and texts placed on a canvas that shows a frame of the show, with
// the controls of the selected layer. Control changes reach the layer 400 ms after the last one,
// so typing or dragging a track bar repaints the layer once. User-interface thread only.

#include "layers/logo/LogoLayers.h"
#include "widgets/HintWindows.h"
#include "widgets/UserDialogs.h"
#include "widgets/ZelColorDialog.h"

#include <QDialog>
#include <QTimer>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QStackedWidget;
class QToolButton;
class QWidget;
class TFontsBox;
class TsWzSpinEdit;

// Shows a logo canvas scaled to fit, keeping its proportions, and turns mouse presses on the
// selection frame into moves and resizes of the selected layer.
class TLogoCanvasView : public QWidget {
    Q_OBJECT
public:
    explicit TLogoCanvasView(TLogoCanvas &canvas, QWidget *parent = nullptr);

    // The canvas point under a widget point and back.
    QPointF ToCanvas(QPointF point) const;
    QPointF FromCanvas(QPointF point) const;

    // The layer under the press (or nullptr); the release after a move or resize of the frame.
    std::function<void(TPositionedLayer *)> OnMouseDown;
    std::function<void()> OnFrameDragEnd;
    std::function<void(QKeyEvent *)> OnKeyDown;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRectF ImageRect() const;
    TWzRubberbandLayer *Frame() const;

    TLogoCanvas &mCanvas;
};

class TFormWatermarkSettings : public QDialog {
    Q_OBJECT
public:
    explicit TFormWatermarkSettings(QWidget *parent = nullptr);
    ~TFormWatermarkSettings() override;
    // Docked, Esc cancels the window that holds the designer instead of hiding the designer.
    void reject() override;

    TLogoCanvas Canvas; // the model behind Image32Watermark

    QLabel *LabelTitle = nullptr;
    TLogoCanvasView *Image32Watermark = nullptr;
    QPushButton *ButtonAddWatermark1 = nullptr, *ButtonAddWatermark2 = nullptr;
    QPushButton *ButtonDeleteWatermark = nullptr;
    QStackedWidget *PageControlWatermark = nullptr;
    QWidget *PageWMEmpty = nullptr, *PageWMImage = nullptr, *PageWMText = nullptr;
    QSlider *TrackBarImageAlpha = nullptr, *TrackBarImageAngle = nullptr;
    TsWzSpinEdit *EditImageAlpha = nullptr, *EditImageAngle = nullptr;
    QCheckBox *CheckBoxImageShadow = nullptr, *CheckBoxImageProp = nullptr;
    QSlider *TrackBarTextAlpha = nullptr;
    TsWzSpinEdit *EditTextAlpha = nullptr, *EditTextFontSize = nullptr;
    QCheckBox *CheckBoxTextShadow = nullptr;
    QToolButton *ButtonTextBold = nullptr, *ButtonTextItalic = nullptr;
    TFontsBox *FontsBoxText = nullptr;
    QPushButton *ButtonTextColor = nullptr;
    QLineEdit *EditText = nullptr;
    QWidget *PanelBottom = nullptr;
    QPushButton *ButtonSave = nullptr, *ButtonCancel = nullptr;
    QTimer TimerUpdateLayers;
    int TimerTag = 0;            // 1 picture controls, 2 text controls, 3 text size
    TColor TextColor = 0xFFFFFF; // the colour shown on ButtonTextColor

    TPositionedLayer *FSelection = nullptr;
    TWzRubberbandLayer *FRBLayer = nullptr;
    bool UpdatingText = false, UpdatingImage = false;
    // Where the designer asks the user (a picture to add, a text colour, whether to clear all):
    // the host's dialogs; none until docked or prepared, and then those ask nothing.
    TUserDialogs *Dialogs = nullptr;

    void DockToForm(QWidget *parent, TUserDialogs *dialogs);
    // As a window of its own, with margins and the save and cancel buttons, for its host to ask
    // through Dialogs.
    void PrepareAsDialog(TUserDialogs &dialogs);
    // An empty canvas takes the player's current frame: its size and its picture.
    void FillWatermarkBackground(const TBitmap32 &frame);
    // Sizes an empty canvas and fills it with opaque black.
    void FillWatermarkBackground(int width, int height);
    void ClearAll();
    void UpdateSelection();
    void SelectLayer(TPositionedLayer *layer, bool updateComponents);
    void TextLayerToComponents();
    void ComponentsToTextLayer(bool changeFontHeight);
    void ImageLayerToComponents();
    void ComponentsToImageLayer();
    void UpdateControls();

    void AddLogoClick();
    void AddTextClick();
    void DeleteLayerClick();
    void TextColorClick();

private:
    void BuildControls();
    void RestartTimer(int tag);
    void TimerUpdateLayersTimer();
    void CanvasMouseDown(TPositionedLayer *layer);
    void CanvasFrameDragEnd();
    TImageLayer *SelectedImage() const;
    TTextLayer *SelectedText() const;
};

// The one-time notice after the first stored logo.
class TFormFirstWatermark : public THintForm {
    Q_OBJECT
public:
    explicit TFormFirstWatermark(QWidget *parent = nullptr);
};

// Asks TFormFirstWatermark through Dialogs once across runs ("ShowFirstWatermark" in the
// settings); true when nothing was shown or the notice was closed with its button.
bool ShowFirstWatermarkNotice(TUserDialogs &Dialogs);
