// Arithmetic of the colourise builds.
#pragma once

#include <array>
#include <cstdint>

#include "engine/adjust_state.h"

// The colourise amounts of a state as the builds and kernels use them: hue
// wrapped into 0..359, saturation clamped to 0..100, lightness to -100..100.
struct ColorizeAmounts {
  int32_t hue;
  int32_t saturation;
  int32_t lightness;
};
ColorizeAmounts SanitizedColorizeAmounts(const AdjustState& state);

// Red intensity (0..255) of a fully saturated colour whose hue is k/256 of a
// turn; green and blue read it a third and two thirds of a turn further.
extern const std::array<uint8_t, 256> HueRamp8;

// One entry of the deep build's work area: hue, saturation and lightness on
// the 15-bit scale going in, red, green and blue coming out (x becomes 0).
struct ColorizeEntryDeep {
  uint16_t x;
  uint16_t values[3];  // hue, saturation, lightness in; red, green, blue out
};
static_assert(sizeof(ColorizeEntryDeep) == 8);

// Converts each entry (x, hue, saturation, lightness) in place into
// (0, red, green, blue). A count below 1 does nothing.
void HslToRgbDeep(ColorizeEntryDeep* entries, int32_t count);
