// Every transition kind drawn between two slides of different solid colours on the off-screen
// context: the outgoing slide at the start, the incoming one at the end, both part-way where the
// kind puts them. The run also writes a contact sheet of all kinds at half-way.

#include "KalvarisPaths.h"
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <QImage>

#include <algorithm>
#include <array>
#include <chrono>
#include <future>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/base/Numbers.h"
#include "engine/gpu/GLExtensions.h"
#include "engine/gpu/GeometryContainer.h"
#include "engine/gpu/SceneCamera.h"
#include "engine/show/Layer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "engine/transitions/GeometryAnimationRulon.h"
#include "engine/transitions/SlideAnimation.h"
#include "tests/support/EngineTest.h"

namespace {

struct Colour {
    int r, g, b;
};
constexpr Colour kOutgoing{220, 40, 40};
constexpr Colour kIncoming{40, 70, 220};
constexpr Colour kTemplate{30, 200, 60};
constexpr Colour kBackground{0, 0, 0};

// A slide filled with one colour; it draws a quad over the screen box at the layer plane.
class SolidSlide : public TAnimatableSlide {
public:
    SolidSlide(Colour colour, double begin) : mColour(colour), mBegin(begin) {}

    bool wasLoad(double, int) override { return true; }
    void SetGlobalAlpha(double a) override { mAlpha = a; }
    bool renderSlide(const TSlideDrawArgs &args) override {
        drawQuad(args.screenBox, mColour, mAlpha);
        return true;
    }
    void renderTransitionSlide(const TSlideDrawArgs &args) override {
        drawQuad(args.screenBox, kTemplate, 1);
    }
    double GetTimeLength() override { return 2; }
    double GetBeginTime() override { return mBegin; }
    double GetAnimationLength() override { return 1; }
    TSlideAnimation GetAnimation() override { return mKind; }
    double GetAnimationParam(int num) override { return num >= 0 && num < 4 ? mParams[num] : 0; }
    int GetGradientNum() override { return mGradient; }
    void SetGradientNum(int num) override { mGradient = num; }
    TOrvEasingMode GetMode() override { return em_Linear; }

    TSlideAnimation mKind = saEmpty;
    std::array<double, 4> mParams{};

private:
    static void drawQuad(const TAABB2 &box, Colour c, double alpha) {
        // Flat 2D content: no texture, no depth, as picture layers draw.
        glActiveTexture(GL_TEXTURE1);
        glDisable(GL_TEXTURE_2D);
        glActiveTexture(GL_TEXTURE0);
        glDisable(GL_TEXTURE_2D);
        GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
        glDisable(GL_DEPTH_TEST);
        glColor4f(c.r / 255.f, c.g / 255.f, c.b / 255.f, static_cast<float>(alpha));
        glBegin(GL_QUADS);
        glVertex3f(box.min.x, box.min.y, -5);
        glVertex3f(box.max.x, box.min.y, -5);
        glVertex3f(box.max.x, box.max.y, -5);
        glVertex3f(box.min.x, box.max.y, -5);
        glEnd();
        glColor4f(1, 1, 1, 1);
        if (depth)
            glEnable(GL_DEPTH_TEST);
    }

    Colour mColour;
    double mBegin;
    double mAlpha = 1;
    int mGradient = -1;
};

// A transition background layer of one colour that counts its draws.
class FlatBackground : public TLayer {
public:
    std::unique_ptr<TLayer> Allocate() const override { return std::make_unique<FlatBackground>(); }
    bool wasLoad(double, int) override { return loaded; }
    void updateGeometry(int, const TAABB2 &screenBox, float, float, float, float) override {
        box.Copy(screenBox);
    }
    void render(int) override {
        ++draws;
        glColor4f(kTemplate.r / 255.f, kTemplate.g / 255.f, kTemplate.b / 255.f, 1);
        glBegin(GL_QUADS);
        glVertex3f(box.min.x, box.min.y, -5);
        glVertex3f(box.max.x, box.min.y, -5);
        glVertex3f(box.max.x, box.max.y, -5);
        glVertex3f(box.min.x, box.max.y, -5);
        glEnd();
        glColor4f(1, 1, 1, 1);
    }
    void renderShadow(int) override {}

