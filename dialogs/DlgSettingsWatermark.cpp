/*
 * Edits picture and text layers laid over a canvas: a view draws the canvas scaled to fit and
 * turns mouse points into canvas coordinates, while the dialog shows the selected layer's
 * properties on a page of its own. Selecting a layer fills the controls under an updating flag;
 * user changes travel back through a 400 ms timer whose tag says which controls changed. The
 * selection is a layer plus a rubber-band frame, which is itself a canvas layer and is rebuilt
 * after each applied change. Drop the selection before deleting its layer, since both are held as
 * plain pointers. A one-time notice closes the code.
 */
#include "dialogs/DlgSettingsWatermark.h"

#include "core/QtText.h"
#include "core/ZelFormUtils.h"
#include "core/ZelLocalization.h"
#include "engine/base/Numbers.h"
#include "layers/PictureRoutines.h"
#include "platform/settings/SettingsKey.h"
#include "widgets/ColorGlyph.h"
#include "widgets/FontsBox.h"
#include "widgets/WzSpinEdit.h"
#include "widgets/ZelMessageDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace ZelLocalization;

namespace {

// The pictures a logo may be made of.
const std::string LogoPictureFilter =
    "Все изображения|*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.tif;*.tiff;*.webp";

// A picture layer's proportions: the picture as loaded, or its bitmap before that.
void PictureSize(const TImageLayer &layer, int &w, int &h) {
    // Both sizes may still come out as 0 when neither bitmap holds a picture, so callers test w
    // and h before they compute a rectangle from them.
    w = layer.SourceBitmap.Width(), h = layer.SourceBitmap.Height();
    if (w <= 0 || h <= 0)
        w = layer.Bitmap.Width(), h = layer.Bitmap.Height();
}

TColor32 ToColor32(TColor c) { return Color32(RedOf(c), GreenOf(c), BlueOf(c)); }
// Green is bits 8 to 15 and blue the lowest byte; alpha is dropped, so a colour that passes
// through the dialog carries no transparency of its own.
TColor ToColor(TColor32 c) {
    return RGBColor(RedComponent(c), int((c >> 8) & 0xFF), int(c & 0xFF));
}

} // namespace

// ---- TLogoCanvasView

TLogoCanvasView::TLogoCanvasView(TLogoCanvas &canvas, QWidget *parent)
    : QWidget(parent), mCanvas(canvas) {
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(320, 180);
    // Without tracking, move events arrive only while a button is held, which is all that dragging
    // the frame needs.
    setMouseTracking(false);
}

// The largest centred rectangle with the canvas's proportions. A 1920x1440 canvas in a 640x360
// view gives scale min(0.333, 0.25) = 0.25, so 480x360 with 80 pixels left free on either side. An
// empty canvas yields the whole view, which keeps the divisions in the mapping methods meaningful.
QRectF TLogoCanvasView::ImageRect() const {
    const int w = mCanvas.Bitmap.Width(), h = mCanvas.Bitmap.Height();
    if (w <= 0 || h <= 0)
        return QRectF(rect());
    const double scale = std::min(width() / double(w), height() / double(h));
    const double sw = w * scale, sh = h * scale;
    return {(width() - sw) / 2, (height() - sh) / 2, sw, sh};
}

// Takes off the free margin, then scales up: in the 640x360 example the view's centre (320, 180)
// becomes (240 * 1920 / 480, 180 * 1440 / 360) = (960, 720). Points in the margin are not clamped
// and land outside the canvas, below 0 or beyond its size.
QPointF TLogoCanvasView::ToCanvas(QPointF point) const {
    const QRectF r = ImageRect();
    const double w = std::max(1, mCanvas.Bitmap.Width()), h = std::max(1, mCanvas.Bitmap.Height());
    return {(point.x() - r.left()) * w / r.width(), (point.y() - r.top()) * h / r.height()};
}

// The inverse of ToCanvas, built on the same rectangle; a change to the mapping has to be made in
// both.
QPointF TLogoCanvasView::FromCanvas(QPointF point) const {
    const QRectF r = ImageRect();
    const double w = std::max(1, mCanvas.Bitmap.Width()), h = std::max(1, mCanvas.Bitmap.Height());
    return {r.left() + point.x() * r.width() / w, r.top() + point.y() * r.height() / h};
}

