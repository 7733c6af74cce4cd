/*
 * Maps a name and version to a service table and counts how often each is acquired and released.
 * Acquire hands out the stored pointer and Release only moves a counter, so the counts track
 * balance and free nothing. One mutex guards the map and its counts.
 */
#include "runtime/core/suites.h"

#include "host/effect_interface.h"

namespace tintora::host {

void SuiteRegistry::Add(const std::string& name, int32_t version, const void* table) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Adding an existing name and version swaps the table but keeps its counts.
  suites_[{name, version}].table = table;
}

void SuiteRegistry::Remove(const std::string& name, int32_t version) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The counts go with the entry, so a later Release of a suite still held gets ErrMissingSuite.
  suites_.erase({name, version});
}

int32_t SuiteRegistry::Acquire(const char* name, int32_t version, const void** suite) {
  if (suite == nullptr) return ErrNullArgument;
  *suite = nullptr;
  if (name == nullptr) return ErrMissingSuite;
  std::lock_guard<std::mutex> lock(mutex_);
  // Asked before the lookup, so the switch is consulted even for a suite that is not registered.
  if (faults_.Take(FaultPoint::AcquireSuite) != 0) return ErrMissingSuite;
  auto it = suites_.find({name, version});
  if (it == suites_.end() || it->second.table == nullptr) return ErrMissingSuite;
  ++it->second.acquisitions;
  *suite = it->second.table;
  return 0;
}

int32_t SuiteRegistry::Release(const char* name, int32_t version) {
  if (name == nullptr) return ErrMissingSuite;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = suites_.find({name, version});
  // Releases can never pass acquisitions, which keeps the unsigned subtraction in Held from
  // wrapping.
  if (it == suites_.end() || it->second.releases >= it->second.acquisitions) return ErrMissingSuite;
  ++it->second.releases;
  return 0;
}

uint64_t SuiteRegistry::Acquisitions(const std::string& name, int32_t version) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = suites_.find({name, version});
  return it == suites_.end() ? 0 : it->second.acquisitions;
}

uint64_t SuiteRegistry::Releases(const std::string& name, int32_t version) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = suites_.find({name, version});
  return it == suites_.end() ? 0 : it->second.releases;
}

int64_t SuiteRegistry::Held() const {
  std::lock_guard<std::mutex> lock(mutex_);
  int64_t held = 0;
  for (const auto& [key, entry] : suites_) held += int64_t(entry.acquisitions - entry.releases);
  return held;
}

}  // namespace tintora::host
