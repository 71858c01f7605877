/*
 * Checks the meshes behind the transition effects against positions, alphas, texture coordinates
 * and index counts worked out by hand. The usual path is createGeometry, which lays out a mesh for
 * a box, then updateGeometry, which moves or fades it for a time from 0 to 1, with the result read
 * through geometry(). The y axis runs downwards, so (-8, -4.5) is the top-left corner, and the eye
 * lies towards smaller z. Orders and speeds are drawn from the generator that RandSeed sets, so
 * tests that compare such draws must seed it first. The roll and the explosion are also tested one
 * particle at a time.
 */
#include "engine/base/Numbers.h"
#include "engine/transitions/GeometryAnimation.h"
#include "engine/transitions/GeometryAnimationRulon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// A 16 x 9 box centred on the origin, as the screen area of a 16:9 view.
TAABB2 box169() {
    TAABB2 b;
    b.expandBy(-8.0f, -4.5f);
    b.expandBy(8.0f, 4.5f);
    return b;
}

// Both points have y = 1, which gives a box with width but no height.
TAABB2 flatBox() {
    TAABB2 b;
    b.expandBy(-8.0f, 1.0f);
    b.expandBy(8.0f, 1.0f);
    return b;
}

// Compares floats exactly, so it suits only alphas that are set outright, such as 0 and 1, not
// ones that were computed.
int countAlpha(const TGeometry &g, float alpha) {
    return static_cast<int>(
        std::count_if(g.vertices.begin(), g.vertices.end(),
                      [alpha](const TCustomVertex &v) { return v.color.w == alpha; }));
}

// Expected values are doubles while the mesh stores floats, hence the tolerance.
void expectXY(const TCustomVertex &v, double x, double y, const char *what) {
    EXPECT_NEAR(v.position.x, x, 1e-4) << what;
    EXPECT_NEAR(v.position.y, y, 1e-4) << what;
}

TEST(TransitionLines, WipeFromEachCornerKeepsThePictureUpright) {
    const struct {
        std::unique_ptr<TGeometryAnimationLine> line;
        float cornerX, cornerY; // where the wipe starts
    } cases[] = {{std::make_unique<TGeometryAnimationLine>(), -8, -4.5f},
                 {std::make_unique<TGeometryAnimationLine2>(), 8, -4.5f},
                 {std::make_unique<TGeometryAnimationLine3>(), 8, 4.5f},
                 {std::make_unique<TGeometryAnimationLine4>(), -8, 4.5f}};
    const TAABB2 box = box169();
    for (const auto &c : cases) {
        auto &line = *c.line;
        // The picture fills 0.5 x 0.25 of its texture. Two different numbers show up any mix-up of
        // the axes.
        line.createGeometry(box, 0.5, 0.25, 1, 1);
        ASSERT_EQ(line.geometry().vertices.size(), 8u);
        ASSERT_EQ(line.geometry().indices.size(), 30u);
        // At time 0 the leading edge sits on the start corner: nothing shows.
        line.updateGeometry(0, 0, box, 0.5, 0.25);
        // This refers to the mesh itself and is no copy, so the checks after the second update see
        // the new state.
        const auto &v = line.geometry().vertices;
        expectXY(v[6], c.cornerX, c.cornerY, "leading edge at start");
        expectXY(v[7], c.cornerX, c.cornerY, "leading edge at start");
        EXPECT_EQ(v[1].color.w, 0);
        EXPECT_EQ(v[3].color.w, 0);
        // At time 1 both side corners are opaque and the trailing edge reached the far corner.
        line.updateGeometry(0, 1, box, 0.5, 0.25);
        EXPECT_EQ(v[1].color.w, 1);
        EXPECT_EQ(v[3].color.w, 1);
        // The box is centred on the origin, so negating the start corner gives the one opposite.
        expectXY(v[4], -c.cornerX, -c.cornerY, "trailing edge at end");
        expectXY(v[5], -c.cornerX, -c.cornerY, "trailing edge at end");
        // Whatever the corner, the top-left of the box maps to the top-left of the picture.
        for (const auto &vertex : v)
            if (vertex.position.x == -8 && vertex.position.y == -4.5f) {
                EXPECT_FLOAT_EQ(vertex.texCoord.x, 0);
                // The picture lies upside down in its texture: its top row is at the largest v,
                // here 0.25, and not at 0.
                EXPECT_FLOAT_EQ(vertex.texCoord.y, 0.25f);
            }
    }
}

