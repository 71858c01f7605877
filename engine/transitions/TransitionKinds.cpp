/*
 * Holds the constant table that turns a transition kind into what the renderer needs: its effect
 * geometry, drawing scheme, direction and reverse flag. Two accessors at the end serve it, one as
 * a whole table and one row by row, and both rely on a row's position being its kind number. That
 * order, and the match between effect and drawing, are proved by constexpr functions while
 * compiling, so a bad row stops the build. Background variants are rows of their own that repeat
 * the effect, drawing and direction of their base kind; the checks do not compare the base kind
 * column.
 */
#include "engine/transitions/TransitionKinds.h"

#include <array>

namespace {

using D = TTransitionDrawing;
using Dir = TTransitionDirection;
using E = TTransitionEffect;

// Columns: kind, name, effect, base kind, drawing, direction, reverse.
constexpr std::array<TTransitionKindInfo, saNum> kKinds{{
    {saEmpty, "saEmpty", E::None, saEmpty, D::None, Dir::None, false},
    {saAlphaNew, "saAlphaNew", E::Alpha, saAlphaNew, D::FadeCombine, Dir::None, false},
    {saAlphaNewBackground, "saAlphaNewBackground", E::Alpha, saAlphaNew, D::FadeCombine, Dir::None,
     false},
    {saGradientMask, "saGradientMask", E::GradientMask, saGradientMask, D::MaskWipe, Dir::None,
     false},
    {saGradientMaskBackground, "saGradientMaskBackground", E::GradientMask, saGradientMask,
     D::MaskWipe, Dir::None, false},
    {saMozaikaBox, "saMozaikaBox", E::MozaikBox, saMozaikaBox, D::ThroughIncoming, Dir::None,
     false},
    {saMozaikaBoxBackground, "saMozaikaBoxBackground", E::MozaikBox, saMozaikaBox,
     D::ThroughIncoming, Dir::None, false},
    {saMozaikaRomb, "saMozaikaRomb", E::MozaikRomb, saMozaikaRomb, D::ThroughIncoming, Dir::None,
     false},
    {saMozaikaRombBackground, "saMozaikaRombBackground", E::MozaikRomb, saMozaikaRomb,
     D::ThroughIncoming, Dir::None, false},
    {saMozaikaAngle, "saMozaikaAngle", E::MozaikAngle, saMozaikaAngle, D::ThroughIncoming,
     Dir::None, false},
    {saMozaikaBackground, "saMozaikaBackground", E::MozaikAngle, saMozaikaAngle, D::ThroughIncoming,
     Dir::None, false},
    {saBlur, "saBlur", E::Blur, saBlur, D::Blur, Dir::None, false},
    {saCircle, "saCircle", E::Circle, saCircle, D::ThroughIncoming, Dir::None, false},
    {saCircleBackground, "saCircleBackground", E::Circle, saCircle, D::ThroughIncoming, Dir::None,
     false},
    {saCircle2, "saCircle2", E::CircleClose, saCircle2, D::ThroughOutgoing, Dir::None, false},
    {saCircle2Background, "saCircle2Background", E::CircleClose, saCircle2, D::ThroughOutgoing,
     Dir::None, false},
    {saLine, "saLine", E::Line, saLine, D::ThroughIncoming, Dir::None, false},
    {saLineBackground, "saLineBackground", E::Line, saLine, D::ThroughIncoming, Dir::None, false},
    {saLine2, "saLine2", E::Line2, saLine2, D::ThroughIncoming, Dir::None, false},
    {saLine2Background, "saLine2Background", E::Line2, saLine2, D::ThroughIncoming, Dir::None,
     false},
    {saLine3, "saLine3", E::Line3, saLine3, D::ThroughIncoming, Dir::None, false},
    {saLine3Background, "saLine3Background", E::Line3, saLine3, D::ThroughIncoming, Dir::None,
     false},
    {saLine4, "saLine4", E::Line4, saLine4, D::ThroughIncoming, Dir::None, false},
    {saLine4Background, "saLine4Background", E::Line4, saLine4, D::ThroughIncoming, Dir::None,
     false},
    {saDoubleLine, "saDoubleLine", E::DoubleLine, saDoubleLine, D::ThroughIncoming, Dir::None,
     false},
    {saDoubleLineBackground, "saDoubleLineBackground", E::DoubleLine, saDoubleLine,
     D::ThroughIncoming, Dir::None, false},
    {saDoubleLine2, "saDoubleLine2", E::DoubleLine2, saDoubleLine2, D::ThroughIncoming, Dir::None,
     false},
    {saDoubleLine2Background, "saDoubleLine2Background", E::DoubleLine2, saDoubleLine2,
     D::ThroughIncoming, Dir::None, false},
    {saFourLine, "saFourLine", E::FourLine, saFourLine, D::ThroughIncoming, Dir::None, false},
    {saFourLineBackground, "saFourLineBackground", E::FourLine, saFourLine, D::ThroughIncoming,
     Dir::None, false},
    {saJaluseVert, "saJaluseVert", E::JaluzeVert, saJaluseVert, D::ThroughOutgoing, Dir::None,
     false},
    {saJaluseVertBackground, "saJaluseVertBackground", E::JaluzeVert, saJaluseVert,
     D::ThroughOutgoing, Dir::None, false},
    {saJaluseHor, "saJaluseHor", E::JaluzeHor, saJaluseHor, D::ThroughOutgoing, Dir::None, false},
    {saJaluseHorBackground, "saJaluseHorBackground", E::JaluzeHor, saJaluseHor, D::ThroughOutgoing,
     Dir::None, false},
    {saVitesnenieLeft, "saVitesnenieLeft", E::None, saVitesnenieLeft, D::Squeeze, Dir::Left, false},
    {saVitesnenieLeftBackground, "saVitesnenieLeftBackground", E::None, saVitesnenieLeft,
     D::Squeeze, Dir::Left, false},
    {saVitesnenieRight, "saVitesnenieRight", E::None, saVitesnenieRight, D::Squeeze, Dir::Right,
     false},
    {saVitesnenieRightBackground, "saVitesnenieRightBackground", E::None, saVitesnenieRight,
     D::Squeeze, Dir::Right, false},
    {saVitesnenieUp, "saVitesnenieUp", E::None, saVitesnenieUp, D::Squeeze, Dir::Up, false},
    {saVitesnenieUpBackground, "saVitesnenieUpBackground", E::None, saVitesnenieUp, D::Squeeze,
     Dir::Up, false},
    {saVitesnenieDown, "saVitesnenieDown", E::None, saVitesnenieDown, D::Squeeze, Dir::Down, false},
    {saVitesnenieDownBackground, "saVitesnenieDownBackground", E::None, saVitesnenieDown,
     D::Squeeze, Dir::Down, false},
    {saSdvigLeft, "saSdvigLeft", E::None, saSdvigLeft, D::Push, Dir::Left, false},
    {saSdvigLeftBackground, "saSdvigLeftBackground", E::None, saSdvigLeft, D::Push, Dir::Left,
     false},
    {saSdvigRight, "saSdvigRight", E::None, saSdvigRight, D::Push, Dir::Right, false},
    {saSdvigRightBackground, "saSdvigRightBackground", E::None, saSdvigRight, D::Push, Dir::Right,
     false},
    {saSdvigUp, "saSdvigUp", E::None, saSdvigUp, D::Push, Dir::Up, false},
    {saSdvigUpBackground, "saSdvigUpBackground", E::None, saSdvigUp, D::Push, Dir::Up, false},
    {saSdvigDown, "saSdvigDown", E::None, saSdvigDown, D::Push, Dir::Down, false},
    {saSdvigDownBackground, "saSdvigDownBackground", E::None, saSdvigDown, D::Push, Dir::Down,
     false},
    {sa3DBarabanLeft, "sa3DBarabanLeft", E::None, sa3DBarabanLeft, D::Drum, Dir::Left, false},
    {sa3DBarabanRight, "sa3DBarabanRight", E::None, sa3DBarabanRight, D::Drum, Dir::Right, false},
    {sa3DBarabanUp, "sa3DBarabanUp", E::None, sa3DBarabanUp, D::Drum, Dir::Up, false},
    {sa3DBarabanDown, "sa3DBarabanDown", E::None, sa3DBarabanDown, D::Drum, Dir::Down, false},
    {sa3DOborotLeft, "sa3DOborotLeft", E::None, sa3DOborotLeft, D::Flip, Dir::Left, false},
    {sa3DOborotRight, "sa3DOborotRight", E::None, sa3DOborotRight, D::Flip, Dir::Right, false},
    {sa3DOborotUp, "sa3DOborotUp", E::None, sa3DOborotUp, D::Flip, Dir::Up, false},
    {sa3DOborotDown, "sa3DOborotDown", E::None, sa3DOborotDown, D::Flip, Dir::Down, false},
    {sa3DMoveLeft, "sa3DMoveLeft", E::None, sa3DMoveLeft, D::CircularMove, Dir::Left, false},
    {sa3DMoveRight, "sa3DMoveRight", E::None, sa3DMoveRight, D::CircularMove, Dir::Right, false},
    {sa3DMoveUp, "sa3DMoveUp", E::None, sa3DMoveUp, D::CircularMove, Dir::Up, false},
    {sa3DMoveDown, "sa3DMoveDown", E::None, sa3DMoveDown, D::CircularMove, Dir::Down, false},
    {saRulonTop, "saRulonTop", E::Rulon, saRulonTop, D::TwoTextures, Dir::None, false},
    {saRulonRight, "saRulonRight", E::Rulon, saRulonRight, D::TwoTextures, Dir::None, false},
    {saRulonBottomRight, "saRulonBottomRight", E::Rulon, saRulonBottomRight, D::TwoTextures,
     Dir::None, false},
    {saRulonBottomLeft, "saRulonBottomLeft", E::Rulon, saRulonBottomLeft, D::TwoTextures, Dir::None,
     false},
    {saPageTop, "saPageTop", E::Rulon, saPageTop, D::TwoTextures, Dir::None, false},
    {saPageRight, "saPageRight", E::Rulon, saPageRight, D::TwoTextures, Dir::None, false},
    {saPageBottomRight, "saPageBottomRight", E::Rulon, saPageBottomRight, D::TwoTextures, Dir::None,
     false},
    {saPageBottomLeft, "saPageBottomLeft", E::Rulon, saPageBottomLeft, D::TwoTextures, Dir::None,
     false},
    {saExplosionVersion1, "saExplosionVersion1", E::Explosion, saExplosionVersion1, D::TwoTextures,
     Dir::None, false},
    {saExplosionVersion2, "saExplosionVersion2", E::Explosion, saExplosionVersion2, D::TwoTextures,
     Dir::None, false},
    {saExplosionVersion3, "saExplosionVersion3", E::Explosion, saExplosionVersion3, D::TwoTextures,
     Dir::None, true},
    {saExplosionVersion4, "saExplosionVersion4", E::Explosion, saExplosionVersion4, D::TwoTextures,
     Dir::None, true},
    {saAlpha, "saAlpha", E::None, saAlpha, D::FadeAlpha, Dir::None, false},
    {saAlphaBackground, "saAlphaBackground", E::None, saAlpha, D::FadeAlpha, Dir::None, false},
    {saTransitionSlide, "saTransitionSlide", E::None, saTransitionSlide, D::TemplateSlide,
     Dir::None, false},
}};

// The table is indexed by the kind: row i describes kind i. A row left out would be
// value-initialised and show up here as a second saEmpty.
constexpr bool rowsFollowTheKinds() {
    // Compares each row's stored kind with its position and stops at the first mismatch. If the
    // saBlur and saCircle rows (11 and 12) changed places, i = 11 would find kind 12 and the
    // result would be false.
    for (size_t i = 0; i < kKinds.size(); ++i)
        if (kKinds[i].kind != static_cast<int>(i))
            return false;
    return true;
}
// Lookups index the table directly and never search it, so a row out of place would silently give
// one kind the drawing of another. Inserting a value in the middle of the enumeration therefore
// needs its row inserted at the same place, not appended at the end.
static_assert(kKinds.size() == static_cast<size_t>(saNum) && rowsFollowTheKinds(),
              "kKinds needs one row per TSlideAnimation, in the order of the enumeration");

// A row's effect is one of the effect list (None, a fixed effect or GradientMask), and it is the
// one its drawing uses: the textured schemes draw through a fixed effect, the mask wipe through
// the mask slots, the cross-fade and the blur through their own quads; every other drawing moves
// or fades the live slides and prepares none.
constexpr bool effectFitsDrawing(const TTransitionKindInfo &row) {
    // The test runs in two steps: first the effect must belong to the list at all, then the switch
    // narrows it to what the row's drawing accepts. Since static_assert evaluates this function,
    // everything it calls, isFixedEffect included, has to stay constexpr.
    const E e = row.effect;
    // None and GradientMask are let through by name because they are legal without being fixed
    // effects; the switch below then decides which drawings may have them. Without these two
    // exceptions the slide-moving rows and the mask wipes would be refused here.
    if (e != E::None && e != E::GradientMask && !isFixedEffect(e))
        return false;
    switch (row.drawing) {
    // These three schemes share one rule: some fixed effect must be named, since they have no
    // geometry to draw through otherwise. The check does not tell one fixed effect from another,
    // so choosing Line or Line2 correctly is up to the row. The Rulon and Page rows all carry the
    // same effect, drawing and direction, so only the kind and its name tell them apart.
    case D::ThroughIncoming:
    case D::ThroughOutgoing:
    case D::TwoTextures:
        return isFixedEffect(e);
    case D::MaskWipe:
        return e == E::GradientMask;
    // FadeCombine and Blur are tied to one exact effect each, which is stricter than the group
    // above: saBlur with E::Alpha would pass the first test, as Alpha is a fixed effect, and fail
    // here.
    case D::FadeCombine:
        return e == E::Alpha;
    case D::Blur:
        return e == E::Blur;
    // Covers the drawings not listed above, such as Squeeze, Push, Drum and FadeAlpha, as well as
    // D::None. A newly added drawing lands here too, so it needs its own case before its rows can
    // name an effect.
    default:
        return e == E::None;
    }
}
constexpr bool everyEffectFitsItsDrawing() {
    // Stops at the first row that does not fit. The build error gives only the general message, so
    // the row at fault has to be found by comparing recently changed rows with the switch above.
    for (const TTransitionKindInfo &row : kKinds)
        if (!effectFitsDrawing(row))
            return false;
    return true;
}
// Has to stand after the table and both functions, because a constant expression can only call
// constexpr functions that are already defined.
static_assert(everyEffectFitsItsDrawing(),
              "a kKinds row names an effect outside TTransitionEffect or one its drawing does not "
              "use");

} // namespace

// The span views the table itself, without a copy. The table has static storage, so the view stays
// valid for the whole run, and its elements are read-only. Position equals kind, so a caller
// walking it meets saEmpty first and the background variants as separate entries.
std::span<const TTransitionKindInfo> transitionKinds() { return kKinds; }

// Gives a usable row for any int, so callers need no null check. Kind 11 gives the saBlur row,
// while -1 and saNum both give the saEmpty row, with no effect and no drawing. A caller that must
// tell an unknown number from a real saEmpty has to compare its own number with the row's kind.
const TTransitionKindInfo &transitionKindInfo(int kind) {
    // Both ends are tested because the array's operator[] does no checking of its own, and a
    // negative kind would become a huge unsigned index.
    if (kind < 0 || kind >= saNum)
        return kKinds[saEmpty];
    return kKinds[kind];
}
