/*
 * Turns a string into extruded 3D text and draws it. buildMeshes looks up the font, lays the
 * characters out, appends faces, side walls, outline bands and smoothing lines to separate meshes,
 * then centres, bends and colours them; placeAll hands them to the pools of both render contexts.
 * updateGeometry compares key frame values, alpha and screen size with the last ones and picks a
 * full build, a rewrite of the same vertices, or nothing. render draws plate, walls, face and band
 * in that order, because with depth testing off only the order decides what covers what.
 * createGeometry must have run before updateGeometry or render does anything.
 */
#include "layers/LayerText.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <QString>

#include "engine/gpu/GLExtensions.h"
#include "engine/gpu/GeometryContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"

namespace {

// Only a carriage return ends a line; a line feed is looked up in the font like an ordinary
// character.
constexpr char16_t lineBreak = 13;

TCustomVertex vertex(double x, double y, double z, const TVector3 &normal) {
    TCustomVertex v{};
    v.position = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    v.normal = normal;
    v.color = {1, 1, 1, 1};
    return v;
}

int32_t count(const TGeometry &g) { return static_cast<int32_t>(g.vertices.size()); }

TVector3 normalised(double x, double y, double z) {
    const double length = std::sqrt(x * x + y * y + z * z);
    // The negated test also catches NaN. A degenerate edge, or text of zero depth, gets the normal
    // of the front face instead of a division by zero.
    if (!(length > 1e-12))
        return {0, 0, -1};
    return {static_cast<float>(x / length), static_cast<float>(y / length),
            static_cast<float>(z / length)};
}

void drawBatch(int g, const TGeometryBatch &batch) {
    if (batch.isValid())
        GeometryContainers[g].Render(batch);
}

// A character the font lacks takes no room, so its neighbours close up.
double glyphAdvance(const TSymbol *symbol) { return symbol ? symbol->Metrics.gmCellIncX : 0; }

} // namespace

TLayerText::TLayerText() {
    name = "text";
    renderLevel = 100000;
    mSaveProportion = false;
    mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueShadowContur] = 1.03;
    // With no fonts loaded fFont keeps its initial value.
    if (!VectorFonts.Fonts.empty())
        fFont = VectorFonts.Fonts.front().SimpleFont.Name;
    for (TGeometryBatch *b : {&mGeometryBatch, &mGeometryBatchAlias, &mGeometryZBatch,
                              &mGeometryZAliasBatch, &mBorderAliasBatch, &mBackgroundAliasBatch})
        initBatch(*b);
}

std::unique_ptr<TLayer> TLayerText::Allocate() const { return std::make_unique<TLayerText>(); }

// Copies settings only. The meshes are not taken over here; the copy needs its own createGeometry.
void TLayerText::Copy(const TLayer &el, bool ReleaseOldTexture) {
    const auto &source = dynamic_cast<const TLayerText &>(el); // std::bad_cast otherwise
    TLayerImage::Copy(el, ReleaseOldTexture);
    fText = source.fText;
    fFont = source.fFont;
    fZ = source.fZ;
    fAlignment = source.fAlignment;
    fShadowZ = source.fShadowZ;
    fBold = source.fBold;
    fItalic = source.fItalic;
    fUnderline = source.fUnderline;
    fHigh = source.fHigh;
    fSpacingY = source.fSpacingY;
    fScaleX = source.fScaleX;
    fScaleY = source.fScaleY;
    fScaleCharX = source.fScaleCharX;
    fScaleCharY = source.fScaleCharY;
    fUseLighting = source.fUseLighting;
    fLightDir = source.fLightDir;
    fForm = source.fForm;
    fBackground = source.fBackground;
    fBackgroundValueX = source.fBackgroundValueX;
    fBackgroundValueY = source.fBackgroundValueY;
    fColorBackground = source.fColorBackground;
}

bool TLayerText::loadImage(const std::string &aPath, uint32_t aMinFilter, uint32_t aMagFilter,
                           uint32_t aWrap, uint32_t aBytesType) {
    if (!TLayerImage::loadImage(aPath, aMinFilter, aMagFilter, aWrap, aBytesType))
        return false;
    // render binds the images of the key frames, not mTextureId, so the new picture has to go into
    // the first key frame to be seen.
    mKeyFrames.GetItems(0)->KeyFrameImage = mTextureId;
    return true;
}

// Counts one reference per key frame, so a picture used by two key frames is counted twice.
// Release walks the same list, hence the key frame images and mBackgroundId must not change
// between the two calls unless the caller balances the references itself.
void TLayerText::AddRef(int aGpuNum) {
    for (int i = 0; i < mKeyFrames.Count(); ++i)
        if (const TID &id = mKeyFrames.GetItems(i)->KeyFrameImage; !id.empty())
            TextureContainerGroups[aGpuNum].AddRef(id);
    if (!mBackgroundId.empty())
        TextureContainerGroups[aGpuNum].AddRef(mBackgroundId);
}

void TLayerText::Release(int aGpuNum) {
    for (int i = 0; i < mKeyFrames.Count(); ++i)
        if (const TID &id = mKeyFrames.GetItems(i)->KeyFrameImage; !id.empty())
            TextureContainerGroups[aGpuNum].Release(id);
    if (!mBackgroundId.empty())
        TextureContainerGroups[aGpuNum].Release(mBackgroundId);
}

