// One frame graded in the working space, the one way every front end that
// converts renders: the input converted into the working space, the effect,
// its results held to 0..1 there when asked, and converted to the output
// space. Without a conversion it is the plain render.
#pragma once

#include "runtime/colour/colour_spaces.h"
#include "runtime/core/frame_render.h"

namespace tintora::host {

// `input` (float when `colour` converts) is converted in place: afterwards it
// holds the working space's values. `frame.input` is set to it.
Outcome RenderInWorkingSpace(Instance& instance, FrameRender frame, EffectWorld& input,
                             const ColourConversion& colour, bool clamp);

}  // namespace tintora::host
