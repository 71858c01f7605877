// The libFuzzer entry of one target, chosen when the file is compiled (see CMakeLists.txt).

#include "tests/fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::largestDecodedPicture = std::int64_t{1} << 24;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    KALVARIS_FUZZ_TARGET({data, size});
    return 0;
}
