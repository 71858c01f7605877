/*
 * Keeps one slide's layers in drawing order, brings them up to date for a frame and decides which
 * of them need drawing. A frame starts in beforeRender: updateLayers loads and places the layers,
 * then findCoveringLayer looks for an opaque one, then the backgrounds are drawn unless one was
 * found. coveredByOneLayer and describeLayers take the same first two steps but draw nothing.
 * Mouse presses arrive outside the frame: handleButtonLeft stores the position and raises a flag,
 * and SelectLayer does the picking inside the next slide editor frame. The selection holds plain
 * pointers to layers owned by mLayers, so it has to let go of a layer before that layer is
 * destroyed.
 */
#include "engine/show/SlideRender.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <GL/gl.h>
#include <GL/glu.h>

#include "engine/base/MyTimer.h"
#include "engine/gpu/GLExtensions.h"

namespace {

// A layer's kind is its name, compared exactly with each entry; a name outside the list gives
// false.
bool nameIs(const TLayer &layer, std::initializer_list<const char *> names) {
    for (const char *n : names)
        if (layer.name == n)
            return true;
    return false;
}

bool isVideoKind(const TLayer &layer) { return nameIs(layer, {"video", "videobackground"}); }

// Layers that keep the handles as they are when selected.
bool keepsHandlesWhenSelected(const TLayer &layer) {
    return nameIs(layer, {"background", "videobackground", "snow", "ramka"});
}

// Within one render level the larger sum is drawn first: a layer at -5 goes before one at -6,
// which ends up on top. SelectLayer prefers the smaller sum for the same reason.
double layerDepth(const TLayer &layer) {
    return layer.GetKeyFrameValue(KeyFrameValueTranslateZ) + layer.z;
}

// Drawing order: ascending level, then the deeper layer first.
bool drawsBefore(const std::unique_ptr<TLayer> &a, const std::unique_ptr<TLayer> &b) {
    // The order is that of the last Sort; changing a level, z or key frame value moves no layer
    // until Sort runs again.
    if (a->renderLevel != b->renderLevel)
        return a->renderLevel < b->renderLevel;
    return layerDepth(*a) > layerDepth(*b);
}

} // namespace

bool IsBackgroundKind(const TLayer &layer) {
    return nameIs(layer, {"background", "videobackground"});
}

bool IsNeverPickedKind(const TLayer &layer) {
    return nameIs(layer, {"background", "videobackground", "snow", "ramka", "camera"});
}

TSlideRender::TSlideRender() { PreviewBitmap32.Resampler = rsDraft; }

// The selection goes first, while the layers it points to still exist.
TSlideRender::~TSlideRender() {
    mSelected.ClearSelection();
    mLayers.clear();
}

TLayer *TSlideRender::GetItems(int Index) const {
    if (Index < 0 || Index >= Count())
        return nullptr;
    return mLayers[static_cast<size_t>(Index)].get();
}

// Replaces the layer in its slot and destroys the old one. The new layer gets no ID and no Sort
// here, and it must not be null, because the loops over mLayers use every slot without a test.
void TSlideRender::SetItems(int Index, std::unique_ptr<TLayer> Value) {
    if (Index < 0 || Index >= Count())
        return;
    mSelected.RemoveSelection(mLayers[static_cast<size_t>(Index)].get());
    mLayers[static_cast<size_t>(Index)] = std::move(Value);
}

int TSlideRender::IndexOf(const TLayer *layer) const {
    for (int i = 0; i < Count(); ++i)
        if (mLayers[static_cast<size_t>(i)].get() == layer)
            return i;
    return -1;
}

// Takes ownership and returns the layer's index after sorting, which need not be the last: a layer
// that sorts before all others comes back as 0. A null layer gives -1 and uses up no ID.
int TSlideRender::Add(std::unique_ptr<TLayer> aValue) {
    if (!aValue)
        return -1;
    TLayer *layer = aValue.get();
    layer->ID = ++LayerIdCounter;
    mLayers.push_back(std::move(aValue));
    Sort();
    return IndexOf(layer);
}

