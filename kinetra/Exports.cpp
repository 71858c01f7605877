// The 25 exported functions and the table of animations they address by id.
// No exception leaves the library: a failure shows only in a false or 0 result.
#include "kinetra/KeyFrameXml.h"
#include "kinetra/Kinetra.h"
#include "kinetra/TextAnimation.h"

#include <cstring>
#include <limits>
#include <unordered_map>

// C linkage keeps the plain function name as the exported symbol, and default visibility keeps it
// exported even when the library is built with hidden symbols.
#define KINETRA_EXPORT extern "C" __attribute__((visibility("default")))

using namespace kinetra;

namespace {

using AnimationTable = std::unordered_map<int32_t, TextAnimation>;

// Made at the first call of any export, destroyed when the library is unloaded.
AnimationTable &table() {
    // A function-local static is built on first use, so an export called during another module's
    // static initialisation still finds a constructed table.
    static AnimationTable animations;
    return animations;
}

// Uses a lookup rather than operator[], which would insert an empty animation for an unknown id.
// The pointer survives later insertions, since unordered_map does not move its elements, but not
// the erasure of its own entry.
TextAnimation *find(int32_t id) {
    AnimationTable &animations = table();
    auto found = animations.find(id);
    return found == animations.end() ? nullptr : &found->second;
}

// The highest id plus 1, 0 for an empty table; the lowest free id once the top is taken.
int32_t newId() {
    // Starting from -1 makes the first id 0. With ids 0, 1 and 5 in use the next is 6; gaps are
    // not filled while the top is free. Erasing the highest entry makes its number available
    // again.
    const AnimationTable &animations = table();
    int32_t highest = -1;
    for (const auto &entry : animations)
        highest = std::max(highest, entry.first);
    // Adding 1 to the largest int32_t would be signed overflow, so that case goes to the search
    // from 0 instead.
    if (highest < std::numeric_limits<int32_t>::max())
        return highest + 1;
    int32_t id = 0;
    while (animations.count(id) != 0)
        ++id;
    return id;
}

// Null pointers from the caller become an empty string here, because constructing a std::u16string
// from null is undefined. Other text is read up to its terminating zero.
std::u16string text16(const char16_t *text) { return text != nullptr ? text : u""; }

std::string path8(const char16_t *path) { return toUtf8(text16(path)); }

// Runs an export's work on the animation under id; fallback for an unknown id or a failure.
template <typename Result, typename Work>
Result withAnimation(int32_t id, Result fallback, Work &&work) {
    // The lookup sits inside the try as well, so nothing thrown by it or by work crosses the C
    // boundary. Changes work made before throwing are not rolled back here.
    try {
        TextAnimation *animation = find(id);
        return animation != nullptr ? work(*animation) : fallback;
    } catch (...) {
        return fallback;
    }
}

// For exports without a result. The 0 exists only to give the three-argument form a Result type;
// it is discarded, so callers of these exports get no sign of an unknown id or a failure.
template <typename Work> void withAnimation(int32_t id, Work &&work) {
    withAnimation(id, 0, [&](TextAnimation &animation) {
        work(animation);
        return 0;
    });
}

template <typename Work>
void forSymbolsWithKeyFrame(TextAnimation &animation, uint32_t keyFrame, Work &&work) {
    // The bound is checked for each symbol by itself, since every symbol owns its key frame list.
    // Symbols with a shorter list are skipped while the others are still changed.
    animation.forEachSymbol([&](CAnimationSymbolGeometry &s) {
        if (keyFrame < s.key_frames.size())
            work(s.key_frames[keyFrame]);
    });
}

// The bound getters read through this one symbol, while the setters write to every symbol that has
// the key frame. The pointer leads into the symbol's own list, so it must not be kept past a
// change of that list.
AnimationValue *firstKeyFrame(TextAnimation &animation, uint32_t keyFrame) {
    CAnimationSymbolGeometry *first = animation.firstSymbol();
    if (first == nullptr || keyFrame >= first->key_frames.size())
        return nullptr;
    return &first->key_frames[keyFrame];
}

// Null covers both a missing symbol and a key frame beyond that symbol's list, so callers need a
// single check before they index a parameter.
AnimationValue *symbolKeyFrame(TextAnimation &animation, uint32_t keyFrame, uint32_t symbolIndex) {
    CAnimationSymbolGeometry *s = animation.symbol(symbolIndex);
    if (s == nullptr || keyFrame >= s->key_frames.size())
        return nullptr;
    return &s->key_frames[keyFrame];
}

// Characters of the first (or last) line that has any.
CAnimationSymbolGeometry *firstLineSymbol(TextAnimation &animation) {
    // Empty lines must be passed over, as front() on an empty line is undefined. Null means that
    // no line has a symbol.
    for (TextLine &line : animation.lines)
        if (!line.empty())
            return &line.front();
    return nullptr;
}

CAnimationSymbolGeometry *lastLineSymbol(TextAnimation &animation) {
    // Walks backwards so that trailing empty lines do not hide the last real symbol.
    for (auto line = animation.lines.rbegin(); line != animation.lines.rend(); ++line)
        if (!line->empty())
            return &line->back();
    return nullptr;
}

// Guards the per-parameter arrays, which are indexed directly. As param is unsigned, a negative
// number passed by a caller arrives as a huge one and fails the same test.
bool validParam(uint32_t param) { return param < ParamCount; }

} // namespace

