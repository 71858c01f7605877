#pragma once
// An animated-text preset: the order and grouping in which the characters of an animated text
// start, and the ranges each character appears from and disappears to. It is read and written
// as the element "AnimTextPreset" (of a preset file or of a layer's element) and becomes the
// key-frame XML that the text-animation library reads.

#include "engine/base/Vectors.h"
#include "kinetra/Kinetra.h"

#include <cstdint>
#include <string>
#include <vector>

class TProjectFile;
class TElementDocXML;
class TLayerAnimationText;

// One range of one animated value; Idx is the kind 1..15 (see the table in the .cpp).
struct TAnimTextMinMax {
    int32_t Idx = 0;
    int32_t Min = 0;
    int32_t Max = 0;
};

struct TAnimTextKeyFrame {
    float Time = 0.1f; // a fraction of the animation: the length of this phase
    std::vector<TAnimTextMinMax> Values;

    void Clear();
    void Assign(const TAnimTextKeyFrame &source) { *this = source; }
    bool IsEmpty() const { return Values.empty(); }
    bool ContainsIndex(int32_t kind) const;
};

class TAnimTextPreset {
public:
    TAnimTextPreset() { Clear(); }

    void Clear();
    // Clear, then a copy of source (nothing more for nullptr).
    void Assign(const TAnimTextPreset *source);

    // Reads the child "AnimTextPreset" of element (the document root for nullptr); a missing
    // element leaves the preset cleared.
    void LoadFromXML(TProjectFile &file, TElementDocXML *element);
    // Adds "AnimTextPreset" under element (as the document root for nullptr).
    void SaveToXML(TProjectFile &file, TElementDocXML *element) const;
    // Clear, then the preset of the file when it exists. False, with the reason in the log,
    // when the file is missing or damaged; a damaged file leaves what was read before the fault.
    bool LoadFromFile(const std::string &fileName);
    // False, with the reason in the log, when the file could not be written.
    bool SaveToFile(const std::string &fileName) const;

    // The key-frame XML of the library for a text of the given colour.
    std::string KeyFrameXML(const TVector3 &color) const;
    // Hands the key frames to the layer's animation; nothing for nullptr.
    void ApplyToLayer(TLayerAnimationText *layer) const;
    // The time at which the text stops: the end of the appearing phase when there is no
    // disappearing phase, else aTime.
    float GetFixAnimationTime(float aTime, float aBeginTime, float aEndTime) const;

    std::string FileNamePreset;
    ::SymbolUpdate SymbolUpdate = SymbolUpdateSimple; // the order in which characters start
    int32_t NumSymbols = 1;                           // characters that move at once
    float PercentIntersections = 100;                 // overlap of their motions, percent
    TAnimTextKeyFrame AnimTextKeyFrameBegin;          // the appearing phase
    TAnimTextKeyFrame AnimTextKeyFrameEnd;            // the disappearing phase
};

// Fixed notation: aValue rounded to significantDigits, written with `decimals` decimals and "."
// as the decimal point; a value with more integer digits than significant digits is written in
// exponent notation ("1.008E+04"), the form the key-frame reader parses.
std::string FormatFixed(double aValue, int significantDigits, int decimals);
