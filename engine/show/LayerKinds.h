#pragma once
// The few things the engine asks of concrete layer kinds, which live in a folder above it: a
// background layer for each slide and context, and the picture source a layer stands for. The
// layer kinds fill these in at start-up (RegisterEngineLayerKinds in layers/).

#include <functional>
#include <memory>
#include <string>

#include "engine/base/Vectors.h"

class TLayer;

struct TLayerKindHooks {
    // A background layer of the given colour; none when unset.
    std::function<std::unique_ptr<TLayer>(const TVector3 &color)> makeBackground;
    // The source key of the first picture of the layer that is not resident in a context; empty
    // when everything is in place or the kind holds no pictures.
    std::function<std::string(TLayer &layer, int aGpuNum)> missingSource;
    // The file a picture or video layer shows, for the cache's list of used files; empty for
    // other kinds and generated pictures.
    std::function<std::string(const TLayer &layer)> sourceFile;
};

TLayerKindHooks &LayerKindHooks();
