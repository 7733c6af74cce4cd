#include "rgba_frames.h"

#include <bit>
#include <cstddef>

#include "runtime/core/image_io_samples.h"
#include "runtime/core/row_bands.h"

namespace tintora::frei0r {

namespace {

// Rows are converted in bands on every core, as the program converts a file's.
constexpr int64_t RowsPerBand = 32;

// An 8-bit file's samples are the world's as they are, so a pixel only moves
// its alpha byte: R, G, B, A in memory is a little-endian word that turns by
// one byte into the world's A, R, G, B. A whole word at a time lets the
// compiler work on many pixels at once.
static_assert(std::endian::native == std::endian::little);
static_assert(host::Host8FromFile8(200) == 200 && host::File8FromHost8(200) == 200);
static_assert(sizeof(Pixel8) == sizeof(uint32_t) && offsetof(Pixel8, alpha) == 0 &&
              offsetof(Pixel8, red) == 1 && offsetof(Pixel8, green) == 2 &&
              offsetof(Pixel8, blue) == 3);

uint32_t* WorldRow(const EffectWorld& world, int64_t y) {
  return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(world.data) +
                                     ptrdiff_t(y) * world.rowBytes);
}

// One row, in a loop of its own so that nothing the loop writes can change
// its bounds.
void ToWorldOrder(const uint32_t* __restrict in, uint32_t* __restrict out, int32_t count) {
  for (int32_t x = 0; x < count; ++x) out[x] = std::rotl(in[x], 8);
}
void ToFrameOrder(const uint32_t* __restrict in, uint32_t* __restrict out, int32_t count) {
  for (int32_t x = 0; x < count; ++x) out[x] = std::rotr(in[x], 8);
}

}  // namespace

void FrameToWorld(const uint32_t* frame, host::OwnedWorld& world) {
  const EffectWorld& held = *world.record();
  const int32_t width = held.width;
  host::ForEachRowBand(held.height, RowsPerBand, [&](int64_t begin, int64_t end) {
    for (int64_t y = begin; y < end; ++y) {
      ToWorldOrder(frame + ptrdiff_t(y) * width, WorldRow(held, y), width);
    }
  });
}

void WorldToFrame(const host::OwnedWorld& world, uint32_t* frame) {
  const EffectWorld& held = *world.record();
  const int32_t width = held.width;
  host::ForEachRowBand(held.height, RowsPerBand, [&](int64_t begin, int64_t end) {
    for (int64_t y = begin; y < end; ++y) {
      ToFrameOrder(WorldRow(held, y), frame + ptrdiff_t(y) * width, width);
    }
  });
}

}  // namespace tintora::frei0r
