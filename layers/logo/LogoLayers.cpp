/*
 * Keeps a stack of layers over a background bitmap, paints them from the bottom up and looks for a
 * clicked layer from the top down. The setters of a picture layer mostly just record a new name or
 * crop and raise flags; RepaintBitmap then reloads and crops the source if needed, runs the
 * effects on a copy, turns it and places the frame. A text layer instead redraws its text at its
 * final size. The selection frame writes its rectangle straight into the child layer while
 * dragging, so the child's old bitmap is stretched until it is repainted.
 */
#include "layers/logo/LogoLayers.h"

#include "engine/base/Numbers.h"
#include "layers/PictureRoutines.h"
#include "core/ZelUtils.h"
#include "layers/logo/LogoEffects.h"

#include <algorithm>
#include <cmath>

namespace {

// The right and bottom edges are outside, so a rectangle of zero width or height contains no
// point. TWzBitmapLayer::HitTest relies on this when it divides by the width and height.
bool inside(const TFloatRect &r, double x, double y) {
    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

TFloatRect centredRect(double cx, double cy, double w, double h) {
    return {float(cx - w / 2), float(cy - h / 2), float(cx + w / 2), float(cy + h / 2)};
}

float width(const TFloatRect &r) { return r.Right - r.Left; }
float height(const TFloatRect &r) { return r.Bottom - r.Top; }

// The step counter runs on around all four sides, so the dashes of two white and two black pixels
// don't restart at a corner. Right and Bottom are exclusive, which puts the last column at Right -
// 1. Each corner pixel is drawn twice, and the later colour stays.
void drawDashedFrame(TBitmap32 &target, const TRect32 &r) {
    static constexpr TColor32 pattern[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFF000000};
    int step = 0;
    auto dot = [&](int x, int y) { target.SetPixelS(x, y, pattern[step++ % 4]); };
    for (int x = r.Left; x < r.Right; ++x)
        dot(x, r.Top);
    for (int y = r.Top; y < r.Bottom; ++y)
        dot(r.Right - 1, y);
    for (int x = r.Right - 1; x >= r.Left; --x)
        dot(x, r.Bottom - 1);
    for (int y = r.Bottom - 1; y >= r.Top; --y)
        dot(r.Left, y);
}

void drawCentred(TBitmap32 &target, const TBitmap32 &picture, int x, int y) {
    picture.DrawTo(target, x - picture.Width() / 2, y - picture.Height() / 2);
}

} // namespace

TBitmap32 LoadShippedPicture(const std::string &relativeName) {
    TBitmap32 picture;
    // A non-empty result of the loader means failure. The caller then gets an empty bitmap and has
    // to test Empty() before drawing it.
    if (!LoadPictureToBitmap32(&picture, GetResourcesPath() + relativeName, 0, 0).empty())
        return {};
    picture.DrawMode = dmBlend;
    return picture;
}

// Each edge is rounded by itself, so two layers that share an edge also share it in pixels. The
// width can therefore differ from the rounded width: 0.4 to 10.6 becomes 0 to 11, which is 11
// pixels, although the width is 10.2.
TRect32 LayerDrawRect(const TFloatRect &location) {
    return {Round(location.Left), Round(location.Top), Round(location.Right),
            Round(location.Bottom)};
}

bool TPositionedLayer::HitTest(double x, double y) const {
    return Visible && inside(Location, x, y);
}

// ---- TWzBitmapLayer

TWzBitmapLayer::TWzBitmapLayer() : Marker(LoadShippedPicture("Images/Marker2.png")) {
    Bitmap.DrawMode = dmBlend;
}

bool TWzBitmapLayer::HitTest(double x, double y) const {
    if (!TPositionedLayer::HitTest(x, y))
        return false;
    // Without the alpha test, or before there is a bitmap, the whole frame takes the click.
    if (!FHitByAlpha || Bitmap.Empty())
        return true;
    // The point is scaled from the frame to the bitmap: with a frame from 100 to 200 and a bitmap
    // 50 wide, x = 150 reads column 25. A fully transparent pixel lets the click through to the
    // layers below.
    const int bx = int((x - Location.Left) / width(Location) * Bitmap.Width());
    const int by = int((y - Location.Top) / height(Location) * Bitmap.Height());
    return AlphaComponent(Bitmap.PixelS(bx, by)) > 0;
}

void TWzBitmapLayer::Paint(TBitmap32 &target) const {
    if (!Visible || Bitmap.Empty())
        return;
    const TRect32 rect = LayerDrawRect(Location);
    if (rect.IsEmpty())
        return;
    Bitmap.DrawTo(target, rect);
    // The dashes and markers are editing aids, so they are left out when RepaintMode is
    // rmSaveImage.
    if (!FSelected || RepaintMode != rmDesign)
        return;
    drawDashedFrame(target, rect);
    if (Marker.Empty())
        return;
    for (int x : {rect.Left, rect.Right})
        for (int y : {rect.Top, rect.Bottom})
            drawCentred(target, Marker, x, y);
}

// The centre of the frame is kept, and the size follows from the bitmap and the scales: a 100 x 50
// bitmap with scales of 2 around (300, 200) gets the frame 200..400 by 150..250. Sx and Sy must be
// valid before the call.
void TWzBitmapLayer::RepaintBitmap() {
    const double cx = (Location.Left + Location.Right) / 2.0;
    const double cy = (Location.Top + Location.Bottom) / 2.0;
    // The turned bitmap replaces the unturned one, so a caller must supply a fresh bitmap each
    // time or the angles add up. Whole turns are skipped.
    if (Angle % 360 != 0 && !Bitmap.Empty()) {
        const TDrawMode mode = Bitmap.DrawMode;
        const int alpha = Bitmap.MasterAlpha;
        const TResampler resampler = Bitmap.Resampler;
        Bitmap = Bitmap.Rotated(Angle);
        Bitmap.DrawMode = mode;
        Bitmap.MasterAlpha = alpha;
        Bitmap.Resampler = resampler;
    }
    Location = centredRect(cx, cy, Bitmap.Width() * Sx, Bitmap.Height() * Sy);
}

// ---- TImageLayer

TImageLayer::TImageLayer() { Bitmap.Resampler = rsDraft; }

// Nothing is loaded here; the next RepaintBitmap does it. Setting the same name again does
// nothing, so it does not reread a file whose content has changed.
void TImageLayer::SetFileName(const std::string &value) {
    if (value == FFileName)
        return;
    FCropLocation = {0, 0, 1, 1};
    // This flag forces the reload even when CalcCrop is off and ChangeFileName stays false; the
    // full picture is then the starting crop.
    ChangeCrop = true;
    FFileName = value;
    ChangeFileName = CalcCrop;
}

namespace {

// An empty name and a failed load both end with an empty bitmap, so no earlier picture or
// half-loaded data remains.
void loadFullPicture(TBitmap32 &bitmap, const std::string &fileName) {
    bitmap = {};
    if (!fileName.empty() && !LoadPictureToBitmap32(&bitmap, fileName, 0, 0).empty())
        bitmap = {};
}

bool isRealCrop(const TFloatRect &r) {
    return r.Left != 0 || r.Top != 0 || r.Right != 1 || r.Bottom != 1;
}

// A crop moved off centre can reach past the picture, for example 0.3 to 1.1, which becomes 0.3 to
// 1. Clamping gives exactly 0 or 1, so isRealCrop can compare without a tolerance.
TFloatRect normalisedCrop(TFloatRect r) {
    r.Left = std::max(r.Left, 0.0f);
    r.Top = std::max(r.Top, 0.0f);
    r.Right = std::min(r.Right, 1.0f);
    r.Bottom = std::min(r.Bottom, 1.0f);
    return r;
}

} // namespace

// Unlike the main picture, the mask is loaded at once; it shows after the next RepaintBitmap.
void TImageLayer::SetMaskFileName(const std::string &value) {
    if (value == FMaskFileName)
        return;
    FMaskFileName = value;
    loadFullPicture(MaskBitmap, value);
}

void TImageLayer::SetBorderFileName(const std::string &value) {
    if (value == FBorderFileName)
        return;
    FBorderFileName = value;
    loadFullPicture(BorderBitmap, value);
}

void TImageLayer::SetCropLocation(const TFloatRect &value) {
    if (value.Left == FCropLocation.Left && value.Top == FCropLocation.Top &&
        value.Right == FCropLocation.Right && value.Bottom == FCropLocation.Bottom)
        return;
    ChangeCrop = true;
    FCropLocation = value;
}

// Finds the largest crop with the frame's proportions, keeping the centre of the present crop but
// not its size. A 200 x 100 frame on a 400 x 400 picture fits as 400 x 200, which gives a crop 1
// wide and 0.5 high. The result may pass the picture's edges; reloadSource clamps it before use.
void TImageLayer::CalcAutoCrop() {
    if (OldOriginalW <= 0 || OldOriginalH <= 0)
        return;
    const TFitSize fit = FitSize(width(Location), height(Location), OldOriginalW, OldOriginalH);
    const double cx = (FCropLocation.Left + FCropLocation.Right) / 2.0;
    const double cy = (FCropLocation.Top + FCropLocation.Bottom) / 2.0;
    FCropLocation = centredRect(cx, cy, fit.W / OldOriginalW, fit.H / OldOriginalH);
}

// A changed crop always needs a reload because SourceBitmap holds only the cropped part. Otherwise
// the source is kept while each side is between one and two times the target: for 100 x 100, a 150
// x 150 source stays, but one 90 or 250 wide is loaded again.
bool TImageLayer::reloadNeeded(int targetW, int targetH) const {
    if (ChangeCrop || ChangeFileName)
        return true;
    if (targetW <= 0 || targetH <= 0)
        return false;
    const int w = SourceBitmap.Width(), h = SourceBitmap.Height();
    return w < targetW || h < targetH || w > 2 * targetW || h > 2 * targetH;
}

// Loads the picture near the wanted size, settles the crop, cuts it out and corrects the scales
// for the new resolution. The order matters: the Old fields describe the previous load until they
// are overwritten, and the steps in between need those values.
void TImageLayer::reloadSource(int targetW, int targetH) {
    // Taken before a new file or the automatic crop rewrites FCropLocation; the size estimate for
    // a changed crop below uses this earlier value.
    const TFloatRect crop = normalisedCrop(FCropLocation);
    SourceBitmap = {};
    if (FFileName.empty() ||
        !LoadPictureToBitmap32(&SourceBitmap, FFileName, std::max(targetW, 1), std::max(targetH, 1))
             .empty())
        SourceBitmap = TBitmap32(5, 5, 0xFF000000);
    const int srcW = SourceBitmap.Width(), srcH = SourceBitmap.Height();
    if (ChangeFileName) {
        // The new picture fills the old shape.
        if (OldW > 0 && OldH > 0) {
            // With an old shape of 100 x 100 and a new picture of 400 x 200, the fit is 200 x 200,
            // so the crop becomes 0.25..0.75 across and the full height.
            const TFitSize fit = FitSize(OldW, OldH, srcW, srcH);
            FCropLocation = centredRect(0.5, 0.5, fit.W / srcW, fit.H / srcH);
        }
        ChangeFileName = false;
    }
    if (ChangeCrop && OldOriginalW > 0 && OldOriginalH > 0) {
        // Works out the size the crop would have had at the old resolution, using the same fit as
        // the cut below. For an old load of 400 x 300, the left half gives 200 x 300, while a crop
        // of half the width and half the height is enlarged to 400 x 300. The scales can then be
        // corrected as if only the resolution had changed.
        const TFitSize fit = FitSize(width(crop) * OldOriginalW, height(crop) * OldOriginalH,
                                     OldOriginalW, OldOriginalH);
        OldW = Round(fit.W);
        OldH = Round(fit.H);
    }
    OldOriginalW = srcW;
    OldOriginalH = srcH;
    // The frame of a turned picture is its bounding box, whose proportions are not those of the
    // picture. AutoCrop stays off afterwards, even if the angle returns to 0.
    if (Angle % 360 != 0 || IsClipart)
        AutoCrop = false;
    // Must follow the update of OldOriginalW and OldOriginalH, which CalcAutoCrop divides by.
    if (AutoCrop)
        CalcAutoCrop();
    const TFloatRect used = normalisedCrop(FCropLocation);
    if (isRealCrop(used)) {
        const TRect32 region{Round(used.Left * srcW), Round(used.Top * srcH),
                             Round(used.Right * srcW), Round(used.Bottom * srcH)};
        // A region that rounds to nothing leaves the picture uncropped. Otherwise the cut is
        // enlarged to fit the loaded size: a 200 x 100 region of a 400 x 200 picture becomes 400 x
        // 200 again.
        if (!region.IsEmpty()) {
            const TFitSize fit = FitSize(region.Width(), region.Height(), srcW, srcH);
            TBitmap32 cropped(std::max(1, Round(fit.W)), std::max(1, Round(fit.H)), 0);
            SourceBitmap.Resampler = rsLinear;
            SourceBitmap.DrawMode = dmOpaque;
            SourceBitmap.DrawTo(cropped, cropped.BoundsRect(), region);
            SourceBitmap = std::move(cropped);
        }
    }
    ChangeCrop = false;
    // Keeps the placed size when the resolution changes: 200 pixels at a scale of 0.5 cover 100,
    // and after a load 400 wide the scale becomes 0.25, again 100. On the first load there is no
    // old size and the scales stay as set.
    if (OldW != 0 && OldH != 0) {
        Sx /= double(SourceBitmap.Width()) / OldW;
        Sy /= double(SourceBitmap.Height()) / OldH;
    }
    OldW = SourceBitmap.Width();
    OldH = SourceBitmap.Height();
}

// Works on Bitmap, a fresh copy of SourceBitmap, so repeated repaints do not pile the effects up.
// The shadow comes last and so is made from the picture with its mask, outline and frame.
void TImageLayer::applyEffects() {
    ApplyColorCorrection(Bitmap, Brightness, Contrast, Saturation);
    if (MaskEnabled)
        ApplyMask(Bitmap, MaskBitmap);
    if (ContureEnabled)
        AddOutline(Bitmap, ContureSize, ContureColor);
    if (BorderEnabled)
        AddPictureFrame(Bitmap, BorderSize, BorderBitmap);
    if (ShadowEnabled)
        AddSoftShadow(Bitmap);
}

void TImageLayer::RepaintBitmap() {
    // The scales come from the previous finished bitmap, effects and turn included, so this must
    // precede its replacement. If an outline then grows a bitmap from 100 to 110 pixels at a scale
    // of 2, the frame grows from 200 to 220. With no bitmap yet, the stored scales are used.
    if (!Bitmap.Empty()) {
        Sx = width(Location) / Bitmap.Width();
        Sy = height(Location) / Bitmap.Height();
    }
    const int masterAlpha = Bitmap.MasterAlpha;
    const TResampler resampler = Bitmap.Resampler;
    const int targetW = Round(width(Location)), targetH = Round(height(Location));
    // Remembered here because reloadSource clears the flag.
    const bool fileChanged = ChangeFileName;
    const TFloatRect oldFrame = Location;
    if (reloadNeeded(targetW, targetH) || SourceBitmap.Empty())
        reloadSource(targetW, targetH);
    Bitmap = SourceBitmap;
    Bitmap.DrawMode = dmBlend;
    // Full opacity during the effects and the turn keeps the layer's own opacity out of the
    // pixels; it is put back afterwards and acts when the layer is painted.
    Bitmap.MasterAlpha = 255;
    Bitmap.Resampler = resampler;
    applyEffects();
    TWzBitmapLayer::RepaintBitmap();
    Bitmap.DrawMode = dmBlend;
    Bitmap.MasterAlpha = masterAlpha;
    Bitmap.Resampler = resampler;
    // A new picture takes over the old frame exactly, whatever size the effects and rounding gave.
    // The next repaint derives the scales from this frame.
    if (fileChanged)
        Location = oldFrame;
}

// A layer of another type is ignored. Location, Visible and Tag are not copied, so the caller has
// to place the layer.
void TImageLayer::CopyFrom(const TWzBitmapLayer &layer, bool NoRepaint) {
    const auto *source = dynamic_cast<const TImageLayer *>(&layer);
    if (!source)
        return;
    AutoCrop = source->AutoCrop;
    IsClipart = source->IsClipart;
    SetFileName(source->FFileName);
    SetMaskFileName(source->FMaskFileName);
    SetBorderFileName(source->FBorderFileName);
    ShadowEnabled = source->ShadowEnabled;
    MaskEnabled = source->MaskEnabled;
    BorderEnabled = source->BorderEnabled;
    ContureEnabled = source->ContureEnabled;
    BorderSize = source->BorderSize;
    ContureColor = source->ContureColor;
    ContureSize = source->ContureSize;
    Sx = source->Sx;
    Sy = source->Sy;
    OldW = source->OldW;
    OldH = source->OldH;
    OldOriginalW = source->OldOriginalW;
    OldOriginalH = source->OldOriginalH;
    Angle = source->Angle;
    Brightness = source->Brightness;
    Contrast = source->Contrast;
    Saturation = source->Saturation;
    Bitmap.MasterAlpha = source->Bitmap.MasterAlpha;
    // Must come after SetFileName, which resets the crop to the full picture. Clearing
    // ChangeFileName next stops reloadSource from replacing the copied crop with a computed one;
    // ChangeCrop still brings about the reload.
    SetCropLocation(source->FCropLocation);
    ChangeFileName = false;
    if (!NoRepaint)
        RepaintBitmap();
}

// ---- TTextLayer

TTextLayer::TTextLayer() {
    // Clicks in the gaps between letters should also take the layer.
    FHitByAlpha = false;
    Text.SetFontName("Arial");
    Text.SetFontHeight(72);
    Text.SetCoreHAlign(tahLeft);
    Text.SetContureEnable(false);
    Text.SetContureLength(3);
    Text.SetFillMode(tfmSolid);
    Text.SetFillSolid(0xFFFFFFFF);
    Bitmap.Resampler = rsLinear;
}

// The factor is the new height over the present bitmap height, so 100 over 50 asks for twice the
// font height. The bitmap itself changes only with RepaintText.
void TTextLayer::AdaptiveText(const TFloatRect &ALocation) {
    if (Bitmap.Height() > 0)
        Text.AdaptiveFontHeight(height(ALocation) / Bitmap.Height());
}

// The frame takes its size from the drawn text and keeps its top left corner, whereas a picture
// layer keeps its centre.
void TTextLayer::RepaintText() {
    Text.SetText(OriginalText);
    float coreW, coreH, space, fullW, fullH;
    Text.CallSize(coreW, coreH, space, true);
    Text.FullSize(fullW, fullH, true);
    const double angle = Text.CoreAngle();
    const int masterAlpha = Bitmap.MasterAlpha;
    if (angle == 0) {
        // Rounding up avoids cutting off a part pixel, and the minimum of 1 gives even empty text
        // a bitmap.
        Bitmap.SetSize(std::max(1, int(std::ceil(fullW))), std::max(1, int(std::ceil(fullH))));
        Text.Draw(Bitmap, {0, 0, fullW, fullH});
    } else {
        const double rad = angle * M_PI / 180;
        const double c = std::abs(std::cos(rad)), s = std::abs(std::sin(rad));
        // The bounding box of the turned text: 100 x 20 at 45 degrees needs about 84.9 each way,
        // so the bitmap is 85 x 85.
        const double bw = fullW * c + fullH * s, bh = fullW * s + fullH * c;
        Bitmap.SetSize(std::max(1, int(std::ceil(bw))), std::max(1, int(std::ceil(bh))));
        double dx = 0, dy = 0;
        // Half of what the full width adds to the core width. With 110 and 100 it is 5, which
        // moves the text by (-5, 5) at exactly 90 degrees and by (5, -5) at -90; other angles get
        // no shift.
        const double extra = (fullW - coreW) / 2;
        if (angle == 90)
            dx = -extra, dy = extra;
        else if (angle == -90)
            dx = extra, dy = -extra;
        Text.Draw(Bitmap, centredRect(bw / 2 + dx, bh / 2 + dy, coreW, coreH));
    }
    Bitmap.DrawMode = dmBlend;
    Bitmap.MasterAlpha = masterAlpha;
    Location.Right = Location.Left + Bitmap.Width();
    Location.Bottom = Location.Top + Bitmap.Height();
    // The text is drawn at its placed size, so one bitmap pixel is one canvas pixel.
    Sx = Sy = 1;
}

void TTextLayer::CopyFrom(const TWzBitmapLayer &layer, bool NoRepaint) {
    const auto *source = dynamic_cast<const TTextLayer *>(&layer);
    if (!source)
        return;
    OriginalText = source->OriginalText;
    Text.Assign(source->Text);
    Bitmap.MasterAlpha = source->Bitmap.MasterAlpha;
    if (!NoRepaint)
        RepaintText();
}

// ---- TWzRubberbandLayer

TWzRubberbandLayer::TWzRubberbandLayer(TLogoCanvas &canvas)
    : Marker(LoadShippedPicture("Marker1.png")), FCanvas(canvas) {}

// The frame holds a copy of the child's rectangle, so this is needed whenever the child's Location
// changes other than through DragTo. ChildLayer is not owned and must be reset before that layer
// is deleted.
void TWzRubberbandLayer::FollowChild() {
    if (ChildLayer)
        Location = ChildLayer->Location;
}

TWzRubberbandLayer::THandle TWzRubberbandLayer::HandleAt(double x, double y,
                                                         double tolerance) const {
    const TFloatRect &r = Location;
    const bool nearL = std::abs(x - r.Left) <= tolerance,
               nearR = std::abs(x - r.Right) <= tolerance;
    const bool nearT = std::abs(y - r.Top) <= tolerance,
               nearB = std::abs(y - r.Bottom) <= tolerance;
    const bool inX = x >= r.Left - tolerance && x <= r.Right + tolerance;
    const bool inY = y >= r.Top - tolerance && y <= r.Bottom + tolerance;
    // Being near the line of an edge is not enough; the point must also lie within the frame's
    // extent, widened by the tolerance.
    if (!inX || !inY)
        return hNone;
    // Corners are tested first because a corner point is near two edges as well. For a frame
    // 100..200 both ways and a tolerance of 4, (98, 103) is the top left grip, (98, 150) the left
    // edge and (150, 150) a move.
    if (nearT && nearL)
        return hTopLeft;
    if (nearT && nearR)
        return hTopRight;
    if (nearB && nearL)
        return hBottomLeft;
    if (nearB && nearR)
        return hBottomRight;
    if (nearL)
        return hLeft;
    if (nearR)
        return hRight;
    if (nearT)
        return hTop;
    if (nearB)
        return hBottom;
    return hMove;
}

void TWzRubberbandLayer::BeginDrag(THandle handle, double x, double y) {
    FHandle = handle;
    FStartLocation = Location;
    FStartX = x;
    FStartY = y;
}

// Each step is computed from the rectangle at BeginDrag, not from the last step, so rounding does
// not build up and going back to the start restores the frame.
void TWzRubberbandLayer::DragTo(double x, double y) {
    if (FHandle == hNone)
        return;
    const float dx = float(x - FStartX), dy = float(y - FStartY);
    TFloatRect r = FStartLocation;
    const bool left = FHandle == hLeft || FHandle == hTopLeft || FHandle == hBottomLeft;
    const bool right = FHandle == hRight || FHandle == hTopRight || FHandle == hBottomRight;
    const bool top = FHandle == hTop || FHandle == hTopLeft || FHandle == hTopRight;
    const bool bottom = FHandle == hBottom || FHandle == hBottomLeft || FHandle == hBottomRight;
    if (FHandle == hMove) {
        r = {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
    } else {
        // The dragged edge stops one pixel short of the opposite one, so the frame cannot turn
        // inside out.
        if (left)
            r.Left = std::min(r.Left + dx, r.Right - 1);
        if (right)
            r.Right = std::max(r.Right + dx, r.Left + 1);
        if (top)
            r.Top = std::min(r.Top + dy, r.Bottom - 1);
        if (bottom)
            r.Bottom = std::max(r.Bottom + dy, r.Top + 1);
        const float w0 = width(FStartLocation), h0 = height(FStartLocation);
        // Dragging a corner of a 100 x 50 frame to 150 x 60 gives factors of 1.5 and 1.2, so the
        // result is 150 x 75. For a single edge its own factor counts, and the other dimension
        // grows from the left or top.
        if (KeepProportions && w0 > 0 && h0 > 0) {
            // The larger relative change decides; the opposite edges stay.
            const float scale = (left || right) && !(top || bottom) ? width(r) / w0
                                : (top || bottom) && !(left || right)
                                    ? height(r) / h0
                                    : std::max(width(r) / w0, height(r) / h0);
            const float w = w0 * scale, h = h0 * scale;
            if (left)
                r.Left = r.Right - w;
            else
                r.Right = r.Left + w;
            if (top)
                r.Top = r.Bottom - h;
            else
                r.Bottom = r.Top + h;
        }
    }
    Location = r;
    if (ChildLayer)
        ChildLayer->Location = r;
}

// Returning false hands the point on, since LayerAt then asks the layers below.
bool TWzRubberbandLayer::HitTest(double x, double y) const {
    if (!Visible)
        return false;
    const THandle handle = HandleAt(x, y, HandleSize);
    if (handle == hNone)
        return false;
    if (handle != hMove)
        return true; // the grips stay usable over any layer
    const auto &layers = FCanvas.Layers();
    const int self = FCanvas.IndexOf(this);
    // In crop mode any lower layer that takes the point wins over moving the frame.
    if (CropMode) {
        for (int i = 0; i < self; ++i)
            if (layers[i]->HitTest(x, y))
                return false;
        return true;
    }
    if (!ChildLayer)
        return true;
    // A transparent spot of a picture child doesn't hold the click, so a layer beneath it can be
    // selected through the hole.
    if (!ChildLayer->HitTest(x, y))
        return false;
    // A click on another layer lying over the selected one goes to that layer.
    for (int i = FCanvas.IndexOf(ChildLayer) + 1; i < self; ++i)
        if (layers[i]->HitTest(x, y))
            return false;
    return true;
}

void TWzRubberbandLayer::Paint(TBitmap32 &target) const {
    if (!Visible)
        return;
    const TRect32 r = LayerDrawRect(Location);
    if (CropMode) {
        const TColor32 shade = 0x77000000;
        // The four bands do not overlap: the upper and lower ones span the full width and the side
        // ones only the frame's height. An overlap would be shaded twice and look darker.
        target.FillRectTS({0, 0, target.Width(), r.Top}, shade);
        target.FillRectTS({0, r.Bottom, target.Width(), target.Height()}, shade);
        target.FillRectTS({0, r.Top, r.Left, r.Bottom}, shade);
        target.FillRectTS({r.Right, r.Top, target.Width(), r.Bottom}, shade);
    }
    drawDashedFrame(target, r);
    const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    const std::pair<int, int> points[8] = {
        {r.Left, r.Top}, {r.Right, r.Top}, {r.Left, r.Bottom}, {r.Right, r.Bottom},
        {cx, r.Top},     {cx, r.Bottom},   {r.Left, cy},       {r.Right, cy}};
    for (const auto &[x, y] : points) {
        if (!Marker.Empty()) {
            drawCentred(target, Marker, x, y);
            continue;
        }
        // Without a marker picture a square is drawn, 2 * HandleSize + 1 pixels wide so that it
        // has a centre pixel: 9 for a size of 4. The inner fill leaves a black border of one
        // pixel.
        const TRect32 grip{x - HandleSize, y - HandleSize, x + HandleSize + 1, y + HandleSize + 1};
        target.FillRectS(grip, 0xFF000000);
        target.FillRectS({grip.Left + 1, grip.Top + 1, grip.Right - 1, grip.Bottom - 1},
                         HandleFill);
    }
}

// ---- TLogoCanvas

void TLogoCanvas::Delete(const TPositionedLayer *layer) {
    // The canvas owns its layers, so this destroys the layer and pointers obtained from Add become
    // invalid. An unknown pointer changes nothing.
    std::erase_if(FLayers, [layer](const auto &item) { return item.get() == layer; });
}

int TLogoCanvas::IndexOf(const TPositionedLayer *layer) const {
    for (size_t i = 0; i < FLayers.size(); ++i)
        if (FLayers[i].get() == layer)
            return int(i);
    return -1;
}

TPositionedLayer *TLogoCanvas::LayerAt(double x, double y) const {
    for (auto it = FLayers.rbegin(); it != FLayers.rend(); ++it)
        if ((*it)->HitTest(x, y))
            return it->get();
    return nullptr;
}

bool TLogoCanvas::HasBitmapLayers() const {
    // The selection frame is not a TWzBitmapLayer and so doesn't count.
    return std::any_of(FLayers.begin(), FLayers.end(), [](const auto &layer) {
        return dynamic_cast<const TWzBitmapLayer *>(layer.get()) != nullptr;
    });
}

TBitmap32 TLogoCanvas::Render() const {
    // Painting goes onto a copy, which leaves the background unchanged for the next call. A
    // visible selection frame is painted too, whatever the RepaintMode of the other layers, so
    // hide or delete it before an export.
    TBitmap32 picture = Bitmap;
    picture.DrawMode = dmOpaque;
    for (const auto &layer : FLayers)
        layer->Paint(picture);
    return picture;
}
