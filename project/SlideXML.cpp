/*
 * Turns a slide with its layers and key frames into XML elements and reads it back, either into a
 * slide being loaded or onto one that is already open. Saving writes the slide's own keys, then a
 * nested transition slide, then one element per layer, where the layer's form adds the keys of its
 * kind. Loading runs the same way: the slide's values come first because the key frames may need
 * its length, then the transition, then the layers. Restoring matches stored layers to live ones
 * by id and class, writes each live layer to a scratch project and compares the two, so that
 * unchanged layers keep their textures. The colour packers and the transition parameter tables at
 * the end serve these paths.
 */
#include "project/SlideXML.h"

#include <QBuffer>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "core/AppLog.h"
#include "core/ProjectFile.h"
#include "core/SimploXML.h"
#include "core/ZelUtils.h"
#include "engine/base/Numbers.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "engine/transitions/SlideAnimation.h"
#include "layers/PictureRoutines.h"
#include "project/SlideShowSettings.h"
#include "project/layerforms/LayerForm.h"
#include "project/layerforms/LayerFormKeys.h"

namespace {

// A length the editor could not have set (1E308, negative, NaN) comes into its range: the show's
// total, the video's frame count and the clock's text are all built from it.
double withinEditorRange(double value, double fallback, double low, double high) {
    // The finite test has to come first, because clamp lets NaN through. With the slide length's
    // range of 0.5 to 99999 and fallback 5, a stored 1E308 becomes 99999, -3 becomes 0.5 and NaN
    // or infinity becomes 5.
    return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

// ---- colour packing

uint32_t channel(double value) {
    if (!(value > 0)) // NaN and negatives
        return 0;
    // The cut at 2.0 comes before the multiplication so that Round never sees a huge number: 1E300
    // turns into 510 and is then clamped to 255, as is anything else above 1.
    return static_cast<uint32_t>(std::clamp(Round(std::min(value, 2.0) * 255), 0, 255));
}

// The mask drops everything above the wanted byte, sign bits of a negative colour included. For
// 0x80FF a shift of 8 leaves 0x80, so the result is 128 / 255, about 0.502.
double unpackChannel(int64_t color, int shift) { return double((color >> shift) & 0xFF) / 255; }

// ---- key frames

struct KeyFrameKey {
    const char *name;
    TKeyFrameValues value;
};

// The single values of a key-frame element, in writer order around "time".
const KeyFrameKey kValuesBeforeTime[] = {
    {"an1", KeyFrameValueAngleOXY},       {"an2", KeyFrameValueAngleOYZ},
    {"an3", KeyFrameValueAngleOXZ},       {"tr1", KeyFrameValueTranslateX},
    {"tr2", KeyFrameValueTranslateY},     {"tr3", KeyFrameValueTranslateZ},
    {"sc1", KeyFrameValueScaleX},         {"sc2", KeyFrameValueScaleY},
    {"sc3", KeyFrameValueScaleZ},         {"al", KeyFrameValueAlpha},
    {"alIm", KeyFrameValueAlphaImage},    {"sh1", KeyFrameValueShadowVecX},
    {"sh2", KeyFrameValueShadowVecY},     {"sh3", KeyFrameValueShadowVecZ},
    {"shCon", KeyFrameValueShadowContur}, {"co", KeyFrameValueContur},
    {"bo", KeyFrameValueBorder},          {"mask1", KeyFrameValueMaskPosX},
    {"mask2", KeyFrameValueMaskPosY},     {"mask3", KeyFrameValueMaskScaleX},
    {"mask4", KeyFrameValueMaskScaleY},
};
// Kept apart from the first table only so that the writer can put "time" between them. The reader
// looks keys up by name and does not depend on the order.
const KeyFrameKey kValuesAfterTime[] = {
    {"lght1", KeyFrameValueLightDirPhi},
    {"lght2", KeyFrameValueLightDirTheta},
    {"frm1", KeyFrameValueFormValue1},
    {"frm2", KeyFrameValueFormValue2},
};
// Three values packed as x + 256 y + 65536 z.
struct PackedColourKey {
    const char *name;
    TKeyFrameValues x, y, z;
};
// The reader and the writer both walk this table, so a colour added here is stored and read back
// without further code.
const PackedColourKey kPackedColours[] = {
    {"conCol", KeyFrameValueConturColorX, KeyFrameValueConturColorY, KeyFrameValueConturColorZ},
    {"color", KeyFrameValueColorX, KeyFrameValueColorY, KeyFrameValueColorZ},
    {"colorZ", KeyFrameValueColorZX, KeyFrameValueColorZY, KeyFrameValueColorZZ},
};

// Gives the key under which the easing mode of value slot i is stored, for example
// "KeyFrames.KeyFrameValue7". The common "KeyFrame" start also makes isPlacementValue count these
// keys as timing, so a changed easing alone does not reload a layer's textures.
std::string keyFrameModeKey(int i) { return "KeyFrames.KeyFrameValue" + std::to_string(i); }

// Colours are stored as bytes while the other values stay doubles, so a colour settles on steps of
// 1/255 at its first save and keeps that value on later ones.
void writeKeyFrame(TProjectFile &file, TElementDocXML *element, const TKeyFrame &frame) {
    const auto &v = frame.KeyFrameValue;
    for (const KeyFrameKey &key : kValuesBeforeTime)
        file.WriteDouble(element, key.name, v[key.value]);
    file.WriteDouble(element, "time", frame.time);
    for (const KeyFrameKey &key : kValuesAfterTime)
        file.WriteDouble(element, key.name, v[key.value]);
    // The shadow is the one colour here with an alpha part, which takes the top byte. With alpha
    // at one half or more the number no longer fits a signed 32-bit integer, so the reader takes
    // it as 64 bits.
    file.WriteInteger(element, "shCol",
                      FloatsToColor32(v[KeyFrameValueShadowColorX], v[KeyFrameValueShadowColorY],
                                      v[KeyFrameValueShadowColorZ], v[KeyFrameValueShadowColorW]));
    for (const PackedColourKey &key : kPackedColours)
        file.WriteInteger(element, key.name, RGBFloatsToColor(v[key.x], v[key.y], v[key.z]));
}

// These keys go into the layer element, not into the key frame's own, and repeat under the same
// names for each key frame. Only their order tells which frame a group belongs to.
void writePendingPlacement(TProjectFile &file, TElementDocXML *layer, const TKeyFrame &frame) {
    file.WriteBoolean(layer, "FNPos", frame.IsFoundNewPosition);
    file.WriteDouble(layer, "NPos1", frame.NewPosition.Left);
    file.WriteDouble(layer, "NPos2", frame.NewPosition.Top);
    file.WriteDouble(layer, "NPos3", frame.NewPosition.Right);
    file.WriteDouble(layer, "NPos4", frame.NewPosition.Bottom);
    file.WriteBoolean(layer, "FNScale", frame.IsFoundNewScale);
    file.WriteDouble(layer, "FNSclX", frame.NewScale.X);
    file.WriteDouble(layer, "FNSclY", frame.NewScale.Y);
}

void writeKeyFrames(TProjectFile &file, TElementDocXML *layer, const TKeyFrames &frames) {
    file.WriteInteger(layer, "KeyFrameCount", frames.Count());
    file.WriteInteger(layer, "KeyFrameAnim", frames.animation.mMode);
    for (int i = 0; i < KeyFrameValueSlots; ++i)
        file.WriteInteger(layer, keyFrameModeKey(i), frames.KeyFrameValue[i].mMode);
    // Frame and placement are written in the same pass, so the k-th "FNPos" group belongs to
    // "KeyFrame" k. The reader counts on this when it asks nthText for occurrence k.
    for (int k = 0; k < frames.Count(); ++k) {
        writeKeyFrame(file, file.AddElementXML("KeyFrame" + std::to_string(k), layer),
                      *frames.GetItems(k));
        writePendingPlacement(file, layer, *frames.GetItems(k));
    }
}

// Accepts 0 up to and including em_SineInOut and gives the fallback for anything else, so a
// damaged number is never cast to the enum.
TOrvEasingMode easingMode(int64_t value, TOrvEasingMode fallback) {
    if (value < 0 || value > em_SineInOut)
        return fallback;
    return static_cast<TOrvEasingMode>(value);
}

// The children of an element by exact name, gathered in one pass: a layer may hold thousands
// of key frames, and looking each one up by a scan of all children took minutes.
class ChildrenByName {
public:
    // Stores pointers into the tree in document order. The parent must outlive this object, and
    // children added later are not seen.
    explicit ChildrenByName(const TElementDocXML *parent) {
        for (TElementDocXML *child : parent->Elements())
            mChildren[child->Name].push_back(child);
    }
    TElementDocXML *first(const std::string &name) const {
        const auto found = mChildren.find(name);
        // A name enters the map only together with its first child, so a list that is found has at
        // least one entry and front() is valid.
        return found == mChildren.end() ? nullptr : found->second.front();
    }
    // The text of the occurrence-th child named Name, the last one when there are fewer;
    // nullptr for none. Each key frame keeps its own pending placement this way, while files
    // with one group give that group to every key frame.
    const std::string *nthText(const std::string &name, int occurrence) const {
        const auto found = mChildren.find(name);
        if (found == mChildren.end())
            return nullptr;
        const TBlockDocXML &all = found->second;
        // With three groups stored, occurrence 1 gives the second one. With a single group,
        // occurrence 2 is cut to index 0, and the shared group is used again.
        return &all[std::min<size_t>(size_t(occurrence), all.size() - 1)]->Text;
    }

private:
    std::unordered_map<std::string, TBlockDocXML> mChildren;
};

double nthDouble(const ChildrenByName &children, const char *Name, int occurrence,
                 double fallback) {
    const std::string *text = children.nthText(Name, occurrence);
    double value = fallback;
    // Text that is not a number counts as a missing key. The fallback is returned on its own path,
    // so it does not matter what a failed conversion leaves in value.
    if (text && TProjectFile::TextToDouble(*text, value))
        return value;
    return fallback;
}

// Reads the flag as a number, any value but 0 being true. Text that does not convert gives the
// fallback rather than false.
bool nthBoolean(const ChildrenByName &children, const char *Name, int occurrence, bool fallback) {
    const std::string *text = children.nthText(Name, occurrence);
    double value = 0;
    if (text && TProjectFile::TextToDouble(*text, value))
        return value != 0;
    return fallback;
}

// k is the number in the key frame's name, not the count of frames read so far, so a missing
// "KeyFrame" element does not shift the groups of the later ones. Values that are absent stay as
// the new frame has them.
void readPendingPlacement(const ChildrenByName &layer, int k, TKeyFrame &frame) {
    frame.IsFoundNewPosition = nthBoolean(layer, "FNPos", k, frame.IsFoundNewPosition);
    TFloatRect &r = frame.NewPosition;
    r.Left = float(nthDouble(layer, "NPos1", k, r.Left));
    r.Top = float(nthDouble(layer, "NPos2", k, r.Top));
    r.Right = float(nthDouble(layer, "NPos3", k, r.Right));
    r.Bottom = float(nthDouble(layer, "NPos4", k, r.Bottom));
    frame.IsFoundNewScale = nthBoolean(layer, "FNScale", k, frame.IsFoundNewScale);
    frame.NewScale.X = float(nthDouble(layer, "FNSclX", k, frame.NewScale.X));
    frame.NewScale.Y = float(nthDouble(layer, "FNSclY", k, frame.NewScale.Y));
}

// Long reads ask now and then whether the user stopped the load.
bool cancelled(const TSlideReadOptions &o) { return o.Cancelled && o.Cancelled(); }
// readKeyFrames asks when k reaches 255, 511 and so on. A layer with fewer than 256 key frames
// never asks in that loop.
constexpr int kCancelCheckEvery = 256;

// slideLength 0 reads the time only from "time".
void readKeyFrame(TProjectFile &file, TElementDocXML *element, TKeyFrame &frame,
                  double slideLength) {
    // The values the frame already holds serve as defaults, so a key missing from the element
    // leaves that value as it was.
    auto &v = frame.KeyFrameValue;
    for (const KeyFrameKey &key : kValuesBeforeTime)
        v[key.value] = file.ReadDouble(element, key.name, v[key.value]);
    for (const KeyFrameKey &key : kValuesAfterTime)
        v[key.value] = file.ReadDouble(element, key.name, v[key.value]);
    // The default is the frame's present shadow colour in packed form. A missing key therefore
    // passes through pack and unpack and gives the same colour, rounded to bytes.
    const int64_t shadow = file.ReadInteger(
        element, "shCol",
        FloatsToColor32(v[KeyFrameValueShadowColorX], v[KeyFrameValueShadowColorY],
                        v[KeyFrameValueShadowColorZ], v[KeyFrameValueShadowColorW]));
    // The shifts must mirror FloatsToColor32: alpha in bits 24 to 31, then red, green and blue
    // downwards, with W holding the alpha.
    v[KeyFrameValueShadowColorW] = unpackChannel(shadow, 24);
    v[KeyFrameValueShadowColorX] = unpackChannel(shadow, 16);
    v[KeyFrameValueShadowColorY] = unpackChannel(shadow, 8);
    v[KeyFrameValueShadowColorZ] = unpackChannel(shadow, 0);
    for (const PackedColourKey &key : kPackedColours) {
        const TVector3 c = ColorToVector3(
            file.ReadInteger(element, key.name, RGBFloatsToColor(v[key.x], v[key.y], v[key.z])));
        v[key.x] = c.x;
        v[key.y] = c.y;
        v[key.z] = c.z;
    }
    // A "timesec" value is in seconds and wins over "time", which is a fraction of the slide: 2.5
    // in a slide of 5 seconds gives 0.5. The test on slideLength also keeps the division away from
    // zero.
    if (!element->ElementsByName("timesec").empty() && slideLength > 0)
        frame.time = file.ReadDouble(element, "timesec", 0) / slideLength;
    else
        frame.time = file.ReadDouble(element, "time", frame.time);
}

void readKeyFrames(TProjectFile &file, TElementDocXML *layerElement, TLayer &layer,
                   double slideLength, const TSlideReadOptions &o) {
    // With no count stored, the layer keeps the key frames it has. restoreLayer relies on knowing
    // this and empties the list itself in that case.
    const int64_t count = file.ReadInteger(layerElement, "KeyFrameCount", 0);
    if (count <= 0)
        return;
    TKeyFrames &frames = layer.mKeyFrames;
    // The stored frames replace the ones the layer came with. Deleting from the end leaves the
    // remaining indexes valid.
    while (frames.Count() > 0)
        frames.Delete(frames.Count() - 1);
    // The layer's mode is read first because it is the fallback for each single value's mode
    // below. A file that has only "KeyFrameAnim" thus gives that easing to every slot.
    const TOrvEasingMode mode =
        easingMode(file.ReadInteger(layerElement, "KeyFrameAnim", em_SineInOut), em_SineInOut);
    frames.animation.mMode = mode;
    for (int i = 0; i < KeyFrameValueSlots; ++i)
        frames.KeyFrameValue[i].mMode =
            easingMode(file.ReadInteger(layerElement, keyFrameModeKey(i), mode), mode);
    // Stored counts come from outside: the elements themselves bound the loop.
    const int limit = int(std::min<int64_t>(count, layerElement->Count()));
    const ChildrenByName children(layerElement);
    for (int k = 0; k < limit; ++k) {
        // A stop leaves the frames read so far in the layer. Both callers then add an empty frame
        // if there is none at all.
        if (k % kCancelCheckEvery == kCancelCheckEvery - 1 && cancelled(o))
            return;
        TElementDocXML *element = children.first("KeyFrame" + std::to_string(k));
        // A gap in the numbering skips that one frame; the loop goes on to the next number.
        if (!element)
            continue;
        auto frame = std::make_unique<TKeyFrame>();
        readKeyFrame(file, element, *frame, slideLength);
        readPendingPlacement(children, k, *frame);
        frames.Add(std::move(frame));
    }
}

// ---- the keys every layer has

void writeCommonKeys(TProjectFile &file, TElementDocXML *e, const TLayer &layer,
                     const TLayerForm &form) {
    // The order of these keys matters beyond looks: restoreLayer compares a fresh write with the
    // stored element child by child, so moving a key makes older stored layers look changed.
    file.WriteInteger(e, "Id", layer.ID);
    file.WriteDouble(e, "Z", layer.z);
    file.WriteInteger(e, "Level", layer.renderLevel);
    file.WriteString(e, "Class", form.ClassName);
    file.WriteDouble(e, "GlAlpha", layer.mGlobalAlpha);
    file.WriteBoolean(e, "ChMask", layer.mCheckMask);
    file.WriteBoolean(e, "Blur", layer.blur);
    file.WriteInteger(e, "Alias", layer.alias);
    file.WriteDouble(e, "Radius1", layer.radius1);
    file.WriteDouble(e, "Radius2", layer.radius2);
    file.WriteDouble(e, "Radius3", layer.radius3);
    file.WriteInteger(e, "NnumPoints", layer.numPoints);
    file.WriteInteger(e, "OpIndices", layer.mOpaqueIndices);
    file.WriteInteger(e, "OpShIndices", layer.mOpaqueShadowIndices);
    file.WriteDouble(e, "CX", layer.mCenterPosX);
    file.WriteDouble(e, "CY", layer.mCenterPosY);
    file.WriteString(e, "UserName", layer.UserName);
    file.WriteBoolean(e, "Visible", layer.Visible);
    file.WriteInteger(e, "RMI", layer.mRenderMode);
    file.WriteBoolean(e, "RME", layer.mRenderModeEnabled);
}

// "Id" and "Class" are left out on purpose. The callers have already used the class to pick the
// form, and only restoreLayer takes over the stored id. For the other keys, a missing one leaves
// the layer's present value.
void readCommonKeys(TProjectFile &file, TElementDocXML *e, TLayer &layer) {
    layer.z = file.ReadDouble(e, "Z", layer.z);
    layer.renderLevel = ReadInt32Key(file, e, "Level", layer.renderLevel);
    layer.mGlobalAlpha = file.ReadDouble(e, "GlAlpha", layer.mGlobalAlpha);
    layer.mCheckMask = file.ReadBoolean(e, "ChMask", layer.mCheckMask);
    layer.blur = file.ReadBoolean(e, "Blur", layer.blur);
    // The clamp works on 64 bits before the cast to unsigned. A stored -1 becomes 0 this way,
    // where a plain cast would give 4294967295.
    layer.alias = uint32_t(std::clamp<int64_t>(file.ReadInteger(e, "Alias", layer.alias), 0, 16));
    layer.radius1 = file.ReadDouble(e, "Radius1", layer.radius1);
    layer.radius2 = file.ReadDouble(e, "Radius2", layer.radius2);
    layer.radius3 = file.ReadDouble(e, "Radius3", layer.radius3);
    layer.numPoints = ReadInt32Key(file, e, "NnumPoints", layer.numPoints);
    layer.mOpaqueIndices = ReadInt32Key(file, e, "OpIndices", layer.mOpaqueIndices);
    layer.mOpaqueShadowIndices = ReadInt32Key(file, e, "OpShIndices", layer.mOpaqueShadowIndices);
    layer.mCenterPosX = float(file.ReadDouble(e, "CX", layer.mCenterPosX));
    layer.mCenterPosY = float(file.ReadDouble(e, "CY", layer.mCenterPosY));
    layer.UserName = file.ReadString(e, "UserName", layer.UserName);
    layer.Visible = file.ReadBoolean(e, "Visible", layer.Visible);
    layer.mRenderMode = ReadInt32Key(file, e, "RMI", layer.mRenderMode);
    layer.mRenderModeEnabled = file.ReadBoolean(e, "RME", layer.mRenderModeEnabled);
}

// ---- the slide's own keys

TSlideWriteOptions transitionSlideOptions(const TSlideWriteOptions &o) {
    // The copy differs only in the preview. Template mode, the render context and the other
    // options carry over to the nested slide.
    TSlideWriteOptions nested = o;
    nested.WithPreview = false;
    return nested;
}

// Finds the file behind the slide's gradient mask by asking the given context's transition
// renderer for the mask texture. The result is empty without a show, a mask number or a ready
// renderer.
std::string maskSourceOf(TSlide &slide, int gpu) {
    if (!SlideContainer || slide.mGradientNum < 0 || !IsRenderContext(gpu))
        return {};
    TShowRenderer *renderer = SlideContainer->mSlideAnimation[size_t(gpu)].get();
    TSlidesAnimation *animation = renderer ? renderer->slidesAnimation() : nullptr;
    // The slide's number may lie beyond the masks this renderer holds, so it is checked before it
    // is used as an index.
    if (!animation || slide.mGradientNum >= animation->maskCount())
        return {};
    return TextureSourceOf(animation->getMaskId(slide.mGradientNum, gpu));
}

void writePreview(TProjectFile &file, TElementDocXML *e, TSlide &slide) {
    if (slide.PreviewBitmap32.Empty())
        return;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    if (!SaveBitmap32ToPngStream(&slide.PreviewBitmap32, &buffer))
        return;
    // Encoding leaves the buffer's position behind the last byte, so it goes back to the start
    // before the picture is copied into the project.
    buffer.seek(0);
    file.WriteStream(e, "Preview", &buffer);
}

// The picture is decoded into a local bitmap and moved over only on success, so a missing or
// unreadable preview leaves the slide's present one in place.
void readPreview(TProjectFile &file, TElementDocXML *e, TSlide &slide) {
    try {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        if (file.ReadStream(e, "Preview", &buffer) <= 0)
            return;
        buffer.seek(0);
        TBitmap32 picture;
        // An empty return value is taken as success here; any text means that the picture was not
        // loaded.
        if (LoadPictureToBitmap32FromStream(&picture, &buffer, 0, 0).empty())
            slide.PreviewBitmap32 = std::move(picture);
    } catch (const std::exception &) {
        // A damaged preview only leaves the slide without one.
    }
}

// A layer of a kind that has a form.
void writeLayer(TProjectFile &file, TElementDocXML *e, const TLayer &layer, const TLayerForm &form,
                const TSlideWriteOptions &o, const TSaveAsTemplateInfo *info) {
    // Both the real save and the comparison in restoreLayer go through this function. That is what
    // makes an untouched layer come out equal to its stored element.
    writeCommonKeys(file, e, layer, form);
    form.Write({file, e, o, info}, layer);
    // A layer without key frames gets no "KeyFrameCount" at all, which the readers see as 0.
    if (layer.mKeyFrames.Count() > 0)
        writeKeyFrames(file, e, layer.mKeyFrames);
}

void loadMask(TSlideContainer *container, TSlide *slide, const std::string &stored,
              int previousKind, const TSlideReadOptions &o, bool restoring) {
    const std::string transitions = ShippedResourcesFolder() + "Transitions/";
    // Three steps decide the mask: the stored path as resolved, then a file of the same name in
    // the shipped Transitions folder, and, when nothing was stored, the rules further down.
    std::string mask = ResolveMediaPath(o.BaseFolder, stored, o.PlaceholderMode);
    if (!mask.empty() && !FileExists(mask))
        mask = transitions + ExtractFileName(NormalizeStoredPath(mask));
    if (!mask.empty()) {
        // A restore keeps the mask in use when it is the stored one.
        if (FileExists(mask) && o.Index != -1 && container &&
            !(restoring && mask == maskSourceOf(*slide, kPlayerContext)))
            container->loadGradientMask(o.Index, mask);
        // A stored mask that is found in neither place also ends here. The slide keeps its
        // transition kind and no random mask stands in for the lost one.
        return;
    }
    if (restoring) {
        // The stored slide had no mask: the one it has now came after that step.
        slide->mGradientNum = -1;
        // Returning here keeps the random choice below out of a restore, which must give the same
        // result each time.
        return;
    }
    // From here on no mask was stored. Only the gradient mask transition needs one, so the other
    // kinds are finished.
    if (slide->mAnimation != saGradientMask)
        return;
    // A slide without an index in the show cannot have a mask loaded for it, so it goes back to
    // the kind it had before the read. A slide of the show gets a randomly numbered shipped mask
    // instead.
    if (o.Index == -1 || !container)
        slide->mAnimation = static_cast<TSlideAnimation>(previousKind);
    else
        container->loadGradientMask(o.Index, transitions + std::to_string(Random(44)) + ".jpg");
}

// saNum is the first number past the valid kinds. Anything outside falls back to the plain
// saAlphaNew, which needs no mask.
TSlideAnimation transitionKind(int64_t value) {
    if (value < 0 || value >= saNum)
        return saAlphaNew;
    return static_cast<TSlideAnimation>(value);
}

// The slide's own values, without its transition; the format version. A slide of the show takes
// its lengths through the show, which keeps the begin times.
int readSlideValues(TProjectFile &file, TElementDocXML *e, TSlideContainer *container,
                    TSlide &slide, const TSlideReadOptions &o) {
    // A file without "Ver" counts as version 1. The number is kept in the slide and also returned,
    // because the layer forms receive it with each layer.
    const int version = ReadInt32Key(file, e, "Ver", 1);
    slide.EngineVersion = version;
    const double length = withinEditorRange(file.ReadDouble(e, "TimeLength", 5), 5, 0.5, 99999);
    // A slide without a transition stores 0, which the show's own saves write: kept as it is.
    const double stored = file.ReadDouble(e, "TransitionTime", 2);
    // Zero has to bypass the range, whose lower end would turn it into 0.3. A stored 0.1 does
    // become 0.3, and 5000 becomes 999.
    const double transition = stored == 0 ? 0 : withinEditorRange(stored, 2, 0.3, 999);
    if (container) {
        container->SetSlideLengths(slide, length, transition);
    } else {
        slide.mTimeLength = length;
        slide.mAnimationLength = transition;
    }
    slide.mIsEffectApply = file.ReadBoolean(e, "IsEffectApply", false);
    slide.mMode = easingMode(file.ReadInteger(e, "EasingMode", em_Linear), em_Linear);
    slide.mLayerCameraWithBackground = file.ReadBoolean(e, "CameraWithBg", false);
    slide.LastBackgroundData = file.ReadString(e, "LastBgData", "");
    slide.LastBackgroundVideoData = file.ReadString(e, "LastBgVideoData", "");
    slide.AudioParams.LoadFromString(file.ReadString(e, "Audio", ""));
    // Both tracks get their stored names resolved against the base folder. An empty name is passed
    // over and stays empty.
    for (TBassTrack *track : {&slide.AudioParams.SlideTrack, &slide.AudioParams.TransitionTrack})
        if (!track->FileName.empty())
            track->FileName = ResolveMediaPath(o.BaseFolder, track->FileName, o.PlaceholderMode);
    return version;
}

void readTransitionPart(TSlideContainer *container, TSlide &slide, TElementDocXML *e,
                        TProjectFile &file, const TSlideReadOptions &o, bool restoring) {
    // Must be taken before the next line overwrites the kind, since loadMask may have to put it
    // back.
    const int previousKind = slide.mAnimation;
    // The new kind is set before loadMask runs, because loadMask reads it from the slide to decide
    // whether a mask is needed.
    slide.mAnimation = transitionKind(file.ReadInteger(e, "Transition", saAlphaNew));
    loadMask(container, &slide, file.ReadString(e, "TransitionMask", ""), previousKind, o,
             restoring);
    slide.mTransitionSlidePath = file.ReadString(e, "TransitionSlidePath", "");
    TElementDocXML *nested = file.GetElementXML("TransitionSlide", e);
    if (nested && o.InsideTransitionSlide) {
        // The format nests one level; deeper copies are damage and would exhaust the stack.
        AppLog().LogI("A transition slide inside a transition slide is not read");
    } else if (nested) {
        slide.mTransitionSlide = std::make_unique<TSlide>();
        TSlideReadOptions nestedOptions = o;
        // The nested slide has no place in the show's list. With index -1, loadMask does not load
        // a mask for it and so cannot touch the mask of a real slide.
        nestedOptions.Index = -1;
        nestedOptions.InsideTransitionSlide = true;
        LoadSlideFromXML(container, slide.mTransitionSlide.get(), nested, &file, nestedOptions);
    } else if (restoring) {
        // Only a restore removes a transition slide that the stored element lacks; a plain load
        // leaves the pointer as it is.
        slide.mTransitionSlide.reset();
    }
    // Comes after loadMask because that call may have changed the kind, and the parameters are
    // chosen by the final kind.
    ApplyTransitionGeometryParams(&slide);
    if (o.ReadPreview)
        readPreview(file, e, slide);
}

} // namespace

// ---- colour packers

int32_t Vector3ToColor(const TVector3 &Value) {
    return RGBFloatsToColor(Value.x, Value.y, Value.z);
}

// Undoes RGBFloatsToColor up to byte rounding: x comes from the lowest byte. Bits above 24 are
// ignored.
TVector3 ColorToVector3(int64_t Color) {
    return {float(unpackChannel(Color, 0)), float(unpackChannel(Color, 8)),
            float(unpackChannel(Color, 16))};
}

// Red sits in the lowest byte, so (1, 0, 0) gives 255 and (0, 0, 1) gives 16711680. The top byte
// stays 0, which keeps the result from going negative.
int32_t RGBFloatsToColor(double R, double G, double B) {
    return int32_t(channel(R) | channel(G) << 8 | channel(B) << 16);
}

// Here red is in bits 16 to 23 and blue is lowest, the reverse of RGBFloatsToColor. Opaque red
// gives 0xFFFF0000. Reading a value with the other packing's unpacker would swap red and blue.
uint32_t FloatsToColor32(double R, double G, double B, double A) {
    return channel(A) << 24 | channel(R) << 16 | channel(G) << 8 | channel(B);
}

// ---- the kinds, through their forms

std::optional<TTemplatePhoto> TemplatePhotoOfLayer(const TLayer &Layer) {
    const TLayerForm *form = LayerFormOf(Layer);
    // Two cases give no photo: a layer whose kind has no form, and a form that does not offer the
    // TemplatePhoto function.
    if (!form || !form->TemplatePhoto)
        return std::nullopt;
    return form->TemplatePhoto(Layer);
}

std::unique_ptr<TLayer> CreateLayerByClassName(const std::string &ClassName) {
    const TLayerForm *form = LayerFormOfClass(ClassName);
    return form ? form->Make() : nullptr;
}

// An empty name marks a layer without a file form. RestoreSlideFromXML uses that to recognise the
// layers it must not delete.
std::string LayerClassName(const TLayer &Layer) {
    const TLayerForm *form = LayerFormOf(Layer);
    return form ? form->ClassName : std::string();
}

// ---- writer

void SaveSlideToXML(TSlide *Slide, TProjectFile *ProjectFile, TElementDocXML *Element,
                    const TSlideWriteOptions &Options) {
    if (!Slide || !ProjectFile)
        return;
    TProjectFile &file = *ProjectFile;
    TSlide &slide = *Slide;
    TElementDocXML *e = Element;
    file.WriteInteger(e, "Ver", 3);
    file.WriteInteger(e, "Id", slide.ID);
    file.WriteDouble(e, "TimeLength", slide.mTimeLength);
    file.WriteDouble(e, "TransitionTime", slide.mAnimationLength);
    file.WriteInteger(e, "Transition", slide.mAnimation);
    file.WriteBoolean(e, "IsEffectApply", slide.mIsEffectApply);
    file.WriteInteger(e, "EasingMode", slide.mMode);
    file.WriteBoolean(e, "CameraWithBg", slide.mLayerCameraWithBackground);
    file.WriteString(e, "LastBgData", slide.LastBackgroundData);
    file.WriteString(e, "LastBgVideoData", slide.LastBackgroundVideoData);
    // The key is written only when the mask is a file that exists. Otherwise it is absent, and a
    // later load treats the slide as having no stored mask.
    const std::string mask = maskSourceOf(slide, Options.Gpu);
    if (!mask.empty() && FileExists(mask))
        file.WriteString(e, "TransitionMask", CollectedMediaPath(mask, Options, ResourceRowMedia));
    if (Options.WithPreview)
        writePreview(file, e, slide);
    TDynArraySaveAsTemplateInfo infos;
    // Outside template mode infos stays empty, and each layer is then written with a null info
    // pointer.
    if (Options.TemplateMode) {
        int maxGroup = 0;
        CollectTemplateInfo(slide, TemplatePhotoOfLayer, infos, maxGroup);
    }
    file.WriteString(e, "TransitionSlidePath", slide.mTransitionSlidePath);
    if (slide.mTransitionSlide)
        SaveSlideToXML(slide.mTransitionSlide.get(), ProjectFile,
                       file.AddElementXML("TransitionSlide", e), transitionSlideOptions(Options));
    file.WriteString(e, "Audio", slide.AudioParams.SaveToString());
    // A layer of a kind that is never stored (the player's frame, added again when it draws) is
    // left out: a saved show or an undo step holds only what the user made. Any other layer
    // without a file form would be lost without a word, so the write fails instead.
    int stored = 0;
    // Counting is a pass of its own because "LayerCount" stands ahead of the layers, and because
    // an unwritable layer should stop the save before the first layer element is added.
    for (int j = 0; j < slide.Count(); ++j) {
        const TLayer &layer = *slide.GetItems(j);
        if (LayerFormOf(layer))
            ++stored;
        else if (!LayerNeverStored(layer))
            throw std::logic_error("a layer of the kind \"" + DemangledTypeName(typeid(layer)) +
                                   "\" has no file form and cannot be written");
    }
    file.WriteInteger(e, "LayerCount", stored);
    // j runs over all layers and n only over the stored ones, so the names have no gaps: if the
    // second of three layers is never stored, the others become Layer0 and Layer1.
    for (int j = 0, n = 0; j < slide.Count(); ++j) {
        const TLayerForm *form = LayerFormOf(*slide.GetItems(j));
        if (!form)
            continue;
        // The template infos are looked up by the layer's position in the slide, so j is the right
        // index here and not n.
        const TSaveAsTemplateInfo *info = j < int(infos.size()) ? &infos[size_t(j)] : nullptr;
        writeLayer(file, file.AddElementXML("Layer" + std::to_string(n++), e), *slide.GetItems(j),
                   *form, Options, info);
    }
}

// ---- reader

void LoadSlideFromXML(TSlideContainer *Container, TSlide *Slide, TElementDocXML *Element,
                      TProjectFile *ProjectFile, const TSlideReadOptions &Options) {
    if (!Slide || !ProjectFile)
        return;
    TProjectFile &file = *ProjectFile;
    TSlide &slide = *Slide;
    TElementDocXML *e = Element ? Element : file.GetRoot();
    if (!e)
        return;
    // This has to run before the layers: it sets mTimeLength, by which readKeyFrames divides times
    // given in seconds.
    const int version = readSlideValues(file, e, Container, slide, Options);
    const int64_t layerCount = file.ReadInteger(e, "LayerCount", 0);
    readTransitionPart(Container, slide, e, file, Options, false);

    // One counter serves the whole slide and is passed along with every layer, so it must not be
    // created anew inside the loop.
    int groupCounter = 1;
    // The stored count is capped by the number of child elements, so a damaged count of a billion
    // costs no more passes than the element has children.
    const int limit = int(std::min<int64_t>(layerCount, e->Count()));
    const ChildrenByName children(e);
    for (int j = 0; j < limit; ++j) {
        // A stop keeps the layers read so far, and the slide is still sorted below.
        if (cancelled(Options))
            break;
        TElementDocXML *le = children.first("Layer" + std::to_string(j));
        if (!le)
            continue;
        const TLayerForm *form = LayerFormOfClass(file.ReadString(le, "Class", ""));
        // A class that no form knows is left out without an error, and the rest of the slide still
        // loads.
        if (!form)
            continue;
        auto made = form->Make();
        TLayer *layer = made.get();
        // The slide takes ownership here, and the raw pointer taken beforehand is used from then
        // on. The layer is already part of the slide while its form reads it.
        slide.Add(std::move(made));
        readCommonKeys(file, le, *layer);
        const TLayerReading reading{file, le, Container, Options, version, groupCounter};
        form->Read(reading, *layer);
        readKeyFrames(file, le, *layer, slide.mTimeLength, Options);
        // The form's Loaded function has the last word once all keys and key frames are in. When
        // it refuses, the layer is taken out again and the pointer must not be used any more.
        if (form->Loaded && !form->Loaded(reading, *layer)) {
            slide.DeleteLayer(layer);
            continue;
        }
        // Every loaded layer ends up with at least one key frame, even if the file had none or all
        // of them were missing.
        if (layer->mKeyFrames.Count() == 0)
            layer->mKeyFrames.Add(std::make_unique<TKeyFrame>());
        layer->createGeometry(true);
    }
    slide.Sort();
}

// ---- restoring a slide in place

namespace {

// Values that only place or time a layer: a change of these alone keeps its textures.
bool isPlacementValue(const std::string &name) {
    static const char *const kNames[] = {
        "Id",           "Z",       "Level",     "Class",       "GlAlpha", "ChMask",
        "Blur",         "Alias",   "OpIndices", "OpShIndices", "CX",      "CY",
        "UserName",     "Visible", "RMI",       "RME",         "Color",   "WasCreate",
        "FirstRender",  "Ref",     "RefAlpha",  "RefGrad",     "GroupID", "KeyFrameCount",
        "KeyFrameAnim", "FNPos",   "NPos1",     "NPos2",       "NPos3",   "NPos4",
        "FNScale",      "FNSclX",  "FNSclY"};
    // The prefix covers the numbered frame elements such as "KeyFrame12" as well as the easing
    // keys, which a list of fixed names could not.
    if (name.starts_with("KeyFrame"))
        return true;
    return std::any_of(std::begin(kNames), std::end(kNames),
                       [&](const char *n) { return name == n; });
}

bool isSourceKey(const std::string &name) {
    return name == "Texture" || name == "Bkgnd" || name == "Mask";
}

// The values beyond placement and timing, in order; source keys compare ignoring case.
bool sameLayerSources(const TElementDocXML &stored, const TElementDocXML &current) {
    std::vector<const TElementDocXML *> a, b;
    for (int i = 0; i < stored.Count(); ++i)
        if (!isPlacementValue(stored.Element(i)->Name))
            a.push_back(stored.Element(i));
    for (int i = 0; i < current.Count(); ++i)
        if (!isPlacementValue(current.Element(i)->Name))
            b.push_back(current.Element(i));
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i]->Name != b[i]->Name)
            return false;
        // Source keys compare by text alone and ignore case, so "Photo.JPG" and "photo.jpg" count
        // as the same picture. Everything else has to match exactly, children included.
        if (isSourceKey(a[i]->Name) ? !SameText(a[i]->Text, b[i]->Text)
                                    : !EqualElementsXML(a[i], b[i]))
            return false;
    }
    return true;
}

