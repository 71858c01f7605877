/*
 * Gives every caller the same hook set, constructed on first use.
 */
#include "engine/show/LayerKinds.h"

TLayerKindHooks &LayerKindHooks() {
    static TLayerKindHooks hooks;
    return hooks;
}
