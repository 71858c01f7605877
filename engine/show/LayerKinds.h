#pragma once
// The few things the engine asks of concrete layer kinds, which live in a folder above it: the
// pictures a layer stands for. The layer kinds fill these in at start-up
// (RegisterEngineLayerKinds in layers/).

#include <functional>
#include <string>

class TLayer;

struct TLayerKindHooks {
    // The source key of the first picture of the layer that is not resident in a context; empty
    // when everything is in place or the kind holds no pictures.
    std::function<std::string(TLayer &layer, int aGpuNum)> missingSource;
    // The file a picture or video layer shows, for the cache's list of used files; empty for
    // other kinds and generated pictures.
    std::function<std::string(const TLayer &layer)> sourceFile;
};

TLayerKindHooks &LayerKindHooks();
