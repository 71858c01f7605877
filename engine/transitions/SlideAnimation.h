#pragma once
// The transition renderer: draws one frame of a slide's outgoing transition. During the last
// GetAnimationLength seconds of the current (outgoing) slide it eases the progress, prepares the
// kind's effect geometry, renders one or both slides into off-screen textures (or draws them
// under a matrix) and composes the frame. Runs on the render thread of its context under the show
// lock; transitions are drawn in the player's context (kPlayerContext) only.

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/OrvEasing.h"
#include "engine/base/Vectors.h"
#include "engine/gpu/FrameBufferObject.h"
#include "engine/gpu/Texture.h"
#include "engine/show/AnimatableSlide.h"
#include "engine/show/FrameDescription.h"
#include "engine/show/ShowRenderer.h"
#include "engine/transitions/GeometryAnimation.h"
#include "engine/transitions/TransitionKinds.h"
#include "engine/transitions/TransitionTransforms.h"

class TLayer;

// A mask picture of the texture caches; the index in the renderer is a slide's gradient number.
struct TGradientMask {
    TID ID;
    uint32_t width = 0, height = 0;   // the picture
    uint32_t width2 = 0, height2 = 0; // the texture holding it
};

// The texture caches that hold the mask pictures, one per render context.
class TTransitionMaskCache {
public:
    virtual ~TTransitionMaskCache() = default;
    // Loads the picture as an alpha texture (linear mipmaps, clamped) into the cache of the
    // context and gives its id and sizes.
    virtual TGradientMask loadMask(int aGpuNum, const std::string &aPath) = 0;
    // The mask is resident in the cache of the context.
    virtual bool wasLoad(int aGpuNum, const TID &aId) = 0;
    // Uploads the mask even though no layer holds a reference to it; True once resident.
    virtual bool load(int aGpuNum, const TID &aId) = 0;
    // Binds the mask on the active texture unit.
    virtual bool bind(int aGpuNum, const TID &aId) = 0;
};

class TSlidesAnimation {
public:
    TSlidesAnimation();
    ~TSlidesAnimation();
    TSlidesAnimation(const TSlidesAnimation &) = delete;
    TSlidesAnimation &operator=(const TSlidesAnimation &) = delete;

    void AddRef() { ++mNumRef; }
    // The last release frees the render textures and the framebuffer (render thread).
    void Release();

    // Draws the transition background layer when it is in use; True when it is loaded (or none).
    bool choosedBackgroundRender(int aGpuNum);
    // Loads mask picture aStr and gives the slide its gradient number; masks are shared by id.
    void loadGradientMask(TAnimatableSlide *CurrentSlide, const std::string &aStr);
    // Recomputes the screen area from the current GL matrices; the show calls it every frame.
    void resizeScene();
    // The mask's id, or an empty id when there is no such mask.
    TID getMaskId(int mask, int gpuNum) const;
    bool wasLoad(double aTime, TAnimatableSlide *CurrentSlide, int gpuNum);
    bool wasLoadTextures(TAnimatableSlide *CurrentSlide, TAnimatableSlide *NextSlide,
                         int SlidesCount, int aGpuNum, double aTime);
    // Draws the frame; the show's first slide and the show time are not used.
    bool animation(const TShowFrame &frame);
    // The frame animation would draw, as flat pictures: each side's, and the transition between
    // them when it is a mix, a shift, the diagonal wipes or the opening circle; false for every
    // other frame (it is drawn).
    bool describe(const TShowFrame &frame, TFrameDescription &out);

    // The drawing area in the window, in pixels; written by the show's resize.
    void setScreen(int x, int y, int width, int height);
    void setBackgroundLayer(std::unique_ptr<TLayer> layer);
    TLayer *backgroundLayer() const { return mBackgroundLayer.get(); }

    const TAABB2 &box() const { return mBox; }
    double textureWidthScale() const;
    double textureHeightScale() const;
    int maskCount() const { return static_cast<int>(mMasks.size()); }

    TVector3 mSlideAnimationBackgroundColor{0, 0, 0};
    bool mBackgroundUse = false;
    TAABB2 mRamkaBox; // "ramka", the frame: the client area inside the show's frame overlay
    // The effect list: slot effectSlot(e) holds the geometry of fixed effect e, and the mask
    // wipes follow from maskEffectSlot(0) on, one per mask.
    std::vector<std::unique_ptr<TGeometryAnimation>> mAnimations;
    TOrvEasing mTimeEasing;
    TTexture mFirstRenderTexture, mSecondRenderTexture;

