// The pixel kernels. Each processes context->count consecutive pixels from
// `in` into `out`, ignores x and y, copies alpha, and returns 0. The shape
// matches the host's iteration callbacks (the context is passed as void*).
#pragma once

#include <cstdint>

#include "engine/adjust_state.h"
#include "host/effect_interface.h"

extern "C" {
int32_t AdjustPixels8(void* context, int32_t x, int32_t y, Pixel8* in, Pixel8* out);
int32_t ColorizePixels8(void* context, int32_t x, int32_t y, Pixel8* in, Pixel8* out);
int32_t AdjustPixels16(void* context, int32_t x, int32_t y, Pixel16* in, Pixel16* out);
int32_t ColorizePixels16(void* context, int32_t x, int32_t y, Pixel16* in, Pixel16* out);
int32_t AdjustPixelsFloat(void* context, int32_t x, int32_t y, PixelFloat* in, PixelFloat* out);
int32_t ColorizePixelsFloat(void* context, int32_t x, int32_t y, PixelFloat* in, PixelFloat* out);
}
