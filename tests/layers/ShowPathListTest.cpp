// The files the show uses, as the player's texture cache keeps them: rebuilt from the slides,
// so that a file leaves the list with its slide, and with the clips of video layers.

#include "engine/show/SlideContainer.h"

#include <gtest/gtest.h>

#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/EffectsAndCropData.h"
#include "layers/LayerImage.h"
#include "layers/LayerVideo.h"

namespace {

TEST(ShowPathList, TheCacheListFollowsTheSlidesPhotosAndClips) {
    RegisterEngineLayerKinds();
    TTextureContainerGroup &cache = TextureContainerGroups[kPlayerContext];
    cache.SetPathList({"/photos/deleted long ago.jpg"});
    TSlideContainer show;
    TEffectsAndCropData photo;
    photo.FileName = "/Photos/Sea.JPG";
    auto picture = std::make_unique<TLayerImage>();
    picture->mTextureId.Path = photo.SaveToString();
    show.AddLayer(std::move(picture));
    auto clip = std::make_unique<TLayerVideo>();
    clip->mTextureId.Path = "/Clips/Surf.mp4";
    show.AddLayer(std::move(clip));

    const std::vector<std::string> used{"/Photos/Sea.JPG", "/Clips/Surf.mp4"};
    EXPECT_EQ(show.UpdatePathList(), used);
    EXPECT_EQ(cache.GetPathList(), used);

    show.Clear();
    show.AddSlide(std::make_unique<TSlide>());
    show.UpdatePathList();
    EXPECT_TRUE(cache.GetPathList().empty()) << "the files of deleted slides stay marked used";
}

} // namespace