bool TLayerText::wasLoad(double aTime, int aGpuNum) {
    bool loaded = TLayerImage::wasLoad(aTime, aGpuNum);
    for (int i = 0; i < mKeyFrames.Count(); ++i)
        if (const TID &id = mKeyFrames.GetItems(i)->KeyFrameImage; !id.empty())
            loaded = TextureContainerGroups[aGpuNum].load(id, aGpuNum) && loaded;
    return loaded;
}

// The opacity of the text itself. The background plate uses its own product without
// KeyFrameValueAlphaImage, so fading the picture leaves the plate as it is.
double TLayerText::layerAlpha() const {
    return GetKeyFrameValue(KeyFrameValueAlpha) * GetKeyFrameValue(KeyFrameValueAlphaImage) *
           mGlobalAlpha;
}

// Fills MoveSymbol with the pen position of each character, line breaks included, so that its
// indices match those of the text. s converts font units to layer units. With advances 10 and 12
// and s = 0.01, "AB" gets x = 0 and 0.1 and a line width of 0.22.
void TLayerText::layout(const std::u16string &text, double s, double lineHeight) {
    const size_t n = text.size();
    // At least one entry is kept, even for an empty text.
    MoveSymbol.assign(std::max<size_t>(n, 1), TVector2{0, 0});
    if (n == 0)
        return;
    auto align = [&](size_t first, size_t last, double width) {
        double shift = 0;
        if (fAlignment == TLayerTextAlignmentRight)
            shift = fScaleX - width;
        else if (fAlignment == TLayerTextAlignmentCenter)
            shift = (fScaleX - width) / 2;
        for (size_t i = first; i <= last; ++i)
            MoveSymbol[i].x += static_cast<float>(shift);
    };
    double x = 0, y = 0;
    size_t lineStart = 0;
    // Each pass places character k + 1 from character k, so the loop stops one short and the last
    // line is aligned after it.
    for (size_t k = 0; k + 1 < n; ++k) {
        if (text[k] == lineBreak) {
            // The line is aligned before the next position is written; that one belongs to the new
            // line and must not be shifted along.
            align(lineStart, k, x);
            x = 0;
            y += lineHeight;
            lineStart = k + 1;
        } else {
            x += glyphAdvance(Font.FindSymbol(text[k])) * s;
        }
        MoveSymbol[k + 1] = {static_cast<float>(x), static_cast<float>(y)};
    }
    const char16_t last = text[n - 1];
    // The last character's own advance still has to be added to get the full line width; a closing
    // line break adds nothing.
    const double lastAdvance = last == lineBreak ? 0 : glyphAdvance(Font.FindSymbol(last)) * s;
    align(lineStart, n - 1, MoveSymbol[n - 1].x + lastAdvance);
}

// Appends one character at pen position p: its face to geom, then for each outline the band and
// the side walls, and the underline if wanted. Glyph y counts upwards while layer y counts
// downwards, as the line step in layout shows, so y is subtracted throughout.
void TLayerText::appendGlyph(const TSymbol &symbol, const TVector2 &p, double s) {
    const TVector3 front{0, 0, -1};
    const int32_t base = count(geom);
    for (const TVector2 &v : symbol.Triangles.Vertices)
        geom.vertices.push_back(vertex(p.x + s * v.x, p.y - s * v.y, z, front));
    for (uint16_t i : symbol.Triangles.Indices)
        if (i < symbol.Triangles.Vertices.size())
            geom.indices.push_back(base + i);
    // A file may hold a stray index; keep whole triangles only.
    geom.indices.resize(geom.indices.size() - (geom.indices.size() % 3));

    // A border value of 1 means no band. The excess over 1 is the band width in font units: 3
    // gives a band 2 units wide before scaling by s.
    const double width = GetKeyFrameValue(KeyFrameValueBorder) - 1;
    for (const auto *polygons : {&symbol.PlusPolygons, &symbol.MinusPolygons})
        for (const TFontGeometry &outline : *polygons) {
            if (width != 0)
                appendBand(outline, p, s, width);
            appendSides(outline, p, s, true);
        }
    if (!fUnderline)
        return;
    // The underline is made piecewise, one bar per character from 5 to 7 font units below the
    // baseline. Each bar is as wide as the advance, so the bars of neighbours meet.
    const double advance = symbol.Metrics.gmCellIncX;
    const int32_t u = count(geom);
    for (auto [ux, uy] : {std::pair{0.0, 7.0}, {advance, 7.0}, {advance, 5.0}, {0.0, 5.0}})
        geom.vertices.push_back(vertex(p.x + ux * s, p.y + uy * s, z, front));
    for (int i : {0, 1, 2, 3, 2, 0})
        geom.indices.push_back(u + i);
    // The same bar as an outline, in glyph coordinates with y upwards, hence the negative values.
    TFontGeometry underline;
    underline.Vertices = {
        {0, -7}, {static_cast<float>(advance), -7}, {static_cast<float>(advance), -5}, {0, -5}};
    // The index pairs name only the two long edges. The short ends get no walls, since inside a
    // word they would stand between adjoining bars.
    underline.Indices = {0, 1, 2, 3};
    appendSides(underline, p, s, false);
}

