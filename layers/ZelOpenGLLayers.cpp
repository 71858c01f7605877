/*
 * Turns the settings of slide layers into cached textures and geometry. UpdateTexture is the
 * common path: it locks the show, gives back the old texture id in the player and slide editor
 * caches, loads the texture named by a key string and then builds the geometry. Copy lets copyBase
 * take over the base data with a texture reference, then copies the type's own settings; types
 * with a fill, and pictures, run UpdateTexture after that. The XML methods exchange fields with
 * the project document. The functions at the end find, read and change layers through a plain
 * TLayer pointer.
 */
#include "layers/ZelOpenGLLayers.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "core/ProjectFile.h"
#include "core/SimploXML.h"
#include "core/ZelUtils.h"
#include "engine/show/SlideRender.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/ShowAccess.h"
#include "layers/TextAnimationWrapper.h"
#include "platform/fonts/Fonts.h"

#include <QString>

namespace {

// An empty id holds no reference. References are taken and given back in both caches together;
// touching one alone would unbalance the counts.
void releaseInBothCaches(const TID &id) {
    if (id.empty())
        return;
    for (int g : {kPlayerContext, kSlideEditorContext})
        TextureContainerGroups[g].Release(id);
}

// A copy keeps the texture id of its source: it takes its own reference, so that either of the
// two may later release the id without taking the texture from the other.
void adoptTexture(const TID &id) {
    if (id.empty())
        return;
    for (int g : {kPlayerContext, kSlideEditorContext})
        TextureContainerGroups[g].AddRef(id);
}

// Steps 1 to 3 of every texture update; what loadImage answered (false for no key).
bool reloadTexture(TLayerImage &layer, const std::string &key, bool releaseOld) {
    // The id is forgotten even when releaseOld is false. Its reference then stays counted, and
    // whoever else knows the id has to give it back.
    if (releaseOld)
        releaseInBothCaches(layer.mTextureId);
    layer.mTextureId.clear();
    layer.mUnreadTexture.clear();
    // An empty key is the way to strip a layer of its texture, so false here does not mean a
    // failed load.
    if (key.empty())
        return false;
    return layer.loadImage(key, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP, GL_UNSIGNED_BYTE);
}

TVector3 colorToVector3(int32_t color) {
    // The lowest byte goes to x: 0x0067FF gives 1, 0.404 and 0.
    return {float(color & 0xFF) / 255, float((color >> 8) & 0xFF) / 255,
            float((color >> 16) & 0xFF) / 255};
}

// A fill of kind btColor has no texture: the layer is coloured by its vertex colour.
void updateFilledLayer(TLayerImage &layer, const TBackgroundData &data, bool releaseOld) {
    if (data.BackgroundType == btColor) {
        reloadTexture(layer, {}, releaseOld);
        layer.setColor(colorToVector3(data.SingleColor));
    } else {
        // White takes the place of a colour left by an earlier plain fill, which would otherwise
        // stay on the layer together with the texture.
        layer.setColor({1, 1, 1});
        reloadTexture(layer, data.SaveToString(), releaseOld);
    }
}

// The flag is lowered only after the call, so an exception in createGeometry leaves it set for the
// next try.
void createOnce(TLayer &layer, bool &firstCreateGeometry) {
    layer.createGeometry(firstCreateGeometry);
    firstCreateGeometry = false;
}

// Every key frame shows key frame 0's picture.
void shareFirstKeyFrameImage(TLayer &layer) {
    if (layer.mKeyFrames.Count() == 0)
        return;
    const TID first = layer.mKeyFrames.GetItems(0)->KeyFrameImage;
    for (int i = 1; i < layer.mKeyFrames.Count(); ++i)
        layer.mKeyFrames.GetItems(i)->KeyFrameImage = first;
}

void setKeyFrameColours(TLayer &layer, const TVector3 &colour) {
    for (int i = 0; i < layer.mKeyFrames.Count(); ++i) {
        TKeyFrame &frame = *layer.mKeyFrames.GetItems(i);
        frame.KeyFrameValue[KeyFrameValueColorX] = colour.x;
        frame.KeyFrameValue[KeyFrameValueColorY] = colour.y;
        frame.KeyFrameValue[KeyFrameValueColorZ] = colour.z;
    }
}

// Copies base data, taking a reference on the texture id the copy keeps; the layer's own old
// texture goes first when asked.
template <class Base> void copyBase(Base &layer, const TLayer &el, bool ReleaseOldTexture) {
    // Has to come before the base copy: once mTextureId holds the source's id, the old one is lost
    // and its references could not be given back.
    if (ReleaseOldTexture)
        releaseInBothCaches(layer.mTextureId);
    // The qualified name calls the base's own Copy; a virtual call would come back to the derived
    // Copy and recurse without end.
    layer.Base::Copy(el, ReleaseOldTexture);
    // Needed before a derived Copy calls UpdateTexture with release: that takes one reference off
    // the shared id, and without this one it would be the source layer's.
    adoptTexture(layer.mTextureId);
}

std::string toUtf8(const std::u16string &text) {
    return QString::fromStdU16String(text).toStdString();
}
std::u16string toUtf16(const std::string &text) {
    return QString::fromStdString(text).toStdU16String();
}

} // namespace

