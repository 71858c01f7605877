#pragma once
// Animated effect geometry: the rectangle of a slide turned into a mesh for a progress value
// (soft wipes, circles, mosaics, blinds, mask and blur quads, a full-view quad). The effect owns
// positions, vertex colours (alpha carries the reveal) and texture coordinates; the caller binds
// its textures and chooses the texture combining. Every upload writes the pools of both render
// contexts, and render(aGpuNum) draws from the pool of the calling context.

#include <array>
#include <memory>
#include <vector>

#include "engine/base/Vectors.h"
#include "engine/gpu/Geometry.h"
#include "engine/gpu/GeometryContainer.h"

// The depth of every effect mesh.
constexpr float kEffectMeshZ = -5;
// More cells than this comes only from a nonsense cell size or parameter; such a mesh is not built.
constexpr double kMaxEffectCells = 200000;

class TGeometryAnimation {
public:
    TGeometryAnimation() = default;
    virtual ~TGeometryAnimation() = default;
    TGeometryAnimation(const TGeometryAnimation &) = delete;
    TGeometryAnimation &operator=(const TGeometryAnimation &) = delete;

    // Builds the mesh for the box; tw, th are the texture-coordinate extents of the primary
    // texture across the box, tw2, th2 those of a second texture. A degenerate box or parameter
    // builds an empty mesh, which draws nothing.
    virtual void createGeometry(const TAABB2 &aabb, double tw, double th, double tw2,
                                double th2) = 0;
    // Moves the mesh for progress `time` (0 start, 1 end) and uploads it.
    virtual void updateGeometry(int aGpuNum, double time, const TAABB2 &aabb, double tw,
                                double th) = 0;
    virtual void render(int aGpuNum);

    bool wasCreated() const { return mWasCreated; }
    void setNotCreated() { mWasCreated = false; }
    bool isValid() const;
    // Uploads the mesh into the pools of both contexts, in place when the size is unchanged.
    void Update();

    const TGeometry &geometry() const { return mGeometry; }

    std::array<double, 4> mParam{};

protected:
    // Draws the uploaded mesh with blending and alpha test as every effect wants it.
    void renderMesh(int aGpuNum);

    TGeometry mGeometry;
    TGeometryBatch mBatch{};
    bool mWasCreated = false;
};

// The box's texture mapping: u across, v flipped so the top of the box is the top of the picture.
struct TBoxMapping {
    double minX, minY, width, height, tw, th;
    TBoxMapping(const TAABB2 &box, double tw, double th);
    TVector2 operator()(double x, double y) const;
};

// A box with room for a mesh: finite, with a positive width and height.
bool isUsableBox(const TAABB2 &box);

// A soft diagonal wipe from one corner: nothing at time 0, the whole box at time 1.
class TGeometryAnimationLine : public TGeometryAnimation {
public:
    TGeometryAnimationLine();
    void createGeometry(const TAABB2 &aabb, double tw, double th, double tw2, double th2) override;
    void updateGeometry(int aGpuNum, double time, const TAABB2 &aabb, double tw,
                        double th) override;

    // One of the wipes the effect draws: the corner it runs from (as mTcMode) and its own time.
    struct TWipe {
        int corner;
        double time;
    };
    // The wipes drawn at Time with a soft edge of Width, in the order they are drawn.
    virtual void wipes(double Time, double Width, std::vector<TWipe> &Out) const;

    double mWidth = 0; // soft-edge width as a fraction of the diagonal
    int mTcMode = 0;   // which mirrored box the wipe works in

protected:
    explicit TGeometryAnimationLine(int tcMode);
};

class TGeometryAnimationLine2 : public TGeometryAnimationLine {
public:
    TGeometryAnimationLine2() : TGeometryAnimationLine(1) {}
};
class TGeometryAnimationLine3 : public TGeometryAnimationLine {
public:
    TGeometryAnimationLine3() : TGeometryAnimationLine(2) {}
};
class TGeometryAnimationLine4 : public TGeometryAnimationLine {
public:
    TGeometryAnimationLine4() : TGeometryAnimationLine(3) {}
};

// Two wipes at once; owns no mesh of its own.
class TGeometryAnimationCompositeLine : public TGeometryAnimationLine {
public:
    void createGeometry(const TAABB2 &aabb, double tw, double th, double tw2, double th2) override;
    void updateGeometry(int aGpuNum, double time, const TAABB2 &aabb, double tw,
                        double th) override;
    void render(int aGpuNum) override;
    void wipes(double Time, double Width, std::vector<TWipe> &Out) const override;

    std::unique_ptr<TGeometryAnimationLine> mLine1, mLine2;

protected:
    TGeometryAnimationCompositeLine(std::unique_ptr<TGeometryAnimationLine> line1,
                                    std::unique_ptr<TGeometryAnimationLine> line2, bool halfTime);

private:
    bool mHalfTime; // each part covers a little more than half the diagonal
};

class TGeometryAnimationDoubleLine : public TGeometryAnimationCompositeLine {
public:
    TGeometryAnimationDoubleLine();
};
class TGeometryAnimationDoubleLine2 : public TGeometryAnimationCompositeLine {
public:
    TGeometryAnimationDoubleLine2();
};
class TGeometryAnimationFourLine : public TGeometryAnimationCompositeLine {
public:
    TGeometryAnimationFourLine();
};

