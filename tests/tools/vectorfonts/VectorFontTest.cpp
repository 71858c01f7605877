/*
 * Checks vector font files by writing families to bytes and reading them back, with fonts
 * converted from DejaVu and with tiny generated families whose byte layout is simple enough to
 * damage at known offsets. Two area helpers compare a glyph's filled triangles with its outlines
 * without depending on how it was cut up. The remaining tests load fonts from a folder, look them
 * up by name and face, and check how the reader drops useless edges and triangles.
 */
#include "layers/FontContainer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "kinetra/vectorfont/GlyphOutline.h"
#include "tests/layers/LoggedWarnings.h"
#include "tests/tools/vectorfonts/TestFont.h"

namespace {

namespace fs = std::filesystem;

// Indices hold edges as pairs of start and end vertex, and the shoelace sum runs over them in
// whatever order they are stored. For the edges 0-1, 1-2, 2-0 of the triangle (0,0), (1,0), (0,1)
// the terms are 0, 1 and 0, which gives an area of 0.5.
double outlineArea(const TFontGeometry &g) {
    double twice = 0;
    for (size_t j = 1; j < g.Indices.size(); j += 2) {
        const TVector2 a = g.Vertices[g.Indices[j - 1]], b = g.Vertices[g.Indices[j]];
        twice += double(a.x) * b.y - double(b.x) * a.y;
    }
    return std::abs(twice) / 2;
}

// Takes the absolute area of each triangle, so winding does not matter. Overlapping triangles are
// counted twice, which is why a match with the outline area also shows that they do not overlap.
double triangleArea(const TFontGeometry &g) {
    double sum = 0;
    for (size_t i = 0; i + 2 < g.Indices.size(); i += 3) {
        const TVector2 a = g.Vertices[g.Indices[i]], b = g.Vertices[g.Indices[i + 1]],
                       c = g.Vertices[g.Indices[i + 2]];
        sum += std::abs((double(b.x) - a.x) * (c.y - a.y) - (double(c.x) - a.x) * (b.y - a.y)) / 2;
    }
    return sum;
}

TEST(VectorFonts, ConvertedFontReadsBackWithTheSourceGlyphs) {
    const TVectorFontFull family = ReadVectorFontFull(WriteVectorFontFull(testFamily()));
    EXPECT_EQ(family.SimpleFont.Name, "DejaVu Sans");
    EXPECT_EQ(family.BoldItalicFont.Name, "DejaVu Sans");
    EXPECT_TRUE(family.BoldItalicFont.Bold && family.BoldItalicFont.Italic);
    EXPECT_FALSE(family.SimpleFont.Bold || family.SimpleFont.Italic);

    kinetra::GlyphMap source;
    kinetra::readGlyphOutlines({.path = std::string(kDejaVuFolder) + "DejaVuSans.ttf"}, 4,
                               vectorFontCharacterSet(), source);
    const TVectorFont &face = family.SimpleFont;
    ASSERT_EQ(face.Symbols.size(), source.size());
    for (char16_t c : std::u16string(u"AaBgQ%8@ЖяΩé€")) {
        SCOPED_TRACE(static_cast<int>(c));
        const TSymbol *symbol = face.FindSymbol(c);
        ASSERT_NE(symbol, nullptr);
        // The reference is not const because triangulateGlyph works on the glyph in place; its
        // contours and holes are counted only after that.
        kinetra::GlyphOutline &glyph = source.at(c);
        kinetra::triangulateGlyph(glyph);
        EXPECT_EQ(symbol->Metrics.gmCellIncX, static_cast<int16_t>(glyph.advance));
        EXPECT_EQ(symbol->PlusPolygons.size(), glyph.contours.size());
        EXPECT_EQ(symbol->MinusPolygons.size(), glyph.holes.size());
        double outline = 0;
        for (const TFontGeometry &g : symbol->PlusPolygons)
            outline += outlineArea(g);
        // Holes are subtracted from the outer contours, so a letter such as B is compared by its
        // inked area only.
        for (const TFontGeometry &g : symbol->MinusPolygons)
            outline -= outlineArea(g);
        // The tolerance below is one percent of this area, so a glyph with no outline would
        // compare zero with zero and pass unnoticed.
        ASSERT_GT(outline, 0);
        EXPECT_NEAR(triangleArea(symbol->Triangles), outline, outline * 0.01);
    }
    TSymbol space;
    ASSERT_TRUE(face.GetSymbol(' ', space));
    // A space has to move the pen although there is nothing to fill.
    EXPECT_GT(space.Metrics.gmCellIncX, 0);
    EXPECT_TRUE(space.Triangles.Indices.empty());
    EXPECT_FALSE(face.GetSymbol(0x4E00, space)); // a character outside the set
}

// A small valid family: each face of `symbols` symbols with one triangle and one outline.
TVectorFontFull tinyFamily(int symbols = 401) {
    TVectorFontFull family;
    for (TVectorFont *face :
         {&family.SimpleFont, &family.BoldFont, &family.ItalicFont, &family.BoldItalicFont}) {
        face->Name = "Tiny";
        for (int i = 0; i < symbols; ++i) {
            THashItem item;
            // IDs run without gaps from 32, so the default 401 symbols cover 32 to 432.
            item.ID = static_cast<uint32_t>(32 + i);
            item.Symbol.Metrics.gmCellIncX = 10;
            item.Symbol.Triangles.Vertices = {{0, 0}, {1, 0}, {0, 1}};
            item.Symbol.Triangles.Indices = {0, 1, 2};
            // The outline starts as a copy of the triangle to share its vertices; its indices are
            // then replaced by edge pairs, as outlines store edges and not triangles.
            item.Symbol.PlusPolygons.push_back(item.Symbol.Triangles);
            item.Symbol.PlusPolygons.back().Indices = {0, 1, 1, 2, 2, 0};
            face->Symbols.push_back(item);
        }
    }
    return family;
}

TEST(VectorFonts, DamagedFilesEndWithAnError) {
    const std::string good = WriteVectorFontFull(tinyFamily());
    ASSERT_NO_THROW(ReadVectorFontFull(good));
    // Offset of the symbol count of the first face: 4 + 8 + 2 + 8 = 22. The name takes two bytes
    // for each of its four characters, so another name in tinyFamily would move every offset used
    // here.
    const size_t symbolCountAt = 4 + 2 * 4 + 2 + 8; // name length, "Tiny", flags, sizes
    auto withInt = [&](size_t at, int32_t value) {
        std::string bytes = good;
        // Offsets such as 22 are not aligned for an int32_t, so the value is copied in bytewise.
        // The edit is made on a copy and good stays intact for the next row.
        std::memcpy(bytes.data() + at, &value, 4);
        return bytes;
    };
    // Comes to 22 + 4 + 4 + 20 + 4 = 54, the place of the vertex count of the first outline.
    const size_t firstGeometry = symbolCountAt + 4 + 4 + 20 + 4; // count, ID, metrics, PlusCount
    struct Row {
        const char *what;
        std::string bytes;
    };
    std::vector<Row> rows = {
        {"empty", ""},
        {"cut in the name", good.substr(0, 6)},
        {"cut in a symbol", good.substr(0, symbolCountAt + 30)},
        {"cut before the last face ends", good.substr(0, good.size() - 1)},
        {"400 symbols", withInt(symbolCountAt, 400)},
        {"1000 symbols", withInt(symbolCountAt, 1000)},
        {"negative name length", withInt(0, -5)},
        {"huge name length", withInt(0, 0x7FFFFFFF)},
        {"huge vertex count", withInt(firstGeometry, 0x7FFFFFFF)},
        {"negative outline count", withInt(symbolCountAt + 4 + 4 + 20, -1)},
    };
    // Every byte flipped in turn over the first symbol: an error or a family, never a crash.
    for (size_t at = 0; at < firstGeometry + 40; ++at) {
        std::string bytes = good;
        // Inverts all eight bits. With firstGeometry at 54 the loop adds 94 rows, one for each
        // offset from 0 to 93.
        bytes[at] = static_cast<char>(~bytes[at]);
        rows.push_back({"flipped byte", bytes});
    }
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        // Some flips only change a value such as a metric and still give a readable family, so
        // both outcomes pass. An exception of another type is not caught here and fails the test.
        if (std::string(r.what) == "flipped byte") {
            try {
                ReadVectorFontFull(r.bytes);
            } catch (const std::runtime_error &) {
            }
            continue;
        }
        EXPECT_THROW(ReadVectorFontFull(r.bytes), std::runtime_error);
    }
    // A real family of 999 symbols must load, next to the refused count of 1000 above.
    EXPECT_NO_THROW(ReadVectorFontFull(WriteVectorFontFull(tinyFamily(999))));
}

class FontFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The line number of the running test makes the folder name, so tests of this fixture do
        // not share a folder.
        folder = fs::temp_directory_path() /
                 ("vector-fonts-" +
                  std::to_string(::testing::UnitTest::GetInstance()->current_test_info()->line()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        std::error_code ignored;
        // The overload with an error code does not throw, so a failed clean-up cannot fail the
        // test.
        fs::remove_all(folder, ignored);
    }
    void write(const std::string &name, const std::string &bytes) {
        // The temporary stream is destroyed at the end of the statement, which closes the file
        // before a test loads it.
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    static std::string named(const std::string &name, int symbols = 401) {
        TVectorFontFull family = tinyFamily(symbols);
        for (TVectorFont *face :
             {&family.SimpleFont, &family.BoldFont, &family.ItalicFont, &family.BoldItalicFont})
            face->Name = name;
        return WriteVectorFontFull(family);
    }
    fs::path folder;
};

TEST_F(FontFolder, LoadsFontsInNameOrderAndSkipsBadOnesWithALogEntry) {
    // The files are written out of name order and with mixed case, so the expected order can only
    // come from a sort that ignores case. A.BVF also shows that the extension may be in capitals.
    write("b.bvf", named("Bravo"));
    write("A.BVF", named("Alpha"));
    write("c.bvf", named("Broken").substr(0, 100));
    write("d.txt", named("NotAFont"));
    // A folder with a font's extension is passed over like d.txt, without a log entry.
    fs::create_directories(folder / "e.bvf");
    TVectorFontFull badBold = tinyFamily();
    badBold.BoldFont.Symbols.resize(10); // a refused bold face refuses the file
    write("f.bvf", WriteVectorFontFull(badBold));
    LoggedWarnings warnings;
    TFontContainer fonts;
    fonts.LoadFonts(folder.string() + "/");
    // The old entry must be gone afterwards: GetFontNames replaces the list instead of adding to
    // it.
    std::vector<std::string> names{"stale"};
    fonts.GetFontNames(&names);
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Bravo"}));
    // One entry each for the cut c.bvf and for f.bvf with its short bold face.
    EXPECT_EQ(warnings.entries().size(), 2u);
    // A null list has to be accepted as well.
    fonts.GetFontNames(nullptr);
}

TEST(VectorFonts, NamesResolveWithoutCaseAndFacesOnlyExactly) {
    TFontContainer fonts;
    std::string name = "Anything";
    fonts.FindFontName(name);
    EXPECT_EQ(name, ""); // no fonts at all
    for (const char *family : {"Sans", "Betina Script"}) {
        fonts.Fonts.push_back(tinyFamily());
        for (TVectorFont *face :
             {&fonts.Fonts.back().SimpleFont, &fonts.Fonts.back().BoldFont,
              &fonts.Fonts.back().ItalicFont, &fonts.Fonts.back().BoldItalicFont})
            face->Name = family;
    }
    // The size marks this one face, so the last check can tell that the bold face of the second
    // family was returned.
    fonts.Fonts.back().BoldFont.FontSize = 7;
    // BetinaScriptC lacks the space of the stored name and has a C too many, yet still finds it. A
    // name that matches nothing falls back to the first family, Sans.
    const std::pair<const char *, const char *> resolved[] = {
        {"SANS", "Sans"}, {"BetinaScriptC", "Betina Script"}, {"Nothing", "Sans"}};
    for (auto [given, stored] : resolved) {
        std::string n = given;
        fonts.FindFontName(n);
        EXPECT_EQ(n, stored) << given;
    }
    TVectorFont face;
    fonts.GetFont("betina script", true, false, face);
    EXPECT_TRUE(face.Name.empty()); // case matters here
    fonts.GetFont("Betina Script", true, false, face);
    EXPECT_EQ(face.FontSize, 7u);
}

TEST(VectorFonts, TrailingEmptyEdgesAreDropped) {
    TVectorFontFull family = tinyFamily();
    family.SimpleFont.Symbols[0].Symbol.PlusPolygons[0].Indices = {0, 1, 1, 2, 5, 5, 7, 7};
    // Eight vertices make 5 and 7 valid indices, so the edges 5-5 and 7-7 are dropped for having
    // no length and not for being out of range.
    family.SimpleFont.Symbols[0].Symbol.PlusPolygons[0].Vertices.resize(8);
    const TVectorFontFull read = ReadVectorFontFull(WriteVectorFontFull(family));
    EXPECT_EQ(read.SimpleFont.Symbols[0].Symbol.PlusPolygons[0].Indices,
              (std::vector<uint16_t>{0, 1, 1, 2}));
}

// A damaged glyph that names a vertex it does not have loses that triangle only: the triangles
// after it keep their own corners.
TEST(VectorFonts, TrianglesWithAStrayIndexAreDroppedWhole) {
    struct Row {
        const char *what;
        std::vector<uint16_t> stored, read;
    };
    // The glyph has three vertices, so 9 is out of range. Dropping only that index from
    // 0,9,2,1,2,0 would leave 0,2,1,2,0 and shift the corners of what follows; dropping the whole
    // triple leaves 1,2,0. Two indices left over at the end make no triangle and go too.
    const Row rows[] = {
        {"whole", {0, 1, 2, 1, 2, 0}, {0, 1, 2, 1, 2, 0}},
        {"stray in the first", {0, 9, 2, 1, 2, 0}, {1, 2, 0}},
        {"stray in the middle", {0, 1, 2, 2, 9, 0, 1, 2, 0}, {0, 1, 2, 1, 2, 0}},
        {"cut-off last", {0, 1, 2, 1, 2}, {0, 1, 2}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        TVectorFontFull family = tinyFamily();
        family.SimpleFont.Symbols.front().Symbol.Triangles.Indices = row.stored;
        const TVectorFontFull read = ReadVectorFontFull(WriteVectorFontFull(family));
        EXPECT_EQ(read.SimpleFont.Symbols.front().Symbol.Triangles.Indices, row.read);
    }
}

} // namespace