// Start values of the shapes: a plain colour, with two gradient colours ready for a change of
// fill. Through colorToVector3 0xAAFAFF becomes 1, 0.98 and 0.67.
TBackgroundData ShapeBackgroundData() {
    TBackgroundData data;
    data.BackgroundType = btColor;
    data.SingleColor = data.GradientColor1 = 0xAAFAFF;
    data.GradientColor2 = 0xFFFAAA;
    data.TextureSize = 10;
    return data;
}

// Start values of the 3D and animated texts: a gradient, so their first UpdateTexture loads a
// texture instead of setting a colour.
TBackgroundData TextBackgroundData() {
    TBackgroundData data;
    data.BackgroundType = btGradient;
    data.SingleColor = 0x00E0FF;
    data.GradientColor1 = 0x0067FF;
    data.GradientColor2 = 0x00E0FF;
    data.TextureSize = 8;
    return data;
}

// ---- background ----

std::unique_ptr<TLayer> TZelLayerBackground::Allocate() const {
    return std::make_unique<TZelLayerBackground>();
}

void TZelLayerBackground::Copy(const TLayer &el, bool ReleaseOldTexture) {
    copyBase<TLayerBackground>(*this, el, ReleaseOldTexture);
    // A source of another type has no BackgroundData to give; then only the base part is copied
    // and the texture stays the adopted one.
    if (const auto *source = dynamic_cast<const TZelLayerBackground *>(&el)) {
        BackgroundData.LoadFromString(source->BackgroundData.SaveToString());
        UpdateTexture(GlobalShow(), true);
    }
}

void TZelLayerBackground::UpdateTexture(TSlideContainer *SlideShow, bool ReleaseOldTexture) {
    auto lock = LockShowOrGlobal(SlideShow);
    updateFilledLayer(*this, BackgroundData, ReleaseOldTexture);
    createOnce(*this, FirstCreateGeometry);
}

// ---- clipart ----

std::unique_ptr<TLayer> TZelLayerClipart::Allocate() const {
    return std::make_unique<TZelLayerClipart>();
}

// ---- flat text ----

TZelLayerText::TZelLayerText() {
    UserIcon = 10;
    mSaveProportion = false;
}

std::unique_ptr<TLayer> TZelLayerText::Allocate() const {
    return std::make_unique<TZelLayerText>();
}

void TZelLayerText::Copy(const TLayer &el, bool ReleaseOldTexture) {
    copyBase<TLayerImage>(*this, el, ReleaseOldTexture);
    // No UpdateTexture follows: the copy goes on with the source's texture, for which copyBase has
    // taken a reference.
    if (const auto *source = dynamic_cast<const TZelLayerText *>(&el))
        TextData.Assign(source->TextData);
}

void TZelLayerText::UpdateTexture(TSlideContainer *SlideShow, bool ReleaseOldTexture) {
    auto lock = LockShowOrGlobal(SlideShow);
    reloadTexture(*this, TextData.SaveToString(), ReleaseOldTexture);
    createOnce(*this, FirstCreateGeometry);
}

// ---- 3D text ----

TZelLayer3DText::TZelLayer3DText() {
    UserIcon = 10;
    BackgroundData = TextBackgroundData();
}

std::unique_ptr<TLayer> TZelLayer3DText::Allocate() const {
    return std::make_unique<TZelLayer3DText>();
}