// Extrudes an outline from z to z + fZ. The indices come in pairs, one pair per edge, so 0,1,1,2
// means the edges 0-1 and 1-2. Each edge yields a smoothing line for the front face and a wall of
// two triangles; lines also asks for the edge lines of the walls. An edge with an index out of
// range is left out.
void TLayerText::appendSides(const TFontGeometry &outline, const TVector2 &p, double s,
                             bool lines) {
    const auto &V = outline.Vertices;
    const auto &I = outline.Indices;
    auto placed = [&](uint16_t i) {
        return TVector2{static_cast<float>(p.x + s * V[i].x), static_cast<float>(p.y - s * V[i].y)};
    };
    for (size_t j = 1; j < I.size(); j += 2) {
        if (I[j - 1] >= V.size() || I[j] >= V.size())
            continue;
        const TVector2 a = placed(I[j - 1]), b = placed(I[j]);
        const int32_t line = count(geomAlias);
        geomAlias.vertices.push_back(vertex(a.x, a.y, z, {0, 0, -1}));
        geomAlias.vertices.push_back(vertex(b.x, b.y, z, {0, 0, -1}));
        geomAlias.indices.push_back(line);
        geomAlias.indices.push_back(line + 1);
        // n = (B - A) x (B' - A) with B' - A = (b - a) + (0, 0, fZ).
        const double ex = b.x - a.x, ey = b.y - a.y;
        const TVector3 n = normalised(ey * fZ, -ex * fZ, 0);
        const double zBack = z + fZ;
        int32_t iA, iA2;
        // An edge that starts where the one before it ended takes over the last two wall vertices,
        // the front and back of the shared point. These keep the normal of the earlier edge, so
        // the light runs smoothly across the wall instead of jumping at the corner.
        const bool continues = j >= 2 && I[j - 1] == I[j - 2] && count(mGeomZ) >= 2;
        if (continues) {
            iA = count(mGeomZ) - 2;
            iA2 = count(mGeomZ) - 1;
        } else {
            iA = count(mGeomZ);
            mGeomZ.vertices.push_back(vertex(a.x, a.y, z, n));
            iA2 = count(mGeomZ);
            mGeomZ.vertices.push_back(vertex(a.x, a.y, zBack, n));
        }
        const int32_t iB = count(mGeomZ);
        mGeomZ.vertices.push_back(vertex(b.x, b.y, z, n));
        mGeomZ.vertices.push_back(vertex(b.x, b.y, zBack, n));
        const int32_t iB2 = iB + 1;
        // Both triangles wind the same way. render draws the walls with back-face culling, so
        // reversing one of them would open a hole in the wall.
        for (int32_t i : {iA, iB, iB2, iA2, iA, iB2})
            mGeomZ.indices.push_back(i);
        if (!lines)
            continue;
        auto sideLine = [&](double x0, double y0, double z0, double x1, double y1, double z1) {
            const int32_t k = count(mGeomZAlias);
            mGeomZAlias.vertices.push_back(vertex(x0, y0, z0, n));
            mGeomZAlias.vertices.push_back(vertex(x1, y1, z1, n));
            mGeomZAlias.indices.push_back(k);
            mGeomZAlias.indices.push_back(k + 1);
        };
        // Lines into the depth begin a quarter of the way back from the front. Each edge draws the
        // line at its end point, so only the first edge also needs one at its start.
        if (j == 1)
            sideLine(a.x, a.y, z + fZ / 4, a.x, a.y, zBack);
        sideLine(b.x, b.y, zBack, a.x, a.y, zBack);
        sideLine(b.x, b.y, z + fZ / 4, b.x, b.y, zBack);
    }
}

