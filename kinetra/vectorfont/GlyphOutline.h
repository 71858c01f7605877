#pragma once
// Glyph outlines as flattened contours, and their triangle meshes.

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace kinetra {

struct Point2 {
    float x = 0, y = 0;
    bool operator==(const Point2 &other) const = default;
};

// A closed contour as a line list: every segment adds two point indices.
struct OutlineContour {
    std::vector<Point2> points;
    std::vector<uint16_t> edges;

    // Consecutive segments share their common point.
    void addSegment(Point2 a, Point2 b);
    void addPoint(Point2 p);
};

struct GlyphMesh {
    float centre[3] = {0, 0, 0};
    std::vector<Point2> points;
    std::vector<uint16_t> indices;

    // A corner is added as a segment end is added to a contour.
    void addCorner(Point2 p);
};

// One glyph of a font: metrics in pixels of a font whose cell height is 60.
struct GlyphOutline {
    float blackBoxWidth = 0;
    float blackBoxHeight = 0;
    float advance = 0;
    // Top-left corner of the black box, relative to the pen (y up).
    float originX = 0, originY = 0;
    std::vector<OutlineContour> contours;
    std::vector<OutlineContour> holes;
    GlyphMesh mesh;
    // A glyph is triangulated once, at its first use by any text.
    std::once_flag triangulated;
};

// What the animation build receives for one character of a text.
struct GlyphRecord {
    std::vector<OutlineContour> contours;
    std::vector<OutlineContour> holes;
    GlyphMesh mesh;
    float blackBoxWidth = 0;
    float blackBoxHeight = 0;
    float advance = 0;
    char16_t code = 0;
};

// A font file as fontconfig resolved it, with the styles the file itself lacks.
struct FontFile {
    std::string path;
    int index = 0;
    bool embolden = false;
    bool slant = false;
};

using GlyphMap = std::unordered_map<char16_t, GlyphOutline>;

// The fixed character set whose outlines are read for every font.
const std::vector<char16_t> &glyphCharacterSet();

// The font file that best matches a face name and style; empty path when the system has none.
FontFile findFontFile(const std::u16string &face, bool bold, bool italic);

// Reads the outlines of the whole character set, flattening every curve piece into
// curveSteps - 1 segments. A file that cannot be read gives an empty map.
void readGlyphOutlines(const FontFile &file, int curveSteps, GlyphMap &glyphs);
// The same for the given characters, leaving out those the font has no glyph for.
void readGlyphOutlines(const FontFile &file, int curveSteps, const std::vector<char16_t> &codes,
                       GlyphMap &glyphs);

// Sorts the contours into outer contours and holes and fills the mesh.
void triangulateGlyph(GlyphOutline &glyph);

std::string toUtf8(const std::u16string &text);

} // namespace kinetra