void TZelLayer3DText::Copy(const TLayer &el, bool ReleaseOldTexture) {
    copyBase<TLayerText>(*this, el, ReleaseOldTexture);
    if (const auto *source = dynamic_cast<const TZelLayer3DText *>(&el)) {
        BackgroundData.LoadFromString(source->BackgroundData.SaveToString());
        UpdateTexture(GlobalShow(), true);
    }
}

// The colour is written to the key frames here, not through setColor. A plain fill clears the
// frames' pictures and paints them; a textured one shares frame 0's picture, read after the load,
// and resets the frames to white.
void TZelLayer3DText::UpdateTexture(TSlideContainer *SlideShow, bool ReleaseOldTexture) {
    auto lock = LockShowOrGlobal(SlideShow);
    if (BackgroundData.BackgroundType == btColor) {
        reloadTexture(*this, {}, ReleaseOldTexture);
        // Otherwise the frames would go on naming the texture that was just given up.
        for (int i = 0; i < mKeyFrames.Count(); ++i)
            mKeyFrames.GetItems(i)->KeyFrameImage.clear();
        setKeyFrameColours(*this, colorToVector3(BackgroundData.SingleColor));
    } else {
        reloadTexture(*this, BackgroundData.SaveToString(), ReleaseOldTexture);
        shareFirstKeyFrameImage(*this);
        setKeyFrameColours(*this, {1, 1, 1});
    }
    createOnce(*this, FirstCreateGeometry);
}

// ---- shapes ----

template <class Base> std::unique_ptr<TLayer> TZelShapeLayer<Base>::Allocate() const {
    return std::make_unique<TZelShapeLayer<Base>>();
}

template <class Base> void TZelShapeLayer<Base>::Copy(const TLayer &el, bool ReleaseOldTexture) {
    copyBase<Base>(*this, el, ReleaseOldTexture);
    if (const auto *source = dynamic_cast<const TZelShapeLayer<Base> *>(&el)) {
        BackgroundData.LoadFromString(source->BackgroundData.SaveToString());
        UpdateTexture(GlobalShow(), true);
    }
}

template <class Base>
void TZelShapeLayer<Base>::UpdateTexture(TSlideContainer *SlideShow, bool ReleaseOldTexture) {
    auto lock = LockShowOrGlobal(SlideShow);
    updateFilledLayer(*this, BackgroundData, ReleaseOldTexture);
    createOnce(*this, FirstCreateGeometry);
}

// The template bodies live in this .cpp, so other sources can link only to the bases listed here;
// a new base needs its own line.
template class TZelShapeLayer<TLayerRectangle>;
template class TZelShapeLayer<TLayerTriangle>;
template class TZelShapeLayer<TLayerEllipce>;
template class TZelShapeLayer<TLayerStar>;

TZelLayerShape::TZelLayerShape() {
    UserIcon = 11;
    BackgroundData = ShapeBackgroundData();
    mSaveProportion = false;
}

std::unique_ptr<TLayer> TZelLayerShape::Allocate() const {
    return std::make_unique<TZelLayerShape>();
}

void TZelLayerShape::Copy(const TLayer &el, bool ReleaseOldTexture) {
    copyBase<TLayerImage>(*this, el, ReleaseOldTexture);
    if (const auto *source = dynamic_cast<const TZelLayerShape *>(&el)) {
        BackgroundData.LoadFromString(source->BackgroundData.SaveToString());
        UpdateTexture(GlobalShow(), true);
    }
}

// Unlike TZelShapeLayer this type has no colour branch: a plain fill, too, is loaded as a texture
// from its key.
void TZelLayerShape::UpdateTexture(TSlideContainer *SlideShow, bool ReleaseOldTexture) {
    auto lock = LockShowOrGlobal(SlideShow);
    reloadTexture(*this, BackgroundData.SaveToString(), ReleaseOldTexture);
    createOnce(*this, FirstCreateGeometry);
}

// ---- picture ----

std::unique_ptr<TLayer> TZelLayerImage::Allocate() const {
    return std::make_unique<TZelLayerImage>();
}

void TZelLayerImage::Copy(const TLayer &el, bool ReleaseOldTexture) {
    copyBase<TLayerImage>(*this, el, ReleaseOldTexture);
    if (const auto *source = dynamic_cast<const TZelLayerImage *>(&el)) {
        EffectsAndCropData.LoadFromString(source->EffectsAndCropData.SaveToString());
        UpdateTexture(GlobalShow(), true, true);
    }
}