    TAABB2 box;
    bool loaded = true;
    int draws = 0;
};

// The parameters the editor gives each kind: the effect's own, with fixed values for the rolls,
// pages and explosions.
std::array<double, 4> editorParams(TSlidesAnimation &renderer, TSlideAnimation kind) {
    const auto &info = transitionKindInfo(kind);
    std::array<double, 4> params{};
    if (isFixedEffect(info.effect))
        params = renderer.mAnimations[effectSlot(info.effect)]->mParam;
    const struct {
        TSlideAnimation kind;
        std::array<double, 4> fixed;
        bool onlyFirstTwo;
    } table[] = {
        {saRulonTop, {2, 0.04}, true},
        {saRulonRight, {4, 0.04}, true},
        {saRulonBottomRight, {5, 0.04}, true},
        {saRulonBottomLeft, {7, 0.04}, true},
        {saPageTop, {2, 0.24}, true},
        {saPageRight, {4, 0.24}, true},
        {saPageBottomRight, {5, 0.24}, true},
        {saPageBottomLeft, {7, 0.24}, true},
        {saExplosionVersion1, {10, 4, 1, 2}, false},
        {saExplosionVersion2, {1, 4, 4, 0}, false},
        {saExplosionVersion3, {10, 4, 1, 2}, false},
        {saExplosionVersion4, {4, 4, 2, 0}, false},
    };
    for (const auto &row : table)
        if (row.kind == kind)
            for (int i = 0; i < (row.onlyFirstTwo ? 2 : 4); ++i)
                params[i] = row.fixed[i];
    return params;
}

// What a sample shows: one side, the background, the template, or a mix in + out.
enum class Who { Out, In, Bg, Template, Mix };
struct Sample {
    float fx, fy; // fractions of the view, from the top-left
    Who who;
    float in = 0, out = 0; // Mix: coefficients of the two colours
};
// A check of one frame: sample points, or that both colours cover a fair share of the view.
struct MidCheck {
    double p;
    std::vector<Sample> samples;
    Who both1 = Who::Out, both2 = Who::In;
    bool checkBoth = false;
};

MidCheck points(double p, std::vector<Sample> s) { return {p, std::move(s)}; }
MidCheck both(double p) { return {p, {}, Who::Out, Who::In, true}; }

// Half-way expectations of every kind that is not a background variant.
std::vector<MidCheck> halfWay(TSlideAnimation kind) {
    using enum Who;
    switch (kind) {
    case saEmpty:
        return {points(0.5, {{0.5f, 0.5f, Out}})};
    case saAlphaNew:
        return {points(0.5, {{0.5f, 0.5f, Mix, 0.5f, 0.5f}})};
    case saGradientMask: // the bright left of the mask reveals first
        return {points(0.25, {{0.75f, 0.5f, Out}}),
                points(0.5, {{0.02f, 0.5f, In}, {0.98f, 0.5f, Out}})};
    case saCircle:
        return {points(0.5, {{0.5f, 0.5f, In}, {0.02f, 0.03f, Out}})};
    case saCircle2:
        return {points(0.5, {{0.5f, 0.5f, Out}, {0.02f, 0.03f, In}})};
    case saLine:
        return {points(0.5, {{0.1f, 0.1f, In}, {0.9f, 0.9f, Out}})};
    case saLine2:
        return {points(0.5, {{0.9f, 0.1f, In}, {0.1f, 0.9f, Out}})};
    case saLine3:
        return {points(0.5, {{0.9f, 0.9f, In}, {0.1f, 0.1f, Out}})};
    case saLine4:
        return {points(0.5, {{0.1f, 0.9f, In}, {0.9f, 0.1f, Out}})};
    case saDoubleLine:
        return {points(0.5, {{0.05f, 0.05f, In}, {0.95f, 0.95f, In}, {0.9f, 0.1f, Out}})};
    case saDoubleLine2:
        return {points(0.5, {{0.95f, 0.05f, In}, {0.05f, 0.95f, In}, {0.1f, 0.1f, Out}})};
    case saFourLine:
        return {points(0.5, {{0.04f, 0.04f, In}, {0.96f, 0.96f, In}, {0.5f, 0.5f, Out}})};
    case saMozaikaBox:
    case saMozaikaRomb:
    case saMozaikaAngle:
    case saJaluseVert:
    case saJaluseHor:
        return {both(0.3)};
    case saBlur:
        return {points(0.25, {{0.5f, 0.5f, Out}}), points(0.5, {{0.5f, 0.5f, In}})};
    case saVitesnenieLeft:
    case saSdvigLeft:
        return {points(0.5, {{0.25f, 0.5f, Out}, {0.75f, 0.5f, In}})};
    case saVitesnenieRight:
    case saSdvigRight:
        return {points(0.5, {{0.75f, 0.5f, Out}, {0.25f, 0.5f, In}})};
    case saVitesnenieUp:
    case saSdvigUp:
        return {points(0.5, {{0.5f, 0.25f, Out}, {0.5f, 0.75f, In}})};
    case saVitesnenieDown:
    case saSdvigDown:
        return {points(0.5, {{0.5f, 0.75f, Out}, {0.5f, 0.25f, In}})};
    case sa3DBarabanLeft:
        return {points(0.5, {{0.1f, 0.5f, Out}, {0.9f, 0.5f, In}, {0.5f, 0.5f, Bg}})};
    case sa3DBarabanRight:
        return {points(0.5, {{0.9f, 0.5f, Out}, {0.1f, 0.5f, In}, {0.5f, 0.5f, Bg}})};
    case sa3DBarabanUp:
        return {points(0.5, {{0.5f, 0.1f, Out}, {0.5f, 0.9f, In}, {0.5f, 0.5f, Bg}})};
    case sa3DBarabanDown:
        return {points(0.5, {{0.5f, 0.9f, Out}, {0.5f, 0.1f, In}, {0.5f, 0.5f, Bg}})};
    case sa3DOborotLeft:
    case sa3DOborotRight:
    case sa3DOborotUp:
    case sa3DOborotDown: // one slide at a time, smaller as it turns away
        return {points(0.25, {{0.5f, 0.5f, Out}, {0.02f, 0.03f, Bg}}),
                points(0.75, {{0.5f, 0.5f, In}, {0.02f, 0.03f, Bg}})};
    case sa3DMoveLeft:
        return {points(0.5, {{0.04f, 0.5f, Out}, {0.96f, 0.5f, In}, {0.5f, 0.5f, Bg}})};
    case sa3DMoveRight:
        return {points(0.5, {{0.96f, 0.5f, Out}, {0.04f, 0.5f, In}, {0.5f, 0.5f, Bg}})};
    case sa3DMoveUp:
        return {points(0.5, {{0.5f, 0.02f, Out}, {0.5f, 0.98f, In}, {0.5f, 0.5f, Bg}})};
    case sa3DMoveDown:
        return {points(0.5, {{0.5f, 0.98f, Out}, {0.5f, 0.02f, In}, {0.5f, 0.5f, Bg}})};
    case saRulonTop:
        return {points(0.5, {{0.5f, 0.1f, In}, {0.5f, 0.9f, Out}})};
    case saRulonRight:
        return {points(0.5, {{0.9f, 0.5f, In}, {0.1f, 0.5f, Out}})};
    case saRulonBottomRight:
        return {points(0.5, {{0.9f, 0.9f, In}, {0.1f, 0.1f, Out}})};
    case saRulonBottomLeft:
        return {points(0.5, {{0.1f, 0.9f, In}, {0.9f, 0.1f, Out}})};
    case saPageTop:
    case saPageRight:
    case saPageBottomRight:
    case saPageBottomLeft:
        return {both(0.5)};
    case saExplosionVersion1:
    case saExplosionVersion2: // the corners fly last; pieces flying at the eye grow, so the centre
                              // is not a fixed colour
        return {{0.5, {{0.02f, 0.03f, Out}}, Out, In, true}};
    case saExplosionVersion3:
    case saExplosionVersion4: // the incoming pieces land from the corners in
        return {{0.5, {{0.02f, 0.03f, In}}, Out, In, true}};
    case saAlpha: // global alpha over the frame: the outgoing draw is covered by half
        return {points(0.5, {{0.5f, 0.5f, Mix, 0.5f, 0.25f}})};
    case saTransitionSlide:
        return {points(0.5, {{0.5f, 0.5f, Template}})};
    default:
        return {};
    }
}

// A background variant at 0.25 runs its base at 0.5 from the outgoing slide to the background,
// at 0.75 from the background to the incoming slide.
std::vector<MidCheck> expectations(TSlideAnimation kind) {
    const auto &info = transitionKindInfo(kind);
    if (!info.isBackgroundVariant())
        return halfWay(kind);
    std::vector<MidCheck> checks;
    for (const MidCheck &base : halfWay(info.base)) {
        for (bool firstHalf : {true, false}) {
            MidCheck c = base;
            c.p = firstHalf ? base.p / 2 : 0.5 + base.p / 2;
            Who gone = firstHalf ? Who::In : Who::Out;
            for (Sample &s : c.samples) {
                if (s.who == gone)
                    s.who = Who::Bg;
                if (s.who == Who::Mix)
                    (firstHalf ? s.in : s.out) = 0;
                // Global-alpha fading: without an incoming draw the outgoing one is not covered.
                if (s.who == Who::Mix && info.base == saAlpha && firstHalf)
                    s.out = 0.5f;
            }
            (firstHalf ? c.both2 : c.both1) = Who::Bg;
            checks.push_back(c);
        }
    }
    return checks;
}

// Where the kind has certainly finished: the centre, or for the wide page curls the start edge.
Sample endSample(TSlideAnimation kind) {
    const struct {
        TSlideAnimation kind;
        float fx, fy;
    } startEdges[] = {{saCircle2, 0.05f, 0.05f}, // a soft dot of the band's width stays
                      {saCircle2Background, 0.05f, 0.05f}, {saPageTop, 0.5f, 0.05f},
                      {saPageRight, 0.95f, 0.5f},          {saPageBottomRight, 0.95f, 0.95f},
                      {saPageBottomLeft, 0.05f, 0.95f}};
    for (const auto &e : startEdges)
        if (e.kind == kind)
            return {e.fx, e.fy, Who::In};
    return {0.5f, 0.5f, kind == saTransitionSlide ? Who::Template : Who::In};
}

Colour expected(const Sample &s) {
    switch (s.who) {
    case Who::Out:
        return kOutgoing;
    case Who::In:
        return kIncoming;
    case Who::Template:
        return kTemplate;
    case Who::Mix:
        return {Round(s.in * kIncoming.r + s.out * kOutgoing.r),
                Round(s.in * kIncoming.g + s.out * kOutgoing.g),
                Round(s.in * kIncoming.b + s.out * kOutgoing.b)};
    default:
        return kBackground;
    }
}

const char *whoName(Who who) {
    constexpr const char *names[] = {"outgoing", "incoming", "background", "template", "mix"};
    return names[static_cast<int>(who)];
}

// 3 x 5 digits for the contact sheet's labels, one row per digit, bit 2 the left column.
constexpr uint8_t kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};