// Both id and class must match. A layer that has the id but is of another kind could not be read
// by the stored layer's form.
TLayer *findLayerByIdAndClass(TSlide &slide, int32_t id, const std::string &className) {
    for (int i = 0; i < slide.Count(); ++i) {
        TLayer *layer = slide.GetItems(i);
        if (layer->ID == id && LayerClassName(*layer) == className)
            return layer;
    }
    return nullptr;
}

// Reads one stored layer into the slide, reusing the layer with its id and class. A class no
// form reads is skipped: nullptr.
TLayer *restoreLayer(TSlideContainer *container, TSlide &slide, TProjectFile &file,
                     TElementDocXML *le, const TSlideReadOptions &o, int version) {
    const int64_t storedId = file.ReadInteger(le, "Id", -1);
    const std::string className = file.ReadString(le, "Class", "");
    const TLayerForm *form = LayerFormOfClass(className);
    if (!form)
        return nullptr;
    // An id that does not fit 32 bits is treated like a missing one. With -1 no live layer is
    // looked up, and a new one is made.
    const int32_t id = storedId < INT32_MIN || storedId > INT32_MAX ? -1 : int32_t(storedId);
    TLayer *layer = id == -1 ? nullptr : findLayerByIdAndClass(slide, id, className);
    bool changed = layer == nullptr;
    if (layer) {
        // The live layer is written to a throwaway project with default options. The root takes
        // the stored element's name because EqualElementsXML compares names too, and "Layer3"
        // against any other name would never be equal.
        TProjectFile scratch;
        TElementDocXML *current = scratch.SimploXML().CreateRoot(le->Name);
        writeLayer(scratch, current, *layer, *form, TSlideWriteOptions{}, nullptr);
        // Nothing differs, so the layer is returned untouched, with its textures and geometry as
        // they are.
        if (EqualElementsXML(le, current))
            return layer;
        changed = !sameLayerSources(*le, *current);
    } else {
        auto made = form->Make();
        layer = made.get();
        slide.Add(std::move(made));
        if (id != -1) {
            layer->ID = id;
            // The counter is raised to at least the restored id, so it never stands below an id
            // that is in use.
            slide.LayerIdCounter = std::max(slide.LayerIdCounter, id);
        }
    }
    readCommonKeys(file, le, *layer);
    int noGroups = 0;
    const TLayerReading reading{file, le, container, o, version, noGroups};
    // A new layer or one with other sources gets the form's full read. Otherwise the form may
    // offer a lighter one that takes the remaining values and leaves the sources alone.
    if (changed)
        form->Read(reading, *layer);
    else if (form->ReadKeepingSources)
        form->ReadKeepingSources(reading, *layer);
    TKeyFrames &frames = layer->mKeyFrames;
    // The length 0 makes readKeyFrame use "time" alone, which is the key writeKeyFrame stores.
    readKeyFrames(file, le, *layer, 0, o);
    // readKeyFrames does nothing for a count of 0, so frames added after the stored step would
    // survive. They are removed here, and one empty frame is then put in their place.
    if (file.ReadInteger(le, "KeyFrameCount", 0) <= 0)
        while (frames.Count() > 0)
            frames.Delete(frames.Count() - 1);
    if (frames.Count() == 0)
        frames.Add(std::make_unique<TKeyFrame>());
    if (changed && form->Restored)
        form->Restored(container, *layer);
    layer->createGeometry(false);
    return layer;
}

} // namespace

