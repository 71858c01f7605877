#pragma once
// The textured picture layer, base of nearly every other layer kind: a flat outline in the
// layer's plane with a picture, an optional mask on the second texture unit, an optional
// background texture, a soft edge about three pixels wide, a border band, a drop shadow and a
// mirrored reflection. Its look over time comes only from its key frames.
//
// Threads: geometry building, the per-frame update and drawing run on the render thread of the
// context they name, under the show lock; editing code that calls createGeometry or loadImage
// holds the same lock.

#include <array>
#include <string>

#include "engine/show/Layer.h"

class TLayerImage : public TLayer {
public:
    TLayerImage();

    bool wasLoad(double aTime, int aGpuNum) override;
    void Copy(const TLayer &el, bool ReleaseOldTexture) override;
    std::unique_ptr<TLayer> Allocate() const override;
    void render(int aGpuNum) override;
    void renderShadow(int aGpuNum) override;
    void updateGeometry(int aGpuNum, const TAABB2 &screenBox, float aTime, float aBeginTime,
                        float aEndTime, float aBeginAnimationTime) override;
    void createGeometry(bool aFirstLoad) override;
    void AddRef(int aGpuNum) override;
    void Release(int aGpuNum) override;
    bool isTransparent() override;
    bool coversViewport(int aGpuNum) override;
    bool flatPicture(int aGpuNum, TFlatPicture &out) override;
    void renderTrajectory() override;

    // Registers the picture file with both contexts' texture caches; False when the cache gives
    // no valid texture (the layer then draws its outline in its vertex colour).
    virtual bool loadImage(const std::string &aPath, uint32_t aMinFilter, uint32_t aMagFilter,
                           uint32_t aWrap, uint32_t aBytesType);
    // Binds the picture; wasLoad tells whether it was resident. False when nothing was bound.
    virtual bool BindTexture(int aGpuNum, bool &wasLoad);
    virtual void setColor(const TVector3 &aColor) { mColor = aColor; }
    // Push and pop of the layer transform.
    using TAnimatableSlide::afterRender;
    using TAnimatableSlide::beforeRender;
    virtual void beforeRender();
    virtual void afterRender();
    // May change the edge width in pixels (3 on entry) before each rebuild.
    virtual void correctSmoothing(double & /*smoothing*/, double /*aTime*/, double /*aBeginTime*/,
                                  double /*aEndTime*/) {}

    // The file of the first picture not resident in the context; empty when all are, or when that
    // picture is drawn from no file.
    std::string missingSource(int aGpuNum);

    TID mTextureId, mBackgroundId, mMaskId;
    // The picture key last asked for when it gave no texture (a file too large, missing or
    // damaged at the time): the layer still names it when saved, so the picture is not lost.
    std::string mUnreadTexture;
    TVector3 mColor{1, 1, 1};
    bool mWasCreate = false;
    double mViewMatrix[16]{};
    std::array<bool, kRenderContextCount> mUpdateAfterCreate{false, false};
    std::array<uint32_t, kRenderContextCount> mFrameRenderer{1000000, 1000000};
    double mWasSmoothing = 0;
    int mLayerWidth = 0, mLayerHeight = 0, mLayerWidth2 = 0, mLayerHeight2 = 0;
    int GroupID = 0;
    bool mOneMipLevel = false; // render thread: the picture is sampled from its finest level

protected:
    // Builds the ring meshes from the two outlines and places them in both pools.
    void buildRings(const std::vector<TCustomVertex> &rectangle,
                    const std::vector<TCustomVertex> &rounded);
    void placeInPools();
    // Some key frame, or the current state, shows a drop shadow.
    bool castsShadow() const;
    void buildShadowRingsWhenShown();
    // The per-frame ring update of context g (scales, border, mask, colours, box, pools).
    // e: the edge factor of the on-screen size; c, c1: the contours it gives with and without a
    // mask.
    void updateRings(int aGpuNum, double e, double c, double c1);
    // Some key frame moves or scales the mask away from the whole picture.
    bool maskOffCentre() const;
    void renderBody(int aGpuNum, bool shadowPass);
    bool shadowInvisible(int aGpuNum) const;
    bool isPictureKind() const { return name == "image" || name == "video"; }
    double lastUsed(TKeyFrameValues id, int aGpuNum) const {
        return GetKeyFrameOldValue(id, aGpuNum);
    }

private:
    bool needsRebuild(int aGpuNum, double c, double s);
    double texelsPerPixel(int aGpuNum);
    bool opaqueQuad(int aGpuNum, double (&window)[4][2]);
    bool drawsBodyAlone(int aGpuNum) const;
    bool flatTexture(int aGpuNum, TFlatPicture &out);
    void renderReflection(int aGpuNum);
};

// The engine's hooks for the layer kinds of this folder; call once at start-up.
void RegisterEngineLayerKinds();
