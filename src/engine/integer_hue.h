// Hue, spread and sum of an integer pixel, and the way back from a target hue,
// for a hue circle of six sixths of `Sixth` steps (255 for 8-bit pixels, 4096
// for 16-bit ones).
#pragma once

#include <cstdint>

struct IntegerHsl {
  int32_t hue;     // 0 .. 6*Sixth-1
  int32_t spread;  // max - min
  int32_t sum;     // max + min
};

struct IntegerRgb {
  int32_t red, green, blue;
};

// The comparisons go in exactly this order, which settles ties. A grey pixel
// has spread 0 and hue 0.
template <int32_t Sixth>
inline IntegerHsl HueOf(int32_t r, int32_t g, int32_t b) {
  auto ratio = [](int32_t x, int32_t d) { return (Sixth * x + d / 2) / d; };
  if (g >= b) {
    if (r >= b) {
      if (r >= g) {  // max red, min blue
        int32_t d = r - b;
        return {d == 0 ? 0 : ratio(g - b, d), d, r + b};
      }
      int32_t d = g - b;  // max green, min blue
      return {2 * Sixth - ratio(r - b, d), d, g + b};
    }
    int32_t d = g - r;  // max green, min red
    return {2 * Sixth + ratio(b - r, d), d, g + r};
  }
  if (r >= g) {
    if (r >= b) {  // max red, min green
      int32_t d = r - g;
      int32_t t = ratio(b - g, d);
      return {t == 0 ? 0 : 6 * Sixth - t, d, r + g};
    }
    int32_t d = b - g;  // max blue, min green
    return {4 * Sixth + ratio(r - g, d), d, b + g};
  }
  int32_t d = b - r;  // max blue, min red
  return {4 * Sixth - ratio(g - r, d), d, b + r};
}

// The colour of target hue th with chroma c over base; scale(x) is x*c over
// one sixth, rounded the way the pixel depth rounds.
template <int32_t Sixth, typename Scale>
inline IntegerRgb ColorOfHue(int32_t th, int32_t base, int32_t c, Scale scale) {
  const int32_t top = base + c;
  if (th < Sixth) return {top, base + scale(th), base};
  if (th < 2 * Sixth) return {base + scale(2 * Sixth - th), top, base};
  if (th < 3 * Sixth) return {base, top, base + scale(th - 2 * Sixth)};
  if (th < 4 * Sixth) return {base, base + scale(4 * Sixth - th), top};
  if (th < 5 * Sixth) return {base + scale(th - 4 * Sixth), base, top};
  return {top, base, base + scale(6 * Sixth - th)};
}