// Answers -1 on failure, which cannot be mistaken for an id because newId starts at 0. The device
// context argument is accepted but not used.
KINETRA_EXPORT int32_t add(const char16_t *text, const char16_t *fontName, bool bold, bool italic,
                           int32_t fontSize, int32_t form, int32_t align, void * /*hdc*/) {
    try {
        // Built completely as a local before an id is chosen, so an exception from build leaves no
        // half-made entry in the table.
        TextAnimation animation;
        animation.text = text16(text);
        animation.fontName = text16(fontName);
        animation.bold = bold;
        animation.italic = italic;
        animation.fontSize = fontSize;
        animation.form = form;
        animation.align = align;
        animation.build();
        const int32_t id = newId();
        table()[id] = std::move(animation);
        return id;
    } catch (...) {
        return -1;
    }
}

// A null xml is answered with false before the reader is called.
KINETRA_EXPORT bool readFromString(int32_t id, const char *xml) {
    return withAnimation(id, false, [&](TextAnimation &animation) {
        return xml != nullptr && readKeyFrames(animation, xml);
    });
}

// Can be called twice: first to learn the size, then with a buffer that is large enough. The count
// is in bytes and no terminating zero is written, so the caller must go by length.
KINETRA_EXPORT bool writeToString(int32_t id, char *buffer, uint32_t bufferSize, uint32_t *length) {
    return withAnimation(id, false, [&](TextAnimation &animation) {
        const std::string text = writeKeyFrames(animation);
        // The size has to fit the 32-bit length. Here length is left unset, unlike in the
        // too-small-buffer case below.
        if (text.size() > std::numeric_limits<uint32_t>::max())
            return false;
        const auto size = static_cast<uint32_t>(text.size());
        // Reported before the buffer is checked, so a failed call still tells how much is needed.
        // For 300 bytes of text and a buffer of 256, length becomes 300, the result is false and
        // the buffer stays untouched.
        if (length != nullptr)
            *length = size;
        if (size > bufferSize || buffer == nullptr)
            return false;
        std::memcpy(buffer, text.data(), size);
        return true;
    });
}

// The path arrives as UTF-16 and is converted to UTF-8 for the reader. A null path is passed on as
// an empty one.
KINETRA_EXPORT bool readFromFile(int32_t id, const char16_t *path) {
    return withAnimation(id, false, [&](TextAnimation &animation) {
        return readKeyFramesFromFile(animation, path8(path));
    });
}

