/*
 * Turns mouse input on the selected layers into key-frame edits and draws their frames and handles
 * over the preview. The mouse methods record the action, its begin and end pixels and the wheel
 * steps; render later projects the boxes, applies the pending action and draws. A press raises
 * mFirstMove, and the first edit that follows stores the starting values, so a move, scale or
 * rotation is computed from the start of the drag instead of adding up frame by frame. Hit tests
 * work on the boxes of the last projection.
 */
#include "engine/show/LayerSelected.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <GL/gl.h>
#include <GL/glu.h>

#include "engine/show/Layer.h"

namespace {

constexpr double degToRad = std::numbers::pi / 180;

void drawDisc(double cx, double cy, double radius, GLenum mode) {
    glBegin(mode);
    if (mode == GL_TRIANGLE_FAN)
        glVertex2d(cx, cy);
    // Steps of 12 degrees from the point at cy - radius; i = 30 repeats the first point, which
    // closes the rim of a triangle fan.
    for (int i = 0; i <= 30; ++i) {
        const double a = i * 2 * std::numbers::pi / 30;
        glVertex2d(cx + radius * std::sin(a), cy - radius * std::cos(a));
    }
    glEnd();
}

void drawSquare(double x0, double y0, double x1, double y1) {
    glBegin(GL_LINE_LOOP);
    glVertex2d(x0, y1);
    glVertex2d(x1, y1);
    glVertex2d(x1, y0);
    glVertex2d(x0, y0);
    glEnd();
}

// Turns the current model-view matrix by angle degrees about a pixel point.
void rotateAbout(double px, double py, double angle) {
    // OpenGL applies the last call to the vertices first: the pivot goes to the origin, the turn
    // happens there, and the pivot moves back.
    glTranslated(px, py, 0);
    glRotated(angle, 0, 0, 1);
    glTranslated(-px, -py, 0);
}

} // namespace

TLayerSelected::TLayerSelected() = default;

TLayerSelected::~TLayerSelected() { mSceneObjectPtr.clear(); }

// Null and already selected layers are ignored, so a layer is moved once per edit and not twice.
void TLayerSelected::AddLayer(TLayer *aSceneObjectPtr) {
    if (!aSceneObjectPtr || LayerFoundInSelection(aSceneObjectPtr))
        return;
    if (!mBoxes)
        mBoxes = std::make_unique<std::array<THandleBox, MaxBoxes>>();
    mSceneObjectPtr.push_back(aSceneObjectPtr);
}

void TLayerSelected::RemoveSelection(TLayer *aSceneObjectPtr) {
    std::erase(mSceneObjectPtr, aSceneObjectPtr);
}

void TLayerSelected::ClearSelection() {
    mSceneObjectPtr.clear();
    // Without this reset a hit test could still find the boxes of the old selection; the array
    // itself is kept for the next one.
    mAABBLength.store(0);
}

bool TLayerSelected::LayerFoundInSelection(const TLayer *aSceneObjectPtr) const {
    return std::find(mSceneObjectPtr.begin(), mSceneObjectPtr.end(), aSceneObjectPtr) !=
           mSceneObjectPtr.end();
}

TLayer *TLayerSelected::GetItems(int Index) const {
    if (Index < 0 || Index >= Count())
        return nullptr;
    return mSceneObjectPtr[static_cast<size_t>(Index)];
}

// True for an empty selection. Edits go into the selected key frame, so one layer without a
// current key frame stops both editing and drawing for the whole selection.
bool TLayerSelected::IsValid() const {
    return std::all_of(mSceneObjectPtr.begin(), mSceneObjectPtr.end(),
                       [](TLayer *layer) { return layer->mKeyFrames.GetCurrent() != nullptr; });
}

bool TLayerSelected::IsZNull() const {
    return std::all_of(mSceneObjectPtr.begin(), mSceneObjectPtr.end(),
                       [](TLayer *layer) { return layer->z == 0; });
}

