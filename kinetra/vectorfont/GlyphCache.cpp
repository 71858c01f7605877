/*
 * Turns a text into glyph records through one store of fonts shared by the whole process. A
 * request finds or loads its font entry under a lock. It then copies the outlines and mesh of each
 * character the font holds, triangulating a glyph at its first use after that lock is released.
 */
#include "kinetra/vectorfont/GlyphCache.h"

namespace kinetra {

void FontGlyphs::load(const FontFile &file) { readGlyphOutlines(file, curveSteps, glyphs); }

std::vector<GlyphRecord> glyphRecords(FontGlyphs &font, const std::u16string &text) {
    std::vector<GlyphRecord> records;
    records.reserve(text.size());
    for (char16_t code : text) {
        auto found = font.glyphs.find(code);
        if (found == font.glyphs.end())
            continue;
        GlyphOutline &glyph = found->second;
        // A second thread waits here until the mesh is finished. The copies below must come later,
        // because triangulation also moves contours into the holes.
        std::call_once(glyph.triangulated, [&glyph] { triangulateGlyph(glyph); });
        GlyphRecord &record = records.emplace_back();
        record.contours = glyph.contours;
        record.holes = glyph.holes;
        record.mesh = glyph.mesh;
        record.blackBoxWidth = glyph.blackBoxWidth;
        record.blackBoxHeight = glyph.blackBoxHeight;
        record.advance = glyph.advance;
        record.code = code;
    }
    return records;
}

GlyphCache &GlyphCache::instance() {
    static GlyphCache cache;
    return cache;
}

FontGlyphs &GlyphCache::entry(const std::u16string &face, bool bold, bool italic, int32_t size) {
    std::lock_guard<std::mutex> lock(mLock);
    for (FontGlyphs &font : mEntries) {
        if (font.bold == bold && font.italic == italic && font.face == face && font.size == size)
            return font;
    }
    FontGlyphs &font = mEntries.emplace_back();
    font.face = face;
    font.bold = bold;
    font.italic = italic;
    font.size = size;
    // The lock is still held, so no other thread can find the new entry before its glyphs are
    // loaded.
    font.load(findFontFile(face, bold, italic));
    return font;
}

std::vector<GlyphRecord> GlyphCache::records(const std::u16string &face, bool bold, bool italic,
                                             int32_t size, const std::u16string &text) {
    return glyphRecords(entry(face, bold, italic, size), text);
}

} // namespace kinetra
