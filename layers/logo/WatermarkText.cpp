/*
 * Turns a canvas's picture and text layers into one escaped XML string and rebuilds them from it,
 * possibly on a canvas of another size. Saving adds a child element per layer in canvas order,
 * then replaces the angle brackets of the finished XML; loading undoes that before parsing and
 * picks the layer type by element name. Frames and font heights travel as fractions of the canvas
 * sides, while picture scales are stored raw and corrected by the ratio of old to new canvas. A
 * key must keep its name and unit in both its save and its load function, as nothing else ties the
 * two together.
 */
#include "layers/logo/WatermarkText.h"

#include "engine/base/Numbers.h"
#include "core/ProjectFile.h"
#include "core/ZelUtils.h"
#include "layers/logo/LogoLayers.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// Written as the root's name; LoadWatermarkLayers only needs a root to exist and does not compare
// its name.
constexpr const char *RootName = "WatermarkCollage";

// Works from left to right and resumes behind the inserted text, so a replacement is not searched
// again: with "**ot**ot**" the first token becomes "<" and "ot**" stays. The searched text must
// not be empty, since an empty one matches at every position and the loop would not end.
std::string replaceAll(std::string text, const std::string &from, const std::string &to) {
    for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos)) {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
    return text;
}

// The length test comes first because the subtraction is unsigned and would wrap for a text
// shorter than the ending.
bool endsWith(const std::string &s, const std::string &p) {
    return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

// A fraction of a canvas side; a side of 0 gives 0 instead of a non-finite number.
double fraction(double value, int side) { return side > 0 ? value / side : 0; }

// A stored nan or infinity counts as a missing key, so it cannot spread into positions, sizes or
// scales.
double readFinite(const TProjectFile &file, TElementDocXML *e, const char *key, double def) {
    const double value = file.ReadDouble(e, key, def);
    return std::isfinite(value) ? value : def;
}

int readInt(const TProjectFile &file, TElementDocXML *e, const char *key, int64_t def) {
    return int(file.ReadInteger(e, key, def));
}

// Colors are stored as 64-bit integers and cut to their low 32 bits here, so 4294967295 and -1
// both read as 0xFFFFFFFF.
TColor32 readColor(const TProjectFile &file, TElementDocXML *e, const char *key, TColor32 def) {
    return TColor32(uint32_t(file.ReadInteger(e, key, int64_t(def))));
}

// Left and right are divided by the width, top and bottom by the height: a left edge of 192 on a
// canvas 1920 wide is stored as 0.1 and comes back as 96 on one 960 wide.
void writeFrame(const TPositionedLayer &layer, TProjectFile &file, TElementDocXML *e, int cw,
                int ch) {
    file.WriteDouble(e, "L", fraction(layer.Location.Left, cw));
    file.WriteDouble(e, "T", fraction(layer.Location.Top, ch));
    file.WriteDouble(e, "R", fraction(layer.Location.Right, cw));
    file.WriteDouble(e, "B", fraction(layer.Location.Bottom, ch));
}

// Inverse of writeFrame. Without the four keys the layer still gets a visible place: on a 1000 x
// 500 canvas the defaults give 100, 50 to 200, 100.
void readFrame(TPositionedLayer &layer, const TProjectFile &file, TElementDocXML *e, int cw,
               int ch) {
    layer.Location = {
        float(readFinite(file, e, "L", 0.1) * cw), float(readFinite(file, e, "T", 0.1) * ch),
        float(readFinite(file, e, "R", 0.2) * cw), float(readFinite(file, e, "B", 0.2) * ch)};
}

// The factor a stored size is divided by: the old canvas side over the new one.
double canvasRatio(int oldSide, int side) {
    // A side that is zero or negative gives 1, so callers can divide by the result without a
    // check.
    return oldSide > 0 && side > 0 ? double(oldSide) / side : 1.0;
}

} // namespace

// A token typed by the user, as in "a**ot**b", is stored as the character it stands for, "a<b".
// Left as it is, LoadWatermarkLayers would turn it into a bare bracket in the middle of the XML.
std::string StorableLogoText(const std::string &text) {
    std::string s = text;
    // Repeats until a pass changes nothing, so no whole token is left when the two edges are
    // examined.
    for (std::string before; before != s;) {
        before = s;
        s = replaceAll(replaceAll(s, "**ot**", "<"), "**ct**", ">");
    }
    // The element's own tokens lie right before and after the text: "ot**" at the start or
    // "**ot" at the end would join them, so those stars are parted by a blank.
    if (StartsWith(s, "ot**") || StartsWith(s, "*ot**"))
        s.insert(s.find("**") + 1, 1, ' ');
    // For example "x**ot" followed by the closing tag's "**ot**" reads "x**ot**ot**", and the
    // loader would take the first token from the text instead of the tag; stored as "x* *ot" it
    // cannot. An ending "**ct" needs no such care, because the loader replaces the ot tokens first
    // and so finds the tag's own.
    if (endsWith(s, "**ot") || endsWith(s, "**ot*"))
        s.insert(s.rfind("**ot") + 1, 1, ' ');
    return s;
}

