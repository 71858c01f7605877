// The picture kinds: photos with their crop and effects, clip art, the camera, light leaks,
// animated pictures, clips and nested slides.

#include "project/layerforms/LayerForm.h"

#include <type_traits>

#include "core/ZelUtils.h"
#include "layers/LayerBackground.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/SlideXML.h"
#include "project/layerforms/LayerFormKeys.h"

namespace {

// ---- photos

void writeImage(const TLayerWriting &w, const TLayer &layer) {
    const auto &image = static_cast<const TZelLayerImage &>(layer);
    const TSlideWriteOptions &o = w.Options;
    WritePictureKeys(w, image);
    image.EffectsAndCropData.SaveToXML(&w.File, w.Element, !o.EmbedFiles);
    // Runs after SaveToXML because it is handed the element and not the layer: it can only collect
    // files whose keys are already there. Both collecting maps must be present.
    if (o.SourcePaths && o.CollectedNames)
        CollectEffectsCropDataFiles(&w.File, w.Element, o.GroupByType, w.TemplateInfo,
                                    ResourceRowMedia, o.CollectedNames, o.SourcePaths);
}

// The photo placeholder of a template, or what it became when the template was opened for
// filling; names compare without case, as the template format writes them either way.
bool isPlaceholderPicture(const std::string &path) {
    // Normalized first, so that paths written in different styles compare alike.
    const std::string file = NormalizeStoredPath(path);
    const std::string name = ToLower(ExtractFileName(file));
    // This name counts in any folder, while doubleclick.jpg below counts only in the shipped
    // folder, since a user's own photo may bear that name.
    if (name == "gray_image_kalvaris_pro.jpg")
        return true;
    // Cuts the name off but keeps the slash: "Resources/doubleclick.jpg" has 25 characters, less
    // 15 for the name, leaving "Resources/". Only the name was lowered, so the folder must match
    // in case too.
    const std::string folder = file.substr(0, file.size() - ExtractFileName(file).size());
    return name == "doubleclick.jpg" && folder == ShippedResourcesFolder();
}

// A container in memory (an undo step) carries no files: the processed copy the picture key names
// is still the one of this run, and a new copy would be another picture under another name.
void keepProcessedCopyOfKey(TEffectsAndCropData &data, const std::string &key) {
    // A processed copy that the element itself names takes precedence over the key's.
    if (!data.CropFileName.empty())
        return;
    TEffectsAndCropData keyed;
    keyed.LoadFromString(key);
    // The key's copy is taken only if it was made from the same photo, is still on disk, and the
    // effects are in use; otherwise the name stays empty.
    if (keyed.FileName == data.FileName && !keyed.CropFileName.empty() &&
        FileExists(keyed.CropFileName) && data.IsActive())
        data.CropFileName = keyed.CropFileName;
}

void readImage(const TLayerReading &r, TLayer &layer) {
    auto &image = static_cast<TZelLayerImage &>(layer);
    const TSlideReadOptions &o = r.Options;
    // For an image data key this loads no main texture; UpdateTexture below builds it once the
    // crop and effects are known.
    ReadPictureKeys(r, image, true);
    // Resolves the paths inside the element, so it must come before LoadFromXML reads them.
    ResolveEffectsCropDataPath(&r.File, r.Element, o.BaseFolder, o.PlaceholderMode);
    const std::string texture = ResolveMediaPath(
        o.BaseFolder, r.File.ReadString(r.Element, "Texture", ""), o.PlaceholderMode);
    TEffectsAndCropData &data = image.EffectsAndCropData;
    if (texture.find("*IMAGEDATA*") != std::string::npos) {
        data.LoadFromXML(&r.File, r.Element, o.PlaceholderMode);
        keepProcessedCopyOfKey(data, texture);
        // Missing means that a file is named but not found. An empty name, or a path that ends in
        // a folder, does not count.
        const bool cropMissing = !data.CropFileName.empty() &&
                                 !ExtractFileName(data.CropFileName).empty() &&
                                 !FileExists(data.CropFileName);
        if (o.ForceCropUpdate || cropMissing) {
            // With effects in use, a new name is set for the processed copy before the texture is
            // updated. Without them only the proportions flag is set, and only if proportions are
            // known.
            if (data.IsActive()) {
                data.UpdateCropFileName();
                data.ImageCropSaveProportions = 1;
            } else if (data.ImageProportions > 0) {
                data.ImageCropSaveProportions = 1;
            }
        }
    } else {
        // A plain path carries no crop or effects, so whatever the layer held before is cleared
        // and only the file name is set.
        data.Clear();
        data.FileName = texture;
    }
    image.UpdateTexture(r.Show, true, true);
    // The counter is a reference shared by the layers being read: at 3, this photo gets group 3
    // and the next one 4. A photo with a stored group keeps it and uses up no number, and a
    // counter of 0 turns numbering off.
    if (r.GroupCounter > 0 && image.GroupID == 0 && isPlaceholderPicture(data.FileName))
        image.GroupID = r.GroupCounter++;
}

std::optional<TTemplatePhoto> photoOfImage(const TLayer &layer) {
    const auto &image = static_cast<const TZelLayerImage &>(layer);
    // Returns an entry even when the file name is empty or the group is 0; the caller must sort
    // those out.
    return TTemplatePhoto{image.GroupID, image.EffectsAndCropData.UseAsClipart,
                          image.EffectsAndCropData.FileName};
}

// ---- clips

void writeVideo(const TLayerWriting &w, const TLayer &layer) {
    WritePictureKeys(w, static_cast<const TLayerImage &>(layer));
    // The clip's own data goes into the same element as the picture keys, so the two must not
    // share key names.
    static_cast<const TZelLayerVideo &>(layer).SaveToXML(w.File, w.Element);
}

void readVideo(const TLayerReading &r, TLayer &layer) {
    auto &video = static_cast<TZelLayerVideo &>(layer);
    ReadPictureKeys(r, video, true);
    video.LoadFromXML(r.File, r.Element);
}

// ---- nested slides: their picture is the slide they show, never a stored source

void writeNested(const TLayerWriting &w, const TLayer &layer) {
    WritePictureKeys(w, static_cast<const TLayerImage &>(layer));
    static_cast<const TZelLayerSlide &>(layer).SaveToXML(w.File, w.Element);
}

void readNested(const TLayerReading &r, TLayer &layer) {
    auto &nested = static_cast<TZelLayerSlide &>(layer);
    // False skips loading the texture, background and mask even though writeNested stores their
    // keys; colour, reflection and group are still read.
    ReadPictureKeys(r, nested, false);
    nested.LoadFromXML(r.File, r.Element);
}

bool loadedNested(const TLayerReading &r, TLayer &layer) {
    // Runs after the key frames are read, and not at all when the options ask to keep the borders
    // as stored. A nested slide is never dropped here.
    if (!r.Options.KeepBlurBorders)
        static_cast<TZelLayerSlide &>(layer).UpdateBlurBordersMode();
    return true;
}

// The kinds whose picture keys are all they store.
template <class Kind> TLayerForm plainPicture(const char *className) {
    // WritePictureLayer and its two readers cast to TLayerImage without a check, so a wrong kind
    // is stopped here at compile time.
    static_assert(std::is_base_of_v<TLayerImage, Kind>, "picture keys need a picture layer");
    return {.ClassName = className,
            .Type = typeid(Kind),
            .Make = MakeLayer<Kind>,
            .Write = WritePictureLayer,
            .Read = ReadPictureLayer,
            .ReadKeepingSources = ReadPictureLayerKeepingSources};
}

} // namespace