// Returns whether the picture was loaded. createGeometry runs after a failed load as well, as long
// as CallCreateGeometry is set.
bool TZelLayerImage::UpdateTexture(TSlideContainer *SlideShow, bool CallCreateGeometry,
                                   bool ReleaseOldTexture) {
    auto lock = LockShowOrGlobal(SlideShow);
    const bool loaded = reloadTexture(*this, EffectsAndCropData.SaveToString(), ReleaseOldTexture);
    if (CallCreateGeometry)
        createOnce(*this, FirstCreateGeometry);
    return loaded;
}

// ---- video and GIF ----

namespace {

// Puts another clip into a layer and decides how long it plays. A length within 0.5 of the maximum
// counts as the whole clip, marked by -1: 10 of 10.3 becomes 25 when the new clip has 25. A
// shortened clip keeps its length as far as the new one allows: 4 of 10 stays 4, but becomes 3 for
// a clip of 3.
bool replaceClip(TLayerVideo &layer, const std::string &FileName, bool CallCreateGeometry,
                 bool ReleaseOldTexture, bool &firstCreateGeometry) {
    auto lock = LockShow(GlobalShow());
    float kept = std::abs(layer.mLength - layer.mMaxLength) <= 0.5f ? -1 : layer.mLength;
    const float oldLength = layer.mLength, oldMax = layer.mMaxLength;
    const bool loaded = reloadTexture(layer, FileName, ReleaseOldTexture);
    if (CallCreateGeometry)
        createOnce(layer, firstCreateGeometry);
    if (!loaded) {
        // The failed load may have changed the lengths, so both go back; mStartPosition has not
        // been touched yet.
        layer.mLength = oldLength, layer.mMaxLength = oldMax;
        return false;
    }
    layer.mStartPosition = 0;
    if (kept < 0 || kept > layer.mMaxLength)
        kept = layer.mMaxLength;
    layer.mLength = kept;
    return true;
}

} // namespace

std::unique_ptr<TLayer> TZelLayerVideo::Allocate() const {
    return std::make_unique<TZelLayerVideo>();
}

void TZelLayerVideo::Copy(const TLayer &el, bool ReleaseOldTexture) {
    copyBase<TLayerVideo>(*this, el, ReleaseOldTexture);
    // As with TZelLayerText the adopted texture is kept, so the clip is not loaded again.
    if (const auto *source = dynamic_cast<const TZelLayerVideo *>(&el))
        BeginPositionMode = source->BeginPositionMode;
}

bool TZelLayerVideo::ReplaceVideo(const std::string &FileName, bool CallCreateGeometry,
                                  bool ReleaseOldTexture) {
    return replaceClip(*this, FileName, CallCreateGeometry, ReleaseOldTexture, FirstCreateGeometry);
}

void TZelLayerVideo::SaveToXML(TProjectFile &ProjectFile, TElementDocXML *Element) const {
    TElementDocXML *params = ProjectFile.AddElementXML("VideoParams", Element);
    ProjectFile.WriteInteger(params, "BPM", BeginPositionMode);
    ProjectFile.WriteDouble(params, "POS1", mBegin);
    ProjectFile.WriteDouble(params, "POS2", mLength);
    ProjectFile.WriteDouble(params, "STRT", mStartPosition);
    ProjectFile.WriteDouble(params, "MAX", mMaxLength);
    ProjectFile.WriteBoolean(params, "RPT", mPovtor);
    ProjectFile.WriteBoolean(params, "SND", mSound);
}

void TZelLayerVideo::LoadFromXML(TProjectFile &ProjectFile, TElementDocXML *Element) {
    if (!Element)
        return;
    TElementDocXML *params = ProjectFile.GetElementXML("VideoParams", Element);
    if (!params)
        return;
    // A missing tag leaves the present value, since the reads pass the field itself as fallback.
    BeginPositionMode = int32_t(ProjectFile.ReadInteger(params, "BPM", BeginPositionMode));
    mBegin = float(ProjectFile.ReadDouble(params, "POS1", mBegin));
    mLength = float(ProjectFile.ReadDouble(params, "POS2", mLength));
    mStartPosition = float(ProjectFile.ReadDouble(params, "STRT", mStartPosition));
    mPovtor = ProjectFile.ReadBoolean(params, "RPT", mPovtor);
    mSound = ProjectFile.ReadBoolean(params, "SND", mSound);
}

