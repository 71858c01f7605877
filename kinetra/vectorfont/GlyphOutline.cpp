/*
 * Builds index lists in which a point equal to the last stored one is indexed again, not stored
 * twice.
 */
#include "kinetra/vectorfont/GlyphOutline.h"

namespace kinetra {

void OutlineContour::addPoint(Point2 p) {
    if (points.empty() || !(points.back() == p))
        points.push_back(p);
    edges.push_back(static_cast<uint16_t>(points.size() - 1));
}

// Segments A-B and B-C store three points and the edges 0, 1, 1, 2.
void OutlineContour::addSegment(Point2 a, Point2 b) {
    addPoint(a);
    addPoint(b);
}

void GlyphMesh::addCorner(Point2 p) {
    if (points.empty() || !(points.back() == p))
        points.push_back(p);
    indices.push_back(static_cast<uint16_t>(points.size() - 1));
}

} // namespace kinetra