// The frame is looked up anew for each event instead of being remembered, because the dialog
// deletes and recreates it whenever the selection is refreshed. The first match is enough:
// SelectLayer removes the old frame before it adds another.
TWzRubberbandLayer *TLogoCanvasView::Frame() const {
    for (const auto &layer : mCanvas.Layers())
        if (auto *frame = dynamic_cast<TWzRubberbandLayer *>(layer.get()))
            return frame;
    return nullptr;
}

void TLogoCanvasView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    // The canvas has no size until FillWatermarkBackground is called; until then only the window
    // colour is painted.
    if (mCanvas.Bitmap.Empty())
        return;
    const TBitmap32 picture = mCanvas.Render();
    painter.setRenderHint(QPainter::SmoothPixmapTransform); // the linear resampler
    painter.drawImage(ImageRect(), picture.ConstView());
}

void TLogoCanvasView::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF p = ToCanvas(event->position());
    // The callback may change the selection and with it delete the current frame, so Frame() must
    // be called after it, not before.
    if (OnMouseDown)
        OnMouseDown(mCanvas.LayerAt(p.x(), p.y()));
    // A press on the (possibly new) frame starts a move or resize at once.
    if (TWzRubberbandLayer *frame = Frame()) {
        // The grip is 4 view pixels expressed in canvas units, so handles are equally easy to hit
        // at any zoom: 4 * 1920 / 480 = 16 canvas pixels in the example above.
        const double grip = 4 * std::max(1, mCanvas.Bitmap.Width()) / ImageRect().width();
        const auto handle = frame->HandleAt(p.x(), p.y(), grip);
        if (handle != TWzRubberbandLayer::hNone)
            frame->BeginDrag(handle, p.x(), p.y());
    }
    update();
}

void TLogoCanvasView::mouseMoveEvent(QMouseEvent *event) {
    TWzRubberbandLayer *frame = Frame();
    if (!frame || !frame->Draging())
        return;
    const QPointF p = ToCanvas(event->position());
    frame->DragTo(p.x(), p.y());
    update();
}

void TLogoCanvasView::mouseReleaseEvent(QMouseEvent *event) {
    TWzRubberbandLayer *frame = Frame();
    if (event->button() != Qt::LeftButton || !frame || !frame->Draging())
        return;
    // The drag is ended before the callback, which rebuilds the selection and so deletes this very
    // frame; the pointer must not be used after OnFrameDragEnd.
    frame->EndDrag();
    if (OnFrameDragEnd)
        OnFrameDragEnd();
    update();
}

void TLogoCanvasView::keyPressEvent(QKeyEvent *event) {
    if (OnKeyDown)
        OnKeyDown(event);
    // The base handler ignores the key, so it goes on to the parent and the dialog still gets keys
    // such as Esc while the canvas has the focus.
    QWidget::keyPressEvent(event);
}

// ---- TFormWatermarkSettings

TFormWatermarkSettings::TFormWatermarkSettings(QWidget *parent) : QDialog(parent) {
    setWindowTitle(ToQ(sWatermark_Caption));
    // The controls must exist before the fonts are loaded and before UpdateControls picks a page.
    BuildControls();
    FontsBoxText->UpdateFonts();
    TimerUpdateLayers.setInterval(400);
    // The timer repeats by itself, but its handler stops it first, so each restart leads to a
    // single application of the changes.
    TimerUpdateLayers.setSingleShot(false);
    connect(&TimerUpdateLayers, &QTimer::timeout, this, [this] { TimerUpdateLayersTimer(); });
    PageControlWatermark->setCurrentWidget(PageWMEmpty);
    UpdateControls();
    // A fixed height, scaled with the screen's resolution (128 pixels at 96 dpi, 192 at 144),
    // keeps the canvas from being resized when the selection switches pages.
    PageControlWatermark->setFixedHeight(Round(128.0 * logicalDpiY() / 96));
}

TFormWatermarkSettings::~TFormWatermarkSettings() {
    TimerUpdateLayers.stop();
    FSelection = nullptr;
    FRBLayer = nullptr;
}

