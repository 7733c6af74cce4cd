/*
 * Opens a plug-in, sends it the global set-up and undoes that when the session ends. The plug-in
 * is loaded first, because the instance is built on its entry point.
 */
#include "session.h"

#include <unistd.h>

#include <climits>
#include <filesystem>

namespace tintora::cli {

std::string DefaultPluginPath() {
  char self[PATH_MAX];
  // readlink writes no closing null, so one byte is held back for it.
  ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (length <= 0) return "tintora.plugin";
  self[length] = '\0';
  return (std::filesystem::path(self).parent_path() / "tintora.plugin").string();
}

std::unique_ptr<Session> Session::Open(const std::string& pluginPath, std::string* error) {
  std::unique_ptr<Session> session(new Session());
  session->plugin_ = host::PluginLibrary::Load(pluginPath, error);
  if (session->plugin_ == nullptr) return nullptr;
  session->instance_ = std::make_unique<host::Instance>(session->host_, session->plugin_->Entry());
  session->setup_ = session->instance_->Send(CmdGlobalSetup);
  if (session->setup_.error != 0) {
    if (error != nullptr)
      *error = pluginPath + ": set-up failed with error " + std::to_string(session->setup_.error) +
               (session->setup_.ShowsMessage() ? ": " + session->setup_.message : "");
    // Nothing to tear down: the plug-in did not set up.
    session->instance_.reset();
    // With the instance gone, the destructor sends neither the close nor the teardown.
    return nullptr;
  }
  return session;
}

Session::~Session() {
  if (instance_ != nullptr) {
    // The instance is closed before the teardown, while the plug-in is still set up.
    instance_->Close();
    instance_->Send(CmdGlobalTeardown);
  }
}

}  // namespace tintora::cli