KINETRA_EXPORT bool writeToFile(int32_t id, const char16_t *path) {
    return withAnimation(id, false, [&](TextAnimation &animation) {
        return writeKeyFramesToFile(animation, path8(path));
    });
}

// An unknown id is simply ignored. The caller must drop the id afterwards: if it was the highest,
// the next add hands out the same number for a different animation.
KINETRA_EXPORT void erase(int32_t id) { table().erase(id); }

// Only stores the three settings; this export itself neither rebuilds the symbols nor touches
// their key frames.
KINETRA_EXPORT void setSymbolUpdate(int32_t id, int32_t symbolUpdate, int32_t numSymbols,
                                    float percentIntersections) {
    withAnimation(id, [&](TextAnimation &animation) {
        animation.symbolUpdate = symbolUpdate;
        animation.numSymbols = numSymbols;
        animation.percentIntersections = percentIntersections;
    });
}

// Changes the lower bound alone; the current value stays as it is until a generate export or
// setSymbolValues is called. Bounds are set one at a time and not compared here, so the order of
// the min and max calls is free.
KINETRA_EXPORT void setSymbolMinValue(int32_t id, uint32_t keyFrame, uint32_t param, float value) {
    withAnimation(id, [&](TextAnimation &animation) {
        if (validParam(param))
            forSymbolsWithKeyFrame(animation, keyFrame,
                                   [&](AnimationValue &k) { k._min_value[param] = value; });
    });
}

// The 0 returned for a bad id, key frame or parameter looks the same as a stored 0.
KINETRA_EXPORT float getSymbolMinValue(int32_t id, uint32_t keyFrame, uint32_t param) {
    return withAnimation(id, 0.0f, [&](TextAnimation &animation) {
        const AnimationValue *k = firstKeyFrame(animation, keyFrame);
        return k != nullptr && validParam(param) ? k->_min_value[param] : 0.0f;
    });
}

// The counterpart of setSymbolMinValue, with the same reach: every symbol that has this key frame.
KINETRA_EXPORT void setSymbolMaxValue(int32_t id, uint32_t keyFrame, uint32_t param, float value) {
    withAnimation(id, [&](TextAnimation &animation) {
        if (validParam(param))
            forSymbolsWithKeyFrame(animation, keyFrame,
                                   [&](AnimationValue &k) { k._max_value[param] = value; });
    });
}

// Reads the first symbol only, so it speaks for the others as long as their bounds were set
// together.
KINETRA_EXPORT float getSymbolMaxValue(int32_t id, uint32_t keyFrame, uint32_t param) {
    return withAnimation(id, 0.0f, [&](TextAnimation &animation) {
        const AnimationValue *k = firstKeyFrame(animation, keyFrame);
        return k != nullptr && validParam(param) ? k->_max_value[param] : 0.0f;
    });
}

KINETRA_EXPORT void generateSymbolValuesAll(int32_t id) {
    withAnimation(id, [&](TextAnimation &animation) { drawAllValues(animation); });
}

KINETRA_EXPORT void generateSymbolValues(int32_t id, uint32_t keyFrame) {
    withAnimation(id, [&](TextAnimation &animation) {
        // drawValue runs separately for each symbol and parameter, so a result is not shared
        // between symbols.
        forSymbolsWithKeyFrame(animation, keyFrame, [&](AnimationValue &k) {
            for (size_t p = 0; p < ParamCount; ++p)
                drawValue(k, p);
        });
    });
}

// Narrower than generateSymbolValues: drawValue is called for this one parameter, again once per
// symbol.
KINETRA_EXPORT void generateSymbolValuesName(int32_t id, uint32_t keyFrame, uint32_t param) {
    withAnimation(id, [&](TextAnimation &animation) {
        if (validParam(param))
            forSymbolsWithKeyFrame(animation, keyFrame,
                                   [&](AnimationValue &k) { drawValue(k, param); });
    });
}

