// Hue, spread and sum of a block of integer pixels and the way back, in
// lanes, for a hue circle of six sixths of `Sixth` steps (255 for 8-bit
// pixels, 4096 for 16-bit ones): the lane form of integer_hue.h. Include it
// after an instruction set's lanes header; internal linkage only, like them.
#pragma once

#include <cstdint>

#include "engine/sixth_select.h"

namespace {

struct IntegerHslLanes {
  Ints hue, spread, sum;
};

struct IntegerRgbLanes {
  Ints red, green, blue;
};

// trunc(v / 2^n) for signed v, rounding toward zero like C++ division.
template <int N>
TINTORA_LANE Ints DivideTruncPow2(Ints v) {
  return ShiftRight<N>(v + (ShiftRight<31>(v) & Splat((1 << N) - 1)));
}

// The same case order as HueOf, which settles ties; max and min are those of
// the case, and the ratio's numerator is always middle - min. ratio(x, d)
// gives trunc((Sixth * x + d / 2) / d), and 0 for d = 0.
template <int32_t Sixth, typename Ratio>
TINTORA_LANE IntegerHslLanes HueOfLanes(Ints r, Ints g, Ints b, Ratio ratio) {
  const Ints gb = ~Greater(b, g), rb = ~Greater(b, r), rg = ~Greater(g, r);
  const Ints mx = Max(r, Max(g, b));
  const Ints mn = Min(r, Min(g, b));
  const Ints mid = r + (g + b) - (mx + mn);
  const Ints q = ratio(mid - mn, mx - mn);

  const Ints offset = Select(gb, Select(rb & rg, Splat(0), Splat(2 * Sixth)),
                             Select(rg & rb, Splat(6 * Sixth), Splat(4 * Sixth)));
  const Ints negative = Select(gb, AndNot(rg, rb), Select(rg, rb, Splat(-1)));
  const Ints h = offset + ((q ^ negative) - negative);
  // Only max red, min green with a ratio of 0 reaches a full turn.
  return {AndNot(Equal(h, Splat(6 * Sixth)), h), mx - mn, mx + mn};
}

// The colour of target hue th with chroma c over base, as ColorOfHue has it;
// scale(x, c) is x*c over one sixth, rounded the way the pixel depth rounds.
template <int32_t Sixth, typename Scale>
TINTORA_LANE IntegerRgbLanes ColorOfHueLanes(Ints th, Ints base, Ints c, Scale scale) {
  const Ints top = base + c;
  const Ints past[5] = {Greater(th, Splat(Sixth - 1)), Greater(th, Splat(2 * Sixth - 1)),
                        Greater(th, Splat(3 * Sixth - 1)), Greater(th, Splat(4 * Sixth - 1)),
                        Greater(th, Splat(5 * Sixth - 1))};
  // The sixth k of th, and its ramp position: th - Sixth*k in even sixths,
  // Sixth*(k + 1) - th in odd ones.
  const Ints k = Splat(0) - ((past[0] + past[1]) + ((past[2] + past[3]) + past[4]));
  const Ints start = k * Splat(Sixth);
  const Ints odd = Equal(k & Splat(1), Splat(1));
  const Ints v = Select(odd, (start + Splat(Sixth)) - th, th - start);
  const Ints ramp = base + scale(v, c);

  const auto [red, green, blue] = ChannelsBySixth(past, base, top, ramp);
  return {red, green, blue};
}

}  // namespace