TEST(TransitionLines, DoubleLineHalvesOverlapAtTheEnd) {
    TGeometryAnimationDoubleLine line;
    const TAABB2 box = box169();
    line.createGeometry(box, 1, 1, 1, 1);
    EXPECT_TRUE(line.wasCreated());
    EXPECT_TRUE(line.geometry().vertices.empty()); // the parts own the meshes
    line.updateGeometry(0, 1, box, 1, 1);
    // Each part runs to time 0.6: its trailing edge b = 1.1 * 0.6 - 0.1 = 0.56 lies past the
    // middle, so the side corners are opaque and the two halves overlap.
    for (auto *part : {line.mLine1.get(), line.mLine2.get()}) {
        const auto &v = part->geometry().vertices;
        EXPECT_EQ(v[1].color.w, 1);
        EXPECT_EQ(v[3].color.w, 1);
    }
    // The leading edge is at 1.1 * 0.6 = 0.66, which is 0.16 past the middle. There its end moves
    // along the side at double rate: 0.16 * 2 * 16 = 5.12, so x is -2.88. The second part mirrors
    // this from the opposite corner.
    expectXY(line.mLine1->geometry().vertices[7], -8 + 0.16 * 2 * 16, 4.5, "first part");
    expectXY(line.mLine2->geometry().vertices[7], 8 - 0.16 * 2 * 16, -4.5, "second part");
}

TEST(TransitionCircle, OpensToTheFarthestCornerAndClosesToASoftDot) {
    const TAABB2 box = box169();
    // Half the box's diagonal, about 9.18. The soft edge is 0.4 wide, so the fully opened circle
    // has its inner ring at about 8.78.
    const double R = std::hypot(8.0, 4.5);
    const int N = 100;
    const struct {
        bool opening;
        double time, inner, outer;
    } cases[] = {{true, 1, R - 0.4, R},
                 {true, 0.01, 0, 0.01 * R}, // still inside the band: no opaque disc yet
                 {false, 0, R, R + 0.4},
                 {false, 1, 0, 0.4}};
    for (const auto &c : cases) {
        TGeometryAnimationCircle circle;
        // The direction is set before the mesh is built and updated: true opens the circle, false
        // closes it.
        circle.mDirection = c.opening;
        circle.createGeometry(box, 1, 1, 1, 1);
        // One centre vertex and two rings of 100. For each step round the circle there is one
        // triangle in the disc and two in the soft band, which makes nine indices.
        ASSERT_EQ(circle.geometry().vertices.size(), size_t(2 * N + 1));
        ASSERT_EQ(circle.geometry().indices.size(), size_t(9 * N));
        circle.updateGeometry(0, c.time, box, 1, 1);
        const auto &v = circle.geometry().vertices;
        // Vertex 0 is the centre, so the inner ring is 1 to N and the outer one N + 1 to 2N. The
        // alpha falls from 1 to 0 between them.
        for (int k : {1, 26, 50}) {
            EXPECT_NEAR(std::hypot(v[k].position.x, v[k].position.y), c.inner, 1e-3) << k;
            EXPECT_NEAR(std::hypot(v[N + k].position.x, v[N + k].position.y), c.outer, 1e-3) << k;
            EXPECT_EQ(v[k].color.w, 1);
            EXPECT_EQ(v[N + k].color.w, 0);
        }
    }
}

// One mosaic and the numbers expected of it; the mosaic is owned here, so its mesh can still be
// read after the loop.
struct MosaicCase {
    const char *name;
    std::unique_ptr<TGeometryAnimationMozaik> mosaic;
    int cells, vertsPerCell, indicesPerCell;
    double cellW, cellH;
};

