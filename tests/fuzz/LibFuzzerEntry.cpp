// The libFuzzer entry of one target, chosen when the file is compiled (see CMakeLists.txt).

#include "tests/fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    KALVARIS_FUZZ_TARGET({data, size});
    return 0;
}
