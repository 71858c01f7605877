/*
 * Lets the user mark a rectangle on a picture, either as a crop of a photo kept in fractions or as
 * a square preview cut out in pixels. While a dialog is open its frame lives in canvas pixels: the
 * view turns mouse points into canvas points, lets the rubber band move, passes the proposal
 * through the OnResizing callback if there is one, and repaints. The photo dialog expects
 * LoadBitmap before the user can apply; ApplyClick then turns the frame into ALayerLocation, which
 * GetCropIEBitmap cuts by. The preview dialog stores no result of its own: GetCropBitmap32 reads
 * its frame directly.
 */
#include "dialogs/FormCrop.h"

#include "core/WebLinks.h"
#include "core/ZelFormUtils.h"
#include "core/ZelLocalization.h"
#include "engine/base/Numbers.h"
#include "layers/PictureRoutines.h"
#include "platform/settings/SettingsKey.h"
#include "platform/shell/Shell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

using THandle = TWzRubberbandLayer::THandle;

// Prefix of the settings names that the constructor reads and the destructor writes, so both must
// go on using the same one.
constexpr const char *FormName = "FormCrop";

struct TAspect {
    int W, H;
};
// Items 2..6 of the proportion list.
constexpr TAspect ProportionAspects[] = {{1, 1}, {4, 3}, {16, 9}, {3, 4}, {9, 16}};

float Width(const TFloatRect &r) { return r.Right - r.Left; }
float Height(const TFloatRect &r) { return r.Bottom - r.Top; }

// True for the handles that drag the left edge, which makes the right edge the fixed one in
// ClampProportional. hTop and hBottom count as leaving the left edge in place.
bool MovesLeft(THandle h) {
    return h == THandle::hLeft || h == THandle::hTopLeft || h == THandle::hBottomLeft;
}
bool MovesTop(THandle h) {
    return h == THandle::hTop || h == THandle::hTopLeft || h == THandle::hTopRight;
}

// Shifts the frame without resizing it: in a picture 100 wide, a frame from 80 to 110 gets left =
// min(80, 100 - 30) = 70 and ends at 100. The inner max keeps the upper bound from going below 0,
// because std::clamp is undefined with reversed bounds; a frame wider than the picture starts at
// 0.
TFloatRect PushInside(const TFloatRect &r, float W, float H) {
    const float w = Width(r), h = Height(r);
    const float left = std::clamp(r.Left, 0.0f, std::max(0.0f, W - w));
    const float top = std::clamp(r.Top, 0.0f, std::max(0.0f, H - h));
    return {left, top, left + w, top + h};
}

// Cuts each edge on its own, so the size and the proportion can change. That suits a free frame;
// with a fixed proportion the result only serves to detect a crossing.
TFloatRect ClampEdges(const TFloatRect &r, float W, float H) {
    return {std::max(r.Left, 0.0f), std::max(r.Top, 0.0f), std::min(r.Right, W),
            std::min(r.Bottom, H)};
}

// The frame grows away from the edges the handle leaves in place (as the rubber band resizes),
// so the room it has is measured from them.
TFloatRect ClampProportional(const TFloatRect &r, const TFloatRect &old, THandle handle, float W,
                             float H) {
    // The aspect comes from the last accepted frame. A frame without a positive width and height
    // has none, so the proposal's own is taken, and 1e-6 keeps that division away from zero.
    const float aspect = Height(old) > 0 && Width(old) > 0 ? Width(old) / Height(old)
                                                           : Width(r) / std::max(Height(r), 1e-6f);
    const bool left = MovesLeft(handle), top = MovesTop(handle);
    // The anchor is the corner that stays put. Dragging hTopLeft anchors the right and bottom
    // edges, so the room runs from there back to 0; dragging hRight anchors left and top, and the
    // room runs to the far borders.
    const float anchorX = left ? r.Right : r.Left;
    const float anchorY = top ? r.Bottom : r.Top;
    const float roomW = left ? anchorX : W - anchorX;
    const float roomH = top ? anchorY : H - anchorY;
    // On the top and bottom handles the user drags the height, so the width is derived from it.
    // For the other handles the width leads and the height follows.
    const bool heightLeads = handle == THandle::hTop || handle == THandle::hBottom;
    float w = heightLeads ? Height(r) * aspect : Width(r);
    // The room in height is converted to a width, so one minimum respects both borders. With
    // aspect 2, a proposed width of 500, roomW 400 and roomH 150 this gives min(500, 400, 300) =
    // 300, and h becomes 150. The floor of 1 keeps a frame dragged past its anchor from turning
    // inside out.
    w = std::max(1.0f, std::min({w, roomW, roomH * aspect}));
    const float h = w / aspect;
    TFloatRect out;
    out.Left = left ? anchorX - w : anchorX;
    out.Right = out.Left + w;
    out.Top = top ? anchorY - h : anchorY;
    out.Bottom = out.Top + h;
    return out;
}