TEST(TransitionMosaic, CellCountsAndShapes) {
    // Cells of 2 units across a 16 x 9 box: 8 across and 4 down, 2 x 2.25; diamonds and hexagons
    // keep square cells of the larger side and overhang the box.
    MosaicCase cases[] = {
        {"box", std::make_unique<TGeometryAnimationMozaikBox>(), 32, 4, 6, 2, 2.25},
        {"romb", std::make_unique<TGeometryAnimationMozaikRomb>(), 23 * 25, 4, 6, 2.25, 2.25},
        {"angle", std::make_unique<TGeometryAnimationMozaikAngle>(), 17 * 9, 8, 18, 2.25, 2.25},
    };
    const TAABB2 box = box169();
    for (auto &c : cases) {
        // The parameter is a percentage of the box's width: 12.5 % of 16 is 2. Four whole rows fit
        // into the height of 9, so boxes are stretched to 2.25. Diamonds of 2.25 fit 7 and 4
        // times; the counts are 2 * 7 + 9 = 23 and 4 * 4 + 9 = 25.
        c.mosaic->mParam[0] = 12.5;
        c.mosaic->createGeometry(box, 1, 1, 1, 1);
        const auto &g = c.mosaic->geometry();
        EXPECT_EQ(c.mosaic->cellCount(), c.cells) << c.name;
        EXPECT_EQ(g.vertices.size(), size_t(c.cells * c.vertsPerCell)) << c.name;
        EXPECT_EQ(g.indices.size(), size_t(c.cells * c.indicesPerCell)) << c.name;
        EXPECT_DOUBLE_EQ(c.mosaic->mWidthX, c.cellW) << c.name;
        EXPECT_DOUBLE_EQ(c.mosaic->mWidthY, c.cellH) << c.name;
        // A new mosaic is completely hidden; it takes updateGeometry to show cells.
        EXPECT_EQ(countAlpha(g, 0), static_cast<int>(g.vertices.size())) << c.name;
    }
    // Box cell (1, 0) and the second diamond row's first cell, shifted half a cell.
    const auto &boxVerts = cases[0].mosaic->geometry().vertices;
    // Vertices 4 and 6 are the top-left and bottom-right corners of the second cell, which starts
    // one width of 2 to the right of -8.
    expectXY(boxVerts[4], -6, -4.5, "box cell 1");
    expectXY(boxVerts[6], -4, -2.25, "box cell 1");
    const auto &romb = cases[1].mosaic->geometry().vertices;
    // A row holds 23 diamonds of four vertices, so this is the first vertex of row two. Half a
    // cell is 1.125, which puts the top at (-6.875, -4.5).
    expectXY(romb[23 * 4 + 0], -8 + 1.125, -4.5 + 1.125 - 1.125, "diamond top");
    expectXY(romb[23 * 4 + 1], -8 + 1.125 + 1.125, -4.5 + 1.125, "diamond right");
}

TEST(TransitionMosaic, RevealFollowsTimeForwardsAndBackwards) {
    TAABB2 box;
    box.expandBy(0.0f, 0.0f);
    box.expandBy(10.0f, 10.0f);
    TGeometryAnimationMozaikBox mosaic; // 10 x 10 cells
    mosaic.createGeometry(box, 1, 1, 1, 1);
    ASSERT_EQ(mosaic.cellCount(), 100);
    // Seeded before the updates because the return to time 0 draws a new order.
    RandSeed(42);
    auto shown = [&] { return countAlpha(mosaic.geometry(), 1) / 4; };
    // mOrder holds a rank for each cell, and a cell is visible exactly when its rank is below the
    // number shown. The first of its four vertices stands for the whole cell.
    auto shownRanks = [&](int upTo) {
        for (int cell = 0; cell < 100; ++cell) {
            bool visible = mosaic.geometry().vertices[cell * 4].color.w == 1;
            EXPECT_EQ(visible, mosaic.mOrder[cell] < upTo) << "cell " << cell;
        }
    };
    // 0.15 of 100 cells: the ranks 0 to 14 appear.
    mosaic.updateGeometry(0, 0.15, box, 1, 1);
    EXPECT_EQ(shown(), 15);
    shownRanks(15);
    // Forward to 30 cells and back. Going back hides a cell only when its rank / 100 is greater
    // than the time, so the same time can show one cell more than it did on the way forward.
    mosaic.updateGeometry(0, 0.3, box, 1, 1);
    mosaic.updateGeometry(0, 0.15, box, 1, 1);
    EXPECT_EQ(shown(), 16); // rank 15 stays until 15/100 > time
    shownRanks(16);
    mosaic.updateGeometry(0, 0.5, box, 1, 1);
    const int atHalf = shown();
    mosaic.updateGeometry(0, 1.0, box, 1, 1);
    EXPECT_EQ(shown(), atHalf); // time 1 reveals nothing more in that call
    // Back to 0 deals a new order and hides everything.
    std::vector<int> before = mosaic.mOrder;
    mosaic.updateGeometry(0, 0, box, 1, 1);
    EXPECT_EQ(shown(), 0);
    EXPECT_NE(mosaic.mOrder, before);
    // Sorting must give 0 to 99 without gaps: the new order still holds every rank exactly once.
    std::vector<int> sorted = mosaic.mOrder;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(sorted[i], i);
}

