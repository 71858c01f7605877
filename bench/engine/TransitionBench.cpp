// One frame of every transition kind at 1920 x 1080 on the off-screen context; prints the slowest
// and the median kind.

#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/gpu/GLExtensions.h"
#include "engine/gpu/GeometryContainer.h"
#include "engine/gpu/SceneCamera.h"
#include "engine/transitions/SlideAnimation.h"
#include "platform/gl/GLContext.h"

namespace {

constexpr int W = 1920, H = 1080;

// A slide of one colour over the whole screen box.
class FlatSlide : public TAnimatableSlide {
public:
    FlatSlide(float r, float g, float b, double begin) : mR(r), mG(g), mB(b), mBegin(begin) {}
    // A flat colour has nothing to load, so the slide reports itself ready for whatever time it is
    // asked about.
    bool wasLoad(double, int) override { return true; }
    bool renderSlide(const TSlideDrawArgs &args) override {
        const TAABB2 &box = args.screenBox;
        // Texturing is switched off on both units, since a texture left enabled by an earlier draw
        // would change the flat colour. Unit 0 comes last so that it stays the active one.
        glActiveTexture(GL_TEXTURE1);
        glDisable(GL_TEXTURE_2D);
        glActiveTexture(GL_TEXTURE0);
        glDisable(GL_TEXTURE_2D);
        glColor4f(mR, mG, mB, 1);
        glBegin(GL_QUADS);
        glVertex3f(box.min.x, box.min.y, -5);
        glVertex3f(box.max.x, box.min.y, -5);
        glVertex3f(box.max.x, box.max.y, -5);
        glVertex3f(box.min.x, box.max.y, -5);
        glEnd();
        // The current colour outlives the quad, so it goes back to white; otherwise the slide's
        // colour would tint whatever is drawn next without a colour of its own.
        glColor4f(1, 1, 1, 1);
        return true;
    }
    // Together with the begin times 0 and 1 given in timeKind, the outgoing slide covers 0 to 2 s
    // and the incoming one starts at 1 s. The one-second transition therefore fills the overlap
    // from 1 to 2 s.
    double GetTimeLength() override { return 2; }
    double GetBeginTime() override { return mBegin; }
    double GetAnimationLength() override { return 1; }
    TSlideAnimation GetAnimation() override { return mKind; }
    double GetAnimationParam(int num) override { return num >= 0 && num < 4 ? mParams[num] : 0; }
    TOrvEasingMode GetMode() override { return em_Linear; }

    // Set from outside on the outgoing slide only; the incoming one keeps saEmpty and zero
    // parameters.
    TSlideAnimation mKind = saEmpty;
    std::array<double, 4> mParams{};

private:
    float mR, mG, mB;
    double mBegin;
};

void setUpFrame() {
    glViewport(0, 0, W, H);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    LoadSceneCamera(W, H);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    // Unit 0 is last in the list so that it is the active client unit when the frame is drawn.
    for (GLenum unit : {GL_TEXTURE1, GL_TEXTURE0}) {
        glClientActiveTexture(unit);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}

// Seconds of one half-way frame of the kind, after a frame that builds its effect.
double timeKind(TSlideAnimation kind) {
    TSlidesAnimation renderer;
    renderer.setScreen(0, 0, W, H);
    FlatSlide outgoing(0.9f, 0.2f, 0.2f, 0), incoming(0.2f, 0.3f, 0.9f, 1);
    outgoing.mKind = kind;
    const auto &info = transitionKindInfo(kind);
    // A fixed effect gets the parameters its own slot in the renderer already holds; the other
    // kinds run with four zeros.
    if (isFixedEffect(info.effect))
        outgoing.mParams = renderer.mAnimations[effectSlot(info.effect)]->mParam;
    // p is the progress of the transition: 0.5 gives time 1.5, half-way through the overlap of the
    // two slides.
    auto draw = [&](double p) {
        setUpFrame();
        renderer.resizeScene();
        renderer.animation({.first = &outgoing,
                            .current = &outgoing,
                            .next = &incoming,
                            .slideCount = 2,
                            .time = 1 + p,
                            .timeGlobal = 1 + p});
        // GL only queues its commands, so waiting here puts the drawing itself inside the measured
        // time and keeps work of the first frame from spilling into the second.
        glFinish();
    };
    draw(0.4);
    const auto start = std::chrono::steady_clock::now();
    draw(0.5);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // Called explicitly while the context the renderer drew with still exists.
    renderer.Release();
    return took.count();
}

void BM_EveryTransitionKind(benchmark::State &state) {
    std::unique_ptr<platform::gl::GLContext> context;
    try {
        context = platform::gl::GLContext::createOffscreen(W, H);
    } catch (const platform::gl::GLContextError &error) {
        state.SkipWithError(error.what());
        return;
    }
    LoadGLExtensions(*context);
    for (auto &pool : GeometryContainers)
        pool.Init();
    std::vector<std::pair<double, int>> times;
    for (auto _ : state) {
        // Only the last pass is reported; without this, entries of several passes would mix.
        times.clear();
        for (int k = 0; k < saNum; ++k)
            times.emplace_back(timeKind(static_cast<TSlideAnimation>(k)), k);
    }
    // Pairs sort by seconds first and by kind number on a tie, so the slowest is at the back. For
    // an even count the median is the upper of the two middle entries, for example index 5 of 10.
    std::sort(times.begin(), times.end());
    const auto &slowest = times.back();
    const auto &median = times[times.size() / 2];
    std::printf("slowest kind: %d %s, %.2f ms\n", slowest.second,
                transitionKindInfo(slowest.second).name, slowest.first * 1000);
    std::printf("median kind: %d %s, %.2f ms\n", median.second,
                transitionKindInfo(median.second).name, median.first * 1000);
    state.counters["slowest_ms"] = slowest.first * 1000;
    state.counters["median_ms"] = median.first * 1000;
}

} // namespace

BENCHMARK(BM_EveryTransitionKind)->Iterations(1)->Unit(benchmark::kMillisecond);
