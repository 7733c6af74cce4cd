#include "engine/cpu_dispatch.h"
#include "engine/lanes_avx2.h"
// The body comes after the lanes it is written against.
#include "engine/kernel_body_float.h"

int32_t AdjustPixelsFloatAvx2(void* context, int32_t /*x*/, int32_t /*y*/, PixelFloat* in,
                              PixelFloat* out) {
  return AdjustRunFloat(context, in, out);
}

int32_t ColorizePixelsFloatAvx2(void* context, int32_t /*x*/, int32_t /*y*/, PixelFloat* in,
                                PixelFloat* out) {
  return ColorizeRunFloat(context, in, out);
}