std::string TZelLayerVideo::SaveToString() const {
    TProjectFile file;
    // The root is only a wrapper: LoadFromXML looks for VideoParams inside the element it is
    // given, not for the element itself.
    SaveToXML(file, file.AddElementXML("Root", nullptr));
    return file.SimploXML().AsString();
}

void TZelLayerVideo::LoadFromString(const std::string &Str) {
    TProjectFile file;
    if (file.SimploXML().LoadFromString(Str))
        LoadFromXML(file, file.GetRoot());
}

TZelLayerGIF::TZelLayerGIF() {
    UserIcon = 37;
    mPovtor = true;
    mSound = false;
}

std::unique_ptr<TLayer> TZelLayerGIF::Allocate() const { return std::make_unique<TZelLayerGIF>(); }

bool TZelLayerGIF::ReplaceGIF(const std::string &FileName, bool CallCreateGeometry,
                              bool ReleaseOldTexture) {
    return replaceClip(*this, FileName, CallCreateGeometry, ReleaseOldTexture, FirstCreateGeometry);
}

// ---- animated text ----

TZelLayerAnimText::TZelLayerAnimText() {
    UserIcon = 33;
    mText = u"ТЕКСТ";
    mFont = u"Arial";
    mForm = atfSimple;
    BackgroundData = TextBackgroundData();
}

std::unique_ptr<TLayer> TZelLayerAnimText::Allocate() const {
    return std::make_unique<TZelLayerAnimText>();
}

void TZelLayerAnimText::Copy(const TLayer &el, bool ReleaseOldTexture) {
    copyBase<TLayerAnimationText>(*this, el, ReleaseOldTexture);
    if (const auto *source = dynamic_cast<const TZelLayerAnimText *>(&el)) {
        // Has to be copied before UpdateTexture, because rebuildAnimation takes the symbol
        // settings from Preset.
        Preset.Assign(&source->Preset);
        BackgroundData.LoadFromString(source->BackgroundData.SaveToString());
        UpdateTexture(GlobalShow(), true);
    }
}

void TZelLayerAnimText::UpdateTexture(TSlideContainer *SlideShow, bool ReleaseOldTexture) {
    auto lock = LockShowOrGlobal(SlideShow);
    if (BackgroundData.BackgroundType == btColor) {
        reloadTexture(*this, {}, ReleaseOldTexture);
        mColorText = mColor = colorToVector3(BackgroundData.SingleColor);
        setColor(mColor);
    } else {
        reloadTexture(*this, BackgroundData.SaveToString(), ReleaseOldTexture);
        shareFirstKeyFrameImage(*this);
    }
    // Sizes the index and vertex buffers, so it comes before the geometry is created.
    rebuildAnimation();
    createOnce(*this, FirstCreateGeometry);
}

void TZelLayerAnimText::rebuildAnimation() {
    // The substitute is stored in mFont itself, so a later save writes Arial and not the missing
    // font.
    if (!IsFontInstalled(toUtf8(mFont)))
        mFont = u"Arial";
    // SymbolUpdateSimple ignores the preset's percentage and works with 100.
    const float percent =
        Preset.SymbolUpdate == SymbolUpdateSimple ? 100.0f : Preset.PercentIntersections;
    // Copied to the layer before the early return, so the values are there even when no animation
    // exists yet. They also replace the ones that LoadFromXML read into these fields.
    mSymbolUpdate = Preset.SymbolUpdate;
    mNumSymbols = Preset.NumSymbols;
    mPercentIntersections = percent;
    if (mID == NoAnimation || !TextAnimationLibraryLoaded())
        return; // made, with these values, at the first update on the render thread
    // An empty text is handed over as one blank, while mText stays empty and GetLayerText still
    // reports it so.
    const std::u16string text = mText.empty() ? u" " : mText;
    TextAnimationSet(mID, nullptr, text.c_str(), mFont.c_str(), mBold, mItalic, int32_t(mFontSize),
                     mForm, mAllign, mSymbolUpdate);
    TextAnimationSetSymbolUpdate(mID, Preset.SymbolUpdate, Preset.NumSymbols, percent);
    // The sizes are asked for after the text and symbol settings have been sent, and ApplyToLayer
    // runs when the buffers have been resized to match.
    uint32_t indexCount = 0, vertexCount = 0, aliasIndexCount = 0, aliasVertexCount = 0;
    TextAnimationGetAllocatedSize(mID, indexCount, vertexCount, aliasIndexCount, aliasVertexCount);
    geom.indices.resize(indexCount);
    geom.vertices.resize(vertexCount);
    geomAlias.indices.resize(aliasIndexCount);
    geomAlias.vertices.resize(aliasVertexCount);
    Preset.ApplyToLayer(this);
}