void drawLabel(QImage &sheet, int x, int y, int number) {
    const std::string text = std::to_string(number);
    const int scale = 2;
    for (int dy = -1; dy < 5 * scale + 1; ++dy)
        for (int dx = -1; dx < int(text.size()) * 4 * scale; ++dx)
            sheet.setPixel(x + dx, y + dy, qRgb(0, 0, 0));
    for (size_t i = 0; i < text.size(); ++i)
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (kDigits[text[i] - '0'][row] & (4 >> col))
                    for (int s = 0; s < scale * scale; ++s)
                        sheet.setPixel(x + int(i) * 4 * scale + col * scale + s % scale,
                                       y + row * scale + s / scale, qRgb(255, 255, 255));
}

class TransitionRenderTest : public EngineTest {
protected:
    static constexpr int W = 128, H = 96;
    int surfaceWidth() const override { return W; }
    int surfaceHeight() const override { return H; }

    EngineParts engineParts() const override {
        return {.caches = true, .videoMode = false, .geometryPools = true};
    }
    void SetUp() override {
        EngineTest::SetUp();
        if (!context)
            return;
        RandSeed(12345);
    }

    void TearDown() override {
        renderer.reset();
        if (context)
            for (auto &cache : TextureContainerGroups)
                cache.releaseAllThisThread();
        EngineTest::TearDown();
    }

