#pragma once
// Vector fonts for 3D text: ".bvf" files of ready-triangulated glyphs with their outlines, one
// family in four faces per file, loaded once from "Resources/3D Fonts/" at start-up into the
// global VectorFonts, and the lookups by family name and by character.
//
// Threads: VectorFonts is filled on the main thread before any layer exists and only read
// afterwards, from any thread; it has no lock.

#include "engine/base/Vectors.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Vertices in font units (y up). In an outline the indices are edges (pairs; an edge starting
// where the one before ended continues it); in a face they are triangles.
struct TFontGeometry {
    std::vector<TVector2> Vertices;
    std::vector<uint16_t> Indices;
};

// The system's glyph metrics record; gmCellIncX is the advance.
struct TGlyphMetrics {
    uint32_t gmBlackBoxX = 0, gmBlackBoxY = 0;
    int32_t gmptGlyphOriginX = 0, gmptGlyphOriginY = 0;
    int16_t gmCellIncX = 0, gmCellIncY = 0;
};

struct TSymbol {
    TGlyphMetrics Metrics;
    std::vector<TFontGeometry> PlusPolygons;  // outer outlines
    std::vector<TFontGeometry> MinusPolygons; // holes
    TFontGeometry Triangles;                  // the filled face
};

struct THashItem {
    uint32_t ID = 0; // UTF-16 code unit
    TSymbol Symbol;
};

// One face of a family.
struct TVectorFont {
    std::string Name;
    bool Bold = false, Italic = false;
    uint32_t FontSize = 0, NumPerSpline = 0; // kept as read; nothing uses them
    std::vector<THashItem> Symbols;          // in file order

    // The first symbol with this ID, copied; false when the face has none.
    bool GetSymbol(uint32_t ID, TSymbol &out) const;
    // The same without the copy; null when the face has none.
    const TSymbol *FindSymbol(uint32_t ID) const;
};

struct TVectorFontFull {
    TVectorFont SimpleFont, BoldFont, ItalicFont, BoldItalicFont;
};

// A face is accepted only with more than 400 and fewer than 1000 symbols.
constexpr int32_t MinVectorFontSymbols = 401, MaxVectorFontSymbols = 999;

class TFontContainer {
public:
    // Clear, then every ".bvf" file of the program's "Resources/3D Fonts/" in name order.
    void LoadFonts();
    void LoadFonts(const std::string &folder);
    void Clear() { Fonts.clear(); }
    // Appends the family of the file; a file that cannot be read or is refused adds nothing
    // and is logged. True when the family was added.
    bool LoadFontFile(const std::string &path);
    // Clears the list and adds every family's name in container order; nothing for null.
    void GetFontNames(std::vector<std::string> *names) const;
    // Rewrites a name to the stored spelling of a loaded family compared without case; an
    // unknown name becomes the first family's (empty when none is loaded).
    void FindFontName(std::string &name) const;
    // The face of the family named exactly Name; out is left alone when none matches.
    void GetFont(const std::string &Name, bool Bold, bool Italic, TVectorFont &out) const;
    // The same without the copy; null when no family matches.
    const TVectorFont *FindFont(const std::string &Name, bool Bold, bool Italic) const;

    std::vector<TVectorFontFull> Fonts;
};

extern TFontContainer VectorFonts;

// The family of a ".bvf" image; throws std::runtime_error naming what was wrong.
TVectorFontFull ReadVectorFontFull(std::string_view bytes);
// The ".bvf" image of a family, as the reader takes it.
std::string WriteVectorFontFull(const TVectorFontFull &family);
