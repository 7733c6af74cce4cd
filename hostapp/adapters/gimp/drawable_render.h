// The drawable through the effect: read from its GEGL buffer in its own
// encoding (drawable_samples.h), rendered band by band as the program renders
// a file, and written to GIMP's shadow buffer, which GIMP merges within the
// selection as one undo step.
#pragma once

#include <babl/babl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "look_effect.h"

namespace tintora::gimp {

// Renders the part of `drawable` the selection holds (all of it without
// one). On an error the drawable is left as it was.
std::string RenderDrawable(LookEffect& effect, int32_t drawable);

struct Area {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// Renders `area` of `drawable` at its own depth and gives it in `shown`
// (the preview's format), for the dialog's preview; nothing is written.
std::string RenderArea(LookEffect& effect, int32_t drawable, const Area& area, const Babl* shown,
                       std::vector<uint8_t>* pixels);

}  // namespace tintora::gimp
