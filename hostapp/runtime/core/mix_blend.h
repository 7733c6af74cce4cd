// The mix: how much of the effect's result a host keeps, blended with the
// source as a compositing host's mix blends a node's output with its input.
// It belongs to the host, not to the effect: the plug-in renders as always,
// and the host then moves each colour channel of the result back towards the
// source. Alpha stays as the effect left it.
//
// The blend works in the world's own samples, in whatever association the
// effect was given its input (a premultiplied file is blended straight,
// between the division by alpha and the multiplication after it). Each
// channel is source + (result - source) * mix, computed in double; 8 and
// 16-bit values are rounded to nearest (halves up), floats rounded once to
// float. At 1 nothing is touched; at 0 the colour is the source's, exactly.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/effect_interface.h"

namespace tintora::host {

// The effect's result alone.
inline constexpr double FullMix = 1.0;

// Within 0..1; false for NaN.
constexpr bool IsMix(double mix) {
  return mix >= 0.0 && mix <= 1.0;
}

// The words an error shows for a mix outside 0..1 or not a number.
inline constexpr const char* MixExpected = "expected a number from 0 to 1";

// A mix written as a decimal number ("0.5", "1", "2.5e-1"); false for
// anything else, including NaN, infinities and values outside 0..1.
bool ParseMix(std::string_view text, double* mix);

// The colour of `rendered` blended with that of `source` by `mix`, over the
// pixels the two worlds share. Nothing is done at a mix of 1 (or for a value
// outside 0..1); worlds of different depths are refused with ErrParameter,
// and 0 is returned otherwise.
int32_t BlendWithSource(const EffectWorld& source, EffectWorld& rendered, double mix);

}  // namespace tintora::host
