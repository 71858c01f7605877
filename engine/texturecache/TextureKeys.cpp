/*
 * Sends a texture source key either to the picture file decoder or to the provider registered for
 * its prefix. Probing, drawing and naming a source all look for a generated prefix first and take
 * an empty result to mean a plain path. Otherwise they fetch the prefix's provider and call it
 * after the registry lock is released, so a slow draw holds up no registration.
 */
#include "engine/texturecache/TextureKeys.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "core/AppLog.h"
#include "engine/texturecache/PictureFiles.h"

namespace {

std::mutex providersCS;
std::vector<TTextureKeyProvider> providers;

// A provider registered under a prefix missing from this list is never reached by key, since such
// a key counts as a file path. No entry begins another, so their order does not matter.
const char *const GeneratedPrefixes[] = {KeyBackgroundData, KeyTextData, KeyTextMask, KeyImageData};

// The generated-key prefix a key begins with, or empty for a picture file path.
std::string generatedPrefix(const std::string &key) {
    for (const char *prefix : GeneratedPrefixes)
        if (key.starts_with(prefix))
            return prefix;
    return {};
}

std::string noProvider(const std::string &prefix) {
    return "No layer kind draws texture keys beginning with " + prefix;
}

} // namespace

void RegisterTextureKeyProvider(TTextureKeyProvider provider) {
    std::lock_guard lock(providersCS);
    // Erasing first keeps one provider per prefix, so the lookup's first match is the latest
    // registration.
    std::erase_if(providers,
                  [&](const TTextureKeyProvider &p) { return p.prefix == provider.prefix; });
    providers.push_back(std::move(provider));
}

// A copy, so that a provider runs without the registry's lock.
std::optional<TTextureKeyProvider> TextureKeyProviderOf(const std::string &prefix) {
    std::lock_guard lock(providersCS);
    for (const TTextureKeyProvider &p : providers)
        if (p.prefix == prefix)
            return p;
    return std::nullopt;
}

void UnregisterTextureKeyProvider(const std::string &prefix) {
    std::lock_guard lock(providersCS);
    std::erase_if(providers, [&](const TTextureKeyProvider &p) { return p.prefix == prefix; });
}

std::string KeyInMessage(const std::string &key) {
    return generatedPrefix(key).empty() ? " (" + key + ")" : std::string();
}

std::string TextureKeySourceFile(const std::string &key) {
    const std::string prefix = generatedPrefix(key);
    if (prefix.empty())
        return key;
    std::optional<TTextureKeyProvider> provider = TextureKeyProviderOf(prefix);
    // Calling an unset function would throw, so a provider without sourceFile answers empty here.
    return provider && provider->sourceFile ? provider->sourceFile(key) : std::string();
}

std::optional<TTextureKeyProbe> ProbeTextureKey(const std::string &key,
                                                const TTextureKeyContext &context) {
    const std::string prefix = generatedPrefix(key);
    if (prefix.empty()) {
        TTextureKeyProbe result;
        result.sourceFile = key;
        GetImageFileInfo(key, 0, int(context.maxTextureSize), context.videoMode, result.width,
                         result.height, result.bits);
        return result;
    }
    std::optional<TTextureKeyProvider> provider = TextureKeyProviderOf(prefix);
    if (!provider || !provider->probe) {
        AppLog().LogW(noProvider(prefix));
        return std::nullopt;
    }
    return provider->probe(key, context);
}

std::optional<TBitmap32> DrawTextureKey(std::string &key, const TTextureKeyContext &context) {
    const std::string prefix = generatedPrefix(key);
    if (prefix.empty())
        return DecodePictureFile(key, int(context.maxTextureSize), context.videoMode);
    std::optional<TTextureKeyProvider> provider = TextureKeyProviderOf(prefix);
    if (!provider || !provider->draw)
        throw std::runtime_error(noProvider(prefix));
    std::optional<TBitmap32> bitmap;
    // Draws at least once even when attemptsWhileBlank is 0 or less; with 3, a key that stays
    // blank is drawn three times and the last bitmap is returned. If one attempt rewrites the key,
    // the next one receives the rewritten text.
    for (int attempt = 0; attempt < std::max(1, provider->attemptsWhileBlank); ++attempt) {
        bitmap = provider->draw(key, context);
        if (!IsBlankBitmap(bitmap ? &*bitmap : nullptr))
            break;
    }
    return bitmap;
}