// For an index out of range the box comes back cleared and zSel keeps its old value, so callers
// set it beforehand. The box is requested unrotated because draw and the hit test apply the angle
// themselves.
void TLayerSelected::GetSelectionAABB(int NumLayer, TAABB2 &aabbSel, float &zSel) const {
    aabbSel.clear();
    if (TLayer *layer = GetItems(NumLayer))
        layer->CalcTransformAABB(aabbSel, zSel, false);
}

void TLayerSelected::resize(int aX, int aY, int aWidth, int aHeight, int aWindowWidth,
                            int aWindowHeight) {
    mScreenX.store(aX);
    mScreenY.store(aY);
    mScreenWidth.store(aWidth);
    mScreenHeight.store(aHeight);
    mWindowWidth.store(aWindowWidth);
    mWindowHeight.store(aWindowHeight);
}

void TLayerSelected::handleWheel(int, int, int wheel) {
    mState.store(hcDepth);
    // Just the direction counts, and steps add up until the render thread takes them: two notches
    // up and one down before a frame leave +1.
    mDz.fetch_add(wheel > 0 ? 1 : (wheel < 0 ? -1 : 0));
}

bool TLayerSelected::acceptsPress(bool state) const {
    return state && !UseCamera && (mSceneObjectPtr.empty() || IsValid());
}

int TLayerSelected::hitTestNow(int x, int y) const {
    const int boxes = mBoxes ? std::min(mAABBLength.load(), MaxBoxes) : 0;
    const TLayer *first = GetItems(0);
    return HitTestBoxes(mBoxes ? mBoxes->data() : nullptr, boxes, Count(), first ? first->mCenterPosX : 0.5,
                        first ? first->mCenterPosY : 0.5, mRotateAngleOXY.load(), screenTop(),
                        mScreenHeight.load(), x, y);
}

// For a window 800 high with mScreenY 50 and mScreenHeight 600, the top edge is at 800 - 50 - 600
// = 150.
int TLayerSelected::screenTop() const {
    return mWindowHeight.load() - mScreenY.load() - mScreenHeight.load();
}

int TLayerSelected::hitTest(int x, int y, bool state) const {
    if (!acceptsPress(state))
        return hcNone;
    return hitTestNow(x, y);
}

int TLayerSelected::handleButtonLeft(int x, int y, bool state) {
    // Reset first, so that a release or a refused press ends the action in progress.
    mState.store(hcNone);
    if (!acceptsPress(state))
        return hcNone;
    mState.store(hitTestNow(x, y));
    if (mState.load() != hcNone) {
        mBeginX.store(x);
        mBeginY.store(y);
        // Begin and end start equal, so a press without movement is a drag of zero length.
        mEndX.store(x);
        mEndY.store(y);
        mFirstMove.store(1);
    } else {
        mWasShiftPressed = false;
        ClearSelection();
    }
    return mState.load();
}

// Returns what lies under the pointer now, which may differ from the action in progress held in
// mState. Angle is filled in even when the result is hcNone.
int TLayerSelected::handleMove(int x, int y, double &Angle) {
    Angle = mRotateAngleOXY.load();
    if (mState.load() != hcNone) {
        mEndX.store(x);
        mEndY.store(y);
    }
    if (mSceneObjectPtr.empty() || (UseCamera && !IsValid()))
        return hcNone;
    return hitTestNow(x, y);
}