    // A fresh renderer with the slides of one kind, as the show sets them up.
    void prepare(TSlideAnimation kind) {
        renderer = std::make_unique<TSlidesAnimation>();
        renderer->setScreen(0, 0, W, H);
        outgoing = std::make_unique<SolidSlide>(kOutgoing, 0);
        incoming = std::make_unique<SolidSlide>(kIncoming, 1);
        outgoing->mKind = kind;
        outgoing->mParams = editorParams(*renderer, kind);
        const auto &info = transitionKindInfo(kind);
        if (info.drawing == TTransitionDrawing::MaskWipe) {
            renderer->loadGradientMask(outgoing.get(), maskPath());
            // The render thread's and the load thread's turns until the mask is resident.
            for (int i = 0; i < 20 && !renderer->wasLoad(1.5, outgoing.get(), kPlayerContext); ++i)
                TextureContainerGroups[kPlayerContext].readImageThread();
            EXPECT_TRUE(renderer->wasLoad(1.5, outgoing.get(), kPlayerContext));
        }
    }

    static std::string maskPath() {
        return std::string(KALVARIS_BIN_DIR) + "/resources/Resources/Transitions/Linear Left.png";
    }

    // One frame of the show at time t inside the outgoing slide (2 s long, 1 s transition).
    bool frame(double t, int slideCount = 2) {
        glViewport(0, 0, W, H);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        LoadSceneCamera(W, H);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        for (GLenum unit : {GL_TEXTURE1, GL_TEXTURE0}) {
            glClientActiveTexture(unit);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        renderer->resizeScene();
        return renderer->animation({.first = outgoing.get(),
                                    .current = outgoing.get(),
                                    .next = incoming.get(),
                                    .slideCount = slideCount,
                                    .time = t,
                                    .timeGlobal = t});
    }
    bool frameAt(double p) { return frame(1 + p); }

    ::testing::AssertionResult shows(const Sample &s) {
        const int x = std::clamp(Trunc(s.fx * W), 0, W - 1);
        const int y = std::clamp(Trunc((1 - s.fy) * H), 0, H - 1);
        const Colour c = expected(s);
        // Blending also writes the frame's alpha, which nothing shows: colour only.
        const Rgba actual = readPixel(x, y);
        auto result = pixelNear(actual, {c.r, c.g, c.b, actual.a}, 14);
        if (!result)
            result << " at (" << s.fx << ", " << s.fy << "), expected " << whoName(s.who);
        return result;
    }

    // Share of the view in the hue of a colour, whatever its shading (blinds darken as they
    // turn); black counts as the background.
    static double share(const std::vector<uint8_t> &pixels, Colour c) {
        auto hue = [](double r, double g, double b, double(&out)[3]) {
            double m = std::max({r, g, b});
            out[0] = r / m;
            out[1] = g / m;
            out[2] = b / m;
        };
        double want[3], have[3];
        const bool black = c.r == 0 && c.g == 0 && c.b == 0;
        if (!black)
            hue(c.r, c.g, c.b, want);
        int count = 0;
        for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
            const int r = pixels[i], g = pixels[i + 1], b = pixels[i + 2];
            if (std::max({r, g, b}) < 12) {
                count += black;
                continue;
            }
            if (black)
                continue;
            hue(r, g, b, have);
            if (std::abs(have[0] - want[0]) + std::abs(have[1] - want[1]) +
                    std::abs(have[2] - want[2]) <
                0.15)
                ++count;
        }
        return double(count) / (pixels.size() / 4);
    }

