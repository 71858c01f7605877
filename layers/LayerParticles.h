#pragma once
// The layer kind "particles": an emitter of short-lived textured quads (sparks, glow, fire, dust)
// over the layer's box. Particles start on pixels of a black-and-white mask laid over the box
// (its edges, its white or its black pixels), fly, spin, fade out and are born again. They are
// emitted in world coordinates: later moves of the layer do not carry particles in flight.
//
// Threads: SetProperty, the settings fields, loadImage, loadParticleMask, Copy and the presets
// run on the editor's thread under the show lock; updateGeometry, wasLoad and render run on the
// render thread of the context they name, under the same lock. EffectUpdate may be raised from
// any thread.

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/show/Layer.h"
#include "engine/texturecache/Image.h"

enum TLayerParticlesProperties : int {
    lpMinSizeX,
    lpMaxSizeX,
    lpMinSizeY, // stored; particles are square, sized from the X range
    lpMaxSizeY,
    lpVelocityMin,
    lpVelocityMax,
    lpAccelirationMin,
    lpAccelirationMax,
    lpTexNum, // pictures side by side in the particle texture
    lpTexProc1,
    lpTexProc2,
    lpTexProc3,       // stored; picture 3 takes the rest
    lpLifeTimeToShow, // spread of birth times after a (re)spawn
    lpLifeTimeMin,
    lpLifeTimeMax,
    lpDirectionAngleMin, // radians
    lpDirectionAngleMax,
    lpRotateAngleMin,
    lpRotateAngleMax,
    lpRotateVelocityMin,
    lpRotateVelocityMax,
    lpRotateAccelirationMin,
    lpRotateAccelirationMax,
    lpHideTimeMin, // fade-out span at the end of life
    lpHideTimeMax,
    lpColorRMin,
    lpColorRMax,
    lpColorGMin,
    lpColorGMax,
    lpColorBMin,
    lpColorBMax,
    lpNum
};

// Where particles start and which way they fly.
enum TLayerParticlesOptions : int {
    poDirectionSingle, // edge pixel, the layer's direction angle
    poDirectionIn,     // edge pixel, along the mask gradient
    poDirectionOut,    // edge pixel, against the gradient
    poPosionWhite,     // white pixel, the layer's direction angle
    poPositionBlack,   // black pixel, the layer's direction angle
};

using TParticleProperties = std::array<float, lpNum>;

class TLayer;

// One particle.
struct TParticle {
    uint16_t mVertexIndex[4] = {};
    TVector2 mVertexSize[4] = {}; // corner offsets from the centre
    TParticleProperties mProperties{};
    TLayer *mParentLayer = nullptr;
    float mSizeX = 0, mSizeY = 0;
    float mStartTime = 0, mLastTime = 0, mLifeTime = 0;
    float mVelocity = 0, mAcceliration = 0;
    TVector2 mPosition, mDirection, mDirectionStart;
    float mDirectionAngle = 0;
    float mRotateAngle = 0, mRotateVelocity = 0, mRotateAcceliration = 0;
    float mHideTime = 0;
    TVector4 mColor; // alpha: the layer's alpha at birth
    int mTexWidth = 0, mTexHeight = 0, mTexWidth2 = 0, mTexHeight2 = 0;
    int mTexNum = 0;
};

class TLayerParticles : public TLayer {
public:
    // The vertex numbers of a pool block are 16-bit: four per particle slot.
    static constexpr int MaxSlots = 16384;
    // The count grows with the layer's scale up to four times its base.
    static constexpr int MaxParticlesIncreasing = MaxSlots / 4;

    TLayerParticles();

    std::unique_ptr<TLayer> Allocate() const override;
    void Copy(const TLayer &el, bool ReleaseOldTexture) override;
    void AddRef(int aGpuNum) override;
    void Release(int aGpuNum) override;
    bool wasLoad(double aTime, int aGpuNum) override;
    void createGeometry(bool aFirstLoad) override;
    void updateGeometry(int aGpuNum, const TAABB2 &screenBox, float aTime, float aBeginTime,
                        float aEndTime, float aBeginAnimationTime) override;
    void render(int aGpuNum) override;
    void renderShadow(int) override {}
    void GenerateParticlePositionAndDirection(TVector2 &outPosition, TVector2 &outDirection,
                                              float &outAlpha) override;

