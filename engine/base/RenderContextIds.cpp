/*
 * Turns a context id into a table index, throwing before a bad id can be converted to size_t.
 */
#include "engine/base/RenderContextIds.h"

#include <stdexcept>
#include <string>

size_t RenderContextIndex(int aGpuNum) {
    if (!IsRenderContext(aGpuNum))
        throw std::out_of_range("Render context " + std::to_string(aGpuNum) +
                                " does not exist (there are contexts 0 and 1)");
    return static_cast<size_t>(aGpuNum);
}
