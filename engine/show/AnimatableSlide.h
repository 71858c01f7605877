#pragma once
// Base of everything that has a place in time and can be drawn: slides and layers.
// The base answers every question with "nothing here"; slides and layer kinds override.
// Render calls run on the render thread that owns the GL context of render context aGpuNum
// (kPlayerContext or kSlideEditorContext), so no window handle is passed around.

#include "engine/base/OrvEasing.h"
#include "engine/base/RenderContextIds.h"
#include "engine/base/Vectors.h"

#include <cstdint>
#include <string>
#include <vector>

// The transition kinds are listed with the transition renderer; ordinal 0 is saEmpty, no
// transition.
enum TSlideAnimation : int;

class TAnimatableSlide;
struct TFlatPicture;

// What one draw of a slide is told: renderSlide, and the preparation and finish around it
// (beforeRender, afterRender) and the transition template's draw (renderTransitionSlide).
struct TSlideDrawArgs {
    // 0 an ordinary draw; 2 a draw that involves a transition template slide: the template
    // itself, or a slide next to one (TSlide::renderSlide raises 0 to 2 on its own).
    int transition = 0;
    TAnimatableSlide *prevSlide = nullptr;
    TAnimatableSlide *nextSlide = nullptr;
    bool useClipPlanes = false;  // clip to the screen box, while a moving transition runs
    int gpuNum = kPlayerContext; // the render context the draw runs in
    double time = 0;             // seconds on the slide's clock
    double beginTime = 0;        // the span of the slide's clock its key frames run over
    double endTime = 0;
    double beginAnimationTime = 0; // show time a template slide's transition begins at, else 0
    TAABB2 screenBox;              // the view on the layer plane, in world units
    TAABB2 ramkaBox; // "ramka", frame: the client area inside the frame overlay, screen fractions
    // Below 1: the slide is one opaque layer covering the view (coveredByOneLayer), drawn over
    // what is there with this weight, a cross-fade without a picture of each side.
    double fadeWeight = 1;
};

class TAnimatableSlide {
public:
    TAnimatableSlide() = default;
    TAnimatableSlide(const TAnimatableSlide &) = delete;
    TAnimatableSlide &operator=(const TAnimatableSlide &) = delete;
    virtual ~TAnimatableSlide() = default;

    // Render thread: the slide, drawn with args, shows one opaque layer covering the view and
    // nothing else, so that it can be drawn with a fadeWeight. Updates the layers to args.
    virtual bool coveredByOneLayer(const TSlideDrawArgs & /*args*/) { return false; }
    // Render thread, while exporting: the slide, drawn with args under the current matrices, as
    // the flat pictures (TLayer::flatPicture) it lays over what is there, appended to out from
    // the bottom up; false when its drawing is something else. Updates the layers to args.
    virtual bool describeSlide(const TSlideDrawArgs & /*args*/,
                               std::vector<TFlatPicture> & /*out*/) {
        return false;
    }
    // Every GPU resource needed at aTime in render context aGpuNum is resident.
    virtual bool wasLoad(double /*aTime*/, int /*aGpuNum*/) { return false; }
    // The object needs the four clip planes while its transition runs.
    virtual bool useClipPlanes() { return false; }
    virtual void SetGlobalAlpha(double /*aAlpha*/) {}
    // Per-frame preparation before drawing.
    virtual bool beforeRender(const TSlideDrawArgs & /*args*/) { return false; }
    virtual void afterRender(const TSlideDrawArgs & /*args*/) {}
    // True when something was drawn.
    virtual bool renderSlide(const TSlideDrawArgs & /*args*/) { return false; }
    // The slide's transition template draws the frame at args.time; the template draw sets its
    // own transition, span and beginAnimationTime.
    virtual void renderTransitionSlide(const TSlideDrawArgs & /*args*/) {}
    // Seconds, including the outgoing transition.
    virtual double GetTimeLength() { return 0; }
    virtual double GetBeginTime() { return 0; }
    virtual void SetBeginTime(double /*value*/) {}
    // Seconds of the outgoing transition.
    virtual double GetAnimationLength() { return 0; }
    virtual TSlideAnimation GetAnimation() { return static_cast<TSlideAnimation>(0); }
    virtual std::string GetAnimationString() { return {}; }
    virtual double GetAnimationParam(int /*num*/) { return 0; }
    virtual int GetGradientNum() { return -1; }
    virtual void SetGradientNum(int /*num*/) {}
    virtual TOrvEasingMode GetMode() { return em_Linear; }
    virtual TOrvDirectionMode GetDirection() { return em_DirectionForward; }
    virtual int GetDirectionMultiNumber() { return -1; }

    // Given out by the container's running counter when the object is added.
    int32_t ID = -1;
};
