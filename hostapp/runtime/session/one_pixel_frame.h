// A frame of one pixel: what every render pays whatever the frame's size
// (parameter reads, table builds), and the render a host makes after new
// settings so that the instance brings its own copies up to date.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/core/frame_render.h"
#include "runtime/core/world.h"

namespace tintora::host {

struct OnePixelFrame {
  host::OwnedWorld input;
  host::OwnedWorld output;
  host::FrameRender frame;  // points into the two worlds: do not copy
};

// Makes both worlds at `bits` per channel; empty text on success.
std::string MakeOnePixelFrame(int32_t bits, OnePixelFrame& made);

}  // namespace tintora::host
