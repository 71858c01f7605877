/*
 * Turns a planned walk over a template show into real slides. GenerateSlides renumbers the
 * template's groups first, so the counts in the plan agree with the slides about to be copied.
 * FillSlideFromTemplate then copies one template slide per plan entry, takes over its lengths and
 * mask, and puts photos into its placeholder layers. Slides, lengths and masks are read from the
 * template while the target show changes, so the template must stay loaded for the whole run.
 */
#include "project/ShowGeneration.h"

#include "engine/base/Numbers.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "engine/transitions/SlideAnimation.h"
#include "engine/transitions/TransitionKinds.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/LayerRoutines.h"

namespace {

// CropData may be shorter than Photos; a photo past its end gets an empty text. Photo must not be
// negative here, which showPhoto sees to first.
std::string cropTextOf(const TGenerationInput &Input, int Photo) {
    return Photo < static_cast<int>(Input.CropData.size()) ? Input.CropData[Photo] : std::string();
}

void showPhoto(TSlideContainer *Show, TZelLayerImage *Layer, const TGenerationInput &Input,
               int Photo) {
    const int count = static_cast<int>(Input.Photos.size());
    // Without photos the layer keeps the picture it was copied with.
    if (count == 0)
        return;
    // With 5 photos, 0 to 4 are used as given, while -1 from the plan ends in a draw.
    if (Photo < 0 || Photo >= count)
        Photo = Random(count);
    ReplacePlaceholderPicture(Show, *Layer, Input.Photos[Photo], cropTextOf(Input, Photo), true);
}

// The picture of a template slide's gradient mask, as the template show's player holds it.
std::string templateMaskPath(TSlideContainer *Template, const TSlide &TemplateSlide) {
    if (!Template || TemplateSlide.mAnimation != saGradientMask || TemplateSlide.mGradientNum < 0)
        return {};
    // The mask number counts within the list of the template's own player, so it is checked and
    // looked up there, not in the target show.
    TShowRenderer *renderer = Template->mSlideAnimation[0].get();
    const TSlidesAnimation *animation = renderer ? renderer->slidesAnimation() : nullptr;
    if (!animation || TemplateSlide.mGradientNum >= animation->maskCount())
        return {};
    const TID id = animation->getMaskId(TemplateSlide.mGradientNum, 0);
    return id.empty() ? std::string() : TextureContainerGroups[0].getPath(id);
}

} // namespace

void FillSlideFromTemplate(TSlideContainer *Show, TSlide *Slide, const TSlide *TemplateSlide,
                           const TPlannedSlide &Planned, const TGenerationInput &Input) {
    Slide->Copy(*TemplateSlide, true, true, true);
    Show->SetSlideLengths(*Slide, TemplateSlide->mTimeLength, TemplateSlide->mAnimationLength);
    Slide->Sort();
    if (Slide->mTransitionSlide)
        Slide->mTransitionSlide->Sort();
    Slide->Modified = true;
    // The copy shares the template show's mask number: the mask is loaded into this show.
    if (const std::string mask = templateMaskPath(Input.Template, *TemplateSlide); !mask.empty())
        Show->loadGradientMaskEx(Slide, mask);
    // Dense numbers make group g match GroupPhotos[g - 1]: groups 3 and 7 become 1 and 2 and read
    // entries 0 and 1.
    RenumberPlaceholderGroups(Slide);
    for (int i = 0; i < Slide->Count(); ++i) {
        auto *image = dynamic_cast<TZelLayerImage *>(Slide->GetItems(i));
        if (!image)
            continue;
        if (IsPlaceholderLayer(image)) {
            const size_t group = static_cast<size_t>(image->GroupID - 1);
            showPhoto(Show, image, Input,
                      group < Planned.GroupPhotos.size() ? Planned.GroupPhotos[group] : -1);
        } else if (image->EffectsAndCropData.IsActive()) {
            image->EffectsAndCropData.UpdateCropFileName();
            image->UpdateTexture(Show, true, true);
        }
    }
}

int GenerateSlides(TSlideContainer *Show, const TGenerationInput &Input,
                   const std::function<TSlide *()> &NewSlide,
                   const std::function<bool(double Done)> &Step) {
    if (!Show || !Input.Template || !NewSlide)
        return 0;
    const auto plan =
        PlanGeneratedShow(RenumberTemplateGroups(Input.Template), TemplateRolesOf(Input.Settings),
                          static_cast<int>(Input.Photos.size()));
    int made = 0;
    for (const TPlannedSlide &planned : plan) {
        TSlide *slide = NewSlide();
        // A null slide ends the run; the slides made before it stay and are counted.
        if (!slide)
            break;
        FillSlideFromTemplate(Show, slide, Input.Template->GetItems(planned.TemplateIndex), planned,
                              Input);
        ++made;
        // Step runs once the slide is filled, so a stop keeps that slide: with 4 planned, the
        // first call gets 0.25, and false there returns 1.
        if (Step && !Step(static_cast<double>(made) / plan.size()))
            break;
    }
    return made;
}
