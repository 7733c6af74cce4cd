// One conversion between two colour spaces of a config, as the library's
// CPU processor at float precision: applied in place to the red, green and
// blue of float pixels however they are laid out. Alpha never passes through
// it. Safe to use from several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "host/effect_interface.h"

namespace tintora::host {

class ColourProcessor {
 public:
  struct Impl;
  explicit ColourProcessor(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}

  // True when it changes nothing (the same space, or data on either side).
  bool IsNoOp() const;

  // `pixels` pixels whose red, green and blue floats start at `red`, one
  // channel after another, the next pixel `pixelStride` bytes on: 12 for RGB,
  // 16 for RGBA rows, 16 with `red` at the second float for a host world.
  void ApplyRgb(float* red, int64_t pixels, ptrdiff_t pixelStride) const;

  // Every pixel of a float world (alpha, red, green, blue), rows shared out
  // over the cores.
  void ApplyToWorld(EffectWorld& world) const;

 private:
  std::shared_ptr<const Impl> impl_;
};

}  // namespace tintora::host
