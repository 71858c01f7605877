/*
 * Holds the show-wide defaults and carries them between memory and the project tree. The save
 * writes the plain values and then two backgrounds, the second in a child element; given a list
 * for source paths, it also collects the files the backgrounds use. The load goes the same way
 * back: it clears the settings, reads with the cleared values as fallbacks and resolves file paths
 * before each background is read. ApplyTransitionBackground is a separate step that brings the
 * transition background into the show's player; loading alone does not do it.
 */
#include "project/SlideShowSettings.h"

#include "engine/show/SlideContainer.h"
#include "engine/transitions/SlideAnimation.h"
#include "layers/LayerBackground.h"
#include "core/ProjectFile.h"

#include <GL/gl.h>

#include <algorithm>

const std::array<std::vector<std::string>, 2> ResourceFolderRows = {
    std::vector<std::string>{""},
    std::vector<std::string>{"", "Resources/Particles/Textures/"},
};

// These values are also the fallbacks of a load, which clears first and passes the fields as read
// defaults. Changing one here changes how projects lacking that entry open.
void TSlideShowSettings::Clear() {
    SaveFirstSlide = false;
    SaveLastSlide = false;
    DefaultAnimationMode = em_Linear;
    DefaultSecondKeyFrame = 80;
    DefaultTimeLength = 7.0f;
    DefaultAnimationLength = 2.0f;
    DefaultBackgroundData.Clear();
    BackgroundDataTransEnabled = false;
    DefaultBackgroundDataTrans.Clear();
    WatermarkData.clear();
}

void TSlideShowSettings::Assign(const TSlideShowSettings *Settings) {
    Clear();
    // A null source leaves the defaults that Clear has just set.
    if (Settings != nullptr && Settings != this)
        *this = *Settings;
}

void SaveSlideShowSettings(TProjectFile *ProjectFile, TElementDocXML *Element,
                           const TSlideShowSettings *Settings, TMediaList *CollectedNames,
                           TMediaList *SourcePaths, bool GroupByType) {
    if (ProjectFile == nullptr || Element == nullptr || Settings == nullptr)
        return;
    ProjectFile->WriteBoolean(Element, "SaveFirstSlide", Settings->SaveFirstSlide);
    ProjectFile->WriteBoolean(Element, "SaveLastSlide", Settings->SaveLastSlide);
    ProjectFile->WriteInteger(Element, "DefAnimMode", Settings->DefaultAnimationMode);
    ProjectFile->WriteInteger(Element, "DefSecondKey", Settings->DefaultSecondKeyFrame);
    ProjectFile->WriteDouble(Element, "DefTime", Settings->DefaultTimeLength);
    ProjectFile->WriteDouble(Element, "DefAnimTime", Settings->DefaultAnimationLength);
    // The stored text is the result of this call, so it runs even when SourcePaths is null, unlike
    // the collecting for the backgrounds.
    ProjectFile->WriteString(Element, "WatermarkData",
                             CollectLogoLayerFiles(Settings->WatermarkData, GroupByType,
                                                   SourcePaths, ResourceRowMedia, CollectedNames));
    Settings->DefaultBackgroundData.SaveToXML(ProjectFile, Element);
    // This must follow SaveToXML: it is given the element, not the background data, so it works on
    // entries that are already written.
    if (SourcePaths != nullptr)
        CollectBackgroundDataFiles(ProjectFile, Element, GroupByType, ResourceRowMedia,
                                   CollectedNames, SourcePaths);
    // The child element keeps these entries apart from those of the default background, which are
    // written straight into Element.
    TElementDocXML *transition = ProjectFile->AddElementXML("BgDataTrans", Element);
    ProjectFile->WriteBoolean(transition, "BgDataTransEnabled",
                              Settings->BackgroundDataTransEnabled);
    Settings->DefaultBackgroundDataTrans.SaveToXML(ProjectFile, transition);
    if (SourcePaths != nullptr)
        CollectBackgroundDataFiles(ProjectFile, transition, GroupByType, ResourceRowMedia,
                                   CollectedNames, SourcePaths);
}

