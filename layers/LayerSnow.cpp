/*
 * Draws animated snow as one textured mesh driven by the slide's time. Settings, picture and sizes
 * are gathered on the editor's side, and EffectUpdate carries the wish for a rebuild to
 * updateGeometry, which hands them to Effect before anything is drawn. Between rebuilds
 * updateGeometry only moves the flakes on, and render just sets the texture state and draws. The
 * texture cache is told of use through AddRef and Release, which must be paired while SnowTexture
 * stays the same.
 */
#include "layers/LayerSnow.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>

#include "engine/gpu/GLExtensions.h"
#include "engine/texturecache/TextureContainerGroup.h"

TLayerSnow::TLayerSnow() : Effect(std::make_unique<TGeometryAnimationSnow>()) {
    name = "snow";
    blur = false;
    mSaveProportion = false;
    UserIcon = 23;
}

std::unique_ptr<TLayer> TLayerSnow::Allocate() const { return std::make_unique<TLayerSnow>(); }

void TLayerSnow::Copy(const TLayer &el, bool ReleaseOldTexture) {
    const auto &source = dynamic_cast<const TLayerSnow &>(el); // std::bad_cast otherwise
    TLayer::Copy(el, ReleaseOldTexture);
    // Copy does not raise EffectUpdate. Resetting the remembered boxes makes a screen box other
    // than -1..1 look new, and so brings the rebuild.
    mScreenMin.fill({-1, -1});
    mScreenMax.fill({1, 1});
    Settings = source.Settings;
    mMinRotVelocityVibr = source.mMinRotVelocityVibr;
    mMaxRotVelocityVibr = source.mMaxRotVelocityVibr;
    mMinRotVelocityNotVibr = source.mMinRotVelocityNotVibr;
    mMaxRotVelocityNotVibr = source.mMaxRotVelocityNotVibr;
    SnowTexture = source.SnowTexture;
}

// A layer without a picture counts as loaded, so it never holds up its slide.
bool TLayerSnow::wasLoad(double, int aGpuNum) {
    return SnowTexture.empty() || TextureContainerGroups[aGpuNum].load(SnowTexture, aGpuNum);
}

void TLayerSnow::AddRef(int aGpuNum) {
    if (!SnowTexture.empty())
        TextureContainerGroups[aGpuNum].AddRef(SnowTexture);
}

void TLayerSnow::Release(int aGpuNum) {
    if (!SnowTexture.empty())
        TextureContainerGroups[aGpuNum].Release(SnowTexture);
}

void TLayerSnow::createGeometry(bool) { EffectUpdate.exchange(1); }

void TLayerSnow::updateParameters(const TSnowSettings &aSettings) {
    Settings = aSettings;
    Settings._NumParticles =
        std::clamp(Settings._NumParticles, 0, TGeometryAnimationSnow::MaxParticles);
    EffectUpdate.exchange(1);
}

bool TLayerSnow::loadImage(const std::string &aPath, uint32_t aMinFilter, uint32_t aMagFilter,
                           uint32_t aWrap, uint32_t aBytesType) {
    TTextureSize size;
    TID id = LoadTextureInBothCaches(
        aPath,
        {.minFilter = aMinFilter, .magFilter = aMagFilter, .wrap = aWrap, .bytesType = aBytesType},
        size);
    // On failure the former picture and its sizes stay in use.
    if (id.empty())
        return false;
    SnowTexture = id;
    // Negative sizes become 0 first; cast straight to unsigned, -1 would turn into 4294967295.
    mWidth = uint32_t(std::max(size.width, 0));
    mHeight = uint32_t(std::max(size.height, 0));
    mWidth2 = uint32_t(std::max(size.width2, 0));
    mHeight2 = uint32_t(std::max(size.height2, 0));
    return true;
}

void TLayerSnow::updateGeometry(int aGpuNum, const TAABB2 &screenBox, float aTime, float aBeginTime,
                                float aEndTime, float) {
    const int g = aGpuNum;
    // The effect's clock runs at a fifth of slide time, counted from the start: begin 2 and time
    // 12 give t = 2.
    const double t = (double(aTime) - aBeginTime) / 5;
    if (EffectUpdate.load() == 1 || !SameBox(screenBox, mScreenMin[g], mScreenMax[g])) {
        // Lowered before the copy: a change made meanwhile raises it again.
        EffectUpdate.exchange(0);
        mScreenMin[g] = screenBox.min;
        mScreenMax[g] = screenBox.max;
        Effect->mSettings = Settings;
        mLastTime[g] = aTime;
        mBeginTime[g] = aBeginTime;
        mEndTime[g] = aEndTime;
        Effect->createGeometry(screenBox, mWidth, mHeight, mWidth2, mHeight2);
        Effect->updateGeometry(g, t, screenBox, 1, 1);
    }
    // A frame with the same times and alpha needs no new vertices. The rebuild above leaves
    // mLastAlpha alone, so a changed alpha still gets through to the effect here.
    if (aTime == mLastTime[g] && aBeginTime == mBeginTime[g] && aEndTime == mEndTime[g] &&
        mLastAlpha[g] == mGlobalAlpha)
        return;
    mLastTime[g] = aTime;
    mBeginTime[g] = aBeginTime;
    mEndTime[g] = aEndTime;
    mLastAlpha[g] = mGlobalAlpha;
    Effect->_GlobalAlpha = float(mGlobalAlpha);
    Effect->updateGeometry(g, t, screenBox, 1, 1);
}

void TLayerSnow::render(int aGpuNum) {
    ActiveTextureUnit(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    ActiveTextureUnit(GL_TEXTURE0_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Without a usable picture the flakes are drawn untextured.
    if (SnowTexture.empty() || !TextureContainerGroups[aGpuNum].bind(SnowTexture))
        glDisable(GL_TEXTURE_2D);
    else
        glEnable(GL_TEXTURE_2D);
    Effect->render(aGpuNum);
}