    double m3DBarabanAngle = 35;
    double m3DBarabanRadius = 15;
    double m3DBarabanRadiusY = 15;
    double m3DBarabanRadiusZ = 2;
    double m3DMoveRadius = 10;
    double m3DMoveRadiusY = 10;

private:
    // The slides and time of the frame being drawn.
    using Frame = TShowFrame;
    // The two sides of a kind; either may be nil (background variants, the last slide).
    struct Sides {
        TAnimatableSlide *outgoing, *incoming;
    };
    using DrawFn = bool (TSlidesAnimation::*)(const Frame &, const TTransitionKindInfo &, double,
                                              Sides);

    // The slot of the effect the kind prepares, or -1 for none (or a mask that is not loaded).
    int effectNumber(const TTransitionKindInfo &info, TAnimatableSlide *current) const;
    void prepareEffect(int n);
    void ensureRenderTextures();
    TGeometryAnimation &effectGeometry(TTransitionEffect effect) {
        return *mAnimations[static_cast<size_t>(effectSlot(effect))];
    }
    void handOverParameters(TTransitionEffect effect, TAnimatableSlide *outgoing);

    bool drawOutgoing(const Frame &f, TAnimatableSlide *slide);
    TSlideDrawArgs outgoingArgs(const Frame &f, TAnimatableSlide *slide) const;
    // The incoming slide at its own time; nothing for none.
    bool renderNextSlide(const Frame &f, TAnimatableSlide *next);
    TSlideDrawArgs nextSlideArgs(const Frame &f, TAnimatableSlide *next) const;
    bool drawOutgoingOrBackground(const Frame &f, TAnimatableSlide *slide);
    bool drawIncomingOrBackground(const Frame &f, TAnimatableSlide *slide);
    template <typename Draw> bool renderToTexture(TTexture &texture, int w, int h, Draw draw);
    void renderBackground(int aGpuNum);
    static bool anyUseClipPlanes(TAnimatableSlide *a, TAnimatableSlide *b);
    void drawEffect(TTransitionEffect effect, TTexture &texture, double p, int aGpuNum);

    bool describeIncoming(const Frame &f, TAnimatableSlide *next, std::vector<TFlatPicture> &out);
    bool describePush(const Frame &f, const TTransitionKindInfo &info, double p,
                      TAnimatableSlide *next, TFrameDescription &out);
    bool screenBoxAxes(TTextureAxis &u, TTextureAxis &v) const;
    bool describeDiagonalWipe(TTransitionEffect effect, double p,
                              const std::array<double, 4> &params, TFlatMask &out) const;
    bool describeOpeningCircle(double p, const std::array<double, 4> &params, TFlatMask &out) const;

    bool drawUnchanged(const Frame &, const TTransitionKindInfo &, double, Sides);
    bool drawFadeCombine(const Frame &, const TTransitionKindInfo &, double, Sides);
    bool drawMaskWipe(const Frame &, const TTransitionKindInfo &, double, Sides);
    bool renderNextThroughEffect(const Frame &, const TTransitionKindInfo &, double, Sides);
    bool renderCurrentThroughEffect(const Frame &, const TTransitionKindInfo &, double, Sides);
    bool renderTwoTexturesEffect(const Frame &, const TTransitionKindInfo &, double, Sides);
    bool drawBlur(const Frame &, const TTransitionKindInfo &, double, Sides);
    bool drawPose(const Frame &, const TTransitionKindInfo &, double, Sides);
    bool drawFadeAlpha(const Frame &, const TTransitionKindInfo &, double, Sides);
    bool drawTemplateSlide(const Frame &, const TTransitionKindInfo &, double, Sides);
    static const std::array<DrawFn, 14> kDrawings;

    TFrameBufferObject mFBO;
    int mNumRef = 0;
    double mViewMatrix[16] = {}, mProjMatrix[16] = {};
    int mViewport[4] = {0, 0, 0, 0};
    double mMinX = 0, mMinY = 0, minZ = 0, mMaxX = 0, mMaxY = 0, mMaxZ = 0;
    double mCenterX = 0, mCenterY = 0, mCenterZ = 0;
    std::unique_ptr<TLayer> mBackgroundLayer;
    TAABB2 mBox, mNewBox;
    std::atomic<int> mScreenWidth{640}, mScreenHeight{480}, mScreenX{0}, mScreenY{0};
    int mScreenWidth2 = 1024, mScreenHeight2 = 512;
    std::vector<TGradientMask> mMasks;
    TTransitionMaskCache *mMaskCache;
};