std::string VideoLessonAddress() { return WebLinkPage("Lessons", "/lessons/crop-photo"); }

} // namespace

// Leaves frame untouched when it returns false, so the caller can keep the one it has. Item 4
// (16:9) on a 1000 x 1000 picture has an area from 40 to 960, in which the fitted frame is 920 x
// 517.5.
bool ProportionFrame(int itemIndex, float pictureWidth, float pictureHeight, TFloatRect &frame) {
    if (itemIndex < 2 || itemIndex > 6 || pictureWidth <= 0 || pictureHeight <= 0)
        return false;
    const TAspect aspect = ProportionAspects[itemIndex - 2];
    const TFloatRect area{pictureWidth * 0.04f, pictureHeight * 0.04f, pictureWidth * 0.96f,
                          pictureHeight * 0.96f};
    frame = GetFitRectF(area, aspect.W, aspect.H);
    return true;
}

TFloatRect ConstrainCropFrame(const TFloatRect &Proposed, const TFloatRect &Old, THandle Handle,
                              bool KeepProportions, float PictureWidth, float PictureHeight) {
    if (Handle == THandle::hNone)
        return Proposed;
    // Handled before the proportion is looked at: a move keeps both sides, so the aspect cannot
    // change.
    if (Handle == THandle::hMove)
        return PushInside(Proposed, PictureWidth, PictureHeight);
    if (!KeepProportions)
        return ClampEdges(Proposed, PictureWidth, PictureHeight);
    // The clamped copy is only a test: it differs from the proposal when an edge has left the
    // picture. The correction starts from the proposal itself, because clamping single edges has
    // already spoiled the proportion.
    const TFloatRect inside = ClampEdges(Proposed, PictureWidth, PictureHeight);
    const bool crosses = inside.Left != Proposed.Left || inside.Top != Proposed.Top ||
                         inside.Right != Proposed.Right || inside.Bottom != Proposed.Bottom;
    return crosses ? ClampProportional(Proposed, Old, Handle, PictureWidth, PictureHeight)
                   : Proposed;
}

TBitmap32 MakeCropShade(int Width, int Height, const TFloatRect &Frame) {
    // Negative sizes become 0, which gives an empty shade instead of an invalid bitmap.
    TBitmap32 shade(std::max(0, Width), std::max(0, Height), 0xFF000000);
    shade.DrawMode = dmBlend;
    // The pixels stay opaque; the darkening comes from blending them at 80 of 255, about 31 %.
    shade.MasterAlpha = 80;
    const bool inside =
        Frame.Left >= 0 && Frame.Top >= 0 && Frame.Right <= Width && Frame.Bottom <= Height;
    // Colour 0 has no alpha, so the picture under the frame shows at full brightness once the
    // shade is blended over it.
    if (inside && !shade.Empty())
        shade.FillRectS(
            {Round(Frame.Left), Round(Frame.Top), Round(Frame.Right), Round(Frame.Bottom)}, 0);
    return shade;
}

TFloatRect PreviewFrame(int Width, int Height) {
    (void)Height;
    // The integer division comes before the cast, so a width of 100 gives a side of 33, not 33.3.
    const float side = float(Width / 3);
    return {0, 0, side, side};
}

// On an 800 x 600 picture, Location {0.25, 0.25, 0.5, 0.75} covers 200..400 by 150..450. The
// longer side is 300, so the square has side 330 around (300, 300) and runs from 135 to 465 both
// ways. It is not limited to the picture and may stick out near a border, which GetCropBitmap32
// allows for.
TFloatRect PreviewFrame(int Width, int Height, const TFloatRect &Location) {
    const float left = Location.Left * Width, right = Location.Right * Width;
    const float top = Location.Top * Height, bottom = Location.Bottom * Height;
    const float side = 1.1f * std::max(bottom - top, right - left);
    const float cx = (left + right) / 2, cy = (top + bottom) / 2;
    return {cx - side / 2, cy - side / 2, cx + side / 2, cy + side / 2};
}

