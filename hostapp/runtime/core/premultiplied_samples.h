// Premultiplied colour between a file's (or an array's) values and a host
// world's: divided by alpha on the way in, multiplied by it on the way out,
// both in float whatever the depth, with the conversions of
// image_io_samples.h on either side. Where alpha is 0 there is nothing to
// divide: the colour goes in as it is, and the values stored stay as they
// were. Alpha itself converts as straight files convert it.
#pragma once

#include <cstdint>
#include <type_traits>

#include "runtime/core/image_io_samples.h"

namespace tintora::host {

// A file's value as a float, 1.0 full intensity, and back.
inline float UnitFromFile(uint8_t v) {
  return HostFloatFromFile8(v);
}
inline float UnitFromFile(uint16_t v) {
  return HostFloatFromFile16(v);
}
inline float UnitFromFile(float x) {
  return HostFloatFromFileFloat(x);
}
template <class Value>
Value FileFromUnit(float x) {
  if constexpr (std::is_same_v<Value, uint8_t>) return File8FromHostFloat(x);
  if constexpr (std::is_same_v<Value, uint16_t>) return File16FromHostFloat(x);
  if constexpr (std::is_same_v<Value, float>) return FileFloatFromHostFloat(x);
}

// A host world's value as a float, and back.
inline float UnitFromHost(uint8_t h) {
  return FileFloatFromHost8(h);
}
inline float UnitFromHost(uint16_t h) {
  return FileFloatFromHost16(h);
}
inline float UnitFromHost(float x) {
  return FileFloatFromHostFloat(x);
}
template <class Channel>
Channel HostFromUnit(float x) {
  if constexpr (std::is_same_v<Channel, uint8_t>) return Host8FromFileFloat(x);
  if constexpr (std::is_same_v<Channel, uint16_t>) return Host16FromFileFloat(x);
  if constexpr (std::is_same_v<Channel, float>) return HostFloatFromFileFloat(x);
}

// The straight colour of stored values red, green, blue, alpha into a world
// pixel's colour.
template <class Value, class Pixel>
void StraightFromPremultiplied(const Value* stored, Pixel& pixel) {
  using Channel = decltype(pixel.red);
  const float alpha = UnitFromFile(stored[3]);
  float colour[3];
  for (int c = 0; c < 3; ++c) {
    colour[c] = UnitFromFile(stored[c]);
    if (alpha != 0.0f) colour[c] = colour[c] / alpha;
  }
  pixel.red = HostFromUnit<Channel>(colour[0]);
  pixel.green = HostFromUnit<Channel>(colour[1]);
  pixel.blue = HostFromUnit<Channel>(colour[2]);
}

// A world pixel's colour multiplied by its alpha into stored red, green,
// blue, which keep what they hold where alpha is 0.
template <class Pixel, class Value>
void PremultipliedFromStraight(const Pixel& pixel, Value* stored) {
  const float alpha = UnitFromHost(pixel.alpha);
  if (alpha == 0.0f) return;
  stored[0] = FileFromUnit<Value>(UnitFromHost(pixel.red) * alpha);
  stored[1] = FileFromUnit<Value>(UnitFromHost(pixel.green) * alpha);
  stored[2] = FileFromUnit<Value>(UnitFromHost(pixel.blue) * alpha);
}

}  // namespace tintora::host
