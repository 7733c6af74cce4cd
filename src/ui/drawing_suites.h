// The drawing kit's four suites, acquired and released as a group for one
// draw event.
#pragma once

#include <cstdint>

#include "host/drawing_kit.h"
#include "host/effect_interface.h"

struct DrawingSuites {
  const VELLUM_DrawSuite1* draw = nullptr;
  const VELLUM_SupplierSuite1* supplier = nullptr;
  const VELLUM_SurfaceSuite2* surface = nullptr;
  const VELLUM_PathSuite1* path = nullptr;
};

// Acquires Draw 1, Supplier 1, Surface 2 and Path 1 in that order, stopping at
// the first that cannot be had (516, "Not able to acquire Kelda Suite."). A
// null `suites` gives 514 before anything is asked for.
int32_t Kelda_AcquireVellumSuites(HostInput* in, HostOutput* out, DrawingSuites* suites);

// Releases the four suites in the same order. Without a service table each
// release shows "Not able to release Kelda Suite."; the result is always 0.
int32_t Kelda_ReleaseVellumSuites(HostInput* in, HostOutput* out);

// Releases the suites when the drawing ends, also when an exception leaves
// it. Made only once the acquisition has succeeded.
class VellumSuitesGuard {
 public:
  VellumSuitesGuard(HostInput* in, HostOutput* out) : in_(in), out_(out) {}
  ~VellumSuitesGuard() { Kelda_ReleaseVellumSuites(in_, out_); }
  VellumSuitesGuard(const VellumSuitesGuard&) = delete;
  VellumSuitesGuard& operator=(const VellumSuitesGuard&) = delete;

 private:
  HostInput* in_;
  HostOutput* out_;
};
