#include "ui/drawing_suites.h"

#include "shell/host_message.h"
#include "shell/host_suites.h"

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
  if (int32_t error = AcquireInto(in, out, VellumSuiteNames[0], &suites->draw)) return error;
  if (int32_t error = AcquireInto(in, out, VellumSuiteNames[1], &suites->supplier)) return error;
  if (int32_t error = AcquireInto(in, out, VellumSuiteNames[2], &suites->surface)) return error;
  return AcquireInto(in, out, VellumSuiteNames[3], &suites->path);
}

int32_t Kelda_ReleaseVellumSuites(HostInput* in, HostOutput* out) {
  // A suite that cannot be released has been reported; the others are still
  // released.
  for (const VellumSuiteName& suite : VellumSuiteNames) {
    ReleaseSuite(in, out, suite.name, suite.version, nullptr);
  }
  return ErrNone;
}
