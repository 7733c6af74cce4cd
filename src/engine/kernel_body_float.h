// The float kernels in lanes, written once for every instruction set: each
// instruction set's file includes its lanes header and then this body. They
// reproduce the scalar kernels of kernels_float.cpp bit for bit: every step
// the scalar code takes in double precision is taken here in double lanes,
// every single-precision step in float lanes, with the same operands in the
// same order, and every comparison keeps its behaviour for NaN (the ordered
// comparisons are false for NaN, NotEqual is true).
#pragma once

#include <cstdint>

#include "engine/adjust_state.h"
#include "engine/colorize_math.h"
#include "engine/float_hue.h"
#include "engine/float_kernel_setup.h"
#include "engine/kernel_blocks.h"
#include "engine/sixth_select.h"
#include "engine/table_math.h"

namespace {

// Double-precision steps, half the lanes at a time, rounded to single at the
// end.
template <typename Step>
TINTORA_LANE Floats InDouble(Floats x, Step step) {
  return FloatsOf(step(LowDoubles(x)), step(HighDoubles(x)));
}

template <typename Step>
TINTORA_LANE Floats InDouble(Floats x, Floats y, Step step) {
  return FloatsOf(step(LowDoubles(x), LowDoubles(y)), step(HighDoubles(x), HighDoubles(y)));
}

// The master-lightness step with amount a. An amount of 0 changes nothing:
// (0 + 1) * v is v for every v, so that step is skipped.
struct LightnessStep {
  float amount;
  Doubles scale, offset;  // (1 - a) and a above 0, (a + 1) and nothing otherwise
};

LightnessStep MakeLightnessStep(float amount) {
  if (amount > 0) return {amount, Splat(1.0 - amount), Splat(static_cast<double>(amount))};
  return {amount, Splat(amount + 1.0), Splat(0.0)};
}

TINTORA_LANE Floats Apply(const LightnessStep& step, Floats v) {
  if (step.amount > 0) {
    const Floats moved = InDouble(v, [&](Doubles x) { return step.scale * x + step.offset; });
    return Select(Greater(v, Splat(1.0f)), v, moved);
  }
  if (step.amount == 0) return v;
  const Floats moved = InDouble(v, [&](Doubles x) { return step.scale * x; });
  return Select(Less(v, Splat(0.0f)), v, moved);
}

struct HslFloat {
  Floats hue, spread, sum;
};

// The cases of the scalar conversion in the same order. Per case the spread
// is hi - lo, the sum hi + lo and the ratio's numerator n - lo.
TINTORA_LANE HslFloat HueOf(Floats r, Floats g, Floats b) {
  const Floats gb = GreaterEqual(g, b), rb = GreaterEqual(r, b), rg = GreaterEqual(r, g);
  const Floats first = gb & rb;                     // max red or green, min blue
  const Floats redMax = first & rg;                 // max red, min blue
  const Floats fourth = AndNot(gb, rg & rb);        // max red, min green
  const Floats fifth = AndNot(gb, AndNot(rb, rg));  // max blue, min green

  // hi: red in cases 1 and 4, green in 2 and 3, blue in 5 and 6.
  const Floats hi = Select(redMax | fourth, r, Select(gb, g, b));
  // lo: blue in 1 and 2, red in 3 and 6, green in 4 and 5.
  const Floats lo = Select(first, b, Select(fourth | fifth, g, r));
  // n: green in 1 and 6, red in 2 and 5, blue in 3 and 4.
  const Floats secondOrFifth = AndNot(rg, first) | fifth;
  const Floats thirdOrFourth = AndNot(rb, gb) | fourth;
  const Floats n = Select(secondOrFifth, r, Select(thirdOrFourth, b, g));

  const Floats d = hi - lo;
  const Floats sum = hi + lo;
  Floats x = InDouble(n - lo, d, [](Doubles a, Doubles b) { return a * Splat(1.0 / 6.0) / b; });
  x = AndNot(Equal(d, Splat(0.0f)), x);

  // Case 1 keeps x; 3 and 5 add their third, 2, 4 and 6 subtract from it.
  const Floats third = Select(gb, Splat(OneThirdF), Select(fourth, Splat(1.0f), Splat(TwoThirdsF)));
  const Floats adds = AndNot(rb, gb) | fifth;
  Floats hue = Select(adds, x + third, third - x);
  hue = Select(redMax, x, hue);
  hue = AndNot(fourth & Equal(x, Splat(0.0f)), hue);
  return {hue, d, sum};
}

// Table position of the hue: NaN is entry 0 with a NaN fraction, anything
// else is held within 0..1536. Each table is read as one pair of neighbours,
// (pair, pair + 1): the entry itself and the next, held at the last entry.
// At the last entry, 1536, the pair is (1535, 1536) and its second is read
// for both, so that nothing past the table is read.
struct PositionFloat {
  Ints pair;
  Ints last;  // the lanes at entry 1536
  Floats frac;
};

TINTORA_LANE PositionFloat PositionOf(Floats hue) {
  const Floats p = hue * Splat(1536.0f);
  const Floats nan = IsNan(p);
  Floats held = Select(Less(p, Splat(0.0f)), Splat(0.0f), p);
  held = Select(Less(Splat(1536.0f), held), Splat(1536.0f), held);
  const Ints ix = AndNot(BitsOf(nan), TruncToInts(held));
  const Floats frac = Select(nan, p, held - ToFloats(ix));
  const Ints last = Equal(ix, Splat(HueTableSize - 1));
  return {ix + last, last, frac};
}

// An entry and the next as floats, as the scalar kernel reads them.
struct EntriesFloat {
  Floats t0, t1;
};

TINTORA_LANE EntriesFloat EntriesAt(const int32_t* table, const PositionFloat& pos) {
  const EntryPairs pair = LookupPairs(table, pos.pair);
  return {ToFloats(Select(pos.last, pair.next, pair.first)), ToFloats(pair.next)};
}

// The interpolation of the scalar kernel; with frac = 0 it gives the entry
// itself (t0 + (t1 - t0) * 0 is t0 for every integer-valued t0).
TINTORA_LANE Floats TableAt(const int32_t* table, const PositionFloat& pos) {
  const EntriesFloat e = EntriesAt(table, pos);
  return e.t0 + (e.t1 - e.t0) * pos.frac;
}

TINTORA_LANE Floats TargetHue(const EntriesFloat& e, const PositionFloat& pos) {
  Floats th = e.t0;
  Floats delta = e.t1 - th;
  const Floats forward = Greater(delta, Splat(18432.0f));
  const Floats backward = AndNot(forward, Less(delta, Splat(-18432.0f)));
  th = Select(forward, th + Splat(24576.0f), th);
  delta = Select(forward, delta + Splat(-24576.0f), delta);
  delta = Select(backward, delta + Splat(24576.0f), delta);
  th = th + delta * pos.frac;
  th = Select(Less(th, Splat(0.0f)), th + Splat(24576.0f), th);
  th = Select(Greater(th, Splat(24576.0f)), th + Splat(-24576.0f), th);
  th = Select(NotEqual(pos.frac, Splat(0.0f)), th, e.t0);
  // th * (1 / 24576) in double precision rounded to single is th / 24576 in
  // single precision for every float th (tests/engine_simd checks them all).
  return th / Splat(24576.0f);
}

struct RgbFloat {
  Floats red, green, blue;
};

TINTORA_LANE RgbFloat ColorOfHue(const SixthStarts& starts, Floats t, Floats base, Floats c) {
  Floats m[5];
  for (int k = 0; k < 5; ++k) m[k] = GreaterEqual(t, Splat(starts.start[k]));
  const Floats top = base + c;

  Floats x = t;
  x = Select(m[0], Splat(OneThirdF) - t, x);
  x = Select(m[1], t - Splat(OneThirdF), x);
  x = Select(m[2], Splat(TwoThirdsF) - t, x);
  x = Select(m[3], t - Splat(TwoThirdsF), x);
  x = Select(m[4], Splat(1.0f) - t, x);
  const Floats ramp =
      InDouble(x * c, base, [](Doubles xc, Doubles b) { return xc * Splat(6.0) + b; });

  const auto [red, green, blue] = ChannelsBySixth(m, base, top, ramp);
  return {red, green, blue};
}

// factor * (spread / 256), taken in double precision and rounded to single.
// The product of two floats is exact in double precision, so rounding it
// once gives what a single-precision multiplication gives; spread / 256 is
// exact in single precision too unless |spread| is below 2^-118, where the
// quotient leaves the normal floats. Only then, in the rare block that has
// such a spread, is the product taken in double lanes.
TINTORA_LANE Floats Chroma(Floats factor, Floats spread) {
  const Floats tiny = Less(AndNot(Splat(-0.0f), spread), Splat(0x1p-118f));
  if (AnyLane(tiny & NotEqual(spread, Splat(0.0f)))) {
    return InDouble(factor, spread,
                    [](Doubles f, Doubles d) { return f * (d * Splat(1.0 / 256.0)); });
  }
  return factor * (spread * Splat(1.0f / 256.0f));
}

// What a run reads from the deep tables. A table of one value t needs no
// read: its interpolation t + (t - t) * frac is t + 0 * frac, t itself or NaN
// for a NaN fraction, bit for bit.
// A turned hue table (HueTableIsTurned) needs none either: its entries are
// worked out from the index exactly as the table holds them.
struct FloatTables {
  const AdjustState& state;
  bool constantSaturation, noLightness;  // the latter: every lightness entry 0
  bool turnedHue;
};

FloatTables TablesOf(const AdjustState& state) {
  return {state, TableIsConstant(state.saturationTableDeep),
          TableIsConstant(state.lightnessTableDeep) && state.lightnessTableDeep[0] == 0,
          HueTableIsTurned(state.hueTableDeep)};
}

// The hue entries at a position, as EntriesAt reads them: entry ix (the
// pair's second at the last entry) and the next.
TINTORA_LANE EntriesFloat HueEntriesAt(const FloatTables& tables, const PositionFloat& pos) {
  if (!tables.turnedHue) return EntriesAt(tables.state.hueTableDeep, pos);
  const Ints start = Splat(tables.state.hueTableDeep[0]);
  // 16 i + start stays below two turns for every i of the table.
  const auto entry = [&](Ints i) {
    const Ints turned = ShiftLeft<4>(i) + start;
    return turned - (Greater(turned, Splat(HueStepsDeep - 1)) & Splat(HueStepsDeep));
  };
  const Ints ix = pos.pair - pos.last;  // the last entry's lanes read their pair's second
  return {ToFloats(entry(ix)), ToFloats(entry(pos.pair + Splat(1)))};
}

TINTORA_LANE Floats SaturationAt(const FloatTables& tables, const PositionFloat& pos) {
  if (!tables.constantSaturation) return TableAt(tables.state.saturationTableDeep, pos);
  const auto factor = static_cast<float>(tables.state.saturationTableDeep[0]);
  return Splat(factor) + Splat(0.0f) * pos.frac;
}

// The range lightness applied to spread and sum. Without any, it changes
// nothing: a lightness of 0 is not applied, and where the fraction is NaN
// (which would make it NaN) the hue, the factor and so every channel of the
// pixel are NaN already, with the payload the lightness would have passed on.
TINTORA_LANE void ApplyRangeLightness(const FloatTables& tables, const PositionFloat& pos,
                                      HslFloat& hsl) {
  if (tables.noLightness) return;
  // A multiplication by 2^-13 rounds the same in single precision as in
  // double precision rounded to single.
  const Floats lightness = TableAt(tables.state.lightnessTableDeep, pos) * Splat(1.0f / 8192.0f);
  const Floats a = lightness * hsl.spread;
  const Floats apply = NotEqual(lightness, Splat(0.0f));
  hsl.sum = Select(apply, a + hsl.sum, hsl.sum);
  const Floats spread = Select(Less(a, Splat(0.0f)), hsl.spread + a, hsl.spread - a);
  hsl.spread = Select(apply, spread, hsl.spread);
}

// Two blocks go through the kernel side by side, step by step. Each block is
// one long chain of dependent steps (the double division, the table reads
// that wait on the hue, the reconstruction that waits on them); more of the
// other block's independent work within the processor's reach fills the wait.
constexpr int BlocksAtOnce = 2;

TINTORA_LANE void AdjustBlocksFloat(const FloatTables& tables, const LightnessStep& step,
                                    const SixthStarts& starts, const PixelFloat* in,
                                    PixelFloat* out) {
  constexpr int N = BlocksAtOnce;
  FloatChannels p[N];
  HslFloat hsl[N];
  PositionFloat pos[N];
  ForEachBlock<N>([&](int k) { p[k] = LoadChannels(in + k * LaneCount); });
  ForEachBlock<N>([&](int k) {
    hsl[k] = HueOf(Apply(step, p[k].red), Apply(step, p[k].green), Apply(step, p[k].blue));
  });
  ForEachBlock<N>([&](int k) { pos[k] = PositionOf(hsl[k].hue); });
  ForEachBlock<N>([&](int k) { ApplyRangeLightness(tables, pos[k], hsl[k]); });

  Floats c[N], base[N], hue[N];
  ForEachBlock<N>([&](int k) {
    c[k] = Chroma(SaturationAt(tables, pos[k]), hsl[k].spread);
    base[k] = (hsl[k].sum - c[k]) * Splat(0.5f);
  });
  ForEachBlock<N>([&](int k) { hue[k] = TargetHue(HueEntriesAt(tables, pos[k]), pos[k]); });
  ForEachBlock<N>([&](int k) {
    const RgbFloat rgb = ColorOfHue(starts, hue[k], base[k], c[k]);
    StoreChannels(out + k * LaneCount, {p[k].alpha, rgb.red, rgb.green, rgb.blue});
  });
}

int32_t AdjustRunFloat(void* context, PixelFloat* in, PixelFloat* out) {
  const auto& run = *static_cast<const KernelContext*>(context);
  const AdjustState& state = *run.state;
  const LightnessStep step =
      MakeLightnessStep(static_cast<float>(ClampPercent(state.master.lightness)) * 0.01f);
  const SixthStarts starts = FloatSixthStarts();
  const FloatTables tables = TablesOf(state);
  RunInBlocks<BlocksAtOnce * LaneCount>(
      in, out, run.count, [&](const PixelFloat* blockIn, PixelFloat* blockOut) {
        AdjustBlocksFloat(tables, step, starts, blockIn, blockOut);
      });
  return 0;
}

int32_t ColorizeRunFloat(void* context, PixelFloat* in, PixelFloat* out) {
  const auto& run = *static_cast<const KernelContext*>(context);
  const ColorizeAmounts amounts = SanitizedColorizeAmounts(*run.state);
  const LightnessStep step = MakeLightnessStep(static_cast<float>(amounts.lightness) * 0.01f);
  const Floats saturation = Splat(static_cast<float>(amounts.saturation / 50.0));
  const float hue = static_cast<float>(amounts.hue) / 360.0f;
  const float greenHue = NextThird(hue);
  const Floats red = Splat(HueIntensity(hue));
  const Floats green = Splat(HueIntensity(greenHue));
  const Floats blue = Splat(HueIntensity(NextThird(greenHue)));

  RunInBlocks<LaneCount>(in, out, run.count, [&](const PixelFloat* blockIn, PixelFloat* blockOut) {
    const FloatChannels p = LoadChannels(blockIn);
    // max and min as the scalar kernel takes them: a later channel replaces
    // the running one only when it compares greater (or less).
    const Floats mx = Max(p.blue, Max(p.green, p.red));
    const Floats mn = Min(p.blue, Min(p.green, p.red));
    const Floats l = Apply(step, (mx + mn) * Splat(0.5f));
    const Floats flipped = InDouble(l, [](Doubles x) { return Splat(1.0) - x; });
    const Floats m = Select(Greater(l, Splat(0.5f)), flipped, l);
    const Floats c = m * saturation;
    const Floats lightness = Select(Equal(c, Splat(1.0f)), Splat(0.5f), l);
    const Floats base = lightness - c * Splat(0.5f);
    StoreChannels(blockOut, {p.alpha, red * c + base, green * c + base, blue * c + base});
  });
  return 0;
}

}  // namespace