// Writes one symbol directly, leaving its min and max alone. A later generate call for the same
// parameter works on that key frame again, so explicit values belong after it.
KINETRA_EXPORT void setSymbolValues(int32_t id, uint32_t keyFrame, uint32_t param,
                                    uint32_t symbolIndex, float value, float time) {
    withAnimation(id, [&](TextAnimation &animation) {
        AnimationValue *k = symbolKeyFrame(animation, keyFrame, symbolIndex);
        if (k == nullptr || !validParam(param))
            return;
        k->value[param] = value;
        // The time belongs to the key frame, not to the parameter. Setting parameter 0 with time 1
        // and then parameter 1 with time 2 leaves both at time 2.
        k->_time = time;
    });
}

// On an unknown id, symbol, key frame or parameter the outputs are not written, so the caller
// should initialise them. Either pointer may be null when only the other value is wanted.
KINETRA_EXPORT void getSymbolValues(int32_t id, uint32_t keyFrame, uint32_t param,
                                    uint32_t symbolIndex, float *value, float *time) {
    withAnimation(id, [&](TextAnimation &animation) {
        const AnimationValue *k = symbolKeyFrame(animation, keyFrame, symbolIndex);
        if (k == nullptr || !validParam(param))
            return;
        if (value != nullptr)
            *value = k->value[param];
        if (time != nullptr)
            *time = k->_time;
    });
}

KINETRA_EXPORT bool update(int32_t id, float screenScale, void * /*hdc*/, bool animate, float time,
                           float beginTime, float endTime, KinetraVertex *vertices,
                           uint32_t *indices, KinetraVertex *aliasVertices, uint32_t *aliasIndices,
                           float layerScale, float formPhase, float formAmplitude,
                           float letterSpacing, float lineSpacing, float screenWidth,
                           float screenHeight, float layerX, float layerY) {
    withAnimation(id, [&](TextAnimation &animation) {
        // The settings are filled anew on each call, so the caller has to pass every frame
        // parameter every time.
        FrameSettings settings;
        settings.screenScale = screenScale;
        settings.animate = animate;
        settings.time = time;
        settings.beginTime = beginTime;
        settings.endTime = endTime;
        settings.layerScale = layerScale;
        // The form comes from the animation itself, as stored by add or set, whereas its phase and
        // amplitude come from the caller with each frame.
        settings.layout.form = animation.form;
        settings.layout.formPhase = formPhase;
        settings.layout.formAmplitude = formAmplitude;
        settings.layout.letterSpacing = letterSpacing;
        settings.layout.lineSpacing = lineSpacing;
        settings.screenWidth = screenWidth;
        settings.screenHeight = screenHeight;
        settings.layerX = layerX;
        settings.layerY = layerY;
        // Only the four pointers are handed over, without capacities, so the caller must size the
        // buffers beforehand; getAllocatedSize reports the matching counts.
        animation.update(settings, FrameOutput{vertices, indices, aliasVertices, aliasIndices});
    });
    return true;
}

// The counts are elements, not bytes. Mind the order: indices come before vertices here, while
// update takes vertices before indices.
KINETRA_EXPORT void getAllocatedSize(int32_t id, uint32_t *indexCount, uint32_t *vertexCount,
                                     uint32_t *aliasIndexCount, uint32_t *aliasVertexCount) {
    withAnimation(id, [&](TextAnimation &animation) {
        const uint32_t counts[] = {static_cast<uint32_t>(animation.indices.size()),
                                   static_cast<uint32_t>(animation.vertexCount),
                                   static_cast<uint32_t>(animation.aliasIndices.size()),
                                   static_cast<uint32_t>(animation.aliasVertexCount)};
        // Runs parallel to counts, so a change in the order of one array must be made in the other
        // too. Null outputs are skipped.
        uint32_t *outs[] = {indexCount, vertexCount, aliasIndexCount, aliasVertexCount};
        for (size_t i = 0; i < 4; ++i)
            if (outs[i] != nullptr)
                *outs[i] = counts[i];
    });
}