TEST(TransitionMosaic, BoxHeightNotAWholeNumberOfCells) {
    TAABB2 box;
    box.expandBy(0.0f, 0.0f);
    box.expandBy(10.0f, 5.5f);
    TGeometryAnimationMozaikBox mosaic;
    mosaic.createGeometry(box, 1, 1, 1, 1);
    EXPECT_EQ(mosaic.mNumPointsFigureX, 10);
    EXPECT_EQ(mosaic.mNumPointsFigureY, 5);
    // A cell is 10 % of 10 = 1 wide. Five whole rows fit into 5.5, and 5.5 / 5 = 1.1.
    EXPECT_DOUBLE_EQ(mosaic.mWidthY, 1.1); // stretched to fill the height
    // The last vertex of a cell is its bottom-left corner, so x is 9, where the last column
    // begins, and not 10.
    expectXY(mosaic.geometry().vertices.back(), 9, 5.5, "last cell");
}

TEST(TransitionBlinds, SlatsTurnEdgeOnAndDarken) {
    const TAABB2 box = box169();
    TGeometryAnimationJaluzeVert vert;
    TGeometryAnimationJaluzeHor hor;
    for (TGeometryAnimationJaluze *blinds : {static_cast<TGeometryAnimationJaluze *>(&vert),
                                             static_cast<TGeometryAnimationJaluze *>(&hor)}) {
        blinds->createGeometry(box, 1, 1, 1, 1);
        // Twenty slats, each a quad with four vertices and six indices.
        ASSERT_EQ(blinds->geometry().vertices.size(), 80u);
        ASSERT_EQ(blinds->geometry().indices.size(), 120u);
        blinds->updateGeometry(0, 0.5, box, 1, 1);
        const bool vertical = blinds == &vert;
        // The "vert" blinds stack their slats along y and the "hor" ones along x, so the slat
        // width comes from the height of 9 in the first case and the width of 16 in the second.
        const double width = vertical ? 9.0 / 20 : 16.0 / 20;
        const auto &v = blinds->geometry().vertices;
        // Slat 3's first vertex: on the middle line, half a slat towards the eye.
        const auto &first = v[12];
        // Slat 3 has its middle 3.5 widths from the start: -4.5 + 3.5 * 0.45 = -2.925 or -8 + 3.5
        // * 0.8 = -5.2. At half time the slat stands edge-on, so its vertices keep this coordinate
        // and differ in z.
        double middle = (vertical ? -4.5 : -8) + 3.5 * width;
        EXPECT_NEAR(vertical ? first.position.y : first.position.x, middle, 1e-5);
        EXPECT_NEAR(first.position.z, -5 - width / 2, 1e-5);
        EXPECT_FLOAT_EQ(first.color.x, 0.25f);
        EXPECT_EQ(first.color.w, 1);
    }
}

TEST(TransitionQuads, MaskAlphaRunsDownAndUpAgain) {
    const TAABB2 box = box169();
    TGeometryAnimationGradient gradient;
    // The first pair of numbers is the picture's share of its texture, the second pair the mask's.
    // Unequal values keep the two sets of coordinates apart.
    gradient.createGeometry(box, 0.5, 0.5, 0.75, 0.25);
    const auto &v = gradient.geometry().vertices;
    ASSERT_EQ(v.size(), 4u);
    // Mask coordinates are not flipped: the box's top-left is the mask's first row.
    EXPECT_FLOAT_EQ(v[0].texCoord2.x, 0);
    EXPECT_FLOAT_EQ(v[0].texCoord2.y, 0);
    EXPECT_FLOAT_EQ(v[2].texCoord2.x, 0.75f);
    EXPECT_FLOAT_EQ(v[2].texCoord2.y, 0.25f);
    EXPECT_FLOAT_EQ(v[0].texCoord.y, 0.5f);
    // The expected alpha is |1 - 2 * time|: 0.25 gives 0.5, and the middle gives 0.
    for (auto [time, alpha] : {std::pair{0.0, 1.0}, {0.25, 0.5}, {0.5, 0.0}, {1.0, 1.0}}) {
        gradient.updateGeometry(0, time, box, 0.5, 0.5);
        EXPECT_FLOAT_EQ(v[3].color.w, static_cast<float>(alpha)) << time;
    }
}

