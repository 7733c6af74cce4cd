// Running one kernel on every instruction set this processor has and
// comparing the results with the scalar kernel's, bit for bit.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/adjust_state.h"
#include "engine/cpu_dispatch.h"

template <typename Pixel>
using PublicKernel = int32_t (*)(void*, int32_t, int32_t, Pixel*, Pixel*);

// Puts the best instruction set back whatever a test forced.
class KernelIsaRestored : public ::testing::Test {
 protected:
  void TearDown() override { SetKernelIsa(BestKernelIsa()); }
};

// A suite run once for each vector instruction set (GetParam()); on a
// processor without it, or a build without vector kernels, each test says so
// and is skipped rather than passing without having run.
class VectorIsaTest : public ::testing::TestWithParam<KernelIsa> {
 protected:
  void SetUp() override {
    const KernelIsa isa = GetParam();
    if (KernelIsaSupported(isa)) return;
    if (&KernelsOf(isa) == &KernelsOf(KernelIsa::Scalar)) {
      GTEST_SKIP() << "the " << KernelIsaName(isa)
                   << " kernels are not built (TINTORA_SIMD off, or not x86-64)";
    }
    GTEST_SKIP() << "this processor cannot run the " << KernelIsaName(isa) << " kernels";
  }
  void TearDown() override { SetKernelIsa(BestKernelIsa()); }
};

#define INSTANTIATE_FOR_VECTOR_ISAS(Suite)                                                   \
  INSTANTIATE_TEST_SUITE_P(Isa, Suite, ::testing::Values(KernelIsa::Sse41, KernelIsa::Avx2), \
                           [](const ::testing::TestParamInfo<KernelIsa>& info) {             \
                             return std::string(KernelIsaName(info.param));                  \
                           })

template <typename Pixel>
std::vector<Pixel> RunOn(KernelIsa isa, PublicKernel<Pixel> kernel, const AdjustState& state,
                         const std::vector<Pixel>& in) {
  EXPECT_TRUE(SetKernelIsa(isa));
  std::vector<Pixel> out(in.size());
  std::vector<Pixel> input = in;
  KernelContext context{&state, static_cast<uint32_t>(in.size())};
  EXPECT_EQ(kernel(&context, 0, 0, input.data(), out.data()), 0);
  return out;
}

// The bytes of a pixel in hex, so that NaN payloads and signed zeros show.
template <typename Pixel>
std::string Bytes(const Pixel& p) {
  std::string text;
  const auto* bytes = reinterpret_cast<const unsigned char*>(&p);
  for (size_t i = 0; i < sizeof(Pixel); ++i) {
    static const char digits[] = "0123456789abcdef";
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}

// How NaN results compare. When two NaN operands meet in one operation the
// processor passes on the payload of the first, and a compiler may swap the
// operands of an addition or multiplication; which payload survives a pixel
// with several different NaNs is therefore not fixed by the source. Such
// results are compared by NaN-ness, everything else bit for bit.
enum class NanMatch { Bits, NaNness };

inline bool SameChannel(float a, float b, NanMatch nan) {
  if (nan == NanMatch::NaNness && std::isnan(a)) return std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

template <typename Pixel>
bool SamePixel(const Pixel& a, const Pixel& b, NanMatch nan) {
  if constexpr (std::is_same_v<Pixel, PixelFloat>) {
    return std::memcmp(&a.alpha, &b.alpha, sizeof a.alpha) == 0 && SameChannel(a.red, b.red, nan) &&
           SameChannel(a.green, b.green, nan) && SameChannel(a.blue, b.blue, nan);
  } else {
    return std::memcmp(&a, &b, sizeof(Pixel)) == 0;
  }
}

// Index of the first pixel that differs, or -1.
template <typename Pixel>
int64_t FirstDifference(const std::vector<Pixel>& a, const std::vector<Pixel>& b, NanMatch nan) {
  for (size_t i = 0; i < a.size(); ++i) {
    if (!SamePixel(a[i], b[i], nan)) return static_cast<int64_t>(i);
  }
  return -1;
}

template <typename Pixel>
void ExpectMatchesScalar(KernelIsa isa, PublicKernel<Pixel> kernel, const AdjustState& state,
                         const std::vector<Pixel>& in, const char* what,
                         NanMatch nan = NanMatch::Bits) {
  const std::vector<Pixel> reference = RunOn(KernelIsa::Scalar, kernel, state, in);
  const std::vector<Pixel> out = RunOn(isa, kernel, state, in);
  const int64_t at = FirstDifference(reference, out, nan);
  if (at >= 0) {
    const Pixel& p = in[at];
    ADD_FAILURE() << what << " on " << KernelIsaName(isa) << ": pixel " << at << " (" << +p.alpha
                  << ", " << +p.red << ", " << +p.green << ", " << +p.blue << ") gives ("
                  << +out[at].red << ", " << +out[at].green << ", " << +out[at].blue
                  << "), scalar (" << +reference[at].red << ", " << +reference[at].green << ", "
                  << +reference[at].blue << "); bytes in " << Bytes(p) << " out " << Bytes(out[at])
                  << " scalar " << Bytes(reference[at]);
  }
}

// Amounts in and out of the controls' domain; endpoints in order around the
// circle, some spans wrapping past 0.
inline void RandomSettings(std::mt19937& rng, AdjustState& s) {
  std::uniform_int_distribution<int> hue(-400, 400), amount(-160, 160), degree(0, 359), step(0, 90);
  s.master = HslAmounts{hue(rng), amount(rng), amount(rng)};
  for (ColorRange& r : s.ranges) {
    const int start = degree(rng);
    const int a = step(rng) + 1, b = step(rng), c = step(rng) + 1;
    r = ColorRange{
        start,       (start + a) % 360, (start + a + b) % 360, (start + a + b + c) % 360, hue(rng),
        amount(rng), amount(rng)};
  }
  s.colorizeHue = hue(rng);
  s.colorizeSaturation = amount(rng);
  s.colorizeLightness = amount(rng);
}
