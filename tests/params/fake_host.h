// A host that holds handles in plain memory, for driving the plug-in's
// parameter code without the real host: it can fail the n-th handle
// allocation, lock or parameter declaration, and it keeps count of live
// handles, held locks and misuse.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/effect_interface.h"

class FakeHost {
 public:
  FakeHost();
  ~FakeHost();
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;

  // A handle holding `bytes` bytes of `data`, made without going through the
  // counted callbacks.
  HostHandle Make(const void* data, size_t bytes);
  void* Block(HostHandle handle) const { return *handle; }
  void Dispose(HostHandle handle);

  int LiveHandles() const { return static_cast<int>(locks_.size()); }
  int LocksHeld() const;

  // Which call fails (counting from 1, 0: none); calls so far.
  int failNewHandleAt = 0;
  int failLockAt = 0;
  int failAddParamAt = 0;
  int newHandleCalls = 0;
  int lockCalls = 0;
  int disposeCalls = 0;
  // Unlocks of unlocked handles, disposals of locked or unknown ones.
  int misuse = 0;

  // Makes the host answer text requests with "text <index>" from then on.
  void ServeStrings();
  static constexpr uint64_t StringReference = 0x5EED;

  static constexpr int32_t AddParamError = 77;
  std::vector<ParamValue> declared;
  std::vector<CustomUiRecord> customUi;

  HostUtilCallbacks utils{};
  HostInput in{};
  HostOutput out{};

 private:
  static FakeHost* current_;
  static HostHandle NewHandle(uint64_t bytes);
  static void* LockHandle(HostHandle handle);
  static void UnlockHandle(HostHandle handle);
  static void DisposeHandle(HostHandle handle);
  static int32_t FormatMessage(char* buffer, const char* format, ...);
  static int32_t CopyText(char* buffer, const char* text);
  static int32_t AddParam(EffectRef effectRef, int32_t index, ParamValue* param);
  static int32_t RegisterCustomUi(EffectRef effectRef, const CustomUiRecord* record);
  static const char* GetString(uint64_t reference, int32_t index, int32_t, int32_t);

  std::map<HostHandle, int> locks_;  // every live handle and its lock count
  std::map<int32_t, std::string> texts_;
};
