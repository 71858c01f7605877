#pragma once
// The layer kind "snow": falling flakes over the whole screen of a slide, drawn from one texture
// that holds up to three square flake pictures side by side. The flake mesh is shared by both
// render contexts; each context rebuilds it on a settings change or a new screen box.
//
// Threads: updateParameters, Settings writes, loadImage and Copy run on the editor's thread under
// the show lock; updateGeometry, wasLoad and render run on the render thread of the context they
// name, under the same lock. EffectUpdate may be raised from any thread.

#include <array>
#include <atomic>
#include <memory>
#include <string>

#include "engine/show/Layer.h"
#include "engine/transitions/GeometryAnimationSnow.h"

class TLayerSnow : public TLayer {
public:
    TLayerSnow();

    std::unique_ptr<TLayer> Allocate() const override;
    // The settings, editor speed ranges and texture id of el; no texture reference is taken.
    void Copy(const TLayer &el, bool ReleaseOldTexture) override;
    bool wasLoad(double aTime, int aGpuNum) override;
    void AddRef(int aGpuNum) override;
    void Release(int aGpuNum) override;
    // Asks the render threads for a rebuild.
    void createGeometry(bool aFirstLoad) override;
    void updateGeometry(int aGpuNum, const TAABB2 &screenBox, float aTime, float aBeginTime,
                        float aEndTime, float aBeginAnimationTime) override;
    void render(int aGpuNum) override;
    void renderShadow(int) override {}

    // The flake strip in both contexts' caches, the id of the player's kept; False when the cache
    // gives no id.
    bool loadImage(const std::string &aPath, uint32_t aMinFilter, uint32_t aMagFilter,
                   uint32_t aWrap, uint32_t aBytesType);
    // Stores the settings (the flake count clamped) and asks for a rebuild.
    void updateParameters(const TSnowSettings &aSettings);

    // Kept for the editor so that it can switch between rocking and spinning.
    float mMinRotVelocityVibr = 0, mMaxRotVelocityVibr = 2.2f;
    float mMinRotVelocityNotVibr = 0, mMaxRotVelocityNotVibr = 2.2f;
    std::unique_ptr<TGeometryAnimationSnow> Effect;
    // 1 asks the render threads to rebuild Effect from Settings.
    std::atomic<int32_t> EffectUpdate{0};
    TID SnowTexture;
    // The flake settings (fields named as the effect's); writers then raise EffectUpdate.
    TSnowSettings Settings;
    std::array<TVector2, kRenderContextCount> mScreenMin{}, mScreenMax{};
    std::array<float, kRenderContextCount> mLastTime{}, mBeginTime{}, mEndTime{};
};
