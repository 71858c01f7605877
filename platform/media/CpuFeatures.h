#pragma once
// What the processor offers beyond the x86-64 base for the vector rows, asked once per program;
// false where the compiler cannot ask.

namespace platform::media {

inline bool CpuHasAvx2() {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

} // namespace platform::media
