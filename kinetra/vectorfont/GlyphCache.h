#pragma once
// The process-wide cache of glyph outlines: one entry per font description, each glyph
// triangulated at its first use. Safe to call from several threads.

#include "kinetra/vectorfont/GlyphOutline.h"

#include <list>

namespace kinetra {

struct FontGlyphs {
    std::u16string face = u"Times New Roman";
    bool bold = true;
    bool italic = false;
    // A key only: every font is read with a cell height of 60 pixels.
    int32_t size = 100;
    int curveSteps = 4;
    GlyphMap glyphs;

    // Reads the outlines of the character set from a font file.
    void load(const FontFile &file);
};

// One record per character of text that has a glyph, in text order.
std::vector<GlyphRecord> glyphRecords(FontGlyphs &font, const std::u16string &text);

class GlyphCache {
public:
    static GlyphCache &instance();

    std::vector<GlyphRecord> records(const std::u16string &face, bool bold, bool italic,
                                     int32_t size, const std::u16string &text);

private:
    FontGlyphs &entry(const std::u16string &face, bool bold, bool italic, int32_t size);

    std::mutex mLock;
    // A list keeps every entry at its place while others are appended.
    std::list<FontGlyphs> mEntries;
};

} // namespace kinetra
