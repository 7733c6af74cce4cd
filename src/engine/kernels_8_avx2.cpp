#include "engine/cpu_dispatch.h"
#include "engine/lanes_avx2.h"
// The body comes after the lanes it is written against.
#include "engine/kernel_body_8.h"

int32_t AdjustPixels8Avx2(void* context, int32_t /*x*/, int32_t /*y*/, Pixel8* in, Pixel8* out) {
  return AdjustRun8(context, in, out);
}

int32_t ColorizePixels8Avx2(void* context, int32_t /*x*/, int32_t /*y*/, Pixel8* in, Pixel8* out) {
  return ColorizeRun8(context, in, out);
}
