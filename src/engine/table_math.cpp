/*
 * Integer arithmetic that turns percentages and degrees into scale factors, circle positions and
 * lookup curves. The hue and endpoint conversions first reduce their input, then scale it with
 * half the divisor added, so that truncating division rounds. AddRangeProfile draws a range
 * through Ramp into a zeroed local profile, then adds that to the caller's table, where several
 * ranges can accumulate. Nothing is kept between calls.
 */
#include "engine/table_math.h"

#include <algorithm>
#include <array>

#include "engine/adjust_state.h"

int32_t ClampPercent(int32_t amount) {
  return std::clamp(amount, -100, 100);
}

int32_t WrapDegrees(int32_t degrees) {
  int32_t wrapped = degrees % 360;
  return wrapped < 0 ? wrapped + 360 : wrapped;
}

int32_t ReduceHue(int32_t hue) {
  // The remainder keeps the sign of the hue; % cannot overflow with a
  // positive divisor, whatever the hue.
  int32_t reduced = hue % 360;
  if (reduced > 180) reduced -= 360;
  if (reduced < -180) reduced += 360;
  return reduced;
}

int32_t SaturationFactor(int32_t amount) {
  // Above 100 the divisor 255 - t would reach zero.
  int32_t s = ClampPercent(amount);
  if (s > 0) {
    int32_t t = s * 254 / 100;
    // Amount 50 gives t = 127 and 65280 / 128 = 510; amount 100 gives 65280, which the cap lowers
    // to 32767.
    return std::min(65280 / (255 - t), 32767);
  }
  return s * 256 / 100 + 256;
}

int32_t HueShift8(int32_t hue) {
  // 275580 is 180 * 1530 plus half of 360, so the dividend stays positive and truncation rounds
  // negative hues too: -1 gives 761 - 765 = -4.
  return (ReduceHue(hue) * 1530 + 275580) / 360 - 765;
}

int32_t HueShiftDeep(int32_t hue) {
  return (ReduceHue(hue) * 24576 + 4423860) / 360 - 12288;
}

int32_t SaturationTerm(int32_t amount, int32_t masterFactor) {
  int32_t f = SaturationFactor(amount);
  return std::min(((f * masterFactor + 128) >> 8) - masterFactor, 32767);
}

int32_t LightnessTerm(int32_t amount) {
  // Division truncates toward zero, so -100 gives -819150 / 100 = -8191, not -8192.
  return (ClampPercent(amount) * 8192 + 50) / 100;
}

int32_t EndpointPosition8(int32_t degrees) {
  return (WrapDegrees(degrees) * 1529 + 179) / 359;
}

int32_t EndpointPositionDeep(int32_t degrees) {
  return (WrapDegrees(degrees) * 1536 + 179) / 359;
}

void Ramp(int32_t a, int32_t b, int32_t startValue, int32_t endValue, int32_t n, int32_t* out) {
  int32_t end = b >= a ? b : b + n;
  int32_t span = end - a;
  if (span == 0) {
    out[a] = startValue;
    return;
  }
  int64_t delta = int64_t{endValue} - startValue;
  // The bias takes the sign of delta, so falling ramps round to nearest just as rising ones do.
  int64_t bias = delta >= 0 ? span / 2 : -(span / 2);
  for (int32_t k = 0; k <= span; ++k) {
    int32_t position = (a + k) % n;
    out[position] = static_cast<int32_t>((bias + k * delta) / span + startValue);
  }
}

void AddRangeProfile(int32_t* table, int32_t n, int32_t v, const int32_t endpoints[4], int32_t lo,
                     int32_t hi) {
  if (v == 0) return;
  if (n < 1 || n > HueTableSize) return;
  for (int i = 0; i < 4; ++i) {
    if (endpoints[i] < 0 || endpoints[i] >= n) return;
  }
  const int32_t e0 = endpoints[0], e1 = endpoints[1], e2 = endpoints[2], e3 = endpoints[3];

  // A range of a single point: its span would otherwise be the whole circle,
  // adding the full height twice at the point and nothing anywhere else. It
  // affects that one position, once.
  if (e0 == e1 && e1 == e2 && e2 == e3) {
    table[e0] = std::clamp(table[e0] + v, lo, hi);
    return;
  }

  std::array<int32_t, HueTableSize> profile{};
  if (e0 != e1) Ramp(e0, e1, 0, v, n, profile.data());
  Ramp(e1, e2, v, v, n, profile.data());
  if (e2 != e3) Ramp(e2, e3, v, 0, n, profile.data());

  // A range crossing position 0 runs past n: with n = 1530, e0 = 1500 and e3 = 30 the loop ends at
  // 1560.
  int32_t end = e0 < e3 ? e3 : e3 + n;
  for (int32_t i = e0; i <= end; ++i) {
    int32_t j = i < n ? i : i - n;
    table[j] = std::clamp(table[j] + profile[j], lo, hi);
  }
}

void BuildLightnessCurve8(uint8_t* curve, int32_t amount) {
  int32_t lm = ClampPercent(amount) * 255 / 100;
  for (int32_t i = 0; i < 256; ++i) {
    // Positive amounts lift black and keep 255 fixed; others scale down from a fixed 0. Amount 50
    // maps 0 to 127.
    int32_t value = lm > 0 ? lm + ((255 - lm) * i + 127) / 255 : ((255 + lm) * i + 127) / 255;
    curve[i] = static_cast<uint8_t>(value);
  }
}

void BuildLightnessCurveDeep(uint16_t* curve, int32_t amount, uint16_t full) {
  const int64_t f = full;
  if (f == 0) {
    std::fill(curve, curve + DeepCurveSize, uint16_t{0});
    return;
  }
  const int64_t lm = f * ClampPercent(amount) / 100;
  for (int64_t i = 0; i < DeepCurveSize; ++i) {
    int64_t x = 8 * i;
    // Brightening shrinks the distance to full: at amount 50 and full 32768, input 0 becomes
    // 16384.
    int64_t value = lm > 0 ? f - ((f - x) * (f - lm) + f / 2) / f : ((f + lm) * x + f / 2) / f;
    curve[i] = static_cast<uint16_t>(value);
  }
}
