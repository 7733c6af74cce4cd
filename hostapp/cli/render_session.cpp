/*
 * Opens the plug-in and sets up its instance, handing out the session only when both succeed, so
 * no caller gets one that is half ready.
 */
#include "render_session.h"

#include "runtime/instance_setup.h"

namespace tintora::cli {

std::unique_ptr<Session> OpenRenderSession(const std::string& pluginPath, std::string* error) {
  std::unique_ptr<Session> session = Session::Open(pluginPath, error);
  if (session == nullptr) return nullptr;
  host::Outcome setup = host::SetUpInstance(session->GetInstance());
  if (setup.error != 0) {
    *error = pluginPath + ": the plug-in could not set up an instance (error " +
             std::to_string(setup.error) + ")" + (setup.ShowsMessage() ? ": " + setup.message : "");
    // The session opened above is destroyed on this return.
    return nullptr;
  }
  return session;
}

}  // namespace tintora::cli
