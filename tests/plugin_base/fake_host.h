// A minimal host for driving shell functions directly: a message formatter
// and a service table whose one suite a test controls.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/effect_interface.h"

namespace fake {

inline int32_t FormatMessage(char* buffer, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, HostMessageCapacity, format, args);
  va_end(args);
  return 0;
}

inline int32_t CopyText(char* buffer, const char* text) {
  std::snprintf(buffer, HostMessageCapacity, "%s", text);
  return 0;
}

// What the service table answers, and what it was asked.
struct Services {
  const void* suite = nullptr;
  int32_t acquireStatus = 0;
  int acquires = 0;
  int releases = 0;
  std::string lastName;
  int32_t lastVersion = 0;
};

inline Services services;

inline int32_t Acquire(const char* name, int32_t version, const void** suite) {
  ++services.acquires;
  services.lastName = name;
  services.lastVersion = version;
  *suite = services.suite;
  return services.acquireStatus;
}

inline int32_t Release(const char* name, int32_t version) {
  ++services.releases;
  services.lastName = name;
  services.lastVersion = version;
  return 0;
}

struct Records {
  HostUtilCallbacks utils{};
  HostServices table{};
  HostInput in{};
  HostOutput out{};

  explicit Records(bool withServices = true) {
    services = Services{};
    utils.formatMessage = FormatMessage;
    utils.copyText = CopyText;
    table.acquire = Acquire;
    table.release = Release;
    in.utils = &utils;
    in.services = withServices ? &table : nullptr;
  }
};

}  // namespace fake
