// Exact conversions of one channel value between what an image file stores
// and what a host world holds. Host worlds hold 0..255 (8 bits), 0..32768
// (16 bits) or floats with 1.0 as full intensity; files hold 0..255, 0..65535
// or floats.
//
// Integer to integer: file 16 -> host 16 rounds up, as the host has always
// read deep files: h = (v*32768 + 32767) div 65535; the way back rounds to
// nearest, v = (h*65535 + 16384) div 32768. Every host value survives
// host -> file -> host unchanged; file -> host -> file cannot be the identity
// (65536 values onto 32769) and moves a value by at most 1. 8-bit files at 16
// bits: h = (v*32768 + 127) div 255, back v = (h*255 + 16384) div 32768, which
// brings every 8-bit value back. Between 8 and 16 bits of different kinds the
// value is rounded to nearest (v*255 + 32767) div 65535 from a 16-bit file,
// and widened exactly v*257 into one.
//
// Float to integer: NaN and values below 0 become 0, values above 1 full
// scale; in between x*scale rounded to nearest, halves up. Integer to float:
// v divided by the full scale (255, 65535 or 32768), rounded as a float
// division rounds. Float to float is unchanged, NaN and out-of-range values
// included. Host 16-bit values above 32768 cannot occur in host worlds; they
// are clamped to 32768 on the way out.
#pragma once

#include <algorithm>
#include <cstdint>

#include "host/effect_interface.h"

namespace tintora::host {

constexpr uint32_t Host16Max = 32768;

// x in 0..1 to 0..scale, rounded to nearest; NaN to 0. The product of a float
// and a scale below 2^17 is exact in double, so the rounding is exact too.
constexpr uint32_t UnitToScale(float x, uint32_t scale) {
  if (!(x > 0.0f)) return 0;
  if (x >= 1.0f) return scale;
  return static_cast<uint32_t>(static_cast<double>(x) * scale + 0.5);
}

// File values to host values.
constexpr uint8_t Host8FromFile8(uint8_t v) {
  return v;
}
constexpr uint8_t Host8FromFile16(uint16_t v) {
  return (uint32_t{v} * 255 + 32767) / 65535;
}
constexpr uint8_t Host8FromFileFloat(float x) {
  return UnitToScale(x, 255);
}
constexpr uint16_t Host16FromFile8(uint8_t v) {
  return (uint32_t{v} * 32768 + 127) / 255;
}
constexpr uint16_t Host16FromFile16(uint16_t v) {
  return (uint32_t{v} * 32768 + 32767) / 65535;
}
constexpr uint16_t Host16FromFileFloat(float x) {
  return UnitToScale(x, Host16Max);
}
constexpr float HostFloatFromFile8(uint8_t v) {
  return v / 255.0f;
}
constexpr float HostFloatFromFile16(uint16_t v) {
  return v / 65535.0f;
}
constexpr float HostFloatFromFileFloat(float x) {
  return x;
}

// Host values to file values.
constexpr uint8_t File8FromHost8(uint8_t v) {
  return v;
}
constexpr uint16_t File16FromHost8(uint8_t v) {
  return uint32_t{v} * 257;
}
constexpr float FileFloatFromHost8(uint8_t v) {
  return v / 255.0f;
}
constexpr uint8_t File8FromHost16(uint16_t h) {
  return (std::min<uint32_t>(h, Host16Max) * 255 + 16384) / 32768;
}
constexpr uint16_t File16FromHost16(uint16_t h) {
  return (std::min<uint32_t>(h, Host16Max) * 65535 + 16384) / 32768;
}
constexpr float FileFloatFromHost16(uint16_t h) {
  return std::min<uint32_t>(h, Host16Max) / 32768.0f;
}
constexpr uint8_t File8FromHostFloat(float x) {
  return UnitToScale(x, 255);
}
constexpr uint16_t File16FromHostFloat(float x) {
  return UnitToScale(x, 65535);
}
constexpr float FileFloatFromHostFloat(float x) {
  return x;
}

// The conversions above chosen by the types of a value and of where it goes,
// for code generic over both, and the value of full opacity in a host world.
inline void ToHost(uint8_t v, uint8_t& h) {
  h = Host8FromFile8(v);
}
inline void ToHost(uint16_t v, uint8_t& h) {
  h = Host8FromFile16(v);
}
inline void ToHost(float v, uint8_t& h) {
  h = Host8FromFileFloat(v);
}
inline void ToHost(uint8_t v, uint16_t& h) {
  h = Host16FromFile8(v);
}
inline void ToHost(uint16_t v, uint16_t& h) {
  h = Host16FromFile16(v);
}
inline void ToHost(float v, uint16_t& h) {
  h = Host16FromFileFloat(v);
}
inline void ToHost(uint8_t v, float& h) {
  h = HostFloatFromFile8(v);
}
inline void ToHost(uint16_t v, float& h) {
  h = HostFloatFromFile16(v);
}
inline void ToHost(float v, float& h) {
  h = HostFloatFromFileFloat(v);
}

inline void ToFile(uint8_t h, uint8_t& v) {
  v = File8FromHost8(h);
}
inline void ToFile(uint8_t h, uint16_t& v) {
  v = File16FromHost8(h);
}
inline void ToFile(uint8_t h, float& v) {
  v = FileFloatFromHost8(h);
}
inline void ToFile(uint16_t h, uint8_t& v) {
  v = File8FromHost16(h);
}
inline void ToFile(uint16_t h, uint16_t& v) {
  v = File16FromHost16(h);
}
inline void ToFile(uint16_t h, float& v) {
  v = FileFloatFromHost16(h);
}
inline void ToFile(float h, uint8_t& v) {
  v = File8FromHostFloat(h);
}
inline void ToFile(float h, uint16_t& v) {
  v = File16FromHostFloat(h);
}
inline void ToFile(float h, float& v) {
  v = FileFloatFromHostFloat(h);
}

constexpr uint8_t OpaqueOf(const Pixel8&) {
  return 255;
}
constexpr uint16_t OpaqueOf(const Pixel16&) {
  return Host16Max;
}
constexpr float OpaqueOf(const PixelFloat&) {
  return 1.0f;
}

// A sample type held at the same depth outside the host (a file, an array,
// a drawable) and in a world: the depth, the world's pixel, the conversions
// each way and full opacity in the world.
struct UInt8Samples {
  static constexpr int32_t Bits = 8;
  using Value = uint8_t;
  using Pixel = Pixel8;
  static constexpr auto ToHost = Host8FromFile8;
  static constexpr auto ToFile = File8FromHost8;
  static constexpr uint8_t Opaque = OpaqueOf(Pixel8{});
};
struct UInt16Samples {
  static constexpr int32_t Bits = 16;
  using Value = uint16_t;
  using Pixel = Pixel16;
  static constexpr auto ToHost = Host16FromFile16;
  static constexpr auto ToFile = File16FromHost16;
  static constexpr uint16_t Opaque = OpaqueOf(Pixel16{});
};
struct FloatSamples {
  static constexpr int32_t Bits = 32;
  using Value = float;
  using Pixel = PixelFloat;
  static constexpr auto ToHost = HostFloatFromFileFloat;
  static constexpr auto ToFile = FileFloatFromHostFloat;
  static constexpr float Opaque = OpaqueOf(PixelFloat{});
};

}  // namespace tintora::host
