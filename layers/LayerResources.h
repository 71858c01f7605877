#pragma once
// Where the layer kinds find the pictures shipped beside the programs, and the few engine
// services they call before the engine that owns them is linked in.

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

// A file of the resources folder: ResourceFile({"OldPhoto", "0.jpg"}). Every resource path of
// the layers is built here, so the folder layout is known in one place.
std::string ResourceFile(std::initializer_list<std::string_view> parts);
inline std::string ResourceFile(std::string_view folder, std::string_view name) {
    return ResourceFile({folder, name});
}

// Engine services the descriptions call. The engine installs its own when it starts; until
// then the defaults stand: the show's 16:9 aspect, the texture cache's own LimitImageSize, no
// project folder, and processed copies of at most 1024 pixels.
struct TLayerEngineHooks {
    // Width : height of the global show (SlideContainer.GetAspect).
    std::function<double()> GetAspect;
    // The texture cache's picture size limit (LimitImageSize).
    std::function<int(int maxSize, bool isVideoMode)> LimitImageSize;
    // The folder of the current project, tried in front of a missing picture (LastPath).
    std::function<std::string()> LastPath;
    // The size limit of processed photo copies: LimitImageSize of the player's context's largest
    // texture and video flag.
    std::function<int()> ProcessedPictureLimit;
};

TLayerEngineHooks &LayerEngineHooks();
