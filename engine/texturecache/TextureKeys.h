#pragma once
// Texture source keys: a key is a picture file path, or a generated key whose leading characters
// name the layer kind that draws it. The layer kinds register one provider per prefix.
//
// Threads: the registry may be used from any thread. A provider's probe runs on the thread that
// asks the cache for a texture (loadTexture); its draw runs on the picture load thread, never on
// a render thread, so it must not touch OpenGL.

#include <functional>
#include <optional>
#include <string>

#include "platform/bitmap32/Bitmap32.h"

// Leading characters of the generated keys; any other key is a picture file path.
inline constexpr const char *KeyBackgroundData = "*BGDATA*";
inline constexpr const char *KeyTextData = "**ot**?xml";
inline constexpr const char *KeyTextMask = "*TEXTMASK*";
inline constexpr const char *KeyImageData = "*IMAGEDATA*";

// What a context's pictures are drawn for: its size limit and mode, and the show it draws.
struct TTextureKeyContext {
    uint32_t maxTextureSize = 0;
    bool videoMode = false;
    double showAspect = 16.0 / 9.0; // width : height of the show's frame
    std::string projectFolder;      // tried in front of a picture path that is missing alone
};

struct TTextureKeyProbe {
    int width = 0, height = 0;
    int bits = 0;           // 8 (a mask: the blue byte is used), 24 or 32
    std::string sourceFile; // a picture file the key reads, noted in PathList; may be empty
};

// How the layer kinds turn one kind of generated key into a bitmap. draw may rewrite the key
// (text keys are written back normalised); a blank bitmap is drawn again up to
// attemptsWhileBlank times. Both may throw; the cache turns that into a failed source.
struct TTextureKeyProvider {
    std::string prefix;
    std::function<TTextureKeyProbe(const std::string &key, const TTextureKeyContext &)> probe;
    // Runs on the load thread.
    std::function<std::optional<TBitmap32>(std::string &key, const TTextureKeyContext &)> draw;
    int attemptsWhileBlank = 1;
    // The user's picture file a key reads, for messages; may be unset or answer empty.
    std::function<std::string(const std::string &key)> sourceFile;
};

// Registers (or replaces) the provider of a key prefix; any thread, usually at start-up.
void RegisterTextureKeyProvider(TTextureKeyProvider provider);
void UnregisterTextureKeyProvider(const std::string &prefix);
// A copy of the provider of a key prefix, if one is registered.
std::optional<TTextureKeyProvider> TextureKeyProviderOf(const std::string &prefix);

// Size and bits of a key's picture without drawing or decoding it: the provider's probe for a
// generated key, the file's header for a path. None when no provider draws the key's prefix;
// throws what the provider throws.
std::optional<TTextureKeyProbe> ProbeTextureKey(const std::string &key,
                                                const TTextureKeyContext &context);
// How messages name a key's source: " (path)" for a picture file, nothing for a generated key,
// whose text is the program's own (the error itself names the user's file).
std::string KeyInMessage(const std::string &key);
// The user's picture file a key shows, for messages: a path itself, or the file its provider names;
// empty for a key drawn from no file (a title, a fill).
std::string TextureKeySourceFile(const std::string &key);

// The key's picture: drawn by its provider (again while blank, as the provider allows) or decoded
// from the file. Throws when no provider draws the prefix, and what the provider or the decoder
// throws. Runs on the load thread.
std::optional<TBitmap32> DrawTextureKey(std::string &key, const TTextureKeyContext &context);