void TSlideRender::Sort() {
    // Stable: layers of equal level and depth keep their order, so a re-sort never swaps them.
    std::stable_sort(mLayers.begin(), mLayers.end(), drawsBefore);
    mWasChange.store(1);
    // Sorting moves indexes but not the layers themselves, so the index of a single selected layer
    // is looked up again from its pointer.
    if (mSelected.Count() == 1)
        mSelectedItem.store(IndexOf(mSelected.GetItems(0)));
}

// The callers have checked Index. The whole selection is dropped, not just the removed layer, and
// before the erase, which would leave a dangling pointer in it. Raising mUpdateSelected lets the
// next slide editor frame pick again at the last press position.
void TSlideRender::removeLayerAt(int Index) {
    mSelected.ClearSelection();
    mLayers.erase(mLayers.begin() + Index);
    mSelectedItem.store(-1);
    mWasChange.store(1);
    mUpdateSelected.store(1);
}

void TSlideRender::DeleteSelected() {
    int index = mSelectedItem.load();
    if (index >= 0 && index < Count())
        removeLayerAt(index);
}

// Null or a layer of another slide is not found and nothing is deleted.
void TSlideRender::DeleteLayer(TLayer *Layer) {
    int index = IndexOf(Layer);
    if (index >= 0)
        removeLayerAt(index);
}

void TSlideRender::DeleteLayer(int Index) {
    if (Index >= 0 && Index < Count())
        removeLayerAt(Index);
}

void TSlideRender::setSelected(int aNum) {
    if (aNum < 0 || aNum >= Count()) {
        mSelected.ClearSelection();
        mSelectedItem.store(-1);
        return;
    }
    TLayer *layer = GetItems(aNum);
    // For the kinds that keep the handles, the index moves to the new layer while mSelected still
    // holds the earlier ones. The two can therefore name different layers: GetCurrentLayer and
    // DeleteSelected go by the index, the mouse handlers by mSelected.
    if (!keepsHandlesWhenSelected(*layer)) {
        mSelected.ClearSelection();
        mSelected.AddLayer(layer);
    }
    mSelectedItem.store(aNum);
}

// With nothing selected the index is -1, which GetItems turns into null.
TLayer *TSlideRender::GetCurrentLayer() const { return GetItems(mSelectedItem.load()); }

int TSlideRender::FoundCameraLayer() const {
    for (int i = 0; i < Count(); ++i)
        if (GetItems(i)->name == "camera")
            return i;
    return -1;
}

int TSlideRender::FoundSnowLayer() const {
    for (int i = 0; i < Count(); ++i)
        if (GetItems(i)->name == "snow")
            return i;
    return -1;
}

// The order is worked out again in case the wheel changed the depth of a selected layer.
void TSlideRender::handleWheel(int x, int y, int wheel) {
    mSelected.handleWheel(x, y, wheel);
    if (mSelected.Count() > 0)
        Sort();
}

// With UseCamera set, dragging is off: the result is 0 and Angle keeps the caller's value.
int TSlideRender::handleMove(int x, int y, double &Angle) {
    if (UseCamera)
        return 0;
    return mSelected.handleMove(x, y, Angle);
}

int TSlideRender::handleButtonLeft(int x, int y, bool state) {
    int answer = mSelected.handleButtonLeft(x, y, state);
    // A press on the rotation handle must not start a new pick. For other presses the flag is
    // raised last, so a render thread that sees it also finds the new position.
    if (state && answer != hcRotate) {
        mBeginX.store(x);
        mBeginY.store(y);
        mUpdateSelected.store(1);
    }
    return answer;
}

