#pragma once
// One slide of the show: a layer list (TSlideRender) with an optional transition template slide,
// the view of each render context, and the drawing of its layers with the camera transform and
// the per-layer blend modes.

#include <array>
#include <memory>
#include <string>

#include <GL/gl.h>

#include "engine/show/ShowRenderer.h"
#include "engine/show/SlideRender.h"

class TSlide : public TSlideRender {
public:
    TSlide();
    ~TSlide() override;

    void ClearTransitionSlide();
    void Copy(const TSlideRender &el, bool CopySettings, bool CopyLayers,
              bool ReleaseOldTexture) override;
    void AddRef(int aGpuNum) override;
    void Release(int aGpuNum) override;
    void ReleaseAll() override;
    void resize(int aX, int aY, int aWidth, int aHeight, int aWindowWidth,
                int aWindowHeight) override;
    // The "slide" layers of the transition slide show this slide and the next one.
    void updateSlideRef(TSlide *PrevSlide, TSlide *NextSlide);

    bool wasLoad(double aTime, int aGpuNum) override;
    bool renderSlide(const TSlideDrawArgs &args) override;
    void renderTransitionSlide(const TSlideDrawArgs &args) override;

    std::unique_ptr<TSlide> mTransitionSlide;
    std::string mTransitionSlidePath;
    // Per context: the size of the view and the slide's references in it.
    std::array<std::unique_ptr<TShowRenderer>, kRenderContextCount> mSlideAnimation;

    bool coveredByOneLayer(const TSlideDrawArgs &args) override;
    bool describeSlide(const TSlideDrawArgs &args, std::vector<TFlatPicture> &out) override;

private:
    bool drawsWithTemplate(const TSlideDrawArgs &args) const;
    void renderLayer(TLayer &layer, int aGpuNum);
    void renderCoveringLayer(TLayer &layer, int aGpuNum, double fadeWeight);
};

// The blend state of a layer's blend mode 1..11; False for a mode outside the table, which draws
// with the normal blend.
struct TBlendState {
    GLenum colorEquation, alphaEquation;
    GLenum srcColor, dstColor, srcAlpha, dstAlpha;
};
bool BlendStateOfMode(int mode, TBlendState &state);