bool EqualElementsXML(const TElementDocXML *A, const TElementDocXML *B) {
    const auto onlyBeginPos = [](const TElementDocXML *e) {
        return e && e->Count() == 1 && e->Element(0)->Name == "BeginPos";
    };
    // An element whose only child is "BeginPos" equals anything, even a null pointer or an element
    // of another name. This test must stay ahead of the null and name checks to have that effect.
    if (onlyBeginPos(A) || onlyBeginPos(B))
        return true;
    // Two null pointers are equal; a null and an element are not.
    if (!A || !B)
        return A == B;
    if (A->Name != B->Name || A->Text != B->Text || A->Count() != B->Count())
        return false;
    // Children are compared in order, so the same children in another order count as different.
    for (int i = 0; i < A->Count(); ++i)
        if (!EqualElementsXML(A->Element(i), B->Element(i)))
            return false;
    return true;
}

void RestoreSlideFromXML(TSlideContainer *Container, TSlide *Slide, TElementDocXML *Element,
                         TProjectFile *ProjectFile, const TSlideReadOptions &Options,
                         bool WithTransition) {
    if (!Slide || !Element || !ProjectFile)
        return;
    TProjectFile &file = *ProjectFile;
    TSlide &slide = *Slide;
    TElementDocXML *e = Element;
    // The destructor sorts the slide on every way out of the function, also when a form throws
    // halfway through the layers.
    struct SortAtEnd {
        TSlide &slide;
        ~SortAtEnd() { slide.Sort(); }
    } sortAtEnd{slide};
    const int version = readSlideValues(file, e, Container, slide, Options);
    // Unlike a load, a restore takes over the stored slide id and keeps the present one only if
    // the key is missing.
    slide.ID = ReadInt32Key(file, e, "Id", slide.ID);
    // Without the transition part the slide's kind, mask, transition slide and preview all stay as
    // they are.
    if (WithTransition) {
        TSlideReadOptions transitionOptions = Options;
        transitionOptions.ReadPreview = true;
        readTransitionPart(Container, slide, e, file, transitionOptions, true);
    }
    // Holds the live layers that the stored slide accounts for, whether reused or newly made. Any
    // other layer with a file form is removed below.
    std::vector<TLayer *> seen;
    const int limit = int(std::min<int64_t>(file.ReadInteger(e, "LayerCount", 0), e->Count()));
    const ChildrenByName children(e);
    for (int j = 0; j < limit; ++j)
        if (TElementDocXML *le = children.first("Layer" + std::to_string(j)))
            if (TLayer *layer = restoreLayer(Container, slide, file, le, Options, version))
                seen.push_back(layer);
    // Runs backwards because deleting a layer moves the later ones down by one; a forward loop
    // would skip the layer after each deleted one.
    for (int i = slide.Count() - 1; i >= 0; --i) {
        TLayer *layer = slide.GetItems(i);
        // Layers never stored (the player's frame) stay with the slide.
        if (std::find(seen.begin(), seen.end(), layer) != seen.end() ||
            LayerClassName(*layer).empty())
            continue;
        layer->Release(0);
        layer->Release(1);
        slide.DeleteLayer(i);
    }
}

