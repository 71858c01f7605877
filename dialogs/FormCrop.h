#pragma once
// The two crop dialogs: TFormCropPhoto marks the part of a photo to show (a rubber-band frame,
// optionally of a fixed proportion, with the outside shaded); TFormCropBitmap32 picks a square
// preview area from a rendered frame. Both draw a logo canvas (the picture, the shade, the
// rubber band) scaled into a picture view. User-interface thread only.

#include "engine/base/FloatRect.h"
#include "platform/bitmap32/Bitmap32.h"
#include "layers/logo/LogoLayers.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// The frame of proportion item 2..6 (1:1, 4:3, 16:9, 3:4, 9:16): the largest rectangle of that
// aspect centred in the picture less 4 % of its sides all round. Other items give nothing.
bool ProportionFrame(int itemIndex, float pictureWidth, float pictureHeight, TFloatRect &frame);

// Keeps a frame being dragged inside the picture: a moved frame is pushed back with its size; a
// resized one has the edges that cross the border clamped, and with KeepProportions the
// dependent side follows from Old's aspect, so the proportion stays exact for every handle.
TFloatRect ConstrainCropFrame(const TFloatRect &Proposed, const TFloatRect &Old,
                              TWzRubberbandLayer::THandle Handle, bool KeepProportions,
                              float PictureWidth, float PictureHeight);

// The shade over a picture: opaque black drawn at alpha 80, with the frame (edges rounded)
// cleared when it lies wholly inside the picture.
TBitmap32 MakeCropShade(int Width, int Height, const TFloatRect &Frame);

// The square frames of the preview picker: a third of the width at the top left, or centred on
// Location (fractions) with a side 1.1 times its larger side in pixels.
TFloatRect PreviewFrame(int Width, int Height);
TFloatRect PreviewFrame(int Width, int Height, const TFloatRect &Location);

// A logo canvas drawn scaled to fit (with Margin pixels to spare) and centred, whose rubber band
// follows the mouse.
class TCropImageView : public QWidget {
    Q_OBJECT
public:
    explicit TCropImageView(QWidget *parent = nullptr);
    TLogoCanvas Canvas;
    TWzRubberbandLayer *RubberBand = nullptr; // owned by Canvas
    int Margin = 16;
    // Called after every drag step with the proposed frame, the frame before it and the handle.
    std::function<TFloatRect(const TFloatRect &, const TFloatRect &, TWzRubberbandLayer::THandle)>
        OnResizing;
    std::function<void()> OnMouseUp;

    double Scale() const;
    // Canvas pixels to widget pixels and back.
    QPointF ToWidget(QPointF canvasPoint) const;
    QPointF ToCanvas(QPointF widgetPoint) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TFloatRect FOld;
    TWzRubberbandLayer::THandle FHandle = TWzRubberbandLayer::hNone;
};

class TFormCropPhoto : public QDialog {
    Q_OBJECT
public:
    explicit TFormCropPhoto(QWidget *parent = nullptr);
    ~TFormCropPhoto() override;

    TCropImageView *ImageView = nullptr;
    TWzRubberbandLayer *RBLayer = nullptr;
    TWzBitmapLayer *BlackLayer = nullptr;
    // The result: the frame in fractions of the picture (left, top, right, bottom).
    TFloatRect ALayerLocation{0, 0, 1, 1};
    QComboBox *ComboBoxProportions = nullptr;
    QCheckBox *CheckBoxAutoCrop = nullptr; // read and written by the caller only
    QPushButton *ButtonApply = nullptr;
    QPushButton *ButtonCancel = nullptr;
    QWidget *PanelHint = nullptr;
    QPushButton *ButtonVideo = nullptr;
    QPushButton *ButtonHintClose = nullptr;

    // Shows the picture (limited to the view's size, turned by 90, 180 or 270) with the frame at
    // CropRect. A picture that cannot be read leaves the view empty and "Применить" disabled.
    void LoadBitmap(const std::string &FileName, const TFloatRect &CropRect, int RotateAngle);
    // The cropped picture no larger than MaxSize x MaxSize; null on failure.
    std::unique_ptr<TBitmap32> GetCropIEBitmap(int MaxSize) const;
    // The picture as shown.
    const TBitmap32 &Picture() const { return ImageView->Canvas.Bitmap; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void ApplyProportion(bool placeFrame);
    void UpdateShade();
    void ApplyClick();
};

class TFormCropBitmap32 : public QDialog {
    Q_OBJECT
public:
    explicit TFormCropBitmap32(QWidget *parent = nullptr);

    TCropImageView *ImageView = nullptr;
    TWzRubberbandLayer *RubLayer = nullptr; // nullptr until a picture is set
    QPushButton *ButtonSelect = nullptr;
    QPushButton *ButtonCancel = nullptr;

    void SetBitmap32(const TBitmap32 *Bitmap32);
    void SetBitmap32(const TBitmap32 *Bitmap32, const TFloatRect &Location);
    // The framed area; nothing without a destination, a frame or a picture.
    void GetCropBitmap32(TBitmap32 *DstBitmap32) const;

private:
    bool SetPicture(const TBitmap32 *Bitmap32);
    void PlaceFrame(const TFloatRect &frame);
};
