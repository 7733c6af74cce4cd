/*
 * Makes worlds for callers that hold only a record pointer, and keeps the owning objects in a
 * mutex-guarded map under that pointer. Creation enters a world in the map before its pointer is
 * handed out; disposal succeeds only for a pointer still in the map and takes it out. The format
 * query bypasses the map and reads the record directly.
 */
#include "runtime/core/world_suite.h"

#include <memory>
#include <mutex>
#include <unordered_map>

#include "runtime/core/world.h"

namespace tintora::host {
namespace {

// Worlds handed out by newWorld, keyed by their record, so that dispose can
// tell them from worlds it never made and from ones already freed.
struct SuiteWorlds {
  std::mutex mutex;
  std::unordered_map<const EffectWorld*, std::unique_ptr<OwnedWorld>> worlds;
};

SuiteWorlds& Registry() {
  static SuiteWorlds registry;
  return registry;
}

}  // namespace

int32_t WorldSuiteNewWorld(EffectRef, int32_t width, int32_t height, uint32_t pixelFormat,
                           EffectWorld** out) {
  if (out == nullptr) return ErrNullArgument;
  *out = nullptr;
  auto owned = std::unique_ptr<OwnedWorld>(new (std::nothrow) OwnedWorld);
  if (!owned) return ErrOutOfMemory;
  const int32_t error = OwnedWorld::Make(width, height, pixelFormat, *owned);
  if (error != ErrNone) return error;
  // The record lives inside the heap-allocated OwnedWorld, so its address holds when ownership
  // moves into the map.
  EffectWorld* record = owned->record();
  try {
    SuiteWorlds& registry = Registry();
    std::lock_guard lock(registry.mutex);
    registry.worlds.emplace(record, std::move(owned));
  } catch (const std::bad_alloc&) {
    // If the insert fails, the unique_ptr holding the world frees it, and *out stays null.
    return ErrOutOfMemory;
  }
  *out = record;
  return ErrNone;
}

int32_t WorldSuiteDisposeWorld(EffectRef, EffectWorld* world) {
  if (world == nullptr) return ErrNullArgument;
  // Declared outside the locked block so that the pixels are freed after the mutex is released.
  std::unique_ptr<OwnedWorld> owned;
  {
    SuiteWorlds& registry = Registry();
    std::lock_guard lock(registry.mutex);
    auto found = registry.worlds.find(world);
    if (found == registry.worlds.end()) return ErrParameter;
    owned = std::move(found->second);
    registry.worlds.erase(found);
  }
  return ErrNone;
}

int32_t WorldSuiteGetPixelFormat(const EffectWorld* world, uint32_t* format) {
  if (world == nullptr || format == nullptr) return ErrNullArgument;
  *format = world->pixelFormat;
  return ErrNone;
}

const WorldSuite2* GetWorldSuite2() {
  static const WorldSuite2 suite{WorldSuiteNewWorld, WorldSuiteDisposeWorld,
                                 WorldSuiteGetPixelFormat};
  return &suite;
}

}  // namespace tintora::host
