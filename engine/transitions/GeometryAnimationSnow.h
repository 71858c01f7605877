#pragma once
// Falling snow: small textured quads that fall through the screen, sway sideways, spin or rock,
// are turned by a wind angle and fade out towards the end of their fall. The flakes keep their
// state between updates, so the picture depends on the sequence of times it is given.
//
// Threads: run by the render threads under the show lock (the snow layer that owns it); the mesh
// is written into both contexts' pools in the same order.

#include <cstdint>
#include <vector>

#include "engine/transitions/GeometryAnimation.h"

// The flake settings the snow layer hands over on every rebuild.
struct TSnowSettings {
    float _MinZ = -5, _MaxZ = 20; // depth range; the depth only sets the flake size
    float _MinAmplitude = 0.1f, _MaxAmplitude = 0.2f;
    float _MinVelocity = 10, _MaxVelocity = 13;
    float _MinPeriod = 0.9f, _MaxPeriod = 3; // sway cycles per fall
    float _Size = 0.7f;                      // flake size at the far depth
    float _WindAngle = 30;                   // degrees
    float _MinRotVelocity = 0, _MaxRotVelocity = 2.2f;
    float _MinMinRotAngle = -30, _MinMaxRotAngle = -30; // range of the lower rocking angle
    float _MaxMinRotAngle = 30, _MaxMaxRotAngle = 30;   // range of the upper rocking angle
    float _MinAlphaY = 0.5f, _MaxAlphaY = 1;            // fade band, 0 top .. 1 bottom
    float _Tex1Proc = 33.3f, _Tex2Proc = 33.3f;         // percent of flakes on pictures 1, 2
    bool _UseMinMaxRot = false;                         // rock instead of spinning
    int _NumParticles = 100;
};

// One flake.
struct TSnowParticle {
    uint16_t mVertexIndex[4] = {};
    float mBeginTime = 0, mEndTime = 0;
    float mMaxX = 0, mMinX = 0;
    float mWindAngle = 0; // degrees
    float mMinAlphaY = 0, mMaxAlphaY = 0;
    float mRotVelocity = 0;
    float mMinRotAngle = 0, mMaxRotAngle = 0; // degrees
    bool mUseMinMaxRot = false;
    bool mDirAngle = true; // rocking towards mMaxRotAngle
    float mLastRotTime = 0;
    float mZ = -5;
    float mAmplitude = 0;
    float mVelocity = 0;
    float mStartX = 0;
    float mStartY = 0, mEndY = 0;
    float mTranslateY = 0; // moves the flake back across the span when it leaves it
    float mPeriod = 0;
    float mStartAngle = 0; // radians
    float _GlobalAlpha = 1;
    float mSize = 0;
};

class TGeometryAnimationSnow : public TGeometryAnimation {
public:
    // The vertex numbers of a pool block are 16-bit: four per flake.
    static constexpr int MaxParticles = 16384;

    // tw, th: the flake picture's size; tw2, th2: its texture's size (pixels).
    void createGeometry(const TAABB2 &aabb, double tw, double th, double tw2, double th2) override;
    // time: the running snow time; the box and sizes are not used.
    void updateGeometry(int aGpuNum, double time, const TAABB2 &aabb, double tw,
                        double th) override;
    void render(int aGpuNum) override;

    TSnowSettings mSettings;
    float _GlobalAlpha = 1;
    std::vector<TSnowParticle> mParticles;
};

// Sets up flake i of n for a flake area of half-diagonal U.
void InitSnowParticle(TSnowParticle &particle, const TSnowSettings &settings, int i, int n,
                      float U);
// Moves the flake to time t and writes its four vertices.
void AnimateSnowParticle(TSnowParticle &particle, float t, TCustomVertexArray &vertices);
// The flake picture (0, 1 or 2) of texture square q drawn for percentages tex1, tex2, clamped to
// the last whole square of a picture tw wide in a texture th2 high.
int SnowPictureIndex(double r, double tex1, double tex2, double tw, double th2);