TEST(TransitionQuads, AlphaQuadReachesPastTheView) {
    const TAABB2 box = box169();
    TGeometryAnimationAlpha alpha;
    // Set before createGeometry, which uses it to work out how far the quad reaches sideways.
    alpha.mAspect = 16.0 / 9;
    alpha.createGeometry(box, 1, 1, 0.5, 0.5);
    const auto &v = alpha.geometry().vertices;
    // The overhang is 5 * tan(25 degrees), about 2.33 in height and, times 16 / 9, about 4.14 in
    // width. The top-left corner therefore lies near (-12.14, -6.83).
    const double e = 5 * std::tan(25 * std::acos(-1.0) / 180);
    expectXY(v[0], -8 - e * 16 / 9, -4.5 - e, "top-left");
    expectXY(v[2], 8 + e * 16 / 9, 4.5 + e, "bottom-right");
    EXPECT_EQ(v[0].position.z, 0);
    EXPECT_FLOAT_EQ(v[2].texCoord2.x, 0.5f);
}

TEST(TransitionDegenerate, EmptyBoxesAndParametersBuildNothing) {
    TAABB2 empty;
    // The order matters: the second half of the test picks effects by their index in this list.
    std::vector<std::unique_ptr<TGeometryAnimation>> effects;
    effects.push_back(std::make_unique<TGeometryAnimationLine>());
    effects.push_back(std::make_unique<TGeometryAnimationCircle>());
    effects.push_back(std::make_unique<TGeometryAnimationMozaikBox>());
    effects.push_back(std::make_unique<TGeometryAnimationMozaikAngle>());
    effects.push_back(std::make_unique<TGeometryAnimationJaluzeVert>());
    effects.push_back(std::make_unique<TGeometryAnimationGradient>());
    effects.push_back(std::make_unique<TGeometryAnimationBlur>());
    effects.push_back(std::make_unique<TGeometryAnimationAlpha>());
    effects.push_back(std::make_unique<TGeometryAnimationRulon>());
    effects.push_back(std::make_unique<TGeometryAnimationExplosion>());
    for (const TAABB2 &box : {empty, flatBox()})
        for (auto &effect : effects) {
            effect->createGeometry(box, 1, 1, 1, 1);
            effect->updateGeometry(0, 0.5, box, 1, 1);
            // An effect counts as created even when it built nothing, and updateGeometry must cope
            // with the empty mesh.
            EXPECT_TRUE(effect->wasCreated());
            EXPECT_TRUE(effect->geometry().indices.empty());
        }
    // A cell size or slat count of 0 on a good box.
    const TAABB2 box = box169();
    // These are the box mosaic, the angle mosaic, the vertical blinds and the explosion. A
    // parameter of 0 would otherwise lead to a division by zero or an endless number of cells.
    for (int i : {2, 3, 4, 9}) {
        effects[i]->mParam[0] = 0;
        effects[i]->createGeometry(box, 1, 1, 1, 1);
        effects[i]->updateGeometry(0, 0.5, box, 1, 1);
        EXPECT_TRUE(effects[i]->geometry().indices.empty()) << i;
    }
}

TEST(TransitionRoll, StripAcrossTheBoxWithExactEnds) {
    const TAABB2 box = box169();
    TGeometryAnimationRulon roll; // kind 0: left to right along the middle line
    roll.createGeometry(box, 1, 1, 1, 1);
    const auto &g = roll.geometry();
    // A thousand steps along the axis with one vertex on either side, and 999 quads of six indices
    // between them.
    ASSERT_EQ(g.vertices.size(), 2000u);
    ASSERT_EQ(g.indices.size(), 5994u);
    expectXY(g.vertices[0], -8, 4.5, "first step, first ray");
    expectXY(g.vertices[1], -8, -4.5, "first step, second ray");
    expectXY(g.vertices[1998], 8, 4.5, "last step");
    expectXY(g.vertices[1999], 8, -4.5, "last step");
    // The first triangles close the far end of the strip.
    const int first[] = {1996, 1997, 1999, 1999, 1998, 1996};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(g.indices[i], first[i]);
    EXPECT_FLOAT_EQ(roll.mDirAngle, 0);
    EXPECT_FLOAT_EQ(roll.mParticles[1998].mBeginTime, 1);
}

