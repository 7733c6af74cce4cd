#include "kest/kest.h"

namespace {

// Initial-exec, as the other thread-local values of the plug-in
// (kest_exceptions.cpp says why).
[[gnu::tls_model("initial-exec")]] thread_local int32_t quietDepth = 0;

}  // namespace

int32_t Kest_StartQuietErrorsOnCurrentThread(int32_t reserved) {
  if (reserved < 0) return 3;
  ++quietDepth;
  return 0;
}

void Kest_EndQuietErrorsOnCurrentThread() {
  // An unmatched end must not turn the depth negative and silence the thread.
  if (quietDepth > 0) --quietDepth;
}

int32_t Kest_QuietErrorDepthOnCurrentThread() {
  return quietDepth;
}
