// Rows of a raw frame moved into a host world and back, with the exact
// conversions image files have (runtime/core/image_io_samples.h), so a frame
// through the pipe renders as the same frame in a file does.
#pragma once

#include <cstdint>

#include "pipe_formats.h"
#include "runtime/core/world.h"

namespace tintora::cli {

struct RawFrame {
  const PipeFormat* format = nullptr;
  FrameSize size;
  uint8_t* data = nullptr;  // FrameBytesOf(*format, size) bytes
  // The colour is stored multiplied by alpha: divided for the effect and
  // multiplied again, as premultiplied files are.
  bool premultiplied = false;
};

// Makes `world` (8, 16 or 32 bits per channel) of `rows` rows of the frame
// from `firstRow`, opaque where the frame has no alpha; a world of that size
// and depth already is reused. Returns the world's error code or ErrNone.
int32_t FillWorld(const RawFrame& frame, int32_t depth, int32_t firstRow, int32_t rows,
                  host::OwnedWorld& world);

// The world's rows back into the frame they were filled from, from
// `firstRow`, converted to its samples; premultiplied colour where alpha is 0
// stays as it was read.
void StoreWorld(const EffectWorld& world, RawFrame& frame, int32_t firstRow);

}  // namespace tintora::cli
