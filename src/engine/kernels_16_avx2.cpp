#include "engine/cpu_dispatch.h"
#include "engine/lanes_avx2.h"
// The body comes after the lanes it is written against.
#include "engine/kernel_body_16.h"

int32_t AdjustPixels16Avx2(void* context, int32_t /*x*/, int32_t /*y*/, Pixel16* in, Pixel16* out) {
  return AdjustRun16(context, in, out);
}

int32_t ColorizePixels16Avx2(void* context, int32_t /*x*/, int32_t /*y*/, Pixel16* in,
                             Pixel16* out) {
  return ColorizeRun16(context, in, out);
}
