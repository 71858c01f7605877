/*
 * Builds the in-memory vector font for one face or a family of four. For each face FreeType
 * supplies only the family name, while the kinetra functions read the outlines and triangulate
 * them. The glyphs are then copied into the container's symbols in the order of a fixed character
 * set, and a face with too few or too many symbols is refused by an exception. A family is four
 * such faces sharing the regular one's name.
 */
#include "tools/vectorfonts/FontConverter.h"

#include "kinetra/vectorfont/GlyphOutline.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

// Curves are flattened as the text-animation library does for its own glyphs.
constexpr int curveSteps = 4;
// The library reads every font with a cell height of 60 pixels.
constexpr uint32_t cellHeight = 60;

// Lists 511 distinct codes in ascending order, and the symbols of a face follow that order. With
// the minimum of 401, a font may lack at most 110 of them.
std::vector<char16_t> makeCharacterSet() {
    std::vector<char16_t> codes;
    // Both ends are included. An upper end of 0xFFFF would never finish, because c wraps to 0.
    auto range = [&codes](char16_t from, char16_t to) {
        for (char16_t c = from; c <= to; ++c)
            codes.push_back(c);
    };
    range(0x20, 0x7E);
    range(0xA0, 0x17F);  // Latin-1 and Latin Extended-A
    range(0x384, 0x3CE); // Greek
    range(0x400, 0x45F); // Cyrillic
    range(0x490, 0x491); // Ukrainian ghe
    range(0x2013, 0x2014);
    range(0x2018, 0x201E);
    range(0x2020, 0x2022);
    for (char16_t c : {u'\u2026', u'\u2030', u'\u2039', u'\u203A', u'\u20AC', u'\u2116', u'\u2122'})
        codes.push_back(c);
    return codes;
}

std::string familyName(const std::string &path) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        throw std::runtime_error("FreeType could not be started");
    std::unique_ptr<FT_LibraryRec_, decltype(&FT_Done_FreeType)> libraryGuard(library,
                                                                              FT_Done_FreeType);
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0)
        throw std::runtime_error("the font file " + path + " could not be read");
    // Declared after libraryGuard so that the face is released first; closing the library frees
    // its remaining faces itself.
    std::unique_ptr<FT_FaceRec_, decltype(&FT_Done_Face)> faceGuard(face, FT_Done_Face);
    // The name belongs to the face, so it is copied into the returned string before the guards
    // release it. A face without a name gives an empty string.
    return face->family_name ? face->family_name : "";
}

// Serves both contours, whose indices are edges, and the mesh, whose indices come from the
// triangulation.
TFontGeometry toGeometry(const std::vector<kinetra::Point2> &points,
                         const std::vector<uint16_t> &indices) {
    TFontGeometry g;
    g.Vertices.reserve(points.size());
    for (const kinetra::Point2 &p : points)
        g.Vertices.push_back({p.x, p.y});
    g.Indices = indices;
    return g;
}

TSymbol toSymbol(const kinetra::GlyphOutline &glyph) {
    TSymbol symbol;
    TGlyphMetrics &m = symbol.Metrics;
    // Negative sizes are raised to 0 first, as converting a negative float to an unsigned type is
    // undefined. Fractions are cut off, so 12.7 becomes 12.
    m.gmBlackBoxX = static_cast<uint32_t>(std::max(0.0f, glyph.blackBoxWidth));
    m.gmBlackBoxY = static_cast<uint32_t>(std::max(0.0f, glyph.blackBoxHeight));
    // Origins keep their sign and are cut towards zero, so -3.6 becomes -3.
    m.gmptGlyphOriginX = static_cast<int32_t>(glyph.originX);
    m.gmptGlyphOriginY = static_cast<int32_t>(glyph.originY);
    m.gmCellIncX = static_cast<int16_t>(glyph.advance);
    for (const kinetra::OutlineContour &c : glyph.contours)
        symbol.PlusPolygons.push_back(toGeometry(c.points, c.edges));
    for (const kinetra::OutlineContour &c : glyph.holes)
        symbol.MinusPolygons.push_back(toGeometry(c.points, c.edges));
    symbol.Triangles = toGeometry(glyph.mesh.points, glyph.mesh.indices);
    return symbol;
}

} // namespace

const std::vector<char16_t> &vectorFontCharacterSet() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::vector<char16_t> codes = makeCharacterSet();
    return codes;
}

// Bold and italic are only recorded as given, not compared with the style in the file.
TVectorFont convertFontFace(const std::string &path, bool bold, bool italic) {
    TVectorFont font;
    font.Name = familyName(path);
    font.Bold = bold;
    font.Italic = italic;
    font.FontSize = cellHeight;
    font.NumPerSpline = curveSteps;
    kinetra::GlyphMap glyphs;
    kinetra::readGlyphOutlines({.path = path}, curveSteps, vectorFontCharacterSet(), glyphs);
    for (char16_t code : vectorFontCharacterSet()) {
        auto found = glyphs.find(code);
        // Characters the reader did not deliver are skipped here and only lower the count checked
        // below.
        if (found == glyphs.end())
            continue;
        // Must come before toSymbol, which copies the glyph's mesh.
        kinetra::triangulateGlyph(found->second);
        font.Symbols.push_back({.ID = code, .Symbol = toSymbol(found->second)});
    }
    const auto count = static_cast<int32_t>(font.Symbols.size());
    if (count < MinVectorFontSymbols || count > MaxVectorFontSymbols)
        throw std::runtime_error("the font file " + path + " has " + std::to_string(count) +
                                 " of the characters; a 3D font needs 401 to 999");
    return font;
}

TVectorFontFull convertFontFamily(const std::string &regular, const std::string &bold,
                                  const std::string &italic, const std::string &boldItalic) {
    TVectorFontFull family;
    // An exception from any of the four conversions leaves this function, so no partial family is
    // returned.
    family.SimpleFont = convertFontFace(regular, false, false);
    family.BoldFont = convertFontFace(bold, true, false);
    family.ItalicFont = convertFontFace(italic, false, true);
    family.BoldItalicFont = convertFontFace(boldItalic, true, true);
    // The faces are found by the family's name, which the regular face carries.
    for (TVectorFont *face : {&family.BoldFont, &family.ItalicFont, &family.BoldItalicFont})
        face->Name = family.SimpleFont.Name;
    return family;
}