// Finds the visible layer with the highest render level under the point; at equal levels the
// earlier one in the list stays. The layer's rectangle comes as fractions of the screen and is
// scaled to pixels, with its right and bottom edges outside.
TLayer *TSlideRender::GetLayerAtPos(const TAABB2 &screenBox, int x, int y) const {
    TLayer *found = nullptr;
    const double sw = mScreenWidth.load(), sh = mScreenHeight.load();
    for (const auto &layer : mLayers) {
        if (!layer->Visible || nameIs(*layer, {"background", "ramka"}))
            continue;
        TFloatRect r = layer->GetCurrentPosition(screenBox);
        const double left = r.Left * sw, right = r.Right * sw;
        const double top = r.Top * sh, bottom = r.Bottom * sh;
        const double cx = left + (right - left) * layer->mCenterPosX;
        const double cy = top + (bottom - top) * layer->mCenterPosY;
        // Instead of turning the rectangle, the point is turned back around the layer's centre.
        // With a rectangle of 200..600 by 400..500, centre (400, 450) and an angle of 90, the
        // point (400, 600) becomes (550, 450) and is a hit.
        const double a = -layer->GetKeyFrameValue(KeyFrameValueAngleOXY) * std::numbers::pi / 180;
        const double px = cx + std::cos(a) * (x - cx) - std::sin(a) * (y - cy);
        const double py = cy + std::sin(a) * (x - cx) + std::cos(a) * (y - cy);
        if (left <= px && px < right && top <= py && py < bottom &&
            (!found || layer->renderLevel > found->renderLevel))
            found = layer.get();
    }
    return found;
}

void TSlideRender::resize(int aX, int aY, int aWidth, int aHeight, int aWindowWidth,
                          int aWindowHeight) {
    // Tells SelectLayer that its stored matrices and viewport are out of date.
    mWasResize.store(1);
    // A window size of zero or less keeps the last known one here; the selection and the layers
    // get the values as passed.
    if (aWindowWidth > 0)
        mWindowWidth.store(aWindowWidth);
    if (aWindowHeight > 0)
        mWindowHeight.store(aWindowHeight);
    mScreenX.store(aX);
    mScreenY.store(aY);
    mScreenWidth.store(aWidth);
    mScreenHeight.store(aHeight);
    mSelected.resize(aX, aY, aWidth, aHeight, aWindowWidth, aWindowHeight);
    for (auto &layer : mLayers)
        layer->resize(aX, aY, aWidth, aHeight, aWindowWidth, aWindowHeight);
}

void TSlideRender::updateGeometry(int aGpuNum, const TAABB2 &screenBox, float aTime,
                                  float aBeginTime, float aEndTime, float aBeginAnimationTime) {
    for (auto &layer : mLayers)
        layer->updateGeometry(aGpuNum, screenBox, aTime, aBeginTime, aEndTime, aBeginAnimationTime);
}

void TSlideRender::AddRef(int aGpuNum) {
    for (auto &layer : mLayers)
        layer->AddRef(aGpuNum);
}

void TSlideRender::Release(int aGpuNum) {
    for (auto &layer : mLayers)
        layer->Release(aGpuNum);
}

void TSlideRender::ReleaseResources(int aGpuNum) {
    for (auto &layer : mLayers)
        layer->ReleaseResources(aGpuNum);
}

void TSlideRender::CanAlocateResources(int aGpuNum) {
    for (auto &layer : mLayers)
        layer->CanAlocateResources(aGpuNum);
}

void TSlideRender::Frame() {
    for (auto &layer : mLayers)
        layer->Frame();
}

void TSlideRender::pauseVideo(int aGpuNum) {
    for (auto &layer : mLayers)
        layer->pauseVideo(aGpuNum);
}

// Each call stops at the first picture that is not loaded yet, so repeated calls work through the
// pictures in drawing order. Videos are passed over.
void TSlideRender::prefetchPictures(double aTime, int aGpuNum) {
    for (auto &layer : mLayers)
        if (!isVideoKind(*layer) && !layer->wasLoad(aTime, aGpuNum))
            return; // the cache decodes one picture at a time
}