TEST(TransitionRoll, AxesOfTheEightKindsAndUnknownKinds) {
    const TAABB2 box = box169();
    const struct {
        double kind;
        TVector2 start, end;
    } cases[] = {{0, {-8, 0}, {8, 0}},       {1, {-8, -4.5}, {8, 4.5}}, {2, {0, -4.5}, {0, 4.5}},
                 {3, {8, -4.5}, {-8, 4.5}},  {4, {8, 0}, {-8, 0}},      {5, {8, 4.5}, {-8, -4.5}},
                 {6, {0, 4.5}, {0, -4.5}},   {7, {-8, 4.5}, {8, -4.5}}, {8, {-8, 4.5}, {8, -4.5}},
                 {2.5, {-8, 4.5}, {8, -4.5}}}; // unknown: kept
    // One object runs through the kinds in this order. The last two rows are unknown kinds and
    // must keep the axis that kind 7 left behind, so kind 7 has to come directly before them.
    TGeometryAnimationRulon roll;
    roll.mParam[2] = 20;
    for (const auto &c : cases) {
        roll.mParam[0] = c.kind;
        roll.createGeometry(box, 1, 1, 1, 1);
        EXPECT_FLOAT_EQ(roll.mStartRulon.x, c.start.x) << c.kind;
        EXPECT_FLOAT_EQ(roll.mStartRulon.y, c.start.y) << c.kind;
        EXPECT_FLOAT_EQ(roll.mEndRulon.x, c.end.x) << c.kind;
        EXPECT_FLOAT_EQ(roll.mEndRulon.y, c.end.y) << c.kind;
        // Twenty steps with two vertices each.
        EXPECT_EQ(roll.geometry().vertices.size(), 40u) << c.kind;
    }
}

TEST(TransitionRoll, VertexIsFlatThenRolledThenFlatFurtherOn) {
    // Vertex 0, which starts to move at 0.25 and finishes its turn at 0.5.
    TRulonParticle particle{0, 0.25f, 0.5f};
    TCustomVertex flat{};
    flat.position = {1, 2, -5};
    const TVector2 dir{1, 0};
    const float R = 0.5f;
    TCustomVertex out;
    AnimateRulonParticle(particle, flat, out, 0.2f, R, 0, dir);
    expectXY(out, 1, 2, "before its begin time");
    EXPECT_EQ(out.position.z, -5);
    EXPECT_EQ(out.color.x, 1);
    // Half way through its turn: a quarter turn up the roll (towards the eye).
    AnimateRulonParticle(particle, flat, out, 0.375f, R, 0, dir);
    // 0.375 is half way from 0.25 to 0.5, so the arc is half of R * pi, about 0.785. That gives x
    // = 1 + 0.5 + 0.785 = 2.285 and lifts the vertex by R to z = -5.5.
    const double s = R * std::acos(-1.0) / 2;
    expectXY(out, 1 + R + s, 2, "on the roll");
    EXPECT_NEAR(out.position.z, -5 - R, 1e-5);
    EXPECT_NEAR(out.color.x, 1, 1e-5);
    // From twice the end time on it lies flat again, moved by the arc plus the radius.
    AnimateRulonParticle(particle, flat, out, 1.0f, R, 0, dir);
    // The arc keeps growing with time at the same rate: 0.5 * pi * 0.75 / 0.25 is about 4.71, so
    // the vertex ends near x = 6.21.
    const double arc = R * std::acos(-1.0) * (1.0 - 0.25) / 0.25;
    expectXY(out, 1 + R + arc, 2, "flat again");
    EXPECT_NEAR(out.position.z, -5, 1e-4);
}

