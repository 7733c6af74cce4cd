/*
 * Takes the drawing kit's suites from the host and gives them back, with one table of names and
 * versions driving both directions so that each release matches its acquisition. Acquisition runs
 * through the table in order, stops at the first error and undoes what it had gained, so a caller
 * owes a release only after a result of 0.
 */
#include "ui/drawing_suites.h"

#include "plugin_base/host_message.h"
#include "plugin_base/host_suites.h"

namespace {

struct VellumSuiteName {
  const char* name;
  int32_t version;
};

constexpr VellumSuiteName VellumSuiteNames[4] = {
    {VELLUM_DRAW_SUITE, VellumDrawSuiteVersion},
    {VELLUM_SUPPLIER_SUITE, VellumSupplierSuiteVersion},
    {VELLUM_SURFACE_SUITE, VellumSurfaceSuiteVersion},
    {VELLUM_PATH_SUITE, VellumPathSuiteVersion},
};

template <typename Suite>
int32_t AcquireInto(HostInput* in, HostOutput* out, const VellumSuiteName& suite,
                    const Suite** slot) {
  const void* table = nullptr;
  // The slot is written on failure too, with null unless AcquireSuite filled in the table.
  const int32_t result = AcquireSuite(in, out, suite.name, suite.version, nullptr, &table);
  *slot = static_cast<const Suite*>(table);
  return result;
}

}  // namespace

int32_t Kelda_AcquireVellumSuites(HostInput* in, HostOutput* out, DrawingSuites* suites) {
  if (suites == nullptr) {
    ShowMessage(in, out, "NULL suite pointer passed to Kelda_AcquireVellumSuites");
    return ErrNullArgument;
  }
  int32_t error = AcquireInto(in, out, VellumSuiteNames[0], &suites->draw);
  // Index of the suite last asked for, which is also the number held before it. If the surface
  // suite fails, this is 2: entries 0 and 1 are released and entry 2 is not.
  int acquired = 0;
  if (error == 0) error = AcquireInto(in, out, VellumSuiteNames[++acquired], &suites->supplier);
  if (error == 0) error = AcquireInto(in, out, VellumSuiteNames[++acquired], &suites->surface);
  if (error == 0) error = AcquireInto(in, out, VellumSuiteNames[++acquired], &suites->path);
  if (error != 0) {
    // The drawing never starts, so nothing else would give back the suites
    // already held.
    for (int k = 0; k < acquired; ++k) {
      ReleaseSuite(in, out, VellumSuiteNames[k].name, VellumSuiteNames[k].version, nullptr);
    }
  }
  return error;
}

int32_t Kelda_ReleaseVellumSuites(HostInput* in, HostOutput* out) {
  // A suite that cannot be released has been reported; the others are still
  // released.
  for (const VellumSuiteName& suite : VellumSuiteNames) {
    ReleaseSuite(in, out, suite.name, suite.version, nullptr);
  }
  return ErrNone;
}
