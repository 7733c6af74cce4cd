// One raw frame rendered through the effect in place, band by band as a file
// is rendered, through two worlds kept from frame to frame.
#pragma once

#include <cstdint>
#include <string>

#include "pipe_frames.h"
#include "runtime/core/instance.h"
#include "runtime/core/world.h"

namespace tintora::cli {

class PipeFrameRenderer {
 public:
  // `depth` is the worlds' bits per channel (8, 16 or 32); `clamp` holds
  // float results to 0..1.
  PipeFrameRenderer(host::Instance& instance, int32_t depth, bool clamp);

  // At `time` in the instance's keyframe units; empty on success, else why
  // it failed (without the frame's name).
  std::string Render(RawFrame& frame, int32_t time);

 private:
  host::Instance& instance_;
  int32_t depth_;
  bool clamp_;
  host::OwnedWorld source_;
  host::OwnedWorld result_;
};

}  // namespace tintora::cli
