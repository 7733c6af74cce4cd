/*
 * Computes the float kernels' sixth boundaries, once per process, and their channel intensities by
 * hue position.
 */
#include "engine/float_kernel_setup.h"

#include <algorithm>
#include <cmath>

#include "engine/float_hue.h"

const SixthStarts& FloatSixthStarts() {
  static const SixthStarts starts = [] {
    SixthStarts s{};
    for (int k = 1; k <= 5; ++k) {
      // The rounded quotient may fall on either side of the boundary, so step below it, then up to
      // the first float that passes.
      float t = static_cast<float>(k / 6.0);
      while (static_cast<double>(t) * 6.0 >= k) t = std::nextafter(t, -1.0f);
      while (static_cast<double>(t) * 6.0 < k) t = std::nextafter(t, 2.0f);
      s.start[k - 1] = t;
    }
    return s;
  }();
  return starts;
}

float HueIntensity(float t) {
  // Falling edge example: t = 0.25 gives u = 1/12, so intensity 0.5.
  const auto u = static_cast<float>(t > 0.5f ? t - 2.0 / 3.0 : 1.0 / 3.0 - t);
  return std::min(1.0f, std::max(0.0f, 6.0f * u));
}

float NextThird(float t) {
  const float next = t - OneThirdF;
  return next < 0.0f ? next + 1.0f : next;
}
