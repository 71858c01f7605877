#pragma once
// BGRA pictures into 8-bit YUV 4:2:0 at the same size, the encoder's usual case: a direct
// conversion costs a fraction of the general scaler's passes at 1920 x 1080.
// Pure function; safe on any thread.

#include <cstddef>
#include <cstdint>

namespace platform::media {

enum class YuvMatrix { Bt601, Bt709 };

// Limited-range YUV (Y 16..235, chroma 16..240) of the picture; each chroma sample is the mean
// of its 2 x 2 block, the last row or column repeated when the size is odd. A negative
// sourceStride reads the picture bottom row first. Alpha is ignored.
void ConvertBgraToYuv420(const uint8_t *source, ptrdiff_t sourceStride, int width, int height,
                         uint8_t *const planes[3], const int strides[3], YuvMatrix matrix);
// The same without the processor's vector instructions; the results are identical.
void ConvertBgraToYuv420Scalar(const uint8_t *source, ptrdiff_t sourceStride, int width,
                               int height, uint8_t *const planes[3], const int strides[3],
                               YuvMatrix matrix);

} // namespace platform::media
