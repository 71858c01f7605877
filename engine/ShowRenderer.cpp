/*
 * Supplies the renderer that shows slides when no transition renderer is installed, and the one
 * hook through which another can be installed. MakeShowRenderer asks the stored maker first and
 * falls back to the plain renderer. The plain one keeps the viewport numbers, derives the visible
 * box from them and the current OpenGL matrices in resizeScene, and hands that box to the slide in
 * animation. So setViewport has to come before resizeScene, and resizeScene before a frame that
 * should match the new size.
 */
#include "engine/ShowRenderer.h"

#include <atomic>

#include <GL/gl.h>
#include <GL/glu.h>

#include "engine/Slide.h"

namespace {

// Draws the current slide without a transition: what every slide shows when no transition
// renderer is installed.
class TPlainShowRenderer : public TShowRenderer {
public:
    TPlainShowRenderer() {
        mBox.min = {-1, -1};
        mBox.max = {1, 1};
        mRamkaBox.min = {0, 0};
        mRamkaBox.max = {1, 1};
    }

    void AddRef() override { ++mNumRef; }
    // The count never destroys the object: its lifetime belongs to the unique_ptr from
    // MakeShowRenderer, and a surplus Release leaves the count at 0.
    void Release() override {
        if (--mNumRef < 0)
            mNumRef = 0;
    }
    void setViewport(int aWidth, int aHeight, int aX, int aY) override {
        mScreenWidth.store(aWidth);
        mScreenHeight.store(aHeight);
        mScreenX.store(aX);
        mScreenY.store(aY);
    }
    int screenWidth() const override { return mScreenWidth.load(); }
    int screenHeight() const override { return mScreenHeight.load(); }
    void setRamkaBox(const TAABB2 &box) override { mRamkaBox = box; }
    const TAABB2 &ramkaBox() const override { return mRamkaBox; }
    const TAABB2 &screenBox() const override { return mBox; }

    // The corners of the viewport on the layer plane z = -5.
    void resizeScene() override {
        GLdouble view[16], proj[16];
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetDoublev(GL_MODELVIEW_MATRIX, view);
        glGetDoublev(GL_PROJECTION_MATRIX, proj);
        GLdouble wx, wy, depth;
        // Projecting a point at z = -5 yields the window depth that gluUnProject needs to carry
        // window corners back to that depth. A failure here or below leaves mBox as it was, never
        // half updated.
        if (gluProject(0, 0, -5, view, proj, viewport, &wx, &wy, &depth) != GL_TRUE)
            return;
        const double x = mScreenX.load(), y = mScreenY.load();
        const double width = mScreenWidth.load(), height = mScreenHeight.load();
        GLdouble minX, minY, minZ, maxX, maxY, maxZ;
        if (gluUnProject(x, y + height, depth, view, proj, viewport, &minX, &minY, &minZ) !=
                GL_TRUE ||
            gluUnProject(x + width, y, depth, view, proj, viewport, &maxX, &maxY, &maxZ) != GL_TRUE)
            return;
        mBox.min = {static_cast<float>(minX), static_cast<float>(minY)};
        mBox.max = {static_cast<float>(maxX), static_cast<float>(maxY)};
    }

    bool choosedBackgroundRender(int) override { return true; }
    bool wasLoad(double aTime, TSlide &slide, int aGpuNum) override {
        return slide.wasLoad(aTime, aGpuNum);
    }
    bool wasLoadTextures(TSlide *current, TSlide *next, int, int aGpuNum, double aTime) override {
        if (!current || !current->wasLoad(aTime, aGpuNum))
            return false;
        // A missing next slide counts as loaded, so the end of a show is not held up.
        return !next || next->wasLoad(aTime, aGpuNum);
    }
    bool animation(TSlide *, TSlide *prev, TSlide *current, TSlide *next, int, int, int aGpuNum,
                   double aTime, double) override {
        if (!current)
            return false;
        const bool clip = current->useClipPlanes() || (prev && prev->useClipPlanes());
        return current->renderSlide(0, prev, next, clip, aGpuNum, aTime, 0,
                                    current->GetTimeLength(), 0, mBox, mRamkaBox);
    }
    void loadGradientMask(TSlide &, const std::string &) override {}

private:
    int mNumRef = 0;
    std::atomic<int> mScreenWidth{0}, mScreenHeight{0}, mScreenX{0}, mScreenY{0};
    TAABB2 mBox, mRamkaBox;
};

TShowRendererMaker &rendererMaker() {
    // Constructed on first use, so a static initialiser in another file can already install a
    // maker.
    static TShowRendererMaker maker;
    return maker;
}

} // namespace

void SetShowRendererMaker(TShowRendererMaker maker) { rendererMaker() = std::move(maker); }

std::unique_ptr<TShowRenderer> MakeShowRenderer() {
    if (rendererMaker())
        return rendererMaker()();
    return std::make_unique<TPlainShowRenderer>();
}
