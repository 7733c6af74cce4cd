/*
 * Fills the C callback tables with free functions that find their Host through thread-local
 * pointers. CurrentHostScope sets these pointers around a command, and each callback then forwards
 * to the handle store, string service, suite registry or row iterator of that host. Without a
 * current host the callbacks that need one return null or an error code, or do nothing. The tables
 * are members of Host, so the plug-in may use them only while the Host lives.
 */
#include "runtime/core/host.h"

#include <cstdarg>

#include "runtime/core/messages.h"
#include "runtime/core/world_suite.h"

namespace tintora::host {

namespace {

// Per thread, so commands on different threads can run under different hosts without seeing each
// other's.
thread_local Host* currentHost = nullptr;
thread_local HostOutput* currentOutput = nullptr;

// The callbacks carry no context: they act on the current host, and do
// nothing when called outside a command.

HostHandle NewHandle(uint64_t bytes) {
  Host* host = Host::Current();
  return host != nullptr ? host->Handles().New(bytes) : nullptr;
}

void* LockHandle(HostHandle handle) {
  Host* host = Host::Current();
  return host != nullptr ? host->Handles().Lock(handle) : nullptr;
}

void UnlockHandle(HostHandle handle) {
  if (Host* host = Host::Current()) host->Handles().Unlock(handle);
}

void DisposeHandle(HostHandle handle) {
  if (Host* host = Host::Current()) host->Handles().Dispose(handle);
}

int32_t FormatMessage(char* buffer, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int32_t err = FormatTextInto(buffer, Host::CapacityOf(buffer), format, args);
  va_end(args);
  return err;
}

int32_t CopyText(char* buffer, const char* text) {
  return CopyTextInto(buffer, Host::CapacityOf(buffer), text);
}

int32_t RegisterStrings(uint64_t* reference, int32_t format) {
  Host* host = Host::Current();
  return host != nullptr ? host->Strings().Register(reference, format) : ErrHostService;
}

const char* GetString(uint64_t reference, int32_t index, int32_t, int32_t) {
  Host* host = Host::Current();
  return host != nullptr ? host->Strings().Get(reference, index) : nullptr;
}

int32_t ReleaseStrings(uint64_t* reference) {
  Host* host = Host::Current();
  return host != nullptr ? host->Strings().Release(reference) : ErrHostService;
}

int32_t AcquireSuite(const char* name, int32_t version, const void** suite) {
  Host* host = Host::Current();
  if (host == nullptr) {
    // Cleared so that the caller is not left with a stale suite pointer beside the error.
    if (suite != nullptr) *suite = nullptr;
    return ErrMissingSuite;
  }
  return host->Suites().Acquire(name, version, suite);
}

int32_t ReleaseSuite(const char* name, int32_t version) {
  Host* host = Host::Current();
  return host != nullptr ? host->Suites().Release(name, version) : ErrMissingSuite;
}

// Iterations run on the pool of the host whose command is running.
RowIterator* CurrentIteration(HostInput*) {
  Host* host = Host::Current();
  return host != nullptr ? &host->Iteration() : nullptr;
}

}  // namespace

Host::Host() {
  utils_.newHandle = NewHandle;
  utils_.lockHandle = LockHandle;
  utils_.unlockHandle = UnlockHandle;
  utils_.disposeHandle = DisposeHandle;
  utils_.formatMessage = FormatMessage;
  utils_.copyText = CopyText;
  services_.acquire = AcquireSuite;
  services_.release = ReleaseSuite;

  SetIteration(HostIterate8, HostIterate16);
  suites_.Add(TEVRA_WORLD_SUITE, WorldSuiteVersion, GetWorldSuite2());
  suites_.Add(TEVRA_ITERATE_FLOAT_SUITE, IterateFloatSuiteVersion, GetIterateFloatSuite2());
  // The lookup is process-wide, yet several hosts can coexist: each installs this same function,
  // which picks the host at call time.
  SetRowIteratorLookup(CurrentIteration);
}

Host::~Host() = default;

void Host::SetIteration(Iterate8Fn iterate8, Iterate16Fn iterate16) {
  utils_.iterate8 = iterate8;
  utils_.iterate16 = iterate16;
}

RowIterator& Host::Iteration() {
  if (iteration_ == nullptr) iteration_ = std::make_unique<RowIterator>(threadCount_);
  return *iteration_;
}

void Host::SetThreadCount(int threadCount) {
  // An unchanged count keeps the running pool. Otherwise the iterator is destroyed, so references
  // from Iteration() end here and a progress callback has to be set again on the new one.
  if (threadCount == threadCount_) return;
  threadCount_ = threadCount;
  iteration_.reset();
}

HostInput Host::BaseInput() {
  // Value-initialised, so the fields not set here are zero until the instance fills them.
  HostInput in{};
  in.registerStrings = RegisterStrings;
  in.getString = GetString;
  in.releaseStrings = ReleaseStrings;
  in.utils = &utils_;
  in.services = &services_;
  return in;
}

Host* Host::Current() {
  return currentHost;
}

HostOutput* Host::CurrentOutput() {
  return currentOutput;
}

size_t Host::CapacityOf(const char* buffer) {
  // Matched by address: only a pointer to the very start of the message gets the larger capacity.
  if (currentOutput != nullptr && buffer == currentOutput->message) return HostMessageCapacity;
  return ParamNameCapacity;
}

// Saves the previous pair, so a command started inside another hands the outer host and output
// back when it ends. Scopes must therefore close in reverse order, on the thread that opened them.
CurrentHostScope::CurrentHostScope(Host& host, HostOutput* output)
    : previousHost_(currentHost), previousOutput_(currentOutput) {
  currentHost = &host;
  currentOutput = output;
}

CurrentHostScope::~CurrentHostScope() {
  currentHost = previousHost_;
  currentOutput = previousOutput_;
}

}  // namespace tintora::host
