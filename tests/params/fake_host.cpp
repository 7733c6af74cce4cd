/*
 * Drives the plug-in's callbacks from static functions, which reach the host's state through
 * current_. The constructor sets that pointer and the destructor clears it, so only the host built
 * last can be driven. locks_ maps each live handle to its lock count, and a call that breaks the
 * handle rules raises misuse instead of stopping the test.
 */
#include "fake_host.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

FakeHost* FakeHost::current_ = nullptr;

FakeHost::FakeHost() {
  current_ = this;
  utils.newHandle = NewHandle;
  utils.lockHandle = LockHandle;
  utils.unlockHandle = UnlockHandle;
  utils.disposeHandle = DisposeHandle;
  utils.formatMessage = FormatMessage;
  utils.copyText = CopyText;
  in.utils = &utils;
  in.addParam = AddParam;
  in.registerCustomUi = RegisterCustomUi;
  // -1 lets a test see that the parameter count was not written.
  out.numParams = -1;
}

FakeHost::~FakeHost() {
  while (!locks_.empty()) Dispose(locks_.begin()->first);
  current_ = nullptr;
}

// A handle points to a pointer to the block, hence two allocations. With null data the block stays
// uninitialised.
HostHandle FakeHost::Make(const void* data, size_t bytes) {
  auto handle = static_cast<HostHandle>(std::malloc(sizeof(void*)));
  *handle = std::malloc(bytes);
  if (data != nullptr) std::memcpy(*handle, data, bytes);
  locks_[handle] = 0;
  return handle;
}

void FakeHost::Dispose(HostHandle handle) {
  auto it = locks_.find(handle);
  // An unknown handle is only counted, its memory untouched; a locked one is counted and still
  // freed.
  if (it == locks_.end() || it->second != 0) {
    ++misuse;
    if (it == locks_.end()) return;
  }
  locks_.erase(it);
  std::free(*handle);
  std::free(handle);
}

int FakeHost::LocksHeld() const {
  int held = 0;
  for (const auto& [handle, count] : locks_) held += count;
  return held;
}

HostHandle FakeHost::NewHandle(uint64_t bytes) {
  // The counter rises before the comparison, so 1 fails the first call and 0 matches none.
  if (++current_->newHandleCalls == current_->failNewHandleAt) return nullptr;
  return current_->Make(nullptr, bytes);
}

void* FakeHost::LockHandle(HostHandle handle) {
  if (++current_->lockCalls == current_->failLockAt) return nullptr;
  auto it = current_->locks_.find(handle);
  if (it == current_->locks_.end()) {
    ++current_->misuse;
    return nullptr;
  }
  ++it->second;
  return *handle;
}

void FakeHost::UnlockHandle(HostHandle handle) {
  auto it = current_->locks_.find(handle);
  if (it == current_->locks_.end() || it->second == 0) {
    ++current_->misuse;
    return;
  }
  --it->second;
}

void FakeHost::DisposeHandle(HostHandle handle) {
  ++current_->disposeCalls;
  current_->Dispose(handle);
}

int32_t FakeHost::FormatMessage(char* buffer, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, HostMessageCapacity, format, args);
  va_end(args);
  return 0;
}

int32_t FakeHost::CopyText(char* buffer, const char* text) {
  std::snprintf(buffer, HostMessageCapacity, "%s", text);
  return 0;
}

int32_t FakeHost::AddParam(EffectRef, int32_t index, ParamValue* param) {
  if (index != -1) ++current_->misuse;
  // declared grows only on success, so once this call fails, each later one fails too.
  if (static_cast<int>(current_->declared.size()) + 1 == current_->failAddParamAt) {
    return AddParamError;
  }
  current_->declared.push_back(*param);
  return 0;
}

int32_t FakeHost::RegisterCustomUi(EffectRef, const CustomUiRecord* record) {
  current_->customUi.push_back(*record);
  return 0;
}

void FakeHost::ServeStrings() {
  const uint64_t reference = StringReference;
  in.globalData = Make(&reference, sizeof reference);
  in.getString = GetString;
}

const char* FakeHost::GetString(uint64_t reference, int32_t index, int32_t, int32_t) {
  if (reference != StringReference) ++current_->misuse;
  // The text is kept in the map so that the returned pointer outlives the call.
  std::string& text = current_->texts_[index];
  text = "text " + std::to_string(index);
  return text.c_str();
}