// ---- TCropImageView

TCropImageView::TCropImageView(QWidget *parent) : QWidget(parent) {
    // Moves with no button pressed arrive too; mouseMoveEvent drops them unless a drag is running.
    setMouseTracking(true);
    setMinimumSize(200, 150);
}

// Worked out from the present sizes on each call, so neither a resize nor a new picture needs an
// update. Painting and mouse handling must both go through it, or presses would miss the frame as
// drawn.
double TCropImageView::Scale() const {
    return FitImage32Scale(width(), height(), Canvas.Bitmap.Width(), Canvas.Bitmap.Height(),
                           Margin);
}

// Half of the spare space goes on each side: a picture 400 wide at scale 1.5 in a widget 700 wide
// starts at (700 - 600) / 2 = 50, so canvas x 100 lands on widget x 200.
QPointF TCropImageView::ToWidget(QPointF p) const {
    const double s = Scale();
    const double ox = (width() - Canvas.Bitmap.Width() * s) / 2;
    const double oy = (height() - Canvas.Bitmap.Height() * s) / 2;
    return {ox + p.x() * s, oy + p.y() * s};
}

// Inverse of ToWidget. Points beside the picture give coordinates below 0 or beyond its size, so a
// drag can go on past the border and be constrained afterwards.
QPointF TCropImageView::ToCanvas(QPointF p) const {
    const double s = Scale();
    if (s <= 0)
        return {};
    const double ox = (width() - Canvas.Bitmap.Width() * s) / 2;
    const double oy = (height() - Canvas.Bitmap.Height() * s) / 2;
    return {(p.x() - ox) / s, (p.y() - oy) / s};
}

void TCropImageView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (Canvas.Bitmap.Empty())
        return;
    // HandleSize is in canvas pixels: at scale 0.25 it becomes 5 / 0.25 = 20, which shows as 5 on
    // screen. mousePressEvent tests hits with the value set here, so the grips react where they
    // were last drawn.
    if (RubberBand) // grips of about five screen pixels whatever the scale
        RubberBand->HandleSize = std::max(2, Round(5 / Scale()));
    const TBitmap32 frame = Canvas.Render();
    const QRectF target(ToWidget({0, 0}),
                        ToWidget({double(frame.Width()), double(frame.Height())}));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, frame.ConstView());
}

void TCropImageView::mousePressEvent(QMouseEvent *event) {
    if (!RubberBand || event->button() != Qt::LeftButton || Canvas.Bitmap.Empty())
        return;
    const QPointF p = ToCanvas(event->position());
    const THandle handle = RubberBand->HandleAt(p.x(), p.y(), RubberBand->HandleSize);
    if (handle == THandle::hNone)
        return;
    // Starting point for OnResizing: the frame before the first step, and the handle, which stays
    // the same until the next press.
    FOld = RubberBand->Location;
    FHandle = handle;
    RubberBand->BeginDrag(handle, p.x(), p.y());
}

void TCropImageView::mouseMoveEvent(QMouseEvent *event) {
    if (!RubberBand || !RubberBand->Draging())
        return;
    const QPointF p = ToCanvas(event->position());
    // DragTo leaves the proposal in Location; the callback's answer replaces it before the
    // repaint.
    RubberBand->DragTo(p.x(), p.y());
    if (OnResizing)
        RubberBand->Location = OnResizing(RubberBand->Location, FOld, FHandle);
    // Moves on with each step, so the next call gets the last accepted frame as Old and takes the
    // aspect from it.
    FOld = RubberBand->Location;
    update();
}

void TCropImageView::mouseReleaseEvent(QMouseEvent *event) {
    if (!RubberBand || event->button() != Qt::LeftButton || !RubberBand->Draging())
        return;
    RubberBand->EndDrag();
    // The photo dialog rebuilds its shade here and not on each move, so during a drag the clear
    // area stays where the frame was at the press.
    if (OnMouseUp)
        OnMouseUp();
    update();
}

// ---- TFormCropPhoto

