#pragma once
// The ways a slide hands over to the next one. Project files store the ordinal as "Transition",
// so the numbering is fixed forever: never reorder or renumber. The names are the design's,
// several of them transliterated Russian, glossed where they are declared. Each ...Background
// kind runs its base kind (the one before it) in two halves: from the outgoing slide to the
// transition background, then from the background to the incoming slide.

#include <cstdint>
#include <span>

enum TSlideAnimation : int {
    saEmpty,
    saAlphaNew, // cross-fade of the two slides' renders
    saAlphaNewBackground,
    saGradientMask, // the incoming slide through a grey-scale mask picture
    saGradientMaskBackground,
    saMozaikaBox, // "mozaika", mosaic: the incoming slide in square cells
    saMozaikaBoxBackground,
    saMozaikaRomb, // the mosaic in diamond ("romb") cells
    saMozaikaRombBackground,
    saMozaikaAngle,      // the mosaic in hexagonal cells
    saMozaikaBackground, // saMozaikaAngle's background variant (drops "Angle")
    saBlur,              // blurred out and in: rendered small, then magnified
    saCircle,            // the incoming slide in a disc opening from the centre
    saCircleBackground,
    saCircle2, // the outgoing slide in a disc closing to the centre
    saCircle2Background,
    saLine, // a soft diagonal wipe from the top-left corner
    saLineBackground,
    saLine2, // the wipe from the top-right corner
    saLine2Background,
    saLine3, // the wipe from the bottom-right corner
    saLine3Background,
    saLine4, // the wipe from the bottom-left corner
    saLine4Background,
    saDoubleLine, // wipes from the top-left and bottom-right at once
    saDoubleLineBackground,
    saDoubleLine2, // wipes from the top-right and bottom-left at once
    saDoubleLine2Background,
    saFourLine, // wipes from all four corners at once
    saFourLineBackground,
    saJaluseVert, // "zhalyuzi", blinds stacked vertically: horizontal slats turn edge-on
    saJaluseVertBackground,
    saJaluseHor, // blinds side by side: vertical slats turn edge-on
    saJaluseHorBackground,
    saVitesnenieLeft, // "vytesnenie", push out to the left: squeezed by the next slide
    saVitesnenieLeftBackground,
    saVitesnenieRight, // push out to the right
    saVitesnenieRightBackground,
    saVitesnenieUp, // push out upward
    saVitesnenieUpBackground,
    saVitesnenieDown, // push out downward
    saVitesnenieDownBackground,
    saSdvigLeft, // "sdvig", shift: both slides slide to the left together
    saSdvigLeftBackground,
    saSdvigRight, // shift to the right
    saSdvigRightBackground,
    saSdvigUp, // shift upward
    saSdvigUpBackground,
    saSdvigDown, // shift downward
    saSdvigDownBackground,
    sa3DBarabanLeft,     // "baraban", drum: both slides on a drum turning to the left
    sa3DBarabanRight,    // the drum turning to the right
    sa3DBarabanUp,       // the drum turning upward
    sa3DBarabanDown,     // the drum turning downward
    sa3DOborotLeft,      // "oborot", 3D turn to the left, about the vertical middle line
    sa3DOborotRight,     // 3D turn to the right
    sa3DOborotUp,        // 3D turn upward, about the horizontal middle line
    sa3DOborotDown,      // 3D turn downward
    sa3DMoveLeft,        // both slides on a half circle in depth, out to the left
    sa3DMoveRight,       // the half circle out to the right
    sa3DMoveUp,          // the half circle upward
    sa3DMoveDown,        // the half circle downward
    saRulonTop,          // "rulon", roll: the outgoing slide rolls up from the top edge
    saRulonRight,        // the roll from the right edge
    saRulonBottomRight,  // the roll from the bottom-right corner
    saRulonBottomLeft,   // the roll from the bottom-left corner
    saPageTop,           // page turn: the roll with a wide radius, from the top edge
    saPageRight,         // page turn from the right edge
    saPageBottomRight,   // page turn from the bottom-right corner
    saPageBottomLeft,    // page turn from the bottom-left corner
    saExplosionVersion1, // the outgoing slide's pieces fly apart
    saExplosionVersion2,
    saExplosionVersion3, // reversed: the incoming slide's pieces fly together
    saExplosionVersion4,
    saAlpha, // fade through the slides' own alpha
    saAlphaBackground,
    saTransitionSlide, // the slide's transition template slide draws the frame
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

// The effect geometries the renderer prepares, in the order of its effect list: an effect's
// ordinal is its slot there (TSlidesAnimation::mAnimations). Only the renderer keeps these
// numbers; documents never store them. World y grows downward, so "top" is the box's min y.
enum class TTransitionEffect : int8_t {
    None = -1,   // the kind prepares no effect geometry
    Line,        // a soft diagonal wipe growing from the top-left corner
    Line2,       // the same from the top-right corner
    Line3,       // from the bottom-right corner
    Line4,       // from the bottom-left corner
    DoubleLine,  // Line and Line3 at once, meeting on the diagonal
    DoubleLine2, // Line2 and Line4 at once
    FourLine,    // all four corners at once
    Circle,      // a soft disc opening from the centre to the farthest corner
    CircleClose, // the disc closing down to a soft dot
    MozaikBox,   // "mozaika", mosaic: square cells shown one by one in a random order
    MozaikRomb,  // the mosaic with diamond ("romb", rhombus) cells
    MozaikAngle, // the mosaic with hexagonal cells
    JaluzeVert,  // "zhalyuzi", blinds: horizontal slats stacked down the screen turn edge-on
    JaluzeHor,   // blinds of vertical slats side by side
    Blur,        // a quad with shifted texture coordinates, for the magnified small render
    Alpha,       // one full-view quad: the cross-fade quad and the plate under Rulon, Explosion
    Rulon,       // "rulon", a roll: the picture rolls up like a page along one of eight axes
    Explosion,   // the picture cut into cells that tumble and fly apart (or come together)
    // Not a fixed effect: the mask wipes use the slots from here on, one per mask picture (the
    // slide's mask number is added at run time).
    GradientMask,
};

// The fixed effects, None and GradientMask not counted.
constexpr int kTransitionEffectCount = static_cast<int>(TTransitionEffect::GradientMask);

// The renderer's slot of an effect: its ordinal; -1 for None.
constexpr int effectSlot(TTransitionEffect effect) { return static_cast<int>(effect); }
// The slot of the mask wipe with mask number `mask`.
constexpr int maskEffectSlot(int mask) { return kTransitionEffectCount + mask; }
// One of the fixed effects Line .. Explosion.
constexpr bool isFixedEffect(TTransitionEffect effect) {
    return effectSlot(effect) >= 0 && effectSlot(effect) < kTransitionEffectCount;
}

struct TTransitionKindInfo {
    TSlideAnimation kind;
    const char *name;
    // Effect prepared by the renderer: None, a fixed effect, or GradientMask for the mask wipes.
    TTransitionEffect effect;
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
