/*
 * Repeats an attempt while a process-wide handler keeps giving memory back. The handler sits in an
 * atomic, so one thread can replace it while another is looping.
 */
#include <atomic>

#include "kest/kest.h"

namespace {

std::atomic<Kest_PurgeHandler> purgeHandler{nullptr};

}  // namespace

void Kest_SetPurgeHandler(Kest_PurgeHandler handler) {
  purgeHandler.store(handler);
}

int32_t Kest_PurgeLoop(uint64_t bytes, Kest_AttemptFn attempt, void* context, int32_t /*flags*/) {
  if (attempt == nullptr) return 514;
  for (int32_t tries = 0; tries < Kest_PurgeLoopMaxAttempts; ++tries) {
    bool done = false;
    int32_t err = attempt(context, &done);
    if (err != 0) return err;
    if (done) return 0;
    // Another try only makes sense when something was given back.
    Kest_PurgeHandler handler = purgeHandler.load();
    // Without a handler, the first unfinished attempt ends the loop with 4.
    if (handler == nullptr || !handler(bytes)) break;
  }
  return 4;
}