void TSlideRender::SetGlobalAlpha(double aAlpha) {
    for (auto &layer : mLayers)
        layer->setGlobalAlpha(aAlpha);
    mAlpha = aAlpha;
}

double TSlideRender::GetAnimationParam(int num) {
    if (num < 0 || num >= static_cast<int>(mAnimationParam.size()))
        return 0;
    return mAnimationParam[static_cast<size_t>(num)];
}

// Push, shift, 3D drum, turn and move (saVitesnenieLeft .. sa3DMoveDown) move the slides across
// the screen edge.
bool TSlideRender::useClipPlanes() {
    // The test relies on these animations having consecutive numbers; a value inserted before or
    // among them in the enum shifts the range.
    const int kind = static_cast<int>(mAnimation);
    return kind >= 34 && kind <= 61;
}

// LayerIdCounter is not reset, so layers added afterwards do not repeat the IDs given before.
void TSlideRender::ReleaseAll() {
    mSelected.ClearSelection();
    mSelectedItem.store(-1);
    mLayers.clear();
    mWasChange.store(1);
}

// el must be another slide, because the own layers are destroyed before el's are read. The counter
// and the background data are taken over whatever the flags say; without CopyLayers the present
// layers and selection stay.
void TSlideRender::Copy(const TSlideRender &el, bool CopySettings, bool CopyLayers,
                        bool ReleaseOldTexture) {
    if (CopySettings) {
        mTimeLength = el.mTimeLength;
        mBeginTime = el.mBeginTime;
        mAnimationLength = el.mAnimationLength;
        mAnimation = el.mAnimation;
        mGradientNum = el.mGradientNum;
        mMode = el.mMode;
        EffectName = el.EffectName;
        UseCamera = el.UseCamera;
        PreviewBitmap32 = el.PreviewBitmap32;
        mAnimationParam = el.mAnimationParam;
        AudioParams.Assign(&el.AudioParams);
    }
    LayerIdCounter = el.LayerIdCounter;
    mLayerCameraWithBackground = el.mLayerCameraWithBackground;
    LastBackgroundData = el.LastBackgroundData;
    LastBackgroundVideoData = el.LastBackgroundVideoData;
    if (!CopyLayers)
        return;
    mSelected.ClearSelection();
    mSelectedItem.store(-1);
    mLayers.clear();
    for (const auto &source : el.mLayers) {
        std::unique_ptr<TLayer> layer = source->Allocate();
        // Numbering goes on from the source's counter: at 7, the first new layer is given 8.
        layer->ID = ++LayerIdCounter;
        layer->Copy(*source, ReleaseOldTexture);
        // The sizes have to be in place before createGeometry builds on them.
        layer->resize(el.mScreenX.load(), el.mScreenY.load(), el.mScreenWidth.load(),
                      el.mScreenHeight.load(), el.mWindowWidth.load(), el.mWindowHeight.load());
        layer->createGeometry(true);
        mLayers.push_back(std::move(layer));
    }
    // Sorted once at the end, so the copy keeps the source's order among equal layers.
    Sort();
}

// These layers are left out by drawnInOrder, so they are not drawn a second time with the others.
void TSlideRender::renderBackgrounds(int aGpuNum) {
    for (auto &layer : mLayers)
        if (IsBackgroundKind(*layer))
            layer->render(aGpuNum);
}