// A disc that opens from the centre to the farthest corner, or closes down to a soft dot.
class TGeometryAnimationCircle : public TGeometryAnimation {
public:
    TGeometryAnimationCircle();
    void createGeometry(const TAABB2 &aabb, double tw, double th, double tw2, double th2) override;
    void updateGeometry(int aGpuNum, double time, const TAABB2 &aabb, double tw,
                        double th) override;

    double mWidth = 0; // soft band
    TVector3 mCenter;
    double mRadius = 0;
    bool mDirection = true; // opening
    int mNumPoints = 100;   // outline points
};

// Cells revealed one by one in a random order.
class TGeometryAnimationMozaik : public TGeometryAnimation {
public:
    void createGeometry(const TAABB2 &aabb, double tw, double th, double tw2, double th2) override;
    void updateGeometry(int aGpuNum, double time, const TAABB2 &aabb, double tw,
                        double th) override;

    int cellCount() const { return static_cast<int>(mOrder.size()); }

    double mWidth = 0, mWidthX = 0, mWidthY = 0;
    int mNumVert = 4;
    int mNumPointsFigureX = 0, mNumPointsFigureY = 0;
    int mNumShow = 0;
    std::vector<int> mOrder; // reveal rank of each cell
    bool mFirstShow = true;

protected:
    enum class Shape { Box, Romb, Angle };
    explicit TGeometryAnimationMozaik(Shape shape);

private:
    void setCellAlpha(int cell, float alpha);
    void dealOrder();

    Shape mShape;
    std::vector<int> mCellOfRank;
};

class TGeometryAnimationMozaikBox : public TGeometryAnimationMozaik {
public:
    TGeometryAnimationMozaikBox() : TGeometryAnimationMozaik(Shape::Box) {}
};
class TGeometryAnimationMozaikRomb : public TGeometryAnimationMozaik {
public:
    TGeometryAnimationMozaikRomb() : TGeometryAnimationMozaik(Shape::Romb) {}
};
class TGeometryAnimationMozaikAngle : public TGeometryAnimationMozaik {
public:
    TGeometryAnimationMozaikAngle() : TGeometryAnimationMozaik(Shape::Angle) {}
};

// Slats turning about their middle lines until they stand edge-on and vanish.
class TGeometryAnimationJaluze : public TGeometryAnimation {
public:
    void createGeometry(const TAABB2 &aabb, double tw, double th, double tw2, double th2) override;
    void updateGeometry(int aGpuNum, double time, const TAABB2 &aabb, double tw,
                        double th) override;
    void render(int aGpuNum) override;

    double mWidth = 0;
    int mNumJaluze = 0;

protected:
    explicit TGeometryAnimationJaluze(bool vertical);

private:
    void laySlats(const TAABB2 &aabb);
    bool mVertical; // horizontal slats stacked down the box, turning about horizontal lines
};

class TGeometryAnimationJaluzeVert : public TGeometryAnimationJaluze {
public:
    TGeometryAnimationJaluzeVert() : TGeometryAnimationJaluze(true) {}
};
class TGeometryAnimationJaluzeHor : public TGeometryAnimationJaluze {
public:
    TGeometryAnimationJaluzeHor() : TGeometryAnimationJaluze(false) {}
};

// A quad whose second texture is a mask picture; the vertex alpha runs 1 -> 0 -> 1.
class TGeometryAnimationGradient : public TGeometryAnimation {
public:
    void createGeometry(const TAABB2 &aabb, double tw, double th, double tw2, double th2) override;
    void updateGeometry(int aGpuNum, double time, const TAABB2 &aabb, double tw,
                        double th) override;
};

// A quad whose texture coordinates are shifted by (mBeginTw, mBeginTh).
class TGeometryAnimationBlur : public TGeometryAnimation {
public:
    void createGeometry(const TAABB2 &aabb, double tw, double th, double tw2, double th2) override;
    void updateGeometry(int aGpuNum, double time, const TAABB2 &aabb, double tw,
                        double th) override;

    float mBeginTw = 0, mBeginTh = 0;
};

// One quad reaching past the visible layer plane, behind it at z = 0.
class TGeometryAnimationAlpha : public TGeometryAnimation {
public:
    void createGeometry(const TAABB2 &aabb, double tw, double th, double tw2, double th2) override;
    void updateGeometry(int aGpuNum, double time, const TAABB2 &aabb, double tw,
                        double th) override;

    float _Alpha = 1;
    // Width / height of the viewport, given by the user.
    double mAspect = 1;
};

// Cell layouts shared by the mosaics and the explosion: each appends whole cells of `vertsPerCell`
// consecutive vertices (colour and texture left to the caller) and returns the cell count.
int appendBoxCells(TGeometry &geom, const TAABB2 &box, int across, int down, double cellW,
                   double cellH);
int appendRombCells(TGeometry &geom, const TAABB2 &box, int columns, int rows, double cellW,
                    double cellH);
int appendHexCells(TGeometry &geom, const TAABB2 &box, int columns, int rows, double cellW,
                   double cellH);