TFormCropPhoto::TFormCropPhoto(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Кадрировать фото"));
    setMinimumSize(800, 520);
    auto *layout = new QVBoxLayout(this);

    PanelHint = new QWidget(this);
    auto *hint = new QHBoxLayout(PanelHint);
    ButtonVideo = new QPushButton(QStringLiteral("Посмотреть видеоурок"), PanelHint);
    ButtonHintClose = new QPushButton(QStringLiteral("✕"), PanelHint);
    ButtonHintClose->setFixedWidth(28);
    hint->addStretch(1);
    hint->addWidget(ButtonVideo);
    hint->addWidget(ButtonHintClose);
    layout->addWidget(PanelHint);

    ImageView = new TCropImageView(this);
    layout->addWidget(ImageView, 1);

    auto *bottom = new QHBoxLayout;
    ComboBoxProportions = new QComboBox(this);
    ComboBoxProportions->addItems({QStringLiteral("Свободные"), QStringLiteral("Запомнить текущие"),
                                   "1:1", "4:3", "16:9", "3:4", "9:16"});
    CheckBoxAutoCrop = new QCheckBox(QStringLiteral("Авто-кадрирование при замене фото"), this);
    ButtonApply = new QPushButton(QStringLiteral("Применить"), this);
    ButtonApply->setDefault(true);
    ButtonApply->setEnabled(false);
    ButtonCancel = new QPushButton(QStringLiteral("Отмена"), this);
    bottom->addWidget(ComboBoxProportions);
    bottom->addWidget(CheckBoxAutoCrop);
    bottom->addStretch(1);
    bottom->addWidget(ButtonApply);
    bottom->addWidget(ButtonCancel);
    layout->addLayout(bottom);

    // The canvas holds both layers; the dialog and the view only keep pointers to them.
    BlackLayer = ImageView->Canvas.Add<TWzBitmapLayer>();
    RBLayer = ImageView->Canvas.Add<TWzRubberbandLayer>(ImageView->Canvas);
    ImageView->RubberBand = RBLayer;
    // The proportion flag and the picture size are read at each step, so a later LoadBitmap or a
    // new choice in the list takes effect without setting the callback again.
    ImageView->OnResizing = [this](const TFloatRect &proposed, const TFloatRect &old,
                                   THandle handle) {
        return ConstrainCropFrame(proposed, old, handle, RBLayer->KeepProportions,
                                  float(Picture().Width()), float(Picture().Height()));
    };
    ImageView->OnMouseUp = [this] { UpdateShade(); };
    ComboBoxProportions->setCurrentIndex(0);

    // activated comes only from the user's choice, not from setCurrentIndex, so a caller can
    // preset an item without moving the frame. The focus then leaves the list, where arrow keys
    // would go on changing the proportion.
    connect(ComboBoxProportions, &QComboBox::activated, this, [this] {
        ApplyProportion(true);
        ImageView->setFocus();
    });
    connect(ButtonApply, &QPushButton::clicked, this, &TFormCropPhoto::ApplyClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHintClose, &QPushButton::clicked, PanelHint, &QWidget::hide);
    // Without an address for the lesson there is nothing to open, so the button is hidden.
    ButtonVideo->setVisible(!VideoLessonAddress().empty());
    connect(ButtonVideo, &QPushButton::clicked, this,
            [] { platform::shell::openInShell(VideoLessonAddress()); });

    resize(800, 560);
    platform::settings::TSettingsKey key;
    if (!OpenProgramSettingsKey(&key))
        return;
    const std::string name = FormName;
    const auto state = key.ReadInteger(name + "_WS");
    const auto w = key.ReadInteger(name + "_W"), h = key.ReadInteger(name + "_H");
    // The destructor writes 0 or 2; a value other than 0 opens the dialog maximized and ignores
    // the stored size. Otherwise the size counts only if both numbers are there, raised to at
    // least 800 x 520.
    if (state && *state != 0)
        setWindowState(Qt::WindowMaximized);
    else if (w && h)
        resize(int(std::max<int64_t>(*w, 800)), int(std::max<int64_t>(*h, 520)));
    if (const auto video = key.ReadBool(name + "_Video"))
        PanelHint->setVisible(*video);
}