// Brings all layers to the frame's time and returns whether everything needed is loaded. The order
// matters: the screen box first, then picking, the time update, the pictures, the geometry and
// last the videos. The geometry is updated even with a picture missing, because the slide editor
// draws such a frame anyway.
bool TSlideRender::updateLayers(const TSlideDrawArgs &args) {
    const int aGpuNum = args.gpuNum;
    const TAABB2 &screenBox = args.screenBox;
    for (auto &layer : mLayers)
        layer->updateScreen(screenBox);
    // Picking needs the matrices of the slide editor's context, which are current here.
    SelectLayer(aGpuNum);
    ActiveTextureUnit(GL_TEXTURE1);
    glDisable(GL_TEXTURE_2D);
    // Leaves unit 0 active, so the texture calls that follow do not land on unit 1.
    ActiveTextureUnit(GL_TEXTURE0);
    for (auto &layer : mLayers)
        layer->update(args.time, args.beginTime, args.endTime);

    bool loaded = true;
    for (auto &layer : mLayers) {
        if (isVideoKind(*layer))
            continue;
        // Stops at the first missing picture, so later ones are not asked for in this frame.
        if (!layer->wasLoad(args.time, aGpuNum)) {
            loaded = false;
            break;
        }
    }
    updateGeometry(aGpuNum, screenBox, static_cast<float>(args.time),
                   static_cast<float>(args.beginTime), static_cast<float>(args.endTime),
                   static_cast<float>(args.beginAnimationTime));
    for (auto &layer : mLayers) {
        if (isVideoKind(*layer) && !layer->wasLoad(args.time, aGpuNum)) {
            loaded = false;
            break;
        }
    }
    return loaded;
}

namespace {

// Kinds whose drawing has no effect but its pixels, so that one hidden under an opaque layer
// can be left out; clips, nested slides and effects keep their per-frame drawing.
bool skippableKind(const TLayer &layer) {
    return IsBackgroundKind(layer) ||
           nameIs(layer, {"image", "rectangle", "triangle", "ellipse", "star", "text"});
}

// The layers drawn one by one in list order. The cover test and describeLayers both depend on this
// matching what the slide really draws.
bool drawnInOrder(const TLayer &layer) {
    return layer.Visible && layer.name != "ramka" && layer.name != "camera" &&
           !IsBackgroundKind(layer);
}

// The layers' own plane, where the screen box is measured.
constexpr double kLayerPlaneZ = -5;

// What the clip planes of beginClipPlanes keep of the layer plane, in window pixels under the
// current matrices; false where that is no upright rectangle.
bool clipWindowRect(const TAABB2 &box, TWindowRect &out) {
    double model[16], projection[16];
    int viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The planes keep -max <= x, y <= -min.
    const double xs[2] = {-box.max.x, -box.min.x}, ys[2] = {-box.max.y, -box.min.y};
    double window[2][2][2];
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            double depth = 0;
            if (gluProject(xs[i], ys[j], kLayerPlaneZ, model, projection, viewport,
                           &window[i][j][0], &window[i][j][1], &depth) != GL_TRUE)
                return false;
        }
    // Corners sharing an x or a y must land within a thousandth of a pixel of each other. A turned
    // or tilted slide fails this, and its clipped area is then no rectangle.
    auto near = [](double a, double b) { return std::abs(a - b) < 1e-3; };
    if (!near(window[0][0][0], window[0][1][0]) || !near(window[1][0][0], window[1][1][0]) ||
        !near(window[0][0][1], window[1][0][1]) || !near(window[0][1][1], window[1][1][1]))
        return false;
    // Minimum and maximum are taken because the matrices may mirror an axis.
    out = {std::min(window[0][0][0], window[1][0][0]), std::min(window[0][0][1], window[0][1][1]),
           std::max(window[0][0][0], window[1][0][0]), std::max(window[0][0][1], window[0][1][1])};
    return true;
}

// A layer on the plane the clip rectangle is measured on.
bool onLayerPlane(const TLayer &layer) {
    // Under a perspective view the clip planes cut a nearer or farther layer at other pixels, so
    // the rectangle holds for this exact plane alone.
    return layer.z == kLayerPlaneZ && layer.GetKeyFrameValue(KeyFrameValueTranslateZ) == 0;
}

} // namespace

