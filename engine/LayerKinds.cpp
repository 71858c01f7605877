/*
 * Hands out one shared, mutable hook table, built at the first call, even during static start-up.
 */
#include "engine/LayerKinds.h"

TLayerKindHooks &LayerKindHooks() {
    static TLayerKindHooks hooks;
    return hooks;
}
