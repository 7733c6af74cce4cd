/*
 * Lends out zero-filled blocks under handles that double as keys of one map, so a handle is looked
 * up there before its block is touched. One mutex covers the map, the lock counts and the misuse
 * counter.
 */
#include "runtime/core/handles.h"

#include <new>

namespace tintora::host {

HandleStore::~HandleStore() = default;

HostHandle HandleStore::New(uint64_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (faults_.Take(FaultPoint::NewHandle) != 0 || bytes > MaxHandleBytes) return nullptr;
  try {
    auto block = std::make_unique<Block>();
    // Always a real address, also for a zero-byte block.
    block->bytes.resize(bytes == 0 ? 1 : bytes);
    // Taken only after the resize, which may move the vector's storage.
    block->data = block->bytes.data();
    block->size = bytes;
    // The Block stays at its heap address when the unique_ptr moves into the map, so this address
    // remains valid until Dispose.
    HostHandle handle = &block->data;
    blocks_.emplace(handle, std::move(block));
    return handle;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void* HandleStore::Lock(HostHandle handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = blocks_.find(handle);
  if (it == blocks_.end()) {
    ++misuses_;
    return nullptr;
  }
  // A refused lock leaves the count alone, so the caller must not unlock after a null.
  if (faults_.Take(FaultPoint::LockHandle) != 0) return nullptr;
  ++it->second->locks;
  return it->second->data;
}

void HandleStore::Unlock(HostHandle handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = blocks_.find(handle);
  if (it == blocks_.end() || it->second->locks == 0) {
    ++misuses_;
    return;
  }
  --it->second->locks;
}

void HandleStore::Dispose(HostHandle handle) {
  if (handle == nullptr) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // Lock counts are not consulted: a locked block is freed too, and its locks drop out of
  // OutstandingLocks.
  if (blocks_.erase(handle) == 0) ++misuses_;
}

bool HandleStore::Owns(HostHandle handle) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return blocks_.count(handle) != 0;
}

uint64_t HandleStore::SizeOf(HostHandle handle) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = blocks_.find(handle);
  return it == blocks_.end() ? 0 : it->second->size;
}

size_t HandleStore::LiveHandles() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return blocks_.size();
}

int64_t HandleStore::OutstandingLocks() const {
  std::lock_guard<std::mutex> lock(mutex_);
  int64_t total = 0;
  for (const auto& [handle, block] : blocks_) total += block->locks;
  return total;
}

uint64_t HandleStore::Misuses() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return misuses_;
}

}  // namespace tintora::host