// Returns the topmost layer that hides everything beneath it, or -1. It asks the layers about
// their present state, so updateLayers must have run for this frame.
int TSlideRender::findCoveringLayer(const TSlideDrawArgs &args) const {
    // The slide editor shows every layer for editing; cameras, clip planes and template slides
    // move or cut what is drawn after the test.
    if (args.gpuNum != kPlayerContext || args.useClipPlanes || args.transition != 0 ||
        mLayerCameraWithBackground || FoundCameraLayer() >= 0)
        return -1;
    // Going from the top down finds the cover that hides the most: if layers 2 and 5 both cover
    // the view, the answer is 5.
    for (int i = Count() - 1; i >= 0; --i) {
        TLayer &layer = *mLayers[static_cast<size_t>(i)];
        if (!drawnInOrder(layer))
            continue;
        // A layer with a blend mode mixes with what is under it, so it hides nothing.
        if (layer.mRenderModeEnabled && layer.mRenderMode != 0)
            continue;
        if (layer.coversViewport(args.gpuNum))
            return i;
    }
    return -1;
}

bool TSlideRender::skippedUnderCover(int index) const {
    // Uses the result stored by beforeRender. The covering layer itself is not skipped, and with
    // -1 no layer is.
    return index < mCoveringLayer && skippableKind(*mLayers[static_cast<size_t>(index)]);
}

bool TSlideRender::drawnInOrderAfter(int index) const {
    for (int i = index + 1; i < Count(); ++i)
        if (drawnInOrder(*mLayers[static_cast<size_t>(i)]))
            return true;
    return false;
}

// True when the frame comes down to the covering layer alone. The layers are updated on the way,
// but mCoveringLayer stays untouched.
bool TSlideRender::coveredByOneLayer(const TSlideDrawArgs &args) {
    if (!updateLayers(args))
        return false;
    const int covering = findCoveringLayer(args);
    if (covering < 0 || drawnInOrderAfter(covering))
        return false;
    // A layer of another kind below the cover gives false even when it is not visible.
    for (int i = 0; i < covering; ++i)
        if (!skippableKind(*mLayers[static_cast<size_t>(i)]))
            return false;
    return true;
}

// The backgrounds fill the client area inside the frame overlay.
void TSlideRender::placeInFrame(const TAABB2 &screenBox, const TAABB2 &ramkaBox) {
    const double W = screenBox.max.x - screenBox.min.x;
    const double H = screenBox.max.y - screenBox.min.y;
    // ramkaBox is in fractions of the screen box, which is taken as centred on the origin. With a
    // width of 8 and a box from 0.1 to 0.7, the content is scaled by 0.6 to -2.4..2.4 and then
    // moved by -0.8 to -3.2..1.6, which is 0.1 to 0.7 of -4..4. The caller saves and restores the
    // matrix.
    glTranslated(-(0.5 - (ramkaBox.min.x + ramkaBox.max.x) / 2) * W,
                 -(0.5 - (ramkaBox.min.y + ramkaBox.max.y) / 2) * H, 0);
    glScaled(ramkaBox.max.x - ramkaBox.min.x, ramkaBox.max.y - ramkaBox.min.y, 1);
}

