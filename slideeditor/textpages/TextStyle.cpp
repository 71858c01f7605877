/*
 * Keeps a text style in plain fields and moves it between a style document and a text layer. A
 * style starts from the defaults set by Clear, is overlaid by whichever tags the document holds,
 * and is then written into the layer. Reading goes through StrictReader, which throws at the first
 * unreadable value; LoadFromFile turns that into a false result and keeps the fields filled so
 * far. ApplyToLayer picks one of three branches by the layer's dynamic type, sets layer properties
 * and key frame values under the show lock, and finishes by rebuilding the texture. The tag names
 * in read and SaveToFile have to stay in step, since a tag known to one side alone is lost without
 * an error.
 */
#include "slideeditor/textpages/TextStyle.h"

#include "core/ProjectFile.h"
#include "engine/show/Layer.h"
#include "engine/show/SlideContainer.h"
#include "layers/LayerKeys.h"
#include "layers/ShowAccess.h"
#include "layers/ZelOpenGLLayers.h"
#include "slideeditor/textpages/TextPageRules.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <stdexcept>

namespace {

// A value that is present but unreadable ends the reading, as a failing typed read would.
struct StrictReader {
    // Both are borrowed from the caller of read, so a reader must not outlive the open document.
    TProjectFile &file;
    TElementDocXML *root;

    bool present(const char *tag) const { return file.TagExists(root, tag); }
    std::string text(const char *tag) const { return file.ReadString(root, tag, {}); }
    void real(const char *tag, double &value) const {
        // An absent tag is no error: the target keeps what it had, which after Clear is the
        // default. The other readers here follow the same rule.
        if (!present(tag))
            return;
        double read = 0;
        // The finite test turns away text such as "nan" or "inf" that a number parser may accept.
        // The value goes through a local first, so a throw leaves the target untouched; the
        // exception text is the tag name.
        if (!TProjectFile::TextToDouble(text(tag), read) || !std::isfinite(read))
            throw std::runtime_error(tag);
        value = read;
    }
    // Parses into 64 bits whatever the target's width, so an unsigned 32-bit colour up to
    // 0xFFFFFFFF is read without turning negative on the way.
    template <class Int> void integer(const char *tag, Int &value) const {
        if (!present(tag))
            return;
        int64_t read = 0;
        if (!TProjectFile::TextToInt64(text(tag), read))
            throw std::runtime_error(tag);
        value = static_cast<Int>(read);
    }
    // Accepts a number, where anything but 0 is true, or the words true and false in any letter
    // case. So "-1" and "TRUE" both give true, while a word such as "yes" throws and ends the
    // reading.
    void boolean(const char *tag, bool &value) const {
        if (!present(tag))
            return;
        const std::string t = text(tag);
        double number = 0;
        if (TProjectFile::TextToDouble(t, number))
            value = number != 0;
        else if (QString::fromStdString(t).compare("true", Qt::CaseInsensitive) == 0)
            value = true;
        else if (QString::fromStdString(t).compare("false", Qt::CaseInsensitive) == 0)
            value = false;
        else
            throw std::runtime_error(tag);
    }
    // Starts from the current state of the bit, so an absent tag leaves it as it was, and the
    // other bits are kept in either case. With bits 5 (bold and underline) and mask 1, a false
    // value gives 5 & ~1 = 4, underline alone.
    void bit(const char *tag, uint8_t &bits, uint8_t mask) const {
        bool on = bits & mask;
        boolean(tag, on);
        bits = on ? (bits | mask) : (bits & ~mask);
    }
};

// A key frame holds a colour as separate channel values, so the caller names the three slots that
// receive red, green and blue.
void setRgb(TKeyFrame &frame, TKeyFrameValues r, TKeyFrameValues g, TKeyFrameValues b,
            uint32_t color) {
    const TRgb rgb = WindowColorToRgb(color);
    frame.KeyFrameValue[r] = rgb.R;
    frame.KeyFrameValue[g] = rgb.G;
    frame.KeyFrameValue[b] = rgb.B;
}

// Hands out each key frame by reference, so the callback edits the layer's own frames. Writing to
// all of them gives the styled values the same setting throughout the layer's time.
template <class Each> void forEachKeyFrame(TLayer &layer, Each each) {
    for (int i = 0; i < layer.mKeyFrames.Count(); ++i)
        each(*layer.mKeyFrames.GetItems(i));
}

} // namespace

