/*
 * Lays out and paints a block of text lines into a 32-bit bitmap through Qt glyph outlines.
 * Setting the text splits it into lines at once; measuring and drawing both build a temporary font
 * with a scale and skew transform and step through those lines with the same vertical arithmetic,
 * which has to stay equal in both for the block to align. Drawing clears the buffer, prepares a
 * fill pattern, strokes and fills the lines in turn, and adds the shadow last because that step
 * replaces the buffer with a larger one.
 */
#include "layers/OrvText.h"

#include "engine/base/Numbers.h"
#include "layers/PhotoFilters.h"
#include "platform/fonts/Fonts.h"
#include "layers/PictureRoutines.h"
#include "core/ZelUtils.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cctype>

std::string GR32TextDefaultFontName = "Arial";
float GR32TextDefaultFontHeight = 96;

namespace {

// Lines of a text split at CR LF, LF or CR; a break at the very end makes no extra line.
std::vector<std::string> splitLines(const std::string &text) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            // Consecutive breaks store empty lines, so a, LF, LF, b gives three entries; an empty
            // text gives none.
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// Fonts that stand in when a document names one of these faces and it is not installed.
struct FontSubstitute {
    const char *requested; // lower case
    const char *substitute;
};
constexpr FontSubstitute fontSubstitutes[] = {
    {"venecia", "Majestic"},
    {"elzevir", "Kalvaris Book"},
};

// Bounds of one line in pixels, measured from the start of its baseline with y growing downwards,
// so Top is normally negative.
struct LineBox {
    float Left = 0, Top = 0, Right = 0, Bottom = 0;
    float Width() const { return Right - Left; }
};

// The font and glyph transform of one measurement or drawing.
struct TextEngine {
    QFont font;
    QTransform glyphs; // scale and skew of the glyph outlines

    LineBox box(const std::string &line) const {
        QFontMetricsF metrics(font);
        // Uses the advance width and the font's ascent and descent, not the inked shape, so line
        // height does not depend on the letters. With a skew the result is the upright rectangle
        // around the slanted one.
        QRectF metric(0, -metrics.ascent(), metrics.horizontalAdvance(QString::fromStdString(line)),
                      metrics.ascent() + metrics.descent());
        QRectF mapped = glyphs.mapRect(metric);
        return {float(mapped.left()), float(mapped.top()), float(mapped.right()),
                float(mapped.bottom())};
    }
};

TextEngine makeEngine(const TGR32_Text &text, bool scaled) {
    TextEngine engine;
    engine.font.setFamily(QString::fromStdString(ResolveFontFamily(text.FontName())));
    // Qt does not accept a pixel size of 0 or less, hence the lower bound of 1.
    engine.font.setPixelSize(std::max(1, Round(text.FontHeight())));
    engine.font.setBold(text.FontStyle() & fsBold);
    engine.font.setItalic(text.FontStyle() & fsItalic);
    engine.font.setUnderline(text.FontStyle() & fsUnderline);
    engine.font.setStrikeOut(text.FontStyle() & fsStrikeOut);
    engine.font.setHintingPreference(QFont::PreferNoHinting);
    float sx = scaled ? text.FontScale().X : 1;
    float sy = scaled ? text.FontScale().Y : 1;
    // The second and third arguments are the shears: Skew.Y adds to y per unit of x, Skew.X adds
    // to x per unit of y. With Skew.X = 0.5 a point 100 above the baseline (y = -100) moves 50 to
    // the left. The skew applies even when scaled is false.
    engine.glyphs = QTransform(sx, text.FontSkew().Y, text.FontSkew().X, sy, 0, 0);
    return engine;
}

float lineHeight(const TGR32_Text &text, bool scaled) {
    return scaled ? text.FontHeight() * text.FontScale().Y : text.FontHeight();
}

} // namespace

TGR32_Text::TGR32_Text()
    : FFontName(GR32TextDefaultFontName), FFontHeight(GR32TextDefaultFontHeight) {
    // A virtual call inside a constructor runs this class's version, so an override in a derived
    // class does not see the initial text.
    WriteText("New Text");
}

// Stores the name that will be used, which can differ from the one requested: an installed face is
// kept, a listed one gets its substitute, and the rest fall back to the default. Setting the same
// uninstalled name again therefore passes the setter's comparison and is resolved anew.
void TGR32_Text::WriteFontName(const std::string &value) {
    if (IsFontInstalled(value)) {
        FFontName = value;
        return;
    }
    std::string requested = ToLower(value);
    FFontName = GR32TextDefaultFontName;
    for (const FontSubstitute &s : fontSubstitutes)
        if (requested == s.requested)
            FFontName = s.substitute;
}