TFormCropPhoto::~TFormCropPhoto() {
    platform::settings::TSettingsKey key;
    if (!OpenProgramSettingsKey(&key))
        return;
    const std::string name = FormName;
    const bool normal = !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized));
    key.WriteInteger(name + "_WS", normal ? 0 : 2);
    // In the other states width() and height() are not the size to return to, so the numbers
    // stored earlier are kept.
    if (normal) {
        key.WriteInteger(name + "_W", width());
        key.WriteInteger(name + "_H", height());
    }
    // isHidden() tells whether the panel itself was closed. isVisible() would also be false merely
    // because the dialog is no longer on screen.
    key.WriteBool(name + "_Video", !PanelHint->isHidden());
}

void TFormCropPhoto::LoadBitmap(const std::string &FileName, const TFloatRect &CropRect,
                                int RotateAngle) {
    TBitmap32 &picture = ImageView->Canvas.Bitmap;
    picture = TBitmap32();
    // The view's present size limits the loaded picture, so GetCropIEBitmap later cuts from this
    // reduced copy and not from the file. CropRect and ALayerLocation are fractions and do not
    // depend on that size.
    const std::string error =
        LoadPictureToBitmap32(&picture, FileName, ImageView->width(), ImageView->height());
    // Drops whatever was loaded and hides the frame; UpdateShade then makes an empty shade, so
    // nothing of an earlier photo stays on the canvas.
    if (!error.empty() || picture.Empty()) {
        picture = TBitmap32();
        RBLayer->Visible = false;
        ButtonApply->setEnabled(false);
        UpdateShade();
        return;
    }
    // Angles turn counter-clockwise, as the photo layer draws them.
    if (RotateAngle == 90)
        picture.Rotate270();
    else if (RotateAngle == 180)
        picture.Rotate180();
    else if (RotateAngle == 270)
        picture.Rotate90();
    picture.DrawMode = dmOpaque;
    // Taken after the turn, so CropRect refers to the turned picture: 1000 x 500 turned by 90 has
    // w = 500, and a Left of 0.2 lands at 100.
    const float w = float(picture.Width()), h = float(picture.Height());
    RBLayer->Visible = true;
    RBLayer->Location = {CropRect.Left * w, CropRect.Top * h, CropRect.Right * w,
                         CropRect.Bottom * h};
    ButtonApply->setEnabled(true);
    UpdateShade();
}

// Applies the proportion lock of an item the caller has preset, but leaves the frame where
// LoadBitmap put it.
void TFormCropPhoto::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    ApplyProportion(false);
}

// Item 0 frees the frame. Item 1 places nothing and locks the proportion the frame has now. Items
// 2 to 6 lock it too, after placing a new frame if placeFrame is set and there is a picture.
void TFormCropPhoto::ApplyProportion(bool placeFrame) {
    const int item = ComboBoxProportions->currentIndex();
    TFloatRect frame;
    if (placeFrame &&
        ProportionFrame(item, float(Picture().Width()), float(Picture().Height()), frame))
        RBLayer->Location = frame;
    RBLayer->KeepProportions = item > 0;
    UpdateShade();
}

// Rebuilds the shade at the full picture size. It has to follow every change that code makes to
// the picture or to RBLayer->Location, or the clear area no longer matches the frame.
void TFormCropPhoto::UpdateShade() {
    const TBitmap32 &picture = Picture();
    BlackLayer->Bitmap = MakeCropShade(picture.Width(), picture.Height(), RBLayer->Location);
    BlackLayer->Location = {0, 0, float(picture.Width()), float(picture.Height())};
    ImageView->update();
}

void TFormCropPhoto::ApplyClick() {
    const TBitmap32 &picture = Picture();
    if (picture.Empty())
        return; // no fraction of a picture that failed to load
    const float w = float(picture.Width()), h = float(picture.Height());
    const TFloatRect &r = RBLayer->Location;
    // A frame from 100 to 300 in a picture 400 wide gives 0.25 and 0.75. This is set before
    // accept(), so the caller finds it when the dialog returns; after a cancel the earlier value
    // stays.
    ALayerLocation = {r.Left / w, r.Top / h, r.Right / w, r.Bottom / h};
    accept();
}

