// The 16-bit kernels in lanes, written once for every instruction set: each
// instruction set's file includes its lanes header and then this body. They
// reproduce the scalar kernels of kernels_16.cpp bit for bit. The hue
// ratio's integer division is a double-precision division, which is exact
// here: every dividend is below 2^28 and every divisor 1..32768, so the
// quotient is never within rounding distance of the next integer (checked
// for every pair by tests/engine_simd/hue_ratio_test.cpp).
#pragma once

#include <cstdint>

#include "engine/adjust_state.h"
#include "engine/integer_hue_lanes.h"
#include "engine/kernel_blocks.h"

namespace {

// trunc((4096 * x + d / 2) / d), with 0 for d = 0 (where x is 0 too); half
// the lanes at a time in double precision.
TINTORA_LANE Ints HueRatio16(Ints x, Ints d) {
  const Ints numerator = ShiftLeft<12>(x) + ShiftRightLogical<1>(d);
  const Ints divisor = Max(d, Splat(1));
  return TruncToInts(LowDoubles(numerator) / LowDoubles(divisor),
                     HighDoubles(numerator) / HighDoubles(divisor));
}

struct Lanes16 {
  Ints alpha, red, green, blue;
};

TINTORA_LANE Lanes16 Unpack(const Pixel16* in) {
  const PixelWords w = LoadWords(in);
  const Ints mask = Splat(0xffff);
  return {w.alphaRed & mask, ShiftRightLogical<16>(w.alphaRed), w.greenBlue & mask,
          ShiftRightLogical<16>(w.greenBlue)};
}

// Keeps the low 16 bits of each colour channel.
TINTORA_LANE void Pack(Pixel16* out, Ints alpha, Ints red, Ints green, Ints blue) {
  StoreWords(out, {alpha | ShiftLeft<16>(red), (green & Splat(0xffff)) | ShiftLeft<16>(blue)});
}

// Channels above full intensity count as full intensity, as in the scalar
// kernels.
TINTORA_LANE Ints Channel16(Ints v) {
  return Min(v, Splat(DeepFullScale));
}

// Where v (0..32768) falls on a 4097-entry curve: the entry below and the
// weights (8 - f) and f of it and the next one, as 16-bit halves. v = 32768
// is entry 4095 with all the weight on 4096, so nothing past the table is
// read.
struct CurvePosition {
  Ints index, weights;
};

TINTORA_LANE CurvePosition CurvePositionOf(Ints v) {
  const Ints i = Min(ShiftRightLogical<3>(v), Splat(DeepCurveSize - 2));
  const Ints f = v - ShiftLeft<3>(i);
  return {i, (Splat(8) - f) | ShiftLeft<16>(f)};
}

// T[i] + (((T[i+1] - T[i]) f + 4) >> 3) as (T[i] (8 - f) + T[i+1] f + 4) >> 3,
// one multiply-add of the pair. The entries are taken less 32768 so that
// every 16-bit value fits the signed multiply; 8 * 32768 puts it back.
TINTORA_LANE Ints Interpolate(Ints pair, Ints weights) {
  const Ints centred = pair ^ Splat(static_cast<int32_t>(0x80008000u));
  return ShiftRight<3>(MultiplyAddHalves(centred, weights) + Splat(8 * 32768 + 4));
}

// A 4097-entry table on the 0..32768 scale at a curve position.
TINTORA_LANE Ints CurveAt(const uint16_t* curve, CurvePosition at) {
  return Interpolate(LookupPairs(curve, at.index), at.weights);
}

// A hue-indexed deep table at (ix, fr); with fr = 0 the formula gives the
// entry itself.
TINTORA_LANE Ints HueTableAt(const int32_t* table, Ints ix, Ints fr) {
  const EntryPairs entries = LookupPairs(table, ix);
  return entries.first + ShiftRight<4>((entries.next - entries.first) * fr + Splat(8));
}

TINTORA_LANE Ints SignedLow16(Ints v) {
  return ShiftRight<16>(ShiftLeft<16>(v));
}

// The target hue, interpolated the short way round when fr is not 0.
TINTORA_LANE Ints TargetHue(const int32_t* table, Ints ix, Ints fr) {
  const EntryPairs entries = LookupPairs(table, ix);
  const Ints exact = entries.first;
  const Ints forward = Greater(entries.next - exact, Splat(18432)) & Splat(HueStepsDeep);
  const Ints backward = Greater(Splat(-18432), entries.next - exact) & Splat(HueStepsDeep);
  const Ints t0 = exact + forward;
  const Ints delta = (entries.next - exact - forward) + backward;
  Ints th = ShiftRight<4>(fr * delta + Splat(8)) + t0;
  th = th + (Greater(Splat(0), th) & Splat(HueStepsDeep));
  th = th - (Greater(th, Splat(HueStepsDeep)) & Splat(HueStepsDeep));
  return Select(Equal(fr, Splat(0)), exact, th);
}

TINTORA_LANE Ints Scale16(Ints v, Ints c) {
  return DivideTruncPow2<12>(v * c + Splat(2048));
}

// Two blocks go through the kernel side by side, step by step, so that one
// block's independent work fills the other's waits on its division and its
// table reads (see kernel_body_float.h).
constexpr int BlocksAtOnce16 = 2;

TINTORA_LANE void AdjustBlocks16(const AdjustState& state, bool identityCurve, const Pixel16* in,
                                 Pixel16* out) {
  constexpr int N = BlocksAtOnce16;
  Lanes16 p[N];
  IntegerHslLanes hsl[N];
  ForEachBlock<N>([&](int k) { p[k] = Unpack(in + k * LaneCount); });
  ForEachBlock<N>([&](int k) {
    Ints r = Channel16(p[k].red), g = Channel16(p[k].green), b = Channel16(p[k].blue);
    if (!identityCurve) {
      r = CurveAt(state.lightnessCurveDeep, CurvePositionOf(r));
      g = CurveAt(state.lightnessCurveDeep, CurvePositionOf(g));
      b = CurveAt(state.lightnessCurveDeep, CurvePositionOf(b));
    }
    hsl[k] = HueOfLanes<4096>(r, g, b, HueRatio16);
  });

  Ints c[N], base[N];
  ForEachBlock<N>([&](int k) {
    const Ints ix = ShiftRight<4>(hsl[k].hue);
    const Ints fr = hsl[k].hue & Splat(15);
    // A lightness of 0 gives a = 0, so the scalar kernel's test needs no lane.
    const Ints lightness = SignedLow16(HueTableAt(state.lightnessTableDeep, ix, fr));
    const Ints a = DivideTruncPow2<13>(lightness * hsl[k].spread + Splat(4096));
    const Ints sum = hsl[k].sum + a;
    const Ints d = hsl[k].spread - Abs(a);

    const Ints factor = SignedLow16(HueTableAt(state.saturationTableDeep, ix, fr));
    c[k] = DivideTruncPow2<8>(factor * d + Splat(128));
    c[k] = Min(c[k], Select(Greater(sum, Splat(32768)), Splat(65536) - sum, sum));
    base[k] = ShiftRight<1>(sum - c[k]);
  });
  ForEachBlock<N>([&](int k) {
    const Ints ix = ShiftRight<4>(hsl[k].hue);
    const Ints fr = hsl[k].hue & Splat(15);
    const IntegerRgbLanes rgb =
        ColorOfHueLanes<4096>(TargetHue(state.hueTableDeep, ix, fr), base[k], c[k], Scale16);
    Pack(out + k * LaneCount, p[k].alpha, rgb.red, rgb.green, rgb.blue);
  });
}

int32_t AdjustRun16(void* context, Pixel16* in, Pixel16* out) {
  const auto& run = *static_cast<const KernelContext*>(context);
  const AdjustState& state = *run.state;
  const bool identity = state.lightnessCurveDeepIdentity != 0;
  RunInBlocks<BlocksAtOnce16 * LaneCount>(in, out, run.count,
                                          [&](const Pixel16* blockIn, Pixel16* blockOut) {
                                            AdjustBlocks16(state, identity, blockIn, blockOut);
                                          });
  return 0;
}

int32_t ColorizeRun16(void* context, Pixel16* in, Pixel16* out) {
  const auto& run = *static_cast<const KernelContext*>(context);
  const auto& tables = run.state->colorizeTableDeep;
  RunInBlocks<LaneCount>(in, out, run.count, [&](const Pixel16* blockIn, Pixel16* blockOut) {
    const Lanes16 p = Unpack(blockIn);
    const Ints r = Channel16(p.red), g = Channel16(p.green), b = Channel16(p.blue);
    const Ints mx = Max(r, Max(g, b));
    const Ints mn = Min(r, Min(g, b));
    // One position serves all three tables.
    const CurvePosition at = CurvePositionOf(ShiftRightLogical<1>(mx + mn));
    Pack(blockOut, p.alpha, CurveAt(tables[0], at), CurveAt(tables[1], at), CurveAt(tables[2], at));
  });
  return 0;
}

}  // namespace
