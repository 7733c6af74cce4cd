// Pixel worlds owned by the host: one aligned block of rows in one of the
// three pixel layouts, described by an EffectWorld record that the plug-in
// and the iteration services read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/effect_interface.h"

namespace tintora::host {

// Rows start on this boundary so that row-wise vector code can use aligned
// loads.
constexpr int32_t WorldRowAlignment = 64;

// Worlds whose pixel block would exceed this are refused before allocating.
constexpr uint64_t MaxWorldBytes = uint64_t{1} << 34;

// Bytes of one pixel of a format code; 0 for codes that are not pixel formats.
int32_t PixelBytesOf(uint32_t pixelFormat);
// Bits per channel of a format code (8, 16, 32); 0 for unknown codes.
int32_t BitsPerChannelOf(uint32_t pixelFormat);
// The format code the host uses for worlds of 8, 16 and 32 bits per channel;
// 0 for other depths.
uint32_t PixelFormatForBits(int32_t bitsPerChannel);

// Bytes from one row to the next for a world of that width and format, or -1
// when the width is negative, the format unknown or the row would not fit the
// 32-bit rowBytes field.
int64_t AlignedRowBytes(int32_t width, uint32_t pixelFormat);

// A move-only world whose pixels are zero when made. record() stays valid
// (and at the same address) until the world is moved from or destroyed.
class OwnedWorld {
 public:
  OwnedWorld() = default;
  ~OwnedWorld();
  OwnedWorld(OwnedWorld&& other) noexcept;
  OwnedWorld& operator=(OwnedWorld&& other) noexcept;
  OwnedWorld(const OwnedWorld&) = delete;
  OwnedWorld& operator=(const OwnedWorld&) = delete;

  // ErrParameter for a negative size, an unknown format or a size beyond
  // MaxWorldBytes; ErrOutOfMemory when the block cannot be had. On failure
  // `world` is left as it was.
  static int32_t Make(int32_t width, int32_t height, uint32_t pixelFormat, OwnedWorld& world);

  bool empty() const { return record_.data == nullptr; }
  EffectWorld* record() { return &record_; }
  const EffectWorld* record() const { return &record_; }

  // Row y as bytes; y must be inside the world.
  uint8_t* RowBytes(int32_t y) {
    return static_cast<uint8_t*>(record_.data) + static_cast<ptrdiff_t>(y) * record_.rowBytes;
  }
  template <class Pixel>
  Pixel* Row(int32_t y) {
    return reinterpret_cast<Pixel*>(RowBytes(y));
  }

 private:
  void Free();
  EffectWorld record_{};
};

}  // namespace tintora::host
