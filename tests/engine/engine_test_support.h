// Building states and running kernels over small runs of pixels in tests.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/adjust_state.h"
#include "engine/kernels.h"
#include "engine/sequence_data.h"

// A state as sequence setup leaves it: defaults, every table set built.
inline std::unique_ptr<AdjustState> MakeSetUpState() {
  auto state = std::make_unique<AdjustState>();
  SetUpAdjustState(*state);
  return state;
}

// The run length is not a parameter: it travels in the KernelContext behind the void pointer. The
// last two parameters are input and output.
template <typename Pixel>
using Kernel = int32_t (*)(void*, int32_t, int32_t, Pixel*, Pixel*);

// Takes the pixels by value, so the caller's run stays as it was, and returns an output of equal
// length that starts zeroed. The kernel's return value is dropped; tests that care about it call
// the kernel directly.
template <typename Pixel>
std::vector<Pixel> RunKernel(Kernel<Pixel> kernel, const AdjustState& state,
                             std::vector<Pixel> pixels) {
  std::vector<Pixel> out(pixels.size());
  KernelContext context{&state, static_cast<uint32_t>(pixels.size())};
  kernel(&context, 0, 0, pixels.data(), out.data());
  return out;
}

// Pixels are initialised alpha first, then red, green and blue. The casts wrap instead of
// clamping, so a channel of 256 would arrive as 0.
inline Pixel8 RunOne8(Kernel<Pixel8> kernel, const AdjustState& state, int r, int g, int b,
                      int alpha = 0) {
  Pixel8 in{uint8_t(alpha), uint8_t(r), uint8_t(g), uint8_t(b)};
  return RunKernel(kernel, state, std::vector<Pixel8>{in})[0];
}

inline Pixel16 RunOne16(Kernel<Pixel16> kernel, const AdjustState& state, int r, int g, int b,
                        int alpha = 0) {
  Pixel16 in{uint16_t(alpha), uint16_t(r), uint16_t(g), uint16_t(b)};
  return RunKernel(kernel, state, std::vector<Pixel16>{in})[0];
}

// Floats are passed on unconverted, so NaN, infinity and values outside 0 to 1 reach the kernel.
inline PixelFloat RunOneFloat(Kernel<PixelFloat> kernel, const AdjustState& state, float r, float g,
                              float b, float alpha = 0.0f) {
  return RunKernel(kernel, state, std::vector<PixelFloat>{PixelFloat{alpha, r, g, b}})[0];
}

inline std::array<int, 3> Rgb(const Pixel8& p) {
  return {p.red, p.green, p.blue};
}
inline std::array<int, 3> Rgb(const Pixel16& p) {
  return {p.red, p.green, p.blue};
}
inline std::array<float, 3> Rgb(const PixelFloat& p) {
  return {p.red, p.green, p.blue};
}