// Besides the boxes, this captures the viewport, both matrices and a depth, which applyEdit needs
// to turn pixels back into scene coordinates. The scale by the box size is in force just while the
// view matrix is read.
void TLayerSelected::projectBoxes(const TAABB2 &ramkaBox) {
    glGetIntegerv(GL_VIEWPORT, mViewport);
    glGetDoublev(GL_PROJECTION_MATRIX, mProjMatrix);
    glPushMatrix();
    glScaled(ramkaBox.max.x - ramkaBox.min.x, ramkaBox.max.y - ramkaBox.min.y, 1);
    glGetDoublev(GL_MODELVIEW_MATRIX, mViewMatrix);
    glPopMatrix();

    const int count = std::min(Count(), MaxBoxes);
    const double windowHeight = mWindowHeight.load();
    for (int i = 0; i < count; ++i) {
        TAABB2 box;
        float z = 0;
        GetSelectionAABB(i, box, z);
        THandleBox &out = (*mBoxes)[static_cast<size_t>(i)];
        // An inverted box, so the first projected corner replaces all four limits.
        out = {10000000, 10000000, -10000000, -10000000};
        for (int c = 0; c < 4; ++c) {
            const TVector2 corner = box.Corner2(c);
            double wx, wy, wz;
            gluProject(corner.x, corner.y, z, mViewMatrix, mProjMatrix, mViewport, &wx, &wy, &wz);
            // gluProject counts y from the bottom: in a window 600 high, 599 becomes 0 and 0
            // becomes 599.
            wy = windowHeight - wy - 1;
            // The last corner of the last layer projected wins; its depth is the one at which the
            // pointer is unprojected.
            mLastDepth = static_cast<float>(wz);
            out.minX = std::min(out.minX, static_cast<float>(wx));
            out.maxX = std::max(out.maxX, static_cast<float>(wx));
            out.minY = std::min(out.minY, static_cast<float>(wy));
            out.maxY = std::max(out.maxY, static_cast<float>(wy));
        }
    }
    mAABBLength.store(count);
}

void TLayerSelected::render(const TAABB2 & /*screenBox*/, const TAABB2 &ramkaBox) {
    if (mSceneObjectPtr.empty() || !mBoxes || !IsValid() || IsZNull())
        return;
    // With several layers selected there is no common angle, so the hit test works with 0.
    mRotateAngleOXY.store(
        Count() == 1 ? static_cast<float>(GetItems(0)->GetKeyFrameValue(KeyFrameValueAngleOXY))
                     : 0.0f);
    // The order matters: the edit uses the matrices and depth captured here. The boxes drawn
    // afterwards date from before the edit, so the frames follow it in a later render.
    projectBoxes(ramkaBox);
    applyEdit();
    if (!UseCamera)
        draw();
}

void TLayerSelected::applyEdit() {
    const int state = mState.load();
    if (state == hcNone)
        return;
    if (state == hcDepth) {
        // The exchange takes each wheel step once; with several layers selected the steps are
        // discarded.
        const int dz = mDz.exchange(0);
        if (Count() == 1) {
            TLayer *layer = GetItems(0);
            const double translateZ = layer->GetKeyFrameValue(KeyFrameValueTranslateZ);
            // A step that would bring the total depth to -5 or lower is dropped whole. With z = -5
            // and translateZ = 0.3, dz = -1 gives -4.8 and is applied, while dz = -4 gives -5.1
            // and is not.
            if (translateZ + layer->z + 0.1 * dz > -5)
                layer->SetKeyFrameValue(KeyFrameValueTranslateZ, translateZ + 0.1 * dz);
        }
        return;
    }
    const double windowHeight = mWindowHeight.load();
    auto unproject = [&](double x, double y, double &ox, double &oy) {
        double oz;
        gluUnProject(x, windowHeight - y - 1, mLastDepth, mViewMatrix, mProjMatrix, mViewport, &ox,
                     &oy, &oz);
    };
    double bx, by, ex, ey;
    unproject(mBeginX.load(), mBeginY.load(), bx, by);
    unproject(mEndX.load(), mEndY.load(), ex, ey);

    if (state == hcMove) {
        const size_t n = mSceneObjectPtr.size();
        mBeginTranslateX.resize(n);
        mBeginTranslateY.resize(n);
        if (mFirstMove.load() == 1) {
            for (size_t i = 0; i < n; ++i) {
                TLayer *layer = mSceneObjectPtr[i];
                // fTranslateX is added here and subtracted when writing, so the key frame holds
                // just its own part. From 2 with an offset of 0.5, a drag of 1 gives 1 + 2.5 - 0.5
                // = 3.
                mBeginTranslateX[i] =
                    layer->GetKeyFrameValue(KeyFrameValueTranslateX) + layer->fTranslateX;
                mBeginTranslateY[i] = layer->GetKeyFrameValue(KeyFrameValueTranslateY);
            }
            mFirstMove.store(0);
        }
        for (size_t i = 0; i < n; ++i) {
            TLayer *layer = mSceneObjectPtr[i];
            layer->SetKeyFrameValue(KeyFrameValueTranslateX,
                                    ex - bx + mBeginTranslateX[i] - layer->fTranslateX);
            layer->SetKeyFrameValue(KeyFrameValueTranslateY, ey - by + mBeginTranslateY[i]);
        }
        return;
    }
    // Scaling and rotating need one layer's pivot and axes, so a larger selection can only be
    // moved.
    if (Count() == 1)
        applyHandleEdit(GetItems(0), bx, by, ex, ey);
}