// Adds a band of width w along a closed outline. Only the first offset corner L is worked out from
// w; after that each edge slides L parallel to itself to the next corner N, which keeps the
// distance. All of this happens in font units, and place applies p, s and the flip of y at the
// end.
void TLayerText::appendBand(const TFontGeometry &outline, const TVector2 &p, double s, double w) {
    const auto &V = outline.Vertices;
    const auto &I = outline.Indices;
    if (I.size() < 4)
        return;
    // One bad index drops the whole band, as every corner depends on the one before it.
    for (uint16_t i : I)
        if (i >= V.size())
            return;
    auto pt = [&](uint16_t i) { return TVector2{V[i].x, V[i].y}; };
    auto sub = [](TVector2 a, TVector2 b) { return TVector2{a.x - b.x, a.y - b.y}; };
    auto len = [](TVector2 a) { return std::hypot(double(a.x), double(a.y)); };
    auto unit = [&](TVector2 a) {
        const double l = len(a);
        return TVector2{static_cast<float>(a.x / l), static_cast<float>(a.y / l)};
    };
    auto place = [&](TVector2 a) {
        return vertex(p.x + s * a.x, p.y - s * a.y, z, TVector3{0, 0, -1});
    };
    const TVector2 p0 = pt(I[0]);
    // The outline is closed, so the start of its last edge is the neighbour that precedes the
    // first point.
    const TVector2 r1 = sub(pt(I[1]), p0), r0 = sub(pt(I[I.size() - 2]), p0);
    if (len(r1) < 0.001 || len(r0) < 0.001)
        return;
    const TVector2 d1 = unit(r1), d0 = unit(r0);
    TVector2 sum{d1.x + d0.x, d1.y + d0.y};
    // b halves the angle between the two edges. When they point in opposite directions their sum
    // is close to zero and gives no direction, so a perpendicular is used.
    const TVector2 b = len(sum) < 0.001 ? TVector2{-d1.y, d1.x} : unit(sum);
    const double dot = d1.x * b.x + d1.y * b.y;
    // Mitre length: dot is the cosine of half the corner angle, so the root is its sine. At a
    // right angle dot = 0.707 and c = 1.414 w, which moves the corner by w in both x and y. The
    // lower bound of 1e-12 keeps the division finite for needle-sharp corners.
    const double c = dot >= 1 ? 0 : w / std::sqrt(std::max(1e-12, 1 - dot * dot));
    // The bisector always points into the smaller angle. At a bend the sign turns it so that a
    // positive w lands to the left of the direction of travel, in glyph coordinates, whichever way
    // the corner turns.
    const double sign = d1.x * d0.y - d1.y * d0.x > 0 ? 1 : -1;
    TVector2 L{static_cast<float>(p0.x + sign * c * b.x),
               static_cast<float>(p0.y + sign * c * b.y)};
    const size_t edges = I.size() / 2;
    for (size_t e = 0; e < edges; ++e) {
        const TVector2 P1 = pt(I[2 * e]), P2 = pt(I[2 * e + 1]);
        // P3 is the end of the following edge; the modulo wraps the last edge round to the first.
        const TVector2 P3 = pt(I[(2 * e + 3) % I.size()]);
        // Points that nearly coincide give no usable direction. The edge is skipped and L stays
        // where it was for the next one.
        if (len(sub(P1, P3)) < 0.001 || len(sub(P1, P2)) < 0.001 || len(sub(P3, P2)) < 0.001)
            continue;
        const TVector2 u = unit(sub(P1, P2)), v = unit(sub(P3, P2));
        const TVector2 uv{u.x + v.x, u.y + v.y};
        const TVector2 q = len(uv) < 0.001 ? TVector2{-u.y, u.x} : unit(uv);
        // L - t u = P2 + r q
        const double det = -u.x * q.y + u.y * q.x;
        if (std::abs(det) < 0.001)
            continue;
        const double rx = P2.x - L.x, ry = P2.y - L.y;
        const double t = (rx * q.y - ry * q.x) / det;
        const TVector2 N{static_cast<float>(L.x - t * u.x), static_cast<float>(L.y - t * u.y)};
        const int32_t k = count(mGeomBorder);
        for (TVector2 corner : {P2, N, P1, L})
            mGeomBorder.vertices.push_back(place(corner));
        for (int i : {0, 1, 2, 2, 3, 0})
            mGeomBorder.indices.push_back(k + i);
        const int32_t m = count(mGeomBorderAlias);
        // Two smoothing lines per edge: the far rim of the band and the outline itself.
        for (TVector2 end : {L, N, P1, P2})
            mGeomBorderAlias.vertices.push_back(place(end));
        for (int i = 0; i < 4; ++i)
            mGeomBorderAlias.indices.push_back(m + i);
        L = N;
    }
}

// Moves the finished text so that its bounding box is centred on the origin, then derives what
// depends on that place: fAabbText, the texture coordinates and the unbent base positions. It must
// run after all glyphs are appended and before buildPlate and bendAndLight, which read its
// results.
void TLayerText::centre() {
    TAABB2 box;
    for (const TGeometry *g : {&mGeomBorder, &geom})
        for (const TCustomVertex &v : g->vertices)
            box.expandBy(v.position.x, v.position.y);
    // A text without vertices, such as an empty one, gets a zero box so that the sums below stay
    // usable.
    if (geom.vertices.empty() && mGeomBorder.vertices.empty()) {
        box.min = {0, 0};
        box.max = {0, 0};
    }
    const double sx = double(box.min.x) + box.max.x, sy = double(box.min.y) + box.max.y;
    // Centring takes the alignment shift of the whole block out of the vertices; fTranslateX keeps
    // it as the distance between the middle of the block and the middle of the width. A block from
    // 0.6 to 1.6 in a width of 1.6 gives (2.2 - 1.6) / 2 = 0.3.
    fTranslateX = (sx - fScaleX) * 0.5;
    fMoveAllX = sx;
    fMoveAllY = sy;
    pw = 0.5 * (box.max.x - box.min.x) * fBackgroundValueX;
    ph = 0.5 * (box.max.y - box.min.y) * fBackgroundValueY;
    const float dx = static_cast<float>(-sx / 2), dy = static_cast<float>(-sy / 2);
    // All six meshes get the same shift, or walls and lines would part from the faces.
    for (TGeometry *g : {&geom, &geomAlias, &mGeomZ, &mGeomZAlias, &mGeomBorder, &mGeomBorderAlias})
        for (TCustomVertex &v : g->vertices) {
            v.position.x += dx;
            v.position.y += dy;
        }
    for (TCustomVertex &v : mGeomBorder.vertices)
        v.position.z = static_cast<float>(z);
    fAabbText.clear();
    for (const TGeometry *g : {&mGeomBorder, &geom})
        for (const TCustomVertex &v : g->vertices)
            fAabbText.expandBy(v.position.x, v.position.y);
    const TAABB2 &t = fAabbText;
    const double spanX = t.max.x - t.min.x, spanY = t.max.y - t.min.y;
    // The picture fills only part of its texture, and the last texel is left out: 640 pixels in a
    // texture 1024 wide give 639 / 1024, about 0.624.
    const double tw = mWidth2 ? (double(mWidth) - 1) / mWidth2 : 0;
    const double th = mHeight2 ? (double(mHeight) - 1) / mHeight2 : 0;
    // One picture is stretched over the whole block, not over each letter. The second set of
    // coordinates is the same because render blends the next picture on the second texture unit.
    for (TGeometry *g : {&geom, &geomAlias})
        for (TCustomVertex &v : g->vertices) {
            const double fx = spanX > 0 ? (v.position.x - t.min.x) / spanX : 0;
            const double fy = spanY > 0 ? (v.position.y - t.min.y) / spanY : 0;
            v.texCoord = {static_cast<float>(tw * fx), static_cast<float>(th * fy)};
            v.texCoord2 = v.texCoord;
        }
    // bendAndLight always starts from these copies. Bending the current vertices instead would add
    // up from frame to frame.
    auto keep = [](const TGeometry &g, std::vector<TVector3> &base) {
        base.clear();
        for (const TCustomVertex &v : g.vertices)
            base.push_back(v.position);
    };
    keep(geom, fGeom);
    keep(geomAlias, fGeomAlias);
    keep(mGeomZ, fGeomZ);
    keep(mGeomZAlias, fGeomZAlias);
    keep(mGeomBorder, fGeomBorder);
    keep(mGeomBorderAlias, fGeomBorderAlias);
}

