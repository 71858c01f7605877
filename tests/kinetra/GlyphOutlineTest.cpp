// Glyph outlines and triangulation, read from a font file pinned by path.
#include "kinetra/vectorfont/GlyphCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <thread>

using namespace kinetra;

namespace {

// The shoelace formula: half the sum of a.x * b.y - b.x * a.y over the edges, where the modulo
// joins the last point to the first. The unit square (0,0), (1,0), (1,1), (0,1) sums to 0 + 1 + 1
// + 0 and gives 1; in the opposite direction it gives -1. Fewer than three points give 0.
double signedArea(const std::vector<Point2> &polygon) {
    double area = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Point2 &a = polygon[i];
        const Point2 &b = polygon[(i + 1) % polygon.size()];
        area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return area / 2;
}

// The contour as a polygon: the start of every segment.
std::vector<Point2> contourPolygon(const OutlineContour &contour) {
    std::vector<Point2> polygon;
    // edges holds index pairs, the start and end of each segment. A segment's end is the next
    // one's start, so taking the first of each pair yields each corner once: {0,1, 1,2, 2,0} gives
    // points 0, 1 and 2.
    for (size_t k = 0; k + 1 < contour.edges.size(); k += 2)
        polygon.push_back(contour.points[contour.edges[k]]);
    return polygon;
}

// Even-odd test: counts the edges crossed by a ray from the point towards greater x, an odd count
// meaning inside. In the square from (0,0) to (2,2) the ray from (1,1) crosses just the edge at x
// = 2. The first condition skips horizontal edges, so the division by b.y - a.y cannot be by zero.
// An empty polygon gives false.
bool inside(const std::vector<Point2> &polygon, double x, double y) {
    bool in = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point2 &a = polygon[i], &b = polygon[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

// Absolute values make the result independent of the direction in which contours run. The sum is
// right as long as the outer contours do not overlap and each hole lies within one of them.
double outlineArea(const GlyphOutline &glyph) {
    double area = 0;
    for (const OutlineContour &c : glyph.contours)
        area += std::fabs(signedArea(contourPolygon(c)));
    for (const OutlineContour &c : glyph.holes)
        area -= std::fabs(signedArea(contourPolygon(c)));
    return area;
}

// Each triangle counts with its absolute area, so overlapping triangles add up and show as an
// excess over the outline instead of cancelling out.
double meshArea(const GlyphMesh &mesh) {
    double area = 0;
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        area +=
            std::fabs(signedArea({mesh.points[mesh.indices[t]], mesh.points[mesh.indices[t + 1]],
                                  mesh.points[mesh.indices[t + 2]]}));
    }
    return area;
}

class GlyphOutlineTest : public ::testing::Test {
protected:
    // The font is loaded on first use and shared by the tests of this process. If loading throws,
    // the flag stays unset and the next call tries again.
    static FontGlyphs &font() {
        static FontGlyphs glyphs;
        static std::once_flag loaded;
        std::call_once(loaded, [] { glyphs.load(FontFile{KINETRA_TEST_FONT, 0, false, false}); });
        return glyphs;
    }

    // The flag lives in the glyph, so a glyph that several tests use is triangulated once. A code
    // that the font did not load makes at() throw.
    static GlyphOutline &triangulated(char16_t code) {
        GlyphOutline &glyph = font().glyphs.at(code);
        std::call_once(glyph.triangulated, [&glyph] { triangulateGlyph(glyph); });
        return glyph;
    }
};

TEST_F(GlyphOutlineTest, ReadsTheWholeCharacterSet) {
    const std::vector<char16_t> &codes = glyphCharacterSet();
    // The set removes duplicates, so this counts distinct codes; the font must then hold an entry
    // for as many.
    EXPECT_EQ(std::set<char16_t>(codes.begin(), codes.end()).size(), 199u);
    EXPECT_EQ(font().glyphs.size(), 199u);
}

TEST_F(GlyphOutlineTest, LetterOHasOneOuterContourAndOneHoleWithAnEmptyCounter) {
    const GlyphOutline &o = triangulated(u'O');
    ASSERT_EQ(o.contours.size(), 1u);
    ASSERT_EQ(o.holes.size(), 1u);
    ASSERT_FALSE(o.mesh.indices.empty());
    const std::vector<Point2> counter = contourPolygon(o.holes[0]);
    // Each triangle is judged by its centroid: one that filled the counter would have its centroid
    // inside the hole's polygon.
    for (size_t t = 0; t + 2 < o.mesh.indices.size(); t += 3) {
        double cx = 0, cy = 0;
        for (size_t k = 0; k < 3; ++k) {
            cx += o.mesh.points[o.mesh.indices[t + k]].x / 3.0;
            cy += o.mesh.points[o.mesh.indices[t + k]].y / 3.0;
        }
        EXPECT_FALSE(inside(counter, cx, cy)) << "triangle " << t / 3 << " lies in the counter";
    }
}

TEST_F(GlyphOutlineTest, TriangleAreaEqualsOutlineArea) {
    for (char16_t code : std::u16string(u"OABgi%8@&ЖщéÄß?")) {
        SCOPED_TRACE(static_cast<int>(code));
        const GlyphOutline &glyph = triangulated(code);
        const double outline = outlineArea(glyph);
        // An empty outline and an empty mesh would agree at 0, so the outline must have an area
        // before the two are compared.
        ASSERT_GT(outline, 1.0);
        EXPECT_NEAR(meshArea(glyph.mesh), outline, outline * 0.01);
    }
}

TEST_F(GlyphOutlineTest, DottedLettersKeepBothContoursOutside) {
    for (char16_t code : std::u16string(u"ij")) {
        const GlyphOutline &glyph = triangulated(code);
        EXPECT_EQ(glyph.contours.size(), 2u);
        EXPECT_TRUE(glyph.holes.empty());
    }
}

TEST_F(GlyphOutlineTest, ContoursAreClosedWithoutZeroLengthEdges) {
    for (char16_t code : std::u16string(u"OSa&")) {
        SCOPED_TRACE(static_cast<int>(code));
        for (const OutlineContour &c : font().glyphs.at(code).contours) {
            // Six indices are three segments, the fewest that can enclose an area.
            ASSERT_GE(c.edges.size(), 6u);
            ASSERT_EQ(c.edges.size() % 2, 0u);
            for (size_t k = 0; k + 1 < c.edges.size(); k += 2)
                EXPECT_FALSE(c.points[c.edges[k]] == c.points[c.edges[k + 1]]) << "edge " << k;
            for (size_t k = 1; k + 1 < c.edges.size(); k += 2)
                EXPECT_EQ(c.edges[k], c.edges[k + 1]) << "consecutive segments share a point";
            // Compared by position and not by index, since the closing point may be stored a
            // second time under its own index.
            EXPECT_TRUE(c.points[c.edges.back()] == c.points[c.edges.front()]);
        }
    }
}

TEST_F(GlyphOutlineTest, CellHeightIsSixtyPixels) {
    // Capital letters of this face stand a little below 40 pixels in a 60-pixel cell.
    const GlyphOutline &h = font().glyphs.at(u'H');
    EXPECT_NEAR(h.blackBoxHeight, 38, 1.5);
    EXPECT_GT(h.advance, 15);
    EXPECT_EQ(h.advance, std::nearbyint(h.advance));
}

TEST_F(GlyphOutlineTest, BlankHasAnAdvanceAndNoMesh) {
    // Triangulation is run on purpose: it has to accept a glyph without contours.
    GlyphOutline &blank = triangulated(u' ');
    EXPECT_GT(blank.advance, 0);
    EXPECT_TRUE(blank.contours.empty());
    EXPECT_TRUE(blank.mesh.points.empty());
}

TEST_F(GlyphOutlineTest, RecordsSkipCharactersOutsideTheSet) {
    // Ω, 中 and the carriage return are dropped, while the blank belongs to the set and stays in
    // its place.
    const std::vector<GlyphRecord> records = glyphRecords(font(), u"aΩ b中\rc");
    std::u16string codes;
    for (const GlyphRecord &r : records)
        codes += r.code;
    EXPECT_EQ(codes, u"a bc");
}

TEST(GlyphCache, SizesMakeSeparateEntriesWithEqualOutlines) {
    GlyphCache &cache = GlyphCache::instance();
    // The same face at sizes 10 and 72 must give equal meshes and advances, so a size may not leak
    // into the outline data.
    const auto small = cache.records(u"DejaVu Sans", false, false, 10, u"Ob");
    const auto large = cache.records(u"DejaVu Sans", false, false, 72, u"Ob");
    ASSERT_EQ(small.size(), 2u);
    ASSERT_EQ(large.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(small[i].mesh.points, large[i].mesh.points);
        EXPECT_EQ(small[i].advance, large[i].advance);
    }
}

TEST(GlyphCache, UnknownFaceStillGivesGlyphs) {
    const auto records =
        GlyphCache::instance().records(u"No Such Face Anywhere", true, true, 25, u"Ab");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_FALSE(records[0].mesh.indices.empty());
}

TEST(GlyphCache, TwoThreadsGetTheSameGlyphs) {
    std::vector<GlyphRecord> first, second;
    const std::u16string text = u"Wobbly @&% quartz";
    // No other test here asks for this face, so both threads may find the cache without it and
    // fill it at the same time. Each writes its own vector, which is read after the joins.
    std::thread a(
        [&] { first = GlyphCache::instance().records(u"DejaVu Serif", false, true, 9, text); });
    std::thread b(
        [&] { second = GlyphCache::instance().records(u"DejaVu Serif", false, true, 9, text); });
    a.join();
    b.join();
    ASSERT_EQ(first.size(), text.size());
    ASSERT_EQ(second.size(), text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        EXPECT_EQ(first[i].mesh.points, second[i].mesh.points);
        EXPECT_EQ(first[i].mesh.indices, second[i].mesh.indices);
    }
}

} // namespace