void TZelLayerAnimText::SaveToXML(TProjectFile &ProjectFile, TElementDocXML *Element) const {
    TElementDocXML *params = ProjectFile.AddElementXML("AnimTextParams", Element);
    ProjectFile.WriteString(params, "Text", toUtf8(mText));
    ProjectFile.WriteString(params, "Font", toUtf8(mFont));
    ProjectFile.WriteBoolean(params, "B", mBold);
    ProjectFile.WriteBoolean(params, "I", mItalic);
    ProjectFile.WriteInteger(params, "FS", mFontSize);
    ProjectFile.WriteInteger(params, "Form", mForm);
    ProjectFile.WriteInteger(params, "Align", mAllign);
    ProjectFile.WriteInteger(params, "SU", mSymbolUpdate);
    ProjectFile.WriteDouble(params, "SUPI", mPercentIntersections);
    ProjectFile.WriteInteger(params, "StartMode", mStartTimeMode);
    ProjectFile.WriteDouble(params, "Start", mStartTime);
    ProjectFile.WriteInteger(params, "DurationMode", mDurationTimeMode);
    ProjectFile.WriteDouble(params, "Duration", mDurationTime);
    BackgroundData.SaveToXML(&ProjectFile, params);
    Preset.SaveToXML(ProjectFile, params);
}

namespace {

// An enumeration read from a document: the current value when the number names no member.
template <class Enum>
Enum readEnum(TProjectFile &file, TElementDocXML *element, const char *tag, Enum current,
              int count) {
    // With a count of 3 a stored 2 is taken, while 3 or -1 keeps current. The test is made on the
    // 64-bit number, before a cast could cut it.
    const int64_t value = file.ReadInteger(element, tag, current);
    return value >= 0 && value < count ? static_cast<Enum>(value) : current;
}

} // namespace

void TZelLayerAnimText::LoadFromXML(TProjectFile &ProjectFile, TElementDocXML *Element) {
    if (!Element)
        return;
    TElementDocXML *params = ProjectFile.GetElementXML("AnimTextParams", Element);
    if (!params)
        return;
    mText = toUtf16(ProjectFile.ReadString(params, "Text", toUtf8(mText)));
    mFont = toUtf16(ProjectFile.ReadString(params, "Font", toUtf8(mFont)));
    mBold = ProjectFile.ReadBoolean(params, "B", mBold);
    mItalic = ProjectFile.ReadBoolean(params, "I", mItalic);
    // Clamped as a 64-bit number before the cast, so -5 becomes 1 and not a huge unsigned size.
    mFontSize =
        uint32_t(std::clamp<int64_t>(ProjectFile.ReadInteger(params, "FS", mFontSize), 1, 100000));
    // The count is the last member plus one: a member added behind atfIzgib has to move this
    // limit, and the two lines below work the same way.
    mForm = readEnum(ProjectFile, params, "Form", mForm, atfIzgib + 1);
    mAllign = readEnum(ProjectFile, params, "Align", mAllign, AllignRight + 1);
    mSymbolUpdate = readEnum(ProjectFile, params, "SU", mSymbolUpdate, SymbolUpdateRandom + 1);
    mPercentIntersections = float(ProjectFile.ReadDouble(params, "SUPI", mPercentIntersections));
    mStartTimeMode = int32_t(ProjectFile.ReadInteger(params, "StartMode", mStartTimeMode));
    mStartTime = float(ProjectFile.ReadDouble(params, "Start", mStartTime));
    mDurationTimeMode = int32_t(ProjectFile.ReadInteger(params, "DurationMode", mDurationTimeMode));
    mDurationTime = float(ProjectFile.ReadDouble(params, "Duration", mDurationTime));
    // Only fields are read here; the texture and the animation follow at the next UpdateTexture.
    BackgroundData.LoadFromXML(&ProjectFile, params);
    Preset.LoadFromXML(ProjectFile, params);
}

// ---- nested slide ----

std::unique_ptr<TLayer> TZelLayerSlide::Allocate() const {
    return std::make_unique<TZelLayerSlide>();
}

