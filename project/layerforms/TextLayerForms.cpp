// The text kinds: the flat text drawn from its text key, the 3D text and the animated text.

#include "project/layerforms/LayerForm.h"

#include <stdexcept>

#include "layers/FontContainer.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/SlideXML.h"
#include "project/layerforms/LayerFormKeys.h"

namespace {

// ---- flat text

void writeText(const TLayerWriting &w, const TLayer &layer) {
    const auto &text = static_cast<const TZelLayerText &>(layer);
    const TSlideWriteOptions &o = w.Options;
    WritePictureKeys(w, text);
    // The text data is turned into a string first, and collected file names go into that string,
    // so the layer itself keeps its own paths.
    w.File.WriteString(w.Element, "TextData",
                       CollectTextDataFiles(&w.File, text.TextData.SaveToString(), o.GroupByType,
                                            ResourceRowMedia, o.CollectedNames, o.SourcePaths));
}

void readText(const TLayerReading &r, TLayer &layer) {
    auto &text = static_cast<TZelLayerText &>(layer);
    const TSlideReadOptions &o = r.Options;
    ReadPictureKeys(r, text, true);
    const std::string data = r.File.ReadString(r.Element, "TextData", "");
    // An empty or missing key leaves the layer's present text data. The text is not drawn here:
    // that is left to loadedText after a load and restoredText after a restore.
    if (!data.empty())
        text.TextData.LoadFromString(data);
    // The fill picture's path lies inside the text data, out of reach of the path handling for
    // picture keys, so it is resolved separately before anything is drawn.
    const std::string fill = text.TextData.FillTextureName();
    if (!fill.empty())
        text.TextData.SetFillTextureName(ResolveMediaPath(o.BaseFolder, fill, o.PlaceholderMode));
}

// A text with nothing to show leaves the slide.
bool loadedText(const TLayerReading &r, TLayer &layer) {
    auto &text = static_cast<TZelLayerText &>(layer);
    // Tested before drawing, so no texture is built for a layer about to be dropped.
    if (BlankText(text.TextData.Text()))
        return false;
    text.UpdateTexture(r.Show, true);
    return true;
}

void restoredText(TSlideContainer *show, TLayer &layer) {
    // Unlike loadedText this returns nothing and so cannot drop the layer; a failed drawing ends
    // here and the restore goes on.
    try {
        static_cast<TZelLayerText &>(layer).UpdateTexture(show, true);
    } catch (const std::exception &) {
        // A text that cannot be drawn stays without its texture, as after a load.
    }
}

// ---- 3D text

void writeText3DKeys(TProjectFile &file, TElementDocXML *e, const TZelLayer3DText &t) {
    file.WriteString(e, "Txt", t.fText);
    file.WriteString(e, "Fnt", t.fFont);
    file.WriteDouble(e, "TxtZ", t.fZ);
    // Alignment and form are stored as the numbers of their enum members, so renumbering those
    // enums would change what existing documents mean.
    file.WriteInteger(e, "Alig", t.fAlignment);
    file.WriteBoolean(e, "Bld", t.fBold);
    file.WriteBoolean(e, "Itlc", t.fItalic);
    file.WriteBoolean(e, "Under", t.fUnderline);
    file.WriteInteger(e, "Hgh", t.fHigh);
    file.WriteBoolean(e, "Light", t.fUseLighting);
    file.WriteInteger(e, "Form", t.fForm);
    file.WriteDouble(e, "SpacY", t.fSpacingY);
}

void readText3DKeys(TProjectFile &file, TElementDocXML *e, TZelLayer3DText &t) {
    // Each key falls back to the layer's present value, so a document without some of them still
    // gives a complete text.
    t.fText = file.ReadString(e, "Txt", t.fText);
    t.fFont = file.ReadString(e, "Fnt", t.fFont);
    t.fZ = float(file.ReadDouble(e, "TxtZ", t.fZ));
    // Accepts 0 up to TLayerTextAlignmentRight, so a member added after it needs this bound moved;
    // the form below is limited in the same way.
    t.fAlignment = ReadEnumKey(file, e, "Alig", t.fAlignment, TLayerTextAlignmentRight);
    t.fBold = file.ReadBoolean(e, "Bld", t.fBold);
    t.fItalic = file.ReadBoolean(e, "Itlc", t.fItalic);
    t.fUnderline = file.ReadBoolean(e, "Under", t.fUnderline);
    // Limited while still a signed 64-bit number: -1 becomes 1, where an early cast would make it
    // 4294967295, and 20000 becomes 10000.
    t.fHigh = uint32_t(std::clamp<int64_t>(file.ReadInteger(e, "Hgh", t.fHigh), 1, 10000));
    t.fUseLighting = file.ReadBoolean(e, "Light", t.fUseLighting);
    t.fForm = ReadEnumKey(file, e, "Form", t.fForm, TLayerTextFormIzgib);
    t.fSpacingY = file.ReadDouble(e, "SpacY", t.fSpacingY);
}

void writeSolid(const TLayerWriting &w, const TLayer &layer) {
    const auto &solid = static_cast<const TZelLayer3DText &>(layer);
    const TSlideWriteOptions &o = w.Options;
    WritePictureKeys(w, solid);
    solid.BackgroundData.SaveToXML(&w.File, w.Element);
    // Collects from the element, so the background data must already have been saved into it.
    CollectBackgroundDataFiles(&w.File, w.Element, o.GroupByType, ResourceRowMedia,
                               o.CollectedNames, o.SourcePaths);
    writeText3DKeys(w.File, w.Element, solid);
}

void readSolid(const TLayerReading &r, TLayer &layer) {
    auto &solid = static_cast<TZelLayer3DText &>(layer);
    ReadPictureKeys(r, solid, true);
    // Corrects the paths in the element first, so that LoadFromXML takes over the resolved ones.
    ResolveBackgroundDataPaths(&r.File, r.Element, r.Options.BaseFolder, r.Options.PlaceholderMode);
    solid.BackgroundData.LoadFromXML(&r.File, r.Element);
    readText3DKeys(r.File, r.Element, solid);
    // Needs the font name that readText3DKeys has just set. The texture is left to loadedSolid or
    // restoredSolid.
    VectorFonts.FindFontName(solid.fFont);
}

// A 3D text without text or font, or whose texture cannot be built, leaves the slide.
bool loadedSolid(const TLayerReading &r, TLayer &layer) {
    auto &solid = static_cast<TZelLayer3DText &>(layer);
    if (BlankText(solid.fText) || BlankText(solid.fFont))
        return false;
    try {
        // A failure to build is turned into false, so one bad text costs its own layer and not the
        // whole load.
        solid.UpdateTexture(r.Show, true);
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

void restoredSolid(TSlideContainer *show, TLayer &layer) {
    auto &solid = static_cast<TZelLayer3DText &>(layer);
    try {
        // A blank text or font, which drops the layer on a load, only skips the drawing here.
        if (!BlankText(solid.fText) && !BlankText(solid.fFont))
            solid.UpdateTexture(show, true);
    } catch (const std::exception &) {
        // As a flat text: it stays without its texture.
    }
}

// ---- animated text: its reader builds the animation itself

void writeAnimated(const TLayerWriting &w, const TLayer &layer) {
    const auto &anim = static_cast<const TZelLayerAnimText &>(layer);
    const TSlideWriteOptions &o = w.Options;
    WritePictureKeys(w, anim);
    anim.SaveToXML(w.File, w.Element);
    // Must follow SaveToXML, since the files to collect are found through the element.
    CollectBackgroundDataFiles(&w.File, w.Element, o.GroupByType, ResourceRowMedia,
                               o.CollectedNames, o.SourcePaths);
}

void readAnimated(const TLayerReading &r, TLayer &layer) {
    auto &anim = static_cast<TZelLayerAnimText &>(layer);
    const TSlideReadOptions &o = r.Options;
    ReadPictureKeys(r, anim, true);
    // The order matters: background paths are corrected in the element before loading, but the
    // preset's path is resolved in the layer afterwards, because only LoadFromXML puts it there.
    ResolveBackgroundDataPaths(&r.File, r.Element, o.BaseFolder, o.PlaceholderMode);
    anim.LoadFromXML(r.File, r.Element);
    anim.Preset.FileNamePreset =
        ResolveMediaPath(o.BaseFolder, anim.Preset.FileNamePreset, o.PlaceholderMode);
    // Comes last, when the data and preset path are in place. It serves loads and restores alike,
    // as this kind has neither a Loaded nor a Restored function.
    anim.UpdateTexture(r.Show, true);
}

} // namespace

// When the sources are unchanged, the three kinds read picture keys only, so the text, font and
// animation stay as they are. Only the flat and 3D rows have a Loaded function, so only they can
// drop a blank text after a load.
std::vector<TLayerForm> TextLayerForms() {
    return {
        {.ClassName = "TZelLayerText",
         .Type = typeid(TZelLayerText),
         .Make = MakeLayer<TZelLayerText>,
         .Write = writeText,
         .Read = readText,
         .ReadKeepingSources = ReadPictureLayerKeepingSources,
         .Loaded = loadedText,
         .Restored = restoredText},
        {.ClassName = "TZelLayer3DText",
         .Type = typeid(TZelLayer3DText),
         .Make = MakeLayer<TZelLayer3DText>,
         .Write = writeSolid,
         .Read = readSolid,
         .ReadKeepingSources = ReadPictureLayerKeepingSources,
         .Loaded = loadedSolid,
         .Restored = restoredSolid},
        {.ClassName = "TZelLayerAnimText",
         .Type = typeid(TZelLayerAnimText),
         .Make = MakeLayer<TZelLayerAnimText>,
         .Write = writeAnimated,
         .Read = readAnimated,
         .ReadKeepingSources = ReadPictureLayerKeepingSources},
    };
}
