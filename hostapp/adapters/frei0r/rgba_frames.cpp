#include "rgba_frames.h"

#include <cstddef>

#include "runtime/core/image_io_samples.h"
#include "runtime/core/row_bands.h"

namespace tintora::frei0r {

namespace {

// Rows are converted in bands on every core, as the program converts a file's.
constexpr int64_t RowsPerBand = 32;

struct Rgba {
  uint8_t red, green, blue, alpha;
};
static_assert(sizeof(Rgba) == sizeof(uint32_t));

const Pixel8* WorldRow(const EffectWorld& world, int64_t y) {
  return reinterpret_cast<const Pixel8*>(static_cast<const uint8_t*>(world.data) +
                                         ptrdiff_t(y) * world.rowBytes);
}

}  // namespace

void FrameToWorld(const uint32_t* frame, host::OwnedWorld& world) {
  EffectWorld& held = *world.record();
  host::ForEachRowBand(held.height, RowsPerBand, [&](int64_t begin, int64_t end) {
    for (int64_t y = begin; y < end; ++y) {
      const auto* in = reinterpret_cast<const Rgba*>(frame + ptrdiff_t(y) * held.width);
      Pixel8* row = world.Row<Pixel8>(int32_t(y));
      for (int32_t x = 0; x < held.width; ++x) {
        row[x].alpha = host::Host8FromFile8(in[x].alpha);
        row[x].red = host::Host8FromFile8(in[x].red);
        row[x].green = host::Host8FromFile8(in[x].green);
        row[x].blue = host::Host8FromFile8(in[x].blue);
      }
    }
  });
}

void WorldToFrame(const host::OwnedWorld& world, uint32_t* frame) {
  const EffectWorld& held = *world.record();
  host::ForEachRowBand(held.height, RowsPerBand, [&](int64_t begin, int64_t end) {
    for (int64_t y = begin; y < end; ++y) {
      auto* out = reinterpret_cast<Rgba*>(frame + ptrdiff_t(y) * held.width);
      const Pixel8* row = WorldRow(held, y);
      for (int32_t x = 0; x < held.width; ++x) {
        out[x] = {host::File8FromHost8(row[x].red), host::File8FromHost8(row[x].green),
                  host::File8FromHost8(row[x].blue), host::File8FromHost8(row[x].alpha)};
      }
    }
  });
}

}  // namespace tintora::frei0r