// ---- transition parameters

namespace {

// Maps an inclusive range of transition kinds to an index into the renderer's mAnimations.
struct TransitionEffectRow {
    int firstKind, lastKind, effect;
};
// The ranges do not overlap, so the first match is the only one: kind 12 falls in {12, 13, 7} and
// gives effect 7. Kinds 0 to 4, 34 to 61 and those above 73 have no row.
const TransitionEffectRow kTransitionEffects[] = {
    {5, 6, 9},   {7, 8, 10},   {9, 10, 11},  {11, 11, 14}, {12, 13, 7},  {14, 15, 8},
    {16, 17, 0}, {18, 19, 1},  {20, 21, 2},  {22, 23, 3},  {24, 25, 4},  {26, 27, 5},
    {28, 29, 6}, {30, 31, 12}, {32, 33, 13}, {62, 69, 16}, {70, 73, 17},
};

// Fixed values; NaN keeps the effect's own.
struct FixedParamsRow {
    int kind;
    std::array<double, 4> params;
};
// NaN serves as the marker because 0 is a real value here, as the last entry of kinds 71 and 73
// shows. It equals nothing, itself included, so it has to be tested with isnan.
constexpr double kKeep = std::numeric_limits<double>::quiet_NaN();
const FixedParamsRow kFixedParams[] = {
    {62, {2.0, 0.04, kKeep, kKeep}}, {63, {4.0, 0.04, kKeep, kKeep}},
    {64, {5.0, 0.04, kKeep, kKeep}}, {65, {7.0, 0.04, kKeep, kKeep}},
    {66, {2.0, 0.24, kKeep, kKeep}}, {67, {4.0, 0.24, kKeep, kKeep}},
    {68, {5.0, 0.24, kKeep, kKeep}}, {69, {7.0, 0.24, kKeep, kKeep}},
    {70, {10.0, 4.0, 1.0, 2.0}},     {72, {10.0, 4.0, 1.0, 2.0}},
    {71, {1.0, 4.0, 4.0, 0}},        {73, {4.0, 4.0, 2.0, 0}},
};

} // namespace

