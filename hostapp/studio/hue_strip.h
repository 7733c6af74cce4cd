// The colours the overview puts through the look: the hue circle at full
// saturation and middle lightness, one 8-bit pixel per whole degree.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/core/world.h"

namespace tintora::studio {

inline constexpr int32_t HueStripWidth = 360;

// One pixel of `degrees` (0..359) at full saturation, opaque.
Pixel8 HueColour8(int32_t degrees);

// A world one row high with HueColour8 of 0..359 in order; empty text on
// success.
std::string MakeHueStrip(host::OwnedWorld* out);

// "#rrggbb" of an 8-bit pixel.
std::string HexOf(const Pixel8& pixel);

}  // namespace tintora::studio