    static std::vector<uint8_t> readFrame() {
        std::vector<uint8_t> pixels(W * H * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    std::unique_ptr<TSlidesAnimation> renderer;
    std::unique_ptr<SolidSlide> outgoing, incoming;
};

// The renderer's effect list holds, in each fixed effect's slot, the geometry of that effect.
TEST(TransitionEffects, EachSlotHoldsTheGeometryOfItsEffect) {
    using E = TTransitionEffect;
    const struct {
        E effect;
        const std::type_info &geometry;
    } effectList[] = {
        {E::Line, typeid(TGeometryAnimationLine)},
        {E::Line2, typeid(TGeometryAnimationLine2)},
        {E::Line3, typeid(TGeometryAnimationLine3)},
        {E::Line4, typeid(TGeometryAnimationLine4)},
        {E::DoubleLine, typeid(TGeometryAnimationDoubleLine)},
        {E::DoubleLine2, typeid(TGeometryAnimationDoubleLine2)},
        {E::FourLine, typeid(TGeometryAnimationFourLine)},
        {E::Circle, typeid(TGeometryAnimationCircle)},
        {E::CircleClose, typeid(TGeometryAnimationCircle)},
        {E::MozaikBox, typeid(TGeometryAnimationMozaikBox)},
        {E::MozaikRomb, typeid(TGeometryAnimationMozaikRomb)},
        {E::MozaikAngle, typeid(TGeometryAnimationMozaikAngle)},
        {E::JaluzeVert, typeid(TGeometryAnimationJaluzeVert)},
        {E::JaluzeHor, typeid(TGeometryAnimationJaluzeHor)},
        {E::Blur, typeid(TGeometryAnimationBlur)},
        {E::Alpha, typeid(TGeometryAnimationAlpha)},
        {E::Rulon, typeid(TGeometryAnimationRulon)},
        {E::Explosion, typeid(TGeometryAnimationExplosion)},
    };
    TSlidesAnimation renderer;
    ASSERT_EQ(renderer.mAnimations.size(), std::size(effectList));
    for (const auto &slot : effectList) {
        const TGeometryAnimation &geometry = *renderer.mAnimations[effectSlot(slot.effect)];
        EXPECT_TRUE(typeid(geometry) == slot.geometry)
            << "slot " << effectSlot(slot.effect) << " holds " << typeid(geometry).name();
    }
    auto circle = [&](E e) -> const TGeometryAnimationCircle & {
        return static_cast<const TGeometryAnimationCircle &>(*renderer.mAnimations[effectSlot(e)]);
    };
    EXPECT_TRUE(circle(E::Circle).mDirection);
    EXPECT_FALSE(circle(E::CircleClose).mDirection);
}

TEST_F(TransitionRenderTest, EveryKindRunsFromTheOutgoingToTheIncomingSlide) {
    for (int k = 0; k < saNum; ++k) {
        const auto kind = static_cast<TSlideAnimation>(k);
        SCOPED_TRACE(transitionKindInfo(kind).name);
        prepare(kind);
        // Exactly at the transition's start the slide is drawn unchanged.
        EXPECT_TRUE(frame(1));
        for (float fx : {0.1f, 0.5f, 0.9f})
            EXPECT_TRUE(shows({fx, 0.5f, Who::Out}));
        EXPECT_TRUE(noGLError());
        for (const MidCheck &check : expectations(kind)) {
            SCOPED_TRACE("progress " + std::to_string(check.p));
            frameAt(check.p);
            EXPECT_TRUE(noGLError());
            for (const Sample &s : check.samples)
                EXPECT_TRUE(shows(s));
            if (check.checkBoth) {
                const auto pixels = readFrame();
                Sample a{0, 0, check.both1}, b{0, 0, check.both2};
                EXPECT_GT(share(pixels, expected(a)), 0.05) << whoName(check.both1);
                EXPECT_GT(share(pixels, expected(b)), 0.05) << whoName(check.both2);
            }
        }
        // The last frames before the incoming slide takes over, in order, as a show plays them.
        if (kind == saEmpty)
            continue;
        for (double p : {0.6, 0.8, 0.999})
            frameAt(p);
        EXPECT_TRUE(shows(endSample(kind)));
        EXPECT_TRUE(noGLError());
    }
}

TEST_F(TransitionRenderTest, EveryKindLeavesTheDrawingStateAsTheLayersExpectIt) {
    // Layers draw textured meshes tinted by their vertex colours (their opacity among them)
    // on unit 0 after the transition: it must modulate again, unit 1 must be off.
    for (int k = 0; k < saNum; ++k) {
        const auto kind = static_cast<TSlideAnimation>(k);
        SCOPED_TRACE(transitionKindInfo(kind).name);
        prepare(kind);
        frameAt(0.5);
        GLint active = 0, envMode = 0, framebuffer = -1, viewport[4] = {};
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        EXPECT_EQ(active, GL_TEXTURE0);
        glActiveTexture(GL_TEXTURE1);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "unit 1";
        glActiveTexture(GL_TEXTURE0);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
        EXPECT_EQ(envMode, GL_MODULATE) << "unit 0";
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
        EXPECT_EQ(framebuffer, 0);
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], W);
        EXPECT_EQ(viewport[3], H);
        EXPECT_TRUE(noGLError());
    }
}

