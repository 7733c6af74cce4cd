/*
 * Makes zero-filled, aligned pixel blocks and the records that describe them. The format helpers
 * size a row, Make checks and allocates the whole block, and a world's old block is released only
 * once the new one is in hand. A non-null data pointer is what marks ownership: moving resets the
 * source to an empty record, so each block is freed once.
 */
#include "runtime/core/world.h"

#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace tintora::host {

int32_t PixelBytesOf(uint32_t pixelFormat) {
  switch (pixelFormat) {
    case PixelFormatArgb8:
      return sizeof(Pixel8);
    case PixelFormatQd16:
    case PixelFormatCd16:
      return sizeof(Pixel16);
    case PixelFormatQd32:
    case PixelFormatCdFloat:
      return sizeof(PixelFloat);
    default:
      return 0;
  }
}

// A pixel has four channels, so bits per channel are bytes * 8 / 4: 4 bytes give 8, and the 0 of
// an unknown format stays 0.
int32_t BitsPerChannelOf(uint32_t pixelFormat) {
  return PixelBytesOf(pixelFormat) * 2;
}

uint32_t PixelFormatForBits(int32_t bitsPerChannel) {
  switch (bitsPerChannel) {
    case 8:
      return PixelFormatArgb8;
    case 16:
      return PixelFormatQd16;
    case 32:
      return PixelFormatQd32;
    default:
      return 0;
  }
}

int64_t AlignedRowBytes(int32_t width, uint32_t pixelFormat) {
  const int32_t pixelBytes = PixelBytesOf(pixelFormat);
  if (width < 0 || pixelBytes == 0) return -1;
  const int64_t packed = int64_t{width} * pixelBytes;
  // Rounds up to the next multiple of 64: 17 pixels of 4 bytes pack into 68 and take 128.
  const int64_t aligned = (packed + WorldRowAlignment - 1) / WorldRowAlignment * WorldRowAlignment;
  if (aligned > std::numeric_limits<int32_t>::max()) return -1;
  return aligned;
}

OwnedWorld::~OwnedWorld() {
  Free();
}

OwnedWorld::OwnedWorld(OwnedWorld&& other) noexcept
    : record_(std::exchange(other.record_, EffectWorld{})) {}

OwnedWorld& OwnedWorld::operator=(OwnedWorld&& other) noexcept {
  // Without this test a self-move would free the pixels it is meant to keep.
  if (this != &other) {
    Free();
    record_ = std::exchange(other.record_, EffectWorld{});
  }
  return *this;
}

int32_t OwnedWorld::Make(int32_t width, int32_t height, uint32_t pixelFormat, OwnedWorld& world) {
  const int64_t rowBytes = AlignedRowBytes(width, pixelFormat);
  if (rowBytes < 0 || height < 0) return ErrParameter;
  // Both factors are below 2^31, so the product cannot wrap before the limit is tested.
  const uint64_t bytes = static_cast<uint64_t>(rowBytes) * static_cast<uint64_t>(height);
  if (bytes > MaxWorldBytes) return ErrParameter;

  // Even an empty world gets a block, so that a made world always has data.
  const size_t blockBytes = bytes == 0 ? WorldRowAlignment : static_cast<size_t>(bytes);
  void* data = ::operator new (blockBytes, std::align_val_t{WorldRowAlignment}, std::nothrow);
  if (data == nullptr) return ErrOutOfMemory;
  std::memset(data, 0, blockBytes);

  world.Free();
  world.record_.width = width;
  world.record_.height = height;
  world.record_.extent = EffectRect{0, 0, width, height};
  world.record_.rowBytes = static_cast<int32_t>(rowBytes);
  world.record_.pixelFormat = pixelFormat;
  world.record_.data = data;
  world.record_.hostReserved = nullptr;
  return ErrNone;
}

void OwnedWorld::Free() {
  if (record_.data != nullptr) {
    ::operator delete (record_.data, std::align_val_t{WorldRowAlignment});
  }
  record_ = EffectWorld{};
}

}  // namespace tintora::host