// Builds the plate behind the text from fAabbText, so centre must have run. The plate takes no
// part in the bending.
void TLayerText::buildPlate() {
    const TAABB2 &t = fAabbText;
    const double e = (t.max.x - t.min.x) / 2, f = (t.max.y - t.min.y) / 2;
    // The background values scale the plate about the text's middle: 1.2 with a half width of 0.5
    // adds 0.1 on either side, and 1 fits the box exactly.
    const double ox = (fBackgroundValueX - 1) * e, oy = (fBackgroundValueY - 1) * f;
    // Greater z lies farther back, so this is just behind the rear of the extruded text.
    const double zp = z + fZ + 0.1;
    const double corners[4][2] = {{t.min.x - ox, t.min.y - oy},
                                  {t.max.x + ox, t.min.y - oy},
                                  {t.max.x + ox, t.max.y + oy},
                                  {t.min.x - ox, t.max.y + oy}};
    const double tex[4][2] = {{0, 0}, {0.99 * wb, 0}, {0.99 * wb, 0.99 * hb}, {0, 0.99 * hb}};
    const double mask[4][2] = {{0, 0}, {wm, 0}, {wm, hm}, {0, hm}};
    std::vector<TCustomVertex> outline;
    mGeomBackgroundAlias.clear();
    const double alpha = GetKeyFrameValue(KeyFrameValueAlpha) * mGlobalAlpha;
    for (int i = 0; i < 4; ++i) {
        TCustomVertex v = vertex(corners[i][0], corners[i][1], zp, {0, 0, -1});
        v.texCoord = {static_cast<float>(tex[i][0]), static_cast<float>(tex[i][1])};
        outline.push_back(v);
        v.texCoord2 = {static_cast<float>(mask[i][0]), static_cast<float>(mask[i][1])};
        v.color = {fColorBackground.x, fColorBackground.y, fColorBackground.z, 1};
        mGeomBackgroundAlias.vertices.push_back(v);
    }
    for (int i : {0, 1, 1, 2, 2, 3, 3, 0})
        mGeomBackgroundAlias.indices.push_back(i);
    const double rings[] = {0, 1};
    mGeomBackground.createRings(outline, rings);
    const TVector4 plate{fColorBackground.x, fColorBackground.y, fColorBackground.z,
                         static_cast<float>(alpha)};
    mGeomBackground.SetRingColor(0, plate);
    mGeomBackground.SetRingColor(1, plate);
}

