#include "runtime/colour/colour_processor.h"

#include <algorithm>

#include "runtime/colour/colour_ocio.h"
#include "runtime/core/row_bands.h"

namespace tintora::host {

namespace {

// Rows per band when a world is shared out: enough work per band to repay
// handing it over.
constexpr int64_t ConvertedPixelsPerBand = 1 << 15;

}  // namespace

bool ColourProcessor::IsNoOp() const {
  return impl_->noOp;
}

void ColourProcessor::ApplyRgb(float* red, int64_t pixels, ptrdiff_t pixelStride) const {
  if (impl_->noOp || pixels <= 0) return;
  // One row of `pixels` pixels, three channels each: the library leaves
  // whatever else the stride spans (alpha) untouched.
  OCIO::PackedImageDesc rows(red, pixels, 1, 3, OCIO::BIT_DEPTH_F32, sizeof(float), pixelStride,
                             pixelStride * pixels);
  impl_->cpu->apply(rows);
}

void ColourProcessor::ApplyToWorld(EffectWorld& world) const {
  if (impl_->noOp || world.width <= 0 || world.height <= 0) return;
  const int64_t rowsPerBand = std::max<int64_t>(1, ConvertedPixelsPerBand / world.width);
  ForEachRowBand(world.height, rowsPerBand, [this, &world](int64_t begin, int64_t end) {
    for (int64_t y = begin; y < end; ++y) {
      auto* row =
          reinterpret_cast<PixelFloat*>(static_cast<uint8_t*>(world.data) + y * world.rowBytes);
      ApplyRgb(&row->red, world.width, sizeof(PixelFloat));
    }
  });
}

}  // namespace tintora::host
