#pragma once
// Base of every object on a slide: identity and drawing order, key frames with the current
// animated values, depth, alpha and reflection, rotation centre, boxes, picture sizes and the
// CPU meshes with their places in the geometry pool. Kinds supply drawing and GPU resources.

#include "engine/base/FloatRect.h"
#include "engine/base/RenderContextIds.h"
#include "engine/base/Vectors.h"
#include "engine/gpu/Geometry.h"
#include "engine/gpu/GeometryBatch.h"
#include "engine/show/AnimatableSlide.h"
#include "engine/show/FrameDescription.h"
#include "engine/show/KeyFrames.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class TLayer : public TAnimatableSlide {
public:
    TLayer() = default;

    // Every concrete kind answers from its own resources.
    bool wasLoad(double /*aTime*/, int /*aGpuNum*/) override { return false; }

    // Copies the base settings of el (not the meshes, pool places, per-context values,
    // fTranslateX, mRenderTrajectory, LastPosition or UserIcon); kinds add their own fields.
    virtual void Copy(const TLayer &el, bool ReleaseOldTexture);
    // A new, empty layer of the same kind; used by copying and undo.
    virtual std::unique_ptr<TLayer> Allocate() const = 0;
    // Per-frame work on the render thread.
    virtual void Frame() {}
    virtual void ReleaseResources(int /*aGpuNum*/) {}
    virtual void CanAlocateResources(int /*aGpuNum*/) {}
    virtual void render(int aGpuNum) = 0;
    // Drawn right before the layer's render.
    virtual void renderShadow(int aGpuNum) = 0;
    // The body mesh; every kind draws through its own render, so the base draws nothing.
    virtual void renderGeometry(int /*aGpuNum*/) {}
    virtual void updateGeometry(int /*aGpuNum*/, const TAABB2 & /*screenBox*/, float /*aTime*/,
                                float /*aBeginTime*/, float /*aEndTime*/,
                                float /*aBeginAnimationTime*/) {}
    // Builds the meshes from the layer data; kinds begin with init.
    virtual void createGeometry(bool /*aFirstLoad*/) {}
    virtual void AddRef(int /*aGpuNum*/) {}
    virtual void Release(int /*aGpuNum*/) {}
    virtual void pauseVideo(int /*aGpuNum*/) {}
    virtual bool isTransparent() { return false; }
    // Render thread, after the frame's update: the layer's next render, under the current
    // matrices, fills the whole viewport with opaque pixels of its own (no shadow, border,
    // reflection or blend mode of its own showing), so nothing under it needs drawing.
    virtual bool coversViewport(int /*aGpuNum*/) { return false; }
    // Render thread, after the frame's update, while exporting: the layer's drawing as one flat
    // picture (TFlatPicture) under the current matrices; false when it is not one.
    virtual bool flatPicture(int /*aGpuNum*/, TFlatPicture & /*out*/) { return false; }
    virtual void resize(int /*aX*/, int /*aY*/, int /*aWidth*/, int /*aHeight*/,
                        int /*aWindowWidth*/, int /*aWindowHeight*/) {}
    virtual void deleteKeyFrame(int /*aNum*/) {}
    virtual void setGlobalAlpha(double aValue) { mGlobalAlpha = aValue; }
    // Emission point of a particle layer; other kinds leave the outputs alone.
    virtual void GenerateParticlePositionAndDirection(TVector2 & /*outPosition*/,
                                                      TVector2 & /*outDirection*/,
                                                      float & /*outAlpha*/) {}
    virtual void renderTrajectory() {}

    // Reach into the nested slide of a "slide" layer; every other kind answers with the base.
    virtual void layerSlideSetAnimation(const std::string & /*aName*/) {}
    virtual void layerSlideSetTimeLength(double /*aTime*/) {}
    virtual void layerSlideSetAnimationLength(double /*aTime*/) {}
    virtual void layerSlideSetAnimationParam(int /*num*/, double /*value*/) {}
    virtual void layerSlideSort() {}
    virtual void layerSlideHandleWheel(int /*x*/, int /*y*/, int /*wheel*/) {}
    virtual int layerSlideHandleMove(int /*x*/, int /*y*/, double & /*Angle*/) { return 0; }
    virtual int layerSlideHandleButtonLeft(int /*x*/, int /*y*/, bool /*state*/) { return 0; }
    virtual int layerSlideGetSelected() { return 0; }
    virtual bool layerSlideWasAddOrDelete() { return false; }
    virtual int layerSlideGetLayersCount() { return 0; }
    virtual void layerSlideSetSelected(int /*aNum*/) {}
    virtual void layerSlideDeleteSelectedKeyFrame(int /*aNum*/) {}
    virtual void layerSlideDeleteSelected() {}
    // Takes the layer; -1 when there is no nested slide to put it in (it is then dropped).
    virtual int layerSlideAdd(std::unique_ptr<TLayer> /*aValue*/) { return -1; }
    virtual TLayer *layerSlideGetSnowLayer() { return nullptr; }
    virtual TLayer *layerSlideGetLayer(int /*num*/) { return nullptr; }
    // The nested slide's selection handles.
    virtual TLayer *layerSlideGetSelectedLayer() { return nullptr; }
    virtual TLayer *layerSlideGetBackgroundLayer() { return nullptr; }
    virtual TLayer *layerSlideGetVideoBackgroundLayer() { return nullptr; }
    virtual void layerSlideRender(int /*aGpuNum*/, double /*aTime*/, const TAABB2 & /*mBox*/,
                                  const TAABB2 & /*mRamkaBox*/) {}
    virtual void layerSlideSelectLayer(int /*aGpuNum*/) {}
    virtual TAnimatableSlide *layerSlideGetSlide() { return nullptr; }
    virtual void layerSlideSetSlide(TAnimatableSlide * /*Current*/, TAnimatableSlide * /*Next*/) {}

    // The current animated values for aTime of the span aBeginTime..aEndTime.
    void update(double aTime, double aBeginTime, double aEndTime);
    double GetKeyFrameValue(TKeyFrameValues aId) const;
    // Into the selected key frame; AngleOXY is first brought into -180..180 by one step.
    void SetKeyFrameValue(TKeyFrameValues aId, double aValue);
    // The current value differs from the one last used in render context aGpuNum.
    bool IsKeyFrameValueNew(TKeyFrameValues aId, int aGpuNum) const;
    void UpdateOldValue(TKeyFrameValues aId, int aGpuNum);
    double GetKeyFrameOldValue(TKeyFrameValues aId, int aGpuNum) const;
    void SetKeyFrameOldValue(TKeyFrameValues aId, int aGpuNum, double aValue);

    // Start of every createGeometry: clears meshes, computes texture scales; on the first load
    // takes the first key frame's values as current and as last used in both contexts.
    void init(bool aFirstLoad);
    // aabb from the border and body meshes, symmetric about the origin.
    void CalcAABB();
    void CalcTransformAABB(TAABB2 &aabbTransform, float &zTransform, bool Rotate);
    // Grows aMin and aMax (not reset first) by the corners after the full 3D transform.
    void GetTransformedAABB(TVector3 &aMin, TVector3 &aMax);
    // Rotation centre in model units; it moves with the scale about the middle of the box.
    TVector3 getCenter() const;
    TVector3 getCenter(const TAABB2 &aAABB) const;
    TVector3 getCenter(float aMinX, float aMinY, float aMaxX, float aMaxY) const;
    // Turns pending new positions and scales of the key frames into translate and scale values.
    void updateScreen(const TAABB2 &screenBox);
    // Frame rectangle as fractions of the screen box: of the selected key frame, or of the
    // current values when none is selected.
    TFloatRect GetCurrentPosition(const TAABB2 &screenBox);
    // All zero when the index is outside the key frames.
    TFloatRect GetPosition(int KeyFrameIndex, const TAABB2 &screenBox) const;
    void CopyBatches(const TLayer &el);

    TAABB2 mScreenAabb;
    TAABB2 aabb;
    double z = -5;
    int32_t renderLevel = 100000;
    std::string name;
    TKeyFrames mKeyFrames;
    double mGlobalAlpha = 1;
    double mAlphaMirror = 1;
    bool mReflection = false;
    double mReflectionAlpha = 0.3;
    double mReflectionGradient = -0.95;
    double fTranslateX = 0;
    float mCenterPosX = 0.5f;
    float mCenterPosY = 0.5f;
    std::array<float, kRenderContextCount> mLastCenterPosX{0.5f, 0.5f};
    std::array<float, kRenderContextCount> mLastCenterPosY{0.5f, 0.5f};
    bool mRenderTrajectory = false;
    bool mSaveProportion = false;

    TGeometryBatch mShadowBatch, mShadowBatchAlias, mBorderBatch, mBackgroundBatch, mGeometryBatch,
        mGeometryBatchAlias, mDirkaBatch, mDirkaShadowBatch, mBackgroundShadowBatch,
        mGeometryZBatch, mGeometryZAliasBatch, mBorderAliasBatch, mBackgroundAliasBatch;

    TGeometry mGeomBorderAlias, mGeomBackgroundAlias, mGeomZ, mGeomZAlias, geomAlias, geom,
        mGeomBackground, mGeomBorder, mGeomShadow, mGeomBackgroundShadow;
    TGeometry mGeomDirka; // "dirka", the hole: the picture filling the opening inside the border
    TGeometry mGeomDirkaShadow;

    bool mCheckMask = false;
    bool blur = true;
    uint32_t alias = 0;
    double radius1 = 0, radius2 = 0, radius3 = 0;
    int32_t numPoints = 0;
    uint32_t mWidth = 0, mHeight = 0;   // the picture, in pixels
    uint32_t mWidth2 = 0, mHeight2 = 0; // its texture: sizes rounded up to powers of two
    uint32_t mBackgroundWidth = 0, mBackgroundHeight = 0, mBackgroundWidth2 = 0,
             mBackgroundHeight2 = 0;
    uint32_t mMaskWidth = 0, mMaskHeight = 0, mMaskWidth2 = 0, mMaskHeight2 = 0;
    int32_t mOpaqueIndices = 0, mOpaqueShadowIndices = 0;
    std::array<double, kRenderContextCount> mLastAlpha{};
    std::array<double, kRenderContextCount> mLastMirror{};
    double w = 0, h = 0;   // picture / texture size: mWidth / mWidth2, mHeight / mHeight2
    double wm = 0, hm = 0; // mask picture / its texture size (mMaskWidth / mMaskWidth2, ...)
    double wb = 0, hb = 0; // background picture / its texture size (mBackgroundWidth / ...)
    double pw = 0, ph = 0; // outline half width, height: mWidth, mHeight / picture diagonal
    int32_t mFrameCoordinatesMode = 0;
    float mBeginX = 0, mBeginY = 0, mEndX = 0, mEndY = 0;
    int32_t mRenderMode = 0;
    bool mRenderModeEnabled = false;
    TFloatRect LastPosition;
    std::string UserName;
    int32_t UserIcon = 9;
    bool Visible = true;

private:
    TFloatRect frameRect(double tx, double ty, double sx, double sy, const TAABB2 &screenBox) const;
};