void TFormWatermarkSettings::BuildControls() {
    auto *column = new QVBoxLayout(this);
    LabelTitle = new QLabel(ToQ(sWatermark_Title), this);
    column->addWidget(LabelTitle);
    Image32Watermark = new TLogoCanvasView(Canvas, this);
    Image32Watermark->OnMouseDown = [this](TPositionedLayer *layer) { CanvasMouseDown(layer); };
    Image32Watermark->OnFrameDragEnd = [this] { CanvasFrameDragEnd(); };
    // The Delete key goes through the button, so it follows the button's enabled state and runs
    // the same handler. The button is created further down, which is fine because the lambda reads
    // the member only when a key arrives.
    Image32Watermark->OnKeyDown = [this](QKeyEvent *event) {
        if (event->key() == Qt::Key_Delete && ButtonDeleteWatermark->isEnabled())
            ButtonDeleteWatermark->click();
    };
    column->addWidget(Image32Watermark, 1);

    auto *buttons = new QHBoxLayout;
    ButtonAddWatermark1 = new QPushButton(ToQ(sWatermark_AddLogo), this);
    ButtonAddWatermark2 = new QPushButton(ToQ(sWatermark_AddText), this);
    ButtonDeleteWatermark = new QPushButton(ToQ(sWatermark_DeleteLayer), this);
    connect(ButtonAddWatermark1, &QPushButton::clicked, this, [this] { AddLogoClick(); });
    connect(ButtonAddWatermark2, &QPushButton::clicked, this, [this] { AddTextClick(); });
    connect(ButtonDeleteWatermark, &QPushButton::clicked, this, [this] { DeleteLayerClick(); });
    buttons->addWidget(ButtonAddWatermark1);
    buttons->addWidget(ButtonAddWatermark2);
    buttons->addWidget(ButtonDeleteWatermark);
    buttons->addStretch();
    column->addLayout(buttons);

    PageControlWatermark = new QStackedWidget(this);
    PageWMEmpty = new QWidget;
    auto *emptyColumn = new QVBoxLayout(PageWMEmpty);
    emptyColumn->addWidget(new QLabel(ToQ(sWatermark_Empty)), 0, Qt::AlignCenter);

    auto makeTrack = [](int min, int max) {
        auto *track = new QSlider(Qt::Horizontal);
        track->setRange(min, max);
        return track;
    };
    auto makeEdit = [](int min, int max, std::string_view suffix) {
        auto *edit = new TsWzSpinEdit;
        edit->SetMinValue(min);
        edit->SetMaxValue(max);
        edit->SetAddChar(ToQ(suffix));
        edit->setFixedWidth(80);
        return edit;
    };
    // A track bar only copies its position into its edit; the edit starts the timer.
    auto couple = [this](QSlider *track, TsWzSpinEdit *edit, int tag, const bool &updating) {
        // The coupling is one way: text typed into the edit does not move the track bar. An edit
        // already showing the value is left alone, yet an empty one is filled even if its Value()
        // happens to equal the new position.
        connect(track, &QSlider::valueChanged, this, [edit, track](int value) {
            if (edit->Value() != value || edit->TextTrim().isEmpty())
                edit->SetValue(value);
            (void)track;
        });
        // The flag is captured by reference and bound to the dialog's member, so the handler sees
        // its state at the moment of the change. With a copy, filling the controls from a layer
        // would start the timer.
        connect(edit, &QLineEdit::textChanged, this, [this, tag, &updating] {
            if (!updating)
                RestartTimer(tag);
        });
    };

    PageWMImage = new QWidget;
    auto *imageGrid = new QGridLayout(PageWMImage);
    TrackBarImageAlpha = makeTrack(0, 100);
    EditImageAlpha = makeEdit(0, 100, "%");
    TrackBarImageAngle = makeTrack(-180, 180);
    EditImageAngle = makeEdit(-180, 180, "°");
    CheckBoxImageShadow = new QCheckBox(ToQ(sWatermark_Shadow));
    CheckBoxImageProp = new QCheckBox(ToQ(sWatermark_Proportions));
    imageGrid->addWidget(new QLabel(ToQ(sWatermark_Opacity)), 0, 0);
    imageGrid->addWidget(TrackBarImageAlpha, 0, 1);
    imageGrid->addWidget(EditImageAlpha, 0, 2);
    imageGrid->addWidget(new QLabel(ToQ(sWatermark_Angle)), 1, 0);
    imageGrid->addWidget(TrackBarImageAngle, 1, 1);
    imageGrid->addWidget(EditImageAngle, 1, 2);
    imageGrid->addWidget(CheckBoxImageShadow, 2, 0, 1, 2);
    imageGrid->addWidget(CheckBoxImageProp, 3, 0, 1, 2);
    couple(TrackBarImageAlpha, EditImageAlpha, 1, UpdatingImage);
    couple(TrackBarImageAngle, EditImageAngle, 1, UpdatingImage);
    // The clicked signal comes from the user's click and not from setChecked, unlike the edits'
    // textChanged, which also fires when code sets the text.
    for (QCheckBox *box : {CheckBoxImageShadow, CheckBoxImageProp})
        connect(box, &QCheckBox::clicked, this, [this] {
            if (!UpdatingImage)
                RestartTimer(1);
        });

    PageWMText = new QWidget;
    auto *textGrid = new QGridLayout(PageWMText);
    TrackBarTextAlpha = makeTrack(0, 100);
    EditTextAlpha = makeEdit(0, 100, "%");
    CheckBoxTextShadow = new QCheckBox(ToQ(sWatermark_Shadow));
    ButtonTextBold = new QToolButton;
    ButtonTextBold->setText(ToQ(sWatermark_Bold));
    ButtonTextBold->setCheckable(true);
    ButtonTextItalic = new QToolButton;
    ButtonTextItalic->setText(ToQ(sWatermark_Italic));
    ButtonTextItalic->setCheckable(true);
    FontsBoxText = new TFontsBox;
    EditTextFontSize = makeEdit(1, 1000, "%");
    // Set before textChanged is connected below, so this starting value starts no timer.
    EditTextFontSize->SetValue(100);
    ButtonTextColor = new QPushButton(ToQ(sWatermark_ChooseColor));
    connect(ButtonTextColor, &QPushButton::clicked, this, [this] { TextColorClick(); });
    EditText = new QLineEdit;
    textGrid->addWidget(new QLabel(ToQ(sWatermark_Opacity)), 0, 0);
    textGrid->addWidget(TrackBarTextAlpha, 0, 1, 1, 3);
    textGrid->addWidget(EditTextAlpha, 0, 4);
    textGrid->addWidget(CheckBoxTextShadow, 0, 5);
    textGrid->addWidget(ButtonTextBold, 1, 0);
    textGrid->addWidget(ButtonTextItalic, 1, 1);
    textGrid->addWidget(FontsBoxText, 1, 2, 1, 2);
    textGrid->addWidget(EditTextFontSize, 1, 4);
    textGrid->addWidget(ButtonTextColor, 1, 5);
    textGrid->addWidget(EditText, 2, 0, 1, 6);
    couple(TrackBarTextAlpha, EditTextAlpha, 2, UpdatingText);
    // Tag 2 applies the text settings without the font height, tag 3 with it. They are kept apart
    // because the edit shows a rounded percentage: a height of 50 on a canvas 720 high shows as
    // 7%, and writing that back would make it 50.4 on a mere change of wording.
    auto textChange = [this](int tag) {
        return [this, tag] {
            if (!UpdatingText)
                RestartTimer(tag);
        };
    };
    connect(CheckBoxTextShadow, &QCheckBox::clicked, this, textChange(2));
    connect(ButtonTextBold, &QToolButton::clicked, this, textChange(2));
    connect(ButtonTextItalic, &QToolButton::clicked, this, textChange(2));
    connect(FontsBoxText, &QComboBox::currentTextChanged, this, textChange(2));
    connect(EditText, &QLineEdit::textChanged, this, textChange(2));
    connect(EditTextFontSize, &QLineEdit::textChanged, this, textChange(3));

    PageControlWatermark->addWidget(PageWMEmpty);
    PageControlWatermark->addWidget(PageWMImage);
    PageControlWatermark->addWidget(PageWMText);
    column->addWidget(PageControlWatermark);

    PanelBottom = new QWidget(this);
    auto *bottom = new QHBoxLayout(PanelBottom);
    bottom->addStretch();
    ButtonSave = new QPushButton(ToQ(sWatermark_Save), PanelBottom);
    ButtonCancel = new QPushButton(ToQ(sWatermark_Cancel), PanelBottom);
    connect(ButtonSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(ButtonSave);
    bottom->addWidget(ButtonCancel);
    column->addWidget(PanelBottom);
    DrawColorGlyph(ButtonTextColor, TextColor, 19);
}

// Turns the dialog into a plain child of the host, whose own buttons then decide, so Save and
// Cancel are hidden. The Qt::Widget flag makes isWindow() false under a parent, which reject()
// relies on. setParent hides the widget, hence the show() at the end. The handlers that ask the
// user do nothing if dialogs is null.
void TFormWatermarkSettings::DockToForm(QWidget *parent, TUserDialogs *dialogs) {
    Dialogs = dialogs;
    PanelBottom->hide();
    setParent(parent, Qt::Widget);
    if (parent) {
        if (!parent->layout())
            new QVBoxLayout(parent);
        parent->layout()->setContentsMargins(0, 0, 0, 0);
        parent->layout()->addWidget(this);
    }
    show();
}

// Docked in a host, a rejection (Esc, for example) must close the host's dialog; rejecting only
// this widget would make the panel vanish from inside it. A host window that is no QDialog is left
// open.
void TFormWatermarkSettings::reject() {
    if (isWindow()) {
        QDialog::reject();
        return;
    }
    if (auto *host = qobject_cast<QDialog *>(window()))
        host->reject();
}

// Only a reference is kept, so dialogs must live as long as this form uses it.
void TFormWatermarkSettings::PrepareAsDialog(TUserDialogs &dialogs) {
    Dialogs = &dialogs;
    layout()->setContentsMargins(8, 8, 8, 8);
    PanelBottom->show();
}

// The first background wins: once the canvas has a bitmap, later calls change nothing, so its size
// stays fixed under layers already placed in canvas coordinates. An empty frame leaves the canvas
// unset, and the size-only overload can still fill it.
void TFormWatermarkSettings::FillWatermarkBackground(const TBitmap32 &frame) {
    if (!Canvas.Bitmap.Empty() || frame.Empty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Canvas.Bitmap = frame;
    // Makes the background opaque whatever alpha the frame came with.
    Canvas.Bitmap.ResetAlpha(255);
    QApplication::restoreOverrideCursor();
    Image32Watermark->update();
}

// The stand-by for when there is no frame: opaque black in the given size, under the same
// first-call rule.
void TFormWatermarkSettings::FillWatermarkBackground(int width, int height) {
    if (!Canvas.Bitmap.Empty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Canvas.Bitmap.SetSize(width, height);
    Canvas.Bitmap.Clear(0xFF000000);
    QApplication::restoreOverrideCursor();
    Image32Watermark->update();
}

void TFormWatermarkSettings::ClearAll() {
    if (!Canvas.HasBitmapLayers() || !Dialogs)
        return;
    if (Dialogs->Message(std::string(sLimits_UdalitVseLogotipyI), TMsgFlags::YesNoQuestion) !=
        idYes)
        return;
    // The selection goes first, because Clear destroys the layers that FSelection and FRBLayer
    // point to.
    SelectLayer(nullptr, true);
    Canvas.Clear();
    Image32Watermark->update();
}

TImageLayer *TFormWatermarkSettings::SelectedImage() const {
    return dynamic_cast<TImageLayer *>(FSelection);
}

TTextLayer *TFormWatermarkSettings::SelectedText() const {
    return dynamic_cast<TTextLayer *>(FSelection);
}

// Moves the frame and the selected mark from the old layer to the new one; null deselects. The old
// layer must still exist, since its mark is taken off here. With updateComponents false the
// controls keep what the user has entered, which matters when a change is being applied while
// typing goes on. Selecting the same layer again skips the frame but can still refresh the
// controls.
void TFormWatermarkSettings::SelectLayer(TPositionedLayer *layer, bool updateComponents) {
    if (layer != FSelection) {
        if (FRBLayer) {
            Canvas.Delete(FRBLayer);
            FRBLayer = nullptr;
        }
        if (auto *old = dynamic_cast<TWzBitmapLayer *>(FSelection))
            old->SetSelected(false);
        FSelection = layer;
        if (layer) {
            FRBLayer = Canvas.Add<TWzRubberbandLayer>(Canvas);
            FRBLayer->ChildLayer = layer;
            FRBLayer->HandleFill = 0xFF7F7F7F;
            FRBLayer->HandleSize = 4;
            FRBLayer->Visible = true;
            const TImageLayer *image = SelectedImage();
            // SelectedImage() already sees the new layer, as FSelection was set above. The result
            // is true for text and for a picture that keeps its proportions, and false only for a
            // picture with SaveProportions off.
            FRBLayer->KeepProportions = !(image && !image->SaveProportions);
            FRBLayer->FollowChild();
            if (auto *bitmapLayer = dynamic_cast<TWzBitmapLayer *>(layer))
                bitmapLayer->SetSelected(true);
        }
        Image32Watermark->update();
    }
    if (updateComponents) {
        TextLayerToComponents();
        ImageLayerToComponents();
        UpdateControls();
    }
}

// SelectLayer ignores a layer that is already selected, so the frame is rebuilt by way of null.
// Painting is held back meanwhile to avoid a flash without the frame. Any pointer to the previous
// frame is invalid afterwards.
void TFormWatermarkSettings::UpdateSelection() {
    TPositionedLayer *layer = FSelection;
    setUpdatesEnabled(false);
    SelectLayer(nullptr, false);
    SelectLayer(layer, false);
    setUpdatesEnabled(true);
}

void TFormWatermarkSettings::UpdateControls() {
    if (SelectedImage())
        PageControlWatermark->setCurrentWidget(PageWMImage);
    else if (SelectedText())
        PageControlWatermark->setCurrentWidget(PageWMText);
    else
        PageControlWatermark->setCurrentWidget(PageWMEmpty);
    ButtonDeleteWatermark->setEnabled(PageControlWatermark->currentWidget() != PageWMEmpty);
}

void TFormWatermarkSettings::TextLayerToComponents() {
    TTextLayer *layer = SelectedText();
    if (!layer)
        return;
    // Every setter below may fire a change signal; under the flag none of them starts the timer or
    // writes half-filled controls back to the layer.
    UpdatingText = true;
    EditText->setText(QString::fromStdString(layer->OriginalText));
    // A family the text names but the system lists under another name ("Arial", drawn by its
    // metric twin) is still shown by its own name rather than as an empty box.
    const QString font = QString::fromStdString(layer->Text.FontName());
    if (!font.isEmpty() && FontsBoxText->findText(font, Qt::MatchExactly) < 0)
        FontsBoxText->addItem(font);
    FontsBoxText->setCurrentText(font);
    // The size is shown as a percentage of the canvas height; the lower bound of 1 avoids a
    // division by zero on an empty canvas.
    const int canvasH = std::max(1, Canvas.Bitmap.Height());
    EditTextFontSize->SetValue(Round(layer->Text.FontHeight() / canvasH * 100));
    ButtonTextBold->setChecked(layer->Text.FontStyle() & fsBold);
    ButtonTextItalic->setChecked(layer->Text.FontStyle() & fsItalic);
    TextColor = ToColor(layer->Text.FillSolid());
    DrawColorGlyph(ButtonTextColor, TextColor, 19);
    CheckBoxTextShadow->setChecked(layer->Text.ShadowEnable());
    TrackBarTextAlpha->setValue(Round(layer->Bitmap.MasterAlpha / 255.0 * 100));
    // The track bar signals only when its position changes, so the edit is set here too: with the
    // bar at 50 and 70 typed into the edit, loading a layer at 50% would otherwise leave 70
    // standing.
    EditTextAlpha->SetValue(TrackBarTextAlpha->value());
    UpdatingText = false;
}

void TFormWatermarkSettings::ComponentsToTextLayer(bool changeFontHeight) {
    TTextLayer *layer = SelectedText();
    if (UpdatingText || !layer)
        return;
    layer->OriginalText = EditText->text().toStdString();
    // A font missing from this system leaves the box blank; the layer keeps its font then.
    if (!FontsBoxText->currentText().isEmpty())
        layer->Text.SetFontName(FontsBoxText->currentText().toStdString());
    TFontStyles style = 0;
    if (ButtonTextBold->isChecked())
        style |= fsBold;
    if (ButtonTextItalic->isChecked())
        style |= fsItalic;
    layer->Text.SetFontStyle(style);
    layer->Text.SetFillSolid(ToColor32(TextColor));
    layer->Text.SetShadowEnable(CheckBoxTextShadow->isChecked());
    // Whole percentages survive the trip to alpha and back, as one percent is 2.55 alpha steps:
    // 25% gives 63.75, stored as 64, which reads as 25.1 and shows as 25.
    layer->Bitmap.MasterAlpha = Round(EditTextAlpha->Value() / 100.0 * 255);
    if (changeFontHeight)
        layer->Text.SetFontHeight(
            float(EditTextFontSize->Value() / 100.0 * Canvas.Bitmap.Height()));
    // The text is repainted before the selection is rebuilt, so the new frame is made from the
    // layer's updated state.
    layer->RepaintText();
    UpdateSelection();
    Image32Watermark->update();
}

void TFormWatermarkSettings::ImageLayerToComponents() {
    TImageLayer *layer = SelectedImage();
    if (!layer)
        return;
    // As with the text page, the flag keeps these setters from starting the timer.
    UpdatingImage = true;
    TrackBarImageAlpha->setValue(Round(layer->Bitmap.MasterAlpha / 255.0 * 100));
    EditImageAlpha->SetValue(TrackBarImageAlpha->value());
    TrackBarImageAngle->setValue(layer->Angle);
    EditImageAngle->SetValue(layer->Angle);
    CheckBoxImageShadow->setChecked(layer->ShadowEnabled);
    CheckBoxImageProp->setChecked(layer->SaveProportions);
    UpdatingImage = false;
}

void TFormWatermarkSettings::ComponentsToImageLayer() {
    TImageLayer *layer = SelectedImage();
    if (UpdatingImage || !layer)
        return;
    layer->Bitmap.MasterAlpha = Round(EditImageAlpha->Value() / 100.0 * 255);
    layer->Angle = EditImageAngle->Value();
    layer->ShadowEnabled = CheckBoxImageShadow->isChecked();
    // Only switching proportions on refits the location to the picture's width and height;
    // switching them off leaves the rectangle as it is. The test needs the layer's old value, so
    // SaveProportions is stored after it.
    if (CheckBoxImageProp->isChecked() != layer->SaveProportions &&
        CheckBoxImageProp->isChecked()) {
        int w, h;
        PictureSize(*layer, w, h);
        if (w > 0 && h > 0)
            layer->Location = GetFillRectF(layer->Location, w, h);
    }
    layer->SaveProportions = CheckBoxImageProp->isChecked();
    layer->RepaintBitmap();
    // Besides following the new location, the rebuilt frame takes over the new SaveProportions as
    // its KeepProportions.
    UpdateSelection();
    Image32Watermark->update();
}

// Each change restarts the 400 ms wait, so quick typing is applied once at its end. Tags are 1 for
// the picture page, 2 for text and 3 for text with font height; 0 means nothing is pending.
void TFormWatermarkSettings::RestartTimer(int tag) {
    TimerUpdateLayers.stop();
    // A pending change of the other kind is applied now rather than lost.
    if (TimerTag != 0 && TimerTag != tag && !(TimerTag >= 2 && tag >= 2))
        TimerUpdateLayersTimer();
    // A pending height change outlives a later plain text change: 3 then 2 stays 3, and 2 then 3
    // becomes 3. With 1 pending and 2 arriving, the picture was applied just above and the tag is
    // now 2.
    TimerTag = (TimerTag == 3 && tag == 2) ? 3 : tag;
    TimerUpdateLayers.start();
}

void TFormWatermarkSettings::TimerUpdateLayersTimer() {
    TimerUpdateLayers.stop();
    // The tag is taken and cleared before the work, so nothing is left pending for the next
    // RestartTimer to apply again.
    const int tag = TimerTag;
    TimerTag = 0;
    if (tag == 1)
        ComponentsToImageLayer();
    else if (tag == 2 || tag == 3)
        ComponentsToTextLayer(tag == 3);
}

void TFormWatermarkSettings::AddLogoClick() {
    if (!Dialogs)
        return;
    // One picture per click: the dialog's multiple selection is off here.
    const std::vector<std::string> files = Dialogs->OpenFileNames({}, LogoPictureFilter, false, {});
    if (files.empty())
        return;
    const int w = Canvas.Bitmap.Width(), h = Canvas.Bitmap.Height();
    // The middle third of the canvas as left, top, right and bottom: 640, 360, 1280, 720 for
    // 1920x1080. The divisions are whole-number ones.
    const TFloatRect third{float(w / 3), float(h / 3), float(2 * (w / 3)), float(2 * (h / 3))};
    auto *layer = Canvas.Add<TImageLayer>();
    layer->Location = third;
    layer->SetFileName(files.front());
    layer->AutoCrop = false;
    layer->SaveProportions = true;
    // This first repaint comes before the picture's size is asked for; the second one draws the
    // layer at the fitted location. Without a usable size the layer keeps the whole middle third.
    layer->RepaintBitmap();
    int pw, ph;
    PictureSize(*layer, pw, ph);
    if (pw > 0 && ph > 0)
        layer->Location = GetFitRectF(third, pw, ph);
    layer->RepaintBitmap();
    SelectLayer(layer, true);
    Image32Watermark->setFocus();
}

void TFormWatermarkSettings::AddTextClick() {
    auto *layer = Canvas.Add<TTextLayer>();
    layer->Text.SetShadowEnable(true);
    layer->OriginalText = std::string(sTextLayer_Tekst);
    // The text is painted first because its bitmap's size is needed to centre it. A text wider
    // than the canvas gets a negative left edge: 2000 on 1920 runs from -40 to 1960.
    layer->RepaintText();
    const int w = Canvas.Bitmap.Width(), h = Canvas.Bitmap.Height();
    const int bw = layer->Bitmap.Width(), bh = layer->Bitmap.Height();
    const float left = float((w - bw) / 2), top = float((h - bh) / 2);
    layer->Location = {left, top, left + float(bw), top + float(bh)};
    SelectLayer(layer, true);
    Image32Watermark->setFocus();
}

void TFormWatermarkSettings::DeleteLayerClick() {
    if (!FSelection)
        return;
    TPositionedLayer *layer = FSelection;
    if (FRBLayer)
        FRBLayer->Visible = false;
    // Deselecting takes the mark off the layer and deletes the frame that refers to it, so it has
    // to precede the layer's deletion; the local pointer keeps the layer reachable once FSelection
    // is null.
    SelectLayer(nullptr, true);
    Canvas.Delete(layer);
    Image32Watermark->update();
}

void TFormWatermarkSettings::TextColorClick() {
    if (!Dialogs)
        return;
    const std::optional<uint32_t> picked = Dialogs->PickColor(TextColor);
    if (!picked)
        return;
    TextColor = *picked;
    DrawColorGlyph(ButtonTextColor, TextColor, 19);
    TimerUpdateLayers.stop();
    TimerTag = 0;
    // A picked colour is applied at once instead of after the timer's wait, and the font height is
    // left untouched.
    ComponentsToTextLayer(false);
}

void TFormWatermarkSettings::CanvasMouseDown(TPositionedLayer *layer) {
    // A press on the frame itself keeps the selection, so the view can go on to start a drag; a
    // press on empty canvas arrives as null and deselects.
    if (!layer || layer != FRBLayer)
        SelectLayer(layer, true);
    Image32Watermark->setFocus();
}

void TFormWatermarkSettings::CanvasFrameDragEnd() {
    if (TTextLayer *text = SelectedText()) {
        // The text adapts to the rectangle the drag left behind before it is redrawn, while a
        // picture needs only the redraw.
        text->AdaptiveText(text->Location);
        text->RepaintText();
    } else if (TImageLayer *image = SelectedImage()) {
        image->RepaintBitmap();
    }
    UpdateSelection();
}

// ---- The one-time notice

TFormFirstWatermark::TFormFirstWatermark(QWidget *parent)
    : THintForm({sFirstWatermark_Caption,
                 {sFirstWatermark_Title, sFirstWatermark_Text},
                 {{sFirstWatermark_Continue, QDialog::Accepted, true}},
                 {},
                 {}},
                parent) {
    ShowPicture(QStyle::SP_MessageBoxInformation);
}

// True when the notice was shown before or the settings cannot be opened, otherwise the user's
// answer. Only the value's presence counts, not what it holds.
bool ShowFirstWatermarkNotice(TUserDialogs &Dialogs) {
    platform::settings::TSettingsKey key;
    if (!OpenProgramSettingsKey(&key) || key.ValueExists("ShowFirstWatermark"))
        return true;
    // Recorded before the form is shown, so the notice does not return even if the user closes it
    // without continuing.
    key.WriteBool("ShowFirstWatermark", true);
    TFormFirstWatermark form(QApplication::activeWindow());
    return Dialogs.Ask(form);
}
