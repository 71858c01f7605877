/*
 * Binds a text-animation library at run time and forwards calls to it. Loading opens the file,
 * looks up every name in exportNames and stores the addresses in entries; each wrapper then picks
 * its address by an Export value and casts it to the function's type. The handle, the addresses
 * and the last error are shared by the whole process. Loading is all or nothing: one missing
 * export unloads the library again, and the wrappers then do nothing or return false or 0.
 */
#include "layers/TextAnimationWrapper.h"

#include <dlfcn.h>

#include <array>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

// Resolved in this order.
enum Export {
    // The values index both exportNames and entries, so a new export has to go at the same place
    // in the enum and in the name list.
    exAdd,
    exErase,
    exReadFromString,
    exWriteToString,
    exReadFromFile,
    exWriteToFile,
    exSetSymbolUpdate,
    exSetSymbolMinValue,
    exGetSymbolMinValue,
    exSetSymbolMaxValue,
    exGetSymbolMaxValue,
    exGenerateSymbolValuesAll,
    exGenerateSymbolValues,
    exGenerateSymbolValuesName,
    exSetSymbolValues,
    exGetSymbolValues,
    exAddSymbolKeyFrame,
    exDeleteSymbolKeyFrame,
    exGetSymbolKeyFrameSize,
    exSetSymbolInterpolation,
    exGetSymbolInterpolation,
    exSet,
    exGet,
    exGetAllocatedSize,
    exUpdate,
    // Stays last: it is the number of exports and sizes both arrays.
    exportCount
};

// A surplus name does not compile, but one too few does and leaves a null pointer at the end.
constexpr std::array<const char *, exportCount> exportNames = {
    "add",
    "erase",
    "readFromString",
    "writeToString",
    "readFromFile",
    "writeToFile",
    "setSymbolUpdate",
    "setSymbolMinValue",
    "getSymbolMinValue",
    "setSymbolMaxValue",
    "getSymbolMaxValue",
    "generateSymbolValuesAll",
    "generateSymbolValues",
    "generateSymbolValuesName",
    "setSymbolValues",
    "getSymbolValues",
    "addSymbolKeyFrame",
    "deleteSymbolKeyFrame",
    "getSymbolKeyFrameSize",
    "setSymbolInterpolation",
    "getSymbolInterpolation",
    "set",
    "get",
    "getAllocatedSize",
    "update",
};

constexpr const char *libraryFileName = "libKinetra.so";

// The library writes the engine's vertices through its own record of the same layout.
static_assert(sizeof(TCustomVertex) == sizeof(KinetraVertex));
// The offsets are compared as well as the size, since swapped fields would keep the size.
// TextAnimationUpdate relies on this when it casts vertex pointers.
static_assert(offsetof(TCustomVertex, position) == offsetof(KinetraVertex, position));
static_assert(offsetof(TCustomVertex, texCoord) == offsetof(KinetraVertex, texCoord));
static_assert(offsetof(TCustomVertex, texCoord2) == offsetof(KinetraVertex, texCoord2));
static_assert(offsetof(TCustomVertex, color) == offsetof(KinetraVertex, color));

// Not null means loaded; the wrappers test this before they look at entries.
void *libraryHandle = nullptr;
std::array<void *, exportCount> entries{};
std::string loadError;

// The pattern has to contain "%s"; otherwise find gives npos and replace throws std::out_of_range.
std::string formatName(const char *pattern, const char *name) {
    std::string text = pattern;
    text.replace(text.find("%s"), 2, name);
    return text;
}

// Fn must be the exact type of the export that e names, because the cast hides a mismatch from the
// compiler. A null address throws here instead of being called.
template <typename Fn> Fn entry(Export e) {
    void *address = entries[e];
    if (address == nullptr)
        throw EVEvuvevFatalException(formatName("Нет указателя на функцию %s", exportNames[e]));
    return reinterpret_cast<Fn>(address);
}

void reportLoadError(std::string message) {
    loadError = std::move(message);
    std::fprintf(stderr, "%s\n", loadError.c_str());
}

std::filesystem::path programFolder() {
    std::error_code error;
    // On Linux this link names the running executable, so the result does not depend on the
    // working directory. The error_code form reports failure without throwing, and the folder then
    // comes back empty.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : exe.parent_path();
}

} // namespace

bool LoadTextAnimationLibrary() {
    const std::filesystem::path folder = programFolder();
    if (folder.empty()) {
        reportLoadError("The program's folder is unknown, so libKinetra.so cannot be loaded.");
        return false;
    }
    return LoadTextAnimationLibraryFrom((folder / libraryFileName).string());
}

bool LoadTextAnimationLibraryFrom(const std::string &path) {
    // A second load succeeds at once, whatever its path, and keeps the library already open.
    if (libraryHandle != nullptr)
        return true;
    loadError.clear();
    // An absolute path only: the library is never taken from the default search path.
    if (!std::filesystem::path(path).is_absolute()) {
        reportLoadError("The text-animation library path is not absolute: " + path);
        return false;
    }
    // RTLD_NOW makes unresolved symbols fail here and not in the middle of a later call.
    // RTLD_LOCAL keeps common names such as "add", "set" and "get" from serving other libraries'
    // lookups.
    libraryHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (libraryHandle == nullptr) {
        // Read once into a variable, because dlerror clears its message and a second call would
        // return null.
        const char *reason = dlerror();
        reportLoadError("Animated text is off: " + path + " could not be loaded (" +
                        (reason != nullptr ? reason : "unknown reason") + ").");
        return false;
    }
    // The handle has to be set by now, since GetTextAnimationProc looks names up through it.
    try {
        for (size_t e = 0; e < exportCount; ++e)
            entries[e] = GetTextAnimationProc(exportNames[e]);
    } catch (const EVEvuvevFatalException &missing) {
        // Clears the addresses found so far along with the handle, so no half-filled table stays
        // in use.
        FreeTextAnimationLibrary();
        reportLoadError(missing.what());
        return false;
    }
    return true;
}