// Exchanges 1 and 2, so applying it twice returns the original for 0 to 2. Any value outside that
// range falls back to 0, left.
int StyleAlignToLayerAlign(int Align) {
    switch (Align) {
    case 1:
        return 2;
    case 2:
        return 1;
    default:
        return 0;
    }
}

// Sets every field, which the constructor relies on because the plain members have no initialisers
// of their own. A new field needs its default here, or it stays undefined in a fresh style.
void TTextStyle::Clear() {
    FontName = "Arial";
    FontStyles = 0;
    Align = 0;
    Background.Clear();
    Background.SingleColor = 0xFFFFFF;
    // Window colours carry blue in the high byte: 0xFFFAAA is red AA, green FA, blue FF, a light
    // blue, and 0xAAFAFF below is red FF, green FA, blue AA, a light yellow.
    Background.GradientColor1 = 0xFFFAAA;
    Background.GradientColor2 = 0xAAFAFF;
    ReflectionUse = false;
    ReflectionSize = -0.95;
    ReflectionTrans = 0.3;
    ContureColor = 0;
    ContureSize = 3.0;
    ShadowColor = 0;
    ShadowPosX = ShadowPosY = 0.16;
    ShadowTrans = 0;
    ShadowSoft = 1.2;
    DepthValue = 0.2;
    DepthColor = 0xB2B2B2;
    Form3dText = 0;
    Form3dTextValue1 = 0;
    // With the first value at 0, the default pair spans one full turn in radians; the animated
    // form below uses the same pair.
    Form3dTextValue2 = 2 * std::numbers::pi;
    Light3dTextUse = false;
    Light3dTextAngleX = 30;
    Light3dTextAngleY = -50;
    FormAnimText = 0;
    FormAnimTextValue1 = 0;
    FormAnimTextValue2 = 2 * std::numbers::pi;
}

// Overlays the present tags on the current fields and does not clear first. The order of the calls
// decides what survives a bad value: if "ShSoft" is unreadable, font, contour and shadow position
// are already set, while depth, forms, light and background keep their earlier values.
void TTextStyle::read(TProjectFile &File, TElementDocXML *Root) {
    const StrictReader r{File, Root};
    if (r.present("Font"))
        FontName = r.text("Font");
    r.bit("Bold", FontStyles, 1);
    r.bit("Italic", FontStyles, 2);
    r.bit("Underline", FontStyles, 4);
    r.integer("Align", Align);
    r.boolean("RefUse", ReflectionUse);
    r.real("RefSize", ReflectionSize);
    r.real("RefTrans", ReflectionTrans);
    r.integer("ContureColor", ContureColor);
    r.real("ContureSize", ContureSize);
    r.integer("ShColor", ShadowColor);
    r.real("ShPosX", ShadowPosX);
    r.real("ShPosY", ShadowPosY);
    r.real("ShTrans", ShadowTrans);
    r.real("ShSoft", ShadowSoft);
    r.real("DepthValue", DepthValue);
    r.integer("DepthColor", DepthColor);
    r.integer("Form", Form3dText);
    r.real("FormValue1", Form3dTextValue1);
    r.real("FormValue2", Form3dTextValue2);
    r.boolean("LightUse", Light3dTextUse);
    r.real("LightAngleX", Light3dTextAngleX);
    r.real("LightAngleY", Light3dTextAngleY);
    // The background sits in a child element of its own and is skipped as a whole when that
    // element is absent.
    if (TElementDocXML *bg = File.GetElementXML("Bg", Root))
        Background.LoadFromXML(&File, bg);
    r.integer("FormAnim", FormAnimText);
    r.real("FormAnimValue1", FormAnimTextValue1);
    r.real("FormAnimValue2", FormAnimTextValue2);
}

bool TTextStyle::LoadFromFile(const std::string &FileName) {
    // Clearing outside the try block means that even a file that fails to open leaves a complete
    // default style, not the remains of the previous one.
    Clear();
    try {
        TProjectFile file;
        read(file, OpenDocumentRoot(file, FileName));
        file.CloseFile();
    } catch (const std::exception &) {
        // Fields assigned before the exception stay, so false means a style that is usable but
        // partly default. Missing tags alone do not lead here.
        return false;
    }
    return true;
}