// Caps the height from above; small and negative values are stored as given, and makeEngine raises
// the font's pixel size to at least 1.
void TGR32_Text::WriteFontHeight(float value) { FFontHeight = std::min(value, 2999.0f); }

void TGR32_Text::WriteText(const std::string &value) {
    FText = value;
    // FStringList is derived from FText and must change with it. An empty text becomes one blank
    // line, so it still has a measurable height.
    FStringList = splitLines(value);
    if (value.empty())
        FStringList = {" "};
}

void TGR32_Text::WriteFillTextureName(const std::string &value) {
    FFillTextureName = value;
    LoadPictureToBitmap32(&FFillTexture, value, 0, 0);
}

void TGR32_Text::SetFontName(const std::string &value) {
    if (value != FFontName)
        WriteFontName(value);
}
void TGR32_Text::SetFontHeight(float value) {
    if (value != FFontHeight)
        WriteFontHeight(value);
}
void TGR32_Text::SetFontStyle(TFontStyles value) {
    if (value != FFontStyle)
        WriteFontStyle(value);
}
void TGR32_Text::SetFontScale(TFloatPoint value) {
    if (value.X != FFontScale.X || value.Y != FFontScale.Y)
        WriteFontScale(value);
}
void TGR32_Text::SetCoreAngle(float value) {
    if (value != FCoreAngle)
        WriteCoreAngle(value);
}
void TGR32_Text::SetCoreHAlign(TGR32_TextHAlign value) {
    if (value != FCoreHAlign)
        WriteCoreHAlign(value);
}
void TGR32_Text::SetCoreVAlign(TGR32_TextVAlign value) {
    if (value != FCoreVAlign)
        WriteCoreVAlign(value);
}
void TGR32_Text::SetFillMode(TGR32_TextFillMode value) {
    if (value != FFillMode)
        WriteFillMode(value);
}
void TGR32_Text::SetFillSolid(TColor32 value) {
    if (value != FFillSolid)
        WriteFillSolid(value);
}
void TGR32_Text::SetContureEnable(bool value) {
    if (value != FContureEnable)
        WriteContureEnable(value);
}
void TGR32_Text::SetContureLength(float value) {
    if (value != FContureLength)
        WriteContureLength(value);
}
void TGR32_Text::SetContureColor(TColor32 value) {
    if (value != FContureColor)
        WriteContureColor(value);
}
void TGR32_Text::SetShadowEnable(bool value) {
    if (value != FShadowEnable)
        WriteShadowEnable(value);
}
void TGR32_Text::SetText(const std::string &value) {
    if (value != FText)
        WriteText(value);
}
void TGR32_Text::SetFillTextureName(const std::string &value) {
    if (value != FFillTextureName)
        WriteFillTextureName(value);
}

// Apart from the font name and the gradient, fields are copied directly and their Write hooks do
// not run. Scale and skew are not transferred, and EqualsEx leaves them out as well.
void TGR32_Text::Assign(const TGR32_Text &source) {
    if (&source == this)
        return;
    SetFontName(source.FFontName);
    FFontHeight = source.FFontHeight;
    FFontStyle = source.FFontStyle;
    FCoreAngle = source.FCoreAngle;
    FCoreHAlign = source.FCoreHAlign;
    FCoreVAlign = source.FCoreVAlign;
    FFillMode = source.FFillMode;
    FFillSolid = source.FFillSolid;
    FFillTextureName = source.FFillTextureName;
    FContureEnable = source.FContureEnable;
    FContureLength = source.FContureLength;
    FContureColor = source.FContureColor;
    FShadowEnable = source.FShadowEnable;
    FText = source.FText;
    FFillGradient.Assign(source.FFillGradient);
    FFillTexture = source.FFillTexture;
    FStringList = source.FStringList;
}

bool TGR32_Text::EqualsEx(const TGR32_Text *source) const {
    return source != nullptr && source->FFontName == FFontName &&
           source->FFontHeight == FFontHeight && source->FFontStyle == FFontStyle &&
           source->FCoreAngle == FCoreAngle && source->FCoreHAlign == FCoreHAlign &&
           source->FCoreVAlign == FCoreVAlign && source->FFillMode == FFillMode &&
           source->FFillSolid == FFillSolid && source->FFillTextureName == FFillTextureName &&
           source->FContureEnable == FContureEnable && source->FContureLength == FContureLength &&
           source->FContureColor == FContureColor && source->FShadowEnable == FShadowEnable &&
           source->FText == FText && FFillGradient.EqualsEx(&source->FFillGradient) &&
           source->FStringList == FStringList;
}