// Each row restores with ReadPictureLayerKeepingSources, which reads picture keys only: crop, clip
// and nested slide data stay as the layer has them. A stored "TLayerImage" is made as a
// TZelLayerImage and gets the newer name when next written.
std::vector<TLayerForm> PictureLayerForms() {
    return {
        {.ClassName = "TZelLayerImage",
         .OlderClassName = "TLayerImage",
         .Type = typeid(TZelLayerImage),
         .Make = MakeLayer<TZelLayerImage>,
         .Write = writeImage,
         .Read = readImage,
         .ReadKeepingSources = ReadPictureLayerKeepingSources,
         .TemplatePhoto = photoOfImage},
        plainPicture<TZelLayerClipart>("TZelLayerClipart"),
        plainPicture<TLayerCamera>("TLayerCamera"),
        {.ClassName = "TZelLayerSlide",
         .Type = typeid(TZelLayerSlide),
         .Make = MakeLayer<TZelLayerSlide>,
         .Write = writeNested,
         .Read = readNested,
         .ReadKeepingSources = ReadPictureLayerKeepingSources,
         .Loaded = loadedNested},
        plainPicture<TZelLayerGIF>("TZelLayerGIF"),
        plainPicture<TZelLayerSunlight>("TZelLayerSunlight"),
        {.ClassName = "TZelLayerVideo",
         .Type = typeid(TZelLayerVideo),
         .Make = MakeLayer<TZelLayerVideo>,
         .Write = writeVideo,
         .Read = readVideo,
         .ReadKeepingSources = ReadPictureLayerKeepingSources},
    };
}
