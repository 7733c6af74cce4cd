// Movable memory the host lends the plug-in: handles with lock tracking.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "host/effect_interface.h"
#include "runtime/core/fault_switchboard.h"

namespace tintora::host {

class HandleStore {
 public:
  HandleStore() = default;
  HandleStore(const HandleStore&) = delete;
  HandleStore& operator=(const HandleStore&) = delete;
  ~HandleStore();

  // A zero-filled block of `bytes`; null when refused (a fault switched on
  // for FaultPoint::NewHandle, or more than MaxHandleBytes).
  HostHandle New(uint64_t bytes);
  // The block, or null for a handle this store does not know (or a fault
  // switched on for FaultPoint::LockHandle).
  void* Lock(HostHandle handle);
  void Unlock(HostHandle handle);
  void Dispose(HostHandle handle);

  bool Owns(HostHandle handle) const;
  uint64_t SizeOf(HostHandle handle) const;

  size_t LiveHandles() const;
  // Locks taken and not yet given back, over all live handles.
  int64_t OutstandingLocks() const;
  // Calls naming a handle the store never gave out (or already disposed),
  // and unlocks of a handle that was not locked.
  uint64_t Misuses() const;

  // The switches of FaultPoint::NewHandle and FaultPoint::LockHandle.
  FaultSwitchboard& Faults() { return faults_; }

  static constexpr uint64_t MaxHandleBytes = uint64_t{1} << 32;

 private:
  struct Block {
    void* data;  // first member: the handle points here
    std::vector<std::byte> bytes;
    uint64_t size = 0;
    int64_t locks = 0;
  };

  mutable std::mutex mutex_;
  std::map<HostHandle, std::unique_ptr<Block>> blocks_;
  uint64_t misuses_ = 0;
  FaultSwitchboard faults_;
};

}  // namespace tintora::host
