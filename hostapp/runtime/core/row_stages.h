// Work a host does on a render's rows in the same pass as the kernel: each
// chunk of rows the iteration hands a thread is prepared just before the
// kernel reads it and taken away just after the kernel wrote it, on that
// thread, while the rows are still in its cache. A host whose images are not
// in the worlds' layout converts them this way instead of in passes of their
// own over the whole band.
#pragma once

#include <cstdint>

#include "host/effect_interface.h"

namespace tintora::host {

struct RowStages {
  // The iteration's worlds the stages belong to, by their pixels: an
  // iteration over any other worlds runs without them.
  const void* sourceData = nullptr;
  const void* destinationData = nullptr;
  // Rows top..bottom of the worlds, called on the thread that renders them,
  // several at once for different rows; either may be null.
  void (*before)(void* context, int32_t top, int32_t bottom) = nullptr;
  void (*after)(void* context, int32_t top, int32_t bottom) = nullptr;
  void* context = nullptr;
};

// The stages of iterations started on this thread while it lives (the
// plug-in iterates on the thread the host sent the render command on).
class ScopedRowStages {
 public:
  explicit ScopedRowStages(const RowStages& stages);
  ~ScopedRowStages();
  ScopedRowStages(const ScopedRowStages&) = delete;
  ScopedRowStages& operator=(const ScopedRowStages&) = delete;

 private:
  const RowStages* previous_;
};

// The record of rows top..bottom of a world (within it), for the work of
// whole worlds done on a stage's rows.
EffectWorld WorldRows(const EffectWorld& world, int32_t top, int32_t bottom);

// The stages for an iteration of these worlds started on this thread, or
// null.
const RowStages* RowStagesFor(const EffectWorld& source, const EffectWorld& destination);

}  // namespace tintora::host