TEST_F(TransitionRenderTest, KindsBeyondTheTableDrawTheSlideUnchanged) {
    for (int k : {int(saNum), int(saNum) + 1, 500}) {
        prepare(static_cast<TSlideAnimation>(k));
        EXPECT_TRUE(frameAt(0.5));
        EXPECT_TRUE(shows({0.5f, 0.5f, Who::Out}));
        EXPECT_TRUE(shows({0.05f, 0.05f, Who::Out}));
        EXPECT_TRUE(noGLError());
    }
}

TEST_F(TransitionRenderTest, LastSlideRunsItsTransitionIntoTheBackground) {
    // Direct draws leave the missing incoming side out.
    prepare(saSdvigLeft);
    frame(1.5, 1);
    EXPECT_TRUE(shows({0.25f, 0.5f, Who::Out}));
    EXPECT_TRUE(shows({0.75f, 0.5f, Who::Bg}));
    // Texture passes put the background in its place.
    prepare(saLine);
    frame(1.6, 1);
    EXPECT_TRUE(shows({0.1f, 0.1f, Who::Bg}));
    EXPECT_TRUE(shows({0.97f, 0.97f, Who::Out}));
    EXPECT_TRUE(noGLError());
}

TEST_F(TransitionRenderTest, MaskWipeWithoutAMaskDrawsTheSlideUnchanged) {
    prepare(saGradientMask); // loads one mask and sets the slide's number to 0
    ASSERT_EQ(outgoing->GetGradientNum(), 0);
    EXPECT_EQ(renderer->getMaskId(0, 0).Path.empty(), false);
    EXPECT_TRUE(renderer->getMaskId(1, 0).empty());
    EXPECT_TRUE(renderer->getMaskId(-1, 0).empty());
    // The same picture for a second slide adds no mask.
    SolidSlide other(kIncoming, 1);
    renderer->loadGradientMask(&other, renderer->getMaskId(0, 0).Path);
    EXPECT_EQ(other.GetGradientNum(), 0);
    EXPECT_EQ(renderer->maskCount(), 1);
    outgoing->SetGradientNum(-1);
    frameAt(0.5);
    EXPECT_TRUE(shows({0.02f, 0.5f, Who::Out}));
    EXPECT_TRUE(noGLError());
}