std::unique_ptr<TBitmap32> TFormCropPhoto::GetCropIEBitmap(int MaxSize) const {
    if (Picture().Empty() || MaxSize <= 0)
        return nullptr;
    try {
        // Works on a copy, so the shown picture stays whole. The cut follows ALayerLocation and
        // not the live frame: until ApplyClick or the caller sets it, that is {0, 0, 1, 1}, the
        // whole picture.
        auto result = std::make_unique<TBitmap32>(Picture());
        CropBitmap32(result.get(), ALayerLocation);
        if (result->Empty())
            return nullptr;
        // Only shrinks: with MaxSize 200, a crop of 150 x 100 is returned at its own size.
        if (result->Width() > MaxSize || result->Height() > MaxSize) {
            if (!ResizeBitmap32(result.get(), MaxSize, MaxSize, true))
                return nullptr;
        }
        return result;
    } catch (const std::exception &) {
        // Running out of memory while copying also ends here and is reported as null, like the
        // other failures.
        return nullptr;
    }
}

// Accept and reject both pass through here. The shade is as large as the picture and is no longer
// needed, while the picture stays because GetCropIEBitmap still reads it after closing. Showing
// the dialog again rebuilds the shade through showEvent.
void TFormCropPhoto::done(int result) {
    BlackLayer->Bitmap = TBitmap32();
    QDialog::done(result);
}

// ---- TFormCropBitmap32

TFormCropBitmap32::TFormCropBitmap32(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Выбор превью"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Выбор превью для шаблона"), this));
    ImageView = new TCropImageView(this);
    layout->addWidget(ImageView, 1);
    auto *buttons = new QHBoxLayout;
    ButtonSelect = new QPushButton(QStringLiteral("Выбрать"), this);
    ButtonSelect->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addStretch(1);
    buttons->addWidget(ButtonSelect);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);
    connect(ButtonSelect, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(640, 520);
}

// On false the earlier picture stays, and the callers then leave the frame alone as well.
bool TFormCropBitmap32::SetPicture(const TBitmap32 *Bitmap32) {
    if (!Bitmap32 || Bitmap32->Empty())
        return false;
    ImageView->Canvas.Bitmap = *Bitmap32;
    // The mode also governs GetCropBitmap32, which draws this bitmap into the cut-out: its pixels
    // replace the cleared ones instead of blending with them.
    ImageView->Canvas.Bitmap.DrawMode = dmOpaque;
    return true;
}

// Deletes the old layer first, so the canvas holds one frame. The view's RubberBand points to the
// deleted layer until it is set again below, so both must happen in the same call. KeepProportions
// holds the square shape while the user resizes.
void TFormCropBitmap32::PlaceFrame(const TFloatRect &frame) {
    if (RubLayer)
        ImageView->Canvas.Delete(RubLayer);
    RubLayer = ImageView->Canvas.Add<TWzRubberbandLayer>(ImageView->Canvas);
    RubLayer->KeepProportions = true;
    RubLayer->Location = frame;
    ImageView->RubberBand = RubLayer;
    ImageView->update();
}

void TFormCropBitmap32::SetBitmap32(const TBitmap32 *Bitmap32) {
    if (SetPicture(Bitmap32))
        PlaceFrame(PreviewFrame(Bitmap32->Width(), Bitmap32->Height()));
}

void TFormCropBitmap32::SetBitmap32(const TBitmap32 *Bitmap32, const TFloatRect &Location) {
    if (SetPicture(Bitmap32))
        PlaceFrame(PreviewFrame(Bitmap32->Width(), Bitmap32->Height(), Location));
}

void TFormCropBitmap32::GetCropBitmap32(TBitmap32 *DstBitmap32) const {
    const TBitmap32 &picture = ImageView->Canvas.Bitmap;
    if (!DstBitmap32 || !RubLayer || picture.Empty())
        return;
    const TFloatRect &r = RubLayer->Location;
    // Each edge is rounded on its own and the size is the difference: 10.4 to 20.6 becomes 10 to
    // 21, which is 11 pixels.
    const int left = Round(r.Left), top = Round(r.Top);
    const int right = Round(r.Right), bottom = Round(r.Bottom);
    DstBitmap32->SetSize(std::max(0, right - left), std::max(0, bottom - top));
    // Parts of the frame beyond the picture keep this transparent 0. With left = -20 the picture
    // is drawn from x = 20, leaving a clear strip 20 pixels wide.
    DstBitmap32->Clear(0);
    picture.DrawTo(*DstBitmap32, -left, -top);
}
