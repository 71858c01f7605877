#pragma once
// Three engine layer kinds built on the picture layer that do not stand in the slide like an
// ordinary picture: the full-screen background, the invisible camera whose key frames move the
// view of its slide, and the frame overlay that follows the show's frame settings.

#include "layers/LayerImage.h"

// A picture filling the slide's whole screen box, drawn before every other layer.
class TLayerBackground : public TLayerImage {
public:
    TLayerBackground();
    void Copy(const TLayer &el, bool ReleaseOldTexture) override;
    std::unique_ptr<TLayer> Allocate() const override;
    void renderShadow(int) override {}
    void updateGeometry(int aGpuNum, const TAABB2 &screenBox, float aTime, float aBeginTime,
                        float aEndTime, float aBeginAnimationTime) override;
    void createGeometry(bool aFirstLoad) override;

protected:
    // The quad over mScreenAabb with the given texture fractions; the next update rebuilds it.
    void buildQuad(double tw, double th, double twm, double thm);
    bool screenBoxDiffers(const TAABB2 &screenBox) const;
};

// Moves and turns the view of its slide; draws nothing and holds no texture.
class TLayerCamera : public TLayerImage {
public:
    TLayerCamera();
    void Copy(const TLayer &el, bool ReleaseOldTexture) override;
    std::unique_ptr<TLayer> Allocate() const override;
    bool wasLoad(double, int) override { return true; }
    // Applies the camera transform to the current model-view matrix without pushing it.
    void render(int aGpuNum) override;
    void renderShadow(int) override {}
    void updateGeometry(int, const TAABB2 &, float, float, float, float) override {}
    void createGeometry(bool) override {}
};

// The frame overlay: a full-frame picture following the show's frame settings. The slide never
// draws it.
class TLayerRamka : public TLayerBackground {
public:
    TLayerRamka();
    void Copy(const TLayer &el, bool ReleaseOldTexture) override;
    std::unique_ptr<TLayer> Allocate() const override;
    void render(int aGpuNum) override;
    void updateGeometry(int aGpuNum, const TAABB2 &screenBox, float aTime, float aBeginTime,
                        float aEndTime, float aBeginAnimationTime) override;
    void createGeometry(bool aFirstLoad) override;

    double mClientBeginX = 0, mClientBeginY = 0, mClientEndX = 1, mClientEndY = 1;
};
