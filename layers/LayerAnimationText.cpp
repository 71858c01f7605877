/*
 * Keeps one animation of the text library per layer and turns it, at each update, into triangles
 * for the glyph faces and lines for their outlines. createGeometry only drops the old animation
 * and marks the layer ready. updateGeometry makes a new one when mID is NoAnimation, hands over
 * colour, times and key-frame values, lets the library fill geom and geomAlias, and uploads both
 * for render to draw. Text and font are passed on only when the animation is made, so a change to
 * them needs the old animation erased first.
 */
#include "layers/LayerAnimationText.h"

#include "core/AppLog.h"
#include "engine/base/MyTimer.h"
#include "engine/gpu/GeometryContainer.h"
#include "layers/AnimTextPreset.h"
#include "layers/TextAnimationWrapper.h"

#include <GL/gl.h>

#include <atomic>

namespace {

// Without the library the program says once why animated text is missing.
void reportMissingLibraryOnce() {
    static std::atomic<bool> reported{false};
    // exchange returns the previous value, so just one caller gets past this line even if two
    // arrive together.
    if (reported.exchange(true))
        return;
    const std::string &reason = TextAnimationLoadError();
    AppLog().LogW(
        "Animated text is not drawn: " +
        (reason.empty() ? std::string("the text-animation library is not loaded.") : reason));
}

// The library writes the same 32-bit indices unsigned.
uint32_t *asUnsigned(std::vector<int32_t> &indices) {
    // The signed and unsigned forms of one integer type may share memory. The pointer is good
    // until the vector is resized.
    return reinterpret_cast<uint32_t *>(indices.data());
}

} // namespace

TLayerAnimationText::TLayerAnimationText() {
    name = "text";
    renderLevel = 100000;
    mSaveProportion = true;
}

TLayerAnimationText::~TLayerAnimationText() { eraseAnimation(); }

std::unique_ptr<TLayer> TLayerAnimationText::Allocate() const {
    return std::make_unique<TLayerAnimationText>();
}

void TLayerAnimationText::eraseAnimation() {
    if (mID != NoAnimation)
        TextAnimationErase(mID);
    // Makes a second call harmless and tells updateGeometry to create a new animation.
    mID = NoAnimation;
}

void TLayerAnimationText::Copy(const TLayer &el, bool ReleaseOldTexture) {
    // Throws std::bad_cast for a layer of another kind, before anything in this one has changed.
    const auto &source = dynamic_cast<const TLayerAnimationText &>(el);
    TLayerImage::Copy(el, ReleaseOldTexture);
    init(true);
    // The animation this layer owned would otherwise stay in the library for the whole run.
    eraseAnimation();
    // The source's mID is deliberately not among the copied fields: with a shared id, the layer
    // that erased first would take the animation away from the other.
    mText = source.mText;
    mFont = source.mFont;
    mBold = source.mBold;
    mItalic = source.mItalic;
    mFontSize = source.mFontSize;
    mColorText = source.mColorText;
    mColor = source.mColor;
    mStartTime = source.mStartTime;
    mDurationTime = source.mDurationTime;
    mStartTimeMode = source.mStartTimeMode;
    mDurationTimeMode = source.mDurationTimeMode;
    mForm = source.mForm;
    mSymbolUpdate = source.mSymbolUpdate;
    mNumSymbols = source.mNumSymbols;
    mPercentIntersections = source.mPercentIntersections;
    aabbAnim.min = source.aabbAnim.min;
    aabbAnim.max = source.aabbAnim.max;
    mAllign = source.mAllign;
    // The colour still reaches the copy's own animation, because createAnimation sets this flag
    // again.
    mUpdateAfterCreate = false;
}

void TLayerAnimationText::createGeometry(bool aFirstLoad) {
    // While mWasCreate is set this does nothing; a rebuild needs the flag cleared beforehand.
    if (!mWasCreate) {
        init(aFirstLoad);
        eraseAnimation();
    }
    mWasCreate = true;
}

