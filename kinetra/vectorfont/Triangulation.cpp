// Constrained Delaunay triangulation of glyph outlines. The only unit that includes CGAL,
// because its templates are heavy to compile.
#include "kinetra/vectorfont/GlyphOutline.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_2_algorithms.h>

namespace kinetra {
namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
// Overlapping contours of synthetic bold or slanted glyphs may cross: the tag allows that.
using Triangulation =
    CGAL::Constrained_Delaunay_triangulation_2<Kernel, CGAL::Default, CGAL::Exact_predicates_tag>;
using Point = Kernel::Point_2;
using Polygon = std::vector<Point>;

Point toPoint(Point2 p) { return Point(p.x, p.y); }

// Both ends of every segment in order, so inner points come twice in a row.
Polygon edgePolygon(const OutlineContour &contour) {
    Polygon polygon;
    polygon.reserve(contour.edges.size());
    for (uint16_t index : contour.edges)
        polygon.push_back(toPoint(contour.points[index]));
    return polygon;
}

// The polygon for inside tests: without the closing repeat of the start and without the
// doubled inner points, which describe the same boundary.
Polygon testPolygon(const Polygon &edgePoints) {
    Polygon polygon;
    const size_t count = edgePoints.empty() ? 0 : edgePoints.size() - 1;
    for (size_t i = 0; i < count; ++i) {
        if (polygon.empty() || polygon.back() != edgePoints[i])
            polygon.push_back(edgePoints[i]);
    }
    while (polygon.size() > 1 && polygon.back() == polygon.front())
        polygon.pop_back();
    return polygon;
}

bool strictlyInside(const Polygon &polygon, const Point &p) {
    if (polygon.size() < 3)
        return false;
    return CGAL::bounded_side_2(polygon.begin(), polygon.end(), p, Kernel()) ==
           CGAL::ON_BOUNDED_SIDE;
}

bool insideAny(const std::vector<Polygon> &polygons, const Point &p) {
    for (const Polygon &polygon : polygons) {
        if (strictlyInside(polygon, p))
            return true;
    }
    return false;
}

// A contour whose points lie (almost) all inside another contour is a hole of it.
void sortOutHoles(GlyphOutline &glyph, std::vector<Polygon> &outer, std::vector<Polygon> &holes) {
    std::vector<Polygon> outerEdges;
    for (const OutlineContour &contour : glyph.contours) {
        outerEdges.push_back(edgePolygon(contour));
        outer.push_back(testPolygon(outerEdges.back()));
    }
    for (size_t i = 0; i < outer.size(); ++i) {
        size_t j = 0;
        while (j < outer.size()) {
            if (j == i) {
                ++j;
                continue;
            }
            size_t inside = 0;
            for (const Point &p : outerEdges[j])
                inside += strictlyInside(outer[i], p) ? 1 : 0;
            if (static_cast<double>(inside) < 0.95 * static_cast<double>(outerEdges[j].size())) {
                ++j;
                continue;
            }
            glyph.holes.push_back(std::move(glyph.contours[j]));
            glyph.contours.erase(glyph.contours.begin() + j);
            holes.push_back(std::move(outer[j]));
            outer.erase(outer.begin() + j);
            outerEdges.erase(outerEdges.begin() + j);
            if (j < i)
                --i;
        }
    }
}

void insertConstraints(Triangulation &cdt, const std::vector<OutlineContour> &contours) {
    for (const OutlineContour &contour : contours) {
        for (size_t k = 1; k < contour.edges.size(); k += 2) {
            const auto a = cdt.insert(toPoint(contour.points[contour.edges[k - 1]]));
            const auto b = cdt.insert(toPoint(contour.points[contour.edges[k]]));
            if (a != b)
                cdt.insert_constraint(a, b);
        }
    }
}

Point2 toPoint2(const Point &p) { return {static_cast<float>(p.x()), static_cast<float>(p.y())}; }

} // namespace

void triangulateGlyph(GlyphOutline &glyph) {
    std::vector<Polygon> outer, holes;
    sortOutHoles(glyph, outer, holes);

    Triangulation cdt;
    insertConstraints(cdt, glyph.holes);
    insertConstraints(cdt, glyph.contours);

    for (auto face = cdt.finite_faces_begin(); face != cdt.finite_faces_end(); ++face) {
        const Point &a = face->vertex(0)->point();
        const Point &b = face->vertex(1)->point();
        const Point &c = face->vertex(2)->point();
        const Point centroid((a.x() + b.x() + c.x()) / 3.0, (a.y() + b.y() + c.y()) / 3.0);
        if (!insideAny(outer, centroid) || insideAny(holes, centroid))
            continue;
        glyph.mesh.addCorner(toPoint2(a));
        glyph.mesh.addCorner(toPoint2(b));
        glyph.mesh.addCorner(toPoint2(c));
    }
}

} // namespace kinetra