TEST(TransitionRoll, DegenerateStepsAndLargeMeshes) {
    const TAABB2 box = box169();
    TGeometryAnimationRulon roll;
    // One step gives no quad, and zero, negative or NaN steps give no count to build with. All of
    // them must leave the mesh without vertices.
    for (double steps : {1.0, 0.0, -5.0, std::nan("")}) {
        roll.mParam[2] = steps;
        roll.createGeometry(box, 1, 1, 1, 1);
        roll.updateGeometry(0, 0.5, box, 1, 1);
        EXPECT_TRUE(roll.geometry().vertices.empty()) << steps;
    }
    roll.mParam[1] = 0; // no radius
    roll.mParam[2] = 10;
    roll.createGeometry(box, 1, 1, 1, 1);
    EXPECT_TRUE(roll.geometry().indices.empty());
    // More vertices than 16-bit numbers reach: the last triangles still name the last vertices.
    roll.mParam[1] = 0.04;
    // 40000 steps make 80000 vertices, past the 65535 that 16 bits can hold. A narrower index type
    // would wrap and join the wrong vertices.
    roll.mParam[2] = 40000;
    roll.createGeometry(box, 1, 1, 1, 1);
    const auto &g = roll.geometry();
    ASSERT_EQ(g.vertices.size(), 80000u);
    EXPECT_EQ(*std::max_element(g.indices.begin(), g.indices.end()), 79999);
    EXPECT_EQ(roll.mParticles.back().mVertexIndex, 79999u);
}

TEST(TransitionExplosion, SeededCellsStartByDistanceFromTheCentre) {
    const TAABB2 box = box169();
    auto build = [&] {
        // Seeded before createGeometry, which deals the speeds; both builds must start from the
        // same state.
        RandSeed(7);
        auto e = std::make_unique<TGeometryAnimationExplosion>();
        e->createGeometry(box, 1, 1, 1, 1);
        return e;
    };
    auto explosion = build();
    // 10 % of 16 is 1.6: 10 across, 5 down, cells of the larger side 1.8.
    ASSERT_EQ(explosion->mParticles.size(), 50u);
    ASSERT_EQ(explosion->geometry().vertices.size(), 200u);
    // 16 / 10 = 1.6 and 9 / 5 = 1.8. Cells are square with the larger side, so the ten columns
    // overhang the box in width.
    EXPECT_DOUBLE_EQ(explosion->mWidthX, 1.8);
    // With ten cells to a row, cell 11 is the second one of the second row. Its vertex 2 is the
    // bottom-right corner, at (-4.4, -0.9).
    expectXY(explosion->geometry().vertices[4 * 11 + 2], -8 + 2 * 1.8, -4.5 + 2 * 1.8, "cell 11");
    // Every cell's speed lies in 0.9..1.1 of the parameter, in steps of 0.001.
    for (const auto &p : explosion->mParticles) {
        // The speed parameter is 4 here, so the range is 3.6 to 4.4; the small margin is for float
        // rounding.
        EXPECT_GE(p.mVelocity, 3.6f - 1e-5f);
        EXPECT_LT(p.mVelocity, 4.4f);
        EXPECT_NEAR(p.mVelocity * 1000, std::round(p.mVelocity * 1000), 1e-2);
    }
    // The same seed deals the same speeds.
    auto again = build();
    for (size_t i = 0; i < 50; ++i)
        EXPECT_EQ(explosion->mParticles[i].mVelocity, again->mParticles[i].mVelocity);

    explosion->updateGeometry(0, 0.3, box, 1, 1);
    for (const auto &p : explosion->mParticles) {
        // The delay grows with the distance from the centre in picture coordinates. A corner of
        // the picture, sqrt(0.5) away, would start at 0.9, and a cell 0.25 away starts at about
        // 0.32.
        EXPECT_NEAR(p.mBeginTime, 0.9 * std::hypot(p.mVec.x, p.mVec.y) / std::sqrt(0.5), 1e-5);
        EXPECT_LT(p.mBeginTime, 0.9f); // every centre lies inside the picture
    }
    // A cell that has not started is flat; one that has is away from its flat place.
    int moved = 0, flat = 0;
    for (const auto &p : explosion->mParticles) {
        const auto &v = explosion->geometry().vertices[p.mVertexIndex[0]];
        // mVertices keeps the flat layout, while geometry() holds the animated copy with the same
        // numbering.
        const auto &f = explosion->mVertices[p.mVertexIndex[0]];
        bool same = v.position.x == f.position.x && v.position.y == f.position.y &&
                    v.position.z == f.position.z;
        (p.mBeginTime >= 0.3f ? flat : moved) += 1;
        EXPECT_EQ(same, p.mBeginTime >= 0.3f);
    }
    // Both kinds must occur, or the loop above would have tested only one side of the condition.
    EXPECT_GT(moved, 0);
    EXPECT_GT(flat, 0);
}

