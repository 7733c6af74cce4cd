// Holding the host's service suites, and asking a world for its pixel depth.
#pragma once

#include <cstdint>

#include "host/effect_interface.h"

// Acquires a suite through in->services. On failure (no service table, or a
// null suite) shows `message` (or "Not able to acquire Kelda Suite.") and
// returns 516. `message` may be null.
int32_t AcquireSuite(HostInput* in, HostOutput* out, const char* name, int32_t version,
                     const char* message, const void** suite);

// Releases a suite; without a service table shows `message` (or "Not able to
// release Kelda Suite.") and returns 516.
int32_t ReleaseSuite(HostInput* in, HostOutput* out, const char* name, int32_t version,
                     const char* message);

// Holds a suite for a scope: acquires at construction (throws the integer 13
// when that fails) and releases at destruction.
class ScopedSuite {
 public:
  ScopedSuite(HostInput* in, const char* name, int32_t version);
  ~ScopedSuite();
  ScopedSuite(const ScopedSuite&) = delete;
  ScopedSuite& operator=(const ScopedSuite&) = delete;

  template <typename Suite>
  const Suite* Get() const {
    return static_cast<const Suite*>(suite_);
  }

 private:
  const void* suite_ = nullptr;
  HostServices* services_;
  const char* name_;
  int32_t version_;
};

// Bits per channel (8, 16 or 32) of a world, through the world suite.
int32_t GetWorldDepth(HostInput* in, HostOutput* out, const EffectWorld* world, int32_t* depth);
