/*
 * Derives three 256-entry channel tables from the state's lightness curve, which must be set
 * before the loop reads it.
 */
#include "engine/adjust_state.h"
#include "engine/colorize_math.h"
#include "engine/table_math.h"

void BuildColorizeTables8(AdjustState& state) {
  const ColorizeAmounts amounts = SanitizedColorizeAmounts(state);
  state.tableDepth = 8;
  SetLightnessCurve8(state, amounts.lightness);

  const int32_t hue = amounts.hue * 128 / 180;  // 256 steps per turn
  const int32_t saturation = amounts.saturation * 255 / 100;
  const uint8_t redWeight = HueRamp8[hue];
  // The mask wraps negative positions: hue 0 reads entry 171 here and 85 for blue, both zero,
  // leaving pure red.
  const uint8_t greenWeight = HueRamp8[(hue - 85) & 255];
  const uint8_t blueWeight = HueRamp8[(hue - 171) & 255];

  for (int32_t k = 0; k < 256; ++k) {
    const int32_t l = state.lightnessCurve8[k];
    const int32_t m = l <= 127 ? l : 255 - l;
    const int32_t c = m * saturation * 2 / 254;
    // At full saturation l = 128 also gives c = 255; starting from 127 makes base 0, where 128
    // would give 1 and wrap 1 + 255 to 0.
    const int32_t base = ((c == 255 ? 127 : l) - (c >> 1)) & 255;
    // w * c / 255, rounded to nearest.
    auto channel = [&](int32_t w) {
      const int32_t x = w * c + 128;
      return static_cast<uint8_t>((base + ((x + (x >> 8)) >> 8)) & 255);
    };
    state.colorizeTable8[0][k] = channel(redWeight);
    state.colorizeTable8[1][k] = channel(greenWeight);
    state.colorizeTable8[2][k] = channel(blueWeight);
  }
}
