#include "engine/cpu_dispatch.h"
#include "engine/lanes_sse41.h"
// The body comes after the lanes it is written against.
#include "engine/kernel_body_8.h"

int32_t AdjustPixels8Sse41(void* context, int32_t /*x*/, int32_t /*y*/, Pixel8* in, Pixel8* out) {
  return AdjustRun8(context, in, out);
}

int32_t ColorizePixels8Sse41(void* context, int32_t /*x*/, int32_t /*y*/, Pixel8* in, Pixel8* out) {
  return ColorizeRun8(context, in, out);
}
