/*
 * Implements a small host for drawing tests. The fixture wires its callbacks into the host input,
 * and suite requests then pass through Acquire and Release, which log each call in one shared
 * record. Suites come from the real drawing kit, except that the supplier suite is a copy whose
 * ReleaseRef counts before forwarding.
 */
#include "kit_host_fixture.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

KitHostRecord& TheKitHostRecord() {
  static KitHostRecord record;
  return record;
}

namespace {

// The buffer must hold HostMessageCapacity characters; longer text is cut, and the status is still
// 0.
int32_t FormatMessage(char* buffer, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, HostMessageCapacity, format, args);
  va_end(args);
  return 0;
}

int32_t CountingReleaseRef(void* reference) {
  ++TheKitHostRecord().releaseRefCalls;
  return tintora::host::VellumSupplierSuite()->ReleaseRef(reference);
}

// The kit's supplier suite with ReleaseRef counted on the way.
const VELLUM_SupplierSuite1* CountingSupplierSuite() {
  // Built once, so repeated acquires return the same pointer, and the host's own table stays
  // unmodified.
  static const VELLUM_SupplierSuite1 suite = [] {
    VELLUM_SupplierSuite1 copy = *tintora::host::VellumSupplierSuite();
    copy.ReleaseRef = CountingReleaseRef;
    return copy;
  }();
  return &suite;
}

std::string CallLine(const char* verb, const char* name, int32_t version) {
  return std::string(verb) + " " + name + " " + std::to_string(version);
}

int32_t Acquire(const char* name, int32_t version, const void** suite) {
  KitHostRecord& record = TheKitHostRecord();
  // Logged before the lookup, so failed acquires appear too.
  record.calls.push_back(CallLine("acquire", name, version));
  *suite = nullptr;
  // Matches by name alone, whatever the version.
  if (record.missing.count(name) != 0) return 0;
  if (std::strcmp(name, VELLUM_SUPPLIER_SUITE) == 0 && version == VellumSupplierSuiteVersion) {
    *suite = CountingSupplierSuite();
  } else {
    *suite = tintora::host::FindDrawingKitSuite(name, version);
  }
  return *suite != nullptr ? 0 : ErrMissingSuite;
}

int32_t Release(const char* name, int32_t version) {
  TheKitHostRecord().calls.push_back(CallLine("release", name, version));
  return 0;
}

}  // namespace

KitHostFixture::KitHostFixture() {
  // Assigns through the reference, clearing what an earlier test left in the static record.
  record = KitHostRecord{};
  utils.formatMessage = FormatMessage;
  services.acquire = Acquire;
  services.release = Release;
  in.utils = &utils;
  in.services = &services;
  draw = kit.AttachSurface(surface);
}

std::vector<std::string> VellumCalls(const std::string& verb, int count) {
  const std::vector<std::string> all = {
      verb + " VELLUM Draw Suite 1", verb + " VELLUM Supplier Suite 1",
      verb + " VELLUM Surface Suite 2", verb + " VELLUM Path Suite 1"};
  // Takes the first count lines in this order, so count must be 0 to 4; 2 gives the Draw and
  // Supplier lines.
  return {all.begin(), all.begin() + count};
}