TEST(TransitionExplosion, ReverseShowsTheFlatPictureAtTheEnd) {
    const TAABB2 box = box169();
    TGeometryAnimationExplosion explosion;
    explosion.mReverse = true;
    explosion.createGeometry(box, 1, 1, 1, 1);
    // Reversed, time 1 is the flat picture and time 0 the scattered one. No seed is needed because
    // neither check depends on the speeds drawn.
    explosion.updateGeometry(0, 1, box, 1, 1);
    for (size_t i = 0; i < explosion.mVertices.size(); ++i)
        EXPECT_EQ(explosion.geometry().vertices[i].position.x, explosion.mVertices[i].position.x);
    explosion.updateGeometry(0, 0, box, 1, 1);
    EXPECT_NE(explosion.geometry().vertices[0].position.x, explosion.mVertices[0].position.x);
}

TEST(TransitionExplosion, CellOnTheCentreFliesStraightAtTheEye) {
    std::vector<TCustomVertex> flat(4);
    const float xs[] = {-1, 1, 1, -1}, ys[] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; ++i) {
        flat[i].position = {xs[i], ys[i], -5};
        // Texture coordinates run from 0.25 to 0.75, so the cell's centre is exactly the picture's
        // centre at (0.5, 0.5).
        flat[i].texCoord = {0.5f + xs[i] / 4, 0.5f + ys[i] / 4};
    }
    TExplosionParticle p;
    p.mVertexIndex = {0, 1, 2, 3};
    InitExplosionParticle(p, flat, 2, 2, 1, 1, 1, 1);
    // The sideways offset from the centre has length zero here; scaling it to unit length would
    // give NaN. The direction must be plainly -z instead, and the isfinite checks below guard the
    // same case.
    EXPECT_FLOAT_EQ(p.mMoveDirection.z, -1);
    EXPECT_EQ(p.mDirAngle, 0);
    std::vector<TCustomVertex> out = flat;
    AnimateExplosionParticle(p, flat, out, 0.5f);
    // At distance zero there is no delay, so the cell has moved for the full 0.5 by the time it is
    // checked.
    EXPECT_EQ(p.mBeginTime, 0);
    // Half a time unit at speed 2 * (1 + 0.25): straight towards the eye, no sideways drift.
    for (const auto &v : out) {
        EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y));
        // 2 * 1.25 * 0.5 = 1.25 towards the eye, which gives z = -6.25.
        EXPECT_NEAR(v.position.z, -5 - 2 * 1.25 * 0.5, 1e-5);
    }
    // Opposite corners still balance around x = 0, so the cell has not drifted.
    EXPECT_NEAR(out[0].position.x + out[2].position.x, 0, 1e-5);
}

TEST(TransitionExplosion, ShapesOfTheCells) {
    const TAABB2 box = box169();
    const struct {
        double shape;
        // Shape 0 is the 10 x 5 grid of boxes. Shape 1 uses the diamond count of the mosaic with 8
        // and 5 whole cells, 25 * 29 = 725. Shape 2 has 21 * 11 = 231 cells of eight vertices, and
        // the unknown value -1 gives the same.
        size_t cells, vertsPerCell;
    } cases[] = {{0, 50, 4}, {1, (2 * 8 + 9) * (4 * 5 + 9), 4}, {2, 21 * 11, 8}, {-1, 21 * 11, 8}};
    for (const auto &c : cases) {
        TGeometryAnimationExplosion explosion;
        explosion.mParam[3] = c.shape;
        explosion.createGeometry(box, 1, 1, 1, 1);
        EXPECT_EQ(explosion.mParticles.size(), c.cells) << c.shape;
        EXPECT_EQ(explosion.geometry().vertices.size(), c.cells * c.vertsPerCell) << c.shape;
    }
}

} // namespace
