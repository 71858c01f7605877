/*
 * Connects the show to the transition engine: one TSlidesAnimation is held by value and nearly
 * every call goes straight to it, with slides passed on as pointers. The screen size is the one
 * piece of state kept beside it, so it can be read without asking the engine. The class is hidden
 * in this unit, and callers get it from MakeShowRenderer as a TShowRenderer that they own.
 */
#include "engine/show/ShowRenderer.h"

#include <atomic>

#include "engine/show/Slide.h"
#include "engine/transitions/SlideAnimation.h"

namespace {

// The engine's transition renderer behind the seam the show and its slides use.
class TTransitionShowRenderer : public TShowRenderer {
public:
    void AddRef() override { mAnimation.AddRef(); }
    void Release() override { mAnimation.Release(); }
    void setViewport(int aWidth, int aHeight, int aX, int aY) override {
        // Atomic, so that another thread may read the size while the viewport changes. Width and
        // height are separate stores, not one consistent pair.
        mScreenWidth.store(aWidth);
        mScreenHeight.store(aHeight);
        mAnimation.setScreen(aX, aY, aWidth, aHeight);
    }
    int screenWidth() const override { return mScreenWidth.load(); }
    int screenHeight() const override { return mScreenHeight.load(); }
    void setRamkaBox(const TAABB2 &box) override { mAnimation.mRamkaBox = box; }
    const TAABB2 &ramkaBox() const override { return mAnimation.mRamkaBox; }
    void resizeScene() override { mAnimation.resizeScene(); }
    const TAABB2 &screenBox() const override { return mAnimation.box(); }
    bool choosedBackgroundRender(int aGpuNum) override {
        return mAnimation.choosedBackgroundRender(aGpuNum);
    }
    bool wasLoad(double aTime, TSlide &slide, int aGpuNum) override {
        return mAnimation.wasLoad(aTime, &slide, aGpuNum);
    }
    bool wasLoadTextures(TSlide *current, TSlide *next, int slideCount, int aGpuNum,
                         double aTime) override {
        return mAnimation.wasLoadTextures(current, next, slideCount, aGpuNum, aTime);
    }
    bool animation(const TShowFrame &frame) override { return mAnimation.animation(frame); }
    bool describe(const TShowFrame &frame, TFrameDescription &out) override {
        return mAnimation.describe(frame, out);
    }
    void loadGradientMask(TSlide &slide, const std::string &path) override {
        mAnimation.loadGradientMask(&slide, path);
    }
    // The pointer stays owned by this renderer and ends with it.
    TSlidesAnimation *slidesAnimation() override { return &mAnimation; }

private:
    TSlidesAnimation mAnimation;
    std::atomic<int> mScreenWidth{0}, mScreenHeight{0};
};

} // namespace

std::unique_ptr<TShowRenderer> MakeShowRenderer() {
    return std::make_unique<TTransitionShowRenderer>();
}