KINETRA_EXPORT void addSymbolKeyFrame(int32_t id) {
    withAnimation(id, [&](TextAnimation &animation) {
        // Every symbol is extended in the same call, which keeps lists of equal length equal, so
        // one key frame index means the same step across the text.
        animation.forEachSymbol([](CAnimationSymbolGeometry &s) { addKeyFrame(s.key_frames); });
    });
}

KINETRA_EXPORT void deleteSymbolKeyFrame(int32_t id, uint32_t index) {
    withAnimation(id, [&](TextAnimation &animation) {
        // The same index goes to every symbol, for the same reason as in addSymbolKeyFrame.
        animation.forEachSymbol(
            [&](CAnimationSymbolGeometry &s) { deleteKeyFrame(s.key_frames, index); });
    });
}

KINETRA_EXPORT int32_t getSymbolKeyFrameSize(int32_t id) {
    return withAnimation(id, 0, [&](TextAnimation &animation) {
        // One symbol stands for the whole text, since key frames are added and deleted for all
        // symbols together. Text without symbols gives 0, as does an unknown id.
        const CAnimationSymbolGeometry *s = firstLineSymbol(animation);
        return s != nullptr ? static_cast<int32_t>(s->key_frames.size()) : 0;
    });
}

KINETRA_EXPORT void setSymbolInterpolation(int32_t id, uint32_t param, int32_t mode, int32_t kind,
                                           int32_t count) {
    withAnimation(id, [&](TextAnimation &animation) {
        if (!validParam(param))
            return;
        // Interpolation is kept per symbol and parameter, not per key frame, so one call covers
        // the whole run of key frames. The three numbers are stored as given.
        animation.forEachSymbol([&](CAnimationSymbolGeometry &s) {
            s.interpolation[param] = Interpolation{mode, kind, count};
        });
    });
}

KINETRA_EXPORT void getSymbolInterpolation(int32_t id, uint32_t param, int32_t *mode, int32_t *kind,
                                           int32_t *count) {
    withAnimation(id, [&](TextAnimation &animation) {
        // Any symbol would do after setSymbolInterpolation, which writes the same triple to all;
        // this reads the last one. Without a symbol or with a bad parameter the outputs stay
        // unwritten.
        const CAnimationSymbolGeometry *s = lastLineSymbol(animation);
        if (s == nullptr || !validParam(param))
            return;
        const Interpolation &i = s->interpolation[param];
        if (mode != nullptr)
            *mode = i.mode;
        if (kind != nullptr)
            *kind = i.kind;
        if (count != nullptr)
            *count = i.count;
    });
}

// Changes an existing animation in place, so the id stays valid. Null text or font name counts as
// empty, and numSymbols and percentIntersections are not among the arguments; those go through
// setSymbolUpdate.
KINETRA_EXPORT void set(int32_t id, void * /*hdc*/, const char16_t *text, const char16_t *fontName,
                        bool bold, bool italic, int32_t fontSize, int32_t form, int32_t align,
                        int32_t symbolUpdate) {
    withAnimation(id, [&](TextAnimation &animation) {
        animation.set(text16(text), text16(fontName), bold, italic, fontSize, form, align,
                      symbolUpdate);
    });
}

KINETRA_EXPORT void get(int32_t id, char16_t **text, char16_t **fontName, bool *bold, bool *italic,
                        int32_t *fontSize, int32_t *form, int32_t *align, int32_t *symbolUpdate,
                        int32_t *numSymbols, float *percentIntersections) {
    withAnimation(id, [&](TextAnimation &animation) {
        // Characters only, without a terminating zero: the caller's buffers are zero-filled.
        const auto copyText = [](const std::u16string &from, char16_t **to) {
            // Copies into the buffer that *to points at and leaves the pointer itself alone. No
            // capacity is passed, so the buffer must hold the whole string, counted in UTF-16
            // units: a character outside the basic plane takes two.
            if (!from.empty() && to != nullptr && *to != nullptr)
                std::copy(from.begin(), from.end(), *to);
        };
        copyText(animation.text, text);
        copyText(animation.fontName, fontName);
        // Lets the caller pass null for each property it does not need.
        const auto put = [](auto *out, auto value) {
            if (out != nullptr)
                *out = value;
        };
        put(bold, animation.bold);
        put(italic, animation.italic);
        put(fontSize, animation.fontSize);
        put(form, animation.form);
        put(align, animation.align);
        put(symbolUpdate, animation.symbolUpdate);
        put(numSymbols, animation.numSymbols);
        put(percentIntersections, animation.percentIntersections);
    });
}

