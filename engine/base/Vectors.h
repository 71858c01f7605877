#pragma once
// Small value types every part of the engine passes around.

#include <cstdint>
#include <string>
#include <vector>

struct TVector2 {
    float x = 0, y = 0;
};

struct TVector3 {
    float x = 0, y = 0, z = 0;
};

struct TVector4 {
    float x = 0, y = 0, z = 0, w = 0;
};

using TVector2Array = std::vector<TVector2>;
using TVector3Array = std::vector<TVector3>;

// Names one texture of a texture cache: number `ID` inside cache group `group`, source key `Path`.
struct TID {
    static constexpr uint32_t None = 0xFFFFFFFFu;
    uint32_t ID = None;
    uint32_t group = None;
    std::string Path;

    bool empty() const { return ID == None || group == None; }
    void clear() {
        ID = None;
        group = None;
        Path.clear();
    }
};

// An infinite 2D line, or a ray: a point and a direction.
struct TLine2D {
    float x = 0, y = 0, dx = 0, dy = 0;
};

// Axis-aligned 2D box; y grows downward on screen, so min is the top-left corner.
class TAABB2 {
public:
    TVector2 min{100000, 100000};
    TVector2 max{-100000, -100000};

    void clear();
    void Copy(const TAABB2 &el);
    void expandBy(const TVector3 &aPoint);
    void expandBy(const TVector2 &aPoint);
    void expandBy(float x, float y);
    bool contains(double aPointX, double aPointY) const;
    // Corner I: x from min for even I, max for odd; y from min for I div 2 = 0. Only x and y are
    // set.
    TVector3 Corner(int I) const;
    TVector2 Corner2(int I) const;
};

// Whether the box spans exactly min to max.
inline bool SameBox(const TAABB2 &box, const TVector2 &min, const TVector2 &max) {
    return box.min.x == min.x && box.min.y == min.y && box.max.x == max.x && box.max.y == max.y;
}

double Vec2Dot(const TVector2 &a, const TVector2 &b);
double Vec3Dot(const TVector3 &a, const TVector3 &b);
void Vec3Cross(const TVector3 &a, const TVector3 &b, TVector3 &r);
// (dy, -dx) scaled to length len: the direction turned a quarter turn clockwise.
void Vec2Normal(float &x, float &y, float dx, float dy, float len);
double AngleFromSinCos(double s, double c);
void Vec2Normalize(TVector2 &v, TVector2 &r);
float Vec2Length(const TVector2 &v);
void Vec3Normalize(TVector3 &v);
float Vec3Length(const TVector3 &v);
// A point through a column-major 4x4 matrix, as OpenGL returns its model-view matrix; no division
// by w.
void Vec3Transform(const TVector3 &p, const double (&m)[16], TVector3 &r);
// False when the lines are parallel (|det| < 0.001); the out point is then not written.
bool IntersectLines2D(const TLine2D &l1, const TLine2D &l2, TVector2 &point);
// True and the point where the ray meets segment a-b (both ends included).
bool IntersectRaySegment2D(const TLine2D &ray, const TVector2 &a, const TVector2 &b,
                           TVector2 &point);
