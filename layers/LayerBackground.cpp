/*
 * Provides a full-screen picture quad, a camera that only moves the current matrix, and a border
 * quad that follows the show's border settings. The two quads are rebuilt inside updateGeometry
 * when the screen box differs from the one remembered in mScreenAabb, the border also when its
 * settings or key-frame values change. Building clears that box and mWasCreate, so the update
 * methods set both again afterwards.
 */
#include "layers/LayerBackground.h"
#include "layers/ScreenQuad.h"

#include <GL/gl.h>

#include "engine/show/SlideContainer.h"

namespace {

void setFullScreenBox(TAABB2 &box) {
    box.min = {-1, -1};
    box.max = {1, 1};
}

// The used share of a texture side: 640 of 1024 gives 0.625. A side of zero gives 0 instead of a
// division by zero.
double fraction(uint32_t size, uint32_t size2) {
    return size2 == 0 ? 0 : static_cast<double>(size) / size2;
}

bool sameId(const TID &a, const TID &b) { return a.ID == b.ID && a.group == b.group; }

} // namespace

TLayerBackground::TLayerBackground() {
    name = "background";
    blur = false;
    renderLevel = -1;
    mSaveProportion = false;
    setFullScreenBox(mScreenAabb);
}

std::unique_ptr<TLayer> TLayerBackground::Allocate() const {
    return std::make_unique<TLayerBackground>();
}

void TLayerBackground::Copy(const TLayer &el, bool ReleaseOldTexture) {
    TLayerImage::Copy(el, ReleaseOldTexture);
    // The source's box is not kept, so the copy builds its own quad as soon as it is updated with
    // a different one.
    setFullScreenBox(mScreenAabb);
}

bool TLayerBackground::screenBoxDiffers(const TAABB2 &b) const {
    return mScreenAabb.min.x != b.min.x || mScreenAabb.min.y != b.min.y ||
           mScreenAabb.max.x != b.max.x || mScreenAabb.max.y != b.max.y;
}

void TLayerBackground::buildQuad(double tw, double th, double twm, double thm) {
    const std::vector<TCustomVertex> quad =
        ScreenQuad(*this, mScreenAabb, static_cast<float>(tw), static_cast<float>(th),
                   static_cast<float>(twm), static_cast<float>(thm));
    buildRings(quad, quad);
    placeInPools();
    // Leaves the layer as not yet created and without a box; a caller that knows the real box must
    // restore both, or the quad is built anew at the next update.
    mWasCreate = false;
    mScreenAabb.clear();
}

void TLayerBackground::createGeometry(bool /*aFirstLoad*/) {
    init(true);
    buildQuad(w, h, wm, hm);
}

void TLayerBackground::updateGeometry(int aGpuNum, const TAABB2 &screenBox, float aTime,
                                      float aBeginTime, float aEndTime, float aBeginAnimationTime) {
    if (screenBoxDiffers(screenBox)) {
        // Needed before the call because buildQuad takes the corners from it, and again after
        // because buildQuad clears it.
        mScreenAabb = screenBox;
        createGeometry(false);
        mScreenAabb = screenBox;
        mWasCreate = true;
        // One context noticed the change, but the new quad concerns both, so both are flagged.
        mUpdateAfterCreate = {true, true};
    }
    TLayerImage::updateGeometry(aGpuNum, screenBox, aTime, aBeginTime, aEndTime,
                                aBeginAnimationTime);
}

TLayerCamera::TLayerCamera() {
    name = "camera";
    blur = false;
    renderLevel = -1;
    mSaveProportion = true;
    setFullScreenBox(mScreenAabb);
}

std::unique_ptr<TLayer> TLayerCamera::Allocate() const { return std::make_unique<TLayerCamera>(); }

void TLayerCamera::Copy(const TLayer &el, bool ReleaseOldTexture) {
    TLayerImage::Copy(el, ReleaseOldTexture);
}

