#include <mutex>

#include "kest/kest.h"

namespace {

std::mutex accountMutex;
Kest_AllocationAccount account{};

}  // namespace

void Kest_AccountAllocationEx(uint64_t bytes, bool taken) {
  std::lock_guard<std::mutex> lock(accountMutex);
  if (taken) {
    account.bytesInUse += bytes;
    ++account.takes;
  } else {
    // Giving back more than was taken is a caller's fault; keep the figure sane.
    account.bytesInUse = bytes > account.bytesInUse ? 0 : account.bytesInUse - bytes;
    ++account.gives;
  }
}

Kest_AllocationAccount Kest_ReadAllocationAccount() {
  std::lock_guard<std::mutex> lock(accountMutex);
  return account;
}
