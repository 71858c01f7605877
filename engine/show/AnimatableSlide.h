#pragma once
// Base of everything that has a place in time and can be drawn: slides and layers.
// The base answers every question with "nothing here"; slides and layer kinds override.
// Render calls run on the render thread that owns the GL context of render context aGpuNum
// (kPlayerContext or kSlideEditorContext), so no window handle is passed around.

#include "engine/base/OrvEasing.h"
#include "engine/base/Vectors.h"

#include <cstdint>
#include <string>

// The transition kinds are listed with the transition renderer; ordinal 0 is saEmpty, no
// transition.
enum TSlideAnimation : int;

class TAnimatableSlide {
public:
    TAnimatableSlide() = default;
    TAnimatableSlide(const TAnimatableSlide &) = delete;
    TAnimatableSlide &operator=(const TAnimatableSlide &) = delete;
    virtual ~TAnimatableSlide() = default;

    // Every GPU resource needed at aTime in render context aGpuNum is resident.
    virtual bool wasLoad(double /*aTime*/, int /*aGpuNum*/) { return false; }
    // The object needs the four clip planes while its transition runs.
    virtual bool useClipPlanes() { return false; }
    virtual void SetGlobalAlpha(double /*aAlpha*/) {}
    // Per-frame preparation before drawing.
    virtual bool beforeRender(int /*Transition*/, bool /*aUseClipPlanes*/, int /*aGpuNum*/,
                              double /*aTime*/, double /*aBeginTime*/, double /*aEndTime*/,
                              double /*aBeginAnimationTime*/, const TAABB2 & /*screenBox*/,
                              const TAABB2 & /*ramkaBox*/) {
        return false;
    }
    virtual void afterRender(int /*Transition*/, bool /*aUseClipPlanes*/, int /*aGpuNum*/,
                             double /*aTime*/, double /*aBeginTime*/, double /*aEndTime*/,
                             const TAABB2 & /*screenBox*/, const TAABB2 & /*ramkaBox*/) {}
    // True when something was drawn.
    virtual bool renderSlide(int /*Transition*/, TAnimatableSlide * /*PrevSlide*/,
                             TAnimatableSlide * /*NextSlide*/, bool /*aUseClipPlanes*/,
                             int /*aGpuNum*/, double /*aTime*/, double /*aBeginTime*/,
                             double /*aEndTime*/, double /*aBeginAnimationTime*/,
                             const TAABB2 & /*screenBox*/, const TAABB2 & /*ramkaBox*/) {
        return false;
    }
    virtual void renderTransitionSlide(TAnimatableSlide * /*PrevSlide*/,
                                       TAnimatableSlide * /*NextSlide*/, bool /*aUseClipPlanes*/,
                                       int /*aGpuNum*/, double /*aTime*/, double /*aBeginTime*/,
                                       double /*aEndTime*/, const TAABB2 & /*screenBox*/,
                                       const TAABB2 & /*ramkaBox*/) {}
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
