// The 8-bit kernels in lanes, written once for every instruction set: each
// instruction set's file includes its lanes header and then this body. They
// reproduce the scalar kernels of kernels_8.cpp bit for bit; the hue ratio's
// integer division is a single-precision division, which is exact here:
// every dividend is below 2^16 and every divisor 1..255, so the quotient is
// never within rounding distance of the next integer (checked for every
// pair by tests/engine_simd/hue_ratio_test.cpp).
#pragma once

#include <cstdint>

#include "engine/adjust_state.h"
#include "engine/integer_hue_lanes.h"
#include "engine/kernel_blocks.h"

namespace {

// trunc((255 * x + d / 2) / d), with 0 for d = 0 (where x is 0 too).
TINTORA_LANE Ints HueRatio8(Ints x, Ints d) {
  const Ints numerator = x * Splat(255) + ShiftRightLogical<1>(d);
  return TruncToInts(ToFloats(numerator) / ToFloats(Max(d, Splat(1))));
}

struct Lanes8 {
  Ints alpha, red, green, blue;
};

TINTORA_LANE Lanes8 Unpack(const Pixel8* in) {
  const Ints p = LoadPixels(in);
  const Ints low = Splat(0xff);
  return {p & low, ShiftRightLogical<8>(p) & low, ShiftRightLogical<16>(p) & low,
          ShiftRightLogical<24>(p)};
}

// Keeps the low 8 bits of each colour channel.
TINTORA_LANE void Pack(Pixel8* out, Ints alpha, Ints red, Ints green, Ints blue) {
  const Ints low = Splat(0xff);
  StorePixels(out,
              alpha | ShiftLeft<8>(red & low) | ShiftLeft<16>(green & low) | ShiftLeft<24>(blue));
}

TINTORA_LANE Ints Scale8(Ints v, Ints c) {
  return ShiftRight<8>(v * c + Splat(127));
}

// Two blocks go through the kernel side by side, step by step, so that one
// block's independent work fills the other's waits on its division and its
// table reads (see kernel_body_float.h).
constexpr int BlocksAtOnce8 = 2;

// The three hue-indexed tables side by side: for hue h, entry 2h is the
// target hue and entry 2h + 1 the saturation factor (0..32767, the builder's
// limits) in the low half and the range lightness (-8192..8192) in the high
// half, so that one 64-bit load per pixel brings all three.
struct HueEntries8 {
  alignas(64) int32_t at[2 * HueSteps8];
};

void FillHueEntries8(const AdjustState& state, HueEntries8& entries) {
  for (int h = 0; h < HueSteps8; ++h) {
    entries.at[2 * h] = state.hueTable8[h];
    entries.at[2 * h + 1] =
        (state.saturationTable8[h] & 0xffff) |
        static_cast<int32_t>(static_cast<uint32_t>(state.lightnessTable8[h]) << 16);
  }
}

// `curve` is the master lightness curve widened to lanes' width, or null for
// the identity curve.
TINTORA_LANE void AdjustBlocks8(const HueEntries8& entries, const int32_t* curve, const Pixel8* in,
                                Pixel8* out) {
  constexpr int N = BlocksAtOnce8;
  Lanes8 p[N];
  IntegerHslLanes hsl[N];
  ForEachBlock<N>([&](int k) { p[k] = Unpack(in + k * LaneCount); });
  ForEachBlock<N>([&](int k) {
    Ints r = p[k].red, g = p[k].green, b = p[k].blue;
    if (curve != nullptr) {
      r = Lookup(curve, r);
      g = Lookup(curve, g);
      b = Lookup(curve, b);
    }
    hsl[k] = HueOfLanes<255>(r, g, b, HueRatio8);
  });

  Ints c[N], base[N], target[N];
  ForEachBlock<N>([&](int k) {
    const EntryPairs e = LookupPairs(entries.at, ShiftLeft<1>(hsl[k].hue));
    target[k] = e.first;
    // A lightness of 0 gives a = 0, so the scalar kernel's test needs no lane.
    const Ints lightness = ShiftRight<16>(e.next);
    const Ints a = ShiftRight<16>(ShiftLeft<3>(lightness * hsl[k].spread) + Splat(32768));
    const Ints sum = hsl[k].sum + a;
    const Ints d = hsl[k].spread - Abs(a);
    c[k] = Scale8(d, e.next & Splat(0xffff));
    c[k] = Min(c[k], Select(Greater(sum, Splat(255)), Splat(510) - sum, sum));
    base[k] = ShiftRight<1>(sum - c[k]);
  });
  ForEachBlock<N>([&](int k) {
    const IntegerRgbLanes rgb = ColorOfHueLanes<255>(target[k], base[k], c[k], Scale8);
    Pack(out + k * LaneCount, p[k].alpha, rgb.red, rgb.green, rgb.blue);
  });
}

int32_t AdjustRun8(void* context, Pixel8* in, Pixel8* out) {
  const auto& run = *static_cast<const KernelContext*>(context);
  const AdjustState& state = *run.state;
  alignas(64) int32_t widened[256];
  const int32_t* curve = nullptr;
  if (!state.lightnessCurve8Identity) {
    for (int i = 0; i < 256; ++i) widened[i] = state.lightnessCurve8[i];
    curve = widened;
  }
  HueEntries8 entries;
  FillHueEntries8(state, entries);
  RunInBlocks<BlocksAtOnce8 * LaneCount>(in, out, run.count,
                                         [&](const Pixel8* blockIn, Pixel8* blockOut) {
                                           AdjustBlocks8(entries, curve, blockIn, blockOut);
                                         });
  return 0;
}

int32_t ColorizeRun8(void* context, Pixel8* in, Pixel8* out) {
  const auto& run = *static_cast<const KernelContext*>(context);
  const AdjustState& state = *run.state;
  // The three output tables as one table of whole pixels less alpha.
  alignas(64) int32_t colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i] = state.colorizeTable8[0][i] << 8 | state.colorizeTable8[1][i] << 16 |
                 static_cast<int32_t>(static_cast<uint32_t>(state.colorizeTable8[2][i]) << 24);
  }
  RunInBlocks<LaneCount>(in, out, run.count, [&](const Pixel8* blockIn, Pixel8* blockOut) {
    const Lanes8 p = Unpack(blockIn);
    const Ints mx = Max(p.red, Max(p.green, p.blue));
    const Ints mn = Min(p.red, Min(p.green, p.blue));
    StorePixels(blockOut, p.alpha | Lookup(colours, ShiftRightLogical<1>(mx + mn)));
  });
  return 0;
}

}  // namespace
