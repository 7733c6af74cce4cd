/*
 * Keeps a per-thread pointer to the stages in force, which a scope object sets and restores, and
 * hands it out only for an iteration whose two pixel pointers both match.
 */
#include "runtime/core/row_stages.h"

#include <cstddef>

namespace tintora::host {
namespace {

thread_local const RowStages* currentStages = nullptr;

}  // namespace

// Only the address is kept, so `stages` must outlive this scope.
ScopedRowStages::ScopedRowStages(const RowStages& stages) : previous_(currentStages) {
  currentStages = &stages;
}

ScopedRowStages::~ScopedRowStages() {
  currentStages = previous_;
}

EffectWorld WorldRows(const EffectWorld& world, int32_t top, int32_t bottom) {
  EffectWorld rows = world;
  // The record shares the world's pixels, and its extent starts again at row 0.
  rows.data = static_cast<uint8_t*>(world.data) + ptrdiff_t(top) * world.rowBytes;
  rows.height = bottom - top;
  rows.extent = EffectRect{0, 0, world.width, rows.height};
  return rows;
}

const RowStages* RowStagesFor(const EffectWorld& source, const EffectWorld& destination) {
  const RowStages* stages = currentStages;
  if (stages == nullptr || stages->sourceData != source.data ||
      stages->destinationData != destination.data) {
    return nullptr;
  }
  return stages;
}

}  // namespace tintora::host
