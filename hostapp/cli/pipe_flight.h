// The frames of a pipe in flight: one is read while one renders and the one
// before it is written, each in a thread of its own, so the pipe's two ends
// and the effect work at once. Frames come out in the order they came in.
#pragma once

#include <cstdint>

#include "command_result.h"
#include "pipe_formats.h"
#include "pipe_render.h"

namespace tintora::cli {

// Frames held at once, each a whole raw frame.
constexpr int PipeFramesInFlight = 3;

struct PipeStream {
  const PipeFormat* format = nullptr;
  FrameSize size;
  bool premultiplied = false;  // of the frames' colour, when they have alpha
  int32_t startFrame = 0;      // the first frame's number, and so its time
};

// Renders every frame of standard input onto standard output until the input
// ends. Input ending inside a frame, a write or read that fails, a reader
// that closes its end and a frame the effect fails on end the run with status
// 1 after every frame before it is written; a signal ends it with 128 + the
// signal's number after the frame in hand is written.
CommandResult PipeFrames(PipeFrameRenderer& renderer, const PipeStream& stream);

}  // namespace tintora::cli
