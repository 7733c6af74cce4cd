// The host's pixel iteration: a kernel called once for every point of an area
// of a source and a destination world, the rows shared out over a persistent
// thread pool. Each point is visited exactly once, so the result does not
// depend on the number of threads.
#pragma once

#include <atomic>
#include <cstdint>

#include "host/service_suites.h"
#include "runtime/core/thread_pool.h"

namespace tintora::host {

// Called on the thread that started the iteration, with values running from
// progressBase to progressFinal; at most about a hundred times per call.
using ProgressFn = void (*)(void* user, int32_t current, int32_t final);

class RowIterator {
 public:
  // `threadCount` as for ThreadPool: 1 runs on the caller, 0 uses every core.
  explicit RowIterator(int threadCount = 0);

  int threadCount() const { return pool_.threadCount(); }

  // Takes effect for iterations that start afterwards.
  void SetProgress(ProgressFn progress, void* user);

  // ErrNullArgument for a null world, area, kernel or pixel block;
  // ErrParameter for a world of another depth, rows shorter than the width,
  // or an area not inside both worlds. Otherwise the first non-zero kernel
  // result, which stops the remaining work, or 0.
  int32_t Iterate8(int32_t progressBase, int32_t progressFinal, const EffectWorld* source,
                   const EffectRect* area, void* refcon, IterateKernel8 kernel,
                   EffectWorld* destination);
  int32_t Iterate16(int32_t progressBase, int32_t progressFinal, const EffectWorld* source,
                    const EffectRect* area, void* refcon, IterateKernel16 kernel,
                    EffectWorld* destination);
  int32_t IterateFloat(int32_t progressBase, int32_t progressFinal, const EffectWorld* source,
                       const EffectRect* area, void* refcon, IterateKernelFloat kernel,
                       EffectWorld* destination);

 private:
  template <class Pixel>
  int32_t Iterate(int32_t progressBase, int32_t progressFinal, const EffectWorld* source,
                  const EffectRect* area, void* refcon,
                  int32_t (*kernel)(void*, int32_t, int32_t, Pixel*, Pixel*),
                  EffectWorld* destination);

  ThreadPool pool_;
  std::atomic<ProgressFn> progress_{nullptr};
  std::atomic<void*> progressUser_{nullptr};
};

// The iterator the C services below use for a call; the host installs a
// lookup to pick one per effect instance. A null lookup, or a lookup that
// answers null, selects the process-wide DefaultRowIterator().
void SetRowIteratorLookup(RowIterator* (*lookup)(HostInput* in));
RowIterator& DefaultRowIterator();

// The services as the plug-in calls them: HostUtilCallbacks::iterate8,
// ::iterate16 and entry 0 of the float iteration suite.
int32_t HostIterate8(HostInput* in, int32_t progressBase, int32_t progressFinal,
                     EffectWorld* source, const EffectRect* area, void* refcon,
                     IterateKernel8 kernel, EffectWorld* destination);
int32_t HostIterate16(HostInput* in, int32_t progressBase, int32_t progressFinal,
                      EffectWorld* source, const EffectRect* area, void* refcon,
                      IterateKernel16 kernel, EffectWorld* destination);
int32_t HostIterateFloat(HostInput* in, int32_t progressBase, int32_t progressFinal,
                         EffectWorld* source, const EffectRect* area, void* refcon,
                         IterateKernelFloat kernel, EffectWorld* destination);

// "Tevra iterateFloat Suite" version 2.
const IterateFloatSuite2* GetIterateFloatSuite2();

}  // namespace tintora::host
