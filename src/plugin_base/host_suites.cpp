/*
 * Borrows service suites from the host by name and version, either through a pair of calls that
 * report failure to the user or through a scope object that throws instead. GetWorldDepth uses the
 * pair to turn a world's pixel format into bits per channel. A release has to repeat the name and
 * version of its acquisition, so both must stay unchanged in between.
 */
#include "plugin_base/host_suites.h"

#include "host/service_suites.h"
#include "plugin_base/host_message.h"

namespace {

constexpr const char* AcquireFailedText = "Not able to acquire Kelda Suite.";
constexpr const char* ReleaseFailedText = "Not able to release Kelda Suite.";
constexpr const char* UnexpectedFormatText =
    "Unexpected pixel format in Kelda_GetEffectWorldRGBDepth()";

HostServices* ServicesOf(HostInput* in) {
  return in != nullptr ? in->services : nullptr;
}

}  // namespace

int32_t AcquireSuite(HostInput* in, HostOutput* out, const char* name, int32_t version,
                     const char* message, const void** suite) {
  if (suite == nullptr) return ErrNullArgument;
  // Whatever the caller's variable held must not pass for a suite.
  *suite = nullptr;
  HostServices* services = ServicesOf(in);
  // The status of the call is ignored: only a non-null suite counts as success, so a missing table
  // and a refused request end in the same message and error.
  if (services != nullptr && services->acquire != nullptr) services->acquire(name, version, suite);
  if (*suite != nullptr) return 0;
  ShowMessage(in, out, message != nullptr ? message : AcquireFailedText);
  return ErrHostService;
}

int32_t ReleaseSuite(HostInput* in, HostOutput* out, const char* name, int32_t version,
                     const char* message) {
  HostServices* services = ServicesOf(in);
  if (services == nullptr || services->release == nullptr) {
    ShowMessage(in, out, message != nullptr ? message : ReleaseFailedText);
    return ErrHostService;
  }
  services->release(name, version);
  return 0;
}

// Keeps the `name` pointer without copying the text, which must therefore outlive the object: the
// destructor passes it to the host again.
ScopedSuite::ScopedSuite(HostInput* in, const char* name, int32_t version)
    : services_(ServicesOf(in)), name_(name), version_(version) {
  if (services_ == nullptr || services_->acquire == nullptr) throw int32_t{ErrMissingSuite};
  int32_t status = services_->acquire(name_, version_, &suite_);
  if (status != 0 || suite_ == nullptr) {
    // Held by nobody: the destructor does not run for a throwing constructor.
    suite_ = nullptr;
    throw int32_t{ErrMissingSuite};
  }
}

ScopedSuite::~ScopedSuite() {
  if (suite_ != nullptr && services_->release != nullptr) services_->release(name_, version_);
}

int32_t GetWorldDepth(HostInput* in, HostOutput* out, const EffectWorld* world, int32_t* depth) {
  if (depth == nullptr) return ErrNullArgument;
  const void* suite = nullptr;
  int32_t err = AcquireSuite(in, out, TEVRA_WORLD_SUITE, WorldSuiteVersion, nullptr, &suite);
  if (err != 0) return err;

  auto* worlds = static_cast<const WorldSuite2*>(suite);
  uint32_t format = 0;
  int32_t status =
      worlds->getPixelFormat != nullptr ? worlds->getPixelFormat(world, &format) : ErrHostService;
  // Released before the format status is looked at, so that a failed query does not leave the
  // suite held. When both calls fail, the query's status is the one returned.
  int32_t released = ReleaseSuite(in, out, TEVRA_WORLD_SUITE, WorldSuiteVersion, nullptr);
  if (status != 0) return status;
  if (released != 0) return released;

  switch (format) {
    case PixelFormatArgb8:
      *depth = 8;
      return 0;
    case PixelFormatQd16:
    case PixelFormatCd16:
      *depth = 16;
      return 0;
    case PixelFormatQd32:
    case PixelFormatCdFloat:
      *depth = 32;
      return 0;
    default:
      ShowMessage(in, out, UnexpectedFormatText);
      return ErrHostService;
  }
}