void TLayerAnimationText::setColor(const TVector3 & /*aColor*/) {
    const float rgb[3] = {mColor.x, mColor.y, mColor.z};
    // Parameters 6, 7 and 8 are red, green and blue. Minimum and maximum get the same number, so
    // values generated between them can only be that colour: for a green of 0.5, parameter 7
    // ranges from 0.5 to 0.5. Generating comes last, once both bounds are in place.
    for (uint32_t keyFrame : {0u, 1u}) {
        for (uint32_t p = 0; p < 3; ++p)
            TextAnimationSetSymbolMinValue(mID, keyFrame, 6 + p, rgb[p]);
        for (uint32_t p = 0; p < 3; ++p)
            TextAnimationSetSymbolMaxValue(mID, keyFrame, 6 + p, rgb[p]);
        for (uint32_t p = 0; p < 3; ++p)
            TextAnimationGenerateSymbolValuesName(mID, keyFrame, 6 + p);
    }
}

std::u16string TLayerAnimationText::animatedText(const std::u16string &Text) {
    if (Text.empty())
        return u" ";
    if (Text.size() <= MaxAnimatedCharacters)
        return Text;
    // Each character costs the library its own meshes: a page of text would take gigabytes.
    size_t end = MaxAnimatedCharacters;
    // If unit 999 is the first half of a surrogate pair, its second half would be cut off, so the
    // text ends after 999 units instead of 1000.
    if (Text[end - 1] >= 0xD800 && Text[end - 1] <= 0xDBFF)
        --end; // not half a character
    return Text.substr(0, end);
}

void TLayerAnimationText::createAnimation() {
    const std::u16string text = animatedText(mText);
    // Empty text becomes one space, which is longer than the original, so it causes no warning.
    if (text.size() < mText.size())
        AppLog().LogW("Animated text of " + std::to_string(mText.size()) +
                      " characters: only its first " + std::to_string(text.size()) +
                      " are animated");
    mID = TextAnimationAdd(text.c_str(), mFont.c_str(), mBold, mItalic,
                           static_cast<int32_t>(mFontSize), mForm, mAllign, nullptr);
    TextAnimationSetSymbolUpdate(mID, mSymbolUpdate, mNumSymbols, mPercentIntersections);
    resizeMeshes();
    // Makes updateGeometry send the colour even when mColorText already equals mColor, since the
    // new animation has not received it yet.
    mUpdateAfterCreate = true;
}

// TextAnimationUpdate is given bare pointers without lengths, so the four buffers must have the
// sizes the library reports here before it is called.
void TLayerAnimationText::resizeMeshes() {
    uint32_t indexCount = 0, vertexCount = 0, aliasIndexCount = 0, aliasVertexCount = 0;
    TextAnimationGetAllocatedSize(mID, indexCount, vertexCount, aliasIndexCount, aliasVertexCount);
    geom.indices.resize(indexCount);
    geom.vertices.resize(vertexCount);
    geomAlias.indices.resize(aliasIndexCount);
    geomAlias.vertices.resize(aliasVertexCount);
}