void FreeTextAnimationLibrary() {
    // The addresses point into the library and would dangle after dlclose. Calling this again, or
    // without a load, does no harm.
    entries.fill(nullptr);
    if (libraryHandle == nullptr)
        return;
    dlclose(libraryHandle);
    libraryHandle = nullptr;
}

bool TextAnimationLibraryLoaded() { return libraryHandle != nullptr; }

const std::string &TextAnimationLoadError() { return loadError; }

// The two failures differ in type: no library gives a plain std::runtime_error, a missing export
// the derived EVEvuvevFatalException, which is the one the loader catches.
void *GetTextAnimationProc(const char *name) {
    if (libraryHandle == nullptr)
        throw std::runtime_error("VEvuvev library is not loaded.");
    void *address = dlsym(libraryHandle, name);
    if (address == nullptr)
        throw EVEvuvevFatalException(formatName("Method %s is not found in ZevedAzuvaza.", name));
    return address;
}

// The dc argument is not passed on. The library gets a C string, so text after an embedded zero
// byte is not seen.
bool TextAnimationReadFromString(int32_t id, const std::string &text, void * /*dc*/) {
    if (libraryHandle == nullptr)
        return false;
    return entry<kinetra_abi::ReadFromStringFn>(exReadFromString)(id, text.c_str());
}

// The result is 0 when no library is loaded.
int32_t TextAnimationAdd(const char16_t *text, const char16_t *font, bool bold, bool italic,
                         int32_t fontSize, int32_t form, int32_t align, void *dc) {
    if (libraryHandle == nullptr)
        return 0;
    return entry<kinetra_abi::AddFn>(exAdd)(text, font, bold, italic, fontSize, form, align, dc);
}

// This and the other void wrappers silently do nothing without the library. After a successful
// load entry finds an address for each export, so it does not throw.
void TextAnimationErase(int32_t id) {
    if (libraryHandle != nullptr)
        entry<kinetra_abi::EraseFn>(exErase)(id);
}

void TextAnimationSetSymbolUpdate(int32_t id, int32_t symbolUpdate, int32_t numSymbols,
                                  float percentIntersections) {
    if (libraryHandle != nullptr)
        entry<kinetra_abi::SetSymbolUpdateFn>(exSetSymbolUpdate)(id, symbolUpdate, numSymbols,
                                                                 percentIntersections);
}

// The minimum and maximum setters share one function type, so only the Export value tells them
// apart; a mix-up would compile.
void TextAnimationSetSymbolMinValue(int32_t id, uint32_t keyFrame, uint32_t param, float value) {
    if (libraryHandle != nullptr)
        entry<kinetra_abi::SetSymbolBoundFn>(exSetSymbolMinValue)(id, keyFrame, param, value);
}

void TextAnimationSetSymbolMaxValue(int32_t id, uint32_t keyFrame, uint32_t param, float value) {
    if (libraryHandle != nullptr)
        entry<kinetra_abi::SetSymbolBoundFn>(exSetSymbolMaxValue)(id, keyFrame, param, value);
}

void TextAnimationGenerateSymbolValuesName(int32_t id, uint32_t keyFrame, uint32_t param) {
    if (libraryHandle != nullptr)
        entry<kinetra_abi::GenerateSymbolValuesNameFn>(exGenerateSymbolValuesName)(id, keyFrame,
                                                                                   param);
}

// Here dc comes second, while TextAnimationAdd takes it last; both follow the library's order.
void TextAnimationSet(int32_t id, void *dc, const char16_t *text, const char16_t *font, bool bold,
                      bool italic, int32_t fontSize, int32_t form, int32_t align,
                      int32_t symbolUpdate) {
    if (libraryHandle != nullptr)
        entry<kinetra_abi::SetFn>(exSet)(id, dc, text, font, bold, italic, fontSize, form, align,
                                         symbolUpdate);
}

void TextAnimationGetAllocatedSize(int32_t id, uint32_t &indexCount, uint32_t &vertexCount,
                                   uint32_t &aliasIndexCount, uint32_t &aliasVertexCount) {
    if (libraryHandle != nullptr)
        entry<kinetra_abi::GetAllocatedSizeFn>(exGetAllocatedSize)(
            id, &indexCount, &vertexCount, &aliasIndexCount, &aliasVertexCount);
}

// The library wants screenScale before dc and animate, so the arguments are reordered below. Most
// of the rest are floats in a row, and swapping two of them would compile unnoticed.
bool TextAnimationUpdate(int32_t id, void *dc, bool animate, float screenScale, float time,
                         float beginTime, float endTime, TCustomVertex *vertices, uint32_t *indices,
                         TCustomVertex *aliasVertices, uint32_t *aliasIndices, float layerScale,
                         float formPhase, float formAmplitude, float letterSpacing,
                         float lineSpacing, float screenWidth, float screenHeight, float layerX,
                         float layerY) {
    if (libraryHandle == nullptr)
        return false;
    return entry<kinetra_abi::UpdateFn>(exUpdate)(
        id, screenScale, dc, animate, time, beginTime, endTime,
        reinterpret_cast<KinetraVertex *>(vertices), indices,
        reinterpret_cast<KinetraVertex *>(aliasVertices), aliasIndices, layerScale, formPhase,
        formAmplitude, letterSpacing, lineSpacing, screenWidth, screenHeight, layerX, layerY);
}
