/*
 * Finds row boundaries by search, tests hue tables by accumulating differences over all entries,
 * and evaluates the colourise ramp at single hue positions.
 */
#include "engine/float_kernel_setup.h"

#include <algorithm>
#include <cmath>

#include "engine/adjust_state.h"
#include "engine/float_hue.h"

const SixthStarts& FloatSixthStarts() {
  static const SixthStarts starts = [] {
    SixthStarts s{};
    // The rounded quotient may land on either side of the boundary, so step below it first, then
    // up to the first float that reaches it.
    for (int k = 1; k <= 5; ++k) {
      float t = static_cast<float>(k / 6.0);
      while (static_cast<double>(t) * 6.0 >= k) t = std::nextafter(t, -1.0f);
      while (static_cast<double>(t) * 6.0 < k) t = std::nextafter(t, 2.0f);
      s.start[k - 1] = t;
    }
    return s;
  }();
  return starts;
}

bool TableIsConstant(const int32_t* table) {
  // Every entry compared, no early exit, so that the loop vectorises.
  int32_t differ = 0;
  for (int i = 1; i < HueTableSize; ++i) differ |= table[i] ^ table[0];
  return differ == 0;
}

bool HueTableIsTurned(const int32_t* table) {
  const int32_t start = table[0];
  if (start < 0 || start >= HueStepsDeep) return false;
  int32_t differ = 0;
  for (int i = 0; i < HueTableSize; ++i) {
    int32_t turned = 16 * i + start;
    // With 24576 steps, start 24570 and i = 1 give 24586, which wraps to 10.
    if (turned >= HueStepsDeep) turned -= HueStepsDeep;
    differ |= table[i] ^ turned;
  }
  return differ == 0;
}

float HueIntensity(float t) {
  // Both 0.25 and 0.75 lie 1/12 inside the zero third, giving 0.5.
  const auto u = static_cast<float>(t > 0.5f ? t - 2.0 / 3.0 : 1.0 / 3.0 - t);
  return std::min(1.0f, std::max(0.0f, 6.0f * u));
}

float NextThird(float t) {
  const float next = t - OneThirdF;
  return next < 0.0f ? next + 1.0f : next;
}