// Draws nothing and does not save the matrix: the movement stays in force for whatever is drawn
// next. OpenGL applies the last call first, so a point is shifted by -z, turned about y, x and
// then z, and moved back; the turning centre is therefore (0, 0, z).
void TLayerCamera::render(int /*aGpuNum*/) {
    glTranslated(0, 0, z);
    glTranslated(GetKeyFrameValue(KeyFrameValueTranslateX) + fTranslateX,
                 GetKeyFrameValue(KeyFrameValueTranslateY),
                 GetKeyFrameValue(KeyFrameValueTranslateZ));
    glRotated(GetKeyFrameValue(KeyFrameValueAngleOXY), 0, 0, 1);
    glRotated(GetKeyFrameValue(KeyFrameValueAngleOYZ), 1, 0, 0);
    glRotated(GetKeyFrameValue(KeyFrameValueAngleOXZ), 0, 1, 0);
    glTranslated(0, 0, -z);
}

TLayerRamka::TLayerRamka() {
    name = "ramka";
    renderLevel = 200000;
}

std::unique_ptr<TLayer> TLayerRamka::Allocate() const { return std::make_unique<TLayerRamka>(); }

void TLayerRamka::Copy(const TLayer &el, bool ReleaseOldTexture) {
    TLayerBackground::Copy(el, ReleaseOldTexture);
}

void TLayerRamka::createGeometry(bool aFirstLoad) {
    init(aFirstLoad);
    // Without a show there are no border sizes, so the quad is built with zero texture fractions.
    if (!SlideContainer) {
        buildQuad(0, 0, 0, 0);
        return;
    }
    const TSlideContainer &show = *SlideContainer;
    buildQuad(fraction(show.mLayerBorderWidth, show.mLayerBorderWidth2),
              fraction(show.mLayerBorderHeight, show.mLayerBorderHeight2),
              fraction(show.mLayerBorderMaskWidth, show.mLayerBorderMaskWidth2),
              fraction(show.mLayerBorderMaskHeight, show.mLayerBorderMaskHeight2));
}

void TLayerRamka::updateGeometry(int aGpuNum, const TAABB2 &screenBox, float, float, float, float) {
    bool changed = false;
    // Stops asking after the first new value, which is why the loop further down marks every slot
    // as seen and not just the one found.
    for (int id = 0; id < KeyFrameValueSlots; ++id)
        changed = changed || IsKeyFrameValueNew(static_cast<TKeyFrameValues>(id), aGpuNum);
    // Leaves before any value is marked as seen, so a change is still new once a show exists.
    if (!SlideContainer)
        return;
    const TSlideContainer &show = *SlideContainer;
    const bool same =
        !screenBoxDiffers(screenBox) && mClientBeginX == show.mLayerBorderClientBeginX &&
        mClientBeginY == show.mLayerBorderClientBeginY &&
        mClientEndX == show.mLayerBorderClientEndX && mClientEndY == show.mLayerBorderClientEndY &&
        sameId(mTextureId, show.mLayerBorderImage) && sameId(mMaskId, show.mLayerBorderMask);
    if (same && !changed)
        return;
    for (int id = 0; id < KeyFrameValueSlots; ++id)
        UpdateOldValue(static_cast<TKeyFrameValues>(id), aGpuNum);
    // Remembered for the comparison at the next update; the image id also decides whether render
    // draws at all.
    mClientBeginX = show.mLayerBorderClientBeginX;
    mClientBeginY = show.mLayerBorderClientBeginY;
    mClientEndX = show.mLayerBorderClientEndX;
    mClientEndY = show.mLayerBorderClientEndY;
    mTextureId = show.mLayerBorderImage;
    mMaskId = show.mLayerBorderMask;
    mScreenAabb = screenBox;
    createGeometry(false);
    mScreenAabb = screenBox;
    mWasCreate = true;
}

void TLayerRamka::render(int aGpuNum) {
    // With no border image in the show, nothing is drawn.
    if (!mTextureId.empty())
        TLayerImage::render(aGpuNum);
}