// Copies the effect's current parameters into the slide and then lays the fixed values for its
// kind on top. Any early return leaves the slide's parameters as they were.
void ApplyTransitionGeometryParams(TSlide *Slide) {
    if (!Slide || !SlideContainer)
        return;
    const int kind = Slide->mAnimation;
    const auto row =
        std::find_if(std::begin(kTransitionEffects), std::end(kTransitionEffects),
                     [&](const auto &r) { return kind >= r.firstKind && kind <= r.lastKind; });
    if (row == std::end(kTransitionEffects))
        return;
    // The player's renderer is always the one asked, whichever context the slide is being handled
    // for.
    TShowRenderer *renderer = SlideContainer->mSlideAnimation[kPlayerContext].get();
    TSlidesAnimation *animation = renderer ? renderer->slidesAnimation() : nullptr;
    if (!animation || row->effect >= int(animation->mAnimations.size()) ||
        !animation->mAnimations[size_t(row->effect)])
        return;
    // The copy must come first, since kKeep entries rely on it. Kind 66 uses effect 16, gets 2.0
    // and 0.24 as its first two values and keeps the effect's own third and fourth.
    Slide->mAnimationParam = animation->mAnimations[size_t(row->effect)]->mParam;
    for (const FixedParamsRow &fixed : kFixedParams)
        if (fixed.kind == kind)
            for (size_t i = 0; i < 4; ++i)
                if (!std::isnan(fixed.params[i]))
                    Slide->mAnimationParam[i] = fixed.params[i];
}

// Makes the file-local maskSourceOf available to other code, with the same empty result when no
// mask is in use.
std::string GradientMaskSource(TSlide &Slide, int Gpu) { return maskSourceOf(Slide, Gpu); }
