/*
 * Turns what picture layers share into keys of the layer's element and back, and lends the other
 * kinds helpers for paths and numbers. On writing, a texture id is traced to its source path,
 * which a template may replace and which is then collected. On reading, stored paths are resolved
 * against the base folder and loaded as textures, unless the caller keeps the present ones. The
 * last three functions fit this to the signatures a table row needs, casting the layer without a
 * check.
 */
#include "project/layerforms/LayerFormKeys.h"

#include <GL/gl.h>

#include <algorithm>
#include <cctype>

#include "core/ZelUtils.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/EffectsAndCropData.h"
#include "layers/LayerImage.h"
#include "project/MediaCollection.h"
#include "project/SlideXML.h"

std::string CollectedMediaPath(const std::string &Path, const TSlideWriteOptions &Options,
                               int Row) {
    return AddMediaFileToCollection(Path, Options.GroupByType, Options.SourcePaths, Row,
                                    Options.CollectedNames);
}

std::string TextureSourceOf(const TID &Id) {
    // The group of the player's context is the one asked. An empty id skips the lookup and gives
    // an empty path.
    return Id.empty() ? std::string() : TextureContainerGroups[kPlayerContext].getPath(Id);
}

// Ends in a slash: callers append sub-folders directly, and the placeholder test in
// PictureLayerForms.cpp compares a folder with this string as a whole.
std::string ShippedResourcesFolder() { return MediaFolders().ProgramFolder + "Resources/"; }

int32_t ReadInt32Key(TProjectFile &File, TElementDocXML *Element, const char *Name,
                     int32_t Fallback) {
    const int64_t value = File.ReadInteger(Element, Name, Fallback);
    // Checked while still 64 bits wide: 3000000000 gives Fallback, where a plain cast would wrap
    // it to -1294967296.
    if (value < INT32_MIN || value > INT32_MAX)
        return Fallback;
    return int32_t(value);
}

bool BlankText(const std::string &Text) {
    // The lambda takes unsigned char because isspace is undefined for negative values, which bytes
    // of non-ASCII text can have as plain char. all_of is true for an empty range, so empty text
    // counts as blank.
    return std::all_of(Text.begin(), Text.end(), [](unsigned char c) { return std::isspace(c); });
}

namespace {

// A picture key names its file too: a collected document (a template, a project for another
// computer) must not carry the writer's own folders inside it.
std::string collectedPictureKey(const std::string &Key, const TSlideWriteOptions &Options) {
    // A key without the marker is a plain path and is collected as one.
    if (Key.find("*IMAGEDATA*") == std::string::npos)
        return CollectedMediaPath(Key, Options, ResourceRowMedia);
    if (Options.SourcePaths == nullptr || Options.CollectedNames == nullptr)
        return Key;
    // The file name sits inside the key, so the key is parsed to get it, and the collected name is
    // put back in place with the rest of the key kept.
    TEffectsAndCropData data;
    data.LoadFromString(Key);
    return ReplaceImageDataFileName(Key,
                                    CollectedMediaPath(data.FileName, Options, ResourceRowMedia));
}

} // namespace

void WritePictureKeys(const TLayerWriting &Writing, const TLayerImage &Layer) {
    TProjectFile &file = Writing.File;
    TElementDocXML *e = Writing.Element;
    const TSlideWriteOptions &o = Writing.Options;
    // A layer without a texture id writes mUnreadTexture instead, so a source held there survives
    // the save.
    std::string texture =
        Layer.mTextureId.empty() ? Layer.mUnreadTexture : TextureSourceOf(Layer.mTextureId);
    int group = Layer.GroupID;
    if (const TSaveAsTemplateInfo *info = Writing.TemplateInfo) {
        // The template's group replaces the layer's own even when it is 0.
        group = info->LayerGroup;
        // With a replacement name, an image data key changes only its file name and keeps its
        // other data, while a plain path is replaced whole. This comes before collecting, so the
        // new name is what gets collected.
        if (!info->FileNameReplace.empty())
            texture = texture.find("*IMAGEDATA*") != std::string::npos
                          ? ReplaceImageDataFileName(texture, info->FileNameReplace)
                          : info->FileNameReplace;
    }
    file.WriteString(e, "Texture", collectedPictureKey(texture, o));
    file.WriteString(e, "Bkgnd",
                     CollectedMediaPath(TextureSourceOf(Layer.mBackgroundId), o, ResourceRowMedia));
    file.WriteString(e, "Mask",
                     CollectedMediaPath(TextureSourceOf(Layer.mMaskId), o, ResourceRowMedia));
    file.WriteInteger(e, "Color", Vector3ToColor(Layer.mColor));
    file.WriteBoolean(e, "WasCreate", Layer.mWasCreate);
    // The engine keeps no first-render state of its own; older readers expect the key.
    file.WriteInteger(e, "FirstRender", 0);
    file.WriteBoolean(e, "Ref", Layer.mReflection);
    file.WriteDouble(e, "RefAlpha", Layer.mReflectionAlpha);
    file.WriteDouble(e, "RefGrad", Layer.mReflectionGradient);
    file.WriteInteger(e, "GroupID", group);
}

