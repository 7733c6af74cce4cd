// frei0r's RGBA8888 frames (width * height words, each R, G, B, A bytes in
// memory order, straight alpha) into and out of an 8-bit host world of the
// same size, with the conversions an 8-bit image file gets, so that a frame
// renders exactly as a PNG holding it does.
#pragma once

#include <cstdint>

#include "runtime/core/world.h"

namespace tintora::frei0r {

void FrameToWorld(const uint32_t* frame, host::OwnedWorld& world);
void WorldToFrame(const host::OwnedWorld& world, uint32_t* frame);

}  // namespace tintora::frei0r