TEST_F(TransitionRenderTest, BackgroundLayerStandsInForTheMissingSide) {
    prepare(saLineBackground);
    EXPECT_TRUE(renderer->choosedBackgroundRender(0)); // none in use: nothing to wait for
    auto layer = std::make_unique<FlatBackground>();
    FlatBackground *background = layer.get();
    renderer->setBackgroundLayer(std::move(layer));
    renderer->mBackgroundUse = true;
    frameAt(0.25); // the line wipe half-way from the outgoing slide to the background
    EXPECT_TRUE(shows({0.1f, 0.1f, Who::Template}));
    EXPECT_TRUE(shows({0.9f, 0.9f, Who::Out}));
    EXPECT_GT(background->draws, 0);
    background->loaded = false;
    EXPECT_FALSE(renderer->choosedBackgroundRender(0));
    renderer->mBackgroundUse = false;
    EXPECT_TRUE(renderer->choosedBackgroundRender(0));
    EXPECT_TRUE(noGLError());
}

TEST_F(TransitionRenderTest, ExplosionDirectionFollowsTheKindEveryFrame) {
    prepare(saExplosionVersion3);
    frameAt(0.5);
    auto &explosion = static_cast<TGeometryAnimationExplosion &>(
        *renderer->mAnimations[effectSlot(TTransitionEffect::Explosion)]);
    EXPECT_TRUE(explosion.mReverse);
    outgoing->mKind = saExplosionVersion1;
    frameAt(0.5);
    EXPECT_FALSE(explosion.mReverse);
}