namespace {

TID loadCacheTexture(const std::string &path, uint32_t format, uint32_t wrap, TTextureSize &size) {
    return LoadTextureInBothCaches(path,
                                   {.minFilter = GL_LINEAR_MIPMAP_LINEAR,
                                    .magFilter = GL_LINEAR,
                                    .wrap = wrap,
                                    .bytesType = GL_UNSIGNED_BYTE,
                                    .format = format},
                                   size);
}

// Clamps before the unsigned cast: -1 becomes 0 rather than 4294967295.
uint32_t sizeOf(int value) { return uint32_t(std::max(value, 0)); }

void readSources(const TLayerReading &r, TLayerImage &layer) {
    TProjectFile &file = r.File;
    TElementDocXML *e = r.Element;
    const TSlideReadOptions &o = r.Options;
    const std::string texture =
        ResolveMediaPath(o.BaseFolder, file.ReadString(e, "Texture", ""), o.PlaceholderMode);
    // A value starting with '*' is a data key and not a path, so no file is loaded for it here;
    // readImage builds that picture later.
    if (!texture.empty() && texture[0] != '*')
        layer.loadImage(texture, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP, GL_UNSIGNED_BYTE);
    const std::string background =
        ResolveMediaPath(o.BaseFolder, file.ReadString(e, "Bkgnd", ""), o.PlaceholderMode);
    // A missing file leaves the layer's background id and sizes as they were; the mask below
    // follows the same rule.
    if (FileExists(background)) {
        TTextureSize size;
        layer.mBackgroundId = loadCacheTexture(background, GL_RGBA, GL_CLAMP, size);
        layer.mBackgroundWidth = sizeOf(size.width);
        layer.mBackgroundHeight = sizeOf(size.height);
        layer.mBackgroundWidth2 = sizeOf(size.width2);
        layer.mBackgroundHeight2 = sizeOf(size.height2);
    }
    const std::string mask =
        ResolveMediaPath(o.BaseFolder, file.ReadString(e, "Mask", ""), o.PlaceholderMode);
    if (FileExists(mask)) {
        TTextureSize size;
        layer.mMaskId = loadCacheTexture(mask, GL_ALPHA, GL_CLAMP_TO_EDGE, size);
        layer.mMaskWidth = sizeOf(size.width);
        layer.mMaskHeight = sizeOf(size.height);
        layer.mMaskWidth2 = sizeOf(size.width2);
        layer.mMaskHeight2 = sizeOf(size.height2);
    }
}

} // namespace

void ReadPictureKeys(const TLayerReading &Reading, TLayerImage &Layer, bool WithSources) {
    TProjectFile &file = Reading.File;
    TElementDocXML *e = Reading.Element;
    if (WithSources)
        readSources(Reading, Layer);
    Layer.setColor(ColorToVector3(file.ReadInteger(e, "Color", Vector3ToColor(Layer.mColor))));
    Layer.mWasCreate = file.ReadBoolean(e, "WasCreate", Layer.mWasCreate);
    Layer.mReflection = file.ReadBoolean(e, "Ref", Layer.mReflection);
    Layer.mReflectionAlpha = file.ReadDouble(e, "RefAlpha", Layer.mReflectionAlpha);
    Layer.mReflectionGradient = file.ReadDouble(e, "RefGrad", Layer.mReflectionGradient);
    // Unlike the keys above, a missing group reads as 0 and not as the layer's current value.
    // readImage relies on this: 0 marks a photo that may still get a placeholder number.
    Layer.GroupID = ReadInt32Key(file, e, "GroupID", 0);
}

// Only picture kinds have rows that name these three.
void WritePictureLayer(const TLayerWriting &Writing, const TLayer &Layer) {
    WritePictureKeys(Writing, static_cast<const TLayerImage &>(Layer));
}

void ReadPictureLayer(const TLayerReading &Reading, TLayer &Layer) {
    ReadPictureKeys(Reading, static_cast<TLayerImage &>(Layer), true);
}

void ReadPictureLayerKeepingSources(const TLayerReading &Reading, TLayer &Layer) {
    ReadPictureKeys(Reading, static_cast<TLayerImage &>(Layer), false);
}
