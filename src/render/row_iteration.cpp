/*
 * Forwards a kernel and its context to the host's iterator for the pixel depth. The 8-bit and
 * 16-bit versions call through the utility table in `in`, which must not be null, while the float
 * version holds a suite for the length of the call. A missing service gives ErrMissingSuite in all
 * three, and an iterator's own error is returned unchanged.
 */
#include "render/row_iteration.h"

#include <new>

#include "host/service_suites.h"
#include "plugin_base/host_suites.h"

int32_t IterateRows8(HostInput* in, int32_t progressBase, int32_t progressFinal,
                     EffectWorld* source, const EffectRect* area, void* context,
                     IterateKernel8 kernel, EffectWorld* destination) {
  if (in->utils == nullptr || in->utils->iterate8 == nullptr) return ErrMissingSuite;
  return in->utils->iterate8(in, progressBase, progressFinal, source, area, context, kernel,
                             destination);
}

int32_t IterateRows16(HostInput* in, int32_t progressBase, int32_t progressFinal,
                      EffectWorld* source, const EffectRect* area, void* context,
                      IterateKernel16 kernel, EffectWorld* destination) {
  if (in->utils == nullptr || in->utils->iterate16 == nullptr) return ErrMissingSuite;
  return in->utils->iterate16(in, progressBase, progressFinal, source, area, context, kernel,
                              destination);
}

int32_t IterateRowsFloat(HostInput* in, int32_t progressBase, int32_t progressFinal,
                         EffectWorld* source, const EffectRect* area, void* context,
                         IterateKernelFloat kernel, EffectWorld* destination) {
  try {
    // Declared inside the try block so that its destructor has released the suite before a handler
    // returns; a failed acquisition throws ErrMissingSuite into the same handler.
    ScopedSuite suite(in, TEVRA_ITERATE_FLOAT_SUITE, IterateFloatSuiteVersion);
    const auto* iterate = suite.Get<IterateFloatSuite2>();
    if (iterate->iterate == nullptr) throw int32_t{ErrMissingSuite};
    int32_t err = iterate->iterate(in, progressBase, progressFinal, source, area, context, kernel,
                                   destination);
    // Thrown so that the suite is released on the way out.
    if (err != 0) throw err;
    return 0;
  } catch (int32_t err) {
    return err;
  } catch (const std::bad_alloc&) {
    return ErrOutOfMemory;
  }
}