void LoadSlideShowSettings(TProjectFile *ProjectFile, TElementDocXML *Element,
                           TSlideShowSettings *Settings, bool PlaceholderMode,
                           const std::string &BaseFolder) {
    if (ProjectFile == nullptr || Element == nullptr || Settings == nullptr)
        return;
    TSlideShowSettings &s = *Settings;
    s.Clear();
    s.SaveFirstSlide = ProjectFile->ReadBoolean(Element, "SaveFirstSlide", s.SaveFirstSlide);
    s.SaveLastSlide = ProjectFile->ReadBoolean(Element, "SaveLastSlide", s.SaveLastSlide);
    const int64_t mode = ProjectFile->ReadInteger(Element, "DefAnimMode", s.DefaultAnimationMode);
    // Unknown ordinals ease linearly, as the easing itself treats them.
    s.DefaultAnimationMode =
        mode >= 0 && mode < em_Number ? static_cast<TOrvEasingMode>(mode) : em_Linear;
    // Clamping happens before the value is narrowed to 8 bits: 300 becomes 100, where a bare cast
    // would wrap it to 44.
    s.DefaultSecondKeyFrame = static_cast<uint8_t>(std::clamp<int64_t>(
        ProjectFile->ReadInteger(Element, "DefSecondKey", s.DefaultSecondKeyFrame), 0, 100));
    s.DefaultTimeLength =
        static_cast<float>(ProjectFile->ReadDouble(Element, "DefTime", s.DefaultTimeLength));
    s.DefaultAnimationLength = static_cast<float>(
        ProjectFile->ReadDouble(Element, "DefAnimTime", s.DefaultAnimationLength));
    s.WatermarkData = ResolveLogoLayerPaths(ProjectFile->ReadString(Element, "WatermarkData", ""),
                                            BaseFolder, PlaceholderMode);
    // The paths are resolved in the element itself, so this has to come before LoadFromXML takes
    // the values from it.
    ResolveBackgroundDataPaths(ProjectFile, Element, BaseFolder, PlaceholderMode);
    s.DefaultBackgroundData.LoadFromXML(ProjectFile, Element);
    TElementDocXML *transition = ProjectFile->GetElementXML("BgDataTrans", Element);
    // A project without this element keeps what Clear set: the transition background is off and
    // its data empty.
    if (transition == nullptr)
        return;
    ResolveBackgroundDataPaths(ProjectFile, transition, BaseFolder, PlaceholderMode);
    s.BackgroundDataTransEnabled =
        ProjectFile->ReadBoolean(transition, "BgDataTransEnabled", false);
    s.DefaultBackgroundDataTrans.Clear();
    s.DefaultBackgroundDataTrans.LoadFromXML(ProjectFile, transition);
}

namespace {

// The transition background's picture is its fill, drawn by the texture cache from the key.
void updateBackgroundTexture(TLayerBackground &layer, const TBackgroundData &data) {
    // The release comes before the load, while mTextureId still names the old picture.
    for (TTextureContainerGroup &cache : TextureContainerGroups)
        cache.Release(layer.mTextureId);
    layer.loadImage(data.SaveToString(), GL_LINEAR, GL_LINEAR, GL_CLAMP, GL_UNSIGNED_BYTE);
}

} // namespace

void ApplyTransitionBackground(TSlideContainer *Container, const TSlideShowSettings *Settings) {
    if (Container == nullptr || Settings == nullptr || !Container->mSlideAnimation[0])
        return;
    TSlidesAnimation *renderer = Container->mSlideAnimation[0]->slidesAnimation();
    if (renderer == nullptr)
        return;
    const TBackgroundData &data = Settings->DefaultBackgroundDataTrans;
    // The result is null both when there is no layer and when the layer is of another class; in
    // either case an enabled background gets a new one below.
    auto *layer = dynamic_cast<TLayerBackground *>(renderer->backgroundLayer());
    renderer->mBackgroundUse = Settings->BackgroundDataTransEnabled;
    if (Settings->BackgroundDataTransEnabled) {
        // Plain black is what shows behind a transition anyway.
        renderer->mBackgroundUse = data.BackgroundType != btColor || data.SingleColor != 0;
        if (layer == nullptr) {
            auto made = std::make_unique<TLayerBackground>();
            // The raw pointer is taken before the move, which gives the layer to the renderer and
            // leaves made empty.
            layer = made.get();
            renderer->setBackgroundLayer(std::move(made));
        }
    }
    // An existing layer is refreshed even when the background is off or plain black, so its
    // picture follows the settings. With the background off and no layer, nothing is created.
    if (layer != nullptr)
        updateBackgroundTexture(*layer, data);
}
