// The built-in photo-like sample: a lakeside under a low sun, drawn from
// shapes and gradients. Sky, skin, foliage, water, wood, a red boat, deep
// shadows and bright highlights each give a look something to act on, and
// every pixel is a fixed function of its place, the same on every machine.
#pragma once

#include <cstdint>

#include "runtime/core/world.h"

namespace tintora::cli {

// An opaque 8-bit scene of 720 by 480 pixels; an error number if the world
// cannot be made.
int32_t MakeDemoScene(host::OwnedWorld& scene);

}  // namespace tintora::cli