// What renderSlide draws, in its order: the backgrounds unless a layer covers them, then the
// layers it does not skip, each a flat picture, none with a blend mode of its own.
bool TSlideRender::describeLayers(const TSlideDrawArgs &args, std::vector<TFlatPicture> &out) {
    // updateLayers comes last in the condition, so a slide ruled out by the other tests is not
    // updated for nothing. Pictures are appended to out, and a false result can leave some of them
    // there, so the caller must discard them.
    if (args.gpuNum != kPlayerContext || args.transition != 0 || mLayerCameraWithBackground ||
        FoundCameraLayer() >= 0 || !updateLayers(args))
        return false;
    TWindowRect clip;
    if (args.useClipPlanes && !clipWindowRect(args.screenBox, clip))
        return false;
    // A layer as a flat picture, cut by the clip planes when they are on.
    auto add = [&](TLayer &layer) {
        TFlatPicture picture;
        if (!layer.flatPicture(args.gpuNum, picture) ||
            (args.useClipPlanes && !onLayerPlane(layer)))
            return false;
        picture.clip = clip;
        out.push_back(picture);
        return true;
    };
    const int covering = findCoveringLayer(args);
    if (covering < 0) {
        // The backgrounds have to be measured under the same matrix beforeRender draws them with.
        glPushMatrix();
        placeInFrame(args.screenBox, args.ramkaBox);
        bool flat = true;
        // After the first failure nothing more is added, but the loop runs to its end so that
        // glPopMatrix is reached.
        for (auto &layer : mLayers)
            flat = flat && (!IsBackgroundKind(*layer) || add(*layer));
        glPopMatrix();
        if (!flat)
            return false;
    }
    for (int i = 0; i < Count(); ++i) {
        TLayer &layer = *mLayers[static_cast<size_t>(i)];
        // With a cover at 4, a text at 2 is left out while a video at 3 still has to be described.
        if (!drawnInOrder(layer) || (i < covering && skippableKind(layer)))
            continue;
        if ((layer.mRenderModeEnabled && layer.mRenderMode != 0) || !add(layer))
            return false;
    }
    return true;
}

bool TSlideRender::beforeRender(const TSlideDrawArgs &args) {
    const int aGpuNum = args.gpuNum;
    // Reset first, so that an early return leaves no cover from an earlier frame behind.
    mCoveringLayer = -1;
    const bool loaded = updateLayers(args);
    // Outside the slide editor an incomplete frame is given up before anything is drawn; the
    // editor goes on with what it has.
    if (!loaded && aGpuNum != kSlideEditorContext)
        return false;
    mCoveringLayer = findCoveringLayer(args);

    // OpenGL transforms a clip plane by the modelview matrix current when it is set, so this must
    // come before placeInFrame changes that matrix.
    if (args.useClipPlanes)
        beginClipPlanes(aGpuNum, args.screenBox);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);
    // Fully transparent pixels are dropped instead of being blended.
    glAlphaFunc(GL_GREATER, 0);
    if (aGpuNum != kSlideEditorContext) {
        glPushMatrix();
        placeInFrame(args.screenBox, args.ramkaBox);
    }
    if (!mLayerCameraWithBackground && mCoveringLayer < 0)
        renderBackgrounds(aGpuNum);
    if (aGpuNum != kSlideEditorContext)
        glPopMatrix();
    if (args.useClipPlanes)
        endClipPlanes(aGpuNum);
    return loaded;
}

void TSlideRender::afterRender(const TSlideDrawArgs &args) {
    // The camera transforms were pushed and popped by the slide's own drawing, so the matrix
    // stack is balanced here; nothing is popped that was not pushed.
    if (args.useClipPlanes)
        endClipPlanes(args.gpuNum);
}

void TSlideRender::beginClipPlanes(int aGpuNum, const TAABB2 &screenBox) {
    if (aGpuNum == kSlideEditorContext)
        return;
    // A plane keeps the points where its first three numbers times x, y and z, plus the fourth,
    // are not negative. A box with y from -2 to 3 therefore keeps y from -3 to 2.
    mClipPlanes0 = {0, 1, 0, screenBox.max.y};
    mClipPlanes1 = {0, -1, 0, -screenBox.min.y};
    mClipPlanes2 = {1, 0, 0, screenBox.max.x};
    mClipPlanes3 = {-1, 0, 0, -screenBox.min.x};
    const std::array<double, 4> *planes[4] = {&mClipPlanes0, &mClipPlanes1, &mClipPlanes2,
                                              &mClipPlanes3};
    for (int i = 0; i < 4; ++i) {
        glClipPlane(GL_CLIP_PLANE0 + i, planes[i]->data());
        glEnable(GL_CLIP_PLANE0 + i);
    }
}

