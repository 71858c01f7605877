/*
 * Joins path parts under the resources folder and holds the one shared, replaceable table of
 * engine services.
 */
#include "layers/LayerResources.h"

#include "engine/texturecache/TextureContainerGroup.h"
#include "core/ZelUtils.h"

#include <algorithm>

std::string ResourceFile(std::initializer_list<std::string_view> parts) {
    std::string path = GetResourcesPath();
    bool first = true;
    for (std::string_view part : parts) {
        // No slash precedes the first part: the one after the folder has to come from
        // GetResourcesPath itself.
        if (!first)
            path += '/';
        path += part;
        first = false;
    }
    return path;
}

TLayerEngineHooks &LayerEngineHooks() {
    static TLayerEngineHooks hooks{
        [](int maxSize, bool isVideoMode) { return LimitImageSize(maxSize, isVideoMode); },
        [] { return 1024; },
    };
    return hooks;
}