void SaveImageLayer(const TImageLayer &layer, TProjectFile &file, TElementDocXML *e, int cw,
                    int ch) {
    // LoadWatermarkLayers goes by the element name and does not read this number.
    file.WriteInteger(e, "Type", 3);
    // The canvas size is stored because Sx, Sy, OldW and OldH below are not fractions;
    // LoadImageLayer needs the old size to rescale them.
    file.WriteInteger(e, "OldCanvasX", cw);
    file.WriteInteger(e, "OldCanvasY", ch);
    file.WriteDouble(e, "W", fraction(layer.Bitmap.Width(), cw));
    file.WriteDouble(e, "H", fraction(layer.Bitmap.Height(), ch));
    writeFrame(layer, file, e, cw, ch);
    file.WriteString(e, "FileName", StorableLogoText(layer.FileName()));
    file.WriteString(e, "MaskFileName", StorableLogoText(layer.MaskFileName()));
    file.WriteString(e, "BorderFileName", StorableLogoText(layer.BorderFileName()));
    file.WriteBoolean(e, "MaskEnabled", layer.MaskEnabled);
    file.WriteBoolean(e, "ShadowEnabled", layer.ShadowEnabled);
    file.WriteBoolean(e, "BorderEnabled", layer.BorderEnabled);
    file.WriteInteger(e, "BorderSize", layer.BorderSize);
    file.WriteBoolean(e, "ContureEnabled", layer.ContureEnabled);
    file.WriteInteger(e, "ContureColor", int64_t(layer.ContureColor));
    file.WriteInteger(e, "ContureSize", layer.ContureSize);
    file.WriteBoolean(e, "AutoCrop", layer.AutoCrop);
    file.WriteInteger(e, "Angle", layer.Angle);
    // A non-finite scale is written as 1, which differs from the 0.5 that the loader assumes when
    // the key is absent.
    file.WriteDouble(e, "Sx", std::isfinite(layer.Sx) ? layer.Sx : 1.0);
    file.WriteDouble(e, "Sy", std::isfinite(layer.Sy) ? layer.Sy : 1.0);
    file.WriteInteger(e, "OldW", layer.OldW);
    file.WriteInteger(e, "OldH", layer.OldH);
    file.WriteInteger(e, "OldOriginalW", layer.OldOriginalW);
    file.WriteInteger(e, "OldOriginalH", layer.OldOriginalH);
    file.WriteInteger(e, "MasterAlpha", layer.Bitmap.MasterAlpha);
    file.WriteInteger(e, "Brightness", layer.Brightness);
    file.WriteInteger(e, "Contrast", layer.Contrast);
    file.WriteInteger(e, "Saturation", layer.Saturation);
    // The crop is written without dividing by the canvas, and the loader likewise takes it back
    // without a ratio.
    file.WriteDouble(e, "CropL", layer.CropLocation().Left);
    file.WriteDouble(e, "CropT", layer.CropLocation().Top);
    file.WriteDouble(e, "CropR", layer.CropLocation().Right);
    file.WriteDouble(e, "CropB", layer.CropLocation().Bottom);
    file.WriteBoolean(e, "IsClipart", layer.IsClipart);
    file.WriteBoolean(e, "SaveProp", layer.SaveProportions);
}

