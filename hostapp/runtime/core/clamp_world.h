// Float results held to 0..1 for deliverables that must stay in range (a
// display, an 8-bit encode downstream): the float kernels carry colours
// beyond the cube through, which is right for grading but not for those.
#pragma once

#include "host/effect_interface.h"

namespace tintora::host {

// A value held to 0..1, NaN to 0.
float ClampedToUnit(float value);

// The red, green and blue of every pixel of a float world clamped to 0..1,
// NaN to 0 as the float-to-integer conversions take it; alpha is left as it
// is. Worlds of 8 and 16 bits are in range by their nature and left alone.
void ClampFloatColours(EffectWorld& world);

}  // namespace tintora::host