void TZelLayerSlide::SaveToXML(TProjectFile &ProjectFile, TElementDocXML *Element) const {
    TElementDocXML *params = ProjectFile.AddElementXML("LayerSlideParams", Element);
    ProjectFile.WriteBoolean(params, "IsCurrent", mCurrentSlide);
}

void TZelLayerSlide::LoadFromXML(TProjectFile &ProjectFile, TElementDocXML *Element) {
    // Set before the check, so it also holds for a document without the element.
    mColor = {1, 1, 1};
    if (!Element)
        return;
    if (TElementDocXML *params = ProjectFile.GetElementXML("LayerSlideParams", Element))
        mCurrentSlide = ProjectFile.ReadBoolean(params, "IsCurrent", mCurrentSlide);
}

// Sets blur when two neighbouring key frames, both with alpha above 0, differ in scale or in one
// of the three angles. A pair with an invisible end is passed over, and a change of position alone
// does not count. With fewer than two frames blur stays false.
void TZelLayerSlide::UpdateBlurBordersMode() {
    blur = false;
    static constexpr TKeyFrameValues shapeValues[] = {KeyFrameValueScaleX, KeyFrameValueScaleY,
                                                      KeyFrameValueAngleOXY, KeyFrameValueAngleOYZ,
                                                      KeyFrameValueAngleOXZ};
    for (int i = 0; i + 1 < mKeyFrames.Count(); ++i) {
        const TKeyFrame &a = *mKeyFrames.GetItems(i), &b = *mKeyFrames.GetItems(i + 1);
        if (a.KeyFrameValue[KeyFrameValueAlpha] <= 0 || b.KeyFrameValue[KeyFrameValueAlpha] <= 0)
            continue;
        for (TKeyFrameValues id : shapeValues)
            if (a.KeyFrameValue[id] != b.KeyFrameValue[id]) {
                blur = true;
                return;
            }
    }
}

// ---- light leak ----

TZelLayerSunlight::TZelLayerSunlight() {
    UserIcon = 40;
    mRenderModeEnabled = true;
    mRenderMode = 1;
}

std::unique_ptr<TLayer> TZelLayerSunlight::Allocate() const {
    return std::make_unique<TZelLayerSunlight>();
}

bool TZelLayerSunlight::ReplaceFileName(const std::string &FileName, TSlideContainer *SlideShow,
                                        bool ReleaseOldTexture) {
    // Checked before the lock and the release, so a missing file or show leaves the old texture in
    // place. A null show is refused here, though UpdateTexture in other layers passes it on to
    // LockShowOrGlobal.
    if (!SlideShow || !FileExistsWithPath(FileName))
        return false;
    auto lock = LockShowOrGlobal(SlideShow);
    const bool loaded = reloadTexture(*this, FileName, ReleaseOldTexture);
    createOnce(*this, FirstCreateGeometry);
    return loaded;
}

// ---- editor helpers ----

bool IsImageLayer(const TLayer *Layer) { return dynamic_cast<const TZelLayerImage *>(Layer); }

bool IsTextLayer(const TLayer *Layer) {
    return dynamic_cast<const TZelLayerText *>(Layer) ||
           dynamic_cast<const TZelLayer3DText *>(Layer) ||
           dynamic_cast<const TZelLayerAnimText *>(Layer);
}

std::string GetLayerText(const TLayer *Layer) {
    if (const auto *text = dynamic_cast<const TZelLayerText *>(Layer))
        return text->TextData.Text();
    if (const auto *text = dynamic_cast<const TZelLayer3DText *>(Layer))
        return text->fText;
    if (const auto *text = dynamic_cast<const TZelLayerAnimText *>(Layer))
        return toUtf8(text->mText);
    return {};
}

// Changes the flags in one direction only, HasVideo to true and NoImage to false. The caller
// therefore sets them to false and true first, and can go through several slides with the same
// pair.
void FindVideoAndImageLayers(const TSlideRender &Slide, bool &HasVideo, bool &NoImage) {
    for (int i = 0; i < Slide.Count(); ++i) {
        const TLayer *layer = Slide.GetItems(i);
        if (dynamic_cast<const TZelLayerVideo *>(layer))
            HasVideo = true;
        if (IsImageLayer(layer))
            NoImage = false;
    }
}