// Writes under the same tags that read looks for. Nothing is caught here, so an exception from the
// project file reaches the caller, unlike in LoadFromFile.
void TTextStyle::SaveToFile(const std::string &FileName) const {
    TProjectFile file;
    file.SetFileName(FileName);
    file.OpenFile(false);
    TElementDocXML *root = file.AddElementXML("StyleParams", nullptr);
    file.WriteString(root, "Font", FontName);
    // The style bits become three separate booleans, which read puts together again with the masks
    // 1, 2 and 4.
    file.WriteBoolean(root, "Bold", FontStyles & 1);
    file.WriteBoolean(root, "Italic", FontStyles & 2);
    file.WriteBoolean(root, "Underline", FontStyles & 4);
    file.WriteInteger(root, "Align", Align);
    file.WriteBoolean(root, "RefUse", ReflectionUse);
    file.WriteDouble(root, "RefSize", ReflectionSize);
    file.WriteDouble(root, "RefTrans", ReflectionTrans);
    file.WriteInteger(root, "ContureColor", ContureColor);
    file.WriteDouble(root, "ContureSize", ContureSize);
    file.WriteInteger(root, "ShColor", ShadowColor);
    file.WriteDouble(root, "ShPosX", ShadowPosX);
    file.WriteDouble(root, "ShPosY", ShadowPosY);
    file.WriteDouble(root, "ShTrans", ShadowTrans);
    file.WriteDouble(root, "ShSoft", ShadowSoft);
    file.WriteDouble(root, "DepthValue", DepthValue);
    file.WriteInteger(root, "DepthColor", DepthColor);
    file.WriteInteger(root, "Form", Form3dText);
    file.WriteDouble(root, "FormValue1", Form3dTextValue1);
    file.WriteDouble(root, "FormValue2", Form3dTextValue2);
    file.WriteBoolean(root, "LightUse", Light3dTextUse);
    file.WriteDouble(root, "LightAngleX", Light3dTextAngleX);
    file.WriteDouble(root, "LightAngleY", Light3dTextAngleY);
    Background.SaveToXML(&file, file.AddElementXML("Bg", root));
    file.WriteInteger(root, "FormAnim", FormAnimText);
    file.WriteDouble(root, "FormAnimValue1", FormAnimTextValue1);
    file.WriteDouble(root, "FormAnimValue2", FormAnimTextValue2);
    file.FlushXML();
    file.CloseFile();
}