// Writes the positions and colours that change with the key frames, without changing a vertex
// count. That is what lets rewriteAll use it without a new build.
void TLayerText::bendAndLight() {
    const double v1 = GetKeyFrameValue(KeyFrameValueFormValue1);
    const double v2 = GetKeyFrameValue(KeyFrameValueFormValue2);
    const TAABB2 &t = fAabbText;
    const double span = t.max.x - t.min.x;
    auto bend = [&](TGeometry &g, const std::vector<TVector3> &base) {
        for (size_t i = 0; i < g.vertices.size() && i < base.size(); ++i) {
            const TVector3 b = base[i];
            // f runs from 0 at the left edge of the unbent text to 1 at the right; a text without
            // width uses 0.
            const double f = span > 0 ? (b.x - t.min.x) / span : 0;
            double y = b.y;
            switch (fForm) {
            case TLayerTextFormSin:
                // v1 is in radians over the whole width, so about 6.28 gives one full wave; v2 is
                // its height.
                y += v2 * std::sin(v1 * f);
                break;
            case TLayerTextFormVipukl:
                // Bulges upwards from a fixed bottom edge, as y grows downwards and max.y is the
                // bottom. With v2 = 0.5, a point at mid-width and y = -0.1 in a box down to 0.1
                // moves by 0.5 * -0.2 to -0.2.
                y += std::sin(std::numbers::pi * f) * v2 * (b.y - t.max.y);
                break;
            case TLayerTextFormIzgib:
                // The fourth power keeps the left part nearly still: at mid-width only 1/16 of the
                // effect is felt.
                y += std::pow(f, 4) * v2 * (b.y - 1.5 * t.max.y);
                break;
            case TLayerTextFormSimple:
                break;
            }
            g.vertices[i].position = {b.x, static_cast<float>(y), b.z};
        }
    };
    bend(geom, fGeom);
    bend(geomAlias, fGeomAlias);
    bend(mGeomZ, fGeomZ);
    bend(mGeomZAlias, fGeomZAlias);
    bend(mGeomBorder, fGeomBorder);
    bend(mGeomBorderAlias, fGeomBorderAlias);
    CalcAABB();

    // The angles are in degrees. With both at 0 the light runs along +z: the front face, whose
    // normal is (0,0,-1), gets full brightness, and the walls, whose normals have no z part, get
    // none.
    const double phi = GetKeyFrameValue(KeyFrameValueLightDirPhi) * std::numbers::pi / 180;
    const double theta = GetKeyFrameValue(KeyFrameValueLightDirTheta) * std::numbers::pi / 180;
    fLightDir = normalised(std::sin(phi) * std::cos(-theta), std::sin(-theta), std::cos(phi));
    const double a = layerAlpha();
    auto light = [&](TGeometry &g, double r, double gr, double bl) {
        for (TCustomVertex &v : g.vertices) {
            double k = 1;
            // Surfaces turned away from the light go black rather than negative. Only the colour
            // is scaled, so lighting never alters the opacity.
            if (fUseLighting)
                k = std::max(0.0, -double(v.normal.x * fLightDir.x + v.normal.y * fLightDir.y +
                                          v.normal.z * fLightDir.z));
            v.color = {static_cast<float>(r * k), static_cast<float>(gr * k),
                       static_cast<float>(bl * k), static_cast<float>(a)};
        }
    };
    light(geom, mColor.x, mColor.y, mColor.z);
    light(geomAlias, mColor.x, mColor.y, mColor.z);
    const double zr = GetKeyFrameValue(KeyFrameValueColorZX),
                 zg = GetKeyFrameValue(KeyFrameValueColorZY),
                 zb = GetKeyFrameValue(KeyFrameValueColorZZ);
    light(mGeomZ, zr, zg, zb);
    light(mGeomZAlias, zr, zg, zb);
    const double br = GetKeyFrameValue(KeyFrameValueConturColorX),
                 bg = GetKeyFrameValue(KeyFrameValueConturColorY),
                 bb = GetKeyFrameValue(KeyFrameValueConturColorZ);
    light(mGeomBorder, br, bg, bb);
    light(mGeomBorderAlias, br, bg, bb);
    // The meshes are shared and go to both contexts, so the new alpha counts as drawn for both.
    mLastAlpha = {a, a};
}

// Builds all meshes in main memory; nothing reaches the pools before placeAll. The font has to be
// fetched before the characters are measured, laid out or appended, as all three look them up in
// Font.
void TLayerText::buildMeshes(bool aFirstLoad) {
    init(aFirstLoad);
    fFirstLoad = true;
    // Every build takes the face colour: a build for a new size marks the colour values seen, so
    // a colour changed in the same frame (a style given to a new text) would never be drawn.
    mColor = {static_cast<float>(GetKeyFrameValue(KeyFrameValueColorX)),
              static_cast<float>(GetKeyFrameValue(KeyFrameValueColorY)),
              static_cast<float>(GetKeyFrameValue(KeyFrameValueColorZ))};
    mGeomBackground.clear();
    VectorFonts.GetFont(fFont, fBold, fItalic, Font);
    // Characters are taken as UTF-16 units, so one beyond the basic plane counts as two separate
    // lookups.
    const std::u16string text = QString::fromStdString(fText).toStdU16String();
    double minY = 10000, maxY = -10000;
    for (char16_t c : text)
        if (const TSymbol *symbol = Font.FindSymbol(c))
            for (const TVector2 &v : symbol->Triangles.Vertices) {
                minY = std::min(minY, double(v.y));
                maxY = std::max(maxY, double(v.y));
            }
    // Without any glyph vertex there is nothing to scale; Trunc must never see infinity.
    const double height = maxY > minY ? maxY - minY : 0;
    // The scale follows from the tallest and deepest points of the glyphs in use, so adding a
    // letter with a descender can shrink all the others. For fHigh = 64 and a height of 1000 units
    // s is 384 / 768000 = 0.0005, and the text becomes 0.5 high.
    const double s = height > 0 ? fHigh * 6.0 / (768.0 * height) : 0;
    fScaleCharX = fScaleCharY = s;
    // The line step is the scaled glyph height times fSpacingY, so with a height of 0.5 and a
    // spacing of 1.2 the lines lie 0.6 apart.
    layout(text, s, height * s * fSpacingY);
    for (size_t k = 0; k < text.size(); ++k)
        if (text[k] != lineBreak)
            if (const TSymbol *symbol = Font.FindSymbol(text[k]))
                appendGlyph(*symbol, MoveSymbol[k], s);
    centre();
    buildPlate();
    bendAndLight();
}

// The primitive type has to match how the indices were written: triples for triangles and pairs
// for lines. The plate mesh is placed as a strip.
void TLayerText::placeAll() {
    constexpr uint32_t triangles = TGeometryContainer::TypeTriangles;
    constexpr uint32_t lines = TGeometryContainer::TypeLines;
    constexpr uint32_t strip = TGeometryContainer::TypeTriangleStrip;
    PlaceInBothPools(mBackgroundBatch, mGeomBackground, strip);
    PlaceInBothPools(mBackgroundAliasBatch, mGeomBackgroundAlias, lines);
    PlaceInBothPools(mBorderBatch, mGeomBorder, triangles);
    PlaceInBothPools(mBorderAliasBatch, mGeomBorderAlias, lines);
    PlaceInBothPools(mGeometryBatch, geom, triangles);
    PlaceInBothPools(mGeometryBatchAlias, geomAlias, lines);
    PlaceInBothPools(mGeometryZAliasBatch, mGeomZAlias, lines);
    PlaceInBothPools(mGeometryZBatch, mGeomZ, triangles);
}

