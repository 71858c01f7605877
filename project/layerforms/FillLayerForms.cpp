// The kinds filled by a fill key ("BackgroundData"): the background, the four shapes and the
// free shape.

#include "project/layerforms/LayerForm.h"

#include <type_traits>

#include "layers/ZelOpenGLLayers.h"
#include "project/SlideXML.h"
#include "project/layerforms/LayerFormKeys.h"

namespace {

template <class Kind> void writeFill(const TLayerWriting &w, const TLayer &layer) {
    const auto &kind = static_cast<const Kind &>(layer);
    const TSlideWriteOptions &o = w.Options;
    WritePictureKeys(w, kind);
    kind.BackgroundData.SaveToXML(&w.File, w.Element);
    // Comes after SaveToXML because it is handed the element, not the fill, and so works on the
    // keys just written.
    CollectBackgroundDataFiles(&w.File, w.Element, o.GroupByType, ResourceRowMedia,
                               o.CollectedNames, o.SourcePaths);
}

template <class Kind> void readFill(const TLayerReading &r, TLayer &layer) {
    auto &kind = static_cast<Kind &>(layer);
    ReadPictureKeys(r, kind, true);
    // The stored paths are resolved inside the element first, since LoadFromXML reads the fill
    // from that same element. The texture comes last, once the fill is loaded.
    ResolveBackgroundDataPaths(&r.File, r.Element, r.Options.BaseFolder, r.Options.PlaceholderMode);
    kind.BackgroundData.LoadFromXML(&r.File, r.Element);
    kind.UpdateTexture(r.Show, true);
}

// Type, Make, Write and Read all come from the same Kind, which is what makes the static_casts in
// writeFill and readFill valid. Loaded stays unset; the rectangle adds its own.
template <class Kind> TLayerForm fillForm(const char *className) {
    static_assert(std::is_base_of_v<TLayerImage, Kind>, "picture keys need a picture layer");
    return {.ClassName = className,
            .Type = typeid(Kind),
            .Make = MakeLayer<Kind>,
            .Write = writeFill<Kind>,
            .Read = readFill<Kind>,
            .ReadKeepingSources = ReadPictureLayerKeepingSources};
}

// The first format drew rectangles at half their size and with a larger rounding.
void readRectangle(const TLayerReading &r, TLayer &layer) {
    readFill<TZelLayerRectangle>(r, layer);
    // Must follow readFill, so that the radius just read is scaled and not overwritten: a version
    // 1 radius of 0.5 becomes 0.15. Later versions keep the stored value.
    if (r.Version == 1)
        layer.radius3 *= 0.3;
}

// Only the key frames read from the file: a layer without stored ones keeps its own.
bool loadedRectangle(const TLayerReading &r, TLayer &layer) {
    // A missing KeyFrameCount reads as 0 and also leaves the frames alone. Doubling a layer's own
    // frames would make it twice too large, as they are not in the old half-size scale.
    if (r.Version != 1 || r.File.ReadInteger(r.Element, "KeyFrameCount", 0) <= 0)
        return true;
    for (int k = 0; k < layer.mKeyFrames.Count(); ++k) {
        TKeyFrame &frame = *layer.mKeyFrames.GetItems(k);
        // A stored scale of 0.5 becomes 1.0. Both axes are doubled, so the proportions stay the
        // same.
        frame.KeyFrameValue[KeyFrameValueScaleX] *= 2;
        frame.KeyFrameValue[KeyFrameValueScaleY] *= 2;
    }
    return true;
}

} // namespace

std::vector<TLayerForm> FillLayerForms() {
    // The rectangle starts as an ordinary fill form and swaps in its own Read, which still calls
    // readFill, and a Loaded step for version 1 files. Both must be set before the form is copied
    // into the returned list.
    TLayerForm rectangle = fillForm<TZelLayerRectangle>("TZelLayerRectangle");
    rectangle.Read = readRectangle;
    rectangle.Loaded = loadedRectangle;
    return {
        fillForm<TZelLayerBackground>("TZelLayerBackground"),
        rectangle,
        fillForm<TZelLayerTriangle>("TZelLayerTriangle"),
        fillForm<TZelLayerEllipse>("TZelLayerEllipse"),
        fillForm<TZelLayerStar>("TZelLayerStar"),
        fillForm<TZelLayerShape>("TZelLayerShape"),
    };
}
