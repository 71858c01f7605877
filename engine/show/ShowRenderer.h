#pragma once
// What the show and its slides ask of the renderer of one render context: the screen box of the
// view, the frame (client) box, the transition background and the drawing of a frame with or
// without a transition. The engine's transition renderer (TSlidesAnimation) answers.

#include <functional>
#include <memory>
#include <string>

#include "engine/base/RenderContextIds.h"
#include "engine/base/Vectors.h"

class TAnimatableSlide;
class TSlide;
class TSlidesAnimation;
struct TFrameDescription;

// One frame of the show as a renderer draws it: the slides around it and its time.
struct TShowFrame {
    TAnimatableSlide *first = nullptr; // the show's first slide
    TAnimatableSlide *prev = nullptr;
    TAnimatableSlide *current = nullptr; // the slide the frame lies in
    TAnimatableSlide *next = nullptr;
    int slideCount = 0;
    int slideNum = 0;            // the index of current
    int gpuNum = kPlayerContext; // the render context
    double time = 0;             // seconds inside the current slide
    double timeGlobal = 0;       // seconds in the show
};

class TShowRenderer {
public:
    virtual ~TShowRenderer() = default;

    // GPU references of the renderer's own targets.
    virtual void AddRef() = 0;
    virtual void Release() = 0;

    // Size and origin of the show's viewport in the window, in pixels.
    virtual void setViewport(int aWidth, int aHeight, int aX, int aY) = 0;
    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;

    // The client area inside the show's frame overlay, fractions of the screen.
    virtual void setRamkaBox(const TAABB2 &box) = 0;
    virtual const TAABB2 &ramkaBox() const = 0;
    // Recomputes the screen box from the current GL matrices and viewport.
    virtual void resizeScene() = 0;
    virtual const TAABB2 &screenBox() const = 0;

    // Draws the transition background when one is in use; False when it is not loaded.
    virtual bool choosedBackgroundRender(int aGpuNum) = 0;
    virtual bool wasLoad(double aTime, TSlide &slide, int aGpuNum) = 0;
    virtual bool wasLoadTextures(TSlide *current, TSlide *next, int slideCount, int aGpuNum,
                                 double aTime) = 0;
    // Draws the frame.
    virtual bool animation(const TShowFrame &frame) = 0;
    // The frame animation would draw, when it is only flat pictures (TFrameDescription);
    // false, to draw it, otherwise.
    virtual bool describe(const TShowFrame & /*frame*/, TFrameDescription & /*out*/) {
        return false;
    }
    virtual void loadGradientMask(TSlide &slide, const std::string &path) = 0;
    // The transition renderer itself (its background and masks), when this is one.
    virtual TSlidesAnimation *slidesAnimation() { return nullptr; }
};

// Makes the renderer of each slide and of the show. Defined beside the transition renderer
// (engine/transitions/DefaultShowRenderer.cpp): the show names it, never its type.
std::unique_ptr<TShowRenderer> MakeShowRenderer();
