#include "layers/TextMaskKeys.h"

#include <stdexcept>

#include "engine/texturecache/PictureFiles.h"
#include "engine/texturecache/TextureKeys.h"
#include "layers/TextData.h"

namespace {

// The word drawn no larger than a picture texture of the context may be.
std::unique_ptr<TBitmap32> drawMask(const std::string &key, const TTextureKeyContext &context) {
    const int cacheLimit = context.maxTextureSize ? int(context.maxTextureSize) : 4096;
    const int limit = LimitImageSize(cacheLimit, context.videoMode);
    auto bitmap = CreateTextMaskBitmap(key, limit);
    if (!bitmap)
        throw std::runtime_error("the text mask draws no word");
    return bitmap;
}

} // namespace

void RegisterTextMaskKeys() {
    // Fonts may still be loading when the first word is drawn: a blank one is drawn again.
    RegisterTextureKeyProvider(
        {KeyTextMask,
         [](const std::string &key, const TTextureKeyContext &context) {
             const auto bitmap = drawMask(key, context);
             return TTextureKeyProbe{bitmap->Width(), bitmap->Height(), 32, {}};
         },
         [](std::string &key, const TTextureKeyContext &context) -> std::optional<TBitmap32> {
             return std::move(*drawMask(key, context));
         },
         3,
         {}});
}