void TTextStyle::ApplyToLayer(TLayer *Layer, TSlideContainer *Show) const {
    if (!Layer)
        return;
    // Held until the function returns, so the property changes, the key frame edits and the
    // texture rebuild happen under one lock.
    auto lock = LockShowOrGlobal(Show);
    const int align = StyleAlignToLayerAlign(Align);
    // Flat text takes fill, reflection, contour and shadow. Depth, forms and light have no place
    // in this branch and are left out.
    if (auto *text = dynamic_cast<TZelLayerText *>(Layer)) {
        TTextData &data = text->TextData;
        data.SetFontName(FontName);
        data.SetFontStyle(FontStyles);
        data.SetCoreHAlign(static_cast<TGR32_TextHAlign>(align));
        switch (Background.BackgroundType) {
        case btColor:
            data.SetFillMode(tfmSolid);
            break;
        case btGradient:
            data.SetFillMode(tfmGradient);
            break;
        case btTexture:
            data.SetFillMode(tfmTexture);
            break;
        default:
            break; // a photo fill leaves the mode
        }
        // Both the solid and the gradient colours are set whatever the fill mode, so the layer
        // holds the style's values even for the fill it is not showing.
        data.SetFillSolid(WindowColorToColor32(Background.SingleColor));
        data.FillGradient().SetColor1(WindowColorToColor32(Background.GradientColor1));
        data.FillGradient().SetColor2(WindowColorToColor32(Background.GradientColor2));
        // The gradient type is a plain number from the style, so it is limited to 0 ..
        // GradientStyleCount - 1 before the cast to the enum.
        data.FillGradient().SetStyle(static_cast<TGR32_GradientStyle>(
            std::clamp(Background.GradientType, 0, GradientStyleCount - 1)));
        data.SetFillTextureName(Background.TextureFile);
        text->mReflection = ReflectionUse;
        text->mReflectionGradient = ReflectionSize;
        text->mReflectionAlpha = ReflectionTrans;
        data.SetContureColor(WindowColorToColor32(ContureColor));
        data.SetContureLength(float(ContureSize));
        // The size doubles as the switch: 3.0 draws a contour, 0 turns it off while the colour is
        // still stored.
        data.SetContureEnable(ContureSize > 0);
        forEachKeyFrame(*text, [&](TKeyFrame &frame) {
            setRgb(frame, KeyFrameValueShadowColorX, KeyFrameValueShadowColorY,
                   KeyFrameValueShadowColorZ, ShadowColor);
            frame.KeyFrameValue[KeyFrameValueShadowColorW] = ShadowTrans;
            frame.KeyFrameValue[KeyFrameValueShadowVecX] = ShadowPosX;
            frame.KeyFrameValue[KeyFrameValueShadowVecY] = ShadowPosY;
            frame.KeyFrameValue[KeyFrameValueShadowContur] = ShadowSoft;
        });
        // Comes last in each branch, because the rebuild has to see the font, fill and key frame
        // values set above it.
        text->UpdateTexture(Show, true);
    } else if (auto *text3d = dynamic_cast<TZelLayer3DText *>(Layer)) {
        text3d->fFont = FontName;
        text3d->fBold = FontStyles & 1;
        text3d->fItalic = FontStyles & 2;
        text3d->fUnderline = FontStyles & 4;
        text3d->fAlignment = static_cast<TLayerTextAlignment>(align);
        // The 3D and animated layers take the background as a whole, where flat text needs it
        // split into fill mode, colours and texture name.
        text3d->BackgroundData.Assign(&Background);
        text3d->fZ = float(DepthValue);
        text3d->fForm = static_cast<TLayerTextForm>(Form3dText);
        text3d->fUseLighting = Light3dTextUse;
        forEachKeyFrame(*text3d, [&](TKeyFrame &frame) {
            setRgb(frame, KeyFrameValueColorZX, KeyFrameValueColorZY, KeyFrameValueColorZZ,
                   DepthColor);
            // The form values are crossed on purpose: the file's first is the key frame's second.
            frame.KeyFrameValue[KeyFrameValueFormValue2] = Form3dTextValue1;
            // With the default pair 0 and 2π, FormValue2 becomes 0 and FormValue1 becomes 2π. The
            // animated branch crosses its pair in the same way.
            frame.KeyFrameValue[KeyFrameValueFormValue1] = Form3dTextValue2;
            frame.KeyFrameValue[KeyFrameValueLightDirPhi] = Light3dTextAngleX;
            frame.KeyFrameValue[KeyFrameValueLightDirTheta] = Light3dTextAngleY;
        });
        text3d->UpdateTexture(Show, true);
    } else if (auto *anim = dynamic_cast<TZelLayerAnimText *>(Layer)) {
        anim->mFont = QString::fromStdString(FontName).toStdU16String();
        anim->mBold = FontStyles & 1;
        anim->mItalic = FontStyles & 2;
        anim->mAllign = static_cast<TAllign>(align);
        anim->BackgroundData.Assign(&Background);
        anim->mForm = static_cast<TAnimTextForm>(FormAnimText);
        forEachKeyFrame(*anim, [&](TKeyFrame &frame) {
            frame.KeyFrameValue[KeyFrameValueFormValue2] = FormAnimTextValue1;
            frame.KeyFrameValue[KeyFrameValueFormValue1] = FormAnimTextValue2;
        });
        anim->UpdateTexture(Show, true);
    }
}

bool ApplyTextStyleFile(TLayer *Layer, const std::string &File) {
    std::error_code error;
    // The error_code overload reports a bad path as false where the other overload would throw.
    // Directories fail the test as well.
    if (!std::filesystem::is_regular_file(File, error))
        return false;
    TTextStyle style;
    // The result is dropped on purpose, so a style read in part is applied with defaults for the
    // rest. True therefore means that the file was there, not that it was read in full or that the
    // layer was of a text type.
    style.LoadFromFile(File);
    style.ApplyToLayer(Layer, SlideContainer.get());
    return true;
}
