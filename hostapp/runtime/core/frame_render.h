// The host's "render a frame at time t": one frame of an effect instance from
// an input world into an output world, through either render path.
#pragma once

#include <cstdint>

#include "host/effect_interface.h"
#include "runtime/core/instance.h"

namespace tintora::host {

enum class RenderPath {
  Smart,    // SmartPreRender for the whole output, then SmartRender
  Classic,  // Render with the input in params[0] and the output's extent
};

struct FrameRender {
  // Worlds of one depth. The classic path processes the output's extent;
  // the smart path the whole output.
  const EffectWorld* input = nullptr;
  EffectWorld* output = nullptr;
  // In the instance's keyframe units, so that animated settings follow.
  int32_t time = 0;
  RenderPath path = RenderPath::Smart;
};

// The outcome of the first command that fails, else of the last one sent.
// ErrNullArgument without sending anything when a world is missing. The
// result is then blended with the input by the instance's mix
// (runtime/core/mix_blend.h), so the input must be a world of its own.
Outcome RenderFrameAt(Instance& instance, const FrameRender& frame);

}  // namespace tintora::host
