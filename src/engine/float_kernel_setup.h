// Scalar pieces the vector float kernels share: where the rows of the
// reconstruction start, and the per-call colourise intensities. Only for the
// instruction-set files: everything here has internal linkage, so no copy
// compiled for one instruction set is ever shared with code built for another.
#pragma once

#include <cmath>

namespace {

constexpr float OneThird = 1.0f / 3.0f;
constexpr float TwoThirds = 2.0f / 3.0f;

// The smallest float t with t * 6 >= k in double precision, for k = 1..5:
// the rows of the reconstruction start there.
struct SixthStarts {
  float start[5];
};

inline SixthStarts FindSixthStarts() {
  SixthStarts s{};
  for (int k = 1; k <= 5; ++k) {
    float t = static_cast<float>(k / 6.0);
    while (static_cast<double>(t) * 6.0 >= k) t = std::nextafter(t, -1.0f);
    while (static_cast<double>(t) * 6.0 < k) t = std::nextafter(t, 2.0f);
    s.start[k - 1] = t;
  }
  return s;
}

// The red intensity of hue position t (turns), as the scalar kernel has it
// (std::min and std::max spelt out: their comparisons settle -0 and NaN).
inline float HueIntensity(float t) {
  const auto u = static_cast<float>(t > 0.5f ? t - 2.0 / 3.0 : 1.0 / 3.0 - t);
  const float scaled = 6.0f * u;
  const float low = 0.0f < scaled ? scaled : 0.0f;
  return low < 1.0f ? low : 1.0f;
}

inline float NextThird(float t) {
  const float next = t - OneThird;
  return next < 0.0f ? next + 1.0f : next;
}

}  // namespace