void TGR32_Text::CallSize(float &W, float &H, float &SpaceSize, bool Scaled) const {
    W = H = SpaceSize = 0;
    if (FStringList.empty())
        return;
    TextEngine engine = makeEngine(*this, Scaled);
    const float LH = lineHeight(*this, Scaled);
    for (size_t i = 0; i < FStringList.size(); ++i) {
        LineBox box = engine.box(FStringList[i]);
        W = std::max(W, box.Width());
        // H follows the path of y in Draw. With LH = 96, Top = -87 and Bottom = 20, one line gives
        // 107 and two give 107 + 96 + 20 = 223.
        H = i == 0 ? box.Bottom - box.Top : H + LH + box.Bottom;
    }
    SpaceSize = std::abs(engine.box(" ").Width());
}

void TGR32_Text::FullSize(float &W, float &H, bool Scaled) const {
    float space;
    CallSize(W, H, space, Scaled);
    if (FContureEnable) {
        // The contour length is a percentage of the line height: 3 at a height of 96 is 2.88
        // pixels. Half of the stroke lies outside the glyph on either side, which adds one full
        // width per axis.
        float contour = lineHeight(*this, Scaled) / 100 * FContureLength;
        W += contour;
        H += contour;
    }
    W += 1;
    H += 1;
}

// Rounds to whole pixels, so 96 * 0.33 = 31.68 becomes 32. The field is written directly, without
// WriteFontHeight and its cap.
void TGR32_Text::AdaptiveFontHeight(float Scale) {
    if (!FStringList.empty())
        FFontHeight = float(Round(FFontHeight * Scale));
}

// Returns false just for a fill mode outside the three handled ones; Draw then leaves the buffer
// cleared.
bool TGR32_Text::makeFillPattern(TBitmap32 &pattern, const TBitmap32 &buffer) {
    auto solid = [&] {
        pattern.SetSize(8, 8);
        pattern.Clear(FFillSolid);
    };
    switch (FFillMode) {
    case tfmSolid:
        solid();
        return true;
    case tfmGradient:
        // Made as large as the buffer, so the gradient runs once across the whole picture and does
        // not repeat per line or glyph.
        FFillGradient.Draw(pattern, 0, 0, buffer.Width(), buffer.Height());
        return true;
    case tfmTexture: {
        LoadPictureToBitmap32(&FFillTexture, FFillTextureName, buffer.Width(), buffer.Height());
        const int pw = FFillTexture.Width(), ph = FFillTexture.Height();
        if (pw > 0 && ph > 0) {
            int tw, th;
            // The tile takes 15 percent of the buffer's shorter side and keeps the picture's
            // proportions: on a 400 x 200 buffer th is 30, and a 100 x 50 picture gives tw = 60.
            if (buffer.Height() > buffer.Width()) {
                tw = Round(buffer.Width() / 100.0 * 15);
                th = Round(double(tw) * ph / pw);
            } else {
                th = Round(buffer.Height() / 100.0 * 15);
                tw = Round(double(th) * pw / ph);
            }
            pattern = FFillTexture.Resampled(std::max(1, tw), std::max(1, th), rsDraft);
        } else {
            solid();
        }
        // The picture is released after each use and loaded again by name for the next drawing, so
        // FillTexture() is empty after a textured Draw.
        FFillTexture.SetSize(0, 0);
        return true;
    }
    }
    return false;
}