void TSlideRender::endClipPlanes(int aGpuNum) {
    if (aGpuNum == kSlideEditorContext)
        return;
    for (int i = 0; i < 4; ++i)
        glDisable(GL_CLIP_PLANE0 + i);
}

void TSlideRender::SelectLayer(int aGpuNum) {
    if (aGpuNum != kSlideEditorContext || mUpdateSelected.load() != 1)
        return;
    // Lowered before the position is read, so a press arriving meanwhile raises it again for the
    // next frame. The returns below drop the press instead of putting it off.
    mUpdateSelected.store(0);
    // The matrices are read again only after a resize; other picks use the stored ones.
    if (mWasResize.load() == 1) {
        glGetDoublev(GL_MODELVIEW_MATRIX, mViewMatrix);
        glGetDoublev(GL_PROJECTION_MATRIX, mProjMatrix);
        glGetIntegerv(GL_VIEWPORT, mViewport);
        mWasResize.store(0);
    }
    if (UseCamera || mSelected.getState() > 1)
        return;

    TLayer *candidate = nullptr;
    double bestDepth = 1000;
    const double pressX = mBeginX.load(), pressY = mBeginY.load();
    const double windowHeight = mWindowHeight.load();
    for (auto &layer : mLayers) {
        if (!layer->Visible || IsNeverPickedKind(*layer))
            continue;
        TAABB2 b;
        float zt = 0;
        layer->CalcTransformAABB(b, zt, false);
        double x0, y0, x1, y1, wz;
        gluProject(b.min.x, b.min.y, zt, mViewMatrix, mProjMatrix, mViewport, &x0, &y0, &wz);
        gluProject(b.max.x, b.max.y, zt, mViewMatrix, mProjMatrix, mViewport, &x1, &y1, &wz);
        // gluProject counts y from the bottom and the mouse from the top: in a window 600 high,
        // 599 becomes 0. This turns the box's lower and upper edges around, hence the swaps below.
        y0 = windowHeight - y0 - 1;
        y1 = windowHeight - y1 - 1;
        if (x0 > x1)
            std::swap(x0, x1);
        if (y0 > y1)
            std::swap(y0, y1);
        const double cx = x0 + (x1 - x0) * layer->mCenterPosX;
        const double cy = y0 + (y1 - y0) * layer->mCenterPosY;
        const double a = -layer->GetKeyFrameValue(KeyFrameValueAngleOXY) * std::numbers::pi / 180;
        const double dx = pressX - cx, dy = pressY - cy;
        // The press is turned back around the centre as in GetLayerAtPos, but rounded to whole
        // pixels, with all four edges counted as inside.
        const double px = std::nearbyint(cx + std::cos(a) * dx - std::sin(a) * dy);
        const double py = std::nearbyint(cy + std::sin(a) * dx + std::cos(a) * dy);
        const double depth = layerDepth(*layer);
        // Because equal depth also passes, the later of two such layers wins, which is the one
        // drawn on top within a render level.
        if (x0 <= px && px <= x1 && y0 <= py && py <= y1 && depth <= bestDepth) {
            candidate = layer.get();
            bestDepth = depth;
        }
    }
    // A press that hits no layer leaves the selection as it was.
    if (!candidate)
        return;
    // With Shift the picked layer joins the selection; without it, it replaces the selection.
    if (!mSelected.WasShiftPressed())
        mSelected.ClearSelection();
    mSelected.AddLayer(candidate);
    mSelectedItem.store(IndexOf(candidate));
    if (MyTimers[kSlideEditorContext].isPause() && mSelected.Count() > 0) {
        for (int i = 0; i < mSelected.Count(); ++i)
            if (!mSelected.GetItems(i)->mKeyFrames.GetCurrent())
                break;
    }
}