void TLayerSelected::applyHandleEdit(TLayer *layer, double bx, double by, double ex, double ey) {
    // The pivot in scene coordinates: the centre in model units plus the current translation.
    const TVector3 c = layer->getCenter();
    const double cx = c.x + layer->GetKeyFrameValue(KeyFrameValueTranslateX) + layer->fTranslateX;
    const double cy = c.y + layer->GetKeyFrameValue(KeyFrameValueTranslateY);
    const double boxWidth = layer->aabb.max.x - layer->aabb.min.x;
    const double boxHeight = layer->aabb.max.y - layer->aabb.min.y;
    // An empty box has no half-size to divide by.
    if (boxWidth <= 0 || boxHeight <= 0)
        return;
    // The x offset goes in as the sine and y as the cosine, so the angle counts from the +y axis;
    // the minus makes it grow counterclockwise. A pointer straight toward +x gives -90 degrees.
    auto pointerAngle = [&] {
        return -180 / std::numbers::pi *
               getAngle(2 * (ex - cx) / boxWidth, 2 * (ey - cy) / boxHeight);
    };
    if (mFirstMove.load() == 1) {
        mBeginScaleX = layer->GetKeyFrameValue(KeyFrameValueScaleX);
        mBeginScaleY = layer->GetKeyFrameValue(KeyFrameValueScaleY);
        mBeginAngle = layer->GetKeyFrameValue(KeyFrameValueAngleOXY);
        mBeginPosAngle = pointerAngle();
        mFirstMove.store(0);
    }
    const int state = mState.load();
    if (state == hcRotate) {
        // Adds just the turn since the drag began, so grabbing the knob off its centre causes no
        // jump: from pointer angle 10 to 55 with a layer at 30 gives 75.
        layer->SetKeyFrameValue(KeyFrameValueAngleOXY,
                                pointerAngle() - mBeginPosAngle + mBeginAngle);
        return;
    }
    // Turns the drag back into the layer's own axes. For a layer at 90 degrees, a drag of (0, 1)
    // becomes u = 1, v = 0.
    const double theta = -mRotateAngleOXY.load() * degToRad;
    double u = std::cos(theta) * (ex - bx) - std::sin(theta) * (ey - by);
    double v = std::sin(theta) * (ex - bx) + std::cos(theta) * (ey - by);
    // With a box width of 2 and a begin scale of 0.5, the half-size is 0.5, so a drag of 0.25
    // gives u = 0.5.
    u /= boxWidth / 2 * mBeginScaleX;
    v /= boxHeight / 2 * mBeginScaleY;
    // A begin scale of 0 makes the quotient infinite or NaN, which must not reach the key frame.
    if (!std::isfinite(u) || !std::isfinite(v))
        return;
    // Preset to the current values, so a scale that ApplyHandleScale leaves alone is written back
    // unchanged.
    double scaleX = layer->GetKeyFrameValue(KeyFrameValueScaleX);
    double scaleY = layer->GetKeyFrameValue(KeyFrameValueScaleY);
    ApplyHandleScale(state, u, v, layer->mSaveProportion, mBeginScaleX, mBeginScaleY, scaleX,
                     scaleY);
    layer->SetKeyFrameValue(KeyFrameValueScaleX, scaleX);
    layer->SetKeyFrameValue(KeyFrameValueScaleY, scaleY);
}