void TLayerText::createGeometry(bool aFirstLoad) {
    buildMeshes(aFirstLoad);
    placeAll();
    // Set last, because updateGeometry and render take it as the sign that the meshes exist.
    mWasCreate = true;
}

// The cheaper path for changes that leave the outlines alone: new colours, alpha, light and bend
// on the existing vertices, then all meshes are placed again.
void TLayerText::rewriteAll(int /*aGpuNum*/) {
    mColor = {static_cast<float>(GetKeyFrameValue(KeyFrameValueColorX)),
              static_cast<float>(GetKeyFrameValue(KeyFrameValueColorY)),
              static_cast<float>(GetKeyFrameValue(KeyFrameValueColorZ))};
    const double alpha = GetKeyFrameValue(KeyFrameValueAlpha) * mGlobalAlpha;
    const TVector4 plate{fColorBackground.x, fColorBackground.y, fColorBackground.z,
                         static_cast<float>(alpha)};
    mGeomBackground.SetRingColor(0, plate);
    mGeomBackground.SetRingColor(1, plate);
    bendAndLight();
    placeAll();
}

// Decides how much work a frame needs. The comparison comes before any values are marked as seen,
// since marking first would hide the change.
void TLayerText::updateGeometry(int aGpuNum, const TAABB2 &screenBox, float, float, float, float) {
    if (!mWasCreate || !IsRenderContext(aGpuNum))
        return;
    mScreenAabb = screenBox;
    // Angles, translation and scale only move the layer.
    for (int id = KeyFrameValueAngleOXY; id < KeyFrameValueScaleZ; ++id)
        UpdateOldValue(static_cast<TKeyFrameValues>(id), aGpuNum);
    // The loop runs through all values even after a hit, because a later one may be the border,
    // which needs the full build.
    bool changed = false, outlineChanged = false;
    for (int id = KeyFrameValueScaleZ; id < SizeOfKeyFrameState; ++id) {
        const auto value = static_cast<TKeyFrameValues>(id);
        if (!IsKeyFrameValueNew(value, aGpuNum))
            continue;
        changed = true;
        outlineChanged |= value == KeyFrameValueBorder || value == KeyFrameValueContur;
    }
    const double a = layerAlpha();
    // The alpha is compared separately, as mGlobalAlpha is not a key frame value and the loop
    // above cannot notice it.
    if (mLastAlpha[aGpuNum] != a)
        changed = true;
    const float width = screenBox.max.x - screenBox.min.x;
    const float height = screenBox.max.y - screenBox.min.y;
    // The tolerance keeps rounding in the screen box from causing a full build in every frame.
    const bool resized =
        std::abs(width - fScaleX) > 0.0001f || std::abs(height - fScaleY) > 0.0001f;
    if (!changed && !resized)
        return;
    for (int id = 0; id < SizeOfKeyFrameState; ++id)
        UpdateOldValue(static_cast<TKeyFrameValues>(id), aGpuNum);
    // Stored before the build, as layout aligns the lines inside fScaleX.
    if (resized) {
        fScaleX = width;
        fScaleY = height;
    }
    // A new size or band width changes the vertex counts: build anew.
    if (resized || outlineChanged) {
        createGeometry(false);
        return;
    }
    rewriteAll(aGpuNum);
}

// Tells which flat side of the text faces the viewer: 0 the front, 1 the rear, 2 neither, when
// only the walls show. It reads the current matrices, so it must be called between beforeRender
// and afterRender.
int TLayerText::findVisibleSide() {
    glGetDoublev(GL_MODELVIEW_MATRIX, mViewMatrix);
    double projection[16];
    GLint viewport[4];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    auto crossZ = [&](double depth) {
        double p[3][3];
        const int corners[3] = {0, 3, 1};
        for (int i = 0; i < 3; ++i) {
            const TVector2 c = aabb.Corner2(corners[i]);
            // Window y counted upwards, so that a face seen straight on winds positively.
            gluProject(c.x, c.y, depth, mViewMatrix, projection, viewport, &p[i][0], &p[i][1],
                       &p[i][2]);
        }
        const double ax = p[1][0] - p[0][0], ay = p[1][1] - p[0][1];
        const double bx = p[2][0] - p[0][0], by = p[2][1] - p[0][1];
        // The sign gives the winding in the window. Projected points (0,100), (0,0) and (100,100)
        // give 0 * 0 - (-100) * 100 = 10000, so the front is seen.
        return ax * by - ay * bx;
    };
    if (crossZ(z) > 0)
        return 0;
    return crossZ(z + fZ) >= 0 ? 2 : 1;
}