// The exports must keep the types the callers resolve them with.
static_assert(std::is_same_v<decltype(&add), kinetra_abi::AddFn>);
// The comparison covers the result and every parameter type in order, so a changed signature stops
// the build instead of being called through a mismatched pointer. Names are not compared: a
// renamed export still passes here.
static_assert(std::is_same_v<decltype(&readFromString), kinetra_abi::ReadFromStringFn>);
static_assert(std::is_same_v<decltype(&writeToString), kinetra_abi::WriteToStringFn>);
static_assert(std::is_same_v<decltype(&readFromFile), kinetra_abi::ReadFromFileFn>);
static_assert(std::is_same_v<decltype(&writeToFile), kinetra_abi::WriteToFileFn>);
static_assert(std::is_same_v<decltype(&erase), kinetra_abi::EraseFn>);
static_assert(std::is_same_v<decltype(&setSymbolUpdate), kinetra_abi::SetSymbolUpdateFn>);
// The min and max setters share one function type, as do the two getters, so a signature change to
// one of a pair has to be made to both.
static_assert(std::is_same_v<decltype(&setSymbolMinValue), kinetra_abi::SetSymbolBoundFn>);
static_assert(std::is_same_v<decltype(&getSymbolMinValue), kinetra_abi::GetSymbolBoundFn>);
static_assert(std::is_same_v<decltype(&setSymbolMaxValue), kinetra_abi::SetSymbolBoundFn>);
static_assert(std::is_same_v<decltype(&getSymbolMaxValue), kinetra_abi::GetSymbolBoundFn>);
static_assert(
    std::is_same_v<decltype(&generateSymbolValuesAll), kinetra_abi::GenerateSymbolValuesAllFn>);
static_assert(std::is_same_v<decltype(&generateSymbolValues), kinetra_abi::GenerateSymbolValuesFn>);
static_assert(
    std::is_same_v<decltype(&generateSymbolValuesName), kinetra_abi::GenerateSymbolValuesNameFn>);
static_assert(std::is_same_v<decltype(&setSymbolValues), kinetra_abi::SetSymbolValuesFn>);
static_assert(std::is_same_v<decltype(&getSymbolValues), kinetra_abi::GetSymbolValuesFn>);
static_assert(std::is_same_v<decltype(&update), kinetra_abi::UpdateFn>);
static_assert(std::is_same_v<decltype(&getAllocatedSize), kinetra_abi::GetAllocatedSizeFn>);
static_assert(std::is_same_v<decltype(&addSymbolKeyFrame), kinetra_abi::AddSymbolKeyFrameFn>);
static_assert(std::is_same_v<decltype(&deleteSymbolKeyFrame), kinetra_abi::DeleteSymbolKeyFrameFn>);
static_assert(
    std::is_same_v<decltype(&getSymbolKeyFrameSize), kinetra_abi::GetSymbolKeyFrameSizeFn>);
static_assert(
    std::is_same_v<decltype(&setSymbolInterpolation), kinetra_abi::SetSymbolInterpolationFn>);
static_assert(
    std::is_same_v<decltype(&getSymbolInterpolation), kinetra_abi::GetSymbolInterpolationFn>);
static_assert(std::is_same_v<decltype(&set), kinetra_abi::SetFn>);
// A new export needs its own line in this list, as nothing here detects one that was left out.
static_assert(std::is_same_v<decltype(&get), kinetra_abi::GetFn>);
