#include "runtime/colour/colour_render.h"

#include "runtime/core/clamp_world.h"

namespace tintora::host {

Outcome RenderInWorkingSpace(Instance& instance, FrameRender frame, EffectWorld& input,
                             const ColourConversion& colour, bool clamp) {
  const bool converts = colour.Converts();
  if (converts) colour.toWorking->ApplyToWorld(input);
  frame.input = &input;
  const Outcome outcome = RenderFrameAt(instance, frame);
  if (outcome.error != 0) return outcome;
  // Where the effect works: converted back, the values are what the
  // conversion makes of them.
  if (clamp) ClampFloatColours(*frame.output);
  if (converts) colour.fromWorking->ApplyToWorld(*frame.output);
  return outcome;
}

}  // namespace tintora::host
