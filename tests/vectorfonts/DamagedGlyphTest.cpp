// A damaged vector font whose glyph names a vertex it does not have loses that triangle only:
// the triangles after it keep their own corners.

#include "layers/FontContainer.h"

#include <gtest/gtest.h>

namespace {

// Gives the same triangles to all symbols of all four faces and leaves the outlines empty, so the
// triangles are the only geometry in the file.
TVectorFontFull familyWithGlyph(const TFontGeometry &triangles) {
    TVectorFontFull family;
    for (TVectorFont *face :
         {&family.SimpleFont, &family.BoldFont, &family.ItalicFont, &family.BoldItalicFont}) {
        face->Name = "Tiny";
        // Fills each face just up to the reader's minimum, since a face that is refused would hide
        // the result for the glyph.
        for (int i = 0; i < MinVectorFontSymbols; ++i) {
            THashItem item;
            item.ID = static_cast<uint32_t>(32 + i);
            item.Symbol.Metrics.gmCellIncX = 10;
            item.Symbol.Triangles = triangles;
            face->Symbols.push_back(item);
        }
    }
    return family;
}

TEST(DamagedGlyph, TrianglesWithAStrayIndexAreDroppedWhole) {
    struct Row {
        const char *what;
        std::vector<uint16_t> stored, read;
    };
    // With four vertices, 3 is a valid index and 9 is not. In the middle row the triple 3,9,0 goes
    // as a whole, and 1,2,3 after it stays as it was.
    const Row rows[] = {
        {"whole", {0, 1, 2, 1, 2, 3}, {0, 1, 2, 1, 2, 3}},
        {"stray in the first", {0, 9, 2, 1, 2, 3}, {1, 2, 3}},
        {"stray in the middle", {0, 1, 2, 3, 9, 0, 1, 2, 3}, {0, 1, 2, 1, 2, 3}},
        {"cut-off last", {0, 1, 2, 1, 2}, {0, 1, 2}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        TFontGeometry glyph;
        glyph.Vertices = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        glyph.Indices = row.stored;
        const TVectorFontFull read =
            ReadVectorFontFull(WriteVectorFontFull(familyWithGlyph(glyph)));
        // Calling front() on an empty vector is undefined, so the test stops here if no symbols
        // came back.
        ASSERT_FALSE(read.SimpleFont.Symbols.empty());
        EXPECT_EQ(read.SimpleFont.Symbols.front().Symbol.Triangles.Indices, row.read);
    }
}

} // namespace
