// The host application: the services it lends every effect it runs, and the
// C callback tables through which a plug-in reaches them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "host/effect_interface.h"
#include "runtime/core/handles.h"
#include "runtime/core/host_row_iteration.h"
#include "runtime/core/strings.h"
#include "runtime/core/suites.h"

namespace tintora::host {

class Host {
 public:
  Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;
  ~Host();

  HandleStore& Handles() { return handles_; }
  StringService& Strings() { return strings_; }
  SuiteRegistry& Suites() { return suites_; }

  // The tables handed to the plug-in in every HostInput.
  HostUtilCallbacks* Utils() { return &utils_; }
  HostServices* Services() { return &services_; }

  // Where the row-iteration services plug in; null leaves them out.
  void SetIteration(Iterate8Fn iterate8, Iterate16Fn iterate16);

  // The pool every iteration of this host's commands runs on, made on first
  // use so that hosts that never render start no threads. A thread count of
  // 0 uses every core; changing it takes effect for the next iteration.
  RowIterator& Iteration();
  void SetThreadCount(int threadCount);
  int ThreadCount() const { return threadCount_; }

  // A HostInput with the host's parts filled in (strings, utils, services);
  // the instance adds its own.
  HostInput BaseInput();

  // Global data of an effect, shared by all its instances in this host.
  HostHandle& GlobalData(EffectMainFn effect) { return globalData_[effect]; }

  // The host whose command runs on this thread (null outside a command).
  static Host* Current();
  // The HostOutput of the running command: its message has room for
  // HostMessageCapacity bytes, any other buffer for ParamNameCapacity.
  static HostOutput* CurrentOutput();
  static size_t CapacityOf(const char* buffer);

 private:
  HandleStore handles_;
  StringService strings_;
  SuiteRegistry suites_;
  HostUtilCallbacks utils_{};
  HostServices services_{};
  std::map<EffectMainFn, HostHandle> globalData_;
  int threadCount_ = 0;
  std::unique_ptr<RowIterator> iteration_;
};

// Makes `host` the current host of this thread for one command.
class CurrentHostScope {
 public:
  CurrentHostScope(Host& host, HostOutput* output);
  ~CurrentHostScope();
  CurrentHostScope(const CurrentHostScope&) = delete;
  CurrentHostScope& operator=(const CurrentHostScope&) = delete;

 private:
  Host* previousHost_;
  HostOutput* previousOutput_;
};

}  // namespace tintora::host