void LoadImageLayer(TImageLayer &layer, const TProjectFile &file, TElementDocXML *e, int cw,
                    int ch) {
    // When the old canvas size is absent the current one stands in, which makes the ratio 1 and
    // leaves the stored scales as they are.
    const double rx = canvasRatio(readInt(file, e, "OldCanvasX", cw), cw);
    const double ry = canvasRatio(readInt(file, e, "OldCanvasY", ch), ch);
    layer.Bitmap.SetSize(Round(cw * readFinite(file, e, "W", 0.1)),
                         Round(ch * readFinite(file, e, "H", 0.1)));
    readFrame(layer, file, e, cw, ch);
    layer.SetFileNameRaw(file.ReadString(e, "FileName", ""));
    layer.SetMaskFileName(file.ReadString(e, "MaskFileName", ""));
    layer.SetBorderFileName(file.ReadString(e, "BorderFileName", ""));
    layer.MaskEnabled = file.ReadBoolean(e, "MaskEnabled", false);
    layer.ShadowEnabled = file.ReadBoolean(e, "ShadowEnabled", false);
    layer.BorderEnabled = file.ReadBoolean(e, "BorderEnabled", false);
    layer.BorderSize = readInt(file, e, "BorderSize", 5);
    layer.ContureEnabled = file.ReadBoolean(e, "ContureEnabled", false);
    layer.ContureColor = readColor(file, e, "ContureColor", 0xFFFFFFFF);
    layer.ContureSize = readInt(file, e, "ContureSize", 1);
    layer.AutoCrop = file.ReadBoolean(e, "AutoCrop", true);
    layer.Angle = readInt(file, e, "Angle", 0);
    // Moving from a canvas 1920 wide to one 960 wide gives rx = 2, so a stored Sx of 1.0 becomes
    // 0.5 and an OldW of 400 becomes 200.
    layer.Sx = readFinite(file, e, "Sx", 0.5) / rx;
    layer.Sy = readFinite(file, e, "Sy", 0.5) / ry;
    layer.OldW = Round(readInt(file, e, "OldW", 0) / rx);
    layer.OldH = Round(readInt(file, e, "OldH", 0) / ry);
    // Unlike OldW and OldH, these two are restored without the canvas ratio.
    layer.OldOriginalW = readInt(file, e, "OldOriginalW", 0);
    layer.OldOriginalH = readInt(file, e, "OldOriginalH", 0);
    layer.Bitmap.MasterAlpha = std::clamp(readInt(file, e, "MasterAlpha", 255), 0, 255);
    layer.Brightness = readInt(file, e, "Brightness", 0);
    layer.Contrast = readInt(file, e, "Contrast", 0);
    layer.Saturation = readInt(file, e, "Saturation", 0);
    layer.SetCropLocation(
        {float(readFinite(file, e, "CropL", 0)), float(readFinite(file, e, "CropT", 0)),
         float(readFinite(file, e, "CropR", 1)), float(readFinite(file, e, "CropB", 1))});
    // Must follow SetCropLocation, so that the flag is down after loading whatever the setter does
    // with it.
    layer.ChangeCrop = false;
    layer.IsClipart = file.ReadBoolean(e, "IsClipart", false);
    layer.SaveProportions = file.ReadBoolean(e, "SaveProp", false);
}

void SaveTextLayer(const TTextLayer &layer, TProjectFile &file, TElementDocXML *e, int cw, int ch) {
    const TGR32_Text &text = layer.Text;
    file.WriteInteger(e, "Type", 2);
    file.WriteDouble(e, "W", fraction(layer.Bitmap.Width(), cw));
    file.WriteDouble(e, "H", fraction(layer.Bitmap.Height(), ch));
    writeFrame(layer, file, e, cw, ch);
    file.WriteString(e, "Text", StorableLogoText(layer.OriginalText));
    file.WriteString(e, "FontName", StorableLogoText(text.FontName()));
    // The height is relative to the canvas height alone: 54 on a canvas 1080 high is stored as
    // 0.05 and returns as 27 on one 540 high.
    file.WriteDouble(e, "FontH", fraction(text.FontHeight(), ch));
    file.WriteInteger(e, "FontStyle", text.FontStyle());
    file.WriteInteger(e, "CoreHAlign", text.CoreHAlign());
    file.WriteInteger(e, "CoreVAlign", text.CoreVAlign());
    file.WriteBoolean(e, "ShadowEnable", text.ShadowEnable());
    file.WriteInteger(e, "FillMode", text.FillMode());
    file.WriteInteger(e, "FillSolid", int64_t(text.FillSolid()));
    file.WriteInteger(e, "FillGradientCount", 2);
    file.WriteInteger(e, "FillGradientColor1", int64_t(text.FillGradient().Color1()));
    file.WriteInteger(e, "FillGradientColor2", int64_t(text.FillGradient().Color2()));
    file.WriteBoolean(e, "ContureEnable", text.ContureEnable());
    // Stored as an absolute length, so the contour does not grow or shrink with the canvas as the
    // font does.
    file.WriteDouble(e, "ContureLength", text.ContureLength());
    file.WriteInteger(e, "ContureColor", int64_t(text.ContureColor()));
    file.WriteDouble(e, "CoreAngle", text.CoreAngle());
    file.WriteInteger(e, "Alpha", layer.Bitmap.MasterAlpha);
}

