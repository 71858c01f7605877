#pragma once
// The ways a slide hands over to the next one. Project files store the ordinal as "Transition",
// so the numbering is fixed forever: never reorder or renumber.

#include <cstdint>
#include <span>

enum TSlideAnimation : int {
    saEmpty,
    saAlphaNew,
    saAlphaNewBackground,
    saGradientMask,
    saGradientMaskBackground,
    saMozaikaBox,
    saMozaikaBoxBackground,
    saMozaikaRomb,
    saMozaikaRombBackground,
    saMozaikaAngle,
    saMozaikaBackground,
    saBlur,
    saCircle,
    saCircleBackground,
    saCircle2,
    saCircle2Background,
    saLine,
    saLineBackground,
    saLine2,
    saLine2Background,
    saLine3,
    saLine3Background,
    saLine4,
    saLine4Background,
    saDoubleLine,
    saDoubleLineBackground,
    saDoubleLine2,
    saDoubleLine2Background,
    saFourLine,
    saFourLineBackground,
    saJaluseVert,
    saJaluseVertBackground,
    saJaluseHor,
    saJaluseHorBackground,
    saVitesnenieLeft,
    saVitesnenieLeftBackground,
    saVitesnenieRight,
    saVitesnenieRightBackground,
    saVitesnenieUp,
    saVitesnenieUpBackground,
    saVitesnenieDown,
    saVitesnenieDownBackground,
    saSdvigLeft,
    saSdvigLeftBackground,
    saSdvigRight,
    saSdvigRightBackground,
    saSdvigUp,
    saSdvigUpBackground,
    saSdvigDown,
    saSdvigDownBackground,
    sa3DBarabanLeft,
    sa3DBarabanRight,
    sa3DBarabanUp,
    sa3DBarabanDown,
    sa3DOborotLeft,
    sa3DOborotRight,
    sa3DOborotUp,
    sa3DOborotDown,
    sa3DMoveLeft,
    sa3DMoveRight,
    sa3DMoveUp,
    sa3DMoveDown,
    saRulonTop,
    saRulonRight,
    saRulonBottomRight,
    saRulonBottomLeft,
    saPageTop,
    saPageRight,
    saPageBottomRight,
    saPageBottomLeft,
    saExplosionVersion1,
    saExplosionVersion2,
    saExplosionVersion3,
    saExplosionVersion4,
    saAlpha,
    saAlphaBackground,
    saTransitionSlide,
    saNum
};

// How a kind composes its frame.
enum class TTransitionDrawing : uint8_t {
    None,            // the current slide unchanged
    FadeCombine,     // both slides in textures, mixed by texture combining
    MaskWipe,        // the incoming slide through a grey-scale mask picture
    ThroughIncoming, // outgoing on screen, the incoming texture through the growing shape
    ThroughOutgoing, // incoming on screen, the outgoing texture through the shrinking shape
    TwoTextures,     // a full-view plate and the effect mesh on top, both from textures
    Blur,            // rendered small and magnified again
    Squeeze,         // both live slides scaled about opposite edges
    Push,            // both live slides translated
    Drum,            // both slides on a turning drum behind the view
    Flip,            // one slide at a time turned about the centre
    CircularMove,    // both slides travel on a half circle in depth
    FadeAlpha,       // both live slides drawn with global alpha
    TemplateSlide    // the slide's transition template draws the frame
};

// Which way the directional kinds run.
enum class TTransitionDirection : uint8_t { None, Left, Right, Up, Down };

// Effect numbers with a role of their own in the renderer; 0..17 are the fixed effects, a mask
// wipe uses kGradientEffectBase plus the slide's mask number.
constexpr int kNoEffect = -1;
constexpr int kBlurEffect = 14;
constexpr int kAlphaEffect = 15;
constexpr int kRulonEffect = 16;
constexpr int kExplosionEffect = 17;
constexpr int kGradientEffectBase = 18;

struct TTransitionKindInfo {
    TSlideAnimation kind;
    const char *name;
    // Effect prepared by the renderer: kNoEffect, a fixed effect 0..17, or kGradientEffectBase
    // for the mask wipes (the slide's mask number is added at run time).
    int effect;
    // The kind itself, or for a background variant the kind it runs in two halves.
    TSlideAnimation base;
    TTransitionDrawing drawing;
    TTransitionDirection direction;
    // Explosions 3 and 4: pieces come together on the outgoing slide (plate and effect swapped).
    bool reverse;

    bool isBackgroundVariant() const { return base != kind; }
};

// One row per kind, indexed by ordinal, saNum rows.
std::span<const TTransitionKindInfo> transitionKinds();
// The row of a kind; ordinals outside 0..saNum-1 get the saEmpty row (drawn unchanged).
const TTransitionKindInfo &transitionKindInfo(int kind);
