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

// Engine services the descriptions call: the texture cache's own LimitImageSize and processed
// copies of at most 1024 pixels. The show's proportions and project folder come with the key
// context of the cache that draws the picture.
struct TLayerEngineHooks {
    // The texture cache's picture size limit (LimitImageSize).
    std::function<int(int maxSize, bool isVideoMode)> LimitImageSize;
    // The size limit of processed photo copies: LimitImageSize of the player's context's largest
    // texture and video flag.
    std::function<int()> ProcessedPictureLimit;
};

TLayerEngineHooks &LayerEngineHooks();