TEST_F(TransitionRenderTest, RenderTexturesArePowersOfTwoOfTheScreen) {
    prepare(saLine);
    renderer->setScreen(0, 0, 100, 60);
    frameAt(0.5);
    EXPECT_EQ(renderer->mFirstRenderTexture.mWidth, 128u);
    EXPECT_EQ(renderer->mFirstRenderTexture.mHeight, 64u);
    EXPECT_DOUBLE_EQ(renderer->textureWidthScale(), 100.0 / 128);
    EXPECT_DOUBLE_EQ(renderer->textureHeightScale(), 60.0 / 64);
    renderer->Release(); // unreferenced: frees the textures
    EXPECT_FALSE(renderer->mFirstRenderTexture.isValid());
    EXPECT_TRUE(noGLError());
}

// One PNG with every kind half-way, labelled with its ordinal, for a person to look at.
TEST_F(TransitionRenderTest, WritesAContactSheetOfAllKinds) {
    constexpr int columns = 10;
    const int rows = (saNum + columns - 1) / columns;
    QImage sheet(columns * (W + 4), rows * (H + 4), QImage::Format_RGB32);
    sheet.fill(qRgb(60, 60, 60));
    for (int k = 0; k < saNum; ++k) {
        const auto kind = static_cast<TSlideAnimation>(k);
        prepare(kind);
        for (double p : {0.1, 0.3, 0.5})
            frameAt(p);
        const auto pixels = readFrame();
        const int x0 = (k % columns) * (W + 4) + 2, y0 = (k / columns) * (H + 4) + 2;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const uint8_t *p = &pixels[((H - 1 - y) * W + x) * 4];
                sheet.setPixel(x0 + x, y0 + y, qRgb(p[0], p[1], p[2]));
            }
        drawLabel(sheet, x0 + 3, y0 + 3, k);
    }
    const std::string path = std::string(KALVARIS_BUILD_DIR) + "/transitions-contact-sheet.png";
    EXPECT_TRUE(sheet.save(QString::fromStdString(path), "PNG")) << path;
    EXPECT_TRUE(noGLError());
}

} // namespace
