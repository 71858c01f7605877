#pragma once
// Effects driven per vertex or per cell from a kept flat copy of the mesh: the page roll and the
// explosion into tumbling cells. Any time can be shown in any order.

#include <cstdint>
#include <vector>

#include "engine/transitions/GeometryAnimation.h"

// One vertex of the page roll: when it starts and finishes its half turn about the roll axis.
struct TRulonParticle {
    uint32_t mVertexIndex = 0;
    float mBeginTime = 0, mEndTime = 0;
};

// Rolls the picture up like a page along one of eight axes (mParam[0] = 0..7).
class TGeometryAnimationRulon : public TGeometryAnimation {
public:
    TGeometryAnimationRulon();
    void createGeometry(const TAABB2 &aabb, double tw, double th, double tw2, double th2) override;
    void updateGeometry(int aGpuNum, double time, const TAABB2 &aabb, double tw,
                        double th) override;
    void render(int aGpuNum) override;

    // A strip of aNum steps across the box along the axis (2 * aNum vertices).
    void CreateParticlesGeometry(int aNum, const TAABB2 &aabb, double tw, double th, double tw2,
                                 double th2);
    void CreateRulon(TVector2 aStartRulon, TVector2 aEndRulon, float aRadius);
    void AnimateRulon(float aTime, float aRadius, float aDirectionAngle);

    TVector2 mStartRulon, mEndRulon;
    TVector2 mDir;
    float mDirAngle = 0, mLen = 0;
    std::vector<TRulonParticle> mParticles;
    std::vector<TCustomVertex> mVertices; // the flat mesh
    float mRadius = 0;                    // of the last build
};

// One cell of the explosion.
struct TExplosionParticle {
    std::vector<uint32_t> mVertexIndex;
    float mVelocity = 0;
    float mAngleVelocity = 0; // turns per time unit
    TVector3 mMoveDirection;
    TVector3 mPosition;
    float mDirAngle = 0; // radians, tumble axis in the screen plane
    float mAngle = 0;    // radians
    TVector3 mCenterVert;
    TVector2 mVec; // cell centre in texture coordinates minus the texture centre
    float mBeginTime = 0;
};

// Cuts the picture into square, diamond or hexagonal cells (mParam[3] mod 3) that tumble and fly
// away from the picture centre; with mReverse they come together instead.
class TGeometryAnimationExplosion : public TGeometryAnimation {
public:
    TGeometryAnimationExplosion();
    void createGeometry(const TAABB2 &aabb, double tw, double th, double tw2, double th2) override;
    void updateGeometry(int aGpuNum, double time, const TAABB2 &aabb, double tw,
                        double th) override;
    void render(int aGpuNum) override;

    double mWidth = 0, mWidthX = 0, mWidthY = 0;
    int mNumVert = 4;
    std::vector<TExplosionParticle> mParticles;
    std::vector<TCustomVertex> mVertices; // the flat mesh
    bool mReverse = false;
};

// The per-particle steps, free so that tests can drive one particle.
void AnimateRulonParticle(const TRulonParticle &particle, const TCustomVertex &flat,
                          TCustomVertex &out, float aTime, float aRadius, float aDirectionAngle,
                          TVector2 dir);
void InitExplosionParticle(TExplosionParticle &particle, const std::vector<TCustomVertex> &vertices,
                           double minSpeed, double maxSpeed, double minTurn, double maxTurn,
                           double tw, double th);
void AnimateExplosionParticle(TExplosionParticle &particle, const std::vector<TCustomVertex> &flat,
                              std::vector<TCustomVertex> &out, float time);
