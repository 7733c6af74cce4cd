// The host's service suites, looked up by name and version.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "runtime/core/fault_switchboard.h"

namespace tintora::host {

class SuiteRegistry {
 public:
  // Offers `table` (which must outlive the registry) under name and version.
  void Add(const std::string& name, int32_t version, const void* table);
  void Remove(const std::string& name, int32_t version);

  // 0 with *suite set; 13 with *suite null for a suite the host lacks or a
  // fault switched on for FaultPoint::AcquireSuite.
  int32_t Acquire(const char* name, int32_t version, const void** suite);
  // 0, or 13 for a suite that is not held.
  int32_t Release(const char* name, int32_t version);

  uint64_t Acquisitions(const std::string& name, int32_t version) const;
  uint64_t Releases(const std::string& name, int32_t version) const;
  // Acquisitions not yet released, over every suite.
  int64_t Held() const;

  // The switch of FaultPoint::AcquireSuite.
  FaultSwitchboard& Faults() { return faults_; }

 private:
  using Key = std::pair<std::string, int32_t>;
  struct Entry {
    const void* table = nullptr;
    uint64_t acquisitions = 0;
    uint64_t releases = 0;
  };

  mutable std::mutex mutex_;
  std::map<Key, Entry> suites_;
  FaultSwitchboard faults_;
};

}  // namespace tintora::host