// Draws the placed meshes and puts the depth state back as it was found. A pending OpenGL error
// skips the frame, and the glGetError call that finds it also clears it.
void TLayerText::render(int aGpuNum) {
    if (!mWasCreate || !IsRenderContext(aGpuNum) || glGetError() != GL_NO_ERROR)
        return;
    const bool depthWasOn = glIsEnabled(GL_DEPTH_TEST);
    GLboolean depthWrites = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    // Only nearly opaque text with some depth uses the depth buffer. See-through text would
    // otherwise hide parts of itself that should shine through.
    const bool useDepth = depthWasOn && fZ != 0 && mLastAlpha[aGpuNum] > 0.99;
    if (!useDepth) {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
    }
    // The colours already hold the light computed in bendAndLight.
    glDisable(GL_LIGHTING);
    beforeRender();
    glEnable(GL_LINE_SMOOTH);
    // Ends on unit 0, which the texture calls below rely on.
    for (GLenum unit : {GL_TEXTURE1, GL_TEXTURE0}) {
        ActiveTextureUnit(unit);
        glDisable(GL_TEXTURE_2D);
    }
    // The lines are drawn without writing depth, so their soft edges do not block what is drawn
    // later; afterwards the mask returns to the setting of this layer.
    auto linesWithoutDepthWrites = [&](const TGeometryBatch &batch) {
        glDepthMask(GL_FALSE);
        drawBatch(aGpuNum, batch);
        glDepthMask(useDepth ? GL_TRUE : GL_FALSE);
    };
    if (fBackground) {
        const bool textured =
            !mBackgroundId.empty() && TextureContainerGroups[aGpuNum].bind(mBackgroundId);
        if (textured) {
            glEnable(GL_TEXTURE_2D);
            // GL_REPLACE shows the picture in its own colours instead of tinting it with the plate
            // colour.
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        }
        drawBatch(aGpuNum, mBackgroundBatch);
        linesWithoutDepthWrites(mBackgroundAliasBatch);
        glDisable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    // The shadow rectangle is left out: nothing ever fills its texture.
    fUseShadow = GetKeyFrameValue(KeyFrameValueShadowColorW) > 0;
    if (fZ > 0) {
        // Walls facing away are culled, as with depth testing off they would be painted over the
        // near ones.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        drawBatch(aGpuNum, mGeometryZBatch);
        glDisable(GL_CULL_FACE);
        if (mLastAlpha[aGpuNum] > 0.99)
            linesWithoutDepthWrites(mGeometryZAliasBatch);
    }
    const TID &current = mKeyFrames.LayerCurrentImage;
    const TID &next = mKeyFrames.LayerNextImage;
    TTextureContainerGroup &cache = TextureContainerGroups[aGpuNum];
    if (!current.empty()) {
        if (cache.bind(current)) {
            glEnable(GL_TEXTURE_2D);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            // The second unit is needed only while two different pictures blend into each other.
            if (!next.empty() && (next.ID != current.ID || next.group != current.group)) {
                ActiveTextureUnit(GL_TEXTURE1);
                if (cache.bind(next)) {
                    glEnable(GL_TEXTURE_2D);
                    // GL_INTERPOLATE weights the next picture with blend and the result of unit 0
                    // with the rest: 0.25 gives a quarter of the next and three quarters of the
                    // current one.
                    const float blend = static_cast<float>(mKeyFrames.CurrentTime);
                    const GLfloat constant[4] = {blend, blend, blend, blend};
                    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, constant);
                    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
                    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_INTERPOLATE);
                    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_INTERPOLATE);
                    for (GLenum source : {GL_SOURCE0_RGB, GL_SOURCE0_ALPHA})
                        glTexEnvi(GL_TEXTURE_ENV, source, GL_TEXTURE);
                    for (GLenum source : {GL_SOURCE1_RGB, GL_SOURCE1_ALPHA})
                        glTexEnvi(GL_TEXTURE_ENV, source, GL_PREVIOUS);
                    for (GLenum source : {GL_SOURCE2_RGB, GL_SOURCE2_ALPHA})
                        glTexEnvi(GL_TEXTURE_ENV, source, GL_CONSTANT);
                }
                // Back to unit 0 whether or not the second picture could be bound.
                ActiveTextureUnit(GL_TEXTURE0);
            }
        } else {
            glColor4f(0, 0, 0, 0.5f);
        }
    }
    switch (findVisibleSide()) {
    case 0:
        drawBatch(aGpuNum, mGeometryBatch);
        // The smoothing lines lie in the plane of the face, so a depth test between the two could
        // break them up.
        glDisable(GL_DEPTH_TEST);
        drawBatch(aGpuNum, mGeometryBatchAlias);
        break;
    case 1:
        // The rear has no mesh of its own: the front face is drawn again, moved back by fZ.
        glPushMatrix();
        glTranslated(0, 0, fZ);
        drawBatch(aGpuNum, mGeometryBatch);
        glDisable(GL_DEPTH_TEST);
        drawBatch(aGpuNum, mGeometryBatchAlias);
        glPopMatrix();
        break;
    default:
        break;
    }
    if (useDepth)
        glEnable(GL_DEPTH_TEST);
    // Both units return to plain modulation without texture, as the band is drawn in its vertex
    // colours alone.
    for (GLenum unit : {GL_TEXTURE1, GL_TEXTURE0}) {
        ActiveTextureUnit(unit);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glDisable(GL_TEXTURE_2D);
    }
    // The same condition under which appendGlyph makes a band.
    if (GetKeyFrameValue(KeyFrameValueBorder) != 1 && mBorderBatch.isValid()) {
        drawBatch(aGpuNum, mBorderBatch);
        linesWithoutDepthWrites(mBorderAliasBatch);
    }
    afterRender();
    glDisable(GL_LINE_SMOOTH);
    // Restored from the state at entry, not from useDepth, which may be false although the caller
    // had depth testing on.
    if (depthWasOn)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthMask(depthWrites);
}