void LoadTextLayer(TTextLayer &layer, const TProjectFile &file, TElementDocXML *e, int cw, int ch) {
    TGR32_Text &text = layer.Text;
    readFrame(layer, file, e, cw, ch);
    layer.OriginalText = file.ReadString(e, "Text", "");
    text.SetFontName(file.ReadString(e, "FontName", "Arial"));
    text.SetFontHeight(float(Round(readFinite(file, e, "FontH", 0.005) * ch)));
    // Only the low four bits are taken over; other bits in a stored value are dropped before the
    // cast.
    text.SetFontStyle(TFontStyles(readInt(file, e, "FontStyle", 0) & 0x0F));
    // Numbers are brought into range before they are cast to the enum, so a stored 7 becomes 2
    // instead of a value without a name.
    text.SetCoreHAlign(TGR32_TextHAlign(std::clamp(readInt(file, e, "CoreHAlign", 1), 0, 2)));
    text.SetCoreVAlign(TGR32_TextVAlign(std::clamp(readInt(file, e, "CoreVAlign", 1), 0, 2)));
    text.SetShadowEnable(file.ReadBoolean(e, "ShadowEnable", false));
    // The fill texture is not part of the canvas text.
    text.SetFillMode(TGR32_TextFillMode(std::clamp(readInt(file, e, "FillMode", 0), 0, 1)));
    text.SetFillSolid(readColor(file, e, "FillSolid", 0xFF000000));
    text.FillGradient().SetColor1(readColor(file, e, "FillGradientColor1", 0xFFFFFFFF));
    text.FillGradient().SetColor2(readColor(file, e, "FillGradientColor2", 0xFF7F7F7F));
    text.SetContureEnable(file.ReadBoolean(e, "ContureEnable", false));
    text.SetContureLength(float(readFinite(file, e, "ContureLength", 1)));
    text.SetContureColor(readColor(file, e, "ContureColor", 0xFF000000));
    text.SetCoreAngle(float(readFinite(file, e, "CoreAngle", 0)));
    layer.Bitmap.MasterAlpha = std::clamp(readInt(file, e, "Alpha", 255), 0, 255);
}

std::string SaveWatermarkLayers(const TLogoCanvas &canvas) {
    try {
        TProjectFile file;
        TElementDocXML *root = file.SimploXML().CreateRoot(RootName);
        const int cw = canvas.Bitmap.Width(), ch = canvas.Bitmap.Height();
        int written = 0;
        // Layers that are neither pictures nor text are passed over and do not count as written.
        for (const auto &layer : canvas.Layers()) {
            if (const auto *image = dynamic_cast<const TImageLayer *>(layer.get())) {
                SaveImageLayer(*image, file, file.AddElementXML("TImageLayer", root), cw, ch);
                ++written;
            } else if (const auto *text = dynamic_cast<const TTextLayer *>(layer.get())) {
                SaveTextLayer(*text, file, file.AddElementXML("TTextLayer", root), cw, ch);
                ++written;
            }
        }
        // Without this an XML holding only the root would be returned, and callers could not tell
        // an empty canvas by an empty string.
        if (written == 0)
            return {};
        std::string result = file.SimploXML().AsString();
        // Brackets of the markup and brackets inside values must stay distinct. The first become
        // the ot and ct tokens; the second are already entities at this point and get altered
        // names, "&lt;" becoming "&lmpt;", so that an XML reader of the enclosing document does
        // not decode them too early.
        result = replaceAll(result, "<", "**ot**");
        result = replaceAll(result, ">", "**ct**");
        result = replaceAll(result, "&gt;", "&gmpt;");
        return replaceAll(result, "&lt;", "&lmpt;");
    } catch (const std::exception &) {
        return {};
    }
}

void LoadWatermarkLayers(TLogoCanvas &canvas, const std::string &text) {
    if (text.empty())
        return;
    try {
        // The ot tokens go before the ct tokens; the edge handling in StorableLogoText relies on
        // this order.
        std::string xml = replaceAll(text, "**ot**", "<");
        xml = replaceAll(xml, "**ct**", ">");
        xml = replaceAll(xml, "&gmpt;", "&gt;");
        xml = replaceAll(xml, "&lmpt;", "&lt;");
        TProjectFile file;
        // An unparsable text leaves the canvas as it was, since no layer has been added yet.
        if (!file.SimploXML().LoadFromString(xml) || !file.GetRoot())
            return;
        // The canvas bitmap must already have its final size, because every stored fraction is
        // multiplied by it; a width of 0 would put all left and right edges at 0.
        const int cw = canvas.Bitmap.Width(), ch = canvas.Bitmap.Height();
        for (TElementDocXML *element : file.GetRoot()->Elements()) {
            if (element->Name == "TImageLayer") {
                // The layer joins the canvas before its keys are read, so an exception while
                // reading keeps it with the values set up to then.
                auto *layer = canvas.Add<TImageLayer>();
                LoadImageLayer(*layer, file, element, cw, ch);
                // Painting comes last so that it works from the complete set of restored values.
                layer->RepaintBitmap();
            } else if (element->Name == "TTextLayer") {
                auto *layer = canvas.Add<TTextLayer>();
                LoadTextLayer(*layer, file, element, cw, ch);
                layer->RepaintText();
            }
        }
    } catch (const std::exception &) {
        // The layers read before the fault stay.
    }
}
