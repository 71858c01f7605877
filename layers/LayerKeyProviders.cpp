/*
 * Lets the texture cache make a picture from a key string alone. Registration hands over a probe,
 * which answers with size and bit depth, and a drawing function, which returns the pixels; both
 * parse the key anew and share no parsed state. The fill and photo entries can also name the
 * user's file behind a key. A null bitmap becomes an exception in a probe and an empty optional in
 * a drawing function.
 */
#include "layers/LayerKeyProviders.h"

#include <stdexcept>

#include "engine/texturecache/TextureKeys.h"
#include "layers/BackgroundData.h"
#include "layers/EffectsAndCropData.h"
#include "layers/TextData.h"
#include "layers/TextMaskKeys.h"

namespace {

// A probe has no empty answer, so a null bitmap has to leave as an exception.
TTextureKeyProbe probeOf(const std::unique_ptr<TKeyBitmap> &bitmap, std::string sourceFile = {}) {
    if (!bitmap)
        throw std::runtime_error("the key describes no picture");
    return {bitmap->Bitmap.Width(), bitmap->Bitmap.Height(), bitmap->BitsPerPixel,
            std::move(sourceFile)};
}

// Moves the pixels out of the holder, which is destroyed on return; its bit depth is dropped,
// since only the probe reports it.
std::optional<TBitmap32> pictureOf(std::unique_ptr<TKeyBitmap> bitmap) {
    if (!bitmap)
        return std::nullopt;
    return std::move(bitmap->Bitmap);
}

// A limit of 0 in the context stands for no limit given and yields 4096.
int maxSize(const TTextureKeyContext &context) {
    return context.maxTextureSize ? static_cast<int>(context.maxTextureSize) : 4096;
}

TEffectsAndCropData imageDataOf(const std::string &key) {
    TEffectsAndCropData data;
    data.LoadFromString(key);
    return data;
}

// The user's file of a fill: its photo or its texture.
std::string backgroundFileOf(const std::string &key) {
    TBackgroundData data;
    data.LoadFromString(key);
    if (data.BackgroundType == btPhoto)
        return data.PhotoFile;
    // Fills other than photo and texture have no user file and give an empty name.
    return data.BackgroundType == btTexture ? data.TextureFile : std::string();
}

} // namespace

void RegisterLayerTextureKeys() {
    RegisterTextureKeyProvider(
        {KeyBackgroundData,
         [](const std::string &key, const TTextureKeyContext &context) {
             TBackgroundData data;
             data.LoadFromString(key);
             return probeOf(data.CreateBitmap(false, true, context.showAspect));
         },
         [](std::string &key, const TTextureKeyContext &context) {
             TBackgroundData data;
             data.LoadFromString(key);
             return pictureOf(data.CreateBitmap(false, false, context.showAspect));
         },
         1, backgroundFileOf});
    // A text drawn blank (fonts still loading) is drawn again once.
    RegisterTextureKeyProvider(
        {KeyTextData,
         [](const std::string &key, const TTextureKeyContext &context) {
             // A text key reports whether it could be parsed, and that is checked before a bitmap
             // is asked for.
             TTextData data;
             if (!data.LoadFromString(key))
                 throw std::runtime_error("unreadable text key");
             return probeOf(data.CreateBitmap(true, maxSize(context), context.videoMode));
         },
         [](std::string &key, const TTextureKeyContext &context) -> std::optional<TBitmap32> {
             TTextData data;
             if (!data.LoadFromString(key))
                 throw std::runtime_error("unreadable text key");
             return pictureOf(data.CreateBitmap(false, maxSize(context), context.videoMode));
         },
         2,
         {}});
    RegisterTextureKeyProvider(
        {KeyImageData,
         [](const std::string &key, const TTextureKeyContext &context) {
             const TEffectsAndCropData data = imageDataOf(key);
             int w = 0, h = 0, bits = 24;
             // Asks for size and depth without fetching the picture through GetImage. The depth
             // stays 24 unless the call changes it, and a refusal throws with the file name in the
             // message.
             if (!data.GetImageInfo(maxSize(context), context.videoMode, context.projectFolder, w,
                                    h, bits))
                 throw std::runtime_error("no picture for " + data.FileName);
             return TTextureKeyProbe{w, h, bits, data.FileName};
         },
         [](std::string &key, const TTextureKeyContext &context) {
             return pictureOf(imageDataOf(key).GetImage(maxSize(context), context.videoMode,
                                                        context.projectFolder));
         },
         1, [](const std::string &key) { return imageDataOf(key).FileName; }});
    RegisterTextMaskKeys();
}