void TLayerAnimationText::updateGeometry(int aGpuNum, const TAABB2 &screenBox, float aTime,
                                         float aBeginTime, float aEndTime,
                                         float aBeginAnimationTime) {
    TLayerImage::updateGeometry(aGpuNum, screenBox, aTime, aBeginTime, aEndTime,
                                aBeginAnimationTime);
    if (!mWasCreate || !IsRenderContext(aGpuNum))
        return;
    // Relative to a height of 480: a screen box 960 high gives a scale of 2.
    const float screenScale = (screenBox.max.y - screenBox.min.y) / 480;
    if ((mDurationTimeMode == 1 || mDurationTimeMode == 2) && mDurationTime >= 0)
        aEndTime = aBeginTime + mDurationTime;
    if (mStartTimeMode == 1 || mStartTimeMode == 2)
        aBeginTime += mStartTime;

    bool createdNow = false;
    if (mID == NoAnimation) {
        // mID stays NoAnimation on this path, so later updates check again and return here,
        // without a further message.
        if (!TextAnimationLibraryLoaded()) {
            reportMissingLibraryOnce();
            return;
        }
        createAnimation();
        createdNow = true;
    }
    if (mUpdateAfterCreate || mColorText.x != mColor.x || mColorText.y != mColor.y ||
        mColorText.z != mColor.z) {
        mColorText = mColor;
        setColor(mColor);
    }
    if (const TAnimTextPreset *preset = animTextPreset()) {
        // Applied once per animation and after the colour has been sent, whereas the time
        // correction below runs at every update.
        if (createdNow)
            preset->ApplyToLayer(this);
        aTime = preset->GetFixAnimationTime(aTime, aBeginTime, aEndTime);
    }

    const auto value = [this](TKeyFrameValues id) {
        return static_cast<float>(GetKeyFrameValue(id));
    };
    // False in just one case: the slide editor's context while its timer is paused.
    const bool animate = aGpuNum != kSlideEditorContext || !MyTimers[aGpuNum].isPause();
    TextAnimationUpdate(mID, nullptr, animate, screenScale, aTime, aBeginTime, aEndTime,
                        geom.vertices.data(), asUnsigned(geom.indices), geomAlias.vertices.data(),
                        asUnsigned(geomAlias.indices), value(KeyFrameValueScaleY),
                        value(KeyFrameValueFormValue1), value(KeyFrameValueFormValue2),
                        value(KeyFrameValueMaskScaleX), value(KeyFrameValueMaskScaleY),
                        screenBox.max.x - screenBox.min.x, screenBox.max.y - screenBox.min.y,
                        value(KeyFrameValueTranslateX), value(KeyFrameValueTranslateY));

    // The box is measured only while paused; during play aabb keeps getting the last one measured.
    if (!geom.vertices.empty() && MyTimers[aGpuNum].isPause()) {
        aabbAnim.clear();
        for (const TCustomVertex &v : geom.vertices)
            aabbAnim.expandBy(v.position.x, v.position.y);
    }
    // Scales in place, so it relies on the library having written fresh coordinates in this
    // update; a second pass would shrink them again. A picture 641 wide in a texture of 1024 gives
    // (641 - 1) / 1024 = 0.625. A size of zero is skipped to avoid the division.
    if (mWidth2 != 0 && mHeight2 != 0) {
        // The picture fills the upper left part of a larger texture.
        const float sx = (static_cast<float>(mWidth) - 1) / static_cast<float>(mWidth2);
        const float sy = (static_cast<float>(mHeight) - 1) / static_cast<float>(mHeight2);
        for (TGeometry *mesh : {&geom, &geomAlias})
            for (TCustomVertex &v : mesh->vertices)
                v.texCoord = {sx * v.texCoord.x, sy * v.texCoord.y};
    }
    mUpdateAfterCreate = false;
    aabb.min = aabbAnim.min;
    aabb.max = aabbAnim.max;
    uploadMeshes();
}

void TLayerAnimationText::uploadMeshes() {
    PlaceInBothPools(mGeometryBatch, geom, TGeometryContainer::TypeTriangles);
    PlaceInBothPools(mGeometryBatchAlias, geomAlias, TGeometryContainer::TypeLines);
}

void TLayerAnimationText::render(int aGpuNum) {
    if (!mWasCreate || !IsRenderContext(aGpuNum))
        return;
    // Remembered so that the depth state is changed and put back only if the test was on at entry.
    const bool depthWasOn = glIsEnabled(GL_DEPTH_TEST);
    beforeRender();
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    bool resident = false;
    // Without a texture the faces are drawn plain, not with whatever was bound before.
    if (!BindTexture(aGpuNum, resident))
        glDisable(GL_TEXTURE_2D);
    if (mGeometryBatch.isValid())
        GeometryContainers[aGpuNum].Render(mGeometryBatch);

    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_DONT_CARE);
    // With the test off, the outlines cannot be rejected against the depth of the faces just
    // drawn.
    if (depthWasOn) {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
    }
    if (mGeometryBatchAlias.isValid())
        GeometryContainers[aGpuNum].Render(mGeometryBatchAlias);
    if (depthWasOn) {
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
    }
    glDisable(GL_LINE_SMOOTH);
    afterRender();
}
