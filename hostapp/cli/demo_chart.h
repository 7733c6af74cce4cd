// The built-in sample image: a colour chart with hue sweeps, a grey ramp,
// saturation ramps and skin-like tones, so every part of the effect has
// something to act on.
#pragma once

#include <cstdint>

#include "runtime/core/world.h"

namespace tintora::cli {

constexpr int32_t DemoChartWidth = 720;
constexpr int32_t DemoChartHeight = 480;

// An opaque 8-bit chart of DemoChartWidth by DemoChartHeight pixels; an
// error number if the world cannot be made.
int32_t MakeDemoChart(host::OwnedWorld& chart);

}  // namespace tintora::cli