void TGR32_Text::Draw(TBitmap32 &Buffer, TFloatRect Rect) {
    // Transparent pixels still carry RGB; it is taken from what forms the outer edge of the text,
    // with white for a tiled picture.
    TColor32 background = FContureEnable             ? FContureColor
                          : FFillMode == tfmSolid    ? FFillSolid
                          : FFillMode == tfmGradient ? FFillGradient.Color1()
                                                     : 0xFFFFFFFF;
    Buffer.Clear(SetAlpha(background, 0));
    if (FStringList.empty() || Buffer.Empty())
        return;
    TBitmap32 pattern;
    if (!makeFillPattern(pattern, Buffer))
        return;

    TextEngine engine = makeEngine(*this, true);
    const bool mirrored = Rect.Right < Rect.Left;
    const bool inverted = Rect.Bottom < Rect.Top;
    QTransform flip = QTransform::fromScale(mirrored ? -1 : 1, inverted ? -1 : 1);
    float W, H, space;
    CallSize(W, H, space, true);
    const float LH = FFontHeight * FFontScale.Y;
    const float TH = H;
    const float CW = FContureEnable ? LH / 100 * FContureLength : 0;
    const float CX = (Rect.Left + Rect.Right) / 2, CY = (Rect.Top + Rect.Bottom) / 2;
    // Positive angles turn the text counter-clockwise on screen.
    QTransform blockTurn;
    blockTurn.rotate(-FCoreAngle);
    QTransform glyphTurn;
    // Glyphs turn by whole degrees while the line starts turn by the exact angle: at 10.6 the
    // starts use 10.6 and the outlines 11.
    glyphTurn.rotate(-Round(FCoreAngle));

    QImage view = Buffer.View();
    QPainter painter(&view);
    painter.setRenderHint(QPainter::Antialiasing);
    QBrush fill(pattern.ToQImage());
    QPen contour(QColor::fromRgba(FContureColor), CW, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    std::vector<std::string> order = FStringList;
    // Flipping works on one line at a time, so the order is reversed as well to turn the block as
    // a whole upside down.
    if (inverted)
        std::reverse(order.begin(), order.end());
    float y = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        LineBox box = engine.box(order[i]);
        // Cancels the LH added next, so the first baseline lies -Top below the block's top. With
        // LH = 96, Top = -87 and Bottom = 20 the baselines are at 87 and 203.
        if (i == 0)
            y -= LH + box.Top;
        y += LH;
        const float LW = box.Width();
        float x;
        switch (FCoreHAlign) {
        case tahLeft:
            x = mirrored ? Rect.Left + LW : Rect.Left;
            break;
        case tahRight:
            x = mirrored ? Rect.Right : Rect.Right - LW;
            break;
        // Mirrored glyphs grow to the left of their origin. With CX = 200 and LW = 100 the origin
        // is 250 instead of 150, and both cover 150..250.
        default:
            x = mirrored ? CX + LW / 2 : CX - LW / 2;
        }
        // Despite its name this is the y of the baseline, since addText places the text's baseline
        // at the given point.
        float top = FCoreVAlign == tavTop      ? Rect.Top + y
                    : FCoreVAlign == tavBottom ? Rect.Bottom - TH + y
                                               : CY - TH / 2 + y;
        // The line start turns around the rectangle's centre. Half the contour width is added
        // first, making room for the part of the stroke outside the glyph.
        QPointF start =
            blockTurn.map(QPointF(x - CX + CW / 2, top - CY + CW / 2)) + QPointF(CX, CY);
        QPainterPath outline;
        // With winding fill, overlapping parts of an outline stay filled; the odd-even rule would
        // cut holes there.
        outline.setFillRule(Qt::WindingFill);
        outline.addText(0, 0, engine.font, QString::fromStdString(order[i]));
        // Qt applies the left factor first: scale and skew, mirroring, turning, then the move.
        // Moving earlier would turn and mirror the position too.
        outline =
            (engine.glyphs * flip * glyphTurn * QTransform::fromTranslate(start.x(), start.y()))
                .map(outline);
        outline.setFillRule(Qt::WindingFill);
        // A Qt pen of width 0 still draws a one-pixel line, so a zero contour has to be skipped
        // here.
        if (FContureEnable && CW > 0)
            painter.strokePath(outline, contour);
        // The fill covers the inner half of the contour.
        painter.fillPath(outline, fill);
        y += box.Bottom;
    }
    // The painter must let go of the pixels before addShadow replaces the buffer.
    painter.end();
    if (FShadowEnable)
        addShadow(Buffer, LH);
}

void TGR32_Text::addShadow(TBitmap32 &buffer, float lineHeight) const {
    // Offset and blur follow the text size: a line height of 96 gives 3 and 2 pixels. At 12 the
    // offset rounds to 0 and no shadow is made.
    const int offset = Round(lineHeight / 30);
    const int radius = Round(lineHeight / 50);
    if (offset == 0)
        return;
    const int W = buffer.Width(), H = buffer.Height();
    // The picture grows to the right and down to hold the offset shadow and its soft edge.
    TBitmap32 result(W + offset + radius, H + offset + radius, 0);
    for (int y = 0; y < H; ++y) {
        const TColor32 *src = buffer.ScanLine(y);
        TColor32 *dst = result.ScanLine(y + offset) + offset;
        // Takes over the alpha alone, giving a black silhouette of contour and fill.
        for (int x = 0; x < W; ++x)
            dst[x] = Color32(0, 0, 0, AlphaComponent(src[x]));
    }
    // Two box passes soften the edge like a small Gaussian.
    BoxBlurBitmap32(result, radius);
    BoxBlurBitmap32(result, radius);
    TDrawMode mode = buffer.DrawMode;
    // The text is blended on after the blur, so it stays sharp over the soft shadow.
    buffer.DrawMode = dmBlend;
    buffer.MasterAlpha = 255;
    buffer.DrawTo(result, 0, 0);
    buffer.DrawMode = mode;
    TColor32 *p = result.Bits();
    // Raises alpha by one step with a cap at 255, so even untouched pixels end with alpha 1.
    for (size_t i = 0, n = size_t(result.Width()) * result.Height(); i < n; ++i)
        p[i] = SetAlpha(p[i], std::min(255, AlphaComponent(p[i]) + 1));
    buffer = std::move(result);
}