    // The particle texture as coverage (alpha format) in both caches; False without an id.
    bool loadImage(const std::string &aPath, uint32_t aMinFilter, uint32_t aMagFilter,
                   uint32_t aWrap, uint32_t aBytesType);
    // The mask is read at the next build.
    bool loadParticleMask(const std::string &aPath);
    void SetProperty(TLayerParticlesProperties a_name, float a_value);
    float GetProperty(TLayerParticlesProperties a_name) const { return mProperties[a_name]; }
    // The base count clamped to what the mesh's 16-bit vertex numbers can hold.
    int clampedParticlesNum() const;

    // Render thread: the particle count of the current scale, and the state of the last build.
    int particleCount() const { return int(mParticles.size()); }
    const TGeometry &particleGeometry() const { return mGeometry; }
    const std::vector<TParticle> &particles() const { return mParticles; }

    // 1 asks the render threads to rebuild.
    std::atomic<int32_t> EffectUpdate{0};
    TImageWithGradient mImageWithGradient;
    int mParticlesNum = 300;
    int mOldNumParticles = 0;
    TLayerParticlesOptions mOptions = poDirectionSingle;
    float mDirectionAngle = 0; // degrees, 0 = up the screen, clockwise
    std::string mMaskPath;
    bool mIncreaseParticles = true;
    bool mSimpleModeTransparent = false; // ordinary transparency instead of additive light
    std::string mLoadedMaskPath;
    TID mParticlesTexture;
    TParticleProperties mProperties;
    std::array<std::string, lpNum> mProrertiesName; // names for the by-name accessors; empty
    std::array<TVector2, kRenderContextCount> mScreenMin{}, mScreenMax{};
    std::array<float, kRenderContextCount> mLastTime{}, mBeginTime{}, mEndTime{};

private:
    bool editorChange(int aGpuNum);
    void createEffectGeometry(int aGpuNum, float aBeginTime);
    void updateEffectGeometry(float aTime);
    // A frame that does not follow the last one (a seek, a pause's redraw, a rebuild): the
    // particles run from the slide's begin, or from several lifetimes before aTime, in frame
    // steps, so the frame shows what playing shows at aTime.
    void runEffectTo(float aTime, float aBeginTime);
    void upload();

    TGeometry mGeometry;
    std::vector<TParticle> mParticles;
};

// The particle layer with the dispersion settings its presets read and write.
class TZelLayerParticles : public TLayerParticles {
public:
    TZelLayerParticles() { UserIcon = 24; }
    std::unique_ptr<TLayer> Allocate() const override;
    void Copy(const TLayer &el, bool ReleaseOldTexture) override;

    bool SpeedUseOtherParams = true; // derive the life span from the top speed
    int SpeedDispersion = -1;        // percent below the top speed; -1 all at the top speed
    int SizeDispersion = -1;         // percent below the largest size; -1 one size
    std::string LastTextMask;        // the last text-mask key used as emitter mask

    // The emitter's mask when it is a text-mask key ("*..."), else LastTextMask.
    std::string GetLastTextMask() const;
    void SaveCurrentTextMask();
    // Before the emitter takes NewMask: every key-frame box becomes the smallest box of the new
    // mask's proportions covering the square around its centre, on the screen of context GpuNum.
    // Nothing when the new mask has the size of the mask in use or cannot be decoded.
    void UpdateKeyFramesScale(int GpuNum, const std::string &NewMask);
};

// Reads a source key (a file or a generated key) into aImage; False when it cannot be decoded.
bool LoadMaskImage(const std::string &aPath, TImage &aImage);
// Sets up particle slot k and spawns it at aBeginTime.
void InitParticle(TParticle &particle, TLayer &parent, const TParticleProperties &properties, int k,
                  float aBeginTime, TCustomVertexArray &vertices);
void SpawnParticle(TParticle &particle, float t, TCustomVertexArray &vertices);
void AnimateParticle(TParticle &particle, float t, TCustomVertexArray &vertices);
