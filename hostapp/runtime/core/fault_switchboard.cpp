/*
 * Counts the calls at each fault point and makes a chosen one fail. Set and Clear change the
 * countdowns under the mutex, while Take counts without it and locks only once armed_ is true.
 */
#include "runtime/core/fault_switchboard.h"

namespace tintora::host {

void FaultSwitchboard::Set(FaultPoint point, uint64_t nth, int32_t code) {
  std::lock_guard<std::mutex> lock(mutex_);
  Switch& fault = switches_[static_cast<size_t>(point)];
  fault.remaining = nth;
  fault.code = code;
  // A zero leaves armed_ alone, since another point may still have a fault pending.
  if (nth != 0) armed_.store(true, std::memory_order_release);
}

void FaultSwitchboard::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (Switch& fault : switches_) fault.remaining = 0;
  armed_.store(false, std::memory_order_release);
}

int32_t FaultSwitchboard::Take(FaultPoint point) {
  Switch& fault = switches_[static_cast<size_t>(point)];
  fault.calls.fetch_add(1, std::memory_order_relaxed);
  // Without a switch set, a call costs no lock.
  if (!armed_.load(std::memory_order_acquire)) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  if (fault.remaining == 0) return 0;
  // With nth 3, two calls leave 2 and 1 and return 0; the third reaches 0 and returns the code.
  return --fault.remaining == 0 ? fault.code : 0;
}

uint64_t FaultSwitchboard::Calls(FaultPoint point) const {
  return switches_[static_cast<size_t>(point)].calls.load(std::memory_order_relaxed);
}

}  // namespace tintora::host
