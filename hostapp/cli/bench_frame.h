// The frame `tintora bench` renders: colours spread over the whole hue
// circle at every saturation and lightness, with some greys and pure hues,
// as a photograph or a graded shot holds them.
#pragma once

#include <cstdint>

#include "runtime/core/world.h"

namespace tintora::cli {

// Fills a new world of `bits` per channel (8, 16 or 32). Returns the world
// maker's error, 0 on success. The same size and depth always give the same
// pixels.
int32_t MakeBenchFrame(int32_t width, int32_t height, int32_t bits, host::OwnedWorld* world);

}  // namespace tintora::cli
