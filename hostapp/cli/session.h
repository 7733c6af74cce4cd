// A loaded plug-in in a host with one instance, set up (GlobalSetup) for the
// life of the session and torn down at its end.
#pragma once

#include <memory>
#include <string>

#include "runtime/host.h"
#include "runtime/instance.h"
#include "runtime/plugin_library.h"

namespace tintora::cli {

// tintora.plugin beside the running program.
std::string DefaultPluginPath();

class Session {
 public:
  // Null with a message on failure (loading, or a failed GlobalSetup).
  static std::unique_ptr<Session> Open(const std::string& pluginPath, std::string* error);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();

  host::Host& GetHost() { return host_; }
  host::Instance& GetInstance() { return *instance_; }
  const host::PluginLibrary& Plugin() const { return *plugin_; }
  // What GlobalSetup left for the host.
  const host::Outcome& Setup() const { return setup_; }

 private:
  Session() = default;

  host::Host host_;
  std::unique_ptr<host::PluginLibrary> plugin_;
  std::unique_ptr<host::Instance> instance_;
  host::Outcome setup_;
};

}  // namespace tintora::cli