void TLayerSelected::draw() {
    const bool depthWasOn = glIsEnabled(GL_DEPTH_TEST);
    if (depthWasOn) {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
    }
    glDisable(GL_TEXTURE_2D);
    // Trajectories are drawn under the scene's own matrices, so they come before the switch to
    // window pixels.
    for (TLayer *layer : mSceneObjectPtr)
        if (layer->mRenderTrajectory)
            layer->renderTrajectory();

    GLint savedViewport[4];
    glGetIntegerv(GL_VIEWPORT, savedViewport);
    const int ww = mWindowWidth.load(), wh = mWindowHeight.load();
    glViewport(0, 0, ww, wh);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Puts the origin at the top left with y down, one unit per pixel, to match THandleBox. The
    // viewport spans the whole window, so handles may lie outside the preview.
    glOrtho(0, ww, wh, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    // Limited by Count too, so that GetItems returns no null in the loop.
    const int boxes = std::min(mAABBLength.load(), std::min(Count(), MaxBoxes));
    glColor4f(0, 1, 0, 1);
    for (int i = 0; i < boxes; ++i) {
        const THandleBox &b = (*mBoxes)[static_cast<size_t>(i)];
        TLayer *layer = GetItems(i);
        glPushMatrix();
        // The pivot is a fraction of the box: from 100 to 300 with mCenterPosX 0.25 it lies at
        // 150.
        rotateAbout(b.minX + layer->mCenterPosX * (b.maxX - b.minX),
                    b.minY + layer->mCenterPosY * (b.maxY - b.minY),
                    layer->GetKeyFrameValue(KeyFrameValueAngleOXY));
        drawSquare(b.minX, b.minY, b.maxX, b.maxY);
        glPopMatrix();
    }
    if (boxes > 0 && Count() == 1) {
        const THandleBox &b = (*mBoxes)[0];
        TLayer *layer = GetItems(0);
        const double X0 = b.minX, X1 = b.maxX, Y0 = b.minY, Y1 = b.maxY;
        const double XM = (X0 + X1) / 2, YM = (Y0 + Y1) / 2;
        const double px0 = X0 + layer->mCenterPosX * (X1 - X0);
        const double py0 = Y0 + layer->mCenterPosY * (Y1 - Y0);
        const double knobY = KnobY(Y0, screenTop(), mScreenHeight.load());
        glPushMatrix();
        // Handles, stem and knob share the frame's rotation, so they stay attached to the turned
        // box.
        rotateAbout(px0, py0, layer->GetKeyFrameValue(KeyFrameValueAngleOXY));
        drawSquare(X0, Y0, X0 + 10, Y0 + 10);
        drawSquare(X1 - 10, Y0, X1, Y0 + 10);
        drawSquare(X0, Y1 - 10, X0 + 10, Y1);
        drawSquare(X1 - 10, Y1 - 10, X1, Y1);
        drawSquare(XM - 5, Y0, XM + 5, Y0 + 10);
        drawSquare(XM - 5, Y1 - 10, XM + 5, Y1);
        drawSquare(X0, YM - 5, X0 + 10, YM + 5);
        drawSquare(X1 - 10, YM - 5, X1, YM + 5);
        glBegin(GL_LINES);
        glVertex2d(XM, Y0);
        glVertex2d(XM, knobY);
        glEnd();
        drawDisc(px0, py0, 5, GL_TRIANGLE_FAN);
        glColor4f(1, 1, 0, 1);
        drawDisc(XM, knobY, 7.5, GL_TRIANGLE_FAN);
        glColor4f(0, 1, 0, 1);
        drawDisc(XM, knobY, 7.5, GL_LINE_LOOP);
        glPopMatrix();
    }

    glPopMatrix();
    // Each matrix stack is popped in its own mode, and model-view is left current for the drawing
    // that follows.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
    if (depthWasOn) {
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
    }
}