namespace {

// The key frame's rectangle rescaled to a text of a new size, anchored by the alignment.
TFloatRect rescaledTextRect(const TFloatRect &r, double scaleX, double scaleY,
                            TGR32_TextHAlign align) {
    // For a rectangle from 0.1 to 0.5 and scaleX 1.5 the width becomes 0.6: left-aligned it runs
    // from 0.1 to 0.7, centred from 0 to 0.6, right-aligned from -0.1 to 0.5. The height grows
    // evenly around the middle whatever the alignment.
    const double width = (r.Right - r.Left) * scaleX;
    const double height = (r.Bottom - r.Top) * scaleY;
    const double middleY = (r.Top + r.Bottom) / 2;
    double left = r.Left;
    if (align == tahCenter)
        left = (r.Left + r.Right) / 2 - width / 2;
    else if (align == tahRight)
        left = r.Right - width;
    return {float(left), float(middleY - height / 2), float(left + width),
            float(middleY + height / 2)};
}

// A text grown wider than this share of the slide is shrunk to it, both ways: a long title stays
// within the frame in the player, the video and the DVD.
constexpr double kWidestText = 0.9;

TFloatRect fittedTextRect(const TFloatRect &before, const TFloatRect &grown,
                          TGR32_TextHAlign align) {
    const double width = grown.Right - grown.Left;
    // A text that was already wider than 0.9 may keep its old width, so an edit does not shrink it
    // below what it had.
    const double widest = std::max(kWidestText, double(before.Right - before.Left));
    if (!(width > widest))
        return grown;
    // The sides come from before, to keep the anchor, and the height from grown. With before 0.4
    // wide and grown 1.2 wide and 0.2 high, f is 0.75: the width becomes 0.4 * 2.25 = 0.9 and the
    // height 0.15. The floor of 1e-9 keeps a rectangle without width from dividing by zero.
    const double f = widest / width;
    return rescaledTextRect({before.Left, grown.Top, before.Right, grown.Bottom},
                            widest / std::max(double(before.Right - before.Left), 1e-9), f, align);
}

void setFlatText(int GpuNum, TZelLayerText &layer, const std::string &Text,
                 TSlideContainer *SlideShow) {
    if (Text == layer.TextData.Text())
        return;
    // Both texts are measured at height 96, so their ratio shows the change of text alone. The
    // height stays at 96 afterwards, and SaveToString puts it into the texture key.
    const TPoint before = layer.TextData.GetTextSizeForFont96();
    layer.TextData.SetText(Text);
    const TPoint after = layer.TextData.GetTextSizeForFont96();
    if (before.X > 0 && before.Y > 0) {
        const TAABB2 box = ShowScreenBox(SlideShow ? SlideShow : GlobalShow(), GpuNum);
        for (int k = 0; k < layer.mKeyFrames.Count(); ++k) {
            const TFloatRect was = layer.GetPosition(k, box);
            const TFloatRect r = fittedTextRect(was,
                                                rescaledTextRect(was, double(after.X) / before.X,
                                                                 double(after.Y) / before.Y,
                                                                 layer.TextData.CoreHAlign()),
                                                layer.TextData.CoreHAlign());
            TKeyFrame &frame = *layer.mKeyFrames.GetItems(k);
            frame.IsFoundNewPosition = true;
            frame.NewPosition = r;
            frame.IsFoundNewScale = false;
        }
    }
    // Comes last, so that the key frames have their new rectangles when the geometry is built.
    layer.UpdateTexture(SlideShow, true);
}

} // namespace

void SetLayerText(int GpuNum, TLayer *Layer, const std::string &Text, TSlideContainer *SlideShow) {
    if (!Layer)
        return;
    // UpdateTexture takes the same lock again inside this one, so it has to be one that a thread
    // may hold twice.
    auto lock = LockShowOrGlobal(SlideShow);
    if (auto *flat = dynamic_cast<TZelLayerText *>(Layer)) {
        setFlatText(GpuNum, *flat, Text, SlideShow);
    } else if (auto *solid = dynamic_cast<TZelLayer3DText *>(Layer)) {
        // Only a flat text moves its rectangles; 3D and animated texts are just rebuilt, and only
        // when the text differs.
        if (Text != solid->fText) {
            solid->fText = Text;
            solid->UpdateTexture(SlideShow, true);
        }
    } else if (auto *animated = dynamic_cast<TZelLayerAnimText *>(Layer)) {
        if (const std::u16string text = toUtf16(Text); text != animated->mText) {
            animated->mText = text;
            animated->UpdateTexture(SlideShow, true);
        }
    }
}
